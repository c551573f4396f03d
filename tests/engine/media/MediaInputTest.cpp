/*
 * Plays songs through the engine and checks the media bus sample by sample, along with the
 * position and play flag the engine publishes. Most of the streams hold their own frame numbers as
 * samples, so an output value tells which frame was read and at what gain. A test fills chunks as
 * the producer would, hands the stream to the engine through MediaRig and renders blocks. Control
 * goes through atomics set between renders: the sources, the play flag, the seek request and the
 * gain target.
 */
#include "../core/EngineTestSupport.h"
#include "tests/support/Analysis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace enginetest;

namespace
{
/** A stream whose chunks hold frames [first, first + count) as value = frame number. */
std::shared_ptr<PlayerStream> makeStream (int64_t length, double rate)
{
    auto s = std::make_shared<PlayerStream>();
    s->length.store (length);
    s->rate.store (rate);
    for (auto& c : s->chunks)
    {
        // Each chunk gets its full 4096 frames here; fillChunk only stores into them, so its count
        // must not exceed that.
        c.left.assign (4096, 0.0f);
        c.right.assign (4096, 0.0f);
    }
    return s;
}

/** Producer side: chunk c holds count frames from first, left = frame, right = -frame. */
void fillChunk (PlayerStream& s, int c, int64_t first, int32_t count)
{
    auto& chunk = s.chunks[(size_t) c];
    // The generation is odd between begin and end, which tells a reader to keep out. Start, length
    // and samples all change inside this bracket, so that none is used with values from another
    // filling.
    chunk.beginChunkWrite();
    chunk.startFrame.store (first, std::memory_order_release);
    chunk.length.store (count, std::memory_order_release);
    for (int32_t i = 0; i < count; ++i)
        chunk.writeFrame (i, (float) (first + i), (float) -(first + i));
    chunk.endChunkWrite();
}

// Each render() moves the song on, so asking for the right side renders a further block and does
// not return the other half of the last one.
struct MediaRig
{
    MediaRig() { rig.start(); }

    // The engine gets a plain pointer, so the caller must hold its shared_ptr for as long as it
    // renders.
    void play (PlayerStream* stream)
    {
        rig.engine.streamSource.store (stream);
        rig.engine.mediaPlaying.store (true);
    }

    std::vector<float> render (int n, int side = 0)
    {
        rig.render (n);
        const float* p = rig.engine.mediaBus.getReadPointer (side);
        return { p, p + n };
    }

    EngineRig rig { 48000.0, 1024 }; // blocks of up to 2048
};
} // namespace

TEST (MediaInput, playStartsWithALinearFadeAndFollowsTheFrames)
{
    MediaRig m;
    auto s = makeStream (48000, 48000.0);
    fillChunk (*s, 0, 0, 4096);
    m.play (s.get());
    const auto l = m.render (512);
    const auto r = m.render (512, 1); // second block
    // Frame 100 comes out as 101 / 256 * 100 = 39.45, and frame 255 is the first at full gain.
    for (int k : { 0, 1, 100, 255 })
        EXPECT_NEAR (l[(size_t) k], (float) (k + 1) / 256.0f * (float) k, 1e-3f) << k; // fade (k + 1) / 256 times frame k
    EXPECT_NEAR (l[400], 400.0f, 1e-3f);
    EXPECT_NEAR (r[0], -512.0f, 1e-3f);
    EXPECT_EQ (m.rig.engine.mediaPosition.load(), 1024);
    EXPECT_EQ (s->readPosition.load(), 1024);
    // The peak is a magnitude: the last frame of the second block is -1023 on the right.
    EXPECT_NEAR (m.rig.engine.mediaPeakR.load(), 1023.0f, 1e-3f);
}

TEST (MediaInput, aSongAtAnotherRateAdvancesByTheRateRatio)
{
    MediaRig m;
    auto s = makeStream (48000, 44100.0);
    // Frame 0 is put in chunk 3, so the engine has to find it by start frame and not by index;
    // chunkHint then names that chunk.
    fillChunk (*s, 3, 0, 4096);
    m.play (s.get());
    const auto l = m.render (1000);
    EXPECT_NEAR (l[900], 900.0f * 0.91875f, 1e-2f);
    // 1000 output frames cover 918.75 song frames, and the published position is cut to 918.
    EXPECT_EQ (m.rig.engine.mediaPosition.load(), (int64_t) (1000 * 0.91875));
    EXPECT_EQ (s->chunkHint.load(), 3);
}

