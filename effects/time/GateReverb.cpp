// "Gate Reverb" (type 38): the reverb core followed by a gate on the wet
// signal only, opened by the input or a key signal. The core always runs; the
// gate only scales its output, so the tail keeps building while the gate is
// closed and sounds at once when it reopens.

#include "effects/core/DspHelpers.h"
#include "effects/core/InsertEffect.h"
#include "effects/time/GateReverbCore.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"

#include <array>
#include <cmath>

namespace
{
// Runs the input through the reverb core in chunks of up to 64 samples, derives one gain per
// sample from the key level, and mixes the gained wet signal back over the input. A key envelope
// above the threshold reloads a hold counter; the gain climbs until that counter runs out, then
// falls. Envelope, gain and counter carry over between blocks, while the settings are read again
// for each one.
const std::array<ParamInfo, 13> gateReverbParams { {
    { "Mode", 0, 2, 2, "", 0, 0, "SPACE", 1, "Room|Hall|Plate" },
    { "Pre-Delay", 0, 100, 5, "ms", 20, 1, "SPACE", 0.1f },
    { "Size", 0, 100, 70, "%", 0, 0, "SPACE", 0 },
    { "Decay", 0.5f, 6, 2.5f, "s", 2, 2, "SPACE", 0 },
    { "Threshold", -60, 0, -30, "dB", 0, 1, "GATE", 0 },
    { "Hold", 10, 1000, 250, "ms", 250, 1, "GATE", 0.1f },
    { "Release", 1, 500, 40, "ms", 60, 1, "GATE", 0.1f },
    { "Damping", 0, 100, 35, "%", 0, 0, "TONE", 0 },
    { "Width", 0, 100, 100, "%", 0, 0, "TONE", 0 },
    { "Lo Cut", 20, 1000, 150, "Hz", 200, 0, "TONE", 0 },
    { "Hi Cut", 1000, 20000, 9000, "Hz", 6000, 0, "TONE", 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0 },
    { "Key Source", 0, 6000, 0, "", 0, 0, "KEY", 1, "@key" },
} };

class GateReverb final : public InsertEffect
{
public:
    ~GateReverb() override = default;

    int typeCode() const override { return 38; }
    juce::String name() const override { return "Gate Reverb"; }
    int numParams() const override { return (int) gateReverbParams.size(); }
    const ParamInfo* paramInfo (int index) const override
    {
        return index >= 0 && index < numParams() ? &gateReverbParams[(size_t) index] : nullptr;
    }
    // Has to match the position of Key Source in the table above.
    int keyParamIndex() const override { return 12; }
    float reductionRange() const override { return 60.0f; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        core.prepare (sampleRateIn);
        reset();
    }

    void reset() override
    {
        core.reset();
        keyEnvelope = 0.0f;
        gateGain = 0.0f;
        holdCounter = 0;
    }

    void process (float* left, float* right, int n) override { processWithKey (left, right, nullptr, nullptr, n); }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int n) override
    {
        GateReverbCore::Params p;
        p.mode = timefx::choiceIndex (getParam (0), 0, 2);
        p.preDelayMs = getParam (1);
        p.size = getParam (2) * 0.01f;
        p.decaySeconds = getParam (3);
        p.damping = getParam (7) * 0.01f;
        // Diffusion and modulation are fixed here. In the core 0.85 becomes an all-pass
        // coefficient of 0.69, or 0.74 for Plate.
        p.diffusion = 0.85f;
        p.modulation = 0.15f;
        p.width = getParam (8) * 0.01f;
        p.loCutHz = getParam (9);
        p.hiCutHz = getParam (10);
        // Needed on every block even when nothing changed: in this call the core notices that its
        // glides have finished, snaps to the targets and switches to its settled path.
        core.setParams (p);

        const auto mix = timefx::EqualPowerMix::fromPercent (getParam (11));
        const float threshold = std::pow (10.0f, timefx::finiteOr (getParam (4), -30.0f) / 20.0f);
        const double holdExact = (double) timefx::finiteOr (getParam (5), 250.0f) * 0.001 * rate;
        // Clamped before the cast, since a value beyond int32_t has no defined conversion. The
        // default 250 ms gives 12000 samples at 48 kHz.
        int32_t holdLength = (int32_t) std::clamp (holdExact, 0.0, 1.0e9);
        if (holdLength < 2)
            holdLength = 1;
        const auto envCoefficient = (float) dsp::onePoleCoefficient (0.005, rate);
        // Gain steps are linear: 0.5 ms is 24 samples at 48 kHz, so opening adds 1/24 per sample.
        // The lower bound of 1 keeps a step from exceeding the whole range.
        const auto attackStep = (float) (1.0 / std::max (0.0005 * rate, 1.0));
        const auto releaseStep = (float) (1.0 / std::max ((double) timefx::finiteOr (getParam (6), 40.0f) * 0.001 * rate, 1.0));

        float lowestGain = 1.0f;
        // The gate's state in locals (the output writes could otherwise alias it), a
        // chunk's gains first, then its mix over plain arrays.
        float envelope = keyEnvelope, gain = gateGain;
        int32_t hold = holdCounter;
        for (int i0 = 0; i0 < n; i0 += chunkLength)
        {
            const int m = std::min (chunkLength, n - i0);
            float wetL[chunkLength], wetR[chunkLength], gains[chunkLength];
            core.processBlock (left + i0, right + i0, wetL, wetR, m);
            for (int c = 0; c < m; ++c)
            {
                const int i = i0 + c;
                // An absent key channel falls back to the matching input channel.
                const float kl = keyL != nullptr ? keyL[i] : left[i];
                const float kr = keyR != nullptr ? keyR[i] : right[i];
                const float level = std::max (std::abs (kr), std::abs (kl));
                // Jumps to a peak at once and decays afterwards, so the hold countdown waits for
                // this decay to reach the threshold, not for the key itself.
                envelope = std::max (envelope * envCoefficient, level);

                if (envelope > threshold)
                {
                    hold = holdLength;
                    gain = std::min (gain + attackStep, 1.0f);
                }
                else if (hold > 1)
                {
                    --hold;
                    // The gain keeps opening during hold, so a hit shorter than the attack can
                    // still reach full gain.
                    gain = std::min (gain + attackStep, 1.0f);
                }
                else
                {
                    // A counter of 1 or 0 means release. With a length of 3, the first two samples
                    // at or below the threshold count down to 2 and 1 with the gate held, and the
                    // third starts the fall.
                    if (hold == 1)
                        hold = 0;
                    gain = std::max (gain - releaseStep, 0.0f);
                }
                lowestGain = std::min (lowestGain, gain);
                gains[c] = gain;
            }
            // Overwrites left and right, so it has to follow the gain loop, which may take its key
            // from them.
            mix.mixGained (left + i0, right + i0, wetL, wetR, gains, m);
        }
        keyEnvelope = envelope;
        gateGain = gain;
        holdCounter = hold;

        // The block's lowest gain is floored at 0.001, or -60 dB, in line with reductionRange; the
        // key level below is floored at -100 dB.
        readouts[0].store (20.0f * std::log10 (std::max (0.001f, lowestGain)), std::memory_order_relaxed);
        readouts[1].store (20.0f * std::log10 (std::max (0.00001f, keyEnvelope)), std::memory_order_relaxed);
    }

private:
    static constexpr int chunkLength = 64; // wet samples made per core call, on the stack
    double rate = 48000.0;
    GateReverbCore core;
    float keyEnvelope = 0.0f;
    float gateGain = 0.0f;
    int32_t holdCounter = 0;
};
} // namespace

int createGateReverb (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<GateReverb> (out);
}
