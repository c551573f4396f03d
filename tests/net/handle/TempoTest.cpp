// The room's tempo timeline in a room transport that is not started: the
// apply rules, the host's tempo changes on a bar line, the host handover, the
// tempo view with its grades and the announcements' rhythm.

#include "net/orvixlink/room/ControlMessages.h"
#include "net/orvixlink/room/RoomTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

using namespace tamzo::orvixlink;

namespace
{
struct Lines
{
    std::mutex lock;
    std::vector<std::string> all;
    std::function<void (const std::string&)> sink()
    {
        return [this] (const std::string& line)
        {
            const std::lock_guard<std::mutex> g (lock);
            all.push_back (line);
        };
    }
    bool has (const std::string& line)
    {
        const std::lock_guard<std::mutex> g (lock);
        return std::find (all.begin(), all.end(), line) != all.end();
    }
};

struct TimelineListener : TransportListener
{
    void onSignalling (Signalling, const std::string&) override {}
    void onTimeline (const Timeline& t, bool announce) override { heard.push_back ({ t.rev, announce }); }
    std::vector<std::pair<uint32_t, bool>> heard;
};

struct Member
{
    Lines lines;
    TimelineListener listener;
    std::unique_ptr<RoomTransport> transport;
    explicit Member (const std::string& self = "self-member")
    {
        Config c;
        c.roomId = "room";
        c.selfId = self;
        c.log = lines.sink();
        transport = std::make_unique<RoomTransport> (c, &listener);
    }
};

Timeline made (uint32_t rev, int32_t bpm, int meter, int64_t anchorUs, const std::string& clockOf)
{
    Timeline t;
    t.rev = rev;
    t.bpm = bpm;
    t.meter = (uint8_t) meter;
    t.anchorUs = anchorUs;
    t.clockOf = clockOf;
    return t;
}
} // namespace

TEST (RoomTempo, ApplyTakesOnlyValidNewerTimelines)
{
    Member m;
    m.transport->applyTimeline (made (4, 120000, 4, 0, "x"));
    EXPECT_EQ (m.transport->timeline().rev, 4u);
    // Anchors at the ends of int64 (a member may announce any) would overflow the beat arithmetic.
    Timeline farBeat = made (5, 120000, 4, 0, "x");
    farBeat.anchorBeat = std::numeric_limits<int64_t>::max();
    for (const Timeline& bad : { made (4, 100000, 3, 0, "x"), made (5, 208001, 4, 0, "x"), made (6, 120000, 8, 0, "x"), made (0, 120000, 4, 0, "x"),
                                 made (5, 120000, 4, std::numeric_limits<int64_t>::min(), "x"), farBeat })
    {
        m.transport->applyTimeline (bad);
        EXPECT_EQ (m.transport->timeline().rev, 4u);
        EXPECT_EQ (m.transport->timeline().bpm, 120000);
    }
    Timeline jam = made (7, 40000, 7, 0, "x");
    jam.jamBars = 3;
    m.transport->applyTimeline (jam);
    EXPECT_EQ (m.transport->timeline().rev, 4u);
    jam.jamBars = 4;
    m.transport->applyTimeline (jam);
    EXPECT_EQ (m.transport->timeline().rev, 7u);
}

TEST (RoomTempo, TheChangeFallsOnTheFirstBarLineAfterTheLead)
{
    // 120 BPM in 4, beat 0 at 0 s, now 10 s, lead 0.6 s: 21.2 beats ahead, 6 bars.
    const Timeline next = scheduleTempoChange (made (3, 120000, 4, 0, "self"), 10000000, 600000, 90000, 3);
    EXPECT_EQ (next.anchorBar, 7);
    EXPECT_EQ (next.anchorBeat, 24);
    EXPECT_EQ (next.anchorUs, 12000000);
    EXPECT_EQ (next.rev, 4u);
    EXPECT_EQ (next.bpm, 90000);
    EXPECT_EQ (next.meter, 3);
    // Exactly on a bar line is still that bar line.
    EXPECT_EQ (scheduleTempoChange (made (3, 120000, 4, 0, "self"), 7400000, 600000, 90000, 3).anchorBar, 5);
}

TEST (RoomTempo, OnlyTheHostSetsTheTempoWithinItsRanges)
{
    Member m;
    EXPECT_FALSE (m.transport->setTempo (4, 120.0)); // nobody named host
    m.transport->setHost ("someone-else");
    EXPECT_FALSE (m.transport->setTempo (4, 120.0));
    m.transport->setHost ("self-member");
    EXPECT_EQ (m.transport->timelineAnnounceNow(), 3); // no timeline yet: only announcements due
    EXPECT_TRUE (m.transport->setTempo (4, 250.0));
    Timeline t = m.transport->timeline();
    EXPECT_EQ (t.rev, 1u);
    EXPECT_EQ (t.bpm, 208000);
    EXPECT_EQ (t.meter, 4);
    EXPECT_EQ (t.clockOf, "self-member");
    EXPECT_TRUE (m.lines.has ("room tempo: 208.0 BPM, 4 beats, rev 1"));
    // The same tempo again changes nothing and says nothing.
    EXPECT_TRUE (m.transport->setTempo (4, 250.0));
    EXPECT_EQ (m.transport->timeline().rev, 1u);
    // A change is scheduled ahead; a second one while it is pending is refused.
    EXPECT_TRUE (m.transport->setTempo (0, 20.0));
    t = m.transport->timeline();
    EXPECT_EQ (t.rev, 2u);
    EXPECT_EQ (t.meter, 1);
    EXPECT_EQ (t.bpm, 40000);
    EXPECT_FALSE (m.transport->setTempo (5, 100.0));
    EXPECT_FALSE (m.transport->setTempo (5, std::nan ("")));
    EXPECT_EQ (m.transport->timeline().rev, 2u);
}

