// The Audio Hardware window end to end on a private JACK server: jackd's
// dummy back end ("system", 2 in, 2 out) and a client "Card" with 8 capture
// and 8 playback ports flagged physical. In the real main window the user
// opens Setup > Hardware, ticks the card, moves it first and applies: the
// hardware inputs start with the card's channels and a strip on system's
// channel 1 is on channel 9 afterwards.

#include "MainFixture.h"

#include "hardware/HardwareSetup.h"
#include "hardware/JackLibrary.h"
#include "hardware/ui/HardwareSetupWindow.h"
#include "mixer/RouteNames.h"
#include "tests/hardware/PrivateJackd.h"
#include "tests/support/Analysis.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
/** The stand-in card: a client whose ports are flagged physical, as a bridge to a card's are. */
struct Card
{
    jack_client_t* client = nullptr;

    bool open()
    {
        const auto& jack = JackLibrary::get();
        jack_status_t status {};
        client = jack.clientOpen ("Card", JackNoStartServer, &status);
        if (client == nullptr)
            return false;
        for (int i = 1; i <= 8; ++i)
        {
            jack.portRegister (client, ("capture_" + juce::String (i)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                               JackPortIsOutput | JackPortIsPhysical | JackPortIsTerminal, 0);
            jack.portRegister (client, ("playback_" + juce::String (i)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                               JackPortIsInput | JackPortIsPhysical | JackPortIsTerminal, 0);
        }
        return jack.activate (client) == 0;
    }

    void close()
    {
        if (client == nullptr)
            return;
        JackLibrary::get().deactivate (client);
        JackLibrary::get().clientClose (client);
        client = nullptr;
    }
};

struct HardwareWindowJack : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        if (! juce::File ("/usr/bin/jackd").existsAsFile() || ! JackLibrary::get().loaded())
            GTEST_SKIP() << "jackd or libjack is not installed";
        serverName = "zantu-hw-" + juce::String (juce::SystemStats::getEnvironmentVariable ("USER", "u")) + "-"
                     + juce::String ((int) getpid());
        setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        unsetenv ("ZANTU_AUDIO_DEVICES");
        ASSERT_TRUE (jackd.start (serverName, 256));
        ASSERT_TRUE (testkit::pumpUntil ([]
                                         { return jackServerAnswers(); },
                                         10000))
            << "the private jackd did not start";
        ASSERT_TRUE (card.open());
    }

    void TearDown() override
    {
        main.reset();
        card.close();
        jackd.stop();
        unsetenv ("JACK_DEFAULT_SERVER");
        unsetenv ("JACK_NO_AUDIO_RESERVATION");
        unsetenv ("ZANTU_DEV_INPUT");
        MainFixture::TearDown();
    }

    /** The program started on the private server's system ports, running at its 256 frames. */
    void startOnTheServersPorts()
    {
        main = std::make_unique<MainComponent>();
        if (main->hardware.currentHardware != HardwareSetup { { { "system", 2, 2 } }, "system" })
        {
            main->hardware.applyHardwareSetup ({ { { "system", 2, 2 } }, "system" }, true);
            ASSERT_TRUE (testkit::pumpPostedCalls());
        }
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return main->audioStatus.statusText().startsWith ("256 smp"); },
                                         10000))
            << main->audioStatus.statusText();
    }

    static int rowOf (const HardwareUi::RowList& rows, const juce::String& name)
    {
        for (size_t i = 0; i < rows.rows.size(); ++i)
            if (rows.rows[i].name == name)
                return (int) i;
        return -1;
    }

    juce::String serverName;
    hwtest::PrivateJackd jackd;
    Card card;
};

void pressRow (HardwareUi::RowList& rows, int index, int x)
{
    const juce::Point<float> at ((float) x, (float) (HardwareUi::RowList::rowTop + HardwareUi::RowList::rowPitch * index + 18));
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at,
                              juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &rows,
                              &rows, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    rows.mouseDown (e);
    rows.mouseUp (e.withNewPosition (at));
}
} // namespace

