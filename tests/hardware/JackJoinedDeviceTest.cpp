// The joined device end to end on a private JACK server: jackd's dummy back
// end ("system", 2 in, 2 out) and a client "Card" whose 8 capture and 8
// playback ports are flagged physical, as bridges to other cards flag theirs.
// The card plays 1 kHz at -6 dBFS on capture 3 and records its playback 3.
// The catalogue lists both; [system, Card] opens as one 10-in, 10-out device
// through the device manager, and audio crosses it both ways.

#include "hardware/HardwareSession.h"
#include "hardware/JackLibrary.h"
#include "hardware/JoinedDeviceType.h"
#include "hardware/OfflineDeviceType.h"
#include "hardware/RoundTrip.h"
#include "tests/hardware/PrivateJackd.h"
#include "tests/support/Analysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Sends a tone each way through the joined device and measures its level at the far end. The
// fixture brings up the server first and then the card, which joins a running server and never
// starts one. Card::process and Probe's callback run on audio threads; the test thread polls their
// atomic frame counters and reads a recording only once its counter has reached recordFrames, when
// the writer no longer touches it. The two directions use different frequencies, 1000 Hz in and
// 500 Hz out, so one cannot pass for the other.
constexpr double rateHz = 48000.0;
constexpr int cardChannels = 8;
constexpr int recordFrames = 16384;
const float toneGain = (float) std::pow (10.0, -6.0 / 20.0);

/** The tone's level in its clearest stretch of 3072 frames (500 and 1000 Hz fall on whole bins).
    A period the loaded machine dropped can only lower a stretch, never raise it, so a stretch
    without one gives the level the path carries. */
double clearestToneDb (std::span<const float> x, double frequencyHz)
{
    // At 48 kHz, 3072 frames give bins 15.625 Hz wide, which puts 500 Hz on bin 32 and 1000 Hz on
    // bin 64.
    constexpr size_t stretch = 3072;
    double best = -300.0;
    // Frames after the last whole stretch are ignored, and an input shorter than one stretch
    // returns the -300 floor.
    for (size_t at = 0; at + stretch <= x.size(); at += stretch)
        best = std::max (best, testkit::goertzelDb (x.subspan (at, stretch), frequencyHz, rateHz));
    return best;
}

/** The card: a JACK client with physical ports, a tone on capture 3 and a recorder on playback 3. */
struct Card
{
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> capture, playback;
    double phase = 0.0;
    // Sized before the client is active, so that the process callback only writes into it and
    // never allocates.
    std::vector<float> recorded = std::vector<float> (recordFrames, 0.0f);
    std::atomic<int> recordedFrames { 0 };
    std::atomic<bool> recording { false };