TEST (MediaInput, anUnderrunHoldsThePositionAndResumesFromTheSameFrame)
{
    MediaRig m;
    auto s = makeStream (48000, 48000.0);
    fillChunk (*s, 0, 0, 700);
    m.play (s.get());
    m.render (512);
    const auto l = m.render (512);
    // The first block used 512 of the 700 frames, which leaves 188, at indices 0 to 187.
    EXPECT_NEAR (l[187], 699.0f, 1e-3f); // frame 699 is the last one buffered
    for (size_t k = 188; k < 512; ++k)
        ASSERT_EQ (l[k], 0.0f) << k;
    EXPECT_EQ (m.rig.engine.mediaPosition.load(), 700);

    fillChunk (*s, 1, 700, 2000);
    const auto l2 = m.render (512);
    // Playback resumes at full gain: a new fade would give 700 / 256 = 2.7 here.
    EXPECT_NEAR (l2[0], 700.0f, 1e-3f);
}

TEST (MediaInput, aChunkBeingRewrittenIsNotRead)
{
    MediaRig m;
    auto s = makeStream (48000, 48000.0);
    fillChunk (*s, 0, 0, 4096);
    s->chunks[0].beginChunkWrite(); // odd generation: the producer is inside it
    ASSERT_EQ (s->chunks[0].generation.load() & 1, 1);
    m.play (s.get());
    EXPECT_EQ (testkit::peak (m.render (512)), 0.0);
    EXPECT_EQ (m.rig.engine.mediaPosition.load(), 0);

    s->chunks[0].endChunkWrite();
    EXPECT_GT (testkit::peak (m.render (512)), 0.0);
}

TEST (MediaInput, aSeekBeyondTheEndRestsOnTheLastFrameAndEndsTheSong)
{
    MediaRig m;
    const int64_t length = 60 * 48000;
    auto s = makeStream (length, 48000.0);
    // Only the last 100 frames are buffered, enough for the clamped target at length - 1 to be
    // readable.
    fillChunk (*s, 0, length - 100, 100);
    m.play (s.get());
    m.rig.engine.seekRequest.store (1000000000000LL);
    m.render (512);
    EXPECT_EQ (m.rig.engine.mediaPosition.load(), length - 1);
    EXPECT_FALSE (m.rig.engine.mediaPlaying.load());
    // -1 stands for no request, so the seek was taken once and will not repeat in the next block.
    EXPECT_EQ (m.rig.engine.seekRequest.load(), -1);
}

TEST (MediaInput, pauseFadesOutOverTwoHundredFiftySixFrames)
{
    MediaRig m;
    auto s = makeStream (48000, 48000.0);
    for (int c = 0; c < 4; ++c)
        fillChunk (*s, c, c * 4096, 4096);
    m.play (s.get());
    m.render (512);
    m.render (512);
    m.rig.engine.mediaPlaying.store (false);
    const auto l = m.render (512);
    // The gain at index k is (255 - k) / 256, so 127 gives 0.5 and 255 gives 0. The song runs on
    // under the fade, which is why the position ends 256 frames later, at 1280, and then stays.
    EXPECT_NEAR (l[127], 0.5f * (1024.0f + 127.0f), 1e-2f); // half way down the fade
    for (size_t k = 255; k < 512; ++k)
        ASSERT_EQ (l[k], 0.0f) << k;
    EXPECT_EQ (m.rig.engine.mediaPosition.load(), 1024 + 256);
    const auto l2 = m.render (512);
    EXPECT_EQ (testkit::peak (l2), 0.0);
    EXPECT_EQ (m.rig.engine.mediaPosition.load(), 1024 + 256);
}

TEST (MediaInput, theVolumeIsSmoothedWithTheStatedTimeConstant)
{
    MediaRig m;
    auto s = makeStream (1 << 20, 48000.0);
    for (int c = 0; c < 32; ++c)
    {
        auto& chunk = s->chunks[(size_t) c];
        chunk.beginChunkWrite();
        chunk.startFrame.store (c * 4096);
        chunk.length.store (4096);
        // With a constant 1.0 in every frame the output equals the gain itself.
        for (int i = 0; i < 4096; ++i)
            chunk.writeFrame (i, 1.0f, 1.0f);
        chunk.endChunkWrite();
    }
    m.play (s.get());
    m.render (512);
    m.rig.engine.playerGainTarget.store (0.5f);
    std::vector<float> l;
    for (int b = 0; b < 2; ++b)
    {
        const auto block = m.render (500);
        l.insert (l.end(), block.begin(), block.end());
    }
    // After 1000 frames the gain has moved 1 - (1 - 0.002)^1000 = 86.5 % of the way.
    const double moved = 1.0 - std::pow (1.0 - 0.002, 1000.0);
    EXPECT_NEAR (moved, 0.865, 0.001);
    // The expected value is 1 - 0.5 * 0.865 = 0.5675. One smoothing step more or less would shift
    // it by about 0.00014, more than the tolerance, so the step count is checked too.
    EXPECT_NEAR (l[999], 1.0 - 0.5 * moved, 1e-4);
}

