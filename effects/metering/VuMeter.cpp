// VU Meter (type code 43): a stereo needle meter that passes audio
// unchanged. A rectifier envelope per channel with VU (65 ms / 65 ms, scale
// 1.11 so a sine reads its RMS) or PPM (5 ms / 650 ms) ballistics, read in dB
// relative to the chosen calibration level, and a peak lamp lit by any sample
// at or above 0.966 for "Peak Hold" seconds counted in whole blocks.

#include "effects/core/VectorMath.h"
#include "effects/metering/MeteringEffects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
enum Param
{
    pCalibration,
    pMode,
    pBacklight,
    pPeakHold,
    numVuParams
};

// clang-format off
const std::array<ParamInfo, numVuParams> vuParams { {
    { "Calibration", 0.0f, 3.0f, 1.0f, "", 0.0f, 0, "METER", 1.0f, "-20 dBFS|-18 dBFS|-14 dBFS|-12 dBFS", -1, 0 },
    { "Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "METER", 1.0f, "VU|PPM", -1, 0 },
    { "Backlight", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "METER", 1.0f, "Off|On", -1, 0 },
    { "Peak Hold", 0.5f, 10.0f, 2.0f, "s", 2.0f, 1, "METER", 0.1f, nullptr, -1, 0 },
} };
// clang-format on

constexpr float calibrationDbfs[4] = { -20.0f, -18.0f, -14.0f, -12.0f };
constexpr float lampThreshold = 0.966f;

struct Ballistics
{
    float attackSeconds, releaseSeconds, scale;
};
constexpr Ballistics vuBallistics { 0.065f, 0.065f, 1.11f };
constexpr Ballistics ppmBallistics { 0.005f, 0.65f, 1.0f };

class VuMeter final : public VuMeterEffect
{
public:
    VuMeter() { publishResetValues(); }

    int typeCode() const override { return 43; }
    juce::String name() const override { return "VU Meter"; }
    int numParams() const override { return numVuParams; }
    const ParamInfo* paramInfo (int index) const override { return &vuParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    float needleDb (int channel) const override { return readouts[(size_t) (channel & 1)].load (std::memory_order_relaxed); }
    bool peakLamp (int channel) const override { return readouts[(size_t) (2 + (channel & 1))].load (std::memory_order_relaxed) > 0.5f; }

    void prepare (double sampleRate, int) override
    {
        rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
        reset();
    }

    void reset() override
    {
        envelope = { 0.0f, 0.0f };
        holdCounter = { 0, 0 };
        publishResetValues();
    }

    void process (float* left, float* right, int n) override
    {
        const int calibration = std::clamp ((int) std::lround (getParam (pCalibration)), 0, 3);
        const float offsetDb = -calibrationDbfs[calibration];
        const auto& ballistics = getParam (pMode) > 0.5f ? ppmBallistics : vuBallistics;
        const float attack = std::exp (-1.0f / (ballistics.attackSeconds * (float) rate));
        const float release = std::exp (-1.0f / (ballistics.releaseSeconds * (float) rate));
        const int holdLength = (int) (rate * (double) getParam (pPeakHold));

        // The two channels' envelopes in two lanes of one vector (each lane the
        // one-channel recursion), and their largest magnitudes for the lamps (a NaN
        // sample lights nothing, as a failed comparison did).
        dsp::Float4 env { envelope[0], envelope[1], 0.0f, 0.0f };
        dsp::Float4 peak {};
        const float oneLessAttack = 1.0f - attack, oneLessRelease = 1.0f - release;
        for (int i = 0; i < n; ++i)
        {
            const dsp::Float4 u = dsp::abs4 (dsp::Float4 { left[i], right[i], 0.0f, 0.0f });
            const dsp::Float4 step = env < u ? dsp::splat4 (oneLessAttack) : dsp::splat4 (oneLessRelease);
            env += step * (u - env);
            peak = peak < u ? u : peak;
        }
        for (size_t ch = 0; ch < 2; ++ch)
        {
            float e = env[ch];
            if (! std::isfinite (e))
                e = 0.0f;
            envelope[ch] = e;
            const bool over = peak[ch] >= lampThreshold;
            holdCounter[ch] = over ? holdLength : std::max (0, holdCounter[ch] - std::max (0, n));

            readouts[ch].store (20.0f * std::log10 (std::max (e * ballistics.scale, 1e-6f)) + offsetDb, std::memory_order_relaxed);
            readouts[2 + ch].store (holdCounter[ch] >= 1 ? 1.0f : 0.0f, std::memory_order_relaxed);
        }
    }

private:
    void publishResetValues() noexcept
    {
        readouts[0].store (-30.0f);
        readouts[1].store (-30.0f);
        readouts[2].store (0.0f);
        readouts[3].store (0.0f);
    }

    double rate = 48000.0;
    std::array<float, 2> envelope { 0.0f, 0.0f };
    std::array<int, 2> holdCounter { 0, 0 };
};
} // namespace

int createVuMeter (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<VuMeter> (out);
}
