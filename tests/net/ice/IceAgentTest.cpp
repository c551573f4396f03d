// Two ICE agents in one process in loopback mode: states, the selected pair,
// datagrams both ways, consent loss, role conflicts, candidate lines, and teardown.

#include "net/orvixlink/rtc/ice/IceAgent.h"
#include "net/orvixlink/rtc/ice/Stun.h"
#include "tests/net/ice/IceAgentHarness.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tamzo::orvixlink;
using namespace tamzo::orvixlink::ice;
using icetest::AgentSide;

namespace
{
// These tests run real agents over loopback sockets and real time, so most results are awaited
// with an upper limit instead of read at once. Many connect two harness sides, which swap
// credentials and candidates after gathering, and then look at the recorded states, the selected
// pair or the datagrams pumped across. Others play the remote end by hand: a plain UDP socket
// sends built STUN checks to the agent's host candidate, or a small TURN server or listener takes
// its requests. Callbacks arrive on a thread other than the test's, so what they record is read
// under a lock or through atomics.
IceConfig loopbackConfig()
{
    IceConfig config;
    config.loopbackOnly = true;
    return config;
}

/** A TURN server on 127.0.0.1 UDP that answers an unsigned Allocate with 401 and a signed one
    with a relayed address, its success signed or not as the test chooses. */
class AllocateOnlyServer
{
public:
    explicit AllocateOnlyServer (bool signSuccess) : sign (signSuccess)
    {
        fd = ::socket (AF_INET, SOCK_DGRAM, 0);
        sockaddr_in self {};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (fd, reinterpret_cast<sockaddr*> (&self), sizeof (self));
        // The port was left at zero in the bind, so the system picked a free one; it is read back
        // here because the test has to put it into the agent's server entry.
        socklen_t length = sizeof (self);
        ::getsockname (fd, reinterpret_cast<sockaddr*> (&self), &length);
        port = ntohs (self.sin_port);
        // Started last, when the socket is bound and the port is known, since run() uses both from
        // its first turn.
        thread = std::thread ([this]
                              { run(); });
    }
    ~AllocateOnlyServer()
    {
        // The order matters: the flag ends the loop, the join waits for it, and the descriptor is
        // closed only when the thread can no longer poll or send on it. The join takes at most
        // about one poll timeout, 50 ms.
        stopping = true;
        thread.join();
        ::close (fd);
    }

    // Public because the test must configure the agent with the same pair: both ends derive the
    // long-term key from it, and a different password here would make even the signed success
    // fail.
    static constexpr const char* user = "someone";
    static constexpr const char* password = "something";
    uint16_t port = 0;
    // Counts success answers sent, not allocations: a retransmitted request is answered and
    // counted again, which is how a test sees that the agent did not take the earlier answers.
    std::atomic<int> successes { 0 };

private:
    void run()
    {
        // The realm must be the one sent with the 401 below, because the agent mixes the realm it
        // was given into its own key. With two different realms the signed answers would not
        // verify.
        const std::string key = longTermKey (user, "zantu.test", password);
        while (! stopping.load())
        {
            pollfd p { fd, POLLIN, 0 };
            // The short timeout lets the loop look at the stop flag even when no datagram comes; a
            // timeout and a poll error both just start the next turn.
            if (::poll (&p, 1, 50) <= 0)
                continue;
            uint8_t data[1500];
            turn::addr_record_t from;
            from.len = sizeof (from.addr);
            const auto got = ::recvfrom (fd, data, sizeof (data), 0, reinterpret_cast<sockaddr*> (&from.addr), &from.len);
            StunMessage m;
            // Whatever is not an Allocate request gets no answer at all, so permissions or
            // refreshes asked of this server would time out. It serves for gathering, not for
            // connecting through a relay.
            if (got <= 0 || ! parseStun (data, (size_t) got, m) || m.method != stun::allocate || m.messageClass != StunClass::request)
                continue;
            std::vector<uint8_t> reply;
            // The first Allocate comes without credentials, as the agent does not know realm and
            // nonce yet; the 401 hands them over and the agent asks again, signed. Only the
            // presence of the signature is looked at here, not its value.
            if (! m.has (stun::messageIntegrity))
            {
                StunWriter w (stun::allocate, StunClass::error, m.transactionId);
                w.addErrorCode (401, "Unauthorized");
                w.addText (stun::realm, "zantu.test");
                w.addText (stun::nonce, "n0nce");
                reply = w.finish ({}, true);
            }
            else
            {
                StunWriter w (stun::allocate, StunClass::success, m.transactionId);
                turn::addr_record_t relayed;
                // Nothing is bound to this relayed address. The tests only look at whether a
                // relayed candidate appears, so it needs to be a well-formed address and no more.
                turn::addrFromNumeric ("127.0.0.1", (uint16_t) (port + 1), false, relayed);
                w.addXorAddress (stun::xorRelayedAddress, relayed);
                w.addXorAddress (stun::xorMappedAddress, from);
                w.add32 (stun::lifetime, 600);
                reply = w.finish (sign ? key : std::string(), true);
                ++successes;
            }
            ::sendto (fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*> (&from.addr), from.len);
        }
    }

