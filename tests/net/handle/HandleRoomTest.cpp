// Whole handles in a room: two handles whose room transports signal through
// the FakeRoom of tests/net/support (its channel stands in for the service
// socket's) and send their audio through its FakeRelays on 127.0.0.1. The
// room state comes from "room" messages handed to the dispatcher as the
// socket's reader would. HandleDeadlockThreads runs tempo changes and host
// handovers against members joining and leaving.

#include "net/orvixlink/Handle.h"
#include "net/orvixlink/room/AudioCodec.h"
#include "tests/net/support/FakeRoom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

using namespace tamzo::orvixlink;
using tamzo::orvixlink::testing::FakeRoom;

namespace
{
// Writes three bytes without a terminator, so the returned length is what marks the end of the
// token. The capacity goes unread, which means a caller has to offer at least 3 bytes.
int someToken (void*, char* buffer, int)
{
    std::memcpy (buffer, "tok", 3);
    return 3;
}

// An owning copy of one event: drain() reuses a single orvixlink_event for the whole queue, so the
// text has to be copied into a string before the next pop overwrites it.
struct Seen
{
    int kind = 0, peer = -1, number = 0;
    std::string text;
};

// Lets unique_ptr end the handle through the C interface's destroy call instead of a plain delete.
struct HandleFree
{
    void operator() (orvixlink* h) const { orvixlink_destroy (h); }
};

/** A handle whose service is out of reach (its socket keeps retrying) and whose events are
    collected as they come; socket state events are left out. */
struct Host
{
    std::unique_ptr<orvixlink, HandleFree> h;
    // Grows for the life of the Host and is never cleared, so an index returned by waitFor stays
    // valid and can be passed on as from to search only later events.
    std::vector<Seen> seen;

    explicit Host (int housekeepMs = 250)
    {
        orvixlink_config c;
        // Fields this test does not set reach the library as zero rather than as stack garbage;
        // size is filled in separately.
        std::memset (&c, 0, sizeof (c));
        c.size = sizeof (c);
        c.token = someToken;
        c.serviceAddress = "wss://127.0.0.1:9/ws";
        c.housekeepingPeriodMs = housekeepMs;
        h.reset (orvixlink_create (&c));
    }
    void drain()
    {
        orvixlink_event e;
        while (orvixlink_next_event (h.get(), &e) == 1)
            if (e.kind != ORVIXLINK_SERVICE_STATE)
                seen.push_back ({ e.kind, e.peer, e.number, e.text });
    }
    /** Waits until an event of kind (with peer and number when not -1) has come; its index. */
    int waitFor (int kind, int number = -1, int timeoutMs = 10000, size_t from = 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        for (;;)
        {
            // Draining and searching come before the clock is read, so a timeout of 0 still looks
            // once through what is already queued. Tests use that to check events that onMessage
            // raised during its own call.
            drain();
            // The search starts again at from on each pass and returns the earliest match, not the
            // latest.
            for (size_t i = from; i < seen.size(); ++i)
                if (seen[i].kind == kind && (number < 0 || seen[i].number == number))
                    return (int) i;
            if (std::chrono::steady_clock::now() > deadline)
                return -1;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }
    /** The kinds of the room-state events (2 to 5) from index from: the peer events and
        statistics of a flowing room come in between at any time. */
    std::vector<int> roomKindsFrom (size_t from)
    {
        std::vector<int> kinds;
        // kindsFrom drains the queue first, so the result includes events raised just before this
        // call. The range test relies on the lobby message and room state constants enclosing the
        // joined and left kinds.
        for (int k : kindsFrom (from))
            if (k >= ORVIXLINK_LOBBY_MESSAGE && k <= ORVIXLINK_ROOM_STATE)
                kinds.push_back (k);
        return kinds;
    }
    std::vector<int> kindsFrom (size_t from)
    {
        drain();
        std::vector<int> kinds;
        for (size_t i = from; i < seen.size(); ++i)
            kinds.push_back (seen[i].kind);
        return kinds;
    }
};

// Builds a room of two as seen by self, the member marked "you". extra and otherFlags are pasted
// in as raw JSON, so a non-empty one must begin with its own comma and nothing is escaped.
std::string roomMessage (const std::string& self, const std::string& other, const std::string& extra, const std::string& otherFlags = "")
{
    return "{\"type\":\"room\",\"room\":{\"id\":\"room-1\",\"visibility\":\"public\"" + extra + ",\"members\":[{\"id\":\"" + self + "\",\"name\":\"Me\",\"you\":true},{\"id\":\"" + other + "\",\"name\":\"Them\"" + otherFlags + "}]}}";
}

// Fits a sine and a cosine by least squares, so neither phase nor level matters: a clean tone
// gives 1 and silence 0. At 48000 Hz a window has 960 samples, 20 whole periods, so ss = cc = 480
// and sc = 0. An input of 0.5 sin has s = 240 and e = 120, hence a = 0.5 and sqrt (0.5 * 240 /
// 120) = 1.
double sineCorrelation (const std::vector<float>& x, double rate)
{
    // Median over 20 ms windows of the fitted 1 kHz sine's share of the energy.
    const auto window = (size_t) std::lround (rate * 0.02);
    std::vector<double> r;
    // A last stretch shorter than a window is ignored, as a partial window would weigh as much in
    // the median as a full one.
    for (size_t first = 0; first + window <= x.size(); first += window)
    {
        double s = 0, c = 0, e = 0, ss = 0, cc = 0, sc = 0;
        for (size_t i = first; i < first + window; ++i)
        {
            const double w = 2.0 * M_PI * 1000.0 * (double) i / rate;
            const double sn = std::sin (w), cs = std::cos (w);
            s += x[i] * sn;
            c += x[i] * cs;
            e += (double) x[i] * x[i];
            ss += sn * sn;
            cc += cs * cs;
            sc += sn * cs;
        }
        const double det = ss * cc - sc * sc;
        // A silent window counts as 0 instead of being skipped, so gaps in the audio pull the
        // median down. The test also keeps the divisions below away from zero.
        if (e <= 0 || det <= 0)
        {
            r.push_back (0.0);
            continue;
        }
        // Cramer's rule for the two amplitudes; sc is the overlap of sine and cosine, which
        // vanishes only when the window holds suitable whole periods.
        const double a = (s * cc - c * sc) / det, b = (c * ss - s * sc) / det;
        // Rounding can leave the explained energy slightly below zero, and the square root of that
        // would be NaN, which would break the ordering nth_element needs.
        r.push_back (std::sqrt (std::max (0.0, (a * s + b * c) / e)));
    }
    if (r.empty())
        return 0.0;
    // Only the middle element has to be in place, so a full sort is not needed. With an even count
    // this takes the upper of the two middle values.
    std::nth_element (r.begin(), r.begin() + (long) r.size() / 2, r.end());
    return r[r.size() / 2];
}

struct RoomOfTwo
{
    // Declared before the hosts, so it is destroyed after them: the handles hold channels of this
    // room until they are gone.
    FakeRoom room { { "alpha-member", "inst-a" }, { "bravo-member", "inst-b" }, "room-1" };
    Host a, b;
    // Carried from one run() to the next, so the sine goes on without a jump in phase between
    // calls.
    int64_t phase = 0;

    explicit RoomOfTwo (const std::string& extra = ",\"quality\":\"high\"")
    {
        // The channels have to be in place before the room messages below, because those messages
        // make the handles join.
        a.h->roomChannelForTesting = room.channel (0);
        b.h->roomChannelForTesting = room.channel (1);
        a.h->onMessage (roomMessage ("alpha-member", "bravo-member", extra));
        // The same room from the other side: each handle is told that it is "you" and that the
        // other is "Them".
        b.h->onMessage (roomMessage ("bravo-member", "alpha-member", extra));
        room.welcomeBoth();
    }

