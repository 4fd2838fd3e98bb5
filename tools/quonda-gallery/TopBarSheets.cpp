/*
 * Paints three sheets by building real editor components offscreen and painting them with
 * paintEntireComponent. ChopCell wires four buttons and a sensitivity knob into a ChopView at a
 * chosen scale. SmallControlsPanel lays out tempo fields, sensitivity knobs and three chop cells
 * inside captioned wells. TopBarWindow owns a processor and the solved instrument layout, adopts
 * the top bar's children, and can load a synthetic loop first. painter wraps a panel type in a
 * function that constructs a fresh panel on every call, so each scale is painted from newly built
 * state.
 */
#include "Sheets.h"

#include "editor/ChopView.h"
#include "editor/EditorLayout.h"
#include "editor/ReadableSensitivity.h"
#include "editor/TempoField.h"
#include "editor/TopBar.h"
#include "engine/LorvexProcessor.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/LookAndFeel.h"
#include "kit/Panels.h"

#include <cmath>

namespace gallery
{
    namespace
    {
        // The chop commands as the top bar builds them, in a chop view at a UI scale.
        struct ChopCell : juce::Component
        {
            // Declared before view, these buttons and the knob outlive it, so the pointers the
            // view holds stay valid for its whole life.
            juce::TextButton autoChop { "Auto chop" }, snap { "Snap 1/16" }, confirm { "Confirm all" }, clear { "Clear" };
            lorvex::ReadableSensitivity sensitivity;
            lorvex::ChopView view;

            ChopCell (float scale, bool enabled)
            {
                // The qualified call reaches juce::Slider's own setRange, bypassing any same-named
                // member of the slider's type.
                sensitivity.slider.juce::Slider::setRange (0.0, 1.0, 0.01);
                sensitivity.slider.setValue (0.5, juce::dontSendNotification);
                snap.setClickingTogglesState (true);
                snap.setToggleState (true, juce::dontSendNotification);
                view.autoChopButton = &autoChop;
                view.snapButton = &snap;
                view.confirmAllButton = &confirm;
                view.clearButton = &clear;
                view.sensitivityKnob = &sensitivity;
                for (auto* c : std::initializer_list<juce::Component*> { &autoChop, &snap, &confirm, &clear, &sensitivity })
                {
                    c->setEnabled (enabled);
                    // The controls become children of the view, not of the cell, so the view's own
                    // layout places them.
                    view.addAndMakeVisible (c);
                }
                addAndMakeVisible (view);
                view.scale = scale;
                // The view is 252 by 90 at scale 1 and 504 by 180 at scale 2.
                view.setBounds (0, 0, juce::roundToInt (252.0f * scale), juce::roundToInt (90.0f * scale));
                // Called directly so the children are laid out with the scale just set.
                view.resized();
                // The cell takes the view's size, so placing the cell places the whole view.
                setSize (view.getWidth(), view.getHeight());
            }
        };

        struct SmallControlsPanel : juce::Component
        {
            // The look-and-feel is declared first so it outlives every child; the destructor
            // detaches the panel from it before it goes.
            tq::LookAndFeel lookAndFeel { tq::colours::amber };
            lorvex::TempoField sample, effective, sampleOff, effectiveOff, narrow;
            lorvex::ReadableSensitivity knobOn, knobOff;
            ChopCell chopAt1 { 1.0f, true }, chopOff { 1.0f, false }, chopAt2 { 2.0f, true };

            SmallControlsPanel()
            {
                setLookAndFeel (&lookAndFeel);

                // Each entry refers to one of the panel's own tempo-field members.
                struct Field { lorvex::TempoField& field; const char* text; float fontHeight; int width; bool enabled; };
                const Field fields[] {
                    { sample, "93.50", 16.0f, 108, true }, { effective, "120.00 DAW", 13.0f, 140, true },
                    { sampleOff, "93.50", 16.0f, 108, false }, { effectiveOff, "93.50 Local", 13.0f, 140, false },
                    { narrow, "123.45 Local", 13.0f, 60, false },
                };
                // Fields run left to right with 16-pixel gaps, at x 24, 148, 304 and 428. The last
                // one, at 584, is given only 60 pixels for "123.45 Local".
                int x = 24;
                for (const auto& f : fields)
                {
                    f.field.setFont (tq::monoFont (f.fontHeight, true));
                    f.field.setJustificationType (juce::Justification::centred);
                    // Disabled fields also get the muted text colour, not just the disabled state.
                    f.field.setColour (juce::Label::textColourId, f.enabled ? tq::colours::ink : tq::colours::muted);
                    f.field.setText (f.text, juce::dontSendNotification);
                    f.field.setEnabled (f.enabled);
                    f.field.setBounds (x, 40, f.width, 24);
                    addAndMakeVisible (f.field);
                    x += f.width + 16;
                }

                // Both knobs show 0.65; only knobOff is disabled below.
                for (auto* k : { &knobOn, &knobOff })
                {
                    k->slider.juce::Slider::setRange (0.0, 1.0, 0.01);
                    k->slider.setValue (0.65, juce::dontSendNotification);
                    addAndMakeVisible (k);
                }
                knobOff.setEnabled (false);
                knobOn.setBounds (24, 112, 84, 90);
                knobOff.setBounds (124, 112, 84, 90);

                addAndMakeVisible (chopAt1);
                addAndMakeVisible (chopOff);
                addAndMakeVisible (chopAt2);
                chopAt1.setTopLeftPosition (240, 112);
                chopOff.setTopLeftPosition (520, 112);
                // The scale-2 cell, 504 by 180, fits inside the third well, which runs from y 226
                // to 432.
                chopAt2.setTopLeftPosition (24, 236);
                // This matches the 900 by 440 size the sheet is registered with.
                setSize (900, 440);
            }

