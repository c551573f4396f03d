#include "media/lyrics/ModelDownload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace Karaoke;

namespace
{
// The server is started with this length too, so both sides agree on the size of the body.
constexpr juce::int64 modelBytes = 300000;

// Builds the body that the "ok" address has to send: byte 0 is 3, byte 1 is 10, and byte 36 is 255
// % 251 = 4. A change to the formula has to be made in the server script as well, or the good
// download fails its check.
juce::String expectedDigest()
{
    juce::MemoryBlock body ((size_t) modelBytes);
    for (size_t i = 0; i < body.getSize(); ++i)
        body[i] = (char) ((i * 7 + 3) % 251);
    const auto f = juce::File::createTempFile ("body");
    f.replaceWithData (body.getData(), body.getSize());
    auto digest = sha256OfFile (f);
    f.deleteFile();
    return digest;
}

// The scripted HTTPS server of model_server.py on 127.0.0.1 with a self-signed certificate
// the client is told to trust (SSL_CERT_FILE).
struct ModelServer
{
    juce::File dir = juce::File::createTempFile ("model-server");
    juce::ChildProcess server;
    // Stays 0 when the constructor gives up early, so each test checks it before it uses the
    // server.
    int port = 0;

    ModelServer()
    {
        dir.createDirectory();
        const auto cert = dir.getChildFile ("cert.pem"), key = dir.getChildFile ("key.pem");
        juce::ChildProcess openssl;
        // The key has no passphrase, so the server can load it unasked, and the certificate names
        // the IP address, which the client compares with the host in the URL. No output is
        // captured, as nothing here reads it.
        if (! openssl.start (juce::StringArray { "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                                                 "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key.getFullPathName(), "-out",
                                                 cert.getFullPathName() },
                             0)
            || ! openssl.waitForProcessToFinish (30000))
            return;
        // Replaces the value an earlier server set in this process, whose certificate file went
        // with its folder.
        setenv ("SSL_CERT_FILE", cert.getFullPathName().toRawUTF8(), 1);
        const auto script = juce::File (ZANTU_LYRICS_TEST_DIR).getChildFile ("model_server.py");
        if (! server.start (juce::StringArray { "python3", script.getFullPathName(), cert.getFullPathName(), key.getFullPathName(),
                                                juce::String (modelBytes) },
                            juce::ChildProcess::wantStdOut))
            return;
        char line[32] = {};
        int at = 0;
        // Reads one byte at a time up to the line end, as asking for more could wait on a server
        // that has nothing else to say. The last of the 32 bytes stays zero and ends the string;
        // if the server stops without a word, the port reads as 0.
        while (at < 31 && server.readProcessOutput (line + at, 1) == 1 && line[at] != '\n')
            ++at;
        port = juce::String (line).getIntValue();
    }

    ~ModelServer()
    {
        // The server goes first, so that its folder is not removed while it still runs.
        server.kill();
        dir.deleteRecursively();
    }

    juce::String url (const char* kind) const { return "https://127.0.0.1:" + juce::String (port) + "/" + kind + "/model.bin"; }
};

struct Outcome
{
    juce::File model;
    juce::String failure;
    std::vector<int> percents;
};

Outcome fetch (const ModelSource& source, const juce::File& folder, std::function<bool()> exit = {})
{
    Outcome o;
    DownloadHooks hooks;
    // The hook writes into the local result, which is sound because the hooks do not outlive this
    // call.
    hooks.progress = [&o] (int p)
    { o.percents.push_back (p); };
    // Without an exit argument this is an empty function, so the download has to do without one.
    hooks.exitRequested = std::move (exit);
    o.model = downloadModel (source, folder, "ggml-base.bin", hooks, o.failure);
    return o;
}
} // namespace

