#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quondahost
{
    struct Level
    {
        float peak = 0.0f;
        double rms = 0.0;
        juce::int64 nonFinite = 0;  // NaN or infinite samples, left out of peak and RMS
        juce::int64 subnormal = 0;  // values too small for a normal float, a sign of denormal slowdown
    };

    // Measures audio block by block.
    class LevelMeter
    {
    public:
        void add (const juce::AudioBuffer<float>& audio, int numSamples);
        Level result() const;

    private:
        Level level;
        double sumOfSquares = 0.0;
        juce::int64 count = 0;
    };

    Level measure (const juce::AudioBuffer<float>& audio);
}