            ~SmallControlsPanel() override { setLookAndFeel (nullptr); }

            void paint (juce::Graphics& g) override
            {
                g.fillAll (tq::colours::background);
                // The wells are drawn in paint, so the child controls are painted on top of them.
                tq::drawWell (g, { 10, 8, 880, 68 }, "Tempo fields: sample, effective, both disabled, disabled and too narrow", 1.0f);
                tq::drawWell (g, { 10, 84, 880, 134 }, "Sensitivity enabled and disabled; chop view at scale 1, enabled and disabled", 1.0f);
                tq::drawWell (g, { 10, 226, 880, 206 }, "Chop view at scale 2", 1.0f);
            }
        };

        // A window-sized parent holding the top bar's controls in the instrument layout, as
        // the plug-in window does; with a sample the readouts and commands come alive.
        struct TopBarWindow : juce::Component
        {
            // Member order matters: the processor and layout are built before the bar, which takes
            // the processor and later points at the layout.
            LorvexProcessor processor;
            tq::LookAndFeel lookAndFeel { tq::colours::amber };
            tq::layout::Result layout = lorvex::buildInstrumentLayout();
            lorvex::TopBar bar { processor };

            explicit TopBarWindow (bool withSample)
            {
                setLookAndFeel (&lookAndFeel);
                // The sample is loaded before the children are adopted and synced, so the readouts
                // reflect it.
                if (withSample)
                    giveSample();
                // This is a copy of the child list, because addAndMakeVisible moves each child out
                // of the bar's own list while the loop runs.
                const auto children = bar.getChildren();
                for (auto* c : children)
                    addAndMakeVisible (c);
                setSize (layout.width, layout.height);
                // bar.resized then places the adopted children using this window's solved layout.
                bar.layout = &layout;
                bar.resized();
                // The host tempo is stored before the sync, so the sync reads 124 BPM.
                processor.hostBpm.store (124.0);
                bar.syncFromSession();
            }

            ~TopBarWindow() override { setLookAndFeel (nullptr); }

            // Four bars of a decaying tone on every beat at 96 BPM, cut on a grid of 16, with a
            // few suggestions between the slices.
            void giveSample()
            {
                auto& s = processor.session;
                const double rate = 44100.0;
                // Ten seconds at 44100 Hz is 441000 samples per channel.
                const int n = (int) (10.0 * rate);
                auto audio = std::make_shared<juce::AudioBuffer<float>> (2, n);
                // One beat at 96 BPM is 44100 * 60 / 96 = 27562.5, truncated to 27562 samples.
                const int beat = (int) (rate * 60.0 / 96.0);
                for (int i = 0; i < n; ++i)
                {
                    const int t = i % beat;
                    // The phase t restarts every beat. The tone decays with a 2000-sample time
                    // constant, and its sine advances 0.06 radians per sample.
                    const float v = 0.6f * std::exp (-(float) t / 2000.0f) * std::sin ((float) t * 0.06f);
                    audio->setSample (0, i, v);
                    audio->setSample (1, i, v);
                }
                s.buffer = audio;
                s.sampleRate = rate;
                // The mono copy is the left channel, which here equals the right.
                s.mono.assign (audio->getReadPointer (0), audio->getReadPointer (0) + n);
                s.rebuildPeaks();
                s.filePath = "/home/someone/loops/drum-loop-96.wav";
                s.bpm = s.detectedBpm = 96.0;
                s.fitLoopToBars();
                // The loop is fitted to whole bars before being cut into 16 equal slices.
                s.gridChop (16);
                // step is the integer length of one slice, so each added marker falls at the
                // middle of slice 2, 7 or 11.
                const auto step = (s.getLoopEndInSample() - s.loopStart) / 16;
                for (int k : { 2, 7, 11 })
                    s.appendMarker (s.loopStart + k * step + step / 2, 0.5f, false, lorvex::MarkerOrigin::autoDetected);
                // Sorted after the three appends, so they sit in order among the grid markers.
                s.sortMarkers();
            }

            void paint (juce::Graphics& g) override
            {
                g.fillAll (tq::colours::background);
                layout.paint (g, 1.0f, {});
            }
        };

        template <typename PanelType, typename... Args>
        std::function<void (juce::Graphics&)> painter (Args... args)
        {
            // The arguments are captured by value. Each call builds, paints and destroys its own
            // panel, so the scale-1 and scale-2 pictures share no state.
            return [=] (juce::Graphics& g)
            {
                PanelType panel (args...);
                panel.paintEntireComponent (g, true);
            };
        }
    }

    void addTopBarSheets (std::vector<Sheet>& sheets)
    {
        sheets.push_back ({ "small-editor-controls", 900, 440, painter<SmallControlsPanel>() });
        sheets.push_back ({ "top-bar", 896, 696, painter<TopBarWindow> (true) });
        // This is the same window built without a sample, showing the bar's empty state.
        sheets.push_back ({ "top-bar-empty", 896, 696, painter<TopBarWindow> (false) });
    }
}