    /** Runs the audio thread: A pushes a 1 kHz sine, B pulls slot 0; what B got (left). */
    std::vector<float> run (double seconds, double skip = 0.0, int* delivered = nullptr)
    {
        constexpr int block = 256;
        std::vector<float> in (2 * block), out (2 * block), got;
        const auto start = std::chrono::steady_clock::now();
        // Rounded down to whole blocks: 0.05 s is 2400 frames, which gives 9 blocks of 256, or 48
        // ms.
        const int blocks = (int) (seconds * 48000.0 / block);
        for (int k = 0; k < blocks; ++k)
        {
            for (int i = 0; i < block; ++i, ++phase)
                in[(size_t) 2 * i] = in[(size_t) 2 * i + 1] = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * (double) phase / 48000.0);
            orvixlink_push_audio (a.h.get(), in.data(), block, 48000.0);
            const int r = orvixlink_pull_audio (b.h.get(), 0, out.data(), block, 48000.0);
            // Adds up what the pulls return; the total stays 0 when no pull delivered audio from
            // the slot.
            if (delivered != nullptr)
                *delivered += r;
            // Skipped blocks are still pushed and pulled, just not kept. For run (1.5, 0.5) there
            // are 281 blocks and k = 94 is the first one kept, which leaves 187 blocks or 47872
            // samples.
            if ((double) k * block / 48000.0 >= skip)
                for (int i = 0; i < block; ++i)
                    got.push_back (out[(size_t) 2 * i]);
            // Sleeps to a time counted from the start rather than for a fixed span, so late
            // wake-ups do not add up. Block k ends (k + 1) * 5333.3 microseconds after the start.
            std::this_thread::sleep_until (start + std::chrono::microseconds ((int64_t) ((double) (k + 1) * block * 1e6 / 48000.0)));
        }
        return got;
    }
    uint64_t pulledOfAlpha()
    {
        uint64_t n = 0;
        // The transport is reached through the callback and may be null when there is no room, in
        // which case the count stays 0.
        b.h->transports->withTransport ([&n] (Transport* t, bool)
                                        {
                                            if (t != nullptr)
                                                n = t->peerStats (std::string ("alpha-member")).pulledFrames; });
        return n;
    }
    bool flowing()
    {
        // Up to 160 runs of 9 blocks, about 7.7 s in total. Audio counts as flowing once the pulls
        // of a single run add up to more than 5, so one stray block at the start is not enough.
        for (int i = 0; i < 160; ++i)
        {
            int delivered = 0;
            run (0.05, 0.0, &delivered);
            if (delivered > 5)
                return true;
        }
        return false;
    }
};
} // namespace

TEST (HandleRoom, TwoHandlesJoinAndExchangeAudio)
{
    RoomOfTwo pair;
    // Joining: the message itself, then joined and the room state (the peer may follow at once).
    EXPECT_EQ (pair.a.roomKindsFrom (0), (std::vector<int> { ORVIXLINK_LOBBY_MESSAGE, ORVIXLINK_ROOM_JOINED, ORVIXLINK_ROOM_STATE }));
    // Timeout 0 is enough: the line above has already moved the join event into seen.
    const int joinedRoom = pair.a.waitFor (ORVIXLINK_ROOM_JOINED, -1, 0);
    ASSERT_GE (joinedRoom, 0);
    EXPECT_EQ (pair.a.seen[(size_t) joinedRoom].text, "room-1");
    ASSERT_TRUE (pair.flowing());
    const int joined = pair.b.waitFor (ORVIXLINK_PEER_JOINED);
    ASSERT_GE (joined, 0);
    EXPECT_EQ (pair.b.seen[(size_t) joined].peer, 0);
    EXPECT_EQ (pair.b.seen[(size_t) joined].text, "alpha-member");
    const int up = pair.b.waitFor (ORVIXLINK_LINK_STATE, 1);
    ASSERT_GT (up, joined);
    // Searching from the link event on shows that statistics follow once the link is up.
    const int stats = pair.b.waitFor (ORVIXLINK_LINK_STATS, -1, 10000, (size_t) up);
    ASSERT_GT (stats, up);
    EXPECT_EQ (pair.b.seen[(size_t) stats].text, "alpha-member");

    // The first half second is pulled but not judged, so the median covers roughly the last
    // second.
    EXPECT_GT (sineCorrelation (pair.run (1.5, 0.5), 48000.0), 0.99);

    // The peer list: one record, the member's name from the room message.
    orvixlink_peer peers[2];
    // A known pattern shows which records the call wrote: an int the library left alone still
    // reads 0x5A5A5A5A.
    std::memset (peers, 0x5A, sizeof (peers));
    ASSERT_EQ (orvixlink_peers (pair.b.h.get(), peers, 2), 1);
    EXPECT_EQ (std::string (peers[0].id), "alpha-member");
    EXPECT_EQ (std::string (peers[0].name), "Them");
    EXPECT_EQ (peers[0].maySpeak, 1);
    EXPECT_EQ (peers[1].slot, 0x5A5A5A5A); // beyond the count: untouched
    // A null buffer with capacity 0 asks for the count alone.
    EXPECT_EQ (orvixlink_peers (pair.b.h.get(), nullptr, 0), 1);
}

