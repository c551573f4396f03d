#pragma once

// The library's one long-lived connection to the service. One reader thread
// does all network work: it asks for a token, connects (WebSocketClient),
// sends what other threads queued, pings, watches for silence and reconnects
// with a fixed back-off. Other threads only queue text and write a byte into
// the wake pipe.
//
// Arriving room signalling ("orvix", "key", "relay", "relayChal",
// "peer-left", "peer-joined" and the room's "hello") is kept from the handle:
// the socket follows the room's member list and hands these to the room
// channel. Everything else goes, as raw text, to the message hook. The socket
// itself answers "pong" (round-trip reports), refusals and the automatic
// rejoin after a dropped connection.
//
// Threads: send, wake, setPresence, isConnected, channel and retryInMs from
// any thread; every hook and every room channel delivery runs on the reader
// thread, except replay (the thread that starts a transport). The room
// channel may outlive the socket; its calls then do nothing.
// Locks: queueLock alone; roomLock (recursive) then channelLock; no lock is
// held while sending on the network or calling a hook, except roomLock around
// room deliveries.

#include "net/orvixlink/signalling/SignallingChannel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tamzo::orvixlink
{
/** What the token hook gives before each connection attempt. */
struct ServiceToken
{
    /** 0 a token is present, 1 the user is signed out, 2 no usable token. */
    int32_t status = 2;
    std::string token;
    std::string account;
    std::string error;
};

class ServiceSocket
{
public:
    enum class State : int32_t
    {
        NoAddress = 0,
        Connecting = 1,
        SignedOut = 2,
        Retrying = 3,
        Connected = 4
    };

    struct Hooks
    {
        std::function<ServiceToken()> token;
        std::function<void (State, const std::string& detail)> state;
        std::function<void (const std::string& text)> message;
        std::function<void (const std::string& line)> log;
        /** When empty the device headers are not sent. */
        std::string deviceName;
    };

    /** The socket's timings; tests shrink them. */
    struct Timings
    {
        int32_t connectTimeoutMs = 10000;
        int32_t pingIntervalMs = 8000;
        int32_t silenceLimitMs = 20000;
        int32_t pollSliceMs = 8000;
        /** A frame send gives up after this long in all. */
        int32_t sendGiveUpMs = 5000;
        /** Untimed waits without a wake pipe look at the flags this often. */
        int32_t untimedSliceMs = 1000;
        std::array<int32_t, 4> backoffMs { 2000, 5000, 10000, 30000 };
    };

    ServiceSocket (std::string url, Hooks hooks);
    ServiceSocket (std::string url, Hooks hooks, Timings timings);
    ~ServiceSocket();
    ServiceSocket (const ServiceSocket&) = delete;
    ServiceSocket& operator= (const ServiceSocket&) = delete;

    /** Starts the reader thread when none runs; a thread that cannot start throws std::system_error. */
    void start();
    /** Stops and joins the reader thread; a connection in a room sends {"type":"leave"} first. */
    void stop();
    /** Queues one text frame; false (nothing queued) while not connected. */
    bool send (const std::string& text);
    /** Ends the current connection or wait and starts a new attempt at once. */
    void wake();
    void setPresence (bool away, bool live);
    bool isConnected() const;
    /** The room channel, made on the first call and kept for the socket's life. */
    std::shared_ptr<SignallingChannel> channel();
    /** Milliseconds until the next attempt while backing off, else 0. */
    int64_t retryInMs() const;
    /** Gives the room channel the remembered "hello" and the room messages kept meanwhile. */
    void replay();

    struct Impl;

private:
    // Shared so that the room channel can hold it weakly and outlive the socket.
    std::shared_ptr<Impl> d;
};

/** The device header's value: ASCII letters, digits, '-', '.', '_' kept, every other byte %XX. */
std::string deviceHeaderValue (std::string_view name);

/** The round-trip figure reported for a pong elapsedMs after the ping: 1..4999. */
int32_t reportedRtt (int64_t elapsedMs);

/** Whether rtt is reported after lastRtt (0 = none yet): a change of 10 ms or more. */
bool rttWorthReporting (int32_t lastRtt, int32_t rtt);

/** The lines of one libcurl debug block: split at CR and LF, empty pieces skipped, the
    credential headers (Authorization, Proxy-Authorization, Cookie, Set-Cookie) hidden, each
    as "curl " + prefix + piece. */
std::vector<std::string> debugLogLines (int kind, std::string_view data);

/** A service text fit for a log line: control bytes removed, cut to maxBytes. */
std::string loggableText (std::string_view text, size_t maxBytes = 200);

/** Whether a token can go into a header: 1 or more bytes, each 0x21-0x7E. */
bool tokenFitsHeader (std::string_view token);

/** ORVIXLINK_LOG_LEVEL is debug, trace or verbose (any letter case). */
bool logLevelFromEnvironment();
} // namespace tamzo::orvixlink
