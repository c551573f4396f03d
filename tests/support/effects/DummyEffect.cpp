/*
 * Passes stereo audio through a ring-buffer delay, gain, one-sample feedback, a learned level
 * reduction and an optional tanh stage, with the chosen fault mixed in at the step it breaks. The
 * audio path reads its parameters once per block, while the peak, ring and tones advance sample by
 * sample. prepare must come before process, because it sets the rate the tones use and records the
 * switch state that one fault compares against. The factories at the end decide whether the effect
 * goes through createEffect or is built bare.
 */
#include "tests/support/effects/DummyEffect.h"

#include "engine/core/ProgramFlags.h"

#include <cmath>
#include <limits>
#include <vector>

namespace testkit
{
namespace
{
// The order must match the rows of dummyParams, since paramInfo indexes that table directly.
enum Param
{
    gainParam,
    delayParam,
    feedbackParam,
    modeParam,
    keyParam,
    numDummyParams
};

// Has to stay below the ring's 128 entries, or a read would wrap round onto newer samples.
constexpr int maxDelaySamples = 64;

constexpr ParamInfo dummyParams[numDummyParams] = {
    { "Gain", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "LEVEL", 0.1f, nullptr, -1, 0 },
    { "Delay", 0.0f, (float) maxDelaySamples, 3.0f, "", 0.0f, 0, "TIMING", 1.0f, nullptr, -1, 0 },
    { "Feedback", 0.0f, 95.0f, 0.0f, "%", 0.0f, 0, "TIMING", 0.0f, nullptr, -1, 0 },
    { "Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LEVEL", 1.0f, "Clean|Fold", -1, 0 },
    { "Key", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
};

class DummyEffect final : public InsertEffect
{
public:
    explicit DummyEffect (DummyFault f) : fault (f) {}

    int typeCode() const override { return dummyTypeCode; }
    juce::String name() const override { return "Test Dummy"; }
    int numParams() const override { return numDummyParams; }
    const ParamInfo* paramInfo (int index) const override { return &dummyParams[index]; }

    void prepare (double rate, int) override
    {
        sampleRateHz = rate;
        seenSwitches = switches();
        reset();
    }

    void reset() override
    {
        for (auto& line : delayLines)
            std::fill (std::begin (line), std::end (line), 0.0f);
        writePos = 0;
        feedbackState[0] = feedbackState[1] = 0.0f;
        runaway = 0.0f;
        tonePhase = 0.0;
        toneOn = false;
    }

    void process (float* left, float* right, int numSamples) override
    {
        const float gainDb = getParam (gainParam);
        // The NaN factor spreads to the output and, through feedbackState, stays there until
        // reset.
        const float gain = std::pow (10.0f, gainDb / 20.0f) * (fault == DummyFault::nonFiniteAtMax && gainDb >= 24.0f ? std::numeric_limits<float>::quiet_NaN() : 1.0f);
        const int delay = delaySamples();
        const float feedback = getParam (feedbackParam) * 0.01f;
        const bool fold = getParam (modeParam) >= 0.5f;

        if (fault == DummyFault::allocatesInProcess)
            scratch = std::vector<float> ((size_t) numSamples, 0.0f);
        // Storing the new switch state first limits the allocation to a single call per change.
        if (fault == DummyFault::allocatesAfterSwitch && switches() != seenSwitches)
        {
            seenSwitches = switches();
            scratch = std::vector<float> ((size_t) numSamples, 0.0f);
        }
        const bool runawayNow = fault == DummyFault::runawayAtMax && gainDb >= 24.0f;

        float* channels[2] = { left, right };
        for (int i = 0; i < numSamples; ++i)
        {
            // Unsigned wrap plus the mask keeps the index in the ring: writePos 1 with delay 3
            // gives 126.
            const uint32_t readPos = (writePos - (uint32_t) delay) & delayMask;
            for (int c = 0; c < 2; ++c)
            {
                const float x = channels[c][i];
                peakSeen = std::max (peakSeen, std::min (1.0f, std::abs (x)));
                // toneOn latches on the first non-zero sample and is cleared by reset alone.
                if (x != 0.0f)
                    toneOn = toneOn || fault == DummyFault::ringsForever;

                // Written before the read below, so a delay of 0 returns the current sample.
                delayLines[c][writePos] = x;
                // Feedback is at most 0.95 of the previous value, so the tail shrinks once the
                // input stops.
                float y = delayLines[c][readPos] * gain + feedback * feedbackState[c];
                feedbackState[c] = y;
                // A learned peak of 1 scales the output by 0.75, a peak of 0.5 by 0.875; the
                // current sample already counts.
                y *= 1.0f - 0.25f * peakSeen;
                if (fold)
                    y = std::tanh (2.0f * y);
                if (toneOn)
                    y += 0.1f * (float) std::sin (tonePhase);
                if (fault == DummyFault::noisyWhenSilent)
                    y += 1.0e-3f;
                // Input seeds the tone at 0.001; without a seed the growth below multiplies zero
                // and stays silent.
                if (runawayNow && x != 0.0f)
                    runaway = std::max (runaway, 1.0e-3f);
                y += runaway * (float) std::sin (tonePhase);
                channels[c][i] = y;
            }
            if (runawayNow)
                runaway *= 1.0023f; // +0.02 dB a sample, input or not
            writePos = (writePos + 1) & delayMask;
            // Wrapping at a full turn keeps the phase small, so the 440 Hz step keeps its
            // precision.
            tonePhase = std::fmod (tonePhase + 2.0 * 3.141592653589793 * 440.0 / sampleRateHz, 2.0 * 3.141592653589793);
        }
    }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples) override
    {
        // Runs even when the result is then muted, so the delay ring and learned peak still
        // advance.
        process (left, right, numSamples);
        if (fault == DummyFault::silentWithoutKey && keyL == nullptr && keyR == nullptr)
            for (int i = 0; i < numSamples; ++i)
                left[i] = right[i] = 0.0f;
    }

    // Follows the Delay parameter: the default 3 reports 3, or 4 with the wrongLatency fault.
    int latencySamples() const override { return delaySamples() + (fault == DummyFault::wrongLatency ? 1 : 0); }

    int stateValueCount() const override { return 1; }
    double stateValue (int) const override { return peakSeen; }
    void setStateValue (int, double value) override
    {
        // A non-finite value leaves the peak as it was, and others are limited to 0..1, the range
        // process itself produces.
        if (fault != DummyFault::forgetsStateValue && std::isfinite (value))
            peakSeen = (float) juce::jlimit (0.0, 1.0, value);
    }

    int keyParamIndex() const override { return keyParam; }

private:
    int delaySamples() const { return juce::jlimit (0, maxDelaySamples, (int) std::lround (getParam (delayParam))); }
    static int switches() noexcept
    {
        // Packs both switches into one number so a single comparison notices either: live mode
        // alone is 1, both are 3.
        return (ProgramFlags::liveMode.load (std::memory_order_relaxed) ? 1 : 0) | (ProgramFlags::processing64.load (std::memory_order_relaxed) ? 2 : 0);
    }

    static constexpr uint32_t delayMask = 127;
    DummyFault fault;
    double sampleRateHz = 48000.0;
    float delayLines[2][delayMask + 1] {};
    uint32_t writePos = 0;
    float feedbackState[2] {};
    float peakSeen = 0.0f; // learned: kept across reset, saved as state value 0
    double tonePhase = 0.0;
    bool toneOn = false;
    float runaway = 0.0f; // amplitude of the growing tone of the runawayAtMax fault
    int seenSwitches = 0;
    std::vector<float> scratch;
};
} // namespace

std::span<const ParamInfo> dummyParamTable()
{
    return dummyParams;
}

std::unique_ptr<InsertEffect> makeDummyEffect (DummyFault fault)
{
    // Bypasses createEffect, which the other faults go through, so the effect keeps whatever its
    // constructor left in the parameters.
    if (fault == DummyFault::defaultsNotSet)
        return std::make_unique<DummyEffect> (fault);
    std::unique_ptr<InsertEffect> out;
    createEffect<DummyEffect> (out, fault);
    return out;
}

int createDummyEffect (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<DummyEffect> (out, DummyFault::none);
}
} // namespace testkit
