// "Sample Delay" (type 60): an alignment delay of a time in ms plus a number
// of samples per channel, with no feedback and no dry signal. Delay changes
// glide with a 30 ms time constant; the input is written before it is read,
// so a delay of 0 passes the current sample with no latency.

#include "effects/core/DspHelpers.h"
#include "effects/core/InsertEffect.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
const std::array<ParamInfo, 5> sampleDelayParams { {
    { "Mode", 0, 1, 0, "", 0, 0, "MODE", 1, "Stereo|Dual Mono" },
    { "Delay", 0, 1000, 0, "ms", 0, 1, "LEFT / BOTH", 0 },
    { "Samples", 0, 4800, 0, "smp", 0, 0, "LEFT / BOTH", 0 },
    { "Delay R", 0, 1000, 0, "ms", 0, 1, "RIGHT", 0, nullptr, 0, 1 },
    { "Samples R", 0, 4800, 0, "smp", 0, 0, "RIGHT", 0, nullptr, 0, 1 },
} };

class SampleDelay final : public InsertEffect
{
public:
    ~SampleDelay() override = default;

    int typeCode() const override { return 60; }
    juce::String name() const override { return "Sample Delay"; }
    int numParams() const override { return (int) sampleDelayParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &sampleDelayParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        // One second for the 1000 ms maximum, 4800 for the sample offset and 16 spare: 52816 at 48
        // kHz, where the longest delay is 52800.
        ringLength = (int32_t) rate + 4816;
        rings[0].assign ((size_t) ringLength, 0.0f);
        rings[1].assign ((size_t) ringLength, 0.0f);
        reset();
    }

    void reset() override
    {
        for (auto& r : rings)
            std::fill (r.begin(), r.end(), 0.0f);
        writeIndex = 0;
        // A negative value marks a channel with no delay yet. The next process call then starts
        // right at the target instead of gliding up from 0.
        smoothed = { -1.0, -1.0 };
        readouts[0].exchange (0.0f);
        readouts[1].exchange (0.0f);
    }

    void process (float* left, float* right, int n) override
    {
        if (ringLength == 0)
            return;

        const double maxDelay = ringLength - 4;
        // Adds the time in ms and the sample offset into one delay in samples, which may be
        // fractional: 1 ms at 44.1 kHz is 44.1. The limit keeps the read position inside the ring.
        auto target = [&] (int msIndex, int samplesIndex)
        {
            const double t = (double) timefx::finiteOr (getParam (msIndex), 0.0f) * 0.001 * rate + (double) timefx::finiteOr (getParam (samplesIndex), 0.0f);
            return std::clamp (t, 0.0, maxDelay);
        };
        std::array<double, 2> targets;
        targets[0] = target (1, 2);
        // In Stereo mode the right channel follows the left settings and its own two parameters
        // are ignored.
        targets[1] = getParam (0) > 0.5f ? target (3, 4) : targets[0];
        for (size_t c = 0; c < 2; ++c)
            if (smoothed[c] < 0.0)
                smoothed[c] = targets[c];

        const double a = dsp::onePoleCoefficient (0.03, rate);
        float* channels[2] = { left, right };
        for (int i = 0; i < n; ++i)
        {
            for (size_t c = 0; c < 2; ++c)
            {
                auto& ring = rings[c];
                ring[(size_t) writeIndex] = channels[c][i];
                smoothed[c] += (targets[c] - smoothed[c]) * (1.0 - a);
                // An exponential glide would only creep towards its target. Snapping within 0.005
                // samples ends it, and a whole-number delay then reaches the exact copy below with
                // no interpolation.
                if (std::abs (targets[c] - smoothed[c]) < 0.005)
                    smoothed[c] = targets[c];

                const double p = (double) writeIndex - smoothed[c];
                // p goes negative when the delay reaches back past the ring's start. Write index
                // 10 and delay 48.5 give -38.5, so floor -39 and fraction 0.5; in a ring of 52816
                // the read falls between slots 52777 and 52778. Truncating towards zero would give
                // a negative fraction.
                const int32_t fl = timefx::floorToInt (p);
                const int k = timefx::wrapIndex (fl, ringLength);
                const auto f = (float) (p - (double) fl);
                if (f == 0.0f)
                    channels[c][i] = ring[(size_t) k];
                else
                {
                    const float y0 = ring[(size_t) k];
                    // The later neighbour can wrap to slot 0. For delays below one sample it is
                    // the slot just written, which is why the input is stored first.
                    const float y1 = ring[(size_t) ((k + 1) % ringLength)];
                    channels[c][i] = y0 + (y1 - y0) * f;
                }
            }
            // Both channels share the write position, so it moves only after both have been
            // handled.
            if (++writeIndex >= ringLength)
                writeIndex = 0;
        }

        // Publishes the target delays in samples, not the gliding values, once per block.
        readouts[0].store ((float) targets[0], std::memory_order_relaxed);
        readouts[1].store ((float) targets[1], std::memory_order_relaxed);
    }

private:
    double rate = 48000.0;
    int32_t ringLength = 0;
    int32_t writeIndex = 0;
    std::array<double, 2> smoothed { -1.0, -1.0 };
    std::array<std::vector<float>, 2> rings;
};
} // namespace

int createSampleDelay (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<SampleDelay> (out);
}
