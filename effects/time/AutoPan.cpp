// "Auto Pan" (type 18): moves the signal between the channels with one of six
// LFO shapes, free or beat-locked, through gain tables built for the
// program's pan law, with a one-pole smoother on the pan position. Each
// channel keeps its own signal; nothing is summed to mono.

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
// The order is fixed: process reads these rows by index, 0 for Sync up to 7 for Centre, so a moved
// row changes what a stored value drives.
const std::array<ParamInfo, 8> autoPanParams { {
    { "Sync", 0, 1, 1, "", 0, 0, "RATE", 1, "Free|Tempo" },
    { "Rate", 0.05f, 20, 1, "Hz", 1, 2, "RATE", 0, nullptr, 0, 0 },
    { "Note", 0, 21, 10, "", 0, 0, "RATE", 1, noteDivisions::choices, 0, 1 },
    { "Shape", 0, 5, 0, "", 0, 0, "LFO", 1, lfoWaves::shapeChoices },
    { "Depth", 0, 100, 100, "%", 0, 0, "LFO", 0 },
    { "Phase", 0, 360, 0, "deg", 0, 0, "LFO", 0 },
    { "Smooth", 0, 100, 8, "ms", 10, 1, "LFO", 0.1f },
    { "Centre", -100, 100, 0, "%", 0, 0, "PAN", 0 },
} };

constexpr int tableSize = 256;

class AutoPan final : public InsertEffect
{
public:
    ~AutoPan() override = default;

    int typeCode() const override { return 18; }
    juce::String name() const override { return "Auto Pan"; }
    int numParams() const override { return (int) autoPanParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &autoPanParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        reset();
    }

    void reset() override
    {
        freePhase = 0.0;
        smoothedPan = 0.0f;
        started = false;
    }

    void process (float* left, float* right, int n) override
    {
        const bool synced = getParam (0) > 0.5f;
        double startPhase, increment;
        if (synced)
        {
            // Without a running beat clock there is no position to follow, so the block passes
            // unpanned and the smoother keeps its last value.
            if (! ProgramFlags::beatClockRunning.load (std::memory_order_relaxed))
                return;
            const auto phase = noteDivisions::syncedBlockPhase (getParam (2), ProgramFlags::programTempo.load (std::memory_order_relaxed),
                                                                ProgramFlags::beatPosition.load (std::memory_order_relaxed), rate);
            startPhase = phase.start;
            increment = phase.increment;
        }
        else
        {
            increment = (double) std::clamp (timefx::finiteOr (getParam (1), 1.0f), 0.05f, 20.0f) / rate;
            startPhase = freePhase;
        }

        // The fallback also protects the comparison below: a NaN law would never equal tableLaw,
        // and the tables would be rebuilt every block.
        const float law = timefx::finiteOr (ProgramFlags::panLawDb.load (std::memory_order_relaxed), -6.0f);
        if (law != tableLaw)
            buildTables (law);

        const auto shape = lfoWaves::shapeFromParam (getParam (3));
        const float depth = timefx::finiteOr (getParam (4), 100.0f) / 100.0f;
        const double offset = (double) timefx::finiteOr (getParam (5), 0.0f) / 360.0;
        const float smoothMs = timefx::finiteOr (getParam (6), 8.0f);
        // Share of the remaining distance covered per sample: 8 ms at 48000 is 384 samples, so c
        // is about 0.0026. Below 0.2 ms the pan jumps straight to the target, which also avoids
        // dividing by zero at 0 ms.
        const float c = smoothMs < 0.2f ? 1.0f : 1.0f - std::exp (-1.0f / ((float) rate * smoothMs * 0.001f));
        const float centre = timefx::finiteOr (getParam (7), 0.0f) / 100.0f;

        for (int i = 0; i < n; ++i)
        {
            const float v = lfoWaves::value (shape, startPhase + (double) i * increment + offset, lfoWaves::autoPanSeed);
            // An offset Centre can push the sweep past the edge, where it flattens: depth 1,
            // centre 0.5 and v 0.8 give 1.3, held at 1.
            const float target = std::clamp (v * depth + centre, -1.0f, 1.0f);
            if (! started)
            {
                // The first sample after a reset starts on the target, so the pan does not glide
                // in from the middle.
                smoothedPan = target;
                started = true;
            }
            else
            {
                smoothedPan += (target - smoothedPan) * c;
            }

            // Pan -1..1 maps to table position 0..256. Stopping k at 255 keeps k + 1 inside the
            // table: at pan 1, x is 256, k is 255 and f is 1, which yields the last entry.
            const float x = (smoothedPan + 1.0f) * 0.5f * (float) tableSize;
            const int k = std::clamp ((int) x, 0, tableSize - 1);
            const float f = std::clamp (x - (float) k, 0.0f, 1.0f);
            left[i] *= leftTable[(size_t) k] + (leftTable[(size_t) k + 1] - leftTable[(size_t) k]) * f;
            right[i] *= rightTable[(size_t) k] + (rightTable[(size_t) k + 1] - rightTable[(size_t) k]) * f;
        }

        // The free phase stands still during synced blocks and resumes from there when Sync is
        // switched off.
        if (! synced)
            freePhase = noteDivisions::advanceFreePhase (freePhase, n, increment);
        readouts[0].store (smoothedPan, std::memory_order_relaxed);
    }

private:
    /** Gain tables for a law in dB (the attenuation of a centred source, -6..-3; above -3 acts as -3). */
    void buildTables (float law) noexcept
    {
        tableLaw = law;
        // Exponent that gives a centred source the law's gain: cos 45 degrees is 0.7071, about
        // -3.01 dB, so e is law / -3.01. A law of -6 gives 1.993, and 0.7071 to that power is
        // 0.501; laws below -6 use that same exponent.
        const float e = law < -6.0f ? 1.9931569f : std::min (law, -3.0f) * 2.3025851f / -6.931472f;
        for (int r = 0; r < tableSize; ++r)
        {
            const float t = (float) r * 200.0f / (float) tableSize - 100.0f;
            const float a = (t + 100.0f) / 200.0f * (std::numbers::pi_v<float> * 0.5f);
            leftTable[(size_t) r] = std::pow (std::max (std::cos (a), 0.0f), e);
            rightTable[(size_t) r] = std::pow (std::max (std::sin (a), 0.0f), e);
        }
        // The closing entries are set directly, so hard right is exact silence on the left and
        // unity on the right whatever the law.
        leftTable[tableSize] = 0.0f;
        rightTable[tableSize] = 1.0f;
    }

    double rate = 48000.0;
    double freePhase = 0.0;
    float smoothedPan = 0.0f;
    bool started = false;
    float tableLaw = 1.0f; // no law equals it, so the first block builds the tables
    std::array<float, tableSize + 1> leftTable {}, rightTable {};
};
} // namespace

int createAutoPan (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<AutoPan> (out);
}
