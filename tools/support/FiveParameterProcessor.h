#pragma once

#include "engine/Parameters.h"
#include "tools/support/TestProcessor.h"

namespace varytest
{
    // A bare processor with the plug-in's five parameters, in the plug-in's order, so the
    // vary model sees the same slot layout as in the product.
    class FiveParameterProcessor : public fixtures::TestProcessor
    {
    public:
        FiveParameterProcessor() : parameters (*this, nullptr, "PARAMS", createLayout()) {}

        static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
        {
            return lorvex::createParameterLayout();
        }

        const juce::String getName() const override { return "Vary test"; }

        juce::AudioProcessorValueTreeState parameters;
    };
}
