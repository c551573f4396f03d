#pragma once

// The ICE agent (RFC 8445 subset) of the help transport: UDP host candidates and the
// relayed candidate of one TURN server (RFC 8656, long-term credentials, over UDP or
// over the TURN stream on TCP or TLS), full gathering before the description is
// handed over (no trickle), connectivity checks with priorities, nomination by the
// controlling side, role conflicts answered with 487, and consent freshness
// (RFC 7675) after connection. Application datagrams are sent on the selected pair
// and taken from every valid pair.
//
// Threads: every callback runs on the shared poll thread (IcePoller); the public calls
// may come from any thread, including from inside a callback. Destroying an agent
// waits for a callback of it in progress (unless called from one) and none runs later.

#include "net/orvixlink/turn/AddrRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tamzo::orvixlink::ice
{
/** The ICE states, in the order the transport's diagnostics name them. */
enum class IceState
{
    newState,
    checking,
    connected,
    completed,
    failed,
    disconnected,
    closed
};

const char* iceStateName (IceState state);

enum class TurnTransport
{
    udp,
    tcp,
    tls
};

struct IceServer
{
    std::string host;
    /** 0 gives 5349 for TLS and 3478 otherwise. */
    uint16_t port = 0;
    std::string user;
    std::string password;
    TurnTransport transport = TurnTransport::udp;
};

enum class IcePolicy
{
    all,
    relay
};

enum class CandidateType
{
    host,
    serverReflexive,
    peerReflexive,
    relayed
};

struct Candidate
{
    CandidateType type = CandidateType::host;
    turn::addr_record_t address;
    uint32_t priority = 0;
    std::string foundation;

    /** "candidate:F 1 udp P ADDRESS PORT typ TYPE", as a session description carries it. */
    std::string toLine() const;
    /** Parses such a line (with or without "a="); false when it is not a UDP candidate. */
    static bool fromLine (const std::string& line, Candidate& out);
};

struct IceConfig
{
    /** TURN servers; the agent uses the first (one relayed candidate). */
    std::vector<IceServer> servers;
    IcePolicy policy = IcePolicy::all;
    uint16_t portBegin = 1024;
    uint16_t portEnd = 65535;
    /** Gathers 127.0.0.1 only and drops remote candidates outside 127.0.0.0/8, so that
        nothing is sent beyond the loopback interface (tests). */
    bool loopbackOnly = false;
    /** Consent freshness: a check on the selected pair every consentIntervalMs (each interval
        drawn from 0.8 to 1.2 times it); without a response for disconnectedAfterMs the state
        is disconnected, for failedAfterMs failed. */
    int consentIntervalMs = 5000;
    int disconnectedAfterMs = 10000;
    int failedAfterMs = 30000;
};

class IceAgent
{
public:
    struct Callbacks
    {
        std::function<void (IceState)> onState;
        std::function<void (const Candidate&)> onCandidate;
        /** Gathering finished: the local candidates are complete. */
        std::function<void()> onGatheringDone;
        /** One application datagram that arrived on a valid pair (the selected one or
            another whose check succeeded). */
        std::function<void (const uint8_t*, size_t)> onData;
    };

    IceAgent (const IceConfig& config, bool controlling, Callbacks callbacks);
    ~IceAgent();

    IceAgent (const IceAgent&) = delete;
    IceAgent& operator= (const IceAgent&) = delete;

    /** Starts gathering host candidates and the TURN allocation. */
    void gather();

    std::string localUfrag() const;
    std::string localPassword() const;
    std::vector<Candidate> localCandidates() const;

    /** The other side's credentials; checks start once candidates are known. */
    void setRemoteCredentials (const std::string& ufrag, const std::string& password);
    void addRemoteCandidate (const Candidate& candidate);

    /** Sends one datagram on the selected pair; false without one or when sending failed. */
    bool send (const uint8_t* data, size_t size);

    IceState state() const;
    bool selectedPair (Candidate& local, Candidate& remote) const;
    bool isControlling() const;
    /** How many triggered checks wait in the queue (tests). */
    size_t triggeredChecksQueued() const;

    class Impl;

private:
    std::shared_ptr<Impl> impl;
};
} // namespace tamzo::orvixlink::ice
