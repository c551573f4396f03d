#include "effects/colour/OversampledStage.h"

#include "engine/core/ProgramFlags.h"

#include <cmath>

namespace colour
{
void OversampledStage::prepare (int maximumBlock)
{
    auto fresh = std::make_unique<HalfBandOversampler>();
    maxChunk = maximumBlock < 2 ? 1 : maximumBlock;
    fresh->prepare (2, 1, true, true, maxChunk);
    latencySamples = (int) std::lround (fresh->latencyInSamples());
    oversampler = std::move (fresh);
    wasReset = false;
}

bool OversampledStage::isActive() const noexcept
{
    return oversampler != nullptr && ProgramFlags::processing64.load (std::memory_order_relaxed);
}

void OversampledStage::resetOversampler() noexcept
{
    if (oversampler != nullptr)
        oversampler->reset();
    wasReset = false;
}

//==============================================================================
void OversampledDriveEffect::prepare (double sampleRate, int maximumBlock)
{
    baseRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    warmUpBlockLength = std::clamp (maximumBlock, 16, 256);
    stage.prepare (maximumBlock);
    // The first block would otherwise switch to the oversampled rate and reset
    // (and warm up) again; settle on the rate the flag asks for now.
    workingRate = targetRate();
    settled = false;
    reset();
    if (warmUp == WarmUp::silence)
    {
        prime = false;
        warmUpIterationsLeft = (int) (workingRate / warmUpBlockLength * 0.25);
        runWarmUp (warmUpIterationsLeft);
    }
}

void OversampledDriveEffect::reset()
{
    stage.resetOversampler();
    // Straight after a completed warm-up nothing has touched the state, so the
    // reset plus warm-up would land exactly here again: keep it.
    if (settled)
        return;
    clearState();
    prime = warmUp == WarmUp::silence;
    warmUpIterationsLeft = 0;
}

bool OversampledDriveEffect::runWarmUp (int maxIterations) noexcept
{
    const int factor = workingRate > 1.5 * baseRate ? 2 : 1;
    const int length = std::min (scratchLength, warmUpBlockLength * factor);
    for (int i = 0; i < maxIterations && warmUpIterationsLeft > 0; ++i)
    {
        std::fill_n (scratchLeft.data(), length, 0.0f);
        std::fill_n (scratchRight.data(), length, 0.0f);
        render (scratchLeft.data(), scratchRight.data(), length);
        --warmUpIterationsLeft;
    }
    settled = warmUpIterationsLeft == 0;
    return settled;
}

void OversampledDriveEffect::process (float* left, float* right, int n)
{
    const double target = targetRate();
    if (target != workingRate)
    {
        workingRate = target;
        settled = false;
        reset();
    }

    const bool oversampling = stage.isActive();
    if (prime)
    {
        prime = false;
        warmUpIterationsLeft = (int) (workingRate / warmUpBlockLength * 0.25);
    }
    if (warmUpIterationsLeft > 0)
    {
        // A share of the warm-up about the size of this block; until it is
        // done the input passes unshaped (through the oversampler when it is
        // in use, so the delay stays what latencySamples reports).
        const int share = std::max (2, (n + warmUpBlockLength - 1) / warmUpBlockLength);
        if (! runWarmUp (share))
        {
            if (oversampling)
                stage.process (left, right, n, [] (float*, float*, int) noexcept {});
            else
                stage.clearWasReset();
            return;
        }
    }

    if (n < 1)
    {
        if (oversampling)
            stage.process (left, right, 0, [] (float*, float*, int) noexcept {});
        return;
    }
    settled = false;

    if (! oversampling)
    {
        stage.clearWasReset();
        render (left, right, n);
        return;
    }
    stage.process (left, right, n, [this] (float* a, float* b, int count) noexcept
                   { render (a, b, count); });
    afterOversampledBlock (left, right, n);
}
} // namespace colour
