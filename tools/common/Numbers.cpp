/*
 * Parses option values as strict decimal numbers, and turns an out-of-range or fractional value
 * into a UsageError that names the option.
 */
#include "tools/common/Numbers.h"
#include "tools/common/ToolRun.h"
#include <cmath>

namespace quondatools
{
    bool parseNumber (const juce::String& text, double& value)
    {
        const auto t = text.trim();

        // Only digits, signs, a point and an exponent letter pass, and at least one digit must
        // appear, so "nan", "inf", "-" and "." are rejected before conversion.
        if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE") || ! t.containsAnyOf ("0123456789"))
            return false;

        value = t.getDoubleValue();
        return std::isfinite (value);
    }

    bool isNumber (const juce::String& text)
    {
        double unused = 0.0;
        return parseNumber (text, unused);
    }

    double numberInRange (const juce::String& name, const juce::String& text, double lowest, double highest)
    {
        double value = 0.0;

        if (! parseNumber (text, value) || value < lowest || value > highest)
            throw UsageError { "--" + name + " must be a number from " + juce::String (lowest) + " to "
                               + juce::String (highest) + ", not \"" + text.trim() + "\"" };
        return value;
    }

    int wholeNumberInRange (const juce::String& name, const juce::String& text, int lowest, int highest)
    {
        const auto value = numberInRange (name, text, lowest, highest);

        // The range check runs first, so with 1 to 8 the text "9" gets the range message and "2.5"
        // gets this whole-number one.
        if (value != std::floor (value))
            throw UsageError { "--" + name + " must be a whole number from " + juce::String (lowest) + " to "
                               + juce::String (highest) + ", not \"" + text.trim() + "\"" };
        return (int) value;
    }
}
