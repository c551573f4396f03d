// The transport host against a scripted transport: its start and stop, the
// settings that outlive a transport, the codec and timeline hand-over, the
// audio calls' edge cases, and TransportHostThreads for the audio thread's
// lock-free path while transports come and go.

#include "net/orvixlink/TransportHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tamzo::orvixlink;

namespace
{
/** A transport that records what reaches it; pull fills with its slot number. */
class ScriptedTransport : public Transport, public SendTap
{
public:
    // Owned by the test and declared before the host, because transports write to it even from
    // their destructor. That way the counts can still be read after the host has destroyed a
    // transport.
    struct Record
    {
        std::atomic<int> codecCalls { 0 }, timelineCalls { 0 }, rateCalls { 0 }, starts { 0 }, stops { 0 };
        std::atomic<uint32_t> lastTimelineRev { 0 };
        // Transports constructed minus transports destroyed: 0 after a stop shows that the host
        // really let go of its transport and did not just stop it.
        std::atomic<int> live { 0 };
        std::string lastHost;
        int buffer = 0;
        double reported = 0, local = 0;
    };

    explicit ScriptedTransport (Record& r) : record (r) { record.live.fetch_add (1); }
    ~ScriptedTransport() override
    {
        record.live.fetch_sub (1);
        alive = false;
    }

    bool start() override
    {
        record.starts.fetch_add (1);
        return true;
    }
    void stop() override { record.stops.fetch_add (1); }
    // The transport is its own tap, so what the host pushes arrives in push below and the tap
    // lives exactly as long as the transport.
    SendTap* sendTap() override { return this; }
    // Writes 2 * frames interleaved samples: member + 0.25 at even indices, member + 0.5 at odd
    // ones. Slot 2 gives 2.25 and 2.5, so a single sample tells a test both the slot and the
    // channel it came from.
    int32_t pull (int member, float* out, int frames) override
    {
        EXPECT_TRUE (alive.load());
        for (int i = 0; i < 2 * frames; ++i)
            out[i] = (float) member + (i % 2 == 0 ? 0.25f : 0.5f);
        return 1;
    }
    void setHostRate (double) override { record.rateCalls.fetch_add (1); }
    std::pair<int32_t, double> pullLoad (int) override { return { 0, 0.0 }; }
    // One fixed peer in slot 3. It is never announced through the listener, so a host that knows
    // "p-one" can only have learnt of it by asking here.
    std::vector<PeerInfo> peers() override { return { { "p-one", "i", 3, false } }; }
    PeerStats peerStats (const std::string&) override { return {}; }
    PeerStats peerStats (int) override { return {}; }
    std::string selfId() const override { return "self"; }
    std::string owner() override { return {}; }
    void setCodec (const CodecSettings&) override { record.codecCalls.fetch_add (1); }
    void setMuted (const std::string&, bool) override {}
    void setQuality (int) override {}
    void setPeerQuality (const std::string&, int) override {}
    void setBufferSamples (int samples) override { record.buffer = samples; }
    void setLatencies (double r, double l) override
    {
        record.reported = r;
        record.local = l;
    }
    void applyTimeline (const Timeline& t) override
    {
        record.timelineCalls.fetch_add (1);
        // Keeps the latest revision, not the highest, so that a lower one passed on later is
        // visible.
        record.lastTimelineRev = t.rev;
    }
    void setHost (const std::string& id) override { record.lastHost = id; }
    bool setTempo (int, double) override { return true; }
    TempoView tempoAt (int64_t) override { return {}; }
    Timeline timeline() override { return {}; }
    int32_t push (const float*, int frames) override
    {
        EXPECT_TRUE (alive.load());
        return frames;
    }
    int32_t push (const float*, const float*, int frames) override { return frames; }

private:
    Record& record;
    std::atomic<bool> alive { true };
};

// Each call makes a new transport on the same record, so counts add up across restarts. The
// listener is dropped: no scripted transport calls the host back by itself.
TransportHost::Factory scripted (ScriptedTransport::Record& r)
{
    return [&r] (const Config&, TransportListener*) -> std::unique_ptr<Transport>
    { return std::make_unique<ScriptedTransport> (r); };
}

Config roomNamed (const std::string& id)
{
    Config c;
    c.roomId = id;
    // StartStopAndTheSettingsThatOutliveATransport repeats these five values for its equal codec;
    // keep the two in step.
    c.codec = { Opus, 64, 10.0, 1, 1 };
    return c;
}

Timeline timelineOfRev (uint32_t rev)
{
    Timeline t;
    t.rev = rev;
    return t;
}
} // namespace

