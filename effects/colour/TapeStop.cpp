// Tape Stop (type 46): slows the audio to a standstill and brings it back.
// The input is recorded into a twelve-second ring; while a stop runs, a read
// head falls behind the write head at the current speed (Catmull-Rom
// interpolation), and after the motor comes back the tape crossfades back to
// the live input. Stops come from the "Stop" switch or from a tempo trigger
// on the engine's beat clock.
//
// The read delay starts at 0 after a reset and grows by at most one sample
// per sample, so the read head never reaches audio written before the reset
// except for the few samples the interpolation taps behind the first one:
// reset clears only those, not the two twelve-second rings.

#include "effects/colour/ColourEffects.h"
#include "effects/colour/TapeStopEffect.h"

#include "effects/core/DspHelpers.h"
#include "engine/core/ProgramFlags.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// Runs a five-state machine once per sample: process stores the input in the ring, lets the state
// move progress between 0 (full speed) and 1 (standstill), turns progress into a speed and adds
// the shortfall to readDelay. readTape fetches the audio at that delay, and two gliding gains
// blend it with the live input. The ring is written before it is read, and writeIndex advances
// last. prepare has to size the ring first, since process leaves the buffers untouched while it is
// empty. After the sample loop, publish stores speed, state and time for the three getters.
constexpr ParamInfo tapeStopParams[] = {
    { "Stop", 0, 1, 0, "", 0, 0, "TRIGGER", 1, "Off|On", -1, 0 },
    { "Trigger", 0, 2, 0, "", 0, 0, "TRIGGER", 1, "Hold|Toggle|Tempo", -1, 0 },
    { "Motor", 0, 1, 0, "", 0, 0, "MOTOR", 1, "Turntable|Tape", -1, 0 },
    { "Stop Time", 0.05f, 5, 1.2f, "s", 1, 2, "MOTOR", 0, nullptr, -1, 0 },
    { "Curve", -100, 100, 35, "", 0, 0, "MOTOR", 0, nullptr, -1, 0 },
    { "Hold", 0, 4, 0.3f, "s", 0, 2, "MOTOR", 0, nullptr, -1, 0 },
    { "Start Time", 0.05f, 3, 0.4f, "s", 0.6f, 2, "MOTOR", 0, nullptr, -1, 0 },
    { "Tone Loss", 0, 100, 40, "%", 0, 0, "CHARACTER", 0, nullptr, 2, 1 },
    { "Wobble", 0, 100, 10, "%", 0, 0, "CHARACTER", 0, nullptr, 2, 1 },
    { "Mix", 0, 100, 100, "%", 0, 0, "CHARACTER", 0, nullptr, -1, 0 },
    { "Out", -24, 12, 0, "dB", 0, 1, "CHARACTER", 0, nullptr, -1, 0 },
    { "Every", 0, 3, 1, "", 0, 0, "TEMPO TRIGGER", 1, "1 bar|2 bars|4 bars|8 bars", 1, 2 },
    { "At", 0, 3, 3, "", 0, 0, "TEMPO TRIGGER", 1, "Beat 1|Beat 2|Beat 3|Beat 4", 1, 2 },
    { "Length", 0, 4, 2, "", 0, 0, "TEMPO TRIGGER", 1, "1/8|1/4|1/2|1 bar|2 bars", 1, 2 },
};

// Indexed by the "Length" value, in beats; a bar counts as four beats here and in the cycle
// length.
constexpr double lengthBeats[5] = { 0.5, 1.0, 2.0, 4.0, 8.0 };
/** Ring samples before index 0 that the interpolation taps can reach right after a reset. */
constexpr int resetGuardSamples = 8;

using State = TapeStopEffect::State;

class TapeStop final : public TapeStopEffect
{
public:
    int typeCode() const override { return 46; }
    juce::String name() const override { return "Tape Stop"; }
    int numParams() const override { return (int) std::size (tapeStopParams); }
    const ParamInfo* paramInfo (int i) const override { return &tapeStopParams[i]; }
    bool hasVisual() const override { return false; }

    // The three readouts are separate relaxed atomics, so a reader may see values from two
    // different process calls side by side.
    float currentSpeed() const override { return readouts[0].load (std::memory_order_relaxed); }
    int32_t currentState() const override { return (int32_t) std::lround (readouts[1].load (std::memory_order_relaxed)); }
    float currentTime() const override { return readouts[2].load (std::memory_order_relaxed); }

