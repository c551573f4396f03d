// The program's JACK device and its joined device (here of system's ports
// alone) on a private server (jackd's dummy back end, "system", 2 in, 2 out)
// that goes away under them, killed or stopped in order, and is started again
// under the same name: the device waits with its channels and figures as they
// were, and is the new server's client again with the same ports, the
// connections they had (one made from outside among them) and its callback
// started at the new server's buffer size.

#include "hardware/JackDeviceType.h"
#include "hardware/DeviceCatalogue.h"
#include "hardware/JackLibrary.h"
#include "hardware/JoinedDeviceType.h"
#include "hardware/OfflineDeviceType.h"
#include "tests/hardware/PrivateJackd.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <tuple>

namespace
{
// Drives a real device manager against a private jackd, ends the server under the open device and
// checks how the device comes back. The fixture starts the server, opens one of two device kinds
// and waits until the probe's callback runs. Each test then signals the server, waits for the
// device to notice, and starts a server of the same name again. The probe counts callbacks while
// separate short-lived clients read or make connections, so the results are seen from outside the
// device. The probe's counters are atomic because the audio thread and the test both use them.
struct Probe : juce::AudioIODeviceCallback
{
    std::atomic<int> blocks { 0 }, starts { 0 }, stops { 0 }, startedAtBuffer { 0 };

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outs, int numOuts, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        // Output buffers have to be written on every call, since their content is otherwise
        // undefined.
        for (int c = 0; c < numOuts; ++c)
            juce::FloatVectorOperations::fill (outs[c], 0.25f, n);
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        // Stored before starts goes up, so a test that sees the new count also reads the size
        // belonging to it.
        startedAtBuffer.store (device->getCurrentBufferSizeSamples());
        ++starts;
    }
    void audioDeviceStopped() override { ++stops; }
};

/** Every connection of the client's ports, "port>other", as the server lists them. */
juce::String clientConnections (const juce::String& clientName)
{
    const auto& jack = JackLibrary::get();
    jack_status_t status {};
    // JackNoStartServer makes the open fail when no server runs, instead of starting one the test
    // does not control. The function then returns an empty string.
    auto* client = jack.clientOpen ("Zantu Mix looker", JackNoStartServer, &status);
    juce::StringArray found;
    if (client == nullptr)
        return {};
    // Null patterns and zero flags ask for every port of the server, so the client's own are
    // picked by their "name:" prefix. The result is null when there are none.
    if (const char** ports = jack.getPorts (client, nullptr, nullptr, 0))
    {
        for (int i = 0; ports[i] != nullptr; ++i)
            if (juce::String (ports[i]).startsWith (clientName + ":"))
                if (const char** others = jack.portGetAllConnections (client, jack.portByName (client, ports[i])))
                {
                    // Both arrays end with a null pointer and belong to the caller, who hands them
                    // back through the library's own free function.
                    for (int k = 0; others[k] != nullptr; ++k)
                        found.add (juce::String (ports[i]) + ">" + others[k]);
                    jack.freeMemory (others);
                }
        jack.freeMemory (ports);
    }
    jack.clientClose (client);
    // Sorted so that the text does not depend on the server's order. The fixture's pairs() sorts
    // the same way, and the two strings can be compared directly.
    found.sort (false);
    return found.joinIntoString (" ");
}

// Makes the connection as a third client, so the device did not ask for it itself. The connection
// belongs to the ports and outlives this client. The source port comes first, and a pair that is
// already connected returns false.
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

enum class Kind
{
    jack,
    joined
};

