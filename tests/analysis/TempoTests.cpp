#include "AnalysisFixtures.h"
#include <session/TempoAnalysis.h>
#include <support/TestSignals.h>
#include <gtest/gtest.h>
#include <cmath>

using namespace lorvex;
using namespace analysisfixtures;

namespace
{
    const TempoSearch loadSearch { 70.0, 180.0, 92.0, 0.7 };

    enum class Loop { clicks, drums };

    juce::AudioBuffer<float> makeLoop (Loop kind, double rate, double bpm, int bars, int firstHit)
    {
        if (kind == Loop::drums)
            return makeDrumLoop (rate, bpm, bars, firstHit, 1);
        const int n = firstHit + (int) std::llround (rate * 240.0 / bpm * bars);
        return testsupport::makeClicks (1, n, rate, bpm, firstHit, 5.0, 0.9f);
    }
}

struct LoopCase
{
    Loop kind;
    double rate;
    double bpm;
    int bars;
    double leadMs;      // silence before the first hit
};

void PrintTo (const LoopCase& c, std::ostream* os)
{
    *os << (c.kind == Loop::drums ? "drums " : "clicks ") << c.bpm << " BPM " << c.bars << " bars at "
        << c.rate << " lead " << c.leadMs << " ms";
}

class TempoAndDownbeat : public ::testing::TestWithParam<LoopCase> {};

// What the load does with a loop: the tempo estimate, the downbeat, then the bar snap
// over the time from the downbeat to the end.
TEST_P (TempoAndDownbeat, FindTempoDownbeatAndBars)
{
    const auto c = GetParam();
    const int firstHit = (int) std::lround (c.leadMs * 0.001 * c.rate);
    const auto audio = makeLoop (c.kind, c.rate, c.bpm, c.bars, firstHit);
    const auto* mono = audio.getReadPointer (0);
    const int n = audio.getNumSamples();

    const auto features = computeSpectralFeatures (mono, n, c.rate);
    // Within 0.3 BPM on four bars or more. One or two bars give the autocorrelation few
    // periods, so the estimate may miss by up to about 1 %: the bar snap (1.5 %) below
    // still gives the exact tempo.
    const auto estimate = estimateTempo (features, loadSearch);
    EXPECT_NEAR (estimate.bpm, c.bpm, c.bars >= 4 ? 0.3 : c.bpm * 0.01);
    EXPECT_GT (estimate.confidence, 0.0f);

    const auto downbeat = findFirstOnset (mono, n, features);
    const double errorMs = (double) (downbeat - firstHit) * 1000.0 / c.rate;
    EXPECT_GE (errorMs, -3.0) << "downbeat " << downbeat << ", first hit " << firstHit;
    EXPECT_LE (errorMs, 1.0) << "downbeat " << downbeat << ", first hit " << firstHit;

    // The snap makes the rest of the sample whole bars: exactly the loop's tempo when the
    // downbeat is exact, and within the downbeat's few ms of it otherwise.
    const double seconds = (double) (n - downbeat) / c.rate;
    const double snapped = snapTempoToBars (estimate.bpm, seconds, 0.015);
    EXPECT_DOUBLE_EQ (snapped, c.bars * 240.0 / seconds);
    EXPECT_EQ ((int) std::lround (snapped * seconds / 240.0), c.bars);
    if (downbeat == firstHit)
        EXPECT_NEAR (snapped, c.bpm, 0.0005);   // the fixture's length is rounded to a sample
    else
        EXPECT_NEAR (snapped, c.bpm, c.bpm * 0.003 / seconds);
}

INSTANTIATE_TEST_SUITE_P (Loops, TempoAndDownbeat, ::testing::Values (
    LoopCase { Loop::clicks, 44100.0, 120.0, 4, 0.0 },
    LoopCase { Loop::clicks, 48000.0, 72.0, 2, 0.0 },
    LoopCase { Loop::clicks, 44100.0, 93.0, 4, 250.0 },
    LoopCase { Loop::clicks, 48000.0, 135.0, 8, 3.0 },
    LoopCase { Loop::drums, 44100.0, 120.0, 4, 0.0 },
    LoopCase { Loop::drums, 48000.0, 120.0, 2, 0.0 },
    LoopCase { Loop::drums, 44100.0, 72.0, 2, 0.0 },
    LoopCase { Loop::drums, 48000.0, 85.0, 4, 400.0 },
    LoopCase { Loop::drums, 44100.0, 98.5, 4, 2.0 },
    LoopCase { Loop::drums, 48000.0, 104.0, 1, 0.0 },
    LoopCase { Loop::drums, 44100.0, 110.0, 8, 120.0 },
    LoopCase { Loop::drums, 48000.0, 128.0, 4, 0.0 },
    LoopCase { Loop::drums, 44100.0, 135.0, 2, 15.0 },
    LoopCase { Loop::drums, 96000.0, 90.0, 2, 0.0 }));

