// The web remote's WebSocket: the handshake, the frames a session reads and
// writes with their close codes, the session limit, the pushes, sessions ended
// when their phone is signed out, stopping with sessions and slow requests in
// flight, and the connection caps at their edge, under a flood or with no
// descriptor left.

#include "control/WebRemotePairing.h"
#include "tests/control/RemoteClient.h"
#include "ui/look/text/Translation.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>

using remotetest::clientFrame;
using remotetest::RawClient;
using remotetest::RemoteFixture;
using remotetest::serverFrames;

namespace
{
/** An upgraded session: the 101 reply read, frames collected as they come. */
struct Session
{
    Session (RemoteFixture& f, const std::string& token, const std::string& extra = {}, const std::string& from = {})
        : client (f.remote.port, from.empty() ? nullptr : from.c_str())
    {
        client.send (f.upgradeRequest (token, extra));
        auto raw = client.readAtLeast (4, 5000);
        while (raw.find ("\r\n\r\n") == std::string::npos && ! client.closed)
        {
            const auto more = client.readAtLeast (1, 5000);
            if (more.empty())
                break;
            raw += more;
        }
        const auto end = raw.find ("\r\n\r\n");
        head = raw.substr (0, end);
        if (end != std::string::npos)
            pending = raw.substr (end + 4);
    }

    bool upgraded() const { return head.rfind ("HTTP/1.1 101 Switching Protocols", 0) == 0; }

    /** Frames that arrive within timeoutMs; stops early once `until` returns true. */
    std::vector<std::pair<int, std::string>> frames (int timeoutMs, const std::function<bool (const std::vector<std::pair<int, std::string>>&)>& until = {})
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            const auto got = serverFrames (pending);
            if ((until && until (got)) || client.closed)
                return got;
            const int left = (int) (end - juce::Time::getMillisecondCounter());
            if (left <= 0)
                return got;
            pending += client.readAtLeast (1, left);
        }
    }

    /** True when the server closed the connection within timeoutMs. */
    bool closedWithin (int timeoutMs)
    {
        frames (timeoutMs);
        return client.closed;
    }

    RawClient client;
    std::string head, pending;
};

bool hasOpcode (const std::vector<std::pair<int, std::string>>& frames, int opcode)
{
    for (const auto& fr : frames)
        if (fr.first == opcode)
            return true;
    return false;
}
} // namespace

