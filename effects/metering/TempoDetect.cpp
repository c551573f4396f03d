// Tempo Detector (type code 12): listens to its channel with the engine's
// onset-based tempo analysis over a user range and sensitivity, publishes the
// tempo, confidence, onset count and lock, and can set the program tempo from
// what it hears (unless an external MIDI clock leads). Audio passes
// unchanged.

#include "effects/metering/MeteringEffects.h"
#include "effects/metering/TempoApply.h"
#include "engine/core/ProgramFlags.h"
#include "engine/io/TempoAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace metering
{
// The caller passes the tempo after the octave choice. While a condition fails nothing is
// remembered, so a Once that waits for lock is not used up.
float TempoApply::decide (float tempoOut, bool locked, bool applyOn, Mode mode, bool externalClockLeads) noexcept
{
    // Written as a negated comparison so that a NaN tempo is refused along with 0, the value
    // process passes when no tempo is known.
    if (! applyOn || ! (tempoOut > 0.0f) || ! locked || externalClockLeads || (mode == Mode::once && appliedOnce))
        return -1.0f;

    const float rounded = std::round (tempoOut * 10.0f) / 10.0f; // half away from zero
    // The distance is taken from the last applied tempo, not the last detected one, so slow drift
    // still gets through: after 120.0, a detected 120.44 rounds to 120.4 and is held back, while
    // 120.46 rounds to 120.5 and is applied.
    if (lastApplied >= 0.0f && std::abs (rounded - lastApplied) < 0.5f)
        return -1.0f;

    lastApplied = rounded;
    if (mode == Mode::once)
        appliedOnce = true;
    return rounded;
}
} // namespace metering

namespace
{
// The values index tempoParams, so both must keep the same order.
enum Param
{
    pApply,
    pMode,
    pMin,
    pMax,
    pSens,
    pOctave,
    pReset,
    numTempoParams
};

// clang-format off
const std::array<ParamInfo, numTempoParams> tempoParams { {
    { "Apply", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "TEMPO", 1.0f, "Off|On", -1, 0 },
    { "Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "TEMPO", 1.0f, "Follow|Once", -1, 0 },
    { "Min", 60.0f, 200.0f, 60.0f, "BPM", 0.0f, 0, "RANGE", 0.0f, nullptr, -1, 0 },
    { "Max", 60.0f, 200.0f, 200.0f, "BPM", 0.0f, 0, "RANGE", 0.0f, nullptr, -1, 0 },
    { "Sens", 0.0f, 100.0f, 50.0f, "%", 0.0f, 0, "RANGE", 0.0f, nullptr, -1, 0 },
    { "Octave", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "TEMPO", 1.0f, "Half|Auto|Double", -1, 0 },
    { "Reset", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "TEMPO", 1.0f, "Off|On", -1, 0 },
} };
// clang-format on

class TempoDetect final : public InsertEffect
{
public:
    TempoDetect()
    {
        analysis.prepare (48000.0);
    }

    int typeCode() const override { return 12; }
    juce::String name() const override { return "Tempo Detector"; }
    int numParams() const override { return numTempoParams; }
    const ParamInfo* paramInfo (int index) const override { return &tempoParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    void prepare (double rate, int) override
    {
        analysis.prepare (rate);
        transform.prepareFor (analysis);
        applier.reset();
    }

    void reset() override
    {
        analysis.resetState();
        applier.reset();
    }

    void process (float* left, float* right, int n) override
    {
        // This comes before the Reset test, so a Reset pressed while the transform is not ready
        // stays set until a later block can act on it.
        if (! transform.isReadyFor (analysis))
            return;

        // Reset works as a button: the state is cleared, which also re-arms Once, and the
        // parameter returns to 0 so the next block does not reset again.
        if (getParam (pReset) > 0.5f)
        {
            reset();
            params[pReset].exchange (std::clamp (0.0f, tempoParams[pReset].min, tempoParams[pReset].max));
        }

        const float minBpm = getParam (pMin), maxBpm = getParam (pMax);
        const float sens = getParam (pSens);
        TempoAnalysis::Detection detection;
        // Keeps the range at least 5 BPM wide even when the two knobs cross: Min 180 with Max 100
        // searches 95 to 185.
        detection.minBpm = std::min (minBpm, maxBpm - 5.0f);
        detection.maxBpm = std::max (maxBpm, minBpm + 5.0f);
        // More sensitivity lowers both thresholds: Sens 0 gives a gate of 1e-6 and a multiplier of
        // 3.5, Sens 100 gives about 3.2e-8 and 1.0.
        detection.energyGate = std::pow (10.0f, ((100.0f - sens) * 0.15f - 75.0f) / 10.0f);
        detection.onsetMultiplier = 3.5f - 0.025f * sens;

        analysis.process (left, right, n, detection, transform);

        const float t = analysis.tempo;
        float out = 0.0f;
        // Without a usable tempo out stays 0, which decide refuses. The clamp comes after the
        // octave choice, so 180 doubled is published as 300, not 360.
        if (t > 1.0f)
        {
            switch ((int) std::lround (getParam (pOctave)))
            {
                case 0:
                    out = t * 0.5f;
                    break;
                case 2:
                    out = t * 2.0f;
                    break;
                default:
                    out = TempoAnalysis::foldTempo (t);
                    break;
            }
            out = std::clamp (out, 30.0f, 300.0f);
        }

        readouts[0].store (out, std::memory_order_relaxed);
        readouts[1].store (analysis.confidence, std::memory_order_relaxed);
        readouts[2].store ((float) analysis.onsetCount, std::memory_order_relaxed);
        readouts[3].store (analysis.lockedOut ? 1.0f : 0.0f, std::memory_order_relaxed);

        const auto mode = getParam (pMode) > 0.5f ? metering::TempoApply::Mode::once : metering::TempoApply::Mode::follow;
        const bool clockLeads = ProgramFlags::tempoSource.load (std::memory_order_relaxed) == ProgramFlags::tempoFromMidiClock;
        // Runs with Apply off too, but changes nothing then; switching Apply off and on therefore
        // does not re-arm Once.
        const float applied = applier.decide (out, analysis.lockedOut, getParam (pApply) > 0.5f, mode, clockLeads);
        if (applied > 0.0f)
        {
            // The tempo is stored before the source that names the detector as its origin.
            ProgramFlags::programTempo.store (applied);
            ProgramFlags::tempoSource.store (ProgramFlags::tempoFromDetector);
        }
    }

private:
    TempoAnalysis analysis;
    TempoAnalysis::Transform transform;
    metering::TempoApply applier;
};
} // namespace

int createTempoDetect (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<TempoDetect> (out);
}
