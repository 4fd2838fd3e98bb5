/*
 * Holds the analysis and synthesis state under the time stretcher. configure() sizes every buffer,
 * then builds the window and resets, so it must come before any other call. Input flows into a
 * per-channel ring through writeInput(), called for each channel at the same position and followed
 * by one advanceInput(). analyse() windows a block from that ring and transforms it into the
 * channel's spectrum. synthesise() inverse-transforms a spectrum and overlap-adds it into the
 * output ring. readOutput() divides that ring by the summed window products, and moveOutput()
 * clears the consumed positions.
 */
#include "StretchStft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lorvex
{
namespace
{
    // Modified Bessel function of the first kind, order 0, by its power series; terms
    // are added while they stay above 1e-4.
    double besselI0 (double x)
    {
        // With term starting at 1 and sum at 0, besselI0 (0) returns exactly 1. Each term is
        // (x^2/4)^m / (m!)^2. The stop test is absolute, so large arguments need more terms.
        double sum = 0.0, term = 1.0;
        const double quarterSquare = x * x / 4.0;
        for (int m = 1; term > 1e-4; ++m)
        {
            sum += term;
            term *= quarterSquare / ((double) m * m);
        }
        return sum;
    }

    // Calls f (j, ring index) for j in [from, to), where element j of a block that
    // starts at `start` lies at (start + j) mod length; split into two straight runs
    // so that the loops carry no modulo.
    template <typename Function>
    inline void forRingSpans (size_t start, size_t length, size_t from, size_t to, Function&& f)
    {
        // length - start is the first j that wraps. Example: length 10, start 7, j in [0, 5) gives
        // wrapAt 3, so j 0..2 map to 7..9 and j 3..4 map to 0..1. Needs start < length.
        const size_t wrapAt = std::clamp (length - start, from, to);
        for (size_t j = from; j < wrapAt; ++j)
            f (j, start + j);
        for (size_t j = wrapAt; j < to; ++j)
            f (j, start + j - length);
    }
}

bool StretchStft::configure (int channels, int blockSamples, int intervalSamples, int transformSize)
{
    if (channels < 1 || intervalSamples < 1 || blockSamples < intervalSamples
        || transformSize < blockSamples || ! fft.setSize (transformSize))
        return false;

    analysisChannels = synthesisChannels = channels;
    blockSize = blockSamples;
    interval = intervalSamples;
    // One block plus one interval, so analyse (c, I) can still reach the previous block.
    inputLength = blockSize + interval + 1;
    fftSize = transformSize;
    bands = fftSize / 2;

    // Both rings are channel-major: channel c starts at c x length.
    inputRing.assign ((size_t) (channels * inputLength), 0.0f);
    outputRing.assign ((size_t) (channels * blockSize), 0.0f);
    windowProducts.assign ((size_t) blockSize, productFloor);
    spectra.assign ((size_t) (channels * bands), Complex {});
    timeBuffer.assign ((size_t) fftSize, 0.0f);
    analysisWindow.assign ((size_t) blockSize, 0.0f);
    synthesisWindow.assign ((size_t) blockSize, 0.0f);

    setWindow (intervalSamples);
    reset (0.1f);
    return true;
}

double StretchStft::kaiserBandwidth (double overlap)
{
    // Example at overlap 4: 8/49 + 4 + 0 gives about 4.16. At overlap 1: 0.5 + 1 + 0.5 gives 2.
    // The floor of 2 keeps r^2/4 - 1 non-negative in kaiserBeta, where r = 2 gives beta 0, a flat
    // window.
    const double r = 8.0 / ((overlap + 3.0) * (overlap + 3.0)) + overlap + std::max (0.0, 3.0 - overlap) * 0.25;
    return std::max (2.0, r);
}

double StretchStft::kaiserBeta (double overlap)
{
    const double r = kaiserBandwidth (overlap);
    return std::numbers::pi * std::sqrt (r * r / 4.0 - 1.0);
}

void StretchStft::setWindow (int intervalSamples)
{
    const auto length = (size_t) blockSize;
    const double beta = kaiserBeta ((double) blockSize / (double) intervalSamples);
    const double peakValue = besselI0 (beta);

    std::vector<double> w (length);
    for (size_t i = 0; i < length; ++i)
    {
        // x runs symmetrically through [-1, 1). Example for B = 4: -1, -0.5, 0, 0.5. An odd B is
        // shifted by 1/B so that it stays centred.
        const double x = (2.0 * (double) i + (double) (blockSize % 2)) / (double) blockSize - 1.0;
        w[i] = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - x * x))) / peakValue;
    }

    // Per phase of the interval, the overlapping squares sum to one.
    for (size_t phase = 0; phase < (size_t) intervalSamples && phase < length; ++phase)
    {
        double sum = 0.0;
        for (size_t i = phase; i < length; i += (size_t) intervalSamples)
            sum += w[i] * w[i];
        // A phase whose squares sum to zero is left at zero rather than divided by zero.
        const double scale = sum > 0.0 ? 1.0 / std::sqrt (sum) : 0.0;
        for (size_t i = phase; i < length; i += (size_t) intervalSamples)
            w[i] *= scale;
    }

    // Both windows are the same, so the two offsets found below are equal.
    for (size_t i = 0; i < length; ++i)
        synthesisWindow[i] = analysisWindow[i] = (float) w[i];

    // Starts at the middle and moves only on a strictly larger value.
    auto peakIndex = [length] (const std::vector<float>& window)
    {
        size_t best = length / 2;
        for (size_t i = 0; i < length; ++i)
            if (window[i] > window[best])
                best = i;
        return (int64_t) best;
    };
    analysisOffset = peakIndex (analysisWindow);
    synthesisOffset = peakIndex (synthesisWindow);
}