TEST_F (HardwareWindowJack, ticking_the_card_and_moving_it_first_moves_the_strips_ports)
{
    main = std::make_unique<MainComponent>();
    main->setBounds (0, 0, 1400, 800);
    if (main->hardware.currentHardware != HardwareSetup { { { "system", 2, 2 } }, "system" })
    {
        main->hardware.applyHardwareSetup ({ { { "system", 2, 2 } }, "system" }, true);
        ASSERT_TRUE (testkit::pumpPostedCalls());
    }
    ASSERT_EQ (main->hardware.currentHardware.deviceNames(), juce::StringArray ("system"));

    auto* audio = findStrip (*main, ChannelStrip::Audio, 1);
    ASSERT_NE (audio, nullptr);
    auto settings = audio->channel().captureSettings();
    settings.inputId = 1; // system's capture 1
    audio->applySettings (settings);

    main->setupControl.handleSetupMenu (1); // "Hardware"
    ASSERT_NE (main->panels[PanelNames::hardwareWindow], nullptr);
    ASSERT_TRUE (main->panels[PanelNames::hardwareWindow]->isVisible());
    auto* devices = main->panels[PanelNames::hardwareWindow]->getHardwareTab()->getDevices();
    auto& rows = devices->getRows();
    const int cardRow = rowOf (rows, "Card");
    ASSERT_GE (cardRow, 0) << "the card is listed";
    EXPECT_FALSE (rows.rows[(size_t) cardRow].used);

    pressRow (rows, cardRow, 50); // its box
    pressRow (rows, cardRow, 200); // select it
    for (int step = rowOf (rows, "Card"); step > 0; --step)
        devices->getMoveUpButton().triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return rowOf (rows, "Card") == 0; }));
    EXPECT_EQ (devices->summary(), "2 devices:  10 inputs  /  10 outputs   (clock: system)");
    const juce::Component::SafePointer<juce::Component> shownPanel (devices);
    devices->getApplyButton().triggerClick();

    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return main->hardware.currentHardware.devices.size() == 2; },
                                     15000));
    EXPECT_EQ (main->hardware.currentHardware.deviceNames(), juce::StringArray ("Card", "system"));
    // The card's eight channels first (system has two), then system's.
    EXPECT_EQ (hardwareInputNames.joinIntoString (","),
               "capture_1,capture_2,capture_3,capture_4,capture_5,capture_6,capture_7,capture_8,capture_1,capture_2");
    EXPECT_EQ (inputDisplayName (8), "capture_8") << "the strips' input lists name the card's channels";

    audio = findStrip (*main, ChannelStrip::Audio, 1);
    ASSERT_NE (audio, nullptr);
    EXPECT_EQ (audio->channel().captureSettings().inputId, 1009) << "system's channel 1 is channel 9 now";

    // The joined client is the device in use now, but never one the window offers to join.
    for (auto& device : main->hardwareHost.makeHardwareWindowHost().getInfo().devices)
        EXPECT_NE (device.name, juce::String (joinedDeviceName));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return shownPanel == nullptr && main->panels[PanelNames::hardwareWindow]->getHardwareTab() != nullptr; }))
        << "the shown window was rebuilt after the open";
    const auto& rebuilt = main->panels[PanelNames::hardwareWindow]->getHardwareTab()->getDevices()->getRows();
    EXPECT_EQ (rowOf (rebuilt, "Card"), 0);
    EXPECT_EQ (rowOf (rebuilt, "system"), 1);
    EXPECT_EQ (rowOf (rebuilt, joinedDeviceName), -1);
}

TEST_F (HardwareWindowJack, the_status_bar_shows_the_servers_round_trip_and_follows_its_buffer_size)
{
    ASSERT_NO_FATAL_FAILURE (startOnTheServersPorts());
    // jackd's dummy ports at 256 frames: capture 256 + playback 512 = 768 frames = 16.0 ms.
    EXPECT_EQ (main->audioStatus.statusText(), "256 smp | RTT 16.0 ms");

    ASSERT_EQ (std::system ("jack_bufsize 512 >/dev/null 2>&1"), 0);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return main->audioStatus.statusText() == "512 smp | RTT 32.0 ms"; },
                                     10000))
        << main->audioStatus.statusText();
}

