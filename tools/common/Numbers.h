#pragma once

#include <juce_core/juce_core.h>

namespace quondatools
{
    // Reads a whole text as a finite decimal number ("7", "-6.5", "1e3"); false for anything
    // else ("7 st", "", "nan").
    bool parseNumber (const juce::String& text, double& value);

    bool isNumber (const juce::String& text);

    // The number of option --NAME from `text`, from `lowest` to `highest`; a UsageError
    // "--NAME must be a number from LOWEST to HIGHEST, not "TEXT"" otherwise.
    double numberInRange (const juce::String& name, const juce::String& text, double lowest, double highest);

    // The same for a whole number: out of range as above, "--NAME must be a whole number from
    // LOWEST to HIGHEST" for a fraction.
    int wholeNumberInRange (const juce::String& name, const juce::String& text, int lowest, int highest);
}