TEST (Tempo, ShortOrFlatSignalsFallBackToTheCentre)
{
    const auto oneSecond = testsupport::makeClicks (1, 44100, 44100.0, 120.0);
    const auto silence = testsupport::makeSilence (1, 44100 * 4);
    for (const auto* audio : { &oneSecond, &silence })
    {
        const auto f = computeSpectralFeatures (audio->getReadPointer (0), audio->getNumSamples(), 44100.0);
        const auto e = estimateTempo (f, loadSearch);
        EXPECT_EQ (e.bpm, 92.0);
        EXPECT_EQ (e.confidence, 0.0f);
    }
    EXPECT_EQ (estimateTempo (SpectralFeatures {}, loadSearch).bpm, 92.0);
}

TEST (Tempo, ConfidenceIsHigherForASteadyBeatThanForScatteredHits)
{
    const double rate = 44100.0;
    const auto steady = testsupport::makeClicks (1, (int) rate * 8, rate, 100.0);
    juce::Random rng (11);
    std::vector<juce::int64> scattered;
    for (juce::int64 p = 1000; p < (juce::int64) rate * 8; p += 4000 + rng.nextInt (30000))
        scattered.push_back (p);
    const auto irregular = makeClicksAt ((int) rate * 8, scattered);

    const auto confidenceOf = [&] (const juce::AudioBuffer<float>& b)
    {
        return estimateTempo (computeSpectralFeatures (b.getReadPointer (0), b.getNumSamples(), rate), loadSearch).confidence;
    };
    EXPECT_GT (confidenceOf (steady), confidenceOf (irregular) + 0.1f);
}

TEST (Downbeat, SilenceGivesTheStart)
{
    const auto silence = testsupport::makeSilence (1, 44100 * 3);
    const auto f = computeSpectralFeatures (silence.getReadPointer (0), silence.getNumSamples(), 44100.0);
    EXPECT_EQ (findFirstOnset (silence.getReadPointer (0), silence.getNumSamples(), f), 0);
    EXPECT_EQ (findFirstOnset (nullptr, 0, SpectralFeatures {}), 0);
}

// A quiet steady tone under the loop from its first sample (25 dB below the hits, loud
// enough to make frame 0 the first "loud" frame) is not a hit: the downbeat is the first
// real hit.
TEST (Downbeat, QuietBedBeforeTheFirstHitIsNotTheDownbeat)
{
    const double rate = 44100.0;
    const int firstHit = 9000;
    auto audio = makeDrumLoop (rate, 120.0, 2, firstHit, 1);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.addSample (0, i, 0.06f * (float) std::sin (juce::MathConstants<double>::twoPi * 210.0 * i / rate));

    const auto f = computeSpectralFeatures (audio.getReadPointer (0), audio.getNumSamples(), rate);
    ASSERT_GE (f.rms[0], 0.03f * *std::max_element (f.rms.begin(), f.rms.end()));
    const auto downbeat = findFirstOnset (audio.getReadPointer (0), audio.getNumSamples(), f);
    const double errorMs = (double) (downbeat - firstHit) * 1000.0 / rate;
    EXPECT_GE (errorMs, -3.0);
    EXPECT_LE (errorMs, 1.0);
}

struct BarSnapCase { double bpm, seconds, tolerance, expected; };
void PrintTo (const BarSnapCase& c, std::ostream* os) { *os << c.bpm << " BPM over " << c.seconds << " s"; }
class BarSnap : public ::testing::TestWithParam<BarSnapCase> {};

TEST_P (BarSnap, GivesTheFirstBarCountWithinTolerance)
{
    const auto c = GetParam();
    const auto result = snapTempoToBars (c.bpm, c.seconds, c.tolerance);
    if (std::isnan (c.expected))
        EXPECT_TRUE (std::isnan (result));
    else
        EXPECT_DOUBLE_EQ (result, c.expected);
}

constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P (Cases, BarSnap, ::testing::Values (
    BarSnapCase { 119.0, 16.0, 0.015, 120.0 },      // 8 bars; 1, 2 and 4 are too far
    BarSnapCase { 100.0, 16.0, 0.015, 100.0 },      // no bar count within 1.5 %
    BarSnapCase { 60.5, 4.0, 0.015, 60.0 },         // 1 bar
    BarSnapCase { 118.5, 16.0, 0.015, 120.0 },      // 1.25 % below
    BarSnapCase { 118.0, 16.0, 0.015, 118.0 },      // 1.67 % below: stays
    BarSnapCase { 240.0, 32.0, 0.015, 240.0 },      // 32 bars
    BarSnapCase { 0.0, 16.0, 0.015, 0.0 },
    BarSnapCase { -90.0, 16.0, 0.015, -90.0 },
    BarSnapCase { 120.0, 0.0, 0.015, 120.0 },
    BarSnapCase { 120.0, -4.0, 0.015, 120.0 },
    BarSnapCase { 120.0, infinite, 0.015, 120.0 },
    BarSnapCase { 120.0, notANumber, 0.015, 120.0 },
    BarSnapCase { infinite, 16.0, 0.015, infinite },
    BarSnapCase { notANumber, 16.0, 0.015, notANumber },
    BarSnapCase { 119.0, 16.0, notANumber, 119.0 }));

TEST (TransientSnap, MovesOntoTheAttackThenAZeroCrossing)
{
    // Silence, then a burst from sample 5000: a position two hops early lands on it.
    const double rate = 44100.0;
    const auto audio = makeClicksAt (12000, { 5000 });
    const auto* x = audio.getReadPointer (0);
    for (juce::int64 p : { 4000, 4500, 5000, 5600 })
    {
        const auto snapped = snapToTransient (x, audio.getNumSamples(), p, 512, rate);
        EXPECT_GE (snapped, 5000 - 96) << "from " << p;
        EXPECT_LE (snapped, 5000) << "from " << p;
    }
}

TEST (TransientSnap, ShortSignalsOnlySnapToAZeroCrossing)
{
    // 150 samples hold fewer than three 64-sample windows.
    std::vector<float> x (150, 0.0f);
    for (int i = 0; i < 150; ++i)
        x[(size_t) i] = std::sin (0.2f * (float) i);
    const auto snapped = snapToTransient (x.data(), 150, 40, 512, 44100.0);
    EXPECT_TRUE ((x[(size_t) snapped - 1] <= 0.0f && x[(size_t) snapped] > 0.0f)
                 || (x[(size_t) snapped - 1] >= 0.0f && x[(size_t) snapped] < 0.0f));
    EXPECT_LE (std::abs (snapped - 40), 16);
}

TEST (TransientSnap, NearTheStartTheWindowBeginsAtZero)
{
    // A burst at 300 and a position of 100: the search window is clipped at 0, not shifted.
    const auto audio = makeClicksAt (4000, { 300 });
    const auto snapped = snapToTransient (audio.getReadPointer (0), 4000, 100, 512, 44100.0);
    EXPECT_GE (snapped, 300 - 96);
    EXPECT_LE (snapped, 300);
}

TEST (TransientSnap, BadArgumentsGiveThePositionBack)
{
    const auto audio = makeClicksAt (4000, { 300 });
    const auto* x = audio.getReadPointer (0);
    EXPECT_EQ (snapToTransient (x, 4000, 1234, 512, notANumber), 1234);
    EXPECT_EQ (snapToTransient (x, 4000, 1234, 512, 0.0), 1234);
    EXPECT_EQ (snapToTransient (x, 4000, 1234, 0, 44100.0), 1234);
    EXPECT_EQ (snapToTransient (nullptr, 4000, 1234, 512, 44100.0), 1234);
    EXPECT_EQ (snapToTransient (x, 0, 1234, 512, 44100.0), 1234);
}