TEST (MediaInput, aStreamWinsOverATakeAndANewSourceRestartsAtFrameZero)
{
    MediaRig m;
    auto take = std::make_shared<RetroRecorder::Take>();
    take->buffer.setSize (2, 4800);
    for (int i = 0; i < 4800; ++i)
    {
        take->buffer.setSample (0, i, 0.25f);
        take->buffer.setSample (1, i, 0.25f);
    }
    take->rate = 48000.0;
    m.rig.engine.takeSource.store (take.get());
    m.rig.engine.mediaPlaying.store (true);
    auto l = m.render (512);
    EXPECT_NEAR (l[400], 0.25f, 1e-4f);
    EXPECT_EQ (m.rig.engine.mediaPosition.load(), 512);

    auto s = makeStream (48000, 48000.0);
    fillChunk (*s, 0, 0, 4096);
    m.rig.engine.streamSource.store (s.get());
    l = m.render (512);
    EXPECT_NEAR (l[0], 0.0f, 1e-6f); // frame 0, fade 1/256
    EXPECT_NEAR (l[400], 400.0f, 1e-2f); // the stream's frames, not the take's 0.25
    // 512 and not 1024: the change of source put the position back to 0 before this block.
    EXPECT_EQ (m.rig.engine.mediaPosition.load(), 512);

    // The take plays to its end and clears the play flag.
    m.rig.engine.streamSource.store (nullptr);
    m.rig.engine.mediaPlaying.store (true);
    // 12 * 512 = 6144 frames exceed the 4800 of the take, so the end is reached even from frame 0.
    // The position rests on the last frame, 4799.
    for (int b = 0; b < 12; ++b)
        m.render (512);
    EXPECT_FALSE (m.rig.engine.mediaPlaying.load());
    EXPECT_EQ (m.rig.engine.mediaPosition.load(), 4799);
}

TEST (MediaInput, aChunkRewrittenWhileTheEngineReadsNeverGivesTornFrames)
{
    // The producer keeps rewriting chunk 0 between two contents (frames from
    // 0 and frames from 100000, each sample = 1000 + its frame). A frame the
    // engine takes must always be the frame it asked for.
    MediaRig m;
    auto s = makeStream (int64_t { 1 } << 30, 48000.0);
    auto& chunk = s->chunks[0];
    auto fill = [&] (int64_t first)
    {
        chunk.beginChunkWrite();
        chunk.startFrame.store (first, std::memory_order_release);
        chunk.length.store (4096, std::memory_order_release);
        // The offset of 1000 keeps frame 0 apart from silence. Valid output lies in 1000 to 5095,
        // and the other content starts at 101000.
        for (int32_t i = 0; i < 4096; ++i)
            chunk.writeFrame (i, (float) (1000 + first + i), (float) (1000 + first + i));
        chunk.endChunkWrite();
    };
    fill (0);
    m.play (s.get());
    for (int b = 0; b < 10; ++b) // past the fade-in
        m.render (64);

    std::atomic<bool> running { true };
    std::thread producer ([&]
                          {
        for (int round = 0; running.load(); ++round)
        {
            fill ((round & 1) != 0 ? 100000 : 0);
            if ((round & 1) == 0) // leave the readable content in place now and then
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        } });

    int checkedFrames = 0;
    for (int b = 0; b < 3000; ++b)
    {
        // Chunk 0 ends at frame 4096. Going back above 3900 keeps each 64-frame block inside it,
        // since 3900 + 64 = 3964.
        if (m.rig.engine.mediaPosition.load() > 3900)
            m.rig.engine.seekRequest.store (0);
        const auto l = m.render (64);
        // A zero marks the point where the engine found no readable frame; the rest of that block
        // is not checked.
        for (size_t i = 0; i < l.size() && l[i] != 0.0f; ++i)
        {
            ASSERT_GE (l[i], 1000.0f) << b;
            ASSERT_LT (l[i], 1000.0f + 4096.0f) << b << ": a frame of the other content";
            ASSERT_EQ (l[i], l[0] + (float) i) << b;
            ++checkedFrames;
        }
    }
    running.store (false);
    producer.join();
    // Without this floor a run in which the engine read nothing but silence would pass.
    EXPECT_GT (checkedFrames, 100);
}
