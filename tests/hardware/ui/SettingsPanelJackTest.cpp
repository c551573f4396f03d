// The audio settings panel over a private JACK server (dummy back end): the
// round-trip figure is the server's port latencies as jack_lsp reports them,
// the buffer size is the server's and says so, and a size changed with
// jack_bufsize while the panel is shown reaches its box.

#include "HardwareWindowFixtures.h"
#include "tests/hardware/PrivateJackd.h"

#include "hardware/JackLibrary.h"
#include "hardware/ui/SettingsPanel.h"

#include <gtest/gtest.h>

using HardwareUi::SettingsPanel;

namespace
{
constexpr double rateHz = 48000.0;

/** A command's output, or empty when it did not finish. */
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return {};
    auto text = child.readAllProcessOutput();
    child.waitForProcessToFinish (10000);
    return text;
}

/** "total latency = N frames" of a port in jack_lsp -L's answer, or -1. */
int listedLatency (const juce::String& listing, const juce::String& port)
{
    const auto after = listing.fromFirstOccurrenceOf (port + "\n", false, false);
    if (after.isEmpty())
        return -1;
    const auto line = after.upToFirstOccurrenceOf ("\n", false, false);
    if (! line.contains ("total latency ="))
        return -1;
    return line.fromFirstOccurrenceOf ("=", false, false).trim().getIntValue();
}

/** The server's round trip in ms: capture plus playback latency of the ports the device uses. */
double serverRoundTripMs()
{
    const auto listing = run ({ "jack_lsp", "-L" });
    const int capture = listedLatency (listing, "system:capture_1");
    const int playback = listedLatency (listing, "system:playback_1");
    if (capture < 0 || playback < 0)
        return -1.0;
    return (capture + playback) * 1000.0 / rateHz;
}

/** The ms figure at the start of "Round trip about X ms ...". */
double shownMs (const juce::String& status)
{
    return status.fromFirstOccurrenceOf ("Round trip about ", false, false).upToFirstOccurrenceOf (" ms", false, false).getDoubleValue();
}

class SettingsPanelJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! juce::File ("/usr/bin/jackd").existsAsFile() || ! juce::File ("/usr/bin/jack_bufsize").existsAsFile()
            || ! JackLibrary::get().loaded())
            GTEST_SKIP() << "jackd, jack-tools or libjack is not installed";
        serverName = hwtest::PrivateJackd::nameFor ("zantu-settings");
        setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        ASSERT_TRUE (jackd.start (serverName, 256));
        ASSERT_TRUE (testkit::pumpUntil ([]
                                         { return jackServerAnswers(); },
                                         20000))
            << "the private jackd did not start";

        manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
        manager.setCurrentAudioDeviceType ("JACK", true);
        auto setup = manager.getAudioDeviceSetup();
        setup.inputDeviceName = setup.outputDeviceName = "system";
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.setRange (0, 2, true);
        setup.outputChannels.setRange (0, 2, true);
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    }

    void TearDown() override
    {
        manager.closeAudioDevice();
        jackd.stop();
        unsetenv ("JACK_DEFAULT_SERVER");
    }

    juce::String serverName;
    hwtest::PrivateJackd jackd;
    juce::AudioDeviceManager manager;
};
} // namespace

TEST_F (SettingsPanelJack, the_round_trip_is_the_servers_port_latencies_and_follows_a_size_set_outside)
{
    SettingsPanel panel (manager, {}, {});
    panel.setSize (700, 380);

    EXPECT_TRUE (panel.isBufferSetByServer());
    EXPECT_EQ (panel.bufferBox.getText(), "256 samples");
    EXPECT_EQ (panel.bufferBox.getTooltip(), "Set by the sound server");
    const double at256 = serverRoundTripMs();
    ASSERT_GT (at256, 0.0);
    EXPECT_NEAR (shownMs (panel.getStatus()), at256, 0.1) << panel.getStatus();
    EXPECT_TRUE (panel.getStatus().contains ("sound server")) << panel.getStatus();

    // The server changes its size while the panel is shown: nothing tells the device manager.
    run ({ "jack_bufsize", "512" });
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return panel.bufferBox.getText() == "512 samples"; },
                                     10000))
        << panel.bufferBox.getText();
    const double at512 = serverRoundTripMs();
    ASSERT_GT (at512, at256);
    EXPECT_NEAR (shownMs (panel.getStatus()), at512, 0.1) << panel.getStatus();
    EXPECT_EQ (panel.bufferBox.getNumItems(), 1) << "the server's size is the only one offered";
}
