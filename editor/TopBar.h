#pragma once

#include "editor/ChopView.h"
#include "editor/ReadableSensitivity.h"
#include "editor/TempoField.h"
#include "engine/LorvexProcessor.h"
#include "kit/ChoiceButtons.h"
#include "kit/KnobWithLabel.h"
#include "kit/SourceBar.h"
#include "kit/layout/LayoutResult.h"

#include <functional>
#include <memory>
#include <vector>

namespace lorvex
{
    /** The window's global, tempo and chop controls: the source strip (load, file line,
        unload, trim), the sample and effective tempo with halve, double, tap and detect,
        the bars box, mode, sync, pitch, fine and master gain, and the chop commands.

        It is never shown itself: the window makes its child controls children of the
        window, sets `layout` and `scale` and calls resized, which places every control in
        the window's cells. Actions become session operations or parameter changes; every
        change the session broadcasts is mirrored back into the controls. A file to load
        (chosen or dropped on the strip) leaves through onLoadFile. Message thread only.
    */
    class TopBar : public juce::Component,
                   public juce::ChangeListener
    {
    public:
        explicit TopBar (LorvexProcessor& processor);
        ~TopBar() override;

        // The source strip's entries: load, file, clear and trim.
        static std::vector<tq::layout::SourceItem> makeSourceItems();

        // Receives every file to load: an existing file from the chooser, or the first file
        // dropped on the source strip.
        std::function<void (const juce::File&)> onLoadFile;

        // Copies the session into the controls without running their handlers, then refresh.
        void syncFromSession();
        // The effective and host tempo texts and the file line; a text is set (and repainted)
        // only when it changes, so the window's 33 ms calls cost nothing while nothing moves.
        void refresh();

        void paint (juce::Graphics&) override {}
        void resized() override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        // Seconds on a steady clock, for the tap tempo; tests replace it to tap at exact times.
        std::function<double()> clock;

        // Opens a chooser for one file with the title and file patterns, and hands its result
        // (an empty file when cancelled) to onResult. The default keeps a juce::FileChooser in
        // `chooser` until the next one replaces it; tests replace the launch, as no chooser
        // can open without a display.
        using ChooserLaunch = std::function<void (const juce::String& title, const juce::String& patterns,
                                                  std::function<void (const juce::File&)> onResult)>;
        ChooserLaunch launchChooser;

        // How long the sensitivity knob's value must rest during a drag before the auto chop
        // runs again.
        static constexpr int sensitivityRestMs = 150;

        LorvexProcessor& processor;
        SampleSession& session;

        // The controls, in the order the window shows them; their handlers are below.
        tq::SourceBar sourceBar;
        TempoField bpmField;
        TempoField effectiveField;
        juce::Label hostBpmLabel;
        juce::TextButton halveButton { "/2" };
        juce::TextButton doubleButton { "x2" };
        juce::TextButton tapButton { "Tap" };
        juce::TextButton detectButton { "Detect" };
        juce::ComboBox barsBox;
        juce::TextButton syncButton { "Sync DAW" };
        tq::ChoiceButtons modeButtons { { "Warp", "Vinyl" }, false };
        tq::KnobWithLabel pitchKnob { "Pitch", 0 };
        tq::KnobWithLabel fineKnob { "Fine", 0 };
        tq::KnobWithLabel gainKnob { "Gain", 1 };
        juce::TextButton autoChopButton { "Auto chop" };
        ReadableSensitivity sensitivityKnob;
        juce::TextButton snapButton { "Snap 1/16" };
        tq::ChoiceButtons gridButtons { { "8", "16", "32" }, false };
        juce::TextButton confirmAllButton { "Confirm all" };
        juce::TextButton clearButton { "Clear" };
        ChopView chopView;

        // The window's solved layout and UI scale, written before each resized.
        const tq::layout::Result* layout = nullptr;
        float scale = 1.0f;

    private:
        using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
        using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

        // The bars box: "Auto" has the id 1, n bars the id 100 + n.
        static constexpr int autoBarsId = 1;
        static constexpr int barsIdOffset = 100;

        // Calls back once after it has been left running for its interval.
        struct RestTimer : juce::Timer
        {
            std::function<void()> onRest;
            void timerCallback() override { stopTimer(); if (onRest) onRest(); }
        };

        void onSourceAction (const juce::String& id);
        bool acceptSourceFiles (const juce::StringArray& files) const;
        void onSourceFilesDropped (const juce::StringArray& files);
        void openFileChooser();
        void onFileChosen (const juce::File& file);

        void onTempoTextChanged();
        void onHalveTempo();
        void onDoubleTempo();
        void onTap();
        void onRestoreDetectedTempo();
        void onBarsChanged();

        void onAutoChop();
        void onSensitivityChanged();
        void onSensitivityDragEnded();
        void onSnapToggled();
        void onGridChop (int index);
        // The slices of each grid choice, in the row's order.
        static constexpr int gridChoices[] { 8, 16, 32 };
        void onConfirmAll();
        void onClearMarkers();
        void autoChop();

        std::unique_ptr<SliderAttachment> pitchAttachment, fineAttachment, gainAttachment;
        std::unique_ptr<ButtonAttachment> syncAttachment;
        std::unique_ptr<juce::FileChooser> chooser;
        std::vector<double> tapTimes;
        bool syncing = false;

        bool sensitivityDragging = false;
        RestTimer sensitivityRest;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
    };
}
