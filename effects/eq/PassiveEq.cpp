// Passive EQ (type code 57): program equaliser with separate low boost and
// attenuation shelves, a high boost bell with bandwidth, a high attenuation
// shelf, a fixed gentle colouration and an output gain; "EQ In" cross-fades
// between the processed and the dry signal while the filters keep running.
//
// Coefficients are recomputed when the quantised settings change: the three
// selected frequencies and each knob in steps of 0.1 (truncated), compared as
// a whole tuple so that no two different settings can look alike.

#include "effects/eq/EqEffects.h"
#include "effects/eq/EqSectionBank.h"

#include "effects/core/Biquad.h"
#include "effects/core/DspHelpers.h"

#include <array>
#include <cmath>

namespace
{
constexpr int lowFreqIndex = 0, lowBoostIndex = 1, lowAttenIndex = 2, highFreqIndex = 3, highBoostIndex = 4, bandwidthIndex = 5,
              attenFreqIndex = 6, highAttenIndex = 7, outputIndex = 8, eqInIndex = 9;
constexpr int numPassiveParams = 10;

constexpr ParamInfo passiveParams[numPassiveParams] = {
    { "Low Freq", 0.0f, 3.0f, 2.0f, "", 0.0f, 0, "LOW", 1.0f, "20 Hz|30 Hz|60 Hz|100 Hz", -1, 0 },
    { "Low Boost", 0.0f, 10.0f, 0.0f, "", 0.0f, 1, "LOW", 0.0f, nullptr, -1, 0 },
    { "Low Atten", 0.0f, 10.0f, 0.0f, "", 0.0f, 1, "LOW", 0.0f, nullptr, -1, 0 },
    { "High Freq", 0.0f, 6.0f, 3.0f, "", 0.0f, 0, "HIGH BOOST", 1.0f, "3 kHz|4 kHz|5 kHz|8 kHz|10 kHz|12 kHz|16 kHz", -1, 0 },
    { "High Boost", 0.0f, 10.0f, 0.0f, "", 0.0f, 1, "HIGH BOOST", 0.0f, nullptr, -1, 0 },
    { "Bandwidth", 0.0f, 10.0f, 4.0f, "", 0.0f, 1, "HIGH BOOST", 0.0f, nullptr, -1, 0 },
    { "Atten Freq", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "HIGH ATTEN", 1.0f, "5 kHz|10 kHz|20 kHz", -1, 0 },
    { "High Atten", 0.0f, 10.0f, 0.0f, "", 0.0f, 1, "HIGH ATTEN", 0.0f, nullptr, -1, 0 },
    { "Output", -12.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "EQ In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "OUTPUT", 1.0f, "Out|In", -1, 0 },
};

constexpr double lowHz[4] = { 20.0, 30.0, 60.0, 100.0 };
constexpr double highBoostHz[7] = { 3000.0, 4000.0, 5000.0, 8000.0, 10000.0, 12000.0, 16000.0 };
constexpr double highAttenHz[3] = { 5000.0, 10000.0, 20000.0 };
constexpr double shelfSlope = 0.6;
constexpr float colouration = 0.012f;
constexpr float gainSmoothing = 0.002f, mixSmoothing = 0.01f;
constexpr int chunkSamples = 256;

template <size_t N>
double pick (const double (&table)[N], float value) noexcept
{
    return table[(size_t) std::clamp ((long) std::lround (value), 0L, (long) N - 1)];
}

/** A knob value in truncated steps of 0.1, as the coefficient cache compares it. */
int quantise (float knob) noexcept
{
    return (int) (10.0f * knob);
}

class PassiveEq final : public InsertEffect
{
public:
    int typeCode() const override { return 57; }
    juce::String name() const override { return "Passive EQ"; }
    int numParams() const override { return numPassiveParams; }
    const ParamInfo* paramInfo (int index) const override
    {
        return index >= 0 && index < numPassiveParams ? &passiveParams[index] : nullptr;
    }
    bool hasVisual() const override { return false; }

    void prepare (double newSampleRate, int) override
    {
        rateHz = newSampleRate;
        reset();
    }

    void reset() override
    {
        for (auto& channel : sections)
            for (auto& s : channel)
                s.reset();
        key.valid = false;
        smoothedGain = -1.0f;
        smoothedMix = -1.0f;
    }

    /** Audio thread. */
    void process (float* left, float* right, int n) override
    {
        updateCoefficients();

        const float outputDb = getParam (outputIndex);
        const float gout = dsp::dbToGainOrZero (outputDb);
        const float mixTarget = getParam (eqInIndex) > 0.5f ? 1.0f : 0.0f;
        if (smoothedGain < 0.0f)
        {
            smoothedGain = gout;
            smoothedMix = mixTarget;
        }

        // The filters run section by section over chunks (each section's output
        // rounded to float before the next, as a per-sample cascade would); the
        // colouration and the smoothed cross-fade then run per sample frame.
        for (int start = 0; start < n; start += chunkSamples)
        {
            const int len = std::min (chunkSamples, n - start);
            float* dry[2] = { left + start, right + start };
            std::array<std::array<float, chunkSamples>, 2> wet;
            for (size_t ch = 0; ch < 2; ++ch)
            {
                std::copy_n (dry[ch], len, wet[ch].data());
                for (auto& s : sections[ch])
                    s.process (wet[ch].data(), len);
            }
            for (int i = 0; i < len; ++i)
            {
                smoothedGain += (gout - smoothedGain) * gainSmoothing;
                smoothedMix += (mixTarget - smoothedMix) * mixSmoothing;
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    const float x = dry[ch][i];
                    const float e = wet[ch][(size_t) i];
                    const float w = e + colouration * e * std::abs (e);
                    dry[ch][i] = (smoothedMix * (w - x) + x) * smoothedGain;
                }
            }
        }
    }

private:
    /** The quantised settings the coefficients were computed from. */
    struct SettingsKey
    {
        bool valid = false;
        int lowHz = 0, attenHz = 0, highHz = 0;
        int lowBoost = 0, lowAtten = 0, highBoost = 0, bandwidth = 0, highAtten = 0;

        bool operator== (const SettingsKey&) const = default;
    };

    void updateCoefficients() noexcept
    {
        const double fl = pick (lowHz, getParam (lowFreqIndex));
        const double fh = pick (highBoostHz, getParam (highFreqIndex));
        const double fa = pick (highAttenHz, getParam (attenFreqIndex));
        const float lowBoost = getParam (lowBoostIndex), lowAtten = getParam (lowAttenIndex);
        const float highBoost = getParam (highBoostIndex), bandwidth = getParam (bandwidthIndex);
        const float highAtten = getParam (highAttenIndex);

        const SettingsKey now { true,
                                (int) fl,
                                (int) fa,
                                (int) fh,
                                quantise (lowBoost),
                                quantise (lowAtten),
                                quantise (highBoost),
                                quantise (bandwidth),
                                quantise (highAtten) };
        if (now == key)
            return;
        key = now;

        const auto identity = dsp::BiquadCoefficients::identity();
        if (lowBoost > 0.0f)
        {
            const double db = 1.35 * lowBoost;
            setSection (0, dsp::rbj::lowShelf (fl, rateHz, dsp::rbj::shelfSlopeToQ (db, shelfSlope), db));
        }
        else
            setSection (0, identity);

        if (lowAtten > 0.0f)
        {
            const double db = -1.75 * lowAtten;
            setSection (1, dsp::rbj::lowShelf (2.2 * fl, rateHz, dsp::rbj::shelfSlopeToQ (db, shelfSlope), db));
        }
        else
            setSection (1, identity);

        // The 16 kHz boost is kept below 0.45 x rate by the design (low device rates).
        if (highBoost > 0.0f)
            setSection (2, dsp::rbj::peaking (fh, rateHz, 0.35 + 1.45 * bandwidth / 10.0, 1.6 * highBoost));
        else
            setSection (2, identity);

        if (highAtten > 0.0f)
        {
            const double db = -1.6 * highAtten;
            setSection (3, dsp::rbj::highShelf (0.5 * fa, rateHz, dsp::rbj::shelfSlopeToQ (db, shelfSlope), db));
        }
        else
            setSection (3, identity);
    }

    void setSection (size_t index, const dsp::BiquadCoefficients& k) noexcept
    {
        for (auto& channel : sections)
            channel[index].setCoefficients (k);
    }

    double rateHz = 48000.0;
    // Per channel, in order: low boost, low attenuation, high boost, high attenuation.
    std::array<std::array<EqBank::ChainSection, 4>, 2> sections;
    SettingsKey key;
    float smoothedGain = -1.0f, smoothedMix = -1.0f;
};
} // namespace

int createPassiveEq (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<PassiveEq> (out);
}