void StretchStft::reset (float productScale)
{
    inputPos = (uint64_t) blockSize;
    outputPos = 0;
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (outputRing.begin(), outputRing.end(), 0.0f);
    std::fill (spectra.begin(), spectra.end(), Complex {});
    // Cleared to zero here, unlike configure's floor, so that only real products are summed before
    // the floor is added back below.
    std::fill (windowProducts.begin(), windowProducts.end(), 0.0f);

    // One block at position 0, then the sums that a full run of earlier blocks,
    // one interval apart, would have left at every position.
    addWindowProducts();
    for (int64_t k = blockSize - interval - 1; k >= 0; --k)
        windowProducts[(size_t) k] += windowProducts[(size_t) (k + interval)];
    for (auto& p : windowProducts)
        p = p * productScale + productFloor;
    // Clears the first interval and advances the output position to I.
    moveOutput ((int) interval);
}

void StretchStft::writeInput (int channel, int count, const float* source) noexcept
{
    float* ring = inputRing.data() + (size_t) channel * (size_t) inputLength;
    auto pos = (size_t) (inputPos % (uint64_t) inputLength);
    for (int j = 0; j < count; ++j)
    {
        ring[pos] = source != nullptr ? source[j] : 0.0f;
        if (++pos == (size_t) inputLength)
            pos = 0;
    }
}

void StretchStft::advanceInput (int count) noexcept
{
    inputPos = (inputPos + (uint64_t) count) % (uint64_t) inputLength;
}

void StretchStft::analyse (int channel, int offset) noexcept
{
    const float* ring = inputRing.data() + (size_t) channel * (size_t) inputLength;
    const auto length = (size_t) inputLength;
    // Adding 2 x length keeps the unsigned subtraction from wrapping, provided B + offset <= 2 x
    // length. Example: length 13, B 8, position 2 and offset 4 give start 3, so the block covers
    // ring 3..10.
    const auto start = (size_t) ((inputPos + 2 * (uint64_t) length - (uint64_t) blockSize - (uint64_t) offset) % length);
    const auto b = (size_t) blockSize, n = (size_t) fftSize, a = (size_t) analysisOffset;
    const float* window = analysisWindow.data();
    float* t = timeBuffer.data();

    // The window's peak goes to time 0; what precedes it wraps to the end of the
    // buffer with its sign inverted, as a circular shift does in a half-bin transform.
    forRingSpans (start, length, a, b, [&] (size_t j, const size_t at) { t[j - a] = window[j] * ring[at]; });
    // Zero padding between the shifted block and its wrapped head. Needs N >= B.
    std::fill (t + (b - a), t + (n - a), 0.0f);
    forRingSpans (start, length, 0, a, [&] (size_t j, const size_t at) { t[n - a + j] = -window[j] * ring[at]; });

    fft.forward (t, spectrum (channel));
}

