// The relay client against the FakeRelay on 127.0.0.1: joining and the round
// trip, policies, the stream leg and the way back to UDP, the replay window,
// renewal, refusals, size limits, foreign datagrams and foreign keys. The policy
// list reader is checked on its own first.

#include "net/orvixlink/room/RelayClient.h"

#include "tests/net/support/FakeRelay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tamzo::orvixlink;
using tamzo::orvixlink::testing::FakeRelay;

namespace
{
// Byte i of the key is seed * 3 + i cut to eight bits, so seed 1 starts 3, 4, 5 and seed 2 starts
// 6, 7, 8. Different seeds in these tests give different keys, and the same seed gives the same
// key again.
Key32 secretOf (uint8_t seed)
{
    Key32 k;
    for (size_t i = 0; i < k.size(); ++i)
        k[i] = (uint8_t) (seed * 3 + i);
    return k;
}

/** What the client reported, read and written under one lock. */
struct Recorder
{
    // Mutable because the const readers below lock it too. It is not recursive, so code that
    // already holds it must read the vectors directly.
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<bool> joinedEvents;
    std::vector<relay::Policy> policies;
    std::vector<uint8_t> refusals;
    std::vector<std::vector<std::pair<uint8_t, uint32_t>>> memberLists;
    std::vector<std::vector<uint8_t>> media;
    std::vector<std::string> logs;

    // The callbacks capture this recorder by address, so it must outlive the client that holds
    // them. The tests get that by declaring the recorder before the client, which is then
    // destroyed first.
    RelayClient::Callbacks callbacks()
    {
        RelayClient::Callbacks c;
        // Copies the bytes out, so the record does not depend on the pointer after the callback
        // returns. The three leading header values are discarded; tests tell datagrams apart by
        // their payload.
        c.media = [this] (uint8_t, uint8_t, uint8_t, const uint8_t* p, size_t n)
        { add (media, std::vector<uint8_t> (p, p + n)); };
        c.members = [this] (const std::vector<std::pair<uint8_t, uint32_t>>& list)
        { add (memberLists, list); };
        c.policy = [this] (const relay::Policy& p)
        { add (policies, p); };
        c.refusal = [this] (uint8_t r)
        { add (refusals, r); };
        c.joined = [this] (bool j)
        { add (joinedEvents, j); };
        // One fixed entry, with no lock needed as nothing shared is read. It gives the report
        // datagrams a known size and content for the join test to check.
        c.sourceReports = []
        { return std::vector<RelaySourceReport> { { 2, 10, 300, 5, 7, 1 } }; };
        c.log = [this] (const std::string& line)
        { add (logs, line); };
        return c;
    }

    // Stores one event under the lock and then wakes waiters. The callbacks that record something
    // go through here, so a test thread never sees a vector halfway through growing.
    template <typename V, typename T>
    void add (V& v, const T& item)
    {
        {
            std::lock_guard<std::mutex> g (lock);
            v.push_back (item);
        }
        // Notified after the inner scope has released the lock, so a woken waiter does not run
        // straight into a mutex that is still held.
        changed.notify_all();
    }

    // Sleeps until an event makes the predicate true and returns its value, also at the timeout.
    // The predicate runs with the lock held: it may read the vectors, but calling mediaCount,
    // hasLog or mediaArrivedWith from it would lock the same mutex twice.
    template <typename Pred>
    bool waitFor (Pred pred, int timeoutMs = 5000) const
    {
        std::unique_lock<std::mutex> g (lock);
        return changed.wait_for (g, std::chrono::milliseconds (timeoutMs), pred);
    }

    size_t mediaCount() const
    {
        std::lock_guard<std::mutex> g (lock);
        return media.size();
    }

