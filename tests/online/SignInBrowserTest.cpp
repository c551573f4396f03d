// The browser sign-in end to end: Debian's chromium, headless, follows the
// authorisation address to a fake authorisation server on 127.0.0.1 (HTTPS
// with a key made for the run), presses Allow or Deny and lands on the
// program's loopback page; the code is exchanged with its PKCE verifier and
// the refresh token kept in a keyring on the binary's own session bus. Each
// case's answer is spoilt at the server to reach every refusal. Skipped when
// chromium, chromedriver, selenium or the keyring is missing.

#include "tests/online/OnlineFixture.h"
#include "tests/support/PrivateKeyring.h"

#include "platform/HttpsRequest.h"
#include "platform/SecretStore.h"

#include <cstdlib>

namespace
{
constexpr const char* schema = "id.plovi.zantumixlite.orvixlink";
constexpr int generousMs = 150000;

// Runs two child processes, the fake server for the whole test and one browser per sign-in, and
// swaps the fixture's client for one whose session points at that server and keeps its token in
// the keyring. SSL_CERT_FILE and the keyring item outlast a test, so TearDown sees to both.
class SignInBrowser : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        // A skip ends SetUp and leaves out the test body, but TearDown still runs, so it must cope
        // with a server that was never started.
        for (const char* needed : { "/usr/bin/chromium", "/usr/bin/chromedriver" })
            if (! juce::File (needed).existsAsFile())
                GTEST_SKIP() << needed << " is not installed (chromium, chromium-driver)";
        if (! juce::File ("/usr/lib/python3/dist-packages/selenium").isDirectory())
            GTEST_SKIP() << "python3-selenium is not installed";
        auto& keyring = testkit::PrivateKeyring::get();
        if (! keyring.running())
            GTEST_SKIP() << "no private keyring: " << keyring.reason();

        serverFolder = folder.getChildFile ("server");
        serverFolder.createDirectory();
        ASSERT_TRUE (server.start (juce::StringArray { "/usr/bin/python3", ZANTU_ONLINE_TEST_DIR "/fake_token_server.py", serverFolder.getFullPathName(), "600" },
                                   juce::ChildProcess::wantStdOut));
        juce::String line;
        const auto end = juce::Time::getMillisecondCounterHiRes() + 30000;
        // The server's first line is JSON holding its port. It is read byte by byte, since asking
        // for more could wait for output past the line; the loop also ends after 30 seconds or
        // when the server has died.
        while (! line.contains ("\n") && juce::Time::getMillisecondCounterHiRes() < end && server.isRunning())
        {
            char c = 0;
            if (server.readProcessOutput (&c, 1) == 1)
                line += juce::String::charToString ((juce::juce_wchar) (unsigned char) c);
        }
        // A missing or broken line parses to nothing and gives 0, which the next check refuses
        // while showing the line.
        const int port = juce::JSON::parse (line)["port"];
        ASSERT_GT (port, 0) << line;
        base = "https://127.0.0.1:" + juce::String (port);
        const char* kept = std::getenv ("SSL_CERT_FILE");
        // Copied, as getenv's pointer may not survive the setenv below; the flag keeps an unset
        // variable apart from one set to an empty text.
        savedCertFile = kept != nullptr ? kept : "";
        hadCertFile = kept != nullptr;
        ::setenv ("SSL_CERT_FILE", serverFolder.getChildFile ("ca.pem").getFullPathName().toRawUTF8(), 1);

