/*
 * Base editor that sizes itself from a layout result, keeps the window's aspect ratio and
 * randomises groups of parameters on request. The constructor only sets limits; initialiseShell
 * must be called afterwards to attach the section dice and set the initial size. randomiseSection
 * is the dice callback and moves each matching parameter as its own host gesture.
 */
#include "kit/EditorShell.h"

namespace tq
{
    EditorShell::EditorShell (juce::AudioProcessor& p, layout::Result r)
        : juce::AudioProcessorEditor (p),
          dicePredicate (SectionDice::defaultPredicate),
          result (std::move (r))
    {
        random.setSeedRandomly();
        addAndMakeVisible (helpBar);

        setResizable (true, true);
        // The window may shrink to 60% and grow to 250% of the layout size: 1000 by 600 allows 600
        // by 360 up to 2500 by 1500.
        setResizeLimits (juce::roundToInt (0.6 * result.width), juce::roundToInt (0.6 * result.height),
                         juce::roundToInt (2.5 * result.width), juce::roundToInt (2.5 * result.height));
        // The ratio is fixed only for a positive height, avoiding a division by zero.
        if (auto* c = getConstrainer(); c != nullptr && result.height > 0)
            c->setFixedAspectRatio ((double) result.width / (double) result.height);
    }

    EditorShell::~EditorShell() = default;

    void EditorShell::initialiseShell()
    {
        // Takes dicePredicate, diceOverrides and diceTooltip as they stand at this call, so any
        // change to them must come first.
        sectionDice.attach (*this, result, dicePredicate,
                            [this] (const juce::String& section, const juce::StringArray& ids) { randomiseSection (section, ids); },
                            diceOverrides, diceTooltip);
        setSize (result.width, result.height);
    }

    void EditorShell::randomiseSection (const juce::String&, const juce::StringArray& ids)
    {
        for (auto* p : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            // Only parameters listed for the section and, when a predicate is set, accepted by it
            // are changed.
            if (ranged == nullptr || ! ids.contains (ranged->getParameterID())
                || (dicePredicate && ! dicePredicate (ranged->getParameterID())))
                continue;

            const float r = random.nextFloat();
            float value = 0.0f;

            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            {
                // Choices change with 30% probability, to a uniformly picked index that may equal
                // the current one.
                if (r >= 0.3f)
                    continue;
                const auto& range = choice->getNormalisableRange();
                const int index = random.nextInt (choice->choices.size());
                value = range.convertTo0to1 (range.snapToLegalValue ((float) index));
            }
            else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
            {
                if (r >= 0.15f)
                    continue;
                // Bools flip with 15% probability.
                value = ranged->getValue() > 0.5f ? 0.0f : 1.0f;
            }
            else
            {
                // Other parameters always move by up to 0.3 of their normalised span either way:
                // 0.5 with r 0.9 becomes 0.74.
                value = juce::jlimit (0.0f, 1.0f, ranged->getValue() + (2.0f * r - 1.0f) * 0.3f);
            }

            // Each change is wrapped in its own gesture so the host records it as one edit.
            ranged->beginChangeGesture();
            ranged->setValueNotifyingHost (value);
            ranged->endChangeGesture();
        }
    }
}
