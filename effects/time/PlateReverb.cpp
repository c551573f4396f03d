// "Plate Reverb" (type 73): a mono sum through a pre-delay and a four-stage
// allpass diffuser into an eight-line Hadamard network whose one-pole
// absorption filters make highs die faster than lows; width, a second-order
// low-cut on the wet signal and a linear mix. No early reflections, no
// modulation.

#include "effects/core/Biquad.h"
#include "effects/core/InsertEffect.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
const std::array<ParamInfo, 6> plateParams { {
    { "Decay", 0.4f, 5, 2, "s", 1.5f, 1, "PLATE", 0 },
    { "Damping", 0, 100, 50, "%", 0, 0, "PLATE", 0 },
    { "Pre-Delay", 0, 100, 0, "ms", 0, 0, "PLATE", 0 },
    { "Low Cut", 20, 400, 80, "Hz", 100, 0, "OUTPUT", 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0 },
    { "Width", 0, 100, 100, "%", 0, 0, "OUTPUT", 0 },
} };

// Lengths in samples at 48 kHz, scaled by prepare: 1021 becomes 2042 at 96 kHz.
constexpr std::array<int, 8> lineBase { 1021, 1303, 1597, 1847, 2161, 2441, 2713, 3001 };
constexpr std::array<int, 4> diffuserBase { 113, 167, 233, 311 };

// A circular buffer with one cursor. Reading at index before overwriting that slot yields the
// sample written a full length ago, so the buffer size is itself the delay time for the network
// lines and diffusers.
struct Line
{
    std::vector<float> buffer;
    int index = 0;

    void size (int n) { buffer.assign ((size_t) n, 0.0f), index = 0; }
    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f), index = 0; }
    int length() const noexcept { return (int) buffer.size(); }
    void advance() noexcept
    {
        if (++index >= length())
            index = 0;
    }
};

/** round(base x r), a value below 3 becoming 2. */
int scaledLength (int base, double r)
{
    const int n = timefx::roundHalfAway (base * r);
    return n < 3 ? 2 : n;
}

class PlateReverb final : public InsertEffect
{
public:
    ~PlateReverb() override = default;

