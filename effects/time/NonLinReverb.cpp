// "Non-Lin Reverb" (type 39): the gated, decaying and reverse reverbs of
// classic digital units. No feedback: each channel is a sparse tapped line of
// 16..96 taps with seeded pseudo-random positions and signs, shaped by the
// envelope and normalised in energy, then three allpass diffusers, low-cut
// and high-cut one-poles, width and an equal-power mix.
//
// A new tap pattern is crossfaded from the old one over 40 ms. A change that
// arrives while a crossfade runs waits until it has ended, so dragging
// "Length" never drops a partly mixed pattern (which would click).

#include "effects/core/InsertEffect.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
const std::array<ParamInfo, 8> nonLinParams { {
    { "Shape", 0, 2, 0, "", 0, 0, "SHAPE", 1, "Gated|Decaying|Reverse" },
    { "Length", 50, 1000, 250, "ms", 250, 1, "SHAPE", 0.1f },
    { "Pre-Delay", 0, 100, 0, "ms", 20, 1, "SHAPE", 0.1f },
    { "Density", 0, 100, 80, "%", 0, 0, "SHAPE", 0 },
    { "Width", 0, 100, 100, "%", 0, 0, "TONE", 0 },
    { "Lo Cut", 20, 1000, 120, "Hz", 200, 0, "TONE", 0 },
    { "Hi Cut", 1000, 20000, 8000, "Hz", 6000, 0, "TONE", 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0 },
} };

constexpr int maxTaps = 96;
constexpr std::array<float, 3> allpassMs { 3.1f, 5.3f, 7.7f };
constexpr std::array<uint32_t, 2> channelSeed { 0x01234567u, 0x089ABCDEu };

class NonLinReverb final : public InsertEffect
{
public:
    struct TapSet
    {
        std::array<int32_t, maxTaps> delays {};
        std::array<float, maxTaps> gains {};
        int32_t count = 16;
    };

    ~NonLinReverb() override = default;

    int typeCode() const override { return 39; }
    juce::String name() const override { return "Non-Lin Reverb"; }
    int numParams() const override { return (int) nonLinParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &nonLinParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        uint32_t n = 64;
        while ((double) n < std::ceil (1.1f * rate) + 8.0)
            n <<= 1;
        lineLength = (int32_t) n;
        inputLine[0].assign (n, 0.0f);
        inputLine[1].assign (n, 0.0f);
        for (int c = 0; c < 2; ++c)
            for (size_t k = 0; k < allpassMs.size(); ++k)
            {
                auto& stage = allpass[(size_t) c][k];
                const float scaledMs = (c == 0 ? 1.0f : 1.13f) * allpassMs[k];
                stage.buffer.assign ((size_t) std::max (8, timefx::roundHalfAway ((double) scaledMs * 0.001 * rate)), 0.0f);
                stage.index = 0;
            }
        computed = false;
        reset();
    }

    void reset() override
    {
        for (auto& line : inputLine)
            std::fill (line.begin(), line.end(), 0.0f);
        for (auto& channel : allpass)
            for (auto& stage : channel)
                std::fill (stage.buffer.begin(), stage.buffer.end(), 0.0f);
        writeIndex = 0;
        crossfadeCounter = 0;
        loState.fill (0.0f);
        hiState.fill (0.0f);
    }

    void process (float* left, float* right, int n) override
    {
        if (lineLength == 64)
            return;

        designTapsIfChanged();

        const double twoPi = 2.0 * std::numbers::pi;
        loCoefficient = (float) (1.0 - std::exp (-twoPi * std::clamp ((double) timefx::finiteOr (getParam (5), 120.0f), 20.0, 1000.0) / rate));
        hiCoefficient = (float) (1.0 - std::exp (-twoPi * std::min (0.45 * rate, (double) timefx::finiteOr (getParam (6), 8000.0f)) / rate));
        const float g = 0.35f + 0.3f * timefx::finiteOr (getParam (3), 80.0f) / 100.0f;
        const auto mix = timefx::EqualPowerMix::fromPercent (getParam (7));
        const float width = timefx::finiteOr (getParam (4), 100.0f) * 0.01f;
        const int32_t fadeLength = std::max (1, (int) (0.04 * rate));
        const auto mask = (uint32_t) lineLength - 1;

        // Samples go in chunks: a chunk's inputs are written first, then every tap adds its
        // gain times a contiguous run of the line to the chunk's sums (in tap order, from 0,
        // so each sample's sum is the one-sample form's running sum exactly), then the
        // allpasses and filters run sample by sample. A chunk is never longer than the
        // distance from the longest tap to the line's end, so no tap reads a position the
        // chunk has already overwritten.
        int longest = 0;
        for (size_t c = 0; c < 2; ++c)
            for (const auto* set : { &current[c], &saved[c] })
                for (int k = 0; k < set->count; ++k)
                    longest = std::max (longest, set->delays[(size_t) k]);
        const int chunkMax = std::clamp (lineLength - longest, 1, chunkLength);

        for (int offset = 0; offset < n;)
        {
            const int m = std::min (chunkMax, n - offset);
            float* l = left + offset;
            float* r = right + offset;
            for (int i = 0; i < m; ++i)
            {
                inputLine[0][(writeIndex + (uint32_t) i) & mask] = l[i];
                inputLine[1][(writeIndex + (uint32_t) i) & mask] = r[i];
            }
            float sums[2][chunkLength], olds[2][chunkLength];
            const bool fading = crossfadeCounter > 0;
            for (size_t c = 0; c < 2; ++c)
            {
                accumulateTaps (inputLine[c], current[c], mask, m, sums[c]);
                if (fading)
                    accumulateTaps (inputLine[c], saved[c], mask, m, olds[c]);
            }

            for (int i = 0; i < m; ++i)
            {
                const float inL = l[i], inR = r[i];
                std::array<float, 2> o {};
                for (size_t c = 0; c < 2; ++c)
                {
                    float s = sums[c][i];
                    if (crossfadeCounter > 0)
                    {
                        const float old = olds[c][i];
                        const float w = (float) crossfadeCounter / (float) fadeLength;
                        s = s * (1.0f - w) + old * w;
                    }

                    for (auto& stage : allpass[c])
                    {
                        const float d = stage.buffer[(size_t) stage.index];
                        const float v = s - g * d;
                        stage.buffer[(size_t) stage.index] = v;
                        if (++stage.index >= (int32_t) stage.buffer.size())
                            stage.index = 0;
                        s = g * v + d;
                    }

                    hiState[c] += (s - hiState[c]) * hiCoefficient;
                    loState[c] += (hiState[c] - loState[c]) * loCoefficient;
                    o[c] = hiState[c] - loState[c];
                }

                if (crossfadeCounter > 0)
                    --crossfadeCounter;

                const float near = 0.5f + 0.5f * width, far = 0.5f - 0.5f * width;
                const float wetL = near * o[0] + far * o[1];
                const float wetR = near * o[1] + far * o[0];
                l[i] = inL * mix.dry + wetL * mix.wet;
                r[i] = inR * mix.dry + wetR * mix.wet;
            }
            writeIndex = (writeIndex + (uint32_t) m) & mask;
            offset += m;
        }
    }

private:
    struct Allpass
    {
        std::vector<float> buffer;
        int32_t index = 0;
    };

