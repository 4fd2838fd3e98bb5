/*
 * Tests ModifiedRealFft, which maps N real samples to N/2 complex bins at the half-integer
 * frequencies (k + 0.5) / N. Forward and inverse are each compared with direct double-precision
 * sums over many even sizes. Further tests check that forward then inverse gives N times the
 * input, that transforms allocate nothing once setSize has run, and the exact spectra of two
 * impulses. They also check how SplitFft factors a size and which sizes each transform refuses.
 */
#include "support/AllocationCounter.h"
#include "engine/stretch/ModifiedRealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace
{
using Complex = std::complex<float>;
using ComplexD = std::complex<double>;

// Uniform values in [-1, 1) from a fixed seed, so any failure repeats exactly.
std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = dist (rng);
    return x;
}

// e^(-2 pi i m / 2N) for m < 2N: every exponent (k + 0.5) n / N of the sums is a
// multiple of 1 / 2N, so the reference needs no trigonometry in its inner loop.
std::vector<ComplexD> rootTable (int n)
{
    std::vector<ComplexD> roots ((size_t) (2 * n));
    for (int m = 0; m < 2 * n; ++m)
        roots[(size_t) m] = std::polar (1.0, -std::numbers::pi * m / n);
    return roots;
}

// X[k] = sum x[n] e^(-2 pi i (k + 0.5) n / N), in double precision.
std::vector<ComplexD> naiveForward (const std::vector<float>& x)
{
    const auto n = (int) x.size();
    const auto roots = rootTable (n);
    std::vector<ComplexD> out ((size_t) (n / 2));
    for (int k = 0; k < n / 2; ++k)
    {
        ComplexD sum = 0.0;
        // The exponent (k + 0.5) i / N equals (2k + 1) i / 2N, so the table index moves by 2k + 1
        // per sample, modulo 2N. For example, N = 4 and k = 1 give indices 0, 3, 6, 1.
        const int step = 2 * k + 1;
        for (int i = 0, at = 0; i < n; ++i, at = (at + step) % (2 * n))
            sum += (double) x[(size_t) i] * roots[(size_t) at];
        out[(size_t) k] = sum;
    }
    return out;
}

// y[n] = 2 Re(sum X[k] e^(+2 pi i (k + 0.5) n / N)), in double precision.
std::vector<double> naiveInverse (const std::vector<Complex>& spectrum)
{
    const auto bands = (int) spectrum.size();
    const int n = 2 * bands;
    const auto roots = rootTable (n);
    std::vector<double> out ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        ComplexD sum = 0.0;
        // Here (k + 0.5) i / N = (i + 2ik) / 2N, so the index starts at i and steps by 2i. The
        // conjugate supplies the positive sign.
        const int step = (2 * i) % (2 * n);
        for (int k = 0, at = i % (2 * n); k < bands; ++k, at = (at + step) % (2 * n))
            sum += ComplexD (spectrum[(size_t) k]) * std::conj (roots[(size_t) at]);
        // Doubling the real part stands in for the other N/2 bins, which for a real signal are
        // conjugates of these.
        out[(size_t) i] = 2.0 * sum.real();
    }
    return out;
}

template <typename A, typename B>
double relativeError (const std::vector<A>& got, const std::vector<B>& want)
{
    double err = 0.0, ref = 0.0;
    for (size_t i = 0; i < want.size(); ++i)
    {
        err += std::norm (std::complex<double> (got[i]) - std::complex<double> (want[i]));
        ref += std::norm (std::complex<double> (want[i]));
    }
    // The error is the square root of an energy ratio, so the same bound holds at any signal
    // level.
    return std::sqrt (err / ref);
}

// The parameter is N, the real input length.
class HalfBinFftSizes : public ::testing::TestWithParam<int> {};

TEST_P (HalfBinFftSizes, ForwardMatchesDoublePrecisionSums)
{
    const int n = GetParam();
    lorvex::ModifiedRealFft fft;
    ASSERT_TRUE (fft.setSize (n));
    // The seed comes from the size, so each size gets different data.
    const auto x = noise (n, (unsigned) n);
    std::vector<Complex> spectrum ((size_t) n / 2);
    fft.forward (x.data(), spectrum.data());
    EXPECT_LT (relativeError (spectrum, naiveForward (x)), 1e-5);
}

TEST_P (HalfBinFftSizes, InverseMatchesDoublePrecisionSums)
{
    // An arbitrary spectrum, not one that came from forward(): the inverse is checked
    // on its own, not only as the undoing of the forward transform.
    const int n = GetParam();
    lorvex::ModifiedRealFft fft;
    ASSERT_TRUE (fft.setSize (n));
    const auto parts = noise (n, (unsigned) n + 7);
    std::vector<Complex> spectrum ((size_t) n / 2);
    for (size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] = { parts[2 * k], parts[2 * k + 1] };
    std::vector<float> y ((size_t) n);
    fft.inverse (spectrum.data(), y.data());
    EXPECT_LT (relativeError (y, naiveInverse (spectrum)), 1e-5);
}

