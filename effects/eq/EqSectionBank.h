#pragma once

// The filter bank of the parametric EQ, shared by the dynamic EQ: fourteen
// second-order sections in the fixed order HP1..HP4, B1..B6, LP1..LP4, built
// from the 38 EQ parameters at block (or sub-block) boundaries and run section
// by section over whole blocks, double arithmetic and state on float buffers.
//
// Everything here runs on the audio thread except paramInfo (any thread) and
// prepareAnalyser (inside prepare). Nothing allocates after prepareAnalyser.

#include "effects/core/Biquad.h"
#include "effects/core/InsertEffect.h"

#include <array>

namespace EqBank
{
inline constexpr int numParams = 38;
inline constexpr int numBands = 6;
inline constexpr int numSections = 14;

// Parameter indices (persistent). Bands 5 and 6 come after "Out Gain" and the
// first four shapes, so the band helpers take a band number 0..5.
inline constexpr int hpOnIndex = 0, hpFreqIndex = 1, hpSlopeIndex = 2;
inline constexpr int lpOnIndex = 3, lpFreqIndex = 4, lpSlopeIndex = 5;
inline constexpr int outGainIndex = 22, rtaIndex = 37;

constexpr int bandOnIndex (int band) noexcept
{
    const int k = band + 1;
    return k <= 4 ? 4 * k + 2 : 4 * k + 7;
}
constexpr int bandFreqIndex (int band) noexcept { return bandOnIndex (band) + 1; }
constexpr int bandGainIndex (int band) noexcept { return bandOnIndex (band) + 2; }
constexpr int bandQIndex (int band) noexcept { return bandOnIndex (band) + 3; }
constexpr int bandShapeIndex (int band) noexcept
{
    const int k = band + 1;
    return k <= 4 ? 22 + k : 30 + k;
}

/** Band shapes as stored in the shape parameters (rounded); other values are bells. */
enum class BandShape
{
    bell = 0,
    lowShelf = 1,
    highShelf = 2
};

/** Row index 0..37 of the EQ's parameter table, or null outside it. */
const ParamInfo* paramInfo (int index) noexcept;

/** A band's gain is ignored (section inactive) within this many dB of 0. */
inline constexpr float bandBypassDb = 0.005f;

struct EqSection
{
    bool active = false;
    dsp::BiquadCoefficients k;
};

/** Working gains of the dynamic EQ: a dynamic band's gain replaces its "Gain"
    parameter and its section stays active whatever the value. */
struct BandOverrides
{
    std::array<bool, numBands> dynamic {};
    std::array<float, numBands> gainDb {};
};

class SectionBank
{
public:
    /** Zeroes every section's state. */
    void reset() noexcept;

    /** Builds the fourteen sections from the effect's current parameters at
        sampleRate; overrides may be null. Design frequencies are kept below
        0.45 x sampleRate. Inactive sections lose their state. */
    void build (const InsertEffect& effect, double sampleRate, const BandOverrides* overrides) noexcept;

    /** Runs the active sections over n samples of both channels in place. */
    void process (float* left, float* right, int n) noexcept;

    const EqSection& section (int index) const noexcept { return sections[(size_t) index]; }

private:
    std::array<EqSection, numSections> sections {};
    // Per section: left z1, z2, right z1, z2.
    std::array<std::array<double, 4>, numSections> state {};
};

/** Multiplies both channels by "Out Gain" unless it is exactly unity. */
void applyOutputGain (const InsertEffect& effect, float* left, float* right, int n) noexcept;

/** Gives the base's analyser ring its 8192 zero entries (prepare only). */
void prepareAnalyser (InsertEffect& effect);

/** Writes (L + R) / 2 of n output samples into the analyser ring, if it exists. */
void feedAnalyser (InsertEffect& effect, const float* left, const float* right, int n) noexcept;

/** Runs one second-order section (transposed direct form II, double state) in place. */
inline void runSection (const dsp::BiquadCoefficients& k, double& z1, double& z2, float* x, int n) noexcept
{
    double s1 = z1, s2 = z2;
    for (int i = 0; i < n; ++i)
    {
        const double in = (double) x[i];
        const double y = k.b0 * in + s1;
        s1 = k.b1 * in - k.a1 * y + s2;
        s2 = k.b2 * in - k.a2 * y;
        x[i] = (float) y;
    }
    z1 = s1;
    z2 = s2;
}
/** A second-order section with its own state for the fixed chains of the console
    and passive EQs. An identity section holding no state leaves samples exactly
    as they are, so running it is skipped. */
struct ChainSection
{
    dsp::BiquadCoefficients k;
    double z1 = 0.0, z2 = 0.0;
    bool identity = true;

    void setCoefficients (const dsp::BiquadCoefficients& c) noexcept
    {
        k = c;
        identity = c.b0 == 1.0 && c.b1 == 0.0 && c.b2 == 0.0 && c.a1 == 0.0 && c.a2 == 0.0;
    }

    void reset() noexcept { z1 = z2 = 0.0; }

    void process (float* x, int n) noexcept
    {
        if (identity && z1 == 0.0 && z2 == 0.0)
            return;
        runSection (k, z1, z2, x, n);
    }
};
} // namespace EqBank