TEST (HandleRoom, AMutedMemberGivesZerosWhileItsBufferIsDrained)
{
    RoomOfTwo pair;
    ASSERT_TRUE (pair.flowing());
    // The same room id with a changed member flag: the handle stays in the room and just updates
    // its state.
    pair.b.h->onMessage (roomMessage ("bravo-member", "alpha-member", ",\"quality\":\"high\"", ",\"muted\":true"));
    // One bit per slot: alpha is in slot 0, so muting it gives 1u << 0 = 1.
    EXPECT_EQ (pair.b.h->silencedPeers.load(), 1u);
    const uint64_t before = pair.pulledOfAlpha();
    int delivered = 0;
    const auto muted = pair.run (0.3, 0.0, &delivered);
    EXPECT_EQ (delivered, 0);
    EXPECT_TRUE (std::all_of (muted.begin(), muted.end(), [] (float x)
                              { return x == 0.0f; }));
    // The muted member's frames must still be taken from its buffer. Otherwise they would pile up
    // and old audio would be heard after unmuting.
    EXPECT_GT (pair.pulledOfAlpha(), before);
    pair.b.h->onMessage (roomMessage ("bravo-member", "alpha-member", ",\"quality\":\"high\""));
    EXPECT_EQ (pair.b.h->silencedPeers.load(), 0u);
    EXPECT_GT (sineCorrelation (pair.run (0.6, 0.3), 48000.0), 0.99);
}

TEST (HandleRoom, ANewQualityChangesTheCodecWithoutReopening)
{
    RoomOfTwo pair;
    ASSERT_TRUE (pair.flowing());
    EXPECT_EQ (pair.a.h->transports->codec().kbps, 192);
    // The number of events so far, used as the starting index for those the next message raises.
    const size_t from = pair.a.kindsFrom (0).size();
    pair.a.h->onMessage (roomMessage ("alpha-member", "bravo-member", ",\"quality\":\"standard\""));
    // No joined event here: the room id is unchanged, so the message only brings a new state.
    EXPECT_EQ (pair.a.roomKindsFrom (from), (std::vector<int> { ORVIXLINK_LOBBY_MESSAGE, ORVIXLINK_ROOM_STATE }));
    EXPECT_EQ (pair.a.h->transports->codec().kbps, 64);
    EXPECT_EQ (pair.a.h->transports->codec().frameMs, 10.0);
    // "each": the member's own quality wins over the room's.
    const std::string each = "{\"type\":\"room\",\"room\":{\"id\":\"room-1\",\"quality\":\"standard\",\"scope\":\"each\",\"members\":[{\"id\":\"alpha-member\",\"you\":true,\"quality\":\"lossless\"},{\"id\":\"bravo-member\"}]}}";
    pair.a.h->onMessage (each);
    EXPECT_EQ (pair.a.h->transports->codec().mode, Pcm24);
    EXPECT_EQ (pair.a.h->transports->codec().frameMs, 2.5);
    // The first join lies at index 1, behind its lobby message, so a search from index 2 finds a
    // joined event only if the handle joined again.
    EXPECT_EQ (pair.a.waitFor (ORVIXLINK_ROOM_JOINED, -1, 0, 2), -1);
    // Bravo got no message about either change, yet it has to go on decoding what alpha now sends.
    EXPECT_GT (sineCorrelation (pair.run (1.0, 0.5), 48000.0), 0.99);
}

