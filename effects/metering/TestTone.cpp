// Test Tone (type code 27): a generator of sine, band-limited square
// (polynomial band-limited steps), leaky-integrated triangle, saw, white and
// pink noise (Paul Kellet's refined filter) and a logarithmic 20 Hz .. 20 kHz
// sweep, on both sides or one, replacing the channel's audio or added to it.
// A level change glides with a 10 ms one-pole; reset jumps to the level and
// restarts the noise from a fixed state, so two resets give the same noise.

#include "effects/core/DspHelpers.h"
#include "effects/metering/MeteringEffects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
enum Param
{
    pWave,
    pFreq,
    pLevel,
    pChannels,
    pMode,
    pSweep,
    numToneParams
};

// The order must match the names in the Wave parameter, since process uses the rounded parameter
// value as the case.
enum Wave
{
    sine,
    square,
    triangle,
    saw,
    white,
    pink,
    sweep
};

// clang-format off
const std::array<ParamInfo, numToneParams> toneParams { {
    { "Wave", 0.0f, 6.0f, 0.0f, "", 0.0f, 0, "OSCILLATOR", 1.0f, "Sine|Square|Triangle|Saw|White|Pink|Sweep", -1, 0 },
    { "Freq", 20.0f, 20000.0f, 1000.0f, "Hz", 1000.0f, 0, "OSCILLATOR", 0.0f, nullptr, -1, 0 },
    { "Level", -60.0f, 0.0f, -18.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Channels", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "OUTPUT", 1.0f, "Stereo|Left|Right", -1, 0 },
    { "Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "OUTPUT", 1.0f, "Replace|Add", -1, 0 },
    { "Sweep", 2.0f, 60.0f, 10.0f, "s", 10.0f, 0, "SWEEP", 0.0f, nullptr, -1, 0 },
} };
// clang-format on

constexpr uint32_t noiseSeed = 0x12345678u;
constexpr double twoPi = 6.283185307179586476925286766559;

/** Polynomial band-limited step residual at phase x for increment d. */
double blepResidual (double x, double d) noexcept
{
    // The residual runs from 0 up to 1 just before the wrap and from -1 back to 0 just after it,
    // one increment on each side. The two zones cannot overlap because process keeps d at or below
    // 0.49.
    if (x < d)
    {
        const double y = x / d;
        return 2.0 * y - y * y - 1.0;
    }
    if (x > 1.0 - d)
    {
        const double y = (x - 1.0) / d;
        return y * y + 2.0 * y + 1.0;
    }
    return 0.0;
}

class TestTone final : public InsertEffect
{
public:
    int typeCode() const override { return 27; }
    juce::String name() const override { return "Test Tone"; }
    int numParams() const override { return numToneParams; }
    const ParamInfo* paramInfo (int index) const override { return &toneParams[(size_t) index]; }
    bool isGenerator() const override { return true; }
    bool hasVisual() const override { return false; }

    void prepare (double rate, int) override
    {
        // process divides by this rate, so a zero, negative or non-finite one is replaced.
        sampleRate_ = rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
        reset();
    }

    void reset() override
    {
        phase = sweepPos = triangleState = 0.0;
        pinkState.fill (0.0);
        noise = noiseSeed;
        currentGain = targetGain();
        publishLevel();
    }

    void process (float* left, float* right, int n) override
    {
        const int wave = std::clamp ((int) std::lround (getParam (pWave)), 0, 6);
        const float g = targetGain();
        const float smoothing = (float) (1.0 - dsp::onePoleCoefficient (0.01, sampleRate_));
        // Phase step in cycles per sample: 1000 Hz at 48 kHz is about 0.0208. The lower bound
        // keeps the division in blepResidual away from 0, the upper one stays below half the
        // sample rate.
        const double d = std::clamp ((double) getParam (pFreq) / sampleRate_, 0.00001, 0.49);
        const int channels = (int) std::lround (getParam (pChannels));
        const bool add = getParam (pMode) > 0.5f;
        const double sweepStep = 1.0 / ((double) getParam (pSweep) * sampleRate_);

        for (int k = 0; k < n; ++k)
        {
            currentGain += (g - currentGain) * smoothing;

            double increment = d;
            double v = 0.0;
            switch (wave)
            {
                case sine:
                    v = std::sin (twoPi * phase);
                    break;
                case square:
                    v = squareValue (d);
                    break;
                case triangle:
                    // Integrates the square: at 1000 Hz and 48 kHz a half cycle is 24 samples of 4
                    // / 48 each, a climb of 2, from -1 to 1. The factor 0.9995 leaks away any
                    // offset left by the starting phase.
                    triangleState = std::clamp ((squareValue (d) * 4.0 * d + triangleState) * 0.9995, -1.0, 1.0);
                    v = triangleState;
                    break;
                case saw:
                    // The ramp falls from 1 to -1 at the wrap, a downward step, so the residual is
                    // subtracted; both sides of the jump then meet near 0.
                    v = 2.0 * phase - 1.0 - blepResidual (phase, d);
                    break;
                case white:
                    v = nextWhite();
                    break;
                case pink:
                    v = nextPink();
                    break;
                default: // sweep
                {
                    // Equal time per octave: position 0 is 20 Hz, 0.5 about 632 Hz, and 1 would be
                    // 20 kHz. The phase accumulates separately, so the jump back to 20 Hz changes
                    // the pitch without a step in the sine.
                    const double f = 20.0 * std::pow (1000.0, sweepPos);
                    v = std::sin (twoPi * phase);
                    increment = std::clamp (f / sampleRate_, 0.00001, 0.49);
                    sweepPos += sweepStep;
                    if (sweepPos >= 1.0)
                        sweepPos -= 1.0;
                    break;
                }
            }

            const float s = currentGain * (float) v;
            // The unselected side gets 0, so Replace silences it while Add leaves its audio as it
            // was.
            const float outL = channels == 2 ? 0.0f : s;
            const float outR = channels == 1 ? 0.0f : s;

            // An increment is at most 0.49, so one subtraction brings the phase back below 1. It
            // advances for the noise waves too.
            phase += increment;
            if (phase >= 1.0)
                phase -= 1.0;

            if (add)
            {
                left[k] += outL;
                right[k] += outR;
            }
            else
            {
                left[k] = outL;
                right[k] = outR;
            }
        }
        publishLevel();
    }

private:
    float targetGain() const noexcept { return std::pow (10.0f, getParam (pLevel) / 20.0f); }

    // A cycle has a rising step at phase 0 and a falling one at 0.5. The second residual uses the
    // phase shifted by half a cycle and the opposite sign: at phase 0.5 the sum is -1 + 0 + 1 = 0,
    // the middle of the falling edge.
    double squareValue (double d) const noexcept
    {
        double second = phase + 0.5;
        second -= std::floor (second);
        return (phase < 0.5 ? 1.0 : -1.0) + blepResidual (phase, d) - blepResidual (second, d);
    }

    // A linear congruential generator that relies on unsigned wrap-around at 32 bits. Reading the
    // state as signed and dividing by 2^31 gives values from -1 up to just below 1.
    double nextWhite() noexcept
    {
        noise = noise * 1664525u + 1013904223u;
        return (double) (int32_t) noise * (1.0 / 2147483648.0);
    }

    double nextPink() noexcept
    {
        const double w = nextWhite();
        auto& b = pinkState;
        b[0] = 0.99886 * b[0] + 0.0555179 * w;
        b[1] = 0.99332 * b[1] + 0.0750759 * w;
        b[2] = 0.969 * b[2] + 0.153852 * w;
        b[3] = 0.8665 * b[3] + 0.3104856 * w;
        b[4] = 0.55 * b[4] + 0.5329522 * w;
        b[5] = -0.7616 * b[5] - 0.016898 * w;
        const double v = (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362 * w) * 0.11;
        // Set after the sum, so this term enters the output one sample later.
        b[6] = 0.115926 * w;
        return v;
    }

    // Publishes the glided gain, not the knob, so the readout moves with the level heard. A gain
    // of 0 or a non-finite result shows as -100.
    void publishLevel() noexcept
    {
        const float db = currentGain > 0.0f ? 20.0f * std::log10 (currentGain) : -100.0f;
        readouts[0].store (std::isfinite (db) && db >= -100.0f ? db : -100.0f, std::memory_order_relaxed);
    }

    double sampleRate_ = 48000.0;
    // phase and sweepPos are fractions of a cycle and of a sweep, from 0 up to but not including
    // 1.
    double phase = 0.0, sweepPos = 0.0, triangleState = 0.0;
    std::array<double, 7> pinkState {};
    uint32_t noise = noiseSeed;
    float currentGain = 0.1f;
};
} // namespace

int createTestTone (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<TestTone> (out);
}