    bool hasLog (const std::string& text) const
    {
        std::lock_guard<std::mutex> g (lock);
        for (const auto& l : logs)
            if (l == text)
                return true;
        return false;
    }
};

// Polls every 5 ms for conditions that no recorder event announces, such as the relay's own
// records or the client's atomics. No lock is held around the predicate, so it may call the
// recorder's locking readers, which waitFor's predicate may not.
bool waitUntil (const std::function<bool()>& pred, int timeoutMs = 5000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (std::chrono::steady_clock::now() < until)
    {
        if (pred())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // One last look after the deadline, so a condition that came true during the final sleep still
    // counts.
    return pred();
}

// Filters what the relay has received so far, keeping its order, so front is the earliest match
// and back the latest. The result is a copy: a test that waits for more has to call it again.
std::vector<FakeRelay::Received> receivedOfKind (const FakeRelay& relay, uint8_t kind)
{
    std::vector<FakeRelay::Received> out;
    for (auto& r : relay.received())
        if (r.kind == kind)
            out.push_back (r);
    return out;
}

// Looks for a payload whose first byte is the marker; an empty payload is passed over before that
// byte is read. It locks the recorder itself, so it belongs in waitUntil and not in waitFor.
bool mediaArrivedWith (const Recorder& rec, uint8_t marker)
{
    std::lock_guard<std::mutex> g (rec.lock);
    for (const auto& m : rec.media)
        if (! m.empty() && m[0] == marker)
            return true;
    return false;
}
} // namespace

// A list is a run of entries, each a type byte, a length byte and the value, with two-byte values
// low byte first. The cases pin down what is read, what is skipped by its length and where reading
// ends.
TEST (RelayPolicy, listEntriesAndTheirLimits)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> list;
        std::function<bool (const relay::Policy&)> check;
    };
    // Worked values: 0x40, 0x01 is 64 + 256 = 320, and 0x10, 0x27 is 16 + 39 * 256 = 10000. Entry
    // 10 packs three bytes per peer, an index and a two-byte value, so 15, 0x2C, 0x01 sets index
    // 15 to 44 + 256 = 300.
    const std::vector<Case> cases = {
        { "defaults", {}, [] (const relay::Policy& p)
          { return p.redundancy == -1 && p.pingMs == 250 && p.reportMs == 500 && p.type5 == 80 && p.type8 == 30 && p.limitReceiver == 255; } },
        { "kbps cap and frame", { 1, 2, 0x40, 0x01, 2, 2, 0x10, 0x27 }, [] (const relay::Policy& p)
          { return p.kbpsCap == 320 && p.frameMicros == 10000; } },
        { "two-byte values are unsigned", { 6, 2, 0xFF, 0xFF }, [] (const relay::Policy& p)
          { return p.pingMs == 65535; } },
        { "redundancy of one byte", { 3, 1, 1 }, [] (const relay::Policy& p)
          { return p.redundancy == 1; } },
        { "redundancy of another length is skipped", { 3, 2, 1, 0, 7, 2, 100, 0 }, [] (const relay::Policy& p)
          { return p.redundancy == -1 && p.reportMs == 100; } },
        { "wrong-length entry skipped, next read", { 1, 3, 9, 9, 9, 4, 2, 50, 0 }, [] (const relay::Policy& p)
          { return p.kbpsCap == 0 && p.roomBufferMs == 50; } },
        { "truncated entry stops the list", { 4, 2, 50, 0, 1, 2, 0x40 }, [] (const relay::Policy& p)
          { return p.roomBufferMs == 50 && p.kbpsCap == 0; } },
        { "a lone byte at the end", { 4, 2, 50, 0, 6 }, [] (const relay::Policy& p)
          { return p.roomBufferMs == 50 && p.pingMs == 250; } },
        { "limit reason and receiver", { 9, 2, 3, 7 }, [] (const relay::Policy& p)
          { return p.limitReason == 3 && p.limitReceiver == 7; } },
        { "peer buffers, index 16 skipped", { 10, 9, 0, 40, 0, 15, 0x2C, 0x01, 16, 99, 0 }, [] (const relay::Policy& p)
          { return p.peerBufferMs[0] == 40 && p.peerBufferMs[15] == 300 && p.peerBufferMs[1] == 0; } },
        { "unknown type skipped", { 42, 3, 1, 2, 3, 5, 2, 9, 0 }, [] (const relay::Policy& p)
          { return p.type5 == 9; } },
    };
    for (const auto& c : cases)
    {
        // A fresh policy for each case, so that a field the list does not set still shows its
        // default.
        relay::Policy p;
        relay::applyPolicyList (p, c.list.data(), c.list.size());
        EXPECT_TRUE (c.check (p)) << c.what;
    }

    // Two lists applied to one policy show the two ways of merging. The first sets index 2 to 80
    // and the cap to 64; the second names index 5 alone, which wipes index 2 but leaves the cap.
    relay::Policy p;
    const std::vector<uint8_t> first = { 10, 3, 2, 80, 0, 1, 2, 64, 0 };
    relay::applyPolicyList (p, first.data(), first.size());
    const std::vector<uint8_t> second = { 10, 3, 5, 20, 0 };
    relay::applyPolicyList (p, second.data(), second.size());
    EXPECT_EQ (p.peerBufferMs[2], 0) << "the table is cleared when the entry is present";
    EXPECT_EQ (p.peerBufferMs[5], 20);
    EXPECT_EQ (p.kbpsCap, 64) << "values not in a later list keep theirs";
}

// A pong carries back whatever eight bytes the relay put in it. The round trip counts only a
// time from the last five seconds: one in the future, one older, and the far ends of the range,
// where the difference to now does not fit in 64 bits, leave it as it was.
TEST (RelayClientDatagrams, aPongsEchoedTimeCountsOnlyFromTheLastFiveSeconds)
{
    // This client gets no credentials and joins nothing. The datagrams are handed to it directly,
    // so the result does not depend on a network or a relay.
    Recorder rec;
    RelayClient client (rec.callbacks());
    // Counted up for each pong, so that no two share a packet number and a refusal can come from
    // the echoed time alone.
    uint32_t packetNumber = 1;
    const auto pong = [&] (uint64_t echoed)
    {
        // Builds an already opened pong: the kind, 4, sits at byte 8 and the eight-byte payload
        // starts at byte 11, low byte first. The rest of the overhead stays zero.
        std::vector<uint8_t> datagram ((size_t) RelayClient::overheadBytes + 8, 0);
        datagram[8] = 4;
        for (size_t i = 0; i < 8; ++i)
            datagram[11 + i] = (uint8_t) (echoed >> (8 * i));
        client.handleOpenedDatagramForTesting (datagram.data(), datagram.size(), 1, packetNumber++);
    };
    const auto now = (uint64_t) nowMicros();
    // The first two values miss the window by one second on either side. As a signed number, 1 <<
    // 63 is the smallest there is, so subtracting it from now would overflow; all ones reads as
    // -1. The estimate must still be 0 after each, which is why the good pong comes last.
    for (const uint64_t echoed : { now + 1000000, now - 6000000, uint64_t (1) << 63, (uint64_t (1) << 63) + 1, ~uint64_t (0), uint64_t (0) })
    {
        pong (echoed);
        EXPECT_EQ (client.roundTripMicros(), 0.0) << echoed;
    }
    // The time was taken before the loop, so the measured trip is 20 ms plus whatever has passed
    // since. It can't reach 5 s, because a pong that old would not have counted.
    pong (now - 20000);
    EXPECT_GE (client.roundTripMicros(), 20000.0);
    EXPECT_LT (client.roundTripMicros(), 5000000.0);
}