TEST (WebRemoteSocket, acceptKeyAndFramesFollowTheStandard)
{
    EXPECT_EQ (WebRemote::webSocketAcceptKey (" dGhlIHNhbXBsZSBub25jZQ== "), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    const struct
    {
        size_t size;
        std::vector<uint8_t> head;
    } cases[] = { { 0, { 0x81, 0 } },
                  { 125, { 0x81, 125 } },
                  { 126, { 0x81, 126, 0, 126 } },
                  { 65535, { 0x81, 126, 0xff, 0xff } },
                  { 65536, { 0x81, 127, 0, 0, 0, 0, 0, 1, 0, 0 } } };
    for (const auto& c : cases)
    {
        const std::string payload (c.size, 'x');
        const auto frame = WebRemote::makeFrame (1, payload.data(), payload.size());
        ASSERT_EQ (frame.getSize(), c.head.size() + c.size) << c.size;
        EXPECT_EQ (std::vector<uint8_t> ((const uint8_t*) frame.getData(), (const uint8_t*) frame.getData() + c.head.size()), c.head) << c.size;
    }

    // A close reason keeps up to 123 bytes (the frame's 125 less the code), cut before a
    // character, never inside one and never at a count of characters.
    const auto e = std::string ("\xc3\xa9"), clef = std::string ("\xf0\x9d\x84\x9e");
    const struct
    {
        const char* what;
        std::string reason, kept;
    } reasons[] = {
        { "a short reason", "Signed out: pair again", "Signed out: pair again" },
        { "41 characters", std::string (41, 'a'), std::string (41, 'a') },
        { "123 bytes", std::string (123, 'b'), std::string (123, 'b') },
        { "124 bytes", std::string (124, 'c'), std::string (123, 'c') },
        { "two-byte characters past the end", std::string (121, 'd') + e + e, std::string (121, 'd') + e },
        { "a two-byte character across the end", std::string (122, 'f') + e, std::string (122, 'f') },
        { "a four-byte character across the end", std::string (121, 'g') + clef, std::string (121, 'g') },
        { "a four-byte character ending at 123", std::string (119, 'h') + clef + "i", std::string (119, 'h') + clef },
    };
    for (const auto& r : reasons)
    {
        const auto frame = WebRemote::makeCloseFrame (1008, juce::String::fromUTF8 (r.reason.data(), (int) r.reason.size()));
        const auto* bytes = (const uint8_t*) frame.getData();
        ASSERT_GE (frame.getSize(), 4u) << r.what;
        EXPECT_LE (frame.getSize(), 127u) << r.what; // a control frame's payload fits in 125 bytes
        EXPECT_EQ ((int) bytes[1], (int) frame.getSize() - 2) << r.what;
        EXPECT_EQ (bytes[2] << 8 | bytes[3], 1008) << r.what;
        EXPECT_EQ (std::string ((const char*) bytes + 4, frame.getSize() - 4), r.kept) << r.what;
    }
}

TEST (WebRemoteSocket, upgradeNeedsATokenAWebsocketHeaderAndTheSameOrigin)
{
    RemoteFixture f;
    const auto token = f.pairToken();
    const auto port = std::to_string (f.remote.port);

    Session good (f, token, "Origin: http://127.0.0.1:" + port + "\r\n");
    EXPECT_TRUE (good.upgraded()) << good.head;
    EXPECT_NE (good.head.find ("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos);

    const struct
    {
        std::string request;
        int status;
    } refused[] = {
        { f.upgradeRequest ("nope-nope-nope-nope"), 401 },
        { f.upgradeRequest (token, "Origin: http://evil.example:" + port + "\r\n"), 403 },
        { f.upgradeRequest (token, "Origin: http://127.0.0.1:1\r\n"), 403 },
        { f.upgradeRequest (token, "Origin: null\r\n"), 403 },
        { "GET /ws?t=" + token + " HTTP/1.1\r\n" + f.hostLine() + "Upgrade: h2c\r\nSec-WebSocket-Key: a\r\n\r\n", 400 },
        { "GET /ws?t=" + token + " HTTP/1.1\r\n" + f.hostLine() + "Upgrade: websocket\r\n\r\n", 400 },
        { "GET /ws HTTP/1.1\r\n" + f.hostLine() + "X-Token: " + token + "\r\nUpgrade: websocket\r\nSec-WebSocket-Key: a\r\n\r\n", 401 },
    };
    for (const auto& c : refused)
    {
        const auto reply = f.exchange (c.request);
        EXPECT_EQ (reply.status, c.status) << c.request;
    }
}

TEST (WebRemoteSocket, thirteenthSessionIsRefusedUntilOneEnds)
{
    RemoteFixture f;
    const auto token = f.pairToken();
    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = 0; i < WebRemote::maxSessions; ++i)
    {
        sessions.push_back (std::make_unique<Session> (f, token, "", remotetest::loopbackSource (i)));
        ASSERT_TRUE (sessions.back()->upgraded()) << i;
    }
    EXPECT_EQ (f.remote.socketClients.load(), 12);
    EXPECT_EQ (f.exchange (f.upgradeRequest (token)).status, 400);
    // Plain requests still find a pool thread.
    EXPECT_EQ (f.get ("/api/state", token).status, 200);

    sessions.front()->client.send (clientFrame (8, {}));
    EXPECT_TRUE (sessions.front()->closedWithin (5000));
    sessions.erase (sessions.begin());
    for (int i = 0; i < 500 && f.remote.socketClients.load() != 11; ++i)
        juce::Thread::sleep (10);
    Session again (f, token);
    EXPECT_TRUE (again.upgraded());
}

TEST (WebRemoteSocket, framesAreReadAsTheyComeAndCommandsActAsPosts)
{
    RemoteFixture f;
    const auto token = f.pairToken();
    f.remote.publishState (R"({"ch": []})");
    Session s (f, token);
    ASSERT_TRUE (s.upgraded());

    // The state comes at once, and again within a second while nothing changes.
    const auto start = juce::Time::getMillisecondCounter();
    auto texts = [] (const std::vector<std::pair<int, std::string>>& frames)
    {
        int n = 0;
        for (const auto& fr : frames)
            n += fr.first == 1 && fr.second == R"({"ch": []})" ? 1 : 0;
        return n;
    };
    const auto pushed = s.frames (3000, [&] (const auto& got)
                                  { return texts (got) >= 2; });
    EXPECT_GE (texts (pushed), 2);
    EXPECT_LE (juce::Time::getMillisecondCounter() - start, 1600u);
    s.pending.clear();

    // A ping split over three reads, then one command in two fragments with a ping between them,
    // and two texts that are no commands: the pongs carry the pings' bytes, the fragments make one
    // command.
    const auto ping = clientFrame (9, "hello");
    s.client.send (ping.substr (0, 1));
    juce::Thread::sleep (30);
    s.client.send (ping.substr (1, 4));
    juce::Thread::sleep (30);
    s.client.send (ping.substr (5));
    s.client.send (clientFrame (1, R"({"c":"sce)", true, 0x01) + clientFrame (9, "between") + clientFrame (0, R"(ne","i":2})", true, 0x80)
                   + clientFrame (1, "not json") + clientFrame (1, "7"));
    const auto got = s.frames (3000, [] (const auto& frames)
                               {
                                   int pongs = 0;
                                   for (const auto& fr : frames)
                                       pongs += fr.first == 10 ? 1 : 0;
                                   return pongs >= 2; });
    std::vector<std::string> pongs;
    for (const auto& fr : got)
        if (fr.first == 10)
            pongs.push_back (fr.second);
    EXPECT_EQ (pongs, (std::vector<std::string> { "hello", "between" }));

    f.post ("/api/cmd", R"({"c":"scene","i":2})", token);
    std::vector<juce::String> commands;
    for (int i = 0; i < 500 && commands.size() < 2; ++i)
    {
        juce::Thread::sleep (10);
        commands = f.runCommands();
    }
    // The frame and the post arrive as the same command, and nothing else got through.
    ASSERT_EQ (commands.size(), 2u);
    EXPECT_EQ (commands[0], commands[1]);
    EXPECT_EQ (commands[0], R"({"c": "scene", "i": 2})");

    // A close frame is answered with the peer's status code and ends the session.
    s.pending.clear();
    s.client.send (clientFrame (8, std::string ("\x0b\xb8", 2) + "bye")); // 3000
    const auto closing = s.frames (3000);
    EXPECT_TRUE (s.client.closed);
    ASSERT_TRUE (hasOpcode (closing, 8));
    EXPECT_EQ (closing.back(), (std::pair<int, std::string> { 8, std::string ("\x0b\xb8", 2) }));
}

TEST (WebRemoteSocket, protocolFaultsEndTheSessionWithTheirCloseCode)
{
    RemoteFixture f;
    const auto token = f.pairToken();
    std::string huge64 = { (char) 0x81, (char) 0xff, (char) 0x80, 0, 0, 0, 0, 0, 0, 0 }; // length 2^63
    const auto command = std::string (R"({"c":"x"})");
    const struct
    {
        const char* what;
        std::string frames;
        int code;
    } faults[] = {
        { "unmasked", clientFrame (1, command, false), 1002 },
        { "2^63 bytes", huge64, 1009 },
        { "65537 bytes", clientFrame (1, std::string (65537, ' ')).substr (0, 14 + 1000), 1009 },
        { "fragments past the cap", clientFrame (1, std::string (40000, ' '), true, 0x01) + clientFrame (0, std::string (30000, ' '), true, 0x00), 1009 },
        { "a ping of 126 bytes", clientFrame (9, std::string (126, 'p')), 1002 },
        { "a fragmented ping", clientFrame (9, "p", true, 0x09), 1002 },
        // Each reserved bit alone, on a text frame and on a ping.
        { "RSV1", clientFrame (1, command, true, 0xc1), 1002 },
        { "RSV2", clientFrame (1, command, true, 0xa1), 1002 },
        { "RSV3", clientFrame (1, command, true, 0x91), 1002 },
        { "RSV2 on a ping", clientFrame (9, "p", true, 0xa9), 1002 },
        { "RSV3 on a ping", clientFrame (9, "p", true, 0x99), 1002 },
        { "RSV3 on a continuation", clientFrame (1, "{", true, 0x01) + clientFrame (0, command.substr (1), true, 0x90), 1002 },
        { "opcode 3", clientFrame (3, command), 1002 },
        { "opcode 11", clientFrame (11, ""), 1002 },
        { "a continuation without a message", clientFrame (0, command), 1002 },
        { "a new message inside a fragmented one", clientFrame (1, "{", true, 0x01) + clientFrame (1, command), 1002 },
        { "invalid UTF-8", clientFrame (1, "{\"c\":\"\xc3\x28\"}"), 1007 },
        { "an overlong encoding", clientFrame (1, "\xc0\xaf"), 1007 },
        { "a binary command", clientFrame (2, command), 1003 },
        { "a close with a one-byte body", clientFrame (8, "x"), 1002 },
        { "a close with code 1005", clientFrame (8, std::string ("\x03\xed", 2)), 1002 },
    };
    for (const auto& c : faults)
    {
        Session s (f, token);
        ASSERT_TRUE (s.upgraded());
        s.client.send (c.frames);
        EXPECT_TRUE (s.closedWithin (5000)) << c.what;
        const auto frames = serverFrames (s.pending);
        ASSERT_TRUE (! frames.empty() && frames.back().first == 8) << c.what;
        const auto& payload = frames.back().second;
        ASSERT_GE (payload.size(), 2u) << c.what;
        EXPECT_EQ (((uint8_t) payload[0] << 8) | (uint8_t) payload[1], c.code) << c.what;
    }
    EXPECT_TRUE (f.runCommands().empty()) << "no fault lets a command through";
    for (int i = 0; i < 500 && f.remote.socketClients.load() != 0; ++i)
        juce::Thread::sleep (10);
    EXPECT_EQ (f.remote.socketClients.load(), 0);
}

TEST (WebRemoteSocket, signingPhonesOutEndsTheirSessionsAtOnce)
{
    RemoteFixture f;
    const struct
    {
        const char* what;
        std::function<void()> act;
        int code;
        // The reason the page shows (the close frame's text after the code).
        const char* reason;
    } ways[] = {
        { "Forget phones", [&]
          { WebRemotePairing::applyResult (f.remote, WebRemotePairing::forgetResult); },
          1008, "Signed out: pair again" },
        { "New PIN", [&]
          { WebRemotePairing::applyResult (f.remote, WebRemotePairing::newPinResult); },
          1008, "Signed out: pair again" },
        { "a reset that drops the tokens",
          [&]
          {
              {
                  const juce::ScopedLock sl (f.remote.lock);
                  f.remote.tokens.clear();
              }
              f.remote.endInvalidSessions();
          },
          1008, "Signed out: pair again" },
        // Pins the quit that told the phones "Web Remote is off", as a switch-off does.
        { "the program quitting", [&]
          { f.remote.stop (WebRemote::StopReason::quitting); },
          1001, "Zantu Mix has quit" },
        { "Turn off", [&]
          { WebRemotePairing::applyResult (f.remote, WebRemotePairing::toggleResult); },
          1001, "Web Remote is off" },
    };
    {
        const juce::ScopedLock sl (f.remote.lock);
        f.remote.enabled = true;
    }
    for (const auto& way : ways)
    {
        {
            const juce::ScopedLock sl (f.remote.lock);
            f.remote.pin = "424242";
        }
        const auto token = f.pairToken();
        const auto other = f.pairToken();
        Session s (f, token);
        ASSERT_TRUE (s.upgraded()) << way.what;
        s.pending.clear();

        // "At once" is within a second of the act, the close frame read and the socket closed;
        // a longer wait only lets a late close show its reason.
        const auto started = juce::Time::getMillisecondCounter();
        way.act();
        EXPECT_TRUE (s.closedWithin (3000)) << way.what;
        EXPECT_LE (juce::Time::getMillisecondCounter() - started, 1000u) << way.what;
        const auto frames = serverFrames (s.pending);
        ASSERT_TRUE (! frames.empty() && frames.back().first == 8 && frames.back().second.size() >= 2) << way.what;
        const auto& payload = frames.back().second;
        EXPECT_EQ (((uint8_t) payload[0] << 8) | (uint8_t) payload[1], way.code) << way.what;
        EXPECT_EQ (payload.substr (2), way.reason) << way.what;

        // What the phone sends afterwards changes nothing, over the socket or over HTTP.
        s.client.send (clientFrame (1, R"({"c":"scene","i":3})"));
        if (f.remote.isRunning())
        {
            EXPECT_EQ (f.post ("/api/cmd", R"({"c":"scene","i":4})", token).status, 401) << way.what;
            EXPECT_EQ (f.get ("/api/state", other).status, 401) << way.what;
        }
        juce::Thread::sleep (50);
        EXPECT_TRUE (f.runCommands().empty()) << way.what;
        if (! f.remote.isRunning() && f.remote.enabled)
        {
            ASSERT_TRUE (f.remote.start()) << way.what;
        }
    }
}

namespace
{
/** Collects the lines written to the program's log while it lives. */
struct LogRecorder : juce::Logger
{
    LogRecorder() { juce::Logger::setCurrentLogger (this); }
    ~LogRecorder() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> sl (linesLock);
        lines.add (message);
    }
    juce::StringArray matching (const juce::String& part)
    {
        const std::lock_guard<std::mutex> sl (linesLock);
        juce::StringArray found;
        for (const auto& line : lines)
            if (line.contains (part))
                found.add (line);
        return found;
    }
    std::mutex linesLock;
    juce::StringArray lines;
};
} // namespace

TEST (WebRemoteSocket, aPhoneRunsOnlyTheCommandIdsItsPageOffers)
{
    // A paired phone sent "file.quit" and the program quit: every id went to the dispatcher.
    LogRecorder log;
    RemoteFixture f;
    const auto token = f.pairToken();
    Session s (f, token);
    ASSERT_TRUE (s.upgraded());

    const char* allowed[] = { "tempo.tap", "scene.next", "scene.prev", "edit.undo", "edit.redo", "pad.stop", "pad.1", "pad.64", "media.play", "media.loop", "media.shuffle" };
    const char* refused[] = { "file.quit", "file.save", "file.open", "file.new", "edit.delete", "edit.redo2", "window.keys", "windowset.1", "channel.mute", "scene.store", "pad.0", "pad.65", "pad.01", "pad.3x", "pad.+3", "PAD.1", "", "tempo.tap " };
    std::vector<juce::String> expected;
    for (const auto* id : allowed)
    {
        const auto command = "{\"c\":\"cmd\",\"id\":\"" + std::string (id) + "\"}";
        EXPECT_EQ (f.post ("/api/cmd", command, token).status, 200) << id;
        s.client.send (clientFrame (1, command));
        expected.push_back ("{\"c\": \"cmd\", \"id\": \"" + juce::String (id) + "\"}");
        expected.push_back (expected.back());
    }
    for (const auto* id : refused)
        for (int twice = 0; twice < 2; ++twice)
        {
            const auto command = "{\"c\":\"cmd\",\"id\":\"" + std::string (id) + "\"}";
            // Answered as an accepted command (the page learns nothing), and dropped.
            EXPECT_EQ (f.post ("/api/cmd", command, token).status, 200) << id;
            s.client.send (clientFrame (1, command));
        }
    for (const auto* other : { R"({"c":"cmd","id":5})", R"({"c":"cmd","id":["file.quit"]})", R"({"c":"cmd"})" })
        s.client.send (clientFrame (1, other));

    std::vector<juce::String> commands;
    for (int i = 0; i < 500 && commands.size() < expected.size(); ++i)
    {
        juce::Thread::sleep (10);
        commands = f.runCommands();
    }
    juce::Thread::sleep (100);
    commands = f.runCommands();
    // Sent over two paths, so the order interleaves: compare as sets of counts.
    std::sort (commands.begin(), commands.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (commands, expected);

    // Each refused id is logged once, with the id, whichever path and however often it came.
    for (const auto* id : refused)
        EXPECT_EQ (log.matching (juce::JSON::toString (juce::String (id)) + " from a phone").size(), 1) << id;
    EXPECT_EQ (log.matching ("refused the command id").size(), (int) std::size (refused) + 3);
}

TEST (WebRemoteSocket, aSessionWhoseTokenStaysKeepsRunning)
{
    RemoteFixture f;
    const auto kept = f.pairToken();
    Session s (f, kept);
    ASSERT_TRUE (s.upgraded());
    // Another phone's token goes; this session is still served.
    const auto dropped = f.pairToken();
    {
        const juce::ScopedLock sl (f.remote.lock);
        f.remote.tokens.removeString (WebRemote::tokenDigest (dropped));
    }
    f.remote.endInvalidSessions();
    s.client.send (clientFrame (1, R"({"c":"scene","i":5})"));
    std::vector<juce::String> commands;
    for (int i = 0; i < 500 && commands.empty(); ++i)
    {
        juce::Thread::sleep (10);
        commands = f.runCommands();
    }
    EXPECT_EQ (commands, (std::vector<juce::String> { R"({"c": "scene", "i": 5})" }));
    EXPECT_FALSE (s.client.closed);
}

TEST (WebRemoteThreads, stopAndDestroyWithSessionsAndASlowRequestInFlight)
{
    auto f = std::make_unique<RemoteFixture>();
    const auto token = f->pairToken();
    f->remote.publishState (std::string (200000, 'x')); // pushes a peer never reads fill its socket
    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = 0; i < WebRemote::maxSessions; ++i)
        sessions.push_back (std::make_unique<Session> (*f, token, "", remotetest::loopbackSource (i)));
    for (auto& s : sessions)
        ASSERT_TRUE (s->upgraded());

    // A client closing while the server writes to it ends nothing else.
    {
        RawClient leaving (f->remote.port);
        leaving.send ("GET / HTTP/1.1\r\n" + f->hostLine() + "\r\n");
    }
    RawClient slow (f->remote.port);
    slow.send ("POST /api/cmd HTTP/1.1\r\n" + f->hostLine() + "Content-Type: application/json\r\nContent-Length: 500\r\n\r\n{");
    EXPECT_EQ (f->get ("/").status, 200);

    std::atomic<bool> publishing { true };
    std::thread publisher ([&]
                           {
                               for (int n = 0; publishing.load(); ++n)
                               {
                                   f->remote.publishState ("{\"n\": " + juce::String (n) + "}");
                                   juce::Thread::sleep (2);
                               } });
    juce::Thread::sleep (200);
    f->remote.stop();
    EXPECT_FALSE (f->remote.isRunning());
    EXPECT_TRUE (f->remote.start());
    sessions.push_back (std::make_unique<Session> (*f, token));
    EXPECT_TRUE (sessions.back()->upgraded());
    RawClient slowAgain (f->remote.port);
    slowAgain.send ("GET / HTTP/1.1\r\n");
    juce::Thread::sleep (100);
    publishing.store (false);
    publisher.join();
    // The destructor waits for the open session and the unfinished request before members go.
    f.reset();
}

TEST (WebRemoteThreads, upgradesArrivingTogetherNeverOpenMoreThanTwelveSessions)
{
    // Each upgrade takes its place before it answers, so that twenty arriving at once cannot all
    // see "below 12".
    RemoteFixture f;
    const auto token = f.pairToken();
    constexpr int tries = 20;
    std::vector<std::unique_ptr<Session>> sessions (tries);
    std::atomic<int> waiting { tries };
    std::vector<std::thread> threads;
    for (int k = 0; k < tries; ++k)
        threads.emplace_back ([&, k]
                              {
                                  --waiting;
                                  while (waiting.load() > 0)
                                      std::this_thread::yield();
                                  sessions[(size_t) k] = std::make_unique<Session> (f, token, "", remotetest::loopbackSource (k)); });
    for (auto& t : threads)
        t.join();
    int upgraded = 0;
    for (const auto& s : sessions)
        upgraded += s->upgraded() ? 1 : 0;
    EXPECT_EQ (upgraded, WebRemote::maxSessions);
    EXPECT_EQ (f.remote.socketClients.load(), WebRemote::maxSessions);
}

TEST (WebRemoteThreads, parallelWrongPinsFromOnePhoneStopAtTheLockOut)
{
    // Each guess is counted as it passes the lock-out check, so ten arriving together get at
    // most five compares; the phone is then locked out for the right PIN as well. Every request
    // waits in the server for its last byte, so that all ten are read at the same moment.
    RemoteFixture f;
    constexpr int guesses = 10;
    const std::string body = R"({"pin":"000000","pad":")" + std::string (60000, 'x') + "\"}";
    const std::string request = "POST /api/auth HTTP/1.1\r\n" + f.hostLine() + "Content-Type: application/json\r\nContent-Length: " + std::to_string (body.size()) + "\r\n\r\n" + body;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int k = 0; k < guesses; ++k)
    {
        clients.push_back (std::make_unique<RawClient> (f.remote.port, remotetest::loopbackSource (k).c_str()));
        ASSERT_TRUE (clients.back()->connected);
        ASSERT_TRUE (clients.back()->send (request.substr (0, request.size() - 1)));
    }
    juce::Thread::sleep (200);
    std::vector<remotetest::Reply> replies (guesses);
    std::atomic<int> waiting { guesses };
    std::vector<std::thread> threads;
    for (int k = 0; k < guesses; ++k)
        threads.emplace_back ([&, k]
                              {
                                  --waiting;
                                  while (waiting.load() > 0)
                                      std::this_thread::yield();
                                  auto& client = *clients[(size_t) k];
                                  client.send (request.substr (request.size() - 1));
                                  replies[(size_t) k] = remotetest::parseReply (client.readAll()); });
    for (auto& t : threads)
        t.join();
    int wrong = 0, locked = 0;
    for (const auto& r : replies)
    {
        EXPECT_EQ (r.status, 403);
        wrong += r.body == R"({"error": "Wrong PIN"})" ? 1 : 0;
        locked += r.body == R"({"error": "Too many tries. Wait a minute."})" ? 1 : 0;
    }
    EXPECT_LE (wrong, WebRemote::maxFailedTries);
    EXPECT_EQ (wrong + locked, guesses);
    EXPECT_EQ (f.post ("/api/auth", R"({"pin":"424242"})").status, 403);
    EXPECT_TRUE (f.tokens().isEmpty());
}

