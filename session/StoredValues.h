#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace lorvex
{
    // Readers for values that come back from a host's stored state. Through XML every
    // property returns as text, and a damaged or hand-edited project may hold anything.

    // The property as a finite number, or `fallback` when it is missing or not finite
    // ("nan", "inf", "1e999"). Text reads as its leading number ("5x" is 5, "abc" is 0).
    double readStoredNumber (const juce::ValueTree& tree, const juce::Identifier& name, double fallback);

    // The property as a number clamped to lo..hi (`fallback` as above, then clamped).
    double readStoredNumber (const juce::ValueTree& tree, const juce::Identifier& name,
                             double fallback, double lo, double hi);

    // The property as an integer clamped to lo..hi, rounded to the nearest. The bounds
    // must lie within +-2^53, where doubles still hold every integer.
    juce::int64 readStoredInteger (const juce::ValueTree& tree, const juce::Identifier& name,
                                   juce::int64 fallback, juce::int64 lo, juce::int64 hi);

    // The property as a flag ("1", "0", "true", "false", a number), or `fallback` when missing.
    bool readStoredFlag (const juce::ValueTree& tree, const juce::Identifier& name, bool fallback);
}