TEST (RelayClientThreads, joinsPingsAndCarriesMediaBothWays)
{
    FakeRelay relay (secretOf (1));
    // Entry 6 sets the ping interval to 60 ms and entry 1 the bitrate cap to 96. Both differ from
    // the defaults, so finding them in the recorded policy shows that the welcome's list was
    // applied.
    relay.setWelcomePolicy ({ 6, 2, 60, 0, 1, 2, 96, 0 });
    Recorder rec;
    RelayClient client (rec.callbacks());
    client.setCredentials (relay.credentials (false));
    ASSERT_TRUE (rec.waitFor ([&]
                              { return ! rec.joinedEvents.empty(); }));
    // Read right after the joined event, so the client has to set its flag and leg before it
    // reports the join. Leg 1 is UDP and leg 2 the stream.
    EXPECT_TRUE (client.joined.load());
    EXPECT_EQ (client.leg.load(), 1);
    {
        std::lock_guard<std::mutex> g (rec.lock);
        EXPECT_EQ (rec.joinedEvents, std::vector<bool> { true });
        // The welcome's policy must already be recorded when the join is reported; nothing here
        // waits for it separately.
        ASSERT_FALSE (rec.policies.empty());
        EXPECT_EQ (rec.policies.back().pingMs, 60);
        EXPECT_EQ (rec.policies.back().kbpsCap, 96);
    }
    const auto hellos = relay.hellos();
    ASSERT_FALSE (hellos.empty());
    EXPECT_EQ (hellos.front().connectionId, 0u) << "a first join carries no connection id";
    EXPECT_TRUE (rec.hasLog ("relay: joining"));
    EXPECT_TRUE (rec.hasLog ("relay: welcome, member 3 of 4"));

    // Pings every 60 ms; the round trip comes from the pongs.
    ASSERT_TRUE (waitUntil ([&]
                            { return relay.pings() >= 4 && client.roundTripMicros() > 0.0; }));
    EXPECT_LT (client.roundTripMicros(), 500000.0);
    // Kind 3 is a ping. Unlike the first HELLO, it must carry the id that the relay assigned in
    // its welcome.
    const auto pings = receivedOfKind (relay, 3);
    ASSERT_FALSE (pings.empty());
    EXPECT_NE (pings.back().connectionId, 0u) << "the connection id from the welcome";

    const std::vector<uint8_t> payload = { 0xAB, 1, 2, 3 };
    ASSERT_TRUE (client.send (16, 0, 0, payload.data(), payload.size()));
    ASSERT_TRUE (waitUntil ([&]
                            { return ! receivedOfKind (relay, 16).empty(); }));
    EXPECT_EQ (receivedOfKind (relay, 16).front().payload, payload);

    relay.send (16, 5, 0, { 0xCD, 9 });
    ASSERT_TRUE (rec.waitFor ([&]
                              { return ! rec.media.empty(); }));
    // The payload is a count followed by five bytes per member: an index and a 32-bit id, low byte
    // first. The count says 3, but one byte is left after two entries, so the client must report
    // those two and not read past the end.
    relay.send (11, 0, 0, { 3, 1, 0x44, 0x33, 0x22, 0x11, 2, 1, 0, 0, 0, 9 }); // the third entry does not fit
    ASSERT_TRUE (rec.waitFor ([&]
                              { return ! rec.memberLists.empty(); }));
    {
        std::lock_guard<std::mutex> g (rec.lock);
        EXPECT_EQ (rec.memberLists.back(), (std::vector<std::pair<uint8_t, uint32_t>> { { 1, 0x11223344u }, { 2, 1u } }));
    }
    // A policy pushed after the join. Its last entry sets the report interval to 0, which the
    // client must turn into a shortest interval instead of ceasing to report, as the wait for a
    // report below depends on it.
    relay.send (8, 0, 0, { 1, 0, 0, 0, 7, 2, 0, 0 });
    ASSERT_TRUE (rec.waitFor ([&]
                              { return rec.policies.size() >= 2; }));

    // Reports: 12 + 14 bytes for the one source report.
    ASSERT_TRUE (waitUntil ([&]
                            { return ! receivedOfKind (relay, 7).empty(); }));
    // Byte 11 is the 2 that opens the entry given by the recorder's sourceReports, so the
    // callback's values do reach the wire.
    const auto report = receivedOfKind (relay, 7).front();
    ASSERT_EQ (report.payload.size(), 26u);
    EXPECT_EQ (report.payload[10], 1);
    EXPECT_EQ (report.payload[11], 2);
    EXPECT_EQ (report.payload[22], 1);

    // Stopped explicitly while the relay is still alive, so that the leave, kind 9, can be
    // received and checked.
    client.stop();
    ASSERT_TRUE (waitUntil ([&]
                            { return ! receivedOfKind (relay, 9).empty(); }))
        << "a leave on the way out";
}

