#pragma once

#include "session/SessionTypes.h"
#include <array>

namespace testsupport
{
    // Every pad set at random across its whole range: pitch, fine, gain up to +12 dB, pan,
    // envelopes, tone, reverse, play mode and choke groups 0..4.
    inline void randomisePads (std::array<lorvex::PadSettings, lorvex::maxPads>& pads, juce::Random& rng)
    {
        for (auto& p : pads)
        {
            p.pitch = rng.nextInt ({ -24, 25 });
            p.fine = rng.nextInt ({ -100, 101 });
            p.gain = -36.0f + 48.0f * rng.nextFloat();
            p.pan = rng.nextFloat() * 2.0f - 1.0f;
            p.attack = 500.0f * rng.nextFloat() * rng.nextFloat();
            p.release = 3.0f + 3000.0f * rng.nextFloat() * rng.nextFloat();
            p.tone = rng.nextBool() ? 0.0f : rng.nextFloat() * 2.0f - 1.0f;
            p.reverse = rng.nextBool();
            p.mode = (lorvex::PadPlayMode) rng.nextInt (4);
            p.choke = rng.nextInt (5);
        }
    }
}
