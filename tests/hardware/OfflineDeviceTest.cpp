// The offline device is the only one listed when chosen, opens at 48 kHz and
// calls its callback from its clock thread.

#include "hardware/OfflineDeviceType.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Counts the blocks a device delivers and watches its inputs for any sample that is not zero,
// which lets the test show that the device runs and that its inputs are silent. Both results are
// atomic because the device's thread writes them while the test thread polls.
struct CountingCallback : juce::AudioIODeviceCallback
{
    std::atomic<int> blocks { 0 };
    // Goes from true to false and never back, so one non-zero sample in any block is remembered.
    std::atomic<bool> silentInputs { true };
    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numIns; ++c)
            for (int i = 0; i < n; ++i)
                if (ins[c][i] != 0.0f)
                    silentInputs = false;
        for (int c = 0; c < numOuts; ++c)
            juce::FloatVectorOperations::clear (outs[c], n);
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};
} // namespace

TEST (OfflineDevice, theDeviceManagerOpensItAndItRuns)
{
    setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);
    juce::AudioDeviceManager manager;
    addAudioDeviceTypes (manager);
    manager.initialise (512, 512, nullptr, true);
    auto* device = manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), offlineDeviceName);
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 8);

    CountingCallback callback;
    manager.addAudioCallback (&callback);
    for (int i = 0; i < 2000 && callback.blocks < 5; ++i) // up to 10 s on a loaded machine
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // Removed before the results are checked, so no later block can change them.
    manager.removeAudioCallback (&callback);
    EXPECT_GE (callback.blocks.load(), 5);
    EXPECT_TRUE (callback.silentInputs.load());
    manager.closeAudioDevice();
    // The variable holds for the whole process and would otherwise reach the tests that run after
    // this one.
    unsetenv ("ZANTU_AUDIO_DEVICES");
}
