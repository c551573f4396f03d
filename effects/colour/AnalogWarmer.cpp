// Analog Warmer (type 25): low-shelf lift, even-order term, optional tanh
// saturation, high-shelf tone, softening low-pass and a slow stereo level
// drift, rendered in the 2x drive stage.

#include "effects/colour/ColourEffects.h"
#include "effects/colour/OversampledStage.h"
#include "effects/colour/ShapingBlocks.h"
#include "effects/core/Biquad.h"

namespace
{
using namespace colour;

constexpr ParamInfo analogWarmerParams[] = {
    { "Warmth", 0, 100, 50, "%", 0, 0, "CHARACTER", 0, nullptr, -1, 0 },
    { "Saturation", 0, 100, 30, "%", 0, 0, "CHARACTER", 0, nullptr, -1, 0 },
    { "Tone", -100, 100, 0, "%", 0, 0, "CHARACTER", 0, nullptr, -1, 0 },
    { "Soften", 0, 100, 20, "%", 0, 0, "CHARACTER", 0, nullptr, -1, 0 },
    { "Drift", 0, 100, 25, "%", 0, 0, "ANALOG", 0, nullptr, -1, 0 },
    { "Output", -6, 6, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
};

class AnalogWarmer final : public OversampledDriveEffect
{
public:
    AnalogWarmer() : OversampledDriveEffect (WarmUp::none) {}

    int typeCode() const override { return 25; }
    juce::String name() const override { return "Analog Warmer"; }
    int numParams() const override { return (int) std::size (analogWarmerParams); }
    const ParamInfo* paramInfo (int i) const override { return &analogWarmerParams[i]; }

private:
    struct Channel
    {
        dsp::Biquad lowShelf, highShelf;
        AdaaTanh tanh;
        DcBlocker dc;
        ToneLowPass soften;
    };

    void clearState() noexcept override
    {
        for (auto& c : channels)
        {
            c.lowShelf.reset();
            c.highShelf.reset();
            c.tanh.reset();
            c.dc.reset();
            c.soften.reset();
        }
        driftPhase[0] = 0.0;
        driftPhase[1] = 0.37;
        driftValue[0] = driftValue[1] = 0.0f;
        cachedWarmth = cachedTone = cachedSoften = -999.0f;
    }

    /** Moves channel ci's drift on by one 64-sample run and returns its gain: the two
        slow sines by dsp::sin4 and the dB-to-gain by dsp::fastExp (the drift is at most
        0.1 dB, so its gain stays within 1e-8 of the library forms'). */
    float advanceDrift (int ci, double r, float d) noexcept
    {
        driftPhase[ci] += 64.0 * 0.05 / r;
        const double p = driftPhase[ci] - std::floor (driftPhase[ci]);
        const double p2 = 2.71 * driftPhase[ci];
        constexpr double twoPi = 2.0 * std::numbers::pi;
        const dsp::Float4 sines = dsp::sin4 (dsp::Float4 { (float) (twoPi * p), (float) (twoPi * (p2 - std::floor (p2))), 0.0f, 0.0f });
        driftValue[ci] = sines[0] + 0.5f * sines[1];
        constexpr float ln10Over20 = 0.115129255f;
        return dsp::fastExp (dsp::splat4 (driftValue[ci] * d * 0.667f * ln10Over20))[0];
    }

    void render (float* ch0, float* ch1, int count) noexcept override
    {
        const double r = workingRate;
        const float w = getParam (0) * 0.01f;
        const float sat = getParam (1) * 0.01f;
        const float t = getParam (2) * 0.01f;
        const float s = getParam (3) * 0.01f;
        const float d = getParam (4) * 0.01f * 0.15f;
        const float o = dbToGain (getParam (5));

        if (w != cachedWarmth || t != cachedTone || s != cachedSoften)
        {
            cachedWarmth = w;
            cachedTone = t;
            cachedSoften = s;
            const double lowDb = 5.0 * w, highDb = 4.0 * t;
            const auto low = dsp::rbj::lowShelf (std::min (0.45 * r, 120.0), r, dsp::rbj::shelfSlopeToQ (lowDb, 1.0), lowDb);
            const auto high = dsp::rbj::highShelf (std::min (0.45 * r, 7000.0), r, dsp::rbj::shelfSlopeToQ (highDb, 1.0), highDb);
            const double g = ToneLowPass::coefficientFor (20000.0 * std::pow (0.35, (double) s), r);
            for (auto& c : channels)
            {
                c.lowShelf.setCoefficients (low);
                c.highShelf.setCoefficients (high);
                c.soften.coefficient = g;
            }
        }

        const double k = 1.0 + 3.0 * sat;
        const bool saturate = sat > 0.001f;
        const double q = saturate ? 0.3 / std::tanh (0.3 * k) : 1.0;
        const float e = 0.06f * w;

        float* buffers[2] = { ch0, ch1 };
        if (saturate)
        {
            // A run at a time (runs start where the drift is updated, every 64 samples):
            // the low shelf of both channels in the two lanes of one vector, each
            // channel's shaper inputs and anti-aliased tanh over the run (its
            // antiderivatives two at a time), then the DC blocker, high shelf and
            // low-pass of both channels in two lanes; each lane the channel's own arithmetic.
            for (int start = 0; start < count; start += runLength)
            {
                const int n = std::min (runLength, count - start);
                float y[2][runLength];
                std::copy_n (ch0 + start, n, y[0]);
                std::copy_n (ch1 + start, n, y[1]);
                dsp::Biquad::processPair (channels[0].lowShelf, channels[1].lowShelf, y[0], y[1], n);
                float driftGain[2];
                for (int ci = 0; ci < 2; ++ci)
                {
                    float u[runLength]; // the shaper's inputs, rounded to float as it takes them
                    for (int i = 0; i < n; ++i)
                    {
                        float v = y[ci][i];
                        if (e > 0.0f)
                            v = v + e * v * v;
                        u[i] = (float) (k * v);
                    }
                    channels[ci].tanh.processRun (u, n);
                    driftGain[ci] = advanceDrift (ci, r, d);
                    for (int i = 0; i < n; ++i)
                        y[ci][i] = (float) ((double) u[i] * q);
                }
                // The DC blocker, high shelf and low-pass of both channels in one pass (the
                // steps of dcPair, processPair and tonePair, in that order, per sample).
                using Double2 = double __attribute__ ((vector_size (16)));
                using Float2 = float __attribute__ ((vector_size (8)));
                auto &dc0 = channels[0].dc, &dc1 = channels[1].dc;
                auto &tone0 = channels[0].soften, &tone1 = channels[1].soften;
                Double2 dcInput { dc0.previousInput, dc1.previousInput }, dcOutput { dc0.previousOutput, dc1.previousOutput };
                Double2 toneState { tone0.state, tone1.state };
                const Double2 toneCoefficient { tone0.coefficient, tone1.coefficient };
                dsp::Biquad::processPairBetween (
                    channels[0].highShelf, channels[1].highShelf, y[0], y[1], n,
                    [&] (Float2 v)
                    {
                        const Double2 x = __builtin_convertvector(v, Double2);
                        dcOutput = 0.995 * dcOutput + (x - dcInput);
                        dcInput = x;
                        return __builtin_convertvector(dcOutput, Float2);
                    },
                    [&] (Float2 v)
                    {
                        toneState += (__builtin_convertvector(v, Double2) - toneState) * toneCoefficient;
                        return __builtin_convertvector(toneState, Float2);
                    });
                dc0.previousInput = dcInput[0];
                dc1.previousInput = dcInput[1];
                dc0.previousOutput = dcOutput[0];
                dc1.previousOutput = dcOutput[1];
                tone0.state = toneState[0];
                tone1.state = toneState[1];
                for (int ci = 0; ci < 2; ++ci)
                    for (int i = 0; i < n; ++i)
                        buffers[ci][start + i] = driftGain[ci] * y[ci][i] * o;
            }
            return;
        }
        for (int ci = 0; ci < 2; ++ci)
        {
            auto& c = channels[ci];
            float* x = buffers[ci];
            float driftGain = 1.0f;
            for (int i = 0; i < count; ++i)
            {
                if ((i & 63) == 0)
                {
                    driftGain = advanceDrift (ci, r, d);
                }
                float u = (float) c.lowShelf.processSample (x[i]);
                if (e > 0.0f)
                    u = u + e * u * u;
                if (saturate)
                    u = (float) (c.tanh.process (k * u) * q);
                const float dcOut = (float) c.dc.process (u);
                const float shelved = (float) c.highShelf.processSample (dcOut);
                const float lp = (float) c.soften.process (shelved);
                x[i] = driftGain * lp * o;
            }
        }
    }

    static constexpr int runLength = 64; // one drift step: shaper inputs per run, on the stack
    Channel channels[2];
    double driftPhase[2] = { 0.0, 0.37 };
    float driftValue[2] = { 0.0f, 0.0f };
    float cachedWarmth = -999.0f, cachedTone = -999.0f, cachedSoften = -999.0f;
};
} // namespace

int createAnalogWarmer (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<AnalogWarmer> (out);
}
