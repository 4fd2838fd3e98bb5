/*
 * Builds the host's parameter layout: five parameters, each registered under its paramIds literal
 * with the shared version hint, in the order the host lists them.
 */
#include "engine/Parameters.h"

namespace lorvex
{
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
    {
        const auto id = [] (const char* name) { return juce::ParameterID { name, parameterVersionHint }; };

        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        // Master runs from -36 to 12 dB in 0.1 dB steps with a linear skew; its default of 0 dB
        // gives an output gain of 10^(0.05 * 0) = 1.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            id (paramIds::gain), "Master",
            juce::NormalisableRange<float> (-36.0f, 12.0f, 0.1f, 1.0f), 0.0f,
            juce::AudioParameterFloatAttributes().withLabel ("dB")));

        layout.add (std::make_unique<juce::AudioParameterInt> (
            id (paramIds::pitch), "Pitch", -24, 24, 0,
            juce::AudioParameterIntAttributes().withLabel ("st")));

        layout.add (std::make_unique<juce::AudioParameterInt> (
            id (paramIds::fine), "Fine", -100, 100, 0,
            juce::AudioParameterIntAttributes().withLabel ("ct")));

        // Choice index 0 is "Warp" and 1 is "Vinyl", so the default is Warp.
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            id (paramIds::mode), "Mode", juce::StringArray { "Warp", "Vinyl" }, 0));

        layout.add (std::make_unique<juce::AudioParameterBool> (
            id (paramIds::sync), "Sync", true));

        return layout;
    }
}