namespace
{
/** A loopback source address of its own for each of up to 62,500 clients. */
std::string manyLoopbackSource (int k)
{
    return "127.0." + std::to_string (2 + k / 250) + "." + std::to_string (1 + k % 250);
}

remotetest::Reply pairFrom (RemoteFixture& f, const std::string& from, const std::string& body)
{
    RawClient client (f.remote.port, from.c_str());
    if (! client.connected)
        return {};
    client.send ("POST /api/auth HTTP/1.1\r\n" + f.hostLine() + "Content-Type: application/json\r\nContent-Length: " + std::to_string (body.size())
                 + "\r\n\r\n" + body);
    return remotetest::parseReply (client.readAll());
}
} // namespace

TEST (WebRemoteThreads, wrongPinsFromManyAddressesPausePairingForEveryone)
{
    // 40 addresses with 4 guesses each (below the per-address lock-out) used to get all 160
    // compared; at 70 a second the whole PIN space fell in 3.6 hours. Now 20 wrong PINs within a
    // minute from anywhere pause pairing by PIN for a minute.
    const auto language = uiLanguage.load();
    uiLanguage.store (0);
    RemoteFixture f (RemoteFixture::Peers::real);
    {
        const juce::ScopedLock sl (f.remote.lock);
        f.remote.enabled = true;
    }
    constexpr int addresses = 40, triesEach = 4;
    std::vector<std::thread> threads;
    std::atomic<int> wrong { 0 }, paused { 0 }, other { 0 }, waiting { addresses };
    for (int k = 0; k < addresses; ++k)
        threads.emplace_back ([&, k]
                              {
                                  --waiting;
                                  while (waiting.load() > 0)
                                      std::this_thread::yield();
                                  for (int t = 0; t < triesEach; ++t)
                                  {
                                      const auto reply = pairFrom (f, manyLoopbackSource (k), R"({"pin":")" + std::to_string (100000 + k * 10 + t) + "\"}");
                                      if (reply.body == R"({"error": "Wrong PIN"})")
                                          ++wrong;
                                      else if (reply.status == 403 && reply.body == R"({"error": "Pairing is paused: too many wrong PINs. Wait a minute."})")
                                          ++paused;
                                      else
                                          ++other;
                                  } });
    for (auto& t : threads)
        t.join();
    EXPECT_LE (wrong.load(), WebRemote::maxWrongPinsEverywhere);
    EXPECT_GE (wrong.load(), WebRemote::maxWrongPinsEverywhere - 1) << "the limit is over all addresses, not lower";
    EXPECT_EQ (wrong + paused, addresses * triesEach);
    EXPECT_EQ (other.load(), 0);

    // The right PIN from a new address waits too; a one-time code from the window still pairs.
    EXPECT_EQ (pairFrom (f, manyLoopbackSource (addresses), R"({"pin":"424242"})").status, 403);
    ASSERT_TRUE (f.remote.pairingPause().pausedNow);
    const juce::StringArray shown { "http://192.168.0.7:8787/" };
    EXPECT_TRUE (WebRemotePairing::messageText (f.remote, shown).contains ("\n\nPairing is paused for a minute because of wrong PINs.\n\nPIN: 424242"))
        << WebRemotePairing::messageText (f.remote, shown);
    {
        const juce::ScopedLock sl (f.remote.lock);
        f.remote.pairCode = "0123456789abcdef0123";
        f.remote.pairCodeExpiry = f.now.load() + 120000;
    }
    EXPECT_EQ (pairFrom (f, manyLoopbackSource (addresses + 1), R"({"code":"0123456789abcdef0123"})").status, 200);

    // A minute later the PIN pairs again, and the window still says that pairing was paused.
    f.now += WebRemote::pairingPauseMs;
    EXPECT_FALSE (f.remote.pairingPause().pausedNow);
    EXPECT_EQ (pairFrom (f, manyLoopbackSource (addresses + 2), R"({"pin":"424242"})").status, 200);
    const auto after = WebRemotePairing::messageText (f.remote, shown);
    EXPECT_TRUE (after.contains ("Pairing was paused because of wrong PINs. Last pause: " + f.remote.pairingPause().lastBegan.formatted ("%H:%M"))) << after;
    EXPECT_FALSE (after.contains ("is paused")) << after;

    // The per-address rule holds as before: five wrong PINs lock one address out alone.
    for (int t = 0; t < WebRemote::maxFailedTries; ++t)
        EXPECT_EQ (pairFrom (f, manyLoopbackSource (addresses + 3), R"({"pin":"000000"})").body, R"({"error": "Wrong PIN"})");
    EXPECT_EQ (pairFrom (f, manyLoopbackSource (addresses + 3), R"({"pin":"424242"})").body, R"({"error": "Too many tries. Wait a minute."})");
    EXPECT_EQ (pairFrom (f, manyLoopbackSource (addresses + 4), R"({"pin":"424242"})").status, 200);
    uiLanguage.store (language);
}

