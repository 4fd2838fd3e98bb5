/*
 * Turns a mono signal into per-frame onset features for chopping: spectral flux, chord-change
 * strength and a weighted novelty mix, plus frame RMS. Frames are Hann-windowed FFTs centred every
 * hop (a quarter of the FFT size), with samples outside the signal read as zero. Flux and chroma
 * change are each scaled by their 98th percentile and capped at 1 before mixing.
 * computeOnsetEnvelope then subtracts a local mean from the flux and smooths the result.
 */
#include "SpectralFeatures.h"
#include "FastLog.h"
#include "RealFft.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace lorvex
{
namespace
{
    constexpr int pitchClasses = 12;
    constexpr double lowestChromaHz = 55.0;
    constexpr double highestChromaHz = 4200.0;
    // A chord change compares the summed chroma of four frames before frame k with four frames
    // from k on.
    constexpr int chromaSpan = 4;               // frames summed on each side of a chord change
    // The two weights add up to 1, so novelty stays within 0..1 once both curves are capped.
    constexpr float fluxWeight = 0.65f;
    constexpr float chromaWeight = 0.35f;
    constexpr float featureQuantile = 0.98f;

    using Chroma = std::array<float, pitchClasses>;

    struct ChromaBin { int bin; int pitchClass; };

    // The bins inside the chroma range with their pitch class (0 = C).
    std::vector<ChromaBin> makeChromaBins (int fftSize, double sampleRate)
    {
        std::vector<ChromaBin> bins;
        // Bin j lies at j * rate / size Hz; e.g. at 44100 Hz with size 2048, bin 10 is 215.3 Hz.
        for (int j = 1; j < fftSize / 2; ++j)
        {
            const double hz = j * sampleRate / fftSize;
            if (hz >= lowestChromaHz && hz <= highestChromaHz)
            {
                // MIDI note number from the A440 reference: 215.3 Hz gives round(56.63) = 57,
                // pitch class 9, an A.
                const auto note = std::lround (12.0 * std::log2 (hz / 440.0) + 69.0);
                bins.push_back ({ j, (int) (((note % pitchClasses) + pitchClasses) % pitchClasses) });
            }
        }
        return bins;
    }

    // Energy of each block of `hop` samples; frame k spans blocks k - 2 .. k + 1, so each
    // sample is squared once rather than four times.
    std::vector<double> blockEnergies (const float* x, int n, int hop, int frames)
    {
        // frames + 1 blocks, because frame k reaches block k + 1 and the last frame is frames - 1.
        std::vector<double> energy ((size_t) frames + 1, 0.0);
        for (int b = 0; b <= frames; ++b)
        {
            double sum = 0.0;
            // The last block stops at n, so a short final block sums only the samples that exist.
            for (juce::int64 i = (juce::int64) b * hop; i < std::min<juce::int64> (n, (juce::int64) (b + 1) * hop); ++i)
                sum += (double) x[i] * x[i];
            energy[(size_t) b] = sum;
        }
        return energy;
    }

    // Sum of the positive differences, in double precision, with four accumulators so
    // that the additions need not wait on one another.
    double positiveRise (const float* current, const float* previous, int from, int to)
    {
        double sums[4] = {};
        int m = from;
        for (; m + 4 <= to; m += 4)
            for (int j = 0; j < 4; ++j)
                sums[j] += std::max (current[m + j] - previous[m + j], 0.0f);
        // Leftover elements when the span is not a multiple of four go to the first accumulator.
        for (; m < to; ++m)
            sums[0] += std::max (current[m] - previous[m], 0.0f);
        return (sums[0] + sums[1]) + (sums[2] + sums[3]);
    }

    void computeChromaChange (SpectralFeatures& f, const std::vector<Chroma>& chroma)
    {
        const int frames = f.numFrames();
        // Eight frames or fewer leave no k with four frames on each side, so chroma change stays
        // all zero.
        if (frames <= 2 * chromaSpan)
            return;

        const float maxRms = *std::max_element (f.rms.begin(), f.rms.end());
        for (int k = chromaSpan; k <= frames - chromaSpan - 1; ++k)
        {
            Chroma before {}, after {};
            for (int j = 0; j < chromaSpan; ++j)
                for (int c = 0; c < pitchClasses; ++c)
                {
                    before[(size_t) c] += chroma[(size_t) (k - chromaSpan + j)][(size_t) c];
                    after[(size_t) c] += chroma[(size_t) (k + j)][(size_t) c];
                }

            double aa = 0.0, bb = 0.0, ab = 0.0;
            for (int c = 0; c < pitchClasses; ++c)
            {
                aa += (double) before[(size_t) c] * before[(size_t) c];
                bb += (double) after[(size_t) c] * after[(size_t) c];
                ab += (double) before[(size_t) c] * after[(size_t) c];
            }
            // A silent side has no direction to compare, so that frame keeps 0.
            if (aa < 1e-9 || bb < 1e-9)
                continue;

            const auto change = (float) (1.0 - ab / std::sqrt (aa * bb));
            // Quiet frames are damped: a frame at 5% of the loudest RMS gets gate 0.5, and at 10%
            // or more the gate is 1.
            const float gate = maxRms > 0.0f ? std::min (1.0f, f.rms[(size_t) k] / (0.1f * maxRms)) : 0.0f;
            f.chromaChange[(size_t) k] = std::max (change, 0.0f) * gate;
        }
    }
}

juce::int32 spectralFftSizeFor (double sampleRate) noexcept
{
    // Above 60 kHz the size doubles so a frame spans a similar time: 4096 at 96 kHz is about 43
    // ms, 2048 at 44.1 kHz about 46 ms.
    return sampleRate > 60000.0 ? 4096 : 2048;
}

SpectralFeatures computeSpectralFeatures (const float* mono, juce::int32 numSamples, double sampleRate)
{
    SpectralFeatures f;
    f.sampleRate = sampleRate;
    f.fftSize = spectralFftSizeFor (sampleRate);
    f.hop = f.fftSize / 4;

    const int n = mono != nullptr ? std::max (0, numSamples) : 0;
    // One frame per hop, plus one; e.g. 1000 samples with hop 512 give 2 frames.
    const int frames = n >= 1 ? n / f.hop + 1 : 0;
    f.flux.assign ((size_t) frames, 0.0f);
    f.chromaChange.assign ((size_t) frames, 0.0f);
    f.novelty.assign ((size_t) frames, 0.0f);
    f.rms.assign ((size_t) frames, 0.0f);
    if (frames == 0)
        return f;

    const int size = f.fftSize;
    const int half = size / 2;
    const int hop = f.hop;

    // Periodic Hann window, in single precision.
    std::vector<float> window ((size_t) size);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size);

    const auto chromaBins = makeChromaBins (size, sampleRate);
    const auto energy = blockEnergies (mono, n, hop, frames);
    // 12 and 11 are the powers of two of 4096 and 2048.
    RealFft fft (size == 4096 ? 12 : 11);
    std::vector<float> frame ((size_t) size);
    std::vector<std::complex<float>> bins ((size_t) half + 1);
    std::vector<float> magnitude ((size_t) half, 0.0f);
    std::vector<float> previous ((size_t) half, 0.0f), current ((size_t) half, 0.0f);
    std::vector<Chroma> chroma ((size_t) frames, Chroma {});

    for (int k = 0; k < frames; ++k)
    {
        // Samples outside the signal count as silence.
        std::fill (frame.begin(), frame.end(), 0.0f);
        // Frame k is centred on sample k * hop; for k = 0 the first half lies before the signal
        // and stays zero.
        const juce::int64 first = (juce::int64) k * hop - half;
        const int from = (int) std::max<juce::int64> (0, -first);
        const int to = (int) std::min<juce::int64> (size, (juce::int64) n - first);
        for (int i = from; i < to; ++i)
            frame[(size_t) i] = mono[first + i] * window[(size_t) i];

        // The level of the frame's unwindowed samples, always divided by the full size.
        double frameEnergy = 0.0;
        // Blocks of hop samples: blocks k - 2 .. k + 1 cover exactly the 4 * hop = size samples of
        // the frame.
        for (int b = k - 2; b <= k + 1; ++b)
            if (b >= 0)
                frameEnergy += energy[(size_t) b];
        // Near the start fewer blocks exist but the divisor stays size, so edge frames read
        // quieter.
        f.rms[(size_t) k] = (float) std::sqrt (frameEnergy / size);

        fft.forward (frame.data(), bins.data());

        // Magnitudes and log-magnitudes, in loops the compiler vectorises.
        for (int m = 1; m < half; ++m)
        {
            const float re = bins[(size_t) m].real(), im = bins[(size_t) m].imag();
            magnitude[(size_t) m] = std::sqrt (re * re + im * im);
        }
        for (int m = 1; m < half; ++m)
            current[(size_t) m] = log1pNonNegative (100.0f * magnitude[(size_t) m]);

        const double rise = positiveRise (current.data(), previous.data(), 1, half);
        auto& frameChroma = chroma[(size_t) k];
        for (const auto& cb : chromaBins)
            frameChroma[(size_t) cb.pitchClass] += magnitude[(size_t) cb.bin] * magnitude[(size_t) cb.bin];
        // Frame 0 would be compared against an all-zero spectrum, so its flux is set to 0.
        f.flux[(size_t) k] = k == 0 ? 0.0f : (float) rise;
        // The swap keeps this frame's log spectrum for the next frame; current is fully
        // overwritten over 1..half-1 before it is read again.
        std::swap (previous, current);

        float lengthSquared = 0.0f;
        for (auto v : frameChroma)
            lengthSquared += v * v;
        // Unit-length chroma makes the cosine comparison depend on harmony, not level.
        if (const float length = std::sqrt (lengthSquared); length > 1e-12f)
            for (auto& v : frameChroma)
                v /= length;
    }

    computeChromaChange (f, chroma);
    normaliseByQuantile (f.flux, featureQuantile);
    normaliseByQuantile (f.chromaChange, featureQuantile);

    for (size_t k = 0; k < (size_t) frames; ++k)
        f.novelty[k] = fluxWeight * f.flux[k] + chromaWeight * f.chromaChange[k];
    return f;
}

void normaliseByQuantile (std::vector<float>& curve, float quantile)
{
    if (curve.empty())
        return;

    const int count = (int) curve.size();
    // rank = floor((count - 1) * quantile); e.g. 101 values at 0.98 give rank 98, the third
    // largest.
    const int rank = juce::jlimit (0, count - 1, (int) ((float) (count - 1) * quantile));
    std::vector<float> copy (curve);
    std::nth_element (copy.begin(), copy.begin() + rank, copy.end());
    // The floor keeps an all-zero curve at zero instead of dividing by zero.
    const float reference = std::max (copy[(size_t) rank], 1e-9f);

    for (auto& v : curve)
        v = std::min (v / reference, 1.0f);
}

std::vector<float> computeOnsetEnvelope (const SpectralFeatures& features)
{
    const int count = features.numFrames();
    std::vector<float> envelope ((size_t) count, 0.0f);
    if (count == 0)
        return envelope;

    // About a tenth of a second of frames on each side, at least 2; e.g. at 50 frames per second
    // reach is 5 and the mean spans 11 frames, fewer at the edges.
    const int reach = std::max (2, (int) std::lround (features.framesPerSecond() * 0.1));

    // Prefix sums of the flux give each frame's local mean in constant time.
    std::vector<double> prefix ((size_t) count + 1, 0.0);
    for (int j = 0; j < count; ++j)
        prefix[(size_t) j + 1] = prefix[(size_t) j] + features.flux[(size_t) j];

    for (int j = 0; j < count; ++j)
    {
        const int lo = std::max (0, j - reach);
        const int hi = std::min (count, j + reach + 1);
        const double mean = (prefix[(size_t) hi] - prefix[(size_t) lo]) / (hi - lo);
        envelope[(size_t) j] = (float) std::max ((double) features.flux[(size_t) j] - mean, 0.0);
    }

    // Two 1-2-1 smoothing passes; the first and last frames are left unsmoothed.
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto before = envelope;
        for (int j = 1; j < count - 1; ++j)
            envelope[(size_t) j] = 0.25f * before[(size_t) j - 1] + 0.5f * before[(size_t) j] + 0.25f * before[(size_t) j + 1];
    }
    return envelope;
}
}