    void prepare (double sampleRate, int) override
    {
        // A zero, negative or non-finite rate falls back to 48000, which gives a ring of 576016
        // samples. The rate divides in several places in process, so it must stay positive.
        rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
        ringLength = (int) std::ceil (12.0 * rate) + 16;
        ringL.assign ((size_t) ringLength, 0.0f);
        ringR.assign ((size_t) ringLength, 0.0f);
        // A stop held across a device restart is released.
        setParamClamped (0, 0.0f);
        reset();
    }

    void reset() override
    {
        if (! ringL.empty())
        {
            // With writeIndex at 0, the taps behind it wrap round to the end of the ring, so that
            // is where the cleared samples have to lie.
            const auto guard = (size_t) std::min (resetGuardSamples, ringLength);
            std::fill (ringL.end() - (std::ptrdiff_t) guard, ringL.end(), 0.0f);
            std::fill (ringR.end() - (std::ptrdiff_t) guard, ringR.end(), 0.0f);
        }
        writeIndex = 0;
        holdCounter = 0;
        state = State::running;
        readDelay = 0.0;
        toneL = toneR = 0.0f;
        progress = rejoinRamp = wobblePhase = 0.0f;
        tapeGain = 1.0f;
        dryGain = 0.0f;
        // A negative gain marks a fresh start: the next process call jumps to its target instead
        // of gliding there.
        outputGain = -1.0f;
        readouts[0].store (1.0f);
        readouts[1].store (0.0f);
        readouts[2].store (0.0f);
    }

