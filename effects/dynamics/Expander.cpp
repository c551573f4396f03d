// Expander (type code 16): a per-channel downward expander with peak or RMS
// detection, stereo link, hold and a gain floor, over a look-ahead delay. Key
// filters, look-ahead and "Live Mode" as in KeyedDynamics.h.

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
    pRatio,
    pRange,
    pKnee,
    pAttack,
    pHold,
    pRelease,
    pLookahead,
    pDetector,
    pLink,
    pMix,
    pKeyHp,
    pKeyLp,
    pKeyListen,
    pKeySource,
    pLiveMode,
    numExpanderParams
};

// clang-format off
const std::array<ParamInfo, numExpanderParams> expanderParams { {
    { "Threshold", -80.0f, 0.0f, -45.0f, "dB", -40.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Ratio", 1.0f, 20.0f, 3.0f, ":1", 4.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 80.0f, 40.0f, "dB", 30.0f, 0, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Knee", 0.0f, 24.0f, 6.0f, "dB", 0.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 100.0f, 1.0f, "ms", 5.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Hold", 0.0f, 500.0f, 30.0f, "ms", 80.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 5.0f, 2000.0f, 150.0f, "ms", 200.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Lookahead", 0.0f, 10.0f, 1.0f, "ms", 0.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Detector", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "DETECT", 1.0f, "Peak|RMS", -1, 0 },
    { "Link", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "DETECT", 0.0f, nullptr, -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "DETECT", 0.0f, nullptr, -1, 0 },
    { "Key HP", 20.0f, 2000.0f, 20.0f, "Hz", 200.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key LP", 1000.0f, 20000.0f, 20000.0f, "Hz", 8000.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
    { "Live Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOOK-AHEAD", 1.0f, "Follow|Always on", -1, 0 },
} };
// clang-format on

class Expander final : public InsertEffect
{
public:
    int typeCode() const override { return 16; }
    juce::String name() const override { return "Expander"; }
    int numParams() const override { return numExpanderParams; }
    const ParamInfo* paramInfo (int index) const override { return &expanderParams[(size_t) index]; }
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
        env = { 0.0f, 0.0f };
        gain = { 1.0f, 1.0f };
        hold = { 0, 0 };
    }

    void process (float* left, float* right, int numSamples) override
    {
        processWithKey (left, right, nullptr, nullptr, numSamples);
    }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples) override
    {
        if (! ring.isPrepared())
            return;

        const float threshold = readParam (*this, pThreshold);
        const float r = std::max (readParam (*this, pRatio), 1.0f) - 1.0f;
        const float floorGain = std::pow (10.0f, -readParam (*this, pRange) / 20.0f);
        const float knee = readParam (*this, pKnee);
        const float attack = (float) coefficientForMs (readParam (*this, pAttack), rate);
        const float release = (float) coefficientForMs (readParam (*this, pRelease), rate);
        const int holdLength = (int) (readParam (*this, pHold) * rate / 1000.0);
        const bool rms = readParam (*this, pDetector) >= 0.5f;
        const float link = readParam (*this, pLink) / 100.0f;
        const float mix = readParam (*this, pMix) / 100.0f;
        const bool listen = readParam (*this, pKeyListen) > 0.5f;
        const float peakDecay = (float) coefficientForMs (5.0, rate);
        const float rmsCoeff = (float) coefficientForMs (10.0, rate);
        const int delay = lookAheadSamples (readParam (*this, pLookahead), readParam (*this, pLiveMode), rate, ring.size());
        keyFilters.update (readParam (*this, pKeyHp), readParam (*this, pKeyLp), rate);

        const float halfKnee = knee * 0.5f;
        const KeyInput key (left, right, keyL, keyR);
        float lowest = 1.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            const std::array<float, 2> k { keyFilters.left.process (key.left[i]), keyFilters.right.process (key.right[i]) };
            float dL = left[i], dR = right[i];
            ring.process (dL, dR, delay);

            std::array<float, 2> level {};
            for (size_t ch = 0; ch < 2; ++ch)
            {
                if (rms)
                {
                    env[ch] = env[ch] * rmsCoeff + (1.0f - rmsCoeff) * k[ch] * k[ch];
                    level[ch] = 10.0f * std::log10 (env[ch] + 1.0e-12f);
                }
                else
                {
                    env[ch] = std::max (env[ch] * peakDecay, std::abs (k[ch]));
                    level[ch] = 20.0f * std::log10 (env[ch] + 1.0e-6f);
                }
            }

            const float loudest = std::max (level[0], level[1]);
            for (size_t ch = 0; ch < 2; ++ch)
            {
                const float lv = level[ch] + (loudest - level[ch]) * link;
                const float x = lv - threshold;
                float g = 0.0f;
                if (knee <= 0.01f)
                    g = x < 0.0f ? r * x : 0.0f;
                else if (std::abs (x) <= halfKnee)
                {
                    const float d = threshold + halfKnee - lv;
                    g = -r * d * d / (2.0f * knee);
                }
                else if (x < -halfKnee)
                    g = r * x;

                const float target = std::max (std::pow (10.0f, g / 20.0f), floorGain);
                if (target > 0.97f)
                    hold[ch] = holdLength;

                if (gain[ch] < target)
                    gain[ch] = gain[ch] * attack + target * (1.0f - attack);
                else if (hold[ch] >= 1)
                    --hold[ch];
                else
                    gain[ch] = gain[ch] * release + target * (1.0f - release);
            }

            if (listen)
            {
                left[i] = k[0];
                right[i] = k[1];
            }
            else
            {
                left[i] = dL * (1.0f - mix) + dL * gain[0] * mix;
                right[i] = dR * (1.0f - mix) + dR * gain[1] * mix;
            }
            lowest = std::min (lowest, std::min (gain[0], gain[1]));
        }

        reductionDb().store (gainToDb (lowest), std::memory_order_relaxed);
    }

private:
    double rate = 48000.0;
    LookAheadRing ring;
    KeyFilterPair keyFilters;
    std::array<float, 2> env { 0.0f, 0.0f };
    std::array<float, 2> gain { 1.0f, 1.0f };
    std::array<int, 2> hold { 0, 0 };
};
} // namespace

int createExpander (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Expander> (out);
}
