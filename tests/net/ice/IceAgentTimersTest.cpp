// The ICE agent's timers on a clock the test moves by hand. The test steps the clock to
// each time the poll thread planned to wake at and nowhere else, so a timer the agent
// leaves out of its wake time runs late (or never) and shows. Two scripted sockets on
// 127.0.0.1, served by the test thread at the test clock's time, play a TURN server
// (Allocate, Refresh, CreatePermission, ChannelBind, with the lifetime the case grants)
// and the remote peer, which answers checks directly or through the relay until it is
// silenced.

#include "net/orvixlink/rtc/ice/IceAgent.h"
#include "net/orvixlink/rtc/ice/IcePoller.h"
#include "net/orvixlink/rtc/ice/Stun.h"
#include "tests/net/ice/IceTestSupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tamzo::orvixlink;
using namespace tamzo::orvixlink::ice;
using turn::addr_record_t;

namespace
{
const std::string turnUserName = "timers";
const std::string turnSecret = "timers-secret";
const std::string turnRealmName = "zantu.test";
const std::string peerUfrag = "peer";
const std::string peerPassword = "peer-password-0123456789";

int boundUdpSocket (addr_record_t& address)
{
    const int fd = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    turn::addrFromNumeric ("127.0.0.1", 0, false, address);
    ::bind (fd, reinterpret_cast<const sockaddr*> (&address.addr), address.len);
    address.len = sizeof (address.addr);
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&address.addr), &address.len);
    return fd;
}

/** How the scripted peer answers the agent's checks. */
enum class PeerAnswers
{
    everyCheck,
    /** Only checks that came through the relay, answered back through it. */
    relayedChecksOnly,
    /** Only checks that came through the relay, each answered straight to the agent's host
        candidate instead of back through the relay. */
    relayedChecksToTheHostCandidate,
    none
};

/** How the scripted server answers CreatePermission. */
enum class PermissionAnswers
{
    granted,
    refused,
    none
};

/** The scripted TURN server and remote peer. Test thread only. */
class ScriptedNetwork
{
public:
    struct Request
    {
        uint16_t method = 0;
        int64_t atMs = 0;
        /** The agent's local port it came from. */
        uint16_t port = 0;
        bool signedRequest = false;
    };

    struct Check
    {
        int64_t atMs = 0;
        bool viaRelay = false;
        bool nominating = false;
    };

    ScriptedNetwork()
    {
        turnFd = boundUdpSocket (turnAddress);
        peerFd = boundUdpSocket (peerAddress);
        turn::addrFromNumeric ("127.0.0.1", (uint16_t) (turn::addrPort (turnAddress) + 1), false, relayedAddress);
    }

    ~ScriptedNetwork()
    {
        ::close (turnFd);
        ::close (peerFd);
    }

    /** Reads and answers every datagram waiting at either socket; how many there were. */
    int serve()
    {
        int handled = 0;
        for (const int fd : { turnFd, peerFd })
        {
            for (;;)
            {
                uint8_t data[2048];
                addr_record_t from;
                from.len = sizeof (from.addr);
                const auto got = ::recvfrom (fd, data, sizeof (data), MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&from.addr), &from.len);
                if (got <= 0)
                    break;
                ++handled;
                if (fd == turnFd)
                    fromAgentToServer (from, data, (size_t) got);
                else
                    checkAtPeer (data, (size_t) got, from, false, 0);
            }
        }
        return handled;
    }

    std::vector<int64_t> requestTimes (uint16_t method) const
    {
        std::vector<int64_t> times;
        for (const auto& r : requests)
            if (r.method == method)
                times.push_back (r.atMs);
        return times;
    }

    IceConfig relayConfig() const
    {
        IceConfig config;
        config.loopbackOnly = true;
        config.policy = IcePolicy::relay;
        IceServer server;
        server.host = "127.0.0.1";
        server.port = turn::addrPort (turnAddress);
        server.user = turnUserName;
        server.password = turnSecret;
        config.servers.push_back (server);
        return config;
    }

    Candidate peerCandidate() const
    {
        Candidate c;
        Candidate::fromLine ("candidate:1 1 udp 2130706431 127.0.0.1 " + std::to_string (turn::addrPort (peerAddress)) + " typ host", c);
        return c;
    }

    /** An application datagram to the agent's host candidate from the peer's own socket. */
    void sendFromPeer (const std::vector<uint8_t>& data) const
    {
        ::sendto (peerFd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*> (&agentHost.addr), agentHost.len);
    }

    /** An application datagram relayed to the agent (a Data indication), as sent by `from`. */
    void relayToAgent (const std::vector<uint8_t>& data, const addr_record_t& from) const
    {
        std::array<uint8_t, 12> id {};
        newTransactionId (id);
        StunWriter indication (stun::dataMethod, StunClass::indication, id);
        indication.addXorAddress (stun::xorPeerAddress, from);
        indication.add (stun::data, data.data(), data.size());
        const auto wrapped = indication.finish ({}, false);
        ::sendto (turnFd, wrapped.data(), wrapped.size(), 0, reinterpret_cast<const sockaddr*> (&agentHost.addr), agentHost.len);
    }

    const addr_record_t& peer() const { return peerAddress; }

    std::vector<Request> signedRequests (uint16_t method) const
    {
        std::vector<Request> out;
        for (const auto& r : requests)
            if (r.method == method && r.signedRequest)
                out.push_back (r);
        return out;
    }

    uint32_t grantedLifetimeSeconds = 600;
    /** How the next signed Refresh requests are answered, one each: an error code, 0 for
        none (to every retransmission of it), -1 granted. Empty: granted. */
    std::vector<int> refreshReplies;
    /** Signed Allocate requests answered 437 before the server grants one. */
    int allocationsToRefuse = 0;
    /** When each signed Refresh transaction first arrived (retransmissions left out). */
    std::vector<int64_t> refreshStarts;
    PeerAnswers answers = PeerAnswers::everyCheck;
    PermissionAnswers permissionAnswers = PermissionAnswers::granted;
    /** ChannelBind requests refused (403) before the server grants them. */
    int channelBindsToRefuse = 0;
    /** Checks left unanswered before the peer answers as told. */
    int checksToIgnore = 0;
    addr_record_t agentHost;
    std::vector<Request> requests;
    std::vector<Check> checks;
    int64_t lastAnswerMs = 0;

