#pragma once

// Building blocks shared by the Meter and the Meter Suite: the two-stage
// K-weighting filter of ITU-R BS.1770-4 at any rate, and the 4x true-peak
// estimate from a 16-sample history. Audio-thread code, no allocation.

#include "effects/core/DspHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace metering
{
/** One biquad stage in transposed direct form II, double precision. */
struct KStage
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
    void clear() noexcept { s1 = s2 = 0.0; }
};

/** The K-weighting of one channel: a high shelf, then a high pass. */
struct KWeighting
{
    KStage shelf, highPass;

    /** Coefficients for rate (any positive rate; design frequencies are kept
        below 0.45 x rate). */
    void design (double rate) noexcept
    {
        const auto c = dsp::kWeighting (rate);
        for (auto [stage, k] : { std::pair { &shelf, c[0] }, std::pair { &highPass, c[1] } })
        {
            stage->b0 = k.b0;
            stage->b1 = k.b1;
            stage->b2 = k.b2;
            stage->a1 = k.a1;
            stage->a2 = k.a2;
        }
    }

    double process (double x) noexcept { return highPass.process (shelf.process (x)); }
    void clear() noexcept
    {
        shelf.clear();
        highPass.clear();
    }
};

/** The six 16-tap interpolators at positions 6.25 .. 7.75 of the history
    (process-wide, built once, thread-safe by the language). */
const std::array<std::array<float, 16>, 6>& truePeakTaps() noexcept;

/** A channel's 16-sample history for the true-peak estimate. */
struct TruePeakHistory
{
    std::array<float, 16> h {};

    /** Shifts x in as the newest sample and returns the largest of |x|,
        |h[7]| and the six interpolated points. */
    float push (float x) noexcept
    {
        for (size_t i = 0; i + 1 < h.size(); ++i)
            h[i] = h[i + 1];
        h[15] = x;

        float candidate = std::max (std::abs (x), std::abs (h[7]));
        for (const auto& taps : truePeakTaps())
        {
            float dot = 0.0f;
            for (size_t i = 0; i < 16; ++i)
                dot += taps[i] * h[i];
            candidate = std::max (candidate, std::abs (dot));
        }
        return candidate;
    }
    void clear() noexcept { h.fill (0.0f); }
};

/** 10 log10 (meanSquare) - 0.691, or -100 when meanSquare is not above 1e-12. */
inline double loudnessOf (double meanSquare) noexcept
{
    return meanSquare > 1e-12 ? 10.0 * std::log10 (meanSquare) - 0.691 : -100.0;
}
} // namespace metering
