#pragma once

#include <cstddef>
#include <vector>

namespace lorvex
{
/** Unscaled complex FFT of a power-of-two size, on split (separate real and
    imaginary) arrays.

    out[k] = sum over n of in[n] e^(-2 pi i k n / P) for the forward direction, and
    with the opposite sign of the exponent for the inverse. Neither direction scales.

    All tables and work buffers are built by setSize(); a transform allocates nothing.
    Input and output may be the same arrays. Not thread-safe: one transform at a time. */
class Pow2Fft
{
public:
    /** Plans for size P, which must be a power of two (1 is allowed). Returns false,
        leaving the transform empty, for any other size. */
    bool setSize (int size);
    int getSize() const noexcept { return size; }

    void forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;

    // The inverse is the forward transform with real and imaginary parts swapped on
    // both sides: swap(DFT(swap(x))) = conj(DFT(conj(x))).
    void inverse (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
    {
        forward (inIm, inRe, outIm, outRe);
    }

private:
    struct Stage
    {
        int radix;              // 4, or 2 for the last stage when log2(P) is odd
        int length;             // length of the sub-transforms this stage splits
        int stride;             // number of interleaved sub-transforms
        std::size_t twiddles;   // offset of this stage's rows in the twiddle table
    };

    int size = 0;
    std::vector<Stage> stages;
    std::vector<float> twiddles;
    std::vector<float> workRe[2], workIm[2];
};
}
