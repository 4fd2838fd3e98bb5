/*
 * Checks the spectral analysis that the tempo and downbeat code reads: the FFT size and hop chosen
 * per sample rate, the frame count per signal length, and the range and timing of the per-frame
 * flux, chroma change, novelty and RMS curves. It also checks the quantile normalisation and onset
 * envelope as separate steps. `withFlux` builds features by hand so the envelope can be fed exact
 * flux curves. Two building blocks are checked alone: the real FFT against a direct DFT, and the
 * fast log1p against the library one.
 */
#include "AnalysisFixtures.h"
#include <session/FastLog.h>
#include <session/RealFft.h>
#include <session/SpectralFeatures.h>
#include <support/TestSignals.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <numeric>

using namespace lorvex;

namespace
{
    // Only channel 0 is analysed, so multichannel fixtures are judged by their first channel.
    SpectralFeatures featuresOf (const juce::AudioBuffer<float>& b, double rate)
    {
        return computeSpectralFeatures (b.getReadPointer (0), b.getNumSamples(), rate);
    }

    // Clamps the half-open range [from, to) to the vector so callers can pass windows that run
    // past either end; on ties `std::max_element` gives the first index.
    int argmax (const std::vector<float>& v, int from, int to)
    {
        from = std::max (from, 0);
        to = std::min (to, (int) v.size());
        return (int) (std::max_element (v.begin() + from, v.begin() + to) - v.begin());
    }

    // Only chromaChange, novelty and rms are checked against `numFrames()` here; flux is read by
    // index in the tests that need it.
    void expectSizes (const SpectralFeatures& f, int frames)
    {
        EXPECT_EQ (f.numFrames(), frames);
        EXPECT_EQ ((int) f.chromaChange.size(), frames);
        EXPECT_EQ ((int) f.novelty.size(), frames);
        EXPECT_EQ ((int) f.rms.size(), frames);
    }
}

// `fftSize` and `frames` are the expected results for a signal of `samples` samples at `rate`.
struct FrameCase { double rate; int samples; int fftSize; int frames; };
void PrintTo (const FrameCase& c, std::ostream* os) { *os << c.samples << " samples at " << c.rate; }
class FrameCount : public ::testing::TestWithParam<FrameCase> {};

TEST_P (FrameCount, FollowsRateAndLength)
{
    const auto p = GetParam();
    const auto signal = testsupport::makeSine (1, p.samples, p.rate, 220.0);
    const auto f = computeSpectralFeatures (signal.getReadPointer (0), p.samples, p.rate);
    EXPECT_EQ (f.fftSize, p.fftSize);
    // The hop is a quarter of the FFT, so 512 samples for 2048.
    EXPECT_EQ (f.hop, p.fftSize / 4);
    EXPECT_EQ (f.sampleRate, p.rate);
    expectSizes (f, p.frames);
}

// Each row fits floor(samples / hop) + 1 frames for a non-empty signal: 44100 / 512 = 86.1 gives
// 87, and 96000 / 1024 = 93.75 gives 94; 0 samples give no frames.
INSTANTIATE_TEST_SUITE_P (Signals, FrameCount, ::testing::Values (
    FrameCase { 44100.0, 44100, 2048, 87 },
    FrameCase { 48000.0, 48000, 2048, 94 },
    FrameCase { 96000.0, 96000, 4096, 94 },
    FrameCase { 60000.0, 1024, 2048, 3 },
    FrameCase { 44100.0, 100, 2048, 1 },
    FrameCase { 44100.0, 1, 2048, 1 },
    FrameCase { 44100.0, 0, 2048, 0 }));

// A null pointer gives zero frames even with a non-zero length.
TEST (SpectralFeatures, NullSignalHasNoFrames)
{
    expectSizes (computeSpectralFeatures (nullptr, 1000, 44100.0), 0);
}

// Three seconds at hop 512 is 132300 / 512 = 258.4, so 259 frames; every curve must be exactly 0,
// not NaN from normalising an all-zero curve.
TEST (SpectralFeatures, SilenceGivesFiniteZeros)
{
    const auto silence = testsupport::makeSilence (1, 44100 * 3);
    const auto f = featuresOf (silence, 44100.0);
    ASSERT_EQ (f.numFrames(), 259);
    for (const auto* curve : { &f.flux, &f.chromaChange, &f.novelty, &f.rms })
        for (auto v : *curve)
            ASSERT_EQ (v, 0.0f);
}

