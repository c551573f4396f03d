// Voice Denoise (type code 30): a short-time spectral gain that removes
// steady background noise from a voice. Each frame's power (the mean of left
// and right) is compared with a running noise estimate (minimum-style
// tracking with 1.5 s down and 15 s up); a decision-directed Wiener gain per
// bin is smoothed across frequency and time (attack / release) and applied by
// windowed overlap-add (square-root Hann, 75 % overlap). "Learn" averages two
// seconds of noise into a frequency-normalised 257-point profile (93.75 Hz
// grid) that is saved as state values and used as the starting estimate.
//
// Latency modes: "Quality" (frame N), "Low" (N/2), "Ultra Low" (N/4) add one
// frame of latency; "Zero" applies the gains through a minimum-phase FIR of
// N/4 taps designed every hop from the cepstrum, crossfaded over one hop, and
// adds none. N is 512 below 70 kHz, 1024 below 180 kHz, else 2048.
//
// Everything is sized in prepare for the largest mode; process never
// allocates.

#include "effects/core/RadixTwoFft.h"
#include "effects/core/VectorMath.h"
#include "effects/metering/MeteringEffects.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>

namespace
{
enum Param
{
    pAmount,
    pRange,
    pAttack,
    pRelease,
    pLearn,
    pLatency,
    numDenoiseParams
};

// clang-format off
const std::array<ParamInfo, numDenoiseParams> denoiseParams { {
    { "Amount", 0.0f, 100.0f, 70.0f, "%", 50.0f, 0, "DENOISE", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 40.0f, 24.0f, "dB", 24.0f, 1, "DENOISE", 0.0f, nullptr, -1, 0 },
    { "Attack", 1.0f, 200.0f, 10.0f, "ms", 20.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 20.0f, 2000.0f, 250.0f, "ms", 250.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Learn", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LEARN", 1.0f, "Off|On", -1, 0 },
    { "Latency", 0.0f, 3.0f, 0.0f, "", 0.0f, 0, "LATENCY", 1.0f, "Quality|Low|Ultra Low|Zero", -1, 0 },
} };
// clang-format on

constexpr int profilePoints = 257;
// 257 points at this spacing cover 0 to 24 kHz. At 48 kHz with a 512-point frame the bins are also
// 93.75 Hz apart, so points and bins coincide.
constexpr double profileSpacingHz = 93.75;
// Must stay a power of two, as indices wrap with a mask, and at least as long as the filter, whose
// longest form is 2048 / 4 = 512 taps.
constexpr int zeroRingLength = 1024;
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double pi = 3.14159265358979323846;

using Complex = juce::dsp::Complex<float>;

// Smallest order whose power of two reaches size: 512 gives 9.
int orderOf (int size) noexcept
{
    int order = 0;
    while ((1 << order) < size)
        ++order;
    return order;
}

class VoiceDenoise final : public InsertEffect
{
public:
    int typeCode() const override { return 30; }
    juce::String name() const override { return "Voice Denoise"; }
    int numParams() const override { return numDenoiseParams; }
    const ParamInfo* paramInfo (int index) const override { return &denoiseParams[(size_t) index]; }
    int latencySamples() const override { return latency.load (std::memory_order_relaxed); }
    float reductionRange() const override { return 40.0f; }

    // Builds buffers only when the base frame size changes, so going from 44.1 to 48 kHz reuses
    // them. The noise estimate is dropped because its bins belong to the old rate; a valid saved
    // profile is flagged so that the next process call converts it to the new one.
    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn > 0.0 && std::isfinite (sampleRateIn) ? sampleRateIn : 48000.0;
        const int newN = rate < 70000.0 ? 512 : (rate < 180000.0 ? 1024 : 2048);
        if (newN != baseSize || ffts[0] == nullptr)
            allocate (newN);

        // Scale of the inverse complex transform: an all-(1, 0) spectrum is the
        // unit impulse, so its first output point is the transform's own
        // normalisation (1 for JUCE's normalised inverse).
        std::fill (designA.begin(), designA.end(), Complex (1.0f, 0.0f));
        designFft->perform (designA.data(), designB.data(), true);
        const float first = designB[0].real();
        inverseScale = std::abs (first) > 1e-9f ? 1.0f / first : 1.0f;

        // An impossible mode makes setLatencyMode run in full even if the parameter is unchanged,
        // and tells it there is no earlier estimate to carry over.
        mode = -1;
        noiseReady = usingLearnedProfile = false;
        setLatencyMode (latencyModeParam());
        reset();
        if (profileValid.load())
            profileLoaded.store (true);
    }