private:
    void fromAgentToServer (const addr_record_t& agent, const uint8_t* data, size_t size)
    {
        if (size >= 4 && data[0] >= 0x40 && data[0] <= 0x4F)
        {
            const uint16_t number = (uint16_t) (data[0] << 8 | data[1]);
            const size_t length = (size_t) (data[2] << 8 | data[3]);
            if (length <= size - 4)
                checkAtPeer (data + 4, length, agent, true, number);
            return;
        }
        StunMessage m;
        if (! parseStun (data, size, m))
            return;
        if (m.messageClass == StunClass::indication && m.method == stun::sendMethod)
        {
            if (const StunAttribute* payload = m.find (stun::data))
                checkAtPeer (payload->value.data(), payload->value.size(), agent, true, 0);
            return;
        }
        if (m.messageClass != StunClass::request)
            return;
        const bool signedRequest = m.has (stun::messageIntegrity);
        requests.push_back ({ m.method, turn::nowMs(), turn::addrPort (agent), signedRequest });
        if (m.method == stun::createPermission && permissionAnswers == PermissionAnswers::none)
            return;
        const std::string key = longTermKey (turnUserName, turnRealmName, turnSecret);
        std::vector<uint8_t> reply;
        int refusal = 0;
        if (m.method == stun::refresh && signedRequest)
        {
            // Retransmissions of one request (the same transaction) get the same answer.
            if (m.transactionId != lastRefreshId)
            {
                lastRefreshId = m.transactionId;
                refreshStarts.push_back (turn::nowMs());
                refreshReply = refreshReplies.empty() ? -1 : refreshReplies.front();
                if (! refreshReplies.empty())
                    refreshReplies.erase (refreshReplies.begin());
            }
            if (refreshReply == 0)
                return;
            refusal = std::max (refreshReply, 0);
        }
        if (m.method == stun::allocate && signedRequest && allocationsToRefuse > 0)
        {
            --allocationsToRefuse;
            refusal = 437;
        }
        if (refusal != 0)
        {
            StunWriter w (m.method, StunClass::error, m.transactionId);
            w.addErrorCode (refusal, refusal == 437 ? "Allocation Mismatch" : "Server Error");
            reply = w.finish (key, true);
            ::sendto (turnFd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*> (&agent.addr), agent.len);
            return;
        }
        const bool refusedChannel = m.method == stun::channelBind && m.has (stun::messageIntegrity) && channelBindsToRefuse > 0;
        if (refusedChannel)
            --channelBindsToRefuse;
        if ((m.method == stun::createPermission && permissionAnswers == PermissionAnswers::refused) || refusedChannel)
        {
            StunWriter w (m.method, StunClass::error, m.transactionId);
            w.addErrorCode (403, "Forbidden");
            reply = w.finish (key, true);
        }
        else if (! m.has (stun::messageIntegrity))
        {
            StunWriter w (m.method, StunClass::error, m.transactionId);
            w.addErrorCode (401, "Unauthorized");
            w.addText (stun::realm, turnRealmName);
            w.addText (stun::nonce, "n0nce");
            reply = w.finish ({}, true);
        }
        else
        {
            StunWriter w (m.method, StunClass::success, m.transactionId);
            if (m.method == stun::allocate)
            {
                w.addXorAddress (stun::xorRelayedAddress, relayedAddress);
                w.addXorAddress (stun::xorMappedAddress, agent);
            }
            if (m.method == stun::allocate || m.method == stun::refresh)
            {
                uint32_t asked = 0;
                w.add32 (stun::lifetime, m.number32 (stun::lifetime, asked) && asked == 0 ? 0 : grantedLifetimeSeconds);
            }
            if (m.method == stun::channelBind)
            {
                uint32_t value = 0;
                if (m.number32 (stun::channelNumber, value))
                    channel = (uint16_t) (value >> 16);
            }
            reply = w.finish (key, true);
        }
        ::sendto (turnFd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*> (&agent.addr), agent.len);
    }

    /** A datagram for the peer: from the agent's host candidate (viaRelay false, from is that
        candidate) or through the relay (from is the agent's TURN client address). */
    void checkAtPeer (const uint8_t* data, size_t size, const addr_record_t& from, bool viaRelay, uint16_t channelNumber)
    {
        StunMessage m;
        if (! parseStun (data, size, m) || m.method != stun::binding || m.messageClass != StunClass::request)
            return;
        checks.push_back ({ turn::nowMs(), viaRelay, m.has (stun::useCandidate) });
        bool answered = answers == PeerAnswers::everyCheck || (answers != PeerAnswers::none && viaRelay);
        if (answered && checksToIgnore > 0)
        {
            --checksToIgnore;
            answered = false;
        }
        if (! answered)
            return;
        lastAnswerMs = turn::nowMs();
        StunWriter w (stun::binding, StunClass::success, m.transactionId);
        w.addXorAddress (stun::xorMappedAddress, viaRelay ? relayedAddress : from);
        const auto response = w.finish (peerPassword, true);
        if (! viaRelay || answers == PeerAnswers::relayedChecksToTheHostCandidate)
        {
            const addr_record_t& to = viaRelay ? agentHost : from;
            ::sendto (peerFd, response.data(), response.size(), 0, reinterpret_cast<const sockaddr*> (&to.addr), to.len);
            return;
        }
        std::vector<uint8_t> wrapped;
        if (channelNumber != 0 && channelNumber == channel)
        {
            wrapped = { (uint8_t) (channelNumber >> 8), (uint8_t) channelNumber, (uint8_t) (response.size() >> 8), (uint8_t) response.size() };
            wrapped.insert (wrapped.end(), response.begin(), response.end());
        }
        else
        {
            std::array<uint8_t, 12> id {};
            newTransactionId (id);
            StunWriter indication (stun::dataMethod, StunClass::indication, id);
            indication.addXorAddress (stun::xorPeerAddress, peerAddress);
            indication.add (stun::data, response.data(), response.size());
            wrapped = indication.finish ({}, false);
        }
        ::sendto (turnFd, wrapped.data(), wrapped.size(), 0, reinterpret_cast<const sockaddr*> (&from.addr), from.len);
    }

    std::array<uint8_t, 12> lastRefreshId {};
    int refreshReply = -1;
    int turnFd = -1;
    int peerFd = -1;
    addr_record_t turnAddress;
    addr_record_t peerAddress;
    addr_record_t relayedAddress;
    uint16_t channel = 0;
};

