// The receive buffer's rules one at a time, with small hand-made PCM streams:
// the window, out-of-window restarts, duplicates against late frames,
// redundancy, the stop after a second of concealment, the push limits, the
// start target and the host-rate floor, the delay histogram's last bin, the
// floor step, the redundancy allowance, frames decoded ahead on push against
// frames decoded in the pull, and a producer and a consumer thread.

#include "net/orvixlink/room/JitterBuffer.h"
#include "net/orvixlink/room/AudioCodec.h"
#include "net/orvixlink/room/AudioFrame.h"
#include "net/orvixlink/room/AudioSender.h"

#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace tamzo::orvixlink;

namespace
{
// One PCM16 frame of n samples per channel holding a constant; frames too long for PCM carry a
// two-byte payload the decoder cannot use, which it conceals.
std::vector<uint8_t> pcmFrame (uint16_t seq, int n, const uint8_t* redundant = nullptr, int redundantBytes = 0, int distance = 0)
{
    std::vector<uint8_t> payload (4 * (size_t) n <= 1300 ? 4 * (size_t) n : 2);
    for (size_t i = 0; i + 1 < payload.size(); i += 2)
    {
        payload[i] = 0x00;
        payload[i + 1] = 0x10; // 4096 / 32768
    }
    std::vector<uint8_t> out (maxAudioFrameBytes);
    const int length = buildAudioFrame (out.data(), (int) out.size(), Pcm16, seq, (uint32_t) seq * (uint32_t) n, n, 2, payload.data(),
                                        (int) payload.size(), redundant, redundantBytes, distance);
    out.resize ((size_t) std::max (length, 0));
    return out;
}

int64_t frameMicros (int n)
{
    return (int64_t) n * 1000000 / 48000;
}

struct Feed
{
    JitterBuffer jb;
    std::vector<float> out = std::vector<float> (2 * 4096);
    int64_t now = 0;

    void push (uint16_t seq, int n, int64_t arrival)
    {
        const auto f = pcmFrame (seq, n);
        jb.push (1, f.data(), (int) f.size(), (uint64_t) arrival);
    }
    bool pull (int frames) { return jb.pull (out.data(), frames); }

    // count frames from first, each arriving on time and pulled frame by frame.
    void play (uint16_t first, int count, int n)
    {
        for (int k = 0; k < count; ++k)
        {
            push ((uint16_t) (first + k), n, now);
            pull (n);
            now += frameMicros (n);
        }
    }
};
} // namespace

TEST (JitterBuffer, windowFollowsTheFrameLength)
{
    struct Case
    {
        int n, window;
    };
    for (const auto& c : { Case { 120, 800 }, Case { 240, 400 }, Case { 960, 256 } })
    {
        Feed f;
        f.push (5000, c.n, 0);
        f.pull (c.n);
        ASSERT_EQ (f.jb.received.load(), 1u);
        const uint16_t head = f.jb.headNow();
        f.push ((uint16_t) (head - c.window), c.n, 10);
        f.pull (c.n);
        EXPECT_EQ (f.jb.late.load(), 1u) << c.n;
        f.push ((uint16_t) (head - c.window - 1), c.n, 20); // out of window: ignored, not late
        f.pull (c.n);
        EXPECT_EQ (f.jb.late.load(), 1u) << c.n;
        EXPECT_EQ (f.jb.resets.load(), 0u) << c.n;
    }
}

TEST (JitterBuffer, framesFarAheadAreIgnoredTwiceThenRestart)
{
    // Everything goes in before the first pull, so the head stays at the first frame meanwhile.
    const uint16_t far = (uint16_t) (65500 + 127); // the sequence wraps inside the window
    for (int copies = 0; copies <= 3; ++copies)
    {
        Feed f;
        f.push (65500, 120, 0);
        f.push ((uint16_t) (65500 + 126), 120, 10);
        for (int i = 0; i < copies; ++i)
            f.push (far, 120, 20 + i);
        f.pull (120);
        EXPECT_EQ (f.jb.resets.load(), copies < 3 ? 0u : 1u) << copies;
        EXPECT_EQ (f.jb.received.load(), copies < 3 ? 2u : 3u) << copies;
        EXPECT_EQ (f.jb.duplicates.load(), 0u) << copies;
    }
}