TEST (WebRemoteThreads, theTableOfFailedAddressesStaysBounded)
{
    // Each address that ever failed kept an entry (280 addresses: +60 kB); slow enough guessing
    // never reaches the limit over all addresses, so only the table's own bound holds it.
    RemoteFixture f (RemoteFixture::Peers::real);
    f.remote.wrongPinDelayMs = 0;
    constexpr int addresses = WebRemote::maxTrackedAddresses + 60;
    for (int k = 0; k < addresses; ++k)
    {
        f.now += 3500; // at most 18 wrong PINs in any minute
        ASSERT_EQ (pairFrom (f, manyLoopbackSource (k), R"({"pin":"000000"})").body, R"({"error": "Wrong PIN"})") << k;
        ASSERT_LE (f.remote.trackedAddressCount(), WebRemote::maxTrackedAddresses) << k;
    }
    EXPECT_FALSE (f.remote.pairingPause().pausedNow);
    // An address of the last minute keeps its count: four more wrong ones lock it out.
    const auto recent = manyLoopbackSource (addresses - 1);
    for (int t = 1; t < WebRemote::maxFailedTries; ++t)
    {
        f.now += 3500;
        EXPECT_EQ (pairFrom (f, recent, R"({"pin":"000000"})").body, R"({"error": "Wrong PIN"})");
    }
    EXPECT_EQ (pairFrom (f, recent, R"({"pin":"424242"})").body, R"({"error": "Too many tries. Wait a minute."})");
}