TEST (RelayClientThreads, welcomesWithAnotherNonceOrTooShortAreIgnored)
{
    FakeRelay relay (secretOf (2));
    // The relay still records the HELLOs but does not answer them, so the client stays unjoined
    // and the test can send welcomes of its own making.
    relay.setWelcoming (false);
    Recorder rec;
    RelayClient client (rec.callbacks());
    client.setCredentials (relay.credentials (false));
    // Both are needed before a welcome can be forged: the HELLO for its nonce and the client's
    // port as the destination of the raw datagrams.
    ASSERT_TRUE (waitUntil ([&]
                            { return ! relay.hellos().empty() && relay.clientUdpPort() != 0; }));
    const uint64_t nonce = relay.hellos().back().nonce;
    // A welcome repeats the HELLO's nonce in its first eight bytes, low byte first, and needs 22
    // bytes. One forgery has the full length with the lowest nonce bit flipped, the other the
    // right nonce with 21 bytes, so each fails for a single reason.
    std::vector<uint8_t> wrong (22, 0), shortOne;
    for (int i = 0; i < 8; ++i)
    {
        wrong[(size_t) i] = (uint8_t) ((nonce >> (8 * i)) ^ (i == 0 ? 1 : 0));
        shortOne.push_back ((uint8_t) (nonce >> (8 * i)));
    }
    shortOne.resize (21, 0);
    relay.sendRawUdp (relay.seal (2, 0, 0, wrong, 50));
    relay.sendRawUdp (relay.seal (2, 0, 0, shortOne, 51));
    // There is no event for a datagram that was ignored, so the test gives both time to arrive
    // before it looks.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_FALSE (client.joined.load());

    // The right nonce under a packet number already seen: taken, as the client is not joined.
    std::vector<uint8_t> right = wrong;
    // Flipping the same bit a second time restores the nonce: a low byte of 0x5A became 0x5B and
    // is 0x5A again.
    right[0] ^= 1;
    relay.sendRawUdp (relay.seal (2, 0, 0, right, 50));
    ASSERT_TRUE (waitUntil ([&]
                            { return client.joined.load(); }));

    // Joined, settled and hearing the relay: a repeated welcome is a replay and is dropped...
    ASSERT_TRUE (waitUntil ([&]
                            { return relay.pings() >= 2; }));
    // Counts policy events, as a welcome that is taken reports one. The joined flag would not
    // tell, since it is true before and after.
    auto policies = [&]
    {
        std::lock_guard<std::mutex> g (rec.lock);
        return rec.policies.size();
    };
    const size_t before = policies();
    relay.sendRawUdp (relay.seal (2, 0, 0, right, 50));
    // Media sent behind the replayed welcome to the same socket serves as a fence: once it has
    // arrived, the welcome has been dealt with and an unchanged count means it was dropped.
    relay.sendRawUdp (relay.seal (16, 0, 0, { 0x77 }, 5000));
    ASSERT_TRUE (waitUntil ([&]
                            { return mediaArrivedWith (rec, 0x77); }));
    EXPECT_EQ (policies(), before);

    // ...but within 2 s of a rejoin request it is taken again.
    client.requestRejoin();
    // The request is carried out on the client's side some time after the call. Waiting for its
    // log line ensures that the welcome is not sent before the client is ready to take it.
    ASSERT_TRUE (waitUntil ([&]
                            { return rec.hasLog ("relay: asked to join again"); }));
    relay.sendRawUdp (relay.seal (2, 0, 0, right, 50));
    ASSERT_TRUE (waitUntil ([&]
                            { return policies() > before; }));
}

TEST (RelayClientThreads, streamLegWhenUdpIsDroppedAndBackToUdp)
{
    FakeRelay relay (secretOf (3));
    relay.setDropUdp (true);
    Recorder rec;
    RelayClient client (rec.callbacks());
    // Taken before the credentials are set, so the measured time cannot come out shorter than the
    // client's own wait.
    const auto start = std::chrono::steady_clock::now();
    client.setCredentials (relay.credentials (true));
    // The stream leg is tried at the first HELLO round more than 2 s after the join began: with
    // HELLOs 0.8976 to 1.1016 s apart, that is 2.0 to 3.3 s in.
    ASSERT_TRUE (rec.waitFor ([&]
                              { return ! rec.joinedEvents.empty(); },
                              6000));
    const auto joinedAfter = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    EXPECT_GE (joinedAfter, 1900);
    EXPECT_LE (joinedAfter, 4500) << "the stream leg at the HELLO round after 2 s, and its connect";
    EXPECT_EQ (client.leg.load(), 2);
    EXPECT_TRUE (rec.hasLog ("relay: no answer over UDP, trying the stream leg"));
    EXPECT_TRUE (rec.hasLog ("relay: welcome, member 3 of 4 (stream leg)"));

    const std::vector<uint8_t> payload = { 7, 7, 7 };
    // Kind 17 is media as well. The relay notes the leg each datagram came in on, which proves the
    // route taken and not just what the client claims in its leg field.
    ASSERT_TRUE (client.send (17, 2, 0, payload.data(), payload.size()));
    ASSERT_TRUE (waitUntil ([&]
                            { auto m = receivedOfKind (relay, 17); return ! m.empty() && m.back().leg == 2; }));

    // UDP works again from here. The client has to notice this by itself while joined over the
    // stream, move its current leg and then close the stream, in that order.
    relay.setDropUdp (false);
    ASSERT_TRUE (waitUntil ([&]
                            { return client.leg.load() == 1; },
                            6000))
        << "the UDP probe finds the relay again";
    ASSERT_TRUE (waitUntil ([&]
                            { return ! relay.streamOpen(); }))
        << "and the stream is closed";
    ASSERT_TRUE (client.send (16, 0, 0, payload.data(), payload.size()));
    ASSERT_TRUE (waitUntil ([&]
                            { auto m = receivedOfKind (relay, 16); return ! m.empty() && m.back().leg == 1; }));
}

