/*
 * Runs a real handle against a scripted local service and checks both directions: the events a
 * service message turns into, and the exact text a request call puts on the wire. Live ties the
 * two ends together: it starts the service, creates a handle with that address and a scripted
 * token callback, and pops events by polling. The handle and the service work on other threads, so
 * checks wait under a deadline for a known event or number of messages. Messages keep their order,
 * which lets a marker sent behind a message show that its events are complete.
 */
#include "net/orvixlink/Handle.h"
#include "tests/net/FakeService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

using tamzo::orvixlink::fake::FakeService;

namespace
{
// What the token callback answers next. Count and text are set apart, so a case can report a
// length that does not match the text, or -1.
struct TokenSource
{
    int result = 3;
    std::string bytes = "tok";
};

int giveToken (void* user, char* buffer, int capacity)
{
    auto* t = static_cast<TokenSource*> (user);
    // No terminator is copied, so the returned count alone tells where the token ends. The cut to
    // capacity keeps the 8192-byte case inside the buffer.
    std::memcpy (buffer, t->bytes.data(), std::min<size_t> (t->bytes.size(), (size_t) capacity));
    return t->result;
}

// Lets unique_ptr end a handle through the C call on every way out of a test, a failed ASSERT
// included.
struct HandleFree
{
    void operator() (orvixlink* h) const { orvixlink_destroy (h); }
};
using Handle = std::unique_ptr<orvixlink, HandleFree>;

// One popped event as a copy that stays valid after later pops. The peer is left out because
// waitFor checks it for each event.
struct Seen
{
    int kind, number;
    std::string text;
    bool operator== (const Seen& o) const { return kind == o.kind && number == o.number && text == o.text; }
};

std::ostream& operator<< (std::ostream& out, const Seen& s) { return out << "{" << s.kind << " " << s.number << " " << s.text << "}"; }

/** A handle connected to a fresh fake service. */
struct Live
{
    // Members are destroyed in reverse order: h goes first, while the token source and the service
    // it uses still exist. Keep h last.
    FakeService service;
    TokenSource tokenSource;
    std::string address;
    Handle h;

    explicit Live (bool connect = true, int firstTokenResult = 3)
    {
        // Must be set before the create call, because the handle's socket asks for a token by
        // itself from then on.
        tokenSource.result = firstTokenResult;
        orvixlink_config c;
        // Zero stands for "not given", so only the members set below differ from the defaults;
        // size tells the library how much of the record it may read.
        std::memset (&c, 0, sizeof (c));
        c.size = sizeof (c);
        c.token = giveToken;
        c.tokenUser = &tokenSource;
        address = service.url();
        c.serviceAddress = address.c_str();
        h.reset (orvixlink_create (&c));
        // State 4 is the connected state the request tests build on. Waiting for it also removes
        // the earlier state events, so they do not turn up in a case's list.
        if (connect)
            waitFor ({ ORVIXLINK_SERVICE_STATE, 4, "" });
    }

    /** Events up to and including the first equal to last (all drained so far when none). */
    std::vector<Seen> waitFor (const Seen& last, int timeoutMs = 5000)
    {
        std::vector<Seen> seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        orvixlink_event e;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (orvixlink_next_event (h.get(), &e) == 0)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
                continue;
            }
            EXPECT_EQ (e.peer, -1);
            // The text is copied here because e.text is only readable until the next pop.
            seen.push_back ({ e.kind, e.number, e.text });
            if (seen.back() == last)
                return seen;
        }
        // A time-out marks the test as failed but does not stop it; the caller gets what had
        // arrived.
        ADD_FAILURE() << "no event " << last;
        return seen;
    }

    /** The events one service message gives (an end marker follows it). */
    std::vector<Seen> eventsOf (const std::string& message)
    {
        // The marker's type has no event of its own, so it comes back as one lobby message. Once
        // that is popped, all events of the message before it have been popped too. For "check"
        // the queue gives lobby, check, marker, and the first two are returned.
        service.send (message);
        const std::string marker = "{\"type\":\"marker\"}";
        service.send (marker);
        auto seen = waitFor ({ ORVIXLINK_LOBBY_MESSAGE, 0, marker });
        // After a time-out the list can be empty, and pop_back on an empty vector is undefined.
        if (! seen.empty())
            seen.pop_back();
        return seen;
    }
};

