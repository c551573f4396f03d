// Dynamic EQ (type code 35): the parametric EQ's section bank with a dynamics
// stage per band. A dynamic band follows the level of its own region (from the
// input before the EQ, or from the key) through a detector filter and an
// attack/release envelope, and its gain moves by the compressor or expander
// curve above its threshold. Gains update every 32 samples, when the bank is
// rebuilt; with no dynamic band the block is one sub-block and the effect is
// the parametric EQ exactly.

#include "effects/eq/EqEffects.h"
#include "effects/eq/EqSectionBank.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int firstDynamicsIndex = EqBank::numParams; // 38
constexpr int paramsPerBand = 6;
constexpr int keySourceIndex = 74;
constexpr int numDynParams = 75;
constexpr int subBlockSamples = 32;

enum class DynamicsMode
{
    off = 0,
    compress = 1,
    expand = 2
};

// Offsets within a band's six dynamics rows.
constexpr int modeOffset = 0, thresholdOffset = 1, ratioOffset = 2, attackOffset = 3, releaseOffset = 4, rangeOffset = 5;

constexpr int dynamicsIndex (int band, int offset) noexcept
{
    return firstDynamicsIndex + paramsPerBand * band + offset;
}

/** Rows 38..74, built on first use (names are composed per band) and kept for the program's life. */
struct DynamicsTable
{
    std::array<std::array<char, 16>, EqBank::numBands * paramsPerBand> names {};
    std::array<ParamInfo, EqBank::numBands * paramsPerBand + 1> rows;

    DynamicsTable()
    {
        static constexpr const char* sections[EqBank::numBands] = { "BAND 1", "BAND 2", "BAND 3", "BAND 4", "BAND 5", "BAND 6" };
        static constexpr const char* suffixes[paramsPerBand] = { " Dynamics", " Threshold", " Ratio", " Attack", " Release", " Range" };

        for (int band = 0; band < EqBank::numBands; ++band)
        {
            for (int offset = 0; offset < paramsPerBand; ++offset)
                std::snprintf (names[(size_t) (band * paramsPerBand + offset)].data(), 16, "B%d%s", band + 1, suffixes[offset]);

            const auto* section = sections[band];
            auto nameOf = [&] (int offset)
            { return names[(size_t) (band * paramsPerBand + offset)].data(); };
            auto* row = &rows[(size_t) (band * paramsPerBand)];
            row[modeOffset] = { nameOf (modeOffset), 0.0f, 2.0f, 0.0f, "", 0.0f, 0, section, 1.0f, "Off|Compress|Expand", -1, 0 };
            row[thresholdOffset] = { nameOf (thresholdOffset), -60.0f, 0.0f, -24.0f, "dB", 0.0f, 1, section, 0.0f, nullptr, -1, 0 };
            row[ratioOffset] = { nameOf (ratioOffset), 1.0f, 20.0f, 3.0f, ":1", 3.0f, 1, section, 0.0f, nullptr, -1, 0 };
            row[attackOffset] = { nameOf (attackOffset), 0.1f, 200.0f, 12.0f, "ms", 10.0f, 1, section, 0.1f, nullptr, -1, 0 };
            row[releaseOffset] = { nameOf (releaseOffset), 10.0f, 2000.0f, 150.0f, "ms", 150.0f, 1, section, 0.1f, nullptr, -1, 0 };
            row[rangeOffset] = { nameOf (rangeOffset), 0.0f, 24.0f, 12.0f, "dB", 0.0f, 1, section, 0.0f, nullptr, -1, 0 };
        }
        rows.back() = { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 };
    }
};

const DynamicsTable& dynamicsTable()
{
    static const DynamicsTable table;
    return table;
}

class DynEqEffect final : public InsertEffect,
                          public DynEq::Info
{
public:
    int typeCode() const override { return 35; }
    juce::String name() const override { return "Dynamic EQ"; }
    int numParams() const override { return numDynParams; }

    /** Rows 0..37 are the parametric EQ's (a negative index gives row 0), 38..74
        the dynamics table; anything beyond gives null. */
    const ParamInfo* paramInfo (int index) const override
    {
        if (index < firstDynamicsIndex)
            return EqBank::paramInfo (std::max (index, 0));
        if (index < numDynParams)
            return &dynamicsTable().rows[(size_t) (index - firstDynamicsIndex)];
        return nullptr;
    }

    int keyParamIndex() const override { return keySourceIndex; }

    void prepare (double newSampleRate, int) override
    {
        rateHz = newSampleRate;
        sampleRate.exchange (newSampleRate);
        EqBank::prepareAnalyser (*this);
        reset();
    }

    void reset() override
    {
        bank.reset();
        for (auto& b : bands)
        {
            b.z1 = b.z2 = 0.0;
            b.envelope = 0.0f;
            b.smoothedDb = 0.0f;
            b.published.store (0.0f, std::memory_order_relaxed);
        }
    }

    /** Audio thread. */
    void process (float* left, float* right, int n) override { processWithKey (left, right, nullptr, nullptr, n); }

    /** Audio thread. A null keyR with a keyL means a mono key. */
    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int n) override
    {
        if (keyL == nullptr)
            keyL = keyR;
        if (keyR == nullptr)
            keyR = keyL;

        const bool anyDynamic = setUpBands();
        if (n <= 0)
            return;

        const int subBlock = anyDynamic ? subBlockSamples : n;
        for (int start = 0; start < n; start += subBlock)
        {
            const int len = std::min (subBlock, n - start);
            if (anyDynamic)
                runDetectors (left + start, right + start, keyL != nullptr ? keyL + start : nullptr, keyR != nullptr ? keyR + start : nullptr, len);
            bank.build (*this, rateHz, &overrides);
            bank.process (left + start, right + start, len);
        }

        EqBank::applyOutputGain (*this, left, right, n);
        EqBank::feedAnalyser (*this, left, right, n);
    }

    float dynamicGainDb (int band) const override
    {
        return (unsigned) band < (unsigned) EqBank::numBands ? bands[(size_t) band].published.load (std::memory_order_relaxed) : 0.0f;
    }

