#pragma once

// Building blocks shared by the keyed dynamics effects (compressor, compander,
// expander, gate, limiter and the other dynamics of this folder):
//
//  - safe parameter reads (finite, inside the descriptor's range), so that no
//    integer cast or coefficient design ever sees a non-finite value;
//  - one-pole time coefficients exp(-1 / (t x fs));
//  - the key filters: a high-pass that is off at 20.5 Hz or below and a
//    low-pass that is off at 19950 Hz or above, both designed below 0.45 x rate;
//  - the look-ahead ring and the look-ahead length with the "Live Mode" rule.
//
// Everything here runs on the audio thread (or the worker running the effect)
// except LookAheadRing::prepare, which allocates and runs where the effect's
// prepare runs. Nothing else allocates or locks.

#include "effects/core/Biquad.h"
#include "effects/core/InsertEffect.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace dynamics
{
/** Parameter index of fx, guaranteed finite and inside [min, max] of its
    descriptor (a non-finite stored value reads as the default). */
float readParam (const InsertEffect& fx, int index) noexcept;

/** One-pole coefficient exp(-1 / (timeMs x fs / 1000)); 0 for a non-positive time. */
double coefficientForMs (double timeMs, double sampleRate) noexcept;

/** One-pole coefficient exp(-1 / (timeSeconds x fs)); 0 for a non-positive time. */
double coefficientForSeconds (double timeSeconds, double sampleRate) noexcept;

/** exp (db x ln(10) / 20) in single precision, the gain of a level change in dB. */
inline float dbToGain (float db) noexcept { return std::exp (db * 0.11512925f); }

/** 20 log10 (max (floorGain, gain)). */
inline float gainToDb (float gain, float floorGain = 0.0001f) noexcept
{
    return 20.0f * std::log10 (gain > floorGain ? gain : floorGain);
}

/** The compressor's static curve: the gain change in dB (0 or negative) for a
    level `overDb` above the threshold, with knee width kneeDb and ratio. */
float compressorCurveDb (float overDb, float kneeDb, float ratio) noexcept;

/** A key channel's high-pass and low-pass. The high-pass runs while its cutoff
    is above 20.5 Hz, the low-pass while its cutoff is below 19950 Hz; a filter
    that is off has its state and cached cutoff cleared. Coefficients are
    recomputed only when a cutoff changes; design frequencies are kept below
    0.45 x rate so that a legal setting never gives an unstable filter. */
class KeyFilter
{
public:
    static constexpr float highPassOffHz = 20.5f;
    static constexpr float lowPassOffHz = 19950.0f;

    /** Clears both states and marks the coefficients for recomputation. */
    void reset() noexcept;

    /** Once per block, before process. Pass lowPassHz >= 19950 for no low-pass. */
    void update (float highPassHz, float lowPassHz, double sampleRate) noexcept;

    float process (float x) noexcept
    {
        double y = x;
        if (highPassOn)
            y = highPass.processSample (y);
        if (lowPassOn)
            y = lowPass.processSample (y);
        return (float) y;
    }

private:
    dsp::Biquad highPass, lowPass;
    float highPassCutoff = -1.0f, lowPassCutoff = -1.0f;
    bool highPassOn = false, lowPassOn = false;
};

/** The two key channels of a keyed effect. */
struct KeyFilterPair
{
    KeyFilter left, right;

    void reset() noexcept
    {
        left.reset();
        right.reset();
    }

    void update (float highPassHz, float lowPassHz, double sampleRate) noexcept
    {
        left.update (highPassHz, lowPassHz, sampleRate);
        right.update (highPassHz, lowPassHz, sampleRate);
    }
};

/** Key samples of one block: a missing key buffer is the effect's own input of
    the same side, so with no key at all the effect keys on itself. Read the key
    of sample i before writing output sample i (the input may be the key). */
struct KeyInput
{
    const float* left;
    const float* right;

    KeyInput (const float* inL, const float* inR, const float* keyL, const float* keyR) noexcept
        : left (keyL != nullptr ? keyL : inL), right (keyR != nullptr ? keyR : inR) {}
};

/** Smallest power of two that is at least 64 and at least ceil(seconds x fs) + 8. */
uint32_t lookAheadRingSize (double sampleRate, double maxSeconds) noexcept;

/** True while the application-wide live mode is on and choice is "Follow"
    (below 0.5): look-ahead is then dropped. */
bool liveModeDropsLookAhead (float liveModeChoice) noexcept;

/** Look-ahead length L in samples: timeMs x fs / 1000 rounded half away from
    zero, limited to ringSize - 3 and to 0; 0 when the ring is not prepared
    (ringSize 0) and while live mode drops the look-ahead. */
int lookAheadSamples (float timeMs, float liveModeChoice, double sampleRate, uint32_t ringSize) noexcept;

/** The stereo look-ahead ring: each input pair is written at the write counter
    before anything else; the output reads the ring L samples back. */
class LookAheadRing
{
public:
    /** Sizes the ring for up to maxSeconds of look-ahead (allocates) and clears it. */
    void prepare (double sampleRate, double maxSeconds);
    void clear() noexcept;

    bool isPrepared() const noexcept { return mask != 0; }
    /** Entries per channel, 0 before prepare. */
    uint32_t size() const noexcept { return isPrepared() ? mask + 1 : 0; }

    /** Writes (l, r) and replaces them with the pair delaySamples back (0 = the
        pair just written), then advances. delaySamples <= size() - 3. */
    void process (float& l, float& r, int delaySamples) noexcept
    {
        const uint32_t w = writePos & mask;
        ringL[w] = l;
        ringR[w] = r;
        const uint32_t d = (writePos - (uint32_t) delaySamples) & mask;
        l = ringL[d];
        r = ringR[d];
        ++writePos;
    }

private:
    std::vector<float> ringL, ringR;
    uint32_t mask = 0;
    uint32_t writePos = 0; // unsigned: wraps harmlessly, indices go through the mask
};
} // namespace dynamics
