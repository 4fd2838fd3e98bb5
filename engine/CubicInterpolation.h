#pragma once

#include "engine/SimdSupport.h"
#include <juce_core/juce_core.h>

namespace lorvex
{
    // The four Catmull-Rom weights of a fractional offset, for the samples at idx - 1, idx,
    // idx + 1 and idx + 2; worked out once per position, they serve every channel. Expanded,
    // p1 + f (0.5 (p2 - p0) + f (p0 - 2.5 p1 + 2 p2 - 0.5 p3 + f (1.5 (p1 - p2) + 0.5 (p3 - p0))))
    // is w0 p0 + w1 p1 + w2 p2 + w3 p3 with these weights.
    struct CubicWeights
    {
        float w0, w1, w2, w3;

        static CubicWeights at (float f) noexcept
        {
            return { f * (-0.5f + f * (1.0f - 0.5f * f)),
                     1.0f + f * f * (-2.5f + 1.5f * f),
                     f * (0.5f + f * (2.0f - 1.5f * f)),
                     f * f * (-0.5f + 0.5f * f) };
        }

        float apply (float p0, float p1, float p2, float p3) const noexcept
        {
            return (w0 * p0 + w1 * p1) + (w2 * p2 + w3 * p3);
        }

        // The value at idx + frac, the neighbours clamped to the array's ends.
        float read (const float* samples, int length, int idx) const noexcept
        {
            if (idx >= 1 && idx + 2 < length)
                return apply (samples[idx - 1], samples[idx], samples[idx + 1], samples[idx + 2]);
            const int last = length - 1;
            return apply (samples[juce::jlimit (0, last, idx - 1)], samples[juce::jlimit (0, last, idx)],
                          samples[juce::jlimit (0, last, idx + 1)], samples[juce::jlimit (0, last, idx + 2)]);
        }
    };

    // Splits a read position into its sample index and fraction. Positions below 0 (or NaN)
    // read at 0; positions at or beyond the end read the last sample.
    inline void splitPosition (double position, int length, int& idx, float& frac) noexcept
    {
        if (! (position >= 0.0))
        {
            idx = 0;
            frac = 0.0f;
        }
        else if (position < (double) length)
        {
            idx = (int) position;
            frac = (float) (position - (double) idx);
        }
        else
        {
            idx = length - 1;
            frac = 0.0f;
        }
    }

    // 4-point Catmull-Rom interpolation of `samples` at a fractional position, the four
    // neighbours clamped to the array so that the ends repeat their edge sample.
    inline float interpolateCubic (const float* samples, int length, double position) noexcept
    {
        if (length <= 0)
            return 0.0f;
        int idx;
        float frac;
        splitPosition (position, length, idx, frac);
        return CubicWeights::at (frac).read (samples, length, idx);
    }

    // Interpolates two channels at one position into out[0] (left) and out[1] (right).
    inline void interpolateCubicStereo (const float* left, const float* right, int length,
                                        int idx, float frac, float* out) noexcept
    {
       #if LORVEX_SSE2
        if (idx >= 1 && idx + 2 < length)
        {
            const __m128 f = _mm_set1_ps (frac);
            __m128 w = _mm_add_ps (_mm_mul_ps (_mm_setr_ps (-0.5f, 1.5f, -1.5f, 0.5f), f),
                                   _mm_setr_ps (1.0f, -2.5f, 2.0f, -0.5f));
            w = _mm_add_ps (_mm_mul_ps (w, f), _mm_setr_ps (-0.5f, 0.0f, 0.5f, 0.0f));
            w = _mm_add_ps (_mm_mul_ps (w, f), _mm_setr_ps (0.0f, 1.0f, 0.0f, 0.0f));
            const __m128 l = _mm_mul_ps (_mm_loadu_ps (left + idx - 1), w);
            const __m128 r = _mm_mul_ps (_mm_loadu_ps (right + idx - 1), w);
            // [l0 + l2, r0 + r2, l1 + l3, r1 + r3], then the two halves added.
            const __m128 pairs = _mm_add_ps (_mm_unpacklo_ps (l, r), _mm_unpackhi_ps (l, r));
            _mm_storel_pi (reinterpret_cast<__m64*> (out), _mm_add_ps (pairs, _mm_movehl_ps (pairs, pairs)));
            return;
        }
       #endif
        const auto w = CubicWeights::at (frac);
        out[0] = w.read (left, length, idx);
        out[1] = w.read (right, length, idx);
    }
}
