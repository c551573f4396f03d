#pragma once

// Small DSP helpers several effect families share: level conversion, one-pole
// time constants and the loudness weighting filter. Pure inline arithmetic, safe on the audio thread.

#include "effects/core/Biquad.h"

#include <array>
#include <cmath>
#include <numbers>

namespace dsp
{
/** Gain of a level in dB, with every level at or below -100 dB (the bottom of
    the level controls) giving exact silence. */
inline float dbToGainOrZero (float db) noexcept
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

/** One-pole coefficient exp(-1 / (seconds x rate)) for a time constant; 0
    (no smoothing) when the product is not positive and finite. */
inline double onePoleCoefficient (double seconds, double rate) noexcept
{
    const double samples = seconds * rate;
    if (! (samples > 0.0) || ! std::isfinite (samples))
        return 0.0;
    return std::exp (-1.0 / samples);
}

/** The two stages of the loudness standard's K-weighting at any positive rate,
    evaluated from their analogue prototypes: [0] the high shelf, [1] the high
    pass (apply in that order). Design frequencies stay below 0.45 x rate. */
inline std::array<BiquadCoefficients, 2> kWeighting (double rate) noexcept
{
    std::array<BiquadCoefficients, 2> c;
    {
        const double f0 = clampDesignFrequency (1681.974450955533, rate);
        const double q = 0.7071752369554196, vh = 1.5848647011308556, vb = 1.2587209302325617;
        const double k = std::tan (std::numbers::pi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        c[0] = { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }
    {
        const double f0 = clampDesignFrequency (38.13547087602444, rate);
        const double q = 0.5003270373238773;
        const double k = std::tan (std::numbers::pi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        c[1] = { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }
    return c;
}
} // namespace dsp
