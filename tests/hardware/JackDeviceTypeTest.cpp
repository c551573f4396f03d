// The program's JACK device on a private server (jackd's dummy back end,
// "system", 2 in, 2 out) that goes away under it, killed or stopped in order,
// and is started again under the same name: the device waits with its
// channels and figures as they were, and is the new server's client again
// with the same ports, the connections they had (one made from outside among
// them) and its callback started at the new server's buffer size.

#include "hardware/JackDeviceType.h"
#include "hardware/JackLibrary.h"
#include "hardware/OfflineDeviceType.h"
#include "tests/hardware/PrivateJackd.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <map>

namespace
{
struct Probe : juce::AudioIODeviceCallback
{
    std::atomic<int> blocks { 0 }, starts { 0 }, stops { 0 }, startedAtBuffer { 0 };

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outs, int numOuts, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOuts; ++c)
            juce::FloatVectorOperations::fill (outs[c], 0.25f, n);
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        startedAtBuffer.store (device->getCurrentBufferSizeSamples());
        ++starts;
    }
    void audioDeviceStopped() override { ++stops; }
};

/** Every connection of the program's client, "port>other", as the server lists them. */
juce::StringArray programConnections()
{
    const auto& jack = JackLibrary::get();
    jack_status_t status {};
    auto* client = jack.clientOpen ("Zantu Mix looker", JackNoStartServer, &status);
    juce::StringArray found;
    if (client == nullptr)
        return found;
    if (const char** ports = jack.getPorts (client, (juce::String (jackClientName) + ":.*").toRawUTF8(), nullptr, 0))
    {
        for (int i = 0; ports[i] != nullptr; ++i)
            if (const char** others = jack.portGetAllConnections (client, jack.portByName (client, ports[i])))
            {
                for (int k = 0; others[k] != nullptr; ++k)
                    found.add (juce::String (ports[i]) + ">" + others[k]);
                jack.freeMemory (others);
            }
        jack.freeMemory (ports);
    }
    jack.clientClose (client);
    found.sort (false);
    return found;
}

bool connectFromOutside (const char* from, const char* to)
{
    const auto& jack = JackLibrary::get();
    jack_status_t status {};
    auto* client = jack.clientOpen ("Zantu Mix patchbay", JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    const bool made = jack.connect (client, from, to) == 0;
    jack.clientClose (client);
    return made;
}

class JackDeviceReturn : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (! juce::File ("/usr/bin/jackd").existsAsFile() || ! JackLibrary::get().loaded())
            GTEST_SKIP() << "jackd or libjack is not installed";
        serverName = hwtest::PrivateJackd::uniqueName ("zantu-return");
        setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        unsetenv ("ZANTU_AUDIO_DEVICES");
        ASSERT_TRUE (jackd.start (serverName, 256));
        ASSERT_TRUE (testkit::pumpUntil ([]
                                         { return jackServerAnswers(); },
                                         10000))
            << "the private jackd did not start";
        addAudioDeviceTypes (manager);
        manager.setCurrentAudioDeviceType (jackDeviceTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = "system";
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.setRange (0, 2, true);
        setup.outputChannels.setRange (0, 2, true);
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        manager.addAudioCallback (&probe);
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return probe.blocks.load() > 10; },
                                         10000));
    }

    void TearDown() override
    {
        manager.removeAudioCallback (&probe);
        manager.closeAudioDevice();
        jackd.stop();
        unsetenv ("JACK_DEFAULT_SERVER");
    }

    juce::AudioIODevice& device() { return *manager.getCurrentAudioDevice(); }

    juce::String serverName;
    hwtest::PrivateJackd jackd;
    juce::AudioDeviceManager manager;
    Probe probe;
};
} // namespace

