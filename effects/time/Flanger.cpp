// "Flanger" (type 22): a short delay swept by a sine LFO (free or
// beat-locked), read with cubic interpolation, with a low-passed copy of the
// output fed back with either sign, a stereo phase offset and a linear mix.

#include "effects/core/InsertEffect.h"
#include "effects/time/NoteDivisions.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"
#include "engine/core/ProgramFlags.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
// Sweeps one short delay line per channel and blends the result with the input in place. The ring
// length and mask set in prepare are what process relies on; until they exist it leaves the audio
// untouched. Each block turns the parameters into constants once, then every sample reads the
// line, filters the previous wet sample and writes input plus feedback. Parameters are fetched by
// their position in this table, so moving a row means changing its getParam index too.
const std::array<ParamInfo, 9> flangerParams { {
    { "Sync", 0, 1, 0, "", 0, 0, "LFO", 1, "Free|Tempo" },
    { "Rate", 0.02f, 10, 0.25f, "Hz", 1, 2, "LFO", 0, nullptr, 0, 0 },
    { "Note", 0, 21, 15, "", 0, 0, "LFO", 1, noteDivisions::choices, 0, 1 },
    { "Delay", 0.2f, 8, 2, "ms", 2, 1, "FLANGER", 0.1f },
    { "Depth", 0, 100, 70, "%", 0, 0, "FLANGER", 0 },
    { "Feedback", -95, 95, 50, "%", 0, 0, "FLANGER", 0 },
    { "Hi Cut", 1000, 20000, 9000, "Hz", 6000, 0, "FLANGER", 0 },
    { "Spread", 0, 180, 90, "deg", 0, 0, "STEREO", 0 },
    { "Mix", 0, 100, 50, "%", 0, 0, "OUTPUT", 0 },
} };

class Flanger final : public InsertEffect
{
public:
    ~Flanger() override = default;

    int typeCode() const override { return 22; }
    juce::String name() const override { return "Flanger"; }
    int numParams() const override { return (int) flangerParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &flangerParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        uint32_t length = 512;
        // The longest sweep is 8 ms * 1.9 = 15.2 ms, so 20 ms plus 16 samples leaves room for the
        // cubic's neighbours. At 48 kHz that asks for 976 and the loop stops at 1024; the power of
        // two is what lets a mask wrap indices.
        while ((double) length < std::ceil (0.02 * rate) + 16.0)
            length <<= 1;
        mask = length - 1;
        lines[0].assign (length, 0.0f);
        lines[1].assign (length, 0.0f);
        reset();
    }

    void reset() override
    {
        for (auto& l : lines)
            std::fill (l.begin(), l.end(), 0.0f);
        lowPassState.fill (0.0);
        freePhase = 0.0;
        sampleCounter = 0;
        lastWet.fill (0.0f);
    }

    void process (float* left, float* right, int n) override
    {
        if (lines[0].empty())
            return;

        // The factor 0.9 keeps the sweep off zero: full depth moves the delay between 0.1 and 1.9
        // times the base. The defaults give 0.63 around 2 ms, or 0.74 to 3.26 ms.
        const float depth = std::clamp (timefx::finiteOr (getParam (4), 70.0f), 0.0f, 100.0f) * 0.01f * 0.9f;
        // Percent times 0.0095 tops out at 0.9025 for 95, which keeps the feedback factor below
        // one with either sign.
        const float g = std::clamp (timefx::finiteOr (getParam (5), 50.0f), -95.0f, 95.0f) * 0.0095f;
        const float mix = timefx::finiteOr (getParam (8), 50.0f) * 0.01f;
        const float baseMs = std::clamp (timefx::finiteOr (getParam (3), 2.0f), 0.2f, 8.0f);
        const auto samplesPerMs = (float) rate * 0.001f;
        const double cutoff = std::clamp ((double) timefx::finiteOr (getParam (6), 9000.0f), 5.0, 0.45 * rate);
        lowPassCoefficient = 1.0 - std::exp (-2.0 * std::numbers::pi * cutoff / rate);
        const double spreadCycles = (double) timefx::finiteOr (getParam (7), 90.0f) / 360.0;

        const bool synced = getParam (0) > 0.5f;
        double startPhase, increment;
        if (synced)
        {
            // The phase is derived anew from the beat position on each block, so synced mode
            // stores none.
            const auto phase = noteDivisions::syncedBlockPhase (getParam (2), ProgramFlags::programTempo.load (std::memory_order_relaxed),
                                                                ProgramFlags::beatPosition.load (std::memory_order_relaxed), rate);
            startPhase = phase.start;
            increment = phase.increment;
        }
        else
        {
            increment = (double) std::clamp (timefx::finiteOr (getParam (1), 0.25f), 0.02f, 10.0f) / rate;
            startPhase = freePhase;
        }

        float* channels[2] = { left, right };
        for (int i = 0; i < n; ++i)
        {
            const auto w = (uint32_t) ((uint64_t) (sampleCounter + i) & mask);
            const double phaseL = startPhase + (double) i * increment;
            for (size_t c = 0; c < 2; ++c)
            {
                const double phase = phaseL + (c == 0 ? 0.0 : spreadCycles);
                const auto frac = (float) (phase - (double) timefx::floorToInt (phase));
                const float delayMs = std::max ((std::sin (2.0f * std::numbers::pi_v<float> * frac) * depth + 1.0f) * baseMs, 0.03f);
                // The read precedes this sample's write, and a cubic also needs points ahead of
                // its position, hence at least two samples. At 48 kHz the 0.03 ms floor above is
                // only 1.44 samples, so this one decides.
                const float delaySamples = std::max (delayMs * samplesPerMs, 2.0f);
                auto& line = lines[c];
                const float wet = timefx::readCubicMasked (line.data(), mask, (double) w - (double) delaySamples);

                // Takes the previous sample's wet value, so it must run before lastWet is replaced
                // below.
                lowPassState[c] += ((double) lastWet[c] - lowPassState[c]) * lowPassCoefficient;
                const float input = channels[c][i];
                line[w] = (float) (lowPassState[c] * g) + input;
                lastWet[c] = wet;
                channels[c][i] = input + (wet - input) * mix;
            }
        }

        sampleCounter += n;
        // The free phase stands still while synced, so switching back resumes the sweep where it
        // stopped.
        if (! synced)
            freePhase = noteDivisions::advanceFreePhase (freePhase, n, increment);
    }

private:
    double rate = 48000.0;
    double freePhase = 0.0;
    std::array<std::vector<float>, 2> lines;
    uint32_t mask = 0;
    int64_t sampleCounter = 0;
    std::array<float, 2> lastWet {};
    double lowPassCoefficient = 1.0;
    std::array<double, 2> lowPassState {};
};
} // namespace

int createFlanger (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Flanger> (out);
}
