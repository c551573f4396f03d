// Console EQ (type code 72): stepped channel-strip equaliser: input gain, an
// 18 dB/oct high-pass, a low shelf, one bell and a 12 kHz high shelf, then an
// optional tanh drive and the output gain. "EQ In" bypasses the filters only
// (their state is kept, not advanced). Coefficients are cached against the
// settings they came from and recomputed on any change.

#include "effects/eq/EqEffects.h"
#include "effects/eq/EqSectionBank.h"

#include "effects/core/Biquad.h"
#include "effects/core/DspHelpers.h"

#include <array>
#include <cmath>

namespace
{
// Runs each channel's block in place through input gain, five cascaded biquad sections, optional
// saturation and output gain. process() first calls updateCoefficients(), which compares the
// current filter settings with a cached copy and redesigns the sections only when they differ.
// Stages that are off or near 0 dB receive identity coefficients, so the chain keeps a fixed
// length and order. The sample rate is not part of the cached copy, so prepare() relies on reset()
// to invalidate it. These constants are positions in consoleParams and must follow its order.
constexpr int eqInIndex = 0, inputGainIndex = 1, highPassIndex = 2, lowIndex = 3, lowFreqIndex = 4, midIndex = 5,
              midFreqIndex = 6, highIndex = 7, driveIndex = 8, outputIndex = 9;
constexpr int numConsoleParams = 10;

constexpr ParamInfo consoleParams[numConsoleParams] = {
    { "EQ In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "INPUT", 1.0f, "Out|In", -1, 0 },
    { "Input Gain", -20.0f, 20.0f, 0.0f, "dB", 0.0f, 1, "INPUT", 0.0f, nullptr, -1, 0 },
    { "High Pass", 0.0f, 4.0f, 0.0f, "", 0.0f, 0, "FILTER", 1.0f, "Off|50 Hz|80 Hz|160 Hz|300 Hz", -1, 0 },
    { "Low", -16.0f, 16.0f, 0.0f, "dB", 0.0f, 1, "LOW SHELF", 0.0f, nullptr, -1, 0 },
    { "Low Freq", 0.0f, 3.0f, 1.0f, "", 0.0f, 0, "LOW SHELF", 1.0f, "35 Hz|60 Hz|110 Hz|220 Hz", -1, 0 },
    { "Mid", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "MID", 0.0f, nullptr, -1, 0 },
    { "Mid Freq", 0.0f, 5.0f, 2.0f, "", 0.0f, 0, "MID", 1.0f, "0.36 kHz|0.7 kHz|1.6 kHz|3.2 kHz|4.8 kHz|7.2 kHz", -1, 0 },
    { "High", -16.0f, 16.0f, 0.0f, "dB", 0.0f, 1, "HIGH SHELF 12 kHz", 0.0f, nullptr, -1, 0 },
    { "Drive", 0.0f, 100.0f, 0.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Output", -12.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
};

// Indexed by the rounded choice parameters, so entries must stay in the order of the choice texts
// in consoleParams. Entry 0 stands for "Off" and is never passed to a filter design.
constexpr double highPassHz[5] = { 0.0, 50.0, 80.0, 160.0, 300.0 };
constexpr double lowShelfHz[4] = { 35.0, 60.0, 110.0, 220.0 };
constexpr double midHz[6] = { 360.0, 700.0, 1600.0, 3200.0, 4800.0, 7200.0 };
constexpr double highShelfHz = 12000.0;
constexpr double shelfAndBellQ = 0.9; // alpha = sin w0 / 1.8
// Shelf and bell gains within this distance of 0 dB leave their section as identity.
constexpr float activeGainDb = 0.005f;

/** First-order high-pass by the prewarped bilinear transform, as a biquad. */
dsp::BiquadCoefficients firstOrderHighPass (double frequencyHz, double sampleRate) noexcept
{
    // tan grows without bound as the frequency nears half the sample rate, so the frequency goes
    // through the clamp first.
    const double f = dsp::clampDesignFrequency (frequencyHz, sampleRate);
    const double k = std::tan (std::numbers::pi * f / sampleRate);
    // The two feedforward terms cancel at 0 Hz and the gain is 1 at half the rate. For 80 Hz at 48
    // kHz, k is about 0.00524, giving 0.9948, -0.9948 and a feedback term of -0.9896.
    return { 1.0 / (k + 1.0), -1.0 / (k + 1.0), 0.0, (k - 1.0) / (k + 1.0), 0.0 };
}

class ConsoleEq final : public InsertEffect
{
public:
    int typeCode() const override { return 72; }
    juce::String name() const override { return "Console EQ"; }
    int numParams() const override { return numConsoleParams; }
    const ParamInfo* paramInfo (int index) const override
    {
        return index >= 0 && index < numConsoleParams ? &consoleParams[index] : nullptr;
    }
    bool hasVisual() const override { return false; }

    // The block size is ignored because the sections work in the caller's buffers and need no
    // scratch memory here.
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
        // Forces a redesign in the next process() even if no setting changed, which a new sample
        // rate requires.
        cache.valid = false;
    }

    /** Audio thread. */
    void process (float* left, float* right, int n) override
    {
        // Done before the checks for an empty block and for "EQ In", so coefficients follow the
        // settings even while the filters are bypassed.
        updateCoefficients();
        if (n <= 0)
            return;

        const bool eqIn = getParam (eqInIndex) > 0.5f;
        const float gin = dsp::dbToGainOrZero (getParam (inputGainIndex));
        const float gout = dsp::dbToGainOrZero (getParam (outputIndex));
        // d runs from 0 to 1, the tanh input factor h from 1 to 4 and the level make-up o from 1
        // to 1.5. Drive at 50 % gives d = 0.5, h = 2.5 and o = 1.25.
        const float d = 0.01f * getParam (driveIndex);
        const float h = 1.0f + 3.0f * d;
        const float o = 1.0f + 0.5f * d;

        // Section by section over the block: each section's output is rounded to
        // float before the next, exactly as a per-sample cascade would do it.
        float* channels[2] = { left, right };
        for (int ch = 0; ch < 2; ++ch)
        {
            float* x = channels[ch];
            if (eqIn)
            {
                for (int i = 0; i < n; ++i)
                    x[i] *= gin;
                // Array order is signal order: each section overwrites x and the next one reads
                // the result.
                for (auto& s : sections[(size_t) ch])
                    s.process (x, n);
                // Quiet samples gain about o, since dividing by h undoes the boost into tanh,
                // while peaks cannot exceed o / h before the output gain, 0.375 at full drive.
                // Zero drive needs its own branch because tanh would still bend the signal with h
                // = 1.
                if (d > 0.0f)
                    for (int i = 0; i < n; ++i)
                        x[i] = std::tanh (h * x[i]) / h * o * gout;
                else
                    for (int i = 0; i < n; ++i)
                        x[i] *= gout;
            }
            else if (d > 0.0f)
            {
                // Input gain moves inside the tanh here, so the saturation sees the same level as
                // in the filtered path.
                for (int i = 0; i < n; ++i)
                    x[i] = std::tanh (h * x[i] * gin) / h * o * gout;
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    x[i] = x[i] * gin * gout;
            }
        }
    }

private:
    // The settings behind the current coefficients, with choices stored as table indices after
    // rounding, so parameter movements that round to the same choice cause no redesign.
    struct Cache
    {
        bool valid = false;
        int hp = 0, lo = 0, mid = 0;
        float lowDb = 0.0f, midDb = 0.0f, highDb = 0.0f;
    };

    void updateCoefficients() noexcept
    {
        Cache now;
        now.valid = true;
        // Rounding and clamping keep the index inside its frequency table; the limits here must
        // change along with the table sizes.
        now.hp = std::clamp ((int) std::lround (getParam (highPassIndex)), 0, 4);
        now.lo = std::clamp ((int) std::lround (getParam (lowFreqIndex)), 0, 3);
        now.mid = std::clamp ((int) std::lround (getParam (midFreqIndex)), 0, 5);
        now.lowDb = getParam (lowIndex);
        now.midDb = getParam (midIndex);
        now.highDb = getParam (highIndex);

        // Gains are compared exactly, so even a tiny change redesigns the whole set. The valid
        // flag comes first because a fresh cache holds zeros that could match real settings.
        if (cache.valid && now.hp == cache.hp && now.lo == cache.lo && now.mid == cache.mid && now.lowDb == cache.lowDb
            && now.midDb == cache.midDb && now.highDb == cache.highDb)
            return;
        cache = now;

        const auto identity = dsp::BiquadCoefficients::identity();
        // Starting from identity means a stage switched off since the last design loses its old
        // filter instead of keeping it.
        std::array<dsp::BiquadCoefficients, 5> k { identity, identity, identity, identity, identity };
        if (now.hp > 0)
        {
            // A first-order section followed by a second-order one with Q = 1 forms a third-order
            // Butterworth high-pass, which gives the 18 dB/oct slope. Changing either Q or order
            // alone would alter the response at the corner.
            k[0] = firstOrderHighPass (highPassHz[now.hp], rateHz);
            k[1] = dsp::rbj::highPass (highPassHz[now.hp], rateHz, 1.0);
        }
        if (std::abs (now.lowDb) > activeGainDb)
            k[2] = dsp::rbj::lowShelf (lowShelfHz[now.lo], rateHz, shelfAndBellQ, now.lowDb);
        if (std::abs (now.midDb) > activeGainDb)
            k[3] = dsp::rbj::peaking (midHz[now.mid], rateHz, shelfAndBellQ, now.midDb);
        // The fixed 12 kHz corner is kept below 0.45 x rate by the design (low device rates).
        if (std::abs (now.highDb) > activeGainDb)
            k[4] = dsp::rbj::highShelf (highShelfHz, rateHz, shelfAndBellQ, now.highDb);

        // Both channels get identical coefficients but hold their own filter states.
        for (auto& channel : sections)
            for (size_t i = 0; i < k.size(); ++i)
                channel[i].setCoefficients (k[i]);
    }

    double rateHz = 48000.0;
    Cache cache;
    // Per channel, in order: high-pass 1, high-pass 2, low shelf, mid, high shelf.
    std::array<std::array<EqBank::ChainSection, 5>, 2> sections;
};
} // namespace

int createConsoleEq (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<ConsoleEq> (out);
}
