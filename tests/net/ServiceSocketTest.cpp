/*
 * Runs a real ServiceSocket, mostly against a fake service, and checks both ends: the headers and
 * texts the service saw, and the states, messages and log lines the socket reported. A Recorder
 * supplies the socket's hooks and token and is filled from the socket's threads, so tests wait on
 * it instead of reading it bare. It is declared before the socket, which is therefore destroyed
 * while the object its hooks point at still exists. Texts are checked by their position on the
 * wire, so an extra or missing opening text shifts the later checks too. The last tests race
 * sends, receiver changes and destruction against the socket's threads.
 */
#include "net/orvixlink/signalling/ServiceSocket.h"
#include "tests/net/FakeService.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

using namespace tamzo::orvixlink;
using tamzo::orvixlink::fake::FakeService;
using Clock = std::chrono::steady_clock;

namespace
{
/** What the socket told its hooks, with the time of each state. */
struct Recorder
{
    // Guards the token and the three lists below. It is not recursive, which decides which helpers
    // may be called from a wait's test.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<ServiceSocket::State, Clock::time_point>> states;
    std::vector<std::string> logs;
    std::vector<std::string> messages;
    // A first field of 0 goes with a usable token; the tests use 1 to reach SignedOut and 2 to
    // make an attempt fail and be retried.
    ServiceToken token { 0, "tok", "", "" };

    // The hooks capture this Recorder by address, so it must outlive the socket and stay where it
    // is. An empty device name leaves out the device headers.
    ServiceSocket::Hooks hooks (std::string device = {})
    {
        ServiceSocket::Hooks h;
        // Returns a copy under the lock, so that a test can swap the token between two attempts
        // while the socket runs.
        h.token = [this]
        {
            const std::lock_guard<std::mutex> guard (lock);
            return token;
        };
        h.state = [this] (ServiceSocket::State s, const std::string&)
        {
            const std::lock_guard<std::mutex> guard (lock);
            states.emplace_back (s, Clock::now());
            changed.notify_all();
        };
        h.message = [this] (const std::string& text)
        {
            const std::lock_guard<std::mutex> guard (lock);
            messages.push_back (text);
            changed.notify_all();
        };
        h.log = [this] (const std::string& line)
        {
            const std::lock_guard<std::mutex> guard (lock);
            logs.push_back (line);
            changed.notify_all();
        };
        h.deviceName = std::move (device);
        return h;
    }

    // The test is called with the lock held: it must read the lists directly, since count() or
    // messagesNow() would lock the same mutex again. On a timeout the result is the test's last
    // value.
    bool waitUntil (const std::function<bool()>& test, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), test);
    }

    // The socket's threads keep reporting while a test looks, so every look takes the lock.
    size_t count (ServiceSocket::State s)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return countHeld (s);
    }

    // Waits for the n-th report of a state since the Recorder was made, not for the socket to be
    // in that state now. With n = 2 an earlier report counts as the first.
    bool waitState (ServiceSocket::State s, size_t n = 1, int timeoutMs = 5000)
    {
        return waitUntil ([&]
                          { return countHeld (s) >= n; },
                          timeoutMs);
    }

    // Returns a copy, because the socket may append to the list as soon as the lock is released.
    std::vector<std::string> messagesNow()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return messages;
    }

private:
    // For callers that already hold the lock; count() takes it first, and waitState() calls this
    // from inside its wait.
    size_t countHeld (ServiceSocket::State s) const
    {
        return (size_t) std::count_if (states.begin(), states.end(), [s] (const auto& e)
                                       { return e.first == s; });
    }

public:
    // Matches any part of a line, so a caller can leave out a prefix or an ending that varies.
    // Lines logged before the call count too.
    bool waitLog (const std::string& part, int timeoutMs = 5000)
    {
        return waitUntil ([&]
                          { return std::any_of (logs.begin(), logs.end(), [&] (const std::string& l)
                                                { return l.find (part) != std::string::npos; }); },
                          timeoutMs);
    }

    // Unlike waitLog(), this needs the whole text to be equal.
    bool waitMessage (const std::string& text, int timeoutMs = 5000)
    {
        return waitUntil ([&]
                          { return std::find (messages.begin(), messages.end(), text) != messages.end(); },
                          timeoutMs);
    }

    std::string allLogs()
    {
        const std::lock_guard<std::mutex> guard (lock);
        std::string out;
        for (const auto& l : logs)
            out += l + "\n";
        return out;
    }
};

// Timings short enough for a test. The last back-off step repeats: five failures in a row wait
// 100, 250, 500, 1500 and 1500 ms. A test that needs other values changes the returned copy before
// it makes the socket.
ServiceSocket::Timings quick()
{
    ServiceSocket::Timings t;
    t.connectTimeoutMs = 3000;
    t.backoffMs = { 100, 250, 500, 1500 };
    return t;
}

// For conditions that no hook announces: looks every 5 ms until the deadline. It holds no lock, so
// a test that reads shared data must take the lock itself.
bool waitFor (const std::function<bool()>& test, int timeoutMs = 5000)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! test())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

// Counts whole texts only, so a JSON text that merely contains the word is not counted.
size_t messageCount (FakeService& service, const std::string& text)
{
    const auto all = service.messages();
    return (size_t) std::count (all.begin(), all.end(), text);
}
} // namespace

TEST (ServiceSocketHelpers, smallRules)
{
    // Encoding works on UTF-8 bytes, so é becomes two escapes, %C3%A9. Letters, digits, dot,
    // underscore and hyphen stay as they are; a space, a slash and a tilde do not.
    EXPECT_EQ (deviceHeaderValue ("Zantu Mix/1.0_a-b~é"), "Zantu%20Mix%2F1.0_a-b%7E%C3%A9");

    // Reported round trips stay within 1 to 4999 ms: 0 is raised to 1 and 6000 is cut to 4999.
    const struct
    {
        int64_t elapsed;
        int32_t rtt;
    } rtts[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 120, 120 }, { 4998, 4998 }, { 6000, 4999 } };
    for (const auto& r : rtts)
        EXPECT_EQ (reportedRtt (r.elapsed), r.rtt) << r.elapsed;
    // The first argument is the value last reported. A change of 5 ms is too small, while 10 or 11
    // ms is enough, in either direction.
    EXPECT_TRUE (rttWorthReporting (0, 120));
    EXPECT_FALSE (rttWorthReporting (120, 125));
    EXPECT_TRUE (rttWorthReporting (120, 131));
    EXPECT_TRUE (rttWorthReporting (120, 110));

    EXPECT_TRUE (tokenFitsHeader ("abc.DEF-123_~!"));
    // Spaces, control bytes and bytes outside ASCII are refused. A CR LF inside a token would end
    // the header line and let the rest pass as another header.
    for (const char* bad : { "", "a b", "a\r\nX-Evil: 1", "a\tb", "\x7f", "caf\xc3\xa9" })
        EXPECT_FALSE (tokenFitsHeader (bad)) << bad;

    // Header names are matched without regard to case and printed in their usual spelling, with
    // the value hidden. The empty line that ends the header block gives no log line.
    const auto lines = debugLogLines (CURLINFO_HEADER_OUT, "GET /ws HTTP/1.1\r\nauthorization: Bearer secret\r\nCookie: a=b\r\nProxy-Authorization: x\r\n\r\n");
    EXPECT_EQ (lines, (std::vector<std::string> { "curl > GET /ws HTTP/1.1", "curl > Authorization: <hidden>", "curl > Cookie: <hidden>", "curl > Proxy-Authorization: <hidden>" }));
    EXPECT_EQ (debugLogLines (CURLINFO_HEADER_IN, "Set-Cookie: s=1\n"), (std::vector<std::string> { "curl < Set-Cookie: <hidden>" }));
    EXPECT_EQ (debugLogLines (CURLINFO_TEXT, "Connected\n"), (std::vector<std::string> { "curl info: Connected" }));
    // Data gives no lines at all, so what is sent over the connection does not reach the log this
    // way.
    EXPECT_TRUE (debugLogLines (CURLINFO_DATA_OUT, "x").empty());
    // Only the control bytes are dropped. The escape byte goes, but the printable rest of its
    // sequence, [2J, stays.
    EXPECT_EQ (loggableText ("a\r\nb\x1b[2Jc\x7f"), "ab[2Jc");
}

TEST (ServiceSocket, firstFramesHeadersAndPresence)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    ServiceSocket socket (service.url(), rec.hooks ("Zantu Mix/1"), quick());
    // A send before the connection is refused, not queued: the indexes checked below leave no
    // place for this text.
    EXPECT_FALSE (socket.send ("{\"type\":\"x\"}")); // not connected yet
    // Presence set before the start is kept and goes out as the second opening text, between the
    // rooms request and the first ping.
    socket.setPresence (true, false);
    socket.start();
    ASSERT_TRUE (rec.waitLog ("orvixlink: service socket connected")) << rec.allLogs();
    EXPECT_EQ (service.waitMessage (0), "{\"type\":\"rooms\"}");
    EXPECT_EQ (service.waitMessage (1), "{\"away\":true,\"live\":false,\"type\":\"status\"}");
    EXPECT_EQ (service.waitMessage (2), "ping");

    const auto open = service.waitEvent ("open");
    std::vector<std::string> lines;
    // Each header is an array with the name at 0 and the value at 1; joined, it can be compared
    // with one expected line, upper and lower case included.
    for (const auto& h : open.get ("headers").items)
        lines.push_back (h.items.at (0).text + ": " + h.items.at (1).text);
    for (const char* expected : { "Authorization: Bearer tok", "x-orvix-mirror: 1", "x-orvix-device: Zantu%20Mix%2F1", "User-Agent: Orvix-Link" })
        EXPECT_NE (std::find (lines.begin(), lines.end(), expected), lines.end()) << expected;
    EXPECT_TRUE (rec.waitLog ("orvixlink: service socket: connecting to 127.0.0.1:" + std::to_string (service.port) + ", trust anchors: "));

    EXPECT_TRUE (socket.send ("{\"type\":\"hi\"}"));
    // Index 3 follows the three opening texts; without a presence text it would be 2.
    EXPECT_EQ (service.waitMessage (3), "{\"type\":\"hi\"}");
    service.send ("{\"type\":\"account\"}");
    EXPECT_TRUE (rec.waitMessage ("{\"type\":\"account\"}"));
    socket.stop();
    EXPECT_FALSE (socket.isConnected());
    EXPECT_FALSE (socket.send ("{\"type\":\"late\"}"));
}

