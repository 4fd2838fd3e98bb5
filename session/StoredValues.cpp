#include "StoredValues.h"
#include <cmath>

namespace lorvex
{
double readStoredNumber (const juce::ValueTree& tree, const juce::Identifier& name, double fallback)
{
    const auto* value = tree.getPropertyPointer (name);
    if (value == nullptr)
        return fallback;

    // Text converts as JUCE reads numbers: the leading number, 0 when there is none.
    const auto number = static_cast<double> (*value);
    return std::isfinite (number) ? number : fallback;
}

double readStoredNumber (const juce::ValueTree& tree, const juce::Identifier& name,
                         double fallback, double lo, double hi)
{
    return juce::jlimit (lo, hi, readStoredNumber (tree, name, fallback));
}

juce::int64 readStoredInteger (const juce::ValueTree& tree, const juce::Identifier& name,
                               juce::int64 fallback, juce::int64 lo, juce::int64 hi)
{
    // Clamped while still a double, so that a huge value never overflows the conversion.
    const auto number = readStoredNumber (tree, name, (double) fallback, (double) lo, (double) hi);
    return juce::jlimit (lo, hi, (juce::int64) std::llround (number));
}

bool readStoredFlag (const juce::ValueTree& tree, const juce::Identifier& name, bool fallback)
{
    const auto* value = tree.getPropertyPointer (name);
    return value != nullptr ? static_cast<bool> (*value) : fallback;
}
}