namespace
{
/** A tone into the mixer's first input and a recorder on its first output, through the server. */
struct ToneProbe
{
    static constexpr double rateHz = 48000.0, toneHz = 1000.0;
    static constexpr int ringFrames = 1 << 17;

    jack_client_t* client = nullptr;
    jack_port_t *tone = nullptr, *rec = nullptr;
    double phase = 0.0;
    std::vector<float> ring = std::vector<float> (ringFrames, 0.0f);
    std::atomic<int64_t> written { 0 };

    bool open()
    {
        const auto& jack = JackLibrary::get();
        jack_status_t status {};
        client = jack.clientOpen ("Probe", JackNoStartServer, &status);
        if (client == nullptr)
            return false;
        tone = jack.portRegister (client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        rec = jack.portRegister (client, "rec", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack.setProcessCallback (client, &ToneProbe::process, this);
        return tone != nullptr && rec != nullptr && jack.activate (client) == 0;
    }

    /** The mixer's first port of a direction: a port of neither this probe, jackd's card nor the Card. */
    juce::String mixerPort (unsigned long flags) const
    {
        const auto& jack = JackLibrary::get();
        juce::String found;
        if (const char** names = jack.getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags))
        {
            for (int i = 0; names[i] != nullptr && found.isEmpty(); ++i)
            {
                const juce::String name (names[i]);
                if (! name.startsWith ("system:") && ! name.startsWith ("Probe:") && ! name.startsWith ("Card:"))
                    found = name;
            }
            jack.freeMemory (names);
        }
        return found;
    }

    bool connect()
    {
        const auto& jack = JackLibrary::get();
        const auto in = mixerPort (JackPortIsInput), out = mixerPort (JackPortIsOutput);
        return in.isNotEmpty() && out.isNotEmpty() && jack.connect (client, "Probe:tone", in.toRawUTF8()) == 0
               && jack.connect (client, out.toRawUTF8(), "Probe:rec") == 0;
    }

    /** The tone's level in dB over the last frames recorded. */
    double lastToneDb (int frames) const
    {
        std::vector<float> x ((size_t) frames);
        const auto end = written.load();
        for (int i = 0; i < frames; ++i)
            x[(size_t) i] = ring[(size_t) ((end - frames + i) & (ringFrames - 1))];
        return testkit::goertzelDb (x, toneHz, rateHz);
    }

    void close()
    {
        if (client == nullptr)
            return;
        JackLibrary::get().deactivate (client);
        JackLibrary::get().clientClose (client);
        client = nullptr;
    }

    static int process (jack_nframes_t frames, void* self)
    {
        auto& p = *static_cast<ToneProbe*> (self);
        const auto& jack = JackLibrary::get();
        auto* out = static_cast<float*> (jack.portGetBuffer (p.tone, frames));
        const auto* in = static_cast<const float*> (jack.portGetBuffer (p.rec, frames));
        const double step = 2.0 * juce::MathConstants<double>::pi * toneHz / rateHz;
        for (jack_nframes_t i = 0; i < frames; ++i)
            out[i] = 0.25f * (float) std::sin (p.phase + step * i);
        p.phase = std::fmod (p.phase + step * frames, 2.0 * juce::MathConstants<double>::pi);
        auto at = p.written.load();
        for (jack_nframes_t i = 0; i < frames; ++i)
            p.ring[(size_t) ((at + i) & (ringFrames - 1))] = in[i];
        p.written.store (at + frames);
        return 0;
    }
};
} // namespace

// Pins the engine prepared for max(512, 2 x the starting size) that rendered silence once the
// server's buffer size grew past it: the size is followed within a second and said.
TEST_F (HardwareWindowJack, a_larger_buffer_size_set_at_the_server_is_followed_and_the_tone_goes_on)
{
    setenv ("ZANTU_DEV_INPUT", "9", 1); // the first Audio channel on device inputs 1 and 2
    ASSERT_NO_FATAL_FAILURE (startOnTheServersPorts());
    unsetenv ("ZANTU_DEV_INPUT");
    ToneProbe probe;
    ASSERT_TRUE (probe.open());
    ASSERT_TRUE (probe.connect());
    const int window = 8192;
    testkit::pumpUntil ([]
                        { return false; },
                        1500);
    // A dropout on a loaded machine only lowers a window's level: the reference is the highest
    // of a few windows.
    double reference = probe.lastToneDb (window);
    for (int i = 0; i < 8; ++i)
    {
        testkit::pumpFor (200);
        reference = std::max (reference, probe.lastToneDb (window));
    }
    ASSERT_GT (reference, -40.0) << "the tone reaches the output at 256 frames";

    for (const int size : { 1024, 2048 })
    {
        SCOPED_TRACE (size);
        // Prepared for twice the size it started with: 2048 fits what 1024 prepared.
        const bool beyond = size > main->engine.currentBlockMax.load();
        ASSERT_EQ (std::system (("jack_bufsize " + std::to_string (size) + " >/dev/null 2>&1").c_str()), 0);
        const auto asked = juce::Time::getMillisecondCounter();
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return main->engine.currentBlockMax.load() >= size; },
                                         5000));
        const auto followedMs = juce::Time::getMillisecondCounter() - asked;
        EXPECT_LT (followedMs, 1500u) << "followed within a second (and the slack of a loaded machine)";
        if (beyond)
        {
            EXPECT_TRUE (main->audioStatus.statusText().contains (juce::String (size) + " samples")) << main->audioStatus.statusText();
        }
        // Two windows of fresh output after the change, at the level the smaller size gave.
        const auto from = probe.written.load();
        testkit::pumpUntil ([&]
                            { return probe.written.load() - from > 3 * window; },
                            10000);
        // As for the reference, a window free of a loaded machine's dropout within a few.
        testkit::pumpUntil ([&]
                            { return std::abs (probe.lastToneDb (window) - reference) <= 0.5; },
                            3000);
        EXPECT_NEAR (probe.lastToneDb (window), reference, 0.5) << "the tone goes on at " << size << " frames";
    }
    probe.close();
}

