// Vazad Ozovi (type 114): a four-band saturator. A fourth-order
// Linkwitz-Riley crossover tree splits the input into low, lo-mid, mid and
// high bands; each band is driven and shaped in one of twelve styles at four
// times the rate, then DC-blocked, tilted and scaled by its band gain (mute,
// solo, level, automatic gain). The unshaped crossover sum travels through
// the same oversampler so that the dry/wet mix lines up.
//
// Always oversamples and always reports the oversampler's latency. Blocks
// longer than the prepared size are worked through in chunks; every gain
// (drive, band gain, mix, output) ramps linearly across one chunk.

#include "effects/colour/ColourEffects.h"
#include "effects/colour/HalfBandOversampler.h"
#include "effects/colour/ShapingBlocks.h"
#include "effects/core/Biquad.h"
#include "effects/core/DspHelpers.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace
{
using namespace colour;

// A style's position in this list, counted from zero, is the value its parameter carries, so Bit
// Crush is 9. The same numbers select the cases in analysisCurve, shape and prepareBandsForChunk,
// so reordering the names here means renumbering all of those, and bitCrushStyle too.
constexpr const char* styleList = "Clean Tube|Warm Tube|Tape|Transformer|Soft Clip|Hard Clip|Fuzz|Foldback|Rectify|Bit Crush|Amp Clean|Amp Lead";

// Expands to the six rows of one band. Their order has to match BandParam, because the parameters
// are read by index and not by name.
#define ZANTU_VAZAD_BAND(prefix, section, style)                                 \
    { prefix " Style", 0, 11, style, "", 0, 0, section, 1, styleList, -1, 0 },   \
        { prefix " Drive", 0, 36, 0, "dB", 0, 1, section, 0, nullptr, -1, 0 },   \
        { prefix " Tone", -12, 12, 0, "dB", 0, 1, section, 0, nullptr, -1, 0 },  \
        { prefix " Level", -24, 12, 0, "dB", 0, 1, section, 0, nullptr, -1, 0 }, \
        { prefix " Mute", 0, 1, 0, "", 0, 0, section, 1, "Off|On", -1, 0 },      \
    {                                                                            \
        prefix " Solo", 0, 1, 0, "", 0, 0, section, 1, "Off|On", -1, 0           \
    }

// The row order is the parameter numbering: three crossover frequencies at 0 to 2, then four bands
// of six rows at 3 to 26, then the output section at 27 to 29. A row inserted anywhere but the end
// shifts every later index, and with it bandParam and the constants below.
constexpr ParamInfo vazadParams[] = {
    { "Low / Lo-Mid", 40, 600, 150, "Hz", 150, 0, "CROSSOVER", 0, nullptr, -1, 0 },
    { "Lo-Mid / Mid", 150, 3000, 900, "Hz", 900, 0, "CROSSOVER", 0, nullptr, -1, 0 },
    { "Mid / High", 900, 14000, 5000, "Hz", 5000, 0, "CROSSOVER", 0, nullptr, -1, 0 },
    ZANTU_VAZAD_BAND ("Low", "LOW", 3),
    ZANTU_VAZAD_BAND ("Lo-Mid", "LO-MID", 1),
    ZANTU_VAZAD_BAND ("Mid", "MID", 0),
    ZANTU_VAZAD_BAND ("High", "HIGH", 2),
    { "Auto Gain", 0, 1, 1, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
    { "Output", -24, 12, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
};
#undef ZANTU_VAZAD_BAND

constexpr int numBands = 4;
constexpr int paramAutoGain = 27, paramMix = 28, paramOutput = 29;
constexpr int bitCrushStyle = 9;
constexpr double pi = std::numbers::pi;

// Skips the three crossover rows and six rows for each earlier band. The drive of band 2 (Mid) is
// 3 + 6 * 2 + 1 = 16.
constexpr int bandParam (int band, int offset) { return 3 + 6 * band + offset; }
enum BandParam
{
    styleParam = 0,
    driveParam,
    toneParam,
    levelParam,
    muteParam,
    soloParam
};

/** The static curve of a style (no filters, envelopes or ADAA), for the auto-gain analysis. */
double transformerCurve (double u)
{
    // The cubic is flat at exactly this limit: its slope 1 - 0.4444 k² reaches zero at k = 1.5,
    // where the value is 1.5 - 0.5 = 1. Clamping there joins the constant part without a corner; a
    // wider limit would let the curve bend back down.
    const double k = std::clamp (u, -1.5, 1.5);
    return k - 0.1481481 * k * k * k;
}

double analysisCurve (int style, double m)
{
    switch (style)
    {
        case 0:
            return std::tanh (m + 0.08) - std::tanh (0.08);
        case 1:
            return std::tanh (m + 0.25) - std::tanh (0.25);
        case 2:
            return (2.0 / pi) * std::atan ((pi / 2.0) * m);
        case 3:
            return transformerCurve (m);
        case 4:
            return m / std::cbrt (std::abs (m * m * m) + 1.0);
        case 5:
            return std::clamp (m, -1.0, 1.0);
        case 6:
            // 0.379949 is tanh (0.4), so silence maps to zero despite the offset inside the tanh.
            // The constants 0.099668 and 0.148885 below do the same for offsets of 0.1 and 0.15.
            return (std::tanh (3.0 * m + 0.4) - 0.379949) * 0.8;
        case 7:
            return std::sin ((pi / 2.0) * m);
        case 8:
            return 0.4 * std::tanh (m) + 0.6 * std::abs (std::tanh (m));
        case 10:
            return 1.1 * (std::tanh (0.8 * m + 0.1) - 0.099668);
        case 11:
            return 0.9 * std::tanh (2.5 * (std::tanh (2.0 * m + 0.15) - 0.148885));
        default:
            return m;
    }
}

class VazadOzovi final : public InsertEffect
{
public:
    int typeCode() const override { return 114; }
    juce::String name() const override { return "Vazad Ozovi"; }
    int numParams() const override { return (int) std::size (vazadParams); }
    const ParamInfo* paramInfo (int i) const override { return &vazadParams[i]; }
    bool hasVisual() const override { return false; }
    int latencySamples() const override { return latency; }

    // Sizes everything that depends on the rate or the block length. It allocates, while process
    // works inside the buffers made here. The call to reset comes last because it clears the new
    // oversampler and starts the ramps at the current parameter values.
    void prepare (double sampleRate, int maxBlockSize) override
    {
        // A zero, negative, infinite or NaN rate falls back to 48000, since the rate is a divisor
        // in the filter formulas.
        fs = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
        fs4 = 4.0 * fs;
        blockSize = std::max (maxBlockSize, 32);

        auto fresh = std::make_unique<HalfBandOversampler>();
        fresh->prepare (10, 2, true, false, blockSize);
        latency = (int) std::lround (fresh->latencyInSamples());
        oversampler = std::move (fresh);

        // Ten base-rate buffers: 0 to 3 hold the left channel's bands, 4 to 7 the right channel's,
        // 8 and 9 the unshaped sum of each channel. The pointers are taken again after assign
        // because it may move the storage.
        for (int i = 0; i < 10; ++i)
        {
            buffers[(size_t) i].assign ((size_t) blockSize, 0.0f);
            bufferPointers[(size_t) i] = buffers[(size_t) i].data();
        }

        // Designed for the base rate, not fs4, because the output stage runs this filter after
        // downsampling.
        const auto bump = dsp::rbj::bandPass (90.0, fs, 0.9);
        for (auto& r : records)
            r.headBump.setCoefficients (bump);

        cachedF1 = cachedF2 = cachedF3 = -1.0f;
        reset();
    }

    // Clears the signal memory and puts every ramp at its target, so the first chunk afterwards
    // doesn't glide in from old settings.
    void reset() override
    {
        if (oversampler != nullptr)
            oversampler->reset();
        for (auto& s : crossover)
        {
            s.z1 = s.z2 = Double2 {};
            // No real crossover frequency is negative, so this makes updateCrossover recompute the
            // section. Without it, a changed sample rate with unchanged frequencies would keep
            // coefficients designed for the old rate.
            s.frequency = -1.0f;
        }
        cachedF1 = cachedF2 = cachedF3 = -1.0f;
        for (auto& r : records)
        {
            r.clearShaper();
            r.toneState = 0.0f;
            r.dcInput = r.dcOutput = 0.0f;
            r.headBump.reset();
        }
        for (int b = 0; b < numBands; ++b)
        {
            auto& band = bands[(size_t) b];
            // Recording the present style keeps the next chunk from treating it as a style change.
            band.lastStyle = style (b);
            band.autoGainDrive = -1000.0f;
            band.drive = targetDrive (b);
            band.gain = bandGain (b);
        }
        currentMix = getParam (paramMix) * 0.01f;
        currentOutput = outputTarget();
    }

    void process (float* left, float* right, int n) override
    {
        if (oversampler == nullptr || n <= 0)
            return;
        // A chunk never exceeds blockSize, the length of the buffers. With a blockSize of 512, a
        // call of 1200 samples runs as 512, 512 and 176, and parameters are read anew for each.
        for (int offset = 0; offset < n;)
        {
            const int m = std::min (blockSize, n - offset);
            processChunk (left + offset, right + offset, m);
            offset += m;
        }
    }

    /** The band's output gain: mute, solo, level and automatic gain compensation. */
    float bandGain (int b) noexcept
    {
        // Mute is tested first, so a band that is both muted and soloed stays silent.
        if (getParam (bandParam (b, muteParam)) > 0.5f)
            return 0.0f;
        // A band without solo is silenced as soon as any other band has it. Several soloed bands
        // play together.
        if (getParam (bandParam (b, soloParam)) < 0.5f)
            for (int other = 0; other < numBands; ++other)
                if (getParam (bandParam (other, soloParam)) > 0.5f)
                    return 0.0f;
        const float level = getParam (bandParam (b, levelParam));
        const float g = level <= -100.0f ? 0.0f : dbToGain (level);
        if (getParam (paramAutoGain) <= 0.5f)
            return g;

        auto& band = bands[(size_t) b];
        const int s = style (b);
        const float drive = getParam (bandParam (b, driveParam));
        // The analysis below costs 64 curve evaluations, so its result is kept until style or
        // drive changes. Level isn't part of the key because it is multiplied in afterwards.
        if (s == band.autoGainStyle && drive == band.autoGainDrive)
            return g * band.autoGainFactor;

        band.autoGainStyle = s;
        band.autoGainDrive = drive;
        float factor = 1.0f;
        // Bit Crush keeps a factor of 1: its drive sets resolution and hold time and doesn't raise
        // the signal level (see targetDrive).
        if (s != bitCrushStyle)
        {
            // Sends one sine cycle of peak 0.25 through the static curve and compares energy
            // before and after. For Hard Clip at 12 dB, A is 3.98 and the peak 0.995 stays under
            // the clip point, so the factor is 1 / 3.98, about 0.25. At 36 dB the output is nearly
            // a square wave and the factor is about 0.18.
            const double A = std::pow (10.0, (double) drive / 20.0);
            double y[64], sumIn = 0.0, mean = 0.0;
            for (int i = 0; i < 64; ++i)
            {
                const double l = 0.25 * std::sin (2.0 * pi * (i + 0.5) / 64.0);
                y[i] = analysisCurve (s, A * l);
                sumIn += l * l;
                mean += y[i];
            }
            // Asymmetric curves add a constant offset. It is taken out of the measurement because
            // the DC blocker in the output stage removes it from the signal too.
            mean /= 64.0;
            double sumOut = 0.0;
            for (double v : y)
                sumOut += (v - mean) * (v - mean);
            // An output with practically no energy would make the quotient explode, so it gets a
            // factor of 1. Other results are held between 0.01 and 8.
            factor = sumOut < 1.0e-12 ? 1.0f : (float) std::clamp (std::sqrt (sumIn / sumOut), 0.01, 8.0);
        }
        band.autoGainFactor = factor;
        return g * factor;
    }

private:
    using Double2 = double __attribute__ ((vector_size (16)));
    using Float2 = float __attribute__ ((vector_size (8)));

    /** One crossover biquad (transposed direct form II, as dsp::Biquad) for both
        channels: the channels share the coefficients, lane 0 is left, lane 1 right. */
    struct Section
    {
        // The defaults pass the signal through unchanged until updateCrossover fills in a filter.
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        Double2 z1 {}, z2 {};
        float frequency = -1.0f;

        Double2 process (Double2 x) noexcept
        {
            const Double2 y = b0 * x + z1;
            // z1 needs the z2 of the previous sample, so these two updates can't be swapped.
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    // Memory of one band in one channel, stored at index 4 * channel + band. The c/s pairs are
    // coefficients and states of the shaper's low-passes, and different styles use them for
    // different filters. The tone, DC and head bump states belong to the output stage.
    struct Record
    {
        float c0 = 0, s0 = 0, c1 = 0, s1 = 0, c2 = 0, s2 = 0;
        float envelope = 0;
        float previousInput = 0;
        float held = 0;
        double previousAntiderivative = 0;
        int holdCounter = 0;
        float toneState = 0;
        float dcInput = 0, dcOutput = 0;
        dsp::Biquad headBump;

        // Clears what a shaper remembers, but not its coefficients nor the output stage's states,
        // which carry on across a style change. The zeroed previousInput and
        // previousAntiderivative agree with each other, because the antiderivatives in shape are 0
        // at input 0. A zero holdCounter makes the crusher take a new value at once.
        void clearShaper() noexcept
        {
            s0 = s1 = s2 = 0.0f;
            envelope = previousInput = held = 0.0f;
            previousAntiderivative = 0.0;
            holdCounter = 0;
        }
    };

    // Settings and ramp positions that both channels share. drive and gain are the values reached
    // so far; the targets they move towards are added in BandState.
    struct Band
    {
        float drive = 0.0f, gain = 0.0f;
        int lastStyle = -1;
        int autoGainStyle = -1;
        float autoGainDrive = -1000.0f;
        float autoGainFactor = 1.0f;
        float toneCoefficient = 0.0f, below = 1.0f, above = 1.0f;
    };

    int style (int b) const noexcept
    {
        // Rounds and clamps, so the style switches and the table of names see a number from 0 to
        // 11 even if the parameter holds a fraction or strays out of range.
        return std::clamp ((int) std::lround (getParam (bandParam (b, styleParam))), 0, 11);
    }

    float drive01 (int b) const noexcept { return std::clamp (getParam (bandParam (b, driveParam)) / 36.0f, 0.0f, 1.0f); }

    float targetDrive (int b) const noexcept
    {
        // Bit Crush takes its input at unity; its drive is turned into crushScale and crushHold in
        // processChunk.
        return style (b) == bitCrushStyle ? 1.0f : dbToGain (getParam (bandParam (b, driveParam)));
    }

    float outputTarget() const noexcept
    {
        const float db = getParam (paramOutput);
        return dsp::dbToGainOrZero (db);
    }

    // Uses fs4 because these low-passes run inside the shapers, on oversampled samples. The result
    // lies between 0 and 1 for any positive frequency.
    float onePoleCoefficient (double hz) const noexcept
    {
        const double w = 2.0 * pi * hz / fs4;
        return (float) (w / (1.0 + w));
    }

    // Trapezoidal one-pole low-pass. The state moves by 2v while the output moves by v, so s is
    // not the last output and can't stand in for it. With a constant input both settle at that
    // input.
    static float onePole (float g, float& s, float u) noexcept
    {
        const float v = (u - s) * g;
        const float out = s + v;
        s = out + v;
        return out;
    }

    /** Two sections in series, each output rounded to float as the one-channel form did. */
    static Float2 runPair (Section* s, Float2 x) noexcept
    {
        // Two equal second-order sections in series give the fourth-order slope. Rounding to float
        // between them is part of the result, so keeping doubles throughout would change the
        // output slightly.
        const Float2 first = __builtin_convertvector(s[0].process (__builtin_convertvector(x, Double2)), Float2);
        return __builtin_convertvector(s[1].process (__builtin_convertvector(first, Double2)), Float2);
    }

    void updateCrossover() noexcept
    {
        const float v = (float) (0.45 * fs);
        const float p0 = getParam (0), p1 = getParam (1), p2 = getParam (2);
        // Keeps the three frequencies in order with a ratio of at least 1.2, and below 0.45 of the
        // sample rate. Settings of 600, 150 and 900 Hz become 600, 720 and 900: the second is
        // raised to 1.2 * 600, and the third already lies above 1.2 * 720 = 864. Near the upper
        // limit the cap wins over the spacing.
        const float f1 = p0 < 20.0f ? 20.0f : std::min (p0, v);
        const float t = p1 < 1.2f * f1 ? 1.2f * f1 : std::min (p1, v);
        const float f2 = std::min (t, v);
        const float u = std::min (1.2f * t, v);
        const float f3 = p2 < u ? u : std::min (p2, v);
        if (f1 == cachedF1 && f2 == cachedF2 && f3 == cachedF3)
            return;
        cachedF1 = f1;
        cachedF2 = f2;
        cachedF3 = f3;

        // Frequency and kind of each of the 24 sections of a channel, in tree order.
        const float frequencies[12] = { f1, f1, f2, f2, f3, f3, f2, f2, f3, f3, f3, f3 };
        // Sections come in pairs sharing a frequency, and the pairs alternate between low-pass and
        // high-pass. Section 14 is in pair 7, which is odd, so it is a high-pass at f2.
        // processChunk addresses the sections by these same positions.
        for (int i = 0; i < 24; ++i)
        {
            const float f = frequencies[i / 2];
            auto& s = crossover[(size_t) i];
            // Moving one crossover leaves the other sections' coefficients alone. The filter
            // memory z1 and z2 is kept in either case, so the sound carries on through the change.
            if (s.frequency == f)
                continue;
            const bool lowPass = (i / 2) % 2 == 0;
            const auto k = lowPass ? dsp::rbj::lowPass (f, fs) : dsp::rbj::highPass (f, fs);
            s.b0 = k.b0;
            s.b1 = k.b1;
            s.b2 = k.b2;
            s.a1 = k.a1;
            s.a2 = k.a2;
            s.frequency = f;
        }
    }

    void prepareBandsForChunk() noexcept
    {
        const float edges[5] = { 20.0f, getParam (0), getParam (1), getParam (2), 20000.0f };
        for (int b = 0; b < numBands; ++b)
        {
            auto& band = bands[(size_t) b];
            const int s = style (b);
            // The styles reuse the same state fields for unrelated filters, so what the old style
            // left there would be wrong input for the new one. Both channels' records are cleared.
            if (s != band.lastStyle)
            {
                band.lastStyle = s;
                records[(size_t) b].clearShaper();
                records[(size_t) (4 + b)].clearShaper();
            }
            band.targetDrive = targetDrive (b);
            band.targetGain = bandGain (b);
            const float toneDb = getParam (bandParam (b, toneParam));
            // Splits the tone between the two sides of the centre, half the decibels each. At +12
            // dB, below is 10^(-0.3) = 0.50 and above is 10^(0.3) = 2.0, a tilt from -6 dB to +6
            // dB. At 0 dB both are 1.
            band.below = std::pow (10.0f, -toneDb / 40.0f);
            band.above = std::pow (10.0f, toneDb / 40.0f);
            // The tilt turns at the geometric middle of the band. With default crossovers that is
            // sqrt (20 * 150), about 55 Hz, for Low, and sqrt (5000 * 20000) = 10000 Hz for High.
            const double centre = std::min (std::sqrt ((double) edges[b] * (double) edges[b + 1]), 0.4 * fs);
            band.toneCoefficient = (float) (1.0 - std::exp (-2.0 * pi * centre / fs));

            // A negative value marks a low-pass the style doesn't use, whose stored coefficient is
            // then left as it is.
            float c0 = -1.0f, c1 = -1.0f, c2 = -1.0f;
            if (s == 2)
            {
                c0 = onePoleCoefficient (1500.0);
                c1 = onePoleCoefficient (750.0);
                c2 = onePoleCoefficient (4500.0);
            }
            else if (s == 3)
                c0 = onePoleCoefficient (60.0);
            else if (s == 10)
            {
                c0 = onePoleCoefficient (750.0);
                c2 = onePoleCoefficient (3500.0);
            }
            else if (s == 11)
            {
                c0 = onePoleCoefficient (30.0);
                c2 = onePoleCoefficient (3000.0);
            }
            for (int c = 0; c < 2; ++c)
            {
                auto& r = records[(size_t) (4 * c + b)];
                if (c0 >= 0.0f)
                    r.c0 = c0;
                if (c1 >= 0.0f)
                    r.c1 = c1;
                if (c2 >= 0.0f)
                    r.c2 = c2;
            }
        }
    }

    // Moves the envelope a fraction of the way to the rectified input, with the attack fraction
    // when rising and the release fraction when falling.
    static void follow (float& env, float x, float attack, float release) noexcept
    {
        const float a = std::abs (x);
        env += (a - env) * (a > env ? attack : release);
    }

    // Shapes one oversampled sample and advances the record's memory. shapePairRun repeats the
    // arithmetic of styles 0 to 2 and shapeRun that of style 3, so a change to one of those has to
    // be made in both places.
    inline float shape (Record& r, int s, float x, float drive01Value) const noexcept
    {
        switch (s)
        {
            case 0:
            case 1:
            {
                // The bias grows with the level, from 0.08 to 0.23 in style 0 and from 0.25 to
                // 0.60 in style 1, so louder passages are bent more unevenly. Subtracting fastTanh
                // (bias) keeps silence at zero whatever the bias.
                follow (r.envelope, x, attack5, release80);
                const float e = std::min (r.envelope, 1.0f);
                const float bias = s == 0 ? 0.08f + 0.15f * e : 0.25f + 0.35f * e;
                return fastTanh (x + bias) - fastTanh (bias);
            }
            case 2:
            {
                // 2x - l0 is x plus what the low-pass left out, so highs hit the atan up to twice
                // as hard. The two low-passes afterwards soften them again, the last one blended
                // in by at most half, at full drive.
                const float l0 = onePole (r.c0, r.s0, x);
                const float a = (float) (2.0 / pi) * fastAtan ((float) (pi / 2.0) * (2.0f * x - l0));
                const float l1 = onePole (r.c1, r.s1, a);
                const float y1 = 0.5f * a + 0.5f * l1;
                const float l2 = onePole (r.c2, r.s2, y1);
                return y1 + (l2 - y1) * 0.5f * drive01Value;
            }
            case 3:
            {
                // The low-passed signal shifts the working point on the curve, and the curve's
                // value at that point is subtracted. Low frequencies therefore saturate earlier
                // than the rest.
                const float l = onePole (r.c0, r.s0, x);
                return (float) (transformerCurve (x + l) - transformerCurve (l));
            }
            case 4:
                return x / std::cbrt (std::abs (x * x * x) + 1.0f);
            case 5:
            {
                // First-order antiderivative antialiasing: the output is the mean of the clip
                // curve between the last input and this one. f is x²/2 inside the clip range and
                // |x| - 0.5 outside, both 0.5 at the joint. From 0.5 to 1.5 it gives (1.0 - 0.125)
                // / 1 = 0.875. Doubles are used because the quotient subtracts nearly equal
                // numbers; for tiny steps the curve at the midpoint replaces it.
                const double xd = x, a = std::abs (xd);
                const double f = a <= 1.0 ? 0.5 * xd * xd : a - 0.5;
                const double dx = xd - (double) r.previousInput;
                const double y = std::abs (dx) > 1.0e-5 ? (f - r.previousAntiderivative) / dx
                                                        : std::clamp (0.5 * (xd + (double) r.previousInput), -1.0, 1.0);
                r.previousInput = x;
                r.previousAntiderivative = f;
                return (float) y;
            }
            case 6:
            {
                // Closes the fuzz on quiet input, where the high gain would mostly raise noise.
                // The gate is fully open from an envelope of 0.0125; at half that it is 0.5, and
                // squaring brings the gain to 0.25.
                follow (r.envelope, x, attack1, release30);
                const float gate = std::clamp (80.0f * r.envelope, 0.0f, 1.0f);
                return (fastTanh (3.0f * x + 0.4f) - 0.379949f) * 0.8f * gate * gate;
            }
            case 7:
            {
                // The antiderivative of sin(pi x / 2), offset so that it is 0 at
                // 0 like the cleared memory: -(2/pi) cos(pi x / 2) would make the
                // first quotient after a reset or style change about -0.64 / x.
                const double xd = x;
                const double f = (2.0 / pi) * (1.0 - std::cos (pi * xd / 2.0));
                const double dx = xd - (double) r.previousInput;
                // Same averaging as the hard clipper, with the sine at the midpoint as fallback.
                // The curve peaks at an input of 1 and folds back to 0 at 2.
                const double y = std::abs (dx) > 1.0e-5 ? (f - r.previousAntiderivative) / dx
                                                        : std::sin ((pi / 4.0) * (xd + (double) r.previousInput));
                r.previousInput = x;
                r.previousAntiderivative = f;
                return (float) y;
            }
            case 8:
            {
                // Positive values pass with a gain of 0.4 + 0.6 = 1, while negative ones come out
                // positive at 0.2 of their size.
                const float t = fastTanh (x);
                return 0.4f * t + 0.6f * std::abs (t);
            }
            case 9:
            {
                // Counts down to the next sample to capture. With crushHold = 4 a capture sets 4,
                // the next three calls see 4, 3 and 2 and repeat the held value, and the one that
                // sees 1 captures again: one capture in four samples.
                const int k = r.holdCounter;
                r.holdCounter = k - 1;
                if (k >= 2)
                    return r.held;
                r.holdCounter = crushHold;
                r.held = std::round (std::clamp (x, -1.0f, 1.0f) * crushScale) / crushScale;
                return r.held;
            }
            case 10:
            {
                // Lifts whatever lies above the low-pass by up to 1.4125, about 3 dB, before the
                // tanh.
                const float l = onePole (r.c0, r.s0, x);
                const float u = x + 0.4125f * (x - l);
                const float t = 1.1f * (fastTanh (0.8f * u + 0.1f) - 0.099668f);
                return onePole (r.c2, r.s2, t);
            }
            default:
            {
                // Two gain stages in a row. Subtracting the low-pass between them removes the
                // offset and the deep lows made by the first, which would otherwise push the
                // second off centre.
                const float t = fastTanh (2.0f * x + 0.15f) - 0.148885f;
                const float l = onePole (r.c0, r.s0, t);
                const float v = 0.9f * fastTanh (2.5f * (t - l));
                return onePole (r.c2, r.s2, v);
            }
        }
    }

    /** The tube and tape styles over a run of both channels' samples: the serial
        parts (the tube envelope, the tape low-passes) with the channels in two
        lanes, the curves four samples at a time (fastTanh4 and fastAtan4 lanes do
        fastTanh's and fastAtan's operations). Every lane does shape's arithmetic,
        so the result is that of shape. */
    template <int Style>
    void shapePairRun (Record& rL, Record& rR, float* xL, float* xR, int count, float drive01Value) const noexcept
    {
        using dsp::Float4;
        // Working in short pieces keeps the scratch arrays small enough for the stack. The filter
        // states are written back to the records after each piece, so the split can't be heard.
        constexpr int piece = 64;
        alignas (16) float curveL[piece + 4], curveR[piece + 4];
        const auto pairOf = [] (const float* l, const float* r, int i)
        { return Float4 { l[i], r[i], 0.0f, 0.0f }; };
        const auto onePole2 = [] (Float4 g, Float4& state, Float4 u)
        {
            const Float4 v = (u - state) * g;
            const Float4 out = state + v;
            state = out + v;
            return out;
        };
        for (int start = 0; start < count; start += piece)
        {
            const int n = std::min (piece, count - start);
            // Rounds up to whole groups of four for fastAtan4: 61 becomes 64. The tape branch
            // fills the extra places with zeros.
            const int padded = (n + 3) & ~3;
            float* vL = xL + start;
            float* vR = xR + start;
            if constexpr (Style == 0 || Style == 1)
            {
                // The envelope and bias sample by sample, then tanh (x + bias) - tanh (bias).
                Float4 envelope { rL.envelope, rR.envelope, 0.0f, 0.0f };
                const Float4 attack = dsp::splat4 (attack5), release = dsp::splat4 (release80);
                for (int i = 0; i < n; ++i)
                {
                    const Float4 a = dsp::abs4 (pairOf (vL, vR, i));
                    // The comparison chooses per lane, so one channel can be in its attack while
                    // the other releases.
                    envelope += (a - envelope) * (a > envelope ? attack : release);
                    const Float4 e = 1.0f < envelope ? dsp::splat4 (1.0f) : envelope; // std::min (envelope, 1)
                    const Float4 bias = Style == 0 ? 0.08f + 0.15f * e : 0.25f + 0.35f * e;
                    // Only the bias is stored here. The envelope depends on the previous sample
                    // and must run in order, but once the biases are known the tanh of
                    // neighbouring samples can be computed together.
                    curveL[i] = bias[0];
                    curveR[i] = bias[1];
                }
                rL.envelope = envelope[0];
                rR.envelope = envelope[1];
                for (auto [v, bias] : { std::pair { vL, curveL }, std::pair { vR, curveR } })
                {
                    int i = 0;
                    for (; i + 4 <= n; i += 4)
                    {
                        const auto b = dsp::load4 (bias + i);
                        dsp::store4 (v + i, fastTanh4 (dsp::load4 (v + i) + b) - fastTanh4 (b));
                    }
                    for (; i < n; ++i)
                        v[i] = fastTanh (v[i] + bias[i]) - fastTanh (bias[i]);
                }
            }
            else
            {
                // Tape: the first low-pass, the atan, then the two low-passes after it.
                static_assert (Style == 2);
                constexpr float inScale = (float) (pi / 2.0), outScale = (float) (2.0 / pi);
                Float4 s0 { rL.s0, rR.s0, 0.0f, 0.0f }, s1 { rL.s1, rR.s1, 0.0f, 0.0f }, s2 { rL.s2, rR.s2, 0.0f, 0.0f };
                const Float4 c0 { rL.c0, rR.c0, 0.0f, 0.0f }, c1 { rL.c1, rR.c1, 0.0f, 0.0f }, c2 { rL.c2, rR.c2, 0.0f, 0.0f };
                for (int i = 0; i < n; ++i)
                {
                    const Float4 x = pairOf (vL, vR, i);
                    const Float4 l0 = onePole2 (c0, s0, x);
                    const Float4 u = inScale * (2.0f * x - l0);
                    curveL[i] = u[0];
                    curveR[i] = u[1];
                }
                for (int i = n; i < padded; ++i)
                    curveL[i] = curveR[i] = 0.0f;
                for (int i = 0; i < n; i += 4)
                {
                    dsp::store4 (curveL + i, outScale * fastAtan4 (dsp::load4 (curveL + i)));
                    dsp::store4 (curveR + i, outScale * fastAtan4 (dsp::load4 (curveR + i)));
                }
                // The atan is done for the whole piece, so the remaining serial filters can run
                // and overwrite the input with the result.
                for (int i = 0; i < n; ++i)
                {
                    const Float4 a = pairOf (curveL, curveR, i);
                    const Float4 l1 = onePole2 (c1, s1, a);
                    const Float4 y1 = 0.5f * a + 0.5f * l1;
                    const Float4 l2 = onePole2 (c2, s2, y1);
                    const Float4 y = y1 + (l2 - y1) * 0.5f * drive01Value;
                    vL[i] = y[0];
                    vR[i] = y[1];
                }
                rL.s0 = s0[0];
                rR.s0 = s0[1];
                rL.s1 = s1[0];
                rR.s1 = s1[1];
                rL.s2 = s2[0];
                rR.s2 = s2[1];
            }
        }
    }

    /** shape over a run of samples with the style fixed at compile time (the
        per-sample switch folds away). */
    template <int Style>
    void shapeRun (Record& r, float* x, int count, float drive01Value) const noexcept
    {
        if constexpr (Style == 3)
        {
            // Transformer: the low-pass sample by sample, then the curve pair in two
            // double lanes (each lane does transformerCurve's operations).
            using Double2 = double __attribute__ ((vector_size (16)));
            const auto curve = [] (Double2 u) noexcept
            {
                const Double2 k = u < -1.5 ? Double2 { -1.5, -1.5 } : (1.5 < u ? Double2 { 1.5, 1.5 } : u); // std::clamp
                return k - 0.1481481 * k * k * k;
            };
            constexpr int piece = 64;
            float low[piece];
            for (int start = 0; start < count; start += piece)
            {
                const int n = std::min (piece, count - start);
                float* v = x + start;
                // The state lives in a local during the loop and is stored back afterwards, ready
                // for the next piece.
                float s0 = r.s0; // a local, as the tube envelope
                const float c0 = r.c0;
                for (int i = 0; i < n; ++i)
                    low[i] = onePole (c0, s0, v[i]);
                r.s0 = s0;
                int i = 0;
                for (; i + 2 <= n; i += 2)
                {
                    const Double2 l { (double) low[i], (double) low[i + 1] };
                    // The sum is formed in float and then widened, as in shape. Adding in double
                    // would round differently from the scalar tail below.
                    const Double2 u { (double) (v[i] + low[i]), (double) (v[i + 1] + low[i + 1]) };
                    const Double2 y = curve (u) - curve (l);
                    v[i] = (float) y[0];
                    v[i + 1] = (float) y[1];
                }
                for (; i < n; ++i)
                    v[i] = (float) (transformerCurve (v[i] + low[i]) - transformerCurve (low[i]));
            }
        }
        else
        {
            for (int i = 0; i < count; ++i)
                x[i] = shape (r, Style, x[i], drive01Value);
        }
    }

    // Handles one chunk, with m at most blockSize. Targets are set first, then the input is split
    // and driven at the base rate, shaped oversampled, and finally corrected, mixed and scaled at
    // the base rate. Each stage reads what the one before left in buffers.
    void processChunk (float* left, float* right, int m) noexcept
    {
        updateCrossover();
        prepareBandsForChunk();
        // Envelope fractions per oversampled sample. The dsp:: qualifier matters: that helper is
        // given a time and a rate, while the member function of the same name takes a frequency.
        attack5 = (float) (1.0 - dsp::onePoleCoefficient (0.005, fs4));
        release80 = (float) (1.0 - dsp::onePoleCoefficient (0.080, fs4));
        attack1 = (float) (1.0 - dsp::onePoleCoefficient (0.001, fs4));
        release30 = (float) (1.0 - dsp::onePoleCoefficient (0.030, fs4));

        // Split at the base rate.
        const float steps = (float) std::max (m, 1);
        float driveStep[numBands];
        for (int b = 0; b < numBands; ++b)
            driveStep[b] = (bands[(size_t) b].targetDrive - bands[(size_t) b].drive) / steps;
        float* io[2] = { left, right };
        for (int i = 0; i < m; ++i)
        {
            // Stepped before use, so the last sample of the chunk already has the target drive.
            for (int b = 0; b < numBands; ++b)
                bands[(size_t) b].drive += driveStep[b];
            Section* s = crossover.data();
            const Float2 x { io[0][i], io[1][i] };
            const Float2 L = runPair (s + 0, x);
            const Float2 H = runPair (s + 2, x);
            // The low band never meets the f2 and f3 splits the other branches pass. Adding
            // low-pass and high-pass of each frequency gives an all-pass with the same phase
            // shift, so the bands add up without dips. loMid has been through f2 already and needs
            // this for f3 alone.
            const Float2 ap2 = runPair (s + 12, L) + runPair (s + 14, L);
            const Float2 low = runPair (s + 16, ap2) + runPair (s + 18, ap2);
            const Float2 M = runPair (s + 4, H);
            const Float2 loMid = runPair (s + 20, M) + runPair (s + 22, M);
            const Float2 N = runPair (s + 6, H);
            const Float2 mid = runPair (s + 8, N);
            const Float2 high = runPair (s + 10, N);
            const Float2 split[numBands] = { low, loMid, mid, high };
            const Float2 sum = low + loMid + mid + high;
            for (int c = 0; c < 2; ++c)
            {
                // Drive goes on the bands but not on the sum in buffers 8 and 9, which serves as
                // the dry signal. It comes from the split rather than the raw input so that it
                // shares the wet signal's phase.
                for (int b = 0; b < numBands; ++b)
                    buffers[(size_t) (4 * c + b)][(size_t) i] = split[b][c] * bands[(size_t) b].drive;
                buffers[(size_t) (8 + c)][(size_t) i] = sum[c];
            }
        }
        // Removes the rounding error the additions have built up, so the next ramp starts from the
        // exact value.
        for (auto& band : bands)
            band.drive = band.targetDrive;

        // Shape at four times the rate.
        oversampler->processUp (bufferPointers.data(), m);
        const int count = 4 * m;
        for (int b = 0; b < numBands; ++b)
        {
            const auto& band = bands[(size_t) b];
            // A band may be left out only if it is silent now and stays silent; one that is fading
            // still needs shaping. The output stage applies the same test, which keeps the
            // unshaped buffer of a skipped band out of the mix.
            if (band.targetGain == 0.0f && band.gain == 0.0f)
                continue;
            const int s = style (b);
            const float d01 = drive01 (b);
            if (s == bitCrushStyle)
            {
                // Set right before the band is shaped, since several bands may use Bit Crush and
                // share these two members. No drive gives 2^11 = 2048 steps per unit and a hold of
                // 4; half drive gives 128 and 4 * (1 + 4) = 20; full drive gives 8 and 64.
                crushScale = std::pow (2.0f, 11.0f - 8.0f * d01);
                crushHold = 4 * (1 + (int) std::lround (15.0f * d01 * d01));
            }
            // Tube and tape styles take both channels in one call; the other styles go through the
            // loop below channel by channel.
            if (s <= 2)
            {
                auto& rL = records[(size_t) b];
                auto& rR = records[(size_t) (4 + b)];
                float* xL = oversampler->channel (b);
                float* xR = oversampler->channel (4 + b);
                if (s == 0)
                    shapePairRun<0> (rL, rR, xL, xR, count, d01);
                else if (s == 1)
                    shapePairRun<1> (rL, rR, xL, xR, count, d01);
                else
                    shapePairRun<2> (rL, rR, xL, xR, count, d01);
                continue;
            }
            for (int c = 0; c < 2; ++c)
            {
                auto& r = records[(size_t) (4 * c + b)];
                float* x = oversampler->channel (4 * c + b);
                switch (s)
                {
                    case 3:
                        shapeRun<3> (r, x, count, d01);
                        break;
                    case 4:
                        shapeRun<4> (r, x, count, d01);
                        break;
                    case 5:
                        shapeRun<5> (r, x, count, d01);
                        break;
                    case 6:
                        shapeRun<6> (r, x, count, d01);
                        break;
                    case 7:
                        shapeRun<7> (r, x, count, d01);
                        break;
                    case 8:
                        shapeRun<8> (r, x, count, d01);
                        break;
                    case 9:
                        shapeRun<9> (r, x, count, d01);
                        break;
                    case 10:
                        shapeRun<10> (r, x, count, d01);
                        break;
                    default:
                        shapeRun<11> (r, x, count, d01);
                        break;
                }
            }
        }
        oversampler->processDown (bufferPointers.data(), m);

        // Output stage at the base rate.
        const float mixTarget = std::clamp (getParam (paramMix) * 0.01f, 0.0f, 1.0f);
        const float outTarget = outputTarget();
        float gainStep[numBands];
        for (int b = 0; b < numBands; ++b)
            gainStep[b] = (bands[(size_t) b].targetGain - bands[(size_t) b].gain) / steps;
        const float mixStep = (mixTarget - currentMix) / steps;
        const float outStep = (outTarget - currentOutput) / steps;
        // Feedback of the DC blocker, with its corner at 4 Hz. At 48000 Hz it is about 0.9995.
        const float R = (float) std::exp (-2.0 * pi * 4.0 / fs);
        bool tape[numBands];
        for (int b = 0; b < numBands; ++b)
            tape[b] = style (b) == 2;

        for (int i = 0; i < m; ++i)
        {
            for (int b = 0; b < numBands; ++b)
                bands[(size_t) b].gain += gainStep[b];
            currentMix += mixStep;
            currentOutput += outStep;
            for (int c = 0; c < 2; ++c)
            {
                float h = 0.0f;
                for (int b = 0; b < numBands; ++b)
                {
                    auto& band = bands[(size_t) b];
                    if (band.gain == 0.0f && band.targetGain == 0.0f)
                        continue;
                    auto& r = records[(size_t) (4 * c + b)];
                    const float x = buffers[(size_t) (4 * c + b)][(size_t) i];
                    // DC blocker: the change in input plus most of the last output. dcOutput is
                    // stored before the head bump is added, so the bump doesn't enter the
                    // feedback.
                    float y = x - r.dcInput + R * r.dcOutput;
                    r.dcInput = x;
                    r.dcOutput = y;
                    if (tape[b])
                        y = y + 0.19f * (float) r.headBump.processSample (y);
                    // A one-pole low-pass divides the signal at the band's centre. The two parts
                    // add up to y, so a tone of 0 dB leaves the signal as it was.
                    r.toneState += (y - r.toneState) * band.toneCoefficient;
                    const float lp = r.toneState;
                    h += (lp * band.below + (y - lp) * band.above) * band.gain;
                }
                const float d = buffers[(size_t) (8 + c)][(size_t) i];
                // A mix of 0 gives d and a mix of 1 gives h. With h = 0.6, d = 0.2 and a mix of
                // 0.25 the result is 0.3 before the output gain.
                io[c][i] = ((h - d) * currentMix + d) * currentOutput;
            }
        }
        // More than tidying up: the tests that skip a silent band compare with exactly 0, and a
        // ramp down could end a tiny amount away from it.
        for (auto& band : bands)
            band.gain = band.targetGain;
        currentMix = mixTarget;
        currentOutput = outTarget;
    }

    double fs = 48000.0, fs4 = 192000.0;
    int blockSize = 512;
    int latency = 0;
    std::unique_ptr<HalfBandOversampler> oversampler;
    std::array<std::vector<float>, 10> buffers;
    std::array<float*, 10> bufferPointers {};
    std::array<Section, 24> crossover; // both channels, in tree order
    std::array<Record, 8> records;
    float cachedF1 = -1.0f, cachedF2 = -1.0f, cachedF3 = -1.0f;

    // Adds the chunk's targets, which prepareBandsForChunk writes before any ramp reads them.
    struct BandState : Band
    {
        float targetDrive = 1.0f, targetGain = 0.0f;
    };
    std::array<BandState, numBands> bands;
    float currentMix = 1.0f, currentOutput = 1.0f;
    float attack5 = 0, release80 = 0, attack1 = 0, release30 = 0;
    // The scale and hold that correspond to zero drive; processChunk replaces them before a
    // crushed band is shaped.
    float crushScale = 2048.0f;
    int crushHold = 4;
};
} // namespace

int createVazadOzovi (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<VazadOzovi> (out);
}
