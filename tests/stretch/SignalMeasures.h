#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace stretchtest
{
// Frequency of a steady tone from its upward zero crossings, each placed by linear
// interpolation between the samples around it: (crossings - 1) periods over the time
// from the first to the last. Accurate to well below a cent over a second of a sine.
double toneFrequency (const float* samples, int count, double sampleRate);

inline double cents (double frequency, double reference) { return 1200.0 * std::log2 (frequency / reference); }

double rmsOf (const float* samples, int count);
inline double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

// Sample indices where the signal rises above `threshold` after at least `quietGap`
// samples at or below it.
std::vector<int> onsets (const float* samples, int count, float threshold, int quietGap);

juce::AudioBuffer<float> makeNoise (int channels, int samples, float amplitude, unsigned seed);
}