TEST_P (HalfBinFftSizes, InverseOfForwardIsNTimesTheSignal)
{
    const int n = GetParam();
    lorvex::ModifiedRealFft fft;
    ASSERT_TRUE (fft.setSize (n));
    const auto x = noise (n, 99);
    std::vector<Complex> spectrum ((size_t) n / 2);
    std::vector<float> y ((size_t) n);
    fft.forward (x.data(), spectrum.data());
    fft.inverse (spectrum.data(), y.data());
    // The inverse is unscaled, so the round trip returns N times the input.
    std::vector<float> scaled (x);
    for (auto& v : scaled)
        v *= (float) n;
    EXPECT_LT (relativeError (y, scaled), 1e-5);
}

TEST_P (HalfBinFftSizes, TransformsAllocateNothingAfterPlanning)
{
    const int n = GetParam();
    lorvex::ModifiedRealFft fft;
    ASSERT_TRUE (fft.setSize (n));
    const auto x = noise (n, 3);
    std::vector<Complex> spectrum ((size_t) n / 2);
    std::vector<float> y ((size_t) n);
    // The counter starts after setSize and after the buffers exist, so only the two transforms are
    // counted.
    allocationcount::Scope counter;
    fft.forward (x.data(), spectrum.data());
    fft.inverse (spectrum.data(), y.data());
    EXPECT_EQ (counter.allocations(), 0);
}

// The stretcher's sizes (odd part 1, 3 or 5) and a few with other odd parts, which
// take the plain-DFT butterfly.
INSTANTIATE_TEST_SUITE_P (Sizes, HalfBinFftSizes,
                          ::testing::Values (16, 24, 40, 48, 96, 160, 1024, 5120, 6144, 12288, 24576,
                                             2, 4, 6, 10, 14, 56, 90, 2 * 21 * 8),
                          ::testing::PrintToStringParamName());

TEST (HalfBinFft, ImpulseAtZeroGivesOnesInEveryBin)
{
    for (int n : { 24, 40, 6144 })
    {
        lorvex::ModifiedRealFft fft;
        ASSERT_TRUE (fft.setSize (n));
        std::vector<float> x ((size_t) n, 0.0f);
        // Every exponent at sample 0 is zero, so each bin should be exactly 1.
        x[0] = 1.0f;
        std::vector<Complex> spectrum ((size_t) n / 2);
        fft.forward (x.data(), spectrum.data());
        for (int k = 0; k < n / 2; ++k)
            ASSERT_LT (std::abs (spectrum[(size_t) k] - Complex (1.0f, 0.0f)), 1e-5f) << "N " << n << " bin " << k;
    }
}

TEST (HalfBinFft, ImpulseAtOneGivesTheHalfBinRotation)
{
    for (int n : { 24, 40, 6144 })
    {
        lorvex::ModifiedRealFft fft;
        ASSERT_TRUE (fft.setSize (n));
        std::vector<float> x ((size_t) n, 0.0f);
        // Sample 1 gives bin k the factor e^(-2 pi i (k + 0.5) / N).
        x[1] = 1.0f;
        std::vector<Complex> spectrum ((size_t) n / 2);
        fft.forward (x.data(), spectrum.data());
        for (int k = 0; k < n / 2; ++k)
        {
            const auto want = std::polar (1.0, -2.0 * std::numbers::pi * (k + 0.5) / n);
            ASSERT_LT (std::abs (ComplexD (spectrum[(size_t) k]) - want), 1e-5) << "N " << n << " bin " << k;
        }
    }
}

TEST (HalfBinFft, SixThousandPointsUseARadixThreeSplit)
{
    lorvex::SplitFft split;
    // 3072 = 1024 × 3, so the split should give a power-of-two part of 1024 and an odd part of 3.
    ASSERT_TRUE (split.setSize (3072));
    EXPECT_EQ (split.getPowerOfTwoPart(), 1024);
    EXPECT_EQ (split.getOddPart(), 3);
}

TEST (HalfBinFft, RefusesOddAndEmptySizes)
{
    lorvex::ModifiedRealFft fft;
    EXPECT_FALSE (fft.setSize (0));
    EXPECT_FALSE (fft.setSize (-4));
    // Zero, negative and odd sizes are refused, and the transform keeps size 0.
    EXPECT_FALSE (fft.setSize (15));
    EXPECT_EQ (fft.getSize(), 0);
    lorvex::Pow2Fft pow2;
    EXPECT_FALSE (pow2.setSize (12));
    // 1 = 2^0 is accepted, while 12, with odd part 3, is refused.
    EXPECT_TRUE (pow2.setSize (1));
}
}
