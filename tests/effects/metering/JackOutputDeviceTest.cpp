// Integration check of the system output devices against a JACK server with
// its dummy driver (no sound card needed). Skipped where jackd is missing or
// does not start.

#include "effects/metering/CableOut.h"
#include "platform/OutputDeviceProvider.h"
#include "tests/support/JackServerTurn.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
/** A JACK server with the dummy driver under a name of its own, run through
    timeout(1) so that it ends by itself even if this test process dies; started in its
    turn among the tests' own servers. */
class JackDummyServer
{
public:
    JackDummyServer()
    {
        if (! juce::File ("/usr/bin/jackd").existsAsFile() || ! juce::File ("/usr/bin/timeout").existsAsFile())
            return;
        name = "zantu-test-" + juce::String ((int) getpid()) + "-" + juce::String (juce::Time::getHighResolutionTicks());
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);

        const std::string serverName = name.toStdString();
        const char* argv[] = { "/usr/bin/timeout", "-s", "TERM", "60", "/usr/bin/jackd", "-n", serverName.c_str(), "-d", "dummy", "-r", "48000", "-p", "256", nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        started = posix_spawn (&pid, argv[0], &actions, nullptr, const_cast<char* const*> (argv), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~JackDummyServer()
    {
        if (started)
        {
            ::kill (pid, SIGTERM); // timeout passes it on to the server
            int status = 0;
            waitpid (pid, &status, 0);
        }
        unsetenv ("JACK_DEFAULT_SERVER");
    }

    bool isStarted() const noexcept { return started; }

private:
    testkit::JackServerTurn turn;
    pid_t pid = 0;
    juce::String name;
    bool started = false;
};

TEST (SystemOutputDevices, JackDummyServerDeviceRunsTheSharedDeviceCallback)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "JUCE's JACK device writes its port masks in open while JACK's thread reads them";
#endif
    JackDummyServer server;
    if (! server.isStarted())
        GTEST_SKIP() << "jackd is not available";

    auto provider = platform::makeSystemOutputDeviceProvider();
    bool listed = false;
    for (int attempt = 0; attempt < 50 && ! listed; ++attempt)
    {
        listed = provider->scanOutputDeviceNames().contains ("system");
        if (! listed)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    if (! listed)
        GTEST_SKIP() << "the JACK server did not come up";

    // One run of the shared device: about half a second of a tone fed in real time, paced by
    // the clock and kept well ahead of the reader, so a loaded machine that oversleeps does
    // not starve the device into an underrun. Returns the reader's state once the device
    // thread has stopped (only then may it be read here).
    struct Played
    {
        bool reading = false;
        double position = 0.0;
    };
    const auto playOnce = [&provider]() -> Played
    {
        auto device = provider->createOutputDevice ("system");
        if (device == nullptr)
        {
            ADD_FAILURE() << "no device named system";
            return {};
        }
        juce::BigInteger outputs;
        outputs.setRange (0, 2, true);
        EXPECT_EQ (device->open ({}, outputs, 0.0, device->getDefaultBufferSize()), juce::String());
        EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);

        CableOut::Output output;
        {
            auto shared = std::make_shared<CableOut::SharedDevice>();
            shared->device = std::move (device);
            EXPECT_TRUE (shared->addOutput (output));
            shared->device->start (shared.get());
            EXPECT_EQ (shared->sampleRate, 48000.0);

            std::vector<float> frames (512);
            uint64_t n = 0;
            const auto start = std::chrono::steady_clock::now();
            constexpr uint64_t leadFrames = 8192, totalFrames = 24000 + leadFrames;
            while (n < totalFrames)
            {
                const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
                const auto due = std::min (totalFrames, (uint64_t) (elapsed * 48000.0) + leadFrames);
                while (n < due)
                {
                    for (int i = 0; i < 256; ++i, ++n)
                        frames[(size_t) i * 2] = frames[(size_t) i * 2 + 1] = 0.1f * (float) std::sin (0.05 * (double) n);
                    output.fifo.write (frames.data(), 256, 2);
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
            shared->removeOutput (output);
        } // the shared device stops and closes its JACK device here
        return { output.fifo.isReading(), output.fifo.readPosition() };
    };

    // A machine busy enough can keep a dummy server at ordinary priority from running its
    // cycles for the whole half second: a run in which the device read little or nothing is
    // tried again (a few times); a device that never reads fails every run.
    Played played;
    for (int attempt = 0; attempt < 5 && ! (played.reading && played.position > 4096.0) && ! ::testing::Test::HasFailure(); ++attempt)
        played = playOnce();
    EXPECT_TRUE (played.reading);
    EXPECT_GT (played.position, 4096.0);
}
} // namespace
