// Limiter (type code 9): a stereo-linked look-ahead brick-wall limiter.
//
// Per sample: the required gain (ceiling / peak) goes into a running minimum
// over the look-ahead window (a monotonic queue), is released exponentially,
// then smoothed by a moving average as long as the look-ahead, so that the
// applied gain reaches its lowest value exactly when the peak leaves the delay.
// A final clamp keeps every output sample inside the ceiling. With the
// "64-bit (best quality)" setting the detector also looks between samples
// (16-tap windowed-sinc interpolation at six positions), which delays the
// audio by 8 more samples.

#include "effects/core/VectorMath.h"
#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"
#include "engine/core/ProgramFlags.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <numbers>

namespace
{
using namespace dynamics;

enum Param
{
    pGain,
    pCeiling,
    pRelease,
    pLookahead,
    pLiveMode,
    numLimiterParams
};

// clang-format off
const std::array<ParamInfo, numLimiterParams> limiterParams { {
    { "Gain", 0.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "INPUT", 0.0f, nullptr, -1, 0 },
    { "Ceiling", -12.0f, 0.0f, -0.3f, "dB", 0.0f, 1, "LIMIT", 0.0f, nullptr, -1, 0 },
    { "Release", 10.0f, 1000.0f, 100.0f, "ms", 100.0f, 1, "LIMIT", 0.1f, nullptr, -1, 0 },
    { "Lookahead", 0.0f, 5.0f, 2.0f, "ms", 0.0f, 1, "LIMIT", 0.1f, nullptr, -1, 0 },
    { "Live Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOOK-AHEAD", 1.0f, "Follow|Always on", -1, 0 },
} };
// clang-format on

constexpr int historyTaps = 16;
constexpr int truePeakDelay = 8; // the tap-7 sample of the history is 8 samples old
constexpr int numKernels = 6;

using Kernel = std::array<float, historyTaps>;

/** Interpolation kernels for positions 6.25, 6.5, 6.75, 7.25, 7.5 and 7.75 of
    the history (tap 0 oldest): sinc (p - i) x (0.5 + 0.5 cos (pi (p - i) / 9)).
    Computed once for the program on first use. */
const std::array<Kernel, numKernels>& interpolationKernels()
{
    static const std::array<Kernel, numKernels> kernels = []
    {
        std::array<Kernel, numKernels> k {};
        constexpr std::array<double, numKernels> positions { 6.25, 6.5, 6.75, 7.25, 7.5, 7.75 };
        for (size_t j = 0; j < positions.size(); ++j)
            for (int i = 0; i < historyTaps; ++i)
            {
                const double x = positions[j] - (double) i;
                const double sinc = x == 0.0 ? 1.0 : std::sin (std::numbers::pi * x) / (std::numbers::pi * x);
                const double window = std::abs (x) < 9.0 ? 0.5 + 0.5 * std::cos (std::numbers::pi * x / 9.0) : 0.0;
                k[j][(size_t) i] = (float) (sinc * window);
            }
        return k;
    }();
    return kernels;
}

/** The kernels' taps in all four lanes, against four consecutive samples' history. */
using SplatKernels = std::array<std::array<dsp::Float4, historyTaps>, numKernels>;
const SplatKernels& splatKernels()
{
    static const SplatKernels lanes = []
    {
        SplatKernels v {};
        const auto& k = interpolationKernels();
        for (size_t j = 0; j < v.size(); ++j)
            for (size_t t = 0; t < (size_t) historyTaps; ++t)
                v[j][t] = dsp::splat4 (k[j][t]);
        return v;
    }();
    return lanes;
}

/** The largest sum of a kernel's |taps|, with a margin for the estimates' rounding:
    no estimate of a window exceeds this times the window's largest |sample|. */
float truePeakBoundGain()
{
    static const float bound = []
    {
        double largest = 0.0;
        for (const auto& kernel : interpolationKernels())
        {
            double sum = 0.0;
            for (float tap : kernel)
                sum += std::abs ((double) tap);
            largest = std::max (largest, sum);
        }
        return (float) (largest * 1.001);
    }();
    return bound;
}

/** True when every |sample| of both channels' x[0..n) is below limit (NaN is not). */
bool allBelow (const float* l, const float* r, int n, float limit) noexcept
{
    const dsp::Float4 lanesLimit = dsp::splat4 (limit);
    dsp::Int4 below = dsp::Int4 {} - 1;
    int i = 0;
    for (; i + 4 <= n; i += 4)
        below &= (dsp::abs4 (dsp::load4 (l + i)) < lanesLimit) & (dsp::abs4 (dsp::load4 (r + i)) < lanesLimit);
    bool result = (below[0] & below[1] & below[2] & below[3]) != 0;
    for (; i < n; ++i)
        result = result && std::abs (l[i]) < limit && std::abs (r[i]) < limit;
    return result;
}

/** True when no peak of p[0..n) is above ceiling (a NaN peak is not, as in the gain step). */
bool noneAbove (const float* p, int n, float ceiling) noexcept
{
    bool above = false;
    for (int i = 0; i < n; ++i)
        above |= p[i] > ceiling;
    return ! above;
}

class Limiter final : public InsertEffect
{
public:
    Limiter() // the tables are computed on the message thread, never on the audio thread
    {
        splatKernels();
        truePeakBound = truePeakBoundGain();
    }

