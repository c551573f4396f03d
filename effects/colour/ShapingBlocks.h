#pragma once

// Signal blocks shared by the drive and colour effects: the antiderivative
// anti-aliased (ADAA) tanh and hard clip, the 0.995 DC blocker and the
// one-pole tone low-pass. All state is double precision; callers hand values
// between blocks as floats. Audio thread; nothing here allocates.

#include "effects/core/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace colour
{
/** First-order ADAA tanh: the difference quotient of ln cosh over the step
    from the previous input, tanh of the mean where the step is too small. */
struct AdaaTanh
{
    double previousInput = 0.0;
    double previousAntiderivative = 0.0;

    /** ln cosh x in a form that never overflows: log (1 + exp (-2|x|)) + |x| - ln 2.
        The library's log of 1 + e (much cheaper than its log1p) rounds 1 + e first,
        which costs at most one unit of 1.0 in the last place, 2e-16 absolute: the
        size of the error the sum already has. */
    static double antiderivative (double x) noexcept
    {
        const double a = std::abs (x);
        return std::log (1.0 + std::exp (-2.0 * a)) + a - std::numbers::ln2;
    }

    double process (double x) noexcept
    {
        const double f = antiderivative (x);
        const double dx = x - previousInput;
        const double y = std::abs (dx) < 1.0e-6 ? std::tanh (0.5 * (x + previousInput))
                                                : (f - previousAntiderivative) / dx;
        previousInput = x;
        previousAntiderivative = f;
        return y;
    }

    /** process over a run: x[i] becomes the output for input x[i], within about 1e-6
        of process's relative to the output's size (single precision, four samples at
        a time; see quotientLanes). */
    void processRun (double* x, int n) noexcept;
    /** The same for inputs already rounded to float (processRun rounds them first). */
    void processRun (float* x, int n) noexcept;

    /** y[i] = the ADAA tanh between inputs w[i] and w[i + 1] for i < n (w has n + 4
        readable values), in float lanes without cancellation: for a step d below 0.5,
        (ln cosh (x0 + d) - ln cosh x0) / d = log1p (cosh d - 1 + tanh (x0) sinh d) / d,
        cosh d - 1 and sinh d by their series; for larger steps the difference of
        |x| + log1p (exp (-2 |x|)) (the ln 2 cancels); below 1e-6, tanh of the mean. */
    static void quotientLanes (const float* w, float* y, int n) noexcept;

    void reset() noexcept { previousInput = previousAntiderivative = 0.0; }
};

/** First-order ADAA of the clip to -1..1. */
struct AdaaHardClip
{
    double previousInput = 0.0;
    double previousAntiderivative = 0.0;

    static double antiderivative (double x) noexcept
    {
        const double a = std::abs (x);
        return a <= 1.0 ? 0.5 * x * x : a - 0.5;
    }

    double process (double x) noexcept
    {
        const double f = antiderivative (x);
        const double dx = x - previousInput;
        const double y = std::abs (dx) < 1.0e-6 ? std::clamp (0.5 * (x + previousInput), -1.0, 1.0)
                                                : (f - previousAntiderivative) / dx;
        previousInput = x;
        previousAntiderivative = f;
        return y;
    }

    void reset() noexcept { previousInput = previousAntiderivative = 0.0; }
};

/** y = 0.995 y + (x - previous x): removes DC with a corner of about
    0.0008 x the running rate. */
struct DcBlocker
{
    double previousInput = 0.0;
    double previousOutput = 0.0;

    double process (double x) noexcept
    {
        previousOutput = 0.995 * previousOutput + (x - previousInput);
        previousInput = x;
        return previousOutput;
    }

    void reset() noexcept { previousInput = previousOutput = 0.0; }
};

/** One-pole low-pass y += (x - y) g. The coefficient is kept beside the
    state so a channel record holds both, as the effects store them. */
struct ToneLowPass
{
    double coefficient = 0.0;
    double state = 0.0;

    /** g = 1 - exp(-2 pi fc / rate), fc clamped to 5 Hz .. 0.45 x rate
        (a non-finite cutoff counts as the top of that range). */
    static double coefficientFor (double cutoffHz, double rate) noexcept
    {
        const double top = 0.45 * rate;
        const double fc = std::isfinite (cutoffHz) ? std::clamp (cutoffHz, 5.0, std::max (5.0, top)) : top;
        return 1.0 - std::exp (-2.0 * std::numbers::pi * fc / rate);
    }

    /** The input is rounded to float before it enters, as the stages hand floats on. */
    double process (float x) noexcept
    {
        state += ((double) x - state) * coefficient;
        return state;
    }

    void reset() noexcept { state = 0.0; }
};

/** The DC blocker and then the one-pole low-pass of two channels over their runs, in
    place, in the two lanes of one vector: each lane dc.process then tone.process with
    the rounding to float after each, as a channel's own loop forms them. */
inline void dcThenTonePair (DcBlocker& dc0, DcBlocker& dc1, ToneLowPass& tone0, ToneLowPass& tone1, float* v0, float* v1, int n) noexcept
{
    using Double2 = double __attribute__ ((vector_size (16)));
    using Float2 = float __attribute__ ((vector_size (8)));
    Double2 input { dc0.previousInput, dc1.previousInput }, output { dc0.previousOutput, dc1.previousOutput };
    Double2 state { tone0.state, tone1.state };
    const Double2 coefficient { tone0.coefficient, tone1.coefficient };
    for (int i = 0; i < n; ++i)
    {
        const Double2 x { (double) v0[i], (double) v1[i] };
        output = 0.995 * output + (x - input);
        input = x;
        const Float2 dcOut = __builtin_convertvector(output, Float2);
        state += (__builtin_convertvector(dcOut, Double2) - state) * coefficient;
        const Float2 toned = __builtin_convertvector(state, Float2);
        v0[i] = toned[0];
        v1[i] = toned[1];
    }
    dc0.previousInput = input[0];
    dc1.previousInput = input[1];
    dc0.previousOutput = output[0];
    dc1.previousOutput = output[1];
    tone0.state = state[0];
    tone1.state = state[1];
}

/** The DC blocker of two channels over their runs, in place, in two lanes: each lane
    (float) dc.process (v), as a channel's own loop forms it. */
inline void dcPair (DcBlocker& dc0, DcBlocker& dc1, float* v0, float* v1, int n) noexcept
{
    using Double2 = double __attribute__ ((vector_size (16)));
    using Float2 = float __attribute__ ((vector_size (8)));
    Double2 input { dc0.previousInput, dc1.previousInput }, output { dc0.previousOutput, dc1.previousOutput };
    for (int i = 0; i < n; ++i)
    {
        const Double2 x { (double) v0[i], (double) v1[i] };
        output = 0.995 * output + (x - input);
        input = x;
        const Float2 out = __builtin_convertvector(output, Float2);
        v0[i] = out[0];
        v1[i] = out[1];
    }
    dc0.previousInput = input[0];
    dc1.previousInput = input[1];
    dc0.previousOutput = output[0];
    dc1.previousOutput = output[1];
}

/** The one-pole low-pass of two channels over their runs, in place, in two lanes: each
    lane (float) tone.process (v), as a channel's own loop forms it. */
inline void tonePair (ToneLowPass& tone0, ToneLowPass& tone1, float* v0, float* v1, int n) noexcept
{
    using Double2 = double __attribute__ ((vector_size (16)));
    using Float2 = float __attribute__ ((vector_size (8)));
    Double2 state { tone0.state, tone1.state };
    const Double2 coefficient { tone0.coefficient, tone1.coefficient };
    for (int i = 0; i < n; ++i)
    {
        const Double2 x { (double) v0[i], (double) v1[i] };
        state += (x - state) * coefficient;
        const Float2 out = __builtin_convertvector(state, Float2);
        v0[i] = out[0];
        v1[i] = out[1];
    }
    tone0.state = state[0];
    tone1.state = state[1];
}

/** tanh for floats as a rational function (odd degree 13 over even degree 6,
    the input clamped to +-7.90531 where it reaches 1 in float): within 4e-7
    of tanh everywhere, no library call and no branch, so loops over it
    vectorise. NaN stays NaN. */
inline float fastTanh (float x) noexcept
{
    constexpr float limit = 7.90531110763549805f;
    const float c = x > limit ? limit : (x < -limit ? -limit : x);
    const float c2 = c * c;
    float p = -2.76076847742355e-16f;
    p = p * c2 + 2.00018790482477e-13f;
    p = p * c2 + -8.60467152213735e-11f;
    p = p * c2 + 5.12229709037114e-08f;
    p = p * c2 + 1.48572235717979e-05f;
    p = p * c2 + 6.37261928875436e-04f;
    p = p * c2 + 4.89352455891786e-03f;
    float q = 1.19825839466702e-06f;
    q = q * c2 + 1.18534705686654e-04f;
    q = q * c2 + 2.26843463243900e-03f;
    q = q * c2 + 4.89352518554385e-03f;
    return c * p / q;
}

/** atan for floats without a library call: the argument reduced to |t| <= tan (pi / 8)
    (atan x = pi / 2 + atan (-1 / x) above tan (3 pi / 8), pi / 4 + atan ((x - 1) / (x + 1))
    between), then a degree-9 odd polynomial; within 2e-7 of atan everywhere, odd,
    and NaN stays NaN. */
inline float fastAtan (float x) noexcept
{
    const float a = std::abs (x);
    float t = a, base = 0.0f;
    if (a > 2.41421356f)
    {
        t = -1.0f / a;
        base = 1.57079633f;
    }
    else if (a > 0.414213562f)
    {
        t = (a - 1.0f) / (a + 1.0f);
        base = 0.785398163f;
    }
    const float z = t * t;
    const float p = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * t + t;
    return std::copysign (base + p, x);
}

/** fastAtan on four lanes: every lane does exactly fastAtan's float operations
    (both reductions are worked out and the lane's own chosen), so the result is
    fastAtan's to the bit. */
inline dsp::Float4 fastAtan4 (dsp::Float4 x) noexcept
{
    const dsp::Float4 a = dsp::abs4 (x);
    const auto outer = a > 2.41421356f, middle = a > 0.414213562f;
    const dsp::Float4 t = outer ? -1.0f / a : (middle ? (a - 1.0f) / (a + 1.0f) : a);
    const dsp::Float4 base = outer ? dsp::splat4 (1.57079633f) : (middle ? dsp::splat4 (0.785398163f) : dsp::Float4 {});
    const dsp::Float4 z = t * t;
    const dsp::Float4 p = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * t + t;
    return dsp::fromBits ((dsp::bitsOf (base + p) & 0x7fffffff) | (dsp::bitsOf (x) & (int32_t) 0x80000000));
}

/** fastTanh on four lanes: every lane does exactly fastTanh's float operations. */
inline dsp::Float4 fastTanh4 (dsp::Float4 x) noexcept
{
    constexpr float limit = 7.90531110763549805f;
    // Two choices in turn (the same clamp, NaN kept): each one instruction on SSE.
    dsp::Float4 c = x < -limit ? dsp::splat4 (-limit) : x;
    c = c > limit ? dsp::splat4 (limit) : c;
    const dsp::Float4 c2 = c * c;
    dsp::Float4 p = dsp::splat4 (-2.76076847742355e-16f);
    p = p * c2 + 2.00018790482477e-13f;
    p = p * c2 + -8.60467152213735e-11f;
    p = p * c2 + 5.12229709037114e-08f;
    p = p * c2 + 1.48572235717979e-05f;
    p = p * c2 + 6.37261928875436e-04f;
    p = p * c2 + 4.89352455891786e-03f;
    dsp::Float4 q = dsp::splat4 (1.19825839466702e-06f);
    q = q * c2 + 1.18534705686654e-04f;
    q = q * c2 + 2.26843463243900e-03f;
    q = q * c2 + 4.89352518554385e-03f;
    return c * p / q;
}

inline float dbToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

/** log1p (u) per lane for u in [-0.4, 1] as 2 atanh (u / (2 + u)) by its series to
    the 15th power (under 1e-9 relative there). */
inline dsp::Float4 log1pSmall4 (dsp::Float4 u) noexcept
{
    const dsp::Float4 w = u / (2.0f + u);
    const dsp::Float4 w2 = w * w;
    dsp::Float4 s = w2 * (1.0f / 15.0f) + 1.0f / 13.0f;
    s = s * w2 + 1.0f / 11.0f;
    s = s * w2 + 1.0f / 9.0f;
    s = s * w2 + 1.0f / 7.0f;
    s = s * w2 + 1.0f / 5.0f;
    s = s * w2 + 1.0f / 3.0f;
    s = s * w2 + 1.0f;
    return 2.0f * w * s;
}

inline void AdaaTanh::quotientLanes (const float* w, float* y, int n) noexcept
{
    using dsp::Float4;
    for (int i = 0; i < n; i += 4)
    {
        const Float4 x0 = dsp::load4 (w + i), x1 = dsp::load4 (w + i + 1);
        const Float4 d = x1 - x0;
        const Float4 size = dsp::abs4 (d);
        const dsp::Int4 small = size < 0.5f;

        // Steps below 0.5 (most of them at the oversampled rate).
        const Float4 d2 = d * d;
        Float4 sinhD = d2 * (1.0f / 362880.0f) + 1.0f / 5040.0f;
        sinhD = sinhD * d2 + 1.0f / 120.0f;
        sinhD = sinhD * d2 + 1.0f / 6.0f;
        sinhD = d + d * d2 * sinhD;
        Float4 coshDm1 = d2 * (1.0f / 3628800.0f) + 1.0f / 40320.0f;
        coshDm1 = coshDm1 * d2 + 1.0f / 720.0f;
        coshDm1 = coshDm1 * d2 + 1.0f / 24.0f;
        coshDm1 = coshDm1 * d2 + 0.5f;
        coshDm1 *= d2;
        Float4 q = log1pSmall4 (coshDm1 + fastTanh4 (x0) * sinhD) / d;

        if (dsp::any4 (~small)) // larger steps, and NaN
        {
            const Float4 a0 = dsp::abs4 (x0), a1 = dsp::abs4 (x1);
            const Float4 l0 = log1pSmall4 (dsp::fastExp (-2.0f * a0)), l1 = log1pSmall4 (dsp::fastExp (-2.0f * a1));
            q = small ? q : ((a1 - a0) + (l1 - l0)) / d;
        }
        const dsp::Int4 tiny = size < 1.0e-6f;
        if (dsp::any4 (tiny))
            q = tiny ? fastTanh4 (0.5f * (x0 + x1)) : q;
        dsp::store4 (y + i, q);
    }
}

inline void AdaaTanh::processRun (float* x, int n) noexcept
{
    constexpr int piece = 64;
    alignas (16) float w[piece + 4], y[piece];
    for (int start = 0; start < n; start += piece)
    {
        const int m = std::min (piece, n - start);
        float* u = x + start;
        w[0] = (float) previousInput;
        std::copy_n (u, m, w + 1);
        for (int i = m + 1; i < piece + 4; ++i)
            w[i] = w[m]; // the last group's spare lanes
        quotientLanes (w, y, m);
        std::copy_n (y, m, u);
        previousInput = w[m];
    }
    previousAntiderivative = antiderivative (previousInput); // for process after a run
}

inline void AdaaTanh::processRun (double* x, int n) noexcept
{
    constexpr int piece = 64;
    alignas (16) float w[piece + 4], y[piece];
    for (int start = 0; start < n; start += piece)
    {
        const int m = std::min (piece, n - start);
        double* u = x + start;
        w[0] = (float) previousInput;
        for (int i = 0; i < m; ++i)
            w[i + 1] = (float) u[i];
        for (int i = m + 1; i < piece + 4; ++i)
            w[i] = w[m]; // the last group's spare lanes
        quotientLanes (w, y, m);
        for (int i = 0; i < m; ++i)
            u[i] = y[i];
        previousInput = w[m];
    }
    previousAntiderivative = antiderivative (previousInput); // for process after a run
}

} // namespace colour
