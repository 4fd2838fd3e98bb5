#pragma once

#include <juce_core/juce_core.h>

namespace lorvex
{
    // The nearest sign change of `samples` to `position`, searched outwards up to
    // `maxDistance` samples. At each distance the left candidate is tried before the right
    // one. Index i is a crossing when samples[i - 1] <= 0 < samples[i] or
    // samples[i - 1] >= 0 > samples[i]. The position is clamped into the signal first and
    // returned clamped when no crossing lies within the distance; a signal of one sample or
    // less returns the position untouched.
    juce::int64 findZeroCrossing (const float* samples, juce::int32 numSamples,
                                  juce::int64 position, juce::int32 maxDistance);
}