namespace
{
int openDescriptors()
{
    return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles);
}
} // namespace

namespace
{
/** The caps as the remote documents them, written out so that a changed constant shows. */
constexpr int documentedPerAddressCap = 8, documentedTotalCap = 64;

/** True when the server closed a client that sent nothing, waiting up to waitMs for it. */
bool closedByServer (const RawClient& client, int waitMs)
{
    pollfd p { client.fd, POLLIN, 0 };
    if (::poll (&p, 1, waitMs) <= 0)
        return false;
    char byte;
    return ::recv (client.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

/** Waits up to a second for the server to count `count` open connections. */
bool reachesConnectionCount (RemoteFixture& f, int count)
{
    for (int i = 0; i < 100 && f.remote.connectionCount() != count; ++i)
        juce::Thread::sleep (10);
    return f.remote.connectionCount() == count;
}

/** A client from `from` that sends a whole request for the page and reads the reply. */
remotetest::Reply pageFrom (RemoteFixture& f, const char* from)
{
    RawClient client (f.remote.port, from);
    if (! client.connected || ! client.send ("GET / HTTP/1.1\r\n" + f.hostLine() + "\r\n"))
        return {};
    return remotetest::parseReply (client.readAll (5000));
}
} // namespace

TEST (WebRemoteThreads, eightConnectionsFromOneAddressAreItsCapAndItsOldestIdleOneMakesRoom)
{
    // Idle connections (nothing sent) are dropped at the head's deadline, 2 s after they came:
    // each part checks well within it.
    RemoteFixture f (RemoteFixture::Peers::real);
    const char* const a = "127.0.3.1";
    const char* const b = "127.0.3.2";
    const auto opened = juce::Time::getMillisecondCounter();
    std::vector<std::unique_ptr<RawClient>> fromA, fromB;
    // The oldest idle connection of all belongs to the address below its cap: the full address
    // must make room among its own (a cap that took any address's oldest idle one passed while
    // that one was the full address's).
    fromB.push_back (std::make_unique<RawClient> (f.remote.port, b));
    juce::Thread::sleep (20);
    fromA.push_back (std::make_unique<RawClient> (f.remote.port, a));
    juce::Thread::sleep (20); // the full address's first is its oldest by a clear margin
    while ((int) fromA.size() < documentedPerAddressCap)
        fromA.push_back (std::make_unique<RawClient> (f.remote.port, a));
    while ((int) fromB.size() < documentedPerAddressCap)
        fromB.push_back (std::make_unique<RawClient> (f.remote.port, b));
    ASSERT_TRUE (reachesConnectionCount (f, 2 * documentedPerAddressCap));
    EXPECT_EQ (f.remote.evictedConnections.load(), 0) << "eight from one address fit";

    // A ninth from the full address is answered in place of that address's oldest idle one; the
    // other address, below its own cap, loses nothing.
    EXPECT_EQ (pageFrom (f, a).status, 200);
    EXPECT_TRUE (closedByServer (*fromA.front(), 1000)) << "the oldest idle connection of the full address made room";
    for (size_t k = 1; k < fromA.size(); ++k)
        EXPECT_FALSE (closedByServer (*fromA[k], 0)) << "connection " << k << " of the full address";
    for (size_t k = 0; k < fromB.size(); ++k)
        EXPECT_FALSE (closedByServer (*fromB[k], 0)) << "connection " << k << " of the other address";
    EXPECT_EQ (f.remote.evictedConnections.load(), 1);
    EXPECT_LT (juce::Time::getMillisecondCounter() - opened, (juce::uint32) WebRemote::headDeadlineMs) << "checked after the idle ones' deadline";
    fromA.clear();
    fromB.clear();

    // Eight sessions fill an address with connections whose requests have come: none is closed
    // to make room, so a ninth from it is closed unanswered, while another address is served.
    const auto token = f.pairToken();
    const char* const c = "127.0.3.3";
    std::vector<std::unique_ptr<Session>> sessions;
    for (int k = 0; k < documentedPerAddressCap; ++k)
    {
        sessions.push_back (std::make_unique<Session> (f, token, "", c));
        ASSERT_TRUE (sessions.back()->upgraded()) << k;
    }
    const int evictedBefore = f.remote.evictedConnections.load();
    EXPECT_EQ (pageFrom (f, c).status, 0) << "a ninth connection from the address of eight sessions";
    EXPECT_EQ (pageFrom (f, "127.0.3.4").status, 200);
    EXPECT_EQ (f.remote.evictedConnections.load(), evictedBefore);
    for (const auto& s : sessions)
        EXPECT_FALSE (closedByServer (s->client, 0));
}

TEST (WebRemoteThreads, sixtyFourConnectionsInAllAreTheCapAndTheOldestIdleOneMakesRoom)
{
    // Eight idle connections from each of eight addresses fill the server; a connection from a
    // ninth address takes the place of the oldest of them all.
    RemoteFixture f (RemoteFixture::Peers::real);
    constexpr int addresses = documentedTotalCap / documentedPerAddressCap;
    const auto source = [] (int k)
    { return "127.0.4." + std::to_string (1 + k % addresses); };
    const auto opened = juce::Time::getMillisecondCounter();
    std::vector<std::unique_ptr<RawClient>> idle;
    idle.push_back (std::make_unique<RawClient> (f.remote.port, source (0).c_str()));
    juce::Thread::sleep (20);
    for (int k = 1; k < documentedTotalCap; ++k)
        idle.push_back (std::make_unique<RawClient> (f.remote.port, source (k).c_str()));
    ASSERT_TRUE (reachesConnectionCount (f, documentedTotalCap)) << f.remote.connectionCount();
    EXPECT_EQ (f.remote.evictedConnections.load(), 0) << "sixty-four fit";

    EXPECT_EQ (pageFrom (f, "127.0.4.100").status, 200);
    EXPECT_TRUE (closedByServer (*idle.front(), 1000)) << "the oldest idle connection made room";
    int othersClosed = 0;
    for (size_t k = 1; k < idle.size(); ++k)
        othersClosed += closedByServer (*idle[k], 0) ? 1 : 0;
    EXPECT_EQ (othersClosed, 0);
    EXPECT_EQ (f.remote.evictedConnections.load(), 1);
    EXPECT_LE (f.remote.connectionCount(), documentedTotalCap);
    EXPECT_LT (juce::Time::getMillisecondCounter() - opened, (juce::uint32) WebRemote::headDeadlineMs) << "checked after the idle ones' deadline";
}

TEST (WebRemoteThreads, aFloodOfSlowAndIdleConnectionsLeavesRoomForAPhone)
{
    // 300 connections trickling a head and 1,500 idle ones from one address, with the process
    // held to just enough descriptors for the flood's own sockets and the caps: before the caps
    // the server took one descriptor per connection and a pool job for each.
    RemoteFixture f;
    constexpr int slowCount = 300, idleCount = 1500;
    rlimit before {};
    ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &before), 0);
    const int baseline = openDescriptors();
    const rlimit held { (rlim_t) (baseline + slowCount + idleCount + WebRemote::maxConnections + 40), before.rlim_max };
    if (held.rlim_cur > before.rlim_max)
        GTEST_SKIP() << "the descriptor limit is below the flood";
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &held), 0);

    std::vector<std::unique_ptr<RawClient>> flood;
    const std::string partial = "GET / HTTP/1.1\r\n" + f.hostLine() + "X-Slow: ";
    for (int k = 0; k < slowCount + idleCount; ++k)
    {
        flood.push_back (std::make_unique<RawClient> (f.remote.port));
        if (k < slowCount)
            flood.back()->send (partial);
    }

    // A phone on another address is answered, and the rest of the program can still open files.
    RawClient phone (f.remote.port, "127.0.0.2");
    ASSERT_TRUE (phone.connected);
    phone.send ("GET /api/state HTTP/1.1\r\n" + f.hostLine() + "\r\n");
    EXPECT_EQ (remotetest::parseReply (phone.readAll (20000)).status, 401);
    const auto saved = f.home.root().getChildFile ("saved during the flood.zantumix");
    EXPECT_TRUE (saved.replaceWithText ("a project"));
    EXPECT_LE (f.remote.connectionCount(), WebRemote::maxConnections);
    EXPECT_LE (openDescriptors() - baseline - (int) flood.size() - 1, WebRemote::maxConnections + 4);
    EXPECT_GT (f.remote.refusedConnections.load(), 0);

    flood.clear();
    ::setrlimit (RLIMIT_NOFILE, &before);
    // Once the flood is gone the server serves as before.
    EXPECT_EQ (f.get ("/").status, 200);
}