TEST (RoomConfig, TakesTheJoinAndStripsTheSocketPath)
{
    struct Case
    {
        std::string url, base;
    };
    // Only a whole trailing "/ws" goes: "/socket" stays, "/ws" alone leaves an empty base, and
    // "ws", shorter than the suffix, is left as it is.
    for (const Case& c : { Case { "wss://h.example/ws", "wss://h.example" }, Case { "wss://h.example/socket", "wss://h.example/socket" }, Case { "/ws", "" }, Case { "ws", "ws" } })
    {
        RoomJoin join;
        join.serviceUrl = c.url;
        join.roomId = "r";
        join.selfId = "me";
        join.codec = { Pcm24, 192, 2.5, 1, 1 };
        std::string logged;
        join.log = [&logged] (const std::string& line)
        { logged = line; };
        const Config config = roomConfig (join);
        EXPECT_EQ (config.serviceBase, c.base) << c.url;
        EXPECT_FALSE (config.followRoomSettings);
        EXPECT_TRUE (config.token.empty());
        EXPECT_EQ (config.codec.mode, Pcm24);
        EXPECT_EQ (config.roomId, "r");
        config.log ("x");
        EXPECT_EQ (logged, "orvixlink: x");
    }
}

TEST (TransportHost, StartStopAndTheSettingsThatOutliveATransport)
{
    ScriptedTransport::Record r;
    TransportHost host (scripted (r), {}, 44100.0);
    // Set while there is no transport, so these values reach the record only if the host keeps
    // them and hands them over in start.
    host.setBufferSamples (960);
    host.setLatencies (3.0, 4.0);
    host.setCodec ({ Pcm16, 1, 1, 0, 0 }); // no transport: forgotten
    Config c = roomNamed ("room-a");
    ASSERT_TRUE (host.start (c));
    // start writes the host's rate into the caller's config, which is why it takes a named,
    // non-const Config.
    EXPECT_EQ (c.hostRate, 44100.0);
    EXPECT_EQ (host.roomId(), "room-a");
    EXPECT_EQ (r.buffer, 960);
    EXPECT_EQ (r.reported, 3.0);
    EXPECT_EQ (r.local, 4.0);
    EXPECT_EQ (host.codec().mode, Opus);
    EXPECT_EQ (r.starts.load(), 1);

    // An equal codec stays here; a different one is passed on once.
    host.setCodec ({ Opus, 64, 10.0, 1, 1 });
    EXPECT_EQ (r.codecCalls.load(), 0);
    // Differs from the running codec in the last field only, so the comparison has to cover every
    // field down to that one.
    host.setCodec ({ Opus, 64, 10.0, 1, 0 });
    EXPECT_EQ (r.codecCalls.load(), 1);

    // A lower revision reaches the transport but is not kept.
    host.applyTimeline (timelineOfRev (5));
    host.applyTimeline (timelineOfRev (3));
    EXPECT_EQ (r.timelineCalls.load(), 2);
    EXPECT_EQ (r.lastTimelineRev.load(), 3u);
    EXPECT_EQ (host.storedTimeline().rev, 5u);

    EXPECT_EQ (host.peerSlot ("p-one")->load(), 3);
    // An unknown id still gives a slot that can be read, holding -1, rather than a null pointer.
    EXPECT_EQ (host.peerSlot ("nobody")->load(), -1);
    host.stop();
    EXPECT_EQ (r.stops.load(), 1);
    EXPECT_EQ (r.live.load(), 0);
    EXPECT_EQ (host.roomId(), "");
    EXPECT_EQ (host.storedTimeline().rev, 0u);
    EXPECT_TRUE (host.hasPeer ("p-one")); // entries stay, marked -1
    EXPECT_EQ (host.peerSlot ("p-one")->load(), -1);
    EXPECT_EQ (host.timeline().rev, 0u);
    // The transport is gone by now, so this tempo is the host's own fallback.
    EXPECT_EQ (host.tempoAt (0).bpm, 120.0);
}

TEST (TransportHost, StartWithoutATransportLeavesNone)
{
    ScriptedTransport::Record r;
    TransportHost withNothing ({}, {}, 0.0);
    Config c = roomNamed ("x");
    EXPECT_FALSE (withNothing.start (c));
    // The rate of 0.0 given to the host is replaced by 48000, and the config receives it even
    // though start fails.
    EXPECT_EQ (c.hostRate, 48000.0);
    TransportHost givingNull ([] (const Config&, TransportListener*)
                              { return std::unique_ptr<Transport>(); },
                              {}, 48000.0);
    EXPECT_FALSE (givingNull.start (c));
    EXPECT_EQ (givingNull.roomId(), "");
    // Filled with ones, so that a zero in the last of the 2 x 2 samples proves that pull cleared
    // the buffer although it returned 0.
    float out[4] = { 1, 1, 1, 1 };
    EXPECT_EQ (givingNull.pull (0, out, 2), 0);
    EXPECT_EQ (out[3], 0.0f);
}

TEST (TransportHost, AudioCallsAtTheirEdges)
{
    ScriptedTransport::Record r;
    TransportHost host (scripted (r), {}, 48000.0);
    Config c = roomNamed ("room-a");
    ASSERT_TRUE (host.start (c));

    float out[8] = { 9, 9, 9, 9, 9, 9, 9, 9 };
    EXPECT_EQ (host.pull (1, out, 0), 0);
    EXPECT_EQ (out[0], 9.0f); // nothing written
    // -1 is what peerSlot holds for an absent peer, so it can arrive here: the whole block is
    // silenced, not left with old samples.
    EXPECT_EQ (host.pull (-1, out, 4), 0);
    for (float x : out)
        EXPECT_EQ (x, 0.0f);
    EXPECT_EQ (host.pull (2, out, 4), 1);
    EXPECT_EQ (out[0], 2.25f);
    EXPECT_EQ (out[1], 2.5f);

    // One frame longer than the scratch limit, to hold both the largest block accepted and the
    // first one refused.
    std::vector<float> left (TransportHost::scratchFrames + 1, 7.0f), right (TransportHost::scratchFrames + 1, 7.0f);
    EXPECT_EQ (host.pull (1, left.data(), right.data(), TransportHost::scratchFrames), 1);
    EXPECT_EQ (left[100], 1.25f);
    EXPECT_EQ (right[100], 1.5f);
    // One frame too many gives silence over the full length. left.back() is the extra frame the
    // previous call did not reach; it still held 7, so clearing only scratchFrames samples would
    // show.
    EXPECT_EQ (host.pull (1, left.data(), right.data(), TransportHost::scratchFrames + 1), 0);
    EXPECT_EQ (left.back(), 0.0f);
    EXPECT_EQ (right.front(), 0.0f);

    // The input threshold: exactly 0.003 is not heard, just above is.
    const float quiet[4] = { 0.003f, -0.003f, 0.0f, 0.003f };
    EXPECT_EQ (host.push (quiet, 2), 2);
    EXPECT_FALSE (host.inputHeard.load());
    // Only the last sample is loud, and it is negative: the scan must cover both channels of every
    // frame and compare magnitudes.
    const float loud[4] = { 0.0f, 0.0f, 0.0f, -0.0031f };
    host.push (loud, 2);
    // The exchange also clears the flag, so the check after the two-channel push cannot pass on
    // this one's result.
    EXPECT_TRUE (host.inputHeard.exchange (false));
    const float l[2] = { 0.0f, 0.01f }, rr[2] = { 0.0f, 0.0f };
    EXPECT_EQ (host.push (l, rr, 2), 2);
    EXPECT_TRUE (host.inputHeard.load());
    host.stop();
    EXPECT_EQ (host.push (loud, 2), 0);
}