// The parameter is the device kind and the signal that ends the server, so each test runs for
// every pairing of the two.
class JackDeviceReturn : public ::testing::TestWithParam<std::tuple<Kind, int>>
{
protected:
    void SetUp() override
    {
        // TearDown still runs after a skip, so it has to cope with a manager that never opened a
        // device.
        if (! juce::File ("/usr/bin/jackd").existsAsFile() || ! JackLibrary::get().loaded())
            GTEST_SKIP() << "jackd or libjack is not installed";
        serverName = hwtest::PrivateJackd::nameFor ("zantu-return");
        // The library reads this variable when a client names no server. It must be set before the
        // first client opens, or the device would reach the user's own server.
        setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        unsetenv ("ZANTU_AUDIO_DEVICES");
        ASSERT_TRUE (jackd.start (serverName, 256));
        // A started process does not answer at once, so up to 10 s are allowed before the device
        // types are added.
        ASSERT_TRUE (testkit::pumpUntil ([]
                                         { return jackServerAnswers(); },
                                         10000))
            << "the private jackd did not start";
        addAudioDeviceTypes (manager);
        const bool joined = std::get<0> (GetParam()) == Kind::joined;
        // The joined device is made from these ports, so they have to be set before it is opened.
        if (joined)
            setJoinedPorts ({ { "system:capture_1", "system:capture_2" }, { "system:playback_1", "system:playback_2" } });
        // The prefix of the device's ports on the server. It differs by kind, and both
        // connections() and pairs() rely on it.
        clientName = joined ? joinedDeviceName : jackClientName;
        manager.setCurrentAudioDeviceType (joined ? joinedDeviceTypeName : jackDeviceTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = joined ? joinedDeviceName : "system";
        // With the defaults on, the manager would choose the channels itself and ignore the ranges
        // below.
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        // Start 0 and length 2 set bits 0 and 1, one for each of the server's two inputs.
        setup.inputChannels.setRange (0, 2, true);
        setup.outputChannels.setRange (0, 2, true);
        // The manager reports success as an empty error text.
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        manager.addAudioCallback (&probe);
        // More than 10 blocks prove the callback is running, so a later stop or start is a real
        // change.
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return probe.blocks.load() > 10; },
                                         10000));
    }

    void TearDown() override
    {
        // The probe is declared after the manager and so destroyed before it. It has to be
        // unregistered here, or the manager could call a dead object.
        manager.removeAudioCallback (&probe);
        // Closed while the server may still be running and before the joined ports are cleared and
        // the server is stopped.
        manager.closeAudioDevice();
        setJoinedPorts ({});
        jackd.stop();
        unsetenv ("JACK_DEFAULT_SERVER");
    }

    // Valid while a device is open, which includes the time it waits for a server. After
    // closeAudioDevice there is nothing to refer to.
    juce::AudioIODevice& device() { return *manager.getCurrentAudioDevice(); }
    int serverEnd() const { return std::get<1> (GetParam()); }
    juce::String connections() const { return clientConnections (clientName); }
    /** "port>other" pairs of the client's ports, in the order the server lists them. */
    juce::String pairs (std::initializer_list<std::pair<const char*, const char*>> list) const
    {
        // Builds the format of clientConnections: with client "c", the pair in_1 and
        // system:capture_1 gives "c:in_1>system:capture_1".
        juce::StringArray all;
        for (auto& [port, other] : list)
            all.add (clientName + ":" + port + ">" + other);
        all.sort (false);
        return all.joinIntoString (" ");
    }

    juce::String clientName;
    juce::String serverName;
    hwtest::PrivateJackd jackd;
    juce::AudioDeviceManager manager;
    Probe probe;
};
} // namespace

