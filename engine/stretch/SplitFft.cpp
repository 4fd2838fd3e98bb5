/*
 * Computes an unscaled complex DFT of any positive size N on split real and imaginary arrays by
 * writing N as a power of two P times an odd factor Q. forward() gathers every Q-th input into Q
 * sequences of length P, runs the Pow2Fft on each in place, multiplies sequence j by e^(-2 pi i j
 * s / N), and finishes with a Q-point DFT across the sequences for each s, writing bin s + P k. Q
 * of 3 and 5 use fixed butterflies; other odd Q use a direct sum over root tables. setSize() must
 * succeed before forward() does anything, and the shared sequence scratch allows one transform at
 * a time.
 */
#include "SplitFft.h"

#include <cmath>
#include <numbers>

namespace lorvex
{
namespace
{
    // Output element s + P k is the 3-point DFT across the sequences at element s.
    inline void radix3Run (const float* __restrict ar, const float* __restrict ai,
                           const float* __restrict br, const float* __restrict bi,
                           const float* __restrict cr, const float* __restrict ci,
                           float* __restrict outRe, float* __restrict outIm, size_t p2) noexcept
    {
        // w = e^(-2 pi i / 3) = -0.5 - i sin60, so X1 and X2 share the real mix a - 0.5 (b + c)
        // and differ only in the sign of the rotated difference.
        constexpr float half = 0.5f;
        constexpr float sin60 = 0.86602540378443864676f;
        for (size_t s = 0; s < p2; ++s)
        {
            const float sumR = br[s] + cr[s], sumI = bi[s] + ci[s];
            const float difR = br[s] - cr[s], difI = bi[s] - ci[s];
            const float midR = ar[s] - half * sumR, midI = ai[s] - half * sumI;
            // -i sin60 (b - c)
            const float rotR = sin60 * difI, rotI = -sin60 * difR;
            // Bin 0 is the plain sum; bins 1 and 2 land one and two sequence lengths further on.
            outRe[s] = ar[s] + sumR;
            outIm[s] = ai[s] + sumI;
            outRe[s + p2] = midR + rotR;
            outIm[s + p2] = midI + rotI;
            outRe[s + 2 * p2] = midR - rotR;
            outIm[s + 2 * p2] = midI - rotI;
        }
    }

    // A 5-point DFT built from the symmetric sums and antisymmetric differences of the pairs (1,
    // 4) and (2, 3), using the cosines and sines of 72 and 144 degrees.
    inline void radix5Run (const float* __restrict xr, const float* __restrict xi,
                           float* __restrict outRe, float* __restrict outIm, size_t p2) noexcept
    {
        constexpr float cos72 = 0.30901699437494742410f;
        constexpr float cos144 = -0.80901699437494742410f;
        constexpr float sin72 = 0.95105651629515357212f;
        constexpr float sin144 = 0.58778525229247312917f;
        for (size_t s = 0; s < p2; ++s)
        {
            const float aR = xr[s], aI = xi[s];
            const float s1R = xr[s + p2] + xr[s + 4 * p2], s1I = xi[s + p2] + xi[s + 4 * p2];
            const float s2R = xr[s + 2 * p2] + xr[s + 3 * p2], s2I = xi[s + 2 * p2] + xi[s + 3 * p2];
            const float d1R = xr[s + p2] - xr[s + 4 * p2], d1I = xi[s + p2] - xi[s + 4 * p2];
            const float d2R = xr[s + 2 * p2] - xr[s + 3 * p2], d2I = xi[s + 2 * p2] - xi[s + 3 * p2];

            const float m1R = aR + cos72 * s1R + cos144 * s2R, m1I = aI + cos72 * s1I + cos144 * s2I;
            const float m2R = aR + cos144 * s1R + cos72 * s2R, m2I = aI + cos144 * s1I + cos72 * s2I;
            // t = sin72 d1 + sin144 d2, u = sin144 d1 - sin72 d2; X1,4 = m1 -/+ i t, X2,3 = m2 -/+ i u
            const float tR = sin72 * d1R + sin144 * d2R, tI = sin72 * d1I + sin144 * d2I;
            const float uR = sin144 * d1R - sin72 * d2R, uI = sin144 * d1I - sin72 * d2I;

            outRe[s] = aR + s1R + s2R;
            outIm[s] = aI + s1I + s2I;
            // Multiplying by -i turns (tR, tI) into (tI, -tR), which gives these sign pairings.
            outRe[s + p2] = m1R + tI;
            outIm[s + p2] = m1I - tR;
            outRe[s + 4 * p2] = m1R - tI;
            outIm[s + 4 * p2] = m1I + tR;
            outRe[s + 2 * p2] = m2R + uI;
            outIm[s + 2 * p2] = m2I - uR;
            outRe[s + 3 * p2] = m2R - uI;
            outIm[s + 3 * p2] = m2I + uR;
        }
    }

