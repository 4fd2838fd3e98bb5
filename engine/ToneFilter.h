#pragma once

namespace lorvex
{
    // A pad's tone control: a two-pole state-variable filter (topology-preserving form) with
    // one integrator pair per channel. Negative tone is a low-pass sweeping from just below
    // 20 kHz down to 200 Hz, positive tone a high-pass from just above 20 Hz up to 4 kHz.
    //
    // Per sample, with integrator states ic1eq and ic2eq of the channel:
    //   t = x - ic2eq, band = a1 ic1eq + a2 t, low = ic2eq + a2 ic1eq + a3 t,
    //   ic1eq = 2 band - ic1eq, ic2eq = 2 low - ic2eq, out = x - k band - low or low.
    // The coefficients below are that arithmetic multiplied out into a linear state update and
    // an output mix. The SSE2 path also takes the update four samples at a time, so that the
    // recursion through the integrators is short and the output needs no branch.
    struct ToneFilter
    {
        bool filterOn = false;      // |tone| above 0.01
        bool highPass = false;      // output is the high-pass (else the low-pass)
        float g = 0.0f;             // tan (pi fc / sample rate)
        float k = 1.4142135f;       // damping
        float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        float ic1eqLeft = 0.0f, ic1eqRight = 0.0f, ic2eqLeft = 0.0f, ic2eqRight = 0.0f;

        // Works out the coefficients for a tone value (-1 .. 1) at an output rate and clears
        // the integrators. Tone within +-0.01 switches the filter off.
        void setUp (float tone, double sampleRate) noexcept;

        // Filters `count` interleaved stereo frames (left, right, left, ...) in place, with
        // SSE2 where the processor has it. The two paths give the same result up to rounding.
        void process (float* frames, int count) noexcept;
        void processScalar (float* frames, int count) noexcept;
        void processSimd (float* frames, int count) noexcept;

        // Cut-off in Hz for a tone value, before the limit at 0.45 of the output rate.
        static double cutoffForTone (float tone) noexcept;

    private:
        struct Matrix
        {
            float m11 = 0.0f, m12 = 0.0f, m21 = 0.0f, m22 = 0.0f;
        };
        Matrix step;                            // (ic1, ic2)' = step (ic1, ic2) + input[0] x
        Matrix fourSteps;                       // step to the fourth power
        float input1[4] {}, input2[4] {};       // step^n (b1, b2): input n samples back
        float yx = 0.0f, y1 = 0.0f, y2 = 0.0f;  // out = yx x + y1 ic1eq + y2 ic2eq
    };
}