    bool open()
    {
        const auto& jack = JackLibrary::get();
        jack_status_t status {};
        client = jack.clientOpen ("Card", JackNoStartServer, &status);
        if (client == nullptr)
            return false;
        for (int i = 1; i <= cardChannels; ++i)
        {
            // A card's capture port is an output in JACK's terms, because it feeds the other
            // clients; playback ports are inputs for the same reason. Names count from 1 and the
            // vectors from 0, so capture_3 is capture[2].
            capture.push_back (jack.portRegister (client, ("capture_" + juce::String (i)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                                  JackPortIsOutput | JackPortIsPhysical | JackPortIsTerminal, 0));
            playback.push_back (jack.portRegister (client, ("playback_" + juce::String (i)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                                   JackPortIsInput | JackPortIsPhysical | JackPortIsTerminal, 0));
        }
        // Ports and callback are in place before activate, after which process may run at any
        // moment and walks both vectors without a lock.
        jack.setProcessCallback (client, &Card::process, this);
        return jack.activate (client) == 0;
    }

    // Deactivating first ends the process calls before the client goes. Does nothing when the
    // client never opened or is already closed.
    void close()
    {
        if (client != nullptr)
        {
            JackLibrary::get().deactivate (client);
            JackLibrary::get().clientClose (client);
            client = nullptr;
        }
    }

    static int process (jack_nframes_t frames, void* self)
    {
        auto& card = *static_cast<Card*> (self);
        const auto& jack = JackLibrary::get();
        // Every capture buffer is written in each cycle, silent ones too, since JACK does not
        // clear an output port's buffer for its client.
        for (size_t c = 0; c < card.capture.size(); ++c)
        {
            auto* out = static_cast<float*> (jack.portGetBuffer (card.capture[c], frames));
            for (jack_nframes_t i = 0; i < frames; ++i)
                out[i] = c == 2 ? toneGain * (float) std::sin (card.phase + 2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rateHz)
                                : 0.0f;
        }
        // Carries the phase into the next block so the tone has no step at the seam. A block of
        // 256 frames is 5.333 cycles of 1 kHz, so from zero the phase moves on by a third of a
        // turn, about 2.094.
        card.phase = std::fmod (card.phase + 2.0 * juce::MathConstants<double>::pi * 1000.0 * frames / rateHz,
                                2.0 * juce::MathConstants<double>::pi);
        if (card.recording.load())
        {
            const auto* in = static_cast<const float*> (jack.portGetBuffer (card.playback[2], frames));
            int at = card.recordedFrames.load();
            for (jack_nframes_t i = 0; i < frames && at < recordFrames; ++i)
                card.recorded[(size_t) at++] = in[i];
            // Stored after the samples are written, so a reader that sees the full count also sees
            // the whole recording.
            card.recordedFrames.store (at);
        }
        return 0;
    }
};

/** Records one device input and plays a 500 Hz tone on one device output. */
struct Probe : juce::AudioIODeviceCallback
{
    // Counted from 0 along the joined row: with system's two channels first, index 4 is the card's
    // third.
    std::atomic<int> inputIndex { 4 };
    int outputIndex = 4;
    std::vector<float> recorded = std::vector<float> (recordFrames, 0.0f);
    std::atomic<int> recordedFrames { 0 }, blocks { 0 };
    double phase = 0.0;

    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        // Outputs are cleared before the tone goes in, so the channels without a tone carry
        // silence and not whatever the buffer held.
        for (int c = 0; c < numOuts; ++c)
            juce::FloatVectorOperations::clear (outs[c], n);
        if (outputIndex < numOuts)
            for (int i = 0; i < n; ++i)
                outs[outputIndex][i] = 0.25f * (float) std::sin (phase + 2.0 * juce::MathConstants<double>::pi * 500.0 * i / rateHz);
        phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * 500.0 * n / rateHz, 2.0 * juce::MathConstants<double>::pi);
        // Only tries the lock, so the audio thread never waits for restart(). A block that meets a
        // restart goes unrecorded, but its tone still plays and it still counts.
        const juce::SpinLock::ScopedTryLockType sl (restarting);
        if (sl.isLocked())
        {
            int at = recordedFrames.load();
            const int input = inputIndex.load();
            if (input < numIns)
                for (int i = 0; i < n && at < recordFrames; ++i)
                    recorded[(size_t) at++] = ins[input][i];
            recordedFrames.store (at);
        }
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    /** Starts a new recording of another input. */
    void restart (int input)
    {
        // Without the lock, a callback that had already loaded the old count could store it back
        // over the reset, and the new recording would begin with frames of the old input.
        const juce::SpinLock::ScopedLockType sl (restarting);
        inputIndex.store (input);
        recordedFrames.store (0);
    }

    juce::SpinLock restarting;
};

// Collects warnings in place of showing them, so the test can print them on a failure and compare
// their exact text.
struct JackHost : HardwareHost
{
    juce::AudioDeviceManager manager;
    juce::StringArray warnings;
    juce::AudioDeviceManager& deviceManager() override { return manager; }
    HardwareLayer& hardwareLayer() override { return systemHardwareLayer(); }
    void showHardwareWarning (const juce::String& text) override { warnings.add (text); }
};

// Checks the condition first and then about every 10 ms. Only the sleeps count towards the
// timeout, so a slow condition makes the real wait longer.
bool waitFor (const std::function<bool()>& done, int timeoutMs = 10000)
{
    for (int waited = 0; ! done(); waited += 10)
    {
        if (waited > timeoutMs)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return true;
}

// Counts the distinct client names that begin with the joined device's name, taken from the part
// of each port name before the colon. The prefix match also catches a second client that JACK
// renamed with a suffix. A client without ports is not counted, which leaves out the counter
// itself, and -1 means no server answered.
int joinedClients()
{
    const auto& jack = JackLibrary::get();
    jack_status_t status {};
    auto* client = jack.clientOpen ("Zantu Mix counter", JackNoStartServer, &status);
    if (client == nullptr)
        return -1;
    juce::StringArray owners;
    if (const char** ports = jack.getPorts (client, nullptr, nullptr, 0))
    {
        for (int i = 0; ports[i] != nullptr; ++i)
            if (juce::String (ports[i]).startsWith (joinedDeviceName))
                owners.addIfNotAlreadyThere (juce::String (ports[i]).upToFirstOccurrenceOf (":", false, false));
        // The list belongs to the caller and is released through the library; the names kept from
        // it are copies.
        jack.freeMemory (ports);
    }
    jack.clientClose (client);
    return owners.size();
}

class JackJoinedDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! juce::File ("/usr/bin/jackd").existsAsFile() || ! JackLibrary::get().loaded())
            GTEST_SKIP() << "jackd or libjack is not installed";
        serverName = "zantu-test-" + juce::String (juce::SystemStats::getEnvironmentVariable ("USER", "u"))
                     + "-" + juce::String ((int) getpid());
        // Set before any client opens, because libjack takes the default server's name from the
        // environment.
        setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        unsetenv ("ZANTU_AUDIO_DEVICES");
        ASSERT_TRUE (jackd.start (serverName, 256));
        // start() returns true as soon as the fork succeeds, so the server may not take clients
        // yet, and card.open() would fail against it.
        ASSERT_TRUE (waitFor ([]
                              { return jackServerAnswers(); }))
            << "the private jackd did not start";
        ASSERT_TRUE (card.open());
    }

    // The card leaves while its server is still running. This also runs after a skipped SetUp,
    // where there is no client and no process to end.
    void TearDown() override
    {
        card.close();
        jackd.stop();
        unsetenv ("JACK_DEFAULT_SERVER");
    }

    juce::String serverName;
    hwtest::PrivateJackd jackd;
    Card card;
};
} // namespace

