/*
 * Measurements used by the stretch tests: a tone's frequency from interpolated upward zero
 * crossings, RMS level, onsets separated by a quiet gap, and seeded noise buffers that can be
 * reproduced.
 */
#include "SignalMeasures.h"

#include <cmath>
#include <random>

namespace stretchtest
{
double toneFrequency (const float* x, int count, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = 1; i < count; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Places the crossing between the two samples by linear interpolation. For example,
            // -0.2 then 0.6 puts it a quarter of the way past i - 1.
            const double t = (i - 1) + (double) -x[i - 1] / ((double) x[i] - x[i - 1]);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // With fewer than two crossings there is no whole period to time, so the result is 0.
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * sampleRate / (last - first);
}

double rmsOf (const float* x, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) x[i] * x[i];
    // An empty range gives 0 instead of dividing by zero.
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

std::vector<int> onsets (const float* x, int count, float threshold, int quietGap)
{
    std::vector<int> found;
    // The counter starts full, so a loud first sample already counts as an onset.
    int quiet = quietGap;
    for (int i = 0; i < count; ++i)
    {
        if (std::abs (x[i]) > threshold)
        {
            if (quiet >= quietGap)
                found.push_back (i);
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }
    return found;
}

juce::AudioBuffer<float> makeNoise (int channels, int samples, float amplitude, unsigned seed)
{
    juce::AudioBuffer<float> b (channels, samples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    // One generator fills the channels in turn, so each channel gets different noise.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, dist (rng));
    return b;
}
}