// depth counts the outer object as one level, so 18 gives the object and 17 arrays. It has to be
// at least 2: 3 gives {"type":"x","a":[[]]}, while 1 would leave "a" without a value.
std::string nested (int depth)
{
    return "{\"type\":\"x\",\"a\":" + std::string ((size_t) depth - 1, '[') + std::string ((size_t) depth - 1, ']') + "}";
}
} // namespace

TEST (Dispatcher, eachServiceMessageGivesItsEvents)
{
    Live live;
    ASSERT_TRUE (live.service.running());
    const int lobby = ORVIXLINK_LOBBY_MESSAGE;
    // Seconds are cut: 12.9 gives 12. Tempo is rounded with halves away from zero: 119.5 gives
    // 120, -119.5 gives -120. A request without "seconds" gives 60, but a given 0 stays 0. Knock
    // states are matched by exact case, so "Denied" gives 4 like a missing state. A refusal for
    // full rooms gives two events, the general one first. Text that is not an object with a string
    // type still reaches the lobby, but gives nothing more.
    const struct
    {
        std::string message;
        std::vector<Seen> events; // after event 2 with the message itself, unless noLobby
        // Set for the two help types: the handle passes no event on for them, so only the marker
        // is popped.
        bool noLobby = false;
    } cases[] = {
        { "{\"type\":\"check\"}", { { ORVIXLINK_ROOM_CHECK, 0, "here" } } },
        { "{\"type\":\"check\",\"kind\":\"there\",\"seconds\":1e20}", { { ORVIXLINK_ROOM_CHECK, 0, "there" } } },
        { "{\"type\":\"warning\",\"seconds\":12.9}", { { ORVIXLINK_ROOM_WARNING, 12, "idle" } } },
        { "{\"type\":\"request\"}", { { ORVIXLINK_ROOM_REQUEST, 60, "{\"type\":\"request\"}" } } },
        { "{\"type\":\"request\",\"seconds\":0}", { { ORVIXLINK_ROOM_REQUEST, 0, "{\"type\":\"request\",\"seconds\":0}" } } },
        { "{\"type\":\"requestGone\",\"who\":\"u1\"}", { { ORVIXLINK_ROOM_REQUEST_GONE, 0, "u1" } } },
        { "{\"type\":\"requestGone\",\"who\":7}", { { ORVIXLINK_ROOM_REQUEST_GONE, 0, "" } } },
        { "{\"type\":\"knock\",\"state\":\"asking\",\"room\":\"r1\"}", { { ORVIXLINK_ROOM_REQUEST_RESULT, 1, "r1" } } },
        { "{\"type\":\"knock\",\"state\":\"allowed\",\"room\":\"r1\"}", { { ORVIXLINK_ROOM_REQUEST_RESULT, 2, "r1" } } },
        { "{\"type\":\"knock\",\"state\":\"denied\",\"room\":\"r1\"}", { { ORVIXLINK_ROOM_REQUEST_RESULT, 3, "r1" } } },
        { "{\"type\":\"knock\",\"state\":\"Denied\",\"room\":\"r1\"}", { { ORVIXLINK_ROOM_REQUEST_RESULT, 4, "r1" } } },
        { "{\"type\":\"knock\"}", { { ORVIXLINK_ROOM_REQUEST_RESULT, 4, "" } } },
        { "{\"type\":\"host\",\"who\":\"u2\"}", { { ORVIXLINK_HOST_CHANGED, 0, "{\"type\":\"host\",\"who\":\"u2\"}" } } },
        { "{\"type\":\"tempoSuggest\",\"bpm\":119.5}", { { ORVIXLINK_TEMPO_SUGGESTION, 120, "{\"type\":\"tempoSuggest\",\"bpm\":119.5}" } } },
        { "{\"type\":\"tempoSuggest\",\"bpm\":-119.5}", { { ORVIXLINK_TEMPO_SUGGESTION, -120, "{\"type\":\"tempoSuggest\",\"bpm\":-119.5}" } } },
        { "{\"type\":\"tempoSuggest\"}", { { ORVIXLINK_TEMPO_SUGGESTION, 0, "{\"type\":\"tempoSuggest\"}" } } },
        // A figure far outside any tempo is held at the event number's range, never cast blindly.
        { "{\"type\":\"tempoSuggest\",\"bpm\":1e300}", { { ORVIXLINK_TEMPO_SUGGESTION, std::numeric_limits<int32_t>::max(), "{\"type\":\"tempoSuggest\",\"bpm\":1e300}" } } },
        { "{\"type\":\"friendLive\",\"id\":\"f\"}", { { ORVIXLINK_FRIEND_LIVE, 0, "{\"type\":\"friendLive\",\"id\":\"f\"}" } } },
        { "{\"type\":\"refused\",\"reason\":\"rooms_full\",\"max\":3}", { { ORVIXLINK_REFUSED, 0, "rooms_full" }, { ORVIXLINK_ROOMS_FULL, 3, "{\"type\":\"refused\",\"reason\":\"rooms_full\",\"max\":3}" } } },
        { "{\"type\":\"refused\"}", { { ORVIXLINK_REFUSED, 0, "refused" } } },
        { "{\"type\":\"refused\",\"reason\":\"banned\"}", { { ORVIXLINK_REFUSED, 0, "banned" } } },
        { "{\"type\":\"left\"}", {} },
        { "{\"type\":\"account\",\"helper\":true}", {} },
        { "{\"type\":\"hello\"}", {} },
        { "{\"type\":\"room\",\"room\":{\"id\":\"r1\"}}", {} },
        { "{\"type\":\"timeline\",\"rev\":3}", {} },
        { "{\"type\":\"unknownKind\"}", {} },
        { "not json at all", {} },
        { "{\"type\":5}", {} },
        { "{\"kind\":\"check\"}", {} },
        { "[\"check\"]", {} },
        { nested (18), {} },
        { "{\"type\":\"help\",\"x\":1}", {}, true },
        { "{\"type\":\"helpSig\"}", {}, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        // The vectors are compared in order, so a typed event ahead of the lobby copy fails the
        // case.
        std::vector<Seen> expected;
        if (! c.noLobby)
            expected.push_back ({ lobby, 0, c.message });
        expected.insert (expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ (live.eventsOf (c.message), expected);
    }
}

TEST (Dispatcher, deviceListsReplaceTheOldOne)
{
    Live live;
    ASSERT_TRUE (live.service.running());
    const std::vector<Seen> devicesChanged { { ORVIXLINK_DEVICES_CHANGED, 0, "" } };
    EXPECT_EQ (live.eventsOf ("{\"type\":\"mirrorDevices\",\"devices\":[{\"id\":\"d1\",\"name\":\"Desk\",\"this\":true,\"online\":true,\"canControl\":1,\"sameNetwork\":false},{\"id\":2,\"controlsMe\":true,\"sameNetwork\":true},{}]}"), devicesChanged);
    orvixlink_device out[4];
    ASSERT_EQ (orvixlink_devices (live.h.get(), out, 4), 3);
    EXPECT_STREQ (out[0].id, "d1");
    EXPECT_STREQ (out[0].name, "Desk");
    // The flags are weighted 1, 2, 4 and 8, so one number checks all four. 3 means this device and
    // online; canControl was sent as the number 1, not true, and reads as 0.
    EXPECT_EQ (out[0].thisDevice + 2 * out[0].online + 4 * out[0].canControl + 8 * out[0].controlsMe, 3);
    // This member has three readings: 0 for false, 1 for true and -1 when the service did not say,
    // as for the third entry.
    EXPECT_EQ (out[0].sameNetwork, 0);
    EXPECT_STREQ (out[1].id, "");
    EXPECT_EQ (out[1].controlsMe, 1);
    EXPECT_EQ (out[1].sameNetwork, 1);
    EXPECT_EQ (out[2].sameNetwork, -1);

    // A message without a list counts as an empty one: it clears the three devices and still
    // raises the event.
    EXPECT_EQ (live.eventsOf ("{\"type\":\"mirrorDevices\"}"), devicesChanged);
    EXPECT_EQ (orvixlink_devices (live.h.get(), nullptr, 0), 0);
}

TEST (Dispatcher, tokenCallbackResults)
{
    Live live (false, 0); // signed out: the socket asks once, then waits for a wake
    // Until this state arrives the socket's thread may be inside giveToken, reading the source
    // that the cases below rewrite.
    live.waitFor ({ ORVIXLINK_SERVICE_STATE, 2, "" });
    const std::string longest (8191, 'a');
    // Status 0 carries a token, 1 means signed out and 2 is a refusal with its reason. The count
    // decides before the bytes do: 0 with "abc" is signed out. 8191 is the last length taken, 8192
    // the first refused. A line break or a space is refused because the token travels in a header.
    const struct
    {
        int result;
        std::string bytes;
        int status;
        std::string token, error;
    } cases[] = {
        { 8191, longest, 0, longest, "" },
        { 3, "abcdef", 0, "abc", "" },
        { 8192, std::string (8192, 'a'), 2, "", "the token callback returned 8192 bytes: more than the 8191 the library takes" },
        { -1, "", 2, "", "the token callback returned -1 (a token is 1 or more bytes; 0 means signed out)" },
        { 0, "abc", 1, "", "" },
        { 5, "ab\r\nc", 2, "", "the token callback gave a token that a header cannot carry" },
        { 3, "a b", 2, "", "the token callback gave a token that a header cannot carry" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        live.tokenSource.result = c.result;
        live.tokenSource.bytes = c.bytes;
        const auto t = live.h->token();
        EXPECT_EQ (t.status, c.status);
        EXPECT_EQ (t.token, c.token);
        EXPECT_EQ (t.error, c.error);
        EXPECT_TRUE (t.account.empty());
    }
}

TEST (Requests, textsAtTheServiceAndRefusals)
{
    Live live;
    ASSERT_TRUE (live.service.running());
    orvixlink* h = live.h.get();
    const std::string reason (16400, 'r');
    std::string exact = "{\"type\":\"chat\",\"pad\":\"\"}";
    // The bare text has 24 bytes, so 16360 are inserted before the closing quote and brace, giving
    // 16384, the longest message taken.
    exact.insert (exact.size() - 2, 16384 - exact.size(), 'p');
    // In requests the library builds, members come out in name order, and the type and the room
    // argument replace members of the same name in the caller's JSON. orvixlink_send_message
    // passes its text on unchanged, spaces and order included. A nonzero flag such as 5 is sent as
    // true. Tempo is taken from 40 to 208, both ends included, and NaN is refused. The 16385-byte
    // text is still valid JSON, so its length alone refuses it.
    const struct
    {
        const char* name;
        // Takes the handle as an argument so that the same call can run on the live handle, on
        // null and again after the connection is gone.
        std::function<int (orvixlink*)> call;
        std::string sent; // empty: refused
    } cases[] = {
        { "rooms", [] (orvixlink* x)
          { return orvixlink_list_rooms (x, nullptr); },
          "{\"type\":\"rooms\"}" },
        { "rooms, array filter", [] (orvixlink* x)
          { return orvixlink_list_rooms (x, "[1]"); },
          "{\"type\":\"rooms\"}" },
        { "rooms, filter", [] (orvixlink* x)
          { return orvixlink_list_rooms (x, "{\"q\":\"x\",\"type\":\"other\"}"); },
          "{\"q\":\"x\",\"type\":\"rooms\"}" },
        { "create, not an object", [] (orvixlink* x)
          { return orvixlink_create_room (x, "[]"); },
          "" },
        { "create", [] (orvixlink* x)
          { return orvixlink_create_room (x, "{\"name\":\"A\",\"type\":\"t\"}"); },
          "{\"name\":\"A\",\"type\":\"create\"}" },
        { "update, no changes", [] (orvixlink* x)
          { return orvixlink_update_room (x, "r1", nullptr); },
          "{\"room\":\"r1\",\"type\":\"update\"}" },
        { "update", [] (orvixlink* x)
          { return orvixlink_update_room (x, "r1", "{\"room\":\"other\",\"name\":\"B\"}"); },
          "{\"name\":\"B\",\"room\":\"r1\",\"type\":\"update\"}" },
        { "update, bad changes", [] (orvixlink* x)
          { return orvixlink_update_room (x, "r1", "nope"); },
          "" },
        { "update, no room", [] (orvixlink* x)
          { return orvixlink_update_room (x, nullptr, "{}"); },
          "" },
        { "delete", [] (orvixlink* x)
          { return orvixlink_delete_room (x, "r1"); },
          "{\"room\":\"r1\",\"type\":\"delete\"}" },
        { "lock", [] (orvixlink* x)
          { return orvixlink_lock_room (x, "r1", 5); },
          "{\"on\":true,\"room\":\"r1\",\"type\":\"lock\"}" },
        { "newLink", [] (orvixlink* x)
          { return orvixlink_new_link (x, "r1"); },
          "{\"room\":\"r1\",\"type\":\"newLink\"}" },
        { "goLive", [] (orvixlink* x)
          { return orvixlink_go_live (x, nullptr); },
          "{\"type\":\"goLive\"}" },
        { "goLive, room", [] (orvixlink* x)
          { return orvixlink_go_live (x, "r1"); },
          "{\"room\":\"r1\",\"type\":\"goLive\"}" },
        { "invite", [] (orvixlink* x)
          { return orvixlink_invite (x, "f1", nullptr); },
          "{\"friend\":\"f1\",\"type\":\"invite\"}" },
        { "invite, room", [] (orvixlink* x)
          { return orvixlink_invite (x, "f1", "r1"); },
          "{\"friend\":\"f1\",\"room\":\"r1\",\"type\":\"invite\"}" },
        { "invite, nobody", [] (orvixlink* x)
          { return orvixlink_invite (x, nullptr, "r1"); },
          "" },
        { "knock", [] (orvixlink* x)
          { return orvixlink_knock (x, "r1"); },
          "{\"room\":\"r1\",\"type\":\"knock\"}" },
        { "knockCancel", [] (orvixlink* x)
          { return orvixlink_knock_cancel (x, "r1"); },
          "{\"room\":\"r1\",\"type\":\"knockCancel\"}" },
        { "knockAnswer", [] (orvixlink* x)
          { return orvixlink_knock_answer (x, "r1", "u1", 0); },
          "{\"allow\":false,\"room\":\"r1\",\"type\":\"knockAnswer\",\"who\":\"u1\"}" },
        { "report", [] (orvixlink* x)
          { return orvixlink_report (x, "r1", "spam"); },
          "{\"reason\":\"spam\",\"room\":\"r1\",\"type\":\"report\"}" },
        { "report, too long", [&reason] (orvixlink* x)
          { return orvixlink_report (x, "r1", reason.c_str()); },
          "" },
        { "pin", [] (orvixlink* x)
          { return orvixlink_pin (x, "r1", 1); },
          "{\"on\":true,\"room\":\"r1\",\"type\":\"pin\"}" },
        { "watch", [] (orvixlink* x)
          { return orvixlink_watch (x, "f1", 0); },
          "{\"friend\":\"f1\",\"on\":false,\"type\":\"watch\"}" },
        { "tempo 39.9", [] (orvixlink* x)
          { return orvixlink_suggest_tempo (x, 39.9); },
          "" },
        { "tempo 208.1", [] (orvixlink* x)
          { return orvixlink_suggest_tempo (x, 208.1); },
          "" },
        { "tempo NaN", [] (orvixlink* x)
          { return orvixlink_suggest_tempo (x, std::nan ("")); },
          "" },
        { "tempo 40", [] (orvixlink* x)
          { return orvixlink_suggest_tempo (x, 40.0); },
          "{\"bpm\":40,\"type\":\"suggestTempo\"}" },
        { "tempo 208", [] (orvixlink* x)
          { return orvixlink_suggest_tempo (x, 208.0); },
          "{\"bpm\":208,\"type\":\"suggestTempo\"}" },
        { "makeHost", [] (orvixlink* x)
          { return orvixlink_make_host (x, "u1"); },
          "{\"type\":\"makeHost\",\"who\":\"u1\"}" },
        { "join", [] (orvixlink* x)
          { return orvixlink_join (x, "r1", nullptr); },
          "{\"password\":\"\",\"room\":\"r1\",\"type\":\"join\"}" },
        { "joinInvite", [] (orvixlink* x)
          { return orvixlink_join_invite (x, "L"); },
          "{\"link\":\"L\",\"type\":\"joinInvite\"}" },
        { "leave", [] (orvixlink* x)
          { return orvixlink_leave (x); },
          "{\"type\":\"leave\"}" },
        { "quality in capitals", [] (orvixlink* x)
          { return orvixlink_set_quality (x, "High", nullptr); },
          "" },
        { "quality, bad scope", [] (orvixlink* x)
          { return orvixlink_set_quality (x, "high", "all"); },
          "" },
        { "quality", [] (orvixlink* x)
          { return orvixlink_set_quality (x, "high", nullptr); },
          "{\"quality\":\"high\",\"scope\":\"room\",\"type\":\"set\"}" },
        { "quality, each", [] (orvixlink* x)
          { return orvixlink_set_quality (x, "lossless", "each"); },
          "{\"quality\":\"lossless\",\"scope\":\"each\",\"type\":\"set\"}" },
        { "continue", [] (orvixlink* x)
          { return orvixlink_continue (x); },
          "{\"type\":\"continue\"}" },
        { "end", [] (orvixlink* x)
          { return orvixlink_end_room (x); },
          "{\"type\":\"end\"}" },
        { "private", [] (orvixlink* x)
          { return orvixlink_set_private (x, 1); },
          "{\"on\":true,\"type\":\"private\"}" },
        { "revoke, empty", [] (orvixlink* x)
          { return orvixlink_mirror_revoke (x, ""); },
          "" },
        { "revoke", [] (orvixlink* x)
          { return orvixlink_mirror_revoke (x, "d1"); },
          "{\"device\":\"d1\",\"type\":\"mirrorRevoke\"}" },
        { "message, 16384 bytes", [&exact] (orvixlink* x)
          { return orvixlink_send_message (x, exact.c_str()); },
          exact },
        { "message, 16385 bytes", [&exact] (orvixlink* x)
          { return orvixlink_send_message (x, (exact.substr (0, 10) + "p" + exact.substr (10)).c_str()); },
          "" },
        { "message, number type", [] (orvixlink* x)
          { return orvixlink_send_message (x, "{\"type\":5}"); },
          "" },
        { "message, no type", [] (orvixlink* x)
          { return orvixlink_send_message (x, "{\"a\":1}"); },
          "" },
        { "message, array", [] (orvixlink* x)
          { return orvixlink_send_message (x, "[{\"type\":\"chat\"}]"); },
          "" },
        { "message as given", [] (orvixlink* x)
          { return orvixlink_send_message (x, "{ \"type\" : \"chat\", \"z\":1, \"a\":2 }"); },
          "{ \"type\" : \"chat\", \"z\":1, \"a\":2 }" },
        { "presence", [] (orvixlink* x)
          { return orvixlink_set_presence (x, 1, 0); },
          "{\"away\":true,\"live\":false,\"type\":\"status\"}" },
    };
    // These types are refused although the JSON is well formed. Their texts are not added to
    // expected, so one that was sent anyway would upset the comparisons below.
    for (const char* reserved : { "orvix", "ice", "offer", "hello", "answer", "candidate", "peer-joined", "peer-left", "active", "continue", "help", "helpOpen", "helpJoin", "helpAccept", "helpDecline", "helpEnd", "helpExtend", "helpSig" })
        EXPECT_EQ (orvixlink_send_message (h, ("{\"type\":\"" + std::string (reserved) + "\"}").c_str()), 0) << reserved;
    EXPECT_EQ (orvixlink_send_message (h, nullptr), 0);

    // The socket also pings every 8 s, which a slow run can put between two requests: the
    // texts are compared without the pings.
    const auto requestsSeen = [&live]
    {
        auto all = live.service.messages();
        all.erase (std::remove (all.begin(), all.end(), "ping"), all.end());
        return all;
    };
    // Returns as soon as n texts are there, or with fewer after 5 seconds, so the caller has to
    // check the size before indexing.
    const auto waitRequests = [&] (size_t n)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        auto seen = requestsSeen();
        while (seen.size() < n && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            seen = requestsSeen();
        }
        return seen;
    };
    // The handle asks for the rooms by itself when it connects, so the list holds one entry before
    // any case has run.
    std::vector<std::string> expected { "{\"type\":\"rooms\"}" };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.call (h), c.sent.empty() ? 0 : 1);
        EXPECT_EQ (c.call (nullptr), 0);
        if (! c.sent.empty())
        {
            expected.push_back (c.sent);
            const auto seen = waitRequests (expected.size());
            EXPECT_EQ (seen.size() < expected.size() ? std::string ("<none>") : seen[expected.size() - 1], c.sent);
        }
    }
    // Compares the whole list, so a refused call that sent something shows as an extra or shifted
    // entry.
    EXPECT_EQ (requestsSeen(), expected);
    EXPECT_EQ (live.service.messages().at (1), "ping"); // the first ping comes with the connection

    // Disconnected: every request answers 0.
    live.service.command ([]
                          {
                              // The refusal must be in force before the close goes out. Otherwise
                              // the socket could connect again and the calls below could answer 1.
                              auto cmd = FakeService::Json::makeObject();
                              cmd["do"] = "upgrade";
                              cmd["mode"] = "refuse";
                              return cmd; }());
    live.service.close (1001, "");
    live.waitFor ({ ORVIXLINK_SERVICE_STATE, 3, "" });
    for (const auto& c : cases)
        EXPECT_EQ (c.call (h), 0) << c.name;
    EXPECT_EQ (orvixlink_send_message (h, "{\"type\":\"chat\"}"), 0);
}

