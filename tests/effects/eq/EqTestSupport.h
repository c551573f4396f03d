#pragma once

// Small helpers for the equaliser tests: make and prepare an effect, set
// parameters by name (so the tests read like the controls), run stereo
// signals in blocks, measure a response from an impulse, and the RBJ cookbook
// magnitudes written out independently of the effect code.

#include "effects/eq/EqEffects.h"
#include "tests/support/Analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace eqtest
{
using CreateFn = int (*) (std::unique_ptr<InsertEffect>&);

inline std::unique_ptr<InsertEffect> make (CreateFn create, double rate = 48000.0, int maxBlock = 512)
{
    std::unique_ptr<InsertEffect> fx;
    create (fx);
    fx->prepare (rate, maxBlock);
    return fx;
}

inline int indexOf (const InsertEffect& fx, const char* name)
{
    for (int i = 0; i < fx.numParams(); ++i)
        if (const auto* info = fx.paramInfo (i); info != nullptr && std::strcmp (info->name, name) == 0)
            return i;
    ADD_FAILURE() << "no parameter named " << name;
    return -1;
}

inline void set (InsertEffect& fx, const char* name, float value)
{
    fx.setParamClamped (indexOf (fx, name), value);
}

/** "B<band><suffix>", e.g. bandParam (3, " Gain") is "B3 Gain". */
inline std::string bandParam (int band, const char* suffix)
{
    char text[32];
    std::snprintf (text, sizeof (text), "B%d%s", band, suffix);
    return text;
}

/** Runs left/right through fx in place in blocks of at most block samples. */
inline void run (InsertEffect& fx, std::vector<float>& left, std::vector<float>& right, int block = 256)
{
    for (size_t pos = 0; pos < left.size(); pos += (size_t) block)
    {
        const int n = (int) std::min<size_t> ((size_t) block, left.size() - pos);
        fx.process (left.data() + pos, right.data() + pos, n);
    }
}

/** The left output for a unit impulse on both channels. */
inline std::vector<float> impulseResponse (InsertEffect& fx, int length, float amplitude = 1.0f)
{
    std::vector<float> l ((size_t) length, 0.0f), r ((size_t) length, 0.0f);
    l[0] = r[0] = amplitude;
    run (fx, l, r);
    return l;
}

/** |DFT| of a (decayed) impulse response at frequencyHz, in dB. */
inline double responseDb (const std::vector<float>& h, double frequencyHz, double rate, double amplitude = 1.0)
{
    const double w = 2.0 * std::numbers::pi * frequencyHz / rate;
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
        sum += (double) h[n] * std::polar (1.0, -w * (double) n);
    return 20.0 * std::log10 (std::abs (sum) / amplitude);
}

/** Normalised biquad coefficients, written here from the cookbook on purpose
    (not shared with the effect code). */
struct Coeffs
{
    double b0, b1, b2, a0, a1, a2;

    std::complex<double> at (double frequencyHz, double rate) const
    {
        const auto z1 = std::polar (1.0, -2.0 * std::numbers::pi * frequencyHz / rate);
        const auto z2 = z1 * z1;
        return (b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2);
    }
    double magnitudeDb (double frequencyHz, double rate) const { return 20.0 * std::log10 (std::abs (at (frequencyHz, rate))); }
};

enum class Kind
{
    bell,
    lowShelf,
    highShelf,
    lowPass,
    highPass,
    bandPass
};

/** Cookbook design with alpha = sin w0 / (2 q). */
inline Coeffs cookbook (Kind kind, double f0, double rate, double q, double gainDb = 0.0)
{
    const double w0 = 2.0 * std::numbers::pi * f0 / rate, c = std::cos (w0), alpha = std::sin (w0) / (2.0 * q);
    const double A = std::pow (10.0, gainDb / 40.0), sq = 2.0 * std::sqrt (A) * alpha;
    switch (kind)
    {
        case Kind::bell:
            return { 1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A };
        case Kind::lowShelf:
            return { A * ((A + 1) - (A - 1) * c + sq), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - sq),
                     (A + 1) + (A - 1) * c + sq, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - sq };
        case Kind::highShelf:
            return { A * ((A + 1) + (A - 1) * c + sq), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - sq),
                     (A + 1) - (A - 1) * c + sq, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - sq };
        case Kind::lowPass:
            return { (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha };
        case Kind::highPass:
            return { (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha };
        case Kind::bandPass:
            return { alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha };
    }
    return { 1, 0, 0, 1, 0, 0 };
}

/** The cookbook's shelf slope S as the equivalent Q. */
inline double slopeQ (double gainDb, double slope)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    return 1.0 / std::sqrt ((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0);
}

inline bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace eqtest
