// Multiband Compressor (type code 28): three crossovers split each channel
// into Low, Low-Mid, Mid and High with fourth-order Linkwitz-Riley pairs (a
// plain tree, no all-pass compensation of the lower bands); each band has its
// own instantaneous-peak compressor with a 6 dB soft knee, make-up gain and
// solo. Left and right are detected independently.

#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"

#include <algorithm>
#include <array>

namespace
{
using namespace dynamics;

constexpr int numBands = 4;
constexpr int paramsPerBand = 6; // Thresh, Ratio, Attack, Release, Gain, Solo
constexpr int firstBandParam = 3;
constexpr int pMix = 27;
constexpr int pOutput = 28;
constexpr int numMultibandParams = 29;

// clang-format off
const std::array<ParamInfo, numMultibandParams> multibandParams { {
    { "Low / Low-Mid", 40.0f, 500.0f, 120.0f, "Hz", 120.0f, 0, "CROSSOVER", 0.0f, nullptr, -1, 0 },
    { "Low-Mid / Mid", 120.0f, 2000.0f, 500.0f, "Hz", 500.0f, 0, "CROSSOVER", 0.0f, nullptr, -1, 0 },
    { "Mid / High", 500.0f, 10000.0f, 3000.0f, "Hz", 3000.0f, 0, "CROSSOVER", 0.0f, nullptr, -1, 0 },
    { "Low Thresh", -48.0f, 0.0f, -24.0f, "dB", -24.0f, 1, "LOW", 0.0f, nullptr, -1, 0 },
    { "Low Ratio", 1.0f, 10.0f, 2.5f, ":1", 2.5f, 1, "LOW", 0.0f, nullptr, -1, 0 },
    { "Low Attack", 0.5f, 100.0f, 15.0f, "ms", 15.0f, 1, "LOW", 0.1f, nullptr, -1, 0 },
    { "Low Release", 10.0f, 1000.0f, 180.0f, "ms", 180.0f, 1, "LOW", 0.1f, nullptr, -1, 0 },
    { "Low Gain", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "LOW", 0.0f, nullptr, -1, 0 },
    { "Low Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOW", 1.0f, "Off|On", -1, 0 },
    { "LowMid Thresh", -48.0f, 0.0f, -22.0f, "dB", -22.0f, 1, "LOW-MID", 0.0f, nullptr, -1, 0 },
    { "LowMid Ratio", 1.0f, 10.0f, 2.3f, ":1", 2.3f, 1, "LOW-MID", 0.0f, nullptr, -1, 0 },
    { "LowMid Attack", 0.4f, 100.0f, 10.0f, "ms", 10.0f, 1, "LOW-MID", 0.1f, nullptr, -1, 0 },
    { "LowMid Release", 10.0f, 1000.0f, 150.0f, "ms", 150.0f, 1, "LOW-MID", 0.1f, nullptr, -1, 0 },
    { "LowMid Gain", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "LOW-MID", 0.0f, nullptr, -1, 0 },
    { "LowMid Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOW-MID", 1.0f, "Off|On", -1, 0 },
    { "Mid Thresh", -48.0f, 0.0f, -20.0f, "dB", -20.0f, 1, "MID", 0.0f, nullptr, -1, 0 },
    { "Mid Ratio", 1.0f, 10.0f, 2.0f, ":1", 2.0f, 1, "MID", 0.0f, nullptr, -1, 0 },
    { "Mid Attack", 0.3f, 100.0f, 6.0f, "ms", 6.0f, 1, "MID", 0.1f, nullptr, -1, 0 },
    { "Mid Release", 10.0f, 1000.0f, 110.0f, "ms", 110.0f, 1, "MID", 0.1f, nullptr, -1, 0 },
    { "Mid Gain", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "MID", 0.0f, nullptr, -1, 0 },
    { "Mid Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "MID", 1.0f, "Off|On", -1, 0 },
    { "High Thresh", -48.0f, 0.0f, -18.0f, "dB", -18.0f, 1, "HIGH", 0.0f, nullptr, -1, 0 },
    { "High Ratio", 1.0f, 10.0f, 1.8f, ":1", 1.8f, 1, "HIGH", 0.0f, nullptr, -1, 0 },
    { "High Attack", 0.1f, 100.0f, 3.0f, "ms", 3.0f, 1, "HIGH", 0.1f, nullptr, -1, 0 },
    { "High Release", 10.0f, 1000.0f, 80.0f, "ms", 80.0f, 1, "HIGH", 0.1f, nullptr, -1, 0 },
    { "High Gain", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "HIGH", 0.0f, nullptr, -1, 0 },
    { "High Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "HIGH", 1.0f, "Off|On", -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Output", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
} };
// clang-format on

/** One crossover biquad: coefficients follow its own cached frequency. */
struct CrossoverFilter
{
    dsp::Biquad biquad;
    float designedHz = -1.0f;

    void design (float hz, bool lowPass, double rate) noexcept
    {
        if (hz == designedHz)
            return;
        biquad.setCoefficients (lowPass ? dsp::rbj::lowPass (hz, rate) : dsp::rbj::highPass (hz, rate));
        designedHz = hz;
    }

    void reset() noexcept
    {
        biquad.reset();
        biquad.setCoefficients (dsp::BiquadCoefficients::identity());
        designedHz = -1.0f;
    }
};

/** The twelve biquads of one channel: per crossover two low-passes then two high-passes. */
struct ChannelSplit
{
    std::array<CrossoverFilter, 12> filters;

    static float run (CrossoverFilter& a, CrossoverFilter& b, float x) noexcept
    {
        return (float) b.biquad.processSample ((float) a.biquad.processSample (x));
    }

    void split (float x, std::array<float, numBands>& bands) noexcept
    {
        bands[0] = run (filters[0], filters[1], x);
        const float rest1 = run (filters[2], filters[3], x);
        bands[1] = run (filters[4], filters[5], rest1);
        const float rest2 = run (filters[6], filters[7], rest1);
        bands[2] = run (filters[8], filters[9], rest2);
        bands[3] = run (filters[10], filters[11], rest2);
    }
};

struct BandSettings
{
    float threshold, slope, attack, release, gain;
    bool solo;
};

class MultibandComp final : public InsertEffect
{
public:
    int typeCode() const override { return 28; }
    juce::String name() const override { return "Multiband Compressor"; }
    int numParams() const override { return numMultibandParams; }
    const ParamInfo* paramInfo (int index) const override { return &multibandParams[(size_t) index]; }
    float reductionRange() const override { return 24.0f; }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        reset();
    }

    void reset() override
    {
        for (auto* ch : { &splitL, &splitR })
            for (auto& f : ch->filters)
                f.reset();
        appliedCrossovers = { -1.0f, -1.0f, -1.0f };
        reductionL.fill (0.0f);
        reductionR.fill (0.0f);
    }

    /** The crossover triple actually used: each at least 20 Hz above the one below. */
    static std::array<float, 3> orderedCrossovers (float f1, float f2, float f3) noexcept
    {
        if (! (f2 > f1 + 20.0f))
            f2 = f1 + 20.0f;
        if (! (f3 > f2 + 20.0f))
            f3 = f2 + 20.0f;
        return { f1, f2, f3 };
    }

    void process (float* left, float* right, int numSamples) override
    {
        const auto crossovers = orderedCrossovers (readParam (*this, 0), readParam (*this, 1), readParam (*this, 2));
        if (crossovers != appliedCrossovers)
        {
            for (auto* ch : { &splitL, &splitR })
                for (size_t c = 0; c < 3; ++c)
                    for (size_t k = 0; k < 4; ++k)
                        ch->filters[c * 4 + k].design (crossovers[c], k < 2, rate);
            appliedCrossovers = crossovers;
        }

        std::array<BandSettings, numBands> bands {};
        bool anySolo = false;
        for (int b = 0; b < numBands; ++b)
        {
            const int base = firstBandParam + b * paramsPerBand;
            auto& s = bands[(size_t) b];
            s.threshold = readParam (*this, base);
            s.slope = 1.0f / readParam (*this, base + 1) - 1.0f;
            s.attack = (float) coefficientForMs (readParam (*this, base + 2), rate);
            s.release = (float) coefficientForMs (readParam (*this, base + 3), rate);
            const float gainDb = readParam (*this, base + 4);
            s.gain = gainDb <= -100.0f ? 0.0f : std::pow (10.0f, gainDb * 0.05f);
            s.solo = readParam (*this, base + 5) >= 0.5f;
            anySolo = anySolo || s.solo;
        }
        const float mix = readParam (*this, pMix) / 100.0f;
        const float outputDb = readParam (*this, pOutput);
        const float outputGain = outputDb <= -100.0f ? 0.0f : std::pow (10.0f, outputDb * 0.05f);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = processSample (left[i], splitL, reductionL, bands, anySolo, outputGain, mix);
            right[i] = processSample (right[i], splitR, reductionR, bands, anySolo, outputGain, mix);
        }

        reductionDb().store (std::min ({ 0.0f, reductionL[0], reductionL[1], reductionL[2], reductionL[3] }), std::memory_order_relaxed);
    }

private:
    static float processSample (float in, ChannelSplit& split, std::array<float, numBands>& reduction,
                                const std::array<BandSettings, numBands>& bands, bool anySolo, float outputGain, float mix) noexcept
    {
        std::array<float, numBands> band {};
        split.split (in, band);

        float sum = 0.0f;
        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            const auto& s = bands[b];
            const float over = 20.0f * std::log10 (std::abs (band[b]) + 1.0e-9f) - s.threshold;
            float target = 0.0f;
            if (std::abs (over) < 3.0f)
                target = s.slope * (over + 3.0f) * (over + 3.0f) / 12.0f;
            else if (over >= 3.0f)
                target = s.slope * over;

            const float c = reduction[b] > target ? s.attack : s.release;
            float r = reduction[b] * c + target * (1.0f - c);
            if (! std::isfinite (r))
                r = 0.0f;
            reduction[b] = r;

            if (! anySolo || s.solo)
                sum += band[b] * std::exp (r * 0.11512925f) * s.gain;
        }

        const float wet = sum * outputGain;
        return in + (wet - in) * mix;
    }

    double rate = 48000.0;
    ChannelSplit splitL, splitR;
    std::array<float, 3> appliedCrossovers { -1.0f, -1.0f, -1.0f };
    std::array<float, numBands> reductionL {}, reductionR {};
};
} // namespace

int createMultibandComp (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<MultibandComp> (out);
}