private:
    struct Band
    {
        dsp::BiquadCoefficients detector;
        double z1 = 0.0, z2 = 0.0;
        float envelope = 0.0f;
        float smoothedDb = 0.0f;
        std::atomic<float> published { 0.0f };

        // Settings for the current block.
        float direction = -1.0f, thresholdDb = 0.0f, ratio = 1.0f, rangeDb = 0.0f;
        float attackCoeff = 0.0f, releaseCoeff = 0.0f;
    };

    /** Reads the dynamics settings once per call and designs the detector
        filters. Returns true when at least one band is dynamic. */
    bool setUpBands() noexcept
    {
        bool any = false;
        const auto fs = (float) rateHz;
        for (int m = 0; m < EqBank::numBands; ++m)
        {
            auto& b = bands[(size_t) m];
            const long mode = std::lround (getParam (dynamicsIndex (m, modeOffset)));
            const bool dynamic = mode > 0 && getParam (EqBank::bandOnIndex (m)) > 0.5f;
            overrides.dynamic[(size_t) m] = dynamic;
            if (! dynamic)
            {
                b.smoothedDb = 0.0f;
                b.published.store (0.0f, std::memory_order_relaxed);
                continue;
            }
            any = true;

            b.direction = mode == (long) DynamicsMode::expand ? 1.0f : -1.0f;
            b.thresholdDb = getParam (dynamicsIndex (m, thresholdOffset));
            b.ratio = std::max (getParam (dynamicsIndex (m, ratioOffset)), 1.0f);
            b.rangeDb = getParam (dynamicsIndex (m, rangeOffset));
            b.attackCoeff = std::exp (-1.0f / (std::max (getParam (dynamicsIndex (m, attackOffset)), 0.05f) * 0.001f * fs));
            b.releaseCoeff = std::exp (-1.0f / (std::max (getParam (dynamicsIndex (m, releaseOffset)), 1.0f) * 0.001f * fs));

            const double f = getParam (EqBank::bandFreqIndex (m));
            switch (std::lround (getParam (EqBank::bandShapeIndex (m))))
            {
                case (long) EqBank::BandShape::highShelf:
                    b.detector = dsp::rbj::highPass (f, rateHz, 0.7071);
                    break;
                case (long) EqBank::BandShape::lowShelf:
                    b.detector = dsp::rbj::lowPass (f, rateHz, 0.7071);
                    break;
                default:
                    b.detector = dsp::rbj::bandPass (f, rateHz, std::max ((double) getParam (EqBank::bandQIndex (m)), 0.7));
                    break;
            }
        }
        return any;
    }

    /** Follows each dynamic band's level over one sub-block (input before the
        EQ, or the key) and sets its working gain for the sub-block. */
    void runDetectors (const float* left, const float* right, const float* keyL, const float* keyR, int len) noexcept
    {
        std::array<float, subBlockSamples> detectorIn;
        for (int i = 0; i < len; ++i)
            detectorIn[(size_t) i] = keyL != nullptr ? (keyL[i] + keyR[i]) * 0.5f : (left[i] + right[i]) * 0.5f;

        for (int m = 0; m < EqBank::numBands; ++m)
        {
            if (! overrides.dynamic[(size_t) m])
                continue;
            auto& b = bands[(size_t) m];
            const auto& k = b.detector;
            double z1 = b.z1, z2 = b.z2;
            float env = b.envelope;
            for (int i = 0; i < len; ++i)
            {
                const double x = detectorIn[(size_t) i];
                const double y = k.b0 * x + z1;
                z1 = k.b1 * x - k.a1 * y + z2;
                z2 = k.b2 * x - k.a2 * y;
                const float v = std::abs ((float) y);
                const float coeff = v > env ? b.attackCoeff : b.releaseCoeff;
                env = (env - v) * coeff + v;
            }
            b.z1 = z1;
            b.z2 = z2;
            b.envelope = env;

            const float overDb = 20.0f * std::log10 (env + 1.0e-9f) - b.thresholdDb;
            const float reductionDb = overDb > 0.0f ? std::min (overDb * (1.0f - 1.0f / b.ratio), b.rangeDb) : 0.0f;
            b.smoothedDb += (reductionDb * b.direction - b.smoothedDb) * 0.35f;
            b.published.store (b.smoothedDb, std::memory_order_relaxed);

            float working = std::clamp (getParam (EqBank::bandGainIndex (m)) + b.smoothedDb, -30.0f, 30.0f);
            if (std::abs (working) < 0.01f)
                working = working < 0.0f ? -0.01f : 0.01f;
            overrides.gainDb[(size_t) m] = working;
        }
    }

    double rateHz = 48000.0;
    EqBank::SectionBank bank;
    EqBank::BandOverrides overrides;
    std::array<Band, EqBank::numBands> bands;
};
} // namespace

int createDynEqEffect (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<DynEqEffect> (out);
}
