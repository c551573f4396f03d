// Sibilance Control (type code 79): a simplified de-esser that compares the
// power of a band around the chosen frequency with the power of the whole mid
// signal, and lowers the whole stereo signal by the amount that this ratio
// exceeds the threshold, up to a maximum.

#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"

#include <algorithm>
#include <array>

namespace
{
using namespace dynamics;

// Each block reads the four parameters, and process() redesigns both filter chains if the
// frequency moved. Then, per sample, the mid signal passes through the detector chain, and the
// band and full mid powers are averaged with the same time constant. Their ratio in dB sets a
// target reduction, which is smoothed and applied as one gain to left and right. prepare() must
// supply the sample rate before process() runs; reset() drops the remembered frequency, so the
// next block designs the filters again.
enum Param
{
    // The values double as indices into sibilanceParams, so both must keep the same order.
    pFrequency,
    pThreshold,
    pMaxReduction,
    pListen,
    numSibilanceParams
};

// clang-format off
const std::array<ParamInfo, numSibilanceParams> sibilanceParams { {
    { "Frequency", 3000.0f, 10000.0f, 6000.0f, "Hz", 6000.0f, 0, "SIBILANCE", 0.0f, nullptr, -1, 0 },
    { "Threshold", -24.0f, 0.0f, -10.0f, "dB", 0.0f, 1, "SIBILANCE", 0.0f, nullptr, -1, 0 },
    { "Max Reduction", 0.0f, 20.0f, 10.0f, "dB", 0.0f, 1, "SIBILANCE", 0.0f, nullptr, -1, 0 },
    { "Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "SIBILANCE", 1.0f, "Off|Detector", -1, 0 },
} };
// clang-format on

constexpr double butterworthQ = 1.4142 / 2.0; // alpha = sin w / 1.4142

/** High-pass at 0.8 f followed by low-pass at 1.25 f, rounded to single precision between them. */
struct BandChain
{
    dsp::Biquad highPass, lowPass;

    // Corners sit at fixed ratios around the frequency: 6000 Hz gives a high-pass at 4800 Hz and a
    // low-pass at 7500 Hz.
    void design (float hz, double rate) noexcept
    {
        highPass.setCoefficients (dsp::rbj::highPass (0.8 * hz, rate, butterworthQ)); // states are kept
        lowPass.setCoefficients (dsp::rbj::lowPass (1.25 * hz, rate, butterworthQ));
    }

    void reset() noexcept
    {
        highPass.reset();
        lowPass.reset();
    }

    float process (float x) noexcept { return (float) lowPass.processSample ((float) highPass.processSample (x)); }
};

class SibilanceControl final : public InsertEffect
{
public:
    int typeCode() const override { return 79; }
    juce::String name() const override { return "Sibilance Control"; }
    int numParams() const override { return numSibilanceParams; }
    const ParamInfo* paramInfo (int index) const override { return &sibilanceParams[(size_t) index]; }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        reset();
    }

    void reset() override
    {
        detector.reset();
        listenChain.reset();
        // Starts below the 1.0e-8 gate in process(), so silence after a reset asks for no
        // reduction.
        bandPower = fullPower = 1.0e-9f;
        smoothed = 0.0f;
        // No frequency in the parameter range equals -1, so the next process() must redesign. A
        // new rate from prepare() depends on this, since only the frequency is compared.
        designedHz = -1.0f;
        reductionDb().store (0.0f);
    }

    void process (float* left, float* right, int numSamples) override
    {
        const float frequency = readParam (*this, pFrequency);
        if (frequency != designedHz)
        {
            detector.design (frequency, rate);
            listenChain.design (frequency, rate);
            designedHz = frequency;
        }

        const float threshold = readParam (*this, pThreshold);
        const float maxReduction = readParam (*this, pMaxReduction);
        const bool listen = readParam (*this, pListen) > 0.5f;
        // h is the weight of the past in the power averages, while attack and release are the
        // fraction of the gap closed per sample, hence the 1 minus.
        const float h = (float) coefficientForSeconds (0.01, rate);
        const float attack = 1.0f - (float) coefficientForSeconds (0.001, rate);
        const float release = 1.0f - (float) coefficientForSeconds (0.03, rate);

        float deepest = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const float m = (left[i] + right[i]) * 0.5f;
            const float b = detector.process (m);
            bandPower = (1.0f - h) * b * b + h * bandPower;
            fullPower = (1.0f - h) * m * m + h * fullPower;

            // Stays 0 when the mid is nearly silent, where the ratio would be meaningless.
            // Otherwise, a band holding a quarter of the power gives -6 dB; with a threshold of
            // -10 dB the target is 4 dB.
            float r = 0.0f;
            if (fullPower > 1.0e-8f)
                r = std::clamp (10.0f * std::log10 (std::max (bandPower, 1.0e-12f) / std::max (fullPower, 1.0e-12f)) - threshold,
                                0.0f, maxReduction);
            // Smoothing works on dB, not on gain, so a lowered maximum is also approached at the
            // release speed instead of jumping.
            smoothed += (r > smoothed ? attack : release) * (r - smoothed);
            const float gain = smoothed < 100.0f ? std::pow (10.0f, -smoothed / 20.0f) : 0.0f;

            if (listen)
                left[i] = right[i] = listenChain.process (left[i]);
            else
            {
                left[i] *= gain;
                right[i] *= gain;
            }
            // Tracked in Listen mode too, so the meter shows the reduction even while the gain is
            // not applied.
            deepest = std::max (deepest, smoothed);
        }

        // A non-finite input (contained by the insert run) must not latch the detector.
        if (! std::isfinite (bandPower) || ! std::isfinite (fullPower) || ! std::isfinite (smoothed))
        {
            bandPower = fullPower = 1.0e-9f;
            smoothed = deepest = 0.0f;
        }
        // Published as zero or negative dB; an empty block publishes 0.
        reductionDb().store (-deepest, std::memory_order_relaxed);
    }

private:
    double rate = 48000.0;
    // Same design but separate states: the detector runs on every sample, listenChain only while
    // Listen is on.
    BandChain detector, listenChain;
    float designedHz = -1.0f;
    float bandPower = 1.0e-9f, fullPower = 1.0e-9f;
    float smoothed = 0.0f;
};
} // namespace

int createSibilanceControl (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<SibilanceControl> (out);
}
