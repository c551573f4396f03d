// The form posts of the sign-in against a real HTTPS server on 127.0.0.1
// (fake_token_server.py, a CA made per run): a redirect answer is not
// followed, so the form with its secrets is sent once.

#include "online/OrvixLinkAuth.h"
#include "platform/HttpsRequest.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Starts a Python HTTPS server as a child process for each test, reads the port from its first
// output line and points SSL_CERT_FILE at the CA file in the test's own folder. The test then
// sends forms through OrvixLinkAuth::postForm and asks the server's count page how many posts
// reached it. The variable belongs to the whole process, so TearDown puts the earlier value back
// after it has stopped the server.
struct TokenServer : ::testing::Test
{
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zantu-token-" + juce::String ((int) ::getpid()) + "-" + juce::String (juce::Time::getHighResolutionTicks()));
        folder.createDirectory();
        ASSERT_TRUE (server.start (juce::StringArray { "/usr/bin/python3", ZANTU_ONLINE_TEST_DIR "/fake_token_server.py", folder.getFullPathName() },
                                   juce::ChildProcess::wantStdOut));
        juce::String line;
        // The wait ends after 30 seconds or when the server exits; the line then holds no port and
        // the assertion below stops the test.
        const auto end = juce::Time::getMillisecondCounterHiRes() + 30000;
        while (! line.contains ("\n") && juce::Time::getMillisecondCounterHiRes() < end && server.isRunning())
        {
            // One byte at a time: a larger read waits for the whole buffer to fill.
            char c = 0;
            if (server.readProcessOutput (&c, 1) == 1)
                line += juce::String::charToString ((juce::juce_wchar) (unsigned char) c);
        }
        port = juce::JSON::parse (line)["port"];
        ASSERT_GT (port, 0) << line;
        // Copied before setenv, because that call may overwrite the memory getenv returned.
        const char* kept = std::getenv ("SSL_CERT_FILE");
        savedCertFile = kept != nullptr ? kept : "";
        ::setenv ("SSL_CERT_FILE", folder.getChildFile ("ca.pem").getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        server.kill();
        if (savedCertFile.empty())
            ::unsetenv ("SSL_CERT_FILE");
        else
            ::setenv ("SSL_CERT_FILE", savedCertFile.c_str(), 1);
        folder.deleteRecursively();
    }

    juce::String base() const { return "https://127.0.0.1:" + juce::String (port); }

    int posts()
    {
        juce::MemoryBlock body;
        platform::HttpsRequest::Options options;
        platform::HttpsRequest::get (base() + "/count", options, [&body] (const char* d, size_t n)
                                     {
                                         body.append (d, n);
                                         return true; });
        return (int) juce::JSON::parse (body.toString())["posts"];
    }

    juce::ChildProcess server;
    juce::File folder;
    int port = 0;
    std::string savedCertFile;
};
} // namespace

TEST_F (TokenServer, a_form_post_reads_the_answer_and_follows_no_redirect)
{
    const std::atomic<bool> never { false };
    int status = 0;
    const auto answer = OrvixLinkAuth::postForm (base(), "/token", "grant_type=refresh_token&refresh_token=S", status, never);
    EXPECT_EQ (status, 200);
    EXPECT_EQ (answer["refresh_token"].toString(), "R");
    EXPECT_EQ (posts(), 1);

    // A 307 tells the client to repeat the same method and body elsewhere, so a client that
    // followed it would send the form a second time and the count would be 2.
    const auto moved = OrvixLinkAuth::postForm (base(), "/moved", "refresh_token=SECRET", status, never);
    EXPECT_EQ (status, 307);
    EXPECT_FALSE (moved.hasProperty ("refresh_token"));
    EXPECT_EQ (posts(), 1) << "the 307 brought no second POST of the secrets";

    const std::atomic<bool> aborted { true };
    EXPECT_TRUE (OrvixLinkAuth::postForm (base(), "/token", "x=1", status, aborted).isVoid()) << "an aborted request gives nothing";
    // The same port over plain http gives a void answer, like the aborted request.
    EXPECT_TRUE (OrvixLinkAuth::postForm ("http://127.0.0.1:" + juce::String (port), "/token", "x=1", status, never).isVoid());
}
