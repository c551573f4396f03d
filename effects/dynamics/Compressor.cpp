// Compressor (type code 4): a feed-forward peak compressor with soft knee,
// parallel mix and a high-passed key. The detector is the instantaneous key
// peak; the gain change is smoothed in dB with attack and release.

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
    pKnee,
    pAttack,
    pRelease,
    pMakeup,
    pMix,
    pKeyHp,
    pKeyListen,
    pKeySource,
    numCompressorParams
};

// clang-format off
const std::array<ParamInfo, numCompressorParams> compressorParams { {
    { "Threshold", -60.0f, 0.0f, -18.0f, "dB", -24.0f, 1, "DYNAMICS", 0.0f, nullptr, -1, 0 },
    { "Ratio", 1.0f, 20.0f, 4.0f, ":1", 4.0f, 1, "DYNAMICS", 0.0f, nullptr, -1, 0 },
    { "Knee", 0.0f, 24.0f, 6.0f, "dB", 0.0f, 1, "DYNAMICS", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 200.0f, 10.0f, "ms", 10.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 5.0f, 2000.0f, 120.0f, "ms", 150.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Makeup", 0.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Key HP", 20.0f, 2000.0f, 20.0f, "Hz", 200.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
} };
// clang-format on

class Compressor final : public InsertEffect
{
public:
    int typeCode() const override { return 4; }
    juce::String name() const override { return "Compressor"; }
    int numParams() const override { return numCompressorParams; }
    const ParamInfo* paramInfo (int index) const override { return &compressorParams[(size_t) index]; }
    int keyParamIndex() const override { return pKeySource; }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        reset();
    }

    void reset() override
    {
        keyFilters.reset();
        gainDb = 0.0f;
    }

    void process (float* left, float* right, int numSamples) override
    {
        processWithKey (left, right, nullptr, nullptr, numSamples);
    }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples) override
    {
        const float threshold = readParam (*this, pThreshold);
        const float ratio = readParam (*this, pRatio);
        const float knee = readParam (*this, pKnee);
        const float attack = (float) coefficientForMs (readParam (*this, pAttack), rate);
        const float release = (float) coefficientForMs (readParam (*this, pRelease), rate);
        const float makeup = readParam (*this, pMakeup);
        const float mix = readParam (*this, pMix) / 100.0f;
        const bool listen = readParam (*this, pKeyListen) > 0.5f;
        keyFilters.update (readParam (*this, pKeyHp), KeyFilter::lowPassOffHz, rate);

        const KeyInput key (left, right, keyL, keyR);
        float lowest = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const float kL = keyFilters.left.process (key.left[i]);
            const float kR = keyFilters.right.process (key.right[i]);
            const float over = 20.0f * std::log10 (std::max (std::abs (kL), std::abs (kR)) + 1.0e-9f) - threshold;
            const float target = compressorCurveDb (over, knee, ratio);
            const float c = target < gainDb ? attack : release;
            gainDb = gainDb * c + target * (1.0f - c);
            const float g = dbToGain (gainDb + makeup);

            if (listen)
            {
                left[i] = kL;
                right[i] = kR;
            }
            else
            {
                const float xL = left[i], xR = right[i];
                left[i] = xL + (xL * g - xL) * mix;
                right[i] = xR + (xR * g - xR) * mix;
            }
            lowest = std::min (lowest, gainDb);
        }

        if (! std::isfinite (gainDb))
            gainDb = 0.0f;
        reductionDb().store (std::isfinite (lowest) ? lowest : 0.0f, std::memory_order_relaxed);
    }

private:
    double rate = 48000.0;
    KeyFilterPair keyFilters;
    float gainDb = 0.0f;
};
} // namespace

int createCompressor (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Compressor> (out);
}
