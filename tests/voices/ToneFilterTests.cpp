/*
 * Checks the pad tone filter, which cuts highs for negative tone, cuts lows for positive tone and
 * is bypassed near zero. toneGainDb renders a sine through pad 0 in a fresh Rig twice, once at the
 * requested tone and once at tone 0, and subtracts the two levels so every other gain in the chain
 * cancels. Further tests check that the cutoff is held below Nyquist at an 8 kHz output rate. They
 * also check that the three block-processing entry points of ToneFilter agree with a
 * sample-by-sample state-variable reference.
 */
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
        // Each call builds its own snapshot and rig, so the two renders share no filter state; the
        // region is one second of sine at outputRate, covered by a single chop.
        auto play = [&] (float t)
        {
            SnapshotSpec spec;
            spec.sampleRate = outputRate;
            spec.region = share (testsupport::makeSine (1, (int) outputRate, outputRate, hz));
            spec.chops = equalChops ((int) outputRate, 1);
            spec.pads[0].tone = t;
            Rig rig (build (spec));
            // Both the settings rate and prepare() get outputRate, so the filter coefficients are
            // computed for that rate rather than the fixture default.
            rig.settings.sampleRate = outputRate;
            rig.engine.prepare (outputRate);
            // The first 0.1 s is skipped in the level measurement, keeping the attack and the
            // filter's settling out of the result.
            const auto& out = rig.run ((int) (outputRate * 0.9), { rig.noteOn (0, 0) });
            return levelDb (out, 0, (int) (outputRate * 0.1), (int) (outputRate * 0.7));
        };
        // Tone 0 is exactly unfiltered (see the near-zero test), so the difference is the filter's
        // gain alone.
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
    // Each bound brackets a 12 dB per octave slope; for example, 1000 Hz is log2(5) = 2.32 octaves
    // above 200 Hz, about -28 dB, inside (-35, -22), and 1000 Hz is 2 octaves below 4 kHz, about
    // -24 dB, inside (-30, -20).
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
    // EXPECT_DOUBLE_EQ against 0 requires a bypass, not just a nearly flat response; 19 kHz is
    // high enough that any low-pass would show there.
    for (float tone : { 0.0f, 0.01f, -0.01f, 0.005f })
    {
        SCOPED_TRACE (tone);
        EXPECT_DOUBLE_EQ (toneGainDb (tone, 19000.0), 0.0);
    }
    // At 19.9 kHz even a low-pass with a high cutoff loses more than 0.01 dB, so this shows the
    // filter is active at tone -0.02.
    EXPECT_LT (toneGainDb (-0.02f, 19900.0), -0.01) << "just past the dead band the low-pass starts";
}

TEST (ToneFilter, CutoffIsLimitedBelowNyquistAtLowOutputRates)
{
    // At 8 kHz the 4 kHz high-pass of tone 1 would sit on Nyquist; it is held at 3.6 kHz.
    lorvex::ToneFilter f;
    f.setUp (1.0f, 8000.0);
    // tan(pi * 0.45) is tan(pi * 3600 / 8000), the warped coefficient for the 3.6 kHz cutoff.
    EXPECT_FLOAT_EQ (f.g, (float) std::tan (juce::MathConstants<double>::pi * 0.45));
    const auto db = toneGainDb (1.0f, 200.0, 8000.0);
    // A cutoff on Nyquist would push tan toward infinity, so a finite level shows the limit took
    // effect.
    EXPECT_TRUE (std::isfinite (db));
    EXPECT_LT (db, -30.0);
    // The low-pass of tone -1 is also checked at the 8 kHz rate, with a 3 kHz input.
    EXPECT_LT (toneGainDb (-1.0f, 3000.0, 8000.0), -25.0);
}

TEST (ToneFilter, BlockProcessingMatchesTheStateVariableFilterSampleBySample)
{
    // The per-sample state-variable filter, as plainly as it can be written.
    struct Reference
    {
        float a1, a2, a3, k;
        bool highPass;
        float ic1 = 0.0f, ic2 = 0.0f;
        // One step of the trapezoidal-integrator state-variable form: band and low are solved from
        // the two integrator states, and each state then becomes twice its new output minus its
        // old value.
        float operator() (float x)
        {
            const float t = x - ic2;
            const float band = a1 * ic1 + a2 * t;
            const float low = ic2 + a2 * ic1 + a3 * t;
            ic1 = 2.0f * band - ic1;
            ic2 = 2.0f * low - ic2;
            return highPass ? x - k * band - low : low;
        }
    };

    const auto input = makeNoise (2, 4000, 5);
    // The 8 kHz rate is included so that coefficients from the clamped cutoff are compared too.
    for (double outputRate : { 48000.0, 8000.0 })
    {
        // ±0.02 lies just outside the bypass band; ASSERT_TRUE stops the case if the filter did
        // not switch on, since there would be nothing to compare.
        for (float tone : { -1.0f, -0.5f, -0.02f, 0.02f, 0.3f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << "tone " << tone << " at " << outputRate);
            lorvex::ToneFilter setUp;
            setUp.setUp (tone, outputRate);
            ASSERT_TRUE (setUp.filterOn);
            // Path 0 uses process, path 1 processScalar and path 2 processSimd; each path starts
            // from a copy of setUp, so its state begins at zero like the references.
            for (int path = 0; path < 3; ++path)
            {
                auto filter = setUp;
                // There is one reference per channel, because the filter keeps separate state for
                // left and right.
                Reference left { filter.a1, filter.a2, filter.a3, filter.k, filter.highPass };
                Reference right = left;
                // The frames are interleaved left, right, so block start p is frames.data() + 2 *
                // done.
                std::vector<float> frames;
                for (int i = 0; i < input.getNumSamples(); ++i)
                {
                    frames.push_back (input.getSample (0, i));
                    frames.push_back (input.getSample (1, i));
                }
                // Uneven block lengths cover the single-sample tail of each block.
                int done = 0, block = 1;
                while (done < input.getNumSamples())
                {
                    const int length = juce::jmin (block, input.getNumSamples() - done);
                    float* p = frames.data() + 2 * done;
                    if (path == 0)
                        filter.process (p, length);
                    else if (path == 1)
                        filter.processScalar (p, length);
                    else
                        filter.processSimd (p, length);
                    done += length;
                    // Block lengths run 1, 7, 13, ... 67, then 67 % 67 + 6 = 6, 12, ..., so many
                    // different remainders are exercised.
                    block = block % 67 + 6;
                }
                float worst = 0.0f;
                for (int i = 0; i < input.getNumSamples(); ++i)
                {
                    worst = juce::jmax (worst, std::abs (frames[(size_t) (2 * i)] - left (input.getSample (0, i))));
                    worst = juce::jmax (worst, std::abs (frames[(size_t) (2 * i + 1)] - right (input.getSample (1, i))));
                }
                // 1e-5 allows for float rounding differences between the paths.
                EXPECT_LT (worst, 1.0e-5f) << "path " << path;
            }
        }
    }
}
