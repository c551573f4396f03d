// Sub Booster (type 68): an octave-down sub synthesised by an envelope-driven
// flip-flop divider, or a peaking bass boost with saturated upper harmonics;
// infrasonic clean-up of the added part, optional bass-mono crossover and a
// soft clip that keeps the output below full scale. Renders in the 2x drive
// stage.

#include "effects/colour/ColourEffects.h"
#include "effects/colour/OversampledStage.h"
#include "effects/colour/ShapingBlocks.h"
#include "effects/core/Biquad.h"
#include "effects/core/DspHelpers.h"

namespace
{
using namespace colour;

// Adds a generated bass signal to the input: render refreshes the coefficients once per call, then
// for each sample may sum the lows to mono, lets one of two generators make the added part,
// high-passes that part alone, joins it to the input and applies gain and clip. Each SubChannel
// holds one side's state for both generators. afterOversampledBlock clips again after
// down-sampling. The numbers passed to getParam are row positions in this table, so moving a row
// means changing them in updateCoefficients, render and afterOversampledBlock.
constexpr ParamInfo subBoosterParams[] = {
    { "Mode", 0, 1, 0, "", 0, 0, "SUB", 1, "Octave|Boost", -1, 0 },
    { "Source Freq", 60, 250, 120, "Hz", 120, 0, "SUB", 0, nullptr, 0, 0 },
    { "Sub Freq", 30, 80, 50, "Hz", 50, 0, "SUB", 0, nullptr, 0, 0 },
    { "Boost Freq", 30, 90, 55, "Hz", 55, 0, "SUB", 0, nullptr, 0, 1 },
    { "Boost Q", 0.5f, 3, 1, "", 1, 1, "SUB", 0, nullptr, 0, 1 },
    { "Amount", 0, 100, 50, "%", 0, 0, "SUB", 0, nullptr, -1, 0 },
    { "Tight", 5, 200, 60, "ms", 60, 0, "SUB", 0, nullptr, 0, 0 },
    { "Mono Sub", 0, 1, 1, "", 0, 0, "SUB", 1, "Off|On", 0, 0 },
    { "Harmonics", 0, 100, 25, "%", 0, 0, "PHONE SPEAKERS", 0, nullptr, -1, 0 },
    { "Infrasonic Cut", 20, 40, 28, "Hz", 28, 0, "SAFETY", 0, nullptr, -1, 0 },
    { "Output", -12, 6, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Safe", 0, 1, 1, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
    { "Mono Below", 0, 1, 0, "", 0, 0, "BASS MONO", 1, "Off|On", -1, 0 },
    { "Mono Freq", 40, 250, 120, "Hz", 120, 0, "BASS MONO", 0, nullptr, 12, 1 },
};

// Narrows each section's result to float, so cascaded sections hand float values to one another.
inline float runSection (dsp::Biquad& s, float x) noexcept { return (float) s.processSample (x); }

/** The soft clip above 0.89. In float, 0.89 + k tanh(...) rounds to 1.0 for
    loud input, so the result is also limited to 0.999: the output never
    reaches full scale. */
inline float softClip (float y) noexcept
{
    // The curve leaves the knee with slope 1, so there is no corner at 0.89. An input of 1.0 gives
    // 0.89 + 0.11 * tanh (1), about 0.974; from about 1.19 upwards the 0.999 limit takes over.
    constexpr float knee = 0.89f;
    constexpr float k = 1.0f - knee;
    const float a = std::abs (y);
    if (! (a > knee))
        return y;
    const float clipped = std::min (knee + k * std::tanh ((a - knee) / k), 0.999f);
    return y > 0.0f ? clipped : -clipped;
}

class SubBooster final : public OversampledDriveEffect
{
public:
    SubBooster() : OversampledDriveEffect (WarmUp::none) {}

    int typeCode() const override { return 68; }
    juce::String name() const override { return "Sub Booster"; }
    int numParams() const override { return (int) std::size (subBoosterParams); }
    const ParamInfo* paramInfo (int i) const override { return &subBoosterParams[i]; }

    struct SubChannel
    {
        dsp::Biquad source1, source2, sub1, sub2, lowPass300, band1, band2, peak, harmonicsHighPass;
        AdaaTanh tanh;
        float envelope = 0.0f;
        bool polarity = false;
        // Set once the filtered input has gone below the negative threshold; polarity can flip
        // only while this is set.
        bool armed = false;

        void reset() noexcept
        {
            for (auto* s : { &source1, &source2, &sub1, &sub2, &lowPass300, &band1, &band2, &peak, &harmonicsHighPass })
                s->reset();
            tanh.reset();
            envelope = 0.0f;
            polarity = armed = false;
        }

        /** The divider of one channel: half the frequency of the filtered input, at its envelope. */
        float octaveSample (float x, float attack, float release, float h) noexcept
        {
            const float u = runSection (source2, runSection (source1, x));
            const float au = std::abs (u);
            // The rise is smoothed, but on the way down the envelope cannot fall below the current
            // rectified level.
            if (au > envelope)
                envelope = envelope * attack + (1.0f - attack) * au;
            else
                envelope = std::max (release * envelope, au);
            // A flip needs a swing from below -threshold to above +threshold, so ripple smaller
            // than a tenth of the envelope does not toggle the divider. The fixed floor takes over
            // once the envelope has decayed to almost nothing.
            const float threshold = std::max (0.00001f, 0.1f * envelope);
            if (! armed && u < -threshold)
                armed = true;
            else if (armed && u > threshold)
            {
                // One flip per input cycle makes a full square period last two cycles: a 100 Hz
                // tone flips 100 times a second and yields 50 Hz.
                polarity = ! polarity;
                armed = false;
            }
            const float r = polarity ? envelope : -envelope;
            const float w = runSection (sub2, runSection (sub1, r));
            // r - w is what the two sub low-passes removed from the square wave. Its part below
            // 300 Hz comes back at up to half level: Harmonics at 25 % gives a factor of 0.125.
            const float e = runSection (lowPass300, r - w);
            return w + 0.5f * h * e;
        }
    };

private:
    void clearState() noexcept override
    {
        for (auto& c : subs)
            c.reset();
        for (auto& s : infrasonic)
            s.reset();
        for (auto& s : crossover)
            s.reset();
        // No mode equals -1, so the next updateCoefficients call recomputes everything.
        // workingRate is not among the values compared there, so a new rate reaches the filters
        // through this line.
        cachedBoost = -1;
    }

    // Returns early unless the mode or one of the seven values has changed. It sets the filters of
    // both modes whichever is active, and render takes the mode from cachedBoost, so this has to
    // run first.
    void updateCoefficients() noexcept
    {
        const int boost = std::lround (getParam (0)) > 0 ? 1 : 0;
        // The factor 0.12 turns Amount into the peak filter's gain in dB: 50 % gives 6 dB, 100 %
        // gives 12 dB.
        const float values[7] = { getParam (1), getParam (2), getParam (3), getParam (4), 0.12f * getParam (5), getParam (9), getParam (13) };
        if (boost == cachedBoost && std::equal (std::begin (values), std::end (values), std::begin (cached)))
            return;
        cachedBoost = boost;
        std::copy (std::begin (values), std::end (values), std::begin (cached));

        const double w = workingRate;
        const auto source = dsp::rbj::lowPass (values[0], w);
        const auto sub = dsp::rbj::lowPass (values[1], w);
        const auto lp300 = dsp::rbj::lowPass (300.0, w);
        // With Boost Freq at 55 Hz the saturator is fed from below 165 Hz, and the high-pass after
        // it works at 82.5 Hz, which holds back the fundamental that the peak filter already
        // lifts.
        const auto band = dsp::rbj::lowPass (3.0 * values[2], w);
        const auto harmonics = dsp::rbj::highPass (1.5 * values[2], w);
        const auto peak = std::abs (values[4]) <= 0.005f ? dsp::BiquadCoefficients::identity()
                                                         : dsp::rbj::peaking (values[2], w, values[3], values[4]);
        for (auto& c : subs)
        {
            c.source1.setCoefficients (source);
            c.source2.setCoefficients (source);
            c.sub1.setCoefficients (sub);
            c.sub2.setCoefficients (sub);
            c.lowPass300.setCoefficients (lp300);
            c.band1.setCoefficients (band);
            c.band2.setCoefficients (band);
            c.peak.setCoefficients (peak);
            c.harmonicsHighPass.setCoefficients (harmonics);
        }
        const auto infra = dsp::rbj::highPass (values[5], w);
        for (auto& s : infrasonic)
            s.setCoefficients (infra);
        const auto monoLow = dsp::rbj::lowPass (values[6], w);
        const auto monoHigh = dsp::rbj::highPass (values[6], w);
        for (int c = 0; c < 2; ++c)
        {
            crossover[4 * c + 0].setCoefficients (monoLow);
            crossover[4 * c + 1].setCoefficients (monoLow);
            crossover[4 * c + 2].setCoefficients (monoHigh);
            crossover[4 * c + 3].setCoefficients (monoHigh);
        }
    }

    void render (float* ch0, float* ch1, int count) noexcept override
    {
        updateCoefficients();
        const double w = workingRate;
        const bool boost = cachedBoost == 1;
        const float a = getParam (5) * 0.01f;
        const float h = getParam (8) * 0.01f;
        const float attack = (float) dsp::onePoleCoefficient (0.002, w);
        // Tight is a time constant: at 60 ms and a working rate of 96000 the envelope decays to
        // 1/e in 5760 samples.
        const float release = (float) std::exp (-1.0 / ((double) getParam (6) * w * 0.001));
        const float outputGain = dbToGain (getParam (10));
        const bool safe = getParam (11) > 0.5f;
        const bool monoSub = getParam (7) > 0.5f;
        const bool monoBelow = getParam (12) > 0.5f;

        for (int i = 0; i < count; ++i)
        {
            float x[2] = { ch0[i], ch1[i] };
            if (monoBelow)
            {
                float low[2], high[2];
                for (int c = 0; c < 2; ++c)
                {
                    low[c] = runSection (crossover[4 * c + 1], runSection (crossover[4 * c], x[c]));
                    high[c] = runSection (crossover[4 * c + 3], runSection (crossover[4 * c + 2], x[c]));
                }
                // Both sides get the same averaged lows, while each keeps its own highs.
                const float m = 0.5f * (low[0] + low[1]);
                x[0] = m + high[0];
                x[1] = m + high[1];
            }

            float added[2];
            if (! boost)
            {
                if (monoSub)
                {
                    // Only subs[0] runs here; the divider state of subs[1] stays frozen until Mono
                    // Sub is switched off.
                    const float s = subs[0].octaveSample (0.5f * (x[0] + x[1]), attack, release, h);
                    added[0] = added[1] = 1.5f * a * s;
                }
                else
                {
                    added[0] = 1.5f * a * subs[0].octaveSample (x[0], attack, release, h);
                    added[1] = 1.5f * a * subs[1].octaveSample (x[1], attack, release, h);
                }
            }
            else
            {
                for (int c = 0; c < 2; ++c)
                {
                    auto& s = subs[c];
                    const float p = runSection (s.peak, x[c]);
                    // The gain of 4 here and the 0.25 after the saturator cancel out for quiet
                    // input, while loud input levels off near 0.25.
                    const float v = 4.0f * runSection (s.band2, runSection (s.band1, x[c]));
                    const float t = (float) s.tanh.process (v);
                    const float q = runSection (s.harmonicsHighPass, 0.25f * t);
                    // Only the difference p - x counts as added, which keeps the infrasonic filter
                    // off the original signal. The harmonics are scaled by Amount too, so Amount 0
                    // generates nothing in either mode.
                    added[c] = (p - x[c]) + 0.6f * h * a * q;
                }
            }

            float* outs[2] = { ch0 + i, ch1 + i };
            for (int c = 0; c < 2; ++c)
            {
                // The gain comes before the clip, so raising Output cannot lift the result past
                // the limit.
                float y = (x[c] + runSection (infrasonic[c], added[c])) * outputGain;
                if (safe)
                    y = softClip (y);
                *outs[c] = y;
            }
        }
    }

    void afterOversampledBlock (float* left, float* right, int n) noexcept override
    {
        // The down-sampling filter can overshoot the clipped oversampled signal.
        if (getParam (11) <= 0.5f)
            return;
        // A second pass bends peaks further: 0.974 becomes about 0.961. Samples up to 0.89 stay as
        // they are.
        for (int i = 0; i < n; ++i)
        {
            left[i] = softClip (left[i]);
            right[i] = softClip (right[i]);
        }
    }

    SubChannel subs[2];
    dsp::Biquad infrasonic[2];
    dsp::Biquad crossover[8]; // per channel: low, low, high, high
    int cachedBoost = -1;
    float cached[7] = {};
};
} // namespace

int createSubBooster (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<SubBooster> (out);
}