TEST_P (JackDeviceReturn, the_device_waits_for_its_server_and_is_its_client_again_as_it_was)
{
    auto* opened = &device();
    EXPECT_EQ (opened->getTypeName(), jackDeviceTypeName);
    ASSERT_TRUE (connectFromOutside ("system:capture_1", "ZantuMix:in_2"));
    const juce::StringArray before { "ZantuMix:in_1>system:capture_1", "ZantuMix:in_2>system:capture_1",
                                     "ZantuMix:in_2>system:capture_2", "ZantuMix:out_1>system:playback_1",
                                     "ZantuMix:out_2>system:playback_2" };
    ASSERT_EQ (programConnections().joinIntoString (" "), before.joinIntoString (" "));
    // The device's look at the server's notices has run since the connection was made.
    ASSERT_TRUE (testkit::pumpPastTimers (300));

    jackd.end (GetParam());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return waitsForSoundServer (device()); },
                                     10000))
        << "the device does not know its server has gone";
    EXPECT_EQ (&device(), opened) << "the device manager keeps the device while it waits";
    EXPECT_EQ (probe.stops.load(), 1);
    EXPECT_EQ (device().getInputChannelNames(), juce::StringArray ("capture_1", "capture_2"));
    EXPECT_EQ (device().getOutputChannelNames(), juce::StringArray ("playback_1", "playback_2"));
    EXPECT_EQ (device().getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device().getCurrentBufferSizeSamples(), 256);
    // A scan while no server answers still lists the waiting device.
    manager.getCurrentDeviceTypeObject()->scanForDevices();
    EXPECT_TRUE (manager.getCurrentDeviceTypeObject()->getDeviceNames (false).contains ("system"));

    // The server comes back at another buffer size.
    ASSERT_TRUE (jackd.start (serverName, 512));
    const auto startedMs = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! waitsForSoundServer (device()); },
                                     30000))
        << "the device is not the new server's client";
    std::printf ("the device was the new server's client %u ms after the server was started\n",
                 juce::Time::getMillisecondCounter() - startedMs);
    EXPECT_EQ (&device(), opened);
    EXPECT_EQ (programConnections().joinIntoString (" "), before.joinIntoString (" ")) << "the ports and their connections are as they were";
    EXPECT_EQ (probe.starts.load(), 2);
    EXPECT_EQ (probe.startedAtBuffer.load(), 512) << "the callback starts again at the new server's size";
    const int blocks = probe.blocks.load();
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return probe.blocks.load() > blocks + 10; },
                                     10000))
        << "the callback is not called again";
}

TEST_P (JackDeviceReturn, asked_to_look_a_waiting_device_has_the_server_before_the_call_returns_and_closes_at_once)
{
    jackd.end (GetParam());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return waitsForSoundServer (device()); },
                                     10000));
    lookForSoundServerNow (device());
    EXPECT_TRUE (waitsForSoundServer (device())) << "no server answers yet";

    // The messages are not pumped: only the asked-for look can make it the server's client.
    ASSERT_TRUE (jackd.start (serverName, 256));
    for (int waited = 0; waited < 10000 && ! jackServerAnswers(); waited += 10)
        juce::Thread::sleep (10);
    lookForSoundServerNow (device());
    EXPECT_FALSE (waitsForSoundServer (device()));
    EXPECT_EQ (programConnections().joinIntoString (" "),
               "ZantuMix:in_1>system:capture_1 ZantuMix:in_2>system:capture_2 ZantuMix:out_1>system:playback_1 ZantuMix:out_2>system:playback_2");

    // Gone again, and closed while it waits: the close does not wait for a server.
    jackd.end (GetParam());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return waitsForSoundServer (device()); },
                                     10000));
    manager.removeAudioCallback (&probe);
    manager.closeAudioDevice();
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
}

INSTANTIATE_TEST_SUITE_P (ServerEnds, JackDeviceReturn, ::testing::Values (SIGKILL, SIGTERM), [] (const auto& info)
                          { return std::string (info.param == SIGKILL ? "killed" : "stopped"); });
