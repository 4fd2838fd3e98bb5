// Speed of the stretcher's half-bin real FFT against JUCE's power-of-two FFT, and of
// one STFT block (analysis and synthesis of two channels) at the 44.1 kHz layout.
#include "engine/stretch/ModifiedRealFft.h"
#include "engine/stretch/StretchStft.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <random>
#include <vector>

namespace
{
// The fixed seed gives identical input on every run, so results from different runs can be
// compared.
std::vector<float> noise (size_t n)
{
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = dist (rng);
    return x;
}

void HalfBinFftForward (benchmark::State& state)
{
    const auto n = (int) state.range (0);
    lorvex::ModifiedRealFft fft;
    fft.setSize (n);
    const auto x = noise ((size_t) n);
    // For n real inputs the spectrum holds n / 2 complex values, for example 3,072 for n = 6,144.
    std::vector<std::complex<float>> spectrum ((size_t) n / 2);
    for (auto _ : state)
    {
        fft.forward (x.data(), spectrum.data());
        benchmark::DoNotOptimize (spectrum.data());
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (HalfBinFftForward)->Arg (1024)->Arg (3072)->Arg (5120)->Arg (6144)->Arg (8192)->Arg (12288)->Arg (24576);

void HalfBinFftInverse (benchmark::State& state)
{
    const auto n = (int) state.range (0);
    lorvex::ModifiedRealFft fft;
    fft.setSize (n);
    const auto parts = noise ((size_t) n);
    std::vector<std::complex<float>> spectrum ((size_t) n / 2);
    // Each complex value takes its real part from an even index and its imaginary part from the
    // next odd one, which uses all n noise values exactly once.
    for (size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] = { parts[2 * k], parts[2 * k + 1] };
    std::vector<float> y ((size_t) n);
    for (auto _ : state)
    {
        fft.inverse (spectrum.data(), y.data());
        benchmark::DoNotOptimize (y.data());
    }
    // Each item is one whole transform, so the items-per-second figure is transforms per second.
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (HalfBinFftInverse)->Arg (6144)->Arg (8192);

// JUCE's real-only transform of 8192 points (order 13), the nearest power of two.
void JuceFftRealForward (benchmark::State& state)
{
    const auto order = (int) state.range (0);
    // Order 13 gives a transform of 2^13 = 8,192 points.
    juce::dsp::FFT fft (order);
    const auto n = (size_t) fft.getSize();
    const auto x = noise (n);
    // JUCE's real-only transform works in place and needs 2n floats, twice the input length.
    std::vector<float> buffer (2 * n);
    for (auto _ : state)
    {
        // The transform overwrites its input, so the input is copied back in on every pass. The
        // cost of that copy is included in the timing.
        std::copy (x.begin(), x.end(), buffer.begin());
        // With true, only the non-negative frequencies are computed.
        fft.performRealOnlyForwardTransform (buffer.data(), true);
        benchmark::DoNotOptimize (buffer.data());
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (JuceFftRealForward)->Arg (13);

void JuceFftRealInverse (benchmark::State& state)
{
    const auto order = (int) state.range (0);
    juce::dsp::FFT fft (order);
    const auto n = (size_t) fft.getSize();
    // Here 2n noise values fill the whole buffer, which the inverse reads as its interleaved
    // spectrum.
    const auto x = noise (2 * n);
    std::vector<float> buffer (2 * n);
    for (auto _ : state)
    {
        std::copy (x.begin(), x.end(), buffer.begin());
        fft.performRealOnlyInverseTransform (buffer.data());
        benchmark::DoNotOptimize (buffer.data());
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (JuceFftRealInverse)->Arg (13);

// One stretcher block at 44.1 kHz, stereo: two analyses per channel (the current
// block and the one an interval earlier), one synthesis per channel, and reading
// the interval of output.
void StretchStftStereoBlock (benchmark::State& state)
{
    // At 44.1 kHz, 1,323 samples are 30 ms and 5,292 samples (four intervals) are 120 ms. The
    // 6,144-point transform is larger than the block.
    constexpr int block = 5292, interval = 1323, fftSize = 6144;
    lorvex::StretchStft stft;
    stft.configure (2, block, interval, fftSize);
    const auto x = noise ((size_t) interval);
    std::vector<float> out ((size_t) interval);
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
        {
            // Each channel receives one interval of new input before its two analyses.
            stft.writeInput (c, interval, x.data());
            stft.analyse (c, interval);
            stft.analyse (c, 0);
        }
        // The input moves forward only after both channels have been written and analysed, so the
        // two channels stay aligned.
        stft.advanceInput (interval);
        for (int c = 0; c < 2; ++c)
            stft.synthesise (c);
        for (int c = 0; c < 2; ++c)
            stft.readOutput (c, 0, interval, out.data());
        // The output moves on only after both channels have read their interval.
        stft.moveOutput (interval);
        benchmark::DoNotOptimize (out.data());
    }
    // Items are output samples per channel, 1,323 on each pass.
    state.SetItemsProcessed (state.iterations() * interval);
}
BENCHMARK (StretchStftStereoBlock);
}

BENCHMARK_MAIN();