    const bool sign;
    int fd = -1;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

// Counts raw directory entries, "." and ".." included, and for the descriptor directory also the
// one opendir itself holds. These extras are the same in each call, so two counts can be compared,
// but one count alone is not the number of descriptors or threads. A directory that cannot be
// opened gives 0.
size_t countEntries (const char* directory)
{
    size_t n = 0;
    if (DIR* d = ::opendir (directory))
    {
        while (::readdir (d) != nullptr)
            ++n;
        ::closedir (d);
    }
    return n;
}
} // namespace

TEST (IceAgentLoopback, bothSidesGoThroughCheckingConnectedCompletedOnAHostPair)
{
    AgentSide a (loopbackConfig(), true);
    AgentSide b (loopbackConfig(), false);
    EXPECT_EQ (a.agent->state(), IceState::newState);
    ASSERT_TRUE (icetest::connectSides (a, b, 5000));
    // The recorder holds changes only, so the initial state is not in the list. Comparing the
    // whole list also catches a state that is skipped, repeated or out of order, which a look at
    // the final state would miss.
    const std::vector<IceState> expected { IceState::checking, IceState::connected, IceState::completed };
    EXPECT_EQ (a.states(), expected);
    EXPECT_EQ (b.states(), expected);
    for (AgentSide* side : { &a, &b })
    {
        Candidate local, remote;
        ASSERT_TRUE (side->agent->selectedPair (local, remote));
        EXPECT_EQ (local.type, CandidateType::host);
        EXPECT_EQ (remote.type, CandidateType::host);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the port may be anything, the address may not.
        EXPECT_EQ (turn::addrText (local.address).rfind ("127.0.0.1:", 0), 0u);
    }
    EXPECT_TRUE (a.agent->isControlling());
    EXPECT_FALSE (b.agent->isControlling());
}

TEST (IceAgentLoopback, aCheckBeforeTheCandidateLinesLeavesTheSignalledTypeInThePair)
{
    // The controlled side learns the other's candidate only after its checks arrived, so
    // it first knows that address as peer-reflexive.
    AgentSide a (loopbackConfig(), true);
    AgentSide b (loopbackConfig(), false);
    a.agent->gather();
    b.agent->gather();
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return a.gathered() && b.gathered(); },
                                     5000));
    a.agent->setRemoteCredentials (b.agent->localUfrag(), b.agent->localPassword());
    b.agent->setRemoteCredentials (a.agent->localUfrag(), a.agent->localPassword());
    // Only one direction is signalled. The controlling side can start its checks, while the
    // controlled side has credentials but no candidate and must learn the address from the checks
    // themselves.
    for (const auto& c : b.agent->localCandidates())
        a.agent->addRemoteCandidate (c);
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return b.agent->state() == IceState::completed; },
                                     5000));
    Candidate local, remote;
    ASSERT_TRUE (b.agent->selectedPair (local, remote));
    EXPECT_EQ (remote.type, CandidateType::peerReflexive);
    // The late candidate has the address already in the selected pair. It must correct the type
    // and priority there and leave the pair selected. The pair is read straight afterwards without
    // a wait, so the update has to be done when addRemoteCandidate returns.
    for (const auto& c : a.agent->localCandidates())
        b.agent->addRemoteCandidate (c);
    ASSERT_TRUE (b.agent->selectedPair (local, remote));
    EXPECT_EQ (remote.type, CandidateType::host);
    EXPECT_EQ (remote.priority, a.agent->localCandidates().front().priority);
}

TEST (IceAgentLoopback, repeatedChecksBeforeTheCredentialsQueueOneCheckPerPair)
{
    // A peer that knows the agent's password sends the same check again and again while the
    // agent has no remote credentials yet: each is answered, one triggered check is queued.
    AgentSide b (loopbackConfig(), false);
    b.agent->gather();
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return b.gathered(); },
                                     5000));
    const auto host = b.agent->localCandidates().front();
    const int fd = ::socket (AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE (fd, 0);
    sockaddr_in self {};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&self), sizeof (self)), 0);

    // The checks leave from one socket, so they share a source address and belong to a single
    // pair. With a socket for each check they would form 40 pairs and the queue count expected
    // below would no longer hold.
    constexpr int checks = 40;
    int answered = 0;
    for (int k = 0; k < checks; ++k)
    {
        // A fresh transaction id makes each check a new request and not a retransmission, so a
        // queue of one shows that the agent merges by pair and not by transaction.
        std::array<uint8_t, 12> id {};
        ASSERT_TRUE (newTransactionId (id));
        StunWriter w (stun::binding, StunClass::request, id);
        // The name is the receiver's fragment, a colon, then the sender's. The second part can be
        // anything here, since the agent has not been told its peer's fragment.
        w.addText (stun::username, b.agent->localUfrag() + ":peer");
        w.add32 (stun::priority, 0x6E0001FF);
        // The agent under test is controlled, so a sender claiming the controlling role causes no
        // role conflict, and the tie-breaker value does not come into play.
        w.add64 (stun::iceControlling, 1);
        const auto bytes = w.finish (b.agent->localPassword(), true);
        ::sendto (fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*> (&host.address.addr), host.address.len);
        pollfd p { fd, POLLIN, 0 };
        uint8_t reply[1500];
        // Each answer is awaited before the next check goes out, so nothing piles up in the socket
        // buffers. A missing answer costs 2 s and leaves the count below 40.
        if (::poll (&p, 1, 2000) > 0 && ::recv (fd, reply, sizeof (reply), 0) > 0)
            ++answered;
    }
    ::close (fd);
    EXPECT_EQ (answered, checks);
    EXPECT_EQ (b.agent->triggeredChecksQueued(), 1u);
}

TEST (IceAgentLoopback, aCheckWithoutValidCredentialsGetsAnErrorAndCreatesNoPair)
{
    // Pins the credential check on incoming connectivity checks: a request without
    // MESSAGE-INTEGRITY, with a wrong one or with another agent's name (ours in its middle
    // too) is answered with 400 or 401, unsigned, and queues no check; the signed request
    // afterwards is answered.
    AgentSide b (loopbackConfig(), false);
    b.agent->gather();
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return b.gathered(); },
                                     5000));
    const auto host = b.agent->localCandidates().front();
    const int fd = ::socket (AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE (fd, 0);
    sockaddr_in self {};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&self), sizeof (self)), 0);

    struct Case
    {
        const char* name;
        bool withUsername;
        std::string user;
        std::string key;
        // The STUN error code the answer must carry, or 0 when the check must succeed.
        int expected;
    };
    const std::string ours = b.agent->localUfrag() + ":peer";
    // The check that succeeds has to stay last: it queues a triggered check that remains queued,
    // as the agent has no remote credentials, and a refused case after it would find 1 where it
    // expects 0. For a local fragment "abcd" the names tried are "abcd:peer" (right),
    // "zzabcd:peer" and "abcdx:peer" (both refused).
    const Case cases[] = {
        { "no integrity", true, ours, {}, 400 },
        { "no username", false, {}, b.agent->localPassword(), 400 },
        { "wrong integrity", true, ours, "not the password at all", 401 },
        { "another agent's name", true, "zzzz:peer", b.agent->localPassword(), 401 },
        // Ours only as the name's first part: found anywhere else, or without its colon, it
        // is another agent's.
        { "ours in the middle of another name", true, "zz" + ours, b.agent->localPassword(), 401 },
        { "ours run on into a longer name", true, b.agent->localUfrag() + "x:peer", b.agent->localPassword(), 401 },
        { "signed by the right key", true, ours, b.agent->localPassword(), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::array<uint8_t, 12> id {};
        ASSERT_TRUE (newTransactionId (id));
        StunWriter w (stun::binding, StunClass::request, id);
        if (c.withUsername)
            w.addText (stun::username, c.user);
        w.add32 (stun::priority, 0x6E0001FF);
        w.add64 (stun::iceControlling, 1);
        const auto bytes = w.finish (c.key, true);
        ::sendto (fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*> (&host.address.addr), host.address.len);
        pollfd p { fd, POLLIN, 0 };
        uint8_t reply[1500];
        ASSERT_GT (::poll (&p, 1, 5000), 0);
        const auto got = ::recv (fd, reply, sizeof (reply), 0);
        StunMessage m;
        // A failed receive returns -1, which as an unsigned size would be huge. Clamped to 0, it
        // makes the parse fail and ends the test here, before the later casts of the same value.
        ASSERT_TRUE (parseStun (reply, (size_t) std::max<ssize_t> (got, 0), m));
        // Ties the answer to this case's request, so a late answer to an earlier case cannot pass
        // for it.
        EXPECT_EQ (m.transactionId, id);
        if (c.expected == 0)
        {
            EXPECT_EQ (m.messageClass, StunClass::success);
            // The answer to a check is signed with the same password as the check, that of the
            // agent being checked, and not with one belonging to the sender.
            EXPECT_TRUE (checkIntegrity (reply, (size_t) got, m, b.agent->localPassword()));
            EXPECT_EQ (b.agent->triggeredChecksQueued(), 1u);
        }
        else
        {
            EXPECT_EQ (m.messageClass, StunClass::error);
            EXPECT_EQ (m.errorCode(), c.expected);
            EXPECT_FALSE (m.has (stun::messageIntegrity));
            EXPECT_EQ (b.agent->triggeredChecksQueued(), 0u);
        }
    }
    ::close (fd);
}

