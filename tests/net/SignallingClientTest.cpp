/*
 * Runs the signalling client against a scripted local service, or a port with no listener, and
 * checks both what its callbacks report and what the service receives. Callbacks arrive on another
 * thread, so Notices gathers states, times and messages under a lock while waitFor() polls for the
 * expected condition. The short times from quick() let retries, pings and the silence limit play
 * out within a test. Notices is declared before the client that calls into it, so the client is
 * destroyed first.
 */
#include "net/orvixlink/signalling/SignallingClient.h"
#include "net/orvixlink/signalling/Url.h"
#include "tests/net/FakeService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tamzo::orvixlink;
using tamzo::orvixlink::fake::FakeService;
using Clock = std::chrono::steady_clock;
using Signalling = TransportListener::Signalling;

namespace
{
struct Notices
{
    std::mutex lock;
    std::vector<std::pair<Signalling, std::string>> states;
    std::vector<Clock::time_point> connecting;
    std::vector<std::string> messages;

    // The callback captures this, so the Notices object must not move and must outlive the client
    // holding the callback.
    SignallingClient::StateCallback stateCallback()
    {
        return [this] (Signalling s, const std::string& detail)
        {
            const std::lock_guard<std::mutex> guard (lock);
            states.emplace_back (s, detail);
            if (s == Signalling::Connecting)
                connecting.push_back (Clock::now());
        };
    }

    SignallingClient::MessageCallback messageCallback()
    {
        return [this] (const json::Value& m)
        {
            const std::lock_guard<std::mutex> guard (lock);
            messages.push_back (m.write());
        };
    }

    // Takes the lock itself. The mutex is not recursive, so tests finish counting before they lock
    // Notices to read its vectors.
    size_t count (Signalling s)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return (size_t) std::count_if (states.begin(), states.end(), [s] (const auto& e)
                                       { return e.first == s; });
    }
};

// Evaluates the condition before looking at the clock, so it runs at least once, and once more
// after the last sleep. The condition must take whatever lock its data needs.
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

// Retries double from 50 ms up to the cap: 50, 100, 200, 400, 800, then 1500 instead of 1600. The
// silence limit leaves room for pings at 200 and 400 ms before it expires at 500.
SignallingClient::Timings quick()
{
    SignallingClient::Timings t;
    t.firstRetryMs = 50;
    t.maxRetryMs = 1500;
    t.pingIntervalMs = 200;
    t.silenceLimitMs = 500;
    t.minWaitMs = 10;
    t.connectTimeoutMs = 3000;
    return t;
}

Config roomAt (const std::string& base)
{
    Config c;
    c.serviceBase = base;
    c.roomId = "a b/c";
    c.selfId = "me";
    return c;
}

std::string httpsBase (const FakeService& service) { return "https://127.0.0.1:" + std::to_string (service.port); }
} // namespace

TEST (SignallingUrls, addressFormsEncodingAndIds)
{
    EXPECT_EQ (webSocketAddress ("https://x.test/a"), "wss://x.test/a");
    EXPECT_EQ (webSocketAddress ("http://x.test"), "ws://x.test");
    EXPECT_EQ (webSocketAddress ("wss://x.test"), "wss://x.test");
    // The scheme match is case-sensitive: an upper-case scheme comes back unchanged.
    EXPECT_EQ (webSocketAddress ("HTTPS://x.test"), "HTTPS://x.test");
    // Encoding works on bytes, so the two UTF-8 bytes of é become two escapes.
    EXPECT_EQ (percentEncode ("a b/c-._~é"), "a%20b%2Fc-._~%C3%A9");

    const std::string a = randomId (20), b = randomId (20);
    EXPECT_EQ (a.size(), 20u);
    EXPECT_NE (a, b);
    for (char c : a + b)
        EXPECT_TRUE (std::isalnum ((unsigned char) c) || c == '-' || c == '_') << c;

    Config c = roomAt ("https://h.test");
    // The null callbacks are enough because this client is never started; address() needs only the
    // configuration and the instance id.
    EXPECT_EQ (SignallingClient (c, "i1", nullptr, nullptr).address(), "wss://h.test/ws?room=a%20b%2Fc&id=me&s=i1");
    // Unescaped, the & would end the token value and begin another query parameter.
    c.token = "t&k";
    EXPECT_EQ (SignallingClient (c, "i1", nullptr, nullptr).address(), "wss://h.test/ws?room=a%20b%2Fc&id=me&s=i1&token=t%26k");
}