TEST (HandleRoom, BothOpusQualitiesRunTheRestrictedLowDelayApplication)
{
    // Standard's encoder ran the full-delay application for in-band FEC that the capped
    // expected loss never let it send: 4 ms more look-ahead each way for nothing. Both Opus
    // qualities run the restricted low-delay one (2.5 ms), with FEC off, and send the
    // previous payload along instead.
    for (const int32_t quality : { 0, 1 })
    {
        SCOPED_TRACE (quality);
        const CodecSettings settings = qualityCodec (quality);
        EXPECT_EQ (settings.lowDelay, 1);
        EXPECT_EQ (settings.redundancy, 1);
        AudioCodec codec;
        codec.configure (settings);
        EXPECT_TRUE (codec.ready);
        EXPECT_FALSE (codec.carriesFec);
        // 120 samples at 48000 Hz are the 2.5 ms of look-ahead of the low-delay application.
        EXPECT_EQ (codec.lookaheadSamples(), 120);
    }
}

TEST (HandleRoom, LeavingAndSigningOut)
{
    RoomOfTwo pair;
    ASSERT_TRUE (pair.flowing());
    size_t from = pair.b.kindsFrom (0).size();
    pair.b.h->onMessage ("{\"type\":\"left\"}");
    EXPECT_EQ (pair.b.roomKindsFrom (from), (std::vector<int> { ORVIXLINK_LOBBY_MESSAGE, ORVIXLINK_ROOM_LEFT }));
    const int left = pair.b.waitFor (ORVIXLINK_ROOM_LEFT, -1, 0, from);
    ASSERT_GE (left, 0);
    EXPECT_EQ (pair.b.seen[(size_t) left].text, "left");
    // An empty id is how the transport host reports that it has no room.
    EXPECT_EQ (pair.b.h->transports->roomId(), "");
    int delivered = 0;
    const auto after = pair.run (0.1, 0.0, &delivered);
    // Pulling after leaving is allowed: the call returns 0 and fills the output with zeros,
    // although alpha is still pushing.
    EXPECT_EQ (delivered, 0);
    EXPECT_TRUE (std::all_of (after.begin(), after.end(), [] (float x)
                              { return x == 0.0f; }));
    EXPECT_EQ (orvixlink_peers (pair.b.h.get(), nullptr, 0), 0);

    // Signing out in a room: left first, then the socket's state.
    orvixlink_event e;
    // Empties the queue without recording into seen, so that the order checked below starts with
    // the sign-out.
    while (orvixlink_next_event (pair.a.h.get(), &e) == 1)
    {
    }
    pair.a.h->onSocketState (ServiceSocket::State::SignedOut, "");
    std::vector<std::pair<int, int>> order;
    // Link and peer events may still arrive from other threads, and the socket reports other
    // states while it retries, so just the two events whose order matters are kept.
    while (orvixlink_next_event (pair.a.h.get(), &e) == 1)
        if (e.kind == ORVIXLINK_ROOM_LEFT || (e.kind == ORVIXLINK_SERVICE_STATE && e.number == 2))
            order.emplace_back (e.kind, e.number);
    ASSERT_EQ (order.size(), 2u);
    EXPECT_EQ (order[0].first, ORVIXLINK_ROOM_LEFT);
    EXPECT_EQ (order[1].first, ORVIXLINK_SERVICE_STATE);
}

