/*
 * Builds one gallery sheet from a live component: a fixture processor carries a real parameter
 * state and a vary model, and the kit's knobs, choice rows and source bars are attached to it as
 * the editor attaches them. The constructor sets parameter values first, then binds the knobs to
 * the vary model, gives the model ranges and offsets, and forces each knob's refresh so the still
 * image shows the vary overlay. Construction also fixes every child's bounds. Each paint builds a
 * fresh panel and renders it whole.
 */
#include "Sheets.h"

#include "engine/Parameters.h"
#include "engine/vary/VaryModel.h"
#include "kit/ChoiceButtons.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/KnobWithLabel.h"
#include "kit/LookAndFeel.h"
#include "kit/Panels.h"
#include "kit/SourceBar.h"
#include "kit/VaryBinding.h"
#include "editor/EditorLayout.h"
#include "tools/support/TestProcessor.h"

namespace gallery
{
    namespace
    {
        // The kit's knobs and choice rows bound to a real processor with the plug-in's five
        // parameters and a vary model over them, as the editor wires them.
        struct BoundPanel : juce::Component
        {
            // Members are built in declaration order, so the processor exists before the state
            // that registers with it, and the state and knobs exist before the attachments below
            // that read from both. Moving an attachment above its knob or above the state would
            // bind it to an unbuilt object.
            fixtures::TestProcessor processor;
            juce::AudioProcessorValueTreeState state { processor, nullptr, "PARAMS", lorvex::createParameterLayout() };
            tq::vary::Model model;
            tq::LookAndFeel lookAndFeel { tq::colours::amber };

            // Each knob's slider name is lowercased later to find its vary slot. So "varying"
            // lands on gain and "disabled" lands on fine.
            tq::KnobWithLabel pitch { "Pitch", 0 }, fine { "Fine", 0 }, gain { "Gain", 1 }, varying { "Gain", 1 };
            tq::KnobWithLabel small { "Tone", 2 }, compact { "Sensitivity", 1 }, disabled { "Fine", 0 };
            juce::SliderParameterAttachment pitchAttachment { *state.getParameter ("pitch"), pitch.slider };
            juce::SliderParameterAttachment fineAttachment { *state.getParameter ("fine"), fine.slider };
            juce::SliderParameterAttachment gainAttachment { *state.getParameter ("gain"), gain.slider };
            // Two sliders share the gain parameter, so both show the same value; only the varying
            // one is later marked as under a vary drag.
            juce::SliderParameterAttachment varyingAttachment { *state.getParameter ("gain"), varying.slider };
            juce::SliderParameterAttachment disabledAttachment { *state.getParameter ("fine"), disabled.slider };

            tq::ChoiceButtons mode { { "Warp", "Vinyl" }, false };
            tq::ChoiceButtons choke { { "0", "1", "2", "3", "4" }, false };
            tq::ChoiceButtons toggles { { "Low", "Mid", "High" }, true };
            tq::ChoiceButtons disabledRow { { "Gate", "Next", "End", "Loop" }, false };

            // The instrument's strip, once with a loaded file and once under a file drag, and
            // a strip of the other item kinds.
            tq::SourceBar source { lorvex::instrumentSourceItems() };
            tq::SourceBar dragged { lorvex::instrumentSourceItems() };
            tq::SourceBar kinds { otherKinds() };

            // Returns one item of each control kind the strip can host. In this list only the tag
            // label differs from -1 in its last field.
            static std::vector<tq::layout::SourceItem> otherKinds()
            {
                namespace K = tq::layout::ControlKind;
                return {
                    { "slot", "Kick", K::tagLabel, 48.0f, 0, {}, 0 },
                    { "rnd", "dice", K::iconButton, 24.0f, 0, {}, -1 },
                    { "open", "folder", K::iconButton, 24.0f, 0, {}, -1 },
                    { "file", "kick-loop.wav", K::valueArea, 0.0f, 0, {}, -1 },
                    { "bars", "Bars", K::comboBox, 80.0f, 0, { "1", "2", "4", "8" }, -1 },
                    { "gap", {}, K::spacer, 8.0f, 0, {}, -1 },
                    { "grid", {}, K::choiceButtons, 120.0f, 0, { "8", "16", "32" }, -1 },
                    { "bands", {}, K::toggleChoiceButtons, 120.0f, 0, { "Lo", "Mid", "Hi" }, -1 },
                    { "x", "close", K::iconButton, 24.0f, 0, {}, -1 },
                };
            }

