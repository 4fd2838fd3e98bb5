/*
 * Finds the sign change nearest a sample position by probing the left and then the right neighbour
 * at growing distances from a start clamped into the signal.
 */
#include "ZeroCrossing.h"

namespace lorvex
{
juce::int64 findZeroCrossing (const float* samples, juce::int32 numSamples,
                              juce::int64 position, juce::int32 maxDistance)
{
    if (samples == nullptr || numSamples <= 1)
        return position;

    const juce::int64 n = numSamples;
    const auto q = juce::jlimit ((juce::int64) 0, n - 1, position);

    const auto isCrossing = [samples, n] (juce::int64 i)
    {
        if (i <= 0 || i >= n)
            return false;
        const auto before = samples[i - 1];
        const auto here = samples[i];
        return (before <= 0.0f && here > 0.0f) || (before >= 0.0f && here < 0.0f);
    };

    for (juce::int64 d = 0; d <= maxDistance; ++d)
    {
        if (isCrossing (q - d))
            return q - d;
        if (isCrossing (q + d))
            return q + d;
        // Stops once both probes have left the signal: with n = 10 and q = 3, the left side runs
        // out at d = 3 and the right at d = 6, so the loop ends at d = 6 even when maxDistance is
        // larger.
        if (q - d <= 0 && q + d >= n - 1)
            break;   // both directions have left the signal
    }
    return q;
}
}
