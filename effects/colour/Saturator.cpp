// Saturator (type 24): tape, tube and transformer characters with a soften
// low-pass, automatic gain, output level and mix, rendered in the 2x drive
// stage with the silence warm-up.

#include "effects/colour/ColourEffects.h"
#include "effects/colour/OversampledStage.h"
#include "effects/colour/ShapingBlocks.h"

namespace
{
using namespace colour;

// Rows stand in the order of the indices render passes to getParam, from 0 for Mode to 5 for Mix,
// so a row moved or inserted here shifts the indices used there.
constexpr ParamInfo saturatorParams[] = {
    { "Mode", 0, 2, 0, "", 0, 0, "SATURATION", 1, "Tape|Tube|Transformer", -1, 0 },
    { "Drive", 0, 24, 8, "dB", 0, 1, "SATURATION", 0, nullptr, -1, 0 },
    { "Soften", 0, 100, 35, "%", 0, 0, "SATURATION", 0, nullptr, -1, 0 },
    { "Auto Gain", 0, 1, 1, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
    { "Output", -12, 12, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
};

class Saturator final : public OversampledDriveEffect
{
public:
    // Silence is not a zero input for the shaper: tape and tube add a bias of 0.04 or 0.18. After
    // clearState the shaper remembers 0, so without the warm-up the step up to the bias would pass
    // the DC blocker as a slowly decaying offset.
    Saturator() : OversampledDriveEffect (WarmUp::silence) {}

    int typeCode() const override { return 24; }
    juce::String name() const override { return "Saturator"; }
    int numParams() const override { return (int) std::size (saturatorParams); }
    const ParamInfo* paramInfo (int i) const override { return &saturatorParams[i]; }

private:
    struct Channel
    {
        // Each AdaaTanh remembers its own previous input, so the low and high bands of the
        // transformer mode need one each; tape and tube use main alone.
        AdaaTanh main, low;
        DcBlocker dc;
        ToneLowPass soften;
        double splitCoefficient = 0.0;
        double split = 0.0;
    };

    void clearState() noexcept override
    {
        // The coefficients can stay as they are because render sets them anew on every call.
        for (auto& c : channels)
        {
            c.main.reset();
            c.low.reset();
            c.dc.reset();
            c.soften.reset();
            c.split = 0.0;
        }
    }

    void render (float* ch0, float* ch1, int count) noexcept override
    {
        const double r = workingRate;
        const int modeIndex = (int) std::lround (getParam (0));
        const int mode = modeIndex == 1 ? 1 : (modeIndex >= 2 ? 2 : 0);
        const double b = std::pow (10.0, (double) getParam (1) / 20.0);
        // Soften moves the corner on a logarithmic scale: 0 % gives 20 kHz, 35 % about 9.5 kHz and
        // 100 % 2.4 kHz. coefficientFor then caps it at 0.45 of the working rate.
        const double softenHz = 20000.0 * std::pow (0.12, (double) getParam (2) / 100.0);
        const double gSoften = ToneLowPass::coefficientFor (softenHz, r);
        const double s = 1.0 - std::exp (-2.0 * std::numbers::pi * std::min (0.45 * r, 160.0) / r);
        // Automatic gain brings a level of 0.3 through a plain tanh back to 0.3. At 8 dB of drive
        // b is about 2.51, tanh (0.754) about 0.637, and k about 0.47.
        const float k = getParam (3) > 0.5f ? (float) (0.3 / std::tanh (0.3 * b)) : 1.0f;
        const float w = dbToGain (getParam (4)) * k;
        const float m = getParam (5) * 0.01f;
        const float tubeOffset = (float) std::tanh (0.18);

        for (auto& c : channels)
        {
            c.soften.coefficient = gSoften;
            c.splitCoefficient = s;
        }
        if (count < 1)
            return;

        float* buffers[2] = { ch0, ch1 };
        if (mode == 0 || mode == 1)
        {
            // One shaper per channel: its inputs of a run first, the anti-aliased tanh
            // over the run (its antiderivatives two at a time), then the filters, both
            // channels in the two lanes of one vector.
            const double offset = mode == 0 ? 0.04 : 0.18;
            // Tube takes off its resting output tanh (0.18), so settled silence leaves the shaper
            // near zero; tape leaves its small offset to the DC blocker.
            const float after = mode == 0 ? 0.0f : tubeOffset;
            for (int start = 0; start < count; start += runLength)
            {
                const int n = std::min (runLength, count - start);
                float v[2][runLength];
                for (int ci = 0; ci < 2; ++ci)
                {
                    const float* x = buffers[ci] + start;
                    double u[runLength];
                    for (int i = 0; i < n; ++i)
                        u[i] = b * x[i] + offset;
                    channels[ci].main.processRun (u, n);
                    for (int i = 0; i < n; ++i)
                        v[ci][i] = mode == 0 ? (float) u[i] : (float) u[i] - after;
                }
                dcThenTonePair (channels[0].dc, channels[1].dc, channels[0].soften, channels[1].soften, v[0], v[1], n);
                for (int ci = 0; ci < 2; ++ci)
                {
                    float* x = buffers[ci] + start;
                    // x still holds the dry input because the wet signal was built in v. Mixing at
                    // the working rate gives dry and wet the same oversampler delay.
                    for (int i = 0; i < n; ++i)
                        x[i] = x[i] * (1.0f - m) + v[ci][i] * w * m;
                }
            }
            return;
        }
        for (int ci = 0; ci < 2; ++ci)
        {
            auto& c = channels[ci];
            float* x = buffers[ci];
            for (int i = 0; i < count; ++i)
            {
                const float in = x[i];
                float v;
                if (mode == 0)
                {
                    v = (float) c.main.process (b * in + 0.04);
                }
                else if (mode == 1)
                {
                    v = (float) c.main.process (b * in + 0.18) - tubeOffset;
                }
                else
                {
                    // A one-pole low-pass at 160 Hz makes the low band and in - l the high band,
                    // so both add up to the input. The low band is driven at 2 b and halved: quiet
                    // lows keep a gain of b but flatten at 0.5. Quiet highs get 0.8 b and flatten
                    // at 1.
                    c.split += ((double) in - c.split) * s;
                    const float l = (float) c.split;
                    const float lowPart = (float) c.low.process (2.0 * b * l);
                    const float highPart = (float) c.main.process (0.8 * b * (double) (in - l));
                    v = 0.5f * lowPart + highPart;
                }
                const float dcOut = (float) c.dc.process (v);
                const float soft = (float) c.soften.process (dcOut);
                x[i] = in * (1.0f - m) + soft * w * m;
            }
        }
    }

    static constexpr int runLength = 64; // shaper inputs per run, on the stack
    Channel channels[2];
};
} // namespace

int createSaturator (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Saturator> (out);
}