TEST (SignallingClient, retryDelaysGrowToTheLimit)
{
    // Binding to port 0 lets the system pick a free port. Closing the socket leaves no listener
    // there, so connection attempts fail quickly and the gaps between them are almost entirely
    // retry delay.
    const int s = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ::bind (s, reinterpret_cast<sockaddr*> (&a), sizeof (a));
    socklen_t n = sizeof (a);
    ::getsockname (s, reinterpret_cast<sockaddr*> (&a), &n);
    ::close (s);
    Notices notices;
    SignallingClient client (roomAt ("http://127.0.0.1:" + std::to_string (ntohs (a.sin_port))), "i", notices.stateCallback(), notices.messageCallback(), quick());
    client.start();
    // Nine attempts give the eight gaps checked below. Their delays add up to 6050 ms, more than
    // the default wait of 5000.
    ASSERT_TRUE (waitFor ([&]
                          { return notices.count (Signalling::Connecting) >= 9; },
                          12000));
    client.close();
    // The first attempt follows start at once; then 0.05, 0.1, ... 1.5 s apart.
    const int64_t expected[] = { 50, 100, 200, 400, 800, 1500, 1500, 1500 };
    const std::lock_guard<std::mutex> guard (notices.lock);
    // A gap may not be shorter than its delay; the 100 ms above it allows for the failed attempt
    // itself and for thread scheduling.
    for (size_t i = 0; i < 8; ++i)
    {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds> (notices.connecting[i + 1] - notices.connecting[i]).count();
        EXPECT_GE (gap, expected[i]) << i;
        EXPECT_LT (gap, expected[i] + 100) << i;
    }
    // Each attempt is followed by its Reconnecting notice.
    for (size_t i = 0; i + 1 < notices.states.size() && i < 16; i += 2)
    {
        EXPECT_EQ (notices.states[i].first, Signalling::Connecting) << i;
        EXPECT_EQ (notices.states[i + 1].first, Signalling::Reconnecting) << i;
    }
}

TEST (SignallingClient, pingsMessagesAndSilence)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Notices notices;
    SignallingClient client (roomAt (httpsBase (service)), "inst", notices.stateCallback(), notices.messageCallback(), quick());
    // Before start() there is no connection, and send() reports that by returning false.
    EXPECT_FALSE (client.send (json::Value::makeObject()));
    client.start();
    const auto open = service.waitEvent ("open");
    EXPECT_EQ (open.get ("path").stringOr (""), "/ws?room=a%20b%2Fc&id=me&s=inst");
    // The service can log the open before the client has processed the upgrade answer, so sending
    // has to wait for the client's own view.
    ASSERT_TRUE (waitFor ([&]
                          { return client.isConnected(); }));
    // Only JSON objects reach the message callback. The array and the invalid text are dropped
    // without ending the connection, and the valid object sent last shows that the client has
    // already passed them.
    service.send ("{\"type\":\"offer\",\"x\":1}");
    service.send ("[1,2]");
    service.send ("not json");
    service.send ("{\"type\":\"key\"}");
    ASSERT_TRUE (waitFor ([&]
                          {
                              const std::lock_guard<std::mutex> g (notices.lock);
                              return notices.messages.size() == 2; }));
    EXPECT_EQ (notices.messages[0], "{\"type\":\"offer\",\"x\":1}");
    json::Value out = json::Value::makeObject();
    out["type"] = "answer";
    EXPECT_TRUE (client.send (out));
    EXPECT_NE (service.waitFor ([] (const FakeService::Json& e)
                                { return e.get ("text").stringOr ("") == "{\"type\":\"answer\"}"; })
                   .kind,
               FakeService::Json::Kind::null);

    // No pong: pings every 200 ms, then the connection is replaced past 500 ms.
    EXPECT_FALSE (service.waitEvent ("open", 1, 3000).isNull());
    size_t pings = 0;
    // These pings are text messages with the content "ping", not WebSocket control frames, which
    // is why they appear among the service's messages.
    for (const auto& m : service.messages())
        pings += m == "ping" ? 1 : 0;
    EXPECT_GE (pings, 2u);
    EXPECT_GE (notices.count (Signalling::Reconnecting), 1u);
}

