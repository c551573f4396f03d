// "Envelope Shaper" (type 20): imposes a drawn gain curve of 16 or 64 points
// once per note length, either repeating with the beat clock ("Tempo") or
// started by a key signal crossing a threshold ("Key", with hold and a 6 dB
// re-arm hysteresis). The curve is sampled into a 512-entry table, rebuilt
// only when a used point or the resolution changes.

#include "effects/core/DspHelpers.h"
#include "effects/time/EnvShaperEffect.h"
#include "effects/time/NoteDivisions.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"
#include "engine/core/ProgramFlags.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace
{
// Turns a position within a cycle into a gain for both channels. Each block first brings the curve
// table up to date, then derives the position per sample, from the beat clock or from the samples
// counted since the last key trigger. The table value is scaled by depth, smoothed and blended by
// mix before it multiplies the audio. The smoothed gain, the key detector and the trigger state
// carry over between blocks, and reset returns them to a resting state with the gain fully open.
// The last position and gain of a block are published through atomics for display.
constexpr int numPoints = 64;
// Ten fixed settings, 64 curve points and the curve resolution: 10 + 64 + 1 = 75.
constexpr int numEnvParams = 75;
constexpr int firstPointParam = EnvShaperEffect::firstPointParam;
constexpr int curveResParam = EnvShaperEffect::curveResParam;
constexpr int tableLength = 512;

constexpr std::array<float, 16> defaultFirstPoints = EnvShaperEffect::presetCurves[0].levels;

// Holds the parameter descriptions together with the text of the generated names P1 to P64. The
// entries are given pointers into pointNames, so a copied or moved table could still point at the
// characters of its source; it is handed out by reference for that reason.
struct EnvParamTable
{
    std::array<ParamInfo, numEnvParams> infos;
    std::array<std::array<char, 8>, numPoints> pointNames {};

    EnvParamTable()
    {
        infos[0] = { "Trigger", 0, 1, 0, "", 0, 0, "TIMING", 1, "Tempo|Key" };
        infos[1] = { "Note", 0, 21, 10, "", 0, 0, "TIMING", 1, noteDivisions::choices };
        infos[2] = { "Depth", 0, 100, 100, "%", 0, 0, "TIMING", 0 };
        infos[3] = { "Smooth", 0, 50, 3, "ms", 5, 1, "TIMING", 0.1f };
        infos[4] = { "Offset", -100, 100, 0, "ms", 0, 1, "TIMING", 0.1f };
        infos[5] = { "Mix", 0, 100, 100, "%", 0, 0, "TIMING", 0 };
        infos[6] = { "Thr", -60, 0, -25, "dB", 0, 0, "KEY", 0 };
        infos[7] = { "Hold", 20, 500, 120, "ms", 120, 1, "KEY", 0.1f };
        infos[8] = { "Key LP", 40, 2000, 200, "Hz", 300, 0, "KEY", 0 };
        infos[9] = { "Key Source", 0, 6000, 0, "", 0, 0, "KEY", 1, "@key" };
        for (int k = 0; k < numPoints; ++k)
        {
            std::snprintf (pointNames[(size_t) k].data(), pointNames[(size_t) k].size(), "P%d", k + 1);
            // The first 16 points start as the first preset curve; the others start at 100 %,
            // which is no reduction.
            const float def = k < 16 ? defaultFirstPoints[(size_t) k] : 100.0f;
            infos[(size_t) (firstPointParam + k)] = { pointNames[(size_t) k].data(), 0, 100, def, "%", 0, 0, "CURVE", 0 };
        }
        infos[curveResParam] = { "Curve Res", 0, 1, 0, "", 0, 0, "CURVE", 1, "16 points|64 points" };
    }
};

/** Filled once, by the first creation of the effect. */
const EnvParamTable& envParamTable()
{
    // A function-local static is initialised once even if several threads arrive together, and its
    // address then stays fixed, so instances can share it by reference.
    static const EnvParamTable table;
    return table;
}

class EnvShaper final : public EnvShaperEffect
{
public:
    EnvShaper() : table (envParamTable()) {}
    ~EnvShaper() override = default;

    int typeCode() const override { return 20; }
    juce::String name() const override { return "Envelope Shaper"; }
    int numParams() const override { return numEnvParams; }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numEnvParams ? &table.infos[(size_t) index] : nullptr; }
    // Must stay the index of the "Key Source" entry in the parameter table.
    int keyParamIndex() const override { return 9; }
    float reductionRange() const override { return 40.0f; }

    float envelopePosition() const override { return readouts[1].load (std::memory_order_relaxed); }
    float envelopeGain() const override { return readouts[2].load (std::memory_order_relaxed); }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        reset();
    }

    void reset() override
    {
        smoothedGain = 1.0f;
        keyPeak = 0.0f;
        keyLowPass = 0.0f;
        holdCounter = 0;
        // Stands for a cycle that ended long ago, so in Key mode the position rests at the end of
        // the curve until the first trigger.
        samplesSinceTrigger = 1.0e9;
        armed = true;
        // Forces the next block to rebuild the table even if no point has changed.
        cacheValid = false;
    }

    void process (float* left, float* right, int n) override { processWithKey (left, right, nullptr, nullptr, n); }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int n) override
    {
        // Runs ahead of the early return, so the table follows edits even while the beat clock is
        // stopped.
        updateCurveTable();

        const bool keyTriggered = getParam (0) > 0.5f;
        if (! keyTriggered && ! ProgramFlags::beatClockRunning.load (std::memory_order_relaxed))
            return;

        const float beats = noteDivisions::beatsFromParam (getParam (1));
        float tempo = ProgramFlags::programTempo.load (std::memory_order_relaxed);
        if (! std::isfinite (tempo) || tempo <= 0.0f)
            tempo = 120.0f;
        double beatPosition = ProgramFlags::beatPosition.load (std::memory_order_relaxed);
        if (! std::isfinite (beatPosition))
            beatPosition = 0.0;
        const float smoothMs = timefx::finiteOr (getParam (3), 3.0f);
        // Share of the remaining distance covered per sample: 3 ms at 48 kHz gives 1 -
        // exp(-1/144), about 0.0069. Below 0.1 ms the gain follows the curve directly, which also
        // avoids dividing by zero.
        const float c = smoothMs < 0.1f ? 1.0f : 1.0f - std::exp (-1.0f / ((float) rate * smoothMs * 0.001f));
        const float depth = std::clamp (timefx::finiteOr (getParam (2), 100.0f), 0.0f, 100.0f) / 100.0f;
        const float mix = std::clamp (timefx::finiteOr (getParam (5), 100.0f), 0.0f, 100.0f) / 100.0f;
        const double offsetMs = timefx::finiteOr (getParam (4), 0.0f);
        // Converts dB to amplitude: -25 dB becomes about 0.056, so the trigger re-arms below
        // 0.028.
        const float threshold = std::pow (10.0f, timefx::finiteOr (getParam (6), -25.0f) / 20.0f);
        const auto keyLpFactor = (float) std::exp (-2.0 * std::numbers::pi * std::min ((double) timefx::finiteOr (getParam (8), 200.0f), 0.45 * rate) / rate);
        // The limits keep the value within the range of int32_t before the cast. 120 ms at 48 kHz
        // gives 5760 samples.
        const auto holdSamples = (int32_t) std::clamp ((double) timefx::finiteOr (getParam (7), 120.0f) * 0.001 * rate, 0.0, 1.0e9);
        const auto peakRelease = (float) dsp::onePoleCoefficient (0.02, rate);
        const double beatsPerSecond = (double) tempo / 60.0;
        // Samples in one pass of the curve: one beat at 120 BPM and 48 kHz lasts 24000 samples.
        const double cycleLength = (double) beats / beatsPerSecond * rate;

        float position = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            double p;
            if (! keyTriggered)
            {
                // The position is taken afresh from the beat clock in each block, so rounding
                // errors do not build up. A positive offset makes the curve later: at beat 5.25
                // with a one-beat note and 120 BPM, 100 ms is 0.2 beats, so x is 5.05 and p is
                // 0.05. Using floor instead of truncation keeps p in range for negative x: -0.2
                // gives 0.8.
                const double x = ((double) i * beatsPerSecond / rate + beatPosition - offsetMs * 0.001 * beatsPerSecond) / (double) beats;
                p = x - (double) timefx::floorToInt (x);
            }
            else
            {
                // Without a key signal the input itself is the key. If there is a left key but no
                // right one, the left serves for both, so a mono key keeps its level in the
                // average.
                const float kl = keyL != nullptr ? keyL[i] : left[i];
                const float kr = keyR != nullptr ? keyR[i] : (keyL != nullptr ? keyL[i] : right[i]);
                const float k = (kl + kr) * 0.5f;
                keyLowPass += (k - keyLowPass) * (1.0f - keyLpFactor);
                const float a = std::abs (keyLowPass);
                // Rises at once and falls gradually, so the zero crossings of a key tone do not
                // look like the end of the note.
                keyPeak = a > keyPeak ? a : keyPeak * peakRelease + (1.0f - peakRelease) * a;

                const int32_t before = holdCounter;
                if (holdCounter > 0)
                    --holdCounter;
                // Tests the count before the decrement. With a hold of 5760 samples the counter is
                // back at 1 exactly 5760 samples after the trigger, and that sample may trigger
                // again.
                const bool holding = before > 1;
                // A trigger needs three things: re-armed since the last one, peak above the
                // threshold, and hold elapsed. Clearing armed stops a sustained key from
                // restarting the curve whenever the hold runs out.
                if (armed && keyPeak > threshold && ! holding)
                {
                    samplesSinceTrigger = 0.0;
                    holdCounter = holdSamples;
                    armed = false;
                }
                // Not tied to the hold, so a short key can re-arm while the hold is still
                // counting.
                if (! armed && keyPeak < threshold * 0.5f)
                    armed = true;

                // Plays the curve once: after cycleLength samples p stays at 1 and the last point
                // is held until the next trigger. The offset has no part in this mode.
                p = std::clamp (samplesSinceTrigger / cycleLength, 0.0, 1.0);
                samplesSinceTrigger += 1.0;
            }

            const float x = (float) std::clamp (p, 0.0, 1.0) * (float) (tableLength - 1);
            // Limiting k to 510 keeps k + 1 inside the table. At p = 1, x is 511, so k is 510 and
            // f is 1, which reads the last entry exactly.
            const int k = std::min ((int) x, tableLength - 2);
            const float f = x - (float) k;
            const float v = (1.0f - f) * curve[(size_t) k] + f * curve[(size_t) k + 1];

            // Depth scales the reduction, not the gain: a curve value of 0.2 at 50 % depth gives
            // 0.6. Mix then works the same way on the smoothed result, so 0.6 at 50 % mix gives
            // 0.8.
            const float target = 1.0f - depth * (1.0f - v);
            smoothedGain += (target - smoothedGain) * c;
            const float gain = 1.0f - mix * (1.0f - smoothedGain);
            left[i] *= gain;
            right[i] *= gain;
            position = (float) p;
        }

        // Smoothed gain in dB, before mix is applied. The floor of 1.0e-4 limits it to -80 dB and
        // keeps the logarithm finite.
        readouts[0].store (20.0f * std::log10 (std::max (smoothedGain, 1.0e-4f)), std::memory_order_relaxed);
        readouts[1].store (n > 0 ? position : 0.0f, std::memory_order_relaxed);
        readouts[2].store (smoothedGain, std::memory_order_relaxed);
    }

