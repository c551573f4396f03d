// Bass contour (type code 74): parallel bass processing. The level-trimmed
// input's low band (fourth-order low-pass at "Tune") is compressed 4:1 above a
// fixed -24 dB threshold, or one that tracks the long-term band level, and is
// added back at the "Mix" level, optionally inverted (a controlled bass cut)
// or alone ("Solo"). Publishes its largest gain reduction in reductionDb.

#include "effects/eq/EqEffects.h"

#include "effects/core/Biquad.h"
#include "effects/core/DspHelpers.h"

#include <array>
#include <cmath>

namespace
{
constexpr int levelIndex = 0, driveIndex = 1, tuneIndex = 2, mixIndex = 3, autoTraceIndex = 4, phaseIndex = 5, soloIndex = 6;
constexpr int numBassParams = 7;

constexpr ParamInfo bassParams[numBassParams] = {
    { "Level", -24.0f, 0.0f, 0.0f, "dB", 0.0f, 1, "INPUT", 0.0f, nullptr, -1, 0 },
    { "Drive", -24.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "SIDE-CHAIN", 0.0f, nullptr, -1, 0 },
    { "Tune", 40.0f, 400.0f, 120.0f, "Hz", 120.0f, 0, "SIDE-CHAIN", 0.0f, nullptr, -1, 0 },
    { "Mix", -24.0f, 12.0f, -6.0f, "dB", 0.0f, 1, "SIDE-CHAIN", 0.0f, nullptr, -1, 0 },
    { "AutoTrace", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "SIDE-CHAIN", 1.0f, "Off|On", -1, 0 },
    { "Phase", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "SIDE-CHAIN", 1.0f, "Off|Invert", -1, 0 },
    { "Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "SIDE-CHAIN", 1.0f, "Off|On", -1, 0 },
};

constexpr float fixedThresholdDb = -24.0f;
constexpr float autoTraceOffsetDb = -6.0f;
constexpr float ratioSlope = 0.75f; // 4:1 above the threshold
constexpr float initialLongTermPower = 1.0e-4f; // -40 dB
constexpr float powerFloor = 1.0e-12f;

/** One-pole coefficient exp(-1 / (T x fs)) with T x fs rounded to single precision. */
float onePole (float timeSeconds, double sampleRate) noexcept
{
    const auto samples = (float) (timeSeconds * sampleRate);
    return std::exp (-1.0f / samples);
}

class BassContour final : public InsertEffect
{
public:
    int typeCode() const override { return 74; }
    juce::String name() const override { return "Bass Contour"; }
    int numParams() const override { return numBassParams; }
    const ParamInfo* paramInfo (int index) const override
    {
        return index >= 0 && index < numBassParams ? &bassParams[index] : nullptr;
    }

    void prepare (double newSampleRate, int) override
    {
        rateHz = newSampleRate;
        reset();
    }

    void reset() override
    {
        for (auto& channel : lowPass)
            for (auto& s : channel)
                s.reset();
        meanSquare = {};
        reduction = 0.0f;
        longTermPower = initialLongTermPower;
        cachedTune = -1.0f;
        reductionDb().exchange (0.0f);
    }

    /** Audio thread. */
    void process (float* left, float* right, int n) override
    {
        const float tune = getParam (tuneIndex);
        if (tune != cachedTune)
        {
            cachedTune = tune;
            const auto k = dsp::rbj::lowPass (tune, rateHz, 0.7071);
            for (auto& channel : lowPass)
                for (auto& s : channel)
                    s.setCoefficients (k);
        }

        const float gl = dsp::dbToGainOrZero (getParam (levelIndex));
        const float gd = dsp::dbToGainOrZero (getParam (driveIndex));
        const float gm = dsp::dbToGainOrZero (getParam (mixIndex)) * (getParam (phaseIndex) > 0.5f ? -1.0f : 1.0f);
        const bool autoTrace = getParam (autoTraceIndex) > 0.5f;
        const bool solo = getParam (soloIndex) > 0.5f;

        const float ka = onePole (0.008f, rateHz);
        const float kr = onePole (0.120f, rateHz);
        const float kt = onePole (2.0f, rateHz);
        const float kv = onePole (0.010f, rateHz);

        float largestReduction = 0.0f;
        float* channels[2] = { left, right };
        for (int i = 0; i < n; ++i)
        {
            std::array<float, 2> x, band;
            for (size_t ch = 0; ch < 2; ++ch)
            {
                x[ch] = channels[ch][i] * gl;
                float b = x[ch] * gd;
                for (auto& s : lowPass[ch])
                    b = (float) s.processSample (b);
                band[ch] = b;
                meanSquare[ch] = kv * meanSquare[ch] + (1.0f - kv) * b * b;
            }

            const float p = std::max ((meanSquare[0] + meanSquare[1]) * 0.5f, powerFloor);
            const float bandDb = 10.0f * std::log10 (p);
            longTermPower = kt * longTermPower + (1.0f - kt) * p;
            const float thresholdDb = autoTrace ? 10.0f * std::log10 (longTermPower) + autoTraceOffsetDb : fixedThresholdDb;
            const float over = std::max (ratioSlope * (bandDb - thresholdDb), 0.0f);

            // Both channels' reductions follow the same target from the same start
            // with the same coefficients, so they are one value: one power of ten.
            float& r = reduction;
            const float k = r < over ? ka : kr;
            r = r + (1.0f - k) * (over - r);
            const float gain = r >= 100.0f ? 0.0f : std::pow (10.0f, -r / 20.0f);
            for (size_t ch = 0; ch < 2; ++ch)
            {
                const float wet = gain * gm * band[ch];
                channels[ch][i] = solo ? wet : x[ch] + wet;
            }
            largestReduction = std::max (largestReduction, r);
        }
        reductionDb().exchange (-largestReduction);
    }

private:
    double rateHz = 48000.0;
    std::array<std::array<dsp::Biquad, 2>, 2> lowPass; // per channel, two sections in series
    std::array<float, 2> meanSquare {};
    float reduction = 0.0f; // dB, shared by both channels (see process)
    float longTermPower = initialLongTermPower;
    float cachedTune = -1.0f;
};
} // namespace

int createBassContour (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<BassContour> (out);
}
