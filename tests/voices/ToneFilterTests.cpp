#include "VoiceRig.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace voicetest;
using lorvex::PadPlayMode;

namespace
{
    // Level in dB of a sine played through a pad with the given tone, relative to tone 0.
    double toneGainDb (float tone, double hz, double outputRate = rate)
    {
        auto play = [&] (float t)
        {
            SnapshotSpec spec;
            spec.sampleRate = outputRate;
            spec.region = share (testsupport::makeSine (1, (int) outputRate, outputRate, hz));
            spec.chops = equalChops ((int) outputRate, 1);
            spec.pads[0].tone = t;
            Rig rig (build (spec));
            rig.settings.sampleRate = outputRate;
            rig.engine.prepare (outputRate);
            const auto& out = rig.run ((int) (outputRate * 0.9), { rig.noteOn (0, 0) });
            return levelDb (out, 0, (int) (outputRate * 0.1), (int) (outputRate * 0.7));
        };
        return play (tone) - play (0.0f);
    }
}

TEST (ToneFilter, LowPassAtMinusOneAndHighPassAtPlusOne)
{
    struct Case
    {
        float tone;
        double hz;
        double minDb, maxDb;
    };
    const Case cases[] {
        { -1.0f, 5000.0, -200.0, -45.0 },   // 200 Hz low-pass: 12 dB per octave above
        { -1.0f, 1000.0, -35.0, -22.0 },
        { -1.0f, 50.0, -1.0, 1.0 },          // pass band
        { 1.0f, 200.0, -200.0, -45.0 },      // 4 kHz high-pass
        { 1.0f, 1000.0, -30.0, -20.0 },
        { 1.0f, 16000.0, -1.5, 1.5 },        // pass band
        { -0.5f, 8000.0, -30.0, -12.0 },     // 2 kHz low-pass
        { 0.5f, 100.0, -25.0, -12.0 },       // 283 Hz high-pass
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "tone " << c.tone << " at " << c.hz << " Hz");
        const auto db = toneGainDb (c.tone, c.hz);
        EXPECT_GT (db, c.minDb);
        EXPECT_LT (db, c.maxDb);
    }
}

TEST (ToneFilter, NearZeroToneSwitchesTheFilterOff)
{
    for (float tone : { 0.0f, 0.01f, -0.01f, 0.005f })
    {
        SCOPED_TRACE (tone);
        EXPECT_DOUBLE_EQ (toneGainDb (tone, 19000.0), 0.0);
    }
    EXPECT_LT (toneGainDb (-0.02f, 19900.0), -0.01) << "just past the dead band the low-pass starts";
}

TEST (ToneFilter, CutoffIsLimitedBelowNyquistAtLowOutputRates)
{
    // At 8 kHz the 4 kHz high-pass of tone 1 would sit on Nyquist; it is held at 3.6 kHz.
    lorvex::ToneFilter f;
    f.setUp (1.0f, 8000.0);
    EXPECT_FLOAT_EQ (f.g, (float) std::tan (juce::MathConstants<double>::pi * 0.45));
    const auto db = toneGainDb (1.0f, 200.0, 8000.0);
    EXPECT_TRUE (std::isfinite (db));
    EXPECT_LT (db, -30.0);
    EXPECT_LT (toneGainDb (-1.0f, 3000.0, 8000.0), -25.0);
}