    // Multiplies each element in place by the matching table entry.
    inline void twiddleRun (float* __restrict re, float* __restrict im,
                            const float* __restrict wr, const float* __restrict wi, size_t count) noexcept
    {
        for (size_t s = 0; s < count; ++s)
        {
            const float r = re[s], i = im[s];
            re[s] = r * wr[s] - i * wi[s];
            im[s] = r * wi[s] + i * wr[s];
        }
    }
}

bool SplitFft::setSize (int newSize)
{
    size = pow2Size = oddSize = 0;
    if (newSize < 1)
        return false;

    // Strips the factors of two, so 48 gives odd 3 and p2 16, and an odd size gives p2 1.
    int p2 = 1, odd = newSize;
    while ((odd & 1) == 0)
    {
        odd >>= 1;
        p2 <<= 1;
    }
    if (! pow2.setSize (p2))
        return false;

    // Row j - 1 holds e^(-2 pi i j s / N) for s < p2; sequence 0 needs no row because its factor
    // is 1.
    const auto rows = (size_t) (odd - 1) * (size_t) p2;
    twiddleRe.assign (rows, 0.0f);
    twiddleIm.assign (rows, 0.0f);
    for (int j = 1; j < odd; ++j)
        for (int s = 0; s < p2; ++s)
        {
            // j * s < M, so the product stays exact in double.
            const double angle = -2.0 * std::numbers::pi * (double) j * (double) s / (double) newSize;
            const auto at = (size_t) (j - 1) * (size_t) p2 + (size_t) s;
            twiddleRe[at] = (float) std::cos (angle);
            twiddleIm[at] = (float) std::sin (angle);
        }

    oddRootRe.clear();
    oddRootIm.clear();
    pointRe.clear();
    pointIm.clear();
    // Root tables and the gather buffer are built only for the generic butterfly; for odd sizes 3
    // and 5 they stay empty.
    if (odd != 1 && odd != 3 && odd != 5)
    {
        oddRootRe.resize ((size_t) odd);
        oddRootIm.resize ((size_t) odd);
        for (int k = 0; k < odd; ++k)
        {
            const double angle = -2.0 * std::numbers::pi * k / odd;
            oddRootRe[(size_t) k] = (float) std::cos (angle);
            oddRootIm[(size_t) k] = (float) std::sin (angle);
        }
        pointRe.resize ((size_t) odd);
        pointIm.resize ((size_t) odd);
    }

    // With no odd factor the Pow2Fft works straight on the caller's arrays, so no sequence buffers
    // are kept.
    seqRe.assign (odd > 1 ? (size_t) newSize : 0, 0.0f);
    seqIm.assign (odd > 1 ? (size_t) newSize : 0, 0.0f);
    size = newSize;
    pow2Size = p2;
    oddSize = odd;
    return true;
}

void SplitFft::forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    if (size == 0)
        return;
    // A pure power of two goes through in one call, with the same in-place allowance as Pow2Fft.
    if (oddSize == 1)
    {
        pow2.forward (inRe, inIm, outRe, outIm);
        return;
    }

    const int q = oddSize, p2 = pow2Size;
    // Sequence j takes inputs j, j + q, j + 2 q, and so on; all input is copied before any output
    // is written, so input and output may be the same arrays.
    for (int j = 0; j < q; ++j)
    {
        float* sr = seqRe.data() + (size_t) j * (size_t) p2;
        float* si = seqIm.data() + (size_t) j * (size_t) p2;
        for (int s = 0; s < p2; ++s)
        {
            sr[s] = inRe[(size_t) j + (size_t) q * (size_t) s];
            si[s] = inIm[(size_t) j + (size_t) q * (size_t) s];
        }
        pow2.forward (sr, si, sr, si);
    }

    // Starts at j = 1 because sequence 0's twiddles are all 1.
    for (int j = 1; j < q; ++j)
    {
        float* sr = seqRe.data() + (size_t) j * (size_t) p2;
        float* si = seqIm.data() + (size_t) j * (size_t) p2;
        twiddleRun (sr, si, twiddleRe.data() + (size_t) (j - 1) * (size_t) p2,
                    twiddleIm.data() + (size_t) (j - 1) * (size_t) p2, (size_t) p2);
    }

    if (q == 3)
        butterfly3 (outRe, outIm);
    else if (q == 5)
        butterfly5 (outRe, outIm);
    else
        butterflyGeneral (outRe, outIm);
}

void SplitFft::butterfly3 (float* outRe, float* outIm) noexcept
{
    const auto p2 = (size_t) pow2Size;
    radix3Run (seqRe.data(), seqIm.data(), seqRe.data() + p2, seqIm.data() + p2,
               seqRe.data() + 2 * p2, seqIm.data() + 2 * p2, outRe, outIm, p2);
}

void SplitFft::butterfly5 (float* outRe, float* outIm) noexcept
{
    radix5Run (seqRe.data(), seqIm.data(), outRe, outIm, (size_t) pow2Size);
}

// Costs q squared work per column; for each s it copies the q values of that column, then sums
// them against the roots for each output bin k.
void SplitFft::butterflyGeneral (float* outRe, float* outIm) noexcept
{
    const int q = oddSize;
    const auto p2 = (size_t) pow2Size;
    for (size_t s = 0; s < p2; ++s)
    {
        for (int j = 0; j < q; ++j)
        {
            pointRe[(size_t) j] = seqRe[(size_t) j * p2 + s];
            pointIm[(size_t) j] = seqIm[(size_t) j * p2 + s];
        }
        for (int k = 0; k < q; ++k)
        {
            float sumR = 0.0f, sumI = 0.0f;
            // Keeps root equal to j k mod q by adding k each step, so the index stays inside the
            // q-entry table without a product that could grow large.
            for (int j = 0, root = 0; j < q; ++j, root = (root + k) % q)
            {
                const float wr = oddRootRe[(size_t) root], wi = oddRootIm[(size_t) root];
                sumR += pointRe[(size_t) j] * wr - pointIm[(size_t) j] * wi;
                sumI += pointRe[(size_t) j] * wi + pointIm[(size_t) j] * wr;
            }
            outRe[s + (size_t) k * p2] = sumR;
            outIm[s + (size_t) k * p2] = sumI;
        }
    }
}
}
