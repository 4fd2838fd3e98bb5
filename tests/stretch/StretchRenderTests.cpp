/*
 * Tests renderStretchedRegion, which returns a buffer together with the path the render took. The
 * tests cover pitch and level kept on sines over time ratios and transpositions, per-channel
 * pitch, partials above the tonality limit, click timing, output length, silence, and renders that
 * repeat bit for bit. They also cover when a region is copied, resampled by nearest sample, failed
 * or cancelled. The stop tests show that a stop request is honoured at the very poll that returns
 * true.
 */
#include "support/AllocationCounter.h"
#include "SignalMeasures.h"
#include "engine/stretch/StretchRender.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using lorvex::StretchRenderPath;
using stretchtest::cents;
using stretchtest::decibels;
using stretchtest::rmsOf;
using stretchtest::toneFrequency;

// The sample rate for every signal, and for every render except those that pass their own.
constexpr double rate = 44100.0;

// Frequency and level of channel `ch` away from both ends, where the loop's own
// other end is the context.
struct ToneReading
{
    double hz, db;
};

ToneReading readTone (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, int ch = 0)
{
    // Skips an eighth at each end. For example, 2 s stretched by 1.25 is 110250 samples, so 13781
    // are dropped at each end and 82688 are measured. The level is compared with the RMS of the
    // whole input.
    const int skip = out.getNumSamples() / 8;
    const int length = out.getNumSamples() - 2 * skip;
    const float* o = out.getReadPointer (ch) + skip;
    return { toneFrequency (o, length, rate),
             decibels (rmsOf (o, length) / rmsOf (in.getReadPointer (ch), in.getNumSamples())) };
}

// The time ratio, the transposition in cents and the input frequency.
struct Case
{
    double ratio;
    int cents;
    double hz;
};

class StretchedSines : public ::testing::TestWithParam<Case> {};

