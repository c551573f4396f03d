#pragma once

// Small helpers shared by the effects of this library (internal header).
// Pure inline arithmetic, safe on the audio thread.

#include "effects/core/DspHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace timefx
{
/** Nearest integer with halves rounded away from zero; non-finite gives 0. */
inline int roundHalfAway (double x) noexcept
{
    if (! std::isfinite (x))
        return 0;
    const double r = x < 0.0 ? std::ceil (x - 0.5) : std::floor (x + 0.5);
    return (int) std::clamp (r, -2.0e9, 2.0e9);
}

/** A choice parameter's index: rounded half away from zero and clamped to lo..hi. */
inline int choiceIndex (float value, int lo, int hi) noexcept
{
    return std::clamp (roundHalfAway ((double) value), lo, hi);
}

/** A parameter value that must be finite: non-finite gives fallback. */
inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

/** Equal-power dry/wet pair for a mix in percent (single precision): at 0 the dry signal
    passes exactly (cos 0 = 1, sin 0 = 0). */
struct EqualPowerMix
{
    float dry = 1.0f, wet = 0.0f;

    static EqualPowerMix fromPercent (float mixPercent) noexcept
    {
        const float m = std::clamp (finiteOr (mixPercent, 0.0f), 0.0f, 100.0f) * 0.01f * (std::numbers::pi_v<float> * 0.5f);
        return { std::cos (m), std::sin (m) };
    }

    /** Mixes n wet samples, each scaled by its own gain, into the dry ones in place. */
    void mixGained (float* l, float* r, const float* wetL, const float* wetR, const float* gains, int n) const noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            l[i] = l[i] * dry + wetL[i] * wet * gains[i];
            r[i] = r[i] * dry + wetR[i] * wet * gains[i];
        }
    }
};

/** floor(x) as an integer for |x| well inside the int32 range. Without SSE4.1 std::floor is a
    library call; delay-line read positions take this many times per sample. */
template <typename T>
inline int32_t floorToInt (T x) noexcept
{
    const auto i = (int32_t) x;
    return (T) i > x ? i - 1 : i;
}

/** Four-point Catmull-Rom cubic through y-1, y0, y1, y2 at fraction f of the y0..y1 span. */
inline float catmullRom (float ym1, float y0, float y1, float y2, float f) noexcept
{
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return ((c3 * f + c2) * f + c1) * f + y0;
}

/** Reads a power-of-two ring (mask = size - 1) at a fractional position with the cubic above;
    negative positions wrap through the mask, so any finite position stays in bounds. */
inline float readCubicMasked (const float* ring, uint32_t mask, double position) noexcept
{
    const int32_t fl = floorToInt (position);
    const auto f = (float) (position - (double) fl);
    const auto i0 = (uint32_t) fl & mask;
    return catmullRom (ring[(i0 - 1) & mask], ring[i0], ring[(i0 + 1) & mask], ring[(i0 + 2) & mask], f);
}

/** One-pole coefficient exp(-1 / (seconds x rate)); 0 for a non-positive time. */
inline double timeCoefficient (double seconds, double rate) noexcept
{
    return dsp::onePoleCoefficient (seconds, rate);
}

/** In-place 8-point Sylvester Hadamard transform by butterflies (no scaling):
    spans 1, 2 and 4, written out (the loop form was not unrolled and cost more
    than the additions). */
template <typename T>
inline void hadamard8 (T* v) noexcept
{
    const auto butterfly = [v] (int j, int span) noexcept
    {
        const T a = v[j], b = v[j + span];
        v[j] = a + b;
        v[j + span] = a - b;
    };
    butterfly (0, 1);
    butterfly (2, 1);
    butterfly (4, 1);
    butterfly (6, 1);
    butterfly (0, 2);
    butterfly (1, 2);
    butterfly (4, 2);
    butterfly (5, 2);
    butterfly (0, 4);
    butterfly (1, 4);
    butterfly (2, 4);
    butterfly (3, 4);
}

/** Wraps an index that is at most one length out of 0..length-1. */
inline int wrapOnce (int index, int length) noexcept
{
    if (index < 0)
        index += length;
    else if (index >= length)
        index -= length;
    return index;
}

/** Non-negative remainder of index modulo length (length > 0). */
inline int wrapIndex (int64_t index, int length) noexcept
{
    const int64_t r = index % length;
    return (int) (r < 0 ? r + length : r);
}
} // namespace timefx
