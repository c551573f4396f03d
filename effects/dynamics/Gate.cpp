// Gate (type code 2): a noise gate with hysteresis, hold and a floor, over a
// look-ahead delay. Key filters, look-ahead and "Live Mode" as in
// KeyedDynamics.h. A reset gate starts closed and fades in with its attack.

#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"

#include <algorithm>
#include <array>

namespace
{
using namespace dynamics;

enum Param
{
    pThreshold,
    pRange,
    pHyst,
    pAttack,
    pHold,
    pRelease,
    pLookahead,
    pKeyHp,
    pKeyLp,
    pKeyListen,
    pKeySource,
    pLiveMode,
    numGateParams
};

// clang-format off
const std::array<ParamInfo, numGateParams> gateParams { {
    { "Threshold", -80.0f, 0.0f, -40.0f, "dB", -40.0f, 1, "GATE", 0.0f, nullptr, -1, 0 },
    { "Range", -80.0f, 0.0f, -80.0f, "dB", -30.0f, 1, "GATE", 0.0f, nullptr, -1, 0 },
    { "Hyst", 0.0f, 12.0f, 4.0f, "dB", 0.0f, 1, "GATE", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 50.0f, 0.5f, "ms", 2.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Hold", 0.0f, 500.0f, 50.0f, "ms", 80.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 5.0f, 2000.0f, 150.0f, "ms", 200.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Lookahead", 0.0f, 10.0f, 1.0f, "ms", 0.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Key HP", 20.0f, 2000.0f, 20.0f, "Hz", 200.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key LP", 1000.0f, 20000.0f, 20000.0f, "Hz", 8000.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
    { "Live Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOOK-AHEAD", 1.0f, "Follow|Always on", -1, 0 },
} };
// clang-format on

// A one-pole release toward a floor of 0 only approaches it; below this gain
// (-100 dB) a closing gate snaps to exact silence.
constexpr float silenceSnapGain = 1.0e-5f;

// One detector and one gain serve both channels, so they open and close together. The filtered key
// sets the envelope, the envelope moves the open flag and the hold counter, and the flag picks the
// target that the gain glides to over the delayed audio.
class Gate final : public InsertEffect
{
public:
    int typeCode() const override { return 2; }
    juce::String name() const override { return "Gate"; }
    int numParams() const override { return numGateParams; }
    const ParamInfo* paramInfo (int index) const override { return &gateParams[(size_t) index]; }
    int keyParamIndex() const override { return pKeySource; }
    float reductionRange() const override { return 60.0f; }

    int latencySamples() const override
    {
        return lookAheadSamples (readParam (*this, pLookahead), readParam (*this, pLiveMode), rate, ring.size());
    }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        ring.prepare (rate, 0.01);
        reset();
    }

    void reset() override
    {
        ring.clear();
        keyFilters.reset();
        env = 0.0f;
        open = false;
        hold = 0;
        // Zero lies at or below any floor, so after a reset the gain climbs even to a closed
        // gate's floor with the attack. With a Range of -20 dB it rises from 0 to 0.1.
        gain = 0.0f;
    }

    void process (float* left, float* right, int numSamples) override
    {
        processWithKey (left, right, nullptr, nullptr, numSamples);
    }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples) override
    {
        // An unprepared gate leaves the buffers as they are, neither gated nor delayed.
        if (! ring.isPrepared())
            return;

        const float threshold = readParam (*this, pThreshold);
        const float range = readParam (*this, pRange);
        const float openThreshold = std::pow (10.0f, threshold / 20.0f);
        // Hyst widens the gap downwards: a threshold of -40 dB opens above 0.01, and with Hyst at
        // 4 the gate counts as quiet only below -44 dB, about 0.0063. A Hyst of 0 makes both
        // limits equal.
        const float closeThreshold = std::pow (10.0f, (threshold - readParam (*this, pHyst)) / 20.0f);
        // The lowest tenth of a dB of Range stands for a true zero, which lets a closed gate reach
        // exact silence.
        const float floorGain = range <= -79.9f ? 0.0f : std::pow (10.0f, range / 20.0f);
        const float attack = (float) coefficientForMs (readParam (*this, pAttack), rate);
        const float release = (float) coefficientForMs (readParam (*this, pRelease), rate);
        const int holdLength = (int) (readParam (*this, pHold) * rate / 1000.0);
        const bool listen = readParam (*this, pKeyListen) > 0.5f;
        const float peakDecay = (float) coefficientForMs (5.0, rate);
        const int delay = lookAheadSamples (readParam (*this, pLookahead), readParam (*this, pLiveMode), rate, ring.size());
        keyFilters.update (readParam (*this, pKeyHp), readParam (*this, pKeyLp), rate);

        const KeyInput key (left, right, keyL, keyR);
        float lowest = 1.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            const float kL = keyFilters.left.process (key.left[i]);
            const float kR = keyFilters.right.process (key.right[i]);
            float dL = left[i], dR = right[i];
            // The detector works on the undelayed key, so the gate can start opening before the
            // onset reaches the output.
            ring.process (dL, dR, delay);

            // The louder side decides. Peaks register at once and fade with a 5 ms decay, which
            // keeps the envelope from dropping at each zero crossing of the wave.
            env = std::max (env * peakDecay, std::max (std::abs (kL), std::abs (kR)));
            if (env > openThreshold)
            {
                // Opening also loads the hold, so even a single short peak keeps the gate open for
                // the hold time after the envelope has dropped.
                open = true;
                hold = holdLength;
            }
            else if (env >= closeThreshold)
            {
                // Between the limits a closed gate stays closed, while an open one has its hold
                // refreshed. The hold therefore runs only from the moment the envelope falls below
                // the lower limit.
                if (open)
                    hold = holdLength;
            }
            else if (open)
            {
                // A hold of 50 ms at 48 kHz counts down 2400 samples, and the next quiet sample
                // closes the gate. With a hold of 0 the first quiet sample does.
                if (hold >= 1)
                    --hold;
                else
                    open = false;
            }

            const float target = open ? 1.0f : floorGain;
            // For a gate the attack is the way up and the release the way down.
            const float c = target > gain ? attack : release;
            gain = gain * c + target * (1.0f - c);
            if (target == 0.0f && gain < silenceSnapGain)
                gain = 0.0f;

            if (listen)
            {
                // Listening bypasses gain and delay, so the key is heard ahead of the normal
                // output by the look-ahead. The gate keeps running underneath and is in step when
                // Listen is switched off.
                left[i] = kL;
                right[i] = kR;
            }
            else
            {
                left[i] = dL * gain;
                right[i] = dR * gain;
            }
            lowest = std::min (lowest, gain);
        }

        // The readout gets the smallest gain of the block in dB, so a brief closing inside a long
        // block still shows.
        reductionDb().store (gainToDb (lowest), std::memory_order_relaxed);
    }

private:
    double rate = 48000.0;
    LookAheadRing ring;
    KeyFilterPair keyFilters;
    float env = 0.0f;
    bool open = false;
    // Samples left before an open gate may close.
    int hold = 0;
    float gain = 0.0f;
};
} // namespace

int createGate (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Gate> (out);
}
