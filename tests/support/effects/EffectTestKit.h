#pragma once

// Test kit for insert effects, on top of tests/support:
//  - FakeEffectHost: prepares an effect at a rate and maximum block and runs
//    stereo signals through it in seeded random block lengths, as a device
//    would, with parameter writes going through setParamClamped and the
//    message-thread tick as the channel strip does them.
//  - paramTableMatches: golden check of an effect's ParamInfo rows against a
//    table transcribed from its description (a saved format: names, ranges,
//    defaults, units, choices, sections and steps must match exactly).
//  - The generic checks every registered effect must pass (the registry test
//    runs them over all codes); each returns an AssertionResult that says
//    what differed.
// Everything runs on the test's thread, which stands for both the message
// thread and the audio thread.

#include "effects/core/InsertEffect.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace testkit
{
/** Makes a fresh effect with default parameters (null when it cannot). */
using EffectFactory = std::function<std::unique_ptr<InsertEffect>()>;

/** Factory calling a create function. */
EffectFactory factoryFor (CreateFunction create);

struct StereoSignal
{
    std::vector<float> left, right;

    StereoSignal() = default;
    StereoSignal (std::vector<float> l, std::vector<float> r) : left (std::move (l)), right (std::move (r)) {}
    /** The same mono signal on both channels. */
    static StereoSignal fromMono (const std::vector<float>& mono) { return { mono, mono }; }
    static StereoSignal silence (int numSamples);

    int size() const noexcept { return (int) left.size(); }
    /** max(|left|, |right|) per sample. */
    std::vector<float> envelope() const;
    bool allFinite() const;
};

class FakeEffectHost
{
public:
    /** How process() is fed: seeded random lengths 1..maxBlock, or always maxBlock. */
    enum class BlockLengths
    {
        random,
        fixed
    };

    FakeEffectHost (InsertEffect& effect, double sampleRate, int maxBlock, uint32_t seed = 1);

    /** effect.prepare (rate, maxBlock). */
    void prepare();

    /** setParamClamped, then the message-thread tick (as the strip's timer would). */
    void setParam (int index, float value);
    /** Every parameter to its min (toMax false) or max. */
    void setAllParamsToExtreme (bool toMax);
    /** Every parameter to a seeded random value in range (whole for stepped ones). */
    void setRandomParams (uint32_t seed);

    /** Processes signal in place in blocks of the chosen lengths. */
    void process (StereoSignal& signal, BlockLengths lengths = BlockLengths::random);
    /** Processes signal in place through processWithKey, with the matching part of
        key (at least as long as signal) as the key input of every block. */
    void processWithKey (StereoSignal& signal, const StereoSignal& key, BlockLengths lengths = BlockLengths::random);
    /** Copy of signal after processing. */
    StereoSignal render (const StereoSignal& signal, BlockLengths lengths = BlockLengths::random);
    /** Processes signal in place and returns the heap allocations made inside process calls. */
    int64_t processCountingAllocations (StereoSignal& signal, BlockLengths lengths = BlockLengths::random);

    InsertEffect& effect() noexcept { return fx; }
    double getSampleRate() const noexcept { return rate; }
    int getMaxBlock() const noexcept { return maxBlock; }

private:
    InsertEffect& fx;
    double rate;
    int maxBlock;
    uint32_t seed;
    uint32_t runs = 0;
};

/** Every parameter value and state value of an effect, as channel state saves them. */
struct EffectState
{
    std::vector<float> params;
    std::vector<double> stateValues;

    static EffectState capture (const InsertEffect& effect);
    /** Restores through restoreStoredParams (with the layout count) and setStateValue, then ticks. */
    void applyTo (InsertEffect& effect) const;
};

/** Compares the effect's ParamInfo rows with a transcribed table, field by field
    (floats exactly; a null and a non-null text differ). Lists every mismatch. */
::testing::AssertionResult paramTableMatches (const InsertEffect& effect, std::span<const ParamInfo> expected);

// ---- the generic checks ------------------------------------------------------------------

/** Descriptor sanity every saved table needs: finite min <= def <= max, non-null
    texts, one choice label per whole value from min to max, at most one "@key"
    parameter (range 0..6000, step 1) and it is the one keyParamIndex names,
    enableIfParam -1 or a valid index. */
::testing::AssertionResult paramTableWellFormed (const InsertEffect& effect);

/** A fresh effect holds every default, sampleRate 48000, inLevelDb -100 and all
    extra key sources -1. */
::testing::AssertionResult freshEffectHoldsDefaults (const EffectFactory& make);

/** From a fresh effect, silence in gives silence out (peak below -100 dBFS).
    Not meaningful for generators. */
::testing::AssertionResult silenceGivesSilence (const EffectFactory& make, double sampleRate, int maxBlock);

/** After a 50 ms noise burst, whatever rings on dies away: over the following
    1.5 s of silence the second half is quieter than the first (by 0.5 dB), or
    below -100 dBFS. Not meaningful for generators. */
::testing::AssertionResult tailDecaysAfterBurst (const EffectFactory& make, double sampleRate, int maxBlock);

/** Peak the extreme-parameter checks accept for their hot input (peak 1) without
    further question: 60 dB of gain (the program's hosted plug-ins are held to the
    same bound). A louder output must die away in silence: stacked gains of stable
    filters do, a runaway (an unstable filter or feedback loop that is still finite)
    does not. */
inline constexpr float maxPlausiblePeak = 1000.0f;

/** Output stays finite and bounded (below maxPlausiblePeak, or dying away in the
    silence after it) with every parameter at its min, and at its max, on a hot input. */
::testing::AssertionResult outputBoundedAtParameterExtremes (const EffectFactory& make, double sampleRate, int maxBlock);

/** Output stays finite and bounded (as above) with each parameter alone at its min
    and at its max (the others at their defaults), on a hot input. */
::testing::AssertionResult outputBoundedWithEachParameterAtItsExtremes (const EffectFactory& make, double sampleRate, int maxBlock);

/** process allocates nothing at defaults, at the parameter extremes, after a
    parameter change and after the program-wide live-mode and 64-bit switches
    flip (each on its own, then both back), in random block lengths and in full
    blocks. */
::testing::AssertionResult processAllocatesNothing (const EffectFactory& make, double sampleRate, int maxBlock);

/** Parameters and state values written from one instance (random settings, after it
    has processed a signal) and restored into a new one read back the same and
    reproduce its render once both are prepared (within -100 dB). Where two fresh
    instances with the same settings already differ (random content), the
    renders need only match in level. */
::testing::AssertionResult stateRoundTripReproducesRender (const EffectFactory& make, double sampleRate, int maxBlock);

/** The reported latency equals the measured delay of an impulse at defaults (the
    onset: the first sample reaching half the response's peak). Only for effects
    that are linear at defaults. */
::testing::AssertionResult latencyMatchesImpulseDelay (const EffectFactory& make, double sampleRate, int maxBlock);

/** processWithKey without a key (both null) renders exactly as process; an effect
    without a key parameter also ignores a key signal it is given. Compares two
    fresh instances, so not meaningful for generators with random content. */
::testing::AssertionResult processWithKeyMatchesProcess (const EffectFactory& make, double sampleRate, int maxBlock);

/** Onset of an impulse response: index of the first sample whose magnitude reaches
    half the peak, or -1 when the response is silent. */
int impulseOnset (std::span<const float> response);
} // namespace testkit
