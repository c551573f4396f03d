// "Auto Wah" (type 66): an envelope follower on the louder channel sweeps a
// resonant band-pass or low-pass state-variable filter exponentially between
// "Min" and "Max"; both channels share the coefficients; linear mix.

#include "effects/core/DspHelpers.h"
#include "effects/core/InsertEffect.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"

#include <array>
#include <cmath>

namespace
{
const std::array<ParamInfo, 8> autoWahParams { {
    { "Mode", 0, 1, 0, "", 0, 0, "FILTER", 1, "Band pass|Low pass" },
    { "Min", 80, 1500, 300, "Hz", 400, 0, "FILTER", 0 },
    { "Max", 600, 6000, 2500, "Hz", 2000, 0, "FILTER", 0 },
    { "Resonance", 0.5f, 12, 5, "", 3, 1, "FILTER", 0 },
    { "Sensitivity", 0, 40, 18, "dB", 18, 1, "FOLLOWER", 0 },
    { "Attack", 1, 100, 5, "ms", 10, 1, "FOLLOWER", 0.1f },
    { "Release", 10, 800, 150, "ms", 150, 0, "FOLLOWER", 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0 },
} };

class AutoWah final : public InsertEffect
{
public:
    ~AutoWah() override = default;

    int typeCode() const override { return 66; }
    juce::String name() const override { return "Auto Wah"; }
    int numParams() const override { return (int) autoWahParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &autoWahParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        reset();
    }

    void reset() override
    {
        s1 = { 0.0, 0.0 };
        s2 = { 0.0, 0.0 };
        envelope = 0.0f;
        g = 0.1;
        k = 1.0;
    }

    void process (float* left, float* right, int n) override
    {
        const double fMin = std::clamp ((double) timefx::finiteOr (getParam (1), 300.0f), 1.0, 0.45 * rate);
        // Max is held at least 1 Hz above Min, so the log below stays positive: Min 1500 with Max
        // 600 sweeps 1500 to 1501 Hz.
        const double fTop = std::max ((double) timefx::finiteOr (getParam (2), 2500.0f), fMin + 1.0);
        // Damping is the inverse of Resonance, 5 giving 0.2; the floor of 0.5 caps it at 2.
        k = 1.0 / std::max (0.5, (double) timefx::finiteOr (getParam (3), 5.0f));
        const float sensitivity = std::pow (10.0f, timefx::finiteOr (getParam (4), 18.0f) / 20.0f);
        const float attackMs = std::max (0.01f, timefx::finiteOr (getParam (5), 5.0f));
        const float releaseMs = std::max (0.01f, timefx::finiteOr (getParam (6), 150.0f));
        const bool lowPassMode = getParam (0) > 0.5f;
        const float mix = timefx::finiteOr (getParam (7), 100.0f) * 0.01f;
        // Sweep width in natural-log units, so equal envelope steps give equal musical intervals:
        // 300 to 2500 Hz spans 2.12, and an envelope of 0.5 lands at 866 Hz.
        const double span = std::log (fTop / fMin);
        if (n <= 0)
            return;

        const auto attack = (float) dsp::onePoleCoefficient (attackMs * 0.001, rate);
        const auto release = (float) dsp::onePoleCoefficient (releaseMs * 0.001, rate);
        float* io[2] = { left, right };

        for (int i = 0; i < n; ++i)
        {
            // Both channels are read here before the filter overwrites them in place, so the
            // follower hears the dry input.
            const float d = std::max (std::abs (left[i]), std::abs (right[i])) * sensitivity;
            const float c = d > envelope ? attack : release;
            envelope = envelope * c + (1.0f - c) * d;

            // The costly exp and tan run every eighth sample. Since i restarts at 0, each block
            // sets a1 to a3 before using them, so reset need not touch them.
            if (i % 8 == 0)
            {
                // Levels above 1 stay at the top of the sweep. The 0.45 limit is needed again here
                // because fTop is not bounded by the rate, and tan grows without limit towards
                // half the rate.
                const double fc = std::min (fMin * std::exp ((double) std::clamp (envelope, 0.0f, 1.0f) * span), 0.45 * rate);
                g = std::tan (std::numbers::pi * fc / rate);
                a1 = 1.0 / (1.0 + g * (g + k));
                a2 = g * a1;
                a3 = g * a2;
            }

            for (size_t ch = 0; ch < 2; ++ch)
            {
                const double x = io[ch][i];
                const double w3 = x - s2[ch];
                const double w1 = a1 * s1[ch] + a2 * w3;
                const double w2 = s2[ch] + a2 * s1[ch] + a3 * w3;
                // Trapezoidal integrator update: w1 is the band-pass and w2 the low-pass output,
                // and both states must advance only after both outputs are computed.
                s1[ch] = 2.0 * w1 - s1[ch];
                s2[ch] = 2.0 * w2 - s2[ch];
                // Scaling by k brings the band-pass peak to unity at any Resonance, while the
                // low-pass keeps its resonant peak, about 5 times at Resonance 5.
                const auto filtered = (float) (lowPassMode ? w2 : k * w1);
                io[ch][i] = io[ch][i] + (filtered - io[ch][i]) * mix;
            }
        }
    }

private:
    double rate = 48000.0;
    std::array<double, 2> s1 {}, s2 {};
    float envelope = 0.0f;
    double g = 0.1, k = 1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
};
} // namespace

int createAutoWah (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<AutoWah> (out);
}
