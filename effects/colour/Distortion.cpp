// Distortion (type 23): tube, hard, fuzz, fold and crush modes with bias,
// tone low-pass, output level and mix, rendered in the 2x drive stage.

#include "effects/colour/ColourEffects.h"
#include "effects/colour/OversampledStage.h"
#include "effects/colour/ShapingBlocks.h"

namespace
{
using namespace colour;

// Shapes both channels in place with one of five curves, then removes DC, low-passes and mixes
// with the input. The render method derives its settings once per call and takes one of two
// routes: the tanh modes work in short runs with the channels paired for filtering, the others
// sample by sample. Filter, shaper and hold state lives per channel and continues from call to
// call until clearState.
constexpr ParamInfo distortionParams[] = {
    { "Mode", 0, 4, 0, "", 0, 0, "DIST", 1, "Tube|Hard|Fuzz|Fold|Crush", -1, 0 },
    { "Drive", 0, 48, 14, "dB", 0, 1, "DIST", 0, nullptr, -1, 0 },
    { "Bias", -50, 50, 0, "%", 0, 0, "DIST", 0, nullptr, -1, 0 },
    { "Tone", 0, 100, 65, "%", 0, 0, "DIST", 0, nullptr, -1, 0 },
    { "Bits", 2, 16, 8, "", 0, 0, "CRUSH", 1, nullptr, 0, 4 },
    { "Down", 1, 32, 4, "x", 0, 0, "CRUSH", 1, nullptr, 0, 4 },
    { "Output", -24, 12, -10, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
};

class Distortion final : public OversampledDriveEffect
{
public:
    Distortion() : OversampledDriveEffect (WarmUp::none) {}

    int typeCode() const override { return 23; }
    juce::String name() const override { return "Distortion"; }
    int numParams() const override { return (int) std::size (distortionParams); }
    const ParamInfo* paramInfo (int i) const override { return &distortionParams[i]; }

private:
    struct Channel
    {
        AdaaTanh tanh;
        AdaaHardClip clip;
        DcBlocker dc;
        ToneLowPass tone;
        // Crush mode's current output and its age in samples, kept across render calls so that a
        // hold can cross a buffer boundary.
        float held = 0.0f;
        int counter = 0;
    };

    void clearState() noexcept override
    {
        for (auto& c : channels)
        {
            c.tanh.reset();
            c.clip.reset();
            c.dc.reset();
            c.tone.reset();
            c.held = 0.0f;
            c.counter = 0;
        }
    }

    void render (float* ch0, float* ch1, int count) noexcept override
    {
        const int mode = std::clamp ((int) std::lround (getParam (0)), 0, 4);
        // Decibels to linear gain: 20 dB gives 10, 0 dB gives 1.
        const double b = std::pow (10.0, (double) getParam (1) / 20.0);
        // Bias of 50 % gives an offset of 0.25, added ahead of the shaper so that the two halves
        // of the wave bend differently.
        const double c = (double) getParam (2) * 0.005;
        // Geometric sweep of the cutoff: 800 Hz at 0, 4000 Hz at 50, 20000 Hz at 100.
        const double fc = 800.0 * std::pow (25.0, (double) getParam (3) / 100.0);
        const double g = ToneLowPass::coefficientFor (fc, workingRate);
        const float o = dbToGain (getParam (6));
        const float m = getParam (7) * 0.01f;
        const int bits = std::clamp ((int) std::lround (getParam (4)), 2, 16);
        const float q = (float) (1 << (bits - 1));
        int h = std::clamp ((int) std::lround (getParam (5)), 1, 32);
        // The hold is counted in working-rate samples, so at the doubled rate it needs twice as
        // many to last the same time: Down 4 becomes 8.
        if (workingRate > 1.5 * baseRate)
            h *= 2;
        // Crush takes a much gentler drive than the other modes: 20 dB gives 1.5 here instead of
        // 10.
        const float a = (float) (1.0 + 0.05 * b);

        for (auto& ch : channels)
            ch.tone.coefficient = g;
        if (count < 1)
            return;

        float* buffers[2] = { ch0, ch1 };
        if (mode == 0 || mode == 2)
        {
            // The tanh modes: the shaper's inputs of a run first, the anti-aliased tanh
            // over the run (its antiderivatives two at a time), then the filters, both
            // channels in the two lanes of one vector.
            const double scale = mode == 0 ? b : 1.5 * b, offset = mode == 0 ? c : 2.0 * c;
            // The last run may be short: a count of 150 is handled as 64, 64 and 22.
            for (int start = 0; start < count; start += runLength)
            {
                const int n = std::min (runLength, count - start);
                float v[2][runLength];
                for (int k = 0; k < 2; ++k)
                {
                    const float* x = buffers[k] + start;
                    double u[runLength];
                    for (int i = 0; i < n; ++i)
                        u[i] = scale * x[i] + offset;
                    channels[k].tanh.processRun (u, n);
                    // Fuzz shrinks the negative half to 0.55, so -0.8 becomes -0.44; the DC
                    // blocker then takes out the offset this asymmetry adds.
                    for (int i = 0; i < n; ++i)
                        v[k][i] = mode == 0 ? (float) u[i] : (float) (u[i] > 0.0 ? u[i] : 0.55 * u[i]);
                }
                dcThenTonePair (channels[0].dc, channels[1].dc, channels[0].tone, channels[1].tone, v[0], v[1], n);
                for (int k = 0; k < 2; ++k)
                {
                    // The buffer still holds the dry input here, since the shaped signal was kept
                    // in v; the mix relies on that.
                    float* x = buffers[k] + start;
                    for (int i = 0; i < n; ++i)
                        x[i] = x[i] * (1.0f - m) + v[k][i] * o * m;
                }
            }
            return;
        }
        for (int k = 0; k < 2; ++k)
        {
            auto& ch = channels[k];
            float* x = buffers[k];
            for (int i = 0; i < count; ++i)
            {
                const float in = x[i];
                float v = 0.0f;
                switch (mode)
                {
                    case 0:
                        v = (float) ch.tanh.process (b * in + c);
                        break;
                    case 1:
                        v = (float) ch.clip.process (b * in + c);
                        break;
                    case 2:
                    {
                        const double u = ch.tanh.process (1.5 * b * in + 2.0 * c);
                        v = (float) (u > 0.0 ? u : 0.55 * u);
                        break;
                    }
                    case 3:
                        // Sine folding: the output peaks when the driven input reaches about 1.67,
                        // then turns back and crosses zero at about 3.33.
                        v = (float) std::sin ((b * in + c) * 0.6 * std::numbers::pi * 0.5);
                        break;
                    default:
                    {
                        // Wraps the counter at the end of a hold and also brings it into range
                        // when h has shrunk: 20 with h now 8 becomes 4, so the next capture comes
                        // four samples later.
                        ch.counter %= h;
                        // Clamping first keeps the held value within -1 to 1 whatever the drive.
                        if (ch.counter == 0)
                            ch.held = std::round (std::clamp (a * in, -1.0f, 1.0f) * q) / q;
                        v = ch.held;
                        ++ch.counter;
                        break;
                    }
                }
                const float dcOut = (float) ch.dc.process (v);
                const float toned = (float) ch.tone.process (dcOut);
                x[i] = in * (1.0f - m) + toned * o * m;
            }
        }
    }

    // Sizes the stack arrays v and u, so a run must never exceed it.
    static constexpr int runLength = 64; // shaper inputs per run, on the stack
    Channel channels[2];
};
} // namespace

int createDistortion (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Distortion> (out);
}
