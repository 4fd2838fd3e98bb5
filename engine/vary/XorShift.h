#pragma once

#include <juce_core/juce_core.h>

namespace tq::vary
{
    // The generator state never starts at 0 (xorshift would then stay at 0 for ever).
    constexpr juce::uint32 fallbackSeed = 0x9E3779B9u;

    // Turns the low word of a high-resolution counter into a generator state.
    constexpr juce::uint32 seedFromCounter (juce::uint32 counterLowWord) noexcept
    {
        const auto seed = counterLowWord ^ 0x27D4EB2Fu;
        return seed != 0 ? seed : fallbackSeed;
    }

    // One 32-bit xorshift step (13, 17, 5); the new state is also the result.
    constexpr juce::uint32 xorshiftNext (juce::uint32& state) noexcept
    {
        auto x = state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        state = x;
        return x;
    }

    // One offset in [-1, 1 - 2^-23]: the top 24 bits of the next state, evenly spaced.
    constexpr float drawOffset (juce::uint32& state) noexcept
    {
        const auto x = xorshiftNext (state);
        return static_cast<float> (x >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
}
