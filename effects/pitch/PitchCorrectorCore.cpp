/*
 * Keeps the dry signal in step with the shifted voice: rings and shifter are sized together, and a
 * range change or reset clears both.
 */
#include "effects/pitch/PitchCorrectorCore.h"

#include <algorithm>
#include <cmath>

void PitchCorrectorCore::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
    core.prepare (sampleRate);
    // At 48000 Hz this is 2070 + 304 = 2374, rounded up to 4096 so that ringMask can wrap
    // positions.
    const int64_t needed = (int64_t) std::ceil (std::ceil (sampleRate / 65.0) * 2.8) + 304;
    int64_t size = 1024;
    while (size < needed)
        size <<= 1;
    dryL.assign ((size_t) size, 0.0f);
    dryR.assign ((size_t) size, 0.0f);
    ringMask = size - 1;
    monoIn.assign (chunkSize, 0.0f);
    voiceOut.assign (chunkSize, 0.0f);
    setRange (1);
}

void PitchCorrectorCore::setRange (int index) noexcept
{
    rangeIndex = std::clamp (index, 0, PitchShiftCore::numRanges - 1);
    core.setRange (rangeIndex);
    reset();
}

void PitchCorrectorCore::reset() noexcept
{
    core.reset();
    std::fill (dryL.begin(), dryL.end(), 0.0f);
    std::fill (dryR.begin(), dryR.end(), 0.0f);
    ringWrite = 0;
}