private:
    void updateCurveTable() noexcept
    {
        const bool fine = getParam (curveResParam) > 0.5f;
        const int used = fine ? 64 : 16;
        std::array<float, numPoints> points {};
        // A change of resolution rebuilds the table even when the shared points are equal, because
        // the two resolutions interpolate differently.
        bool same = cacheValid && cacheFine == fine;
        for (int k = 0; k < used; ++k)
        {
            points[(size_t) k] = std::clamp (timefx::finiteOr (getParam (firstPointParam + k), 100.0f), 0.0f, 100.0f) * 0.01f;
            same = same && points[(size_t) k] == cachedPoints[(size_t) k];
        }
        if (same)
            return;

        for (int k = 0; k < used; ++k)
            cachedPoints[(size_t) k] = points[(size_t) k];
        cacheFine = fine;

        for (int j = 0; j < tableLength; ++j)
        {
            const float pos = std::min ((float) j / (float) (tableLength - 1), 1.0f);
            float value;
            if (fine)
            {
                const float x = pos * 63.0f;
                // 64 points span 63 segments; the limit of 62 keeps d + 1 valid at the end of the
                // curve.
                const int d = std::min ((int) x, 62);
                const float t = x - (float) d;
                value = (1.0f - t) * points[(size_t) d] + t * points[(size_t) d + 1];
            }
            else
            {
                const float x = pos * 15.0f;
                const int h = std::min ((int) x, 14);
                const float t = x - (float) h;
                // The end points stand in for the neighbours missing at either edge, so the cubic
                // needs no points outside the 16 in use.
                const float ym1 = points[(size_t) std::max (h - 1, 0)], y0 = points[(size_t) h];
                const float y1 = points[(size_t) h + 1], y2 = points[(size_t) std::min (h + 2, 15)];
                value = 0.5f * (2.0f * y0 + (y1 - ym1) * t + (2.0f * ym1 - 5.0f * y0 + 4.0f * y1 - y2) * t * t + (-ym1 + 3.0f * y0 - 3.0f * y1 + y2) * t * t * t);
            }
            // The cubic passes through its points but can overshoot between them: 0, 1, 1, 0 gives
            // 1.125 halfway between the two ones. Clamping stops the curve from boosting the
            // signal or turning negative.
            curve[(size_t) j] = std::clamp (value, 0.0f, 1.0f);
        }
        cacheValid = true;
    }

    const EnvParamTable& table;
    double rate = 48000.0;
    double samplesSinceTrigger = 1.0e9;
    float smoothedGain = 1.0f;
    float keyPeak = 0.0f;
    float keyLowPass = 0.0f;
    int32_t holdCounter = 0;
    bool armed = true;
    bool cacheValid = false;
    bool cacheFine = false;
    std::array<float, numPoints> cachedPoints {};
    std::array<float, tableLength> curve {};
};
} // namespace

int createEnvShaper (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<EnvShaper> (out);
}