    void process (float* left, float* right, int n) override
    {
        if (ringL.empty())
            return;

        const bool stopSwitch = getParam (0) > 0.5f;
        // Only the value 2 has an effect here; with 0 or 1 the Stop switch alone decides.
        const int trigger = std::clamp ((int) std::lround (getParam (1)), 0, 2);
        const bool tapeMotor = getParam (2) > 0.5f;
        const float stopTime = getParam (3), hold = getParam (5), startTime = getParam (6);
        // Exponent of the speed curve 1 - progress^e. The default Curve of 35 gives e = 2^0.7,
        // about 1.62, so halfway through the stop the tape still runs at about 0.68 of full speed.
        // Curve 0 gives a straight line.
        const float e = std::pow (2.0f, getParam (4) / 50.0f);
        const float tone = getParam (7) / 100.0f;
        const float wobble = getParam (8) / 100.0f;
        const float mix = getParam (9) / 100.0f;
        const float gainTarget = std::pow (10.0f, getParam (10) / 20.0f);
        // The steps 0 to 3 become cycles of 4, 8, 16 and 32 beats.
        const double cycle = 4.0 * std::pow (2.0, std::clamp ((int) std::lround (getParam (11)), 0, 3));
        const double at = std::clamp ((int) std::lround (getParam (12)), 0, 3);
        const double length = lengthBeats[std::clamp ((int) std::lround (getParam (13)), 0, 4)];
        // The beat clock is read once per call and extrapolated for each sample, so a trigger can
        // fall inside a block. A non-finite position or tempo disables the tempo trigger but not
        // the switch.
        const double beat0 = ProgramFlags::beatPosition.load (std::memory_order_relaxed);
        const double beatsPerSample = (double) ProgramFlags::programTempo.load (std::memory_order_relaxed) / 60.0 / rate;
        const bool tempoUsable = std::isfinite (beat0) && std::isfinite (beatsPerSample);
        if (outputGain < 0.0f)
            outputGain = gainTarget;

        const float stopStep = (float) (1.0 / (rate * stopTime));
        const float startStep = (float) (1.0 / (rate * startTime));
        const float rejoinStep = (float) (1.0 / (0.03 * rate));
        const float fadeCoefficient = (float) (1.0 - dsp::onePoleCoefficient (0.004, rate));
        const auto holdSamples = rate * hold;
        // The oldest tap lies one sample beyond the rounded-up delay, so this margin keeps it
        // within the ring's length.
        const double maxDelay = ringLength - 8;

        for (int i = 0; i < n; ++i)
        {
            bool request = stopSwitch;
            if (! request && trigger == 2 && tempoUsable)
            {
                // Non-negative position within the cycle, also for a negative beat clock.
                const double b = beat0 + i * beatsPerSample;
                // Position relative to the window's start, negative before it. With an 8-beat
                // cycle, at = 3 and length = 2, beat 12 gives 12 - 8 - 3 = 1 and requests a stop;
                // beat -4 gives -4 + 8 - 3 = 1 as well.
                const double p = b - cycle * std::floor (b / cycle) - at;
                request = p >= 0.0 && p < length;
            }

            outputGain += (gainTarget - outputGain) * 0.002f;
            // Both inputs are copied first because left and right are overwritten in place further
            // down.
            const float xL = left[i], xR = right[i];
            ringL[(size_t) writeIndex] = xL;
            ringR[(size_t) writeIndex] = xR;

            switch (state)
            {
                case State::running:
                    if (request)
                    {
                        state = State::stopping;
                        progress = 0.0f;
                        tapeGain = 1.0f;
                        dryGain = 0.0f;
                        // Starting the tone filters at the current input avoids a jump when the
                        // tape path takes over.
                        toneL = xL;
                        toneR = xR;
                    }
                    break;
                case State::stopping:
                    progress += stopStep;
                    if (progress >= 1.0f)
                    {
                        state = State::stopped;
                        progress = 1.0f;
                        holdCounter = 0;
                    }
                    else if (! request)
                        state = State::starting;
                    break;
                case State::stopped:
                    ++holdCounter;
                    // The counter runs from the moment of standstill, so a request that lasts
                    // longer than Hold adds no further wait after its release.
                    if (! request && holdCounter >= holdSamples)
                        state = State::starting;
                    break;
                case State::starting:
                    progress -= startStep;
                    // A new request turns round at the current progress, which may have dipped
                    // just below 0; the clamp in the speed formula covers that.
                    if (request)
                        state = State::stopping;
                    else if (progress <= 0.0f)
                    {
                        state = State::rejoining;
                        progress = 0.0f;
                        rejoinRamp = 0.0f;
                    }
                    break;
                case State::rejoining:
                    rejoinRamp += rejoinStep;
                    // Requests are ignored while rejoining. dryGain can be tested against exactly
                    // 1 because glide snaps to its target. Resetting readDelay then causes no
                    // jump, since the running state does not read the tape.
                    if (rejoinRamp >= 1.0f && dryGain >= 1.0f)
                    {
                        state = State::running;
                        readDelay = 0.0;
                    }
                    break;
            }

            const bool moving = state == State::running || state == State::rejoining;
            float v = moving ? 1.0f : 1.0f - std::pow (std::clamp (progress, 0.0f, 1.0f), e);
            if (tapeMotor && ! moving && wobble > 0.0f)
            {
                wobblePhase += (float) (5.5 / rate);
                wobblePhase -= std::floor (wobblePhase);
                // The depth shrinks towards both full speed and standstill: at v = 0.5 and Wobble
                // 10 % the speed varies by 1 %. The factor 1 - v also keeps v from exceeding 1, so
                // the read head does not catch up with the write head.
                v = std::max (0.0f, v * (1.0f + 0.2f * wobble * (1.0f - v) * std::sin (2.0f * std::numbers::pi_v<float> * wobblePhase)));
            }
            // The delay keeps growing while the motor starts up, because v is still below 1. The
            // remaining lag is hidden by the crossfade and dropped on the return to running.
            readDelay = std::min (readDelay + (1.0 - v), maxDelay);

            if (state == State::running)
            {
                left[i] = xL * outputGain;
                right[i] = xR * outputGain;
            }
            else
            {
                float w = 1.0f;
                if (state != State::rejoining)
                {
                    // Fades the tape out below 4 % speed, so a standstill is silent rather than a
                    // held sample value: v = 0.02 gives w = 0.5, v = 0 gives 0.
                    const float c = std::clamp (v / 0.04f, 0.0f, 1.0f);
                    w = c * c * (3.0f - 2.0f * c);
                }
                float tapeTarget = 1.0f, dryTarget = 0.0f;
                if (state == State::starting)
                {
                    // The crossfade follows the speed with constant power: at v = 0.5 both targets
                    // are about 0.707.
                    const float theta = std::clamp (v, 0.0f, 1.0f) * std::numbers::pi_v<float> * 0.5f;
                    tapeTarget = std::cos (theta);
                    dryTarget = std::sin (theta);
                }
                else if (state == State::rejoining)
                {
                    tapeTarget = 0.0f;
                    dryTarget = 1.0f;
                }
                glide (tapeGain, tapeTarget, fadeCoefficient);
                glide (dryGain, dryTarget, fadeCoefficient);

                float tapeL, tapeR;
                readTape (tapeL, tapeR);
                if (tapeMotor && tone > 0.0f)
                {
                    // The cutoff falls with speed: at v = 0.5 and Tone Loss 40 % it is 20000 *
                    // 0.5^0.8, about 11500 Hz, and it stops falling at 300 Hz. The exponential
                    // form keeps a below 1, so the filter stays stable at low sample rates.
                    const double fc = std::max (300.0, 20000.0 * std::pow (std::max (0.0, (double) v), 2.0 * tone));
                    const float a = (float) (1.0 - std::exp (-2.0 * std::numbers::pi * fc / rate));
                    toneL += (tapeL - toneL) * a;
                    toneR += (tapeR - toneR) * a;
                    tapeL = toneL;
                    tapeR = toneR;
                }
                // Mix blends the live input with the whole crossfade, so below 100 % the input
                // stays audible during a standstill.
                left[i] = ((dryGain * xL + tapeGain * w * tapeL - xL) * mix + xL) * outputGain;
                right[i] = ((dryGain * xR + tapeGain * w * tapeR - xR) * mix + xR) * outputGain;
            }

            if (++writeIndex >= ringLength)
                writeIndex = 0;
        }

        publish (e, stopTime, hold, startTime);
    }

private:
    static void glide (float& gain, float target, float coefficient) noexcept
    {
        gain += (target - gain) * coefficient;
        // Without this snap the gain would only creep towards its target, and the rejoining state
        // waits for dryGain to reach 1.
        if (std::abs (target - gain) < 0.00001f)
            gain = target;
    }