namespace
{
/** Idle connections from `addresses` loopback addresses, `each` from every one, a fifth of them
    trickling a head a byte every half second, each opened again a second after the server
    closed it (as tools/remoteload's flood does), until stopped. */
class ManyAddressFlood
{
public:
    ManyAddressFlood (int port, int addresses, int each)
        : thread ([this, port, addresses, each]
                  {
                      const int count = addresses * each;
                      std::vector<std::unique_ptr<RawClient>> clients ((size_t) count);
                      std::vector<juce::uint32> closedAt ((size_t) count, 0);
                      std::vector<size_t> sent ((size_t) count, 0);
                      const std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string (port) + "\r\nX-Slow: ";
                      auto nextTrickle = juce::Time::getMillisecondCounter();
                      while (! done.load())
                      {
                          for (int i = 0; i < count && ! done.load(); ++i)
                          {
                              auto& c = clients[(size_t) i];
                              if (c != nullptr)
                              {
                                  pollfd p { c->fd, POLLIN, 0 };
                                  char byte;
                                  if (::poll (&p, 1, 0) > 0 && ::recv (c->fd, &byte, 1, MSG_DONTWAIT) <= 0)
                                  {
                                      c.reset();
                                      closedAt[(size_t) i] = juce::Time::getMillisecondCounter();
                                      ++closedByServer;
                                  }
                              }
                              if (c == nullptr && juce::Time::getMillisecondCounter() - closedAt[(size_t) i] > 1000)
                              {
                                  c = std::make_unique<RawClient> (port, ("127.0." + std::to_string (100 + i / each) + ".9").c_str());
                                  sent[(size_t) i] = 0;
                                  ++opened;
                              }
                          }
                          if (juce::Time::getMillisecondCounter() >= nextTrickle)
                          {
                              for (int i = 0; i < count; i += 5)
                                  if (clients[(size_t) i] != nullptr && clients[(size_t) i]->send (head.substr (sent[(size_t) i]++ % head.size(), 1)))
                                      continue;
                              nextTrickle = juce::Time::getMillisecondCounter() + 500;
                          }
                          std::this_thread::sleep_for (std::chrono::milliseconds (20));
                      } })
    {
    }
    ~ManyAddressFlood()
    {
        done.store (true);
        thread.join();
    }

