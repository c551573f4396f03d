// "Tremolo" (type 26): level modulation by one of six LFO shapes, free or
// beat-locked, with a phase offset between the channels and a one-pole
// smoother. Synced while the beat clock stands, it leaves the audio and its
// state untouched.

#include "effects/core/InsertEffect.h"
#include "effects/time/LfoWaves.h"
#include "effects/time/NoteDivisions.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"
#include "engine/core/ProgramFlags.h"

#include <array>
#include <cmath>

namespace
{
// Scales both channels by a smoothed LFO gain. For each block, process takes a start phase and a
// per-sample step from either the beat clock or a free-running phase, then turns each sample's LFO
// value into a target gain that a one-pole filter follows. Only the free phase and the two
// smoothed gains carry over between blocks. The getParam indexes follow the row order of this
// table, so moving a row changes what process reads.
const std::array<ParamInfo, 8> tremoloParams { {
    { "Sync", 0, 1, 1, "", 0, 0, "RATE", 1, "Free|Tempo" },
    { "Rate", 0.05f, 30, 5, "Hz", 1, 2, "RATE", 0, nullptr, 0, 0 },
    { "Note", 0, 21, 7, "", 0, 0, "RATE", 1, noteDivisions::choices, 0, 1 },
    { "Shape", 0, 5, 0, "", 0, 0, "LFO", 1, lfoWaves::shapeChoices },
    { "Depth", 0, 100, 60, "%", 0, 0, "LFO", 0 },
    { "Stereo", 0, 180, 0, "deg", 0, 0, "LFO", 0 },
    { "Phase", 0, 360, 0, "deg", 0, 0, "LFO", 0 },
    { "Smooth", 0, 100, 2, "ms", 10, 1, "LFO", 0.1f },
} };

class Tremolo final : public InsertEffect
{
public:
    ~Tremolo() override = default;

    int typeCode() const override { return 26; }
    juce::String name() const override { return "Tremolo"; }
    int numParams() const override { return (int) tremoloParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &tremoloParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        reset();
    }

    void reset() override
    {
        freePhase = 0.0;
        // Unity, so with smoothing on, the first block after a reset glides from the unmodulated
        // level towards the LFO's target.
        smoothedGain = { 1.0f, 1.0f };
    }

    void process (float* left, float* right, int n) override
    {
        const bool synced = getParam (0) > 0.5f;
        double startPhase, increment;
        if (synced)
        {
            if (! ProgramFlags::beatClockRunning.load (std::memory_order_relaxed))
                return;
            // The engine's callback advances beatPosition after rendering, so the value read here
            // is the beat at the block's start.
            const auto phase = noteDivisions::syncedBlockPhase (getParam (2), ProgramFlags::programTempo.load (std::memory_order_relaxed),
                                                                ProgramFlags::beatPosition.load (std::memory_order_relaxed), rate);
            startPhase = phase.start;
            increment = phase.increment;
        }
        else
        {
            // Phases count in cycles: 5 Hz at 48000 Hz steps by about 0.000104 per sample.
            increment = (double) std::clamp (timefx::finiteOr (getParam (1), 5.0f), 0.05f, 30.0f) / rate;
            startPhase = freePhase;
        }

        const auto shape = lfoWaves::shapeFromParam (getParam (3));
        const float depth = std::clamp (timefx::finiteOr (getParam (4), 60.0f), 0.0f, 100.0f) / 100.0f;
        const double stereo = (double) timefx::finiteOr (getParam (5), 0.0f) / 360.0;
        const double offset = (double) timefx::finiteOr (getParam (6), 0.0f) / 360.0;
        const float smoothMs = timefx::finiteOr (getParam (7), 2.0f);
        // 2 ms at 48000 Hz is 96 samples, so c = 1 - exp(-1/96), about 0.0104. Under 0.2 ms c is 1
        // and the gain follows its target without lag.
        const float c = smoothMs < 0.2f ? 1.0f : 1.0f - std::exp (-1.0f / ((float) rate * smoothMs * 0.001f));

        for (int i = 0; i < n; ++i)
        {
            // Computed from the sample index, not summed, so rounding errors do not pile up over
            // the block.
            const double p = startPhase + (double) i * increment + offset;
            const float lfoL = lfoWaves::value (shape, p, lfoWaves::tremoloSeed);
            const float lfoR = lfoWaves::value (shape, p + stereo, lfoWaves::tremoloSeed);
            // An LFO value of 1 gives unity and -1 gives 1 - depth: 0.4 at 60 % depth.
            const float targetL = 1.0f - depth * (1.0f - lfoL) * 0.5f;
            const float targetR = 1.0f - depth * (1.0f - lfoR) * 0.5f;
            smoothedGain[0] += (targetL - smoothedGain[0]) * c;
            smoothedGain[1] += (targetR - smoothedGain[1]) * c;
            left[i] *= smoothedGain[0];
            right[i] *= smoothedGain[1];
        }

        // Synced blocks leave freePhase alone, so a switch back to free resumes where it last
        // stopped.
        if (! synced)
            freePhase = noteDivisions::advanceFreePhase (freePhase, n, increment);
    }

private:
    double rate = 48000.0;
    double freePhase = 0.0;
    std::array<float, 2> smoothedGain { 1.0f, 1.0f };
};
} // namespace

int createTremolo (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Tremolo> (out);
}
