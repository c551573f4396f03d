// Hum Remover (type code 51): cuts the mains fundamental and its harmonics
// with a cascade of narrow peaking cuts. The fundamental is 50 Hz, 60 Hz or,
// in Auto, whichever of the two a pair of Goertzel detectors finds clearly
// stronger in each half-second window. The first readout carries the
// fundamental in use (Hz) for the hum display, not a gain reduction.

#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace
{
using namespace dynamics;

enum Param
{
    pMains,
    pHarmonics,
    pWidth,
    pDepth,
    numHumParams
};

// clang-format off
const std::array<ParamInfo, numHumParams> humParams { {
    { "Mains", 0.0f, 2.0f, 2.0f, "", 0.0f, 0, "MAINS", 1.0f, "50 Hz|60 Hz|Auto", -1, 0 },
    { "Harmonics", 1.0f, 8.0f, 5.0f, "", 0.0f, 0, "FILTER", 1.0f, nullptr, -1, 0 },
    { "Width (Q)", 5.0f, 100.0f, 30.0f, "", 0.0f, 0, "FILTER", 0.0f, nullptr, -1, 0 },
    { "Depth", 0.0f, 60.0f, 30.0f, "dB", 0.0f, 0, "FILTER", 0.0f, nullptr, -1, 0 },
} };
// clang-format on

constexpr int maxStages = 8;
constexpr float defaultFundamentalHz = 60.0f;

/** One Goertzel accumulator (the last two states of the recursion). */
struct Goertzel
{
    double s1 = 0.0, s2 = 0.0;

    void push (double coefficient2Cos, double v) noexcept
    {
        const double s = coefficient2Cos * s1 - s2 + v;
        s2 = s1;
        s1 = s;
    }

    double power (double cosW) const noexcept { return s1 * s1 + s2 * s2 - 2.0 * cosW * s1 * s2; }
};

class HumRemover final : public InsertEffect
{
public:
    int typeCode() const override { return 51; }
    juce::String name() const override { return "Hum Remover"; }
    int numParams() const override { return numHumParams; }
    const ParamInfo* paramInfo (int index) const override { return &humParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        reset();
    }

    void reset() override
    {
        for (auto& s : stages)
            for (auto& ch : s)
                ch.reset();
        restartWindow();
        designKey = -1;
        detectedHz = defaultFundamentalHz;
        reductionDb().store (0.0f);
    }

    void process (float* left, float* right, int numSamples) override
    {
        const int mode = (int) std::lround (readParam (*this, pMains));
        const int stageCount = std::clamp ((int) std::lround (readParam (*this, pHarmonics)), 1, maxStages);
        const float q = readParam (*this, pWidth);
        const float depth = readParam (*this, pDepth);

        if (mode > 1 && numSamples > 0)
            detect (left, right, numSamples);

        const float fundamental = mode == 0 ? 50.0f : (mode == 1 ? 60.0f : detectedHz);
        // Parameters are finite and in range (readParam), so these casts are safe.
        const int key = (int) q + (int) depth * 10000000 + stageCount * 100 + (int) (10.0f * fundamental) * 1000;
        if (key != designKey)
        {
            design (fundamental, stageCount, q, depth);
            designKey = key;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            float l = left[i], r = right[i];
            for (int s = 0; s < stageCount; ++s)
            {
                l = (float) stages[(size_t) s][0].processSample (l);
                r = (float) stages[(size_t) s][1].processSample (r);
            }
            left[i] = l;
            right[i] = r;
        }

        reductionDb().store (fundamental, std::memory_order_relaxed);
    }

private:
    void restartWindow() noexcept
    {
        goertzel50 = {};
        goertzel60 = {};
        windowCount = 0;
        windowEnergy = 0.0;
    }

    /** Runs the 50/60 Hz detectors over the block and decides at the end of each 0.5 s window. */
    void detect (const float* left, const float* right, int numSamples) noexcept
    {
        const double c50 = std::cos (2.0 * std::numbers::pi * 50.0 / rate);
        const double c60 = std::cos (2.0 * std::numbers::pi * 60.0 / rate);
        const int windowLength = std::max (1, (int) (0.5 * rate));
        for (int i = 0; i < numSamples; ++i)
        {
            const double v = ((double) left[i] + (double) right[i]) * 0.5;
            goertzel50.push (2.0 * c50, v);
            goertzel60.push (2.0 * c60, v);
            windowEnergy += v * v;
            if (++windowCount >= windowLength)
            {
                if (windowEnergy > 1.0e-9)
                {
                    const double p50 = goertzel50.power (c50), p60 = goertzel60.power (c60);
                    if (p50 > 1.5 * p60 || p60 > 1.5 * p50)
                        detectedHz = p50 > p60 ? 50.0f : 60.0f;
                }
                restartWindow();
            }
        }
        // A non-finite input must not poison the next windows.
        if (! std::isfinite (windowEnergy))
            restartWindow();
    }

    /** Peaking cuts of -depth dB at k x f for the used stages below 0.45 x rate; identity elsewhere. States are kept. */
    void design (float fundamental, int stageCount, float q, float depth) noexcept
    {
        const double a = std::pow (10.0, -depth / 40.0);
        for (int k = 1; k <= maxStages; ++k)
        {
            const double hz = (double) k * fundamental;
            dsp::BiquadCoefficients c;
            if (k <= stageCount && hz < dsp::maxDesignFrequency (rate))
                c = peakingCut (hz, q, a);
            else
                c = peakingCut (1000.0, 1.0, 1.0); // A = 1: an identity filter
            for (auto& ch : stages[(size_t) k - 1])
                ch.setCoefficients (c);
        }
    }

    dsp::BiquadCoefficients peakingCut (double hz, double q, double a) const noexcept
    {
        const double w = 2.0 * std::numbers::pi * dsp::clampDesignFrequency (hz, rate) / rate;
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha / a;
        return { (1.0 + alpha * a) / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha * a) / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha / a) / a0 };
    }

    double rate = 48000.0;
    std::array<std::array<dsp::Biquad, 2>, maxStages> stages;
    int designKey = -1;
    Goertzel goertzel50, goertzel60;
    int windowCount = 0;
    double windowEnergy = 0.0;
    float detectedHz = defaultFundamentalHz;
};
} // namespace

int createHumRemover (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<HumRemover> (out);
}
