/*
 * Pins the generator's exact outputs: the state sequence from 1, the first offset and the seed
 * helper's handling of zero.
 */
#include "engine/vary/XorShift.h"

#include <gtest/gtest.h>

using namespace tq::vary;

TEST (XorShift, SequenceFromStateOne)
{
    juce::uint32 state = 1;

    const auto first = drawOffset (state);
    EXPECT_EQ (state, 270369u);
    // The expected offset is written as an exact fraction so equality can be used instead of a
    // tolerance.
    EXPECT_EQ (first, 1056.0f / 8388608.0f - 1.0f);
    EXPECT_NEAR (first, -0.99987, 1.0e-5);

    drawOffset (state);
    EXPECT_EQ (state, 67634689u);
    drawOffset (state);
    EXPECT_EQ (state, 2647435461u);
}

TEST (XorShift, SeedIsNeverZero)
{
    // The counter is combined with a fixed constant, and the one input that would give zero yields
    // a different non-zero seed instead.
    EXPECT_EQ (seedFromCounter (0x27D4EB2Fu), 0x9E3779B9u);
    EXPECT_EQ (seedFromCounter (0u), 0x27D4EB2Fu);
    EXPECT_EQ (seedFromCounter (0xFFFFFFFFu), 0xFFFFFFFFu ^ 0x27D4EB2Fu);
}
