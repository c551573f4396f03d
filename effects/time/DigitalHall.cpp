// "Digital Hall" (type 81): three programs of an eight-line Hadamard feedback
// network with two-band decay (a bass multiplier around a crossover), a
// treble roll-off inside the tank, twelve early-reflection taps on a mono
// copy of the input, a pre-delay and a linear mix. "Depth" moves the balance
// from the reflections to the late tail.

#include "effects/core/InsertEffect.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
// Renders a reverb sample by sample from ring buffers that prepare sizes for the sample rate and
// process reads and writes. Each input pair passes through the pre-delay rings and is averaged to
// mono; that sample feeds both the reflection ring and the tank. The tank reads its eight lines,
// mixes them, filters the result and writes it back, while the late outputs are taken from the
// values read before mixing. prepare must run before process has any effect, and reset marks the
// program as unknown so that the next block derives the line lengths again.
const std::array<ParamInfo, 8> hallParams { {
    { "Program", 0, 2, 0, "", 0, 0, "REVERB", 1, "Hall|Room|Plate" },
    { "Reverb Time", 0.2f, 12, 2.4f, "s", 2, 1, "REVERB", 0 },
    { "Bass Time", 0.3f, 3, 1, "x", 1, 2, "REVERB", 0 },
    { "Crossover", 100, 2000, 500, "Hz", 500, 0, "REVERB", 0 },
    { "Treble Decay", 1000, 16000, 6000, "Hz", 5000, 0, "REVERB", 0 },
    { "Depth", 0, 100, 60, "%", 0, 0, "MIX", 0 },
    { "Pre-Delay", 0, 255, 0, "ms", 0, 0, "MIX", 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "MIX", 0 },
} };

// Line lengths in samples at 48 kHz for a program scale of 1, from 22.6 ms to 78.7 ms. They are
// distinct primes, so the repeats of two lines rarely coincide; a length with common factors would
// make the tail ring more audibly.
constexpr std::array<int, 8> lineBase { 1087, 1423, 1783, 2111, 2503, 2917, 3331, 3779 };
// Indexed by the program number. At 48 kHz the first line is 1087 samples for Hall, 435 for Room
// and 707 for Plate. A scale above 1 would run into the capacity that prepare reserves for scale
// 1.
constexpr std::array<float, 3> programScale { 1.0f, 0.4f, 0.65f };

struct Tap
{
    float seconds, gain;
};
constexpr std::array<Tap, 6> leftTaps { { { 0.007f, 0.8f }, { 0.013f, -0.65f }, { 0.021f, 0.55f }, { 0.033f, -0.45f }, { 0.047f, 0.35f }, { 0.061f, -0.28f } } };
// Pairs with the left taps by index: same gain magnitude, opposite sign, and 2 to 6 ms later,
// which makes stereo out of a mono source. The latest tap, 67 ms, must stay below the 90 ms
// reserved for the early ring.
constexpr std::array<Tap, 6> rightTaps { { { 0.009f, -0.8f }, { 0.017f, 0.65f }, { 0.027f, -0.55f }, { 0.039f, 0.45f }, { 0.053f, -0.35f }, { 0.067f, 0.28f } } };

// Circular buffer whose write index names the slot to be written next. Once that index has
// advanced, write - 1 is the newest sample and write - length() the oldest.
struct Ring
{
    std::vector<float> buffer;
    int write = 0;

    void size (int n) { buffer.assign ((size_t) std::max (n, 4), 0.0f), write = 0; }
    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f), write = 0; }
    int length() const noexcept { return (int) buffer.size(); }
    // Accepts indices below zero, as callers pass write minus an offset. Those offsets stay below
    // length(), so one wrap is enough to land inside the buffer.
    float at (int index) const noexcept { return buffer[(size_t) timefx::wrapOnce (index, length())]; }
};

class DigitalHall final : public InsertEffect
{
public:
    ~DigitalHall() override = default;

