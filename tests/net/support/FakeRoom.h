#pragma once

// FakeRoom: a room service and relay for two room members in one process, for
// tests and tools. Each member gets a SignallingChannel (the service's side of
// the room signalling) and a FakeRelay of its own; the room forwards the media
// one member sends to the other, numbered as the relay would (member 0 is A,
// 1 is B), with optional random loss and jitter, and tells both relays the
// member list. The service answers "relay" requests with credentials for the
// member's relay after checking the device-key proof, answers "key" with the
// room's key, and forwards "orvix" messages to their "to". Tests steer it
// through deliver (any message to a member) and the answer settings. One
// thread for signalling deliveries and one for media; every method may be
// called from any thread.

#include "net/orvixlink/core/Json.h"
#include "net/orvixlink/signalling/SignallingChannel.h"
#include "tests/net/support/FakeRelay.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tamzo::orvixlink::testing
{
/** Checks an ECDSA P-256 signature (r then s, 64 bytes) over text under a 65-byte public point. */
bool verifyP256 (const std::vector<uint8_t>& publicPoint, const std::vector<uint8_t>& signature, const std::string& text);

class FakeRoom
{
public:
    struct Member
    {
        std::string id;
        std::string instance;
    };

    FakeRoom (Member a, Member b, std::string roomId);
    ~FakeRoom();
    FakeRoom (const FakeRoom&) = delete;
    FakeRoom& operator= (const FakeRoom&) = delete;

    /** The channel member m (0 or 1) signals through. */
    std::shared_ptr<SignallingChannel> channel (int m) const;
    FakeRelay& relay (int m) { return *relays[(size_t) m]; }

    /** Sends hello (listing the other member) with the room's key to both members. */
    void welcomeBoth();
    /** Queues one message for member m. */
    void deliver (int m, const json::Value& message);
    void deliverText (int m, const std::string& text);

    /** The room's key and epoch (sent with hello, "key" and credentials). */
    void setRoomKey (const std::array<uint8_t, 32>& key, int epoch);
    /** Answers to "relay" requests: "ok" (credentials), or an error text sent as "error". */
    void setRelayAnswer (const std::string& answer, int ttl = 900);
    /** Media loss (percent) and random extra delay (0..jitterMs) on the way between members. */
    void setLink (double lossPct, double jitterMs, uint32_t seed = 1);

    /** Every text member m sent, in order. */
    std::vector<std::string> sent (int m) const;
    /** Relay requests whose proof verified / that carried none / that failed the check. */
    int proofsVerified() const;
    int proofsMissing() const;
    int proofsBad() const;
    /** Waits up to timeoutMs for pred (called under the room's lock). */
    bool waitFor (const std::function<bool()>& pred, int timeoutMs = 5000) const;

    const std::string roomId;
    const std::array<Member, 2> members;

private:
    class Channel;
    struct Pending
    {
        std::chrono::steady_clock::time_point due;
        int to = 0;
        FakeRelay::Received datagram;
    };

    void received (int m, const std::string& text);
    void signallingLoop();
    void mediaLoop();
    void forward (int from, const FakeRelay::Received& r);
    json::Value withKey (json::Value message) const;

    std::array<std::shared_ptr<Channel>, 2> channels;
    std::array<std::unique_ptr<FakeRelay>, 2> relays;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::deque<std::pair<int, std::string>> outbox;
    std::array<std::vector<std::string>, 2> sentLog;
    std::array<uint8_t, 32> roomKey {};
    int roomEpoch = 0;
    std::string relayAnswer = "ok";
    int relayTtl = 900;
    int verified = 0, missing = 0, bad = 0;

    std::mutex mediaLock;
    std::condition_variable mediaChanged;
    std::deque<Pending> inFlight;
    double lossPct = 0.0, jitterMs = 0.0;
    std::mt19937 random { 1 };

    std::atomic<bool> stopping { false };
    std::thread signallingThread, mediaThread;
};
} // namespace tamzo::orvixlink::testing