TEST (ServiceSocket, aSendMadeAsConnectedIsReportedGoesOutAfterTheOpeningTexts)
{
    // A caller that sends as soon as it hears "connected" must not be refused.
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    auto hooks = rec.hooks();
    // Atomic because the state hook reads it on another thread. It stays null until the socket is
    // built, and the hook then skips the send.
    std::atomic<ServiceSocket*> target { nullptr };
    // -1 means not tried yet, 1 that the send was accepted and 0 that it was refused.
    std::atomic<int> taken { -1 };
    // Keeps the Recorder's own hook, which the next assignment replaces and the new one still has
    // to call.
    const auto recordState = hooks.state;
    hooks.state = [&] (ServiceSocket::State s, const std::string& account)
    {
        // The test for a negative value limits this to the first connection, so a reconnect would
        // not send the text again.
        if (s == ServiceSocket::State::Connected && taken.load() < 0)
            if (auto* socket = target.load())
                taken = socket->send ("{\"type\":\"early\"}") ? 1 : 0;
        // Recorded after the send, so that taken already has its value when waitState() below
        // wakes the test.
        recordState (s, account);
    };
    ServiceSocket socket (service.url(), hooks, quick());
    target = &socket;
    socket.start();
    ASSERT_TRUE (rec.waitState (ServiceSocket::State::Connected));
    EXPECT_EQ (taken.load(), 1);
    EXPECT_EQ (service.waitMessage (0), "{\"type\":\"rooms\"}");
    EXPECT_EQ (service.waitMessage (1), "ping");
    // The early text was accepted while Connected was being reported, yet it must not overtake the
    // rooms request and the ping.
    EXPECT_EQ (service.waitMessage (2), "{\"type\":\"early\"}");
    socket.stop();
}

TEST (ServiceSocket, withoutDeviceNameNoDeviceHeadersAndNoPresenceFrame)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    ServiceSocket socket (service.url(), rec.hooks(), quick());
    socket.start();
    // Ping at index 1 shows that no presence text came between it and the rooms request.
    EXPECT_EQ (service.waitMessage (1), "ping");
    const auto open = service.waitEvent ("open");
    // rfind with position 0 can match only at the start of the name, so this is a prefix test and
    // covers the mirror header as well as the device header.
    for (const auto& h : open.get ("headers").items)
        EXPECT_EQ (h.items.at (0).text.rfind ("x-orvix", 0), std::string::npos);
}

TEST (ServiceSocket, backOffRatiosAndAWakeEndsTheWait)
{
    Recorder rec;
    // With this token an attempt ends at the token stage, before any connection is tried. The gaps
    // measured below are therefore the back-off waits and almost nothing else.
    rec.token = ServiceToken { 2, "", "", "" };
    ServiceSocket socket ("wss://127.0.0.1:1/ws", rec.hooks(), quick());
    socket.start();
    // Six attempts give five gaps. The waits add up to 100 + 250 + 500 + 1500 + 1500 = 3850 ms,
    // well inside the 10 seconds allowed.
    ASSERT_TRUE (rec.waitState (ServiceSocket::State::Connecting, 6, 10000));
    std::vector<int64_t> gaps;
    {
        // The socket is still retrying and adding states, so the times are copied out under the
        // lock.
        const std::lock_guard<std::mutex> guard (rec.lock);
        std::vector<Clock::time_point> starts;
        for (const auto& s : rec.states)
            if (s.first == ServiceSocket::State::Connecting)
                starts.push_back (s.second);
        for (size_t i = 1; i < 6; ++i)
            gaps.push_back (std::chrono::duration_cast<std::chrono::milliseconds> (starts[i] - starts[i - 1]).count());
    }
    // One entry more than the table has steps, to check that the last step repeats.
    const int64_t expected[] = { 100, 250, 500, 1500, 1500 };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_GE (gaps[i], expected[i] - 3) << i; // poll's whole milliseconds may end a wait just short
        EXPECT_LT (gaps[i], expected[i] + 150) << i;
    }
    EXPECT_TRUE (rec.waitLog ("orvixlink: service connect skipped: stage=token the token callback gave no usable token"));
    // The sixth Retrying follows the sixth attempt, so the socket has entered a wait when
    // retryInMs() is read.
    ASSERT_TRUE (rec.waitState (ServiceSocket::State::Retrying, 6));
    EXPECT_GT (socket.retryInMs(), 0); // in the 1.5 s wait

    // A wake ends the 1.5 s wait at once.
    const size_t before = rec.count (ServiceSocket::State::Connecting);
    // Lets the wait get well under way, so that the wake interrupts it.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    const auto woken = Clock::now();
    socket.wake();
    // About 1450 ms of the wait are left, more than the 1000 ms allowed here, so the back-off
    // running out by itself would not satisfy this.
    ASSERT_TRUE (rec.waitState (ServiceSocket::State::Connecting, before + 1, 1000));
    EXPECT_LT (Clock::now() - woken, std::chrono::milliseconds (300));
}