TEST (Requests, timelineChecksItsArgumentsAndKeepsTheKey)
{
    Live live (false);
    // The second argument is refused at 0 and 8, the tempo at 39. A refused call leaves the key
    // alone, so it is still empty afterwards.
    EXPECT_EQ (orvixlink_set_timeline (live.h.get(), 0, "C", 120.0), 0);
    EXPECT_EQ (orvixlink_set_timeline (live.h.get(), 8, "C", 120.0), 0);
    EXPECT_EQ (orvixlink_set_timeline (live.h.get(), 4, "C", 39.0), 0);
    EXPECT_EQ (live.h->timelineKey, "");
    // These arguments pass and the key is stored, so an answer of 0 does not mean that nothing
    // changed.
    EXPECT_EQ (orvixlink_set_timeline (live.h.get(), 4, "D minor", 120.0), 0); // no room transport takes it
    EXPECT_EQ (live.h->timelineKey, "D minor");
}

TEST (Dispatcher, serviceStatesAsEvents)
{
    Live live;
    ASSERT_TRUE (live.service.running());
    // A normal close by the service is not final: the handle reports 3, then 1, and comes back to
    // 4.
    live.service.close (1000, "");
    const auto seen = live.waitFor ({ ORVIXLINK_SERVICE_STATE, 4, "" });
    ASSERT_GE (seen.size(), 3u);
    EXPECT_EQ (seen[0], (Seen { ORVIXLINK_SERVICE_STATE, 3, "" }));
    EXPECT_EQ (seen[1], (Seen { ORVIXLINK_SERVICE_STATE, 1, "" }));
    // Set before the wake, so that the next time the socket asks for a token it is told signed out
    // and ends in state 2.
    live.tokenSource.result = 0;
    orvixlink_wake (live.h.get());
    const auto after = live.waitFor ({ ORVIXLINK_SERVICE_STATE, 2, "" });
    EXPECT_EQ (after.front(), (Seen { ORVIXLINK_SERVICE_STATE, 3, "" }));
}
