#include "effects/time/GateReverbCore.h"

#include "effects/time/TimeDsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr std::array<float, GateReverbCore::numLines> lineBaseMs { 23.3f, 29.9f, 37.1f, 41.7f, 48.9f, 54.7f, 61.3f, 67.9f };
constexpr std::array<float, GateReverbCore::numLines> lfoRateHz { 0.08f, 0.137f, 0.194f, 0.251f, 0.308f, 0.365f, 0.422f, 0.479f };
constexpr std::array<float, GateReverbCore::numDiffuserStages> diffuserMs { 4.9f, 7.1f, 10.3f, 13.7f };
constexpr float rightDiffuserScale = 1.09f;

struct EarlyTap
{
    float rightMs, leftMs, gain;
};
constexpr std::array<EarlyTap, 5> earlyTaps { { { 9.7f, 7.1f, 0.8f },
                                                { 16.9f, 13.3f, 0.6f },
                                                { 25.3f, 21.7f, 0.5f },
                                                { 36.7f, 31.9f, 0.35f },
                                                { 47.9f, 43.1f, 0.25f } } };

constexpr std::array<float, 3> modeSizeScale { 0.8f, 1.5f, 0.6f };
constexpr std::array<float, 3> modeEarlyLevel { 0.55f, 0.3f, 0.0f };

/** Smallest power of two from 64 that is not below minimum. */
uint32_t powerOfTwoAtLeast (double minimum)
{
    uint32_t n = 64;
    while ((double) n < minimum)
        n <<= 1;
    return n;
}

/** A non-finite value acts as the low end of its range; otherwise clamped. */
float finiteClamp (float v, float lo, float hi) noexcept
{
    return std::isfinite (v) ? std::clamp (v, lo, hi) : lo;
}

/** Exact float equality, so a NaN field never matches and forces a recomputation. */
bool sameParams (const GateReverbCore::Params& a, const GateReverbCore::Params& b) noexcept
{
    return a.mode == b.mode && a.preDelayMs == b.preDelayMs && a.size == b.size && a.decaySeconds == b.decaySeconds
           && a.damping == b.damping && a.diffusion == b.diffusion && a.modulation == b.modulation && a.width == b.width
           && a.loCutHz == b.loCutHz && a.hiCutHz == b.hiCutHz;
}
} // namespace

GateReverbCore::GateReverbCore()
{
    for (auto& d : diffusers)
        d.length = 1;
}

void GateReverbCore::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    for (int i = 0; i < numLines; ++i)
        lfoIncrement[(size_t) i] = (float) (lfoRateHz[(size_t) i] / rate);
    cacheValid = false;

    const uint32_t n1 = powerOfTwoAtLeast (std::ceil (0.26 * rate) + 8.0);
    preL.assign (n1, 0.0f);
    preR.assign (n1, 0.0f);
    preMask = n1 - 1;

    const uint32_t n2 = powerOfTwoAtLeast (std::ceil (0.17 * rate) + 16.0);
    for (auto& line : lines)
        line.assign (n2, 0.0f);
    lineMask = n2 - 1;

    for (int side = 0; side < 2; ++side)
    {
        for (int k = 0; k < numDiffuserStages; ++k)
        {
            auto& d = diffusers[(size_t) (side * numDiffuserStages + k)];
            const float scaledMs = (side == 0 ? 1.0f : rightDiffuserScale) * diffuserMs[(size_t) k];
            d.length = std::max (8, timefx::roundHalfAway ((double) scaledMs * 0.001 * rate));
            d.buffer.assign ((size_t) d.length, 0.0f);
            d.index = 0;
        }
    }

    for (size_t k = 0; k < earlyTaps.size(); ++k)
    {
        erRightOffset[k] = (float) (earlyTaps[k].rightMs * 0.001 * rate);
        erLeftOffset[k] = (float) (earlyTaps[k].leftMs * 0.001 * rate);
    }

    reset();
}

void GateReverbCore::reset() noexcept
{
    std::fill (preL.begin(), preL.end(), 0.0f);
    std::fill (preR.begin(), preR.end(), 0.0f);
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    for (auto& d : diffusers)
        std::fill (d.buffer.begin(), d.buffer.end(), 0.0f);
    preWrite = 0;
    lineWrite = 0;
    dampState.fill (0.0);
    for (int i = 0; i < numLines; ++i)
        lfoPhase[(size_t) i] = (float) i / (float) numLines;
    loState.fill (0.0f);
    hiState.fill (0.0f);
    force = true;
}