TEST (ModelDownload, AcceptsOnlyTheWholeRightFile)
{
    ModelServer server;
    ASSERT_GT (server.port, 0) << "server did not start";
    const auto digest = expectedDigest();
    const auto folder = server.dir.getChildFile ("Models");

    // A ".part" left by a killed run goes first.
    folder.createDirectory();
    folder.getChildFile ("ggml-base.bin.part").replaceWithText ("left over");

    const auto good = fetch ({ server.url ("ok"), modelBytes, digest }, folder);
    ASSERT_TRUE (good.model.existsAsFile()) << good.failure;
    EXPECT_EQ (good.model, folder.getChildFile ("ggml-base.bin"));
    EXPECT_EQ (good.model.getSize(), modelBytes);
    EXPECT_FALSE (folder.getChildFile ("ggml-base.bin.part").exists());
    ASSERT_FALSE (good.percents.empty());
    // At most one report for each percent from 0 to 100.
    EXPECT_LE (good.percents.size(), 101u);
    EXPECT_TRUE (std::is_sorted (good.percents.begin(), good.percents.end()));
    EXPECT_EQ (good.percents.back(), 100);
    // The cases below expect no model in the folder, so the good one has to go first.
    good.model.deleteFile();

    const juce::String closedPort = "https://127.0.0.1:1/ok/model.bin";
    struct Case
    {
        const char* name;
        ModelSource source;
        const char* failure;
    };
    // The body has 300000 bytes, so one byte more or less in the expected size must be refused. An
    // empty digest does not switch the check off, and neither plain HTTP nor a redirect to it is
    // followed.
    const Case cases[] = {
        { "wrong size", { server.url ("ok"), modelBytes + 1, digest }, "The speech model download was not complete." },
        { "wrong digest", { server.url ("wrong"), modelBytes, digest }, "The speech model failed its check (SHA-256)." },
        { "empty digest", { server.url ("ok"), modelBytes, "" }, "The speech model failed its check (SHA-256)." },
        { "early close", { server.url ("short"), modelBytes, digest }, "The speech model download was not complete." },
        // Read until the server stops, this never ended.
        { "endless stream", { server.url ("endless"), modelBytes, digest }, "The speech model download was not complete." },
        { "bigger than said", { server.url ("ok"), modelBytes - 1, digest }, "The speech model download was not complete." },
        { "redirect to http", { server.url ("tohttp"), modelBytes, digest }, "The speech model could not be downloaded (no connection?)." },
        { "redirect loop", { server.url ("loop"), modelBytes, digest }, "The speech model could not be downloaded (no connection?)." },
        { "closed port", { closedPort, modelBytes, digest }, "The speech model could not be downloaded (no connection?)." },
        { "plain http", { "http://127.0.0.1:" + juce::String (server.port) + "/ok/model.bin", modelBytes, digest }, "The speech model could not be downloaded (no connection?)." },
    };
    for (const auto& c : cases)
    {
        const auto o = fetch (c.source, folder);
        EXPECT_EQ (o.model, juce::File()) << c.name;
        EXPECT_EQ (o.failure, c.failure) << c.name;
        EXPECT_FALSE (folder.getChildFile ("ggml-base.bin.part").exists()) << c.name;
        EXPECT_FALSE (folder.getChildFile ("ggml-base.bin").exists()) << c.name;
    }
}

TEST (ModelDownloadThreads, StopsWhenTheThreadIsAskedToExit)
{
    ModelServer server;
    ASSERT_GT (server.port, 0) << "server did not start";
    const auto folder = server.dir.getChildFile ("Models");
    std::atomic<bool> exit { false };
    // Sets the flag while the slow download runs on the test's own thread, which asks for it
    // through the hook.
    std::thread stopper ([&exit]
                         {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        exit.store (true); });
    const auto o = fetch ({ server.url ("slow"), modelBytes, expectedDigest() }, folder, [&exit]
                          { return exit.load(); });
    // A thread that is still joinable when destroyed ends the program, and this one also uses the
    // local flag.
    stopper.join();
    // A download stopped on request reports the same message as one cut short.
    EXPECT_EQ (o.failure, "The speech model download was not complete.");
    EXPECT_FALSE (folder.getChildFile ("ggml-base.bin.part").exists());
    EXPECT_FALSE (folder.getChildFile ("ggml-base.bin").exists());
}