    static constexpr int chunkLength = 64; // samples per tap pass, on the stack

    /** out[i] = the sum over taps k (in order, from 0) of gain k times the line at
        writeIndex + i - delay k, for i < m: per tap one or two contiguous runs. */
    void accumulateTaps (const std::vector<float>& line, const TapSet& set, uint32_t mask, int m, float* out) const noexcept
    {
        std::fill (out, out + m, 0.0f);
        const float* x = line.data();
        for (int k = 0; k < set.count; ++k)
        {
            const float gain = set.gains[(size_t) k];
            const uint32_t start = (writeIndex - (uint32_t) set.delays[(size_t) k]) & mask;
            const int first = (int) std::min<uint32_t> ((uint32_t) m, (uint32_t) lineLength - start);
            const float* run = x + start;
            for (int i = 0; i < first; ++i)
                out[i] += gain * run[i];
            for (int i = first; i < m; ++i)
                out[i] += gain * x[i - first];
        }
    }

    void designTapsIfChanged() noexcept
    {
        const int shape = timefx::choiceIndex (getParam (0), 0, 2);
        const float lengthSeconds = std::clamp (timefx::finiteOr (getParam (1), 250.0f), 0.0f, 1000.0f) * 0.001f;
        const float preSeconds = std::clamp (timefx::finiteOr (getParam (2), 0.0f), 0.0f, 100.0f) * 0.001f;
        const float density = std::clamp (timefx::finiteOr (getParam (3), 80.0f), 0.0f, 100.0f) * 0.01f;

        const bool changed = ! computed || shape != cachedShape || lengthSeconds != cachedLength || preSeconds != cachedPreDelay
                             || density != cachedDensity;
        // A redesign waits for the running crossfade to end; the cache keeps the old values,
        // so the change is picked up at the first block after it.
        if (! changed || crossfadeCounter > 0)
            return;

        cachedShape = shape;
        cachedLength = lengthSeconds;
        cachedPreDelay = preSeconds;
        cachedDensity = density;

        const int count = std::clamp (timefx::roundHalfAway (density * 80.0f + 16.0f), 16, maxTaps);
        if (computed)
            saved = current;

        const auto rateF = (float) rate;
        for (size_t c = 0; c < 2; ++c)
        {
            auto& set = current[c];
            set.count = count;
            uint32_t seed = channelSeed[c];
            double energy = 0.0;
            for (int k = 0; k < count; ++k)
            {
                const float r = (float) ((seed * 1664525u + 1013904223u) >> 8) * (1.0f / 16777216.0f);
                const float h = ((float) k + r) / (float) count;
                float e = 1.0f;
                if (shape == 1)
                    e = std::pow (1.0f - h, 1.5f);
                else if (shape == 2)
                    e = 0.85f * h * h + 0.15f;
                seed = seed * 389569705u + 1196435762u;

                const float delay = std::trunc (h * lengthSeconds * rateF + preSeconds * rateF);
                set.delays[(size_t) k] = delay < 0.0f ? 1 : (int32_t) std::min (delay + 1.0f, (float) (lineLength - 2));
                set.gains[(size_t) k] = (int32_t) seed < 0 ? -e : e;
                energy += (double) e * e;
            }
            const float norm = energy > 0.0 ? (float) (0.9 / std::sqrt (energy)) : 0.0f;
            for (int k = 0; k < count; ++k)
                set.gains[(size_t) k] *= norm;
        }

        crossfadeCounter = computed ? std::max (1, (int) (0.04 * rate)) : 0;
        computed = true;
    }

    double rate = 48000.0;
    std::array<std::vector<float>, 2> inputLine;
    int32_t lineLength = 64;
    uint32_t writeIndex = 0;
    int32_t crossfadeCounter = 0;
    std::array<TapSet, 2> current, saved;
    std::array<std::array<Allpass, 3>, 2> allpass;
    std::array<float, 2> loState {}, hiState {};
    float loCoefficient = 0.01f, hiCoefficient = 0.9f;
    bool computed = false;
    int cachedShape = -1;
    float cachedLength = -1.0f, cachedPreDelay = -1.0f, cachedDensity = -1.0f;
};
} // namespace

int createNonLinReverb (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<NonLinReverb> (out);
}