void GateReverbCore::setParams (const Params& p) noexcept
{
    if (! force && cacheValid && sameParams (p, cached))
    {
        if (settled)
            return;

        bool close = std::abs (preTarget - preCurrent) < 0.01f;
        for (int i = 0; i < numLines && close; ++i)
            close = std::abs (lengthTarget[(size_t) i] - lengthCurrent[(size_t) i]) < 0.01f
                    && std::abs (gainTarget[(size_t) i] - gainCurrent[(size_t) i]) < 0.00001f;
        if (close)
        {
            preCurrent = preTarget;
            lengthCurrent = lengthTarget;
            gainCurrent = gainTarget;
            settled = true;
        }
        return;
    }

    settled = false;
    cached = p;
    cacheValid = true;

    // Three owners fill the record; mode and size are clamped here so no owner can
    // index past the mode tables or stretch a line beyond its buffer.
    const int mode = std::clamp ((int) p.mode, 0, 2);
    const float size = finiteClamp (p.size, 0.0f, 1.0f);
    const float decay = std::isfinite (p.decaySeconds) ? std::max (p.decaySeconds, 0.1f) : 0.1f;

    const double t60 = (double) decay * 1.12;
    for (int i = 0; i < numLines; ++i)
    {
        const double lengthSeconds = (double) lineBaseMs[(size_t) i] * modeSizeScale[(size_t) mode] * (size + 0.5) * 0.001;
        gainTarget[(size_t) i] = (float) std::pow (10.0, -3.0 * lengthSeconds / t60);
        lengthTarget[(size_t) i] = (float) (lengthSeconds * rate);
    }

    double cornerHz = 20000.0;
    if (std::isfinite (p.damping) && p.damping >= 0.0f)
        cornerHz = 20000.0 * std::pow (0.06, (double) std::min (p.damping, 1.0f));
    cornerHz = std::min (cornerHz, 0.45 * rate);
    dampCoefficient = 1.0 - std::exp (-2.0 * std::numbers::pi * cornerHz / rate);

    diffuserCoefficient = 0.35f + 0.4f * finiteClamp (p.diffusion, 0.0f, 1.0f) + (mode == 2 ? 0.05f : 0.0f);
    earlyLevel = modeEarlyLevel[(size_t) mode];

    modulationSamples = (float) (finiteClamp (p.modulation, 0.0f, 1.0f) * 0.0012 * rate);
    for (int i = 0; i < numLines; ++i)
        lineDepth[(size_t) i] = (i % 2 == 0 ? 0.6f : 1.0f) * modulationSamples;

    preTarget = (float) (finiteClamp (p.preDelayMs, 0.0f, 200.0f) * 0.001 * rate);
    width = finiteClamp (p.width, 0.0f, 1.0f);

    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    const float rateF = (float) rate;
    loCutCoefficient = 1.0f - std::exp (-twoPi * finiteClamp (p.loCutHz, 20.0f, 1000.0f) / rateF);
    hiCutCoefficient = 1.0f - std::exp (-twoPi * std::min (0.45f * rateF, finiteClamp (p.hiCutHz, 1000.0f, 20000.0f)) / rateF);

    if (force)
    {
        lengthCurrent = lengthTarget;
        gainCurrent = gainTarget;
        preCurrent = preTarget;
        force = false;
    }
}

float GateReverbCore::readPreDelay (const std::vector<float>& line, float delaySamples) const noexcept
{
    const float pos = (float) preWrite - delaySamples;
    const int32_t fl = timefx::floorToInt (pos);
    const float frac = pos - (float) fl;
    // Two's-complement wrap of a negative index, then the mask: never out of bounds.
    const uint32_t i0 = (uint32_t) fl & preMask;
    const uint32_t i1 = (i0 + 1) & preMask;
    return line[i0] * (1.0f - frac) + line[i1] * frac;
}

