#pragma once

// Double-precision biquad (transposed direct form II) and the RBJ cookbook
// designs the built-in effects share. Every design keeps its frequency below
// Nyquist: legal settings such as a 20 kHz low-pass at a 32 kHz device rate
// would otherwise give an unstable or meaningless filter.
//
// Designs run wherever coefficients are recomputed (audio thread, on a
// parameter change); nothing here allocates.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <type_traits>

namespace dsp
{
/** Highest design frequency used for any filter: 0.45 x sampleRate. */
inline double maxDesignFrequency (double sampleRate) noexcept
{
    return 0.45 * sampleRate;
}

/** Keeps a design frequency in (1 Hz .. 0.45 x rate); non-finite gives 1 kHz clamped. */
inline double clampDesignFrequency (double frequencyHz, double sampleRate) noexcept
{
    if (! std::isfinite (frequencyHz))
        frequencyHz = 1000.0;
    return std::clamp (frequencyHz, 1.0, maxDesignFrequency (sampleRate));
}

struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0; // normalised, a0 = 1

    static BiquadCoefficients identity() noexcept { return {}; }

    /** Magnitude of the response at frequencyHz (for tests and displays). */
    double magnitudeAt (double frequencyHz, double sampleRate) const noexcept
    {
        const double w = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
        const double c1 = std::cos (w), s1 = std::sin (w), c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);
        const double nr = b0 + b1 * c1 + b2 * c2, ni = -(b1 * s1 + b2 * s2);
        const double dr = 1.0 + a1 * c1 + a2 * c2, di = -(a1 * s1 + a2 * s2);
        return std::sqrt ((nr * nr + ni * ni) / (dr * dr + di * di));
    }
};

/** RBJ cookbook designs. Frequencies are clamped with clampDesignFrequency; q must be > 0. */
namespace rbj
{
namespace detail
{
struct Prewarp
{
    double cosW, alpha;
};

inline Prewarp prewarp (double frequencyHz, double sampleRate, double q) noexcept
{
    const double f = clampDesignFrequency (frequencyHz, sampleRate);
    const double w = 2.0 * std::numbers::pi * f / sampleRate;
    const double safeQ = std::isfinite (q) && q > 1.0e-4 ? q : 0.7071067811865476;
    return { std::cos (w), std::sin (w) / (2.0 * safeQ) };
}

inline BiquadCoefficients normalise (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}
} // namespace detail

inline BiquadCoefficients lowPass (double f, double fs, double q = 0.7071067811865476) noexcept
{
    auto [c, a] = detail::prewarp (f, fs, q);
    return detail::normalise ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}

inline BiquadCoefficients highPass (double f, double fs, double q = 0.7071067811865476) noexcept
{
    auto [c, a] = detail::prewarp (f, fs, q);
    return detail::normalise ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}

/** Band-pass with 0 dB peak gain. */
inline BiquadCoefficients bandPass (double f, double fs, double q) noexcept
{
    auto [c, a] = detail::prewarp (f, fs, q);
    return detail::normalise (a, 0, -a, 1 + a, -2 * c, 1 - a);
}

inline BiquadCoefficients notch (double f, double fs, double q) noexcept
{
    auto [c, a] = detail::prewarp (f, fs, q);
    return detail::normalise (1, -2 * c, 1, 1 + a, -2 * c, 1 - a);
}

inline BiquadCoefficients allPass (double f, double fs, double q) noexcept
{
    auto [c, a] = detail::prewarp (f, fs, q);
    return detail::normalise (1 - a, -2 * c, 1 + a, 1 + a, -2 * c, 1 - a);
}

inline BiquadCoefficients peaking (double f, double fs, double q, double gainDb) noexcept
{
    auto [c, a] = detail::prewarp (f, fs, q);
    const double A = std::pow (10.0, gainDb / 40.0);
    return detail::normalise (1 + a * A, -2 * c, 1 - a * A, 1 + a / A, -2 * c, 1 - a / A);
}

/** Shelves take Q (use shelfSlopeToQ for the cookbook's slope S). */
inline BiquadCoefficients lowShelf (double f, double fs, double q, double gainDb) noexcept
{
    auto [c, a] = detail::prewarp (f, fs, q);
    const double A = std::pow (10.0, gainDb / 40.0), r = 2 * std::sqrt (A) * a;
    return detail::normalise (A * ((A + 1) - (A - 1) * c + r), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - r),
                              (A + 1) + (A - 1) * c + r, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - r);
}

inline BiquadCoefficients highShelf (double f, double fs, double q, double gainDb) noexcept
{
    auto [c, a] = detail::prewarp (f, fs, q);
    const double A = std::pow (10.0, gainDb / 40.0), r = 2 * std::sqrt (A) * a;
    return detail::normalise (A * ((A + 1) + (A - 1) * c + r), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - r),
                              (A + 1) - (A - 1) * c + r, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - r);
}

/** The cookbook's shelf slope S (1 = steepest monotonic) as the Q the shelves take. */
inline double shelfSlopeToQ (double gainDb, double slope) noexcept
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double s = std::max (1.0e-4, slope);
    const double inv = (A + 1.0 / A) * (1.0 / s - 1.0) + 2.0;
    return 1.0 / std::sqrt (std::max (1.0e-9, inv));
}
} // namespace rbj

/** Q of stage k (0-based) of an order-N Butterworth built from N/2 biquads. */
inline double butterworthQ (int order, int stage) noexcept
{
    const double theta = std::numbers::pi * (2.0 * stage + 1.0) / (2.0 * order);
    return 1.0 / (2.0 * std::sin (theta));
}

