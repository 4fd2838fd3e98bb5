/*
 * Builds the current pad's knobs, choice rows and buttons, and keeps them and the session's pad
 * settings in step both ways. A control's callback calls writePadSettings, which reads the session
 * record, replaces the one edited field and writes the record back. Every session broadcast calls
 * refresh, which pushes the record into the controls with the updating flag set so those pushes
 * are not written back. resized does nothing until the window has set layout, then places each
 * control in its named cell at the window's scale.
 */
#include "editor/PadEditor.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/HelpBar.h"

namespace lorvex
{
    PadEditor::PadEditor (LorvexProcessor& p)
        : processor (p)
    {
        using L = PadLimits;
        // A default-constructed record supplies each knob's Alt double-click reset value.
        const PadSettings defaults;

        // A mid-point of 0 leaves a knob linear. Only attack (30 ms) and release (200 ms) get a
        // skewed taper.
        setupKnob (pitchKnob, Field::pitch, "Pitch", L::minPitch, L::maxPitch, 1.0, defaults.pitch, " st", 0.0);
        setupKnob (fineKnob, Field::fine, "Fine", L::minFine, L::maxFine, 1.0, defaults.fine, " ct", 0.0);
        setupKnob (gainKnob, Field::gain, "Gain", L::minGain, L::maxGain, 0.1, defaults.gain, " dB", 0.0);
        setupKnob (panKnob, Field::pan, "Pan", L::minPan, L::maxPan, 0.01, defaults.pan, {}, 0.0);
        setupKnob (attackKnob, Field::attack, "Attack", L::minAttack, L::maxAttack, 0.1, defaults.attack, " ms", 30.0);
        setupKnob (releaseKnob, Field::release, "Release", L::minRelease, L::maxRelease, 1.0, defaults.release, " ms", 200.0);
        setupKnob (toneKnob, Field::tone, "LP / HP", L::minTone, L::maxTone, 0.01, defaults.tone, {}, 0.0);

        // Each choice row writes only its own field. The index and flag the row passes are not
        // used, since writePadSettings reads the row's selection itself.
        playModeButtons.onChange = [this] (int, bool) { writePadSettings (Field::mode); };
        chokeButtons.onChange = [this] (int, bool) { writePadSettings (Field::choke); };
        // The lit choke colour lies 32 % of the way from the sunken colour to the accent.
        const auto chokeOn = tq::colours::sunken.interpolatedWith (tq::colours::accent, 0.32f);
        for (int i = 0; i < chokeButtons.getNumButtons(); ++i)
        {
            chokeButtons.getButton (i).setColour (juce::TextButton::buttonOnColourId, chokeOn);
            chokeButtons.getButton (i).setColour (juce::TextButton::textColourOnId, tq::colours::ink);
        }
        addAndMakeVisible (playModeButtons);
        addAndMakeVisible (chokeButtons);

        reverseButton.setClickingTogglesState (true);
        reverseButton.onClick = [this] { writePadSettings (Field::reverse); };
        addAndMakeVisible (reverseButton);

        copyToAllButton.setTooltip ("Apply this pad playback mode, choke, envelope and filter to all pads");
        copyToAllButton.onClick = [this] { copyToAllPads(); };
        addAndMakeVisible (copyToAllButton);

        // The registration is paired with the removal in the destructor, so the session never
        // calls back into an editor that has gone.
        processor.session.addChangeListener (this);
        refresh();
    }

    PadEditor::~PadEditor()
    {
        processor.session.removeChangeListener (this);
    }

    void PadEditor::setupKnob (Knob& knob, Field field, const juce::String& name, double minimum, double maximum,
                               double step, double defaultValue, const juce::String& suffix, double midPoint)
    {
        auto& slider = knob.slider;
        // The call is qualified so that juce::Slider's own setRange runs.
        slider.juce::Slider::setRange (minimum, maximum, step);
        // Envelope times are heard logarithmically: the mid-point sits at the knob's centre.
        if (midPoint > 0.0)
            slider.setSkewFactorFromMidPoint (midPoint);
        // Alt double-click sets the knob back to the pad default.
        slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
        slider.setTextValueSuffix (suffix);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setName (name);
        // The field is captured per knob, so each knob's change writes only its own field.
        slider.onValueChange = [this, field] { writePadSettings (field); };

        // The pad row is denser than the medium role: smaller knobs, a shorter cell.
        knob.setRole (1);
        knob.metrics = { 46.0f, 64.0f, 90.0f, 4.0f, 53.0f, 14.0f, 70.0f, 17.0f };
        // The knob is laid out and repainted again so the new metrics take effect immediately.
        knob.resized();
        knob.repaint();

        tq::setHelp (knob, name, {});
        addAndMakeVisible (knob);
        knob.label.setJustificationType (juce::Justification::centred);
        knob.label.setFont (tq::makeFont (tq::bodyTypeface(), 12.5f));
        knob.label.setText (name, juce::dontSendNotification);
    }

    void PadEditor::setPadIndex (int index)
    {
        // An index out of range becomes the nearest valid pad instead of being rejected.
        padIndex = juce::jlimit (0, maxPads - 1, index);
        refresh();
    }

