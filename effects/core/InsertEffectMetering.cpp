// The insert run's metered processing of one effect block: the effect with its
// key, the optional dry/wet mix against a latency-aligned dry signal, and the
// base's meters and level histories. Runs on the thread that runs the calling
// channel's input stage (audio thread or one worker); allocates nothing.

#include "effects/core/InsertEffect.h"
#include "effects/core/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Peak level in dB with a floor of -100 dB (0 and non-finite peaks read -100). */
float peakToDb (float peakLinear) noexcept
{
    if (! (peakLinear > 0.0f) || ! std::isfinite (peakLinear))
        return -100.0f;
    // A peak of 0.5 reads about -6.02 dB, while 0.000001 would be -120 dB and is held at the -100
    // floor.
    return std::max (-100.0f, 20.0f * std::log10 (peakLinear));
}

// The load and the store are separate steps, so a meter's maximum holds only while one thread at a
// time raises it.
void raiseMax (std::atomic<float>& meter, float value) noexcept
{
    if (value > meter.load (std::memory_order_relaxed))
        meter.store (value, std::memory_order_relaxed);
}

constexpr uint32_t dryRingMask = (uint32_t) InsertEffect::dryRingLength - 1;
static_assert ((InsertEffect::dryRingLength & (InsertEffect::dryRingLength - 1)) == 0, "dry ring must be a power of two");
// Has to stay below dryRingLength: a delay of a whole ring would wrap onto the sample just written
// and read as no delay.
constexpr int maxDryDelaySamples = 24575;
} // namespace

void InsertEffect::processMetered (float* left, float* right, const float* keyL, const float* keyR, int numSamples)
{
    const int n = numSamples;
    if (n < 1 || left == nullptr || right == nullptr)
        return;

    // Both peaks are taken before processWithKey, which works in place on left and right. Without
    // a complete key pair the key peak falls back to the input peak.
    const float inPeak = std::max (dsp::blockPeak (left, n), dsp::blockPeak (right, n));
    const float keyPeak = (keyL != nullptr && keyR != nullptr) ? std::max (dsp::blockPeak (keyL, n), dsp::blockPeak (keyR, n)) : inPeak;

    const int m = mixParamIndex();
    if (m < 0 || m >= numParams() || m >= maxParams)
    {
        processWithKey (left, right, keyL, keyR, n);
    }
    else
    {
        const float mixPercent = getParam (m);
        const bool ringsReady = dryRingL.size() == (size_t) dryRingLength && dryRingR.size() == (size_t) dryRingLength;
        const bool dryReady = ringsReady && dryDelayed.size() >= (size_t) dryBlockMax * 2;
        // A non-finite mix value is treated as fully wet (the NaN would fail every comparison).
        const bool mixBelowFull = std::isfinite (mixPercent) && mixPercent < 99.95f;
        // The second condition keeps the dry path running after the mix reaches full, so the ramp
        // can finish. Going from 50 to 100 percent, mixCurrent is still 0.5 in the first block,
        // which ramps to 1; the next block skips the dry work.
        const bool dryRuns = n <= dryBlockMax && dryReady && (mixBelowFull || mixCurrent < 0.9995f);

        float* dryL = dryDelayed.data();
        float* dryR = dryReady ? dryDelayed.data() + dryBlockMax : nullptr;

        if (dryRuns)
        {
            // The dry copy is delayed by the effect's latency so that it lines up with the wet
            // signal. It must be captured here, while left and right still hold the input.
            const int delay = std::clamp (latencySamples(), 0, maxDryDelaySamples);
            for (int i = 0; i < n; ++i)
            {
                const uint32_t w = (dryRingPos + (uint32_t) i) & dryRingMask;
                dryRingL[w] = left[i];
                dryRingR[w] = right[i];
                // Written before it is read, so a delay of 0 returns the current sample. The
                // unsigned subtraction may wrap: position 10 with delay 64 masks to dryRingLength
                // - 54.
                const uint32_t r = (dryRingPos + (uint32_t) i - (uint32_t) delay) & dryRingMask;
                dryL[i] = dryRingL[r];
                dryR[i] = dryRingR[r];
            }
        }
        if (ringsReady)
            dryRingPos = (dryRingPos + (uint32_t) n) & dryRingMask;

        processWithKey (left, right, keyL, keyR, n);

        if (dryRuns)
        {
            const float target = std::isfinite (mixPercent) ? std::clamp (mixPercent / 100.0f, 0.0f, 1.0f) : 1.0f;
            const float step = (target - mixCurrent) / (float) n;
            float g = mixCurrent;
            for (int i = 0; i < n; ++i)
            {
                // Stepping before use puts the last sample on the target: from 1 to 0.5 over four
                // samples, g is 0.875, 0.75, 0.625, 0.5.
                g += step;
                left[i] = dryL[i] + (left[i] - dryL[i]) * g;
                right[i] = dryR[i] + (right[i] - dryR[i]) * g;
            }
            // Set exactly, so rounding gathered in g does not carry into the next block.
            mixCurrent = target;
        }
        else
        {
            // This block went out fully wet, so a later ramp has to start from 1 to avoid a jump.
            mixCurrent = 1.0f;
        }
    }

    const float outL = dsp::blockPeak (left, n);
    const float outR = dsp::blockPeak (right, n);
    raiseMax (outPeakL, outL);
    raiseMax (outPeakR, outR);

    const float outPeak = std::max (outL, outR);
    inLevelDb.store (peakToDb (inPeak), std::memory_order_relaxed);
    outLevelDb.store (peakToDb (outPeak), std::memory_order_relaxed);

    accIn = std::max (accIn, inPeak);
    accOut = std::max (accOut, outPeak);
    accKey = std::max (accKey, keyPeak);
    // Keeps the most negative readout of the span; positive readouts count as 0.
    accGr = std::min (accGr, std::min (readouts[0].load (std::memory_order_relaxed), 0.0f));
    accSamples += n;
    // An entry covers whole blocks and the excess is not carried over: if the decimation were
    // 1000, blocks of 480 would give one entry per 1440 samples.
    if (accSamples >= historyDecimation)
    {
        const uint32_t count = historyCount.load (std::memory_order_relaxed);
        // The count runs freely and the mask picks the slot, which equals a modulo only while
        // historyLength is a power of two.
        const size_t i = (size_t) (count & (uint32_t) (historyLength - 1));
        inHistory[i].store (peakToDb (accIn), std::memory_order_relaxed);
        outHistory[i].store (peakToDb (accOut), std::memory_order_relaxed);
        keyHistory[i].store (peakToDb (accKey), std::memory_order_relaxed);
        reductionHistory[i].store (accGr, std::memory_order_relaxed);
        // Published with release after the four slots, so a reader that acquires this count also
        // sees their values.
        historyCount.store (count + 1, std::memory_order_release);
        accIn = accOut = accKey = accGr = 0.0f;
        accSamples = 0;
    }
}