    std::atomic<int> opened { 0 }, closedByServer { 0 };

private:
    std::atomic<bool> done { false };
    std::thread thread;
};
} // namespace

TEST (WebRemoteThreads, aPhonePairsAndIsAnsweredWithinASecondDuringAFloodFromFortyAddresses)
{
    // 8 idle connections from each of 40 addresses filled the 64 places: a phone on another
    // address was accepted and closed without a reply, 0 times answered in 84, and could not pair.
    // Idle connections now make room, oldest first, and a phone's session is never the one closed.
    RemoteFixture f (RemoteFixture::Peers::real);
    const auto token = f.pairToken();
    Session socket (f, token, {}, "127.0.99.1"); // open before the flood, kept through it
    ASSERT_TRUE (socket.upgraded());

    ManyAddressFlood flood (f.remote.port, 40, WebRemote::maxConnectionsPerPeer);
    juce::Thread::sleep (1500); // the flood fills every place
    ASSERT_GE (flood.opened.load(), WebRemote::maxConnections);
    EXPECT_EQ (f.remote.connectionCount(), WebRemote::maxConnections);

    // Answered within a second is the typical round (the median): a machine under load may hold
    // back any one round on its own, but a phone that had to wait behind the flood waits in every
    // round. No round may take as long as a flood connection may hold its place (the head's
    // deadline), which is how long a phone waiting for one would wait.
    constexpr int rounds = 5;
    std::vector<double> roundMs;
    double worstMs = 0.0;
    int answered = 0;
    for (int round = 0; round < rounds; ++round)
    {
        const auto phone = "127.0.98." + std::to_string (1 + round);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto reply = pairFrom (f, phone, R"({"pin":"424242"})");
        const auto newToken = juce::JSON::parse (juce::String (reply.body))["token"].toString().toStdString();
        RawClient client (f.remote.port, phone.c_str());
        const std::string command = R"({"c":"scene","i":1})";
        client.send ("POST /api/cmd HTTP/1.1\r\n" + f.hostLine() + "Content-Type: application/json\r\nX-Token: " + newToken
                     + "\r\nContent-Length: " + std::to_string (command.size()) + "\r\n\r\n" + command);
        const auto cmdReply = remotetest::parseReply (client.readAll (5000));
        const double ms = juce::Time::getMillisecondCounterHiRes() - started;
        EXPECT_EQ (reply.status, 200) << "round " << round;
        EXPECT_EQ (cmdReply.status, 200) << "round " << round;
        answered += reply.status == 200 && cmdReply.status == 200 ? 1 : 0;
        worstMs = juce::jmax (worstMs, ms);
        roundMs.push_back (ms);
        EXPECT_LT (ms, (double) WebRemote::headDeadlineMs) << "round " << round;
        socket.client.send (clientFrame (1, R"({"c":"scene","i":2})"));
        juce::Thread::sleep (200);
    }
    std::sort (roundMs.begin(), roundMs.end());
    const double medianMs = roundMs[roundMs.size() / 2];
    EXPECT_LT (medianMs, 1000.0) << "the typical round";
    std::printf ("pairing and a command during the flood: %d of %d answered, median %.0f ms, worst %.0f ms; %d flood connections closed as idle\n", answered,
                 rounds, medianMs, worstMs, f.remote.evictedConnections.load());
    EXPECT_GT (f.remote.evictedConnections.load(), 0);

    // The session of the phone paired before the flood is still open and its commands arrive.
    socket.pending.clear();
    EXPECT_FALSE (socket.closedWithin (300));
    std::vector<juce::String> commands;
    for (int i = 0; i < 300 && (int) commands.size() < 2 * rounds; ++i)
    {
        juce::Thread::sleep (10);
        commands = f.runCommands();
    }
    EXPECT_EQ ((int) commands.size(), 2 * rounds);
    EXPECT_EQ (std::count (commands.begin(), commands.end(), juce::String (R"({"c": "scene", "i": 2})")), rounds);
}

