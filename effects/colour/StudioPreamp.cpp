/*
 * Runs stereo audio through a preamp model at four times the sample rate: high-pass, soft-knee
 * saturation, DC blocker, transformer curve and low-pass, with gain before and after. For each
 * chunk process reads the parameters, lets setup recompute both channels' coefficients when the
 * model or high-pass has changed, up-samples, picks the processStages variant for the sections in
 * use and down-samples. processStages works on both channels at once, using the left channel's
 * coefficients for both, and hands the input peak back through chunkPeak for the readout. prepare
 * has to come first, since process leaves the audio untouched without an oversampler.
 */
#include "effects/colour/StudioPreamp.h"

#include "effects/colour/ColourEffects.h"
#include "effects/core/DspHelpers.h"

#include <cmath>
#include <cstring>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The row order is the index order process uses with getParam, 0 for Model to 8 for 0 dBFS, so
// rows cannot move without changing the calls there.
constexpr ParamInfo studioPreampParams[] = {
    { "Model", 0, 2, 0, "", 0, 0, "PREAMP", 1, "Class A|Discrete|Tube", -1, 0 },
    { "Gain", 0, 80, 40, "dB", 0, 0, "PREAMP", 1, nullptr, -1, 0 },
    { "Pad", 0, 1, 0, "", 0, 0, "PREAMP", 1, "Off|-20 dB", -1, 0 },
    { "High-Pass", 0, 4, 0, "", 0, 0, "PREAMP", 1, "Off|50 Hz|80 Hz|160 Hz|300 Hz", -1, 0 },
    { "Phase", 0, 1, 0, "", 0, 0, "PREAMP", 1, "Normal|Invert", -1, 0 },
    { "Auto Level", 0, 1, 1, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
    { "Output", -12, 12, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
    { "0 dBFS", 0, 1, 0, "", 0, 0, "OUTPUT", 1, "+18 dBu|+24 dBu", -1, 0 },
};

// Indexed by the High-Pass choice. Entry 0 only holds the place of Off: setup reads the table for
// 1 to 4 alone.
constexpr double highPassCornersHz[5] = { 0.0, 50.0, 80.0, 160.0, 300.0 };
constexpr double pi = std::numbers::pi;
} // namespace

// Rows follow the order of the Model choices. The knee exponents 8, 10 and 5 have unrolled
// versions of power, chosen in processStages; another exponent would still work through the
// general loop.
const std::array<StudioPreamp::ModelSpec, 3> StudioPreamp::modelSpecs { {
    { 20.0f, 80.0f, 40.0f, 27.0f, 8, 0.0013f, 0.0f, 20.0f, 0.0005f, 5.0f, 40000.0f, 2 },
    { 34.0f, 69.0f, 45.0f, 31.0f, 10, 0.009f, 0.06f, 24.0f, 0.0004f, 4.1f, 38000.0f, 1 },
    { 0.0f, 60.0f, 30.0f, 21.0f, 5, 0.032f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0 },
} };

int StudioPreamp::numParams() const { return (int) std::size (studioPreampParams); }
const ParamInfo* StudioPreamp::paramInfo (int index) const { return &studioPreampParams[index]; }

void StudioPreamp::ChannelStage::clearState() noexcept
{
    // Only signal memory is cleared. The coefficients from setup stay valid, and a zero trPrevious
    // matches the curve's value at zero flux.
    dcX1 = dcY1 = hp1X1 = hp1Y1 = lp1X1 = lp1Y1 = 0.0;
    lpS1 = lpS2 = hpS1 = hpS2 = 0.0;
    trPhi = trPrevious = 0.0;
}

// Works out the coefficients for the running rate F, which is the oversampled one, and leaves the
// signal memory alone. Both stages must get the same arguments, because processStages reads the
// coefficients of stage 0 for both lanes.
void StudioPreamp::ChannelStage::setup (int model, int highPassIndex, double F) noexcept
{
    const auto& row = modelSpecs[(size_t) std::clamp (model, 0, 2)];

    // First-order high-pass by the bilinear transform. A 5 Hz corner at F = 192 kHz gives kDc of
    // about 0.0000818 and a pole of about 0.99984.
    const double kDc = std::tan (pi * (double) row.dcCornerHz / F);
    dcPole = (1.0 - kDc) / (1.0 + kDc);
    dcGain = 1.0 / (1.0 + kDc);

    const double u = row.transformerAmount;
    transformer = u > 0.0;
    if (transformer)
    {
        // The flux is a leaky integral of the signal with its pole at 8 Hz. trInputScale is the
        // magnitude of 1 - trR / z at 50 Hz, so the integrator has gain 1 there; lower notes build
        // up more flux and bend more, higher ones less.
        trR = std::exp (-2.0 * pi * 8.0 / F);
        trInputScale = std::sqrt (1.0 - 2.0 * trR * std::cos (2.0 * pi * 50.0 / F) + trR * trR);
        const double H = std::pow (10.0, (double) row.transformerReferenceDb / 20.0);
        // Dividing by H and by H squared ties the bend to the reference level: at flux H the
        // square and cube terms add up to about 1.79 u H, whatever H is.
        trK = 0.7312 * u / (0.5093 * H);
        trM = u * 0.2688 / (0.75 * H * H);
        // The flux at which the slope of the bend, 2 trK a + 3 trM a^2, reaches 0.7, as the
        // positive root of that quadratic. The bend goes on in a straight line from there, so the
        // curve flux minus bend keeps a slope of at least 0.3 and never folds back. trM must be
        // above zero, which the test on u ensures.
        trKnee = (std::sqrt (4.0 * trK * trK + 12.0 * 0.7 * trM) - 2.0 * trK) / (6.0 * trM);
    }

    lowPassKind = row.lowPassKind;
    const double fc = std::min (0.45 * F, (double) row.lowPassCornerHz);
    if (lowPassKind == 2)
    {
        // Second-order Butterworth low-pass: 1.41421356 is twice its Q of 0.7071. The corner was
        // held to 0.45 F above, since the design breaks down towards half the rate.
        const double w = 2.0 * pi * fc / F, c = std::cos (w), alpha = std::sin (w) / 1.41421356;
        const double a0 = 1.0 + alpha;
        lpB0 = lpB2 = (1.0 - c) / 2.0 / a0;
        lpB1 = (1.0 - c) / a0;
        lpA1 = -2.0 * c / a0;
        lpA2 = (1.0 - alpha) / a0;
    }
    else if (lowPassKind == 1)
    {
        const double k = std::tan (pi * fc / F);
        lp1Gain = k / (1.0 + k);
        lp1Pole = (1.0 - k) / (1.0 + k);
    }

    highPass = highPassIndex >= 1 && highPassIndex <= 4;
    if (highPass)
    {
        const double f = std::min (0.45 * F, highPassCornersHz[highPassIndex]);
        // A second-order section with Q = 1 followed by a first-order one at the same corner makes
        // a third-order Butterworth: 3 dB down at the corner, then 18 dB per octave.
        const double w = 2.0 * pi * f / F, c = std::cos (w), alpha = std::sin (w) / 2.0;
        const double a0 = 1.0 + alpha;
        hpB0 = hpB2 = (1.0 + c) / 2.0 / a0;
        hpB1 = -(1.0 + c) / a0;
        hpA1 = -2.0 * c / a0;
        hpA2 = (1.0 - alpha) / a0;
        const double k = std::tan (pi * f / F);
        hp1Gain = 1.0 / (1.0 + k);
        hp1Pole = (1.0 - k) / (1.0 + k);
    }

    driveAmplitude = std::pow (10.0, (double) row.driveDb / 20.0);
    even = row.evenCoefficient;
    odd = row.oddCoefficient;
    exponent = row.kneeExponent;
}

// Takes one sample of one channel through the chain. processStages does the same arithmetic in the
// same section order, so a change to a formula here has to be made there too.
double StudioPreamp::ChannelStage::processSample (double x) noexcept
{
    if (highPass)
    {
        const double y = hpB0 * x + hpS1;
        // hpS1 takes the old hpS2, so it must be updated before hpS2 is overwritten; the low-pass
        // below follows the same order.
        hpS1 = hpB1 * x - hpA1 * y + hpS2;
        hpS2 = hpB2 * x - hpA2 * y;
        const double z = (y - hp1X1) * hp1Gain + hp1Pole * hp1Y1;
        hp1X1 = y;
        hp1Y1 = z;
        x = z;
    }

    const double v = x / driveAmplitude, c = std::abs (v);
    double s;
    // Far beyond the knee the result is simply the sign. For huge inputs the power would overflow
    // to infinity and the division would give 0 instead of full level.
    if (c > 1000000.0)
        s = v > 0.0 ? 1.0 : -1.0;
    else
    {
        double cn = c;
        for (int i = 1; i < exponent; ++i)
            cn *= c;
        // Quiet samples pass almost unchanged and loud ones approach 1; a higher exponent makes
        // the corner sharper. With exponent 8, v = 1 gives 1 / 2^(1/8), about 0.917.
        s = v / std::pow (1.0 + cn, 1.0 / exponent);
    }
    // The squared term makes the curve asymmetric and so adds an offset that follows the signal
    // level, which the DC blocker next removes.
    double y = driveAmplitude * (s + even * s * s - odd * s * s * s);

    const double dc = (y - dcX1) * dcGain + dcPole * dcY1;
    dcX1 = y;
    dcY1 = dc;
    y = dc;

    if (transformer)
    {
        trPhi = trR * trPhi + trInputScale * y;
        const double a = std::min (std::abs (trPhi), trKnee);
        double p = trK * a * a + trM * a * a * a;
        // Past the knee the bend continues along its tangent, so value and slope both join without
        // a step.
        if (std::abs (trPhi) > trKnee)
            p += (std::abs (trPhi) - trKnee) * (2.0 * trK * trKnee + 3.0 * trM * trKnee * trKnee);
        const double nl = trPhi >= 0.0 ? -p : p;
        // Undoes the flux integrator for the bend alone: the difference nl - trR * trPrevious,
        // divided by the input scale, is its inverse. The straight part of the signal never goes
        // through the integrator, so without bend y stays exactly as it was.
        y = y + (nl - trR * trPrevious) / trInputScale;
        trPrevious = nl;
    }

    if (lowPassKind == 2)
    {
        const double out = lpB0 * y + lpS1;
        lpS1 = lpB1 * y - lpA1 * out + lpS2;
        lpS2 = lpB2 * y - lpA2 * out;
        y = out;
    }
    else if (lowPassKind == 1)
    {
        const double out = (y + lp1X1) * lp1Gain + lp1Pole * lp1Y1;
        lp1X1 = y;
        lp1Y1 = out;
        y = out;
    }
    return y;
}

namespace
{
using Double2 = double __attribute__ ((vector_size (16)));
using Long2 = int64_t __attribute__ ((vector_size (16)));

/** std::abs per lane: the sign bit cleared. */
Double2 abs2 (Double2 v) noexcept
{
    Long2 bits;
    std::memcpy (&bits, &v, sizeof (bits));
    bits &= INT64_MAX;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

/** (1 + cn)^(1/exponent) per lane: three square roots for the eighth root (the
    model the preamp starts in), the library's pow otherwise. */
/** c to the exponent, by repeated multiplication from the left (as the one-channel
    loop forms it); the models' own exponents unrolled at compile time. */
Double2 power (Double2 c, int exponent) noexcept
{
    Double2 cn = c;
    for (int e = 1; e < exponent; ++e)
        cn *= c;
    return cn;
}

template <int Exponent>
Double2 power (Double2 c) noexcept
{
    Double2 cn = c;
    for (int e = 1; e < Exponent; ++e)
        cn *= c;
    return cn;
}

// The eighth root is three square roots in turn, as 256 gives 16, 4 and 2, which spares two calls
// to pow per sample.
Double2 kneeRoot (Double2 base, int exponent) noexcept
{
    if (exponent == 8)
    {
#if defined(__SSE2__)
        __m128d r;
        std::memcpy (&r, &base, sizeof (r));
        r = _mm_sqrt_pd (_mm_sqrt_pd (_mm_sqrt_pd (r)));
        std::memcpy (&base, &r, sizeof (r));
        return base;
#else
        return Double2 { std::sqrt (std::sqrt (std::sqrt (base[0]))), std::sqrt (std::sqrt (std::sqrt (base[1]))) };
#endif
    }
    const double e = 1.0 / exponent;
    return Double2 { std::pow (base[0], e), std::pow (base[1], e) };
}
} // namespace

// Both channels' chains as the two lanes of one vector: the stages share every
// coefficient (setup gives both the same model and high-pass), each lane does the
// one-channel arithmetic of ChannelStage::processSample, and the section switches
// become template parameters.
template <bool HighPass, bool Transformer, int LowPassKind>
void StudioPreamp::processStages (float* upL, float* upR, int count, const Targets& t) noexcept
{
    auto& L = stages[0];
    auto& R = stages[1];
    const auto pair = [] (double a, double b)
    { return Double2 { a, b }; };
    // The filter memory lives in local vectors during the loop, left channel in lane 0 and right
    // in lane 1, and is written back after it.
    Double2 hpS1 = pair (L.hpS1, R.hpS1), hpS2 = pair (L.hpS2, R.hpS2), hp1X1 = pair (L.hp1X1, R.hp1X1), hp1Y1 = pair (L.hp1Y1, R.hp1Y1);
    Double2 dcX1 = pair (L.dcX1, R.dcX1), dcY1 = pair (L.dcY1, R.dcY1);
    Double2 trPhi = pair (L.trPhi, R.trPhi), trPrevious = pair (L.trPrevious, R.trPrevious);
    Double2 lpS1 = pair (L.lpS1, R.lpS1), lpS2 = pair (L.lpS2, R.lpS2), lp1X1 = pair (L.lp1X1, R.lp1X1), lp1Y1 = pair (L.lp1Y1, R.lp1Y1);
    const ChannelStage& k = L;
    const int exponent = k.exponent;

    double peak = 0.0;
    for (int i = 0; i < count; ++i)
    {
        // The gains move once per oversampled sample, each keeping the fraction a of its distance
        // to the target, so a parameter change brings no jump. Polarity glides too and passes
        // through zero on its way from 1 to -1.
        inputGain += (t.input - inputGain) * (1.0 - t.a);
        outputGain += (t.output - outputGain) * (1.0 - t.a);
        mix += (t.mix - mix) * (1.0 - t.a);
        polarity += (t.polarity - polarity) * (1.0 - t.a);
        const double xL = upL[i], xR = upR[i];
        // The peak is taken after the input gain and before any shaping, so it shows how hard the
        // model is driven.
        peak = std::max ({ peak, std::abs (inputGain * xL), std::abs (inputGain * xR) });
        Double2 x = pair (inputGain * xL, inputGain * xR);

        if constexpr (HighPass)
        {
            const Double2 y = k.hpB0 * x + hpS1;
            hpS1 = k.hpB1 * x - k.hpA1 * y + hpS2;
            hpS2 = k.hpB2 * x - k.hpA2 * y;
            const Double2 z = (y - hp1X1) * k.hp1Gain + k.hp1Pole * hp1Y1;
            hp1X1 = y;
            hp1Y1 = z;
            x = z;
        }

        const Double2 v = x / k.driveAmplitude, c = abs2 (v);
        const Double2 cn = exponent == 8 ? power<8> (c) : exponent == 10 ? power<10> (c)
                                                      : exponent == 5    ? power<5> (c)
                                                                         : power (c, exponent);
        const Double2 knee = v / kneeRoot (1.0 + cn, exponent);
        // Both lanes compute the knee and each then picks its result, so a knee value spoiled by
        // overflow is dropped here. A NaN fails the comparison and stays NaN.
        const Double2 s = c > 1000000.0 ? (v > 0.0 ? Double2 { 1.0, 1.0 } : Double2 { -1.0, -1.0 }) : knee;
        Double2 y = k.driveAmplitude * (s + k.even * s * s - k.odd * s * s * s);

        const Double2 dc = (y - dcX1) * k.dcGain + k.dcPole * dcY1;
        dcX1 = y;
        dcY1 = dc;
        y = dc;

        if constexpr (Transformer)
        {
            trPhi = k.trR * trPhi + k.trInputScale * y;
            const Double2 magnitude = abs2 (trPhi);
            const Double2 a = magnitude < k.trKnee ? magnitude : Double2 { k.trKnee, k.trKnee }; // std::min (|phi|, knee)
            Double2 p = k.trK * a * a + k.trM * a * a * a;
            const Double2 beyond = p + (magnitude - k.trKnee) * (2.0 * k.trK * k.trKnee + 3.0 * k.trM * k.trKnee * k.trKnee);
            p = magnitude > k.trKnee ? beyond : p;
            const Double2 nl = trPhi >= 0.0 ? -p : p;
            y = y + (nl - k.trR * trPrevious) / k.trInputScale;
            trPrevious = nl;
        }

        if constexpr (LowPassKind == 2)
        {
            const Double2 out = k.lpB0 * y + lpS1;
            lpS1 = k.lpB1 * y - k.lpA1 * out + lpS2;
            lpS2 = k.lpB2 * y - k.lpA2 * out;
            y = out;
        }
        else if constexpr (LowPassKind == 1)
        {
            const Double2 out = (y + lp1X1) * k.lp1Gain + k.lp1Pole * lp1Y1;
            lp1X1 = y;
            lp1Y1 = out;
            y = out;
        }

        // The wet signal gets its output gain before the mix, and the dry one is the up-sampled
        // input, so both share the oversampler's delay. At mix 0 only the dry signal and the
        // polarity remain.
        const double yL = y[0] * outputGain, yR = y[1] * outputGain;
        upL[i] = (float) ((xL + (yL - xL) * mix) * polarity);
        upR[i] = (float) ((xR + (yR - xR) * mix) * polarity);
    }

    // A section left out of this variant gets back the values it was loaded with.
    L.hpS1 = hpS1[0], R.hpS1 = hpS1[1], L.hpS2 = hpS2[0], R.hpS2 = hpS2[1];
    L.hp1X1 = hp1X1[0], R.hp1X1 = hp1X1[1], L.hp1Y1 = hp1Y1[0], R.hp1Y1 = hp1Y1[1];
    L.dcX1 = dcX1[0], R.dcX1 = dcX1[1], L.dcY1 = dcY1[0], R.dcY1 = dcY1[1];
    L.trPhi = trPhi[0], R.trPhi = trPhi[1], L.trPrevious = trPrevious[0], R.trPrevious = trPrevious[1];
    L.lpS1 = lpS1[0], R.lpS1 = lpS1[1], L.lpS2 = lpS2[0], R.lpS2 = lpS2[1];
    L.lp1X1 = lp1X1[0], R.lp1X1 = lp1X1[1], L.lp1Y1 = lp1Y1[0], R.lp1Y1 = lp1Y1[1];
    chunkPeak = peak;
}

void StudioPreamp::prepare (double sampleRate, int maxBlockSize)
{
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    blockSize = maxBlockSize < 2 ? 1 : maxBlockSize;
    // process reads 4 * m samples per chunk and designs its filters for 4 * rate, so the
    // oversampler set up here must keep that factor.
    auto fresh = std::make_unique<colour::HalfBandOversampler>();
    fresh->prepare (2, 2, true, true, blockSize);
    latency = (int) std::lround (fresh->latencyInSamples());
    oversampler = std::move (fresh);
    // Comes last so that it also clears the new oversampler, and so that the coefficients are
    // worked out again for the new rate.
    reset();
}

void StudioPreamp::reset()
{
    // No choice equals -1, so the next process call runs setup and clears the stages again.
    cachedModel = cachedHighPass = -1;
    for (auto& s : stages)
        s.clearState();
    if (oversampler != nullptr)
        oversampler->reset();
    // Makes the next chunk start with its gains on target instead of gliding from old values.
    firstBlock = true;
    readouts[1].store (-100.0f);
}

void StudioPreamp::process (float* left, float* right, int n)
{
    if (oversampler == nullptr || n < 1)
        return;

    const double F = 4.0 * rate;
    const double a = dsp::onePoleCoefficient (0.005, F);
    for (int offset = 0; offset < n;)
    {
        // A host block longer than the prepared size is split: 1000 samples with a blockSize of
        // 512 run as 512 and 488. Parameters are read again for each chunk.
        const int m = std::min (blockSize, n - offset);

        const int model = std::clamp ((int) std::lround (getParam (0)), 0, 2);
        const int hp = (int) std::lround (getParam (3));
        if (model != cachedModel || hp != cachedHighPass)
        {
            // A new model starts from cleared stages, as the old memory belongs to other curves
            // and filters. A change of high-pass alone keeps it, so the sound runs on.
            if (model != cachedModel)
                for (auto& s : stages)
                    s.clearState();
            for (auto& s : stages)
                s.setup (model, hp, F);
            cachedModel = model;
            cachedHighPass = hp;
        }

        const auto& row = modelSpecs[(size_t) model];
        const double g = std::clamp ((double) getParam (1), (double) row.gainMinDb, (double) row.gainMaxDb);
        // G is the gain relative to the model's nominal one, so the nominal setting without pad
        // drives the model at its reference level.
        const double G = g - row.nominalGainDb - (getParam (2) > 0.5f ? 20.0 : 0.0);
        const double R = getParam (8) > 0.5f ? 24.0 : 18.0;
        const double inTarget = std::pow (10.0, (R + G) / 20.0);
        // R lifts full scale to the model's level and is always taken off again; G is taken off
        // only with Auto Level. At nominal gain, R = 18 and Output 0 dB, the gains are about 7.94
        // and 0.126, which multiply to 1.
        const double outTarget = std::pow (10.0, ((double) getParam (6) - R - (getParam (5) > 0.5f ? G : 0.0)) / 20.0);
        const double mixTarget = (double) getParam (7) * 0.01;
        // "Invert" flips the polarity of everything that leaves the effect
        // (wet and dry after the mix); the model's character stays the same.
        const double polarityTarget = getParam (4) > 0.5f ? -1.0 : 1.0;
        if (firstBlock)
        {
            inputGain = inTarget;
            outputGain = outTarget;
            mix = mixTarget;
            polarity = polarityTarget;
            firstBlock = false;
        }

        float* channels[2] = { left + offset, right + offset };
        oversampler->processUp (channels, m);
        float* upL = oversampler->channel (0);
        float* upR = oversampler->channel (1);
        const int count = 4 * m;
        const Targets targets { inTarget, outTarget, mixTarget, polarityTarget, a };
        const auto& stage = stages[0];
        // setup gave both stages the same switches, so stage 0 can choose the variant for the
        // whole chunk and the sample loop needs no section tests.
        const bool highPass = stage.highPass, transformer = stage.transformer;
        const int lowPass = stage.lowPassKind;
        if (highPass)
        {
            if (transformer)
                lowPass == 2   ? processStages<true, true, 2> (upL, upR, count, targets)
                : lowPass == 1 ? processStages<true, true, 1> (upL, upR, count, targets)
                               : processStages<true, true, 0> (upL, upR, count, targets);
            else
                lowPass == 2   ? processStages<true, false, 2> (upL, upR, count, targets)
                : lowPass == 1 ? processStages<true, false, 1> (upL, upR, count, targets)
                               : processStages<true, false, 0> (upL, upR, count, targets);
        }
        else
        {
            if (transformer)
                lowPass == 2   ? processStages<false, true, 2> (upL, upR, count, targets)
                : lowPass == 1 ? processStages<false, true, 1> (upL, upR, count, targets)
                               : processStages<false, true, 0> (upL, upR, count, targets);
            else
                lowPass == 2   ? processStages<false, false, 2> (upL, upR, count, targets)
                : lowPass == 1 ? processStages<false, false, 1> (upL, upR, count, targets)
                               : processStages<false, false, 0> (upL, upR, count, targets);
        }
        const double peak = chunkPeak;
        oversampler->processDown (channels, m);
        // Peaks up to 0.00001 show as -100 dB, which also keeps zero out of the logarithm; a peak
        // of 7.94 shows as about 18. A later chunk of the same block overwrites the value.
        readouts[1].store (peak > 0.00001 ? (float) (20.0 * std::log10 (peak)) : -100.0f, std::memory_order_relaxed);
        offset += m;
    }
}

int createStudioPreamp (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<StudioPreamp> (out);
}