    int typeCode() const override { return 9; }
    juce::String name() const override { return "Limiter"; }
    int numParams() const override { return numLimiterParams; }
    const ParamInfo* paramInfo (int index) const override { return &limiterParams[(size_t) index]; }

    int latencySamples() const override
    {
        if (ringSize == 0 || liveModeDropsLookAhead (readParam (*this, pLiveMode)))
            return 0;
        const int a = requestedLookAhead();
        if (a <= 0 || std::min (a, (int) ringSize - 3) < 2)
            return 0;
        return std::min (a, (int) ringSize - 3) + (ProgramFlags::processing64.load (std::memory_order_relaxed) ? truePeakDelay : 0);
    }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        const uint32_t n = lookAheadRingSize (rate, 0.005);
        audioL.assign (n, 0.0f);
        audioR.assign (n, 0.0f);
        required.assign (n, 1.0f);
        smoothing.assign (n, 1.0f);
        queue.assign (n, 0);
        ringSize = n;
        mask = n - 1;
        reset();
    }

    void reset() override
    {
        std::fill (audioL.begin(), audioL.end(), 0.0f);
        std::fill (audioR.begin(), audioR.end(), 0.0f);
        std::fill (required.begin(), required.end(), 1.0f);
        std::fill (smoothing.begin(), smoothing.end(), 1.0f);
        queueHead = queueTail = 0;
        counter = 0;
        previousLookAhead = 0;
        heldGain = 1.0f;
        lastNonUnity = std::numeric_limits<int64_t>::min() / 2;
        sum = 0.0;
        truePeakWasOn = false;
        clearHistory();
    }

