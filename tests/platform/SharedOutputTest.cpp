// The shared output for the start-up sound: a running JACK server, else ALSA's
// "default" PCM, never a raw device; nothing open when neither works.

#include "platform/SharedOutput.h"

#include <gtest/gtest.h>

TEST (SharedOutput, opensJackOrAlsaDefaultOrNothing)
{
    juce::AudioDeviceManager manager;
    const auto error = platform::openSharedOutput (manager);
    auto* device = manager.getCurrentAudioDevice();
    if (error.isNotEmpty())
    {
        EXPECT_EQ (device, nullptr) << error;
        EXPECT_TRUE (juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_EXPECT_JACK", {}).isEmpty()) << "the JACK server was not used: " << error;
        return;
    }
    ASSERT_NE (device, nullptr);
    const auto type = device->getTypeName();
    EXPECT_TRUE (type == "JACK" || (type == "ALSA" && device->getName().containsIgnoreCase ("default"))) << type << " " << device->getName();
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 0);
    EXPECT_LE (device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    // A JACK server started for this test must be the one chosen.
    if (juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_EXPECT_JACK", {}).isNotEmpty())
    {
        EXPECT_EQ (type, "JACK");
    }
}