TEST (JitterBuffer, recentFramesBehindTheHeadAreDuplicatesOlderOnesLate)
{
    Feed f;
    f.play (65300, 400, 120); // plays across the wrap
    const uint16_t head = f.jb.headNow();
    const auto duplicates = f.jb.duplicates.load(), late = f.jb.late.load();
    f.push ((uint16_t) (head - 199), 120, f.now);
    f.pull (120);
    EXPECT_EQ (f.jb.duplicates.load(), duplicates + 1);
    EXPECT_EQ (f.jb.late.load(), late);
    f.push ((uint16_t) (head - 200), 120, f.now);
    f.pull (120);
    EXPECT_EQ (f.jb.duplicates.load(), duplicates + 1);
    EXPECT_EQ (f.jb.late.load(), late + 1);
}

TEST (JitterBuffer, redundancyTwoAheadServesOnlyAtDistanceTwo)
{
    for (const int distance : { 1, 2, 3 })
    {
        Feed f;
        f.play (100, 200, 120);
        // Frame 300 never arrives; 302 carries a copy at the given distance.
        const auto missing = pcmFrame (300, 120);
        ParsedAudioFrame parsed;
        ASSERT_TRUE (parseAudioFrame (missing.data(), (int) missing.size(), parsed));
        const auto f301 = pcmFrame (301, 120);
        const auto f302 = pcmFrame (302, 120, parsed.payload, parsed.payloadLength, distance);
        f.jb.push (1, f301.data(), (int) f301.size(), (uint64_t) f.now);
        f.jb.push (1, f302.data(), (int) f302.size(), (uint64_t) f.now);
        f.push (303, 120, f.now); // few enough that no catch-up drop hides the gap
        const auto recovered = f.jb.recovered.load(), concealed = f.jb.concealedFrames.load();
        for (int i = 0; i < 3; ++i)
            f.pull (120);
        EXPECT_EQ (f.jb.droppedFrames.load(), 0u);
        EXPECT_EQ (f.jb.recovered.load() - recovered, distance == 2 ? 1u : 0u) << distance;
        EXPECT_EQ (f.jb.concealedFrames.load() - concealed >= 1, distance != 2) << distance;
    }
}

TEST (JitterBuffer, stopsAfterASecondOfConcealmentAndRestarts)
{
    struct Case
    {
        int n, stopsAt;
    };
    for (const auto& c : { Case { 120, 401 }, Case { 960, 51 }, Case { 2880, 18 } })
    {
        Feed f;
        f.play (7, 20, c.n);
        ASSERT_TRUE (f.jb.isPlaying()) << c.n;
        const auto concealed = f.jb.concealedFrames.load();
        const auto received = f.jb.received.load();
        int pulls = 0;
        while (f.jb.isPlaying() && pulls++ < 5000)
            f.pull (c.n);
        EXPECT_FALSE (f.jb.isPlaying());
        EXPECT_EQ (f.jb.concealedFrames.load() - concealed, (uint64_t) c.stopsAt) << c.n;
        EXPECT_EQ (f.jb.underruns.load(), 1u) << c.n;
        EXPECT_EQ (f.jb.hiccupsPerMinute.load(), 1) << c.n; // one hiccup per run of 10 ms or more
        EXPECT_FALSE (f.jb.active.load());

        // Silence while stopped, then a new stream restarts the buffer (counted as a reset).
        f.pull (c.n);
        EXPECT_EQ (f.out[0], 0.0f);
        f.play (40000, 6, c.n);
        EXPECT_EQ (f.jb.resets.load(), 1u) << c.n;
        EXPECT_EQ (f.jb.received.load(), received + 6) << c.n;
        EXPECT_TRUE (f.jb.isPlaying()) << c.n;
    }
}

TEST (JitterBuffer, pushTakesAudioFramesUpToFourteenHundredBytes)
{
    JitterBuffer jb;
    std::vector<uint8_t> frame (1401, 0);
    frame[0] = '0';
    jb.push (1, frame.data(), 1400, 0);
    jb.push (1, frame.data(), 1401, 0);
    jb.push (1, frame.data(), 0, 0);
    jb.push (2, frame.data(), 100, 0);
    frame[0] = '3';
    jb.push (0, frame.data(), 100, 0);
    EXPECT_EQ (jb.packets[1].load(), 1u);
    EXPECT_EQ (jb.bytes[1].load(), 1400u);
    EXPECT_EQ (jb.packets[0].load(), 0u);

    // A full ring drops and counts.
    frame[0] = '0';
    for (int i = 0; i < JitterBuffer::ringSlots + 3; ++i)
        jb.push (0, frame.data(), 20, 0);
    EXPECT_EQ (jb.overflowDrops[0].load(), 3u);
}