TEST (WebRemoteThreads, withNoDescriptorLeftAWaitingConnectionIsClosedNotSpunOn)
{
    // The process at its descriptor limit: the accept loop gives up its reserve for a moment to
    // take the waiting connection off the queue and close it, then carries on once descriptors
    // are free again. Before, the connection stayed queued and the loop span on the ready listener.
    RemoteFixture f;
    // One answered request first, so that the server's threads have started and settled.
    ASSERT_EQ (f.get ("/").status, 200);
    rlimit before {};
    ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &before), 0);

    struct AtTheLimit
    {
        bool closed = false;
        int refused = 0, accepted = 0;
    };
    const auto connectAtTheLimit = [&]
    {
        AtTheLimit result;
        const int early = ::socket (AF_INET, SOCK_STREAM, 0);
        if (early < 0)
            return result;
        const rlimit held { (rlim_t) (openDescriptors() + 16), before.rlim_max };
        EXPECT_EQ (::setrlimit (RLIMIT_NOFILE, &held), 0);
        std::vector<int> filler;
        for (int fd = ::open ("/dev/null", O_RDONLY); fd >= 0; fd = ::open ("/dev/null", O_RDONLY))
            filler.push_back (fd);
        EXPECT_EQ (errno, EMFILE);
        const int refusedBefore = f.remote.refusedConnections.load();
        const int acceptedBefore = f.remote.acceptedConnections.load();

        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons ((uint16_t) f.remote.port);
        addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        if (::connect (early, (sockaddr*) &addr, sizeof (addr)) == 0)
        {
            pollfd p { early, POLLIN, 0 };
            char byte = 0;
            result.closed = ::poll (&p, 1, 20000) == 1 && ::recv (early, &byte, 1, 0) <= 0;
        }
        result.refused = f.remote.refusedConnections.load() - refusedBefore;
        result.accepted = f.remote.acceptedConnections.load() - acceptedBefore;

        for (const int fd : filler)
            ::close (fd);
        ::close (early);
        ::setrlimit (RLIMIT_NOFILE, &before);
        return result;
    };

    // A descriptor another thread of the process gives back while the test holds the rest lets
    // the connection in as an ordinary one; the limit was not reached, so the test fills again.
    AtTheLimit result;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        result = connectAtTheLimit();
        if (result.accepted == 0)
            break;
    }
    EXPECT_EQ (result.accepted, 0) << "a descriptor stayed free in every attempt";
    EXPECT_TRUE (result.closed) << "the waiting connection was closed";
    EXPECT_GE (result.refused, 1);
    EXPECT_EQ (f.get ("/").status, 200);
}