TEST (ServiceSocket, theWaitAfterAConnectionThatWorkedIsTheFirstStep)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    // Makes the first attempt fail, which uses up the 100 ms step of the table set below.
    rec.token = ServiceToken { 2, "", "", "" };
    auto timings = quick();
    timings.backoffMs = { 100, 2500, 2500, 2500 };
    ServiceSocket socket (service.url(), rec.hooks(), timings);
    socket.start();
    ASSERT_TRUE (rec.waitState (ServiceSocket::State::Retrying));
    {
        // The token hook reads this value on another thread, so it is changed under the lock.
        const std::lock_guard<std::mutex> guard (rec.lock);
        rec.token = ServiceToken { 0, "tok", "", "" };
    }
    ASSERT_TRUE (rec.waitState (ServiceSocket::State::Connected));
    service.waitEvent ("open");
    service.close (1000, "");
    // One failed attempt came before, but the connection that worked starts the table again.
    EXPECT_TRUE (rec.waitState (ServiceSocket::State::Connected, 2, 1500)) << rec.allLogs();
    EXPECT_TRUE (rec.waitLog ("orvixlink: service socket closed (closed by the service, code 1000)"));
}

TEST (ServiceSocket, closeReasonsAreLoggedClean)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    ServiceSocket socket (service.url(), rec.hooks(), quick());
    socket.start();
    service.waitEvent ("open");
    // The part before the x's is 12 bytes long, three of them control bytes. Cutting at 80 leaves
    // 80 - 12 = 68 x's, and the control bytes are removed after the cut.
    service.close (4000, "bad\r\n\x1bthing " + std::string (100, 'x'));
    EXPECT_TRUE (rec.waitLog ("orvixlink: service socket closed (closed by the service, code 4000, badthing " + std::string (68, 'x') + ")")) << rec.allLogs(); // 80 bytes, then the control bytes go
    // Index 1 is the second connection; the close above ended the first.
    service.waitEvent ("open", 1);
    // A complete WebSocket frame with the reserved opcode 3 and a payload of one byte. It is sent
    // raw, with its length given, since it is no text message.
    service.raw (std::string ("\x83\x01q", 3));
    EXPECT_TRUE (rec.waitLog ("orvixlink: service socket closed (frame with an unknown opcode)")) << rec.allLogs();
}

TEST (ServiceSocket, silenceClosesTheConnection)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    // The fake service has not been told to answer pings, so the socket hears nothing while it
    // keeps sending them. Its own sends must not count as a sign of life.
    auto timings = quick();
    timings.pingIntervalMs = 300;
    timings.pollSliceMs = 300;
    timings.silenceLimitMs = 2100;
    ServiceSocket socket (service.url(), rec.hooks(), timings);
    socket.start();
    // The limit of 2100 ms is logged in whole seconds, hence 2 s.
    EXPECT_TRUE (rec.waitLog ("orvixlink: service socket closed (nothing heard for 2 s)", 6000)) << rec.allLogs();
    // Pings went out all the while.
    EXPECT_GE (messageCount (service, "ping"), 5u);
}

TEST (ServiceSocket, roundTripReportsFollowTheChange)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    // Tells the service to answer each ping with pong. This is done before the socket starts, so
    // that the first ping can be answered too.
    FakeService::Json reply = FakeService::Json::makeObject();
    reply["do"] = "reply";
    reply["to"] = "ping";
    reply["text"] = "pong";
    service.command (reply);
    service.waitEvent ("done", 0, 300);
    Recorder rec;
    auto timings = quick();
    timings.pingIntervalMs = 200;
    timings.pollSliceMs = 200;
    ServiceSocket socket (service.url(), rec.hooks(), timings);
    socket.start();
    // Six pings at 200 ms intervals give several answered round trips, enough for a needless
    // repeat report to show.
    ASSERT_TRUE (waitFor ([&]
                          { return messageCount (service, "ping") >= 6; }));
    // A round trip is reported when it is 10 ms or more from the last one reported: on a quiet
    // loopback that is the first alone; a loaded machine's round trips may vary more.
    std::vector<int> reported;
    for (const auto& m : service.messages())
        if (const auto at = m.find ("\"rtt\":"); at != std::string::npos)
        {
            // The 6 steps over the six characters of "rtt": and atoi stops at the first character
            // after the digits.
            reported.push_back (std::atoi (m.c_str() + at + 6));
            EXPECT_NE (m.find ("\"type\":\"status\""), std::string::npos);
        }
    ASSERT_FALSE (reported.empty());
    // Compares neighbouring reports, so a single report passes; the assertion before the loop
    // rules out none.
    for (size_t i = 1; i < reported.size(); ++i)
        EXPECT_GE (std::abs (reported[i] - reported[i - 1]), 10) << "report " << i << " of " << reported.size();
}

