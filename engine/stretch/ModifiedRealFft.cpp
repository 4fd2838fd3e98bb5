#include "ModifiedRealFft.h"

#include <cmath>
#include <numbers>

namespace lorvex
{
bool ModifiedRealFft::setSize (int newSize)
{
    size = half = 0;
    if (newSize < 2 || (newSize & 1) != 0)
        return false;
    const int m = newSize / 2;
    if (! complexFft.setSize (m))
        return false;

    rotationRe.resize ((size_t) m);
    rotationIm.resize ((size_t) m);
    for (int i = 0; i < m; ++i)
    {
        const double angle = -2.0 * std::numbers::pi * i / newSize;
        rotationRe[(size_t) i] = (float) std::cos (angle);
        rotationIm[(size_t) i] = (float) std::sin (angle);
    }
    twiddleRe.resize ((size_t) (newSize / 4 + 1));
    twiddleIm.resize ((size_t) (newSize / 4 + 1));
    for (int k = 0; k <= newSize / 4; ++k)
    {
        const double angle = -2.0 * std::numbers::pi * (k + 0.5) / newSize - 0.5 * std::numbers::pi;
        twiddleRe[(size_t) k] = (float) std::cos (angle);
        twiddleIm[(size_t) k] = (float) std::sin (angle);
    }
    workRe.assign ((size_t) m, 0.0f);
    workIm.assign ((size_t) m, 0.0f);
    size = newSize;
    half = m;
    return true;
}

namespace
{
    // z[m] = (x[2m] + i x[2m + 1]) r[m]
    inline void packAndRotate (const float* __restrict time, const float* __restrict rr, const float* __restrict ri,
                               float* __restrict zr, float* __restrict zi, size_t m) noexcept
    {
        for (size_t i = 0; i < m; ++i)
        {
            const float a = time[2 * i], b = time[2 * i + 1];
            zr[i] = a * rr[i] - b * ri[i];
            zi[i] = a * ri[i] + b * rr[i];
        }
    }

    // x[2m] + i x[2m + 1] = z[m] conj(r[m])
    inline void rotateAndUnpack (const float* __restrict zr, const float* __restrict zi, const float* __restrict rr,
                                 const float* __restrict ri, float* __restrict time, size_t m) noexcept
    {
        for (size_t i = 0; i < m; ++i)
        {
            time[2 * i] = zr[i] * rr[i] + zi[i] * ri[i];
            time[2 * i + 1] = zi[i] * rr[i] - zr[i] * ri[i];
        }
    }
}

// Packing z[m] = (x[2m] + i x[2m+1]) e^(-2 pi i m / N) and taking the M-point DFT Z
// gives Z[k] = A[k] + i B[k], where A and B are the half-bin spectra of the even and
// odd samples; each of them satisfies A[k] = conj A[M-1-k], which separates them:
// A = (Z[k] + conj Z[M-1-k]) / 2, i B = (Z[k] - conj Z[M-1-k]) / 2, and
// X[k] = A[k] + e^(-2 pi i (k + 0.5) / N) B[k].
void ModifiedRealFft::forward (const float* time, std::complex<float>* spectrum) noexcept
{
    if (size == 0)
        return;
    const int m = half;
    float* zr = workRe.data();
    float* zi = workIm.data();
    packAndRotate (time, rotationRe.data(), rotationIm.data(), zr, zi, (size_t) m);
    complexFft.forward (zr, zi, zr, zi);

    for (int k = 0; k <= (m - 1) / 2; ++k)
    {
        const int mirror = m - 1 - k;
        const float hr = twiddleRe[(size_t) k], hi = twiddleIm[(size_t) k];
        // even = (Z[k] + conj Z[mirror]) / 2, d = (Z[k] - conj Z[mirror]) / 2, odd = h d
        const float er = 0.5f * (zr[k] + zr[mirror]), ei = 0.5f * (zi[k] - zi[mirror]);
        const float dr = 0.5f * (zr[k] - zr[mirror]), di = 0.5f * (zi[k] + zi[mirror]);
        const float orr = hr * dr - hi * di, oi = hr * di + hi * dr;
        spectrum[k] = { er + orr, ei + oi };
        if (mirror != k)
            spectrum[mirror] = { er - orr, oi - ei }; // conj (even - odd)
    }
}

// The same steps backwards, with conjugated twiddles and no halving; the unscaled
// inverse DFT of size M then carries the factor 2 M = N.
void ModifiedRealFft::inverse (const std::complex<float>* spectrum, float* time) noexcept
{
    if (size == 0)
        return;
    const int m = half;
    float* zr = workRe.data();
    float* zi = workIm.data();
    for (int k = 0; k <= (m - 1) / 2; ++k)
    {
        const int mirror = m - 1 - k;
        const float hr = twiddleRe[(size_t) k], hi = -twiddleIm[(size_t) k];
        const auto xk = spectrum[k];
        const auto xm = spectrum[mirror];
        // even = X[k] + conj X[mirror], d = X[k] - conj X[mirror], odd = conj(h) d
        const float er = xk.real() + xm.real(), ei = xk.imag() - xm.imag();
        const float dr = xk.real() - xm.real(), di = xk.imag() + xm.imag();
        const float orr = hr * dr - hi * di, oi = hr * di + hi * dr;
        zr[k] = er + orr;
        zi[k] = ei + oi;
        if (mirror != k)
        {
            zr[mirror] = er - orr; // conj (even - odd)
            zi[mirror] = oi - ei;
        }
    }
    complexFft.inverse (zr, zi, zr, zi);
    rotateAndUnpack (zr, zi, rotationRe.data(), rotationIm.data(), time, (size_t) m);
}
}
