// Server URLs, candidate lines and session descriptions: ours written and read back,
// one written by another stack (an offer of python3-aiortc, captured), and the texts
// that are not descriptions.

#include "net/orvixlink/rtc/Rtc.h"

#include <gtest/gtest.h>

using rtc::Candidate;
using rtc::Description;
using rtc::IceServer;

namespace
{
// This offer uses the older SCTP form: the port stands in the m line and in a=sctpmap, and there
// is no a=sctp-port line. ReadsAnotherStacksOffer compares against values in this text, so the two
// change together. The compiler joins the literals, which lets the fingerprint line be split after
// "sha-256 "; a line break put there would cut the attribute in two.
const char* aiortcOffer = "v=0\r\n"
                          "o=- 4007465618 4007465618 IN IP4 0.0.0.0\r\n"
                          "s=-\r\n"
                          "t=0 0\r\n"
                          "a=group:BUNDLE 0\r\n"
                          "a=msid-semantic:WMS *\r\n"
                          "m=application 32775 DTLS/SCTP 5000\r\n"
                          "c=IN IP4 192.0.2.2\r\n"
                          "a=mid:0\r\n"
                          "a=sctpmap:5000 webrtc-datachannel 65535\r\n"
                          "a=max-message-size:65536\r\n"
                          "a=candidate:f957a2332b1715da3b0ef8ba684454eb 1 udp 2130706431 192.0.2.2 32775 typ host\r\n"
                          "a=candidate:d0bcf3d9c29a2bc887618212a1623bfa 1 udp 2130706431 fd00::2 59213 typ host\r\n"
                          "a=end-of-candidates\r\n"
                          "a=ice-ufrag:locF\r\n"
                          "a=ice-pwd:czDwvR6sMJ7mVvfihGR3AP\r\n"
                          "a=fingerprint:sha-256 "
                          "B1:F3:09:47:15:F7:A2:01:41:CE:B3:28:99:B8:BB:3E:02:47:F0:96:0F:2F:BF:A5:E6:98:4C:66:AB:7E:91:C7\r\n"
                          "a=setup:actpass\r\n";
} // namespace

