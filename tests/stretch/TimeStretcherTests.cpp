#include "support/AllocationCounter.h"
#include "engine/stretch/TimeStretcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct RateLayout
{
    float rate;
    int block, interval, fftSize, longStep, inputLatency, outputLatency;
};

class TimeStretcherLayouts : public ::testing::TestWithParam<RateLayout> {};

TEST_P (TimeStretcherLayouts, SampleRateSetsBlocksTransformAndLatencies)
{
    const auto l = GetParam();
    lorvex::TimeStretcher s;
    ASSERT_TRUE (s.setupForSampleRate (2, l.rate));
    EXPECT_TRUE (s.isConfigured());
    EXPECT_EQ (s.getBlockSamples(), l.block);
    EXPECT_EQ (s.getIntervalSamples(), l.interval);
    EXPECT_EQ (s.getFftSize(), l.fftSize);
    EXPECT_EQ (s.getBands(), l.fftSize / 2);
    EXPECT_EQ (s.getLongVerticalStep(), l.longStep);
    EXPECT_EQ (s.inputLatency(), l.inputLatency);
    EXPECT_EQ (s.outputLatency(), l.outputLatency);
}

INSTANTIATE_TEST_SUITE_P (Rates, TimeStretcherLayouts,
                          ::testing::Values (RateLayout { 22050.0f, 2646, 661, 3072, 5, 1322, 1324 },
                                             RateLayout { 44100.0f, 5292, 1323, 6144, 5, 2646, 2646 },
                                             RateLayout { 48000.0f, 5760, 1440, 6144, 4, 2880, 2880 },
                                             RateLayout { 96000.0f, 11520, 2880, 12288, 4, 5760, 5760 }),
                          [] (const auto& p) { return std::to_string ((int) p.param.rate); });

TEST (TimeStretcher, TransformSizeCoversTheBlockWithSmallOddFactors)
{
    // 4 x 2^k x one of 1, 2, 3, 4, 5, 6, 8: the odd part is 1, 3 or 5 (7 is avoided), and
    // the size is never below the block nor much above it.
    for (int block = 1; block <= 40000; block += 37)
    {
        const int n = lorvex::TimeStretcher::fftSizeForBlock (block);
        ASSERT_GE (n, block);
        ASSERT_EQ (n % 4, 0) << block;
        int odd = n;
        while (odd % 2 == 0)
            odd /= 2;
        ASSERT_TRUE (odd == 1 || odd == 3 || odd == 5) << block << " -> " << n;
        ASSERT_LE (n, 2 * block + 64) << block;
    }
}

TEST (TimeStretcher, TranspositionScalesBelowTheTonalityLimitAndShiftsAbove)
{
    lorvex::TimeStretcher s;
    ASSERT_TRUE (s.setTranspose (12.0f, 0.2f));
    EXPECT_FLOAT_EQ (s.getFreqMultiplier(), 2.0f);
    EXPECT_FLOAT_EQ (s.getFreqTonalityLimit(), 0.2f / std::sqrt (2.0f));
    const float limit = s.getFreqTonalityLimit();
    EXPECT_FLOAT_EQ (s.mapFrequency (0.05f), 0.1f);
    EXPECT_FLOAT_EQ (s.mapFrequency (limit), 2.0f * limit);
    // Above the limit the partials move by the same offset: their spacing stays.
    EXPECT_FLOAT_EQ (s.mapFrequency (0.3f), 0.3f + limit);
    EXPECT_NEAR (s.mapFrequency (0.31f) - s.mapFrequency (0.3f), 0.01f, 1e-6f);

    ASSERT_TRUE (s.setTranspose (-7.0f, 0.0f));
    EXPECT_FLOAT_EQ (s.getFreqTonalityLimit(), 1.0f);
    EXPECT_NEAR (s.mapFrequency (0.4f), 0.4f * std::pow (2.0f, -7.0f / 12.0f), 1e-6f);
}

