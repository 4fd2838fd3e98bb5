#pragma once

#include "kit/HelpBar.h"
#include "kit/SectionDice.h"
#include "kit/layout/LayoutEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq
{
    // Base of a kit plug-in window: owns the solved layout, the help bar and the section
    // dice, and lets the host resize it at the layout's aspect ratio between 0.6 and 2.5
    // times its size. The subclass builds and tags its controls, then calls
    // initialiseShell; its resized places the help bar, the dice buttons and its views.
    class EditorShell : public juce::AudioProcessorEditor, public layout::Editor
    {
    public:
        EditorShell (juce::AudioProcessor& owner, layout::Result solvedLayout);
        ~EditorShell() override;

        const layout::Result& layout() const override { return result; }

        // Gives every ranged parameter among ids that dicePredicate accepts a random nudge:
        // floats by up to 0.3 of their range around the current value, choices re-drawn
        // with probability 0.3, switches flipped with probability 0.15; each change one
        // host gesture.
        void randomiseSection (const juce::String& section, const juce::StringArray& ids);

        static constexpr const char* diceTooltip = "Randomize only this section, by 30 % of each range around the current values";

    protected:
        // Call once, after all controls exist and are tagged: makes the dice buttons and
        // sizes the window to the layout.
        void initialiseShell();

        SectionDice::Predicate dicePredicate;
        SectionDice::Overrides diceOverrides;
        SectionDice sectionDice;
        juce::Random random;
        layout::Result result;
        HelpBar helpBar;
    };
}
