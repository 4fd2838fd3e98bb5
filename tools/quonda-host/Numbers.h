#pragma once

#include <juce_core/juce_core.h>
#include <cmath>

namespace quondahost
{
    // Reads a whole text as a finite decimal number ("7", "-6.5", "1e3"); false for
    // anything else ("7 st", "", "nan").
    inline bool parseNumber (const juce::String& text, double& value)
    {
        const auto t = text.trim();

        if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE") || ! t.containsAnyOf ("0123456789"))
            return false;

        value = t.getDoubleValue();
        return std::isfinite (value);
    }

    inline bool isNumber (const juce::String& text)
    {
        double unused = 0.0;
        return parseNumber (text, unused);
    }
}
