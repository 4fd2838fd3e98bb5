#pragma once

#include <juce_core/juce_core.h>
#include <cmath>
#include <functional>

namespace lorvex
{
    // Pitch and fine as a pitch key in cents, each truncated toward zero.
    inline juce::int32 pitchKeyOf (float pitch, float fine) noexcept
    {
        return (juce::int32) std::trunc (pitch) * 100 + (juce::int32) std::trunc (fine);
    }

    // The values of one audio block that the voices start with.
    struct RenderSettings
    {
        double sampleRate = 44100.0;    // output rate of the block
        double hostBpm = 0.0;           // the host's tempo, 0 when it never reported one
        bool sync = false;              // playback follows the host tempo
        juce::int32 pitchKey = 0;       // the block's global pitch in cents
        float outputGain = 1.0f;        // linear master gain of the block
        // Called once for every started pad voice: cents to add to pitchKey for that voice.
        // Keep the callable small (a pointer and an int) so that it is stored without allocating.
        std::function<int()> notePitch;
    };
}