TEST (TimeStretcher, RefusesLayoutsItCannotRun)
{
    lorvex::TimeStretcher s;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 30 Hz gives an interval of 0, 8 Hz an empty block; the rest cannot be a sample rate
    // or would need more memory than a render may take.
    for (float rate : { 30.0f, 8.0f, 0.0f, -44100.0f, nan, inf, 1.0e9f })
    {
        EXPECT_FALSE (s.setupForSampleRate (2, rate)) << rate;
        EXPECT_FALSE (s.isConfigured());
    }
    EXPECT_FALSE (s.setupForSampleRate (0, 44100.0f));
    EXPECT_FALSE (s.setupForSampleRate (lorvex::TimeStretcher::maxChannels + 1, 44100.0f));
    EXPECT_FALSE (s.setBlockSizes (1, 100, 0));
    EXPECT_FALSE (s.setBlockSizes (1, 100, 200));
    EXPECT_FALSE (s.setBlockSizes (1, lorvex::TimeStretcher::maxBlockSamples + 1, 1000));
    EXPECT_TRUE (s.setupForSampleRate (1, 34.0f)); // the smallest rate with an interval of one sample
}

TEST (TimeStretcher, ConfigurationThatCannotBeAllocatedIsRefused)
{
    lorvex::TimeStretcher s;
    {
        allocationcount::FailFrom outOfMemory (64 * 1024);
        EXPECT_FALSE (s.setupForSampleRate (2, 44100.0f));
    }
    EXPECT_FALSE (s.isConfigured());
    EXPECT_TRUE (s.setupForSampleRate (2, 44100.0f));
}

TEST (TimeStretcher, RefusesNonFiniteAndExtremeTranspositions)
{
    lorvex::TimeStretcher s;
    ASSERT_TRUE (s.setTranspose (5.0f, 0.1f));
    for (float semitones : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 60.5f, -61.0f })
        EXPECT_FALSE (s.setTranspose (semitones, 0.1f)) << semitones;
    EXPECT_FALSE (s.setTranspose (1.0f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FLOAT_EQ (s.getFreqMultiplier(), std::pow (2.0f, 5.0f / 12.0f)); // unchanged
    EXPECT_TRUE (s.setTranspose (60.0f, 0.1f));
    EXPECT_TRUE (s.setTranspose (-60.0f, 0.1f));
}

TEST (TimeStretcher, LongSilenceIsPassedThroughWrapped)
{
    // After at least two blocks of silent input, a silent call is not analysed: its
    // input (here a tiny ramp, below the silence threshold) is copied to the output,
    // wrapped where the output is longer.
    lorvex::TimeStretcher s;
    ASSERT_TRUE (s.setupForSampleRate (1, 44100.0f));
    std::vector<float> zeros (4 * (size_t) s.getBlockSamples(), 0.0f), out (zeros.size());
    const float* zeroIns[] = { zeros.data() };
    float* outs[] = { out.data() };
    s.process (zeroIns, 0, (int) zeros.size(), outs, 0, (int) out.size());

    std::vector<float> ramp (100);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 1e-11f * (float) i; // squares sum to 3e-17
    std::vector<float> copied (250, -1.0f);
    const float* rampIns[] = { ramp.data() };
    float* copiedOuts[] = { copied.data() };
    s.process (rampIns, 0, 100, copiedOuts, 0, 250);
    for (size_t j = 0; j < copied.size(); ++j)
        ASSERT_EQ (copied[j], ramp[j % 100]) << j;
}

TEST (TimeStretcher, ProcessingAllocatesNothing)
{
    lorvex::TimeStretcher s;
    ASSERT_TRUE (s.setupForSampleRate (2, 44100.0f));
    ASSERT_TRUE (s.setTranspose (7.0f, 8000.0f / 44100.0f));
    const int length = 44100;
    std::vector<float> left ((size_t) length), right ((size_t) length), outL ((size_t) length), outR ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        left[(size_t) i] = 0.5f * std::sin (0.0627f * (float) i);
        right[(size_t) i] = 0.3f * std::sin (0.031f * (float) i);
    }
    const float* ins[] = { left.data(), right.data() };
    float* outs[] = { outL.data(), outR.data() };
    s.primeOutput (ins, 0, 8000);
    allocationcount::Scope counter;
    s.process (ins, 8000, 20000, outs, 0, 26000); // slower than real time: the random vertical steps run
    s.process (ins, 28000, 16000, outs, 0, 9000);
    s.drainOutput (outs, 0, 6000, 1.2f);
    EXPECT_EQ (counter.allocations(), 0);
}
}