TEST (HandleRoom, RoomObjectsThatDoNotListTheUserChangeNothing)
{
    Host h;
    // Three rooms the handle must not enter: members without a "you" mark, no members, and a room
    // that is an array instead of an object.
    h.h->onMessage ("{\"type\":\"room\",\"room\":{\"id\":\"r9\",\"members\":[{\"id\":\"someone\"}]}}");
    h.h->onMessage ("{\"type\":\"room\",\"room\":{\"id\":\"r9\",\"members\":[]}}");
    h.h->onMessage ("{\"type\":\"room\",\"room\":[1]}");
    // The full list is compared, not just the room kinds: the messages are still passed on to the
    // host, but nothing else may follow them.
    EXPECT_EQ (h.kindsFrom (0), (std::vector<int> { ORVIXLINK_LOBBY_MESSAGE, ORVIXLINK_LOBBY_MESSAGE, ORVIXLINK_LOBBY_MESSAGE }));
    EXPECT_EQ (h.h->transports->roomId(), "");
    // Muted and not allowed to speak: both flag bits, and the push sends nothing.
    h.h->onMessage ("{\"type\":\"room\",\"room\":{\"id\":\"r9\",\"privateOn\":true,\"members\":[{\"id\":\"me\",\"you\":true,\"muted\":true,\"maySpeak\":false}]}}");
    const int state = h.waitFor (ORVIXLINK_ROOM_STATE, -1, 0);
    ASSERT_GE (state, 0);
    // 7 has three bits set, one for each condition in the message: privateOn, muted and maySpeak
    // false.
    EXPECT_EQ (h.seen[(size_t) state].number, 7);
    EXPECT_TRUE (h.h->selfSilenced.load());
    const float block[4] = { 1, 1, 1, 1 };
    // The push still reports both frames as taken while silenced, so an audio callback needs no
    // special case for a muted user.
    EXPECT_EQ (orvixlink_push_audio (h.h.get(), block, 2, 48000.0), 2);
}