TEST (RelayClientThreads, badStreamFramesCloseTheLeg)
{
    // One length is too short for a frame and the other too long. Each gets its own relay and
    // client, since the first fault already ends the stream leg.
    for (size_t badLength : { (size_t) 26, (size_t) 1465 })
    {
        FakeRelay relay (secretOf (4));
        relay.setDropUdp (true);
        Recorder rec;
        RelayClient client (rec.callbacks());
        client.setCredentials (relay.credentials (true));
        // The stream leg is reached 2.0 to 3.3 s after the start, so this wait needs more than
        // three seconds.
        ASSERT_TRUE (rec.waitFor ([&]
                                  { return ! rec.joinedEvents.empty(); },
                                  4000));
        ASSERT_TRUE (relay.streamOpen());
        // A stream frame is a two-byte length, low byte first, followed by that many bytes. 1465
        // is 0x05B9, so the prefix is B9 05. The body is sent in full, so the client is not left
        // waiting for the rest of it.
        std::vector<uint8_t> bytes (2 + badLength, 0);
        bytes[0] = (uint8_t) badLength;
        bytes[1] = (uint8_t) (badLength >> 8);
        relay.sendRawStream (bytes);
        ASSERT_TRUE (waitUntil ([&]
                                { return ! relay.streamOpen(); }))
            << "length " << badLength;
        // The relay sees the stream closed before the client has moved its current leg.
        EXPECT_TRUE (waitUntil ([&]
                                { return client.leg.load() == 1; }))
            << "UDP is the current leg again (length " << badLength << ")";
    }
}

TEST (RelayClientThreads, aBurstLargerThanOneReadArrivesWholeOnTheStreamLeg)
{
    // About 85 KB of good frames in one write: more than one pass reads, none of it a fault.
    FakeRelay relay (secretOf (5));
    relay.setDropUdp (true);
    Recorder rec;
    RelayClient client (rec.callbacks());
    client.setCredentials (relay.credentials (true));
    ASSERT_TRUE (rec.waitFor ([&]
                              { return ! rec.joinedEvents.empty(); },
                              6000));
    ASSERT_TRUE (relay.streamOpen());
    constexpr int frames = 60;
    std::vector<uint8_t> burst;
    // Numbers well past the relay's own, so that no pong it sends meanwhile takes one of them.
    const uint32_t first = relay.packetNumberUsed() + 1000;
    for (int k = 0; k < frames; ++k)
    {
        // Each payload is filled with its own index, so a frame that is lost, swapped or cut shows
        // up at its place in the comparison below.
        std::vector<uint8_t> payload (1400, (uint8_t) k);
        // The numbers rise by one from frame to frame, so the replay window has no reason to
        // refuse any of them.
        const auto datagram = relay.seal (16, 0, 0, payload, first + (uint32_t) k);
        burst.push_back ((uint8_t) datagram.size());
        burst.push_back ((uint8_t) (datagram.size() >> 8));
        burst.insert (burst.end(), datagram.begin(), datagram.end());
    }
    relay.sendRawStream (burst);
    ASSERT_TRUE (rec.waitFor ([&]
                              { return rec.media.size() >= (size_t) frames; }))
        << rec.mediaCount() << " of " << frames;
    EXPECT_TRUE (relay.streamOpen());
    EXPECT_EQ (client.leg.load(), 2);
    // Declared after the client and so released before the client is destroyed. A callback that is
    // still waiting for this lock can then finish.
    std::lock_guard<std::mutex> g (rec.lock);
    for (int k = 0; k < frames; ++k)
        EXPECT_EQ (rec.media[(size_t) k], std::vector<uint8_t> (1400, (uint8_t) k)) << "frame " << k;
}

TEST (RelayClientThreads, silenceDropsTheMembershipAfterThreeSeconds)
{
    FakeRelay relay (secretOf (5));
    Recorder rec;
    RelayClient client (rec.callbacks());
    client.setCredentials (relay.credentials (false));
    ASSERT_TRUE (rec.waitFor ([&]
                              { return ! rec.joinedEvents.empty(); }));
    // The join has only just been reported, so the welcome is about the last thing the client
    // heard and the three seconds run from nearly the same moment. The bound of 2900 ms leaves a
    // little slack for that.
    const auto silentFrom = std::chrono::steady_clock::now();
    relay.setDropUdp (true);
    ASSERT_TRUE (rec.waitFor ([&]
                              { return rec.joinedEvents.size() >= 2; },
                              5000));
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - silentFrom).count();
    EXPECT_GE (after, 2900);
    EXPECT_FALSE (client.joined.load());
    EXPECT_TRUE (rec.hasLog ("relay: nothing heard for 3 s, joining again"));
    const uint8_t b = 1;
    // Without a membership, send must refuse at once and count the datagram as dropped, not keep
    // it for after the next join.
    const uint64_t drops = client.sendDrops.load();
    EXPECT_FALSE (client.send (16, 0, 0, &b, 1));
    EXPECT_EQ (client.sendDrops.load(), drops + 1);

    relay.setDropUdp (false);
    ASSERT_TRUE (rec.waitFor ([&]
                              { return rec.joinedEvents.size() >= 3; },
                              3000))
        << "the HELLOs go on and join again";
}