// Each row holds one URL and all that the constructor must read from it, so a part that the URL
// leaves out is checked for its default as well.
TEST (IceServerUrl, ReadsTransportsPortsAndCredentials)
{
    struct Case
    {
        const char* url;
        IceServer::Type type;
        const char* host;
        uint16_t port;
        IceServer::RelayType relay;
        const char* user;
        const char* password;
    };
    // Without a port, turn and stun give 3478 and turns gives 5349. The turns scheme outranks the
    // transport parameter: "turns:h:443?transport=tcp" is TurnTls, not TurnTcp. The brackets
    // around an IPv6 address are dropped and only the colon after them starts the port, so
    // "[::1]:3479" gives "::1" and 3479. A stun server still reports TurnUdp as its relay type.
    const Case cases[] = {
        { "turn:h:3478?transport=udp", IceServer::Type::Turn, "h", 3478, IceServer::RelayType::TurnUdp, "", "" },
        { "turn:h?transport=tcp", IceServer::Type::Turn, "h", 3478, IceServer::RelayType::TurnTcp, "", "" },
        { "turns:h", IceServer::Type::Turn, "h", 5349, IceServer::RelayType::TurnTls, "", "" },
        { "turns:h:443?transport=tcp", IceServer::Type::Turn, "h", 443, IceServer::RelayType::TurnTls, "", "" },
        { "turn:u:p@h", IceServer::Type::Turn, "h", 3478, IceServer::RelayType::TurnUdp, "u", "p" },
        { "stun:h", IceServer::Type::Stun, "h", 3478, IceServer::RelayType::TurnUdp, "", "" },
        { "turn:[::1]:3479", IceServer::Type::Turn, "::1", 3479, IceServer::RelayType::TurnUdp, "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        const IceServer server (c.url);
        EXPECT_EQ (server.type, c.type);
        EXPECT_EQ (server.hostname, c.host);
        EXPECT_EQ (server.port, c.port);
        EXPECT_EQ (server.relayType, c.relay);
        EXPECT_EQ (server.username, c.user);
        EXPECT_EQ (server.password, c.password);
    }
}

TEST (IceServerUrl, RefusesWhatIsNotAServerUrl)
{
    // Each text breaks one rule: no host, a foreign scheme, a port above 65535, an unknown
    // transport, port 0, no scheme, letters after the port's digits, an unclosed bracket. The
    // range has to be checked before the value is narrowed: 99999 cut to 16 bits would pass as
    // 34463.
    for (const char* url : { "turn:", "http://h", "turn:h:99999", "turn:h?transport=sctp", "turn:h:0", "h",
                             "turn:h:34x", "turn:[::1" })
    {
        SCOPED_TRACE (url);
        // The braces matter: IceServer (url); as a statement would declare a variable named url
        // instead of building a server from the text.
        EXPECT_THROW (IceServer { url }, std::invalid_argument);
    }
}

TEST (CandidateLine, ReadsTypesAndTransports)
{
    struct Case
    {
        const char* line;
        Candidate::Type type;
        Candidate::TransportType transport;
    };
    // The "a=" prefix is optional and the transport word is read in either case. For tcp the
    // tcptype word picks the transport type, and a line without one gives TcpUnknown. An unknown
    // word after typ gives Type::Unknown rather than an exception, so such a candidate is kept.
    const Case cases[] = {
        { "candidate:1 1 udp 2130706431 127.0.0.1 5000 typ host", Candidate::Type::Host, Candidate::TransportType::Udp },
        { "a=candidate:2 1 UDP 1694498815 198.51.100.7 6000 typ srflx raddr 0.0.0.0 rport 0",
          Candidate::Type::ServerReflexive, Candidate::TransportType::Udp },
        { "candidate:3 1 udp 16777215 127.0.0.1 40001 typ relay raddr 127.0.0.1 rport 3478", Candidate::Type::Relayed,
          Candidate::TransportType::Udp },
        { "candidate:4 1 tcp 1518280447 127.0.0.1 9 typ host tcptype active", Candidate::Type::Host,
          Candidate::TransportType::TcpActive },
        { "candidate:5 1 tcp 1518280447 127.0.0.1 9 typ prflx tcptype passive", Candidate::Type::PeerReflexive,
          Candidate::TransportType::TcpPassive },
        { "candidate:6 1 tcp 1 127.0.0.1 9 typ odd", Candidate::Type::Unknown, Candidate::TransportType::TcpUnknown },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const Candidate candidate (c.line);
        EXPECT_EQ (candidate.type(), c.type);
        EXPECT_EQ (candidate.transportType(), c.transport);
    }
    // 70000 does not fit a 16-bit port and must be refused, not wrapped to 4464. The next line is
    // a well-formed attribute, but not a candidate.
    EXPECT_THROW (Candidate ("candidate:1 1 udp 1 127.0.0.1 70000 typ host"), std::invalid_argument);
    EXPECT_THROW (Candidate ("a=mid:0"), std::invalid_argument);
}

TEST (SessionDescription, OursWritesAndReadsBack)
{
    for (auto role : { Description::Role::ActPass, Description::Role::Active })
    {
        // Only these five fields are set. The mid, the SCTP port and the message limit checked
        // further down come from the defaults of Fields.
        Description::Fields fields;
        fields.ufrag = "abcd";
        fields.pwd = "0123456789012345678901";
        fields.fingerprint = "AA:BB:CC";
        fields.role = role;
        fields.candidates.emplace_back ("candidate:1 1 udp 2130706431 127.0.0.1 5000 typ host");
        fields.candidates.emplace_back ("candidate:2 1 udp 16777215 127.0.0.1 40001 typ relay raddr 127.0.0.1 rport 1");
        // The role decides the type: actpass leaves the choice of DTLS side to the other end,
        // which only an offer may do, so the Active pass is written as an answer.
        const Description written (fields, role == Description::Role::ActPass ? Description::Type::Offer
                                                                              : Description::Type::Answer);
        const auto sdp = written.generateSdp();
        // Port 9 is SDP's customary placeholder; the ports in real use stand in the candidate
        // lines.
        EXPECT_NE (sdp.find ("m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"), std::string::npos);
        EXPECT_NE (sdp.find ("a=max-message-size:262144\r\n"), std::string::npos);
        EXPECT_NE (sdp.find (role == Description::Role::ActPass ? "a=setup:actpass\r\n" : "a=setup:active\r\n"),
                   std::string::npos);

        // No type is passed here, and the text itself does not say whether it is an offer or an
        // answer, so the type reads as Unknown.
        const Description read (sdp);
        EXPECT_EQ (read.type(), Description::Type::Unknown);
        EXPECT_EQ (read.iceUfrag(), "abcd");
        EXPECT_EQ (read.icePwd(), fields.pwd);
        EXPECT_EQ (read.fingerprint(), "AA:BB:CC");
        EXPECT_EQ (read.role(), role);
        EXPECT_EQ (read.mid(), "0");
        EXPECT_EQ (read.sctpPort(), 5000);
        EXPECT_EQ (read.maxMessageSize(), 262144u);
        // This has to be an ASSERT: the lines below index the list and would read past its end if
        // a candidate were lost. They also show that the order is kept.
        ASSERT_EQ (read.candidates().size(), 2u);
        EXPECT_EQ (read.candidates()[0].type(), Candidate::Type::Host);
        EXPECT_EQ (read.candidates()[1].type(), Candidate::Type::Relayed);
        EXPECT_TRUE (read.endOfCandidates());
        // Writing the parsed description again must give the same text to the byte, so a value
        // lost or altered on reading shows here even if no check above names it.
        EXPECT_EQ (read.generateSdp(), sdp);
    }
}

TEST (SessionDescription, ReadsAnotherStacksOffer)
{
    const Description offer (aiortcOffer, "offer");
    EXPECT_EQ (offer.type(), Description::Type::Offer);
    EXPECT_EQ (offer.iceUfrag(), "locF");
    EXPECT_EQ (offer.icePwd(), "czDwvR6sMJ7mVvfihGR3AP");
    EXPECT_EQ (offer.fingerprint().substr (0, 8), "B1:F3:09");
    EXPECT_EQ (offer.role(), Description::Role::ActPass);
    // Without an a=sctp-port line, 5000 can only come from the older form in the m line or the
    // sctpmap.
    EXPECT_EQ (offer.sctpPort(), 5000);
    EXPECT_EQ (offer.maxMessageSize(), 65536u);
    ASSERT_EQ (offer.candidates().size(), 2u);
    for (const auto& candidate : offer.candidates())
    {
        EXPECT_EQ (candidate.type(), Candidate::Type::Host);
        EXPECT_EQ (candidate.transportType(), Candidate::TransportType::Udp);
    }
    EXPECT_EQ (offer.candidates()[1].address(), "fd00::2");

    // Written back in our form, it still reads the same.
    const Description again (offer.generateSdp());
    // The text is now in our own form and holds the peer's values. The limit must still be 65536:
    // falling back to our default of 262144 would claim more than the peer accepts.
    EXPECT_EQ (again.fingerprint(), offer.fingerprint());
    EXPECT_EQ (again.candidates().size(), 2u);
    EXPECT_EQ (again.maxMessageSize(), 65536u);
}

TEST (SessionDescription, SessionLevelValuesAndUnknownLinesAndSections)
{
    // The lines end in a bare \n, which must be read like \r\n. The ICE and fingerprint values
    // stand before the first m line and so hold for the sections after it. Of the two fingerprints
    // the sha-256 one is taken, and it comes back in upper case.
    const std::string sdp = "v=0\n"
                            "o=- 1 1 IN IP4 0.0.0.0\n"
                            "s=-\n"
                            "a=ice-ufrag:sess\n"
                            "a=ice-pwd:sessionpassword\n"
                            "a=fingerprint:sha-1 00:11\n"
                            "a=fingerprint:sha-256 ab:cd\n"
                            "a=x-unknown:thing\n"
                            "m=audio 9 UDP/TLS/RTP/SAVPF 111\n"
                            "a=candidate:9 1 udp 1 127.0.0.9 9 typ host\n"
                            "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\n"
                            "a=setup:passive\n"
                            "a=sctp-port:5001\n"
                            "a=candidate:1 1 udp 1 127.0.0.1 9 typ host\n"
                            "a=candidate:garbage\n"
                            "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\n"
                            "a=candidate:2 1 udp 1 127.0.0.2 9 typ host\n";
    const Description description (sdp);
    EXPECT_EQ (description.iceUfrag(), "sess");
    EXPECT_EQ (description.fingerprint(), "AB:CD");
    EXPECT_EQ (description.role(), Description::Role::Passive);
    EXPECT_EQ (description.sctpPort(), 5001);
    // A limit that was not announced stays empty, so a caller can tell it from one that was.
    EXPECT_FALSE (description.maxMessageSize().has_value());
    // Four candidate lines go in and one comes out: the audio section's, the unreadable one and
    // the second application section's are passed over without an exception.
    ASSERT_EQ (description.candidates().size(), 1u);
    EXPECT_EQ (description.candidates()[0].address(), "127.0.0.1");
}

TEST (SessionDescription, TextThatIsNoDescriptionThrows)
{
    // In order: empty text, no SDP at all, a session without any section, an application section
    // without the leading v= line, and a session whose only section is audio.
    for (const char* text : { "", "garbage", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n",
                              "o=- 1 1 IN IP4 0.0.0.0\r\nm=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n",
                              "v=0\r\nm=audio 9 RTP/AVP 0\r\n" })
    {
        SCOPED_TRACE (text);
        EXPECT_THROW (Description { text }, std::invalid_argument);
    }
}