/** An agent whose state changes are recorded with the test clock's time. */
class TimedAgent
{
public:
    explicit TimedAgent (const IceConfig& config)
    {
        IceAgent::Callbacks callbacks;
        callbacks.onState = [this] (IceState s)
        {
            const std::lock_guard<std::mutex> guard (lock);
            states.emplace_back (s, turn::nowMs());
        };
        callbacks.onGatheringDone = [this]
        {
            const std::lock_guard<std::mutex> guard (lock);
            gathered = true;
        };
        callbacks.onCandidate = [this] (const Candidate& c)
        {
            const std::lock_guard<std::mutex> guard (lock);
            handedOut.push_back (c);
        };
        callbacks.onData = [this] (const uint8_t* data, size_t size)
        {
            const std::lock_guard<std::mutex> guard (lock);
            received.emplace_back (data, data + size);
        };
        agent = std::make_unique<IceAgent> (config, true, std::move (callbacks));
    }

    /** The candidates the callback handed out, in order. */
    std::vector<Candidate> candidates() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return handedOut;
    }

    std::vector<std::vector<uint8_t>> datagrams() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return received;
    }

    std::vector<std::pair<IceState, int64_t>> recorded() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return states;
    }

    bool reached (IceState s) const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::any_of (states.begin(), states.end(), [s] (const auto& r)
                            { return r.first == s; });
    }

    int64_t timeOf (IceState s) const
    {
        const std::lock_guard<std::mutex> guard (lock);
        for (const auto& r : states)
            if (r.first == s)
                return r.second;
        return -1;
    }

    bool gatheringDone() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return gathered;
    }

    void connectTo (const ScriptedNetwork& network)
    {
        agent->setRemoteCredentials (peerUfrag, peerPassword);
        agent->addRemoteCandidate (network.peerCandidate());
    }

    std::unique_ptr<IceAgent> agent;

private:
    mutable std::mutex lock;
    std::vector<std::pair<IceState, int64_t>> states;
    std::vector<Candidate> handedOut;
    std::vector<std::vector<uint8_t>> received;
    bool gathered = false;
};

