#pragma once

#include <complex>

namespace lorvex::complexmath
{
// Plain complex arithmetic for the hot loops: std::complex's operator* checks for
// NaN results and calls into the runtime on that path, which keeps loops from
// vectorising. These spell out the four products.
using Complex = std::complex<float>;

inline Complex mul (Complex a, Complex b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// a x conj(b)
inline Complex mulConj (Complex a, Complex b) noexcept
{
    return { a.real() * b.real() + a.imag() * b.imag(), a.imag() * b.real() - a.real() * b.imag() };
}

inline float norm (Complex a) noexcept
{
    return a.real() * a.real() + a.imag() * a.imag();
}
}
