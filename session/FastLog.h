#pragma once

#include <bit>
#include <cstdint>

namespace lorvex
{
    // log(1 + x) for x >= 0, within a few units in the last place of std::log1p. It has
    // no branches and no library calls, so loops over whole spectra vectorise.
    inline float log1pNonNegative (float x) noexcept
    {
        using std::bit_cast;
        const float u = 1.0f + x;

        // log(u) = e ln 2 + log(m) with u = m 2^e and m in [sqrt(1/2), sqrt(2)).
        const auto bits = bit_cast<std::int32_t> (u);
        std::int32_t e = ((bits >> 23) & 0xff) - 127;
        std::int32_t mantissa = (bits & 0x007fffff) | 0x3f800000;
        const auto high = (std::int32_t) ((std::uint32_t) (0x3fb504f3 - mantissa) >> 31);   // m above sqrt(2)
        mantissa -= high << 23;
        e += high;

        // Polynomial for log(1 + f) on f in [sqrt(1/2) - 1, sqrt(2) - 1].
        const float f = bit_cast<float> (mantissa) - 1.0f;
        const float z = f * f;
        float p = 7.0376836292e-2f;
        p = p * f - 1.1514610310e-1f;
        p = p * f + 1.1676998740e-1f;
        p = p * f - 1.2420140846e-1f;
        p = p * f + 1.4249322787e-1f;
        p = p * f - 1.6668057665e-1f;
        p = p * f + 2.0000714765e-1f;
        p = p * f - 2.4999993993e-1f;
        p = p * f + 3.3333331174e-1f;
        const float fe = (float) e;
        const float logU = f + (p * f * z - 2.12194440e-4f * fe - 0.5f * z) + 0.693359375f * fe;

        // 1 + x was rounded: scaling by x / (u - 1) recovers the lost low bits; when u is
        // exactly 1 the answer is x itself. Both are computed and blended by a bit mask:
        // a branch around the division would keep the loop from vectorising.
        const std::int32_t exact = -(std::int32_t) (bits == 0x3f800000);
        const auto divisor = bit_cast<float> ((0x3f800000 & exact) | (bit_cast<std::int32_t> (u - 1.0f) & ~exact));
        const float corrected = logU * (x / divisor);
        return bit_cast<float> ((bit_cast<std::int32_t> (x) & exact) | (bit_cast<std::int32_t> (corrected) & ~exact));
    }
}
