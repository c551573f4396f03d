// Loudness Target (type code 52): an automatic gain rider. It measures the
// input's loudness with K-weighting (100 ms blocks, 400 ms momentary and 3 s
// short-term windows), moves its gain slowly toward the target within a
// limited range while the programme is above a loudness gate, and catches
// peaks with a simple sample-peak limiter below the ceiling.

#include "effects/core/DspHelpers.h"
#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace
{
using namespace dynamics;

enum Param
{
    pTarget,
    pRange,
    pCeiling,
    pSpeed,
    pGate,
    numLoudnessParams
};

// clang-format off
const std::array<ParamInfo, numLoudnessParams> loudnessParams { {
    { "Target", -30.0f, -6.0f, -16.0f, "LUFS", 0.0f, 1, "TARGET", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 24.0f, 12.0f, "dB", 0.0f, 1, "TARGET", 0.0f, nullptr, -1, 0 },
    { "Ceiling", -12.0f, 0.0f, -1.0f, "dBTP", 0.0f, 1, "TARGET", 0.0f, nullptr, -1, 0 },
    { "Speed", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "FOLLOW", 1.0f, "Slow|Medium|Fast", -1, 0 },
    { "Gate", -70.0f, -30.0f, -50.0f, "LUFS", 0.0f, 0, "FOLLOW", 0.0f, nullptr, -1, 0 },
} };
// clang-format on

constexpr std::array<double, 3> speedSeconds { 4.0, 1.5, 0.5 }; // Slow, Medium, Fast
constexpr int maxBlocks = 30; // 3 s of 100 ms blocks
constexpr int momentaryBlocks = 4; // 400 ms
constexpr float silentLufs = -70.0f;

// The K-weighted signal only feeds the meters; the audio itself is just multiplied by the rider
// gain and the limiter gain. Meter values change only when a block ends, so the rider's aim moves
// in steps, which its one-pole follower smooths sample by sample.
class LoudnessTarget final : public InsertEffect
{
public:
    int typeCode() const override { return 52; }
    juce::String name() const override { return "Loudness Target"; }
    int numParams() const override { return numLoudnessParams; }
    const ParamInfo* paramInfo (int index) const override { return &loudnessParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        // Must come before reset, which copies these coefficients into the filters.
        coefficients = dsp::kWeighting (rate);
        // The cast drops the fraction: 48000 Hz gives 4800 samples, 11025 Hz gives 1102.
        blockLength = std::max (1, (int) (0.1 * rate));
        reset();
    }

    void reset() override
    {
        for (auto* ch : { &filtersL, &filtersR })
            for (size_t s = 0; s < 2; ++s)
            {
                (*ch)[s].setCoefficients (coefficients[s]);
                (*ch)[s].reset();
            }
        blockSum = 0.0;
        blockCount = 0;
        blockPowers.fill (0.0);
        writeIndex = 0;
        fillCount = 0;
        shortTermLufs = momentaryLufs = silentLufs;
        gainDb = 0.0f;
        limiterGain = 1.0f;
        readouts[0].store (silentLufs);
        readouts[1].store (0.0f);
        readouts[2].store (silentLufs);
        readouts[3].store (0.0f);
    }

    void process (float* left, float* right, int numSamples) override
    {
        const float target = readParam (*this, pTarget);
        const float range = readParam (*this, pRange);
        const float ceilingDb = readParam (*this, pCeiling);
        const float ceiling = ceilingDb < -100.0f ? 0.0f : std::pow (10.0f, ceilingDb / 20.0f);
        // The clamp keeps the index inside speedSeconds.
        const int speed = std::clamp ((int) std::lround (readParam (*this, pSpeed)), 0, 2);
        const float gate = readParam (*this, pGate);
        // Share of the remaining distance covered per sample. Medium at 48 kHz is about 1 / 72000,
        // so a step is 63% done after 1.5 s.
        const float follow = 1.0f - (float) coefficientForSeconds (speedSeconds[(size_t) speed], rate);
        const float limiterRelease = 1.0f - (float) coefficientForSeconds (0.08, rate);
        float lowestLimiter = 1.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            const float xL = left[i], xR = right[i];
            // Measured before any gain is applied, so the rider never reacts to its own changes.
            const double yL = filtersL[1].processSample (filtersL[0].processSample (xL));
            const double yR = filtersR[1].processSample (filtersR[0].processSample (xR));
            // Channel powers are added, not averaged: the same signal on both sides reads 3 dB
            // above one side alone.
            blockSum += yL * yL + yR * yR;
            // The count carries over between calls, so a block can end anywhere in the host's
            // buffer.
            if (++blockCount >= blockLength)
                finishBlock();

            const float measured = speed == 0 ? shortTermLufs : (speed == 1 ? 0.5f * (shortTermLufs + momentaryLufs) : momentaryLufs);
            // While the gate is closed the gain holds its last value instead of drifting to 0 dB,
            // so pauses are not pulled up. The comparison is strict, so the silent reading of -70
            // cannot open even the lowest gate. Nothing moves until four blocks are in after a
            // reset.
            if (momentaryLufs > gate && fillCount >= momentaryBlocks)
            {
                // With target -16 and range 12, a reading of -24 asks for +8 dB, while -40 would
                // ask for +24 and gets +12.
                const float desired = std::clamp (target - measured, -range, range);
                gainDb += (desired - gainDb) * follow;
            }
            const float g = gainDb < -100.0f ? 0.0f : std::pow (10.0f, gainDb / 20.0f);

            // The recovery step comes before the ceiling test, so that the gain
            // applied to this sample never lets it past the ceiling.
            const float p = std::max (std::abs (g * xL), std::abs (g * xR));
            // Moves back toward 1 with an 80 ms time constant, and never above it.
            const float recovered = limiterGain + (1.0f - limiterGain) * limiterRelease;
            // Attack is immediate: at a ceiling of 0.891 a peak of 1.2 sets the gain to about
            // 0.743 for that same sample. The test can only pass with p above zero, so the
            // division never sees zero. One gain serves both channels, which keeps the stereo
            // image in place.
            limiterGain = recovered * p > ceiling ? ceiling / p : recovered;

            left[i] = xL * g * limiterGain;
            right[i] = xR * g * limiterGain;
            lowestLimiter = std::min (lowestLimiter, limiterGain);
        }

        // A non-finite input (contained by the insert run) must not latch the rider.
        if (! std::isfinite (gainDb) || ! std::isfinite (limiterGain) || ! std::isfinite (blockSum))
            reset();

        readouts[0].store (shortTermLufs, std::memory_order_relaxed);
        readouts[1].store (gainDb, std::memory_order_relaxed);
        readouts[2].store (momentaryLufs, std::memory_order_relaxed);
        // Reports the deepest limiting of this call, not the last value; the smaller floor lets it
        // read down to -100 dB.
        readouts[3].store (gainToDb (lowestLimiter, 1.0e-5f), std::memory_order_relaxed);
    }

private:
    void finishBlock() noexcept
    {
        blockPowers[(size_t) writeIndex] = blockSum / (double) blockCount;
        // Advance before measuring: loudnessOfNewest counts back from writeIndex, so the block
        // just stored must sit at writeIndex - 1.
        writeIndex = (writeIndex + 1) % maxBlocks;
        fillCount = std::min (fillCount + 1, maxBlocks);
        // Until 30 blocks are in, the short-term window covers just those present, so after the
        // first block both readings are equal.
        shortTermLufs = loudnessOfNewest (fillCount);
        momentaryLufs = loudnessOfNewest (std::min (fillCount, momentaryBlocks));
        blockSum = 0.0;
        blockCount = 0;
    }

    /** Loudness of the newest count block powers, -70 for (near) silence. */
    float loudnessOfNewest (int count) const noexcept
    {
        // Summed afresh from the stored powers each time, so no rounding error builds up as in a
        // running total. The count must be at least 1, which finishBlock ensures by raising
        // fillCount first.
        double total = 0.0;
        // Adding maxBlocks keeps the index from going negative: with writeIndex 1 and count 4 the
        // slots read are 0, 29, 28 and 27.
        for (int k = 1; k <= count; ++k)
            total += blockPowers[(size_t) ((writeIndex - k + maxBlocks) % maxBlocks)];
        const double mean = total / (double) count;
        // The test keeps log10 away from zero; a mean power of 0.01 reads -20.691.
        return mean <= 1.0e-12 ? silentLufs : (float) (10.0 * std::log10 (mean) - 0.691);
    }

    double rate = 48000.0;
    std::array<dsp::BiquadCoefficients, 2> coefficients = dsp::kWeighting (48000.0);
    std::array<dsp::Biquad, 2> filtersL, filtersR;
    int blockLength = 4800;
    double blockSum = 0.0;
    int blockCount = 0;
    std::array<double, maxBlocks> blockPowers {};
    int writeIndex = 0; // 0 .. maxBlocks - 1; the index arithmetic above never goes negative
    int fillCount = 0;
    float shortTermLufs = silentLufs, momentaryLufs = silentLufs;
    float gainDb = 0.0f;
    float limiterGain = 1.0f;
};
} // namespace

int createLoudnessTarget (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<LoudnessTarget> (out);
}