TEST (IceAgentLoopback, aCheckWithAnUnknownRequiredAttributeGets420NamingIt)
{
    // Pins the answer to attributes a check requires us to understand: a signed request with
    // an unknown type below 0x8000 gets 420, signed, with UNKNOWN-ATTRIBUTES naming each once
    // and queues no check; unknown optional types (0x8000 and up) are ignored.
    AgentSide b (loopbackConfig(), false);
    b.agent->gather();
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return b.gathered(); },
                                     5000));
    const auto host = b.agent->localCandidates().front();
    const int fd = ::socket (AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE (fd, 0);
    sockaddr_in self {};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&self), sizeof (self)), 0);

    struct Case
    {
        const char* name;
        std::vector<uint16_t> extra;
        // The types are listed as 16-bit numbers in network order, in the order they first appear:
        // 0x0033, 0x7FFF, 0x0033 gives the four bytes 00 33 7F FF. A single type gives two bytes,
        // so the comparison is with the value without its padding.
        std::vector<uint8_t> listed; // UNKNOWN-ATTRIBUTES' value; empty for a success
    };
    // The cases that succeed come last, as their triggered check stays queued and the refused ones
    // expect an empty queue. The two successes both expect 1 because they share a socket and so a
    // pair.
    const Case cases[] = {
        { "one unknown required", { 0x0033 }, { 0x00, 0x33 } },
        { "two, one repeated", { 0x0033, 0x7FFF, 0x0033 }, { 0x00, 0x33, 0x7F, 0xFF } },
        { "the last required type", { 0x7FFF }, { 0x7F, 0xFF } },
        { "the first optional type", { 0x8000 }, {} },
        { "unknown optional only", { 0x8033, 0xC057 }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::array<uint8_t, 12> id {};
        ASSERT_TRUE (newTransactionId (id));
        StunWriter w (stun::binding, StunClass::request, id);
        w.addText (stun::username, b.agent->localUfrag() + ":peer");
        w.add32 (stun::priority, 0x6E0001FF);
        w.add64 (stun::iceControlling, 1);
        for (const uint16_t type : c.extra)
            w.add32 (type, 0x01020304);
        const auto bytes = w.finish (b.agent->localPassword(), true);
        ::sendto (fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*> (&host.address.addr), host.address.len);
        pollfd p { fd, POLLIN, 0 };
        uint8_t reply[1500];
        ASSERT_GT (::poll (&p, 1, 5000), 0);
        const auto got = ::recv (fd, reply, sizeof (reply), 0);
        StunMessage m;
        ASSERT_TRUE (parseStun (reply, (size_t) std::max<ssize_t> (got, 0), m));
        EXPECT_EQ (m.transactionId, id);
        // Checked before the split into success and error: these requests carry valid credentials,
        // so the 420 must be signed like a success, unlike the 400 and 401 answers to requests
        // that failed the credential check.
        EXPECT_TRUE (checkIntegrity (reply, (size_t) got, m, b.agent->localPassword()));
        if (c.listed.empty())
        {
            EXPECT_EQ (m.messageClass, StunClass::success);
            EXPECT_EQ (b.agent->triggeredChecksQueued(), 1u);
            continue;
        }
        EXPECT_EQ (m.messageClass, StunClass::error);
        EXPECT_EQ (m.errorCode(), 420);
        const StunAttribute* listed = m.find (stun::unknownAttributes);
        ASSERT_NE (listed, nullptr);
        EXPECT_EQ (listed->value, c.listed);
        EXPECT_EQ (b.agent->triggeredChecksQueued(), 0u);
    }
    ::close (fd);
}

