// Megaphone (type 69): steep band limit, resonant horn peak, overdriven
// driver, optional hiss and mono fold-down, rendered in the 2x drive stage
// with the silence warm-up.

#include "effects/colour/ColourEffects.h"
#include "effects/colour/OversampledStage.h"
#include "effects/colour/ShapingBlocks.h"
#include "effects/core/Biquad.h"
#include "effects/core/DspHelpers.h"

namespace
{
using namespace colour;

constexpr ParamInfo megaphoneParams[] = {
    { "Low Cut", 200, 800, 450, "Hz", 400, 0, "BAND", 0, nullptr, -1, 0 },
    { "High Cut", 2000, 6000, 3200, "Hz", 3000, 0, "BAND", 0, nullptr, -1, 0 },
    { "Horn Freq", 800, 2500, 1400, "Hz", 1400, 0, "HORN", 0, nullptr, -1, 0 },
    { "Resonance", 0, 12, 6, "dB", 6, 1, "HORN", 0, nullptr, -1, 0 },
    { "Drive", 0, 100, 55, "%", 0, 0, "DRIVER", 0, nullptr, -1, 0 },
    { "Hiss", 0, 100, 0, "%", 0, 0, "DRIVER", 0, nullptr, -1, 0 },
    { "Mono", 0, 1, 1, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
    { "Output", -12, 6, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
};

constexpr uint32_t hissSeed = 12345u;

class Megaphone final : public OversampledDriveEffect
{
public:
    Megaphone() : OversampledDriveEffect (WarmUp::silence) {}

    int typeCode() const override { return 69; }
    juce::String name() const override { return "Megaphone"; }
    int numParams() const override { return (int) std::size (megaphoneParams); }
    const ParamInfo* paramInfo (int i) const override { return &megaphoneParams[i]; }

private:
    struct Chain
    {
        dsp::Biquad highPass1, highPass2, lowPass1, lowPass2, horn, postHighPass, postLowPass;
        AdaaTanh tanh;

        void reset() noexcept
        {
            for (auto* s : { &highPass1, &highPass2, &lowPass1, &lowPass2, &horn, &postHighPass, &postLowPass })
                s->reset();
            tanh.reset();
        }
    };

    static float run (dsp::Biquad& s, float x) noexcept { return (float) s.processSample (x); }

    void clearState() noexcept override
    {
        for (auto& c : chains)
            c.reset();
        hissHighPass.reset();
        hissLowPass.reset();
        hissState = hissSeed;
        chainsShared = true;
        cachedLowCut = cachedHighCut = cachedHorn = cachedResonance = -1.0f;
    }

    void updateCoefficients() noexcept
    {
        const float lowCut = getParam (0), highCut = getParam (1), horn = getParam (2), resonance = getParam (3);
        if (lowCut == cachedLowCut && highCut == cachedHighCut && horn == cachedHorn && resonance == cachedResonance)
            return;
        cachedLowCut = lowCut;
        cachedHighCut = highCut;
        cachedHorn = horn;
        cachedResonance = resonance;

        const double r = workingRate;
        const auto hp = dsp::rbj::highPass (lowCut, r);
        const auto lp = dsp::rbj::lowPass (highCut, r);
        const auto peak = resonance > 0.005f ? dsp::rbj::peaking (horn, r, 2.0, resonance) : dsp::BiquadCoefficients::identity();
        for (auto& c : chains)
        {
            c.highPass1.setCoefficients (hp);
            c.highPass2.setCoefficients (hp);
            c.postHighPass.setCoefficients (hp);
            c.lowPass1.setCoefficients (lp);
            c.lowPass2.setCoefficients (lp);
            c.postLowPass.setCoefficients (lp);
            c.horn.setCoefficients (peak);
        }
        hissHighPass.setCoefficients (hp);
        hissLowPass.setCoefficients (lp);
    }

    void render (float* ch0, float* ch1, int count) noexcept override
    {
        updateCoefficients();
        const double g = 1.0 + 29.0 * getParam (4) / 100.0;
        const float normaliser = (float) (0.25 / std::tanh (0.25 * g));
        const float h = getParam (5) * 0.01f * 0.06f;
        const bool mono = getParam (6) > 0.5f;
        const float m = getParam (7) * 0.01f;
        const float outDb = getParam (8);
        const float o = dsp::dbToGainOrZero (outDb);
        const float offset = (float) std::tanh (0.1);

        // Each channel's filters before the shaper and after it, in order.
        const std::array<dsp::Biquad*, 5> before[2] = {
            { &chains[0].highPass1, &chains[0].highPass2, &chains[0].lowPass1, &chains[0].lowPass2, &chains[0].horn },
            { &chains[1].highPass1, &chains[1].highPass2, &chains[1].lowPass1, &chains[1].lowPass2, &chains[1].horn },
        };
        const std::array<dsp::Biquad*, 2> after[2] = { { &chains[0].postHighPass, &chains[0].postLowPass },
                                                       { &chains[1].postHighPass, &chains[1].postLowPass } };

        // A run at a time: the hiss, both chains up to the shaper (left and right in
        // the two lanes of one vector), the anti-aliased tanh over the run (its
        // antiderivatives two at a time), then the chains after it; every filter sees
        // the same inputs in the same order as sample by sample.
        for (int start = 0; start < count; start += runLength)
        {
            const int n = std::min (runLength, count - start);
            float hiss[runLength], y[2][runLength];
            for (int i = 0; i < n; ++i)
            {
                float t = 0.0f;
                if (h > 0.0f)
                {
                    hissState = hissState * 1664525u + 1013904223u;
                    const float v = (float) (hissState >> 8) * (1.0f / 8388608.0f) - 1.0f;
                    t = run (hissLowPass, run (hissHighPass, v)) * h;
                }
                hiss[i] = t;
                const float xL = ch0[start + i], xR = ch1[start + i];
                y[0][i] = mono ? (xL + xR) * 0.5f : xL;
                y[1][i] = mono ? (xL + xR) * 0.5f : xR;
            }
            // Mono with both chains in the same state: the channels' wet signals are the
            // same, so one chain runs (its filters one after another, as each lane of
            // the pair form) and the other takes its state.
            const bool shared = mono && chainsShared;
            chainsShared = shared;
            const int chainCount = shared ? 1 : 2;
            if (shared)
            {
                for (int i = 0; i < n; ++i)
                {
                    float v = y[0][i];
                    for (auto* filter : before[0])
                        v = run (*filter, v);
                    y[0][i] = v;
                }
            }
            else
                dsp::Biquad::processChainPair (before[0], before[1], y[0], y[1], n);
            float u[2][runLength]; // the shaper's inputs, rounded to float as it takes them
            for (int c = 0; c < chainCount; ++c)
                for (int i = 0; i < n; ++i)
                    u[c][i] = (float) ((double) y[c][i] * g + 0.1);
            for (int c = 0; c < chainCount; ++c)
                chains[c].tanh.processRun (u[c], n);
            for (int c = 0; c < chainCount; ++c)
                for (int i = 0; i < n; ++i)
                    y[c][i] = u[c][i] - offset;
            if (shared)
            {
                for (int i = 0; i < n; ++i)
                    y[0][i] = run (chains[0].postLowPass, run (chains[0].postHighPass, y[0][i]));
                chains[1] = chains[0];
            }
            else
                dsp::Biquad::processChainPair (after[0], after[1], y[0], y[1], n);
            float* outs[2] = { ch0 + start, ch1 + start };
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const float d = outs[c][i];
                    outs[c][i] = (m * (normaliser * y[shared ? 0 : c][i] + hiss[i] - d) + d) * o;
                }
        }
    }

    static constexpr int runLength = 64; // samples per run, on the stack
    Chain chains[2];
    dsp::Biquad hissHighPass, hissLowPass;
    uint32_t hissState = hissSeed;
    bool chainsShared = true; // both chains hold the same state (so far only mono runs)
    float cachedLowCut = -1.0f, cachedHighCut = -1.0f, cachedHorn = -1.0f, cachedResonance = -1.0f;
};
} // namespace

int createMegaphone (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Megaphone> (out);
}
