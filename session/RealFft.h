#pragma once

#include <juce_dsp/juce_dsp.h>
#include <complex>
#include <vector>

namespace lorvex
{
    // The unscaled forward DFT of a real frame of 2^order samples, bins 0 .. N/2, computed
    // with one complex juce::dsp::FFT of half the size: the even and odd samples travel
    // as the real and imaginary parts of one complex signal and are separated afterwards.
    // This halves the work of a complex transform of the whole frame, which is what a
    // real-only transform costs with JUCE's portable engine.
    class RealFft
    {
    public:
        explicit RealFft (int order);

        int getSize() const noexcept { return size; }

        // `frame` holds getSize() samples; `bins` receives getSize() / 2 + 1 values.
        void forward (const float* frame, std::complex<float>* bins);

    private:
        int size;
        juce::dsp::FFT half;
        std::vector<std::complex<float>> packed, transformed, twiddles;
    };
}