TEST (SpectralFeatures, CurvesStayInRangeAndFirstFluxIsZero)
{
    const auto loud = testsupport::makeClicks (1, 44100 * 2, 44100.0, 120.0, 0);
    const auto f = featuresOf (loud, 44100.0);
    EXPECT_EQ (f.flux[0], 0.0f);
    for (int k = 0; k < f.numFrames(); ++k)
    {
        ASSERT_GE (f.flux[(size_t) k], 0.0f);
        ASSERT_LE (f.flux[(size_t) k], 1.0f);
        ASSERT_GE (f.chromaChange[(size_t) k], 0.0f);
        ASSERT_LE (f.chromaChange[(size_t) k], 1.0f);
        ASSERT_FLOAT_EQ (f.novelty[(size_t) k], 0.65f * f.flux[(size_t) k] + 0.35f * f.chromaChange[(size_t) k]);
    }
}

TEST (SpectralFeatures, RmsIsOverTheWholeFrameAlsoAtTheEdges)
{
    // A constant 0.5 signal: inner frames see 2048 samples of 0.25 power, frame 0 only half.
    std::vector<float> dc (44100, 0.5f);
    const auto f = computeSpectralFeatures (dc.data(), (int) dc.size(), 44100.0);
    // Frame 0 sums 1024 samples of 0.25 but still divides by 2048, giving sqrt(0.125) ≈ 0.354;
    // frame 40 lies wholly inside the signal.
    EXPECT_NEAR (f.rms[0], std::sqrt (0.25 * 1024 / 2048), 1e-6);
    EXPECT_NEAR (f.rms[40], 0.5, 1e-6);
}

// A click is seen most strongly (rising flux) when it enters the last quarter of a frame's
// window: about a quarter of the FFT after the frame's centre.
TEST (SpectralFeatures, ClickPutsItsFluxPeakOnTheExpectedFrame)
{
    // Run at two rates so the larger FFT chosen for 96 kHz is checked too.
    for (double rate : { 44100.0, 96000.0 })
    {
        const auto fft = spectralFftSizeFor (rate);
        const int hop = fft / 4;
        const std::vector<juce::int64> clicks { (juce::int64) (rate * 0.5), (juce::int64) (rate * 1.23), (juce::int64) (rate * 2.0) + 77 };
        const auto signal = analysisfixtures::makeClicksAt ((int) (rate * 3), clicks);
        const auto f = featuresOf (signal, rate);
        for (auto s : clicks)
        {
            // For example at 44.1 kHz (FFT 2048, hop 512) a click at 22050 gives (22050 - 512) /
            // 512 = 42.07, frame 42.
            const int expected = (int) std::lround ((double) (s - fft / 4) / hop);
            const int found = argmax (f.flux, expected - 6, expected + 7);
            EXPECT_NEAR (found, expected, 1) << "click at " << s << " rate " << rate;
            // After normalisation the strongest flux frames saturate at exactly 1.
            EXPECT_EQ (f.flux[(size_t) found], 1.0f);
        }
    }
}

TEST (SpectralFeatures, ChordChangesWithoutTransientsPeakInChromaChange)
{
    const double rate = 44100.0;
    const std::vector<int> changes { 44100, 88200, 132300, 176400 };
    const auto signal = analysisfixtures::makeChordProgression (220500, rate, changes);
    const auto f = featuresOf (signal, rate);

    for (auto c : changes)
    {
        // A change at 44100 with hop 512 lands near frame 86; the window spans ±20 frames and the
        // check allows ±3.
        const int expected = (int) std::lround ((double) c / f.hop);
        const int found = argmax (f.chromaChange, expected - 20, expected + 21);
        EXPECT_NEAR (found, expected, 3) << "change at " << c;
        EXPECT_GT (f.chromaChange[(size_t) found], 0.5f);
    }

    // Half-way between changes the harmony is steady.
    for (int mid : { 22050, 66150, 110250, 154350, 198450 })
        EXPECT_LT (f.chromaChange[(size_t) (mid / f.hop)], 0.1f) << "at " << mid;
}

// 8 * 512 - 1 = 4095 samples give 8 frames and 4096 give 9, so the two runs straddle the limit.
TEST (SpectralFeatures, ChromaChangeNeedsMoreThanEightFrames)
{
    const std::vector<int> changes { 2048 };
    for (int samples : { 8 * 512 - 1, 8 * 512 })   // 8 frames, then 9
    {
        const auto f = featuresOf (analysisfixtures::makeChordProgression (samples, 44100.0, changes), 44100.0);
        const bool any = std::any_of (f.chromaChange.begin(), f.chromaChange.end(), [] (float v) { return v > 0.0f; });
        EXPECT_EQ (f.numFrames() > 8, any) << f.numFrames() << " frames";
    }
}

