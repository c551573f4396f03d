// The web remote's two files as a kill or a full or read-only folder meets
// them: a writer killed between any two of its steps (the platform's text
// writer beside them, and thirty servers killed while phones pair) leaves the
// old file or the new one, never none; a whole temporary file stands in for a
// missing file at the next start; and a pairing or a layout that cannot be
// kept is refused with 503, keeps nothing of itself and is told to the
// program once.

#include "control/WebRemote.h"
#include "platform/TextFiles.h"
#include "tests/control/KillPoints.h"
#include "tests/control/RemoteClient.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadOnlyFolder.h"
#include "ui/look/text/JsonText.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <numeric>
#include <random>
#include <sys/wait.h>
#include <thread>

using remotetest::RemoteFixture;

namespace
{
/** The file's bytes, or "(missing)". */
std::string contentOf (const juce::File& file)
{
    if (! file.existsAsFile())
        return "(missing)";
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString().toStdString();
}

/** What a start reads from a settings file: its PIN and token digests, or none when the file
    is missing or does not read whole. */
std::optional<std::pair<juce::String, juce::StringArray>> settingsIn (const juce::File& file)
{
    const auto text = JsonText::readCapped (file, (size_t) WebRemote::maxSettingsBytes);
    const auto json = JsonText::parseShallow (text.value_or (juce::String()));
    const auto* tokens = json["tokens"].getArray();
    if (json.getDynamicObject() == nullptr || tokens == nullptr)
        return std::nullopt;
    juce::StringArray digests;
    for (const auto& t : *tokens)
        digests.add (t.toString());
    return std::make_pair (json["pin"].toString(), digests);
}
} // namespace

