/*
 * Builds the shared fixtures for the shell tests so that their edge cases come from the setup
 * itself: pitch is tagged twice, once on a knob inside a wrapper and once on a readout, a stray
 * control tags tone in a cell of no section, and an uppercase "Gain" ID sits beside the lowercase
 * level ID. The shell tags every control, then runs an optional hook, then calls initialiseShell,
 * so hook changes such as overrides are seen by the dice buttons. GestureLog listens to every
 * parameter and writes one character per event.
 */
#pragma once

#include "tools/support/TestProcessor.h"
#include "kit/EditorShell.h"
#include "kit/layout/LayoutSolver.h"
#include "kit/layout/LayoutTag.h"

#include <map>

// A processor with parameters of every kind, a layout of a few sections, and a shell that
// tags one control per parameter.
namespace shelltest
{
    namespace L = tq::layout;

    struct Processor : fixtures::TestProcessor
    {
        Processor()
        {
            // The processor takes ownership of each parameter; the raw pointers stay valid as long
            // as it lives.
            addParameter (pitch = new juce::AudioParameterFloat ({ "pitch", 1 }, "Pitch", -24.0f, 24.0f, 0.0f));
            addParameter (mode = new juce::AudioParameterChoice ({ "mode", 1 }, "Mode", { "A", "B", "C", "D" }, 0));
            addParameter (sync = new juce::AudioParameterBool ({ "sync", 1 }, "Sync", false));
            addParameter (fine = new juce::AudioParameterFloat ({ "fine", 1 }, "Fine", -100.0f, 100.0f, 90.0f));
            addParameter (gain = new juce::AudioParameterFloat ({ "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f));
            // Differs from "gain" only in case, which lets tests check that the level filter is
            // case-sensitive.
            addParameter (upperGain = new juce::AudioParameterFloat ({ "Gain", 1 }, "Gain 2", 0.0f, 1.0f, 0.5f));
            addParameter (tone = new juce::AudioParameterFloat ({ "tone", 1 }, "Tone", 0.0f, 1.0f, 0.5f));
        }

        juce::AudioParameterFloat* pitch;
        juce::AudioParameterChoice* mode;
        juce::AudioParameterBool* sync;
        juce::AudioParameterFloat* fine;
        juce::AudioParameterFloat* gain;
        juce::AudioParameterFloat* upperGain;
        juce::AudioParameterFloat* tone;
    };

    inline L::Result shellLayout()
    {
        namespace C = L::ControlKind;
        auto item = [] (const char* id, int kind) { return L::Item { id, 1, kind, {}, false }; };
        auto voice = L::section ("voice", "Voice", { { L::RowKind::medium, { item ("pitch", C::knob), item ("mode", C::choiceButtons),
                                                                               item ("sync", C::toggle), item ("fine", C::knob) }, L::WidthKind::narrow } });
        auto out = L::section ("out", "Out", { { L::RowKind::medium, { item ("gain", C::knob) }, L::WidthKind::narrow } });
        auto misc = L::section ("misc", "Misc", { { L::RowKind::medium, { item ("Gain", C::knob) }, L::WidthKind::narrow } });
        auto view = L::section ("view", "View", { { L::RowKind::medium, { item ("display", C::fullCellView) }, L::WidthKind::narrow } });
        auto plain = L::section ("plain", "Plain", { { L::RowKind::medium, { item ("tone", C::knob) }, L::WidthKind::narrow } });
        // With dice off this section gets no button, though its tone knob is collectable.
        plain.dice = false;

        L::Spec spec;
        spec.title = "Shell";
        spec.bands = { L::row ({ voice, out, misc }), L::row ({ view, plain }) };
        return L::solve (spec);
    }

    struct Shell : tq::EditorShell
    {
        Shell (Processor& p, std::function<void (Shell&)> beforeInitialise = {})
            : tq::EditorShell (p, shellLayout())
        {
            // pitch and its readout sit inside wrapper, so hiding wrapper hides both.
            addAndMakeVisible (wrapper);
            wrapper.addAndMakeVisible (pitch);
            wrapper.addAndMakeVisible (pitchReadout);
            for (auto* c : std::initializer_list<juce::Component*> { &mode, &sync, &fine, &gain, &upperGain, &tone, &stray })
                addAndMakeVisible (c);

            tq::layout::tag (pitch, "pitch", {});
            tq::layout::tag (pitchReadout, "pitch", "pitch");   // the same parameter twice
            tq::layout::tag (mode, "mode", {});
            tq::layout::tag (sync, "sync", {});
            tq::layout::tag (fine, "fine", {});
            tq::layout::tag (gain, "gain", {});
            tq::layout::tag (upperGain, "Gain", {});
            tq::layout::tag (tone, "tone", {});
            tq::layout::tag (stray, "tone", "elsewhere");       // a cell of no section

            if (beforeInitialise)
                beforeInitialise (*this);
            // Called last, so every tag and the hook's changes are in place when the shell sets
            // up.
            initialiseShell();
        }

        // Scale is the current width over the layout width; at twice the layout width the buttons
        // are placed at 2.0.
        void resized() override { sectionDice.place ((float) getWidth() / (float) layout().width); }

        // These return references to the shell's own members, so tests can reseed, swap the
        // predicate or edit overrides in place.
        juce::Random& dice() { return random; }
        const tq::SectionDice& diceButtons() const { return sectionDice; }
        tq::HelpBar& bar() { return helpBar; }
        tq::SectionDice::Predicate& predicate() { return dicePredicate; }
        tq::SectionDice::Overrides& overrides() { return diceOverrides; }

        // Linear search by cell ID; nullptr when that cell has no button.
        tq::IconButton* buttonFor (const juce::String& diceCell) const
        {
            for (auto& b : sectionDice.getButtons())
                if (b.cellId == diceCell)
                    return b.button.get();
            return nullptr;
        }

        juce::Component wrapper, mode, stray;
        juce::Slider pitch, fine, gain, upperGain, tone;
        juce::Label pitchReadout;
        juce::ToggleButton sync;
    };

    // Records every gesture and value change of the processor's parameters, in order.
    struct GestureLog : juce::AudioProcessorParameter::Listener
    {
        // Registers on every parameter; it must be destroyed before the processor, which the tests
        // get by declaring it after.
        explicit GestureLog (juce::AudioProcessor& p) : processor (p)
        {
            for (auto* param : processor.getParameters())
                param->addListener (this);
        }
        ~GestureLog() override
        {
            for (auto* param : processor.getParameters())
                param->removeListener (this);
        }

        // Events are keyed by parameter index: a value change appends v, a gesture start b and its
        // end e, so one host-notified edit reads bve.
        void parameterValueChanged (int index, float) override { events[index].push_back ('v'); }
        void parameterGestureChanged (int index, bool starting) override { events[index].push_back (starting ? 'b' : 'e'); }

        juce::AudioProcessor& processor;
        std::map<int, std::string> events;
    };
}
