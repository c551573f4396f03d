// Two peer connections relay-only through coturn (started by each test on 127.0.0.1)
// over UDP, TCP and TLS: the descriptions carry only relayed candidates of that
// transport, the channels open, messages cross, and the selected pair reads relay.

#include "tests/net/ice/CoturnServer.h"
#include "tests/net/rtc/RtcTestSupport.h"

#include <gtest/gtest.h>

using namespace rtctest;

namespace
{
// Runs one message exchange per TURN transport, with both peers restricted to relayed candidates.
// Each RelayCase row picks the relay type and how the server is started; relayOnly turns it into a
// configuration used by both sides. Once connected, the test inspects both descriptions, sends in
// both directions, and only then checks what arrived and which candidate pair was selected.
struct RelayCase
{
    const char* name;
    rtc::IceServer::RelayType relay;
    bool withoutUdp;
};

class RtcCoturnThreads : public ::testing::TestWithParam<RelayCase>
{
};

rtc::Configuration relayOnly (const icetest::Coturn& server, rtc::IceServer::RelayType relay)
{
    auto config = loopbackConfig();
    config.iceTransportPolicy = rtc::TransportPolicy::Relay;
    // TLS is served on a port of its own; UDP and TCP share the plain one.
    const bool tls = relay == rtc::IceServer::RelayType::TurnTls;
    config.iceServers.emplace_back ("127.0.0.1", tls ? server.tlsPort : server.port, icetest::turnUser,
                                    icetest::turnPassword, relay);
    return config;
}

void expectOnlyRelayed (const std::string& sdp)
{
    const rtc::Description description (sdp);
    // Without this an empty candidate list would pass, since the loop would check nothing. A
    // failure here leaves only this helper, not the calling test.
    ASSERT_FALSE (description.candidates().empty());
    for (const auto& candidate : description.candidates())
    {
        EXPECT_EQ (candidate.type(), rtc::Candidate::Type::Relayed);
        // The relayed address itself is UDP whatever carries the TURN session.
        EXPECT_EQ (candidate.transportType(), rtc::Candidate::TransportType::Udp);
    }
}
} // namespace

TEST_P (RtcCoturnThreads, RelayOnlyConnectionCarriesMessages)
{
    // Declared before the two sides, so it is destroyed after them and outlives their connections.
    icetest::Coturn server (GetParam().withoutUdp);
    ASSERT_TRUE (server.ready);
    Side offerer (relayOnly (server, GetParam().relay)), answerer (relayOnly (server, GetParam().relay));
    ASSERT_TRUE (connectPair (offerer, answerer, 30000));
    expectOnlyRelayed (offerer.read<std::string> ([] (Side& s)
                                                  { return s.localSdp; }));
    expectOnlyRelayed (answerer.read<std::string> ([] (Side& s)
                                                   { return s.localSdp; }));

    // 256 KiB in a single message, followed by 100 short ones per direction.
    const auto large = pattern (262144, 3);
    for (Side* from : { &offerer, &answerer })
    {
        auto channel = from->read<std::shared_ptr<rtc::DataChannel>> ([] (Side& s)
                                                                      { return s.channels["input"].channel; });
        ASSERT_TRUE (channel->send (large));
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (channel->send (std::string ("message ") + std::to_string (i)));
    }
    // Both sides have queued everything before either is checked, so traffic crosses in both
    // directions.
    for (Side* to : { &answerer, &offerer })
    {
        // 101 is the large message plus "message 0" to "message 99"; reaching it also makes index
        // 100 valid below.
        ASSERT_TRUE (to->waitFor ([] (Side& s)
                                  { return s.channels["input"].messages.size() == 101; },
                                  30000));
        to->read<int> (
            [&] (Side& s)
            {
                const auto& messages = s.channels["input"].messages;
                // Index 0 is the binary alternative and 1 the string. Checking first keeps
                // std::get from throwing on the wrong one.
                if (messages[0].index() != 0 || messages[100].index() != 1)
                {
                    // ASSERT macros return void and would not compile in this lambda, which
                    // returns int.
                    ADD_FAILURE() << "the large message did not arrive whole and first";
                    return 0;
                }
                EXPECT_EQ (std::get<rtc::binary> (messages[0]), large);
                EXPECT_EQ (std::get<std::string> (messages[100]), "message 99");
                return 0;
            });
    }

    rtc::Candidate local, remote;
    ASSERT_TRUE (offerer.pc->getSelectedCandidatePair (&local, &remote));
    EXPECT_EQ (local.type(), rtc::Candidate::Type::Relayed);
}

// The lambda puts the row's name into the test name, ending it in /udp, /tcp or /tls, so names
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P (Transports, RtcCoturnThreads,
                          ::testing::Values (RelayCase { "udp", rtc::IceServer::RelayType::TurnUdp, false },
                                             RelayCase { "tcp", rtc::IceServer::RelayType::TurnTcp, true },
                                             RelayCase { "tls", rtc::IceServer::RelayType::TurnTls, true }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });
