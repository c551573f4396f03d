/*
 * Checks the WebSocket layer in two steps: first the handshake and frame functions on bytes in
 * memory, then a whole client talking to a local service over TLS. The client has to be driven by
 * its caller, so receiveWithin() alternates receive() with a short wait on the socket, and pings
 * are answered during those calls. Most client tests look at both ends: what receive() returns,
 * and which events or messages the service recorded. Raw bytes sent by the service produce the
 * malformed input that a regular peer would not send.
 */
#include "net/orvixlink/signalling/WebSocketClient.h"
#include "tests/net/FakeService.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tamzo::orvixlink;
using tamzo::orvixlink::fake::FakeService;

namespace
{
struct Incoming
{
    // Stays at nothing when the wait runs out, so a test comparing kind also notices a time-out.
    WebSocketClient::Received kind = WebSocketClient::Received::nothing;
    // Holds the message, the close reason or the failure reason, depending on kind.
    std::string text;
    // Carries the close code, with 0 for a close frame that had none; for a failure it is the code
    // the client closes with.
    int32_t code = 0;
};

Incoming receiveWithin (WebSocketClient& ws, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    Incoming in;
    while (std::chrono::steady_clock::now() < deadline)
    {
        // The same string serves as message and reason, so callers find either one in text.
        in.kind = ws.receive (in.text, in.code, in.text);
        if (in.kind != WebSocketClient::Received::nothing)
            return in;
        // Waiting comes after receive(), since data already read from the socket into a buffer
        // would not make it readable again. The 50 ms limit brings the loop back to its deadline
        // check, and the result of poll is not needed because receive() is tried again anyway.
        pollfd p { ws.socket(), POLLIN, 0 };
        ::poll (&p, 1, 50);
    }
    return in;
}

WebSocketClient::Options optionsFor (const FakeService& service)
{
    WebSocketClient::Options o;
    o.url = service.url();
    o.userAgent = "Orvix-Link";
    o.connectTimeoutMs = 3000;
    return o;
}

// Builds the string from integers so that zero bytes are kept and values above 0x7F need no cast
// where frames are written out.
std::string bytes (std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back ((char) b);
    return s;
}

// Returns a port that was free a moment ago. Nothing reserves it after the close, which suits a
// test that needs a port without a listener.
int freePort()
{
    const int s = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ::bind (s, reinterpret_cast<sockaddr*> (&a), sizeof (a));
    socklen_t n = sizeof (a);
    ::getsockname (s, reinterpret_cast<sockaddr*> (&a), &n);
    ::close (s);
    return ntohs (a.sin_port);
}
} // namespace

