// The handle's room rules that need no second member: the timeline reader,
// the statistics grades and records, the timeline and tempo calls, and, with
// a handle connected to fake_service.py, the activity message and the
// timeline requests that reach the service.

#include "net/orvixlink/Handle.h"
#include "tests/net/FakeService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace tamzo::orvixlink;
using tamzo::orvixlink::fake::FakeService;

namespace
{
// The length is returned instead of a terminator being written, and the capacity is not checked.
int someToken (void*, char* buffer, int)
{
    std::memcpy (buffer, "tok", 3);
    return 3;
}

// Ends the handle through the C interface, as a host would.
struct HandleFree
{
    void operator() (orvixlink* h) const { orvixlink_destroy (h); }
};

/** A handle on a fresh fake service, connected. */
struct Connected
{
    // Comes before the handle, so it is destroyed last and the socket has its service until the
    // handle has closed.
    FakeService service;
    // Kept as a member because the config takes a bare pointer to its characters.
    std::string address;
    std::unique_ptr<orvixlink, HandleFree> h;

    Connected()
    {
        orvixlink_config c;
        std::memset (&c, 0, sizeof (c));
        c.size = sizeof (c);
        c.token = someToken;
        address = service.url();
        c.serviceAddress = address.c_str();
        c.housekeepingPeriodMs = 250;
        h.reset (orvixlink_create (&c));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        // Gives up quietly after 10 s, so a test has to assert isConnected() itself before relying
        // on the connection.
        while (! h->socket->isConnected() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // Counts messages the service received that equal text exactly; countContaining is for those
    // whose other fields vary.
    int count (const std::string& text)
    {
        int n = 0;
        for (const auto& m : service.messages())
            n += m == text ? 1 : 0;
        return n;
    }
    int countContaining (const std::string& part)
    {
        int n = 0;
        for (const auto& m : service.messages())
            n += m.find (part) != std::string::npos ? 1 : 0;
        return n;
    }
    // The condition is tried before the clock is read, so one that already holds returns at once.
    // It may do work of its own: the activity test pushes audio from inside it.
    bool waitUntil (const std::function<bool()>& test, int timeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! test())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return true;
    }
    /** Joins room-1 as its timeline host through a "room" message from the service. */
    void joinAsHost()
    {
        // "host" and the member marked "you" are both "me", which makes this handle the timeline
        // host.
        service.send ("{\"type\":\"room\",\"room\":{\"id\":\"room-1\",\"host\":\"me\",\"members\":[{\"id\":\"me\",\"you\":true}]}}");
        // The result of the wait is dropped, so callers assert the room id afterwards.
        waitUntil ([this]
                   { return h->transports->roomId() == "room-1"; });
    }
};
} // namespace

TEST (ReadTimeline, EachFieldIsCheckedBeforeItIsNarrowed)
{
    // 40000 is the lowest tempo accepted, in thousandths of a beat per minute, and 7 the highest
    // meter; 39999 and 8 are among the refused values below.
    const std::string valid = "\"rev\":3,\"bpm\":40000,\"meter\":7,\"jamBars\":4,\"anchorBar\":2,\"anchorBeat\":12,\"anchorUs\":5000,\"clockOf\":\"m\"";
    const Timeline t = readTimeline (json::parse ("{" + valid + "}"));
    EXPECT_EQ (t.rev, 3u);
    EXPECT_EQ (t.bpm, 40000);
    EXPECT_EQ (t.meter, 7);
    EXPECT_EQ (t.jamBars, 4);
    EXPECT_EQ (t.anchorBar, 2);
    EXPECT_EQ (t.anchorBeat, 12);
    EXPECT_EQ (t.anchorUs, 5000);
    EXPECT_EQ (t.clockOf, "m");
    // Missing fields take their fallbacks; a truncated fraction is kept.
    const Timeline sparse = readTimeline (json::parse ("{\"rev\":1.9,\"bpm\":120000}"));
    EXPECT_EQ (sparse.rev, 1u);
    EXPECT_EQ (sparse.meter, 4);
    EXPECT_EQ (sparse.anchorBar, 1);

    // Several values would look valid once narrowed: 260 cut to 8 bits is 4, a legal meter, and
    // 4294967297 cut to 32 bits is 1. They are refused only if the range is checked on the wide
    // number first.
    const char* refused[] = { "\"rev\":0", "\"bpm\":39999", "\"bpm\":208001", "\"meter\":0", "\"meter\":8", "\"meter\":260", "\"jamBars\":3", "\"jamBars\":260",
                              "\"rev\":4294967297", "\"rev\":-1", "\"rev\":1e300", "\"bpm\":1e300", "\"meter\":1e300", "\"jamBars\":1e300", "\"anchorBar\":1e300",
                              "\"anchorBeat\":1e300", "\"anchorUs\":1e300", "\"anchorUs\":-1e300" };
    for (const char* field : refused)
    {
        // The field replaces the valid one of the same key (the later key wins in the parser).
        const Timeline bad = readTimeline (json::parse ("{" + valid + "," + field + "}"));
        // One bad field discards the whole timeline: revision 0 marks it invalid, and the good
        // tempo and meter are replaced by the defaults too.
        EXPECT_EQ (bad.rev, 0u) << field;
        EXPECT_EQ (bad.bpm, 120000) << field;
        EXPECT_EQ (bad.meter, 4) << field;
    }
    EXPECT_EQ (readTimeline (json::parse ("[3]")).rev, 0u);
}

TEST (LinkStats, GradesAndTheRecord)
{
    const struct
    {
        double latency;
        int grade;
    } latency[] = { { 24.9, 1 }, { 25.0, 2 }, { 50.0, 2 }, { 50.1, 3 } };
    // The limits from both sides: under 25 ms is grade 1, 25 to 50 ms inclusive is 2 and anything
    // above is 3.
    for (const auto& c : latency)
    {
        PeerStats s;
        s.linkState = 1;
        s.rttMs = 20;
        s.latencyMs = c.latency;
        EXPECT_EQ (latencyGrade (s), c.grade) << c.latency;
    }
    // Grade 0 means not known: here a latency without a round trip time, and below a round trip
    // time without a link state.
    PeerStats noRtt;
    noRtt.linkState = 2;
    noRtt.latencyMs = 30;
    EXPECT_EQ (latencyGrade (noRtt), 0);
    PeerStats connecting;
    connecting.rttMs = 10;
    connecting.latencyMs = 10;
    EXPECT_EQ (latencyGrade (connecting), 0);

    // The worse of error and age decides. An error of 4 ms is grade 2 at an age of 5 s, 3 just
    // past 10 s and 4 at 31 s, while 10.5 ms is grade 4 even with a fresh sample. A clock that is
    // not ready is grade 1 whatever the numbers.
    const struct
    {
        bool ready;
        double errorMs, ageMs;
        int grade;
    } clock[] = { { false, 0, 0, 1 }, { true, 4, 5000, 2 }, { true, 6, 5000, 3 }, { true, 4, 10001, 3 }, { true, 4, 31000, 4 }, { true, 10.5, 0, 4 } };
    for (const auto& c : clock)
    {
        PeerStats s;
        s.clockReady = c.ready;
        s.clockErrorMs = c.errorMs;
        s.clockSampleAgeMs = c.ageMs;
        EXPECT_EQ (clockGrade (s), c.grade) << c.errorMs << " " << c.ageMs;
    }

    PeerStats s;
    s.linkState = 1;
    s.rxKbps = 96.5;
    s.skippedPackets = 7;
    s.limited = true;
    s.codec = { Pcm24, 500, 2.5, 1, 0 };
    const orvixlink_link_stats r = linkStatsOf (s);
    EXPECT_EQ (r.rxKbps, 96.5);
    EXPECT_EQ (r.skippedPackets, 7u);
    EXPECT_EQ (r.limited, 1);
    EXPECT_EQ (r.sendKbps, 0); // only Opus has a send rate
    // Looks at the record as raw bytes, because the gaps between its fields must be zero as well
    // and no field name reaches them.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*> (&r);
    for (size_t reserved : { 12, 13, 14, 15, 56, 63, 76, 79 })
        EXPECT_EQ (bytes[reserved], 0) << reserved;
}

TEST (HandleTempo, WithoutARoomTheTempoIsTheDefault)
{
    orvixlink_config c;
    std::memset (&c, 0, sizeof (c));
    c.size = sizeof (c);
    c.token = someToken;
    c.serviceAddress = "wss://127.0.0.1:9/ws";
    std::unique_ptr<orvixlink, HandleFree> h (orvixlink_create (&c));
    orvixlink_tempo_record t;
    // The pattern shows that the call fills in the record even though it returns 0 for having no
    // valid timeline.
    std::memset (&t, 0x77, sizeof (t));
    EXPECT_EQ (orvixlink_tempo (h.get(), &t), 0);
    EXPECT_EQ (t.valid, 0);
    EXPECT_EQ (t.revision, 0);
    EXPECT_EQ (t.beatsPerBar, 4);
    EXPECT_EQ (t.bpm, 120.0);
    EXPECT_EQ (t.clockOf[0], '\0');
    EXPECT_EQ (orvixlink_set_timeline (h.get(), 4, "C", 120.0), 0); // no room transport
    // The key is remembered although the call returned 0.
    EXPECT_EQ (h->timelineKey, "C");
    // A "timeline" message reaches the host only when it is valid.
    h->onMessage ("{\"type\":\"timeline\",\"rev\":3,\"bpm\":100000}");
    h->onMessage ("{\"type\":\"timeline\",\"rev\":4,\"meter\":260}");
    orvixlink_event e;
    std::vector<std::pair<int, int>> events;
    while (orvixlink_next_event (h.get(), &e) == 1)
        if (e.kind != ORVIXLINK_SERVICE_STATE)
            events.emplace_back (e.kind, e.number);
    // A message is always passed on first. The first one lacks a meter, which falls back to 4, so
    // it adds a tempo event with revision 3; the second has meter 260 and adds nothing.
    EXPECT_EQ (events, (std::vector<std::pair<int, int>> { { ORVIXLINK_LOBBY_MESSAGE, 0 }, { ORVIXLINK_ROOM_TEMPO, 3 }, { ORVIXLINK_LOBBY_MESSAGE, 0 } }));
}

TEST (HandleService, ActivityGoesOutOnlyInARoomAndNotTooOften)
{
    Connected live;
    ASSERT_TRUE (live.h->socket->isConnected());
    // Set on the handle directly, so two messages can be awaited within a short test.
    live.h->activeIntervalUs = 700000;
    std::vector<float> loud (512, 0.5f);
    const std::string active = "{\"type\":\"active\"}";
    // Pushes blocks of 256 stereo frames about every 5 ms for the given time.
    const auto pushFor = [&] (double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds ((int64_t) (seconds * 1e6));
        while (std::chrono::steady_clock::now() < end)
        {
            orvixlink_push_audio (live.h.get(), loud.data(), 256, 48000.0);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    };
    pushFor (0.6);
    EXPECT_EQ (live.count (active), 0); // not in a room
    live.joinAsHost();
    ASSERT_EQ (live.h->transports->roomId(), "room-1");
    // The condition pushes audio itself, because activity is only reported while loud audio keeps
    // coming in.
    ASSERT_TRUE (live.waitUntil ([&]
                                 {
                                     pushFor (0.05);
                                     return live.count (active) == 1; }));
    const auto first = std::chrono::steady_clock::now();
    ASSERT_TRUE (live.waitUntil ([&]
                                 {
                                     pushFor (0.05);
                                     return live.count (active) == 2; }));
    // first is when the test noticed the message, which is somewhat after it was sent, so the
    // bound stays 250 ms under the 700 ms interval.
    EXPECT_GE (std::chrono::steady_clock::now() - first, std::chrono::milliseconds (450));

    // A new rate given with the audio reaches the transport host.
    orvixlink_push_audio (live.h.get(), loud.data(), 256, 44100.0);
    // The push does not apply the new rate on the spot, so the test waits for it to arrive.
    EXPECT_TRUE (live.waitUntil ([&]
                                 { return live.h->transports->hostRateNow() == 44100.0; }));
}

TEST (HandleService, TimelineRequestsCarryTheKey)
{
    Connected live;
    ASSERT_TRUE (live.h->socket->isConnected());
    live.joinAsHost();
    ASSERT_EQ (live.h->transports->roomId(), "room-1");
    const std::string timeline = "\"type\":\"timeline\"";

    // The first tempo makes a timeline: the key's request at once, the change's from the
    // transport (with event 27).
    EXPECT_EQ (orvixlink_set_timeline (live.h.get(), 4, "C", 120.0), 1);
    ASSERT_TRUE (live.waitUntil ([&]
                                 { return live.countContaining (timeline) == 2; }));
    EXPECT_EQ (live.countContaining ("\"key\":\"C\""), 2);
    orvixlink_tempo_record t;
    EXPECT_EQ (orvixlink_tempo (live.h.get(), &t), 1);
    EXPECT_EQ (t.valid, 1);
    EXPECT_EQ (t.bpm, 120.0);
    EXPECT_EQ (t.grade, 2);
    // The handle is the timeline host, so the tempo runs on its own clock.
    EXPECT_EQ (std::string (t.clockOf), "me");
    EXPECT_GE (t.beatNow, 0.0);

    // Same key, same tempo: 1 and nothing sent.
    EXPECT_EQ (orvixlink_set_timeline (live.h.get(), 4, "C", 120.0), 1);
    // Showing that nothing is sent takes waiting: 500 ms spans two housekeeping periods of 250 ms.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_EQ (live.countContaining (timeline), 2);
    // A new key alone: one request with it.
    EXPECT_EQ (orvixlink_set_timeline (live.h.get(), 4, "D minor", 120.0), 1);
    ASSERT_TRUE (live.waitUntil ([&]
                                 { return live.countContaining (timeline) == 3; }));
    EXPECT_EQ (live.countContaining ("\"key\":\"D minor\""), 1);
    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    EXPECT_EQ (live.countContaining (timeline), 3);
    // 8 beats per bar is outside the 1 to 7 the timeline reader accepts, so the call is refused.
    EXPECT_EQ (orvixlink_set_timeline (live.h.get(), 8, "D minor", 120.0), 0);
}

// Declared by hand to match CHost.c, with C linkage so the names link. The linker does not compare
// parameters, so a changed signature there has to be changed here too.
extern "C" orvixlink* cHostCreate (const char* address);
extern "C" int cHostTakeEvent (orvixlink* h, int kind);
extern "C" int cHostExercise (orvixlink* h);
extern "C" void cHostDestroy (orvixlink* h);

TEST (HandleService, AHostWrittenInCJoinsARoom)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    const std::string address = service.url();
    orvixlink* h = cHostCreate (address.c_str());
    ASSERT_NE (h, nullptr);
    // The room message must wait for the connection to open, or there would be no client to
    // receive it.
    const auto connected = service.waitEvent ("open", 0, 10000);
    ASSERT_FALSE (connected.isNull());
    service.send ("{\"type\":\"room\",\"room\":{\"id\":\"room-c\",\"members\":[{\"id\":\"c-member\",\"you\":true}]}}");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    bool joined = false;
    while (! joined && std::chrono::steady_clock::now() < deadline)
    {
        // Events of other kinds popped on the way are dropped, so nothing before the join can be
        // examined afterwards.
        joined = cHostTakeEvent (h, ORVIXLINK_ROOM_JOINED) == 1;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    EXPECT_TRUE (joined);
    // The result has a bit per failed check, so a failure names its cause: 8 is the tempo, and 12
    // the peer list and the tempo together.
    EXPECT_EQ (cHostExercise (h), 0);
    // Destroyed by hand while the service is still running, as no smart pointer owns this handle.
    cHostDestroy (h);
}
