#pragma once

#include "Pow2Fft.h"

#include <vector>

namespace lorvex
{
/** Unscaled complex FFT of any size M = 2^p x q (q odd), on split arrays.

    The input is split into q interleaved sequences (sequence j takes elements
    j, j + q, j + 2q, ...), each is transformed by a power-of-two FFT, multiplied by
    the twiddles e^(-2 pi i j s / M), and a radix-q butterfly across the sequences
    gives the output. Radix 3 and 5 have dedicated butterflies; any other odd factor
    uses a plain DFT across the sequences.

    All tables and buffers are built by setSize(); a transform allocates nothing.
    Input and output may be the same arrays. */
class SplitFft
{
public:
    /** Plans for size M >= 1. Returns false (and leaves the transform empty) for M < 1. */
    bool setSize (int size);
    int getSize() const noexcept { return size; }
    int getPowerOfTwoPart() const noexcept { return pow2Size; }
    int getOddPart() const noexcept { return oddSize; }

    void forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;

    // Real and imaginary parts swapped on both sides turn the forward sum into the inverse.
    void inverse (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
    {
        forward (inIm, inRe, outIm, outRe);
    }

private:
    void butterfly3 (float* outRe, float* outIm) noexcept;
    void butterfly5 (float* outRe, float* outIm) noexcept;
    void butterflyGeneral (float* outRe, float* outIm) noexcept;

    int size = 0, pow2Size = 0, oddSize = 0;
    Pow2Fft pow2;
    std::vector<float> twiddleRe, twiddleIm;     // (q - 1) rows of 2^p: e^(-2 pi i j s / M)
    std::vector<float> oddRootRe, oddRootIm;     // e^(-2 pi i k / q), for a general q
    std::vector<float> seqRe, seqIm;             // q sequences of 2^p
    std::vector<float> pointRe, pointIm;         // one column of q values, for a general q
};
}