/** Moves the test clock from one planned wake of the poll thread to the next, serving the
    scripted network at each time. */
class Stepper
{
public:
    Stepper (icetest::ManualClock& clockIn, ScriptedNetwork& networkIn) : clock (clockIn), network (networkIn) {}

    /** Runs until done() holds or the next planned wake is past limitMs (the clock then
        stays where it is); false in the second case or when the poll thread stops answering. */
    bool runUntil (const std::function<bool()>& done, int64_t limitMs)
    {
        for (int step = 0; step < 100000; ++step)
        {
            if (! settle())
                return false;
            if (done())
                return true;
            const int64_t wakeAtMs = IcePoller::shared().lastSleep().untilMs;
            if (wakeAtMs > limitMs)
                return false;
            clock.set (std::max (wakeAtMs, turn::nowMs()));
        }
        return false;
    }

    /** Runs to limitMs, stepping through every planned wake on the way. */
    void runFor (int64_t durationMs)
    {
        const int64_t limitMs = turn::nowMs() + durationMs;
        runUntil ([]
                  { return false; },
                  limitMs);
        // Nothing is due before the next planned wake, which is past the limit.
        clock.set (std::max (limitMs, turn::nowMs()));
        settle();
    }

private:
    /** Serves the network until the poll thread has handled everything at the current time:
        after two sleeps of the poll thread (woken meanwhile, at the unchanged clock, so that
        nothing new falls due) every datagram sent before has been read. */
    bool settle()
    {
        for (int round = 0; round < 1000; ++round)
        {
            auto& poller = IcePoller::shared();
            const uint64_t start = poller.lastSleep().count;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            while (poller.lastSleep().count < start + 2)
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                poller.wake();
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }
            if (network.serve() == 0)
                return true;
        }
        return false;
    }

    icetest::ManualClock& clock;
    ScriptedNetwork& network;
};

std::vector<int64_t> gaps (const std::vector<int64_t>& times)
{
    std::vector<int64_t> out;
    for (size_t i = 1; i < times.size(); ++i)
        out.push_back (times[i] - times[i - 1]);
    return out;
}
} // namespace