TEST (JitterBuffer, startTargetCoversTwoFramesAndTheHostBlock)
{
    struct Case
    {
        double rate;
        int frames;
    };
    // 2.5 ms frames and 10 ms blocks: 0.75 × 120 + 10 × 48 = 570 samples (11.875 ms); a rate
    // below 8000 counts as 8000.
    for (const auto& c : { Case { 48000, 480 }, Case { 8000, 80 }, Case { 7000, 80 } })
    {
        Feed f;
        f.jb.setHostRate (c.rate);
        EXPECT_FALSE (f.pull (c.frames));
        f.push (10, 120, 0);
        EXPECT_FALSE (f.pull (c.frames)); // one frame is below the two-frame floor
        EXPECT_EQ (f.jb.targetSamplesNow(), 240.0);
        f.push (11, 120, 100);
        EXPECT_TRUE (f.pull (c.frames));
        EXPECT_DOUBLE_EQ (f.jb.targetSamplesNow(), 570.0) << c.rate;
    }
}

TEST (JitterBuffer, delaysBeyondTheLastBinCountAsItsValue)
{
    Feed f;
    f.push (0, 120, 0);
    f.push (1, 120, 2500);
    for (int k = 2; k < 40; ++k)
        f.push ((uint16_t) k, 120, k * 2500 + 600000);
    f.pull (120);
    EXPECT_FLOAT_EQ (f.jb.publishedP95.load(), 512.0f);
    EXPECT_FLOAT_EQ (f.jb.publishedP98.load(), 512.0f);
}

TEST (JitterBuffer, floorStepsWhenEveryRecentDelayIsLarge)
{
    Feed f;
    for (int k = 0; k < 10; ++k)
    {
        f.push ((uint16_t) k, 120, k * 2500);
        f.pull (120);
    }
    // From here on every frame arrives 8 ms later than before: the floor rises once by about 8 ms.
    for (int k = 10; k < 1600; ++k)
    {
        f.push ((uint16_t) k, 120, k * 2500 + 8000);
        f.pull (120);
    }
    EXPECT_EQ (f.jb.floorSteps.load(), 1u);
    EXPECT_LT (f.jb.measureDelay (1600u * 120u, 1600 * 2500 + 8000), 1000.0);
}

TEST (JitterBuffer, redundancyAllowanceFollowsTheLossFraction)
{
    // Distance-1 redundancy on 2.5 ms frames adds a frame of delay when 2.5 ms ≤ loss × 1000 ms.
    double targets[2] = {};
    const float losses[2] = { 0.003f, 0.002f };
    for (int i = 0; i < 2; ++i)
    {
        JitterBuffer jb;
        jb.setSmoothedLossFraction (losses[i]);
        std::vector<float> out (2 * 120);
        std::vector<uint8_t> previous;
        for (int k = 0; k < 800; ++k)
        {
            const auto plain = pcmFrame ((uint16_t) k, 120);
            ParsedAudioFrame p;
            ASSERT_TRUE (parseAudioFrame (plain.data(), (int) plain.size(), p));
            const std::vector<uint8_t> payload (p.payload, p.payload + p.payloadLength);
            const auto f = k == 0 ? plain : pcmFrame ((uint16_t) k, 120, previous.data(), (int) previous.size(), 1);
            previous = payload;
            jb.push (1, f.data(), (int) f.size(), (uint64_t) k * 2500);
            jb.pull (out.data(), 120);
        }
        targets[i] = jb.targetSamplesNow();
    }
    EXPECT_DOUBLE_EQ (targets[0] - targets[1], 120.0);
}

