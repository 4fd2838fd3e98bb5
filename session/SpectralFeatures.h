#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace lorvex
{
    // Per-frame curves of one short-time Fourier pass over a mono signal. Frame k is
    // centred on sample k * hop; a signal of n > 0 samples has n / hop + 1 frames.
    struct SpectralFeatures
    {
        double sampleRate = 44100.0;
        juce::int32 hop = 512;                  // fftSize / 4
        juce::int32 fftSize = 2048;             // 4096 above 60 kHz
        std::vector<float> flux;                // positive log-magnitude change, 0 .. 1
        std::vector<float> chromaChange;        // harmonic change, gated by level, 0 .. 1
        std::vector<float> novelty;             // 0.65 flux + 0.35 chroma change
        std::vector<float> rms;                 // level of each frame's samples

        int numFrames() const noexcept { return (int) flux.size(); }
        double framesPerSecond() const noexcept { return sampleRate / hop; }
    };

    // The FFT size used at a sample rate.
    juce::int32 spectralFftSizeFor (double sampleRate) noexcept;

    SpectralFeatures computeSpectralFeatures (const float* mono, juce::int32 numSamples, double sampleRate);

    // Divides the curve by its value at quantile q (floored at 1e-9) and caps it at 1.
    void normaliseByQuantile (std::vector<float>& curve, float quantile);

    // The flux above its local mean over about 0.1 s on each side, smoothed twice.
    std::vector<float> computeOnsetEnvelope (const SpectralFeatures& features);
}
