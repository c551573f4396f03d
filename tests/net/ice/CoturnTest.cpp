// Relayed connections through Debian's coturn, started by each test on 127.0.0.1
// with its own ports, user database, log and the test CA's certificate: relay-only
// agents over UDP, and over the TURN stream on TCP and TLS (coturn without UDP
// listeners), wrong credentials, and the agent's lines.

#include "net/orvixlink/rtc/ice/IceAgent.h"
#include "tests/net/ice/CoturnServer.h"
#include "tests/net/ice/IceAgentHarness.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tamzo::orvixlink;
using namespace tamzo::orvixlink::ice;
using icetest::AgentSide;
using icetest::Coturn;
using icetest::turnPassword;
using icetest::turnUser;

namespace
{
// One parameter set for the relay suites. suffix is the text expected after the port in the log
// line that names the server, and withoutUdp starts the server with its UDP listeners off, so the
// stream cases cannot pass by way of UDP.
struct TransportCase
{
    const char* name;
    TurnTransport transport;
    bool withoutUdp;
    const char* suffix;
};

class CoturnRelay : public ::testing::TestWithParam<TransportCase>
{
};

// A failed ASSERT in here leaves only this function and the calling test goes on. It still keeps
// candidates[0] from being read when the list is empty.
void expectOnlyRelayCandidates (const AgentSide& side)
{
    const auto candidates = side.agent->localCandidates();
    ASSERT_EQ (candidates.size(), 1u);
    EXPECT_EQ (candidates[0].type, CandidateType::relayed);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // port open.
    EXPECT_EQ (turn::addrText (candidates[0].address).rfind ("127.0.0.1:", 0), 0u);
}
} // namespace

TEST_P (CoturnRelay, relayOnlyAgentsConnectThroughTheServerAndDatagramsFlow)
{
    const auto& c = GetParam();
    // Locals are destroyed in reverse order: the agents end first, then the server, then the
    // recorder.
    icetest::LogRecorder log;
    Coturn coturn (c.withoutUdp);
    // ready stays false when none of the three start attempts gave an accepting server, and
    // nothing below could work then.
    ASSERT_TRUE (coturn.ready);
    AgentSide a (coturn.relayConfig (c.transport), true);
    AgentSide b (coturn.relayConfig (c.transport), false);
    ASSERT_TRUE (icetest::connectSides (a, b, 15000));
    expectOnlyRelayCandidates (a);
    expectOnlyRelayCandidates (b);
    for (AgentSide* side : { &a, &b })
    {
        Candidate local, remote;
        ASSERT_TRUE (side->agent->selectedPair (local, remote));
        EXPECT_EQ (local.type, CandidateType::relayed);
    }
    // Once both sides have bound their channel, data travels as ChannelData both ways.
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return log.countOf ("TURN channel 0x4000 bound") == 2; },
                                     5000));
    // 300 datagrams of 1200 bytes with at most 8 unanswered by the receiver's count, within 20
    // seconds. Each direction runs by itself, so a failure shows which way is broken.
    EXPECT_TRUE (icetest::pump (a, b, 300, 1200, 8, 20000));
    EXPECT_TRUE (icetest::pump (b, a, 300, 1200, 8, 20000));
    // pump looks only at how many datagrams arrive, so damaged contents have to be checked here.
    EXPECT_EQ (a.corrupt() + b.corrupt(), 0u);

    const std::string serverLine = "Using TURN server 127.0.0.1:" + std::to_string (c.transport == TurnTransport::tls ? coturn.tlsPort : coturn.port) + c.suffix;
    EXPECT_EQ (log.countOf (serverLine), 2u) << serverLine;
    if (c.transport != TurnTransport::udp)
    {
        EXPECT_EQ (log.countOf ("STUN entry 0: Connected to the TURN server"), 2u);
        EXPECT_EQ (log.countOf (std::string ("Attempting TURN connection over ") + (c.transport == TurnTransport::tls ? "TLS" : "TCP")), 2u);
    }
    // Neither the user name nor the password may appear in any recorded line, whatever the
    // transport.
    for (const auto& line : log.lines())
    {
        EXPECT_EQ (line.find (turnPassword), std::string::npos) << line;
        EXPECT_EQ (line.find (turnUser), std::string::npos) << line;
    }
}

// The generator uses the case name as the last part of the test name, so the names must be unique
// and hold only characters that gtest accepts.
INSTANTIATE_TEST_SUITE_P (Transports,
                          CoturnRelay,
                          ::testing::Values (TransportCase { "udp", TurnTransport::udp, false, "" },
                                             TransportCase { "tcp", TurnTransport::tcp, true, " (TCP)" },
                                             TransportCase { "tls", TurnTransport::tls, true, " (TLS)" }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });

TEST (CoturnCredentials, wrongCredentialsGiveNoRelayedCandidate)
{
    Coturn coturn (false);
    ASSERT_TRUE (coturn.ready);
    // Both transports run against the same server, which has its UDP listeners on here.
    for (const auto transport : { TurnTransport::udp, TurnTransport::tls })
    {
        // A new recorder for each pass keeps the 401 line of the UDP pass from satisfying the
        // check of the TLS pass.
        icetest::LogRecorder log;
        AgentSide a (coturn.relayConfig (transport, "not-the-password"), true);
        a.agent->gather();
        // Gathering has to end even though the server refuses the allocation. A gathering that
        // waited on for the relay would run into this timeout.
        ASSERT_TRUE (icetest::waitUntil ([&]
                                         { return a.gathered(); },
                                         15000));
        EXPECT_TRUE (a.agent->localCandidates().empty());
        EXPECT_TRUE (log.contains ("TURN allocation failed, error 401"));
        for (const auto& line : log.lines())
            EXPECT_EQ (line.find ("not-the-password"), std::string::npos) << line;
    }
}

TEST (CoturnPolicy, policyAllGathersHostAndRelayedCandidatesAndPrefersTheHostPair)
{
    Coturn coturn (false);
    ASSERT_TRUE (coturn.ready);
    IceConfig config = coturn.relayConfig (TurnTransport::udp);
    // relayConfig sets the relay policy, so it is replaced here while the server entry and
    // loopbackOnly stay as they were.
    config.policy = IcePolicy::all;
    AgentSide a (config, true);
    AgentSide b (config, false);
    ASSERT_TRUE (icetest::connectSides (a, b, 15000));
    for (AgentSide* side : { &a, &b })
    {
        const auto candidates = side->agent->localCandidates();
        // The size is asserted first because the next lines index both entries. They also pin the
        // order, host before relayed.
        ASSERT_EQ (candidates.size(), 2u);
        EXPECT_EQ (candidates[0].type, CandidateType::host);
        EXPECT_EQ (candidates[1].type, CandidateType::relayed);
        EXPECT_GT (candidates[0].priority, candidates[1].priority);
        Candidate local, remote;
        ASSERT_TRUE (side->agent->selectedPair (local, remote));
        EXPECT_EQ (local.type, CandidateType::host);
        EXPECT_EQ (remote.type, CandidateType::host);
    }
    EXPECT_TRUE (icetest::pump (a, b, 100, 1200, 16, 10000));
}

// A fixture type of its own lets this suite be instantiated with fewer transports than
// CoturnRelay.
class CoturnShortLifetimes : public ::testing::TestWithParam<TransportCase>
{
};

TEST_P (CoturnShortLifetimes, allocationPermissionAndChannelAreRefreshedInsideA30SecondLifetime)
{
    // Pins the refresh timing: with every lifetime at 30 s the allocation, the permission
    // and the channel binding must be refreshed before they end (they were refreshed at 60 s
    // and later, after the server had dropped them), so data still flows both ways after
    // more than one lifetime and the link never goes disconnected.
    const auto& c = GetParam();
    icetest::LogRecorder log;
    Coturn coturn (c.withoutUdp, { "--max-allocate-lifetime=30", "--permission-lifetime=30", "--channel-lifetime=30" });
    ASSERT_TRUE (coturn.ready);
    AgentSide a (coturn.relayConfig (c.transport), true);
    AgentSide b (coturn.relayConfig (c.transport), false);
    ASSERT_TRUE (icetest::connectSides (a, b, 15000));
    // Both channels must be bound before the pause, so that the pause covers the whole lifetime of
    // each binding.
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return log.countOf ("TURN channel 0x4000 bound") == 2; },
                                     5000));
    // The pause is 12 seconds longer than the 30 second lifetimes, and the test sends no data
    // during it. Whatever was not refreshed has ended by the time the pumps start.
    std::this_thread::sleep_for (std::chrono::seconds (42));
    EXPECT_TRUE (icetest::pump (a, b, 100, 1200, 8, 10000));
    EXPECT_TRUE (icetest::pump (b, a, 100, 1200, 8, 10000));
    for (AgentSide* side : { &a, &b })
    {
        EXPECT_EQ (side->agent->state(), IceState::completed);
        // The history is checked as well as the current state, since a link that dropped during
        // the pause and came back would show completed again at the end.
        for (const auto s : side->states())
            EXPECT_TRUE (s != IceState::disconnected && s != IceState::failed) << iceStateName (s);
    }
    // A refresh that was refused and later made good could leave the data flowing, so a recorded
    // line with "failed" in it is enough to fail the test.
    for (const auto& line : log.lines())
        EXPECT_EQ (line.find ("failed"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P (Transports,
                          CoturnShortLifetimes,
                          ::testing::Values (TransportCase { "udp", TurnTransport::udp, false, "" },
                                             TransportCase { "tcp", TurnTransport::tcp, true, " (TCP)" }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });
