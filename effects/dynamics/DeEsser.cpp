// De-esser (type code 11): a band-pass around the sibilance frequency feeds a
// fast peak detector; above the threshold the effect lowers, by at most Range,
// either only the band-passed part of the signal ("Split") or the whole
// signal ("Wide"). The detector can listen to a key instead; "Listen" outputs
// the detector signal.

#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"

#include <algorithm>
#include <array>

namespace
{
using namespace dynamics;

// The enumerators index deEsserParams, so both must keep the same order. A row left out of the
// table would still compile, because std::array value-initialises the missing tail.
enum Param
{
    pFrequency,
    pQ,
    pThreshold,
    pRange,
    pAttack,
    pRelease,
    pMode,
    pListen,
    pKeySource,
    numDeEsserParams
};

// clang-format off
const std::array<ParamInfo, numDeEsserParams> deEsserParams { {
    { "Frequency", 2000.0f, 12000.0f, 6500.0f, "Hz", 6000.0f, 0, "DETECTION", 0.0f, nullptr, -1, 0 },
    { "Q", 0.5f, 4.0f, 1.5f, "", 1.5f, 2, "DETECTION", 0.0f, nullptr, -1, 0 },
    { "Threshold", -60.0f, 0.0f, -30.0f, "dB", -30.0f, 1, "DETECTION", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 24.0f, 12.0f, "dB", 12.0f, 1, "REDUCTION", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 10.0f, 0.5f, "ms", 1.0f, 1, "REDUCTION", 0.1f, nullptr, -1, 0 },
    { "Release", 5.0f, 200.0f, 40.0f, "ms", 40.0f, 1, "REDUCTION", 0.1f, nullptr, -1, 0 },
    { "Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "MODE", 1.0f, "Split|Wide", -1, 0 },
    { "Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "MODE", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
} };
// clang-format on

/** A band-pass that remembers the (frequency, Q) it was designed for. */
struct BandFilter
{
    dsp::Biquad biquad;
    // Minus one lies below both parameter ranges, so the first design() call always computes
    // coefficients.
    float designedHz = -1.0f, designedQ = -1.0f;

    void design (float hz, float q, double rate) noexcept
    {
        // The sample rate is not part of this comparison. A rate change therefore has to go
        // through reset(), as prepare() does, or the old coefficients would stay in use.
        if (hz == designedHz && q == designedQ)
            return;
        biquad.setCoefficients (dsp::rbj::bandPass (hz, rate, q)); // states are kept
        designedHz = hz;
        designedQ = q;
    }

    void reset() noexcept
    {
        biquad.reset();
        designedHz = designedQ = -1.0f;
    }
};

// One envelope and one gain serve both channels, so left and right are lowered equally and the
// stereo image stays put. Each sample goes from band-pass to peak envelope, to a target in dB, to
// a smoothed gain that is applied to the band or to the whole signal.
class DeEsser final : public InsertEffect
{
public:
    int typeCode() const override { return 11; }
    juce::String name() const override { return "De-esser"; }
    int numParams() const override { return numDeEsserParams; }
    const ParamInfo* paramInfo (int index) const override { return &deEsserParams[(size_t) index]; }
    int keyParamIndex() const override { return pKeySource; }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        reset();
    }

    void reset() override
    {
        for (auto* f : { &mainL, &mainR, &keyFilterL, &keyFilterR })
            f->reset();
        envelope = 0.0f;
        // Held in dB, where 0 means no reduction and negative values mean cut.
        smoothedDb = 0.0f;
    }

    void process (float* left, float* right, int numSamples) override
    {
        processWithKey (left, right, nullptr, nullptr, numSamples);
    }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples) override
    {
        const float frequency = readParam (*this, pFrequency);
        const float q = readParam (*this, pQ);
        const float threshold = readParam (*this, pThreshold);
        const float range = readParam (*this, pRange);
        const float attack = (float) coefficientForMs (readParam (*this, pAttack), rate);
        const float release = (float) coefficientForMs (readParam (*this, pRelease), rate);
        const bool wide = readParam (*this, pMode) >= 0.5f;
        const bool listen = readParam (*this, pListen) >= 0.5f;
        const float decay = (float) coefficientForMs (2.0, rate);

        // A key given on one side only serves both.
        const bool keyed = keyL != nullptr || keyR != nullptr;
        // Without any key both pointers stay null, which is fine because they are read only when
        // keyed is true.
        const float* kL = keyL != nullptr ? keyL : keyR;
        const float* kR = keyR != nullptr ? keyR : keyL;

        mainL.design (frequency, q, rate);
        mainR.design (frequency, q, rate);
        if (keyed)
        {
            keyFilterL.design (frequency, q, rate);
            keyFilterR.design (frequency, q, rate);
        }

        float lowest = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const float xL = left[i], xR = right[i];
            // The main filters run in every mode, even when a key drives the detector, so their
            // states are current when Split needs the band again.
            const float bandL = (float) mainL.biquad.processSample (xL);
            const float bandR = (float) mainR.biquad.processSample (xR);
            float detL = bandL, detR = bandR;
            if (keyed)
            {
                detL = (float) keyFilterL.biquad.processSample (kL[i]);
                detR = (float) keyFilterR.biquad.processSample (kR[i]);
            }

            // A louder peak is taken over at once, while a quieter signal lets the envelope fall
            // by the 2 ms decay factor.
            envelope = std::max (envelope * decay, std::max (std::abs (detL), std::abs (detR)));
            // The small offset keeps log10 away from zero: silence reads as -180 dB.
            const float over = 20.0f * std::log10 (envelope + 1.0e-9f) - threshold;
            float g = 0.0f;
            if (over > 2.0f)
                g = -over;
            else if (over > -2.0f)
                g = -(over + 2.0f) * (over + 2.0f) / 8.0f;
            // The knee spans 4 dB and joins both neighbours: over = -2 gives 0, over = 0 gives
            // -0.5 and over = 2 gives -2. With a threshold of -30 and a Range of 12, a level of
            // -20 asks for -10 dB, while -10 asks for -20 and is held at -12.
            g = std::max (g, -range);

            // Moving towards a deeper cut uses the attack, moving back uses the release.
            const float c = smoothedDb > g ? attack : release;
            smoothedDb = smoothedDb * c + g * (1.0f - c);
            // The factor is ln(10)/20, so this equals 10^(dB/20): -6 dB gives about 0.5.
            const float gain = std::exp (smoothedDb * 0.11512925f);

            if (listen)
            {
                left[i] = detL;
                right[i] = detR;
            }
            else if (wide)
            {
                left[i] = xL * gain;
                right[i] = xR * gain;
            }
            else
            {
                // Adding (gain - 1) times the band removes just the unwanted share of it. At gain
                // 1 the input passes unchanged; at 0.25 three quarters of the band is subtracted.
                left[i] = xL + (gain - 1.0f) * bandL;
                right[i] = xR + (gain - 1.0f) * bandR;
            }
            lowest = std::min (lowest, smoothedDb);
        }

        // A non-finite input (contained by the insert run) must not latch the gain.
        if (! std::isfinite (envelope) || ! std::isfinite (smoothedDb))
        {
            // An infinite peak would otherwise stay for good, since infinity times the decay is
            // still infinity.
            envelope = smoothedDb = 0.0f;
            lowest = 0.0f;
        }
        reductionDb().store (lowest, std::memory_order_relaxed);
    }

private:
    double rate = 48000.0;
    BandFilter mainL, mainR, keyFilterL, keyFilterR;
    float envelope = 0.0f;
    float smoothedDb = 0.0f;
};
} // namespace

int createDeEsser (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<DeEsser> (out);
}