TEST (WebSocketFrames, acceptKeyOfTheRfcExample)
{
    EXPECT_EQ (webSocketAccept ("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST (WebSocketFrames, clientFramesAreMaskedWithEachLengthForm)
{
    const unsigned char mask[4] = { 1, 2, 3, 4 };
    // The sizes sit on both sides of the format's limits: 125 is the last length held in the
    // second byte, 126 to 65535 use two extra bytes, and 65536 is the first to need eight.
    for (size_t n : { (size_t) 0, (size_t) 125, (size_t) 126, (size_t) 65535, (size_t) 65536 })
    {
        SCOPED_TRACE (n);
        const std::string payload (n, 'x');
        const std::string frame = buildClientFrame (1, payload, mask);
        // Counts the header without the four mask bytes. For 126 bytes of payload the frame is 4 +
        // 4 + 126 = 134 bytes long.
        const size_t header = n < 126 ? 2 : n <= 65535 ? 4
                                                       : 10;
        ASSERT_EQ (frame.size(), header + 4 + n);
        // 0x81 is the final-frame bit together with opcode 1, text.
        EXPECT_EQ ((unsigned char) frame[0], 0x81);
        EXPECT_NE ((unsigned char) frame[1] & 0x80, 0);
        // An empty payload has no first byte to compare. Otherwise that byte is XORed with the
        // first mask byte, 1.
        if (n > 0)
        {
            EXPECT_EQ (frame[header + 4], (char) ('x' ^ 1));
        }
    }
}

TEST (WebSocketFrames, reassemblyAroundControlFramesAndSplitInput)
{
    // A fragmented text with a ping between its parts, fed one byte at a time.
    const std::string input = bytes ({ 0x01, 0x03, 'a', 'b', 'c', 0x89, 0x01, 'p', 0x80, 0x02, 'd', 'e', 0x8A, 0x00, 0x88, 0x05, 0x03, 0xE8, 'b', 'y', 'e' });
    FrameAssembler a (1000);
    std::vector<std::pair<FrameAssembler::Kind, std::string>> seen;
    int32_t code = 0;
    for (char c : input)
    {
        a.append (std::string_view (&c, 1));
        // A new string for each input byte shows that the assembler itself keeps "abc" until "de"
        // arrives, not the caller's variable.
        std::string text;
        // next() is called until it returns nothing, because one append can complete more than one
        // frame.
        for (auto k = a.next (text, code); k != FrameAssembler::Kind::nothing; k = a.next (text, code))
            seen.emplace_back (k, text);
    }
    // Five frames give three results: the first fragment only adds to the message, and the empty
    // pong is swallowed. The ping comes out before the message it interrupts.
    ASSERT_EQ (seen.size(), 3u);
    EXPECT_EQ (seen[0], std::make_pair (FrameAssembler::Kind::ping, std::string ("p")));
    EXPECT_EQ (seen[1], std::make_pair (FrameAssembler::Kind::message, std::string ("abcde")));
    EXPECT_EQ (seen[2], std::make_pair (FrameAssembler::Kind::closed, std::string ("bye")));
    // The close payload starts with the code in big-endian order: 0x03, 0xE8 is 1000, and the rest
    // is the reason.
    EXPECT_EQ (code, 1000);
    EXPECT_EQ (a.framesParsed(), 5u);
}

TEST (WebSocketFrames, aCharacterSplitAcrossFragmentsIsJudgedOnTheWholeMessage)
{
    // A four-byte character cut between two fragments is valid text once whole.
    FrameAssembler a (1000);
    a.append (bytes ({ 0x01, 0x03, 'a', 0xF0, 0x9F, 0x80, 0x02, 0x8E, 0xB5 }));
    std::string text;
    int32_t code = 0;
    // One call consumes both fragments. Checking UTF-8 fragment by fragment would reject the
    // first, which ends after F0 9F.
    ASSERT_EQ (a.next (text, code), FrameAssembler::Kind::message) << text;
    EXPECT_EQ (text, "a\xF0\x9F\x8E\xB5");
}

TEST (WebSocketFrames, aLongFrameAndTheNextInOneAppendArriveWhole)
{
    // The first frame takes the read position past the point where the buffer is compacted
    // while the second is still waiting in it.
    std::string big (70000, '\0');
    // The factor 131 is odd, so a block of 256 bytes takes on all byte values, and i >> 8 shifts
    // the pattern from one block to the next. Lost or displaced bytes therefore change the
    // content.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char) ((i * 131 + (i >> 8)) & 0xFF);
    std::string small (200, '\0');
    for (size_t i = 0; i < small.size(); ++i)
        small[i] = (char) ('a' + i % 26);

    // Sent as binary (0x82) because the pattern is not valid UTF-8 and would be refused as text.
    // The 127 announces an eight-byte length.
    std::string input = bytes ({ 0x82, 127 });
    // Writes the length with the highest byte first: 70000 is 0x011170, so the last three bytes
    // are 0x01, 0x11, 0x70.
    for (int shift = 56; shift >= 0; shift -= 8)
        input.push_back ((char) ((big.size() >> shift) & 0xFF));
    input += big;
    // The two length bytes are 0 and 200; the fixed zero holds only while the small message stays
    // below 256 bytes.
    input += bytes ({ 0x81, 126, 0, (int) small.size() });
    input += small;

    FrameAssembler a (WebSocketClient::maxMessageBytes);
    a.append (input);
    std::vector<std::string> seen;
    std::string text;
    int32_t code = 0;
    for (auto k = a.next (text, code); k != FrameAssembler::Kind::nothing; k = a.next (text, code))
    {
        ASSERT_EQ (k, FrameAssembler::Kind::message) << text;
        seen.push_back (text);
    }
    ASSERT_EQ (seen.size(), 2u);
    // Compared with EXPECT_TRUE so that a failure prints the size instead of 70000 binary bytes.
    EXPECT_TRUE (seen[0] == big) << "first message differs (size " << seen[0].size() << ")";
    EXPECT_TRUE (seen[1] == small) << "second message differs: " << seen[1];
    EXPECT_EQ (a.bufferedBytes(), 0u);
}

TEST (WebSocketFrames, upgradeAnswers)
{
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    const std::string good = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
    // The rows with an extra header drop the last two characters of the good answer, its closing
    // blank line, and add that line again after the new header. Naming an extension or a
    // subprotocol is enough for a refusal, even with the right accept key.
    const struct
    {
        std::string head;
        bool ok;
        long status;
    } cases[] = {
        { good, true, 101 },
        { "HTTP/1.1 403 Forbidden\r\n\r\n", false, 403 },
        { "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: AAAA\r\n\r\n", false, 101 },
        { "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n", false, 101 },
        { good.substr (0, good.size() - 2) + "Sec-WebSocket-Extensions: permessage-deflate\r\n\r\n", false, 101 },
        { good.substr (0, good.size() - 2) + "Sec-WebSocket-Protocol: chat\r\n\r\n", false, 101 },
        { "HTTP/1.0 101 x\r\n\r\n", false, 0 },
        { "garbage", false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.head);
        const UpgradeCheck check = checkUpgradeResponse (c.head, key);
        EXPECT_EQ (check.ok, c.ok);
        // The status is reported even when a header causes the refusal, hence 101 in failing rows.
        // It is 0 when the first line is not an HTTP/1.1 status line.
        EXPECT_EQ (check.status, c.status);
        EXPECT_EQ (check.why.empty(), c.ok);
    }
}

TEST (WebSocketClient, messagesBothWaysPingAndClose)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    WebSocketClient ws;
    WebSocketClient::Failure failure;
    ASSERT_TRUE (ws.connect (optionsFor (service), failure)) << failure.line();
    const auto open = service.waitEvent ("open");
    // The upgrade handshake belongs to HTTP/1.1, so the TLS negotiation must not settle on HTTP/2.
    EXPECT_EQ (open.get ("alpn").stringOr (""), "http/1.1");
    EXPECT_EQ (open.get ("path").stringOr (""), "/ws");

    size_t seen = 0;
    // 16384 bytes is the most plaintext one TLS record can hold, and 200 KiB needs several
    // records. The fill letters differ (b, e, y), so a leftover message cannot pass for the next
    // one.
    for (size_t n : { (size_t) 1, (size_t) 16384, (size_t) 200 * 1024 })
    {
        SCOPED_TRACE (n);
        const std::string text (n, (char) ('a' + n % 26));
        service.send (text);
        const Incoming in = receiveWithin (ws);
        ASSERT_EQ (in.kind, WebSocketClient::Received::message);
        EXPECT_EQ (in.text, text);
        ASSERT_TRUE (ws.sendText (text));
        EXPECT_EQ (service.waitMessage (seen++), text);
    }

    FakeService::Json parts = FakeService::Json::makeArray();
    for (const char* p : { "one ", "two ", "three" })
        parts.push (p);
    FakeService::Json cmd = FakeService::Json::makeObject();
    cmd["do"] = "sendFragments";
    cmd["parts"] = parts;
    service.command (cmd);
    Incoming in = receiveWithin (ws);
    ASSERT_EQ (in.kind, WebSocketClient::Received::message);
    EXPECT_EQ (in.text, "one two three");

    // The client answers a ping only while receive() runs, so the loop below switches between
    // looking for the pong and reading for 50 ms.
    cmd = FakeService::Json::makeObject();
    cmd["do"] = "ping";
    service.command (cmd);
    // The pong goes out while the client reads; nothing reaches the caller.
    for (int i = 0; i < 20 && service.waitEvent ("pong", 0, 50).isNull(); ++i)
        EXPECT_EQ (receiveWithin (ws, 50).kind, WebSocketClient::Received::nothing);
    EXPECT_FALSE (service.waitEvent ("pong", 0, 2000).isNull());

    service.close (1000, "bye");
    in = receiveWithin (ws);
    EXPECT_EQ (in.kind, WebSocketClient::Received::closed);
    EXPECT_EQ (in.code, 1000);
    EXPECT_EQ (in.text, "bye");
    // The service's own event shows that the close was answered with the same code, not merely
    // noticed by the client.
    EXPECT_EQ (service.waitEvent ("closed").get ("code").intOr (0), 1000);
}

TEST (WebSocketClient, headersAndAMessageRightBehindTheUpgrade)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    FakeService::Json greet = FakeService::Json::makeObject();
    greet["do"] = "greet";
    greet["text"] = "{\"type\":\"hello\"}";
    // Must reach the service before the connection does, so that the text can follow directly
    // behind the upgrade answer. Bytes read past the end of the headers then have to go to the
    // frame parser instead of being lost.
    service.command (greet);
    service.waitEvent ("done", 0, 200); // greet answers nothing; give the line time to land
    WebSocketClient ws;
    WebSocketClient::Failure failure;
    auto options = optionsFor (service);
    options.url = service.url ("/ws?a=1");
    options.headers = { "Authorization: Bearer abc", "x-orvix-mirror: 1" };
    ASSERT_TRUE (ws.connect (options, failure)) << failure.line();
    const Incoming in = receiveWithin (ws);
    ASSERT_EQ (in.kind, WebSocketClient::Received::message);
    EXPECT_EQ (in.text, "{\"type\":\"hello\"}");

    const auto open = service.waitEvent ("open");
    EXPECT_EQ (open.get ("path").stringOr (""), "/ws?a=1");
    // The service reports headers as pairs of name and value; joining them allows whole lines to
    // be compared.
    std::vector<std::string> lines;
    for (const auto& h : open.get ("headers").items)
        lines.push_back (h.items.at (0).text + ": " + h.items.at (1).text);
    for (const char* expected : { "Authorization: Bearer abc", "x-orvix-mirror: 1", "User-Agent: Orvix-Link", "Sec-WebSocket-Version: 13" })
        EXPECT_NE (std::find (lines.begin(), lines.end(), expected), lines.end()) << expected;
    // The client offers no extension, in line with checkUpgradeResponse() refusing an answer that
    // names one.
    for (const auto& l : lines)
        EXPECT_EQ (l.find ("Sec-WebSocket-Extensions"), std::string::npos);
}

TEST (WebSocketClient, malformedFramesCloseWithANamedReason)
{
    const char* forbiddenCode = "close frame with a forbidden or unregistered code";
    std::string big (1024 * 1024, 'x');
    // Both rows over the cap announce 1114113 bytes in total (0x110001, and 0x100000 + 0x010001)
    // but never send the payload of the offending frame, so the refusal has to come from the
    // header alone. Close codes are two big-endian bytes: 0x0B, 0xB7 is 2999 and 0x13, 0x88 is
    // 5000.
    const struct
    {
        const char* name;
        std::string frame;
        int code;
        const char* reason;
    } cases[] = {
        { "masked by the server", bytes ({ 0x81, 0x81, 1, 2, 3, 4, 'a' }), 1002, "masked frame from the server" },
        { "reserved bits", bytes ({ 0xC1, 0x01, 'a' }), 1002, "reserved bits set in a frame" },
        { "opcode 3", bytes ({ 0x83, 0x01, 'a' }), 1002, "frame with an unknown opcode" },
        { "126-byte ping", bytes ({ 0x89, 0x7E, 0x00, 0x7E }) + std::string (126, 'p'), 1002, "control frame longer than 125 bytes" },
        { "fragmented ping", bytes ({ 0x09, 0x00 }), 1002, "fragmented control frame" },
        { "stray continuation", bytes ({ 0x80, 0x01, 'a' }), 1002, "continuation frame outside a message" },
        { "length 2^63", bytes ({ 0x82, 0x7F, 0x80, 0, 0, 0, 0, 0, 0, 0 }), 1002, "frame length out of range" },
        { "one frame over the cap", bytes ({ 0x82, 0x7F, 0, 0, 0, 0, 0, 0x11, 0, 0x01 }), 1009, "message too big" },
        { "fragments over the cap", bytes ({ 0x02, 0x7F, 0, 0, 0, 0, 0, 0x10, 0, 0 }) + big + bytes ({ 0x80, 0x7F, 0, 0, 0, 0, 0, 0x01, 0, 0x01 }), 1009, "message too big" },
        { "text with a stray continuation byte", bytes ({ 0x81, 0x03, 'a', 0x80, 'b' }), 1007, "text message not valid UTF-8" },
        { "text with an overlong slash", bytes ({ 0x81, 0x02, 0xC0, 0xAF }), 1007, "text message not valid UTF-8" },
        { "text with a surrogate", bytes ({ 0x81, 0x03, 0xED, 0xA0, 0x80 }), 1007, "text message not valid UTF-8" },
        { "text past U+10FFFF", bytes ({ 0x81, 0x04, 0xF4, 0x90, 0x80, 0x80 }), 1007, "text message not valid UTF-8" },
        { "text cut inside a character", bytes ({ 0x01, 0x01, 'a', 0x80, 0x02, 0xE2, 0x82 }), 1007, "text message not valid UTF-8" },
        { "close reason not UTF-8", bytes ({ 0x88, 0x03, 0x03, 0xE8, 0xFF }), 1007, "close reason not valid UTF-8" },
        // Codes a peer may not send: answered with 1002, never echoed.
        { "close code 999", bytes ({ 0x88, 0x02, 0x03, 0xE7 }), 1002, forbiddenCode },
        { "close code 1004", bytes ({ 0x88, 0x02, 0x03, 0xEC }), 1002, forbiddenCode },
        { "close code 1005", bytes ({ 0x88, 0x02, 0x03, 0xED }), 1002, forbiddenCode },
        { "close code 1006", bytes ({ 0x88, 0x02, 0x03, 0xEE }), 1002, forbiddenCode },
        { "close code 1015", bytes ({ 0x88, 0x02, 0x03, 0xF7 }), 1002, forbiddenCode },
        { "close code 2999", bytes ({ 0x88, 0x02, 0x0B, 0xB7 }), 1002, forbiddenCode },
        { "close code 5000", bytes ({ 0x88, 0x02, 0x13, 0x88 }), 1002, forbiddenCode },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each row ends its connection, so the next one starts with a new service and client.
        FakeService service;
        ASSERT_TRUE (service.running());
        WebSocketClient ws;
        WebSocketClient::Failure failure;
        ASSERT_TRUE (ws.connect (optionsFor (service), failure)) << failure.line();
        service.waitEvent ("open");
        // Writes the bytes as they are, without the service framing them, and only after the open
        // so that they follow the handshake.
        service.raw (c.frame);
        const Incoming in = receiveWithin (ws);
        EXPECT_EQ (in.kind, WebSocketClient::Received::failed);
        EXPECT_EQ (in.text, c.reason);
        EXPECT_EQ (in.code, c.code);
        // Confirms that the client really sent a close frame with this code before giving up the
        // connection.
        EXPECT_EQ (service.waitEvent ("closed").get ("code").intOr (0), c.code);
    }
}

TEST (WebSocketClient, aCloseWithACodeThatMayTravelIsEchoed)
{
    // The codes next to the forbidden ones: registered late (1012 to 1014), the edges of the
    // application range, and a close without a code (echoed without one).
    for (const int code : { 1001, 1003, 1007, 1012, 1014, 3000, 4999, 0 })
    {
        SCOPED_TRACE (code);
        FakeService service;
        ASSERT_TRUE (service.running());
        WebSocketClient ws;
        WebSocketClient::Failure failure;
        ASSERT_TRUE (ws.connect (optionsFor (service), failure)) << failure.line();
        service.waitEvent ("open");
        // Splits the code into its two bytes, high byte first: 3000 is 0x0BB8, sent as 0x0B, 0xB8.
        // For 0 the frame has no payload at all.
        service.raw (code == 0 ? bytes ({ 0x88, 0x00 }) : bytes ({ 0x88, 0x02, code >> 8, code & 0xFF }));
        const Incoming in = receiveWithin (ws);
        EXPECT_EQ (in.kind, WebSocketClient::Received::closed);
        EXPECT_EQ (in.code, code);
        // python websockets reports a close without a code as 1005.
        EXPECT_EQ (service.waitEvent ("closed").get ("code").intOr (0), code == 0 ? 1005 : code);
    }
}

TEST (WebSocketClient, ourCloseSendsOnlyACodeThatMayTravelAndAWholeReason)
{
    // A caller's forbidden code goes out as 1000, and a reason over the frame's 123 bytes is
    // cut before a character, not inside one (python websockets refuses a reason that is not
    // valid UTF-8).
    std::string reason;
    while (reason.size() < 200)
        reason += "\xC3\xA9"; // U+00E9, two bytes: the 123rd byte starts a character
    FakeService service;
    ASSERT_TRUE (service.running());
    WebSocketClient ws;
    WebSocketClient::Failure failure;
    ASSERT_TRUE (ws.connect (optionsFor (service), failure)) << failure.line();
    service.waitEvent ("open");
    // 1005 only stands for "no code received" and may not appear in a frame, so it also serves as
    // the forbidden code here.
    ws.close (1005, reason);
    const auto closed = service.waitEvent ("closed");
    EXPECT_EQ (closed.get ("code").intOr (0), 1000);
    // A control frame holds 125 bytes, two of them for the code. In the 123 left, 61 two-byte
    // characters fit, which makes 122 bytes.
    EXPECT_EQ (closed.get ("reason").stringOr (""), reason.substr (0, 122));
}

TEST (WebSocketClient, failureLinesNameTheStage)
{
    ::setenv ("RES_OPTIONS", "timeout:1 attempts:1", 1);
    const std::string closedPort = "wss://127.0.0.1:" + std::to_string (freePort()) + "/ws";
    // A row without a leaf starts no service and uses its own address. The expected parts are
    // searched for anywhere in the line, and the space after a number keeps "curl=7 " from
    // matching a longer one such as 77.
    const struct
    {
        const char* name;
        const char* leaf;
        const char* upgrade;
        std::string url; // empty: the service's
        std::vector<std::string> expected;
    } cases[] = {
        { "closed port", nullptr, nullptr, closedPort, { "stage=connect curl=7 ", " errno=111" } },
        { "unresolvable name", nullptr, nullptr, "wss://nowhere.invalid/ws", { "stage=dns curl=6 " } },
        { "certificate for another name", "othername", "normal", {}, { "stage=tls curl=60 " } },
        { "untrusted CA", "untrusted", "normal", {}, { "stage=tls ", " tls_verify=" } },
        { "refused upgrade", "trusted", "refuse", {}, { "stage=upgrade curl=22 ", " http=403" } },
        { "wrong accept key", "trusted", "badaccept", {}, { "stage=upgrade curl=22 ", "Sec-WebSocket-Accept does not match", " http=101" } },
        { "silent upgrade", "trusted", "silent", {}, { "stage=upgrade curl=28 " } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared outside the if, so that the service is still running when connect() is called.
        std::unique_ptr<FakeService> service;
        WebSocketClient::Options options;
        // Bounds the silent upgrade, which ends only by this time-out (curl code 28).
        options.connectTimeoutMs = 1500;
        options.url = c.url;
        if (c.leaf != nullptr)
        {
            service = std::make_unique<FakeService> (c.leaf, c.upgrade);
            ASSERT_TRUE (service->running());
            options.url = service->url();
        }
        WebSocketClient ws;
        WebSocketClient::Failure failure;
        ASSERT_FALSE (ws.connect (options, failure));
        const std::string line = failure.line();
        for (const auto& part : c.expected)
            EXPECT_NE (line.find (part), std::string::npos) << line << " lacks " << part;
        // A verification result of 0 means success, so it must not appear. For the untrusted CA
        // this also means the reported value is not zero.
        EXPECT_EQ (line.find (" tls_verify=0"), std::string::npos) << line;
        EXPECT_FALSE (ws.isOpen());
    }
}

TEST (WebSocketClient, anAbortEndsAnUpgradeWaitAtOnce)
{
    FakeService service ("trusted", "silent");
    ASSERT_TRUE (service.running());
    auto options = optionsFor (service);
    // Long enough that the time-out cannot be what ends the wait.
    options.connectTimeoutMs = 20000;
    const auto started = std::chrono::steady_clock::now();
    // Becomes true 300 ms after the start and stays true. The service never answers the upgrade,
    // so connect() has to ask this function while it waits.
    options.abortRequested = [started]
    { return std::chrono::steady_clock::now() - started > std::chrono::milliseconds (300); };
    WebSocketClient ws;
    WebSocketClient::Failure failure;
    EXPECT_FALSE (ws.connect (options, failure));
    // The abort, not the 20 s time-out, ended it.
    EXPECT_EQ (failure.code, CURLE_ABORTED_BY_CALLBACK);
}