void StretchStft::synthesise (int channel) noexcept
{
    // Products are counted once per block, so channel 0 must be synthesised for every block.
    if (channel == 0)
        addWindowProducts();

    float* y = timeBuffer.data();
    fft.inverse (spectrum (channel), y);

    float* ring = outputRing.data() + (size_t) channel * (size_t) blockSize;
    const auto b = (size_t) blockSize, n = (size_t) fftSize, s = (size_t) synthesisOffset;
    const float* window = synthesisWindow.data();
    const auto start = (size_t) (outputPos % b);
    // This undoes analyse's shift. The negated tail of y fills the first s window positions, and
    // the head of y fills the rest.
    forRingSpans (start, b, 0, s, [&] (size_t j, const size_t at) { ring[at] -= window[j] * y[n - s + j]; });
    forRingSpans (start, b, s, b, [&] (size_t j, const size_t at) { ring[at] += window[j] * y[j - s]; });
}

void StretchStft::readOutput (int channel, int offset, int count, float* destination) const noexcept
{
    const float* ring = outputRing.data() + (size_t) channel * (size_t) blockSize;
    const auto b = (uint64_t) blockSize;
    auto pos = (size_t) ((outputPos + (uint64_t) offset) % b);
    for (int j = 0; j < count; ++j)
    {
        // Windows are non-negative and every reset or move restores productFloor, so the divisor
        // stays above zero.
        destination[j] = ring[pos] / windowProducts[pos];
        if (++pos == (size_t) b)
            pos = 0;
    }
}

void StretchStft::addOutput (int channel, int count, const float* source) noexcept
{
    float* ring = outputRing.data() + (size_t) channel * (size_t) blockSize;
    const auto b = (size_t) blockSize;
    auto pos = (size_t) (outputPos % b);
    for (size_t j = 0; j < std::min ((size_t) std::max (count, 0), b); ++j)
    {
        // Multiplying by the products means readOutput hands the source straight back. At most B
        // samples are added.
        ring[pos] += windowProducts[pos] * source[j];
        if (++pos == b)
            pos = 0;
    }
}

void StretchStft::moveOutput (int count) noexcept
{
    const auto b = (size_t) blockSize;
    auto pos = (size_t) (outputPos % b);
    for (int j = 0; j < count; ++j)
    {
        for (int64_t c = 0; c < synthesisChannels; ++c)
            outputRing[(size_t) c * b + pos] = 0.0f;
        windowProducts[pos] = productFloor;
        if (++pos == b)
            pos = 0;
    }
    // outputPos is kept reduced modulo B.
    outputPos = pos;
}

void StretchStft::holdWindowProducts (float blend) noexcept
{
    const auto b = (size_t) blockSize;
    auto pos = (size_t) (outputPos % b);
    float running = 0.0f;
    for (size_t j = 0; j < b; ++j)
    {
        float& p = windowProducts[pos];
        // The running maximum follows output order from outputPos. With blend 1, products 4, 3, 1
        // become 4, 4, 4. With blend 0 they are left unchanged.
        running = std::max (running, p);
        p += (running - p) * blend;
        if (++pos == b)
            pos = 0;
    }
}

void StretchStft::addWindowProducts() noexcept
{
    const auto b = (int64_t) blockSize;
    // Synthesis sample j pairs with analysis sample j - shift. Pairs falling outside the block add
    // nothing. The windows are identical, so the shift is 0.
    const int64_t shift = synthesisOffset - analysisOffset;
    const auto scale = (float) fftSize;
    auto pos = (size_t) (outputPos % (uint64_t) b);
    for (int64_t j = 0; j < b; ++j)
    {
        const int64_t a = j - shift;
        if (a >= 0 && a < b)
            windowProducts[pos] += scale * analysisWindow[(size_t) a] * synthesisWindow[(size_t) j];
        if (++pos == (size_t) b)
            pos = 0;
    }
}
}