TEST (IceAgentTimers, refreshesAndConsentBoundsComeOnTheirOwnTimesBehindASilentPeer)
{
    // Pins the agent's wake time: the allocation, permission and channel refreshes and the
    // consent bounds each wake the agent at their own time, with nothing else to wake it
    // (they ran at the next unrelated wake, so a short permission lapsed and disconnected
    // came up to one consent interval late). The refresh comes 60 s before the end of a
    // lifetime of 120 s or more, at half of a shorter one; the permission's and the
    // channel's follow the allocation's when it is shorter than their own (240 s, 540 s).
    struct Case
    {
        uint32_t lifetimeSeconds;
        int64_t allocationMs;
        int64_t permissionMs;
        int64_t channelMs;
    };
    const Case cases[] = {
        { 30, 15000, 15000, 15000 },
        { 61, 30500, 30500, 30500 },
        { 90, 45000, 45000, 45000 },
        { 119, 59500, 59500, 59500 },
        { 120, 60000, 60000, 60000 },
        { 600, 540000, 240000, 540000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("lifetime " + std::to_string (c.lifetimeSeconds) + " s");
        icetest::ManualClock clock;
        ScriptedNetwork network;
        network.grantedLifetimeSeconds = c.lifetimeSeconds;
        Stepper stepper (clock, network);
        TimedAgent side (network.relayConfig());
        side.agent->gather();
        ASSERT_TRUE (stepper.runUntil ([&]
                                       { return side.gatheringDone(); },
                                       turn::nowMs() + 10000));
        // The permission comes some seconds after the allocation, and the channel (bound once
        // a retransmitted check is answered) some time after the permission, so that no two
        // refreshes fall due together.
        stepper.runFor (7000);
        network.checksToIgnore = 1;
        side.connectTo (network);
        ASSERT_TRUE (stepper.runUntil ([&]
                                       { return side.reached (IceState::completed) && ! network.requestTimes (stun::channelBind).empty(); },
                                       turn::nowMs() + 10000));
        // Answered consent keeps the pair for a minute; then the peer falls silent.
        stepper.runFor (60000);
        EXPECT_FALSE (side.reached (IceState::disconnected));
        network.answers = PeerAnswers::none;
        const int64_t lastAnswerMs = network.lastAnswerMs;
        const int64_t runMs = 3 * c.allocationMs + 60000;
        stepper.runFor (runMs);

        EXPECT_EQ (side.timeOf (IceState::disconnected) - lastAnswerMs, 10000);
        EXPECT_EQ (side.timeOf (IceState::failed) - lastAnswerMs, 30000);

        const auto allocations = network.requestTimes (stun::allocate);
        const auto refreshes = network.requestTimes (stun::refresh);
        ASSERT_EQ (allocations.size(), 2u); // unsigned, then signed
        ASSERT_GE (refreshes.size(), 3u);
        EXPECT_EQ (refreshes.front() - allocations.back(), c.allocationMs);
        for (const int64_t gap : gaps (refreshes))
            EXPECT_EQ (gap, c.allocationMs);
        const auto permissions = network.requestTimes (stun::createPermission);
        const auto channels = network.requestTimes (stun::channelBind);
        ASSERT_GE (permissions.size(), 3u);
        ASSERT_GE (channels.size(), 3u);
        for (const int64_t gap : gaps (permissions))
            EXPECT_EQ (gap, c.permissionMs);
        for (const int64_t gap : gaps (channels))
            EXPECT_EQ (gap, c.channelMs);
    }
}

TEST (IceAgentTimers, consentIntervalsAreDrawnFromPointEightToOnePointTwoOfTheBase)
{
    // Pins the randomised consent interval, timed by the test clock from what the agent did:
    // after completion every check is a consent check, each interval lies in 0.8 to 1.2 of
    // the base, and 300 of them reach both ends (a fixed interval, or a factor narrowed to
    // 0.9-1.1, stays away from them).
    icetest::ManualClock clock;
    ScriptedNetwork network;
    Stepper stepper (clock, network);
    IceConfig config;
    config.loopbackOnly = true;
    config.consentIntervalMs = 100;
    TimedAgent side (config);
    side.agent->gather();
    ASSERT_TRUE (stepper.runUntil ([&]
                                   { return side.gatheringDone(); },
                                   turn::nowMs() + 10000));
    network.agentHost = side.agent->localCandidates().front().address;
    side.connectTo (network);
    ASSERT_TRUE (stepper.runUntil ([&]
                                   { return side.reached (IceState::completed); },
                                   turn::nowMs() + 10000));
    network.checks.clear();
    ASSERT_TRUE (stepper.runUntil ([&]
                                   { return network.checks.size() > 300; },
                                   turn::nowMs() + 60000));
    int64_t shortest = INT64_MAX, longest = 0;
    for (size_t i = 1; i < network.checks.size(); ++i)
    {
        EXPECT_FALSE (network.checks[i].nominating);
        const int64_t intervalMs = network.checks[i].atMs - network.checks[i - 1].atMs;
        shortest = std::min (shortest, intervalMs);
        longest = std::max (longest, intervalMs);
    }
    EXPECT_GE (shortest, 80);
    EXPECT_LE (shortest, 84);
    EXPECT_LE (longest, 120);
    EXPECT_GE (longest, 116);
    EXPECT_EQ (side.agent->state(), IceState::completed);
}

TEST (IceAgentTimers, aResponseArrivingOnAnotherLocalCandidateFailsThePair)
{
    // Pins the symmetric check with two local candidates: the answer to a check sent from
    // the relayed candidate counts only when it comes back through the relay; the same
    // answer arriving at the host candidate (from the address the check went to) fails the
    // pair. The peer ignores direct checks, so the host pair never succeeds.
    struct Case
    {
        const char* name;
        PeerAnswers answers;
        bool connects;
    };
    const Case cases[] = {
        { "answered back through the relay", PeerAnswers::relayedChecksOnly, true },
        { "answered to the host candidate", PeerAnswers::relayedChecksToTheHostCandidate, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        icetest::LogRecorder log;
        icetest::ManualClock clock;
        ScriptedNetwork network;
        Stepper stepper (clock, network);
        IceConfig config = network.relayConfig();
        config.policy = IcePolicy::all;
        TimedAgent side (config);
        side.agent->gather();
        ASSERT_TRUE (stepper.runUntil ([&]
                                       { return side.gatheringDone(); },
                                       turn::nowMs() + 10000));
        const auto locals = side.agent->localCandidates();
        ASSERT_EQ (locals.size(), 2u);
        ASSERT_EQ (locals[0].type, CandidateType::host);
        ASSERT_EQ (locals[1].type, CandidateType::relayed);
        network.agentHost = locals[0].address;
        network.answers = c.answers;
        side.connectTo (network);
        stepper.runUntil ([&]
                          { return side.reached (IceState::completed) || side.reached (IceState::failed); },
                          turn::nowMs() + 60000);
        EXPECT_EQ (side.reached (IceState::connected), c.connects);
        EXPECT_EQ (side.reached (IceState::failed), ! c.connects);
        EXPECT_EQ (log.contains ("Check response from another address than the check went to"), ! c.connects);
        const bool relayedCheckSent = std::any_of (network.checks.begin(), network.checks.end(), [] (const auto& k)
                                                   { return k.viaRelay; });
        EXPECT_TRUE (relayedCheckSent);
    }
}

TEST (IceAgentTimers, aPermissionRefreshThatFailsIsTriedAgainAfterAPauseAndOutlivesConsent)
{
    // Pins what follows a failed refresh: a permission refused is asked for again 5 s later
    // (not at once, in a loop with the server), and a request still unanswered when consent
    // expires goes on being retransmitted (the expiry dropped every transaction, leaving the
    // permission waiting for an answer that could no longer come).
    icetest::ManualClock clock;
    ScriptedNetwork network;
    network.grantedLifetimeSeconds = 30;
    Stepper stepper (clock, network);
    IceConfig config = network.relayConfig();
    config.disconnectedAfterMs = 6000;
    config.failedAfterMs = 12000;
    TimedAgent side (config);
    side.agent->gather();
    ASSERT_TRUE (stepper.runUntil ([&]
                                   { return side.gatheringDone(); },
                                   turn::nowMs() + 10000));
    side.connectTo (network);
    ASSERT_TRUE (stepper.runUntil ([&]
                                   { return side.reached (IceState::completed); },
                                   turn::nowMs() + 10000));
    const auto permissionsAfter = [&] (int64_t fromMs)
    {
        std::vector<int64_t> times;
        for (const int64_t t : network.requestTimes (stun::createPermission))
            if (t > fromMs)
                times.push_back (t);
        return times;
    };

    network.permissionAnswers = PermissionAnswers::refused;
    const int64_t refusedFromMs = turn::nowMs();
    ASSERT_TRUE (stepper.runUntil ([&]
                                   { return permissionsAfter (refusedFromMs).size() >= 3; },
                                   turn::nowMs() + 60000));
    for (const int64_t gap : gaps (permissionsAfter (refusedFromMs)))
        EXPECT_EQ (gap, 5000);

    network.permissionAnswers = PermissionAnswers::none;
    const int64_t unansweredFromMs = turn::nowMs();
    ASSERT_TRUE (stepper.runUntil ([&]
                                   { return ! permissionsAfter (unansweredFromMs).empty(); },
                                   turn::nowMs() + 60000));
    network.answers = PeerAnswers::none;
    ASSERT_TRUE (stepper.runUntil ([&]
                                   { return side.reached (IceState::failed); },
                                   turn::nowMs() + 60000));
    const int64_t failedMs = side.timeOf (IceState::failed);
    ASSERT_LT (failedMs - permissionsAfter (unansweredFromMs).front(), 13000) << "consent expired after the request ended";
    stepper.runFor (10000);
    EXPECT_FALSE (permissionsAfter (failedMs).empty());
}

TEST (IceAgentTimers, aFirstPermissionOrChannelThatFailsIsAskedForAgainAfterThePauseOfARefresh)
{
    // Pins the retry of a first request: a permission refused or left unanswered before it was
    // ever installed, or a channel refused before it was ever bound, is asked for again 5 s
    // after it failed, on a wake of its own (a permission waited for a new remote candidate, so
    // the relayed pair never formed; a channel was never asked for again).
    struct Case
    {
        const char* name;
        PermissionAnswers firstPermission;
        int channelBindsToRefuse;
        uint16_t method;
        /** Requests of that method seen when the first one has failed: one answered, or all
            sends of one. */
        size_t failedAfter;
    };
    const Case cases[] = {
        { "a permission refused", PermissionAnswers::refused, 0, stun::createPermission, 1 },
        { "a permission unanswered", PermissionAnswers::none, 0, stun::createPermission, 7 },
        { "a channel refused", PermissionAnswers::granted, 1, stun::channelBind, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        icetest::ManualClock clock;
        ScriptedNetwork network;
        Stepper stepper (clock, network);
        TimedAgent side (network.relayConfig());
        side.agent->gather();
        ASSERT_TRUE (stepper.runUntil ([&]
                                       { return side.gatheringDone(); },
                                       turn::nowMs() + 10000));
        network.permissionAnswers = c.firstPermission;
        network.channelBindsToRefuse = c.channelBindsToRefuse;
        side.connectTo (network);
        ASSERT_TRUE (stepper.runUntil ([&]
                                       { return network.requestTimes (c.method).size() >= c.failedAfter; },
                                       turn::nowMs() + 60000));
        network.permissionAnswers = PermissionAnswers::granted;
        // The failure is known when the refusal comes, or one retransmission timeout after the
        // last send (at most 3.2 s).
        const int64_t lastSendMs = network.requestTimes (c.method).back();
        ASSERT_TRUE (stepper.runUntil ([&]
                                       { return side.reached (IceState::completed) && network.requestTimes (c.method).size() > c.failedAfter; },
                                       turn::nowMs() + 60000));
        const auto requests = network.requestTimes (c.method);
        ASSERT_EQ (requests.size(), c.failedAfter + 1);
        if (c.firstPermission == PermissionAnswers::none)
        {
            EXPECT_GT (requests.back() - lastSendMs, 5000);
            EXPECT_LE (requests.back() - lastSendMs, 5000 + 3200);
        }
        else
        {
            EXPECT_EQ (requests.back() - lastSendMs, 5000);
        }
        EXPECT_FALSE (side.reached (IceState::failed));
    }
}

TEST (IceAgentTimers, aRefreshRefusedOrUnansweredIsTriedAgainWhileTheAllocationLasts)
{
    // Pins what a failed Refresh of the allocation does: only 437 ends the relay; any other
    // error, or no answer, is tried again 5 s later (after the request's last retransmission
    // timed out), with the relay, its pair and consent through it kept, until the lifetime
    // granted last runs out (a single 500 dropped the relay at once). When the relay does
    // end, the relay-only call fails then and there, not when consent runs out (it read
    // connected for seconds after its only pair was gone). A refresh without an answer is
    // logged so, not as an error code. A lifetime of 120 s: the refresh goes out 60 s after
    // the grant.
    struct Case
    {
        const char* name;
        std::vector<int> replies;
        bool relayKept;
    };
    const Case cases[] = {
        { "a 500, then granted", { 500 }, true },
        { "unanswered, then granted", { 0 }, true },
        { "437", { 437 }, false },
        { "never answered", { 0, 0, 0, 0, 0, 0 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        icetest::LogRecorder log;
        icetest::ManualClock clock;
        ScriptedNetwork network;
        network.grantedLifetimeSeconds = 120;
        Stepper stepper (clock, network);
        TimedAgent side (network.relayConfig());
        side.agent->gather();
        ASSERT_TRUE (stepper.runUntil ([&]
                                       { return side.gatheringDone(); },
                                       turn::nowMs() + 10000));
        const int64_t grantedMs = network.requestTimes (stun::allocate).back();
        side.connectTo (network);
        ASSERT_TRUE (stepper.runUntil ([&]
                                       { return side.reached (IceState::completed); },
                                       turn::nowMs() + 10000));
        network.refreshReplies = c.replies;
        stepper.runFor (grantedMs + 150000 - turn::nowMs());

        const auto& starts = network.refreshStarts;
        ASSERT_GE (starts.size(), 2u - (c.relayKept ? 0 : 1));
        EXPECT_EQ (starts[0] - grantedMs, 60000);
        const auto refreshes = network.requestTimes (stun::refresh);
        const auto lastSendOf = [&] (int64_t start)
        {
            int64_t last = start;
            for (const int64_t t : refreshes)
                if (t >= start && t < start + 20000)
                    last = std::max (last, t);
            return last;
        };
        if (c.replies.front() == 0)
        {
            // The next try comes 5 s after the unanswered one timed out, at most one longest
            // retransmission timeout (3.2 s) after its last send.
            EXPECT_GT (starts[1] - lastSendOf (starts[0]), 5000);
            EXPECT_LE (starts[1] - lastSendOf (starts[0]), 5000 + 3200);
        }
        else if (c.relayKept)
        {
            EXPECT_EQ (starts[1] - starts[0], 5000);
        }

        int64_t lastTurnRequestMs = 0;
        for (const auto& r : network.requests)
            lastTurnRequestMs = std::max (lastTurnRequestMs, r.atMs);
        if (c.relayKept)
        {
            // Granted on the second try: the next refresh follows it by the usual 60 s, and
            // consent through the relay never lapsed.
            ASSERT_GE (starts.size(), 3u);
            EXPECT_EQ (starts[2] - starts[1], 60000);
            EXPECT_FALSE (side.reached (IceState::disconnected));
            EXPECT_EQ (side.agent->state(), IceState::completed);
            const bool relayedConsentLate = std::any_of (network.checks.begin(), network.checks.end(), [&] (const auto& k)
                                                         { return k.viaRelay && k.atMs > starts[1] + 10000; });
            EXPECT_TRUE (relayedConsentLate);
            Candidate local, remote;
            ASSERT_TRUE (side.agent->selectedPair (local, remote));
            EXPECT_EQ (local.type, CandidateType::relayed);
        }
        else if (c.replies.front() == 437)
        {
            EXPECT_EQ (starts.size(), 1u);
            EXPECT_EQ (lastTurnRequestMs, lastSendOf (starts[0])) << "nothing asked of the server after the 437";
            EXPECT_EQ (side.timeOf (IceState::failed), starts[0]);
        }
        else
        {
            // Tried until the lifetime granted at the allocation ran out, then given up.
            EXPECT_GE (starts.size(), 3u);
            EXPECT_LT (starts.back(), grantedMs + 120000);
            EXPECT_LT (lastTurnRequestMs, grantedMs + 120000);
            EXPECT_TRUE (log.contains ("TURN allocation expired"));
            EXPECT_EQ (side.timeOf (IceState::failed), grantedMs + 120000);
        }
        if (! c.relayKept)
        {
            EXPECT_FALSE (side.reached (IceState::disconnected)) << "connected until the relay was gone";
        }
        if (c.replies.front() == 0)
        {
            EXPECT_TRUE (log.contains ("TURN refresh failed, no answer, trying again in 5 s"));
        }
        EXPECT_FALSE (log.contains ("error 0"));
    }
}

TEST (IceAgentTimers, anAllocateAnsweredMismatchIsTriedFromOtherPorts)
{
    // Pins the answer to 437 (an allocation the server still holds for our address, such as a
    // dead process's on the same port): the Allocate is made again from another local port,
    // three times at most, and the host candidate goes out with the port that was allocated,
    // also through the candidate callback (which handed out the first, closed port).
    struct Case
    {
        int refusals;
        bool relayed;
    };
    const Case cases[] = { { 1, true }, { 3, true }, { 4, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.refusals) + " refused");
        icetest::ManualClock clock;
        ScriptedNetwork network;
        network.allocationsToRefuse = c.refusals;
        Stepper stepper (clock, network);
        IceConfig config = network.relayConfig();
        config.policy = IcePolicy::all;
        TimedAgent side (config);
        side.agent->gather();
        ASSERT_TRUE (stepper.runUntil ([&]
                                       { return side.gatheringDone(); },
                                       turn::nowMs() + 10000));
        const auto allocates = network.signedRequests (stun::allocate);
        ASSERT_EQ (allocates.size(), (size_t) std::min (c.refusals + 1, 4));
        std::vector<uint16_t> ports;
        for (const auto& r : allocates)
            ports.push_back (r.port);
        std::sort (ports.begin(), ports.end());
        EXPECT_EQ (std::unique (ports.begin(), ports.end()), ports.end()) << "each try from a port of its own";

        const auto locals = side.agent->localCandidates();
        ASSERT_FALSE (locals.empty());
        EXPECT_EQ (locals[0].type, CandidateType::host);
        EXPECT_EQ (turn::addrPort (locals[0].address), allocates.back().port);
        const auto handedOut = side.candidates();
        ASSERT_EQ (handedOut.size(), locals.size());
        for (size_t i = 0; i < locals.size(); ++i)
        {
            EXPECT_EQ (handedOut[i].type, locals[i].type);
            EXPECT_TRUE (turn::addrEqual (handedOut[i].address, locals[i].address)) << turn::addrText (handedOut[i].address);
        }
        const bool relayed = std::any_of (locals.begin(), locals.end(), [] (const Candidate& l)
                                          { return l.type == CandidateType::relayed; });
        EXPECT_EQ (relayed, c.relayed);
    }
}

TEST (IceAgentTimers, dataOnEveryValidPairIsTakenAndDataFromElsewhereIsNot)
{
    // Pins what the agent takes from the network once connected: datagrams on any valid pair,
    // the selected one (host) and the relayed one whose check also succeeded, as a peer that
    // selected the other pair sends them (they were dropped, and such a call never got
    // through its handshake); from an address on no valid pair, directly or through the
    // relay, nothing.
    icetest::ManualClock clock;
    ScriptedNetwork network;
    Stepper stepper (clock, network);
    IceConfig config = network.relayConfig();
    config.policy = IcePolicy::all;
    TimedAgent side (config);
    side.agent->gather();
    ASSERT_TRUE (stepper.runUntil ([&]
                                   { return side.gatheringDone(); },
                                   turn::nowMs() + 10000));
    network.agentHost = side.agent->localCandidates().front().address;
    side.connectTo (network);
    ASSERT_TRUE (stepper.runUntil ([&]
                                   { return side.reached (IceState::completed)
                                            && std::any_of (network.checks.begin(), network.checks.end(), [] (const auto& k)
                                                            { return k.viaRelay; }); },
                                   turn::nowMs() + 10000));
    Candidate local, remote;
    ASSERT_TRUE (side.agent->selectedPair (local, remote));
    ASSERT_EQ (local.type, CandidateType::host);

    addr_record_t stranger;
    const int strangerFd = boundUdpSocket (stranger);
    const auto datagram = [] (uint8_t tag)
    { return std::vector<uint8_t> { 0x17, 0xFE, 0xFD, tag }; };
    struct Case
    {
        const char* name;
        std::function<void (const std::vector<uint8_t>&)> send;
        bool taken;
    };
    const Case cases[] = {
        { "from an address on no pair", [&] (const auto& d)
          { ::sendto (strangerFd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*> (&network.agentHost.addr), network.agentHost.len); },
          false },
        { "relayed from a peer on no pair", [&] (const auto& d)
          { network.relayToAgent (d, stranger); },
          false },
        { "on the selected pair", [&] (const auto& d)
          { network.sendFromPeer (d); },
          true },
        { "on the relayed pair, valid but not selected", [&] (const auto& d)
          { network.relayToAgent (d, network.peer()); },
          true },
    };
    std::vector<std::vector<uint8_t>> expected;
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        cases[i].send (datagram ((uint8_t) i));
        if (cases[i].taken)
            expected.push_back (datagram ((uint8_t) i));
    }
    // Datagrams reach the agent's one socket in the order they were sent: once the last one
    // taken is in, every one before it has been read.
    stepper.runUntil ([&]
                      { return side.datagrams().size() >= expected.size(); },
                      turn::nowMs() + 1000);
    stepper.runFor (100);
    const auto got = side.datagrams();
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (std::count (got.begin(), got.end(), datagram ((uint8_t) i)), cases[i].taken ? 1 : 0) << cases[i].name;
    ::close (strangerFd);
}
