// Vinyl Noise (type 45): crackle and pops, a once-per-revolution tick,
// surface hiss, rumble and mains hum, added to the programme aged by a slow
// pitch warp and band limiting (or replacing it: "Noise only"). A generator:
// it makes sound without input. Every instance draws its own random
// sequences, seeded from a program-wide instance counter.

#include "effects/colour/ColourEffects.h"
#include "effects/core/Biquad.h"
#include "effects/core/DspHelpers.h"

#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// Synthesises record noise sample by sample and blends it with the input, which is read back
// through a modulated delay line and two filters. For each block, process turns the parameters,
// fetched by their row number in this table, into gains, rates and coefficients. It then works in
// runs of up to 64 samples: noise and delayed read first, filters next, mix last. Random states,
// phases, envelopes and the delay line carry over between blocks. prepare has to come before
// process, since it sizes the delay line and ends in reset, which makes the next block take its
// gains and filter designs afresh.
constexpr ParamInfo vinylParams[] = {
    { "Crackle", 0, 100, 35, "%", 0, 0, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Density", 0, 100, 40, "%", 0, 0, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Pop", 0, 100, 12, "%", 0, 0, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Size", 0, 100, 50, "%", 0, 0, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Tick", -80, 0, -30, "dB", 0, 1, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Tone", 500, 12000, 4200, "Hz", 3000, 0, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Hiss", -80, -20, -42, "dB", 0, 1, "SURFACE", 0, nullptr, -1, 0 },
    { "Colour", -100, 100, 0, "", 0, 0, "SURFACE", 0, nullptr, -1, 0 },
    { "Rumble", -80, -20, -48, "dB", 0, 1, "SURFACE", 0, nullptr, -1, 0 },
    { "Hum Freq", 0, 1, 0, "", 0, 0, "HUM", 1, "50 Hz|60 Hz", -1, 0 },
    { "Hum", -80, -20, -54, "dB", 0, 1, "HUM", 0, nullptr, -1, 0 },
    { "Harmonics", 0, 100, 30, "%", 0, 0, "HUM", 0, nullptr, -1, 0 },
    { "Speed", 0, 2, 0, "", 0, 0, "RECORD", 1, "33|45|78", -1, 0 },
    { "Age LP", 2000, 20000, 9500, "Hz", 8000, 0, "WORN", 0, nullptr, -1, 0 },
    { "Age HP", 20, 200, 35, "Hz", 60, 0, "WORN", 0, nullptr, -1, 0 },
    { "Warp", 0, 1, 0.2f, "%", 0, 1, "WORN", 0, nullptr, -1, 0 },
    { "Warp Rate", 0.1f, 2, 0.5f, "Hz", 0, 1, "WORN", 0, nullptr, -1, 0 },
    { "Noise", -80, 12, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
    { "Out", -24, 12, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Noise only", 0, 1, 0, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
};

constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double rpmChoices[3] = { 33.333332, 45.0, 78.0 };

/** Program-wide count of created instances; each takes its own seed from it. */
std::atomic<uint32_t> instanceCounter { 1 };

/** Level parameters at or below -79.5 dB are silence. */
float levelGain (float db) noexcept { return db <= -79.5f ? 0.0f : std::pow (10.0f, db / 20.0f); }

// A xorshift generator: it advances the caller's state in place and returns it. Zero maps to zero,
// so a state of 0 would stay stuck there; the constructor keeps seeds away from it.
uint32_t step (uint32_t& x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1) and cannot
// round up to 1.
float uniform (uint32_t x) noexcept { return (float) (x >> 8) * (1.0f / 16777216.0f); }

/** sin and cos of a phase that grows by a fixed step per sample (radians). */
struct Phasor
{
    double sine, cosine;
    const double stepSine, stepCosine;

    Phasor (double phase, double step) noexcept
        : sine (std::sin (phase)), cosine (std::cos (phase)), stepSine (std::sin (step)), stepCosine (std::cos (step)) {}

    // Applies the angle-sum formulas. The new sine waits in s because the cosine line still needs
    // the old one.
    void advance() noexcept
    {
        const double s = sine * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - sine * stepSine;
        sine = s;
    }
};

// Crackle and hiss come from a separate random state per channel, so they differ left to right;
// rumble, tick and hum are computed once per sample and are identical in both channels.
class VinylNoise final : public InsertEffect
{
public:
    VinylNoise()
    {
        // fetch_add returns the count before the increment, so instances created on different
        // threads still get different values of k.
        const uint32_t k = instanceCounter.fetch_add (1);
        // A product of two odd numbers stays odd when it wraps at 32 bits, so this seed cannot be
        // 0 and needs no check, unlike the two below.
        channelState[0] = (2u * k + 1u) * 625341585u;
        channelState[1] = (k + 1u) * 1250683170u;
        if (channelState[1] == 0)
            channelState[1] = 2654435769u;
        sharedState = (k + 7u) * 1812433253u;
        if (sharedState == 0)
            sharedState = 2654435769u;
    }

    int typeCode() const override { return 45; }
    juce::String name() const override { return "Vinyl Noise"; }
    int numParams() const override { return (int) std::size (vinylParams); }
    const ParamInfo* paramInfo (int i) const override { return &vinylParams[i]; }
    bool hasVisual() const override { return false; }
    bool isGenerator() const override { return true; }

    void prepare (double sampleRate, int) override
    {
        rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
        // Holds 60 ms plus a margin, 2888 samples at 48 kHz. The longest warp delay, 1 % at 0.1
        // Hz, is about 32 ms or 1528 samples.
        ringLength = (int) std::ceil (0.06 * rate) + 8;
        for (auto& r : rings)
            r.assign ((size_t) ringLength, 0.0f);
        // The rumble's two one-poles at 38 Hz and the level that normalises them, the
        // tick's 900 Hz smoothing and its 4 ms decay: fixed by the rate.
        rumbleCoefficient = (float) (1.0 - std::exp (-twoPi * 38.0 / rate));
        const double oneMinusA = 1.0 - rumbleCoefficient;
        // With b = 1 - a, two cascaded one-poles pass a^4 (1 + b^2) / (1 - b^2)^3 of the power of
        // white noise. The inverse root restores the input's RMS, so the rumble level does not
        // depend on the sample rate.
        rumbleNormaliser = (float) (1.0 / std::sqrt (std::pow ((double) rumbleCoefficient, 4.0) * (1.0 + oneMinusA * oneMinusA) / std::pow (1.0 - oneMinusA * oneMinusA, 3.0)));
        tickSmoothing = (float) (1.0 - std::exp (-twoPi * 900.0 / rate));
        tickDecay = (float) dsp::onePoleCoefficient (0.004, rate);
        reset();
    }

    // Clears the signal state but not the random states, so the noise continues its sequence
    // instead of repeating it.
    void reset() override
    {
        for (auto& r : rings)
            std::fill (r.begin(), r.end(), 0.0f);
        writeIndex = 0;
        for (int c = 0; c < 2; ++c)
        {
            crackleImpulse[c] = crackleFilter[c] = colourState[c] = 0.0f;
            ageLowPass[c].reset();
            ageHighPass[c].reset();
            // No real corner is negative, so the next process call redesigns the filters. This is
            // also how a new sample rate reaches them, as the cached corner alone would not show
            // the change.
            lowPassCorner[c] = highPassCorner[c] = -1.0f;
        }
        rumble1 = rumble2 = tickImpulse = tickFilter = 0.0f;
        warpPhase = humPhase = rotationPhase = 0.0;
        noiseGain = mixGain = outGain = -1.0f;
        warpDepth = 0.0f;
    }

    void process (float* left, float* right, int n) override
    {
        // The rings are empty until prepare has run; the buffers are then left untouched.
        if (rings[0].empty())
            return;
        const double F = rate;

        const float A = std::pow (getParam (0) / 100.0f, 1.5f);
        const float halfA = A / 2.0f;
        // Chance per sample of a crackle in one channel. Density sets 0.5 events a second at 0 %,
        // about 4.9 at 40 % and 150 at 100 %, divided here by the sample rate.
        const float p = (float) (0.5 * std::pow (300.0, getParam (1) / 100.0) / F);
        // Share of the events that become pops: 12 % gives 0.024, about one in 42, and 100 % gives
        // one in five.
        const float q = 0.2f * getParam (2) / 100.0f;
        const float c = (float) dsp::onePoleCoefficient (0.00112 * getParam (3) / 100.0 + 0.00008, F);
        const float kt = (float) (1.0 - std::exp (-twoPi * getParam (5) / F));
        // Uniform noise in -1..1 has an RMS of 1 / sqrt (3); the factor sqrt (3) makes the dB
        // setting the RMS level. The hum uses sqrt (2) for the same reason, as a sine's RMS is its
        // peak / sqrt (2).
        const float hissGain = levelGain (getParam (6)) * 1.7320508f;
        const float rumbleGain = levelGain (getParam (8)) * 1.7320508f;
        const float humGain = levelGain (getParam (10)) * 1.4142137f;
        const float H = getParam (11) / 100.0f;
        const float C = getParam (7) / 100.0f;
        const float tickLevel = levelGain (getParam (4));
        const double rotationRate = rpmChoices[std::clamp ((int) std::lround (getParam (12)), 0, 2)] / 60.0;
        const double humHz = std::lround (getParam (9)) > 0 ? 60.0 : 50.0;
        const float warpRate = getParam (16);
        const bool noiseOnly = getParam (20) > 0.5f;
        const float noiseTarget = levelGain (getParam (17));
        const float mixTarget = getParam (18) / 100.0f;
        const float outTarget = std::pow (10.0f, getParam (19) / 20.0f);
        const float warpTarget = getParam (15) / 100.0f;
        // A negative gain marks the first block after a reset, which starts at the targets instead
        // of gliding up from -1. Zero could not be the mark, being the valid gain of a Noise
        // setting of -80 dB.
        if (noiseGain < 0.0f)
        {
            noiseGain = noiseTarget;
            mixGain = mixTarget;
            outGain = outTarget;
            warpDepth = warpTarget;
        }

        const float ageLp = getParam (13), ageHp = getParam (14);
        // At the open end of its range (20 kHz or 20 Hz) a filter is skipped altogether.
        const bool lowPassOn = ageLp<19999.0f, highPassOn = ageHp> 20.5f;
        for (int ch = 0; ch < 2; ++ch)
        {
            if (lowPassOn && lowPassCorner[ch] != ageLp)
            {
                // The Q of 0.7071 gives a Butterworth response. The design clamps the corner to
                // 0.45 x rate, so 18 kHz at a 32 kHz rate becomes 14.4 kHz.
                ageLowPass[ch].setCoefficients (dsp::rbj::lowPass (ageLp, F, 1.4142 / 2.0));
                lowPassCorner[ch] = ageLp;
            }
            if (highPassOn && highPassCorner[ch] != ageHp)
            {
                ageHighPass[ch].setCoefficients (dsp::rbj::highPass (ageHp, F, 1.4142 / 2.0));
                highPassCorner[ch] = ageHp;
            }
        }

        const float a = rumbleCoefficient, Nr = rumbleNormaliser, kk = tickSmoothing, cd = tickDecay;
        if (n < 1)
            return;

        // The three sines (rotation, hum, warp) advance as unit phasors rotated by
        // their per-sample step, started each block from the library's sine and
        // cosine of the accumulated phase, so they track the phases' own sines to
        // about 1e-13; the hum's harmonics follow from its fundamental by the
        // Chebyshev recurrence sin (k t) = 2 cos t sin ((k - 1) t) - sin ((k - 2) t).
        const double rotationStep = rotationRate / F, humStep = humHz / F, warpStep = warpRate / F;
        Phasor rotation (twoPi * rotationPhase, twoPi * rotationStep);
        Phasor humPhasor (twoPi * humPhase, twoPi * humStep);
        Phasor warp (twoPi * warpPhase, twoPi * warpStep);
        // Harmonic k is weighted H / k: at 30 % the second gets 0.15 and the eighth 0.0375.
        // Entries 0 and 1 stay unused, as the fundamental is added at full weight.
        float harmonicWeight[9] {};
        for (int k = 2; k <= 8; ++k)
            harmonicWeight[k] = H / k;

        // A run at a time: the noise and the warped read of each sample first, then
        // both channels' age filters in the two lanes of one vector (each filter sees
        // the same inputs in the same order as sample by sample), then the mix.
        float* io[2] = { left, right };
        // A block of 150 samples is handled as runs of 64, 64 and 22.
        for (int start = 0; start < n; start += runLength)
        {
            const int m = std::min (runLength, n - start);
            double aged[2][runLength];
            float noiseOf[2][runLength], mixOf[runLength], outOf[runLength];
            for (int j = 0; j < m; ++j)
            {
                rotationPhase += rotationStep;
                rotation.advance();
                // Closes 0.2 % of the gap per sample, a time constant of about 500 samples (10 ms
                // at 48 kHz), to avoid clicks. Warp depth moves four times slower because changing
                // it shifts the read position and so bends the pitch.
                noiseGain += (noiseTarget - noiseGain) * 0.002f;
                mixGain += (mixTarget - mixGain) * 0.002f;
                outGain += (outTarget - outGain) * 0.002f;
                warpDepth += (warpTarget - warpDepth) * 0.0005f;
                mixOf[j] = mixGain;
                outOf[j] = outGain;

                // The step is far below 1, so one subtraction is enough. The phase starts at 0
                // after a reset, so the first tick comes a full turn later.
                if (rotationPhase >= 1.0)
                {
                    rotationPhase -= 1.0;
                    tickImpulse = tickLevel;
                }
                tickFilter += (tickImpulse - tickFilter) * kk;
                tickImpulse *= cd;
                // Decaying tails are cut to zero below 1e-9 so that they never reach denormal
                // numbers, which are slow to compute on many processors. The crackle state below
                // is treated likewise.
                if (tickImpulse < 0.000000001f)
                    tickImpulse = 0.0f;
                if (std::abs (tickFilter) < 0.000000001f)
                    tickFilter = 0.0f;

                const float rv = 2.0f * uniform (step (sharedState)) - 1.0f;
                rumble1 += (rv - rumble1) * a;
                rumble2 += (rumble1 - rumble2) * a;
                // The rotation sine swings the rumble between 0.6 and 1.4 times its level once per
                // turn.
                const float rumble = rumble2 * Nr * rumbleGain * (float) (1.0 + 0.4 * rotation.sine);

                float hum = 0.0f;
                // Phase and phasor advance together or not at all, so hum that is switched off
                // resumes at the phase where it stopped.
                if (humGain > 0.0f)
                {
                    humPhase = wrapPhase (humPhase + humStep);
                    humPhasor.advance();
                    double sum = humPhasor.sine;
                    if (H > 0.0f)
                    {
                        const double twoCos = 2.0 * humPhasor.cosine;
                        double previous = 0.0, current = humPhasor.sine; // sin (0 t), sin (1 t)
                        for (int k = 2; k <= 8; ++k)
                        {
                            // For k = 2 this is 2 cos t sin t - 0 = sin 2t; each later pass needs
                            // just the two values before it.
                            const double next = twoCos * current - previous;
                            previous = current;
                            current = next;
                            sum += harmonicWeight[k] * current;
                        }
                    }
                    hum = (float) sum * humGain;
                }
                const float common = rumble + tickFilter + hum;

                warpPhase = wrapPhase (warpPhase + warpStep);
                warp.advance();
                // The delay's slope peaks at warpDepth, so the pitch deviation equals the Warp
                // setting whatever the rate. For 0.2 % at 0.5 Hz and 48 kHz the factor is 30.6
                // samples, and the delay swings from 0 to about 61. Adding 1 to the sine keeps it
                // from going negative, which would mean reading the future.
                double d = (warp.sine + 1.0) * (warpDepth / (twoPi * warpRate)) * F;
                d = std::clamp (d, 0.0, (double) (ringLength - 4));
                double r = writeIndex - d;
                if (r < 0.0)
                    r += ringLength;
                // Adding ringLength to a tiny negative r can round to exactly ringLength, one past
                // the end; this brings it back to 0.
                if (r >= ringLength)
                    r -= ringLength;
                const int ri = std::clamp ((int) r, 0, ringLength - 1);
                // The interpolation partner is the next newer sample, and wraps from the last slot
                // to slot 0.
                const int rj = ri + 1 >= ringLength ? 0 : ri + 1;
                const float t = (float) (r - ri);

                for (int ch = 0; ch < 2; ++ch)
                {
                    auto& s = channelState[ch];
                    // At Crackle 0 the test stops before drawing a number, and pops are silenced
                    // along with the crackle.
                    if (halfA > 0.0f && uniform (step (s)) < p)
                    {
                        const float u2 = uniform (step (s));
                        const float u3 = uniform (step (s));
                        float amplitude;
                        // Pops reach 1 to 2.5 times halfA plus 0.05, capped at 0.9: with Crackle
                        // at 35 % halfA is 0.104, giving 0.15 to 0.31. Ordinary crackles take
                        // halfA times a squared random number, so small ones dominate; u2 = 0.5
                        // yields a quarter of halfA.
                        if (u3 < q)
                            amplitude = std::min (halfA * (1.0f + 1.5f * uniform (step (s))) + 0.05f, 0.9f);
                        else
                            amplitude = halfA * u2 * u2;
                        // Replaces whatever is left of the previous impulse instead of adding to
                        // it, so dense crackle cannot pile up.
                        crackleImpulse[ch] = uniform (step (s)) < 0.5f ? -amplitude : amplitude;
                    }
                    crackleFilter[ch] += (crackleImpulse[ch] - crackleFilter[ch]) * kt;
                    crackleImpulse[ch] *= c;
                    if (std::abs (crackleImpulse[ch]) < 0.000000001f)
                        crackleImpulse[ch] = 0.0f;
                    if (std::abs (crackleFilter[ch]) < 0.000000001f)
                        crackleFilter[ch] = 0.0f;

                    const float v = 2.0f * uniform (step (s)) - 1.0f;
                    auto& z = colourState[ch];
                    z += (v - z) * 0.18f;
                    float h = v;
                    // C is negative here, so the second term adds low-passed noise. 3.1797972 is
                    // sqrt (1.82 / 0.18), which undoes the level lost in the 0.18 one-pole, so
                    // full dark keeps the RMS of white noise. Positive C fades towards v - z, the
                    // highs.
                    if (C < 0.0f)
                        h = v * (1.0f + C) - 3.1797972f * C * z;
                    else if (C > 0.0f)
                        h = v * (1.0f - C) + C * (v - z);
                    noiseOf[ch][j] = (h * hissGain + crackleFilter[ch] + common) * noiseGain;

                    auto& ring = rings[ch];
                    // The input has to be stored before the read below: at zero delay ri is this
                    // very slot, and io is overwritten later in the same run. It is stored in
                    // "Noise only" mode too, so the ring holds current input when that is switched
                    // off.
                    ring[(size_t) writeIndex] = io[ch][start + j];
                    aged[ch][j] = ring[(size_t) ri] + (ring[(size_t) rj] - ring[(size_t) ri]) * t;
                }
                // Both rings share this index, so it moves only after both channels have been
                // written.
                if (++writeIndex >= ringLength)
                    writeIndex = 0;
            }

            // Mix has no effect in this mode, but Noise and Out still apply.
            if (noiseOnly)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int j = 0; j < m; ++j)
                        io[ch][start + j] = noiseOf[ch][j] * outOf[j];
                continue;
            }
            // Both filters work in place on the double buffer, so nothing is rounded to float
            // between them.
            if (highPassOn)
                dsp::Biquad::processPair (ageHighPass[0], ageHighPass[1], aged[0], aged[1], m);
            if (lowPassOn)
                dsp::Biquad::processPair (ageLowPass[0], ageLowPass[1], aged[0], aged[1], m);
            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < m; ++j)
                {
                    const float x = io[ch][start + j];
                    // Crossfades from the undelayed input to noise plus aged signal, so Mix scales
                    // the noise too; Out applies to both.
                    io[ch][start + j] = (x + (noiseOf[ch][j] + (float) aged[ch][j] - x) * mixOf[j]) * outOf[j];
                }
        }
    }

    /** A phase in [0, 1) after a step: phase - floor (phase), with the subtraction of
        1 done directly in the usual case of a phase below 2. */
    static double wrapPhase (double phase) noexcept
    {
        if (phase >= 0.0 && phase < 2.0)
            return phase >= 1.0 ? phase - 1.0 : phase;
        return phase - std::floor (phase);
    }

    // Has to be a compile-time constant, as it sizes the local arrays in process.
    static constexpr int runLength = 64; // samples per run, on the stack
private:
    double rate = 48000.0;
    int ringLength = 0;
    int writeIndex = 0;
    std::vector<float> rings[2];
    // These must never be 0; the constructor replaces the placeholders with the instance's seeds.
    uint32_t channelState[2] = { 1u, 1u };
    uint32_t sharedState = 1u;
    float crackleImpulse[2] = {}, crackleFilter[2] = {}, colourState[2] = {};
    float rumble1 = 0, rumble2 = 0, tickImpulse = 0, tickFilter = 0;
    // Counted in turns from 0 to 1, not radians; process multiplies by 2 pi when it starts the
    // phasors.
    double warpPhase = 0, humPhase = 0, rotationPhase = 0;
    float noiseGain = -1, mixGain = -1, outGain = -1, warpDepth = 0;
    float rumbleCoefficient = 0, rumbleNormaliser = 0, tickSmoothing = 0, tickDecay = 0; // set by prepare
    dsp::Biquad ageLowPass[2], ageHighPass[2];
    float lowPassCorner[2] = { -1, -1 }, highPassCorner[2] = { -1, -1 };
};
} // namespace

// VinylNoise has internal linkage, so other source files create the effect through this function.
int createVinylNoise (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<VinylNoise> (out);
}
