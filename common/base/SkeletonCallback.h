#pragma once

// The audio callback the start-up window runs until the engine takes over:
// it clears every output and counts blocks, so the window can show that the
// device is running. Audio thread: audioDeviceIOCallbackWithContext.

#include <atomic>
#include <juce_audio_devices/juce_audio_devices.h>

class SkeletonCallback : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    uint64_t blocksProcessed() const noexcept { return blocks.load (std::memory_order_relaxed); }
    double currentSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> blocks { 0 };
    std::atomic<double> sampleRate { 0.0 };
};
