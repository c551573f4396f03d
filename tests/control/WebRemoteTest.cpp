// The web remote's settings file: port range, PIN, tokens, the file's mode,
// and the listening socket.

#include "control/WebRemote.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace
{
std::unique_ptr<WebRemote> loaded (const juce::File& file, const juce::String& json)
{
    file.replaceWithText (json);
    auto remote = std::make_unique<WebRemote>();
    remote->settingsFileOverride = file;
    remote->loadSettings();
    return remote;
}
} // namespace

TEST (WebRemoteSettings, valuesAreCheckedAsTheyAreRead)
{
    testkit::TempDataFolder home;
    const auto file = home.root().getChildFile ("webremote.json");
    // Within the size cap, but deeper than the parser's recursion can take.
    const auto deepBrackets = juce::String::repeatedString ("[", 300000);
    const struct
    {
        const char* json;
        bool enabled;
        int port;
        const char* pin; // nullptr: a new six-digit PIN
        int tokens;
    } cases[] = {
        { R"({"port":80})", false, 1024, nullptr, 0 },
        { R"({"port":1024})", false, 1024, nullptr, 0 },
        { R"({"port":70000})", false, 65535, nullptr, 0 },
        { R"({"port":8080,"enabled":true})", true, 8080, nullptr, 0 },
        { R"({"port":1e400})", false, 8787, nullptr, 0 },
        { R"({"pin":"12345"})", false, 8787, nullptr, 0 },
        { R"({"pin":"abcdef"})", false, 8787, "abcdef", 0 },
        { R"({"tokens":"t1"})", false, 8787, nullptr, 0 },
        { R"({"tokens":["t1","","t1"]})", false, 8787, nullptr, 2 },
        { "not json", false, 8787, nullptr, 0 },
        { deepBrackets.toRawUTF8(), false, 8787, nullptr, 0 },
    };
    for (const auto& c : cases)
    {
        const auto remotePtr = loaded (file, c.json);
        const auto& remote = *remotePtr;
        EXPECT_EQ (remote.enabled, c.enabled) << c.json;
        EXPECT_EQ (remote.port, c.port) << c.json;
        if (c.pin != nullptr)
            EXPECT_EQ (remote.pin, c.pin) << c.json;
        else
            EXPECT_TRUE (remote.pin.length() == 6 && remote.pin.containsOnly ("0123456789") && remote.pin[0] != '0') << c.json;
        EXPECT_EQ (remote.tokens.size(), c.tokens) << c.json;
    }
    for (int i = 0; i < 200; ++i)
    {
        const int pin = WebRemote::makePin().getIntValue();
        ASSERT_TRUE (pin >= 100000 && pin <= 999999) << pin;
    }
}

TEST (WebRemoteSettings, savedFileIsTheUsersAlone)
{
    testkit::TempDataFolder home;
    WebRemote remote;
    EXPECT_EQ (remote.settingsFile().getFileName(), "webremote.json");
    EXPECT_EQ (remote.settingsFile().getParentDirectory().getFileName(), "ZantuMixDuvu");
    remote.pin = "424242";
    remote.tokens.add ("tok");
    ASSERT_TRUE (remote.saveSettings());
    struct stat info
    {
    };
    ASSERT_EQ (::stat (remote.settingsFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    WebRemote again;
    again.loadSettings();
    EXPECT_EQ (again.pin, "424242");
    EXPECT_EQ (again.tokens, juce::StringArray ("tok"));
}

TEST (WebRemoteServer, brokenPipesAreIgnoredAndAFreePortAcceptsAConnection)
{
    WebRemote::ignoreBrokenPipes();
    struct sigaction current
    {
    };
    ::sigaction (SIGPIPE, nullptr, &current);
    EXPECT_EQ (current.sa_handler, SIG_IGN);

    WebRemote remote;
    bool started = false;
    for (int port = 38787; port < 38807 && ! started; ++port)
    {
        remote.port = port;
        started = remote.start();
    }
    ASSERT_TRUE (started);
    EXPECT_TRUE (remote.isRunning());
    juce::StreamingSocket client;
    ASSERT_TRUE (client.connect ("127.0.0.1", remote.port, 1000));
    for (int i = 0; i < 1000 && remote.acceptedConnections.load() == 0; ++i) // up to 10 s on a loaded machine
        juce::Thread::sleep (10);
    EXPECT_EQ (remote.acceptedConnections.load(), 1);
    remote.stop();
    EXPECT_FALSE (remote.isRunning());
}