    int typeCode() const override { return 73; }
    juce::String name() const override { return "Plate Reverb"; }
    int numParams() const override { return (int) plateParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &plateParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        const double r = rate / 48000.0;
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i].size (scaledLength (lineBase[i], r));
        for (size_t k = 0; k < diffusers.size(); ++k)
            diffusers[k].size (scaledLength (diffuserBase[k], r));
        // Room for the 100 ms maximum pre-delay plus a margin of about 1 ms, so the longest
        // setting fits without being cut.
        const int preLength = std::max ((int) (0.101 * rate), 0);
        for (auto& p : pre)
            p.size (preLength < 1 ? 2 : preLength + 2);
        reset();
    }

    void reset() override
    {
        for (auto& l : lines)
            l.clear();
        for (auto& d : diffusers)
            d.clear();
        for (auto& p : pre)
            p.clear();
        absorption.fill (0.0f);
        for (auto& f : lowCut)
            f.reset();
        // No valid low-cut setting is negative, so this forces the next process call to recompute
        // the high-pass, which prepare relies on after a change of sample rate.
        cachedLowCut = -1.0f;
    }

    /** Lengths chosen by prepare (for tests). */
    int lineLength (int i) const noexcept { return lines[(size_t) i].length(); }

    void process (float* left, float* right, int n) override
    {
        // Before the first prepare the buffers are empty and the audio passes through untouched.
        if (pre[0].buffer.empty())
            return;

        const float lowCutHz = getParam (3);
        if (! (lowCutHz == cachedLowCut))
        {
            cachedLowCut = lowCutHz;
            const auto k = dsp::rbj::highPass (lowCutHz, rate, 0.7071);
            for (auto& f : lowCut)
                f.setCoefficients (k);
        }

        const float decay = std::max (0.05f, timefx::finiteOr (getParam (0), 2.0f));
        // Decay time of the highs. Damping 50 % with a 2 s decay gives 0.55 x 2 = 1.1 s, and 100 %
        // leaves a tenth of the decay, but not less than 0.05 s.
        const float hf = std::max (0.05f, (1.0f - 0.9f * timefx::finiteOr (getParam (1), 50.0f) / 100.0f) * decay);
        const int preLength = pre[0].length();
        int preDelay = timefx::roundHalfAway (timefx::finiteOr (getParam (2), 0.0f) * 0.001 * rate);
        preDelay = preDelay < 0 ? 0 : std::min (preDelay, preLength - 1);
        const float mix = timefx::finiteOr (getParam (4), 100.0f) * 0.01f;
        const float width = timefx::finiteOr (getParam (5), 100.0f) * 0.01f;

        std::array<float, 8> lowGain {}, absorb {};
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // A 60 dB fall is a factor of 10^-3, so a line's gain per pass is 10^(-3 x its length
            // in seconds / decay). For 1021 samples at 48 kHz and 2 s that is about 0.929. Longer
            // lines get a lower gain, which makes all eight decay at the same rate.
            const float x = -3.0f * (float) lines[i].length() / (float) rate;
            lowGain[i] = std::pow (10.0f, x / decay);
            const float highGain = std::pow (10.0f, x / hf);
            float q = highGain / lowGain[i];
            // The ceiling of 1 stops highs from outlasting lows, and the floor of 0.02 keeps the
            // filter pole at or below about 0.961.
            q = q < 0.02f ? 0.02f : std::min (q, 1.0f);
            // With this pole the one-pole filter has gain 1 at DC and exactly q at Nyquist, so
            // lowGain alone sets the low decay and the product gives highGain at the top.
            absorb[i] = (1.0f - q) / (1.0f + q);
        }

        for (int i = 0; i < n; ++i)
        {
            const float inL = left[i], inR = right[i];
            pre[0].buffer[(size_t) pre[0].index] = inL;
            pre[1].buffer[(size_t) pre[1].index] = inR;
            pre[0].advance();
            pre[1].advance();
            // The cursors have already advanced, so index - 1 is the sample just written and a
            // pre-delay of 0 reads the current input. Both buffers have equal length and move
            // together, so one read position serves both.
            const int readAt = timefx::wrapIndex ((int64_t) pre[0].index - 1 - preDelay, preLength);
            float s = 0.5f * (pre[0].buffer[(size_t) readAt] + pre[1].buffer[(size_t) readAt]);

            for (auto& d : diffusers)
            {
                // Each stage is a Schroeder all-pass: it smears the signal in time while leaving
                // its long-term spectrum flat. The old sample must be read before v replaces it in
                // the same slot.
                const float delayed = d.buffer[(size_t) d.index];
                const float v = s + 0.6f * delayed;
                d.buffer[(size_t) d.index] = v;
                d.advance();
                s = delayed - 0.6f * v;
            }
            const float injection = 0.35f * s;

            std::array<float, 8> y {};
            // All eight outputs are taken before any line is written, since the matrix and the
            // output taps both need values from the same instant.
            for (size_t j = 0; j < 8; ++j)
                y[j] = lines[j].buffer[(size_t) lines[j].index];

            std::array<float, 8> u = y;
            timefx::hadamard8 (u.data());
            for (size_t j = 0; j < 8; ++j)
            {
                // 0.353553385 is 1 / sqrt (8), the scale that makes an eight-point Hadamard matrix
                // energy-preserving, so the losses come from lowGain and the absorption filter.
                // The injection alternates in sign from line to line.
                const float uj = u[j] * 0.353553385f * lowGain[j] + ((j % 2 == 0) ? injection : -injection);
                absorption[j] = absorption[j] * absorb[j] + uj * (1.0f - absorb[j]);
                lines[j].buffer[(size_t) lines[j].index] = absorption[j];
                lines[j].advance();
            }

            // The two sign patterns are orthogonal, which makes the left and right tails differ
            // although the network is fed in mono.
            const float a = 0.35f * (y[0] + y[1] + y[2] + y[3] - y[4] - y[5] - y[6] - y[7]);
            const float b = 0.35f * (y[0] - y[1] + y[2] - y[3] + y[4] - y[5] + y[6] - y[7]);
            const float mid = 0.5f * (a + b);
            // Full width gives back a on the left and b on the right; zero width puts their
            // average on both sides.
            const float side = 0.5f * (a - b) * width;
            const auto wetL = (float) lowCut[0].processSample (mid + side);
            const auto wetR = (float) lowCut[1].processSample (mid - side);

            left[i] = inL * (1.0f - mix) + wetL * mix;
            right[i] = inR * (1.0f - mix) + wetR * mix;
        }
    }

private:
    double rate = 48000.0;
    std::array<Line, 8> lines;
    std::array<Line, 2> pre;
    std::array<Line, 4> diffusers;
    // One filter state per line, equal to the value last written into that line.
    std::array<float, 8> absorption {};
    std::array<dsp::Biquad, 2> lowCut;
    float cachedLowCut = -1.0f;
};
} // namespace

int createPlateReverb (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<PlateReverb> (out);
}