// Values 50 down to 1: the 0.98 quantile is the value at rank 48 of the sorted 0..49, which is 49,
// so each value is divided by 49 and clipped at 1.
TEST (QuantileNormalisation, FiftyValuesSaturateTheTopTwo)
{
    std::vector<float> curve (50);
    std::iota (curve.begin(), curve.end(), 1.0f);
    std::reverse (curve.begin(), curve.end());
    normaliseByQuantile (curve, 0.98f);
    EXPECT_EQ (curve[0], 1.0f);                 // 50
    EXPECT_EQ (curve[1], 1.0f);                 // 49: rank 48 of 0..49
    EXPECT_FLOAT_EQ (curve[2], 48.0f / 49.0f);
    EXPECT_FLOAT_EQ (curve[49], 1.0f / 49.0f);

    // An all-zero curve must stay zero rather than divide by a zero quantile; the empty curve must
    // simply be accepted.
    std::vector<float> zeros (10, 0.0f), none;
    normaliseByQuantile (zeros, 0.98f);
    normaliseByQuantile (none, 0.98f);
    EXPECT_EQ (zeros, std::vector<float> (10, 0.0f));
}

namespace
{
    // Only the rate and flux are set; the other curves are zero-filled to flux's length so the
    // per-frame sizes agree.
    SpectralFeatures withFlux (std::vector<float> flux, double rate = 44100.0)
    {
        SpectralFeatures f;
        f.sampleRate = rate;
        f.flux = std::move (flux);
        const auto n = f.flux.size();
        f.chromaChange.assign (n, 0.0f);
        f.novelty.assign (n, 0.0f);
        f.rms.assign (n, 0.0f);
        return f;
    }
}

// One value gives [0], and [0, 1] gives [0, 0.5].
TEST (OnsetEnvelope, ShortEnvelopesAreOnlyTheClippedDifference)
{
    EXPECT_TRUE (computeOnsetEnvelope (withFlux ({})).empty());
    EXPECT_EQ (computeOnsetEnvelope (withFlux ({ 0.7f })), (std::vector<float> { 0.0f }));
    EXPECT_EQ (computeOnsetEnvelope (withFlux ({ 0.0f, 1.0f })), (std::vector<float> { 0.0f, 0.5f }));
}

TEST (OnsetEnvelope, IsolatedPeakIsSmoothedSymmetrically)
{
    // At 44.1 kHz the local mean reaches 9 frames each side (0.1 s); one spike of 1 among
    // zeros stands 1 - 1/19 above its mean, then two [1/4 1/2 1/4] passes spread it.
    std::vector<float> flux (60, 0.0f);
    flux[30] = 1.0f;
    const auto e = computeOnsetEnvelope (withFlux (flux));
    const float top = 1.0f - 1.0f / 19.0f;
    // Two passes of [1/4 1/2 1/4] make the centre weight 1/16 + 1/4 + 1/16 = 0.375, the neighbours
    // 2 · 1/8 = 0.25 and the frames two away 1/16.
    EXPECT_NEAR (e[30], top * 0.375f, 1e-6);
    EXPECT_NEAR (e[29], top * 0.25f, 1e-6);
    EXPECT_NEAR (e[31], top * 0.25f, 1e-6);
    EXPECT_NEAR (e[28], top * 0.0625f, 1e-6);
    // Frame 26 is four frames from the spike, beyond the two-frame reach of the two passes.
    EXPECT_EQ (e[26], 0.0f);
}

// Orders 2, 5 and 11 cover a tiny, a small and the 2048-point case; only the n / 2 + 1
// non-negative bins are compared.
TEST (RealFft, MatchesTheDirectDft)
{
    for (int order : { 2, 5, 11 })
    {
        RealFft fft (order);
        const int n = fft.getSize();
        std::vector<float> x ((size_t) n);
        // Seeding with the order keeps each input the same from run to run.
        juce::Random rng (order);
        for (auto& v : x)
            v = rng.nextFloat() * 2.0f - 1.0f;

        std::vector<std::complex<float>> bins ((size_t) n / 2 + 1);
        fft.forward (x.data(), bins.data());
        for (int k = 0; k <= n / 2; ++k)
        {
            std::complex<double> expected;
            for (int i = 0; i < n; ++i)
                expected += (double) x[(size_t) i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * k * i / n);
            // The tolerance grows with sqrt(n) because rounding error accumulates over more terms.
            ASSERT_NEAR (bins[(size_t) k].real(), expected.real(), 1e-4 * std::sqrt (n)) << "order " << order << " bin " << k;
            ASSERT_NEAR (bins[(size_t) k].imag(), expected.imag(), 1e-4 * std::sqrt (n)) << "order " << order << " bin " << k;
        }
    }
}

TEST (FastLog, AgreesWithLog1pToAFewUlps)
{
    // Starts at 0, jumps to 1e-30 to cover tiny inputs, then steps by 0.1 % up to 1e7; the error
    // bound is relative, with a tiny absolute term for the case where the exact result is 0.
    for (float x = 0.0f; x < 1e7f; x = x < 1e-30f ? 1e-30f : x * 1.001f)
    {
        const double exact = std::log1p ((double) x);
        ASSERT_LE (std::abs (log1pNonNegative (x) - exact), 4e-7 * exact + 1e-45) << "x = " << x;
    }
    EXPECT_EQ (log1pNonNegative (0.0f), 0.0f);
}