TEST (WebRemoteFiles, aWriterKilledBetweenAnyTwoStepsLeavesTheOldFileOrTheNewNeverNone)
{
    // Pins the framework's move, which deletes the target before it renames: a kill between the
    // two left only the temporary file, and the next start unpaired every phone.
    testkit::TempDataFolder home;
    WebRemote remote;
    remote.settingsFileOverride = home.root().getChildFile ("ZantuMixDuvu").getChildFile ("webremote.json");
    remote.pin = "424242";
    remote.tokens.add (WebRemote::tokenDigest ("the-first-phone-token"));
    ASSERT_TRUE (remote.saveSettings());
    ASSERT_TRUE (remote.saveLayout (R"({"buttons": [1]})"));
    // The program's other text files (settings, presets, markers) go through the platform's
    // writer, which renames the same way.
    const auto preset = home.root().getChildFile ("Vocals.json");
    ASSERT_TRUE (platform::writeTextFile (preset, R"({"type": 1})"));
    // What each writer writes in the children.
    remote.tokens.add (WebRemote::tokenDigest ("the-second-phone-token"));

    const struct
    {
        const char* what;
        juce::File file;
        std::function<bool()> write;
    } writers[] = {
        { "the settings", remote.settingsFile(), [&remote]
          { return remote.saveSettings(); } },
        { "the layout", remote.layoutFile(), [&remote]
          { return remote.saveLayout (R"({"buttons": [2]})"); } },
        { "a text file", preset, [&preset]
          { return platform::writeTextFile (preset, R"({"type": 2})"); } },
    };
    for (const auto& w : writers)
    {
        const auto before = contentOf (w.file);
        std::vector<std::string> seen;
        int step = 1;
        for (;; ++step)
        {
            ASSERT_LT (step, 40) << w.what << ": the writer never got through";
            const pid_t child = ::fork();
            ASSERT_GE (child, 0);
            if (child == 0)
            {
                killpoints::killBeforeStep (step);
                ::_exit (w.write() ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ (::waitpid (child, &status, 0), child);
            seen.push_back (contentOf (w.file));
            EXPECT_TRUE (w.file.existsAsFile()) << w.what << " is missing after a kill before step " << step;
            if (WIFEXITED (status))
            {
                EXPECT_EQ (WEXITSTATUS (status), 0) << w.what;
                break;
            }
            ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << w.what;
        }
        // Killed after the temporary file was written and synced, and before its rename.
        EXPECT_GE (step, 3) << w.what;
        const auto after = contentOf (w.file);
        EXPECT_NE (after, before) << w.what;
        for (size_t k = 0; k < seen.size(); ++k)
            EXPECT_TRUE (seen[k] == before || seen[k] == after) << w.what << " before step " << k + 1 << ": " << seen[k];
        // What a start then reads.
        if (w.file == remote.settingsFile())
        {
            const auto read = settingsIn (w.file);
            ASSERT_TRUE (read.has_value());
            EXPECT_EQ (read->first, "424242");
            EXPECT_EQ (read->second, remote.tokens);
        }
    }
}

// A kill after a rename whose temporary file was never synced can leave the new name holding
// nothing once the power goes: each writer syncs its temporary file, whole, before it renames it
// over the file, and renames nothing else there.
TEST (WebRemoteFiles, aWriterSyncsItsWholeTemporaryBeforeItRenamesIt)
{
    testkit::TempDataFolder home;
    WebRemote remote;
    remote.settingsFileOverride = home.root().getChildFile ("ZantuMixDuvu").getChildFile ("webremote.json");
    remote.pin = "424242";
    remote.tokens.add (WebRemote::tokenDigest ("a-phone-token"));
    const auto preset = home.root().getChildFile ("Vocals.json");
    const struct
    {
        const char* what;
        juce::File file;
        std::function<bool()> write;
    } writers[] = {
        { "the settings", remote.settingsFile(), [&remote]
          { return remote.saveSettings(); } },
        { "the layout", remote.layoutFile(), [&remote]
          { return remote.saveLayout (R"({"buttons": [3]})"); } },
        { "a text file", preset, [&preset]
          { return platform::writeTextFile (preset, R"({"type": 3})"); } },
    };
    for (const auto& w : writers)
    {
        for (int round = 0; round < 2; ++round) // a first file, then one over it
        {
            SCOPED_TRACE (std::string (w.what) + (round == 0 ? ", the first write" : ", over the file"));
            killpoints::traceSteps();
            const bool written = w.write();
            const auto steps = killpoints::steps();
            ASSERT_TRUE (written);
            // Each step as its words: the step, then its paths' file names (and an fsync's size).
            std::vector<juce::StringArray> taken;
            for (const auto& line : steps)
            {
                auto words = juce::StringArray::fromTokens (juce::String (line), " ", "");
                for (int k = 1; k < words.size(); ++k)
                    if (words[k].startsWithChar ('/'))
                        words.set (k, juce::File (words[k]).getFileName());
                taken.push_back (words);
            }
            const auto isRename = [] (const juce::StringArray& s)
            { return s[0] == "rename"; };
            ASSERT_EQ (std::count_if (taken.begin(), taken.end(), isRename), 1) << contentOf (w.file);
            const auto renamed = std::find_if (taken.begin(), taken.end(), isRename);
            EXPECT_EQ ((*renamed)[2], w.file.getFileName());
            const auto temporary = (*renamed)[1], size = juce::String (w.file.getSize());
            EXPECT_TRUE (std::any_of (taken.begin(), renamed, [&] (const juce::StringArray& s)
                                      { return s[0] == "fsync" && s[1] == temporary && s[2] == size; }))
                << "no sync of " << temporary << " at its " << size << " bytes before its rename, in: "
                << std::accumulate (steps.begin(), steps.end(), std::string(), [] (const std::string& all, const std::string& line)
                                    { return all + line + "; "; });
        }
    }
}

TEST (WebRemoteFiles, aWholeTemporaryStandsInForAMissingFileAtTheNextStart)
{
    testkit::TempDataFolder home;
    const auto folder = home.root().getChildFile ("ZantuMixDuvu");
    ASSERT_TRUE (folder.createDirectory());
    const auto settings = folder.getChildFile ("webremote.json");
    const auto layout = folder.getChildFile ("webremote-layout.json");
    const auto tempOf = [] (const juce::File& f)
    { return f.getSiblingFile (f.getFileName() + ".tmp"); };
    const auto digest = WebRemote::tokenDigest ("a-paired-phone-token").toStdString();
    const std::string whole = "{\r\n  \"enabled\": true,\r\n  \"port\": 9100,\r\n  \"pin\": \"424242\",\r\n  \"tokens\": [\r\n    \"" + digest
                              + "\"\r\n  ]\r\n}\r\n";
    const struct
    {
        const char* what;
        const char* file; // the settings file's text, nullptr: missing
        std::string temporary;
        bool restored;
    } cases[] = {
        { "a whole temporary, the file missing", nullptr, whole, true },
        { "a temporary cut short, the file missing", nullptr, whole.substr (0, whole.size() / 2), false },
        { "an array where the settings' object belongs", nullptr, "[1, 2]", false },
        { "a whole temporary beside the file", R"({"pin": "111111"})", whole, false },
    };
    for (const auto& c : cases)
    {
        settings.deleteFile();
        if (c.file != nullptr)
        {
            ASSERT_TRUE (settings.replaceWithText (c.file));
        }
        ASSERT_TRUE (tempOf (settings).replaceWithData (c.temporary.data(), c.temporary.size()));
        WebRemote remote;
        remote.settingsFileOverride = settings;
        remote.loadSettings();
        EXPECT_EQ (remote.enabled, c.restored) << c.what;
        EXPECT_EQ (remote.port, c.restored ? 9100 : WebRemote::defaultPort) << c.what;
        EXPECT_EQ (remote.tokens.size(), c.restored ? 1 : 0) << c.what;
        if (c.restored)
        {
            EXPECT_EQ (contentOf (settings), whole) << c.what;
            EXPECT_FALSE (tempOf (settings).exists()) << c.what;
        }
        else
        {
            EXPECT_EQ (settings.existsAsFile(), c.file != nullptr) << c.what;
            if (c.file != nullptr)
            {
                EXPECT_EQ (remote.pin, "111111") << c.what;
            }
            // Nothing was put in the file's place or set aside: the leftover stays as it was,
            // and the next write replaces it.
            EXPECT_EQ (contentOf (tempOf (settings)), c.temporary) << c.what;
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), c.file != nullptr ? 2 : 1) << c.what;
            EXPECT_TRUE (remote.saveSettings()) << c.what;
            EXPECT_FALSE (tempOf (settings).exists()) << c.what;
        }
    }

    // The layout likewise, and the page is served it.
    RemoteFixture f;
    const auto ownLayout = f.remote.layoutFile();
    ASSERT_TRUE (ownLayout.getParentDirectory().createDirectory());
    ASSERT_TRUE (tempOf (ownLayout).replaceWithText (R"({"buttons": [7]})"));
    const int port = f.remote.port;
    f.remote.loadSettings();
    f.remote.pin = "424242";
    f.remote.port = port;
    EXPECT_EQ (f.get ("/api/layout", f.pairToken()).body, R"({"buttons": [7]})");
    EXPECT_FALSE (tempOf (ownLayout).exists());
}

