// Meter (type code 13): a broadcast loudness meter that passes audio
// unchanged. Momentary (400 ms), short-term (3 s) and gated integrated
// loudness after ITU-R BS.1770-4 from 100 ms sub-blocks, loudness range after
// EBU Tech 3342 from a 0.1 LU histogram of full 3 s windows, their maxima,
// true peak, 300 ms RMS, sample peaks and correlation, plus two raw rings for
// the editor. The "Reset" switch restarts the gated measurements, the maxima
// and the true peak; it does not touch the sliding windows.

#include "effects/core/SharedSamples.h"
#include "effects/metering/LoudnessDsp.h"
#include "effects/metering/MeteringEffects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
using namespace metering;

// Measures each block sample by sample and leaves the buffers as they came. Every sample feeds the
// peak and true-peak paths, the 300 ms averages and the K-weighting filters, whose squared output
// collects in subSum. When subCount reaches subBlockLength, closeSubBlock turns the sums into one
// slot, derives momentary and short-term loudness from the newest slots, files them in histograms
// and lets updateIntegrated and updateRange read those. Results leave through the atomics
// inherited from MeterEffect. prepare has to run first, because process does nothing until the
// stereo rings have their size.
enum Param
{
    pReset,
    pTarget,
    pZoom,
    numMeterParams
};

// clang-format off
const std::array<ParamInfo, numMeterParams> meterParams { {
    { "Reset", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "CONTROL", 1.0f, "Off|On", -1, 0 },
    { "Target", -36.0f, 0.0f, -14.0f, "LUFS", 0.0f, 0, "CONTROL", 0.0f, nullptr, -1, 0 },
    { "Zoom", 0.0f, 18.0f, 0.0f, "dB", 0.0f, 0, "CONTROL", 0.0f, nullptr, -1, 0 },
} };
// clang-format on

constexpr int numSlots = 30; // 3 s of 100 ms sub-blocks
// Both ends count, hence 801 and not 800: bin 0 is -70.0, bin 560 is -14.0 and bin 800 is +10.0.
constexpr int numBins = 801; // 0.1 LU from -70 to +10 LUFS

/** binEnergy[k]: the mean square whose loudness is the value of bin k. */
const std::array<double, numBins>& binEnergy()
{
    static const auto table = []
    {
        std::array<double, numBins> t {};
        // Adding 0.691 undoes the offset in loudnessOf. Bin 560 gives 10^((-14 + 0.691) / 10),
        // about 0.0467, which loudnessOf turns back into -14.
        for (int k = 0; k < numBins; ++k)
            t[(size_t) k] = std::pow (10.0, ((double) k * 0.1 - 70.0 + 0.691) / 10.0);
        return t;
    }();
    return table;
}

// Rounds to the nearest bin: -23.04 gives 469.6, so bin 470, which stands for -23.0. Anything
// above +10 lands in the last bin.
int binOf (double loudness) noexcept
{
    return (int) std::clamp (std::lround ((loudness + 70.0) * 10.0), 0L, (long) numBins - 1);
}