TEST (IceAgentLoopback, tenThousandDatagramsArriveEachWay)
{
    AgentSide a (loopbackConfig(), true);
    AgentSide b (loopbackConfig(), false);
    ASSERT_TRUE (icetest::connectSides (a, b, 5000));
    constexpr int count = 10000;
    constexpr size_t size = 1200;
    // The window keeps the sender from overrunning the receiver's socket buffer, where UDP would
    // silently drop datagrams: 64 datagrams of 1200 bytes are at most 76,800 bytes under way. The
    // directions run one after the other, each with its own 60 s limit.
    EXPECT_TRUE (icetest::pump (a, b, count, size, 64, 60000));
    EXPECT_TRUE (icetest::pump (b, a, count, size, 64, 60000));
    // An exact count, so a datagram delivered twice fails the test as a lost one does.
    EXPECT_EQ (b.received(), (size_t) count);
    EXPECT_EQ (a.received(), (size_t) count);
    EXPECT_EQ (b.corrupt(), 0u);
    EXPECT_EQ (a.corrupt(), 0u);
}

TEST (IceAgentLoopback, aSilentPeerLeadsToDisconnectedThenFailedWithinTheConsentBounds)
{
    IceConfig config = loopbackConfig();
    // All three values shrink together: an interval of 100 ms leaves room for about ten consent
    // checks before the first bound. The bounds lie 1500 ms apart, which is how long disconnected
    // stays the last state and can be seen by the wait below.
    config.consentIntervalMs = 100;
    config.disconnectedAfterMs = 1000;
    config.failedAfterMs = 2500;
    AgentSide a (config, true);
    auto b = std::make_unique<AgentSide> (config, false);
    ASSERT_TRUE (icetest::connectSides (a, *b, 5000));
    // Consent keeps the pair alive well past the bounds while the peer answers.
    std::this_thread::sleep_for (std::chrono::milliseconds (3000));
    EXPECT_EQ (a.agent->state(), IceState::completed);
    // Taken before the peer is torn down, so time spent in the teardown can only lengthen the
    // measured delays and never make a state look too early.
    const auto stopped = std::chrono::steady_clock::now();
    b.reset();
    const auto lastState = [&a]
    {
        const auto states = a.states();
        return states.empty() ? IceState::newState : states.back();
    };
    // The waits stay well short of the defaults (10 s, 30 s), so bounds that were not applied
    // still show; how much later than its bound each state comes depends on the machine.
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return lastState() == IceState::disconnected; },
                                     8000));
    const auto disconnected = std::chrono::steady_clock::now();
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return lastState() == IceState::failed; },
                                     8000));
    const auto failed = std::chrono::steady_clock::now();
    const auto ms = [&] (auto t)
    { return std::chrono::duration_cast<std::chrono::milliseconds> (t - stopped).count(); };
    // The last answer came about one interval before the stop.
    EXPECT_GE (ms (disconnected), 1000 - 300);
    EXPECT_GE (ms (failed), 2500 - 300);
    const std::vector<IceState> expected { IceState::checking, IceState::connected, IceState::completed, IceState::disconnected, IceState::failed };
    EXPECT_EQ (a.states(), expected);
    EXPECT_FALSE (a.agent->send (reinterpret_cast<const uint8_t*> ("x"), 1));
}

