#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The demo's drum loop, synthesised: no sample files are needed to try the instrument.
namespace demoloop
{
    struct Pattern
    {
        double bpm = 100.0;
        int bars = 2;               // 4/4 bars; the pattern repeats every two
        double sampleRate = 44100.0;
    };

    // Stereo, exactly `bars` bars long; the tails of the last hits wrap round to the start,
    // so the loop repeats without a click. Peak 0.9. The same pattern always gives the same
    // samples.
    juce::AudioBuffer<float> renderLoop (const Pattern& pattern);
}