            BoundPanel()
            {
                setLookAndFeel (&lookAndFeel);
                // The model is attached before any parameter is set or any knob bound, so the
                // values set next reach it.
                model.attachToProcessor (processor);

                setValue ("pitch", 7.0f);
                setValue ("fine", -35.0f);
                setValue ("gain", -12.0f);
                setValue ("mode", 1.0f);

                pitch.slider.setTextValueSuffix (" st");
                for (auto* k : { &fine, &disabled })
                    k->slider.setTextValueSuffix (" ct");
                gain.slider.setTextValueSuffix (" dB");

                // Binding happens after the parameter values are set, so each knob's first vary
                // refresh starts from its set value.
                for (auto* k : { &pitch, &fine, &gain, &varying, &disabled })
                    tq::vary::bind (k->slider, model, k->slider.getName().toLowerCase(), {});
                // Only pitch and gain get a range and a live offset; fine has none, which the
                // well's caption calls vary 0.
                model.setRange (model.indexOf ("pitch"), 0.2f);
                model.liveOffsets[(size_t) model.indexOf ("pitch")] = 0.6f;
                model.setRange (model.indexOf ("gain"), 0.15f);
                model.liveOffsets[(size_t) model.indexOf ("gain")] = -0.4f;
                for (auto* k : { &pitch, &fine, &gain, &varying, &disabled })
                    k->slider.timerCallback();   // what the 66 ms mirror would show
                varying.slider.varyDragging = true;   // as during an Alt-drag: the badge
                disabled.setEnabled (false);

                // The qualified call reaches the base JUCE range setter directly. These two knobs
                // have no parameter attachment, so their range and value are set by hand and
                // without notification.
                small.slider.juce::Slider::setRange (-1.0, 1.0, 0.01);
                small.slider.setValue (0.4, juce::dontSendNotification);
                compact.slider.juce::Slider::setRange (0.0, 1.0, 0.01);
                compact.slider.setValue (0.7, juce::dontSendNotification);

                mode.attach (*state.getParameter ("mode"), {});
                choke.setSelectedIndex (1);
                toggles.getButton (0).setToggleState (true, juce::dontSendNotification);
                toggles.getButton (2).setToggleState (true, juce::dontSendNotification);
                disabledRow.setSelectedIndex (2);
                disabledRow.setEnabled (false);

                for (juce::Component* c : std::initializer_list<juce::Component*> { &pitch, &fine, &gain, &varying, &small, &compact, &disabled,
                                                                                    &mode, &choke, &toggles, &disabledRow,
                                                                                    &source, &dragged, &kinds })
                    addAndMakeVisible (c);

                // Knobs are laid out left to right: pitch, fine and disabled at x 20, 140 and 260,
                // 120 apart; gain and varying at 380 and 472, 92 apart; then small at 564 and
                // compact at 636.
                int x = 20;
                for (auto* k : { &pitch, &fine, &disabled })
                {
                    k->setBounds (x, 36, 112, 104);
                    x += 120;
                }
                for (auto* k : { &gain, &varying })
                {
                    k->setBounds (x, 50, 84, 90);
                    x += 92;
                }
                small.setBounds (x, 64, 64, 76);
                compact.setBounds (x + 72, 64, 64, 60);   // too short for the value row

                mode.setBounds (20, 186, 140, 24);
                choke.setBounds (180, 186, 200, 24);
                toggles.setBounds (400, 186, 168, 24);
                disabledRow.setBounds (588, 186, 220, 24);
                source.setItemText ("file", "drum-loop-94.wav    94.0 BPM    4 bars");
                // Simulates a file drag entering the second strip at (300, 20), so it paints in
                // its drag state.
                dragged.fileDragEnter ({ "/tmp/loop.wav" }, 300, 20);
                // The cast yields null when the strip has no control with that id or it is another
                // type, and the step is then skipped.
                if (auto* bars = dynamic_cast<juce::ComboBox*> (kinds.findControl ("bars")))
                    bars->setSelectedId (3, juce::dontSendNotification);
                if (auto* bands = dynamic_cast<tq::ChoiceButtons*> (kinds.findControl ("bands")))
                    bands->getButton (1).setToggleState (true, juce::dontSendNotification);
                source.setBounds (14, 258, 872, 40);
                dragged.setBounds (14, 306, 872, 40);
                kinds.setBounds (14, 354, 872, 40);
                setSize (900, 410);
            }

            // Clears the look-and-feel before the member it points to is destroyed.
            ~BoundPanel() override { setLookAndFeel (nullptr); }

            // Takes a value in the parameter's own units and converts it to the 0 to 1 range
            // before setting it. The id must name a parameter in the layout.
            void setValue (const char* id, float value)
            {
                auto* p = state.getParameter (id);
                p->setValueNotifyingHost (p->convertTo0to1 (value));
            }

            void paint (juce::Graphics& g) override
            {
                g.fillAll (tq::colours::background);
                tq::drawWell (g, { 10, 8, 880, 142 }, "Knobs: pitch, fine (vary 0), disabled, gain, vary badge, small, compact", 1.0f);
                tq::drawWell (g, { 10, 158, 880, 62 }, "Choice rows: mode attached, choke, toggles, disabled", 1.0f);
                g.setColour (tq::colours::muted);
                g.setFont (tq::bodyFont (11.0f));
                g.drawText ("Source bars: the instrument's strip at 872 x 40, the same under a file drag, other item kinds",
                            juce::Rectangle<float> (14, 234, 872, 16), juce::Justification::centredLeft);
            }
        };

        // A new panel is built, laid out and bound on every call, so each render starts from the
        // same state.
        void paintBoundPanel (juce::Graphics& g)
        {
            BoundPanel panel;
            panel.paintEntireComponent (g, true);
        }
    }

    // The sheet's 900 by 410 size matches the panel's setSize, so the render fills it exactly.
    void addBoundControlSheets (std::vector<Sheet>& sheets)
    {
        sheets.push_back ({ "bound-controls", 900, 410, paintBoundPanel });
    }
}