TEST (IceAgentLoopback, aRoleConflictIsSettledAndBothSidesComplete)
{
    // Both sides start with the same role, so one has to give way. Which one does is left open:
    // the test asks only that the roles differ at the end and that data then passes.
    for (const bool bothControlling : { true, false })
    {
        SCOPED_TRACE (bothControlling ? "both controlling" : "both controlled");
        AgentSide a (loopbackConfig(), bothControlling);
        AgentSide b (loopbackConfig(), bothControlling);
        ASSERT_TRUE (icetest::connectSides (a, b, 8000));
        EXPECT_NE (a.agent->isControlling(), b.agent->isControlling());
        EXPECT_TRUE (icetest::pump (a, b, 10, 100, 10, 5000));
    }
}

TEST (IceAgentLoopback, remoteCandidatesOutsideLoopbackAreDropped)
{
    AgentSide a (loopbackConfig(), true);
    a.agent->gather();
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return a.gathered(); },
                                     2000));
    a.agent->setRemoteCredentials ("abcd", "0123456789abcdefghijklmn");
    Candidate outside;
    // The line itself is valid, and the assertion proves it parses, so the drop tested here is the
    // agent's doing and not the parser's.
    ASSERT_TRUE (Candidate::fromLine ("candidate:1 1 udp 2130706431 192.168.1.20 5000 typ host", outside));
    a.agent->addRemoteCandidate (outside);
    // There is no event to wait for when nothing should happen. The pause gives a wrongly kept
    // candidate time to start checks, which would move the state to checking.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    EXPECT_EQ (a.agent->state(), IceState::newState);
    EXPECT_TRUE (a.states().empty());
}

TEST (IceCandidateLines, linesRoundTripAndMalformedOnesAreRefused)
{
    Candidate c;
    // The "a=" of a session description line is accepted on reading but not written back by
    // toLine, so the text expected below is shorter than the input.
    ASSERT_TRUE (Candidate::fromLine ("a=candidate:7 1 udp 16777215 127.0.0.1 50000 typ relay", c));
    EXPECT_EQ (c.type, CandidateType::relayed);
    EXPECT_EQ (c.priority, 16777215u);
    EXPECT_EQ (turn::addrText (c.address), "127.0.0.1:50000");
    EXPECT_EQ (c.toLine(), "candidate:7 1 udp 16777215 127.0.0.1 50000 typ relay");
    // Each line fails for one reason, in order: transport, component, a priority beyond 32 bits, a
    // port above 65535, port 0, an address that is not numeric, an unknown type, a line cut short,
    // and a different attribute. Keeping one fault to a line shows which check has gone missing.
    const char* bad[] = {
        "candidate:1 1 tcp 1 127.0.0.1 5000 typ host",
        "candidate:1 2 udp 1 127.0.0.1 5000 typ host",
        "candidate:1 1 udp 99999999999 127.0.0.1 5000 typ host",
        "candidate:1 1 udp 1 127.0.0.1 70000 typ host",
        "candidate:1 1 udp 1 127.0.0.1 0 typ host",
        "candidate:1 1 udp 1 not-an-ip 5000 typ host",
        "candidate:1 1 udp 1 127.0.0.1 5000 typ other",
        "candidate:1 1 udp 1 127.0.0.1",
        "ice-ufrag:abcd",
    };
    for (const char* line : bad)
        EXPECT_FALSE (Candidate::fromLine (line, c)) << line;
}