TEST (RelayClientThreads, replayWindowRefusesRepeatsAndTheTooOld)
{
    FakeRelay relay (secretOf (6));
    Recorder rec;
    RelayClient client (rec.callbacks());
    client.setCredentials (relay.credentials (false));
    ASSERT_TRUE (rec.waitFor ([&]
                              { return ! rec.joinedEvents.empty(); }));
    // Keeps the relay's pongs out of the sequence, so that the numbers chosen below are what moves
    // the window. The short sleep lets a pong already under way arrive first.
    relay.setAnswerPings (false);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));

    // Far above the numbers used so far, so the first step moves the window clear of them and the
    // remaining steps depend on h alone.
    const uint32_t h = relay.packetNumberUsed() + 1000;
    struct Step
    {
        uint32_t pn;
        uint8_t marker;
        bool accepted;
    };
    // The window spans the newest number and the 63 below it. With h as the newest, h - 63 is
    // accepted once and refused when repeated, while h - 64 is outside. Number 0 is refused as
    // well, and h + 1 moves the window on. Markers differ even where numbers repeat, so each copy
    // can be told apart.
    const Step steps[] = {
        { h, 1, true },
        { h - 63, 2, true },
        { h - 63, 3, false },
        { h - 64, 4, false },
        { h, 5, false },
        { 0, 6, false },
        { h + 1, 7, true },
    };
    for (const auto& s : steps)
        relay.sendRawUdp (relay.seal (16, 0, 0, { s.marker }, s.pn));
    // Marker 7 is sent last and must be accepted, so its arrival means the steps before it have
    // been decided. The loop reads the vector directly because waitFor holds the lock.
    ASSERT_TRUE (rec.waitFor ([&]
                              {
        for (const auto& m : rec.media)
            if (m[0] == 7)
                return true;
        return false; }));
    for (const auto& s : steps)
        EXPECT_EQ (mediaArrivedWith (rec, s.marker), s.accepted) << "marker " << (int) s.marker;
}

TEST (RelayClientThreads, renewalKeepsTheOldKeysUntilItsWelcome)
{
    FakeRelay relay (secretOf (7));
    Recorder rec;
    RelayClient client (rec.callbacks());
    client.setCredentials (relay.credentials (false));
    ASSERT_TRUE (rec.waitFor ([&]
                              { return ! rec.joinedEvents.empty(); }));
    ASSERT_TRUE (waitUntil ([&]
                            { return ! receivedOfKind (relay, 3).empty(); }));
    // Taken from a ping, as the first HELLO carried 0. The renewal must present this same id.
    const uint32_t assigned = receivedOfKind (relay, 3).front().connectionId;
    ASSERT_NE (assigned, 0u);

    // Holding back the welcome keeps the renewal pending long enough to see which keys carry media
    // meanwhile.
    relay.setWelcoming (false);
    relay.addSecret (secretOf (8));
    // The address stays the same and the key alone changes, which the client must treat as a
    // renewal and not as a new join. The relay knows both secrets: index 0 is the one it was built
    // with and index 1 the one just added.
    auto renewed = relay.credentials (false);
    renewed.key = secretOf (8);
    client.setCredentials (renewed);
    ASSERT_TRUE (waitUntil ([&]
                            { auto h = relay.hellos(); return ! h.empty() && h.back().keyIndex == 1; }));
    EXPECT_EQ (relay.hellos().back().connectionId, assigned) << "a renewal HELLO carries the relay's connection id";
    ASSERT_TRUE (waitUntil ([&]
                            { return rec.hasLog ("relay: renewing"); }));

    const uint8_t marker = 0x42;
    ASSERT_TRUE (client.send (16, 0, 0, &marker, 1)) << "media keeps going while the renewal is pending";
    ASSERT_TRUE (waitUntil ([&]
                            { auto m = receivedOfKind (relay, 16); return ! m.empty(); }));
    EXPECT_EQ (receivedOfKind (relay, 16).back().keyIndex, 0) << "on the old keys";
    ASSERT_TRUE (waitUntil ([&]
                            { return rec.hasLog ("relay: no welcome for the renewed session yet, sending the HELLO again"); },
                            2000));

    relay.setWelcoming (true);
    // Sends again on each poll, because a datagram sent before the new welcome arrives still uses
    // the old keys. The wait ends when one comes in under key index 1.
    ASSERT_TRUE (waitUntil ([&]
                            {
        client.send (16, 0, 0, &marker, 1);
        auto m = receivedOfKind (relay, 16);
        return ! m.empty() && m.back().keyIndex == 1; }));

    // Another relay address: a fresh join with connection id 0.
    FakeRelay other (secretOf (9), 0x21);
    client.setCredentials (other.credentials (false));
    ASSERT_TRUE (waitUntil ([&]
                            { return ! other.hellos().empty(); }));
    EXPECT_EQ (other.hellos().front().connectionId, 0u);
    // Sends on each poll and ignores the result, since send refuses until the join with the other
    // relay is complete.
    ASSERT_TRUE (waitUntil ([&]
                            {
        client.send (16, 0, 0, &marker, 1);
        return ! receivedOfKind (other, 16).empty(); }));
}

