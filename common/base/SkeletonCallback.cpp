/*
 * Keeps the device silent and publishes its state through two atomics, a block count and a sample
 * rate that is 0 when stopped.
 */
#include "common/base/SkeletonCallback.h"

#include "platform/ScopedFlushToZero.h"

#include <cstring>

void SkeletonCallback::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                                         int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    platform::ScopedFlushToZero ftz;
    // Channel pointers may be null. A negative numSamples is clamped before the cast, which would
    // turn it into a huge length.
    for (int ch = 0; ch < numOutputs; ++ch)
        if (outputs[ch] != nullptr)
            std::memset (outputs[ch], 0, sizeof (float) * (size_t) juce::jmax (0, numSamples));
    blocks.fetch_add (1, std::memory_order_relaxed);
}

void SkeletonCallback::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    sampleRate.store (device != nullptr ? device->getCurrentSampleRate() : 0.0);
}

void SkeletonCallback::audioDeviceStopped()
{
    sampleRate.store (0.0);
}
