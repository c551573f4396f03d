// 32-band graphic EQ (type code 33): fixed bells on one-third-octave centres
// (20 Hz .. 16 kHz, plus 18 and 20 kHz) with a common Q, one set of gains for
// both channels or a second set for the right ("Dual Mono"). Coefficients are
// cached per band and channel and recomputed only for a changed gain, after a
// change of Q, or after prepare/reset. Bands within 0.01 dB of 0 are skipped.

#include "effects/eq/EqEffects.h"
#include "effects/eq/EqSectionBank.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int numBands = 32;
// Rows 0..31 hold the left gains (or the shared ones), 36..67 the right gains, and 32..35 and 68
// the settings. The right block must end before rtaIndex: 36 + 32 = 68.
constexpr int rangeIndex = 32, qIndex = 33, outGainIndex = 34, modeIndex = 35, firstRightIndex = 36, rtaIndex = 68;
constexpr int numEq32Params = 69;
constexpr float engageDb = 0.01f;
constexpr float uncachedGain = 1.0e9f; // no parameter can hold it: forces a recomputation

constexpr double eq32BandFrequency[numBands] = { 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200,
                                                 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500,
                                                 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 18000, 20000 };

constexpr const char* bandLabels[numBands] = { "20 Hz", "25 Hz", "31.5 Hz", "40 Hz", "50 Hz", "63 Hz", "80 Hz",
                                               "100 Hz", "125 Hz", "160 Hz", "200 Hz", "250 Hz", "315 Hz", "400 Hz",
                                               "500 Hz", "630 Hz", "800 Hz", "1 kHz", "1.25 kHz", "1.6 kHz", "2 kHz",
                                               "2.5 kHz", "3.15 kHz", "4 kHz", "5 kHz", "6.3 kHz", "8 kHz", "10 kHz",
                                               "12.5 kHz", "16 kHz", "18 kHz", "20 kHz" };

/** The parameter table, built on first use and kept for the program's life. */
struct Eq32Table
{
    // The right-channel rows point into these buffers, so the buffers must live as long as the
    // rows, and a copied table would still point into the original. The longest text, "R 3.15
    // kHz", takes 11 of the 16 bytes with its terminator.
    std::array<std::array<char, 16>, numBands> rightNames {};
    std::array<ParamInfo, numEq32Params> rows;

    Eq32Table()
    {
        // Band j fills two rows with the same range and default: j = 17 (1 kHz) gives rows 17 and
        // 53.
        for (int j = 0; j < numBands; ++j)
        {
            std::snprintf (rightNames[(size_t) j].data(), 16, "R %s", bandLabels[j]);
            rows[(size_t) j] = { bandLabels[j], -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 };
            rows[(size_t) (firstRightIndex + j)] = { rightNames[(size_t) j].data(), -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 };
        }
        rows[rangeIndex] = { "Range", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "EQ 32", 1.0f, "+-6 dB|+-12 dB|+-18 dB", -1, 0 };
        rows[qIndex] = { "Q", 0.5f, 10.0f, 4.3f, "", 0.0f, 2, "EQ 32", 0.0f, nullptr, -1, 0 };
        rows[outGainIndex] = { "Out Gain", -12.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "EQ 32", 0.0f, nullptr, -1, 0 };
        rows[modeIndex] = { "Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "EQ 32", 1.0f, "Single Stereo|Dual Mono", -1, 0 };
        rows[rtaIndex] = { "RTA", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "EQ 32", 1.0f, nullptr, -1, 0 };
    }
};

const Eq32Table& eq32Table()
{
    static const Eq32Table table;
    return table;
}

class Eq32Effect final : public InsertEffect
{
public:
    int typeCode() const override { return 33; }
    juce::String name() const override { return "EQ 32"; }
    int numParams() const override { return numEq32Params; }
    const ParamInfo* paramInfo (int index) const override
    {
        return index >= 0 && index < numEq32Params ? &eq32Table().rows[(size_t) index] : nullptr;
    }

    void prepare (double newSampleRate, int) override
    {
        rateHz = newSampleRate;
        sampleRate.exchange (newSampleRate);
        EqBank::prepareAnalyser (*this);
        // -1 lies outside the Q range of 0.5..10, so the next process call sees a changed Q and
        // redesigns the engaged bands at the new sample rate.
        cachedQ = -1.0f;
        reset();
    }

    void reset() override
    {
        for (auto& s : sections)
        {
            s.z1 = s.z2 = 0.0;
            s.cachedGainDb = uncachedGain;
        }
    }

    /** Audio thread. */
    void process (float* left, float* right, int n) override
    {
        const float q = getParam (qIndex);
        // All 64 sections are designed with the one Q, so a change makes every cached design
        // stale; runBand then redesigns just the bands that are engaged.
        if (! (q == cachedQ))
        {
            cachedQ = q;
            for (auto& s : sections)
                s.cachedGainDb = uncachedGain;
        }

        const bool dualMono = getParam (modeIndex) > 0.5f;
        for (int j = 0; j < numBands; ++j)
            runBand (sections[(size_t) j], j, getParam (j), left, n);
        // The right channel has its own sections, 32..63, even when it reads the left gains. A
        // mode switch therefore needs no special handling: runBand sees a gain that differs from
        // the cached one and redesigns that section.
        for (int j = 0; j < numBands; ++j)
            runBand (sections[(size_t) (numBands + j)], j, getParam (dualMono ? firstRightIndex + j : j), right, n);

        // This test comes after the band loops, so an empty block still refreshes the coefficients
        // and clears the flat bands.
        if (n <= 0)
            return;
        // A setting of 0 dB gives exactly 1 and leaves the samples untouched; 6 dB gives about
        // 1.995.
        const float g = std::pow (10.0f, getParam (outGainIndex) / 20.0f);
        if (g != 1.0f)
            for (int i = 0; i < n; ++i)
            {
                left[i] *= g;
                right[i] *= g;
            }
        EqBank::feedAnalyser (*this, left, right, n);
    }

private:
    struct Section
    {
        dsp::BiquadCoefficients k;
        double z1 = 0.0, z2 = 0.0;
        // The gain that k was designed for, together with cachedQ and rateHz; uncachedGain marks k
        // as stale.
        float cachedGainDb = 0.0f;
    };

    void runBand (Section& s, int band, float gainDb, float* x, int n) noexcept
    {
        // A gain of 0.005 dB is skipped, while 0.01 dB runs. Clearing the state here keeps old
        // samples from ringing into the signal when the band is engaged again, and dropping the
        // cached gain forces a new design then.
        if (std::abs (gainDb) < engageDb)
        {
            s.z1 = s.z2 = 0.0;
            s.cachedGainDb = uncachedGain;
            return;
        }
        // Only the coefficients are replaced. z1 and z2 carry on, so the filter runs through a
        // gain change without restarting from silence.
        if (gainDb != s.cachedGainDb)
        {
            s.k = dsp::rbj::peaking (eq32BandFrequency[band], rateHz, cachedQ, gainDb);
            s.cachedGainDb = gainDb;
        }
        if (n > 0)
            EqBank::runSection (s.k, s.z1, s.z2, x, n);
    }

    double rateHz = 48000.0;
    float cachedQ = -1.0f;
    std::array<Section, 2 * numBands> sections;
};
} // namespace

bool isEq32Effect (const InsertEffect& effect)
{
    // The class is local to this source file, so callers need this function to recognise it; the
    // type code is not consulted.
    return dynamic_cast<const Eq32Effect*> (&effect) != nullptr;
}

int createEq32Effect (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Eq32Effect> (out);
}
