// The PipeWire backend against a private server: pipewire and wireplumber
// with their own runtime folder and server name (under dbus-run-session), a
// null sink "Test Speakers" and pw-play of a 440 Hz tone at -12 dBFS. The
// test starts and stops every process itself.

#include "hardware/capture/AppCaptureManager.h"
#include "hardware/capture/AppRegistry.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double toneHz = 440.0, toneGain = 0.25118864315; // -12 dBFS
/** The block the capture asks the server for. */
constexpr int captureBlock = 256;
/** pw-play is pw-cat under another name: the key is the program's binary. */
const char* const playerKey = "pw-cat";

bool onPath (const char* program)
{
    return std::system ((juce::String ("command -v ") + program + " >/dev/null 2>&1").toRawUTF8()) == 0;
}

/** A shell command in a session of its own, so the whole group can be stopped. */
pid_t startGroup (const juce::String& command)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        setsid();
        execl ("/bin/sh", "sh", "-c", command.toRawUTF8(), (char*) nullptr);
        _exit (127);
    }
    return pid;
}

void stopGroup (pid_t& pid)
{
    if (pid <= 0)
        return;
    kill (-pid, SIGTERM);
    for (int i = 0; i < 300; ++i)
    {
        if (waitpid (pid, nullptr, WNOHANG) == pid)
        {
            pid = 0;
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    kill (-pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    pid = 0;
}

template <typename Test>
bool waitUntil (Test test, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! test())
    {
        if (std::chrono::steady_clock::now() > end)
            return test();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

struct Measured
{
    double rmsDb = -200.0;
    /** The strongest frequency of each tenth-second piece. */
    std::vector<double> pieceHz;

    /** Whether at least a quarter of the pieces hold the tone within a hertz. A dropout on a
        loaded machine splices the wave where it falls, which moves the peak of the piece it is
        in by a hertz or more and leaves the others alone; a wrong rate or channel moves them all. */
    bool carries (double hz) const
    {
        const auto near = std::count_if (pieceHz.begin(), pieceHz.end(), [hz] (double f)
                                         { return std::abs (f - hz) <= 1.0; });
        return ! pieceHz.empty() && (size_t) near * 4 >= pieceHz.size();
    }

    juce::String pieceText() const
    {
        juce::StringArray texts;
        for (const auto f : pieceHz)
            texts.add (juce::String (f, 1));
        return texts.joinIntoString (" ") + " Hz";
    }
};

/** The strongest frequency (a 0.1 Hz scan of 400..480 Hz) of n samples under a Hann window. */
double strongestHz (const float* x, int n, double rate)
{
    std::vector<double> hann ((size_t) n);
    for (int i = 0; i < n; ++i)
        hann[(size_t) i] = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (n - 1));
    double best = 0.0, hz = 0.0;
    for (double f = 400.0; f <= 480.0; f += 0.1)
    {
        const double w = juce::MathConstants<double>::twoPi * f / rate;
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            re += hann[(size_t) i] * x[i] * std::cos (w * i);
            im += hann[(size_t) i] * x[i] * std::sin (w * i);
        }
        if (re * re + im * im > best)
        {
            best = re * re + im * im;
            hz = f;
        }
    }
    return hz;
}

/** Level and the frequency of each tenth-second piece of one channel. */
Measured measure (const float* x, int n, double rate)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    Measured m;
    m.rmsDb = 10.0 * std::log10 (sum / std::max (1, n) + 1e-20);
    const int piece = (int) (rate / 10.0);
    for (int from = 0; from + piece <= n; from += piece)
        m.pieceHz.push_back (strongestHz (x + from, piece, rate));
    return m;
}

struct PipeWireCapture : ::testing::Test
{
    juce::TemporaryFile runtimeFolder;
    juce::File folder;
    pid_t server = 0, player = 0;
    juce::String previousRuntime;
    juce::String serverName = "zantu-test-pw-" + juce::String ((int) getpid());

    void SetUp() override
    {
        for (const char* program : { "pipewire", "wireplumber", "pw-play", "pw-record", "pw-cli", "dbus-run-session" })
            if (! onPath (program))
                GTEST_SKIP() << program << " is not installed";
        if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"))
            previousRuntime = runtime;
        folder = runtimeFolder.getFile();
        ASSERT_TRUE (folder.createDirectory());
        folder.setExecutePermission (true);
        setenv ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("PIPEWIRE_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("PIPEWIRE_REMOTE", serverName.toRawUTF8(), 1);
        writeTone (folder.getChildFile ("tone.wav"));
        startServer();
        AppRegistry::records().clear();
    }

    /** The private server with its one sink "Test Speakers", the default. */
    void startServer()
    {
        const auto log = folder.getChildFile ("server.log").getFullPathName();
        server = startGroup ("PIPEWIRE_CORE=" + serverName + " exec dbus-run-session -- sh -c 'pipewire & sleep 0.5; wireplumber & wait' >'" + log + "' 2>&1");
        ASSERT_TRUE (waitUntil ([]
                                { return std::system ("pw-cli info 0 >/dev/null 2>&1") == 0; },
                                10000))
            << "no private server";
        ASSERT_EQ (std::system ("pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=test-speakers "
                                "node.description=\"Test Speakers\" media.class=Audio/Sink object.linger=true audio.position=[FL FR] session.suspend-timeout-seconds=0 }' >/dev/null 2>&1"),
                   0);
        // The session manager takes the one sink as the default.
        ASSERT_TRUE (waitUntil ([]
                                { return std::system ("pw-metadata 0 default.audio.sink 2>/dev/null | grep -q test-speakers") == 0; },
                                10000));
    }

    void TearDown() override
    {
        stopGroup (player);
        stopGroup (server);
        unsetenv ("PIPEWIRE_REMOTE");
        unsetenv ("PIPEWIRE_RUNTIME_DIR");
        if (previousRuntime.isNotEmpty())
            setenv ("XDG_RUNTIME_DIR", previousRuntime.toRawUTF8(), 1);
        else
            unsetenv ("XDG_RUNTIME_DIR");
        AppRegistry::records().clear();
        if (folder.isDirectory())
            folder.deleteRecursively();
    }

    static void writeTone (const juce::File& file)
    {
        juce::AudioBuffer<float> tone (2, 48000 * 60);
        for (int i = 0; i < tone.getNumSamples(); ++i)
        {
            const auto v = (float) (toneGain * std::sin (juce::MathConstants<double>::twoPi * toneHz * i / 48000.0));
            tone.setSample (0, i, v);
            tone.setSample (1, i, v);
        }
        std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    void startPlayer()
    {
        player = startGroup ("exec pw-play --target test-speakers '" + folder.getChildFile ("tone.wav").getFullPathName() + "' >'" + folder.getChildFile ("player.log").getFullPathName() + "' 2>&1");
    }

    /** The speakers' monitor for about a second, as its level in dBFS. A recorder slow to start
        on a loaded machine is given longer, up to 6 s, until it has half a second. */
    double speakersLevelDb (const juce::String& sink = "test-speakers")
    {
        const auto file = folder.getChildFile ("monitor.wav");
        std::unique_ptr<juce::AudioFormatReader> reader;
        for (const char* seconds : { "1.5", "3", "6" })
        {
            reader.reset();
            file.deleteFile();
            const auto command = juce::String ("timeout ") + seconds + " pw-record --target " + sink + " -P '{ stream.capture.sink=true }' '" + file.getFullPathName() + "' >/dev/null 2>&1";
            std::system (command.toRawUTF8());
            reader.reset (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
            if (reader != nullptr && reader->lengthInSamples >= 24000)
                break;
        }
        if (reader == nullptr || reader->lengthInSamples < 24000)
            return 0.0; // no recording counts as loud, so a silence check fails
        juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        // The first half may hold what played before the move.
        const int from = b.getNumSamples() / 2;
        return measure (b.getReadPointer (0) + from, b.getNumSamples() - from, reader->sampleRate).rmsDb;
    }

    /** A command's standard output. */
    static juce::String output (const juce::String& command)
    {
        juce::String text;
        if (FILE* pipe = popen ((command + " 2>/dev/null").toRawUTF8(), "r"))
        {
            char buffer[512];
            while (fgets (buffer, sizeof (buffer), pipe) != nullptr)
                text << buffer;
            pclose (pipe);
        }
        return text;
    }

    /** The node name of the session's default sink, empty when there is none. */
    static juce::String defaultSink()
    {
        return output ("pw-metadata 0 default.audio.sink").fromFirstOccurrenceOf ("\"name\":\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    }

    /** Whether a node of this name exists now. */
    static bool nodeExists (const juce::String& name)
    {
        return output ("pw-cli ls Node").contains ("node.name = \"" + name + "\"");
    }

    static void makeSink (const juce::String& name)
    {
        std::system (("pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=" + name
                      + " media.class=Audio/Sink object.linger=true audio.position=[FL FR] session.suspend-timeout-seconds=0 }' >/dev/null 2>&1")
                         .toRawUTF8());
    }

    static void removeNode (const juce::String& name)
    {
        // "<tab>id N, type PipeWire:Interface:Node/3" comes a few lines before its node.name.
        const auto listing = output ("pw-cli ls Node");
        const auto before = listing.upToFirstOccurrenceOf ("node.name = \"" + name + "\"", false, false);
        const auto id = before.fromLastOccurrenceOf ("\tid ", false, false).upToFirstOccurrenceOf (",", false, false).trim();
        if (id.containsOnly ("0123456789") && id.isNotEmpty())
            std::system (("pw-cli destroy " + id + " >/dev/null 2>&1").toRawUTF8());
    }

    /** The left channel a tap delivers, in a buffer made before the tap starts. */
    struct Collector
    {
        static constexpr int capacity = 60 * 48000;
        std::vector<float> left = std::vector<float> ((size_t) capacity);
        std::atomic<int> frames { 0 };

        static void deliver (void* user, const float* interleaved, int count, int channels)
        {
            auto& c = *static_cast<Collector*> (user);
            const int at = c.frames.load (std::memory_order_relaxed);
            const int n = std::min (count, capacity - at);
            for (int i = 0; i < n; ++i)
                c.left[(size_t) (at + i)] = interleaved[(size_t) i * (size_t) channels];
            c.frames.store (at + n, std::memory_order_release);
        }
    };

    /** What a second, unmuted tap of the same streams hears: the last second of two. */
    static Measured listenTo (const std::vector<juce::uint32>& processes)
    {
        auto backend = platform::createPipeWireCaptureBackend();
        if (backend == nullptr)
        {
            ADD_FAILURE() << "no second connection";
            return {};
        }
        Collector collector;
        juce::String error;
        auto tap = backend->startCapture (processes, false, Collector::deliver, &collector, error);
        if (tap == nullptr)
        {
            ADD_FAILURE() << error;
            return {};
        }
        EXPECT_EQ (tap->sampleRate, 48000.0);
        EXPECT_TRUE (waitUntil ([&]
                                { return collector.frames.load (std::memory_order_acquire) >= 2 * 48000; },
                                10000));
        tap.reset();
        const int frames = collector.frames.load (std::memory_order_acquire);
        if (frames < 48000)
            return {};
        return measure (collector.left.data() + frames - 48000, 48000, 48000.0);
    }

    /** Whether the slot's writer moves on by a second's worth of frames. */
    static bool slotIsFed (const CrossDeviceFifo& slot)
    {
        const auto from = slot.written.load();
        return waitUntil ([&]
                          { return slot.written.load() >= from + 48000; },
                          5000);
    }

    static juce::String listText (AppCaptureManager& manager)
    {
        std::vector<platform::RunningApp> list;
        manager.appLister().latest (list);
        juce::StringArray keys;
        for (const auto& a : list)
            keys.add (a.key + " (" + a.name + ")");
        return "listed: " + keys.joinIntoString (", ");
    }

    static bool listed (AppCaptureManager& manager, const juce::String& key)
    {
        std::vector<platform::RunningApp> list;
        manager.appLister().notify();
        if (! manager.appLister().latest (list))
            return false;
        return std::any_of (list.begin(), list.end(), [&] (const auto& a)
                            { return a.key == key; });
    }
};
} // namespace

TEST_F (PipeWireCapture, capturesAPlayingApplicationAndMutesItOnItsSpeakers)
{
    startPlayer();
    ASSERT_TRUE (waitUntil ([]
                            { return std::system ("pw-cli ls Node 2>/dev/null | grep -q 'Stream/Output/Audio'") == 0; },
                            10000));
    const double sourceDb = 20.0 * std::log10 (toneGain / std::sqrt (2.0));
    EXPECT_NEAR (speakersLevelDb(), sourceDb, 1.0) << "the tone plays on the speakers";

    AppCaptureManager::Slots slots;
    auto backend = platform::createAppCaptureBackend();
    ASSERT_TRUE (backend->isSupported());
    AppCaptureManager manager (slots, std::move (backend));
    std::vector<juce::String> errors;
    manager.onError = [&] (const juce::String& text)
    { errors.push_back (text); };

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE (waitUntil ([&]
                            { return listed (manager, playerKey); },
                            5000))
        << listText (manager);
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (1));
    std::vector<platform::RunningApp> list;
    manager.appLister().latest (list);
    for (const auto& app : list)
        EXPECT_NE (app.key, juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName()) << "our own streams are never listed";

    const std::set<int> wanted { appKeyHash (playerKey) };
    EXPECT_TRUE (manager.synchronise (wanted));
    ASSERT_EQ (manager.running().size(), 1u) << (errors.empty() ? juce::String() : errors.front());
    auto& slot = slots[(size_t) manager.running()[0].slot];
    EXPECT_EQ (slot.sourceId.load(), appKeyHash (playerKey));
    EXPECT_EQ (slot.sourceRate.load(), 48000.0);
    EXPECT_TRUE (slotIsFed (slot));
    EXPECT_LT (speakersLevelDb(), -80.0) << "muted on its speakers while captured";
    const auto captured = listenTo (manager.running()[0].processes);
    EXPECT_TRUE (captured.carries (toneHz)) << captured.pieceText();
    EXPECT_NEAR (captured.rmsDb, sourceDb, 1.0) << "the capture keeps the tone";

    // Mute off: this pass moves the player back and the same capture goes on.
    const auto* tap = manager.running()[0].tap.get();
    manager.mute = false;
    manager.synchronise (wanted);
    ASSERT_EQ (manager.running().size(), 1u);
    EXPECT_FALSE (manager.running()[0].mute);
    EXPECT_EQ (manager.running()[0].tap.get(), tap);
    EXPECT_NEAR (speakersLevelDb(), sourceDb, 1.0) << "heard again with mute off";
    EXPECT_TRUE (slotIsFed (slots[(size_t) manager.running()[0].slot]));

    // Muted once more, then the player quits: the next pass after its list stops the capture.
    manager.mute = true;
    manager.synchronise (wanted);
    stopGroup (player);
    ASSERT_TRUE (waitUntil ([&]
                            { return ! listed (manager, playerKey); },
                            5000));
    EXPECT_TRUE (manager.synchronise (wanted));
    EXPECT_TRUE (manager.running().empty());
    EXPECT_TRUE (errors.empty());
}

TEST_F (PipeWireCapture, theApplicationReturnsToItsSpeakersWhenTheCaptureStops)
{
    startPlayer();
    AppCaptureManager::Slots slots;
    AppCaptureManager manager (slots, platform::createAppCaptureBackend());
    ASSERT_TRUE (waitUntil ([&]
                            { return listed (manager, playerKey); },
                            5000));
    manager.synchronise ({ appKeyHash (playerKey) });
    ASSERT_EQ (manager.running().size(), 1u);
    EXPECT_LT (speakersLevelDb(), -80.0);
    manager.synchronise ({});
    EXPECT_TRUE (manager.running().empty());
    const double sourceDb = 20.0 * std::log10 (toneGain / std::sqrt (2.0));
    EXPECT_NEAR (speakersLevelDb(), sourceDb, 1.0) << "back on Test Speakers";
}

TEST_F (PipeWireCapture, theSilentSinkIsNeverTheDefaultAndGoesWithTheLastCapture)
{
    const auto silentSink = "zantu-app-capture-" + juce::String ((int) getpid()) + "-mute";
    ASSERT_EQ (defaultSink(), "test-speakers");
    startPlayer();
    AppCaptureManager::Slots slots;
    AppCaptureManager manager (slots, platform::createAppCaptureBackend());
    ASSERT_TRUE (waitUntil ([&]
                            { return listed (manager, playerKey); },
                            5000));
    manager.synchronise ({ appKeyHash (playerKey) });
    ASSERT_EQ (manager.running().size(), 1u);
    ASSERT_TRUE (manager.running()[0].mute);
    EXPECT_TRUE (nodeExists (silentSink));
    EXPECT_EQ (defaultSink(), "test-speakers") << "a capture leaves the default alone";

    // The application's speakers go while it is captured: the silent sink is the only sink left,
    // and still not the default.
    removeNode ("test-speakers");
    ASSERT_TRUE (waitUntil ([]
                            { return defaultSink() != "test-speakers"; },
                            10000));
    EXPECT_NE (defaultSink(), silentSink);
    makeSink ("other-speakers");
    ASSERT_TRUE (waitUntil ([]
                            { return defaultSink() == "other-speakers"; },
                            10000))
        << defaultSink();

    // The capture ends: the application plays to the default sink, as its own is gone, and the
    // silent sink is removed.
    manager.synchronise ({});
    EXPECT_TRUE (manager.running().empty());
    EXPECT_FALSE (nodeExists (silentSink)) << "no capture needs it";
    EXPECT_EQ (defaultSink(), "other-speakers");
    const double sourceDb = 20.0 * std::log10 (toneGain / std::sqrt (2.0));
    EXPECT_NEAR (speakersLevelDb ("other-speakers"), sourceDb, 1.0) << "the application plays to the default sink";
}

TEST_F (PipeWireCapture, switchingTheMuteKeepsTheCaptureRunningWithoutAGap)
{
    startPlayer();
    auto backend = platform::createPipeWireCaptureBackend();
    ASSERT_NE (backend, nullptr);
    std::vector<juce::uint32> processes;
    ASSERT_TRUE (waitUntil ([&]
                            {
                                for (const auto& app : backend->listApplications())
                                    if (app.key == playerKey)
                                        processes = app.processes;
                                return ! processes.empty(); },
                            10000));
    auto collector = std::make_unique<Collector>();
    juce::String error;
    auto tap = backend->startCapture (processes, true, Collector::deliver, collector.get(), error);
    ASSERT_NE (tap, nullptr) << error;
    const auto runFor = [&] (int frames)
    {
        const int from = collector->frames.load (std::memory_order_acquire);
        return waitUntil ([&]
                          { return collector->frames.load (std::memory_order_acquire) >= from + frames; },
                          10000);
    };
    ASSERT_TRUE (runFor (24000));
    EXPECT_LT (speakersLevelDb(), -80.0) << "muted";

    const double sourceDb = 20.0 * std::log10 (toneGain / std::sqrt (2.0));
    std::vector<int> switchedAt;
    switchedAt.push_back (collector->frames.load (std::memory_order_acquire));
    EXPECT_TRUE (tap->switchMute (false));
    ASSERT_TRUE (runFor (24000));
    EXPECT_NEAR (speakersLevelDb(), sourceDb, 1.0) << "heard on its speakers again";
    switchedAt.push_back (collector->frames.load (std::memory_order_acquire));
    EXPECT_TRUE (tap->switchMute (true));
    ASSERT_TRUE (runFor (24000));
    EXPECT_LT (speakersLevelDb(), -80.0) << "muted once more";
    tap.reset();

    // Around each switch (from a tenth of a second before it to half a second after) the steady
    // tone never falls silent for longer than two blocks in what the capture delivered: the
    // player moved to another sink joins that sink's cycle, which may cost it a block, and on a
    // loaded machine its first cycle there may come a block late. A capture that stopped and
    // started again would lose tens of blocks. Elsewhere a player starved by a loaded machine
    // may leave a gap of its own, which is not the switch's.
    const int frames = collector->frames.load (std::memory_order_acquire);
    EXPECT_GT (frames, 4 * 48000);
    for (const int switched : switchedAt)
    {
        int longest = 0, run = 0, runsAt = 0;
        for (int at = std::max (0, switched - 4800); at < std::min (frames, switched + 24000); ++at)
        {
            run = std::abs (collector->left[(size_t) at]) < 1.0e-3f ? run + 1 : 0;
            if (run > longest)
            {
                longest = run;
                runsAt = at - run + 1;
            }
        }
        // A block of silence can sit beside a sample of the tone that is itself under the threshold
        // (the tone passes zero by about 0.014 a sample), one at each end at most.
        EXPECT_LE (longest, 2 * captureBlock + 2) << "a gap of " << longest << " frames at frame " << runsAt << ", switched at " << switched;
    }
    EXPECT_NEAR (measure (collector->left.data() + frames - 24000, 24000, 48000.0).rmsDb, sourceDb, 1.0);
}

TEST_F (PipeWireCapture, aServerThatComesAndGoesWhileTheProgramRunsIsFoundWithoutARestart)
{
    stopGroup (server);
    AppCaptureManager::Slots slots;
    AppCaptureManager manager (slots, platform::createAppCaptureBackend());
    EXPECT_FALSE (manager.isSupported()) << "no server yet";
    ASSERT_TRUE (waitUntil ([&]
                            { return manager.appLister().publications() >= 2; },
                            10000));
    EXPECT_FALSE (listed (manager, playerKey));

    // The server comes: the lister's next try finds it, and the player with it.
    startServer();
    startPlayer();
    EXPECT_TRUE (waitUntil ([&]
                            { return listed (manager, playerKey); },
                            20000))
        << listText (manager);
    EXPECT_TRUE (manager.isSupported());
    const std::set<int> wanted { appKeyHash (playerKey) };
    manager.synchronise (wanted);
    ASSERT_EQ (manager.running().size(), 1u);
    EXPECT_TRUE (slotIsFed (slots[(size_t) manager.running()[0].slot]));

    // It goes: nothing is listed and the capture stops; it comes back: found once more.
    stopGroup (player);
    stopGroup (server);
    ASSERT_TRUE (waitUntil ([&]
                            { return ! listed (manager, playerKey); },
                            20000));
    manager.synchronise (wanted);
    EXPECT_TRUE (manager.running().empty());
    EXPECT_TRUE (waitUntil ([&]
                            { return ! manager.isSupported(); },
                            20000));
    startServer();
    startPlayer();
    EXPECT_TRUE (waitUntil ([&]
                            { return listed (manager, playerKey); },
                            20000))
        << listText (manager);
    manager.synchronise (wanted);
    ASSERT_EQ (manager.running().size(), 1u);
    EXPECT_TRUE (slotIsFed (slots[(size_t) manager.running()[0].slot]));
}
