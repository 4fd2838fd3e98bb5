#include "Pow2Fft.h"

#include <cmath>
#include <numbers>

namespace lorvex
{
// The transform is a Stockham autosort decimation in frequency: each stage splits
// every sub-transform of its length into four (or two) interleaved ones of a quarter
// (half) of the length, ping-ponging between two work buffers so that the result
// comes out in natural order with no bit reversal.

namespace
{
    // A run of radix-4 butterflies. Element r reads a, b, c, d at in + r inStep plus
    // 0, 1, 2, 3 quarters of the transform, and writes its four outputs at
    // out + r outStep plus 0, 1, 2, 3 strides, after multiplying outputs 1 to 3 by the
    // twiddles at r twStep. A separate function so that the restrict-qualified loop
    // vectorises.
    inline void radix4Run (const float* __restrict xr, const float* __restrict xi,
                           float* __restrict yr, float* __restrict yi,
                           const float* __restrict w, size_t count, size_t inStep, size_t outStep,
                           size_t twStep, size_t quarterOfTransform, size_t stride, size_t twRow) noexcept
    {
        const size_t q4 = quarterOfTransform, s = stride;
        for (size_t r = 0; r < count; ++r)
        {
            const size_t in = r * inStep, out = r * outStep, t = r * twStep;
            const float t1r = w[t], t1i = w[t + twRow];
            const float t2r = w[t + 2 * twRow], t2i = w[t + 3 * twRow];
            const float t3r = w[t + 4 * twRow], t3i = w[t + 5 * twRow];
            const float aR = xr[in], aI = xi[in];
            const float bR = xr[in + q4], bI = xi[in + q4];
            const float cR = xr[in + 2 * q4], cI = xi[in + 2 * q4];
            const float dR = xr[in + 3 * q4], dI = xi[in + 3 * q4];
            const float apcR = aR + cR, apcI = aI + cI;
            const float amcR = aR - cR, amcI = aI - cI;
            const float bpdR = bR + dR, bpdI = bI + dI;
            const float bmdR = bR - dR, bmdI = bI - dI;
            // X1 = (a - c) - i (b - d), X3 = (a - c) + i (b - d)
            const float x1r = amcR + bmdI, x1i = amcI - bmdR;
            const float x2r = apcR - bpdR, x2i = apcI - bpdI;
            const float x3r = amcR - bmdI, x3i = amcI + bmdR;
            yr[out] = apcR + bpdR;
            yi[out] = apcI + bpdI;
            yr[out + s] = x1r * t1r - x1i * t1i;
            yi[out + s] = x1r * t1i + x1i * t1r;
            yr[out + 2 * s] = x2r * t2r - x2i * t2i;
            yi[out + 2 * s] = x2r * t2i + x2i * t2r;
            yr[out + 3 * s] = x3r * t3r - x3i * t3i;
            yi[out + 3 * s] = x3r * t3i + x3i * t3r;
        }
    }

    inline void radix2Run (const float* __restrict xr, const float* __restrict xi,
                           float* __restrict yr, float* __restrict yi, size_t s) noexcept
    {
        for (size_t q = 0; q < s; ++q)
        {
            const float ar = xr[q], ai = xi[q];
            const float br = xr[q + s], bi = xi[q + s];
            yr[q] = ar + br;
            yi[q] = ai + bi;
            yr[q + s] = ar - br;
            yi[q + s] = ai - bi;
        }
    }
}

bool Pow2Fft::setSize (int newSize)
{
    stages.clear();
    twiddles.clear();
    size = 0;
    if (newSize < 1 || (newSize & (newSize - 1)) != 0)
        return false;

    size_t offset = 0;
    int length = newSize, stride = 1;
    while (length >= 4)
    {
        stages.push_back ({ 4, length, stride, offset });
        offset += 6 * (size_t) (length / 4);
        length /= 4;
        stride *= 4;
    }
    if (length == 2)
        stages.push_back ({ 2, 2, stride, 0 });

    // Per radix-4 stage of length n, six rows of n / 4: the real and imaginary parts
    // of w^p, w^2p and w^3p with w = e^(-2 pi i / n).
    twiddles.resize (offset);
    for (const auto& st : stages)
    {
        if (st.radix != 4)
            continue;
        const auto quarter = (size_t) st.length / 4;
        for (int k = 1; k <= 3; ++k)
            for (size_t p = 0; p < quarter; ++p)
            {
                const double angle = -2.0 * std::numbers::pi * (double) k * (double) p / st.length;
                twiddles[st.twiddles + (size_t) (2 * k - 2) * quarter + p] = (float) std::cos (angle);
                twiddles[st.twiddles + (size_t) (2 * k - 1) * quarter + p] = (float) std::sin (angle);
            }
    }
    for (int b = 0; b < 2; ++b)
    {
        workRe[b].assign ((size_t) newSize, 0.0f);
        workIm[b].assign ((size_t) newSize, 0.0f);
    }
    size = newSize;
    return true;
}

void Pow2Fft::forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    if (size == 1)
    {
        outRe[0] = inRe[0];
        outIm[0] = inIm[0];
        return;
    }
    const auto count = stages.size();
    const float* xr = inRe;
    const float* xi = inIm;
    for (size_t t = 0; t < count; ++t)
    {
        // The last stage writes the output; the others alternate between the two work
        // buffers, so the input may be the output.
        const bool last = t + 1 == count;
        float* yr = last ? outRe : workRe[t % 2].data();
        float* yi = last ? outIm : workIm[t % 2].data();
        const auto& st = stages[t];
        const auto s = (size_t) st.stride;
        if (st.radix == 2)
        {
            radix2Run (xr, xi, yr, yi, s);
        }
        else
        {
            const auto quarter = (size_t) st.length / 4;
            const float* w = twiddles.data() + st.twiddles;
            if (s == 1)
                radix4Run (xr, xi, yr, yi, w, quarter, 1, 4, 1, quarter, 1, quarter);
            else
                for (size_t p = 0; p < quarter; ++p)
                    radix4Run (xr + s * p, xi + s * p, yr + 4 * s * p, yi + 4 * s * p, w + p,
                               s, 1, 1, 0, s * quarter, s, quarter);
        }
        xr = yr;
        xi = yi;
    }
}
}