TEST (IceAgentPorts, theHostCandidateAndTheTurnConnectionTakePortsInTheRange)
{
    // A range of one port: the UDP host candidate binds it, and so does the TCP connection to
    // a TURN server (which took any port the system gave).
    IceConfig config = loopbackConfig();
    // One port is enough for both sockets because TCP and UDP have separate port spaces. With a
    // single port in the range, the comparisons below can demand an exact number.
    config.portBegin = icetest::freePort();
    config.portEnd = config.portBegin;
    icetest::Listener server;
    IceServer turnServer;
    turnServer.host = "127.0.0.1";
    turnServer.port = server.port;
    turnServer.user = "someone";
    turnServer.password = "something";
    turnServer.transport = TurnTransport::tcp;
    config.servers.push_back (turnServer);
    AgentSide a (config, true);
    a.agent->gather();
    // The connection's far end, as the listener sees it, is the agent's local TCP port, so the
    // range can be checked without asking the agent.
    const int accepted = server.accept (5000);
    ASSERT_GE (accepted, 0);
    turn::addr_record_t client;
    client.len = sizeof (client.addr);
    ASSERT_EQ (::getpeername (accepted, reinterpret_cast<sockaddr*> (&client.addr), &client.len), 0);
    EXPECT_EQ (turn::addrPort (client), config.portBegin);
    ::close (accepted);
    // The listener never speaks TURN, so gathering has to end without a relay. The connection was
    // closed above, and the generous limit leaves the agent time to give up on that server.
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return a.gathered(); },
                                     20000));
    const auto candidates = a.agent->localCandidates();
    ASSERT_FALSE (candidates.empty());
    EXPECT_EQ (candidates[0].type, CandidateType::host);
    EXPECT_EQ (turn::addrPort (candidates[0].address), config.portBegin);
}

TEST (IceAgentTurn, anUnreachableStreamServerEndsGatheringWithoutARelayedCandidate)
{
    // Made before the agent, so that it is in place for the lines written from the start of
    // gathering.
    icetest::LogRecorder log;
    IceConfig config = loopbackConfig();
    // Under the relay policy the host candidate is not offered, which is why a failed server
    // leaves the candidate list empty and not just without a relayed entry.
    config.policy = IcePolicy::relay;
    IceServer server;
    server.host = "127.0.0.1";
    server.port = icetest::freePort(); // nothing listens there
    server.user = "someone";
    server.password = "something";
    server.transport = TurnTransport::tcp;
    config.servers.push_back (server);
    AgentSide a (config, true);
    a.agent->gather();
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return a.gathered(); },
                                     10000));
    EXPECT_TRUE (a.agent->localCandidates().empty());
    EXPECT_TRUE (log.contains ("Using TURN server 127.0.0.1:" + std::to_string (server.port) + " (TCP)"));
    EXPECT_TRUE (log.contains ("Attempting TURN connection over TCP to 127.0.0.1:" + std::to_string (server.port)));
    EXPECT_TRUE (log.contains ("TURN stream failed: connect"));
    EXPECT_TRUE (log.contains ("Lost the connection to the TURN server"));
    EXPECT_FALSE (log.contains ("STUN entry 0: Connected to the TURN server"));
}

TEST (IceAgentThreads, connectAndCloseCyclesLeaveNoThreadOrDescriptor)
{
    // One cycle first, so that lazily made process-wide pieces are not counted as leaks.
    {
        AgentSide a (loopbackConfig(), true);
        AgentSide b (loopbackConfig(), false);
        ASSERT_TRUE (icetest::connectSides (a, b, 5000));
    }
    // Descriptors and threads are counted after the first cycle and compared after 200 more, so
    // even a leak of one per cycle would show as a difference of 200.
    const size_t descriptors = countEntries ("/proc/self/fd");
    const size_t threads = countEntries ("/proc/self/task");
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        AgentSide a (loopbackConfig(), true);
        AgentSide b (loopbackConfig(), false);
        ASSERT_TRUE (icetest::connectSides (a, b, 5000)) << "cycle " << cycle;
        EXPECT_TRUE (a.agent->send (reinterpret_cast<const uint8_t*> ("ping"), 4));
        if (cycle % 2 == 1)
            b.agent.reset(); // the other order of teardown
    }
    EXPECT_EQ (countEntries ("/proc/self/fd"), descriptors);
    // Polled, unlike the descriptor count above, because the system may list a thread for a moment
    // after it has ended.
    EXPECT_TRUE (icetest::waitUntil ([&]
                                     { return countEntries ("/proc/self/task") == threads; },
                                     2000));
}

