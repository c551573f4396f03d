// "Reverb" (type 5): the reverb core with an equal-power dry/wet mix.

#include "effects/core/InsertEffect.h"
#include "effects/time/GateReverbCore.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"

#include <array>

namespace
{
// process addresses these rows by position, so a new or moved row must be matched by its getParam
// indices.
const std::array<ParamInfo, 11> reverbParams { {
    { "Mode", 0, 2, 1, "", 0, 0, "SPACE", 1, "Room|Hall|Plate" },
    { "Pre-Delay", 0, 200, 20, "ms", 40, 1, "SPACE", 0.1f },
    { "Size", 0, 100, 50, "%", 0, 0, "SPACE", 0 },
    { "Decay", 0.1f, 20, 2.2f, "s", 2, 2, "SPACE", 0 },
    { "Damping", 0, 100, 40, "%", 0, 0, "TEXTURE", 0 },
    { "Diffusion", 0, 100, 70, "%", 0, 0, "TEXTURE", 0 },
    { "Modulation", 0, 100, 30, "%", 0, 0, "TEXTURE", 0 },
    { "Width", 0, 100, 100, "%", 0, 0, "TONE", 0 },
    { "Lo Cut", 20, 1000, 100, "Hz", 200, 0, "TONE", 0 },
    { "Hi Cut", 1000, 20000, 12000, "Hz", 6000, 0, "TONE", 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0 },
} };

class ReverbEffect final : public InsertEffect
{
public:
    ~ReverbEffect() override = default;

    int typeCode() const override { return 5; }
    juce::String name() const override { return "Reverb"; }
    int numParams() const override { return (int) reverbParams.size(); }
    const ParamInfo* paramInfo (int index) const override
    {
        return index >= 0 && index < numParams() ? &reverbParams[(size_t) index] : nullptr;
    }
    bool hasVisual() const override { return false; }

    // The block size is not needed here, because process splits the audio into bounded chunks
    // itself.
    void prepare (double rate, int) override { core.prepare (rate); }
    void reset() override { core.reset(); }

    // Hands the settings to the core once per call, ahead of the audio, so they hold for the whole
    // block. Percentages are scaled to 0..1, while times and frequencies go through in the table's
    // units.
    void process (float* left, float* right, int n) override
    {
        GateReverbCore::Params p;
        p.mode = timefx::choiceIndex (getParam (0), 0, 2);
        p.preDelayMs = getParam (1);
        p.size = getParam (2) * 0.01f;
        p.decaySeconds = getParam (3);
        p.damping = getParam (4) * 0.01f;
        p.diffusion = getParam (5) * 0.01f;
        p.modulation = getParam (6) * 0.01f;
        p.width = getParam (7) * 0.01f;
        p.loCutHz = getParam (8);
        p.hiCutHz = getParam (9);
        core.setParams (p);

        const auto mix = timefx::EqualPowerMix::fromPercent (getParam (10));
        // Takes blocks of any length without allocating: 150 samples run as 64, 64 and 22, and n =
        // 0 skips the loop.
        for (int offset = 0; offset < n; offset += chunkLength)
        {
            const int m = std::min (chunkLength, n - offset);
            // The wet signal needs arrays of its own, because the loop below still reads l and r
            // as the dry signal before overwriting them. Only the first m entries are used in a
            // short last chunk.
            float wl[chunkLength], wr[chunkLength];
            float* l = left + offset;
            float* r = right + offset;
            core.processBlock (l, r, wl, wr, m);
            for (int i = 0; i < m; ++i)
            {
                l[i] = l[i] * mix.dry + wl[i] * mix.wet;
                r[i] = r[i] * mix.dry + wr[i] * mix.wet;
            }
        }
    }

private:
    // Must remain a compile-time constant, as it sizes the stack arrays in process.
    static constexpr int chunkLength = 64; // wet samples made per core call, on the stack
    GateReverbCore core;
};
} // namespace

int createReverbEffect (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<ReverbEffect> (out);
}