TEST (RoomTempo, AHandoverRewritesTheTimelineOrKeepsItWithoutAClock)
{
    Member noClock;
    noClock.transport->applyTimeline (made (5, 100000, 4, 1000, "old-host"));
    noClock.transport->setHost ("self-member");
    EXPECT_EQ (noClock.transport->timeline().rev, 5u);
    EXPECT_TRUE (noClock.lines.has ("room tempo: no clock for the old host, the timeline is kept as it was"));

    Member withClock;
    withClock.transport->setClockForTesting ("old-host", 250000, 100.0);
    withClock.transport->applyTimeline (made (5, 100000, 4, 1000000, "old-host"));
    withClock.transport->setHost ("self-member");
    const Timeline t = withClock.transport->timeline();
    EXPECT_EQ (t.rev, 6u);
    EXPECT_EQ (t.clockOf, "self-member");
    EXPECT_EQ (t.anchorUs, 750000);
    EXPECT_EQ (t.bpm, 100000);
    EXPECT_TRUE (withClock.lines.has ("room tempo: now written in our own clock (host handover)"));
    EXPECT_EQ (withClock.transport->timelineAnnounceNow(), 3);
    // The listener hears of it from the statistics thread, not from the caller's thread.
    EXPECT_TRUE (withClock.listener.heard.empty());
}

TEST (RoomTempo, TheViewBeforeAndAfterTheAnchorAndItsGrades)
{
    Member m;
    EXPECT_EQ (m.transport->tempoAt (0).clockState, 0);
    m.transport->applyTimeline (made (1, 120000, 4, 0, "other"));
    TempoView v = m.transport->tempoAt (5);
    EXPECT_EQ (v.clockState, 1);
    EXPECT_FALSE (v.valid);

    m.transport->setClockForTesting ("other", 0, 5000.0);
    Timeline later = made (2, 90000, 3, 20000000, "other");
    later.anchorBar = 11;
    later.anchorBeat = 40;
    m.transport->applyTimeline (later);
    v = m.transport->tempoAt (10000000);
    EXPECT_TRUE (v.valid);
    EXPECT_TRUE (v.hasNext);
    EXPECT_EQ (v.bpm, 120.0);
    EXPECT_EQ (v.meter, 4);
    EXPECT_EQ (v.nextBpm, 90.0);
    EXPECT_EQ (v.nextMeter, 3);
    EXPECT_EQ (v.nextAnchorBeat, 40);
    EXPECT_EQ (v.nextAnchorBar, 11);
    EXPECT_EQ (v.nextAnchorUs, 20000000);
    EXPECT_EQ (v.clockState, 2); // exactly 5000 µs is still good

    v = m.transport->tempoAt (20000000);
    EXPECT_FALSE (v.hasNext);
    EXPECT_EQ (v.bpm, 90.0);
    EXPECT_EQ (v.anchorBeat, 40);

    const struct
    {
        double errorUs;
        int grade;
    } grades[] = { { 5000.0, 2 }, { 5001.0, 3 }, { 10000.0, 3 }, { 10001.0, 4 }, { std::nan (""), 4 } };
    for (const auto& g : grades)
    {
        m.transport->setClockForTesting ("other", 0, g.errorUs);
        EXPECT_EQ (m.transport->tempoAt (30000000).clockState, g.grade) << g.errorUs;
    }
}

TEST (RoomTempo, AnnouncementsThreeTimesThenOnceASecondAndOnlyFromTheHost)
{
    Member m;
    m.transport->setHost ("self-member");
    EXPECT_FALSE (m.transport->announceTimelineForTesting (1000)); // no timeline yet
    ASSERT_TRUE (m.transport->setTempo (4, 100.0));
    int64_t now = 1000000;
    int sent = 0;
    for (int round = 0; round < 3; ++round, now += 150000)
        sent += m.transport->announceTimelineForTesting (now) ? 1 : 0;
    EXPECT_EQ (sent, 3);
    EXPECT_FALSE (m.transport->announceTimelineForTesting (now));
    EXPECT_FALSE (m.transport->announceTimelineForTesting (now - 150000 + 999999));
    EXPECT_TRUE (m.transport->announceTimelineForTesting (now - 150000 + 1000000));

    // A '4' from a member that is not the host is ignored; from the host it is taken.
    Member listener ("listener-member");
    listener.transport->setHost ("host-member");
    uint8_t wire[timelineBytes];
    Timeline t = made (9, 130000, 4, 0, "listener-member");
    buildTimeline (wire, t);
    Timeline heard;
    ASSERT_TRUE (parseTimeline (wire, timelineBytes, heard));
    listener.transport->timelineFromMemberForTesting ("stranger", heard);
    EXPECT_EQ (listener.transport->timeline().rev, 0u);
    listener.transport->timelineFromMemberForTesting ("host-member", heard);
    EXPECT_EQ (listener.transport->timeline().rev, 9u);
    EXPECT_EQ (listener.transport->timeline().clockOf, "listener-member");
    ASSERT_EQ (listener.listener.heard.size(), 1u);
    EXPECT_FALSE (listener.listener.heard[0].second);
}
