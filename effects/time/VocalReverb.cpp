// "Vocal Reverb" (type 40): the reverb core fed with a de-essed copy of the
// voice, its output ducked while the voice is loud, blended with an
// equal-power law. The de-esser compares the level above a ~5 kHz low-pass
// with the full level; the amount D = s x clamp(q, 0, 1), s being at most
// 0.85, so at most 85 % of the high band is taken from the reverb feed.

#include "effects/core/InsertEffect.h"
#include "effects/time/GateReverbCore.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"

#include <array>
#include <cmath>

namespace
{
// Renders in chunks: a first loop measures the voice and builds the de-essed feed, the core turns
// that feed into wet buffers, and a second loop works out a duck gain per sample before the blend
// writes the result. The order matters because left and right hold the dry voice until the blend
// overwrites them. Filter, envelope and gain states run on across chunks and blocks. The getParam
// indexes follow the row order of this table.
const std::array<ParamInfo, 12> vocalReverbParams { {
    { "Mode", 0, 2, 2, "", 0, 0, "SPACE", 1, "Room|Hall|Plate" },
    { "Pre-Delay", 0, 200, 60, "ms", 60, 1, "SPACE", 0.1f },
    { "Size", 0, 100, 55, "%", 0, 0, "SPACE", 0 },
    { "Decay", 0.3f, 8, 1.8f, "s", 2, 2, "SPACE", 0 },
    { "Damping", 0, 100, 45, "%", 0, 0, "SPACE", 0 },
    { "De-Ess", 0, 100, 50, "%", 0, 0, "VOCAL", 0 },
    { "Duck", 0, 24, 6, "dB", 0, 1, "VOCAL", 0 },
    { "Duck Release", 50, 2000, 400, "ms", 400, 1, "VOCAL", 0.1f },
    { "Width", 0, 100, 100, "%", 0, 0, "TONE", 0 },
    { "Lo Cut", 20, 1000, 250, "Hz", 200, 0, "TONE", 0 },
    { "Hi Cut", 1000, 20000, 9000, "Hz", 6000, 0, "TONE", 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0 },
} };

class VocalReverb final : public InsertEffect
{
public:
    ~VocalReverb() override = default;

    int typeCode() const override { return 40; }
    juce::String name() const override { return "Vocal Reverb"; }
    int numParams() const override { return (int) vocalReverbParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &vocalReverbParams[(size_t) index] : nullptr; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        core.prepare (rate);
        // The share of the difference added per sample: 5000 Hz at 48000 Hz gives about 0.48. The
        // 0.45 x rate limit takes over at rates below about 11.1 kHz and keeps the corner under
        // half the rate.
        lowPassCoefficient = (float) (1.0 - std::exp (-2.0 * std::numbers::pi * std::min (0.45 * rate, 5000.0) / rate));
        // Unlike the low-pass step, the time coefficients are the share of the old value kept per
        // sample: 1 ms at 48000 Hz keeps about 0.979.
        fastCoefficient = (float) timefx::timeCoefficient (0.001, rate);
        slowCoefficient = (float) timefx::timeCoefficient (0.06, rate);
        duckAttackCoefficient = (float) timefx::timeCoefficient (0.01, rate);
        reset();
    }

    void reset() override
    {
        core.reset();
        lp1.fill (0.0f);
        lp2.fill (0.0f);
        fullEnv = highEnv = duckEnv = 0.0f;
        duckGain = 1.0f;
    }