TEST (HandleDeadlockThreads, TempoChangesAndHandoversWhileMembersComeAndGo)
{
    FakeRoom room { { "alpha-member", "inst-a" }, { "bravo-member", "inst-b" }, "room-1" };
    // Held by pointer so that the end of the test can destroy it on another thread and time that.
    auto host = std::make_unique<Host>();
    host->h->roomChannelForTesting = room.channel (0);
    host->h->onMessage (roomMessage ("alpha-member", "bravo-member", ",\"host\":\"alpha-member\""));
    room.welcomeBoth();

    std::atomic<int64_t> progress { 0 };
    // done asks both threads to stop; tempoFinished reports that the tempo thread has really left
    // its loop, so joining it cannot block.
    std::atomic<bool> done { false }, tempoFinished { false };
    std::thread tempo ([&]
                       {
                           for (int i = 0; ! done.load(); ++i)
                           {
                               // The key alternates between steps, so no two calls in a row are
                               // the same, while the meter runs through 3 to 5 and the tempo
                               // through 90 to 129.
                               orvixlink_set_timeline (host->h.get(), 3 + i % 3, i % 2 == 0 ? "C" : "D", 90.0 + i % 40);
                               host->h->transports->setHost (i % 3 == 0 ? "bravo-member" : "alpha-member");
                               progress.fetch_add (1);
                           }
                           tempoFinished = true; });
    std::thread members ([&]
                         {
                             // Even steps join and odd steps leave, while ids repeat after five,
                             // so leaves often do not match a join: i = 1 removes member-1 before
                             // it ever came, and i = 5 removes member-0 as inst-5 although it
                             // joined as inst-0.
                             for (int i = 0; ! done.load(); ++i)
                             {
                                 json::Value m = json::Value::makeObject();
                                 m["type"] = i % 2 == 0 ? "peer-joined" : "peer-left";
                                 m["id"] = "member-" + std::to_string (i % 5);
                                 m["s"] = "inst-" + std::to_string (i);
                                 room.deliver (0, m);
                                 std::this_thread::sleep_for (std::chrono::milliseconds (2));
                             } });
    // The watchdog: the host thread must keep moving; 10 s without a step is a hang.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    int64_t last = -1;
    auto lastMove = std::chrono::steady_clock::now();
    for (;;)
    {
        // Plays the host's part of popping events while both threads raise new ones.
        host->drain();
        const auto now = std::chrono::steady_clock::now();
        if (progress.load() != last)
        {
            last = progress.load();
            lastMove = now;
        }
        if (now >= end)
            done = true;
        if (tempoFinished.load())
            break;
        // Also checked after done is set, so a last call that never returns is caught as well.
        if (now - lastMove > std::chrono::seconds (10))
        {
            ADD_FAILURE() << "no progress for 10 s: the library hangs";
            std::abort(); // the threads cannot be joined
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    // Both threads must have ended before the handle is destroyed, since the tempo thread uses it
    // directly.
    tempo.join();
    members.join();
    EXPECT_GT (progress.load(), 10);
    auto destroyed = std::async (std::launch::async, [&host]
                                 { host.reset(); });
    if (destroyed.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        ADD_FAILURE() << "destroy did not complete";
        // Returning is no way out here: the destructor of a future from std::async waits for its
        // task, so the test would hang along with the destroy.
        std::abort();
    }
}

TEST (HandleRoom, ThePeerListCountsEveryMemberBeyondTheCapacity)
{
    FakeRoom room { { "alpha-member", "inst-a" }, { "bravo-member", "inst-b" }, "room-1" };
    Host host;
    host.h->roomChannelForTesting = room.channel (0);
    host.h->onMessage ("{\"type\":\"room\",\"room\":{\"id\":\"room-1\",\"members\":[{\"id\":\"alpha-member\",\"you\":true},"
                       "{\"id\":\"member-2\",\"name\":\"Second\",\"muted\":true},{\"id\":\"member-1\",\"name\":\"\"}]}}");
    room.welcomeBoth();
    // Two of these ids are in the room message and two are not. With bravo-member, who is in the
    // fake room, that makes five peers; the user itself is not counted.
    for (int i = 0; i < 4; ++i)
    {
        json::Value m = json::Value::makeObject();
        m["type"] = "peer-joined";
        m["id"] = "member-" + std::to_string (i);
        m["s"] = "inst-" + std::to_string (i);
        room.deliver (0, m);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    // Members arrive asynchronously, so the count is polled. On a timeout the loop just ends and
    // the assertion below reports the count reached.
    while (orvixlink_peers (host.h.get(), nullptr, 0) < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    orvixlink_peer peers[3];
    std::memset (peers, 0x5A, sizeof (peers));
    // The return value is the full count, 5, although only two records fit. The third record is
    // spare room that shows whether the call wrote past the capacity.
    ASSERT_EQ (orvixlink_peers (host.h.get(), peers, 2), 5);
    EXPECT_EQ (peers[2].slot, 0x5A5A5A5A);
    EXPECT_EQ (orvixlink_peers (host.h.get(), nullptr, 2), 5);
    orvixlink_peer all[5];
    ASSERT_EQ (orvixlink_peers (host.h.get(), all, 5), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (all[i].slot, i); // slot order
        const std::string id = all[i].id;
        if (id == "member-2")
        {
            EXPECT_EQ (std::string (all[i].name), "Second");
            EXPECT_EQ (all[i].muted, 1);
        }
        else
        {
            // This covers members the room message does not list, such as member-0: without flags
            // they are unmuted and may speak.
            EXPECT_EQ (all[i].muted, 0);
            EXPECT_EQ (all[i].maySpeak, 1);
        }
    }
    // A muted member's slot is silenced.
    int mutedSlot = -1;
    // The slot is looked up by id because the test does not fix which member gets which slot.
    for (int i = 0; i < 5; ++i)
        if (std::string (all[i].id) == "member-2")
            mutedSlot = all[i].slot;
    ASSERT_GE (mutedSlot, 0);
    // Exactly one bit may be set: a muted member in slot 2, for example, gives 1u << 2 = 4.
    EXPECT_EQ (host.h->silencedPeers.load(), 1u << mutedSlot);
}
