/*
 * Turns a tone value into filter coefficients and runs the filter over interleaved stereo frames.
 * setUp must come first: it folds the per-sample arithmetic into a state matrix, its fourth power,
 * input weights and a three-term output mix, and it clears the integrators. process runs the SSE2
 * loop when built with LORVEX_SSE2, else the scalar one; both carry the four integrator fields
 * from call to call.
 */
#include "engine/ToneFilter.h"
#include "engine/SimdSupport.h"
#include <juce_core/juce_core.h>
#include <cmath>

namespace lorvex
{
// Exponential on each side: tone 1 gives 20 x 200 = 4000 Hz, tone -1 gives 20000 x 0.01 = 200 Hz,
// and tone -0.5 gives 20000 x 0.1 = 2000 Hz.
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

    // The limit keeps pi fc / rate below pi/2, where tan grows without bound; at 44.1 kHz the
    // cut-off stops at 19845 Hz.
    const double fc = juce::jmin (cutoffForTone (tone), 0.45 * sampleRate);
    g = (float) std::tan (juce::MathConstants<double>::pi * fc / sampleRate);
    k = 1.2f;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    ic1eqLeft = ic1eqRight = ic2eqLeft = ic2eqRight = 0.0f;

    // ic1' = 2 (a1 ic1 + a2 (x - ic2)) - ic1;  ic2' = 2 (ic2 + a2 ic1 + a3 (x - ic2)) - ic2.
    step = { 2.0f * a1 - 1.0f, -2.0f * a2, 2.0f * a2, 1.0f - 2.0f * a3 };
    auto times = [] (const Matrix& m, const Matrix& n) -> Matrix
    {
        return { m.m11 * n.m11 + m.m12 * n.m21, m.m11 * n.m12 + m.m12 * n.m22,
                 m.m21 * n.m11 + m.m22 * n.m21, m.m21 * n.m12 + m.m22 * n.m22 };
    };
    // Squaring twice gives step^4, which moves the state four samples on in one matrix product.
    const auto twoSteps = times (step, step);
    fourSteps = times (twoSteps, twoSteps);

    // input n is step^n times the input column (2 a2, 2 a3): the weight of a sample that lies n
    // samples back within a four-sample group.
    input1[0] = 2.0f * a2;
    input2[0] = 2.0f * a3;
    for (int n = 1; n < 4; ++n)
    {
        input1[n] = step.m11 * input1[n - 1] + step.m12 * input2[n - 1];
        input2[n] = step.m21 * input1[n - 1] + step.m22 * input2[n - 1];
    }

    // low = a2 ic1 + (1 - a3) ic2 + a3 x;  band = a1 ic1 - a2 ic2 + a2 x.
    if (highPass)
    {
        // These are x - k band - low, with band and low written out from the states and the input.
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

// The channels run one after the other through the interleaved buffer; each output uses the states
// from before that sample's update.
void ToneFilter::processScalar (float* frames, int count) noexcept
{
    float* ic1[] { &ic1eqLeft, &ic1eqRight };
    float* ic2[] { &ic2eqLeft, &ic2eqRight };
    for (int c = 0; c < 2; ++c)
    {
        float s1 = *ic1[c], s2 = *ic2[c];
        for (int i = 0; i < count; ++i)
        {
            float& x = frames[2 * i + c];
            const float in = x;
            x = yx * in + y1 * s1 + y2 * s2;
            const float next1 = step.m11 * s1 + step.m12 * s2 + input1[0] * in;
            const float next2 = step.m21 * s1 + step.m22 * s2 + input2[0] * in;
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
    auto swapHalves = [] (__m128 v) { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 3, 2)); };
    // Lanes 0-1 get the ic1 row and lanes 2-3 the ic2 row, so a s + b swapHalves (s) applies step
    // to both channels at once.
    const __m128 a = pair (step.m11, step.m22), b = pair (step.m12, step.m21);
    const __m128 a4 = pair (fourSteps.m11, fourSteps.m22), b4 = pair (fourSteps.m12, fourSteps.m21);
    const __m128 c0 = pair (input1[0], input2[0]), c1 = pair (input1[1], input2[1]);
    const __m128 c2 = pair (input1[2], input2[2]), c3 = pair (input1[3], input2[3]);
    const __m128 outX = _mm_set1_ps (yx), out1 = _mm_set1_ps (y1), out2 = _mm_set1_ps (y2);

    auto stepOnce = [&] (__m128 s, __m128 x)
    {
        return _mm_add_ps (_mm_add_ps (_mm_mul_ps (a, s), _mm_mul_ps (b, swapHalves (s))), _mm_mul_ps (c0, x));
    };
    // Two frames out of the states before each of them.
    auto output = [&] (float* p, __m128 x, __m128 first, __m128 second)
    {
        const __m128 ic1 = _mm_movelh_ps (first, second), ic2 = _mm_movehl_ps (second, first);
        _mm_storeu_ps (p, _mm_add_ps (_mm_mul_ps (outX, x), _mm_add_ps (_mm_mul_ps (out1, ic1), _mm_mul_ps (out2, ic2))));
    };

    __m128 s = _mm_setr_ps (ic1eqLeft, ic1eqRight, ic2eqLeft, ic2eqRight);
    int i = 0;
    for (; i + 3 < count; i += 4)
    {
        float* p = frames + 2 * i;
        const __m128 x01 = _mm_loadu_ps (p), x23 = _mm_loadu_ps (p + 4);
        // Each of x0 to x3 is one frame as (left, right, left, right), lined up with the state
        // lanes.
        const __m128 x0 = _mm_movelh_ps (x01, x01), x1 = _mm_movehl_ps (x01, x01);
        const __m128 x2 = _mm_movelh_ps (x23, x23), x3 = _mm_movehl_ps (x23, x23);

        // Only s4 carries on to the next frames; the states in between feed the outputs.
        const __m128 s1 = stepOnce (s, x0);
        const __m128 s2 = stepOnce (s1, x1);
        const __m128 s3 = stepOnce (s2, x2);
        // This is step^3 b x0 + step^2 b x1 + step b x2 + b x3, so s4 equals four single steps up
        // to rounding.
        const __m128 in = _mm_add_ps (_mm_add_ps (_mm_mul_ps (c3, x0), _mm_mul_ps (c2, x1)),
                                      _mm_add_ps (_mm_mul_ps (c1, x2), _mm_mul_ps (c0, x3)));
        const __m128 s4 = _mm_add_ps (_mm_add_ps (_mm_mul_ps (a4, s), _mm_mul_ps (b4, swapHalves (s))), in);

        output (p, x01, s, s1);
        output (p + 4, x23, s2, s3);
        s = s4;
    }
    // One to three leftover frames go singly: the load reads one left/right pair and the store
    // writes back only the low two lanes.
    for (; i < count; ++i)
    {
        float* p = frames + 2 * i;
        const __m128 lr = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p)));
        const __m128 x = _mm_movelh_ps (lr, lr);
        const __m128 y = _mm_add_ps (_mm_mul_ps (outX, x),
                                     _mm_add_ps (_mm_mul_ps (out1, s), _mm_mul_ps (out2, _mm_movehl_ps (s, s))));
        _mm_storel_pi (reinterpret_cast<__m64*> (p), y);
        s = stepOnce (s, x);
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
