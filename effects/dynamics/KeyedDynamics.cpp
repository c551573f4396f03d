/*
 * Turns stored settings and sample rates into the numbers the effects' sample loops need: clamped
 * parameters, smoothing coefficients, a gain curve in dB, key filter designs and delay lengths.
 * The free functions keep no state, though the live mode test reads a program-wide flag. The ring
 * size chosen when the ring is prepared later caps the look-ahead length, so preparing comes
 * first.
 */
#include "effects/dynamics/KeyedDynamics.h"

#include "effects/core/DspHelpers.h"
#include "engine/core/ProgramFlags.h"

#include <algorithm>

namespace dynamics
{
float readParam (const InsertEffect& fx, int index) noexcept
{
    const auto* info = fx.paramInfo (index);
    const float v = fx.getParam (index);
    if (info == nullptr)
        return std::isfinite (v) ? v : 0.0f;
    if (! std::isfinite (v))
        return info->def;
    return std::clamp (v, info->min, info->max);
}

double coefficientForMs (double timeMs, double sampleRate) noexcept
{
    return coefficientForSeconds (timeMs / 1000.0, sampleRate);
}

double coefficientForSeconds (double timeSeconds, double sampleRate) noexcept
{
    return dsp::onePoleCoefficient (timeSeconds, sampleRate);
}

float compressorCurveDb (float overDb, float kneeDb, float ratio) noexcept
{
    // Output dB lost per input dB over the threshold: ratio 4 gives -0.75, so 12 dB over becomes
    // -9 dB.
    const float slope = 1.0f / ratio - 1.0f;
    const float halfKnee = kneeDb * 0.5f;
    if (kneeDb > 0.0f && overDb > -halfKnee && overDb < halfKnee)
    {
        const float x = overDb + halfKnee;
        // This parabola meets both straight parts without a step. With knee 6 and ratio 4, a level
        // at the threshold gives x = 3 and -0.5625 dB.
        return slope * x * x / (2.0f * kneeDb);
    }
    if (overDb >= halfKnee || (kneeDb <= 0.0f && overDb > 0.0f))
        return slope * overDb;
    return 0.0f;
}

void KeyFilter::reset() noexcept
{
    highPass.reset();
    lowPass.reset();
    // No cutoff that switches the high-pass on can equal -1, so the next update that needs it
    // designs it afresh.
    highPassCutoff = -1.0f;
    lowPassCutoff = -1.0f;
}

void KeyFilter::update (float highPassHz, float lowPassHz, double sampleRate) noexcept
{
    highPassOn = highPassHz > highPassOffHz;
    if (! highPassOn)
    {
        // Clearing while off keeps old samples from sounding when the filter comes back on.
        highPass.reset();
        highPassCutoff = -1.0f;
    }
    else if (highPassHz != highPassCutoff)
    {
        highPass.setCoefficients (dsp::rbj::highPass (highPassHz, sampleRate));
        highPassCutoff = highPassHz;
    }

    lowPassOn = lowPassHz < lowPassOffHz;
    if (! lowPassOn)
    {
        lowPass.reset();
        lowPassCutoff = -1.0f;
    }
    else if (lowPassHz != lowPassCutoff)
    {
        lowPass.setCoefficients (dsp::rbj::lowPass (lowPassHz, sampleRate));
        lowPassCutoff = lowPassHz;
    }
}

uint32_t lookAheadRingSize (double sampleRate, double maxSeconds) noexcept
{
    double needed = std::ceil (maxSeconds * sampleRate) + 8.0;
    // Infinity would otherwise clamp to 2^30 entries; here it gives the smallest ring.
    if (! std::isfinite (needed))
        needed = 64.0;
    // The upper limit is itself a power of two, so the doubling below ends before size can
    // overflow.
    needed = std::clamp (needed, 64.0, (double) (1u << 30));
    uint32_t size = 64;
    while ((double) size < needed)
        size <<= 1;
    return size;
}

bool liveModeDropsLookAhead (float liveModeChoice) noexcept
{
    return ProgramFlags::liveMode.load (std::memory_order_relaxed) && liveModeChoice < 0.5f;
}

int lookAheadSamples (float timeMs, float liveModeChoice, double sampleRate, uint32_t ringSize) noexcept
{
    if (ringSize < 4 || liveModeDropsLookAhead (liveModeChoice))
        return 0;
    const double samples = (double) timeMs * sampleRate / 1000.0;
    if (! std::isfinite (samples) || samples <= 0.0)
        return 0;
    // The guard above makes this at least 1; a ring of 256 allows 253.
    const double limit = (double) ringSize - 3.0;
    return (int) std::min (std::round (samples), limit); // std::round: half away from zero
}

void LookAheadRing::prepare (double sampleRate, double maxSeconds)
{
    const uint32_t n = lookAheadRingSize (sampleRate, maxSeconds);
    ringL.assign (n, 0.0f);
    ringR.assign (n, 0.0f);
    // n is a power of two, so n - 1 wraps indices with a bitwise and (256 gives 255).
    mask = n - 1;
    writePos = 0;
}

void LookAheadRing::clear() noexcept
{
    std::fill (ringL.begin(), ringL.end(), 0.0f);
    std::fill (ringR.begin(), ringR.end(), 0.0f);
    writePos = 0;
}
} // namespace dynamics