TEST_P (JackDeviceReturn, the_device_waits_for_its_server_and_is_its_client_again_as_it_was)
{
    // Kept to show by address that the same object lives through the outage and was not replaced
    // by a new device.
    auto* opened = &device();
    // Gives in_2 a second source. The device would not make this connection on a plain open, so
    // finding it later proves that connections were remembered and not just set up afresh.
    ASSERT_TRUE (connectFromOutside ("system:capture_1", (clientName + ":in_2").toRawUTF8()));
    // Four connections from the open and the one made from outside.
    const auto before = pairs ({ { "in_1", "system:capture_1" },
                                 { "in_2", "system:capture_1" },
                                 { "in_2", "system:capture_2" },
                                 { "out_1", "system:playback_1" },
                                 { "out_2", "system:playback_2" } });
    ASSERT_EQ (connections(), before);
    // The device's look at the server's notices has run since the connection was made.
    ASSERT_TRUE (testkit::pumpPastTimers (300));

    jackd.end (serverEnd());
    // Pumping the messages while waiting lets the device's own timed look at the server run.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return waitsForSoundServer (device()); },
                                     10000))
        << "the device does not know its server has gone";
    EXPECT_EQ (&device(), opened) << "the device manager keeps the device while it waits";
    // Exactly one stop: the loss must reach the callback, and not more than once.
    EXPECT_EQ (probe.stops.load(), 1);
    EXPECT_EQ (device().getInputChannelNames().size(), 2);
    EXPECT_EQ (device().getOutputChannelNames().size(), 2);
    EXPECT_EQ (device().getCurrentSampleRate(), 48000.0);
    // Still the old server's size. The new one is started at 512, so the two cannot be confused.
    EXPECT_EQ (device().getCurrentBufferSizeSamples(), 256);
    // A scan while no server answers still lists the waiting device.
    manager.getCurrentDeviceTypeObject()->scanForDevices();
    EXPECT_TRUE (manager.getCurrentDeviceTypeObject()->getDeviceNames (false).contains (device().getName()));

    // The server comes back at another buffer size.
    ASSERT_TRUE (jackd.start (serverName, 512));
    // Used for the printed figure alone. The limit that can fail the test is the 30 s below.
    const auto startedMs = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! waitsForSoundServer (device()); },
                                     30000))
        << "the device is not the new server's client";
    std::printf ("the device was the new server's client %u ms after the server was started\n",
                 juce::Time::getMillisecondCounter() - startedMs);
    EXPECT_EQ (&device(), opened);
    EXPECT_EQ (connections(), before) << "the ports and their connections are as they were";
    // One start from the fixture's open and one from the return.
    EXPECT_EQ (probe.starts.load(), 2);
    EXPECT_EQ (probe.startedAtBuffer.load(), 512) << "the callback starts again at the new server's size";
    // Taken after the return, so blocks played before the outage cannot satisfy the check.
    const int blocks = probe.blocks.load();
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return probe.blocks.load() > blocks + 10; },
                                     10000))
        << "the callback is not called again";
}

TEST_P (JackDeviceReturn, asked_to_look_a_waiting_device_has_the_server_before_the_call_returns_and_closes_at_once)
{
    jackd.end (serverEnd());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return waitsForSoundServer (device()); },
                                     10000));
    // With no server the look has to return and leave the device waiting, not fail or close it.
    lookForSoundServerNow (device());
    EXPECT_TRUE (waitsForSoundServer (device())) << "no server answers yet";

    // The messages are not pumped: only the asked-for look can make it the server's client.
    ASSERT_TRUE (jackd.start (serverName, 256));
    // Sleeps instead of pumping, in steps of 10 ms up to 10 s. Pumped messages could let the
    // device's own look reconnect first, and the explicit call would prove nothing.
    for (int waited = 0; waited < 10000 && ! jackServerAnswers(); waited += 10)
        juce::Thread::sleep (10);
    lookForSoundServerNow (device());
    // Checked straight after the call with no waiting, so the look has to finish the whole return
    // before it comes back.
    EXPECT_FALSE (waitsForSoundServer (device()));
    // Just the four connections of the open, as nothing was connected from outside in this test.
    EXPECT_EQ (connections(), pairs ({ { "in_1", "system:capture_1" },
                                       { "in_2", "system:capture_2" },
                                       { "out_1", "system:playback_1" },
                                       { "out_2", "system:playback_2" } }));

    // Gone again, and closed while it waits: the close does not wait for a server.
    jackd.end (serverEnd());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return waitsForSoundServer (device()); },
                                     10000));
    // TearDown repeats this removal and the close, so both have to be harmless a second time.
    manager.removeAudioCallback (&probe);
    manager.closeAudioDevice();
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
}

// Two kinds and two signals give four runs of each test. SIGKILL cannot be caught, so the server
// vanishes without a word, while SIGTERM lets it shut down in order.
INSTANTIATE_TEST_SUITE_P (DevicesAndServerEnds, JackDeviceReturn,
                          ::testing::Combine (::testing::Values (Kind::jack, Kind::joined), ::testing::Values (SIGKILL, SIGTERM)),
                          [] (const auto& info)
                          {
                              // Test names may hold letters, digits and underscores and must be
                              // unique, hence forms such as jack_killed and joined_stopped.
                              return std::string (std::get<0> (info.param) == Kind::jack ? "jack_" : "joined_")
                                     + (std::get<1> (info.param) == SIGKILL ? "killed" : "stopped");
                          });
