/*
 * Tests how a pad voice scales its level: dB gain with its limits, the velocity law,
 * constant-power pan, mono output and mono regions, plus attack and release lengths in samples.
 * dcSpec builds a 24000-sample region of constant values per channel, covered by one chop, so the
 * output equals the applied gain directly. sustained plays pad 0 and reads sample 1500, past the
 * attack and before the region ends.
 */
#include "VoiceRig.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace voicetest;
using lorvex::PadPlayMode;

namespace
{
    SnapshotSpec dcSpec (float left = 1.0f, float right = 1.0f)
    {
        SnapshotSpec spec;
        juce::AudioBuffer<float> b (2, 24000);
        juce::FloatVectorOperations::fill (b.getWritePointer (0), left, 24000);
        juce::FloatVectorOperations::fill (b.getWritePointer (1), right, 24000);
        spec.region = share (std::move (b));
        spec.chops = equalChops (24000, 1);
        return spec;
    }

    // Sustained output level of pad 0, after the attack and before the end.
    std::pair<float, float> sustained (const SnapshotSpec& spec, float velocity, int channels = 2)
    {
        // channels sets the Rig's output channel count; with one channel the second value is
        // reported as 0.
        Rig rig (build (spec), channels);
        const auto& out = rig.run (2000, { rig.noteOn (0, 0, velocity) });
        return { out.getSample (0, 1500), channels > 1 ? out.getSample (1, 1500) : 0.0f };
    }
}

TEST (VoiceLevel, GainAndVelocityLaw)
{
    struct Case
    {
        float gainDb;
        float velocity;
        float expected;
    };
    // Velocity maps to 0.3 + 0.7 * v, so 0.5 gives 0.65 and 0.25 gives 0.475; gain is 10^(dB/20),
    // so -99 dB gives 1.122e-5.
    const Case cases[] {
        { 0.0f, 1.0f, 1.0f },
        { -6.0f, 1.0f, 0.5011872f },
        { 12.0f, 1.0f, 3.9810717f },
        { 30.0f, 1.0f, 3.9810717f },    // limited to +12 dB on the way into the snapshot
        { 0.0f, 0.0f, 0.3f },
        { 0.0f, 0.5f, 0.65f },
        { -6.0f, 0.25f, 0.5011872f * 0.475f },
        { -99.0f, 1.0f, 1.1220185e-5f },
        { -100.0f, 1.0f, 0.0f },        // -100 dB and below is silence
        { -400.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.gainDb << " dB, velocity " << c.velocity);
        auto spec = dcSpec();
        spec.pads[0].gain = c.gainDb;
        const auto [l, r] = sustained (spec, c.velocity);
        // The tolerance is relative, plus a tiny absolute term so the silent cases can match 0.
        EXPECT_NEAR (l, c.expected, c.expected * 1.0e-5f + 1.0e-9f);
        EXPECT_NEAR (r, c.expected, c.expected * 1.0e-5f + 1.0e-9f);
    }
}

TEST (VoiceLevel, ConstantPowerPan)
{
    const float root2 = std::sqrt (2.0f);
    for (float pan : { -1.0f, -0.5f, 0.0f, 0.25f, 1.0f })
    {
        SCOPED_TRACE (pan);
        auto spec = dcSpec();
        spec.pads[0].pan = pan;
        const auto [l, r] = sustained (spec, 1.0f);
        // The angle runs from 0 at hard left to pi/2 at hard right; multiplying by sqrt(2) gives 1
        // on each side at centre, since cos(pi/4) * sqrt(2) = 1.
        const float angle = (pan + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        EXPECT_NEAR (l, std::cos (angle) * root2, 1.0e-5f);
        EXPECT_NEAR (r, std::sin (angle) * root2, 1.0e-5f);
        EXPECT_NEAR (l * l + r * r, 2.0f, 1.0e-4f) << "equal power at every position";
    }
}

TEST (VoiceLevel, MonoOutputMixesBothSidesAtHalf)
{
    auto spec = dcSpec (1.0f, 0.5f);
    // A mono output is the average of the two sides: (1 + 0.5) / 2 = 0.75 at centre. Hard left
    // gives sqrt(2) * 1 on the left and 0 on the right, which averages to sqrt(2) * 0.5.
    EXPECT_NEAR (sustained (spec, 1.0f, 1).first, 0.75f, 1.0e-6f);
    spec.pads[0].pan = -1.0f;
    EXPECT_NEAR (sustained (spec, 1.0f, 1).first, std::sqrt (2.0f) * 0.5f, 1.0e-5f);

    // A mono region feeds both sides.
    auto monoSpec = dcSpec();
    // A one-channel region of 0.8 reaches both outputs unchanged at centre pan.
    monoSpec.region = share (makeDc (1, 24000, 0.8f));
    const auto [l, r] = sustained (monoSpec, 1.0f);
    EXPECT_NEAR (l, 0.8f, 1.0e-6f);
    EXPECT_NEAR (r, 0.8f, 1.0e-6f);
}

TEST (VoiceLevel, AttackLengthInSamples)
{
    // 48 kHz: the default 1 ms is 48 samples; anything below 0.5 ms is 0.5 ms (24 samples).
    struct Case
    {
        float attackMs;
        int samples;
    };
    for (const auto& c : { Case { 1.0f, 48 }, Case { 0.0f, 24 }, Case { 0.2f, 24 }, Case { 10.0f, 480 } })
    {
        SCOPED_TRACE (c.attackMs);
        auto spec = dcSpec();
        spec.pads[0].attack = c.attackMs;
        Rig rig (build (spec));
        const auto& out = rig.run (1000, { rig.noteOn (0, 0) });
        int full = 0;
        // Counts output samples until channel 1 reaches the full DC level.
        while (full < 1000 && out.getSample (1, full) < 0.99999f)
            ++full;
        EXPECT_NEAR (full + 1, c.samples, 1) << "samples until the envelope is fully open";
        // Halfway through the attack the level is close to 0.5.
        EXPECT_NEAR (out.getSample (1, c.samples / 2 - 1), 0.5f, 0.03f) << "linear rise";
    }
}

TEST (VoiceLevel, ReleaseLengthInSamples)
{
    // Default 40 ms is 1920 samples; the shortest release is 3 ms (144 samples).
    struct Case
    {
        float releaseMs;
        int samples;
    };
    for (const auto& c : { Case { 40.0f, 1920 }, Case { 3.0f, 144 }, Case { 0.0f, 144 }, Case { 250.0f, 12000 } })
    {
        SCOPED_TRACE (c.releaseMs);
        auto spec = dcSpec();
        spec.pads[0].release = c.releaseMs;
        Rig rig (build (spec));
        // Note-off at 1000 starts the release; the 20000-sample render leaves room for the 250 ms
        // case.
        const auto& out = rig.run (20000, { rig.noteOn (0, 0), rig.noteOff (1000, 0) });
        // The release is ms * 48 samples, with a 3 ms floor: 40 ms gives 1920, 250 ms gives 12000,
        // and both 0 ms and 3 ms give 144.
        EXPECT_NEAR (lastSounding (out) + 1 - 1000, c.samples, 1);
        EXPECT_NEAR (out.getSample (1, 1000 + c.samples / 2), 0.5f, 0.02f) << "linear fall";
        // The voice frees itself when the release reaches zero.
        EXPECT_FALSE (rig.engine.voices[0].active);
    }
}
