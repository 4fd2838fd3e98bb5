#include "RealFft.h"
#include <cmath>

namespace lorvex
{
RealFft::RealFft (int order)
    : size (1 << order),
      half (order - 1),
      packed ((size_t) size / 2),
      transformed ((size_t) size / 2),
      twiddles ((size_t) size / 2 + 1)
{
    for (int k = 0; k <= size / 2; ++k)
    {
        const double angle = -juce::MathConstants<double>::twoPi * k / size;
        twiddles[(size_t) k] = { (float) std::cos (angle), (float) std::sin (angle) };
    }
}

void RealFft::forward (const float* frame, std::complex<float>* bins)
{
    const int m = size / 2;
    for (int n = 0; n < m; ++n)
        packed[(size_t) n] = { frame[2 * n], frame[2 * n + 1] };

    half.perform (packed.data(), transformed.data(), false);

    // With Z the half-size transform (Z[m] = Z[0]): the even samples' spectrum is
    // (Z[k] + conj Z[m-k]) / 2, the odd samples' is (Z[k] - conj Z[m-k]) / 2i, and
    // X[k] = even + e^(-2 pi i k / N) odd.
    const auto* z = transformed.data();
    const auto* w = twiddles.data();
    for (int k = 1; k < m; ++k)
    {
        const float aRe = z[k].real(), aIm = z[k].imag();
        const float bRe = z[m - k].real(), bIm = z[m - k].imag();
        const float evenRe = 0.5f * (aRe + bRe), evenIm = 0.5f * (aIm - bIm);
        const float oddRe = 0.5f * (aIm + bIm), oddIm = -0.5f * (aRe - bRe);
        // Written out: std::complex multiplication goes through a NaN-safe library call.
        bins[k] = { evenRe + w[k].real() * oddRe - w[k].imag() * oddIm,
                    evenIm + w[k].real() * oddIm + w[k].imag() * oddRe };
    }
    // Bins 0 and N/2 are real: the sum and the difference of the even and odd parts.
    bins[0] = { z[0].real() + z[0].imag(), 0.0f };
    bins[m] = { z[0].real() - z[0].imag(), 0.0f };
}
}
