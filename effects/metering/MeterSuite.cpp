// Meter Suite (type code 115): an analysis insert that never changes its
// audio. Per block it publishes 65 ms RMS and sample peaks per channel,
// correlation, short-term and gated integrated loudness (ITU-R BS.1770-4),
// loudness range (EBU Tech 3342), 4x true peak, peak-to-loudness ratio, crest
// factor, a 10-minute history of short-term loudness, a mono scope ring and a
// stereo ring.
//
// Loudness works on 100 ms sub-blocks kept in rings of 32; integrated
// loudness and loudness range use fixed 0.1 LU histograms from -70 LUFS, so
// each sub-block costs one 800-bin pass instead of a growing list of blocks.

#include "effects/core/SharedSamples.h"
#include "effects/metering/LoudnessDsp.h"
#include "effects/metering/MeteringEffects.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

// Measures stereo audio without writing to it, and lists its living instances in a global
// registry. process writes the scope rings, runs each sample through averages, K-weighting and
// true-peak history, and calls closeSubBlock every 100 ms. That method stores the sub-block in the
// rings, publishes the short-term values, and hands over to updateIntegrated for each sub-block
// and to updateRange once a second. Exact silence takes a shortcut once settleOnSilence has
// brought all decaying state to zero. The registry is a plain vector without a lock, so creating,
// destroying and listing instances must not run at the same time.
std::vector<MeterSuiteEffect*> meterSuiteInstances;

MeterSuiteEffect::MeterSuiteEffect()
{
    for (auto& v : loudnessHistory)
        v.store (-100.0f, std::memory_order_relaxed);
    // Each reader owns a pair of channel peaks, so one display taking its peaks does not empty
    // those of another.
    for (auto& reader : peakSinceRead)
        for (auto& p : reader)
            p.store (0.0f, std::memory_order_relaxed);
    // The registry holds a plain pointer and owns nothing; the destructor has to take it out
    // again.
    meterSuiteInstances.push_back (this);
}

// Hands out the lowest free slot from 1 upwards and marks it in the bit mask. Slot 0 is left out
// of the search. With slots 1 and 2 taken, the mask is binary 110 and the caller gets 3, provided
// there are that many.
int MeterSuiteEffect::claimPeakReader()
{
    // Used when the search finds nothing free: the caller then shares the last slot.
    int slot = numReaders - 1;
    for (int k = 1; k < numReaders; ++k)
        if ((peakReadersTaken & (1u << k)) == 0)
        {
            slot = k;
            break;
        }
    peakReadersTaken |= 1u << slot;
    return slot;
}

// Slot 0 and numbers out of range are ignored, which also keeps the shift within bounds. Releasing
// 1 from binary 110 leaves 100.
void MeterSuiteEffect::releasePeakReader (int slot)
{
    if (slot >= 1 && slot < numReaders)
        peakReadersTaken &= ~(1u << slot);
}

MeterSuiteEffect::~MeterSuiteEffect()
{
    // Must happen before the object is gone, or a walk over the registry would meet a dangling
    // pointer.
    meterSuiteInstances.erase (std::remove (meterSuiteInstances.begin(), meterSuiteInstances.end(), this), meterSuiteInstances.end());
}

