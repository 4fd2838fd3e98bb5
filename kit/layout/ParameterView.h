#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace tq::layout
{
    // A control that shows the value of a parameter, asked by id.
    class ParameterView
    {
    public:
        virtual ~ParameterView() = default;

        // The value the control shows for the parameter, or none when it shows none.
        virtual std::optional<double> valueOf (const juce::String& parameterId) const = 0;
    };
}