void GateReverbCore::processSample (float inL, float inR, float& outL, float& outR) noexcept
{
    if (preL.empty())
    {
        outL = outR = 0.0f;
        return;
    }

    if (! settled)
        preCurrent += (preTarget - preCurrent) * 0.001f;

    preL[preWrite] = inL;
    preR[preWrite] = inR;
    const float tapL = readPreDelay (preL, preCurrent);
    const float tapR = readPreDelay (preR, preCurrent);

    float erA = 0.0f, erB = 0.0f;
    if (earlyLevel > 0.0f)
    {
        for (size_t k = 0; k < earlyTaps.size(); ++k)
        {
            erA += earlyTaps[k].gain * readPreDelay (preR, erRightOffset[k] + preCurrent);
            erB += earlyTaps[k].gain * readPreDelay (preL, erLeftOffset[k] + preCurrent);
        }
        erA *= 0.35f;
        erB *= 0.35f;
    }

    const float g = diffuserCoefficient;
    float diffL = tapL, diffR = tapR;
    for (int k = 0; k < numDiffuserStages * 2; ++k)
    {
        auto& stage = diffusers[(size_t) k];
        float& x = k < numDiffuserStages ? diffL : diffR;
        const float d = stage.buffer[(size_t) stage.index];
        const float v = x - g * d;
        stage.buffer[(size_t) stage.index] = v;
        if (++stage.index >= stage.length)
            stage.index = 0;
        x = g * v + d;
    }

    std::array<float, numLines> tap {};
    for (int i = 0; i < numLines; ++i)
    {
        const auto s = (size_t) i;
        if (! settled)
        {
            lengthCurrent[s] += (lengthTarget[s] - lengthCurrent[s]) * 0.0004f;
            gainCurrent[s] += (gainTarget[s] - gainCurrent[s]) * 0.002f;
        }

        float phase = lfoPhase[s] + lfoIncrement[s];
        if (phase >= 1.0f)
            phase -= 1.0f;
        lfoPhase[s] = phase;
        const float t = phase < 0.5f ? 2.0f * phase : 2.0f * phase - 2.0f;
        const float sine = 4.0f * t * (1.0f - std::abs (t));
        const float lfo = sine + 0.225f * (sine * std::abs (sine) - sine);

        const float delay = std::max (lengthCurrent[s] + lfo * lineDepth[s], 4.0f);
        const float pos = (float) lineWrite - delay;
        const int32_t fl = timefx::floorToInt (pos);
        const float f = pos - (float) fl;
        const uint32_t i0 = (uint32_t) fl & lineMask;
        const auto& line = lines[s];
        const float ym1 = line[(i0 - 1) & lineMask];
        const float y0 = line[i0];
        const float y1 = line[(i0 + 1) & lineMask];
        const float y2 = line[(i0 + 2) & lineMask];
        const float c1 = 0.5f * (y1 - ym1);
        const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        tap[s] = ((c3 * f + c2) * f + c1) * f + y0;
    }

    std::array<double, numLines> v {};
    double sum = 0.0;
    for (int i = 0; i < numLines; ++i)
    {
        const auto s = (size_t) i;
        dampState[s] += ((double) tap[s] - dampState[s]) * dampCoefficient;
        v[s] = dampState[s] * (double) gainCurrent[s];
        sum += v[s];
    }

    // Householder reflection for N = 8: v - (2/8) * sum.
    const double h = -0.25 * sum;
    constexpr std::array<float, numLines> injectSign { 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f };
    for (int i = 0; i < numLines; ++i)
    {
        const auto s = (size_t) i;
        const float source = (i % 2 == 0) ? diffL : diffR;
        lines[s][lineWrite] = (float) (v[s] + h + (double) (injectSign[s] * 0.5f * source));
    }

    const float a = 0.55f * (tap[1] - tap[3] - tap[5] + tap[7]) + earlyLevel * erA;
    const float b = 0.55f * (tap[0] - tap[2] + tap[4] - tap[6]) + earlyLevel * erB;
    const float near = 0.5f + 0.5f * width, far = 0.5f - 0.5f * width;
    std::array<float, 2> out { near * b + far * a, near * a + far * b };

    for (size_t c = 0; c < 2; ++c)
    {
        hiState[c] += hiCutCoefficient * (out[c] - hiState[c]);
        loState[c] += loCutCoefficient * (hiState[c] - loState[c]);
        out[c] = hiState[c] - loState[c];
    }
    outL = out[0];
    outR = out[1];

    preWrite = (preWrite + 1) & preMask;
    lineWrite = (lineWrite + 1) & lineMask;
}