    void process (float* left, float* right, int numSamples) override
    {
        if (ringSize == 0)
            return;

        const float inputGain = std::pow (10.0f, readParam (*this, pGain) / 20.0f);
        const float ceiling = std::pow (10.0f, readParam (*this, pCeiling) / 20.0f);
        const float release = (float) coefficientForMs (readParam (*this, pRelease), rate);

        const int a = requestedLookAhead();
        const int maxLookAhead = (int) ringSize - 3;
        const bool liveDrop = liveModeDropsLookAhead (readParam (*this, pLiveMode));
        const int lookAhead = liveDrop ? 1 : (a > 0 ? std::min (a, maxLookAhead) : 1);

        if (lookAhead != previousLookAhead)
        {
            std::fill (smoothing.begin(), smoothing.end(), heldGain);
            if (heldGain != 1.0f)
                lastNonUnity = (int64_t) counter - 1;
            sum = (double) heldGain * lookAhead;
            previousLookAhead = lookAhead;
        }

        const bool truePeak = ! liveDrop && a > 0 && std::min (a, maxLookAhead) >= 2
                              && ProgramFlags::processing64.load (std::memory_order_relaxed);
        if (truePeak != truePeakWasOn)
        {
            clearHistory();
            truePeakWasOn = truePeak;
        }

        const uint64_t window = (uint64_t) lookAhead;
        const double invLookAhead = 1.0 / lookAhead;
        float lowest = 1.0f;

        for (int c0 = 0; c0 < numSamples; c0 += chunkLength)
        {
            const int m = std::min (chunkLength, numSamples - c0);
            float peakAt[chunkLength], delayedL[chunkLength], delayedR[chunkLength];
            if (truePeak)
            {
                // The chunk's inputs go into the history first (the window of sample i
                // is history [s + i + 1, s + i + 16], as the per-sample shift had it);
                // the estimates of the chunk's samples then do not wait on each other.
                int s = historyStart;
                if (s + historyTaps + m + 3 > historyCapacity) // the last group of four reads up to three past the chunk
                {
                    std::copy (historyL.begin() + s + 1, historyL.begin() + s + historyTaps, historyL.begin());
                    std::copy (historyR.begin() + s + 1, historyR.begin() + s + historyTaps, historyR.begin());
                    s = -1;
                }
                for (int i = 0; i < m; ++i)
                {
                    historyL[(size_t) (s + i + historyTaps)] = left[c0 + i] * inputGain;
                    historyR[(size_t) (s + i + historyTaps)] = right[c0 + i] * inputGain;
                }
                // A chunk whose windows cannot reach the ceiling between samples needs no
                // estimates: every sample's required gain is 1 whatever they would be, and
                // its peak is taken from the sample itself.
                const bool estimates = ! allBelow (historyL.data() + s + 1, historyR.data() + s + 1, m + historyTaps - 1, ceiling / truePeakBound);
                for (int i = 0; i < m && ! estimates; i += 4)
                {
                    const dsp::Float4 centreL = dsp::load4 (historyL.data() + s + i + 8);
                    const dsp::Float4 centreR = dsp::load4 (historyR.data() + s + i + 8);
                    const dsp::Float4 absL = dsp::abs4 (centreL), absR = dsp::abs4 (centreR);
                    dsp::store4 (peakAt + i, absL < absR ? absR : absL);
                    dsp::store4 (delayedL + i, centreL);
                    dsp::store4 (delayedR + i, centreR);
                }
                // Four consecutive samples' estimates in the four lanes: each of the six
                // kernels and two channels is one accumulator summed over the taps in order
                // from zero, as the one-lane sums were, so the peaks are the same.
                const auto& kernels = splatKernels();
                for (int i = 0; i < m && estimates; i += 4)
                {
                    const float* hL = historyL.data() + s + i + 1;
                    const float* hR = historyR.data() + s + i + 1;
                    dsp::Float4 yL[numKernels] {}, yR[numKernels] {};
                    for (size_t t = 0; t < (size_t) historyTaps; ++t)
                    {
                        const dsp::Float4 l = dsp::load4 (hL + t), r = dsp::load4 (hR + t);
                        for (size_t j = 0; j < (size_t) numKernels; ++j)
                        {
                            yL[j] += kernels[j][t] * l;
                            yR[j] += kernels[j][t] * r;
                        }
                    }
                    const dsp::Float4 centreL = dsp::load4 (hL + 7), centreR = dsp::load4 (hR + 7);
                    const auto larger = [] (dsp::Float4 a, dsp::Float4 b)
                    { return a < b ? b : a; };
                    dsp::Float4 p = larger (dsp::abs4 (centreL), dsp::abs4 (centreR));
                    for (size_t j = 0; j < (size_t) numKernels; ++j)
                        p = larger (p, larger (dsp::abs4 (yL[j]), dsp::abs4 (yR[j])));
                    dsp::store4 (peakAt + i, p);
                    dsp::store4 (delayedL + i, centreL);
                    dsp::store4 (delayedR + i, centreR);
                }
                historyStart = s + m;
            }
            else
            {
                for (int i = 0; i < m; ++i)
                {
                    const float xL = left[c0 + i] * inputGain, xR = right[c0 + i] * inputGain;
                    peakAt[i] = std::max (std::abs (xL), std::abs (xR));
                    delayedL[i] = xL;
                    delayedR[i] = xR;
                }
            }

            // Idle: nothing in the window or the chunk asks for less than unity, the held
            // gain and every smoothing value the chunk reads are exactly 1, so the running
            // minimum stays one entry, the sum does not move and each sample only passes
            // through the delay at the one applied gain, as the full step below would give.
            const bool idle = heldGain == 1.0f && queueTail - queueHead == 1
                              && required[(uint32_t) (queue[(uint32_t) (queueHead & mask)] & mask)] == 1.0f
                              && (int64_t) counter - (int64_t) window > lastNonUnity && noneAbove (peakAt, m, ceiling);
            if (idle)
            {
                const float applied = (float) (sum * invLookAhead);
                for (int i = 0; i < m; ++i)
                {
                    const uint64_t n = counter + (uint64_t) i;
                    const uint32_t w = (uint32_t) (n & mask);
                    audioL[w] = delayedL[i];
                    audioR[w] = delayedR[i];
                    required[w] = 1.0f;
                    smoothing[w] = 1.0f;
                    const uint32_t back = (uint32_t) ((n - window) & mask);
                    left[c0 + i] = std::clamp (audioL[back] * applied, -ceiling, ceiling);
                    right[c0 + i] = std::clamp (audioR[back] * applied, -ceiling, ceiling);
                }
                counter += (uint64_t) m;
                queue[(uint32_t) ((queueTail - 1) & mask)] = counter - 1;
                lowest = std::min (lowest, applied);
                continue;
            }

            for (int i = c0; i < c0 + m; ++i)
            {
                const float xL = delayedL[i - c0], xR = delayedR[i - c0];
                const float p = peakAt[i - c0];
                const float g = p > ceiling ? ceiling / p : 1.0f;
                const uint64_t n = counter;
                const uint32_t w = (uint32_t) (n & mask);
                audioL[w] = xL;
                audioR[w] = xR;
                required[w] = g;

                // Running minimum of the last lookAhead + 1 required gains.
                while (queueTail != queueHead && required[(uint32_t) (queue[(uint32_t) ((queueTail - 1) & mask)] & mask)] >= g)
                    --queueTail;
                queue[(uint32_t) (queueTail & mask)] = n;
                ++queueTail;
                while (queue[(uint32_t) (queueHead & mask)] + window < n)
                    ++queueHead;
                const float m = required[(uint32_t) (queue[(uint32_t) (queueHead & mask)] & mask)];

                heldGain = m < heldGain ? m : m - (m - heldGain) * release;
                if (heldGain != 1.0f)
                    lastNonUnity = (int64_t) n;

                const uint32_t back = (uint32_t) ((n - window) & mask);
                sum += (double) heldGain - (double) smoothing[back];
                smoothing[w] = heldGain;
                const float applied = (float) (sum * invLookAhead);

                left[i] = std::clamp (audioL[back] * applied, -ceiling, ceiling);
                right[i] = std::clamp (audioR[back] * applied, -ceiling, ceiling);
                lowest = std::min (lowest, applied);
                ++counter;
            }
        }

        // A non-finite input (contained by the insert run) must not latch the gain.
        if (! std::isfinite (heldGain) || ! std::isfinite (sum))
        {
            heldGain = 1.0f;
            previousLookAhead = 0;
            lowest = 1.0f;
        }
        reductionDb().store (gainToDb (lowest), std::memory_order_relaxed);
    }

private:
    /** "Lookahead" in samples, rounded half away from zero. */
    int requestedLookAhead() const noexcept
    {
        return (int) std::round ((double) readParam (*this, pLookahead) * rate / 1000.0);
    }

    double rate = 48000.0;
    uint32_t ringSize = 0, mask = 0;
    std::vector<float> audioL, audioR, required, smoothing;
    std::vector<uint64_t> queue; // sample indices of the running-minimum queue
    uint64_t queueHead = 0, queueTail = 0;
    uint64_t counter = 0;
    int previousLookAhead = 0;
    float heldGain = 1.0f;
    int64_t lastNonUnity = std::numeric_limits<int64_t>::min() / 2; // the last sample whose held gain was not 1
    double sum = 0.0;
    bool truePeakWasOn = false;
    float truePeakBound = 1.0f;
    void clearHistory() noexcept
    {
        historyL.fill (0.0f);
        historyR.fill (0.0f);
        historyStart = 0;
    }

    static constexpr int chunkLength = 64; // samples whose true-peak estimates are made together
    static constexpr int historyCapacity = 256; // the window of historyTaps slides along this (at least 16 + chunkLength + 3)
    std::array<float, historyCapacity> historyL {}, historyR {};
    int historyStart = 0; // the window's oldest tap
};
} // namespace

int createLimiter (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Limiter> (out);
}