TEST (RelayClientThreads, refusals)
{
    // What a refusal must do, by reason: end the joining for good or not, keep or forget the
    // connection id, and leave the membership standing or not. Reason 3 stops yet keeps the id;
    // reason 8 changes nothing; reason 1 drops the membership but goes on trying.
    struct Case
    {
        uint8_t reason;
        bool stops;
        bool keepsConnectionId;
        bool staysJoined;
    };
    const Case cases[] = {
        { 2, true, false, false },
        { 3, true, true, false },
        { 4, true, false, false },
        { 5, true, false, false },
        { 7, true, false, false },
        { 8, false, true, true },
        { 1, false, true, false },
    };
    for (const auto& c : cases)
    {
        FakeRelay relay (secretOf (10));
        Recorder rec;
        RelayClient client (rec.callbacks());
        client.setCredentials (relay.credentials (false));
        ASSERT_TRUE (rec.waitFor ([&]
                                  { return ! rec.joinedEvents.empty(); }));
        // Switched off before the refusal is sent. Otherwise a client that goes on joining could
        // be welcomed again before its joined flag is read.
        relay.setWelcoming (false);
        relay.send (10, 0, 0, { c.reason });
        ASSERT_TRUE (rec.waitFor ([&]
                                  { return ! rec.refusals.empty(); }))
            << (int) c.reason;
        EXPECT_EQ (client.joined.load(), c.staysJoined) << "reason " << (int) c.reason;
        // Counted after the refusal was reported, so a HELLO beyond this number was sent by a
        // client that knew of it.
        const size_t hellosAfter = relay.hellos().size();
        const auto anotherHello = [&]
        { return relay.hellos().size() > hellosAfter; };
        if (c.stops)
        {
            // Watched for longer than the client takes to send one when it is joining again.
            EXPECT_FALSE (waitUntil (anotherHello, 1300)) << "stopped: no HELLO, reason " << (int) c.reason;
        }
        else if (! c.staysJoined)
        {
            EXPECT_TRUE (waitUntil (anotherHello, 10000)) << "joining again, reason " << (int) c.reason;
        }

        // The next credentials start again; the HELLO shows what became of the connection id.
        client.setCredentials (relay.credentials (false));
        // A HELLO that slips in before this count does no harm: the relay is still not welcoming,
        // so the client repeats it and the next one ends the wait. The last HELLO is then the one
        // whose id is checked.
        const size_t before = relay.hellos().size();
        ASSERT_TRUE (waitUntil ([&]
                                { return relay.hellos().size() > before; }));
        EXPECT_EQ (relay.hellos().back().connectionId != 0, c.keepsConnectionId) << "reason " << (int) c.reason;
    }
}

TEST (RelayClientThreads, payloadLimitsForeignDatagramsAndForeignKeys)
{
    FakeRelay relay (secretOf (11));
    Recorder rec;
    RelayClient client (rec.callbacks());
    client.setCredentials (relay.credentials (false));
    ASSERT_TRUE (rec.waitFor ([&]
                              { return ! rec.joinedEvents.empty(); }));

    // One byte more than fits. The same buffer is sent with 1437 bytes, which must arrive whole,
    // and with 1438, which must be refused and raise the drop count by exactly one.
    std::vector<uint8_t> big (1438, 0x33);
    const uint64_t drops = client.sendDrops.load();
    EXPECT_TRUE (client.send (16, 0, 0, big.data(), 1437));
    EXPECT_FALSE (client.send (16, 0, 0, big.data(), 1438));
    EXPECT_EQ (client.sendDrops.load(), drops + 1);
    ASSERT_TRUE (waitUntil ([&]
                            { auto m = receivedOfKind (relay, 16); return ! m.empty() && m.back().payload.size() == 1437; }));

    // A well-sealed datagram from another address is dropped.
    const int stranger = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    to.sin_port = htons (relay.clientUdpPort());
    const auto fromStranger = relay.seal (16, 0, 0, { 0x61 }, relay.packetNumberUsed() + 500);
    ::sendto (stranger, fromStranger.data(), fromStranger.size(), 0, reinterpret_cast<sockaddr*> (&to), sizeof (to));
    ::close (stranger);
    // Sent after the stranger's datagram to the same client socket, so once 0x62 has arrived, the
    // missing 0x61 was dropped and is not just late.
    relay.sendRawUdp (relay.seal (16, 0, 0, { 0x62 }, relay.packetNumberUsed() + 501));
    ASSERT_TRUE (waitUntil ([&]
                            { return mediaArrivedWith (rec, 0x62); }));
    EXPECT_FALSE (mediaArrivedWith (rec, 0x61));

    // A relay whose secret differs never opens the HELLO, so nobody joins.
    FakeRelay foreign (secretOf (12));
    Recorder rec2;
    RelayClient second (rec2.callbacks());
    auto creds = foreign.credentials (false);
    // The address is right but the key belongs to another seed, so the relay receives the HELLOs
    // without being able to open them and records none.
    creds.key = secretOf (13);
    second.setCredentials (creds);
    // Longer than one HELLO round of at most about 1.1 s, so the client has tried more than once
    // by the time the result is read.
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    EXPECT_FALSE (second.joined.load());
    EXPECT_TRUE (foreign.hellos().empty());
    // And a datagram the client cannot open is dropped too.
    foreign.send (16, 0, 0, { 0x63 });
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (rec2.mediaCount(), 0u);
}

