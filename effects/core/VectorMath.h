#pragma once

// Four-lane float vectors (the compiler's vector extensions, so any target
// gets them: SSE on x86, NEON on ARM, scalar code elsewhere) and the few
// functions the effects' vectorised loops need. Lane arithmetic is IEEE
// single precision, so a lane gives exactly what the scalar expression gives;
// fastLog10 and fastExp are approximations (stated below), for loops where a
// relative error near 1e-7 is inaudible and the library call per sample is not.
// Audio thread; nothing here allocates.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dsp
{
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int32_t __attribute__ ((vector_size (16)));

inline Float4 load4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store4 (float* p, Float4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

inline Int4 load4i (const int32_t* p) noexcept
{
    Int4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store4i (int32_t* p, Int4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

/** True when any lane of a comparison result is set (each lane is 0 or all ones). */
inline bool any4 (Int4 lanes) noexcept
{
#if defined(__SSE2__)
    return _mm_movemask_ps (_mm_castsi128_ps ((__m128i) lanes)) != 0; // one instruction for the four sign bits
#else
    return (lanes[0] | lanes[1] | lanes[2] | lanes[3]) != 0;
#endif
}

inline Float4 splat4 (float x) noexcept { return Float4 { x, x, x, x }; }

inline Int4 bitsOf (Float4 v) noexcept
{
    Int4 i;
    std::memcpy (&i, &v, sizeof (i));
    return i;
}

inline Float4 fromBits (Int4 i) noexcept
{
    Float4 v;
    std::memcpy (&v, &i, sizeof (v));
    return v;
}

/** |v| per lane (the sign bit cleared, as std::abs). */
inline Float4 abs4 (Float4 v) noexcept { return fromBits (bitsOf (v) & 0x7fffffff); }

/** Every non-finite sample of x[0..n) becomes 0 (finite ones keep their bits), four at a time. */
inline void zeroNonFinite (float* x, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Int4 bits = bitsOf (load4 (x + i));
        const Int4 finite = (bits & 0x7f800000) != 0x7f800000;
        store4 (x + i, fromBits (bits & finite));
    }
    for (; i < n; ++i)
        if (! std::isfinite (x[i]))
            x[i] = 0.0f;
}

/** The largest |x| of x[0..n), 0 at least; NaN samples are passed over (as
    std::max (p, NaN) keeps p). Four running maxima, each lane as the one-lane
    form, so the result is the same. */
inline float blockPeak (const float* x, int n) noexcept
{
    Float4 lanes {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Float4 v = abs4 (load4 (x + i));
        lanes = lanes < v ? v : lanes;
    }
    float p = 0.0f;
    for (int l = 0; l < 4; ++l)
        p = std::max (p, lanes[l]);
    for (; i < n; ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

/** sin per lane, evaluated in double and rounded once: within one unit in the
    last place of the library's sinf for finite |x| up to about 1e5 (the argument
    reduced by the nearest multiple of 2 pi, folded into [-pi/2, pi/2] by the
    sine's symmetries, then its degree-17 Taylor polynomial, good to 1e-13). For
    LFOs, where a library call per sample costs more than the rest of the voice. */
inline Float4 sin4 (Float4 x) noexcept
{
    using Double2 = double __attribute__ ((vector_size (16)));
    using Float2 = float __attribute__ ((vector_size (8)));
    constexpr double twoPi = 6.283185307179586, halfPi = 1.5707963267948966;
    constexpr double shifter = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to a whole number
    const auto half = [] (Double2 v)
    {
        const Double2 turns = (v * (1.0 / twoPi) + shifter) - shifter;
        Double2 y = v - turns * twoPi; // [-pi, pi]
        // Folded by sin (y) = sin (copysign (pi, y) - y) where |y| is above pi / 2: the same
        // subtractions as pi - y and -pi - y, with one comparison and one choice.
        using Long2 = int64_t __attribute__ ((vector_size (16)));
        Long2 bits;
        std::memcpy (&bits, &y, sizeof (bits));
        const Long2 signBit = bits & INT64_MIN, magnitudeBits = bits & INT64_MAX;
        Double2 magnitude, signedPi;
        std::memcpy (&magnitude, &magnitudeBits, sizeof (magnitude));
        constexpr int64_t piPattern = 0x400921FB54442D18; // the bits of pi, 3.141592653589793
        const Long2 piBits = signBit | piPattern;
        std::memcpy (&signedPi, &piBits, sizeof (signedPi));
        y = magnitude > halfPi ? signedPi - y : y;
        const Double2 y2 = y * y;
        Double2 s = y2 * (-1.0 / 355687428096000.0) + 1.0 / 1307674368000.0;
        s = s * y2 - 1.0 / 6227020800.0;
        s = s * y2 + 1.0 / 39916800.0;
        s = s * y2 - 1.0 / 362880.0;
        s = s * y2 + 1.0 / 5040.0;
        s = s * y2 - 1.0 / 120.0;
        s = s * y2 + 1.0 / 6.0;
        return __builtin_convertvector(y - y * y2 * s, Float2);
    };
    const Float2 low = half (Double2 { x[0], x[1] }), high = half (Double2 { x[2], x[3] });
    return Float4 { low[0], low[1], high[0], high[1] };
}

/** log10 per lane for finite positive normal values, within about 3e-7 relative
    (ln of the mantissa reduced to [sqrt(1/2), sqrt 2) by a degree-9 odd series
    of (m - 1)/(m + 1)). Infinity and NaN lanes give themselves. */
inline Float4 fastLog10 (Float4 x) noexcept
{
    const Int4 bits = bitsOf (x);
    Int4 exponent = ((bits >> 23) & 0xff) - 127;
    Float4 m = fromBits ((bits & 0x7fffff) | 0x3f800000); // [1, 2)
    const Int4 high = m > 1.41421356f;
    m = high ? m * 0.5f : m;
    exponent -= high; // high lanes are -1
    const Float4 s = (m - 1.0f) / (m + 1.0f);
    const Float4 s2 = s * s;
    const Float4 lnM = s * (2.0f + s2 * (0.666666667f + s2 * (0.4f + s2 * (0.285714286f + s2 * 0.222222222f))));
    const Float4 e = __builtin_convertvector(exponent, Float4);
    const Float4 ln = e * 0.693147181f + lnM;
    const Float4 result = ln * 0.434294482f;
    return x <= 3.40282347e38f ? result : x; // +inf and NaN pass through, as log10 gives them
}

/** exp per lane within about 2e-7 relative for inputs in [-87, 88] (clamped
    there: below it the true value is under 1.7e-38), as 2^k times a degree-7
    Taylor polynomial of the remainder. NaN lanes give NaN. */
inline Float4 fastExp (Float4 x) noexcept
{
    const Float4 y = x < -87.0f ? splat4 (-87.0f) : (x > 88.0f ? splat4 (88.0f) : (x == x ? x : Float4 {})); // NaN lanes work on 0
    constexpr float shifter = 12582912.0f; // 1.5 x 2^23: adding it rounds to a whole number
    const Float4 k = (y * 1.44269504f + shifter) - shifter;
    const Float4 r = (y - k * 0.693145752f) - k * 1.42860677e-6f;
    Float4 p = splat4 (1.0f / 5040.0f);
    p = p * r + 1.0f / 720.0f;
    p = p * r + 1.0f / 120.0f;
    p = p * r + 1.0f / 24.0f;
    p = p * r + 1.0f / 6.0f;
    p = p * r + 0.5f;
    p = p * r + 1.0f;
    p = p * r + 1.0f;
    const Int4 scale = (__builtin_convertvector(k, Int4) + 127) << 23;
    const Float4 result = p * fromBits (scale);
    return x == x ? result : x;
}
} // namespace dsp
