// The service's server list: both shapes of "iceServers" and "urls", the URL limits,
// the summary counts, and the relay methods a peer tries in order.

#include "net/orvixlink/help/IceServers.h"

#include <gtest/gtest.h>

using namespace tamzo::orvixlink;
using namespace tamzo::orvixlink::help;

namespace
{
// A null value marks the test failed but is still returned, so the caller's own checks run on it
// too.
json::Value parsed (const std::string& text)
{
    auto value = json::parse (text);
    EXPECT_FALSE (value.isNull()) << text;
    return value;
}

// The fixed name and secret are what the relay method checks below expect to find copied into each
// method.
IceServer server (std::vector<std::string> urls)
{
    return IceServer { std::move (urls), "user", "secret" };
}
} // namespace

TEST (HelpIceServers, ReadsArraysObjectsAndSingleStrings)
{
    // Five entries go in and three come out, in their order. The bare string and the entry with no
    // URLs vanish, while the last entry survives because its number is skipped and its one string
    // kept.
    const auto list = readIceServers (parsed (R"({"iceServers":[
        {"urls":["stun:s.example:3478","turn:t.example:3478"],"username":"u","credential":"c"},
        {"urls":"turns:t.example:443","username":7},
        "not a server",
        {"urls":[]},
        {"urls":[5, "turn:x.example"]}]})"));
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].urls, (std::vector<std::string> { "stun:s.example:3478", "turn:t.example:3478" }));
    EXPECT_EQ (list[0].username, "u");
    EXPECT_EQ (list[0].credential, "c");
    EXPECT_EQ (list[1].urls, (std::vector<std::string> { "turns:t.example:443" }));
    EXPECT_EQ (list[1].username, "") << "a user name that is a number is ignored";
    EXPECT_EQ (list[2].urls, (std::vector<std::string> { "turn:x.example" }));

    const auto single = readIceServers (parsed (R"({"iceServers":{"urls":"turn:one.example"}})"));
    ASSERT_EQ (single.size(), 1u);
    EXPECT_EQ (single[0].urls.size(), 1u);

    const auto bare = readIceServers (parsed (R"([{"urls":"stun:a.example"},{"urls":"stun:b.example"}])"));
    EXPECT_EQ (bare.size(), 2u) << "a message that is itself the array";

    EXPECT_TRUE (readIceServers (parsed (R"({"state":"code"})")).empty());
    EXPECT_EQ (describeIceServers ({}), "0 stun, 0 turn udp, 0 turn tcp, 0 turns");
}

TEST (HelpIceServers, UrlLengthAndCountLimits)
{
    const std::string stem = "turn:h.example?x=";
    // Pads the stem to an exact length: the stem has 17 characters, so 300 adds 283 letters. A
    // length below 17 would wrap around, as the subtraction is unsigned.
    const auto of = [&] (size_t length)
    { return stem + std::string (length - stem.size(), 'a'); };

    auto message = json::Value::makeObject();
    auto servers = json::Value::makeArray();
    auto listed = json::Value::makeObject();
    listed["urls"] = json::Value::makeArray();
    listed["urls"].push (of (300));
    listed["urls"].push (of (299));
    servers.push (listed);
    auto alone = json::Value::makeObject();
    alone["urls"] = of (300);
    servers.push (alone);
    // The oversized server goes in first, so the server of 15 moves up to index 2 of the result
    // and shows that reading goes on after a dropped one.
    for (int count : { 16, 15 })
    {
        auto many = json::Value::makeObject();
        many["urls"] = json::Value::makeArray();
        for (int i = 0; i < count; ++i)
            many["urls"].push ("stun:s" + std::to_string (i) + ".example");
        servers.push (many);
    }
    message["iceServers"] = servers;

    const auto list = readIceServers (message);
    ASSERT_EQ (list.size(), 3u) << "the server of 16 URLs is dropped, those around it kept";
    EXPECT_EQ (list[0].urls, (std::vector<std::string> { of (299) })) << "a 300-byte array item is skipped";
    EXPECT_EQ (list[1].urls, (std::vector<std::string> { of (300) })) << "a 300-byte single string is kept";
    EXPECT_EQ (list[2].urls.size(), 15u);
}

TEST (HelpIceServers, SummaryCountsBySchemeAndTransport)
{
    // Five of the eight URLs are counted. A turn URL without a transport counts as UDP, which
    // makes two, while the stuns, upper-case TURN and http URLs fall under no heading.
    const std::vector<IceServer> list = {
        server ({ "stun:a:3478", "turn:a:3478", "turn:a:3478?transport=udp", "turn:a:3478?transport=tcp" }),
        server ({ "turns:a:443?transport=tcp", "stuns:a:5349", "TURN:a:3478", "http://a" }),
    };
    EXPECT_EQ (describeIceServers (list), "1 stun, 2 turn udp, 1 turn tcp, 1 turns");
}

TEST (HelpIceServers, RelayMethodsPreferUdpThenTlsOn443)
{
    using Relay = rtc::IceServer::RelayType;
    // Four URLs of one server yield two methods: TCP is left out beside the other two, and of the
    // two TLS ports 443 wins although 5349 is listed first.
    const auto one = server ({ "turn:r1.example:3478?transport=udp", "turn:r1.example:3478?transport=tcp",
                               "turns:r1.example:5349", "turns:r1.example:443?transport=tcp" });
    const auto methods = relayMethods ({ one });
    ASSERT_EQ (methods.size(), 2u);
    EXPECT_EQ (methods[0].relayType, Relay::TurnUdp);
    EXPECT_EQ (relayMethodText (methods[0]), "udp 3478");
    EXPECT_EQ (methods[1].relayType, Relay::TurnTls);
    EXPECT_EQ (relayMethodText (methods[1]), "tls 443");
    EXPECT_EQ (methods[1].username, "user");
    EXPECT_EQ (methods[1].password, "secret");

    auto two = one;
    // Each URL must contain "r1": a failed find would make replace throw.
    for (auto& url : two.urls)
        url.replace (url.find ("r1"), 2, "r2");
    // Methods stay grouped by server, so both ways to the first relay are tried before the second
    // relay is touched.
    const auto four = relayMethods ({ one, two });
    ASSERT_EQ (four.size(), 4u);
    const std::vector<std::pair<std::string, Relay>> expected = {
        { "r1.example", Relay::TurnUdp }, { "r1.example", Relay::TurnTls }, { "r2.example", Relay::TurnUdp }, { "r2.example", Relay::TurnTls }
    };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (four[i].hostname, expected[i].first) << i;
        EXPECT_EQ (four[i].relayType, expected[i].second) << i;
    }

    // With neither UDP nor TLS on offer, plain TCP becomes the method. The unknown transport and
    // the unknown query parameter each rule out their URL, so one method is left of four URLs.
    const auto tcpOnly = relayMethods ({ server ({ "stun:s.example", "turn:t.example:80?transport=tcp",
                                                   "turn:bad.example?transport=sctp", "turn:c.example?foo=1" }) });
    ASSERT_EQ (tcpOnly.size(), 1u) << "STUN and unparsable URLs give no method";
    EXPECT_EQ (relayMethodText (tcpOnly[0]), "tcp 80");
    EXPECT_TRUE (relayMethods ({ server ({ "stun:s.example:3478" }) }).empty());
}
