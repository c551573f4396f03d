#include "effects/colour/StudioPreamp.h"

#include "effects/colour/ColourEffects.h"
#include "effects/core/DspHelpers.h"

#include <cmath>
#include <numbers>

namespace
{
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

constexpr double highPassCornersHz[5] = { 0.0, 50.0, 80.0, 160.0, 300.0 };
constexpr double pi = std::numbers::pi;
} // namespace

const std::array<StudioPreamp::ModelSpec, 3> StudioPreamp::modelSpecs { {
    { 20.0f, 80.0f, 40.0f, 27.0f, 8, 0.0013f, 0.0f, 20.0f, 0.0005f, 5.0f, 40000.0f, 2 },
    { 34.0f, 69.0f, 45.0f, 31.0f, 10, 0.009f, 0.06f, 24.0f, 0.0004f, 4.1f, 38000.0f, 1 },
    { 0.0f, 60.0f, 30.0f, 21.0f, 5, 0.032f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0 },
} };

int StudioPreamp::numParams() const { return (int) std::size (studioPreampParams); }
const ParamInfo* StudioPreamp::paramInfo (int index) const { return &studioPreampParams[index]; }

void StudioPreamp::ChannelStage::clearState() noexcept
{
    dcX1 = dcY1 = hp1X1 = hp1Y1 = lp1X1 = lp1Y1 = 0.0;
    lpS1 = lpS2 = hpS1 = hpS2 = 0.0;
    trPhi = trPrevious = 0.0;
}

void StudioPreamp::ChannelStage::setup (int model, int highPassIndex, double F) noexcept
{
    const auto& row = modelSpecs[(size_t) std::clamp (model, 0, 2)];

    const double kDc = std::tan (pi * (double) row.dcCornerHz / F);
    dcPole = (1.0 - kDc) / (1.0 + kDc);
    dcGain = 1.0 / (1.0 + kDc);

    const double u = row.transformerAmount;
    transformer = u > 0.0;
    if (transformer)
    {
        trR = std::exp (-2.0 * pi * 8.0 / F);
        trInputScale = std::sqrt (1.0 - 2.0 * trR * std::cos (2.0 * pi * 50.0 / F) + trR * trR);
        const double H = std::pow (10.0, (double) row.transformerReferenceDb / 20.0);
        trK = 0.7312 * u / (0.5093 * H);
        trM = u * 0.2688 / (0.75 * H * H);
        trKnee = (std::sqrt (4.0 * trK * trK + 12.0 * 0.7 * trM) - 2.0 * trK) / (6.0 * trM);
    }

    lowPassKind = row.lowPassKind;
    const double fc = std::min (0.45 * F, (double) row.lowPassCornerHz);
    if (lowPassKind == 2)
    {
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

double StudioPreamp::ChannelStage::processSample (double x) noexcept
{
    if (highPass)
    {
        const double y = hpB0 * x + hpS1;
        hpS1 = hpB1 * x - hpA1 * y + hpS2;
        hpS2 = hpB2 * x - hpA2 * y;
        const double z = (y - hp1X1) * hp1Gain + hp1Pole * hp1Y1;
        hp1X1 = y;
        hp1Y1 = z;
        x = z;
    }

    const double v = x / driveAmplitude, c = std::abs (v);
    double s;
    if (c > 1000000.0)
        s = v > 0.0 ? 1.0 : -1.0;
    else
    {
        double cn = c;
        for (int i = 1; i < exponent; ++i)
            cn *= c;
        s = v / std::pow (1.0 + cn, 1.0 / exponent);
    }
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
        if (std::abs (trPhi) > trKnee)
            p += (std::abs (trPhi) - trKnee) * (2.0 * trK * trKnee + 3.0 * trM * trKnee * trKnee);
        const double nl = trPhi >= 0.0 ? -p : p;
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

void StudioPreamp::prepare (double sampleRate, int maxBlockSize)
{
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    blockSize = maxBlockSize < 2 ? 1 : maxBlockSize;
    auto fresh = std::make_unique<colour::HalfBandOversampler>();
    fresh->prepare (2, 2, true, true, blockSize);
    latency = (int) std::lround (fresh->latencyInSamples());
    oversampler = std::move (fresh);
    reset();
}

void StudioPreamp::reset()
{
    cachedModel = cachedHighPass = -1;
    for (auto& s : stages)
        s.clearState();
    if (oversampler != nullptr)
        oversampler->reset();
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
        const int m = std::min (blockSize, n - offset);

        const int model = std::clamp ((int) std::lround (getParam (0)), 0, 2);
        const int hp = (int) std::lround (getParam (3));
        if (model != cachedModel || hp != cachedHighPass)
        {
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
        const double G = g - row.nominalGainDb - (getParam (2) > 0.5f ? 20.0 : 0.0);
        const double R = getParam (8) > 0.5f ? 24.0 : 18.0;
        const double inTarget = std::pow (10.0, (R + G) / 20.0);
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
        double peak = 0.0;
        for (int i = 0; i < count; ++i)
        {
            inputGain += (inTarget - inputGain) * (1.0 - a);
            outputGain += (outTarget - outputGain) * (1.0 - a);
            mix += (mixTarget - mix) * (1.0 - a);
            polarity += (polarityTarget - polarity) * (1.0 - a);
            const double xL = upL[i], xR = upR[i];
            peak = std::max ({ peak, std::abs (inputGain * xL), std::abs (inputGain * xR) });
            const double yL = stages[0].processSample (inputGain * xL) * outputGain;
            const double yR = stages[1].processSample (inputGain * xR) * outputGain;
            upL[i] = (float) ((xL + (yL - xL) * mix) * polarity);
            upR[i] = (float) ((xR + (yR - xR) * mix) * polarity);
        }
        oversampler->processDown (channels, m);
        readouts[1].store (peak > 0.00001 ? (float) (20.0 * std::log10 (peak)) : -100.0f, std::memory_order_relaxed);
        offset += m;
    }
}

int createStudioPreamp (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<StudioPreamp> (out);
}