TEST (SignallingClient, pongsKeepTheConnection)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    auto reply = FakeService::Json::makeObject();
    reply["do"] = "reply";
    reply["to"] = "ping";
    reply["text"] = "pong";
    // Set up before the client starts, so that even its first ping is answered.
    service.command (reply);
    Notices notices;
    SignallingClient client (roomAt (httpsBase (service)), "inst", notices.stateCallback(), notices.messageCallback(), quick());
    client.start();
    service.waitEvent ("open");
    // Three times the silence limit: without the pongs a second connection would have been opened
    // by now.
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    EXPECT_TRUE (service.waitEvent ("open", 1, 10).isNull());
    EXPECT_EQ (notices.count (Signalling::Reconnecting), 0u);
}

TEST (SignallingClient, aRefusalEndsTheReconnects)
{
    for (const bool withReason : { true, false })
    {
        SCOPED_TRACE (withReason);
        FakeService service;
        ASSERT_TRUE (service.running());
        Notices notices;
        SignallingClient client (roomAt (httpsBase (service)), "inst", notices.stateCallback(), notices.messageCallback(), quick());
        client.start();
        service.waitEvent ("open");
        ASSERT_TRUE (waitFor ([&]
                              { return client.isConnected(); }));
        service.send (withReason ? "{\"type\":\"refused\",\"reason\":\"full\"}" : "{\"type\":\"refused\"}");
        // The refusal must have been handled before the service closes, because an ordinary close
        // leads to a reconnect.
        ASSERT_TRUE (waitFor ([&]
                              { return notices.count (Signalling::Refused) == 1; }));
        service.close (1000, "");
        service.waitEvent ("closed");
        // Well past the 50 ms first retry, so a wrongly scheduled attempt would show up in the
        // checks below.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        EXPECT_EQ (notices.count (Signalling::Reconnecting), 0u);
        EXPECT_TRUE (service.waitEvent ("open", 1, 10).isNull());
        const std::lock_guard<std::mutex> guard (notices.lock);
        // Refused must stay the last state even after the close. Without a reason in the message,
        // the detail falls back to "refused".
        EXPECT_EQ (notices.states.back(), std::make_pair (Signalling::Refused, std::string (withReason ? "full" : "refused")));
    }
}

TEST (SignallingClient, aClosedConnectionReconnectsAtOnce)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    Notices notices;
    auto timings = quick();
    // Together with the 1500 ms cap from quick(), this puts any regular retry delay beyond the 1 s
    // allowed for the second open.
    timings.firstRetryMs = 2000;
    SignallingClient client (roomAt (httpsBase (service)), "inst", notices.stateCallback(), notices.messageCallback(), timings);
    client.start();
    service.waitEvent ("open");
    ASSERT_TRUE (waitFor ([&]
                          { return client.isConnected(); }));
    service.close (1000, "");
    // The open reset the delay: the next attempt does not wait the 2 s.
    EXPECT_FALSE (service.waitEvent ("open", 1, 1000).isNull());
}