TEST_F (JackJoinedDevice, twoInterfacesOpenAsOneAndCarryAudioBothWays)
{
    const auto devices = listHardwareDevices (systemHardwareLayer());
    ASSERT_EQ (devices.size(), 2u);
    EXPECT_EQ (devices[0].name, "system");
    EXPECT_EQ (devices[0].numInputs, 2);
    EXPECT_EQ (devices[0].numOutputs, 2);
    EXPECT_EQ (devices[1].name, "Card");
    EXPECT_EQ (devices[1].uid, "Card");
    EXPECT_EQ (devices[1].numInputs, 8);
    EXPECT_EQ (devices[1].numOutputs, 8);
    EXPECT_EQ (devices[1].inputNames[2], "capture_3");
    EXPECT_EQ (devices[1].outputNames[7], "playback_8");

    JackHost host;
    // Added before initialise, since a manager with no device types fills in JUCE's own.
    addAudioDeviceTypes (host.manager);
    host.manager.initialise (512, 512, nullptr, false);
    HardwareSession session (host);
    Probe probe;
    // The manager holds the callback and hands it to whichever device it opens, so this one probe
    // serves every setup below.
    host.manager.addAudioCallback (&probe);

    const HardwareSetup systemCard { { { "system", 2, 2 }, { "Card", 8, 8 } }, "system" };
    ASSERT_TRUE (session.openHardware (systemCard)) << host.warnings.joinIntoString ("; ");
    auto* device = host.manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), joinedDeviceName);
    EXPECT_EQ (device->getInputChannelNames().size(), 10);
    EXPECT_EQ (device->getOutputChannelNames().size(), 10);
    // jackd's dummy ports at 256 frames: capture 256, playback 512; the card's add nothing.
    EXPECT_TRUE (roundTripOf (*device).fromServer);
    EXPECT_EQ (roundTripOf (*device).samples, 768) << "the server's port latencies, not two more buffers";

    // Device input 5 is the card's capture 3.
    probe.restart (4);
    ASSERT_TRUE (waitFor ([&]
                          { return probe.recordedFrames.load() >= recordFrames; }));
    // Drops the first 4096 frames, about 85 ms, in which the path may still be settling. The 12288
    // left are exactly four stretches.
    const std::span<const float> heard (probe.recorded.data() + 4096, recordFrames - 4096);
    EXPECT_NEAR (clearestToneDb (heard, 1000.0), -6.0, 0.2);

    // Engine output 5 reaches the card's playback 3.
    card.recording.store (true);
    ASSERT_TRUE (waitFor ([&]
                          { return card.recordedFrames.load() >= recordFrames; }));
    const std::span<const float> played (card.recorded.data() + 4096, recordFrames - 4096);
    // The probe's amplitude of 0.25 is about -12.04 dB.
    EXPECT_NEAR (clearestToneDb (played, 500.0), testkit::gainToDb (0.25), 0.2);

    // The same setup keeps its one client; another order replaces it.
    ASSERT_TRUE (session.openHardware (systemCard));
    EXPECT_EQ (joinedClients(), 1);
    ASSERT_TRUE (session.openHardware ({ { { "Card", 8, 8 }, { "system", 2, 2 } }, "system" }));
    EXPECT_EQ (joinedClients(), 1);
    probe.restart (2); // the card's capture 3 is input 3 now
    ASSERT_TRUE (waitFor ([&]
                          { return probe.recordedFrames.load() >= recordFrames; }));
    const std::span<const float> moved (probe.recorded.data() + 4096, recordFrames - 4096);
    EXPECT_NEAR (clearestToneDb (moved, 1000.0), -6.0, 0.2);

    // A missing master is refused before anything closes: the joined device keeps running.
    EXPECT_FALSE (session.openHardware ({ { { "system", 2, 2 }, { "Card", 8, 8 } }, "Gone" }));
    // Comparing the whole list also shows that the earlier opens raised no warning.
    EXPECT_EQ (host.warnings, juce::StringArray ("The clock master \"Gone\" was not found."));
    ASSERT_NE (host.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (host.manager.getCurrentAudioDevice()->getName(), joinedDeviceName);
    // A current device could exist and yet be stalled, so more than ten further blocks must
    // arrive.
    const int blocks = probe.blocks.load();
    EXPECT_TRUE (waitFor ([&]
                          { return probe.blocks.load() > blocks + 10; }));

    // The probe is a local destroyed before the host, so the manager must let go of it first.
    host.manager.removeAudioCallback (&probe);
    host.manager.closeAudioDevice();
    removeAggregateDevice (systemHardwareLayer());
}
