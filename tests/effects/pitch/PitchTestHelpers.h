#pragma once

// Helpers shared by the pitch-family tests: a voice-like harmonic tone, a
// pitch measurement with a fresh PitchShiftCore, and a block driver for
// effects with an optional key input.

#include "effects/core/InsertEffect.h"
#include "effects/pitch/PitchShiftCore.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace pitchtest
{
/** Eight harmonics falling 6 dB per octave, peak about 0.8 x amplitude / 0.3. */
inline std::vector<float> harmonicTone (double f0, double rate, int n, float amplitude = 0.3f)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double ph = 2.0 * std::numbers::pi * f0 * i / rate;
        double v = 0.0;
        for (int k = 1; k <= 8; ++k)
            v += std::sin (k * ph + 0.7 * k) / k;
        x[(size_t) i] = (float) (amplitude * v);
    }
    return x;
}

inline double midiToHz (double note) { return 440.0 * std::exp2 ((note - 69.0) / 12.0); }

/** Median period (samples) a fresh detector (range 0) finds in x[from..], or 0. */
inline double medianPeriod (const std::vector<float>& x, double rate, size_t from = 0)
{
    PitchShiftCore detector;
    detector.prepare (rate);
    detector.setRange (0);
    std::vector<float> periods;
    const size_t hop = (size_t) detector.getHop();
    for (size_t pos = 0; pos + hop <= x.size(); pos += hop)
        detector.analyseChunk (x.data() + pos, (int) hop, [&] (PitchShiftCore::Frame& f)
                               {
            if (pos >= from + 2048)
                periods.push_back (f.voiced ? f.period : 0.0f); });
    std::vector<float> voiced;
    for (float p : periods)
        if (p > 0.0f)
            voiced.push_back (p);
    if (voiced.size() < periods.size() / 2 || voiced.empty())
        return 0.0;
    std::nth_element (voiced.begin(), voiced.begin() + (long) voiced.size() / 2, voiced.end());
    return voiced[voiced.size() / 2];
}

inline double measuredHz (const std::vector<float>& x, double rate, size_t from = 0)
{
    const double p = medianPeriod (x, rate, from);
    return p > 0.0 ? rate / p : 0.0;
}

inline double centsBetween (double hz, double referenceHz) { return 1200.0 * std::log2 (hz / referenceHz); }

/** Processes left/right in place in fixed blocks, with an optional key signal. */
inline void runBlocks (InsertEffect& fx, std::vector<float>& left, std::vector<float>& right, int block,
                       const std::vector<float>* keyL = nullptr, const std::vector<float>* keyR = nullptr)
{
    for (size_t pos = 0; pos < left.size(); pos += (size_t) block)
    {
        const int n = (int) std::min<size_t> ((size_t) block, left.size() - pos);
        fx.processWithKey (left.data() + pos, right.data() + pos, keyL != nullptr ? keyL->data() + pos : nullptr,
                           keyR != nullptr ? keyR->data() + pos : nullptr, n);
    }
}

/** Parameter index by name, or -1. */
inline int paramIndex (const InsertEffect& fx, const char* name)
{
    for (int i = 0; i < fx.numParams(); ++i)
        if (juce::String (fx.paramInfo (i)->name) == name)
            return i;
    return -1;
}

inline void setParam (InsertEffect& fx, const char* name, float value)
{
    const int i = paramIndex (fx, name);
    if (i >= 0)
        fx.setParamClamped (i, value);
}
} // namespace pitchtest
