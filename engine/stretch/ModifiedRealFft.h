#pragma once

#include "SplitFft.h"

#include <complex>
#include <vector>

namespace lorvex
{
/** Real FFT whose bins lie at half-integer frequencies ("half-bin shifted").

    forward:  X[k] = sum over n < N of x[n] e^(-2 pi i (k + 0.5) n / N),   k < N / 2
    inverse:  y[n] = 2 Re( sum over k < N / 2 of X[k] e^(+2 pi i (k + 0.5) n / N) )

    There is no DC or Nyquist bin: all N / 2 values are ordinary complex numbers.
    Neither direction scales, so inverse(forward(x)) = N x. A circular shift of the
    input by N samples changes the sign of every bin.

    The N real samples are packed as N / 2 complex values, pre-rotated by half a bin,
    transformed by a SplitFft of N / 2 and untangled pairwise from both ends.
    All tables are built by setSize(); a transform allocates nothing. */
class ModifiedRealFft
{
public:
    /** N must be even and at least 2. Returns false (and leaves the transform empty) otherwise. */
    bool setSize (int size);
    int getSize() const noexcept { return size; }

    void forward (const float* time, std::complex<float>* spectrum) noexcept;
    void inverse (const std::complex<float>* spectrum, float* time) noexcept;

private:
    int size = 0, half = 0;
    SplitFft complexFft;
    std::vector<float> rotationRe, rotationIm;  // pre-rotation e^(-2 pi i m / N), m < N / 2
    std::vector<float> twiddleRe, twiddleIm;    // half-bin twiddle e^(-2 pi i (k + 0.5) / N - i pi / 2), k <= N / 4
    std::vector<float> workRe, workIm;
};
}