    void process (float* left, float* right, int n) override
    {
        GateReverbCore::Params p;
        p.mode = timefx::choiceIndex (getParam (0), 0, 2);
        p.preDelayMs = getParam (1);
        p.size = getParam (2) / 100.0f;
        p.decaySeconds = getParam (3);
        p.damping = getParam (4) / 100.0f;
        p.diffusion = 0.8f;
        p.modulation = 0.35f;
        p.width = getParam (8) / 100.0f;
        p.loCutHz = getParam (9);
        p.hiCutHz = getParam (10);
        core.setParams (p);

        // De-Ess at 50 % gives s = 0.425, the most that can be taken from the high band at that
        // setting.
        const float s = std::clamp (timefx::finiteOr (getParam (5), 50.0f), 0.0f, 100.0f) / 100.0f * 0.85f;
        const float duckDb = std::clamp (timefx::finiteOr (getParam (6), 6.0f), 0.0f, 24.0f);
        const auto releaseCoefficient = (float) timefx::timeCoefficient (std::max (0.05f, timefx::finiteOr (getParam (7), 400.0f)) * 0.001, rate);
        const auto mix = timefx::EqualPowerMix::fromPercent (getParam (11));

        const float fullDuck = std::pow (10.0f, -duckDb * 1.0f / 20.0f), noDuck = std::pow (10.0f, -duckDb * 0.0f / 20.0f);
        constexpr float wholeDuckAbove = 0.01590f; // 10^(-1.8) = 0.015849: e clamps to 1 above it
        constexpr float noDuckBelow = 0.003970f; // 10^(-2.4) = 0.003981: e clamps to 0 below it
        float lowestDuck = 1.0f, largestDeEss = 0.0f;
        // The detector and ducker states in locals (the output writes could otherwise alias them).
        std::array<float, 2> low1 = lp1, low2 = lp2;
        float full1 = fullEnv, high1 = highEnv, duck1 = duckEnv, gain1 = duckGain;
        // The last chunk may be shorter: 150 samples run as 64, 64 and 22.
        for (int offset = 0; offset < n; offset += chunkLength)
        {
            const int m = std::min (chunkLength, n - offset);
            float* l = left + offset;
            float* r = right + offset;
            float coreL[chunkLength], coreR[chunkLength], wetL[chunkLength], wetR[chunkLength], fullLevel[chunkLength];
            for (int i = 0; i < m; ++i)
            {
                const std::array<float, 2> x { l[i], r[i] };
                // The first pole alone feeds the detector; the second, run on its output further
                // down, gives the steeper low band that the feed is built from. low2 therefore has
                // to be updated after low1.
                for (size_t c = 0; c < 2; ++c)
                    low1[c] += lowPassCoefficient * (x[c] - low1[c]);
                // The louder channel decides for both, so left and right get the same de-essing
                // and ducking and the stereo balance of the reverb feed is not shifted by them.
                const float full = std::max (std::abs (x[0]), std::abs (x[1]));
                const float high = std::max (std::abs (x[0] - low1[0]), std::abs (x[1] - low1[1]));
                for (size_t c = 0; c < 2; ++c)
                    low2[c] += lowPassCoefficient * (low1[c] - low2[c]);

                // Rises in about 1 ms and falls in about 60 ms. Both envelopes share these times
                // so that their ratio compares like with like.
                full1 = full + (full1 - full) * (full > full1 ? fastCoefficient : slowCoefficient);
                high1 = high + (high1 - high) * (high > high1 ? fastCoefficient : slowCoefficient);

                // A high-to-full ratio of 0.3 gives q = 0 and 0.6 gives 1; 0.45 gives 0.5, so s =
                // 0.425 yields a de-ess amount of about 0.21. Near silence the division is skipped
                // and -1 clamps to no de-essing.
                const float q = full1 > 0.00001f ? (high1 / full1 - 0.3f) / 0.3f : -1.0f;
                const float deEss = s * std::clamp (q, 0.0f, 1.0f);
                // Fades from the plain voice at 0 towards its low band: an amount of 0.85 leaves
                // 0.15 x voice + 0.85 x low band.
                coreL[i] = x[0] - (x[0] - low2[0]) * deEss;
                coreR[i] = x[1] - (x[1] - low2[1]) * deEss;
                fullLevel[i] = full;
                largestDeEss = std::max (largestDeEss, deEss);
            }

            core.processBlock (coreL, coreR, wetL, wetR, m);

            float gains[chunkLength];
            for (int i = 0; i < m; ++i)
            {
                const float full = fullLevel[i];
                // Follows the untreated voice level, so the de-esser has no influence on the
                // ducking.
                duck1 = full + (duck1 - full) * (full > duck1 ? duckAttackCoefficient : releaseCoefficient);
                // Well above -36 dB the ducking depth is whole (e = 1) and well below -48 dB
                // it is none (e = 0): those targets are the block's constants, computed with
                // the same operations; only the 12 dB between needs the level in dB.
                const float x = duck1 + 1.0e-9f;
                float target = fullDuck;
                if (! (x > wholeDuckAbove))
                {
                    // At -42 dB e is 0.5, so a 6 dB duck becomes 3 dB, a gain of about 0.708. The
                    // 1e-9 added to x keeps the logarithm finite in silence.
                    const float e = std::clamp ((20.0f * std::log10 (x) + 48.0f) / 12.0f, 0.0f, 1.0f);
                    target = x < noDuckBelow ? noDuck : std::pow (10.0f, -duckDb * e / 20.0f);
                }
                // A falling gain uses the 10 ms attack, a rising one the release. The release time
                // thus acts twice, in the level envelope and again here, so recovery takes longer
                // than one pass would.
                gain1 = target + (gain1 - target) * (gain1 > target ? duckAttackCoefficient : releaseCoefficient);
                gains[i] = gain1;
                lowestDuck = std::min (lowestDuck, gain1);
            }
            // The gains scale the wet signal only; the dry voice is never ducked.
            mix.mixGained (l, r, wetL, wetR, gains, m);
        }
        // The states are saved only here, so an early return inside the loop would lose the
        // block's progress.
        lp1 = low1;
        lp2 = low2;
        fullEnv = full1;
        highEnv = high1;
        duckEnv = duck1;
        duckGain = gain1;

        // The deepest duck of the block in dB, floored at -80; a block without ducking reads 0.
        readouts[0].store (20.0f * std::log10 (std::max (0.0001f, lowestDuck)), std::memory_order_relaxed);
        // The strongest de-essing as a high-band gain in dB: the limit of 0.85 leaves 0.15, about
        // -16.5 dB.
        readouts[1].store (20.0f * std::log10 (std::max (0.0001f, 1.0f - largestDeEss)), std::memory_order_relaxed);
    }

private:
    static constexpr int chunkLength = 64; // samples per core call, on the stack
    double rate = 48000.0;
    GateReverbCore core;
    std::array<float, 2> lp1 {}, lp2 {};
    float fullEnv = 0.0f, highEnv = 0.0f, duckEnv = 0.0f, duckGain = 1.0f;
    float lowPassCoefficient = 0.0f, fastCoefficient = 0.0f, slowCoefficient = 0.0f, duckAttackCoefficient = 0.0f;
};
} // namespace

int createVocalReverb (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<VocalReverb> (out);
}