// A failed exchange reloads current, so the loop compares again with what another thread has just
// stored. If the editor takes the peak and leaves 0 meanwhile, value is still recorded.
void atomicMax (std::atomic<float>& target, float value) noexcept
{
    float current = target.load (std::memory_order_relaxed);
    while (value > current && ! target.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}

// The private fields are plain and shared by prepare, reset and process, so those calls must not
// overlap. Other threads read only the inherited atomics and rings.
class Meter final : public MeterEffect
{
public:
    // Builds the energy table now, so that its 801 powers are not computed by the first sub-block
    // on the audio thread.
    Meter() { (void) binEnergy(); }

    int typeCode() const override { return 13; }
    juce::String name() const override { return "Meter"; }
    int numParams() const override { return numMeterParams; }
    const ParamInfo* paramInfo (int index) const override { return &meterParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRate, int) override
    {
        // A zero, negative, infinite or NaN rate falls back to 48000, which keeps the divisions
        // and filter designs below valid.
        rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
        // 44100 Hz gives 4410 samples. The lower bound of 1 keeps the division in closeSubBlock
        // away from zero.
        subBlockLength = std::max (1, (int) std::lround (0.1 * rate));
        // Step of a one-pole average with a 300 ms time constant, applied per sample: 1 / 14400 at
        // 48 kHz.
        smoothing = 1.0 / (0.3 * rate);
        for (auto& k : kWeighting)
            k.design (rate);
        for (auto& ring : stereoRing)
            ring.assign ((size_t) stereoRingLength, 0.0f);
        reset();
    }

    // Empties the filters, averages and sliding windows as well as the gated results. The stereo
    // rings and their write count carry on, so the editor's position stays valid.
    void reset() override
    {
        for (auto& k : kWeighting)
            k.clear();
        for (auto& t : truePeak)
            t.clear();
        meanSquare = { 0.0, 0.0 };
        subSum = { 0.0, 0.0 };
        for (auto& r : slots)
            r.fill (0.0);
        subCount = slotPos = filledSlots = 0;
        pLR = pLL = pRR = 0.0;
        restartGatedMeasurements();
    }

    void process (float* left, float* right, int n) override
    {
        // prepare sizes both rings together, so checking the first one covers both.
        if (stereoRing[0].size() != (size_t) stereoRingLength || n <= 0)
            return;

        // The switch acts as a push button: it is read once per block and put back to Off,
        // otherwise every following block would restart the measurements again.
        if (getParam (pReset) > 0.5f)
        {
            restartGatedMeasurements();
            params[pReset].exchange (std::clamp (0.0f, meterParams[pReset].min, meterParams[pReset].max));
        }

        float blockPeak[2] = { 0.0f, 0.0f };
        float blockTruePeak = 0.0f;
        const int writeBase = stereoWriteCount.load (std::memory_order_relaxed);
        float* const ringL = stereoRing[0].data();
        float* const ringR = stereoRing[1].data();

        for (int i = 0; i < n; ++i)
        {
            const float x[2] = { left[i], right[i] };
            for (int ch = 0; ch < 2; ++ch)
            {
                blockPeak[ch] = std::max (blockPeak[ch], std::abs (x[ch]));
                blockTruePeak = std::max (blockTruePeak, truePeak[(size_t) ch].push (x[ch]));
                const double k = kWeighting[(size_t) ch].process ((double) x[ch]);
                // Loudness uses the filtered sample; the RMS average on the next line uses the raw
                // one.
                subSum[(size_t) ch] += k * k;
                meanSquare[(size_t) ch] += ((double) x[ch] * (double) x[ch] - meanSquare[(size_t) ch]) * smoothing;
            }

            const double l = x[0], r = x[1];
            // The three averages share one time constant, so that pLR / sqrt (pLL * pRR) stays a
            // proper correlation.
            pLR += (l * r - pLR) * smoothing;
            pLL += (l * l - pLL) * smoothing;
            pRR += (r * r - pRR) * smoothing;

            // The mask replaces a modulo because the length is a power of two: base 8190 with i =
            // 3 gives slot 1. Unsigned arithmetic keeps the wrap of the count well defined.
            const auto slot = (size_t) (((unsigned) writeBase + (unsigned) i) & (unsigned) (stereoRingLength - 1));
            SharedSamples::store (ringL[slot], x[0]);
            SharedSamples::store (ringR[slot], x[1]);

            // Sub-blocks are independent of the host's block size: one may span several calls, and
            // one call may close several.
            if (++subCount >= subBlockLength)
                closeSubBlock();
        }

        // Released after the samples are stored, so a reader that acquires the new count also sees
        // the samples behind it.
        stereoWriteCount.store ((int) ((unsigned) writeBase + (unsigned) n), std::memory_order_release);
        for (int ch = 0; ch < 2; ++ch)
        {
            // A plain store would replace a higher peak the editor has not yet taken.
            atomicMax (peakHold[(size_t) ch], blockPeak[ch]);
            const double root = std::sqrt (std::max (0.0, meanSquare[(size_t) ch]));
            rmsDb[(size_t) ch].store (root > 1e-5 ? (float) (20.0 * std::log10 (root)) : -100.0f, std::memory_order_relaxed);
        }

        const float tpDb = blockTruePeak > 1e-5f ? 20.0f * std::log10 (blockTruePeak) : -100.0f;
        if (tpDb > truePeakDb.load (std::memory_order_relaxed))
            truePeakDb.store (tpDb, std::memory_order_relaxed);

        const double root = std::sqrt (pLL * pRR);
        // A silent channel makes root zero and reads as 0 instead of dividing by it. The clamp
        // removes rounding beyond 1.
        correlation.store (root > 1e-9 ? (float) std::clamp (pLR / root, -1.0, 1.0) : 0.0f, std::memory_order_relaxed);
    }

private:
    // The slots survive, so momentary and short-term loudness return from -100 at the next closed
    // sub-block once four slots are filled.
    void restartGatedMeasurements() noexcept
    {
        momentaryHistogram.fill (0);
        shortTermHistogram.fill (0);
        maxMomentary = maxShortTerm = -100.0;
        momentaryLufs.exchange (-100.0f);
        shortTermLufs.exchange (-100.0f);
        integratedLufs.exchange (-100.0f);
        maxMomentaryLufs.exchange (-100.0f);
        maxShortTermLufs.exchange (-100.0f);
        truePeakDb.exchange (-100.0f);
        loudnessRange.exchange (0.0f);
    }

    void closeSubBlock() noexcept
    {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            slots[ch][(size_t) slotPos] = subSum[ch] / (double) subBlockLength;
            subSum[ch] = 0.0;
        }
        subCount = 0;
        // slotPos now names the next slot to write, so the newest is one behind it. With slotPos =
        // 1, the last four are 0, 29, 28 and 27.
        slotPos = (slotPos + 1) % numSlots;
        filledSlots = std::min (filledSlots + 1, numSlots);

        if (filledSlots < 4)
            return;

        // Momentary: the last four sub-blocks.
        double z = 0.0;
        // Channel mean squares are added, not averaged, since BS.1770 gives left and right a
        // weight of 1 each.
        for (size_t ch = 0; ch < 2; ++ch)
        {
            double sum = 0.0;
            for (int back = 1; back <= 4; ++back)
                sum += slots[ch][(size_t) ((slotPos - back + numSlots) % numSlots)];
            z += sum / 4.0;
        }
        const double momentary = loudnessOf (z);
        momentaryLufs.store ((float) momentary, std::memory_order_relaxed);
        if (momentary > maxMomentary)
        {
            maxMomentary = momentary;
            maxMomentaryLufs.store ((float) momentary, std::memory_order_relaxed);
        }
        // This is the absolute gate: quieter windows never enter the histogram, so binOf does not
        // lift them into bin 0.
        if (momentary >= -70.0)
            ++momentaryHistogram[(size_t) binOf (momentary)];

        // Short-term: the filled slots (all 30 once 3 s have passed).
        double zs = 0.0;
        for (size_t ch = 0; ch < 2; ++ch)
        {
            double sum = 0.0;
            for (int back = 1; back <= filledSlots; ++back)
                sum += slots[ch][(size_t) ((slotPos - back + numSlots) % numSlots)];
            zs += sum / (double) filledSlots;
        }
        const double shortTerm = loudnessOf (zs);
        shortTermLufs.store ((float) shortTerm, std::memory_order_relaxed);
        // A partly filled window is shown as a reading but kept out of the maximum and the range.
        if (filledSlots == numSlots)
        {
            if (shortTerm > maxShortTerm)
            {
                maxShortTerm = shortTerm;
                maxShortTermLufs.store ((float) shortTerm, std::memory_order_relaxed);
            }
            if (shortTerm >= -70.0)
                ++shortTermHistogram[(size_t) binOf (shortTerm)];
        }

        updateIntegrated();
        updateRange();
    }

    void updateIntegrated() noexcept
    {
        const auto& energy = binEnergy();
        uint64_t count = 0;
        double sum = 0.0;
        for (size_t k = 0; k < (size_t) numBins; ++k)
        {
            count += momentaryHistogram[k];
            sum += (double) momentaryHistogram[k] * energy[k];
        }
        if (count == 0)
        {
            integratedLufs.store (-100.0f, std::memory_order_relaxed);
            return;
        }

        const double mean = sum / (double) count;
        // The relative gate lies 10 LU under the ungated mean: -20 LUFS gives (-30 + 70) * 10, bin
        // 400.
        const long gate = mean > 1e-12 ? std::lround ((10.0 * std::log10 (mean) - 0.691 - 10.0 + 70.0) * 10.0) : -400;
        const auto from = (size_t) std::clamp (gate, 0L, (long) numBins - 1);

        // Ten entries at -20 and ten at -60 average to about -23.0, so the gate is bin 370. The
        // quiet ten drop out and the result is -20.0.
        uint64_t gatedCount = 0;
        double gatedSum = 0.0;
        for (size_t k = from; k < (size_t) numBins; ++k)
        {
            gatedCount += momentaryHistogram[k];
            gatedSum += (double) momentaryHistogram[k] * energy[k];
        }
        const double gatedMean = gatedCount > 0 ? gatedSum / (double) gatedCount : 0.0;
        integratedLufs.store (gatedCount > 0 && gatedMean > 1e-12 ? (float) (10.0 * std::log10 (gatedMean) - 0.691) : -100.0f,
                              std::memory_order_relaxed);
    }

    void updateRange() noexcept
    {
        const auto& energy = binEnergy();
        uint64_t u = 0;
        double v = 0.0;
        for (size_t k = 0; k < (size_t) numBins; ++k)
        {
            u += shortTermHistogram[k];
            v += (double) shortTermHistogram[k] * energy[k];
        }
        if (u < 2)
        {
            loudnessRange.store (0.0f, std::memory_order_relaxed);
            return;
        }

        const double mean = v / (double) u;
        // Same scheme with a 20 LU gate: a mean of -20 starts the count at bin 300.
        const long gate = mean > 1e-12 ? std::lround ((10.0 * std::log10 (mean) - 0.691 - 20.0 + 70.0) * 10.0) : -500;
        const auto from = (size_t) std::clamp (gate, 0L, (long) numBins - 1);

        uint64_t b = 0;
        for (size_t k = from; k < (size_t) numBins; ++k)
            b += shortTermHistogram[k];
        if (b < 2)
        {
            loudnessRange.store (0.0f, std::memory_order_relaxed);
            return;
        }

        // Zero-based ranks of the 95th and 10th percentile: b = 30 gives 27 and 2. With b = 2 both
        // are 0 and the range is 0.
        const auto highRank = (uint64_t) std::floor ((double) (b - 1) * 0.95);
        const auto lowRank = (uint64_t) std::floor ((double) (b - 1) * 0.1);
        double high = 10.0, low = 10.0;
        bool highFound = false, lowFound = false;
        uint64_t running = 0;
        // The entry of rank r sits in the first bin where the running count exceeds r. The low
        // rank is not above the high one, so low is set by the time the loop stops.
        for (size_t k = from; k < (size_t) numBins && ! highFound; ++k)
        {
            running += shortTermHistogram[k];
            if (! lowFound && running > lowRank)
            {
                low = (double) k * 0.1 - 70.0;
                lowFound = true;
            }
            if (running > highRank)
            {
                high = (double) k * 0.1 - 70.0;
                highFound = true;
            }
        }
        loudnessRange.store ((float) std::max (high - low, 0.0), std::memory_order_relaxed);
    }

    double rate = 48000.0;
    int subBlockLength = 4800;
    double smoothing = 1e-4;
    std::array<KWeighting, 2> kWeighting;
    std::array<TruePeakHistory, 2> truePeak;
    std::array<double, 2> meanSquare { 0.0, 0.0 };
    std::array<double, 2> subSum { 0.0, 0.0 };
    std::array<std::array<double, numSlots>, 2> slots {};
    // filledSlots stops at 30, while slotPos keeps circling.
    int subCount = 0, slotPos = 0, filledSlots = 0;
    double pLR = 0.0, pLL = 0.0, pRR = 0.0;
    double maxMomentary = -100.0, maxShortTerm = -100.0;
    // Gains at most one entry per sub-block, about ten a second, so 32 bits last for over 13
    // years.
    std::array<uint32_t, numBins> momentaryHistogram {};
    std::array<uint32_t, numBins> shortTermHistogram {};
};
} // namespace

int createMeter (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Meter> (out);
}