TEST (ServiceSocket, roomMessagesGoToTheChannelAndReplay)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    ServiceSocket socket (service.url(), rec.hooks(), quick());
    std::vector<std::string> channelStates;
    std::vector<std::string> delivered;
    // Guards the two lists above, which the channel's callbacks fill while the test reads them.
    std::mutex lock;
    auto channel = socket.channel();
    // Repeated calls return the same channel, so a callback set through one handle is seen through
    // the others.
    EXPECT_EQ (channel, socket.channel());
    channel->setOnState ([&] (int state, const std::string& detail)
                         {
                             const std::lock_guard<std::mutex> g (lock);
                             channelStates.push_back (std::to_string (state) + detail); });
    socket.start();
    service.waitEvent ("open");
    EXPECT_TRUE (waitFor ([&]
                          { return channel->isOpen(); }));

    service.send ("{\"type\":\"key\",\"n\":0}"); // before any hello: not kept
    // A hello with peers starts the kept room state. The next two texts change this kept hello
    // instead of being kept as messages: a goes, c is added, and c's mk and mke move to the hello
    // itself.
    service.send ("{\"type\":\"hello\",\"id\":\"r1\",\"peers\":[{\"id\":\"a\",\"s\":\"1\"},{\"id\":\"b\",\"s\":\"2\"}]}");
    service.send ("{\"type\":\"peer-left\",\"id\":\"a\"}");
    service.send ("{\"type\":\"peer-joined\",\"id\":\"c\",\"s\":\"3\",\"mk\":\"K\",\"mke\":7}");
    // Two more than the channel keeps after the hello: numbers 0 to 255 stay, while 256 and 257
    // are dropped. The newest go, not the oldest.
    for (int i = 0; i < 258; ++i)
        service.send ("{\"type\":\"relay\",\"n\":" + std::to_string (i) + "}");
    service.send ("{\"type\":\"hello\"}"); // no peers: the handle's
    service.send ("{\"type\":\"refused\",\"reason\":\"rate\"}");
    service.send ("{\"type\":\"refused\",\"reason\":\"full\",\"for\":\"join\",\"detail\":\"no\\nroom\"}");
    // This is the last text sent and texts arrive in order, so once it is here the earlier ones
    // have been handled.
    ASSERT_TRUE (rec.waitMessage ("{\"type\":\"refused\",\"reason\":\"full\",\"for\":\"join\",\"detail\":\"no\\nroom\"}"));
    const auto received = rec.messagesNow();
    // The three are the hello without peers and the two refusals; the room's own messages went to
    // the channel and not to the message hook.
    ASSERT_EQ (received.size(), 3u);
    EXPECT_EQ (received.front(), "{\"type\":\"hello\"}");
    // The line break inside the detail is removed for the log, while the text passed to the
    // message hook above is unchanged.
    EXPECT_TRUE (rec.waitLog ("orvixlink: service refused full for join: noroom"));
    EXPECT_TRUE (rec.waitLog ("orvixlink: service refused rate"));

    channel->setOnMessage ([&] (const std::string& text)
                           {
                               const std::lock_guard<std::mutex> g (lock);
                               delivered.push_back (text); });
    // Replay delivers before it returns, which is why the list is checked below without a wait.
    channel->replay();
    {
        const std::lock_guard<std::mutex> g (lock);
        // One rebuilt hello and 256 relays, so relay number n stands at index n + 1.
        ASSERT_EQ (delivered.size(), 257u);
        EXPECT_EQ (delivered[0], "{\"id\":\"r1\",\"mk\":\"K\",\"mke\":7,\"peers\":[{\"id\":\"b\",\"s\":\"2\"},{\"id\":\"c\",\"s\":\"3\"}],\"type\":\"hello\"}");
        EXPECT_EQ (delivered[1], "{\"type\":\"relay\",\"n\":0}");
        EXPECT_EQ (delivered[256], "{\"type\":\"relay\",\"n\":255}");
        // Opening the channel gives state 1 and the refused join gives state 3 with its reason.
        // The rate refusal, which names no join, changes nothing here.
        EXPECT_EQ (channelStates, (std::vector<std::string> { "1", "3full" }));
        // Emptied so that the next message can be checked as the only one.
        delivered.clear();
    }
    service.send ("{\"type\":\"orvix\",\"live\":1}");
    EXPECT_TRUE (waitFor ([&]
                          {
                              const std::lock_guard<std::mutex> g (lock);
                              return delivered.size() == 1 && delivered[0] == "{\"type\":\"orvix\",\"live\":1}"; }));
    EXPECT_TRUE (channel->send ("{\"type\":\"key\",\"x\":1}"));
    // Channel sends share the socket's connection, so this text follows the two opening ones at
    // index 2.
    EXPECT_EQ (service.waitMessage (2), "{\"type\":\"key\",\"x\":1}");

    // Stopping in a room says goodbye first.
    socket.stop();
    EXPECT_EQ (service.waitMessage (3), "{\"type\":\"leave\"}");
    const std::lock_guard<std::mutex> g (lock);
    // Stopping the socket closes the channel, and state 2 is the last it reports.
    EXPECT_EQ (channelStates.back(), "2");
}