// Pins the output delay kept from the largest setup the server ran: after 4096 frames and back to
// 256 the Video window held the picture about a quarter of a second behind the sound. The delay
// it reads through the Media window's host follows each size the engine follows, down as well.
TEST_F (HardwareWindowJack, the_pictures_delay_follows_the_servers_buffer_size_down_as_well_as_up)
{
    ASSERT_NO_FATAL_FAILURE (startOnTheServersPorts());
    auto& engine = main->engine;
    auto* device = main->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);

    // A long take playing: the delay is only counted while the player plays something.
    auto take = std::make_shared<RetroRecorder::Take>();
    take->rate = 1000.0;
    take->buffer.setSize (2, 200000);
    take->buffer.clear();
    engine.takeHolder = take;
    engine.takeSource.store (take.get());
    engine.mediaPlaying.store (true);
    const auto host = main->mediaControl.makeRecorderHost();
    ASSERT_NE (host.outputDelaySeconds, nullptr);
    const double rate = engine.sampleRate;
    ASSERT_GT (rate, 0.0);
    const auto delayFrames = [&]
    { return host.outputDelaySeconds() * rate; };
    /** What the device reports for the size it runs at now, with the media path's own delay. */
    const auto reported = [&]
    { return (double) (engine.mediaPathLatency + std::max (0, device->getOutputLatencyInSamples()) + device->getCurrentBufferSizeSamples()); };
    /** The delay is the reported one less the time since the latest block started: at most a block less. */
    const auto fitsTheDevice = [&]
    {
        const double d = delayFrames(), r = reported();
        return d <= r + 0.5 && d >= r - device->getCurrentBufferSizeSamples() - 0.5;
    };

    const double fresh = reported();
    EXPECT_GE (fresh, 512.0);
    EXPECT_TRUE (fitsTheDevice()) << delayFrames() << " frames, the device " << fresh;

    ASSERT_EQ (std::system ("jack_bufsize 4096 >/dev/null 2>&1"), 0);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return engine.currentBlockMax.load() >= 4096; },
                                     5000))
        << "the engine follows the larger size";
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return delayFrames() >= fresh + 3840.0 && fitsTheDevice(); },
                                     3000))
        << delayFrames();

    ASSERT_EQ (std::system ("jack_bufsize 256 >/dev/null 2>&1"), 0);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return main->audioStatus.statusText().startsWith ("256 smp"); },
                                     5000))
        << main->audioStatus.statusText();
    // Within two looks of the heartbeat (twice a second) the delay is the fresh start's again.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return delayFrames() <= fresh + 0.5; },
                                     1500))
        << delayFrames() << " frames, " << fresh << " at the start";
    EXPECT_EQ (reported(), fresh);
    EXPECT_TRUE (fitsTheDevice()) << delayFrames() << " frames, the device " << reported();
    EXPECT_GE (engine.currentBlockMax.load(), 4096) << "a smaller size needs no new buffers";

    // The engine keeps the take until the window goes: the audio thread may still be reading it.
    engine.mediaPlaying.store (false);
}

