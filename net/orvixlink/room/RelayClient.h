#pragma once

// RelayClient is one room member's link to the room's relay: it joins with the
// credentials the room transport obtained, keeps the membership alive with
// pings and reports, carries the media kinds both ways and hands the relay's
// policy, member list and refusals to its owner. It speaks protected datagrams
// over UDP and, when UDP gets no answer and a TCP endpoint is offered, over a
// stream leg with a two-byte length in front of each datagram, returning to UDP
// as soon as the relay answers there again.
//
// Threads: one run thread does all socket work and calls every callback (never
// with a client lock held, except the log callback, which must therefore not call
// back into the client). send may be called from any thread; setCredentials and
// requestRejoin from the owner's threads. The session lock guards the session
// record, the pending lock only the pending credentials; they are never held
// together.

#include "net/orvixlink/room/MediaKeys.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tamzo::orvixlink
{
/** The steady clock in whole microseconds: the time base of the relay client. */
int64_t nowMicros();

struct RelayCredentials
{
    std::string relay; // host:port, an IPv6 host in square brackets
    std::string tcp; // the stream leg's endpoint, empty when there is none
    std::array<uint8_t, 61> token {};
    Key32 key {};
    int64_t expiry = 0; // wall-clock seconds
};

namespace relay
{
/** What the relay asks of this sender; fields missing from a later list keep their values. */
struct Policy
{
    int32_t kbpsCap = 0;
    int32_t frameMicros = 0;
    int32_t redundancy = -1;
    int32_t roomBufferMs = 0;
    int32_t peerBufferMs[16] = {};
    int32_t type5 = 80;
    int32_t pingMs = 250;
    int32_t reportMs = 500;
    int32_t type8 = 30;
    int32_t limitReason = 0;
    int32_t limitReceiver = 255;
};

/** Applies a type-length-value list; stops at an entry that would pass the end and when
        fewer than two bytes remain; unknown types and unexpected lengths are skipped. */
void applyPolicyList (Policy& policy, const uint8_t* bytes, size_t length);
} // namespace relay

struct RelaySourceReport
{
    uint8_t index = 0;
    uint16_t lossPermille = 0;
    uint32_t jitterMicros = 0;
    uint16_t maxGapMs = 0;
    uint16_t delayMs = 0;
    uint16_t lateCount = 0;
};

class RelayClient
{
public:
    struct Callbacks
    {
        std::function<void (uint8_t kind, uint8_t b, uint8_t c, const uint8_t* payload, size_t length)> media;
        std::function<void (const std::vector<std::pair<uint8_t, uint32_t>>&)> members;
        std::function<void (const relay::Policy&)> policy;
        std::function<void (uint8_t reason)> refusal;
        std::function<void (bool)> joined;
        std::function<std::vector<RelaySourceReport>()> sourceReports;
        std::function<void (const std::string&)> log;
    };

    static constexpr int headerBytes = 4;
    static constexpr int overheadBytes = 27;
    static constexpr int maxDatagramBytes = 1464;
    static constexpr int maxPayloadBytes = maxDatagramBytes - overheadBytes;
    static constexpr int maxControlPayloadBytes = 485;
    static constexpr int helloBytes = 101;
    static constexpr int helloHeaderBytes = 65;

    explicit RelayClient (Callbacks callbacks);
    ~RelayClient();
    RelayClient (const RelayClient&) = delete;
    RelayClient& operator= (const RelayClient&) = delete;

    /** Takes new credentials (first join or renewal): resolves the endpoints in the caller's
        thread, hands them to the run thread and starts it when needed. A thread that cannot be
        started is logged and leaves the client idle. */
    void setCredentials (const RelayCredentials& credentials);
    /** Sends one media datagram (kinds 16 and 17); false when it was refused or failed. */
    bool send (uint8_t kind, uint8_t b, uint8_t c, const uint8_t* payload, size_t length);
    /** Asks the run thread for a HELLO at once. */
    void requestRejoin();
    /** Leaves the relay and ends the run thread. */
    void stop();

    /** The smoothed round trip to the relay in microseconds, 0 before the first pong. */
    double roundTripMicros() const { return rttMicros.load(); }

    /** Handles a datagram as if it had arrived authenticated on leg (1 UDP, 2 stream), from the
        replay window on: the entry point of the datagram fuzzer. Not for use beside a running
        thread. */
    void handleOpenedDatagramForTesting (const uint8_t* datagram, size_t length, int leg, uint32_t packetNumber);

    std::atomic<bool> running { false };
    std::atomic<bool> joined { false };
    std::atomic<bool> rejoinRequested { false };
    std::atomic<int32_t> leg { 0 };
    std::atomic<uint64_t> sendDrops { 0 };

private:
    struct Session;

    void run();
    void wake();
    void applyPending (int64_t now);
    void handleDatagram (uint8_t* data, size_t length, int arrivedOn, int64_t now);
    void handleOpened (const uint8_t* data, size_t length, int arrivedOn, uint32_t packetNumber, bool fromCurrent, int64_t now);
    void dispatch (const uint8_t* data, size_t length, int arrivedOn, int64_t now);
    void sendHello (int onLeg, int64_t now);
    void sendControl (uint8_t kind, const uint8_t* payload, size_t length, int64_t now);
    void sendReport (int64_t now);
    void loseMembership();
    void logLine (const std::string& line);

    Callbacks callbacks;
    std::unique_ptr<Session> session;
    std::atomic<double> rttMicros { 0.0 };
    std::atomic<int64_t> lastHeard { 0 };
    int wakeRead = -1, wakeWrite = -1;
    std::thread thread;
};
} // namespace tamzo::orvixlink