TEST_P (StretchedSines, KeepPitchAndLevel)
{
    const auto c = GetParam();
    const auto in = testsupport::makeSine (2, (int) (2.0 * rate), rate, c.hz, 0.5f);
    const auto r = lorvex::renderStretchedRegion (in, c.ratio, c.cents, rate);
    ASSERT_EQ (r.path, StretchRenderPath::stretched);
    // The output length is the input length times the ratio, rounded.
    ASSERT_EQ (r.buffer->getNumSamples(), (int) std::lround (in.getNumSamples() * c.ratio));
    // Only the transposition moves the pitch. For example, 700 cents on 440 Hz expects about 659.3
    // Hz.
    const double want = c.hz * std::pow (2.0, c.cents / 1200.0);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto t = readTone (*r.buffer, in, ch);
        EXPECT_NEAR (cents (t.hz, want), 0.0, 3.0) << "channel " << ch;
        EXPECT_NEAR (t.db, 0.0, 1.0) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (TimeRatios, StretchedSines,
                          ::testing::Values (Case { 0.5, 0, 440.0 }, Case { 0.8, 0, 440.0 }, Case { 1.25, 0, 440.0 },
                                             Case { 2.0, 0, 440.0 }, Case { 0.5, 0, 110.0 }, Case { 2.0, 0, 3000.0 }));

INSTANTIATE_TEST_SUITE_P (Transpositions, StretchedSines,
                          ::testing::Values (Case { 1.0, 100, 440.0 }, Case { 1.0, -100, 440.0 }, Case { 1.0, 700, 440.0 },
                                             Case { 1.0, -700, 440.0 }, Case { 1.0, 1200, 440.0 }, Case { 1.0, -1200, 440.0 },
                                             Case { 1.0, 100, 1000.0 }, Case { 1.0, -100, 1000.0 }, Case { 1.0, 700, 1000.0 },
                                             Case { 1.0, -700, 1000.0 }, Case { 1.0, 1200, 1000.0 }, Case { 1.0, -1200, 1000.0 },
                                             Case { 1.25, 700, 440.0 }, Case { 0.8, -500, 440.0 }, Case { 1.0, 1234, 440.0 }));

TEST (StretchRender, ChannelsKeepTheirOwnPitch)
{
    // The quieter channel follows the louder one's phase, band by band, but each keeps
    // its own partials.
    juce::AudioBuffer<float> in (2, (int) (2.0 * rate));
    const auto left = testsupport::makeSine (1, in.getNumSamples(), rate, 440.0, 0.5f);
    const auto right = testsupport::makeSine (1, in.getNumSamples(), rate, 660.0, 0.25f);
    // The left channel is 440 Hz at 0.5 and the right is 660 Hz at 0.25, 6 dB quieter.
    in.copyFrom (0, 0, left, 0, 0, in.getNumSamples());
    in.copyFrom (1, 0, right, 0, 0, in.getNumSamples());
    const auto r = lorvex::renderStretchedRegion (in, 1.25, 300, rate);
    ASSERT_EQ (r.path, StretchRenderPath::stretched);
    // 300 cents is three semitones, a factor of about 1.189.
    const double shift = std::pow (2.0, 3.0 / 12.0);
    EXPECT_NEAR (cents (readTone (*r.buffer, in, 0).hz, 440.0 * shift), 0.0, 3.0);
    EXPECT_NEAR (cents (readTone (*r.buffer, in, 1).hz, 660.0 * shift), 0.0, 3.0);
    // The quieter channel keeps its level as well as its pitch.
    EXPECT_NEAR (readTone (*r.buffer, in, 1).db, 0.0, 1.0);
}

TEST (StretchRender, PartialsAboveTheTonalityLimitMoveByAnOffset)
{
    // The render's limit is 8000 Hz, divided by sqrt(2) for an octave up: 5657 Hz.
    // A partial below it doubles; one above it moves up by 5657 Hz instead of doubling.
    const double limit = 8000.0 / std::sqrt (2.0);
    // 2000 Hz should land on 4000 Hz, and 7000 Hz on about 12657 Hz rather than 14000 Hz.
    for (const auto& [hz, want] : { std::pair { 2000.0, 4000.0 }, std::pair { 7000.0, 7000.0 + limit } })
    {
        const auto in = testsupport::makeSine (1, (int) (1.5 * rate), rate, hz, 0.5f);
        const auto r = lorvex::renderStretchedRegion (in, 1.0, 1200, rate);
        ASSERT_EQ (r.path, StretchRenderPath::stretched);
        EXPECT_NEAR (cents (readTone (*r.buffer, in).hz, want), 0.0, 3.0) << hz << " Hz";
    }
}

TEST (StretchRender, ClicksLandAtTheirScaledPositions)
{
    const int length = (int) (4.0 * rate);
    const auto in = testsupport::makeClicks (1, length, rate, 120.0, (juce::int64) (0.1 * rate), 5.0, 0.9f);
    const auto clicksIn = stretchtest::onsets (in.getReadPointer (0), length, 0.05f, (int) (0.1 * rate));
    // The input must show eight separate clicks before the outputs are compared with it.
    ASSERT_EQ (clicksIn.size(), 8u);
    for (const auto& [ratio, key] : { std::pair { 0.8, 0 }, std::pair { 1.25, 0 }, std::pair { 2.0, 0 }, std::pair { 1.25, 700 } })
    {
        const auto r = lorvex::renderStretchedRegion (in, ratio, key, rate);
        ASSERT_EQ (r.path, StretchRenderPath::stretched);
        const auto& out = *r.buffer;
        const float threshold = 0.25f * testsupport::peak (out);
        // The threshold follows the output's own peak, and the quiet gap is scaled by the ratio
        // along with the timing.
        const auto clicksOut = stretchtest::onsets (out.getReadPointer (0), out.getNumSamples(), threshold, (int) (0.1 * rate * ratio));
        ASSERT_EQ (clicksOut.size(), clicksIn.size()) << "ratio " << ratio;
        for (size_t i = 0; i < clicksIn.size(); ++i)
            EXPECT_NEAR ((double) clicksOut[i], clicksIn[i] * ratio, 0.010 * rate) << "ratio " << ratio << " click " << i;
    }
}

TEST (StretchRender, OutputLengthIsTheRoundedScaledLength)
{
    const auto in = stretchtest::makeNoise (2, 57331, 0.3f, 9);
    for (double ratio : { 0.5, 0.77, 1.0, 1.3333, 2.0, 3.7 })
    {
        // Ratio 1 is given 100 cents so that it goes through the stretcher instead of being
        // copied.
        const auto r = lorvex::renderStretchedRegion (in, ratio, ratio == 1.0 ? 100 : 0, rate);
        ASSERT_EQ (r.path, StretchRenderPath::stretched) << ratio;
        // For example, 57331 × 3.7 = 212124.7, which rounds to 212125.
        EXPECT_EQ (r.buffer->getNumSamples(), (int) std::lround (57331 * ratio)) << ratio;
        EXPECT_EQ (r.buffer->getNumChannels(), 2);
    }
}

TEST (StretchRender, SilenceGivesSilence)
{
    const auto in = testsupport::makeSilence (2, (int) rate);
    for (const auto& [ratio, key] : { std::pair { 0.7, 0 }, std::pair { 1.0, 500 }, std::pair { 1.9, -1200 } })
    {
        const auto r = lorvex::renderStretchedRegion (in, ratio, key, rate);
        ASSERT_EQ (r.path, StretchRenderPath::stretched);
        // The peak must be exactly zero, with no noise floor.
        EXPECT_EQ (testsupport::peak (*r.buffer), 0.0f);
    }
}

TEST (StretchRender, TwoRendersAreBitIdentical)
{
    // Slower than a quarter of real time, the vertical phase steps are random draws:
    // the generator is seeded the same for every render.
    auto in = stretchtest::makeNoise (2, (int) (1.5 * rate), 0.2f, 4);
    const auto tone = testsupport::makeSine (2, in.getNumSamples(), rate, 330.0, 0.3f);
    in.addFrom (0, 0, tone, 0, 0, in.getNumSamples());
    in.addFrom (1, 0, tone, 1, 0, in.getNumSamples());
    const auto a = lorvex::renderStretchedRegion (in, 2.5, 700, rate);
    const auto b = lorvex::renderStretchedRegion (in, 2.5, 700, rate);
    ASSERT_EQ (a.path, StretchRenderPath::stretched);
    ASSERT_EQ (a.buffer->getNumSamples(), b.buffer->getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (a.buffer->getReadPointer (ch), b.buffer->getReadPointer (ch),
                                sizeof (float) * (size_t) a.buffer->getNumSamples()), 0);
}

TEST (StretchRender, UnchangedOrTinyRegionsAreCopied)
{
    const auto in = stretchtest::makeNoise (2, 5000, 0.5f, 2);
    // A ratio within 5e-7 of 1 with no transposition gives a bit-exact copy.
    const auto same = lorvex::renderStretchedRegion (in, 1.0 + 5e-7, 0, rate);
    ASSERT_EQ (same.path, StretchRenderPath::copied);
    ASSERT_EQ (same.buffer->getNumSamples(), 5000);
    EXPECT_EQ (std::memcmp (same.buffer->getReadPointer (1), in.getReadPointer (1), sizeof (float) * 5000), 0);

    const auto tiny = stretchtest::makeNoise (1, 15, 0.5f, 3);
    // A 15-sample region is copied at its own length even though the ratio and transposition ask
    // for a change.
    const auto copy = lorvex::renderStretchedRegion (tiny, 2.0, 300, rate);
    EXPECT_EQ (copy.path, StretchRenderPath::copied);
    EXPECT_EQ (copy.buffer->getNumSamples(), 15);
}

// The nearest-sample copy: time-scaled, not transposed.
void expectNearestSampleCopy (const juce::AudioBuffer<float>& in, const lorvex::StretchRenderResult& r, double ratio)
{
    ASSERT_EQ (r.path, StretchRenderPath::resampled);
    const int n = in.getNumSamples();
    ASSERT_EQ (r.buffer->getNumSamples(), (int) std::lround (n * ratio));
    for (int ch = 0; ch < in.getNumChannels(); ++ch)
        for (int i = 0; i < r.buffer->getNumSamples(); ++i)
            ASSERT_EQ (r.buffer->getSample (ch, i), in.getSample (ch, std::min ((int) (i / ratio), n - 1))) << i;
}

TEST (StretchRender, RegionShorterThanTheStretcherNeedsIsResampled)
{
    const auto in = stretchtest::makeNoise (2, 2000, 0.5f, 5);
    // The 700 cents are dropped on this path.
    expectNearestSampleCopy (in, lorvex::renderStretchedRegion (in, 1.5, 700, rate), 1.5);
}

TEST (StretchRender, RefusedConfigurationFallsBackToResampling)
{
    const auto in = stretchtest::makeNoise (1, 3000, 0.5f, 6);
    // A rate so low that the interval is 0; a transposition beyond 60 semitones.
    expectNearestSampleCopy (in, lorvex::renderStretchedRegion (in, 0.75, 0, 20.0), 0.75);
    const auto big = stretchtest::makeNoise (1, 30000, 0.5f, 7);
    expectNearestSampleCopy (big, lorvex::renderStretchedRegion (big, 1.25, 6100, rate), 1.25);
    // A NaN sample rate also falls back to resampling.
    expectNearestSampleCopy (big, lorvex::renderStretchedRegion (big, 1.25, 0, std::numeric_limits<double>::quiet_NaN()), 1.25);
}

TEST (StretchRender, AllocationFailureFallsBackInsteadOfThrowing)
{
    const auto in = stretchtest::makeNoise (2, 30000, 0.5f, 8);
    // Requests of 64 KiB or more on this thread throw while the render runs. The render has to
    // catch that and take the resampling path.
    allocationcount::FailFrom outOfMemory (64 * 1024);
    const auto r = lorvex::renderStretchedRegion (in, 1.5, 0, rate);
    expectNearestSampleCopy (in, r, 1.5);
}

TEST (StretchRender, UnusableRatiosFail)
{
    const auto in = stretchtest::makeNoise (1, 3000, 0.5f, 6);
    // Zero, negative, NaN, infinite and huge ratios all give the failed path with no buffer.
    for (double ratio : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0e7 })
    {
        const auto r = lorvex::renderStretchedRegion (in, ratio, 0, rate);
        EXPECT_EQ (r.path, StretchRenderPath::failed) << ratio;
        EXPECT_EQ (r.buffer, nullptr);
    }
}