namespace
{
using namespace metering;

// clang-format off
const std::array<ParamInfo, 7> suiteParams { {
    { "VU Reference", -24.0f, -6.0f, -18.0f, "dBFS", 0.0f, 0, "METER", 1.0f, nullptr, -1, 0 },
    { "Analyzer Speed", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "METER", 1.0f, "Fast|Slow", -1, 0 },
    { "Pin to sidebar", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "METER", 1.0f, "Off|On", -1, 0 },
    { "Meter", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "METER", 1.0f, "VU|LED", -1, 0 },
    { "Sidebar panel", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "METER", 1.0f, "Pads|Player", -1, 0 },
    { "Spectrum display", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "METER", 1.0f, "Gradient|LED|Line", -1, 0 },
    { "Hidden parts", 0.0f, 15.0f, 0.0f, "", 0.0f, 0, "METER", 1.0f, nullptr, -1, 0 },
} };
// clang-format on

constexpr int ringSize = 32;
// 3 s of sub-blocks. It must not exceed ringSize, or the window would read slots that have been
// overwritten.
constexpr int windowSubBlocks = 30;
// Bin b starts at b / 10 - 70 and is 0.1 wide, so the last one, 799, starts at +9.9.
constexpr int numBins = 800;

void atomicMax (std::atomic<float>& target, float value) noexcept
{
    float current = target.load (std::memory_order_relaxed);
    // On failure current is refreshed, so a reader that takes the peak in between cannot make this
    // value get lost.
    while (value > current && ! target.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}

// Rounds down to the lower edge of the bin: -23.04 gives 469.6 and so bin 469, which starts at
// -23.1. The callers pass values above -70, where the cast and a floor agree.
int truncatedBin (double loudness) noexcept
{
    return std::clamp ((int) ((loudness + 70.0) * 10.0), 0, numBins - 1);
}

class MeterSuite final : public MeterSuiteEffect
{
public:
    // Has the interpolators built here, so their one-time construction does not fall into the
    // first audio block.
    MeterSuite() { (void) truePeakTaps(); }

    int typeCode() const override { return 115; }
    juce::String name() const override { return "Meter Suite"; }
    int numParams() const override { return (int) suiteParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return &suiteParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    void prepare (double rateIn, int) override
    {
        rate = rateIn > 0.0 && std::isfinite (rateIn) ? rateIn : 48000.0;
        sampleRate.exchange (rate);
        // Assigned only when the size is wrong, so a repeated prepare neither reallocates nor
        // wipes what a display is reading.
        if (analyserRing.size() != (size_t) analyserRingLength)
            analyserRing.assign ((size_t) analyserRingLength, 0.0f);
        for (auto& ring : stereoRing)
            if (ring.size() != (size_t) stereoRingLength)
                ring.assign ((size_t) stereoRingLength, 0.0f);

        // Step of a one-pole average that covers 63 percent of a jump within 65 ms. At 48 kHz the
        // constant is 3120 samples and the step about 0.00032.
        rmsCoefficient = 1.0f - std::exp (-1.0f / (0.065f * (float) rate));
        correlationCoefficient = 1.0f - std::exp (-1.0f / (0.3f * (float) rate));
        subBlockLength = (int) std::lround (0.1 * rate);
        // Very low rates could round to 0, by which closeSubBlock would divide. A rate of 4 gives
        // 0.4, rounded to 0, and ends up as 1.
        if (subBlockLength < 2)
            subBlockLength = 1;
        for (auto& k : kWeighting)
            k.design (rate);
        reset();
    }

    // Clears the measuring state, the windows and the loudness history. The sample rings and their
    // write positions go on, so readers do not see a position jump back.
    void reset() override
    {
        for (auto& k : kWeighting)
            k.clear();
        meanSquare = { 0.0f, 0.0f };
        pLR = pLL = pRR = 0.0;
        kSum = powerSum = 0.0;
        subPeak = subTruePeak = 0.0f;
        subCount = 0;
        // The window length is derived from this count, so zero makes the short-term average grow
        // again from one sub-block.
        closed = 0;
        kRing.fill (0.0);
        powerRing.fill (0.0);
        peakRing.fill (0.0f);
        truePeakRing.fill (0.0f);
        clearIntegrated();
        clearRange();
        for (auto& t : truePeak)
            t.clear();
        runningTruePeak = 0.0f;
        for (auto& v : loudnessHistory)
            v.store (-100.0f, std::memory_order_relaxed);
        loudnessHistoryCount.store (0, std::memory_order_relaxed);

        for (auto& r : rmsDb)
            r.store (-100.0f, std::memory_order_relaxed);
        correlation.store (0.0f, std::memory_order_relaxed);
        shortTermLufs.store (-100.0f, std::memory_order_relaxed);
        integratedLufs.store (-100.0f, std::memory_order_relaxed);
        truePeakDb.store (-100.0f, std::memory_order_relaxed);
        loudnessRange.store (0.0f, std::memory_order_relaxed);
    }

    void process (float* left, float* right, int n) override
    {
        if (n <= 0)
            return;

        // The exchange takes the request and clears it in one step, so several requests before a
        // block cause one restart. Short-term rings are kept; the true-peak histories are emptied
        // so that samples from before the restart cannot shape the new maximum.
        if (resetRequest.exchange (0) != 0)
        {
            clearIntegrated();
            clearRange();
            for (auto& t : truePeak)
                t.clear();
            runningTruePeak = 0.0f;
            truePeakDb.store (-100.0f, std::memory_order_relaxed);
            integratedLufs.store (-100.0f, std::memory_order_relaxed);
            loudnessRange.store (0.0f, std::memory_order_relaxed);
        }

        if (analyserRing.size() == (size_t) analyserRingLength)
        {
            const auto base = (unsigned) analyserPos.load (std::memory_order_relaxed);
            // The scope gets half the sum of both channels. The mask equals a modulo only while
            // analyserRingLength is a power of two.
            for (int i = 0; i < n; ++i)
                SharedSamples::store (analyserRing[(size_t) ((base + (unsigned) i) & (unsigned) (analyserRingLength - 1))], (left[i] + right[i]) * 0.5f);
            // Stored last with release order, so a reader that acquires the position finds the
            // samples already in place.
            analyserPos.store ((int32_t) (base + (unsigned) n), std::memory_order_release);
        }

        // Without rings of the right size only the copying is skipped; the measurements still run.
        const bool stereoSized = stereoRing[0].size() == (size_t) stereoRingLength && stereoRing[1].size() == (size_t) stereoRingLength;
        const auto stereoBase = (unsigned) stereoWriteCount.load (std::memory_order_relaxed);
        float blockPeak[2] = { 0.0f, 0.0f };
        float blockTruePeak = 0.0f;
        const double cC = correlationCoefficient;
        // Silence into filters and averages at rest leaves every one of them at zero and adds
        // nothing to a sum or a peak: only the sub-block count and the rings move.
        const bool silent = isSilence (left, n) && isSilence (right, n);
        // The state is inspected only when the input is silent, which spares normal blocks the
        // scan of filters and histories.
        const bool restingOnSilence = silent && atRest();
        if (restingOnSilence)
            blocksAtRest.store (blocksAtRest.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);

        for (int i = 0; i < n; ++i)
        {
            const float x[2] = { left[i], right[i] };
            // With zero input and zero state each update below would add zero, so skipping them
            // changes no reading.
            if (! restingOnSilence)
            {
                meanSquare[0] += rmsCoefficient * (x[0] * x[0] - meanSquare[0]);
                meanSquare[1] += rmsCoefficient * (x[1] * x[1] - meanSquare[1]);
                pLR += cC * ((double) x[0] * x[1] - pLR);
                pLL += cC * ((double) x[0] * x[0] - pLL);
                pRR += cC * ((double) x[1] * x[1] - pRR);

                for (int ch = 0; ch < 2; ++ch)
                {
                    const float a = std::abs (x[ch]);
                    blockPeak[ch] = std::max (blockPeak[ch], a);
                    const double k = kWeighting[(size_t) ch].process ((double) x[ch]);
                    // kSum adds the channels, as BS.1770 asks, while powerSum below weighs each by
                    // 0.5 and so holds their average for the crest factor.
                    kSum += k * k;
                    const float candidate = truePeak[(size_t) ch].push (x[ch]);
                    subPeak = std::max (subPeak, a);
                    subTruePeak = std::max (subTruePeak, candidate);
                    powerSum += 0.5 * (double) x[ch] * (double) x[ch];
                    blockTruePeak = std::max (blockTruePeak, candidate);
                }
            }

            // Counted during silence as well: empty sub-blocks have to push older ones out of the
            // window, or short-term loudness would freeze.
            if (++subCount >= subBlockLength)
                closeSubBlock();

            if (stereoSized)
            {
                const auto slot = (size_t) ((stereoBase + (unsigned) i) & (unsigned) (stereoRingLength - 1));
                SharedSamples::store (stereoRing[0][slot], x[0]);
                SharedSamples::store (stereoRing[1][slot], x[1]);
            }
        }

        if (stereoSized)
            stereoWriteCount.store ((int) (stereoBase + (unsigned) n), std::memory_order_release);
        for (int ch = 0; ch < 2; ++ch)
        {
            const float m = meanSquare[(size_t) ch];
            // m is already a square, hence 10 and not 20 before the logarithm. The limit 1e-10 is
            // exactly -100 dB, so the reading meets its floor without a step.
            rmsDb[(size_t) ch].store (m > 1e-10f ? 10.0f * std::log10 (m) : -100.0f, std::memory_order_relaxed);
            for (auto& reader : peakSinceRead)
                atomicMax (reader[(size_t) ch], blockPeak[ch]);
        }
        // A block without any signal is passed over, which keeps log10 away from zero. The maximum
        // is kept in linear form and holds until a restart.
        if (blockTruePeak > 0.0f)
        {
            runningTruePeak = std::max (runningTruePeak, blockTruePeak);
            truePeakDb.store (std::max (-100.0f, 20.0f * std::log10 (runningTruePeak)), std::memory_order_relaxed);
        }
        const double root = std::sqrt (pLL * pRR);
        // If either channel has no energy, root is near zero and the reading is 0.
        correlation.store (root > 1e-9 ? (float) std::clamp (pLR / root, -1.0, 1.0) : 0.0f, std::memory_order_relaxed);
        // Runs after the readings are published, so it affects the next block and not this one.
        if (silent && ! restingOnSilence)
            settleOnSilence();
    }

private:
    static bool isSilence (const float* x, int n) noexcept
    {
        // Only exact zeros count, of either sign. A NaN compares unequal to zero and so counts as
        // signal.
        for (int i = 0; i < n; ++i)
            if (x[i] != 0.0f)
                return false;
        return true;
    }

    /** Every filter state and running average at zero (a NaN is not). */
    bool atRest() const noexcept
    {
        if (meanSquare[0] != 0.0f || meanSquare[1] != 0.0f || pLR != 0.0 || pLL != 0.0 || pRR != 0.0)
            return false;
        for (const auto& k : kWeighting)
            if (k.shelf.s1 != 0.0 || k.shelf.s2 != 0.0 || k.highPass.s1 != 0.0 || k.highPass.s2 != 0.0)
                return false;
        // Interpolated points can still peak after the input stops, so all 16 samples must be
        // zero. Sixteen silent samples see to that, which is why settleOnSilence leaves these
        // histories alone.
        for (const auto& t : truePeak)
            for (const float h : t.h)
                if (h != 0.0f)
                    return false;
        return true;
    }

    /** After silence, what has decayed below anything a reading shows goes to zero, so that the
        next silent block finds the suite at rest: an average left to decay on its own would
        take minutes to underflow. A mean square of 1e-20 is -200 dB, shown as the floor; an
        energy that small adds nothing a gate lets through. */
    void settleOnSilence() noexcept
    {
        constexpr double tiny = 1.0e-20;
        const auto below = [] (double v)
        { return std::abs (v) < tiny; };
        // All or nothing: one value still above the limit leaves everything to decay further. A
        // NaN fails the comparison too, so it is not quietly replaced by zero.
        if (! (below (meanSquare[0]) && below (meanSquare[1]) && below (pLR) && below (pLL) && below (pRR)))
            return;
        for (const auto& k : kWeighting)
            if (! (below (k.shelf.s1) && below (k.shelf.s2) && below (k.highPass.s1) && below (k.highPass.s2)))
                return;
        meanSquare = { 0.0f, 0.0f };
        pLR = pLL = pRR = 0.0;
        for (auto& k : kWeighting)
            k.clear();
    }

    // Sum and count of a bin belong together; clearing one alone would falsify the mean.
    void clearIntegrated() noexcept
    {
        binEnergySum.fill (0.0);
        binCount.fill (0);
    }

    // Resetting secondCounter also moves the next history point to ten sub-blocks from now.
    void clearRange() noexcept
    {
        rangeCount.fill (0);
        secondCounter = 0;
    }

    void closeSubBlock() noexcept
    {
        // k is the zero-based number of the sub-block being closed, and the same number selects
        // its slot. closed is one higher afterwards.
        const uint64_t k = closed;
        const auto slot = (size_t) (k % ringSize);
        kRing[slot] = kSum / (double) subBlockLength;
        powerRing[slot] = powerSum / (double) subBlockLength;
        peakRing[slot] = subPeak;
        truePeakRing[slot] = subTruePeak;
        kSum = powerSum = 0.0;
        subPeak = subTruePeak = 0.0f;
        subCount = 0;
        closed = k + 1;

        // Short-term window, crest factor and peak-to-loudness over the last W sub-blocks.
        const int w = (int) std::min<uint64_t> (k + 1, windowSubBlocks);
        double d = 0.0, u = 0.0;
        float p = 0.0f, t = 0.0f;
        // Walks back from the newest slot. For k = 33 it starts at slot 1 and ends at slot 4, by
        // way of 0 and 31. Since w is at most k + 1, the subtraction cannot go below zero.
        for (int back = 0; back < w; ++back)
        {
            const auto s = (size_t) ((k - (uint64_t) back) % ringSize);
            d += kRing[s];
            u += powerRing[s];
            p = std::max (p, peakRing[s]);
            t = std::max (t, truePeakRing[s]);
        }
        d /= (double) w;
        u /= (double) w;
        const double shortTerm = loudnessOf (d);
        shortTermLufs.store ((float) shortTerm, std::memory_order_relaxed);
        // Peak level minus mean power level. A full-scale sine on both channels has p = 1 and u =
        // 0.5, which gives 3.01 dB. Silence gives 0.
        crestDb.store (u > 1e-12 && p > 0.0f ? (float) (20.0 * std::log10 ((double) p) - 10.0 * std::log10 (u)) : 0.0f, std::memory_order_relaxed);
        // Uses the true peak of the same window: t = 1 at -14 LUFS gives 14. At -70 or below the
        // ratio is shown as 0.
        peakToLoudness.store (shortTerm > -70.0 && t > 0.0f ? (float) (20.0 * std::log10 ((double) t) - shortTerm) : 0.0f, std::memory_order_relaxed);

        // Ten sub-blocks make one second, the pace of both the history and the range histogram.
        if (++secondCounter >= 10)
        {
            secondCounter = 0;
            const int count = loudnessHistoryCount.load (std::memory_order_relaxed);
            // count keeps rising and the modulo picks the slot, so the newest entry replaces the
            // oldest once the history is full. The count is released only after the value is in
            // place.
            loudnessHistory[(size_t) ((unsigned) count % (unsigned) historyLength)].store ((float) shortTerm, std::memory_order_relaxed);
            loudnessHistoryCount.store (count + 1, std::memory_order_release);
            // k = 29 is the thirtieth sub-block, the first with a full 3 s behind it.
            if (k >= 29 && shortTerm > -70.0)
                updateRange (shortTerm);
        }

        // k = 3 is the first time four sub-blocks exist, the 400 ms a gating block needs.
        if (k >= 3)
            updateIntegrated (k);
    }

    void updateRange (double shortTerm) noexcept
    {
        ++rangeCount[(size_t) truncatedBin (shortTerm)];

        uint64_t total = 0;
        double energy = 0.0;
        for (int b = 0; b < numBins; ++b)
        {
            total += rangeCount[(size_t) b];
            // Each entry counts with the middle of its bin: bin 560 covers -14.0 to -13.9 and
            // weighs in at -13.95. The 0.691 offset is absent here and in the gate below, so it
            // cancels out.
            energy += (double) rangeCount[(size_t) b] * std::pow (10.0, ((double) b / 10.0 - 70.0 + 0.05) / 10.0);
        }
        if (total < 2)
        {
            loudnessRange.store (0.0f, std::memory_order_relaxed);
            return;
        }

        const double mean = energy / (double) total;
        // Rounding up picks the first bin lying wholly at or above the gate. A mean of -20.03 puts
        // the gate at -40.03, or 299.7, and counting starts at bin 300.
        const int gate = std::clamp ((int) std::ceil ((10.0 * std::log10 (mean) - 20.0 + 70.0) * 10.0), 0, numBins - 1);
        uint64_t c = 0;
        for (int b = gate; b < numBins; ++b)
            c += rangeCount[(size_t) b];
        // A spread needs at least two entries above the gate.
        if (c < 2)
        {
            loudnessRange.store (0.0f, std::memory_order_relaxed);
            return;
        }

        // Ranks count from 1: c = 25 gives 24 and 3, the 24th and the 3rd lowest entry. The
        // comparisons below therefore use >= on the running count.
        const auto highRank = (uint64_t) std::ceil (0.95 * (double) c);
        const auto lowRank = (uint64_t) std::ceil (0.1 * (double) c);
        double high = 9.9, low = 9.9;
        bool lowFound = false;
        uint64_t running = 0;
        for (int b = gate; b < numBins; ++b)
        {
            running += rangeCount[(size_t) b];
            // Tested before the high rank, so that low is set even when both fall into the same
            // bin and the loop ends there. The range is then 0.
            if (! lowFound && running >= lowRank)
            {
                low = (double) b / 10.0 - 70.0;
                lowFound = true;
            }
            if (running >= highRank)
            {
                high = (double) b / 10.0 - 70.0;
                break;
            }
        }
        loudnessRange.store ((float) std::max (high - low, 0.0), std::memory_order_relaxed);
    }

    // Adds the newest 400 ms block to the histogram, then recomputes both gates from all bins. The
    // caller guarantees k of at least 3, which the walk back over four slots relies on.
    void updateIntegrated (uint64_t k) noexcept
    {
        double mean = 0.0;
        for (uint64_t back = 0; back < 4; ++back)
            mean += kRing[(size_t) ((k - back) % ringSize)];
        mean *= 0.25;

        if (mean > 1e-12)
        {
            const double loudness = 10.0 * std::log10 (mean) - 0.691;
            if (loudness > -70.0)
            {
                const auto bin = (size_t) truncatedBin (loudness);
                // The exact energy is summed instead of a bin centre, so the 0.1 LU grid affects
                // only where the gate cuts.
                binEnergySum[bin] += mean;
                ++binCount[bin];
            }
        }

        uint64_t totalCount = 0;
        double totalEnergy = 0.0;
        for (int b = 0; b < numBins; ++b)
        {
            totalCount += binCount[(size_t) b];
            totalEnergy += binEnergySum[(size_t) b];
        }
        if (totalCount == 0)
            return; // nothing has passed the absolute gate yet: keep the value

        const double meanEnergy = totalEnergy / (double) totalCount;
        // An ungated mean of -23.01 puts the gate at -33.01, or 369.9, rounded up to bin 370.
        // Entries in bin 369 are left out whole.
        const int gate = meanEnergy > 1e-12 ? std::clamp ((int) std::ceil ((10.0 * std::log10 (meanEnergy) - 0.691 - 10.0 + 70.0) * 10.0), 0, numBins - 1) : 0;
        uint64_t gatedCount = 0;
        double gatedEnergy = 0.0;
        for (int b = gate; b < numBins; ++b)
        {
            gatedCount += binCount[(size_t) b];
            gatedEnergy += binEnergySum[(size_t) b];
        }
        const double ratio = gatedCount > 0 ? gatedEnergy / (double) gatedCount : 0.0;
        integratedLufs.store (ratio > 1e-12 ? (float) (10.0 * std::log10 (ratio) - 0.691) : -100.0f, std::memory_order_relaxed);
    }

    double rate = 48000.0;
    float rmsCoefficient = 0.0f, correlationCoefficient = 0.0f;
    int subBlockLength = 4800;
    std::array<KWeighting, 2> kWeighting;
    // Unfiltered mean square per channel, the source of rmsDb.
    std::array<float, 2> meanSquare { 0.0f, 0.0f };
    double pLR = 0.0, pLL = 0.0, pRR = 0.0;
    double kSum = 0.0, powerSum = 0.0;
    float subPeak = 0.0f, subTruePeak = 0.0f;
    int subCount = 0;
    // Sub-blocks closed since the last reset. It selects the ring slot and tells how much of the
    // window is filled.
    uint64_t closed = 0;
    std::array<double, ringSize> kRing {}, powerRing {};
    std::array<float, ringSize> peakRing {}, truePeakRing {};
    std::array<TruePeakHistory, 2> truePeak;
    // Linear maximum over many blocks, whereas subTruePeak starts afresh with each sub-block.
    float runningTruePeak = 0.0f;
    // binEnergySum and binCount describe the 400 ms blocks by loudness; rangeCount further down
    // holds the short-term values taken once a second.
    std::array<double, numBins> binEnergySum {};
    std::array<uint64_t, numBins> binCount {};
    std::array<uint64_t, numBins> rangeCount {};
    int secondCounter = 0;
};
} // namespace

// Gives callers the MeterSuiteEffect type with its readouts and sets the parameters to their
// defaults, which the constructor shown here does not do.
std::unique_ptr<MeterSuiteEffect> createMeterSuite()
{
    auto suite = std::make_unique<MeterSuite>();
    suite->setParamsToDefaults();
    return suite;
}

int createMeterSuite (std::unique_ptr<InsertEffect>& out)
{
    auto suite = createMeterSuite();
    // Read before the move, which leaves suite empty.
    const int count = suite->numParams();
    out = std::move (suite);
    return count;
}