TEST (TransportHost, ListenerCallsReachTheHooks)
{
    ScriptedTransport::Record r;
    std::vector<std::string> seen;
    TransportHost::Hooks hooks;
    hooks.peerJoined = [&seen] (const PeerInfo& p)
    { seen.push_back ("joined " + p.id + " " + std::to_string (p.index)); };
    hooks.peerLeft = [&seen] (const std::string& id, int slot)
    { seen.push_back ("left " + id + " " + std::to_string (slot)); };
    hooks.changed = [&seen]
    { seen.push_back ("changed"); };
    hooks.timeline = [&seen] (const Timeline& t, bool announce)
    { seen.push_back ("timeline " + std::to_string (t.rev) + (announce ? " announce" : "")); };
    TransportHost host (scripted (r), hooks, 48000.0);
    // The test plays the transport's part and calls the listener methods itself; no start is
    // needed for the slots and hooks to work.
    host.onPeerJoined ({ "m1", "i", 4, false });
    EXPECT_EQ (host.peerSlot ("m1")->load(), 4);
    host.onPeerLeft ("m1", 4);
    EXPECT_EQ (host.peerSlot ("m1")->load(), -1);
    // A peer never seen before still reaches both hooks, but gets no entry.
    host.onPeerLeft ("stranger", 9);
    EXPECT_FALSE (host.hasPeer ("stranger"));
    host.onTimeline (timelineOfRev (2), true);
    // The specific hook comes before "changed", and a timeline brings no "changed" at all.
    EXPECT_EQ (seen, (std::vector<std::string> { "joined m1 4", "changed", "left m1 4", "changed", "left stranger 9", "changed", "timeline 2 announce" }));
}

TEST (TransportHostThreads, AudioRunsWhileTransportsComeAndGo)
{
    ScriptedTransport::Record r;
    TransportHost host (scripted (r), {}, 48000.0);
    std::atomic<bool> done { false };
    std::atomic<int64_t> blocks { 0 };
    std::thread audio ([&]
                       {
                           std::vector<float> in (256, 0.1f), out (256), left (128), right (128);
                           while (! done.load())
                           {
                               // Results are ignored here and in the pulls, since a block may fall
                               // in a gap with no transport. The liveness checks in the scripted
                               // push and pull do the testing.
                               host.push (in.data(), 128);
                               for (int slot = 0; slot < 16; ++slot)
                                   host.pull (slot, out.data(), 128);
                               host.pull (3, left.data(), right.data(), 128);
                               blocks.fetch_add (1);
                           } });
    const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds (500);
    int rounds = 0;
    // Runs for at least 300 rounds and at least 500 ms, whichever ends later. rounds outlives the
    // loop to be compared with the number of starts.
    for (int i = 0; i < 300 || std::chrono::steady_clock::now() < busyUntil; ++i, ++rounds)
    {
        Config c = roomNamed ("room-" + std::to_string (i % 3));
        // Only the start after a stop finds no transport; the others replace a running one. After
        // the stop in round 4, round 5 starts from nothing, and rounds 6, 7 and 8 each replace a
        // transport.
        host.start (c);
        host.setHostRate (i % 2 == 0 ? 44100.0 : 48000.0);
        host.setCodec ({ Opus, 64 + i, 10.0, 1, 1 });
        if (i % 4 == 0)
            host.stop();
    }
    host.stop();
    // A busy machine may have given the audio thread little time so far. The wait for 100 blocks
    // is bounded, so a stuck thread count fails the last check instead of spinning here forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (blocks.load() < 100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    done = true;
    audio.join();
    EXPECT_EQ (r.live.load(), 0);
    EXPECT_EQ (r.starts.load(), rounds);
    EXPECT_GE (blocks.load(), 100);
}
