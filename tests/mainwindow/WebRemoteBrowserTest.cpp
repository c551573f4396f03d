// The web remote in a real browser: the real main window on the offline
// device, its remote on 127.0.0.1 with a known PIN, and
// tests/remote/browser/remote-page.py driving Debian's chromium headless
// through chromedriver and python3-selenium. The script asks for mixer
// changes on its output ("ASK ...") and says when the mixer must show its own
// ("CHECK ..."); this side pumps the message loop meanwhile, so the remote's
// commands and the main timer's state run as in the program.

#include "MainFixture.h"
#include "control/WebRemotePairing.h"
#include "tests/support/StripControls.h"

#include <cmath>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
const juce::String odd = "<img src=x onerror=alert(1)>";

/** The source tree, as the build folder above the test binary records it. */
juce::File sourceRoot()
{
    for (auto dir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory(); ! dir.isRoot();
         dir = dir.getParentDirectory())
    {
        const auto cache = dir.getChildFile ("CMakeCache.txt");
        if (! cache.existsAsFile())
            continue;
        juce::StringArray lines;
        cache.readLines (lines);
        for (const auto& line : lines)
            if (line.startsWith ("CMAKE_HOME_DIRECTORY:INTERNAL="))
                return juce::File (line.fromFirstOccurrenceOf ("=", false, false));
    }
    return {};
}

/** The script as a child process whose output lines are read without waiting (a buffered read
    would hold a line back until more output came). */
struct ScriptRun
{
    explicit ScriptRun (const std::vector<std::string>& command)
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2 (&actions, fds[1], 2);
        posix_spawn_file_actions_addclose (&actions, fds[0]);
        std::vector<char*> argv;
        for (const auto& a : command)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        started = ::posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        ::close (fds[1]);
        out = fds[0];
    }

    ~ScriptRun()
    {
        if (started && ! ended)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
        if (out >= 0)
            ::close (out);
    }

    /** Whole lines that arrived since the last call; ended once the script closed its output. */
    juce::StringArray take()
    {
        juce::StringArray lines;
        char buffer[4096];
        for (;;)
        {
            pollfd p { out, POLLIN, 0 };
            if (ended || ::poll (&p, 1, 0) <= 0)
                break;
            const auto n = ::read (out, buffer, sizeof (buffer));
            if (n <= 0)
            {
                ended = true;
                ::waitpid (pid, nullptr, 0);
                break;
            }
            partial.append (buffer, (size_t) n);
        }
        for (auto at = partial.find ('\n'); at != std::string::npos; at = partial.find ('\n'))
        {
            lines.add (juce::String::fromUTF8 (partial.data(), (int) at));
            partial.erase (0, at + 1);
        }
        return lines;
    }

    pid_t pid = -1;
    int out = -1;
    bool started = false, ended = false;
    std::string partial;
};
} // namespace

struct WebRemoteBrowser : MainFixture
{
};

TEST_F (WebRemoteBrowser, aPhonePairsMovesAFaderFollowsTheMixerAndSaysWhyItIsCutOff)
{
    const auto script = sourceRoot().getChildFile ("tests/remote/browser/remote-page.py");
    const juce::File chromium ("/usr/bin/chromium"), driver ("/usr/bin/chromedriver");
    if (! chromium.existsAsFile() || ! driver.existsAsFile() || ! juce::File ("/usr/lib/python3/dist-packages/selenium").isDirectory())
        GTEST_SKIP() << "needs chromium, chromium-driver and python3-selenium";

    main = std::make_unique<MainComponent>();
    auto& remote = *main->webRemoteControl.server();
    remote.stop();
    remote.bindAddress = "127.0.0.1";
    {
        const juce::ScopedLock sl (remote.lock);
        remote.pin = "135790";
    }
    remote.port = 0; // a free port
    ASSERT_TRUE (remote.start());
    remote.port = remote.listeningPort();
    if (main->mixer.strips.isEmpty())
        main->mixer.addChannel (ChannelStrip::Audio);
    auto* first = main->mixer.strips.getFirst();
    first->setChannelName (odd);
    const int firstType = (int) first->channel().identity().type, firstIndex = first->channel().identity().index;
    auto strip = [&]
    {
        return main->mixer.stripFor (*main->webRemoteControl.remoteChannel (firstType, firstIndex));
    };

    const std::vector<std::string> command { "/usr/bin/python3", script.getFullPathName().toStdString() };
    setenv ("REMOTE_URL", ("http://127.0.0.1:" + juce::String (remote.port)).toRawUTF8(), 1);
    setenv ("REMOTE_PIN", "135790", 1);
    // The one-time code the window's QR code would carry.
    const auto pairing = WebRemotePairing::startPairing (remote, "http://127.0.0.1:" + juce::String (remote.port) + "/");
    ASSERT_TRUE (pairing.isNotEmpty());
    setenv ("REMOTE_CODE", pairing.fromFirstOccurrenceOf ("?pair=", false, false).toRawUTF8(), 1);
    setenv ("REMOTE_STRIP", odd.toRawUTF8(), 1);
    ScriptRun run (command);
    ASSERT_TRUE (run.started);

    juce::StringArray seen;
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (! run.ended && juce::Time::getMillisecondCounter() < deadline)
    {
        runMessages (10);
        for (const auto& line : run.take())
        {
            seen.add (line);
            if (line == "CHECK fader -10")
            {
                // The fader and the engine's gain follow within a second.
                const auto until = juce::Time::getMillisecondCounter() + 1000;
                while (juce::Time::getMillisecondCounter() < until
                       && (std::abs (StripControls::fader (*strip()).getValue() + 10.0) > 0.1
                           || std::abs (strip()->channel().engine().faderGain.load() - std::pow (10.0f, -0.5f)) > 0.002f))
                    runMessages (5);
                EXPECT_NEAR (StripControls::fader (*strip()).getValue(), -10.0, 0.1);
                EXPECT_NEAR (strip()->channel().engine().faderGain.load(), std::pow (10.0f, -10.0f / 20.0f), 0.002f);
            }
            else if (line.startsWith ("ASK fader "))
                StripControls::fader (*strip()).setValue (line.fromLastOccurrenceOf (" ", false, false).getDoubleValue(), juce::sendNotificationSync);
            else if (line.startsWith ("ASK mute"))
                strip()->remote().setToggleFromRemote ("mute", true);
            else if (line == "ASK stop")
                remote.stop();
            else if (line == "ASK quit")
                remote.stop (WebRemote::StopReason::quitting); // what the program's end does
            else if (line == "ASK start")
                remote.start();
            else if (line == "ASK forget")
                WebRemotePairing::applyResult (remote, WebRemotePairing::forgetResult);
        }
    }
    const auto last = seen.isEmpty() ? juce::String() : seen[seen.size() - 1];
    EXPECT_TRUE (last.startsWith ("PASS")) << seen.joinIntoString ("\n");
    unsetenv ("REMOTE_URL");
    unsetenv ("REMOTE_PIN");
    unsetenv ("REMOTE_CODE");
    unsetenv ("REMOTE_STRIP");
}