    /** Ring index `back` samples behind the write head; back is clamped to
        0..ringLength - 1, so no tap reads ahead of the sample just written
        (which would be the oldest audio in the ring). */
    int indexBehind (int back) const noexcept
    {
        back = std::clamp (back, 0, ringLength - 1);
        // Wraps below index 0: with writeIndex 0, back = 1 is the ring's last sample.
        return back <= writeIndex ? writeIndex - back : writeIndex + ringLength - back;
    }

    void readTape (float& outL, float& outR) const noexcept
    {
        // Rounds up to the older neighbour, and t then runs towards the newer one: a delay of
        // 10.25 gives whole = 11 and t = 0.75. At delay 0 the result is the sample just written.
        const int whole = (int) std::ceil (readDelay);
        const float t = (float) (whole - readDelay);
        const int i0 = indexBehind (whole + 1), i1 = indexBehind (whole), i2 = indexBehind (whole - 1), i3 = indexBehind (whole - 2);
        outL = catmullRom (ringL[(size_t) i0], ringL[(size_t) i1], ringL[(size_t) i2], ringL[(size_t) i3], t);
        outR = catmullRom (ringR[(size_t) i0], ringR[(size_t) i1], ringR[(size_t) i2], ringR[(size_t) i3], t);
    }

    // Cubic through x0 at t = 0 and x1 at t = 1; the outer points only shape the slopes. It can
    // overshoot: 0, 1, 1, 0 at t = 0.5 gives 1.125.
    static float catmullRom (float xm1, float x0, float x1, float x2, float t) noexcept
    {
        const float c0 = x0;
        const float c1 = 0.5f * (x1 - xm1);
        const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
        return ((c3 * t + c2) * t + c1) * t + c0;
    }

    // Reports the speed without wobble, and a time on one line of stop, hold and start. With the
    // defaults 1.2, 0.3 and 0.4 s, halfway through the start is 1.2 + 0.3 + 0.2 = 1.7 s.
    void publish (float e, float stopTime, float hold, float startTime) noexcept
    {
        const bool moving = state == State::running || state == State::rejoining;
        const float speed = moving ? 1.0f : 1.0f - std::pow (std::clamp (progress, 0.0f, 1.0f), e);
        float time = 0.0f;
        switch (state)
        {
            case State::stopping:
                time = stopTime * progress;
                break;
            case State::stopped:
                time = stopTime + (float) (holdCounter / rate);
                break;
            case State::starting:
                time = stopTime + hold + (1.0f - progress) * startTime;
                break;
            case State::rejoining:
                time = stopTime + hold + startTime;
                break;
            case State::running:
                break;
        }
        readouts[0].store (speed, std::memory_order_relaxed);
        // The state travels as a float, and currentState rounds it back to an integer.
        readouts[1].store ((float) (int32_t) state, std::memory_order_relaxed);
        readouts[2].store (time, std::memory_order_relaxed);
    }

    double rate = 48000.0;
    int ringLength = 0;
    int writeIndex = 0;
    int holdCounter = 0;
    std::vector<float> ringL, ringR;
    State state = State::running;
    float progress = 0.0f, rejoinRamp = 0.0f, wobblePhase = 0.0f;
    float outputGain = -1.0f;
    float tapeGain = 1.0f, dryGain = 0.0f;
    // Distance in samples from the write head to the read head; the fractional part sets the
    // interpolation position.
    double readDelay = 0.0;
    float toneL = 0.0f, toneR = 0.0f;
};
} // namespace

int createTapeStop (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<TapeStop> (out);
}