    void PadEditor::refresh()
    {
        // The previous flag is saved and restored rather than cleared, so a refresh nested inside
        // another does not switch off the guard early. While the flag is set, writePadSettings
        // ignores every control callback.
        const bool wasUpdating = updating;
        updating = true;

        const auto pad = processor.session.getPadSettings (padIndex);
        const std::pair<Knob*, double> knobValues[] {
            { &pitchKnob, pad.pitch }, { &fineKnob, pad.fine }, { &gainKnob, pad.gain }, { &panKnob, pad.pan },
            { &attackKnob, pad.attack }, { &releaseKnob, pad.release }, { &toneKnob, pad.tone },
        };
        for (const auto& [knob, value] : knobValues)
        {
            knob->slider.setValue (value, juce::dontSendNotification);
            // Without a notification the knob hears nothing: its value pill is repainted here.
            knob->repaint();
        }
        reverseButton.setToggleState (pad.reverse, juce::dontSendNotification);
        // The mode's enum value is used as the button index, so the enum's order must match Gate,
        // Next, End, Loop.
        playModeButtons.setSelectedIndex ((int) pad.mode);
        chokeButtons.setSelectedIndex (pad.choke);

        repaint();
        updating = wasUpdating;
    }

    void PadEditor::writePadSettings (Field field)
    {
        // The check is a guard against writing while refresh pushes values, and against a pad
        // index outside the session's range.
        if (updating || ! juce::isPositiveAndBelow (padIndex, maxPads))
            return;

        // Only the changed field is taken from its control. Rebuilding the whole record from
        // the controls would write back values the knobs hold only rounded to their steps
        // (a restored gain of 0.05 dB would change on a click on Reverse), and would put back
        // stale values of a restore that arrived during a drag, before its refresh.
        auto pad = processor.session.getPadSettings (padIndex);
        switch (field)
        {
            case Field::pitch:   pad.pitch = (juce::int32) pitchKnob.slider.getValue(); break;
            case Field::fine:    pad.fine = (juce::int32) fineKnob.slider.getValue(); break;
            case Field::gain:    pad.gain = (float) gainKnob.slider.getValue(); break;
            case Field::pan:     pad.pan = (float) panKnob.slider.getValue(); break;
            case Field::attack:  pad.attack = (float) attackKnob.slider.getValue(); break;
            case Field::release: pad.release = (float) releaseKnob.slider.getValue(); break;
            case Field::tone:    pad.tone = (float) toneKnob.slider.getValue(); break;
            case Field::reverse: pad.reverse = reverseButton.getToggleState(); break;
            case Field::mode:
                // A selection outside 0..maxMode is clamped to the nearest valid mode before the
                // cast, so the record never holds an undefined mode value.
                pad.mode = (PadPlayMode) juce::jlimit (0, PadLimits::maxMode, playModeButtons.getSelectedIndex());
                break;
            case Field::choke:
                pad.choke = juce::jlimit (0, PadLimits::maxChoke, chokeButtons.getSelectedIndex());
                break;
        }
        // The whole record goes back in one call. Every field except the edited one is exactly
        // what the session held.
        processor.session.setPadSettings (padIndex, pad);
    }

    void PadEditor::copyToAllPads()
    {
        auto& session = processor.session;
        // The clamp keeps the source read in range even if padIndex were out of bounds.
        const int sourceIndex = juce::jlimit (0, maxPads - 1, padIndex);
        const auto source = session.getPadSettings (sourceIndex);

        for (int i = 0; i < maxPads; ++i)
        {
            if (i == sourceIndex)
                continue;
            // The loop edits the session's pads in place and then sends a single change message,
            // so listeners refresh once rather than once per pad. The source pad itself is
            // skipped.
            auto& pad = session.pads[(size_t) i];
            pad.attack = source.attack;
            pad.release = source.release;
            pad.tone = source.tone;
            pad.reverse = source.reverse;
            pad.mode = source.mode;
            pad.choke = source.choke;
        }
        // The broadcast also reaches this editor, which refreshes from the session.
        session.sendChangeMessage();
    }

    void PadEditor::resized()
    {
        // Nothing is placed until the window has handed over its solved layout.
        if (layout == nullptr)
            return;

        // These ids must match the pad section's cell ids and the "copyall" header chip in
        // instrumentSpec.
        const std::pair<juce::Component*, const char*> cells[] {
            { &pitchKnob, "ppitch" }, { &fineKnob, "pfine" }, { &gainKnob, "pgain" }, { &panKnob, "ppan" },
            { &attackKnob, "patt" }, { &releaseKnob, "prel" }, { &toneKnob, "ptone" },
            { &playModeButtons, "pplay" }, { &chokeButtons, "pchoke" }, { &reverseButton, "prev" },
            { &copyToAllButton, "copyall" },
        };
        for (const auto& [control, cell] : cells)
            layout->place (*control, cell, scale);

        tq::setHelp (playModeButtons, "Play Mode",
                     "Gate: while held; Next: one-shot to next marker; End: one-shot to sample end; "
                     "Loop: repeat slice while held");
        tq::setHelp (chokeButtons, "Choke", "Choke group: 0 = off; pads in the same group cut each other");
    }

    // A broadcast from any source triggers a refresh: a restore, a new file or a copy to all pads.
    void PadEditor::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        refresh();
    }
}
