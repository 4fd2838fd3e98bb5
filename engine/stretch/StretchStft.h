#pragma once

#include "ModifiedRealFft.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace lorvex
{
/** The windowed short-time transform under the time stretcher.

    It keeps a ring of recent input per channel and turns the newest block of B
    samples into a half-bin spectrum of N / 2 bands (analysis); it turns a spectrum
    back into a windowed block added into a ring of pending output (synthesis); and
    it divides that output by the sum of the window products that overlapped each
    sample, so that analysis followed by synthesis of an unchanged spectrum gives the
    input back, delayed by inputLatency() + outputLatency().

    The window is a Kaiser window normalised so that, for every phase of the
    interval I, the squared window values a multiple of I apart sum to 1.

    Everything is allocated by configure(); nothing else allocates. */
class StretchStft
{
public:
    using Complex = std::complex<float>;

    /** Sizes the rings, spectra and buffers, sets up the transform, builds the window
        for the interval and resets with scale 0.1. Needs channels >= 1, 1 <= I <= B,
        N >= B and N even; returns false otherwise. May throw std::bad_alloc. */
    bool configure (int channels, int blockSamples, int intervalSamples, int fftSize);

    void setWindow (int intervalSamples);

    /** Kaiser window parameters for an overlap r = block / interval: the main-lobe
        width in bins (at least 2) chosen so that the window reconstructs at that
        overlap, and the Kaiser beta for it. */
    static double kaiserBandwidth (double overlap);
    static double kaiserBeta (double overlap);
    void reset (float productScale);

    /** inputRing[channel][inputPos + j] = source[j], or 0 when source is null.
        The caller advances the position with advanceInput() once per count written. */
    void writeInput (int channel, int count, const float* source) noexcept;
    void advanceInput (int count) noexcept;

    /** Spectrum of the B input samples that end `offset` samples before the input position. */
    void analyse (int channel, int offset) noexcept;
    /** Inverse of the channel's spectrum, windowed and added into the output ring at the
        output position. Channel 0 also adds the block's window products. */
    void synthesise (int channel) noexcept;

    void readOutput (int channel, int offset, int count, float* destination) const noexcept;
    void addOutput (int channel, int count, const float* source) noexcept;
    void moveOutput (int count) noexcept;
    void holdWindowProducts (float blend) noexcept;
    void addWindowProducts() noexcept;

    Complex* spectrum (int channel) noexcept { return spectra.data() + (size_t) channel * (size_t) bands; }
    const Complex* spectrum (int channel) const noexcept { return spectra.data() + (size_t) channel * (size_t) bands; }

    int getBlockSize() const noexcept { return (int) blockSize; }
    int getInterval() const noexcept { return (int) interval; }
    int getFftSize() const noexcept { return (int) fftSize; }
    int getBands() const noexcept { return (int) bands; }
    int getChannels() const noexcept { return (int) synthesisChannels; }
    int getAnalysisOffset() const noexcept { return (int) analysisOffset; }
    int getSynthesisOffset() const noexcept { return (int) synthesisOffset; }
    int inputLatency() const noexcept { return (int) (blockSize - analysisOffset); }
    int outputLatency() const noexcept { return (int) synthesisOffset; }

    const std::vector<float>& getAnalysisWindow() const noexcept { return analysisWindow; }
    const std::vector<float>& getSynthesisWindow() const noexcept { return synthesisWindow; }
    float windowProductAt (int offset) const noexcept { return windowProducts[(size_t) ((outputPos + (uint64_t) offset) % (uint64_t) blockSize)]; }

private:
    static constexpr float productFloor = 1e-30f;

    ModifiedRealFft fft;
    uint64_t inputPos = 0;
    std::vector<float> inputRing;       // channels x inputLength
    std::vector<float> outputRing;      // channels x B
    std::vector<float> windowProducts;  // B
    uint64_t outputPos = 0;
    int64_t analysisChannels = 0;
    int64_t synthesisChannels = 0;
    int64_t inputLength = 0;
    int64_t blockSize = 0;
    int64_t fftSize = 0;
    int64_t bands = 0;
    int64_t interval = 0;
    std::vector<float> analysisWindow;
    std::vector<float> synthesisWindow;
    int64_t analysisOffset = 0;
    int64_t synthesisOffset = 0;
    std::vector<Complex> spectra;       // channels x bands
    std::vector<float> timeBuffer;      // N
};
}