TEST (RelayClientThreads, unresolvableRelayIsLoggedAndNothingRuns)
{
    Recorder rec;
    RelayClient client (rec.callbacks());
    RelayCredentials c;
    // A name without a port cannot become an address. The client must log that and start nothing,
    // and a later send or stop must still return normally.
    c.relay = "no-port-here";
    client.setCredentials (c);
    ASSERT_TRUE (waitUntil ([&]
                            { return rec.hasLog ("relay: the relay's address could not be resolved"); }));
    const uint8_t b = 0;
    EXPECT_FALSE (client.send (16, 0, 0, &b, 1));
    client.stop();
    EXPECT_FALSE (client.running.load());
}

TEST (RelayClientThreads, duplicatedReorderedDelayedAndLostDatagrams)
{
    FakeRelay relay (secretOf (14));
    Recorder rec;
    RelayClient client (rec.callbacks());
    client.setCredentials (relay.credentials (false));
    ASSERT_TRUE (rec.waitFor ([&]
                              { return ! rec.joinedEvents.empty(); }));

    // Duplicates are refused by the replay window; a swapped pair both arrive.
    relay.setDuplicate (true);
    // A pong falling between the media datagrams could become half of a swapped pair and change
    // the expected order.
    relay.setAnswerPings (false);
    for (uint8_t m = 1; m <= 4; ++m)
        relay.send (16, 0, 0, { m });
    relay.setDuplicate (false);
    relay.setReorder (true);
    for (uint8_t m = 5; m <= 8; ++m)
        relay.send (16, 0, 0, { m });
    relay.setReorder (false);
    ASSERT_TRUE (waitUntil ([&]
                            { return rec.mediaCount() >= 8; }));
    // Eight payloads are there, but a duplicate wrongly let through might still be on its way. The
    // pause gives it time to show up as a ninth entry.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    {
        std::lock_guard<std::mutex> g (rec.lock);
        std::vector<uint8_t> markers;
        for (const auto& m : rec.media)
            markers.push_back (m[0]);
        // The first four appear once each although they were sent twice. Of the rest, each pair
        // arrives reversed, 6 before 5 and 8 before 7, and the older one is still taken as it lies
        // inside the window.
        EXPECT_EQ (markers, (std::vector<uint8_t> { 1, 2, 3, 4, 6, 5, 8, 7 }));
    }

    // A 150 ms delay shows in the round trip; losing every third pong keeps the membership.
    relay.setAnswerPings (true);
    relay.setSendDelayMs (150);
    relay.setLossEvery (3);
    // The limit lies below the 150 ms delay but far above a loopback round trip, so passing it
    // shows that the delay is being measured.
    ASSERT_TRUE (waitUntil ([&]
                            { return client.roundTripMicros() > 120000.0; },
                            5000))
        << client.roundTripMicros();
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    EXPECT_TRUE (client.joined.load());
    EXPECT_LT (client.roundTripMicros(), 400000.0);
}

TEST (RelayClientThreads, zeroIntervalsFallBackToTheirFloorsAndARejoinKeepsTheConnectionId)
{
    FakeRelay relay (secretOf (15));
    // Sets both the ping interval, entry 6, and the report interval, entry 7, to zero.
    relay.setWelcomePolicy ({ 6, 2, 0, 0, 7, 2, 0, 0 });
    Recorder rec;
    RelayClient client (rec.callbacks());
    client.setCredentials (relay.credentials (false));
    ASSERT_TRUE (rec.waitFor ([&]
                              { return ! rec.joinedEvents.empty(); }));
    // Zero intervals must neither stop the pings and reports nor send them as fast as the
    // loop runs: both keep coming, and no faster than their floors (50 and 100 ms) allow in
    // however long a loaded machine took to deliver them.
    const auto started = std::chrono::steady_clock::now();
    // Counted after the clock was started, and the clock is read again after the final counts. The
    // measured time therefore covers at least the counted span, and a slow machine can only loosen
    // the limits.
    const size_t pingsBefore = receivedOfKind (relay, 3).size(), reportsBefore = receivedOfKind (relay, 7).size();
    const auto pingsSince = [&]
    { return receivedOfKind (relay, 3).size() - pingsBefore; };
    const auto reportsSince = [&]
    { return receivedOfKind (relay, 7).size() - reportsBefore; };
    ASSERT_TRUE (waitUntil ([&]
                            { return pingsSince() >= 10 && reportsSince() >= 5; },
                            20000));
    const size_t pings = pingsSince(), reports = reportsSince();
    const auto elapsedMs = (size_t) std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started).count();
    // Over 600 ms, for example, this allows 600 / 50 + 3 = 15 pings and 600 / 100 + 3 = 9 reports.
    // The extra three absorb datagrams that were already due or under way at the edges.
    EXPECT_LE (pings, elapsedMs / 50 + 3) << "a ping every 50 ms at most, over " << elapsedMs << " ms";
    EXPECT_LE (reports, elapsedMs / 100 + 3) << "a report every 100 ms at most, over " << elapsedMs << " ms";

    const auto welcomed = receivedOfKind (relay, 3).back().connectionId;
    ASSERT_NE (welcomed, 0u);
    const size_t hellos = relay.hellos().size();
    // Asking to rejoin sends a new HELLO without giving up the membership: the client stays joined
    // and names the connection it already has, where a first join sends 0.
    client.requestRejoin();
    ASSERT_TRUE (waitUntil ([&]
                            { return relay.hellos().size() > hellos; }));
    EXPECT_EQ (relay.hellos().back().connectionId, welcomed) << "a rejoin names the connection";
    EXPECT_TRUE (client.joined.load());
}