TEST (ServiceSocket, aRoomChannelKeptAfterTheSocketIsGoneDoesNothing)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    // Held by pointer so that the socket can be destroyed while the channel handle lives on.
    auto socket = std::make_unique<ServiceSocket> (service.url(), rec.hooks(), quick());
    auto channel = socket->channel();
    socket->start();
    service.waitEvent ("open");
    ASSERT_TRUE (waitFor ([&]
                          { return channel->isOpen(); }));
    // A room with a kept message, so that a replay on a live socket would deliver.
    service.send ("{\"type\":\"hello\",\"id\":\"r1\",\"peers\":[]}");
    service.send ("{\"type\":\"relay\",\"n\":1}");
    // Not a room message, so it reaches the message hook. Its arrival shows that the hello and the
    // relay sent before it have been handled.
    service.send ("{\"type\":\"x\"}");
    ASSERT_TRUE (rec.waitMessage ("{\"type\":\"x\"}"));

    socket.reset();
    std::vector<std::string> delivered;
    // Setting a receiver must still work without a socket; it simply gets nothing, not even from
    // the replay below.
    channel->setOnMessage ([&] (const std::string& text)
                           { delivered.push_back (text); });
    EXPECT_FALSE (channel->send ("{\"type\":\"key\",\"x\":1}"));
    EXPECT_FALSE (channel->isOpen());
    channel->replay();
    EXPECT_TRUE (delivered.empty());
}

TEST (ServiceSocket, atMostTwoAutomaticRejoinsAfterADrop)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    ServiceSocket socket (service.url(), rec.hooks(), quick());
    socket.start();
    service.waitEvent ("open");
    ASSERT_TRUE (waitFor ([&]
                          { return socket.isConnected(); }));
    // The keys are in the order the socket itself writes them, so its automatic joins equal this
    // text and messageCount() can count them together with this one.
    const std::string join = "{\"password\":\"\",\"room\":\"r1\",\"type\":\"join\"}";
    ASSERT_TRUE (socket.send (join));
    EXPECT_EQ (service.waitMessage (2), join);
    service.send ("{\"type\":\"hello\",\"id\":\"r1\",\"peers\":[]}");
    // The test is false for every event, so this is a plain wait of 200 ms, which gives the socket
    // time to read the hello before the drop.
    service.waitFor ([] (const FakeService::Json&)
                     { return false; },
                     200);
    FakeService::Json drop = FakeService::Json::makeObject();
    drop["do"] = "drop";
    service.command (drop);

    service.waitEvent ("open", 1, 5000);
    ASSERT_TRUE (waitFor ([&]
                          { return socket.isConnected(); }));
    // The first two are answered with an automatic join and are not passed on. The third finds
    // both tries used and reaches the message hook.
    for (int i = 0; i < 3; ++i)
        service.send ("{\"type\":\"left\"}");
    ASSERT_TRUE (rec.waitMessage ("{\"type\":\"left\"}"));
    EXPECT_EQ (rec.messagesNow().size(), 1u);
    // The test's own join plus two automatic ones make three.
    EXPECT_TRUE (waitFor ([&]
                          { return messageCount (service, join) == 3; }));
    EXPECT_TRUE (rec.waitLog ("orvixlink: back in the room after a dropped connection: asking to join again (left)"));
}

TEST (ServiceSocket, tokensThatCannotBeHeadersNeverReachTheWire)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    rec.token = ServiceToken { 0, "abc\r\nX-Evil: 1", "", "" };
    ServiceSocket socket (service.url(), rec.hooks(), quick());
    socket.start();
    EXPECT_TRUE (rec.waitLog ("orvixlink: service connect skipped: stage=token the token callback gave a token that a header cannot carry"));
    // A null event after 300 ms means that no connection was opened, so the token did not leave by
    // any header.
    EXPECT_TRUE (service.waitEvent ("open", 0, 300).isNull());
}

TEST (ServiceSocket, debugLogHidesTheToken)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    ::setenv ("ORVIXLINK_LOG_LEVEL", "Debug", 1);
    Recorder rec;
    rec.token.token = "s3cr3t-token";
    {
        // The block destroys the socket before the log is read, so no line can be added after
        // that.
        ServiceSocket socket (service.url(), rec.hooks(), quick());
        socket.start();
        EXPECT_TRUE (rec.waitLog ("orvixlink: service socket connected"));
    }
    ::unsetenv ("ORVIXLINK_LOG_LEVEL");
    const std::string logs = rec.allLogs();
    EXPECT_NE (logs.find ("orvixlink: curl > Authorization: <hidden>\n"), std::string::npos) << logs;
    // Shows that the log really holds curl's traffic; without such checks, an empty log would pass
    // the search for the token.
    EXPECT_NE (logs.find ("orvixlink: curl < HTTP/1.1 101 Switching Protocols\n"), std::string::npos) << logs;
    EXPECT_NE (logs.find ("orvixlink: curl info: "), std::string::npos);
    // Looks for a part of the token, so a shortened copy would be found too.
    EXPECT_EQ (logs.find ("s3cr3t"), std::string::npos) << logs;
}

TEST (ServiceSocket, aFailedConnectionLogsItsDiagnosticAndBacksOff)
{
    FakeService refusing ("trusted", "refuse");
    ASSERT_TRUE (refusing.running());
    Recorder rec;
    ServiceSocket socket (refusing.url(), rec.hooks(), quick());
    socket.start();
    // curl's code 22 stands for an HTTP error status, here the 403 searched for next. Searching
    // for the pieces separately leaves the wording between them open.
    EXPECT_TRUE (rec.waitLog ("orvixlink: service connect failed: stage=upgrade curl=22 (")) << rec.allLogs();
    EXPECT_TRUE (rec.waitLog (" http=403 ")) << rec.allLogs();
    // A second Retrying shows that the socket tried again after the first failure instead of
    // giving up.
    EXPECT_TRUE (rec.waitState (ServiceSocket::State::Retrying, 2));
    EXPECT_EQ (rec.count (ServiceSocket::State::Connected), 0u);
    EXPECT_FALSE (socket.isConnected());
}