TEST (JitterBuffer, aLowerTargetIsApproachedStepByStep)
{
    // Held at 15.5 ms by the minimum target, then let go towards 5.5 ms (0.5 ms of delay, a 2.5 ms
    // block and a 2.5 ms frame): a fifth of the distance per recomputation, at least half a frame.
    Feed f;
    f.jb.setMinimumTargetMs (15.5f);
    f.play (0, 200, 120);
    EXPECT_DOUBLE_EQ (f.jb.targetSamplesNow(), 15.5 * 48);
    f.jb.setMinimumTargetMs (2.0f);
    std::vector<double> targets { f.jb.targetSamplesNow() / 48.0 };
    for (int k = 200; k < 800; ++k)
    {
        f.play ((uint16_t) k, 1, 120);
        const double ms = f.jb.targetSamplesNow() / 48.0;
        if (std::abs (ms - targets.back()) > 1e-9)
            targets.push_back (ms);
    }
    const std::vector<double> expected { 15.5, 13.5, 11.9, 10.62, 9.37, 8.12, 6.87, 5.62, 5.5 };
    ASSERT_EQ (targets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (targets[i], expected[i], 1e-9) << i;
}

TEST (JitterBuffer, reportTakesTheLongestMissingRunAndMovesTheLoss)
{
    Feed f;
    f.play (0, 100, 120);
    // Frames 100..104 are lost; 105 on arrives.
    f.play (105, 50, 120);
    const ReceiverReport r = f.jb.makeReport();
    EXPECT_EQ (r.longestMissingRun, 5);
    EXPECT_GT (r.lossPermille, 0);
    EXPECT_EQ (f.jb.makeReport().longestMissingRun, 0);
    EXPECT_GT (f.jb.snapshot().smoothedLossPct, 0.0);
}

namespace
{
/** 6 s of stereo sines (440 Hz left, 660 Hz right, so the sender never goes mono) coded by the
    room's own sender: Opus, 10 ms, 32 kbps, the full-delay application, expecting lossPercent. */
std::vector<std::vector<uint8_t>> roomFrames (int lossPercent)
{
    CodecSettings settings;
    settings.mode = Opus;
    settings.kbps = 32;
    settings.frameMs = 10.0;
    settings.lowDelay = 0;
    AudioSender sender (settings);
    sender.setExpectedLossPercent (lossPercent);
    const int n = sender.frameSamples();
    std::vector<float> in (2 * (size_t) n);
    std::vector<std::vector<uint8_t>> frames;
    int64_t phase = 0;
    for (int k = 0; k < 600; ++k)
    {
        for (int i = 0; i < n; ++i, ++phase)
        {
            in[(size_t) 2 * i] = 0.5f * (float) std::sin (2.0 * M_PI * 440.0 * (double) phase / 48000.0);
            in[(size_t) 2 * i + 1] = 0.5f * (float) std::sin (2.0 * M_PI * 660.0 * (double) phase / 48000.0);
        }
        std::vector<uint8_t> frame (maxAudioFrameBytes);
        frame.resize ((size_t) std::max (0, sender.encode (in.data(), frame.data(), (int) frame.size())));
        frames.push_back (std::move (frame));
    }
    return frames;
}

struct Played
{
    ReceiverStats stats;
};

/** Each frame arrives on time and 10 ms are pulled at once, on a link whose receiver reports
    say 10 % loss; every 10th frame never arrives. */
Played playWithEveryTenthLost (const std::vector<std::vector<uint8_t>>& frames)
{
    JitterBuffer jb;
    jb.setSmoothedLossFraction (0.1f);
    constexpr int n = 480;
    std::vector<float> out (2 * n);
    int64_t now = 0;
    for (size_t k = 0; k < frames.size(); ++k)
    {
        if (! frames[k].empty() && k % 10 != 5)
            jb.push (1, frames[k].data(), (int) frames[k].size(), (uint64_t) now);
        jb.pull (out.data(), n);
        now += frameMicros (n);
    }
    return { jb.snapshot() };
}

} // namespace

TEST (JitterBuffer, theRoomsOwnFecPacketsRestoreLostFrames)
{
    // Pins FEC on the room's own packets end to end: expecting loss, the sender's packets carry
    // recovery data and the buffer decodes lost frames from their successors instead of
    // concealing them; without expected loss there is nothing to decode.
    const Played withFec = playWithEveryTenthLost (roomFrames (20));
    const Played plain = playWithEveryTenthLost (roomFrames (0));
    EXPECT_EQ (plain.stats.recoveredByFec, 0u);
    EXPECT_GE (plain.stats.concealedFrames, 50u) << "the 10th frames of 5 s";
    EXPECT_GT (withFec.stats.recoveredByFec, 20u);
    EXPECT_LE (withFec.stats.concealedFrames + withFec.stats.recoveredByFec, plain.stats.concealedFrames + 2);
    EXPECT_LT (withFec.stats.concealedFrames, plain.stats.concealedFrames);
}

TEST (JitterBuffer, framesDecodedAheadPlayWhatThePullWouldHaveDecodedAndALateDecoderCostsNoSilence)
{
    // Decoding ahead on push must never change what plays: a buffer whose pushes decode ahead,
    // held off now and then for two pulls that come back to back (a receive thread running
    // late while two callbacks come close together), plays sample for sample what a buffer
    // that decodes everything in its pull plays, through losses restored by FEC or concealed,
    // reorders and a late burst; it takes most frames decoded, and its pushes and pulls
    // allocate nothing.
    const auto frames = roomFrames (20);
    struct Arrival
    {
        size_t frame;
        int64_t at;
    };
    std::vector<Arrival> arrivals;
    for (size_t k = 0; k < frames.size(); ++k)
        if (k % 10 != 5 && ! frames[k].empty())
            arrivals.push_back ({ k, (int64_t) k * 10000 + 300 * (int64_t) (k % 3) + (k >= 200 && k < 203 ? 25000 : 0) });
    for (size_t i = 7; i + 1 < arrivals.size(); i += 7)
        std::swap (arrivals[i].frame, arrivals[i + 1].frame);
    std::stable_sort (arrivals.begin(), arrivals.end(), [] (const Arrival& a, const Arrival& b)
                      { return a.at < b.at; });

    constexpr int block = 256;
    JitterBuffer inPull, ahead;
    inPull.holdDecodingAheadForTest (true);
    for (JitterBuffer* jb : { &inPull, &ahead })
        jb->setSmoothedLossFraction (0.1f);
    std::vector<float> reference, played, out (2 * block);
    int64_t allocations = 0;
    int heldPulls = 0, silentHeldPulls = 0;
    size_t next = 0;
    int64_t now = 0;
    const auto peakOf = [&]
    {
        float peak = 0.0f;
        for (float x : out)
            peak = std::max (peak, std::abs (x));
        return peak;
    };
    for (int b = 0; now < (int64_t) frames.size() * 10000; ++b)
    {
        // Every ninth block two callbacks come back to back, and decoding ahead is held off for
        // the frames that arrive before them.
        const bool close = b % 9 == 4;
        ahead.holdDecodingAheadForTest (close);
        for (; next < arrivals.size() && arrivals[next].at <= now; ++next)
        {
            const auto& f = frames[arrivals[next].frame];
            inPull.push (0, f.data(), (int) f.size(), (uint64_t) arrivals[next].at);
            allocations += testkit::AllocationGuard::countAllocations ([&]
                                                                       { ahead.push (0, f.data(), (int) f.size(), (uint64_t) arrivals[next].at); });
        }
        for (int pulls = close ? 2 : 1; pulls > 0; --pulls)
        {
            inPull.pull (out.data(), block);
            reference.insert (reference.end(), out.begin(), out.end());
            allocations += testkit::AllocationGuard::countAllocations ([&]
                                                                       { ahead.pull (out.data(), block); });
            played.insert (played.end(), out.begin(), out.end());
            if (close && ahead.isPlaying() && played.size() > 48000)
            {
                ++heldPulls;
                silentHeldPulls += peakOf() < 0.01f ? 1 : 0;
            }
            now += (int64_t) block * 1000000 / 48000;
        }
    }

    EXPECT_EQ (allocations, 0);
    const ReceiverStats a = inPull.snapshot(), b = ahead.snapshot();
    EXPECT_GT (a.recoveredByFec, 10u);
    EXPECT_GT (a.concealedFrames, 0u);
    EXPECT_GT (a.underruns, 0u) << "the late burst runs the buffer dry";
    EXPECT_EQ (b.recoveredByFec, a.recoveredByFec);
    EXPECT_EQ (b.concealedFrames, a.concealedFrames);
    EXPECT_EQ (inPull.framesTakenDecoded(), 0u);
    const uint64_t decoded = ahead.decoded.load();
    EXPECT_GT (ahead.framesTakenDecoded(), decoded * 3 / 4);
    EXPECT_LT (ahead.framesTakenDecoded(), decoded) << "the held pulls decoded for themselves";
    ASSERT_EQ (played.size(), reference.size());
    size_t differing = 0;
    for (size_t i = 0; i < played.size(); ++i)
        differing += played[i] != reference[i] ? 1 : 0;
    EXPECT_EQ (differing, 0u);
    EXPECT_GT (heldPulls, 100);
    EXPECT_EQ (silentHeldPulls, 0);
    EXPECT_GT (*std::max_element (reference.begin(), reference.end()), 0.3f) << "the stream played";
}

TEST (PlayoutThreads, producerAndConsumerShareTheBuffer)
{
    JitterBuffer jb;
    std::atomic<bool> done { false };
    constexpr int frames = 3000;
    std::thread producer ([&]
                          {
        for (int k = 0; k < frames; ++k)
        {
            const auto f = pcmFrame ((uint16_t) k, 120);
            jb.push (1, f.data(), (int) f.size(), (uint64_t) k * 2500);
            if (k % 8 == 0)
                std::this_thread::yield();
        }
        done = true; });
    std::thread consumer ([&]
                          {
        std::vector<float> out (2 * 256);
        while (! done.load())
        {
            jb.timedPull (out.data(), 256);
            std::this_thread::yield();
        }
        for (int i = 0; i < 10; ++i)
            jb.timedPull (out.data(), 256); });
    // The statistics thread's readers and the transport's settings, meanwhile.
    for (int i = 0; i < 200 && ! done.load(); ++i)
    {
        (void) jb.snapshot();
        (void) jb.makeReport();
        jb.setMute (i % 2 == 0);
        jb.setMinimumTargetMs (2.0f + (float) (i % 3));
        jb.setHostRate (i % 2 == 0 ? 48000.0 : 44100.0);
        std::this_thread::yield();
    }
    producer.join();
    consumer.join();
    const ReceiverStats s = jb.snapshot();
    EXPECT_EQ (s.packets[1], (uint64_t) frames);
    // Each packet is counted in one outcome at most: kept, dropped at the ring or late (the
    // out-of-window ones a restart waits for go uncounted). Every sequence was sent once, so a
    // duplicate would be a packet counted twice.
    EXPECT_LE (s.received + s.overflowDrops + s.late + s.duplicates, (uint64_t) frames);
    EXPECT_EQ (s.duplicates, 0u);
    EXPECT_GT (s.received, 0u);
    EXPECT_GT (jb.pullTiming (15).second, 0.0);
}

TEST (PlayoutThreads, opusFramesDecodedAheadOnThePushingThreadWhileAnotherPulls)
{
    // The decoded frames and the handed-over decoder state change hands between the two
    // threads with no lock (run under TSan): the pushing thread decodes lossy Opus frames
    // ahead, held off now and then by a third thread, while the pulling thread takes them or
    // decodes for itself; what plays stays finite and within the signal's range.
    const auto frames = roomFrames (20);
    JitterBuffer jb;
    jb.setSmoothedLossFraction (0.1f);
    std::atomic<int> ready { 0 };
    std::atomic<bool> done { false };
    std::atomic<int> badSamples { 0 };
    // The two threads keep pace as a link and a host would: frames arrive a little ahead of
    // the pulls that play them.
    std::atomic<int64_t> sentSamples { 0 }, pulledSamples { 0 };
    const auto startTogether = [&]
    {
        ready.fetch_add (1);
        while (ready.load() < 3)
            std::this_thread::yield();
    };
    std::thread producer ([&]
                          {
        startTogether();
        for (int round = 0; round < 3; ++round)
            for (size_t k = 0; k < frames.size(); ++k)
            {
                const size_t seq = (size_t) round * frames.size() + k;
                while (sentSamples.load() > pulledSamples.load() + 4 * 480)
                    std::this_thread::yield();
                sentSamples.fetch_add (480);
                auto f = frames[k];
                if (f.empty() || seq % 10 == 5)
                    continue;
                const auto timestamp = (uint32_t) (seq * 480);
                f[2] = (uint8_t) seq, f[3] = (uint8_t) (seq >> 8);
                for (int b = 0; b < 4; ++b)
                    f[4 + (size_t) b] = (uint8_t) (timestamp >> (8 * b));
                jb.push (1, f.data(), (int) f.size(), (uint64_t) seq * 10000);
                std::this_thread::yield();
            }
        done = true; });
    std::thread consumer ([&]
                          {
        startTogether();
        std::vector<float> out (2 * 256);
        while (! done.load())
        {
            if (pulledSamples.load() + 256 + 2 * 480 > sentSamples.load())
            {
                std::this_thread::yield();
                continue;
            }
            jb.pull (out.data(), 256);
            pulledSamples.fetch_add (256);
            for (float x : out)
                if (! std::isfinite (x) || std::abs (x) > 1.5f)
                    badSamples.fetch_add (1);
            std::this_thread::yield();
        } });
    startTogether();
    for (int i = 0; ! done.load(); ++i)
    {
        jb.holdDecodingAheadForTest (i % 4 == 0);
        std::this_thread::yield();
    }
    producer.join();
    consumer.join();
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_GT (jb.framesDecodedAhead(), 0u);
    EXPECT_GT (jb.framesTakenDecoded(), 0u);
    EXPECT_GT (jb.snapshot().received, 1000u);
}