    // Clears audio, gains and learning progress but keeps the noise estimate and the profile, so
    // the effect need not find the noise again after a transport stop or similar. Needs frameSize
    // and hop, hence the call after setLatencyMode in prepare.
    void reset() override
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            std::fill (frame[ch].begin(), frame[ch].end(), 0.0f);
            std::fill (outBuf[ch].begin(), outBuf[ch].end(), 0.0f);
            std::fill (accumulator[ch].begin(), accumulator[ch].end(), 0.0f);
            std::fill (zeroRing[ch].begin(), zeroRing[ch].end(), 0.0f);
        }
        // Only the last hop of the frame takes new samples; the part before it holds the past,
        // here zeros.
        writePos = frameSize - hop;
        ringIndex = 0;
        std::fill (currentTaps.begin(), currentTaps.end(), 0.0f);
        std::fill (previousTaps.begin(), previousTaps.end(), 0.0f);
        // A single unit tap passes the input through until the first filter has been designed.
        if (! currentTaps.empty())
            currentTaps[0] = previousTaps[0] = 1.0f;
        // A counter equal to hop means that no crossfade is running.
        crossfadeCounter = hop;
        std::fill (smoothedGain.begin(), smoothedGain.end(), 1.0f);
        std::fill (ddState.begin(), ddState.end(), 0.0f);
        std::fill (smoothedPower.begin(), smoothedPower.end(), 0.0f);
        smoothedPowerReady = false;
        framesToLearn = 0;
        learnFinished = false;
        previousLearn = 0.0f;
        gainMeterDb = 0.0f;
        samplesSinceReset = 0;
    }

    // Collects samples into a frame and calls processFrame once per hop, whatever the block size.
    // Between those calls it either plays the finished hop in outBuf or runs the current filter.
    // Before prepare the audio passes unchanged.
    void process (float* left, float* right, int n) override
    {
        if (ffts[0] == nullptr)
            return;

        setLatencyMode (latencyModeParam());

        // The exchange comes first, so the request is used up even when the profile turns out not
        // to be valid; the estimate in use then stays.
        if (profileLoaded.exchange (false) && profileValid.load())
        {
            std::copy (statePoints.begin(), statePoints.end(), workingProfile.begin());
            fromProfile();
            noiseReady = usingLearnedProfile = true;
            // The decision history and the smoothed power were formed against the old estimate, so
            // both start afresh.
            std::fill (ddState.begin(), ddState.end(), 0.0f);
            smoothedPowerReady = false;
        }

        const float learn = getParam (pLearn);
        // Only the change from off to on starts learning; a switch left on does not restart it in
        // each block.
        if (learn > 0.5f && previousLearn <= 0.5f)
            startLearning();
        previousLearn = learn;

        float* io[2] = { left, right };
        for (int i = 0; i < n; ++i)
        {
            // Input is stored before the output below overwrites the same buffer.
            frame[0][(size_t) writePos] = left[i];
            frame[1][(size_t) writePos] = right[i];

            if (zeroLatency)
            {
                // With a hop of 64, a counter of 32 mixes the old and new filter outputs half and
                // half. The first sample after a design is still purely the old filter, so the
                // change begins without a step.
                const float t = crossfadeCounter < hop ? (float) crossfadeCounter / (float) hop : 1.0f;
                for (int ch = 0; ch < 2; ++ch)
                {
                    auto& ring = zeroRing[ch];
                    ring[(size_t) ringIndex] = io[ch][i];
                    float yPrev = 0.0f, yCur = 0.0f;
                    // Tap 0 multiplies the sample just stored, which is why this path adds no
                    // delay.
                    for (int k = 0; k < numTaps; ++k)
                    {
                        const float x = ring[(size_t) ((ringIndex - k) & (zeroRingLength - 1))];
                        yPrev += previousTaps[(size_t) k] * x;
                        yCur += currentTaps[(size_t) k] * x;
                    }
                    io[ch][i] = crossfadeCounter < hop ? yPrev + (yCur - yPrev) * t : yCur;
                }
                ringIndex = (ringIndex + 1) & (zeroRingLength - 1);
                if (crossfadeCounter < hop)
                    ++crossfadeCounter;
            }
            else
            {
                // Maps the write position to 0 .. hop - 1 of the hop finished by the last
                // processFrame. With a frame of 512, a sample comes out 512 samples after it went
                // in.
                left[i] = outBuf[0][(size_t) (writePos - (frameSize - hop))];
                right[i] = outBuf[1][(size_t) (writePos - (frameSize - hop))];
            }

            // Reaching frameSize means the analysis frame no longer contains any zeros left by
            // reset.
            if (samplesSinceReset < frameSize)
                ++samplesSinceReset;
            if (++writePos >= frameSize)
            {
                // Set back before processFrame, which moves the newest samples down so that the
                // last hop is free for writing.
                writePos = frameSize - hop;
                processFrame();
            }
        }

        reductionDb().store (gainMeterDb, std::memory_order_relaxed);
        // Learn switches itself off when its two seconds are over; clearing previousLearn lets the
        // next press count as a new start.
        if (learnFinished)
        {
            params[pLearn].exchange (0.0f);
            previousLearn = 0.0f;
            learnFinished = false;
        }
    }

    // ---- state values: the learned profile ----------------------------------------------------

    int stateValueCount() const override { return 1 + profilePoints; }

    // Index 0 tells whether a profile exists, 1 to 257 are its points; any other index reads as 0.
    double stateValue (int index) const override
    {
        if (index == 0)
            return profileValid.load() ? 1.0 : 0.0;
        if (index >= 1 && index <= profilePoints)
            return (double) statePoints[(size_t) (index - 1)];
        return 0.0;
    }

    // Expects index 0 first and index 257 last: the flag is only held in profilePending, and
    // writing the last point puts it into force and asks process to load the profile.
    void setStateValue (int index, double value) override
    {
        if (index == 0)
        {
            profilePending = value > 0.5;
            return;
        }
        if (index < 1 || index > profilePoints)
            return;
        // Stored values are outside input: a non-finite or negative point
        // would poison the noise estimate for good, so it counts as 0; so does
        // one too large for a float, which would become infinity and be saved
        // back as such.
        const bool usable = std::isfinite (value) && value >= 0.0 && value <= (double) std::numeric_limits<float>::max();
        statePoints[(size_t) (index - 1)] = usable ? (float) value : 0.0f;
        if (index == profilePoints)
        {
            profileValid.store (profilePending);
            profileLoaded.store (true);
        }
    }

