// Ducking (type code 29): lowers its channel by a fixed range while the key
// (up to eight summed sources, resolved by the insert run) is above the
// threshold, with a fixed 4 dB hysteresis. With "Toolbar" on it follows the
// program-wide ducking switch.

#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"
#include "engine/core/ProgramFlags.h"

#include <algorithm>
#include <array>

namespace
{
using namespace dynamics;

enum Param
{
    pThreshold,
    pRange,
    pAttack,
    pRelease,
    pKeySource,
    pToolbar,
    numDuckingParams
};

// clang-format off
const std::array<ParamInfo, numDuckingParams> duckingParams { {
    { "Threshold", -60.0f, 0.0f, -24.0f, "dB", -24.0f, 1, "DUCKING", 0.0f, nullptr, -1, 0 },
    { "Range", -60.0f, 0.0f, -12.0f, "dB", -24.0f, 1, "DUCKING", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 500.0f, 50.0f, "ms", 50.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 10.0f, 3000.0f, 1200.0f, "ms", 500.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
    { "Toolbar", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
} };
// clang-format on

// The one-pole toward a duck gain of 0 only approaches it; below this gain
// (-100 dB) the channel snaps to exact silence.
constexpr float silenceSnapGain = 1.0e-5f;

// The key drives a two-state switch (ducked or not), the switch picks a target gain, and a
// one-pole glides the shared channel gain towards it. The state lives across blocks, so a duck or
// a release can span many calls.
class Ducking final : public InsertEffect
{
public:
    int typeCode() const override { return 29; }
    juce::String name() const override { return "Ducking"; }
    int numParams() const override { return numDuckingParams; }
    const ParamInfo* paramInfo (int index) const override { return &duckingParams[(size_t) index]; }
    int keyParamIndex() const override { return pKeySource; }
    // Together with the main key source this makes the eight that can be summed.
    int extraKeySourceCount() const override { return 7; }
    float reductionRange() const override { return 60.0f; }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        reset();
    }

    void reset() override
    {
        env = 0.0f;
        // Starts at full level, so the channel is audible after a reset until the key ducks it.
        gain = 1.0f;
        ducked = false;
    }

    void process (float* left, float* right, int numSamples) override
    {
        processWithKey (left, right, nullptr, nullptr, numSamples);
    }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples) override
    {
        const float threshold = readParam (*this, pThreshold);
        const float range = readParam (*this, pRange);
        const float openThreshold = std::pow (10.0f, threshold / 20.0f);
        // Both thresholds become linear here, once per block, so the loop needs no logarithm. A
        // threshold of -24 dB gives about 0.063 to start ducking and 0.040 to stop.
        const float releaseThreshold = std::pow (10.0f, (threshold - 4.0f) / 20.0f);
        // The bottom of the range means full silence, not -60 dB. A Range of -12 gives about 0.25.
        const float duckGain = range <= -59.9f ? 0.0f : std::pow (10.0f, range / 20.0f);
        const float decay = (float) coefficientForMs (5.0, rate);
        const float attack = (float) coefficientForMs (readParam (*this, pAttack), rate);
        const float release = (float) coefficientForMs (readParam (*this, pRelease), rate);
        const bool active = readParam (*this, pToolbar) < 0.5f || ProgramFlags::duckingEnabled.load (std::memory_order_relaxed);

        const KeyInput key (left, right, keyL, keyR);
        float lowest = 1.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            env = std::max (env * decay, std::max (std::abs (key.left[i]), std::abs (key.right[i])));
            // Between the two thresholds the state is left alone, so with the values for -24 dB an
            // envelope of 0.05 keeps a duck going but does not start one.
            if (env > openThreshold)
                ducked = true;
            else if (env < releaseThreshold)
                ducked = false;

            // The switch acts on the target only; detection goes on while it is off. Turning it on
            // during a loud key therefore starts the attack at once, and turning it off fades back
            // with the release instead of jumping.
            const float target = active && ducked ? duckGain : 1.0f;
            // Attack is the way down here, release the way back up.
            const float c = target < gain ? attack : release;
            gain = gain * c + target * (1.0f - c);
            // The target test matters: without it a slow release from 0 whose first steps are
            // below the snap gain would be pulled back to 0 each time.
            if (target == 0.0f && gain < silenceSnapGain)
                gain = 0.0f;

            left[i] *= gain;
            right[i] *= gain;
            lowest = std::min (lowest, gain);
        }

        // An infinite envelope never decays and would hold the duck for ever. The gain needs no
        // such check, as it is built from the target and the coefficients, not from audio.
        if (! std::isfinite (env))
            env = 0.0f;
        reductionDb().store (gainToDb (lowest), std::memory_order_relaxed);
    }

private:
    double rate = 48000.0;
    float env = 0.0f;
    float gain = 1.0f;
    bool ducked = false;
};
} // namespace

int createDucking (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Ducking> (out);
}