        keptFolder = folder.getChildFile ("kept");
        // The private keyring is shared by the tests of this binary, so a token left in it would
        // look like one from this test.
        keyringItem()->store ({});
        client.reset();
        session = std::make_shared<OrvixLinkAuth::Session> (platform::SecretStore::inKeyringOrFolder (schema, "refresh-token", keptFolder, "orvixlink-refresh-token"),
                                                            base, base);
        client = makeClient();
    }

    void TearDown() override
    {
        // The client and its session go first, while the server they may still talk to is there.
        client.reset();
        session.reset();
        if (browser.isRunning())
            browser.kill();
        if (server.isRunning())
            server.kill();
        if (hadCertFile)
            ::setenv ("SSL_CERT_FILE", savedCertFile.c_str(), 1);
        else
            ::unsetenv ("SSL_CERT_FILE");
        if (testkit::PrivateKeyring::get().running())
            keyringItem()->store ({});
        OnlineFixture::TearDown();
    }

    /** The keyring's item as another run of the program would find it. */
    static std::unique_ptr<platform::SecretStore> keyringItem()
    {
        // Used when the keyring has gone: the expectation below fails the test, and the caller can
        // still use what it gets instead of following a null pointer.
        struct Nothing : platform::SecretStore
        {
            juce::String load() override { return {}; }
            bool store (const juce::String&) override { return false; }
        };
        auto item = platform::SecretStore::inKeyring (schema, "refresh-token");
        EXPECT_NE (item, nullptr) << "the keyring left the bus";
        return item != nullptr ? std::move (item) : std::make_unique<Nothing>();
    }

    void spoilNextAnswer (const juce::String& mode)
    {
        platform::HttpsRequest::Options options;
        juce::MemoryBlock body;
        platform::HttpsRequest::get (base + "/mode?next=" + mode, options, [&body] (const char* d, size_t n)
                                     {
                                         body.append (d, n);
                                         return true; });
        // The server echoes the mode it took. A mismatch ends only this helper, so the caller runs
        // on with the test already failed.
        ASSERT_EQ (juce::JSON::parse (body.toString())["mode"].toString(), mode);
    }

    struct Run
    {
        juce::String notice, page, probeAnswer, browserSays;
    };

    /** One sign-in with the browser pressing choice; the notice it ends with and the page shown. */
    Run signIn (const juce::String& choice, bool probeFirst)
    {
        const auto spki = serverFolder.getChildFile ("spki.txt").loadFileAsString().trim();
        // The session hands the authorisation address to this function. The texts are captured by
        // value, as the function stays in the session after signIn() has returned.
        session->openBrowser = [this, spki, choice, probeFirst] (const juce::String& address)
        {
            juce::StringArray line { "/usr/bin/python3", ZANTU_ONLINE_TEST_DIR "/sign_in_browser.py", address, spki, choice };
            if (probeFirst)
                line.add ("--probe");
            return browser.start (line, juce::ChildProcess::wantStdOut);
        };
        client->signIn();
        Run run;
        if (! testkit::pumpUntil ([this]
                                  { return ! client->state().signingIn; },
                                  generousMs))
        {
            // The browser may still be running, so its output isn't waited for; this notice
            // matches no expected one, and TearDown kills the process.
            run.notice = "(the sign-in did not end)";
            return run;
        }
        run.notice = client->state().notice;
        // The browser's output ends when it has quit (it ends itself within its own limit).
        run.browserSays = browser.readAllProcessOutput();
        browser.waitForProcessToFinish (30000);
        // Each answer is the rest of a tagged line: PAGE and a space are 5 characters, PROBE and a
        // space 6. Of several lines with one tag the last counts.
        for (const auto& l : juce::StringArray::fromLines (run.browserSays))
            if (l.startsWith ("PAGE "))
                run.page = l.substring (5);
            else if (l.startsWith ("PROBE "))
                run.probeAnswer = l.substring (6);
        return run;
    }

    juce::File serverFolder, keptFolder;
    juce::String base;
    juce::ChildProcess server, browser;
    std::string savedCertFile;
    bool hadCertFile = false;
};
} // namespace

TEST_F (SignInBrowser, allow_keeps_the_refresh_token_in_the_keyring_also_after_a_probing_connection)
{
    // Both rounds share one fixture, and so one log, which is searched after the second.
    for (bool probeFirst : { false, true })
    {
        SCOPED_TRACE (probeFirst ? "after a probing connection" : "straight");
        session->takeToken();
        const auto run = signIn ("allow", probeFirst);
        EXPECT_TRUE (run.notice.isEmpty()) << run.notice << "\n"
                                           << run.browserSays;
        EXPECT_EQ (run.page, "You are signed in to Zantu Mix. You can close this tab.") << run.browserSays;
        EXPECT_TRUE (client->state().signedIn);
        EXPECT_EQ (run.probeAnswer, probeFirst ? "HTTP/1.1 404 Not Found" : "") << "an idle connection first is turned away";
        const auto kept = keyringItem()->load();
        EXPECT_TRUE (kept.startsWith ("R-browser-")) << kept;
        // kept was read through a fresh store, so this compares the session's own idea of the
        // token with what a later run would load.
        EXPECT_EQ (session->token(), kept);
        EXPECT_FALSE (keptFolder.getChildFile ("orvixlink-refresh-token").exists()) << "the keyring keeps it, no file";
    }
    EXPECT_FALSE (logLines().joinIntoString ("\n").contains ("R-browser-")) << "no token in the log";
}

TEST_F (SignInBrowser, deny_and_spoilt_answers_end_with_their_message_and_store_nothing)
{
    const juce::String notCompleted = "The sign-in was not completed. You can close this tab and try again in Zantu Mix.";
    const struct
    {
        const char *choice, *spoil, *notice;
        juce::String page;
    } table[] {
        { "deny", "normal", "The sign-in was declined.", notCompleted },
        { "allow", "wrong-state", "The sign-in was not completed.", notCompleted },
        { "allow", "wrong-iss", "The sign-in was not completed.", notCompleted },
        { "allow", "empty-code", "The sign-in was not completed.", notCompleted },
        // The browser's answer fitted; the token endpoint's did not.
        { "allow", "no-refresh", "The service did not accept the sign-in.", "You are signed in to Zantu Mix. You can close this tab." },
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (juce::String (row.choice) + " " + row.spoil);
        // Set before the browser starts, and for every row, so no row depends on the mode the last
        // one left.
        spoilNextAnswer (row.spoil);
        const auto run = signIn (row.choice, false);
        EXPECT_EQ (run.notice, row.notice) << run.browserSays;
        EXPECT_EQ (run.page, row.page) << run.browserSays;
        // Client, keyring and session are asked separately, as the last row ends on the success
        // page and must still leave nothing in any of them.
        EXPECT_FALSE (client->state().signedIn);
        EXPECT_TRUE (keyringItem()->load().isEmpty());
        EXPECT_FALSE (session->signedIn());
    }
}