TEST (IceAgentThreads, anAgentDestroyedInsideItsOwnCallbackStopsCleanly)
{
    // The controlled agent is destroyed by its own state callback on the poll thread;
    // nothing of it may run afterwards, and the other side sees the loss through consent.
    IceConfig config = loopbackConfig();
    config.consentIntervalMs = 100;
    config.disconnectedAfterMs = 500;
    config.failedAfterMs = 1000;
    AgentSide a (config, true);
    std::mutex lock;
    // A bare agent instead of a harness side, because the callback must be able to destroy the
    // object that is calling it.
    std::unique_ptr<IceAgent> b;
    std::atomic<bool> destroyed { false };
    std::atomic<int> callsAfter { 0 };
    IceAgent::Callbacks callbacks;
    callbacks.onState = [&] (IceState s)
    {
        // The flag is set only once the agent's destructor has returned, so what is counted is a
        // callback starting after that, not one during the destruction.
        if (destroyed)
            ++callsAfter;
        if (s == IceState::completed)
        {
            // Makes the callback wait while the test thread is still using the agent below.
            // Without the lock, the agent could complete and be destroyed in the middle of the
            // candidate exchange.
            const std::lock_guard<std::mutex> guard (lock);
            b.reset();
            destroyed = true;
        }
    };
    callbacks.onData = [&] (const uint8_t*, size_t)
    {
        if (destroyed)
            ++callsAfter;
    };
    {
        const std::lock_guard<std::mutex> guard (lock);
        b = std::make_unique<IceAgent> (config, false, callbacks);
        b->gather();
    }
    a.agent->gather();
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return a.gathered(); },
                                     5000));
    {
        // Held over the wait as well as the exchange. That cannot block the callback for good: it
        // takes the lock only on completion, which cannot come before the credentials set below.
        const std::lock_guard<std::mutex> guard (lock);
        ASSERT_TRUE (icetest::waitUntil ([&]
                                         { return ! b->localCandidates().empty(); },
                                         5000));
        a.agent->setRemoteCredentials (b->localUfrag(), b->localPassword());
        b->setRemoteCredentials (a.agent->localUfrag(), a.agent->localPassword());
        for (const auto& c : b->localCandidates())
            a.agent->addRemoteCandidate (c);
        for (const auto& c : a.agent->localCandidates())
            b->addRemoteCandidate (c);
    }
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return destroyed.load(); },
                                     5000));
    // Sends at the peer that is gone, to provoke a data callback in the destroyed agent. The
    // results are not checked, as only the count of late callbacks matters.
    for (int i = 0; i < 20; ++i)
        a.agent->send (reinterpret_cast<const uint8_t*> ("late"), 4);
    EXPECT_TRUE (icetest::waitUntil ([&]
                                     { return a.agent->state() == IceState::failed; },
                                     5000));
    EXPECT_EQ (callsAfter.load(), 0);
}

TEST (IceAgentTurn, aSuccessWithoutIntegrityOnceTheKeyIsKnownIsIgnored)
{
    // The signed pass is the control: it shows that this server's success is otherwise acceptable,
    // so the refusal in the second pass can only come from the missing signature.
    for (const bool signedSuccess : { true, false })
    {
        icetest::LogRecorder log;
        AllocateOnlyServer turnServer (signedSuccess);
        IceConfig config = loopbackConfig();
        config.policy = IcePolicy::relay;
        IceServer server;
        server.host = "127.0.0.1";
        server.port = turnServer.port;
        server.user = AllocateOnlyServer::user;
        server.password = AllocateOnlyServer::password;
        config.servers.push_back (server);
        AgentSide a (config, true);
        a.agent->gather();
        // Counts relayed candidates by asking the agent afresh on each call, so the same helper
        // serves the polling and the final check.
        auto relayedCandidates = [&a]
        {
            size_t n = 0;
            for (const auto& c : a.agent->localCandidates())
                n += c.type == CandidateType::relayed ? 1 : 0;
            return n;
        };
        if (signedSuccess)
        {
            EXPECT_TRUE (icetest::waitUntil ([&]
                                             { return relayedCandidates() == 1; },
                                             5000))
                << "the fake server's signed answer is taken";
            continue;
        }
        // Taken, the first answer would give the candidate; ignored, the request goes again.
        ASSERT_TRUE (icetest::waitUntil ([&]
                                         { return turnServer.successes.load() >= 3 || relayedCandidates() > 0; },
                                         10000));
        // The wait above also ends as soon as a relayed candidate appears, so this line decides
        // which of the two happened. Three successes mean the agent asked again after at least two
        // unsigned answers.
        EXPECT_EQ (relayedCandidates(), 0u);
        EXPECT_TRUE (log.contains ("TURN response failed the integrity check"));
    }
}
