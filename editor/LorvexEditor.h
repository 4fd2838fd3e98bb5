#pragma once

#include "editor/LorvexLookAndFeel.h"
#include "editor/PadEditor.h"
#include "editor/PadGrid.h"
#include "editor/TopBar.h"
#include "editor/WaveformView.h"
#include "engine/LorvexProcessor.h"
#include "kit/EditorShell.h"

#include <functional>

/** The plug-in window: the top bar's tempo, chop and global controls, the waveform, the pad
    grid and the current pad's controls, placed in the cells of the instrument layout at the
    window's UI scale (its width over the layout's), over the backdrop.

    It holds no settings of its own: everything it shows lives in the processor and its
    session, so closing and reopening it loses nothing. A 33 ms timer carries what the audio
    thread publishes (voice positions and pad levels) into the views and keeps the help
    bar's idle hint in step with whether a sample is loaded.

    Message thread only.
*/
class LorvexEditor : public tq::EditorShell,
                     public juce::Timer
{
public:
    explicit LorvexEditor (LorvexProcessor& processor);
    ~LorvexEditor() override;

    // The instrument layout, solved once.
    static tq::layout::Result buildLayout();

    // Makes every processor's createEditor build this window; the plug-in's entry point
    // calls it before the host asks for the first instance.
    static void install();

    // Makes a pad current in the pad grid and the pad editor, and titles the pad section
    // after it ("Pad A01" .. "Pad B16").
    void selectPad (int pad);
    static juce::String padTitle (int pad);

    // The scaled backdrop at a pixel size; the process-wide cache by default. Tests replace
    // it to see what paint asks for and to hand it no image.
    std::function<juce::Image (const juce::String& name, int width, int height)> backdropImage;

    static constexpr const char* emptyHint = "Drop a sample into the waveform or press Load";
    static constexpr const char* loadedHint = "Select or play a slice from the pads (C1 and up)";
    static constexpr int timerIntervalMs = 33;

    void paint (juce::Graphics&) override;
    void resized() override;
    // One tick of the 33 ms timer: playheads, pad lights, the top bar's readouts and the hint.
    void timerCallback() override;

    // The window's UI scale: its width over the layout's.
    float uiScale() const noexcept;

    lorvex::TopBar& getTopBar() noexcept { return topBar; }
    lorvex::WaveformView& getWaveformView() noexcept { return waveformView; }
    lorvex::PadGrid& getPadGrid() noexcept { return padGrid; }
    lorvex::PadEditor& getPadEditor() noexcept { return padEditor; }
    lorvex::LorvexLookAndFeel& getProductLookAndFeel() noexcept { return lookAndFeel; }
    tq::HelpBar& getHelpBar() noexcept { return helpBar; }
    const tq::SectionDice& getSectionDice() const noexcept { return sectionDice; }

private:
    void updateHint();

    bool hadSample = false;
    bool hintSet = false;
    LorvexProcessor& processor;
    lorvex::LorvexLookAndFeel lookAndFeel;
    lorvex::TopBar topBar;
    lorvex::WaveformView waveformView;
    lorvex::PadGrid padGrid;
    lorvex::PadEditor padEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LorvexEditor)
};
