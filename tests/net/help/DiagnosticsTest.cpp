// The diagnostic texts: candidate labels, the candidate summary of a description in
// label order, the relay counts, and the state names of the connection.

#include "net/orvixlink/help/Diagnostics.h"

#include <gtest/gtest.h>

using namespace tamzo::orvixlink::help;

namespace
{
std::string sdpWith (const std::vector<std::string>& candidates)
{
    std::string sdp = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"
                      "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\n"
                      "a=ice-ufrag:abcd\r\na=ice-pwd:abcdefghijklmnopqrstuv\r\n"
                      "a=fingerprint:sha-256 AB:CD\r\na=setup:actpass\r\na=mid:0\r\na=sctp-port:5000\r\n";
    for (const auto& c : candidates)
        sdp += "a=candidate:" + c + "\r\n";
    return sdp;
}
} // namespace

TEST (HelpDiagnostics, CandidateLabels)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "1 1 udp 1 10.0.0.1 9 typ host", "host/udp" },
        { "1 1 udp 1 10.0.0.1 9 typ srflx raddr 0.0.0.0 rport 0", "srflx/udp" },
        { "1 1 udp 1 10.0.0.1 9 typ prflx", "prflx/udp" },
        { "1 1 udp 1 10.0.0.1 9 typ relay", "relay/udp" },
        { "1 1 tcp 1 10.0.0.1 9 typ host tcptype active", "host/tcp" },
        { "1 1 tcp 1 10.0.0.1 9 typ host tcptype passive", "host/tcp" },
        { "1 1 tcp 1 10.0.0.1 9 typ host tcptype so", "host/tcp" },
        { "1 1 tcp 1 10.0.0.1 9 typ host", "host/tcp" },
        { "1 1 sctp 1 10.0.0.1 9 typ other", "unknown/?" },
    };
    for (const auto& [line, label] : cases)
        EXPECT_EQ (candidateLabel (rtc::Candidate ("candidate:" + line)), label) << line;
}

TEST (HelpDiagnostics, CandidateSummaryAndRelayCounts)
{
    EXPECT_EQ (describeCandidates ("not a description"), "unreadable");
    EXPECT_EQ (describeCandidates (""), "unreadable");
    EXPECT_EQ (describeCandidates (sdpWith ({})), "none");
    const auto mixed = sdpWith ({ "1 1 udp 1 127.0.0.1 5000 typ relay", "2 1 udp 9 192.168.1.2 5001 typ host",
                                  "3 1 udp 9 10.1.1.1 5002 typ host" });
    EXPECT_EQ (describeCandidates (mixed), "2 host/udp, 1 relay/udp");
    EXPECT_EQ (describeCandidates (sdpWith ({ "1 1 udp 1 1.1.1.1 1 typ host", "2 1 tcp 1 1.1.1.1 2 typ host" })),
               "1 host/tcp, 1 host/udp")
        << "within one type tcp comes before udp";

    EXPECT_EQ (relayCounts (rtc::Description (mixed)), "relay 1, other 2");
    EXPECT_EQ (relayCounts (rtc::Description (sdpWith ({ "1 1 udp 1 127.0.0.1 5000 typ relay" }))), "relay only");
    EXPECT_EQ (relayCounts (rtc::Description (sdpWith ({}))), "relay 0, other 0");
}

TEST (HelpDiagnostics, StateNames)
{
    using PC = rtc::PeerConnection;
    EXPECT_STREQ (iceStateName (PC::IceState::New), "new");
    EXPECT_STREQ (iceStateName (PC::IceState::Completed), "completed");
    EXPECT_STREQ (iceStateName (PC::IceState::Closed), "closed");
    EXPECT_STREQ (iceStateName ((PC::IceState) 7), "?");
    EXPECT_STREQ (connectionStateName (PC::State::Connecting), "connecting");
    EXPECT_STREQ (connectionStateName (PC::State::Closed), "closed");
    EXPECT_STREQ (connectionStateName ((PC::State) 6), "?");
    EXPECT_STREQ (signallingStateName (PC::SignalingState::HaveLocalOffer), "have local offer");
    EXPECT_STREQ (signallingStateName (PC::SignalingState::HaveLocalPranswer), "have local pranswer");
    EXPECT_STREQ (signallingStateName ((PC::SignalingState) 9), "have remote pranswer");
    EXPECT_STREQ (gatheringStateName (PC::GatheringState::InProgress), "in progress");
    EXPECT_STREQ (gatheringStateName ((PC::GatheringState) 5), "complete");
}
