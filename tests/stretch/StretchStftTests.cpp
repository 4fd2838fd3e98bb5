#include "support/AllocationCounter.h"
#include "engine/stretch/StretchStft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Block, interval and transform size the stretcher uses at three sample rates.
struct Layout
{
    double rate;
    int block, interval, fftSize, peak;
};

const Layout layouts[] = {
    { 22050.0, 2646, 661, 3072, 1324 }, // phases 0 and 1 hold five samples, so 1323 is scaled down more than 1324
    { 44100.0, 5292, 1323, 6144, 2646 },
    { 48000.0, 5760, 1440, 6144, 2880 },
};

class StretchStftLayouts : public ::testing::TestWithParam<Layout> {};

TEST (StretchStft, KaiserParametersFollowTheOverlap)
{
    // At four blocks per interval the window is a Kaiser window of main-lobe width
    // 4.1633 bins, beta 5.73562; at low overlaps the width is held at 2 bins.
    EXPECT_NEAR (lorvex::StretchStft::kaiserBandwidth (4.0), 4.16327, 1e-5);
    EXPECT_NEAR (lorvex::StretchStft::kaiserBeta (4.0), 5.73562, 1e-5);
    EXPECT_NEAR (lorvex::StretchStft::kaiserBandwidth (2.0), 2.57, 1e-9);
    EXPECT_DOUBLE_EQ (lorvex::StretchStft::kaiserBandwidth (1.0), 2.0);
    EXPECT_DOUBLE_EQ (lorvex::StretchStft::kaiserBeta (1.0), 0.0);
}

TEST_P (StretchStftLayouts, SquaredWindowSumsToOneAtEveryPhase)
{
    const auto l = GetParam();
    lorvex::StretchStft stft;
    ASSERT_TRUE (stft.configure (1, l.block, l.interval, l.fftSize));
    const auto& w = stft.getAnalysisWindow();
    ASSERT_EQ ((int) w.size(), l.block);
    EXPECT_EQ (stft.getSynthesisWindow(), w);
    for (int p = 0; p < l.interval; ++p)
    {
        double sum = 0.0;
        for (int i = p; i < l.block; i += l.interval)
            sum += (double) w[(size_t) i] * w[(size_t) i];
        ASSERT_NEAR (sum, 1.0, 1e-6) << "phase " << p;
    }
}

TEST_P (StretchStftLayouts, WindowPeakSetsBothLatencies)
{
    const auto l = GetParam();
    lorvex::StretchStft stft;
    ASSERT_TRUE (stft.configure (2, l.block, l.interval, l.fftSize));
    const auto& w = stft.getAnalysisWindow();
    const auto peak = (int) (std::max_element (w.begin(), w.end()) - w.begin());
    EXPECT_EQ (peak, l.peak);
    EXPECT_EQ (stft.getAnalysisOffset(), l.peak);
    EXPECT_EQ (stft.getSynthesisOffset(), l.peak);
    EXPECT_EQ (stft.inputLatency(), l.block - l.peak);
    EXPECT_EQ (stft.outputLatency(), l.peak);
}

// Runs blocks as the stretcher does: a block starts at output sample t with the input
// written up to t, its output is read for one interval, then the input moves on.
// Unchanged spectra must give back the input delayed by both latencies.
TEST_P (StretchStftLayouts, AnalysisThenSynthesisReproducesNoiseDelayedByTheLatencies)
{
    const auto l = GetParam();
    constexpr int channels = 2;
    lorvex::StretchStft stft;
    ASSERT_TRUE (stft.configure (channels, l.block, l.interval, l.fftSize));
    const int length = l.block * 6;
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<std::vector<float>> in (channels, std::vector<float> ((size_t) length));
    std::vector<std::vector<float>> out (channels, std::vector<float> ((size_t) length, 0.0f));
    for (auto& ch : in)
        for (auto& v : ch)
            v = dist (rng);

    const int delay = stft.inputLatency() + stft.outputLatency();
    ASSERT_EQ (delay, l.block);
    for (int t = 0; t + l.interval <= length; t += l.interval)
    {
        for (int c = 0; c < channels; ++c)
            stft.analyse (c, 0);
        for (int c = 0; c < channels; ++c)
            stft.synthesise (c);
        for (int c = 0; c < channels; ++c)
            stft.readOutput (c, 0, l.interval, out[(size_t) c].data() + t);
        stft.moveOutput (l.interval);
        for (int c = 0; c < channels; ++c)
            stft.writeInput (c, l.interval, in[(size_t) c].data() + t);
        stft.advanceInput (l.interval);
    }

    const int usable = length / l.interval * l.interval;
    for (int c = 0; c < channels; ++c)
    {
        float worst = 0.0f;
        for (int t = delay; t < usable; ++t)
            worst = std::max (worst, std::abs (out[(size_t) c][(size_t) t] - in[(size_t) c][(size_t) (t - delay)]));
        EXPECT_LT (worst, 1e-5f) << "channel " << c;
    }
    // In steady state every output sample was covered by products summing to N.
    EXPECT_NEAR (stft.windowProductAt (0), (float) l.fftSize, 1e-3f * (float) l.fftSize);
}

TEST_P (StretchStftLayouts, BlocksAllocateNothing)
{
    const auto l = GetParam();
    lorvex::StretchStft stft;
    ASSERT_TRUE (stft.configure (2, l.block, l.interval, l.fftSize));
    std::vector<float> samples ((size_t) l.interval, 0.25f);
    allocationcount::Scope counter;
    for (int c = 0; c < 2; ++c)
    {
        stft.writeInput (c, l.interval, samples.data());
        stft.analyse (c, 0);
        stft.analyse (c, l.interval);
    }
    stft.advanceInput (l.interval);
    stft.synthesise (0);
    stft.synthesise (1);
    stft.readOutput (0, 0, l.interval, samples.data());
    stft.addOutput (1, l.interval, samples.data());
    stft.moveOutput (l.interval);
    stft.holdWindowProducts (1.0f);
    stft.reset (0.1f);
    EXPECT_EQ (counter.allocations(), 0);
}

INSTANTIATE_TEST_SUITE_P (Rates, StretchStftLayouts, ::testing::ValuesIn (layouts),
                          [] (const auto& p) { return std::to_string ((int) p.param.rate); });

TEST (StretchStft, OutputNoBlockCoveredReadsAsZero)
{
    lorvex::StretchStft stft;
    ASSERT_TRUE (stft.configure (1, 64, 16, 64));
    float value = 1.0f;
    stft.moveOutput (64);
    stft.readOutput (0, 0, 1, &value);
    EXPECT_EQ (value, 0.0f);
    EXPECT_EQ (stft.windowProductAt (0), 1e-30f);
}

TEST (StretchStft, ResetLeavesATenthOfTheSteadyProducts)
{
    // After a reset with scale 0.1, the positions ahead of the output carry a tenth of
    // what a full run of earlier blocks would have left there: early output is divided
    // by that floor instead of a sum near zero.
    const auto l = layouts[1];
    lorvex::StretchStft stft;
    ASSERT_TRUE (stft.configure (1, l.block, l.interval, l.fftSize));
    const float tenth = 0.1f * (float) l.fftSize;
    EXPECT_NEAR (stft.windowProductAt (0), tenth, 0.01f * tenth);
    for (int j = 0; j < l.block - l.interval; ++j)
    {
        ASSERT_GT (stft.windowProductAt (j), 0.0f) << j;
        ASSERT_LE (stft.windowProductAt (j), tenth * 1.0001f) << j;
    }
    // Positions that only the newest block will reach hold only the floor.
    EXPECT_EQ (stft.windowProductAt (l.block - l.interval), 1e-30f);
}

TEST (StretchStft, HoldRaisesProductsToTheirRunningMaximum)
{
    lorvex::StretchStft stft;
    ASSERT_TRUE (stft.configure (1, 64, 16, 64));
    stft.holdWindowProducts (1.0f);
    float previous = 0.0f;
    for (int j = 0; j < 64; ++j)
    {
        ASSERT_GE (stft.windowProductAt (j), previous * (1.0f - 1e-6f)) << j;
        previous = stft.windowProductAt (j);
    }
    EXPECT_GT (stft.windowProductAt (63), 1.0f);
}

TEST (StretchStft, RefusesImpossibleLayouts)
{
    lorvex::StretchStft stft;
    EXPECT_FALSE (stft.configure (0, 64, 16, 64));
    EXPECT_FALSE (stft.configure (1, 64, 0, 64));
    EXPECT_FALSE (stft.configure (1, 16, 64, 64));
    EXPECT_FALSE (stft.configure (1, 64, 16, 32));
    EXPECT_FALSE (stft.configure (1, 64, 16, 65));
}
}