/** One biquad's state in double precision (transposed direct form II). */
class Biquad
{
public:
    void setCoefficients (const BiquadCoefficients& c) noexcept { k = c; }
    const BiquadCoefficients& coefficients() const noexcept { return k; }
    void reset() noexcept { z1 = z2 = 0.0; }

    double processSample (double x) noexcept
    {
        const double y = k.b0 * x + z1;
        z1 = k.b1 * x - k.a1 * y + z2;
        z2 = k.b2 * x - k.a2 * y;
        return y;
    }

    void process (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            samples[i] = (float) processSample (samples[i]);
    }

    /** Two filters (one per channel, each with its own coefficients and state) over
        their channels' runs in the two lanes of one vector: each lane exactly as
        processSample (float samples widened on the way in and rounded on the way
        out, as process does), so the results are those of running each filter
        over its own channel. */
    template <typename Sample>
    static void processPair (Biquad& first, Biquad& second, Sample* a, Sample* b, int n) noexcept
    {
        using Double2 = double __attribute__ ((vector_size (16)));
        const Double2 b0 { first.k.b0, second.k.b0 }, b1 { first.k.b1, second.k.b1 }, b2 { first.k.b2, second.k.b2 };
        const Double2 a1 { first.k.a1, second.k.a1 }, a2 { first.k.a2, second.k.a2 };
        Double2 s1 { first.z1, second.z1 }, s2 { first.z2, second.z2 };
        for (int i = 0; i < n; ++i)
        {
            const Double2 x { (double) a[i], (double) b[i] };
            const Double2 y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            if constexpr (std::is_same_v<Sample, float>)
            {
                using Float2 = float __attribute__ ((vector_size (8)));
                const Float2 out = __builtin_convertvector(y, Float2);
                a[i] = out[0];
                b[i] = out[1];
            }
            else
            {
                a[i] = y[0];
                b[i] = y[1];
            }
        }
        first.z1 = s1[0];
        second.z1 = s1[1];
        first.z2 = s2[0];
        second.z2 = s2[1];
    }

    /** processPair with a two-lane step just before and just after the filters on every
        sample (each takes and returns both channels' floats), so stages around the
        filters run in the same pass: each lane's arithmetic is that of running the
        stages one after another over the run. */
    template <typename Before, typename After>
    static void processPairBetween (Biquad& first, Biquad& second, float* a, float* b, int n, Before&& before, After&& after) noexcept
    {
        using Double2 = double __attribute__ ((vector_size (16)));
        using Float2 = float __attribute__ ((vector_size (8)));
        const Double2 b0 { first.k.b0, second.k.b0 }, b1 { first.k.b1, second.k.b1 }, b2 { first.k.b2, second.k.b2 };
        const Double2 a1 { first.k.a1, second.k.a1 }, a2 { first.k.a2, second.k.a2 };
        Double2 s1 { first.z1, second.z1 }, s2 { first.z2, second.z2 };
        for (int i = 0; i < n; ++i)
        {
            const Double2 x = __builtin_convertvector(before (Float2 { a[i], b[i] }), Double2);
            const Double2 y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            const Float2 out = after (__builtin_convertvector(y, Float2));
            a[i] = out[0];
            b[i] = out[1];
        }
        first.z1 = s1[0];
        second.z1 = s1[1];
        first.z2 = s2[0];
        second.z2 = s2[1];
    }

    /** Two channels' chains of Stages filters each over their runs, in place, in the
        two lanes of one vector: every filter's output rounded to float before the next
        takes it, so the results are those of running each channel's filters one after
        another with process. The states stay in registers across the run. */
    template <size_t Stages>
    static void processChainPair (const std::array<Biquad*, Stages>& first, const std::array<Biquad*, Stages>& second, float* a, float* b,
                                  int n) noexcept
    {
        using Double2 = double __attribute__ ((vector_size (16)));
        using Float2 = float __attribute__ ((vector_size (8)));
        Double2 b0[Stages], b1[Stages], b2[Stages], a1[Stages], a2[Stages], s1[Stages], s2[Stages];
        for (size_t k = 0; k < Stages; ++k)
        {
            const auto &f = first[k]->k, &g = second[k]->k;
            b0[k] = Double2 { f.b0, g.b0 };
            b1[k] = Double2 { f.b1, g.b1 };
            b2[k] = Double2 { f.b2, g.b2 };
            a1[k] = Double2 { f.a1, g.a1 };
            a2[k] = Double2 { f.a2, g.a2 };
            s1[k] = Double2 { first[k]->z1, second[k]->z1 };
            s2[k] = Double2 { first[k]->z2, second[k]->z2 };
        }
        for (int i = 0; i < n; ++i)
        {
            Float2 v { a[i], b[i] };
            for (size_t k = 0; k < Stages; ++k)
            {
                const Double2 x = __builtin_convertvector(v, Double2);
                const Double2 y = b0[k] * x + s1[k];
                s1[k] = b1[k] * x - a1[k] * y + s2[k];
                s2[k] = b2[k] * x - a2[k] * y;
                v = __builtin_convertvector(y, Float2);
            }
            a[i] = v[0];
            b[i] = v[1];
        }
        for (size_t k = 0; k < Stages; ++k)
        {
            first[k]->z1 = s1[k][0];
            second[k]->z1 = s1[k][1];
            first[k]->z2 = s2[k][0];
            second[k]->z2 = s2[k][1];
        }
    }

private:
    BiquadCoefficients k;
    double z1 = 0.0, z2 = 0.0;
};
} // namespace dsp