private:
    int latencyModeParam() const noexcept { return std::clamp ((int) std::lround (getParam (pLatency)), 0, 3); }

    // Sizes everything for frame newN, with transforms and windows for newN, newN / 2 and newN /
    // 4. Shorter modes use the front of the same vectors, so a later mode change needs no memory.
    void allocate (int newN)
    {
        baseSize = newN;
        for (int i = 0; i < 3; ++i)
        {
            const int size = newN >> i;
            ffts[i] = std::make_unique<dsp::RadixTwoFft>();
            ffts[i]->prepare (orderOf (size));
            windows[i].resize ((size_t) size);
            // Dividing by size, not size - 1, makes the window periodic. It is applied before and
            // after the transform, so the product is a Hann window, whose four overlapping copies
            // sum to exactly 2.
            for (int j = 0; j < size; ++j)
                windows[i][(size_t) j] = (float) std::sqrt (0.5 - 0.5 * std::cos (twoPi * (double) j / (double) size));
        }
        designFft = std::make_unique<juce::dsp::FFT> (orderOf (newN));

        const auto bins = (size_t) (newN / 2 + 1);
        for (int ch = 0; ch < 2; ++ch)
        {
            frame[ch].assign ((size_t) newN, 0.0f);
            outBuf[ch].assign ((size_t) newN, 0.0f);
            accumulator[ch].assign ((size_t) newN * 2, 0.0f);
            spectrum[ch].assign ((size_t) newN * 2, 0.0f);
            zeroRing[ch].assign (zeroRingLength, 0.0f);
        }
        noise.assign (bins, 0.0f);
        smoothedPower.assign (bins, 0.0f);
        ddState.assign (bins, 0.0f);
        rawGain.assign (bins, 1.0f);
        smoothedGain.assign (bins, 1.0f);
        framePower.assign (bins, 0.0f);
        targetGain.assign (bins, 1.0f);
        learnAccumulator.assign (bins, 0.0);

        designA.assign ((size_t) newN, Complex());
        designB.assign ((size_t) newN, Complex());
        // The filter length depends on the base size alone: 128 taps for 512.
        numTaps = newN / 4;
        currentTaps.assign ((size_t) numTaps, 0.0f);
        previousTaps.assign ((size_t) numTaps, 0.0f);
        newTaps.assign ((size_t) numTaps, 0.0f);
    }

    // Switches frame size, hop, transform and window together and clears all state tied to the old
    // bins. The noise estimate survives by way of the profile grid, which does not depend on the
    // frame size. Runs at the start of a block and returns at once when the mode is unchanged.
    void setLatencyMode (int m)
    {
        if (m == mode)
            return;

        const bool remember = noiseReady && frameSize > 0 && mode >= 0;
        bool rememberedLearned = false;
        // Saved here because reset below sets framesToLearn to 0.
        const bool wasLearning = framesToLearn > 0;
        if (remember)
        {
            // Must run before frameSize changes, as it reads noise in the old bin layout.
            toProfile();
            rememberedLearned = usingLearnedProfile;
        }

        mode = m;
        zeroLatency = m == 3;
        // Zero shares the half-size frame with Low. At 48 kHz Quality, Low, Ultra Low and Zero use
        // 512, 256, 128 and 256.
        const int sizeIndex = m == 0 ? 0 : (m == 2 ? 2 : 1);
        frameSize = baseSize >> sizeIndex;
        hop = frameSize / 4;
        numBins = frameSize / 2 + 1;
        fft = ffts[sizeIndex].get();
        window = windows[sizeIndex].data();

        std::fill (noise.begin(), noise.end(), 0.0f);
        std::fill (smoothedPower.begin(), smoothedPower.end(), 0.0f);
        std::fill (ddState.begin(), ddState.end(), 0.0f);
        std::fill (rawGain.begin(), rawGain.end(), 1.0f);
        std::fill (smoothedGain.begin(), smoothedGain.end(), 1.0f);
        noiseReady = usingLearnedProfile = false;
        framesToLearn = 0;
        latency.store (zeroLatency ? 0 : frameSize);

        reset();

        if (remember)
        {
            fromProfile();
            noiseReady = true;
            usingLearnedProfile = rememberedLearned;
        }
        // Learning starts again from the beginning, since sums gathered in the old bins do not fit
        // the new ones.
        if (wasLearning)
            startLearning();
    }

    void startLearning() noexcept
    {
        // Two seconds in hops, rounded up: 96000 / 128 = 750 frames at 48 kHz in Quality.
        framesToLearn = std::max (1, (int) std::ceil (2.0 * rate / (double) hop));
        framesLearned = 0;
        std::fill (learnAccumulator.begin(), learnAccumulator.end(), 0.0);
    }

    /** Noise estimate (numBins bins of rate / frameSize Hz) -> workingProfile. */
    void toProfile() noexcept
    {
        const double bw = rate / (double) frameSize;
        const int half = frameSize / 2;
        // Grid spacing measured in bins. Above 1.5 the bins are finer than the grid and are
        // averaged; otherwise the value is interpolated. At 16 kHz with frame 512 it is 3, so
        // point 10 averages bins 28 to 32.
        const double c = profileSpacingHz / bw;
        for (int i = 0; i < profilePoints; ++i)
        {
            // Points above half the sample rate take the topmost bin.
            const double e = std::clamp ((double) i * profileSpacingHz / bw, 0.0, (double) half);
            double value;
            if (c > 1.5)
            {
                const int from = std::max ((int) std::floor (e - c / 2.0), 0);
                const int to = std::min ((int) std::ceil (e + c / 2.0), half);
                double sum = 0.0;
                for (int k = from; k <= to; ++k)
                    sum += noise[(size_t) k];
                value = sum / (double) (to - from + 1);
            }
            else
            {
                const int k0 = (int) std::floor (e);
                const int k1 = std::min (k0 + 1, half);
                const double frac = e - (double) k0;
                value = noise[(size_t) k0] + (noise[(size_t) k1] - noise[(size_t) k0]) * frac;
            }
            // Dividing by the frame size, and multiplying by the new one in fromProfile, carries
            // the power between frame lengths: 5.12 at frame 512 is stored as 0.01 and comes back
            // as 2.56 at 256.
            workingProfile[(size_t) i] = (float) (value / (double) frameSize);
        }
    }

    /** workingProfile -> noise estimate in the current bin layout. */
    void fromProfile() noexcept
    {
        const double bw = rate / (double) frameSize;
        // Bin width measured in grid points, the reverse of toProfile. In Ultra Low at 48 kHz it
        // is 4, so bin 5 averages points 18 to 22.
        const double b = bw / profileSpacingHz;
        const float floorPower = powerFloor();
        for (int k = 0; k < numBins; ++k)
        {
            const double d = std::clamp ((double) k * bw / profileSpacingHz, 0.0, (double) (profilePoints - 1));
            double value;
            if (b > 1.5)
            {
                const int from = std::max ((int) std::floor (d - b / 2.0), 0);
                const int to = std::min ((int) std::ceil (d + b / 2.0), profilePoints - 1);
                double sum = 0.0;
                for (int p = from; p <= to; ++p)
                    sum += workingProfile[(size_t) p];
                value = sum / (double) (to - from + 1);
            }
            else
            {
                const int p0 = (int) std::floor (d);
                // At the last point p0 and p1 are both 256, so the read stays inside the profile.
                const int p1 = std::min (p0, profilePoints - 2) + 1;
                const double frac = d - (double) p0;
                value = workingProfile[(size_t) p0] + (workingProfile[(size_t) p1] - workingProfile[(size_t) p0]) * frac;
            }
            const float v = (float) (value * (double) frameSize);
            noise[(size_t) k] = std::isfinite (v) ? std::max (v, floorPower) : floorPower;
        }
    }

    // Smallest noise power allowed, about 2.6e-8 at frame 512. Being positive, it keeps the power
    // ratio in trackNoiseAndComputeGains from dividing by 0.
    float powerFloor() const noexcept { return (float) frameSize * (float) frameSize * 1e-13f; }

    // One hop of work: transform both sides, learn or track the noise, turn raw gains into
    // smoothed ones, then hand those to the synthesis or the filter design. Both sides share one
    // gain per bin, so the stereo balance within a bin is kept.
    void processFrame() noexcept
    {
        const int F = frameSize, H = hop, B = numBins;

        for (int ch = 0; ch < 2; ++ch)
        {
            float* s = spectrum[ch].data();
            for (int i = 0; i < F; ++i)
                s[i] = window[i] * frame[ch][(size_t) i];
            std::fill (s + F, s + 2 * F, 0.0f);
            fft->performRealOnlyForwardTransform (s);
        }
        for (int k = 0; k < B; ++k)
        {
            const float* l = spectrum[0].data() + 2 * k;
            const float* r = spectrum[1].data() + 2 * k;
            framePower[(size_t) k] = 0.5f * (l[0] * l[0] + l[1] * l[1] + r[0] * r[0] + r[1] * r[1]);
        }

        // Range as a gain: 24 dB gives about 0.063, and 0 dB gives 1, which leaves no room for
        // reduction.
        const float floorGain = std::pow (10.0f, -getParam (pRange) / 20.0f);
        const double dt = (double) H / rate;
        // Share of the old gain kept per hop: 10 ms with a hop of 128 at 48 kHz keeps about 0.77.
        const auto attackC = (float) std::exp (-dt / std::max ((double) getParam (pAttack) * 0.001, 1e-4));
        const auto releaseC = (float) std::exp (-dt / std::max ((double) getParam (pRelease) * 0.001, 1e-4));
        const float floorPower = powerFloor();

        if (framesToLearn > 0)
        {
            for (int k = 0; k < B; ++k)
                learnAccumulator[(size_t) k] += (double) framePower[(size_t) k];
            --framesToLearn;
            ++framesLearned;
            if (framesToLearn == 0)
            {
                for (int k = 0; k < B; ++k)
                    noise[(size_t) k] = std::max ((float) (learnAccumulator[(size_t) k] / (double) std::max (framesLearned, 1)), floorPower);
                noiseReady = usingLearnedProfile = learnFinished = true;
                // The order matters: toProfile fills workingProfile from the new estimate, which
                // is then copied to the points that are saved, and only then is the profile marked
                // valid.
                toProfile();
                std::copy (workingProfile.begin(), workingProfile.end(), statePoints.begin());
                profileValid.store (true);
                std::fill (ddState.begin(), ddState.end(), 0.0f);
            }
            // While learning, the gains head for 1, so the noise being measured is also heard.
            std::fill (rawGain.begin(), rawGain.begin() + B, 1.0f);
        }
        else
        {
            trackNoiseAndComputeGains (floorGain, dt, floorPower);
        }

        // Smoothing across frequency, then time.
        for (int k = 0; k < B; ++k)
        {
            // The edge bins stand in for their missing neighbour. As the weights sum to 1, equal
            // gains pass unchanged; writing to targetGain keeps rawGain intact for the next bin.
            const float below = rawGain[(size_t) std::max (k - 1, 0)];
            const float above = rawGain[(size_t) std::min (k + 1, B - 1)];
            targetGain[(size_t) k] = 0.15f * below + 0.7f * rawGain[(size_t) k] + 0.15f * above;
        }
        for (int k = 0; k < B; ++k)
        {
            float& g = smoothedGain[(size_t) k];
            const float t = targetGain[(size_t) k];
            // Attack governs a gain that opens, release one that closes, so speech comes through
            // quickly and noise fades out slowly.
            const float c = g < t ? attackC : releaseC;
            g = c * g + (1.0f - c) * t;
            // A NaN would otherwise feed itself back in every later frame.
            if (! std::isfinite (g))
                g = 1.0f;
        }

        // Gain meter: one-pole average of the mean gain from 100 Hz to 10 kHz.
        const double bw = rate / (double) F;
        const int lo = std::max (1, (int) (100.0 / bw));
        const int hi = std::min ((int) (10000.0 / bw), B - 1);
        double sum = 0.0;
        for (int k = lo; k <= hi; ++k)
            sum += smoothedGain[(size_t) k];
        const double mean = sum / (double) (std::max (hi - lo, 0) + 1);
        // The factors 0.7 and 6 settle at 6 / 0.3 = 20 times the logarithm: a steady mean gain of
        // 0.1 adds -6 per hop and ends at -20 dB.
        gainMeterDb = 0.7f * gainMeterDb + (float) (6.0 * std::log10 (std::max (mean, 1e-4)));

        if (zeroLatency)
            designMinimumPhaseFilter();
        else
            synthesise();

        for (int ch = 0; ch < 2; ++ch)
        {
            // Keeps the newest frameSize - hop samples at the front, where the next frame expects
            // its past.
            auto& f = frame[ch];
            std::copy (f.begin() + H, f.begin() + F, f.begin());
        }
    }

    // Updates the noise estimate from framePower, then writes one raw gain per bin. With no
    // estimate yet, every gain is 1 and the voice passes unreduced.
    void trackNoiseAndComputeGains (float floorGain, double dt, float floorPower) noexcept
    {
        const int B = numBins;
        // The estimate only rises slowly, and not at all above 4x itself (to
        // keep speech out of it), so a first estimate far below the noise
        // would stay there for good. Frames that still hold the zeros of a
        // reset, or digital silence, therefore do not start it, and for one
        // second after it starts from a frame it follows the smoothed power
        // both ways with a 200 ms time constant.
        const bool frameComplete = samplesSinceReset >= frameSize;
        double meanPower = 0.0;
        for (int k = 0; k < B; ++k)
            meanPower += framePower[(size_t) k];
        meanPower /= (double) B;
        const bool informative = frameComplete && meanPower > 10.0 * (double) floorPower;

        if (! noiseReady && informative)
        {
            for (int k = 0; k < B; ++k)
                noise[(size_t) k] = std::max (framePower[(size_t) k], floorPower);
            noiseReady = true;
            // One second in hops: 375 at 48 kHz with a hop of 128.
            warmUpFrames = (int) std::ceil (rate / (double) hop);
        }
        if (! noiseReady)
        {
            std::fill (rawGain.begin(), rawGain.begin() + B, 1.0f);
            return;
        }
        if (! smoothedPowerReady && frameComplete)
        {
            std::copy (framePower.begin(), framePower.begin() + B, smoothedPower.begin());
            smoothedPowerReady = true;
        }
        // Frames that still contain zeros from a reset get gains from an existing estimate but do
        // not change it.
        const bool track = smoothedPowerReady && frameComplete;
        const bool warmingUp = track && warmUpFrames > 0;
        if (warmingUp)
            --warmUpFrames;
        const auto aWarm = (float) (1.0 - std::exp (-dt / 0.2));

        const auto aDown = (float) (1.0 - std::exp (-dt / 1.5));
        const auto aUp = (float) (1.0 - std::exp (-dt / 15.0));
        const float amount = std::clamp (getParam (pAmount) * 0.01f, 0.0f, 1.0f);
        // Raises the assumed noise above the estimate. Amount 70 % gives 2.05 with a learned
        // profile and 2.87 with a tracked one.
        const float overSubtraction = (1.0f + 1.5f * amount) * (usingLearnedProfile ? 1.0f : 1.4f);

        for (int k = 0; k < B; ++k)
        {
            const float p = framePower[(size_t) k];
            float& est = noise[(size_t) k];
            if (track)
            {
                float& s = smoothedPower[(size_t) k];
                s = 0.85f * s + 0.15f * p;
                if (warmingUp)
                    est += (s - est) * aWarm;
                else if (s < est)
                    est += (s - est) * aDown;
                else if (s < 4.0f * est)
                    est += (s - est) * aUp;
                est = std::max (est, floorPower);
                if (! std::isfinite (est))
                    est = floorPower;
            }

            const float ratio = p / std::max (est * overSubtraction, floorPower);
            float& state = ddState[(size_t) k];
            // Mixes the last frame's result with the present excess over the noise, which steadies
            // the gain. With ratio 11 from a state of 0, xi is 1 and the gain 0.5; the state
            // becomes 0.25 * 11 = 2.75, so the same ratio next gives xi 3.475 and gain 0.78.
            const float xi = 0.9f * state + 0.1f * std::max (ratio - 1.0f, 0.0f);
            const float g = xi / (xi + 1.0f);
            state = std::isfinite (g * g * ratio) ? g * g * ratio : 0.0f;
            // The floor applies to the output alone; the state above was formed from the unlimited
            // gain.
            rawGain[(size_t) k] = std::max (g, floorGain);
        }

        // rawGain ^ amount over the bins, four at a time: exp (amount ln g) by fastExp and
        // fastLog10 (within about 1e-6 relative of pow; the gains lie in floorGain..1).
        // Amount 0 leaves every bin open and amount 1 leaves the gains as they are.
        float* gains = rawGain.data();
        if (! (amount > 0.0f))
            std::fill (gains, gains + B, 1.0f);
        else if (amount != 1.0f)
        {
            int k = 0;
            for (; k + 4 <= B; k += 4)
                dsp::store4 (gains + k, dsp::fastExp (amount * 2.30258509f * dsp::fastLog10 (dsp::load4 (gains + k))));
            // The bin count is odd, 257 for frame 512, so one bin is left after the groups of
            // four.
            for (; k < B; ++k)
                gains[k] = std::pow (gains[k], amount);
        }
    }

    // Applies the gains to the spectra processFrame has just filled and overlap-adds the result,
    // leaving one finished hop in outBuf.
    void synthesise() noexcept
    {
        const int F = frameSize, H = hop;
        for (int ch = 0; ch < 2; ++ch)
        {
            float* s = spectrum[ch].data();
            for (int k = 0; k < numBins; ++k)
            {
                const float g = smoothedGain[(size_t) k];
                s[2 * k] *= g;
                s[2 * k + 1] *= g;
                // The mirrored upper half gets the same gain, keeping the spectrum symmetric as a
                // real signal needs. Bins 0 and F / 2 have no mirror and are scaled once.
                if (k >= 1 && k < F / 2)
                {
                    s[2 * (F - k)] *= g;
                    s[2 * (F - k) + 1] *= g;
                }
            }
            fft->performRealOnlyInverseTransform (s);

            auto& acc = accumulator[ch];
            // The factor 0.5 undoes the sum of 2 from the overlapping windows, so unity gains give
            // back the input.
            for (int i = 0; i < F; ++i)
                acc[(size_t) i] += s[i] * window[i] * 0.5f;
            // No later frame reaches the first hop, so it is complete; the rest moves down and an
            // empty hop is added behind it.
            std::copy (acc.begin(), acc.begin() + H, outBuf[ch].begin());
            std::copy (acc.begin() + H, acc.begin() + F, acc.begin());
            std::fill (acc.begin() + (F - H), acc.begin() + F, 0.0f);
        }
    }

    // Turns the smoothed gains into a causal filter: log magnitude, cepstrum, folding to positive
    // time, exponential, impulse response. Minimum phase puts the energy at the earliest taps,
    // which is what allows filtering without added latency.
    void designMinimumPhaseFilter() noexcept
    {
        const int N = baseSize, half = N / 2, B = numBins;
        for (int i = 0; i <= half; ++i)
        {
            // Stretches the gains to the design size: with 129 bins and a base of 512, point 1
            // lies at position 0.5, midway between bins 0 and 1.
            const double position = (double) (B - 1) * (double) i / (double) half;
            const int k0 = std::min ((int) std::floor (position), B - 1);
            const int k1 = std::min (k0 + 1, B - 1);
            const double frac = position - (double) k0;
            const double g = smoothedGain[(size_t) k0] + (smoothedGain[(size_t) k1] - smoothedGain[(size_t) k0]) * frac;
            // The bound of 1e-4, or -80 dB, keeps the logarithm finite.
            const auto logMag = (float) std::log (std::max (g, 1e-4));
            designA[(size_t) i] = Complex (logMag, 0.0f);
            if (i > 0 && i < half)
                designA[(size_t) (N - i)] = Complex (logMag, 0.0f);
        }

        designFft->perform (designA.data(), designB.data(), true); // real cepstrum
        const float s = inverseScale;
        // Folding: points 0 and N / 2 are kept, those between are doubled and the negative-time
        // half is cleared. The magnitude stays the same while the forward transform now yields the
        // matching minimum phase as its imaginary part.
        designA[0] = designB[0] * s;
        for (int i = 1; i < half; ++i)
            designA[(size_t) i] = designB[(size_t) i] * (2.0f * s);
        designA[(size_t) half] = designB[(size_t) half] * s;
        for (int i = half + 1; i < N; ++i)
            designA[(size_t) i] = Complex();

        designFft->perform (designA.data(), designB.data(), false);
        for (int i = 0; i < N; ++i)
        {
            const Complex y = designB[(size_t) i];
            // Complex exponential with its exponent held between -20 and 6; the constant is exp
            // (-20).
            const float magnitude = y.real() < -20.0f ? 2.0611537e-9f : std::exp (std::min (y.real(), 6.0f));
            designA[(size_t) i] = Complex (magnitude * std::cos (y.imag()), magnitude * std::sin (y.imag()));
        }
        designFft->perform (designA.data(), designB.data(), true); // minimum-phase impulse response

        // The last quarter fades out by a half cosine, so cutting the response to numTaps leaves
        // no edge. With 128 taps, q is 96 and tap 112 is halved.
        const int q = (int) std::floor (3.0 * (double) numTaps / 4.0);
        for (int j = 0; j < numTaps; ++j)
        {
            float tap = designB[(size_t) j].real() * s;
            if (j > q)
                tap *= (float) (0.5 + 0.5 * std::cos (pi * (double) (j - q) / (double) (numTaps - q)));
            newTaps[(size_t) j] = std::isfinite (tap) ? tap : 0.0f;
        }

        // The swap moves no samples and allocates nothing. The previous fade has ended by now, as
        // it lasts one hop and a design happens once per hop, so the filter in use is currentTaps
        // alone.
        std::swap (previousTaps, currentTaps); // previous = the filter in use
        std::copy (newTaps.begin(), newTaps.end(), currentTaps.begin());
        crossfadeCounter = 0;
    }

    double rate = 48000.0;
    int baseSize = 0;
    int mode = -1;
    bool zeroLatency = false;
    int frameSize = 0, hop = 0, numBins = 0;
    std::array<std::unique_ptr<dsp::RadixTwoFft>, 3> ffts; // the frame transforms at the three latency modes' sizes
    std::array<std::vector<float>, 3> windows;
    dsp::RadixTwoFft* fft = nullptr;
    const float* window = nullptr;

    // One vector per side. spectrum holds real and imaginary parts in turn, hence twice the frame
    // length.
    std::array<std::vector<float>, 2> frame, outBuf, accumulator, spectrum, zeroRing;
    int writePos = 0;
    int samplesSinceReset = 0; // saturates at frameSize
    int warmUpFrames = 0; // frames left in which the estimate follows the power both ways
    std::vector<float> noise, smoothedPower, ddState, rawGain, smoothedGain, framePower, targetGain;
    // workingProfile is scratch space for conversions, including mode changes; statePoints is the
    // profile that is saved and restored.
    std::array<float, profilePoints> workingProfile {}, statePoints {};
    std::vector<double> learnAccumulator;
    int framesToLearn = 0, framesLearned = 0;
    float previousLearn = 0.0f;
    bool learnFinished = false;

    bool noiseReady = false, usingLearnedProfile = false, smoothedPowerReady = false;
    std::atomic<bool> profileValid { false };
    bool profilePending = false;
    std::atomic<bool> profileLoaded { false };

    float gainMeterDb = 0.0f;
    std::atomic<int> latency { 0 };

    std::unique_ptr<juce::dsp::FFT> designFft;
    std::vector<Complex> designA, designB;
    int numTaps = 0;
    std::vector<float> currentTaps, previousTaps, newTaps;
    int ringIndex = 0;
    int crossfadeCounter = 0;
    float inverseScale = 1.0f;
};
} // namespace

int createVoiceDenoise (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<VoiceDenoise> (out);
}