    int typeCode() const override { return 81; }
    juce::String name() const override { return "Digital Hall"; }
    int numParams() const override { return (int) hallParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &hallParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        const double r = rate / 48000.0;
        // Sized for the longest program, so that switching programs in process needs no
        // allocation. The 8 spare samples keep the read offset below the ring length.
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i].size (timefx::roundHalfAway (lineBase[i] * r) + 8);
        // 260 ms covers the 255 ms maximum of the Pre-Delay setting.
        pre[0].size ((int) (0.26 * rate) + 4);
        pre[1].size ((int) (0.26 * rate) + 4);
        early.size ((int) (0.09 * rate) + 4);
        reset();
    }

    void reset() override
    {
        for (auto& l : lines)
            l.clear();
        pre[0].clear();
        pre[1].clear();
        early.clear();
        crossState.fill (0.0f);
        trebleState.fill (0.0f);
        // No program index equals -1, so the next block recomputes the lengths.
        cachedProgram = -1;
    }

    void process (float* left, float* right, int n) override
    {
        if (early.buffer.empty())
            return;

        const int program = timefx::choiceIndex (getParam (0), 0, 2);
        // A new program changes the read distance, so the lines are emptied first; otherwise old
        // audio would be picked up at a different delay.
        if (program != cachedProgram)
        {
            cachedProgram = program;
            for (size_t i = 0; i < lines.size(); ++i)
            {
                lines[i].clear();
                int len = timefx::roundHalfAway ((float) lineBase[i] * programScale[(size_t) program] * (float) (rate / 48000.0));
                // The floor keeps a usable loop at very low rates, and the ceiling keeps the
                // offset inside the ring.
                len = len < 16 ? 16 : std::min (len, lines[i].length() - 2);
                lengths[i] = len;
            }
        }

        const float rt = std::max (0.2f, timefx::finiteOr (getParam (1), 2.4f));
        // Bass Time is a multiple of the reverb time, so 12 s times 3 gives 36 s and is limited to
        // 30 s.
        const float bassTime = std::clamp (timefx::finiteOr (getParam (2), 1.0f) * rt, 0.2f, 30.0f);
        std::array<float, 8> highGain {}, lowGain {};
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // A line is passed once per lengths[i] samples, so its gain must be 10^(-3 * length /
            // (rate * time)) to lose 60 dB in the decay time. With 1087 samples, 48 kHz and 2.4 s
            // that is about 0.937 per pass, and 106 passes make 60 dB. Scaling by length lets long
            // and short lines decay at the same speed.
            const float x = -3.0f * (float) lengths[i] / (float) rate;
            highGain[i] = std::pow (10.0f, x / rt);
            lowGain[i] = std::pow (10.0f, x / bassTime);
        }
        const double twoPi = 2.0 * std::numbers::pi;
        // One-pole coefficient for the crossover: 500 Hz at 48 kHz gives about 0.063. The corner
        // is held below Nyquist at low sample rates.
        const auto a = (float) (1.0 - std::exp (-twoPi * std::min ((double) timefx::finiteOr (getParam (3), 500.0f), 0.45 * rate) / rate));
        const auto b = (float) (1.0 - std::exp (-twoPi * std::min ((double) timefx::finiteOr (getParam (4), 6000.0f), 0.45 * rate) / rate));
        const float depth = timefx::finiteOr (getParam (5), 60.0f) * 0.01f;
        const float mix = timefx::finiteOr (getParam (7), 100.0f) * 0.01f;

        int preDelay = timefx::roundHalfAway (timefx::finiteOr (getParam (6), 0.0f) * 0.001 * rate);
        // The read follows the write and the index advance, so offset 1 is the current sample,
        // meaning no pre-delay. 10 ms at 48 kHz gives 480 + 1 = 481.
        const int preOffset = preDelay < 0 ? 1 : 1 + std::min (preDelay, pre[0].length() - 2);

        std::array<int, 6> leftOffset {}, rightOffset {};
        for (size_t k = 0; k < 6; ++k)
        {
            leftOffset[k] = std::min ((int) (leftTaps[k].seconds * (float) rate), early.length() - 1);
            rightOffset[k] = std::min ((int) (rightTaps[k].seconds * (float) rate), early.length() - 1);
        }

        for (int i = 0; i < n; ++i)
        {
            const float inL = left[i], inR = right[i];

            std::array<float, 2> x {};
            const float inputs[2] = { inL, inR };
            for (size_t c = 0; c < 2; ++c)
            {
                auto& ring = pre[c];
                ring.buffer[(size_t) ring.write] = inputs[c];
                ring.write = timefx::wrapOnce (ring.write + 1, ring.length());
                x[c] = ring.at (ring.write - preOffset);
            }
            const float s = 0.5f * (x[0] + x[1]);

            std::array<float, 8> y {};
            // Read before the lines are written below, which makes the loop delay exactly
            // lengths[j] samples.
            for (size_t j = 0; j < 8; ++j)
                y[j] = lines[j].at (lines[j].write - lengths[j]);

            // The two sign patterns are orthogonal (their products sum to zero), so left and right
            // receive differing tails from the same eight lines.
            const float lateL = y[0] + y[1] + y[2] + y[3] - y[4] - y[5] - y[6] - y[7];
            const float lateR = y[0] - y[1] + y[2] - y[3] + y[4] - y[5] + y[6] - y[7];

            std::array<float, 8> u = y;
            timefx::hadamard8 (u.data());
            for (size_t j = 0; j < 8; ++j)
            {
                // 0.353553385 is 1/sqrt(8), which makes an order-8 Hadamard matrix of +1 and -1
                // entries energy-preserving. Decay is then left to the gains and the treble
                // filter; a larger factor could make the loop grow. The input enters with
                // alternating sign.
                u[j] = u[j] * 0.353553385f + ((j % 2 == 0) ? 0.3f * s : -0.3f * s);
                crossState[j] += (u[j] - crossState[j]) * a;
                // The one-pole state is the low band and the remainder the high band, so equal
                // gains rebuild u[j] scaled by that gain.
                const float w = (u[j] - crossState[j]) * highGain[j] + crossState[j] * lowGain[j];
                trebleState[j] += (w - trebleState[j]) * b;
                auto& line = lines[j];
                // Storing the low-passed value puts the roll-off inside the loop, so treble fades
                // further on every pass.
                line.buffer[(size_t) line.write] = trebleState[j];
                line.write = timefx::wrapOnce (line.write + 1, line.length());
            }

            early.buffer[(size_t) early.write] = s;
            early.write = timefx::wrapOnce (early.write + 1, early.length());
            float erL = 0.0f, erR = 0.0f;
            for (size_t k = 0; k < 6; ++k)
            {
                erL += leftTaps[k].gain * early.at (early.write - leftOffset[k]);
                erR += rightTaps[k].gain * early.at (early.write - rightOffset[k]);
            }

            // At the default depth of 60 % the reflections are weighted 0.56 * 0.4 = 0.224 and the
            // tail 0.35 * 0.6 = 0.21. Depth 0 leaves reflections alone, 100 the tail alone.
            left[i] = inL * (1.0f - mix) + mix * (0.56f * (1.0f - depth) * erL + 0.35f * depth * lateL);
            right[i] = inR * (1.0f - mix) + mix * (0.56f * (1.0f - depth) * erR + 0.35f * depth * lateR);
        }
    }

private:
    double rate = 48000.0;
    std::array<Ring, 8> lines;
    std::array<Ring, 2> pre;
    Ring early;
    std::array<int, 8> lengths { 1087, 1423, 1783, 2111, 2503, 2917, 3331, 3779 };
    std::array<float, 8> crossState {}, trebleState {};
    int cachedProgram = -1;
};
} // namespace

int createDigitalHall (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<DigitalHall> (out);
}
