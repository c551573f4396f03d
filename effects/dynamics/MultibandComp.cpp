// Multiband Compressor (type code 28): three crossovers split each channel
// into Low, Low-Mid, Mid and High with fourth-order Linkwitz-Riley pairs (a
// plain tree, no all-pass compensation of the lower bands); each band has its
// own instantaneous-peak compressor with a 6 dB soft knee, make-up gain and
// solo. Left and right are detected independently.

#include "effects/core/VectorMath.h"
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

using dsp::Float4;
using Double2 = double __attribute__ ((vector_size (16)));
using Float2 = float __attribute__ ((vector_size (8)));

/** One crossover biquad for both channels (lane 0 left, lane 1 right; they share
    the coefficients), as dsp::Biquad computes it; the coefficients follow the
    section's own cached frequency. */
struct CrossoverFilter
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    Double2 z1 {}, z2 {};
    float designedHz = -1.0f;

    void design (float hz, bool lowPass, double rate) noexcept
    {
        if (hz == designedHz)
            return;
        const auto k = lowPass ? dsp::rbj::lowPass (hz, rate) : dsp::rbj::highPass (hz, rate);
        b0 = k.b0;
        b1 = k.b1;
        b2 = k.b2;
        a1 = k.a1;
        a2 = k.a2;
        designedHz = hz;
    }

    void reset() noexcept
    {
        z1 = z2 = Double2 {};
        b0 = 1.0;
        b1 = b2 = a1 = a2 = 0.0;
        designedHz = -1.0f;
    }

    Double2 process (Double2 x) noexcept
    {
        const Double2 y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

/** The crossover tree for both channels; every section's output is rounded to float. */
struct ChannelSplit
{
    std::array<CrossoverFilter, 12> filters;

    static Float2 run (CrossoverFilter& a, CrossoverFilter& b, Float2 x) noexcept
    {
        const Float2 first = __builtin_convertvector(a.process (__builtin_convertvector(x, Double2)), Float2);
        return __builtin_convertvector(b.process (__builtin_convertvector(first, Double2)), Float2);
    }

    void split (Float2 x, std::array<Float2, numBands>& bands) noexcept
    {
        bands[0] = run (filters[0], filters[1], x);
        const Float2 rest1 = run (filters[2], filters[3], x);
        bands[1] = run (filters[4], filters[5], rest1);
        const Float2 rest2 = run (filters[6], filters[7], rest1);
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
        for (auto& f : split.filters)
            f.reset();
        appliedCrossovers = { -1.0f, -1.0f, -1.0f };
        settingsValid = false;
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
        updateSettings();
        Float4 reduceL = dsp::load4 (reductionL.data()), reduceR = dsp::load4 (reductionR.data());
        for (int i = 0; i < numSamples; ++i)
        {
            std::array<Float2, numBands> split2;
            const Float2 in { left[i], right[i] };
            split.split (in, split2);
            const Float4 bandL { split2[0][0], split2[1][0], split2[2][0], split2[3][0] };
            const Float4 bandR { split2[0][1], split2[1][1], split2[2][1], split2[3][1] };
            const Float2 wet = bandSums (heardBands (bandL, reduceL, lanes), heardBands (bandR, reduceR, lanes)) * outputGain;
            const Float2 out = in + (wet - in) * mix;
            left[i] = out[0];
            right[i] = out[1];
        }
        dsp::store4 (reductionL.data(), reduceL);
        dsp::store4 (reductionR.data(), reduceR);

        reductionDb().store (std::min ({ 0.0f, reductionL[0], reductionL[1], reductionL[2], reductionL[3] }), std::memory_order_relaxed);
    }

private:
    struct BandLanes
    {
        Float4 threshold, slope, attack, release, gain;
        dsp::Int4 audible; // -1 where the band reaches the sum (no solo, or soloed)
    };

    /** The crossovers, the four bands' gain computers and the output stage from
        the parameters, recomputed only when one of them changed since the last block. */
    void updateSettings() noexcept
    {
        std::array<float, numMultibandParams> raw;
        for (int p = 0; p < numMultibandParams; ++p)
            raw[(size_t) p] = getParam (p);
        if (settingsValid && raw == settingsFrom)
            return;
        settingsFrom = raw;
        settingsValid = true;

        const auto crossovers = orderedCrossovers (readParam (*this, 0), readParam (*this, 1), readParam (*this, 2));
        if (crossovers != appliedCrossovers)
        {
            for (size_t c = 0; c < 3; ++c)
                for (size_t k = 0; k < 4; ++k)
                    split.filters[c * 4 + k].design (crossovers[c], k < 2, rate);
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
        mix = readParam (*this, pMix) / 100.0f;
        const float outputDb = readParam (*this, pOutput);
        outputGain = outputDb <= -100.0f ? 0.0f : std::pow (10.0f, outputDb * 0.05f);

        // The four bands of a channel are the four lanes of the gain computer.
        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            lanes.threshold[b] = bands[b].threshold;
            lanes.slope[b] = bands[b].slope;
            lanes.attack[b] = bands[b].attack;
            lanes.release[b] = bands[b].release;
            lanes.gain[b] = bands[b].gain;
            lanes.audible[b] = ! anySolo || bands[b].solo ? -1 : 0;
        }
    }

    /** One channel's sample: the four bands' soft-knee gain computers side by side
        (log10 and exp as fastLog10 and fastExp); the bands as they reach the sum. */
    static Float4 heardBands (Float4 band, Float4& reduction, const BandLanes& s) noexcept
    {
        const Float4 over = 20.0f * dsp::fastLog10 (dsp::abs4 (band) + 1.0e-9f) - s.threshold;
        const Float4 knee = s.slope * (over + 3.0f) * (over + 3.0f) / 12.0f;
        const Float4 above = s.slope * over;
        const Float4 target = dsp::abs4 (over) < 3.0f ? knee : (over >= 3.0f ? above : Float4 {});

        const Float4 c = reduction > target ? s.attack : s.release;
        Float4 r = reduction * c + target * (1.0f - c);
        r = (r - r) == 0.0f ? r : Float4 {}; // a non-finite reduction starts again from 0
        reduction = r;

        const Float4 contribution = band * dsp::fastExp (r * 0.11512925f) * s.gain;
        return s.audible ? contribution : Float4 {};
    }

    /** Each channel's bands summed in band order from 0 (left in lane 0, right in lane 1). */
    static Float2 bandSums (Float4 left, Float4 right) noexcept
    {
        const Float4 low = __builtin_shufflevector (left, right, 0, 4, 1, 5);
        const Float4 high = __builtin_shufflevector (left, right, 2, 6, 3, 7);
        Float2 sum = Float2 {} + __builtin_shufflevector (low, low, 0, 1);
        sum += __builtin_shufflevector (low, low, 2, 3);
        sum += __builtin_shufflevector (high, high, 0, 1);
        sum += __builtin_shufflevector (high, high, 2, 3);
        return sum;
    }

    double rate = 48000.0;
    ChannelSplit split; // both channels
    std::array<float, 3> appliedCrossovers { -1.0f, -1.0f, -1.0f };
    std::array<float, numBands> reductionL {}, reductionR {};
    std::array<float, numMultibandParams> settingsFrom {}; // the raw values the settings below were made from
    bool settingsValid = false;
    BandLanes lanes {};
    float mix = 1.0f, outputGain = 1.0f;
};
} // namespace

int createMultibandComp (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<MultibandComp> (out);
}
