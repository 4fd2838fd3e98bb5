#include "engine/ToneFilter.h"
#include "engine/SimdSupport.h"
#include <juce_core/juce_core.h>
#include <cmath>

namespace lorvex
{
double ToneFilter::cutoffForTone (float tone) noexcept
{
    return tone > 0.0f ? 20.0 * std::pow (200.0, (double) tone)
                       : 20000.0 * std::pow (0.01, (double) -tone);
}

void ToneFilter::setUp (float tone, double sampleRate) noexcept
{
    filterOn = std::abs (tone) > 0.01f;
    highPass = tone > 0.0f;
    if (! filterOn)
        return;

    const double fc = juce::jmin (cutoffForTone (tone), 0.45 * sampleRate);
    g = (float) std::tan (juce::MathConstants<double>::pi * fc / sampleRate);
    k = 1.2f;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    ic1eqLeft = ic1eqRight = ic2eqLeft = ic2eqRight = 0.0f;

    // ic1' = 2 (a1 ic1 + a2 (x - ic2)) - ic1;  ic2' = 2 (ic2 + a2 ic1 + a3 (x - ic2)) - ic2.
    step = { 2.0f * a1 - 1.0f, -2.0f * a2, 2.0f * a2, 1.0f - 2.0f * a3 };
    b1 = 2.0f * a2;
    b2 = 2.0f * a3;
    twoSteps = { step.m11 * step.m11 + step.m12 * step.m21, step.m11 * step.m12 + step.m12 * step.m22,
                 step.m21 * step.m11 + step.m22 * step.m21, step.m21 * step.m12 + step.m22 * step.m22 };
    bb1 = step.m11 * b1 + step.m12 * b2;
    bb2 = step.m21 * b1 + step.m22 * b2;

    // low = a2 ic1 + (1 - a3) ic2 + a3 x;  band = a1 ic1 - a2 ic2 + a2 x.
    if (highPass)
    {
        yx = 1.0f - k * a2 - a3;
        y1 = -k * a1 - a2;
        y2 = k * a2 - (1.0f - a3);
    }
    else
    {
        yx = a3;
        y1 = a2;
        y2 = 1.0f - a3;
    }
}

void ToneFilter::process (float* frames, int count) noexcept
{
   #if LORVEX_SSE2
    processSimd (frames, count);
   #else
    processScalar (frames, count);
   #endif
}

void ToneFilter::processScalar (float* frames, int count) noexcept
{
    float* ic1[] { &ic1eqLeft, &ic1eqRight };
    float* ic2[] { &ic2eqLeft, &ic2eqRight };
    for (int c = 0; c < 2; ++c)
    {
        float s1 = *ic1[c], s2 = *ic2[c];
        float* x = frames + c;
        int i = 0;
        for (; i + 1 < count; i += 2)
        {
            const float x0 = x[2 * i], x1 = x[2 * i + 2];
            // The state between the two samples is needed only for the second output.
            const float mid1 = step.m11 * s1 + step.m12 * s2 + b1 * x0;
            const float mid2 = step.m21 * s1 + step.m22 * s2 + b2 * x0;
            x[2 * i] = yx * x0 + y1 * s1 + y2 * s2;
            x[2 * i + 2] = yx * x1 + y1 * mid1 + y2 * mid2;
            const float next1 = (twoSteps.m11 * s1 + twoSteps.m12 * s2) + (bb1 * x0 + b1 * x1);
            const float next2 = (twoSteps.m21 * s1 + twoSteps.m22 * s2) + (bb2 * x0 + b2 * x1);
            s1 = next1;
            s2 = next2;
        }
        if (i < count)
        {
            const float x0 = x[2 * i];
            x[2 * i] = yx * x0 + y1 * s1 + y2 * s2;
            const float next1 = step.m11 * s1 + step.m12 * s2 + b1 * x0;
            const float next2 = step.m21 * s1 + step.m22 * s2 + b2 * x0;
            s1 = next1;
            s2 = next2;
        }
        *ic1[c] = s1;
        *ic2[c] = s2;
    }
}

void ToneFilter::processSimd (float* frames, int count) noexcept
{
   #if LORVEX_SSE2
    // Both channels at once: state lanes [ic1 left, ic1 right, ic2 left, ic2 right]. The
    // update pairs each ic1 with its channel's ic2 by swapping the halves of the register.
    auto pair = [] (float lo, float hi) { return _mm_setr_ps (lo, lo, hi, hi); };
    const __m128 a = pair (step.m11, step.m22), b = pair (step.m12, step.m21), c = pair (b1, b2);
    const __m128 aa = pair (twoSteps.m11, twoSteps.m22), bb = pair (twoSteps.m12, twoSteps.m21);
    const __m128 cc = pair (bb1, bb2);
    const __m128 d = pair (y1, y2), dx = _mm_set1_ps (yx);

    auto swapHalves = [] (__m128 v) { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 3, 2)); };
    auto loadFrame = [] (const float* p)
    {
        const __m128 lr = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p)));
        return _mm_movelh_ps (lr, lr);   // [left, right, left, right]
    };
    auto output = [&] (__m128 state, __m128 x, float* p)
    {
        const __m128 mix = _mm_mul_ps (d, state);
        const __m128 y = _mm_add_ps (_mm_add_ps (mix, _mm_movehl_ps (mix, mix)), _mm_mul_ps (dx, x));
        _mm_storel_pi (reinterpret_cast<__m64*> (p), y);
    };

    __m128 s = _mm_setr_ps (ic1eqLeft, ic1eqRight, ic2eqLeft, ic2eqRight);
    int i = 0;
    for (; i + 1 < count; i += 2)
    {
        float* p = frames + 2 * i;
        const __m128 x0 = loadFrame (p), x1 = loadFrame (p + 2);
        const __m128 swapped = swapHalves (s);
        const __m128 mid = _mm_add_ps (_mm_add_ps (_mm_mul_ps (a, s), _mm_mul_ps (b, swapped)), _mm_mul_ps (c, x0));
        const __m128 in = _mm_add_ps (_mm_mul_ps (cc, x0), _mm_mul_ps (c, x1));
        output (s, x0, p);
        output (mid, x1, p + 2);
        s = _mm_add_ps (_mm_add_ps (_mm_mul_ps (aa, s), _mm_mul_ps (bb, swapped)), in);
    }
    if (i < count)
    {
        float* p = frames + 2 * i;
        const __m128 x0 = loadFrame (p);
        output (s, x0, p);
        s = _mm_add_ps (_mm_add_ps (_mm_mul_ps (a, s), _mm_mul_ps (b, swapHalves (s))), _mm_mul_ps (c, x0));
    }

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, s);
    ic1eqLeft = lanes[0];
    ic1eqRight = lanes[1];
    ic2eqLeft = lanes[2];
    ic2eqRight = lanes[3];
   #else
    processScalar (frames, count);
   #endif
}
}