// Run only by the test below, in a child of this binary that it kills: a server on the folder
// the test names, its port written beside its settings.
TEST (WebRemoteFiles, DISABLED_serverForTheKillTest)
{
    const char* folderName = std::getenv ("ZANTU_KILLED_REMOTE_FOLDER");
    if (folderName == nullptr)
        GTEST_SKIP() << "started only by the kill test";
    const juce::File folder (folderName);
    WebRemote remote;
    remote.settingsFileOverride = folder.getChildFile ("webremote.json");
    remote.bindAddress = "127.0.0.1";
    remote.loadSettings();
    remote.port = 0;
    ASSERT_TRUE (remote.start());
    ASSERT_TRUE (platform::writeTextFile (folder.getChildFile ("port"), juce::String (remote.listeningPort())));
    for (;;)
        juce::Thread::sleep (1000);
}

TEST (WebRemoteFiles, thirtyServersKilledWhilePhonesPairLeaveTheSettingsWholeEveryTime)
{
    testkit::TempDataFolder home;
    const auto folder = home.root().getChildFile ("killed");
    ASSERT_TRUE (folder.createDirectory());
    const auto settings = folder.getChildFile ("webremote.json");
    const auto portFile = folder.getChildFile ("port");
    ASSERT_TRUE (settings.replaceWithText (R"({"enabled": true, "port": 0, "pin": "424242", "tokens": []})"));
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    ::setenv ("ZANTU_KILLED_REMOTE_FOLDER", folder.getFullPathName().toRawUTF8(), 1);

    constexpr int rounds = 30;
    const unsigned seed = 155;
    std::mt19937 random (seed);
    int whole = 0, killedMidWrite = 0;
    std::atomic<int> paired { 0 };
    int tokensBefore = 0;
    for (int round = 0; round < rounds; ++round)
    {
        portFile.deleteFile();
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            const int quiet = ::open ("/dev/null", O_WRONLY);
            ::dup2 (quiet, 1);
            ::dup2 (quiet, 2);
            // A shard of this binary would hand its one test to shard 0 only: the child runs whole.
            ::unsetenv ("GTEST_TOTAL_SHARDS");
            ::unsetenv ("GTEST_SHARD_INDEX");
            ::execl (self.c_str(), self.c_str(), "--gtest_filter=WebRemoteFiles.DISABLED_serverForTheKillTest", "--gtest_also_run_disabled_tests",
                     (char*) nullptr);
            ::_exit (127);
        }
        int port = 0;
        for (int wait = 0; wait < 600 && port == 0; ++wait)
        {
            port = portFile.existsAsFile() ? portFile.loadFileAsString().getIntValue() : 0;
            if (port == 0)
                juce::Thread::sleep (50);
        }
        ASSERT_NE (port, 0) << "round " << round << ": the server did not start";

        // Four phones pair over and over, so that saves follow each other closely.
        std::atomic<bool> stop { false };
        std::atomic<int> answeredThisRound { 0 };
        std::vector<std::thread> phones;
        for (int p = 0; p < 4; ++p)
            phones.emplace_back ([&, port]
                                 {
                                     const std::string body = R"({"pin":"424242"})";
                                     const std::string request = "POST /api/auth HTTP/1.1\r\nHost: localhost:" + std::to_string (port)
                                                                 + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (body.size())
                                                                 + "\r\n\r\n" + body;
                                     while (! stop.load())
                                     {
                                         remotetest::RawClient client (port);
                                         if (! client.connected || ! client.send (request))
                                         {
                                             juce::Thread::sleep (5);
                                             continue;
                                         }
                                         if (remotetest::parseReply (client.readAll (3000)).status == 200)
                                         {
                                             ++paired;
                                             ++answeredThisRound;
                                         }
                                     } });
        for (int wait = 0; wait < 1000 && answeredThisRound.load() == 0; ++wait)
            juce::Thread::sleep (5);
        juce::Thread::sleep ((int) (random() % 150));
        ::kill (child, SIGKILL);
        int status = 0;
        ::waitpid (child, &status, 0);
        stop.store (true);
        for (auto& phone : phones)
            phone.join();

        killedMidWrite += settings.getSiblingFile ("webremote.json.tmp").exists() ? 1 : 0;
        const auto read = settingsIn (settings);
        const bool ok = read.has_value() && read->first == "424242" && read->second.size() >= tokensBefore;
        EXPECT_TRUE (ok) << "round " << round << " (seed " << seed << "): " << contentOf (settings);
        whole += ok ? 1 : 0;
        if (read)
            tokensBefore = read->second.size();
    }
    ::unsetenv ("ZANTU_KILLED_REMOTE_FOLDER");
    EXPECT_EQ (whole, rounds);
    EXPECT_EQ (tokensBefore, WebRemote::maxTokens);
    std::cout << "kill -9 during pairing: " << whole << " of " << rounds << " kills left webremote.json whole; " << killedMidWrite
              << " landed between a temporary's creation and its rename; " << paired.load() << " pairings answered\n";
}

