#pragma once

#include "engine/LorvexProcessor.h"
#include "kit/ChoiceButtons.h"
#include "kit/KnobWithLabel.h"
#include "kit/layout/LayoutResult.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lorvex
{
    /** The controls of the current pad: seven knobs (pitch, fine, gain, pan, attack, release
        and the tone filter), the play-mode and choke-group rows, Reverse, and "Copy to all".

        A controller rather than a visible panel: it creates the controls, the window adopts
        them as its own children, and resized places them in the window's cells of the pad
        section. Every control writes its field of the current pad into the session; every
        session change shows the pad again, so edits made elsewhere (a restore, a new file)
        appear at the next broadcast.

        Message thread only.
    */
    class PadEditor : public juce::Component,
                      public juce::ChangeListener
    {
    public:
        // A pad knob: the kit knob, given its name, range and compact metrics by setupKnob.
        struct Knob : tq::KnobWithLabel
        {
            Knob() : tq::KnobWithLabel ({}, 0) {}
        };

        // The pad setting a control edits.
        enum class Field { pitch, fine, gain, pan, attack, release, tone, reverse, mode, choke };

        explicit PadEditor (LorvexProcessor& processor);
        ~PadEditor() override;

    private:
        LorvexProcessor& processor;
        int padIndex = 0;

    public:
        // The window's solved layout and UI scale, set before each resized.
        const tq::layout::Result* layout = nullptr;
        float scale = 1.0f;

        // Makes a pad current (clamped to 0..31) and shows it.
        void setPadIndex (int index);
        int getPadIndex() const noexcept { return padIndex; }

        // Shows the current pad's settings in the controls without writing anything back.
        void refresh();
        // Writes the control of `field` into the current pad; the other fields stay as the
        // session holds them.
        void writePadSettings (Field field);
        // Gives every other pad the current pad's attack, release, tone, reverse, play mode
        // and choke group; their pitch, fine, gain and pan stay.
        void copyToAllPads();

        void paint (juce::Graphics&) override {}
        void resized() override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

    private:
        bool updating = false;

    public:
        Knob pitchKnob, fineKnob, gainKnob, panKnob, attackKnob, releaseKnob, toneKnob;
        tq::ChoiceButtons playModeButtons { { "Gate", "Next", "End", "Loop" }, false };
        tq::ChoiceButtons chokeButtons { { "0", "1", "2", "3", "4" }, false };
        juce::TextButton reverseButton { "Reverse" };
        juce::TextButton copyToAllButton { "Copy to all" };

    private:
        void setupKnob (Knob& knob, Field field, const juce::String& name, double minimum, double maximum,
                        double step, double defaultValue, const juce::String& suffix, double midPoint);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadEditor)
    };
}