TEST (ServiceSocket, noAddressAndSignedOutWaitForAWake)
{
    Recorder rec;
    {
        ServiceSocket socket ("", rec.hooks(), quick());
        socket.start();
        ASSERT_TRUE (rec.waitState (ServiceSocket::State::NoAddress));
        socket.wake();
        // The wake makes the socket look again; it finds no address and reports so a second time,
        // still without an attempt to connect.
        ASSERT_TRUE (rec.waitState (ServiceSocket::State::NoAddress, 2));
        EXPECT_TRUE (rec.waitLog ("orvixlink: service socket unavailable: no service address was given"));
        EXPECT_EQ (rec.count (ServiceSocket::State::Connecting), 0u);
    }
    rec.token = ServiceToken { 1, "", "", "" };
    ServiceSocket socket ("wss://127.0.0.1:1/ws", rec.hooks(), quick());
    socket.start();
    ASSERT_TRUE (rec.waitState (ServiceSocket::State::SignedOut));
    // Three times the first back-off step, so a socket that retried by itself would have reported
    // a second Connecting by now.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ (rec.count (ServiceSocket::State::Connecting), 1u);
    socket.wake();
    EXPECT_TRUE (rec.waitState (ServiceSocket::State::SignedOut, 2));
}

TEST (ServiceSocket, aSendToAServiceThatStoppedReadingGivesUp)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    auto timings = quick();
    timings.sendGiveUpMs = 300;
    // A long wait keeps the socket from reconnecting during the send loop, so isConnected() stays
    // false once the stalled connection is given up.
    timings.backoffMs = { 5000, 5000, 5000, 5000 };
    ServiceSocket socket (service.url(), rec.hooks(), timings);
    socket.start();
    service.waitEvent ("open");
    ASSERT_TRUE (waitFor ([&]
                          { return socket.isConnected(); }));
    auto stall = FakeService::Json::makeObject();
    stall["do"] = "stall";
    service.command (stall);
    service.waitEvent ("done");
    // Far more than the socket buffers hold: without a bound the reader would wait for ever.
    const std::string big = "{\"type\":\"x\",\"pad\":\"" + std::string (1024 * 1024, 'p') + "\"}";
    const auto started = Clock::now();
    // Normally ends when the socket gives up; the count of 64 bounds the data at about 64 MB
    // should it not.
    for (int i = 0; i < 64 && socket.isConnected(); ++i)
        socket.send (big);
    EXPECT_TRUE (rec.waitLog ("orvixlink: service socket closed (send failed)", 10000)) << rec.allLogs();
    EXPECT_LT (Clock::now() - started, std::chrono::seconds (8));
    const auto stopping = Clock::now();
    socket.stop();
    // The 5 second back-off may be running here, so stop() has to cut it short to meet this limit.
    EXPECT_LT (Clock::now() - stopping, std::chrono::seconds (1));
}

TEST (ServiceSocketThreads, emptyingTheChannelReceiverWaitsForADelivery)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    ServiceSocket socket (service.url(), rec.hooks(), quick());
    socket.start();
    service.waitEvent ("open");
    service.send ("{\"type\":\"hello\",\"id\":\"r1\",\"peers\":[]}");
    for (int i = 0; i < 400; ++i)
        service.send ("{\"type\":\"relay\",\"n\":" + std::to_string (i) + "}");
    auto channel = socket.channel();
    std::atomic<int> delivered { 0 };
    for (int round = 0; round < 200 && delivered < 400; ++round)
    {
        // A receiver whose state dies as soon as it has been emptied, as a stopping transport's does.
        auto state = std::make_unique<std::vector<std::string>>();
        // A bare pointer on purpose: nothing keeps the vector alive for the callback, so a
        // delivery that outlasted the emptying would write to freed memory.
        auto* seen = state.get();
        channel->setOnMessage ([seen, &delivered] (const std::string& text)
                               {
                                   seen->push_back (text);
                                   ++delivered; });
        std::this_thread::sleep_for (std::chrono::microseconds (500));
        // Must return only when no delivery is still running in the old receiver, because the next
        // line frees what that receiver writes to.
        channel->setOnMessage (nullptr);
        state.reset();
    }
    // Texts that arrive while no receiver is set are not counted, so the test asks only that some
    // deliveries took part in the race.
    EXPECT_GT (delivered.load(), 0);
}

