#pragma once

// The room's own signalling connection, for a room whose configuration has no
// channel over the service socket. Its thread connects to the room's
// signalling address, reconnects with a growing delay (0, then 0.5 s doubling
// to 15 s), sends "ping" every 20 s and replaces a connection that gave no
// "pong" for more than 50 s. A refusal from the service ends the reconnecting.
// Every other JSON object received goes to the message callback.
//
// Threads: start, send and close from the owner's threads (close never from
// the callbacks); the client thread gives the Connecting notice; each
// connection's reader thread gives the other notices and the messages. The
// callbacks are called with no lock of the client held. The signalling
// address is never logged: it may carry the token.

#include "net/orvixlink/core/Json.h"
#include "net/orvixlink/signalling/Config.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamzo::orvixlink
{
class SignallingLink;

class SignallingClient
{
public:
    using StateCallback = std::function<void (TransportListener::Signalling, const std::string& detail)>;
    using MessageCallback = std::function<void (const json::Value& message)>;

    /** The client's timings; tests shrink them. */
    struct Timings
    {
        int32_t firstRetryMs = 500;
        int32_t maxRetryMs = 15000;
        int32_t pingIntervalMs = 20000;
        int32_t silenceLimitMs = 50000;
        int32_t minWaitMs = 50;
        int32_t connectTimeoutMs = 10000;
    };

    SignallingClient (Config config, std::string instanceId, StateCallback onState, MessageCallback onMessage);
    SignallingClient (Config config, std::string instanceId, StateCallback onState, MessageCallback onMessage, Timings timings);
    ~SignallingClient();
    SignallingClient (const SignallingClient&) = delete;
    SignallingClient& operator= (const SignallingClient&) = delete;

    void start();
    /** Sends the value as one text message; false without an open connection. */
    bool send (const json::Value& message);
    void close();

    /** The room's signalling address from the configuration and the instance id. */
    std::string address() const;

    bool isConnected() const { return connected; }

private:
    void run();
    void connect();
    void lost (const std::shared_ptr<SignallingLink>& link);
    void opened (const std::shared_ptr<SignallingLink>& link);
    void received (const std::shared_ptr<SignallingLink>& link, const std::string& text);

    Config config;
    std::string instanceId;
    StateCallback onState;
    MessageCallback onMessage;
    Timings timings;

    std::mutex lock;
    std::condition_variable wake;
    std::shared_ptr<SignallingLink> socket; // lock
    /** Every link made, so that close can empty the handlers of a replaced one whose reader
        is still delivering. */
    std::vector<std::weak_ptr<SignallingLink>> links; // lock
    std::thread thread;
    std::atomic<bool> running { false };
    std::atomic<bool> connected { false };
    std::atomic<bool> refused { false };
    bool reconnectWanted = false; // lock
    int32_t retryDelayMs; // lock
    int64_t lastHeardMs = 0; // lock
    int64_t lastPingMs = 0; // lock
};
} // namespace tamzo::orvixlink