TEST (WebRemoteFiles, aPairingOrLayoutThatCannotBeKeptIsRefusedKeepsNothingAndIsToldOnce)
{
    // Pins pairing answering 200 with a token that was never stored (the phone was refused after
    // the next start) and a good layout answered "Bad layout", on a full disk or a read-only
    // folder. Made first, so that the server's threads cannot pass over the folder's mode.
    testkit::ReadOnlyFolder readOnly;
    RemoteFixture f;
    std::mutex toldLock;
    juce::Array<juce::File> told;
    f.remote.onSettingsUnwritable = [&] (const juce::File& folder)
    {
        const std::lock_guard<std::mutex> held (toldLock);
        told.add (folder);
    };
    const auto toldNow = [&]
    {
        const std::lock_guard<std::mutex> held (toldLock);
        return told;
    };
    const auto token = f.pairToken();
    ASSERT_EQ (token.size(), 40u);
    ASSERT_EQ (f.post ("/api/layout", R"({"buttons": [1]})", token).status, 200);
    const auto folder = f.remote.settingsFile().getParentDirectory();
    const auto moved = folder.getSiblingFile ("moved-away");

    std::unique_ptr<testkit::FileSizeLimit> limit;
    const struct
    {
        const char* what;
        std::function<void()> begin, end;
    } cases[] = {
        { "a read-only folder", [&]
          { ASSERT_TRUE (readOnly.setReadOnly (folder, true)); },
          [&]
          { readOnly.setReadOnly (folder, false); } },
        { "a full disk", [&]
          { limit = std::make_unique<testkit::FileSizeLimit> (40); },
          [&]
          { limit.reset(); } },
        { "a file where the folder should be", [&]
          {
              ASSERT_TRUE (folder.moveFileTo (moved));
              ASSERT_TRUE (folder.replaceWithText ("not a folder")); },
          [&]
          {
              folder.deleteFile();
              moved.moveFileTo (folder);
          } },
    };
    int expectedNotices = 0;
    for (const auto& c : cases)
    {
        const auto settingsBefore = contentOf (f.remote.settingsFile());
        const auto layoutBefore = contentOf (f.remote.layoutFile());
        const auto tokensBefore = f.tokens();
        {
            const juce::ScopedLock sl (f.remote.lock);
            f.remote.pairCode = "0ne71me";
            f.remote.pairCodeExpiry = f.now.load() + 60000;
        }
        c.begin();
        if (c.what != std::string ("a full disk"))
        {
            ASSERT_FALSE (testkit::ReadOnlyFolder::takesNewFiles (folder)) << c.what << ": the folder still takes files here";
        }

        for (const auto& body : { R"({"pin":"424242"})", R"({"code":"0ne71me"})" })
        {
            const auto reply = f.post ("/api/auth", body);
            EXPECT_EQ (reply.status, 503) << c.what << " " << body;
            EXPECT_EQ (reply.body, R"({"error": "Settings cannot be saved"})") << c.what << " " << body;
        }
        // Longer than the full disk takes.
        const auto layout = f.post ("/api/layout", R"({"buttons": [2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2]})", token);
        EXPECT_EQ (layout.status, 503) << c.what;
        EXPECT_EQ (layout.body, R"({"error": "Settings cannot be saved"})") << c.what;
        // Nothing of the refused pairings is kept: no token, the one-time code not spent.
        EXPECT_EQ (f.tokens().joinIntoString (" "), tokensBefore.joinIntoString (" ")) << c.what;
        EXPECT_EQ (f.get ("/api/state", token).status, 200) << c.what;
        ++expectedNotices;
        ASSERT_EQ (toldNow().size(), expectedNotices) << c.what << ": told once for three writes";
        EXPECT_EQ (toldNow().getLast(), folder) << c.what;
        c.end();

        EXPECT_EQ (contentOf (f.remote.settingsFile()), settingsBefore) << c.what;
        EXPECT_EQ (contentOf (f.remote.layoutFile()), layoutBefore) << c.what;
        EXPECT_FALSE (f.remote.settingsFile().getSiblingFile ("webremote.json.tmp").exists()) << c.what;
        // Once the folder takes files again, the same code pairs and the layout is kept; nothing
        // more is told.
        const auto again = f.post ("/api/auth", R"({"code":"0ne71me"})");
        EXPECT_EQ (again.status, 200) << c.what;
        EXPECT_EQ (f.tokens().size(), juce::jmin (tokensBefore.size() + 1, WebRemote::maxTokens)) << c.what;
        EXPECT_EQ (f.post ("/api/layout", R"({"buttons": [3]})", token).status, 200) << c.what;
        EXPECT_EQ (toldNow().size(), expectedNotices) << c.what;
    }
}