TEST (ServiceSocketThreads, sendsFromFourThreadsWhileTheServiceDropsConnections)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Recorder rec;
    auto timings = quick();
    timings.backoffMs = { 20, 20, 20, 20 };
    ServiceSocket socket (service.url(), rec.hooks(), timings);
    socket.start();
    ASSERT_TRUE (waitFor ([&]
                          { return socket.isConnected(); }));
    constexpr int threads = 4;
    // Used to send and again to check, so a received text can be compared byte for byte with what
    // its thread and number should give.
    auto textOf = [] (int t, int i)
    { return "{\"type\":\"n\",\"t\":" + std::to_string (t) + ",\"i\":" + std::to_string (i) + "}"; };
    std::atomic<bool> go { false }, done { false };
    // What send accepted, per thread; each thread writes only its own row.
    std::vector<std::vector<int>> accepted (threads);
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back ([&, t]
                              {
                                  // Holds the threads until all four exist, so that they send at
                                  // the same time.
                                  while (! go)
                                      std::this_thread::yield();
                                  // The number grows even when a send is refused. Each row is
                                  // therefore ascending, with gaps where texts were refused, and
                                  // the search below relies on that order.
                                  for (int i = 0; ! done; ++i)
                                  {
                                      if (socket.send (textOf (t, i)))
                                          accepted[(size_t) t].push_back (i);
                                      // Mixes presence changes and channel look-ups with the
                                      // sends, so that the socket's other calls take part in the
                                      // race.
                                      socket.setPresence (i % 2 == 0, false);
                                      (void) socket.channel()->isOpen();
                                      std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                  } });
    go = true;
    FakeService::Json drop = FakeService::Json::makeObject();
    drop["do"] = "drop";
    // Three drops make four connections, with indexes 0 to 3. Waiting for open k before drop k
    // makes each drop hit a new connection.
    for (size_t k = 0; k < 3; ++k)
    {
        service.waitEvent ("open", k, 5000);
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
        service.command (drop);
    }
    service.waitEvent ("open", 3, 5000);
    // The service sees a connection open before the socket has read its answer and reported
    // it: the fourth "connected" may come a moment after the service's fourth open.
    EXPECT_TRUE (waitFor ([&]
                          { return rec.count (ServiceSocket::State::Connected) >= 4u; }))
        << rec.count (ServiceSocket::State::Connected);
    done = true;
    // The rows in accepted have no lock; they may be read only after their threads have ended.
    for (auto& s : senders)
        s.join();

    // What the service read, connection by connection. A text queued when its connection
    // dropped may be missing; every other one arrives whole, once, and in each thread's order.
    std::map<int32_t, std::vector<std::string>> byConnection;
    for (const auto& e : service.events())
        if (e.get ("event").stringOr ("") == "message")
            byConnection[e.get ("n").intOr (-1)].push_back (e.get ("text").stringOr ("<not a text>"));
    // Starts at -1 so that number 0 counts as later. It is not reset per connection, so a text
    // repeated after a reconnect is found as well.
    std::vector<int> last (threads, -1);
    size_t arrived = 0;
    for (const auto& [connection, texts] : byConnection)
        for (const auto& text : texts)
        {
            SCOPED_TRACE ("connection " + std::to_string (connection) + ": " + text);
            // Skipped before the parsing, because ping is not a JSON object and would fail the
            // assertion below.
            if (text == "ping")
                continue;
            const auto message = json::parse (text);
            ASSERT_TRUE (message.isObject());
            // Passes over the socket's own texts, such as the rooms request and the presence
            // status.
            if (message.get ("type").stringOr ("") != "n")
                continue;
            const int t = message.get ("t").intOr (-1), i = message.get ("i").intOr (-1);
            ASSERT_TRUE (t >= 0 && t < threads && i >= 0);
            // Two sends mixed on the wire could still parse as JSON; comparing with the rebuilt
            // text finds that.
            EXPECT_EQ (text, textOf (t, i));
            const auto& mine = accepted[(size_t) t];
            EXPECT_TRUE (std::binary_search (mine.begin(), mine.end(), i)) << "a text send refused went out";
            EXPECT_GT (i, last[(size_t) t]) << "repeated or out of order";
            last[(size_t) t] = i;
            ++arrived;
        }
    // Without this the test would pass even if none of the threads' texts had reached the service.
    EXPECT_GT (arrived, 0u);
}

TEST (ServiceSocketThreads, destroyDuringAConnectOrABackOffReturnsWithinASecond)
{
    // This service lets the upgrade hang, which keeps the socket in the middle of connecting.
    FakeService silent ("trusted", "silent");
    ASSERT_TRUE (silent.running());
    for (const bool connecting : { true, false })
    {
        SCOPED_TRACE (connecting ? "during the upgrade" : "during a back-off");
        Recorder rec;
        auto timings = quick();
        // Both waits are 30 seconds, so a destructor that sat out either one would far exceed the
        // limit of one second.
        timings.connectTimeoutMs = 30000;
        timings.backoffMs = { 30000, 30000, 30000, 30000 };
        // The failing token sends the second pass straight into a back-off, without touching the
        // network.
        if (! connecting)
            rec.token = ServiceToken { 2, "", "", "" };
        auto socket = std::make_unique<ServiceSocket> (silent.url(), rec.hooks(), timings);
        socket->start();
        if (connecting)
            silent.waitEvent ("done", 0, 500); // the upgrade hangs
        else
            ASSERT_TRUE (rec.waitState (ServiceSocket::State::Retrying));
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        const auto started = Clock::now();
        // Runs the destructor on the test's thread, so the time measured includes ending the wait
        // in progress.
        socket.reset();
        EXPECT_LT (Clock::now() - started, std::chrono::seconds (1));
    }
}
