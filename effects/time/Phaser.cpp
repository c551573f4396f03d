// "Phaser" (type 21): a chain of 2 to 12 first-order all-pass filters swept
// exponentially around a centre frequency by a sine LFO (free or
// beat-locked), with feedback around the chain, a stereo phase offset and a
// linear mix. Coefficients are recomputed every fourth sample.

#include "effects/core/InsertEffect.h"
#include "effects/time/NoteDivisions.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"
#include "engine/core/ProgramFlags.h"

#include <array>
#include <cmath>

namespace
{
// process reads parameters by their position in this table, so reordering rows means renumbering
// its getParam calls. The fallbacks there repeat the third number of the matching row.
const std::array<ParamInfo, 9> phaserParams { {
    { "Sync", 0, 1, 0, "", 0, 0, "LFO", 1, "Free|Tempo" },
    { "Rate", 0.02f, 10, 0.4f, "Hz", 1, 2, "LFO", 0, nullptr, 0, 0 },
    { "Note", 0, 21, 15, "", 0, 0, "LFO", 1, noteDivisions::choices, 0, 1 },
    { "Stages", 0, 4, 1, "", 0, 0, "PHASER", 1, "2|4|6|8|12" },
    { "Freq", 100, 5000, 800, "Hz", 800, 0, "PHASER", 0 },
    { "Depth", 0, 100, 70, "%", 0, 0, "PHASER", 0 },
    { "Feedback", -95, 95, 40, "%", 0, 0, "PHASER", 0 },
    { "Spread", 0, 180, 90, "deg", 0, 0, "STEREO", 0 },
    { "Mix", 0, 100, 50, "%", 0, 0, "OUTPUT", 0 },
} };

// The largest entry must not exceed the size of Channel::states, since process runs one state per
// stage.
constexpr std::array<int, 5> stageCounts { 2, 4, 6, 8, 12 };

class Phaser final : public InsertEffect
{
public:
    ~Phaser() override = default;

    int typeCode() const override { return 21; }
    juce::String name() const override { return "Phaser"; }
    int numParams() const override { return (int) phaserParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &phaserParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        reset();
    }

    void reset() override
    {
        freePhase = 0.0;
        for (auto& ch : channels)
            ch = {};
    }

    void process (float* left, float* right, int n) override
    {
        const int stages = stageCounts[(size_t) timefx::choiceIndex (getParam (3), 0, 4)];
        const double centreHz = std::max (1.0f, timefx::finiteOr (getParam (4), 800.0f));
        // Full depth is 2.5 octaves to each side of the centre. The default 70 % gives 1.75
        // octaves, so 800 Hz sweeps between about 238 and 2691 Hz.
        const double sweepOctaves = (double) timefx::finiteOr (getParam (5), 70.0f) * 0.01 * 2.5;
        // 95 % maps to 0.9025. All-pass stages pass every frequency at unit gain, so keeping this
        // factor below 1 is what makes the feedback loop die away.
        const float g = std::clamp (timefx::finiteOr (getParam (6), 40.0f), -95.0f, 95.0f) * 0.0095f;
        const float mix = timefx::finiteOr (getParam (8), 50.0f) * 0.01f;
        const double spreadCycles = (double) timefx::finiteOr (getParam (7), 90.0f) / 360.0;

        const bool synced = getParam (0) > 0.5f;
        double startPhase, increment;
        if (synced)
        {
            const auto phase = noteDivisions::syncedBlockPhase (getParam (2), ProgramFlags::programTempo.load (std::memory_order_relaxed),
                                                                ProgramFlags::beatPosition.load (std::memory_order_relaxed), rate);
            startPhase = phase.start;
            increment = phase.increment;
        }
        else
        {
            increment = (double) std::clamp (timefx::finiteOr (getParam (1), 0.4f), 0.02f, 10.0f) / rate;
            // The free LFO continues from the phase stored at the end of the previous block,
            // whereas the synced one is placed afresh from the beat position each time.
            startPhase = freePhase;
        }

        // Turns an LFO phase in cycles into an all-pass coefficient: phase to sine, sine to a
        // frequency in octaves around the centre, frequency to the bilinear tan form. A quarter of
        // the sample rate gives tan (pi / 4) = 1 and so a coefficient of 0.
        auto coefficientAt = [&] (double phase) noexcept
        {
            // Subtracting the floor gives a fraction in 0..1 for negative phases too: -0.25
            // becomes 0.75.
            const double frac = phase - std::floor (phase);
            const double f = centreHz * std::pow (2.0, std::sin (2.0 * std::numbers::pi * frac) * sweepOctaves);
            // The upper limit of 0.45 x rate keeps the tan argument below its pole at pi / 2, and
            // the lower one keeps the break frequency at 30 Hz or above.
            const double angle = f < 30.0 ? 30.0 * std::numbers::pi : std::min (f, 0.45 * rate) * std::numbers::pi;
            const double t = std::tan (angle / rate);
            return (float) ((t - 1.0) / (t + 1.0));
        };

        float* io[2] = { left, right };
        for (int i = 0; i < n; ++i)
        {
            // The count restarts with each block, so sample 0 always gets fresh coefficients and
            // the zeros left by reset are never used for audio.
            if (i % 4 == 0)
            {
                const double phase = startPhase + (double) i * increment;
                channels[0].coefficient = coefficientAt (phase);
                channels[1].coefficient = coefficientAt (phase + spreadCycles);
            }
            for (size_t c = 0; c < 2; ++c)
            {
                auto& ch = channels[c];
                const float input = io[c][i];
                float v = input + ch.feedback * g;
                const float a = ch.coefficient;
                for (int s = 0; s < stages; ++s)
                {
                    // One state per stage realises (a + z^-1) / (1 + a z^-1). The state update
                    // needs the new y, so these two lines cannot be swapped.
                    const float y = a * v + ch.states[(size_t) s];
                    ch.states[(size_t) s] = v - a * y;
                    v = y;
                }
                // The last stage's output is fed back one sample later. The clamp bounds only what
                // recirculates, not the output mixed below.
                ch.feedback = std::clamp (v, -4.0f, 4.0f);
                // At 50 % and without feedback this is the average of input and chain, which
                // cancels where the chain has turned the phase by half a cycle.
                io[c][i] = input + (v - input) * mix;
            }
        }

        // In synced mode the stored phase stays put, so switching back to free resumes where the
        // free LFO last stopped.
        if (! synced)
            freePhase = noteDivisions::advanceFreePhase (freePhase, n, increment);
    }

private:
    struct Channel
    {
        std::array<float, 12> states {};
        float feedback = 0.0f;
        float coefficient = 0.0f;
    };

    double rate = 48000.0;
    double freePhase = 0.0;
    std::array<Channel, 2> channels;
};
} // namespace

int createPhaser (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Phaser> (out);
}