// Pins a server that went leaving "--- kHz, 0 smp" with no word, the setup turned to 0 channels
// (so that Apply of the same setup marked the mixer changed and quitting asked to save), and no
// sound until a restart: the loss is said once, the setup and the strips keep their channels,
// and the mixer is the new server's client again on its own, tone and all.
TEST_F (HardwareWindowJack, a_server_that_goes_is_said_once_and_the_mixer_is_its_client_again_as_it_was)
{
    setenv ("ZANTU_DEV_INPUT", "9", 1); // the first Audio channel on device inputs 1 and 2
    ASSERT_NO_FATAL_FAILURE (startOnTheServersPorts());
    unsetenv ("ZANTU_DEV_INPUT");
    const HardwareSetup system { { { "system", 2, 2 } }, "system" };
    auto* audio = findStrip (*main, ChannelStrip::Audio, 1);
    ASSERT_NE (audio, nullptr);
    const int inputId = audio->channel().captureSettings().inputId;
    main->document->unsavedChanges = false;
    card.close();

    for (const int signal : { SIGKILL, SIGTERM })
    {
        SCOPED_TRACE (signal == SIGKILL ? "killed" : "stopped");
        jackd.end (signal);
        const auto endedMs = juce::Time::getMillisecondCounter();
        const juce::String gone ("The sound server has stopped: no sound until it runs again.");
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return main->audioStatus.statusText() == gone; },
                                         10000))
            << main->audioStatus.statusText();
        std::printf ("the loss was said %u ms after the server ended\n", juce::Time::getMillisecondCounter() - endedMs);
        // Once: the readout says it from then on, however often it is read again.
        main->audioStatus.refreshAudioStatus();
        main->audioStatus.refreshAudioStatus();
        EXPECT_EQ (main->audioStatus.statusText(), "No sound server | --- samples | --- ms");
        EXPECT_EQ (main->hardware.currentHardware, system);
        main->hardware.applyHardwareSetup (system, true);
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_EQ (main->hardware.currentHardware, system);
        EXPECT_FALSE (main->document->unsavedChanges) << "nothing changed, so quitting asks nothing";

        ASSERT_TRUE (jackd.start (serverName, 256));
        const auto startedMs = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return main->audioStatus.statusText() == "The sound server runs again: the mixer plays through it."; },
                                         30000))
            << main->audioStatus.statusText();
        std::printf ("the return was said %u ms after the server was started\n", juce::Time::getMillisecondCounter() - startedMs);
        main->audioStatus.refreshAudioStatus();
        EXPECT_EQ (main->audioStatus.statusText(), "256 smp | RTT 16.0 ms");
        EXPECT_EQ (main->hardware.currentHardware, system);
        audio = findStrip (*main, ChannelStrip::Audio, 1);
        ASSERT_NE (audio, nullptr);
        EXPECT_EQ (audio->channel().captureSettings().inputId, inputId);
        EXPECT_FALSE (main->document->unsavedChanges);

        // The tone goes through the mixer again (the probe's own client went with the old server).
        ToneProbe probe;
        ASSERT_TRUE (probe.open());
        ASSERT_TRUE (probe.connect());
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return probe.written.load() > 16384 && probe.lastToneDb (8192) > -40.0; },
                                         15000))
            << "the tone does not reach the output after the server came back";
        probe.close();
    }
}