TEST (StretchRender, NonFiniteSamplesAreReadAsSilence)
{
    auto in = testsupport::makeSine (1, (int) rate, rate, 440.0, 0.5f);
    // One NaN and one infinity are placed in a 0.5 sine. The output must stay finite everywhere
    // and still carry the tone.
    in.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    in.setSample (0, 20000, std::numeric_limits<float>::infinity());
    const auto r = lorvex::renderStretchedRegion (in, 1.3, 200, rate);
    ASSERT_EQ (r.path, StretchRenderPath::stretched);
    for (int i = 0; i < r.buffer->getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (r.buffer->getSample (0, i))) << i;
    EXPECT_GT (testsupport::peak (*r.buffer), 0.3f);
}

// A stop request ends a render within one block of work wherever the render is: each
// case is run once to count its polls, then stopped at polls from the first (before the
// region is copied) through the middle to the last (after the margins are dropped).
struct StopCase
{
    const char* name;
    StretchRenderPath path;
    double seconds, ratio;
    int cents;
    double sampleRate;
    bool silent;
    int fewestPolls;  // at least one per stretcher block of output, or per second copied
};

class StopRequests : public ::testing::TestWithParam<StopCase> {};

TEST_P (StopRequests, EndTheRenderAtThePollThatSeesThem)
{
    const auto c = GetParam();
    // The length is always taken at 44.1 kHz, even in the case that renders at 20 Hz.
    const int samples = (int) (c.seconds * rate);
    const auto in = c.silent ? testsupport::makeSilence (2, samples) : stretchtest::makeNoise (2, samples, 0.5f, 10);

    int polls = 0;
    // The first run counts polls with a callback that never stops the render.
    const auto whole = lorvex::renderStretchedRegion (in, c.ratio, c.cents, c.sampleRate, [&] { ++polls; return false; });
    ASSERT_EQ (whole.path, c.path);
    const int total = polls;
    EXPECT_GE (total, c.fewestPolls);

    // For example, with 160 polls the render is stopped at polls 1, 2, 40, 80, 159 and 160.
    for (int stopAt : { 1, 2, total / 4, total / 2, total - 1, total })
    {
        polls = 0;
        // Ending with exactly stopAt polls shows that nothing polled again after the first true.
        const auto r = lorvex::renderStretchedRegion (in, c.ratio, c.cents, c.sampleRate, [&] { return ++polls >= stopAt; });
        // Stopping even at the last poll yields cancelled and no buffer.
        EXPECT_EQ (r.path, StretchRenderPath::cancelled) << "stop at poll " << stopAt << " of " << total;
        EXPECT_EQ (r.buffer, nullptr);
        EXPECT_EQ (polls, stopAt) << "the render went on after the stop";
    }
}

// The resampled case reuses the 20 Hz rate that forces the fallback above. Test names come from
// each case's name.
INSTANTIATE_TEST_SUITE_P (Paths, StopRequests, ::testing::Values (
    StopCase { "stretched", StretchRenderPath::stretched, 3.0, 1.5, 0, rate, false, 150 },
    StopCase { "stretchedSilence", StretchRenderPath::stretched, 3.0, 1.25, 300, rate, true, 125 },
    StopCase { "copied", StretchRenderPath::copied, 10.0, 1.0, 0, rate, false, 10 },
    StopCase { "resampled", StretchRenderPath::resampled, 10.0, 0.75, 0, 20.0, false, 7 }),
    [] (const auto& row) { return std::string (row.param.name); });
}
