// Against an independent stack: python3-aiortc driven by interop/aiortc_peer.py on
// 127.0.0.1, as offerer with both channels and as answerer, over host candidates and
// through coturn over UDP (relayed candidates only, or beside host ones); 262144-byte
// messages both ways, checked by their SHA-256.

#include "tests/net/ice/CoturnServer.h"
#include "tests/net/rtc/RtcTestSupport.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace rtctest;

namespace
{
// Gives two lower-case digits for each byte, high half first, so 0xB1 becomes "b1". The result is
// compared as text with the hash the script prints, so case and length count.
std::string sha256Hex (const rtc::binary& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256 ((const unsigned char*) bytes.data(), bytes.size(), digest);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (auto b : digest)
    {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

/** The value of "key" in one JSON line the script wrote (a string, or a number as text). */
std::string field (const std::string& line, const std::string& key)
{
    // The search includes the colon and one space, so the script has to write its JSON with that
    // spacing. The 4 added below covers two quotes, the colon and the space: in {"got": "video"}
    // the key is found at 1, and 1 + 3 + 4 = 8 is the quote that opens the value.
    const auto at = line.find ("\"" + key + "\": ");
    if (at == std::string::npos)
        return {};
    auto position = at + key.size() + 4;
    // A value without a quote is a number or true/false and runs to the next comma or closing
    // brace. It is returned as written, which is why callers compare with "262144" or "true".
    if (line[position] != '"')
    {
        const auto end = line.find_first_of (",}", position);
        return line.substr (position, end - position);
    }
    std::string value;
    for (++position; position < line.size() && line[position] != '"'; ++position)
    {
        if (line[position] == '\\' && position + 1 < line.size())
        {
            // Only \r and \n become control characters. After any other backslash the next
            // character is kept as it stands, which is right for \" and \\.
            const char next = line[++position];
            value += next == 'r' ? '\r' : next == 'n' ? '\n'
                                                      : next;
        }
        else
            value += line[position];
    }
    return value;
}

// Undoes what field() does for carriage returns, line feeds, quotes and backslashes. Commands to
// the script are single lines, so the line breaks of a description must be escaped before it is
// sent.
std::string jsonString (const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string ("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// Runs the script as a child that is spoken to in JSON lines. Reading goes through next(), which
// records each line it takes. A line skipped while waiting for another key can therefore still be
// found later with linesWith().
class AiortcPeer : public icetest::LinePeer
{
public:
    explicit AiortcPeer (std::vector<std::string> extra)
        : LinePeer (arguments (std::move (extra)), "{\"quit\": true}")
    {
    }

    /** The next line holding `key`, skipping others into `seen`; empty on timeout. */
    std::string next (const std::string& key, int timeoutMs)
    {
        // The deadline is fixed once, so skipped lines use up the time allowed and do not extend
        // it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        for (;;)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
            // The time left can fall below zero between two lines; it is held at 0 so that no
            // negative timeout is passed on.
            const auto line = nextLine ((int) std::max<long long> (0, left));
            if (! line.has_value())
                return {};
            // Recorded before the test, so the matching line is in seen too. The loops that call
            // next() until linesWith() has counted enough lines rely on that.
            seen.push_back (*line);
            // The quotes are part of the match: looking for "open" does not stop at a line whose
            // key is "reopened".
            if (line->find ("\"" + key + "\"") != std::string::npos)
                return *line;
        }
    }

    /** Every line seen so far that holds `key`. */
    std::vector<std::string> linesWith (const std::string& key) const
    {
        // Looks only at lines that next() has already taken and never waits for new ones.
        std::vector<std::string> found;
        for (const auto& line : seen)
            if (line.find ("\"" + key + "\"") != std::string::npos)
                found.push_back (line);
        return found;
    }

    std::vector<std::string> seen;

private:
    // Static because it runs while the base class is still being constructed, before this object
    // may be used.
    static std::vector<std::string> arguments (std::vector<std::string> extra)
    {
        // The script's path is formed by joining adjacent literals, so ZANTU_RTC_TEST_DIR has to
        // be defined as a string literal. The options of the test come last.
        std::vector<std::string> args = { ZANTU_DEBIAN_PYTHON, ZANTU_RTC_TEST_DIR "/interop/aiortc_peer.py", "--limit", "60" };
        args.insert (args.end(), extra.begin(), extra.end());
        return args;
    }
};

struct InteropCase
{
    // Becomes the end of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    bool weOffer;
    bool throughTurn;
    /** With a TURN server at hand, relayed candidates only; otherwise host ones as well, and
        either side may end up sending on a pair the other did not select. */
    bool relayOnly = true;
};

class RtcInteropThreads : public ::testing::TestWithParam<InteropCase>
{
};

// Both channels must be open on both sides before the call. The ASSERTs inside only leave this
// function, so the caller wraps it in ASSERT_NO_FATAL_FAILURE.
void exchangeLargeMessages (Side& ours, AiortcPeer& theirs)
{
    // Each channel gets its own pattern, so a message delivered on the wrong channel shows up as a
    // wrong hash.
    const rtc::binary mine[2] = { pattern (262144, 11), pattern (262144, 12) };
    const char* labels[2] = { "video", "input" };
    for (int i = 0; i < 2; ++i)
    {
        // The shared pointer is copied out through read(), and the sends are then made outside it.
        auto channel = ours.read<std::shared_ptr<rtc::DataChannel>> ([&] (Side& s)
                                                                     { return s.channels[labels[i]].channel; });
        ASSERT_TRUE (channel->send (std::string ("hello ") + labels[i]));
        ASSERT_TRUE (channel->send (mine[i]));
    }
    // What aiortc received, by hash.
    while (theirs.linesWith ("got").size() < 2)
        ASSERT_FALSE (theirs.next ("got", 30000).empty()) << "aiortc received too little";
    // The "got" lines can come in either order, so each channel is looked up by its label. The
    // matched flag catches the case where two lines came but both were for the same channel.
    for (int i = 0; i < 2; ++i)
    {
        bool matched = false;
        for (const auto& line : theirs.linesWith ("got"))
            if (field (line, "got") == labels[i])
            {
                EXPECT_EQ (field (line, "size"), "262144");
                EXPECT_EQ (field (line, "sha256"), sha256Hex (mine[i]));
                matched = true;
            }
        EXPECT_TRUE (matched) << labels[i];
    }
    // Some "text" lines may already have been taken while waiting for "got". Counting the recorded
    // lines first avoids waiting for one that will not come again.
    while (theirs.linesWith ("text").size() < 2)
        ASSERT_FALSE (theirs.next ("text", 30000).empty()) << "aiortc received no text";
    // In these lines "text" holds the channel's name and "value" what was received on it.
    for (const auto& line : theirs.linesWith ("text"))
        EXPECT_EQ (field (line, "value"), "hello " + field (line, "text"));

    // What we received from aiortc, by hash.
    while (theirs.linesWith ("sent").size() < 2)
        ASSERT_FALSE (theirs.next ("sent", 30000).empty()) << "aiortc sent too little";
    const auto sent = theirs.linesWith ("sent");
    for (const auto& line : sent)
    {
        const auto label = field (line, "sent");
        // The "sent" line travels over the script's pipe and the message over the connection, so
        // the line can be here first; the message has to be waited for.
        ASSERT_TRUE (ours.waitFor ([&] (Side& s)
                                   { return ! s.channels[label].messages.empty(); },
                                   30000))
            << label;
        const auto hash = ours.read<std::string> (
            [&] (Side& s)
            {
                const auto& message = s.channels[label].messages.front();
                // Index 0 is the binary alternative. A text message gives an empty string instead,
                // which equals no hash and so fails the check below, where std::get on the wrong
                // alternative would throw.
                return message.index() == 0 ? sha256Hex (std::get<rtc::binary> (message)) : std::string();
            });
        EXPECT_EQ (hash, field (line, "sha256")) << label;
    }
}
} // namespace

TEST_P (RtcInteropThreads, ChannelsOpenAndLargeMessagesCrossWhole)
{
    // Declared before both peers so that it is destroyed after them; the relay then outlives the
    // connections that run through it.
    std::unique_ptr<icetest::Coturn> server;
    auto config = loopbackConfig();
    // The script is given the role opposite to ours.
    std::vector<std::string> extra = { "--role", GetParam().weOffer ? "answer" : "offer" };
    if (GetParam().throughTurn)
    {
        server = std::make_unique<icetest::Coturn> (false);
        ASSERT_TRUE (server->ready);
        // Only our own configuration is narrowed. The script gets the same TURN arguments whether
        // relayOnly is set or not.
        if (GetParam().relayOnly)
            config.iceTransportPolicy = rtc::TransportPolicy::Relay;
        config.iceServers.emplace_back ("127.0.0.1", server->port, icetest::turnUser, icetest::turnPassword,
                                        rtc::IceServer::RelayType::TurnUdp);
        extra.insert (extra.end(), { "--turn", "127.0.0.1:" + std::to_string (server->port), "--user",
                                     icetest::turnUser, "--password", icetest::turnPassword });
    }
    AiortcPeer theirs (extra);
    ASSERT_TRUE (theirs.started());
    Side ours (config);

    if (GetParam().weOffer)
    {
        // The channels are created before the local description is set, so that the offer has a
        // data section to describe. In the other branch we create none: both come from the peer.
        ours.watch (ours.pc->createDataChannel ("video"));
        ours.watch (ours.pc->createDataChannel ("input"));
        ours.pc->setLocalDescription (rtc::Description::Type::Offer);
        // Descriptions are all that passes between the two sides here; candidates are not sent on
        // their own, so this text has to hold them already.
        const auto offer = waitForLocalSdp (ours, 20000);
        ASSERT_FALSE (offer.empty());
        theirs.write ("{\"sdp\": " + jsonString (offer) + "}");
        const auto answer = theirs.next ("sdp", 30000);
        ASSERT_FALSE (answer.empty()) << "aiortc gave no answer";
        ours.pc->setRemoteDescription (rtc::Description (field (answer, "sdp"), rtc::Description::Type::Answer));
    }
    else
    {
        const auto offer = theirs.next ("sdp", 30000);
        ASSERT_FALSE (offer.empty()) << "aiortc gave no offer";
        // The order is fixed: an answer can be made only once the remote offer is set.
        ours.pc->setRemoteDescription (rtc::Description (field (offer, "sdp"), rtc::Description::Type::Offer));
        ours.pc->setLocalDescription (rtc::Description::Type::Answer);
        const auto answer = waitForLocalSdp (ours, 20000);
        ASSERT_FALSE (answer.empty());
        theirs.write ("{\"sdp\": " + jsonString (answer) + "}");
    }

    // As answerer we have no entry for a channel until the peer opens it. Testing count() first
    // keeps operator[] from adding an empty one.
    auto bothOpen = [] (Side& s)
    { return s.channels.count ("video") && s.channels["video"].opened && s.channels.count ("input") && s.channels["input"].opened; };
    ASSERT_TRUE (ours.waitFor (bothOpen, 30000));
    // aiortc sends on a channel as it opens; by then both "open" lines are out.
    ASSERT_FALSE (theirs.next ("open", 30000).empty());
    // Without the wrapper a fatal failure in the helper would end only the helper, and the test
    // would run on.
    ASSERT_NO_FATAL_FAILURE (exchangeLargeMessages (ours, theirs));

    // Checked only for the relay-only rows, since with host candidates at hand a host pair may be
    // selected. Only our end is held to Relayed.
    if (GetParam().throughTurn && GetParam().relayOnly)
    {
        rtc::Candidate local, remote;
        ASSERT_TRUE (ours.pc->getSelectedCandidatePair (&local, &remote));
        EXPECT_EQ (local.type(), rtc::Candidate::Type::Relayed);
    }
}

namespace
{
/** We offer "video" and "input" to the peer and wait until both are open on both sides. */
void connectAsOfferer (Side& ours, AiortcPeer& theirs)
{
    // The same steps as the weOffer branch above, for tests that need a connection before their
    // real subject starts. It fails through ASSERT, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ours.watch (ours.pc->createDataChannel ("video"));
    ours.watch (ours.pc->createDataChannel ("input"));
    ours.pc->setLocalDescription (rtc::Description::Type::Offer);
    const auto offer = waitForLocalSdp (ours, 20000);
    ASSERT_FALSE (offer.empty());
    theirs.write ("{\"sdp\": " + jsonString (offer) + "}");
    const auto answer = theirs.next ("sdp", 30000);
    ASSERT_FALSE (answer.empty()) << "aiortc gave no answer";
    ours.pc->setRemoteDescription (rtc::Description (field (answer, "sdp"), rtc::Description::Type::Answer));
    ASSERT_TRUE (ours.waitFor ([] (Side& s)
                               { return s.channels["video"].opened && s.channels["input"].opened; },
                               30000));
    ASSERT_FALSE (theirs.next ("open", 30000).empty());
}
} // namespace

TEST (RtcInteropLimits, ThePeersOwnMessageLimitIsKept)
{
    // aiortc as it comes announces 65536 bytes: one more is refused at send, 65536 cross whole.
    AiortcPeer theirs ({ "--role", "answer", "--announce", "0", "--size", "1000" });
    ASSERT_TRUE (theirs.started());
    Side ours (loopbackConfig());
    ASSERT_NO_FATAL_FAILURE (connectAsOfferer (ours, theirs));
    auto channel = ours.read<std::shared_ptr<rtc::DataChannel>> ([] (Side& s)
                                                                 { return s.channels["video"].channel; });
    // What a channel reports as its limit is the figure the peer announced.
    EXPECT_EQ (channel->maxMessageSize(), 65536u);
    // One byte over the limit must give false and leave the channel usable: the 65536 bytes sent
    // next have to arrive whole.
    EXPECT_FALSE (channel->send (pattern (65537, 21)));
    const auto largest = pattern (65536, 22);
    ASSERT_TRUE (channel->send (largest));
    for (;;)
    {
        const auto line = theirs.next ("got", 30000);
        ASSERT_FALSE (line.empty()) << "aiortc received nothing";
        // The script may also report a message on "input"; only the line for "video" decides.
        if (field (line, "got") != "video")
            continue;
        EXPECT_EQ (field (line, "size"), "65536");
        EXPECT_EQ (field (line, "sha256"), sha256Hex (largest));
        break;
    }
}

TEST (RtcInteropLimits, ADuplicateOpenOnAStreamInUseResetsItAndMakesNoChannel)
{
    // Pins the refusal in acceptChannel: a second DATA_CHANNEL_OPEN on "video"'s stream must not
    // put a new channel in its place; the stream is reset, so both ends see "video" close.
    AiortcPeer theirs ({ "--role", "answer", "--size", "1000" });
    ASSERT_TRUE (theirs.started());
    Side ours (loopbackConfig());
    ASSERT_NO_FATAL_FAILURE (connectAsOfferer (ours, theirs));
    // Has the script send a second open message on the stream of "video" under another label. The
    // "reopened" line tells that it has been done.
    theirs.write ("{\"reopen\": \"video\", \"as\": \"intruder\"}");
    ASSERT_FALSE (theirs.next ("reopened", 30000).empty());
    ASSERT_TRUE (ours.waitFor ([] (Side& s)
                               { return s.channels["video"].closedCount > 0; },
                               30000))
        << "the stream in use was not reset";
    // The "closed" line may have been taken while next() was waiting for "reopened". It would not
    // be returned again, so the recorded lines are searched before new ones are awaited.
    bool theirsClosed = false;
    for (const auto& line : theirs.linesWith ("closed"))
        theirsClosed = theirsClosed || field (line, "closed") == "video";
    while (! theirsClosed)
    {
        const auto line = theirs.next ("closed", 30000);
        ASSERT_FALSE (line.empty()) << "aiortc's video channel did not close";
        theirsClosed = field (line, "closed") == "video";
    }
    // read() hands back a value, hence the int and the return 0. The checks are EXPECTs because an
    // ASSERT's bare return would not compile in a lambda that returns int.
    ours.read<int> ([] (Side& s)
                    {
        // count() does not insert, while operator[] would create the very entry this line shows to
        // be absent.
        EXPECT_EQ (s.channels.count ("intruder"), 0u);
        // Exactly one: the close must not be reported twice.
        EXPECT_EQ (s.channels["video"].closedCount, 1);
        EXPECT_FALSE (s.channels["input"].closedCount > 0);
        return 0; });
    auto input = ours.read<std::shared_ptr<rtc::DataChannel>> ([] (Side& s)
                                                               { return s.channels["input"].channel; });
    // Only the one stream may be reset; the association and its other channel have to carry on,
    // which the "text" line from the script confirms.
    EXPECT_TRUE (input->send (std::string ("still here")));
    EXPECT_FALSE (theirs.next ("text", 30000).empty());
}

namespace
{
/** The stack's log lines for one test; the logger is turned off again when it goes. */
class LogLines
{
public:
    // The callback holds this and may be called from the stack's own threads while the test is
    // reading, so each access to lines takes the lock. Only messages that pass the Warning level
    // get here; a test cannot wait for a less severe one.
    LogLines()
    {
        rtc::InitLogger (rtc::LogLevel::Warning, [this] (rtc::LogLevel, std::string line)
                         {
            std::lock_guard<std::mutex> hold (lock);
            lines.push_back (std::move (line)); });
    }
    // The destructor's body runs before the members are destroyed, so the callback is removed
    // while lock and lines still exist.
    ~LogLines() { rtc::InitLogger (rtc::LogLevel::None); }

    bool contains (const std::string& part)
    {
        std::lock_guard<std::mutex> hold (lock);
        return std::any_of (lines.begin(), lines.end(), [&] (const std::string& l)
                            { return l.find (part) != std::string::npos; });
    }

private:
    std::mutex lock;
    std::vector<std::string> lines;
};
} // namespace

TEST (RtcInteropChannelTypes, APeersChannelIsServedAsItsOpenAsked)
{
    // Pins the reading of DATA_CHANNEL_OPEN's type and reliability: aiortc's unordered and
    // partially reliable channels were served reliable and ordered. Each is now served as
    // asked (the U bit of the DATA chunks aiortc receives, the reliability we report), and a
    // type nobody defined opens no channel: its stream is reset at once, the reason logged.
    LogLines log;
    AiortcPeer theirs ({ "--role", "answer", "--size", "1000" });
    ASSERT_TRUE (theirs.started());
    Side ours (loopbackConfig());
    ASSERT_NO_FATAL_FAILURE (connectAsOfferer (ours, theirs));

    using Kind = rtc::DataChannel::Reliability::Kind;
    // The options text is pasted into the "create" command as JSON. The meaning of value depends
    // on kind: a number of retransmissions, a lifetime in milliseconds, or 0 for a reliable
    // channel. The row with maxRetransmits 0 must still come out as Kind::retransmits; a zero
    // limit is not the same as no limit.
    const struct
    {
        const char* label;
        const char* options;
        Kind kind;
        bool unordered;
        uint32_t value;
    } cases[] = {
        { "reliable", "\"ordered\": true", Kind::reliable, false, 0 },
        { "unordered", "\"ordered\": false", Kind::reliable, true, 0 },
        { "no-retransmits", "\"ordered\": false, \"maxRetransmits\": 0", Kind::retransmits, true, 0 },
        { "three-retransmits", "\"ordered\": true, \"maxRetransmits\": 3", Kind::retransmits, false, 3 },
        { "timed", "\"ordered\": false, \"maxPacketLifeTime\": 1500", Kind::lifetime, true, 1500 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        theirs.write (std::string ("{\"create\": \"") + c.label + "\", " + c.options + "}");
        // The channel is opened by the peer, so its entry appears some time after the command;
        // count() guards the lookup until then.
        ASSERT_TRUE (ours.waitFor ([&] (Side& s)
                                   { return s.channels.count (c.label) && s.channels[c.label].opened; },
                                   30000));
        auto channel = ours.read<std::shared_ptr<rtc::DataChannel>> ([&] (Side& s)
                                                                     { return s.channels[c.label].channel; });
        const auto r = channel->reliability();
        EXPECT_EQ (r.kind, c.kind);
        EXPECT_EQ (r.unordered, c.unordered);
        EXPECT_EQ (r.value, c.value);
        ASSERT_TRUE (channel->send (std::string ("on ") + c.label));
        std::string line;
        // The line starts empty, so field() gives an empty string and the loop reads at least
        // once. Lines for other channels are passed over.
        while (field (line, "text") != c.label)
        {
            line = theirs.next ("text", 30000);
            ASSERT_FALSE (line.empty()) << "aiortc received nothing on " << c.label;
        }
        EXPECT_EQ (field (line, "value"), std::string ("on ") + c.label);
        // Here the peer reports how our message reached it, which shows that the setting is
        // applied to what we send and not only reported by reliability().
        EXPECT_EQ (field (line, "unordered"), c.unordered ? "true" : "false");
    }

    // Type 127 is 0x7F, the form in which the log message below names it.
    theirs.write ("{\"rawopen\": \"strange\", \"type\": 127}");
    ASSERT_FALSE (theirs.next ("rawopened", 30000).empty());
    const std::string reason = "channel type 0x7F is not one this side serves";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    // LogLines offers no way to wait, so it is polled every 20 ms for up to 30 seconds.
    while (! log.contains (reason) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_TRUE (log.contains (reason));
    ours.read<int> ([] (Side& s)
                    {
        // Checked only after the refusal was looked for in the log; earlier, a missing entry could
        // merely mean that the open had not arrived yet.
        EXPECT_EQ (s.channels.count ("strange"), 0u);
        return 0; });
    // The channels already open go on.
    auto reliable = ours.read<std::shared_ptr<rtc::DataChannel>> ([] (Side& s)
                                                                  { return s.channels["reliable"].channel; });
    EXPECT_TRUE (reliable->send (std::string ("still here")));
    EXPECT_FALSE (theirs.next ("text", 30000).empty());
}

TEST (RtcInteropChannelTypes, aLostMessageIsSentAsOftenAsItsChannelAllows)
{
    // Pins the PR-SCTP policy on the wire: aiortc throws away every copy of one message on
    // each channel, and the copies that came are counted. A channel of 0 retransmissions sends
    // it once, one of 2 three times, one with a 300 ms lifetime stops within its lifetime, and
    // a reliable one goes on (the policies swapped, or left off, send other counts).
    AiortcPeer theirs ({ "--role", "answer", "--size", "1000" });
    ASSERT_TRUE (theirs.started());
    Side ours (loopbackConfig());
    ASSERT_NO_FATAL_FAILURE (connectAsOfferer (ours, theirs));
    // A limit of n retransmissions allows 1 + n copies: 1 for 0 and 3 for 2. The 300 ms have run
    // out before the first retransmission is due at about a second, so one copy is expected and a
    // second tolerated. The reliable channel reaches 4 by the seventh second; its upper bound is
    // deliberately wide. "reliable" must stay the last row, because the loop at the end leaves the
    // last one out.
    const struct
    {
        const char* label;
        const char* options;
        int fewestCopies, mostCopies;
    } cases[] = {
        { "no-retransmits", "\"ordered\": false, \"maxRetransmits\": 0", 1, 1 },
        { "two-retransmits", "\"ordered\": false, \"maxRetransmits\": 2", 3, 3 },
        { "lifetime-300", "\"ordered\": false, \"maxPacketLifeTime\": 300", 1, 2 },
        { "reliable", "\"ordered\": false", 4, 100 },
    };
    // Filled in the order of cases, so that one index serves both in the loops below.
    std::vector<std::shared_ptr<rtc::DataChannel>> channels;
    for (const auto& c : cases)
    {
        theirs.write (std::string ("{\"create\": \"") + c.label + "\", " + c.options + "}");
        ASSERT_TRUE (ours.waitFor ([&] (Side& s)
                                   { return s.channels.count (c.label) && s.channels[c.label].opened; },
                                   30000))
            << c.label;
        channels.push_back (ours.read<std::shared_ptr<rtc::DataChannel>> ([&] (Side& s)
                                                                          { return s.channels[c.label].channel; }));
        const std::string lost = std::string ("lost on ") + c.label;
        // The text must equal the one sent later to the letter, since the script picks out the
        // message by it. The answer to the "copies" query is awaited as the sign that the script
        // has taken the command before anything is sent.
        theirs.write ("{\"drop\": \"" + lost + "\"}");
        theirs.write ("{\"copies\": \"" + lost + "\"}");
        ASSERT_FALSE (theirs.next ("copies", 30000).empty());
    }
    // Nothing is sent until all four channels are set up, so that a single wait covers the copies
    // of each of them.
    for (size_t i = 0; i < channels.size(); ++i)
        ASSERT_TRUE (channels[i]->send (std::string ("lost on ") + cases[i].label));
    // The retransmission timer starts at a second and doubles: copies at 0, 1, 3 and 7 s at
    // the earliest.
    std::this_thread::sleep_for (std::chrono::milliseconds (9000));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        theirs.write (std::string ("{\"copies\": \"lost on ") + c.label + "\"}");
        std::string line;
        while (field (line, "copies") != std::string ("lost on ") + c.label)
        {
            line = theirs.next ("copies", 30000);
            ASSERT_FALSE (line.empty());
        }
        // A missing count gives an empty string, which atoi turns into 0; that is below each row's
        // fewestCopies and fails.
        const int copies = std::atoi (field (line, "count").c_str());
        EXPECT_GE (copies, c.fewestCopies);
        EXPECT_LE (copies, c.mostCopies);
    }
    // What was given up on no longer holds the channels back.
    for (size_t i = 0; i + 1 < channels.size(); ++i)
    {
        SCOPED_TRACE (cases[i].label);
        // With four channels i runs from 0 to 2. The reliable one is left out because its lost
        // message is never given up on, while on the other three a new message must get through.
        ASSERT_TRUE (channels[i]->send (std::string ("after ") + cases[i].label));
        std::string line;
        while (field (line, "text") != cases[i].label)
        {
            line = theirs.next ("text", 30000);
            ASSERT_FALSE (line.empty()) << "nothing arrived after the lost message";
        }
        EXPECT_EQ (field (line, "value"), std::string ("after ") + cases[i].label);
    }
}

// The last flag is relayOnly and is true when left out, so the two "ThroughTurn" rows use relayed
// candidates only, and the "WithTurnAtHand" rows turn it off. The lambda uses each row's name in
// place of an index, so a failing test reads as ending in /WeOffer, for example.
INSTANTIATE_TEST_SUITE_P (Aiortc, RtcInteropThreads,
                          ::testing::Values (InteropCase { "TheyOffer", false, false },
                                             InteropCase { "WeOffer", true, false },
                                             InteropCase { "TheyOfferThroughTurn", false, true },
                                             InteropCase { "WeOfferThroughTurn", true, true },
                                             InteropCase { "TheyOfferWithTurnAtHand", false, true, false },
                                             InteropCase { "WeOfferWithTurnAtHand", true, true, false }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });
