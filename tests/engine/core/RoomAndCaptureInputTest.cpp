#include "EngineTestSupport.h"
#include "engine/core/RoomBridge.h"
#include "tests/support/Analysis.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace enginetest;

namespace
{
constexpr int blockSize = 256;

/** Participant 0 sends 0.5 with a NaN and an infinity in every block; participant 1 sends 0.25; the rest nothing. */
bool pullPoisoned (void*, int participant, float* interleaved, int frames, double)
{
    if (participant > 1)
        return false;
    for (int i = 0; i < 2 * frames; ++i)
        interleaved[i] = participant == 0 ? 0.5f : 0.25f;
    if (participant == 0 && frames > 8)
    {
        interleaved[6] = std::numeric_limits<float>::quiet_NaN();
        interleaved[9] = std::numeric_limits<float>::infinity();
    }
    return true;
}

struct BridgeHooks
{
    BridgeHooks()
    {
        // The engine skips a hook without a context, as it would a missing hook.
        RoomBridge::get().context.store (this);
        RoomBridge::get().pull.store (&pullPoisoned);
    }
    ~BridgeHooks()
    {
        RoomBridge::get().pull.store (nullptr);
        RoomBridge::get().context.store (nullptr);
        for (auto& l : RoomBridge::get().peerLevel)
            l.store (0.0f);
    }
};
} // namespace

TEST (RoomAndCaptureInput, nonFiniteRoomAudioBecomesSilenceWhereItLands)
{
    // Regression: peer audio was copied into the participant buses unchecked,
    // so one NaN from the network poisoned every channel and the room sum.
    BridgeHooks hooks;
    EngineRig rig;
    rig.start();
    rig.add (0, 1, RoutingIds::roomParticipantBase, 10);
    rig.add (0, 2, RoutingIds::roomSumInput, 11);
    for (int b = 0; b < 3; ++b)
        rig.render (blockSize);

    for (size_t ch = 0; ch < 4; ++ch)
        EXPECT_TRUE (testkit::allFinite (rig.out (ch, blockSize))) << ch;
    EXPECT_EQ (rig.outputs[0][3], 0.0f); // the NaN sample (frame 3, left)
    EXPECT_EQ (rig.outputs[1][4], 0.0f); // the infinity (frame 4, right)
    EXPECT_NEAR (rig.outputs[0][100], 0.5f, 1e-6);
    EXPECT_NEAR (rig.outputs[2][100], 0.75f, 1e-6); // the sum of participants 0 and 1
    EXPECT_NEAR (RoomBridge::get().peerLevel[0].load(), 0.5f, 1e-6);
}

TEST (RoomAndCaptureInput, removedPullHookClearsTheParticipantBusesOnce)
{
    EngineRig rig;
    rig.start();
    rig.add (0, 1, RoutingIds::roomParticipantBase + 1, 10);
    {
        BridgeHooks hooks;
        for (int b = 0; b < 3; ++b)
            rig.render (blockSize);
        ASSERT_NEAR (rig.outputs[0][100], 0.25f, 1e-6);
    }
    rig.render (blockSize);
    rig.render (blockSize);
    EXPECT_EQ (testkit::peak (rig.out (0, blockSize)), 0.0);
}

TEST (RoomAndCaptureInput, capturedApplicationAudioIsCleanedAndRoutedByHash)
{
    EngineRig rig;
    rig.start();
    auto& reader = rig.engine.appReaders[2];
    reader.sourceId = 0x1234;
    reader.restartWriter (48000.0);
    rig.add (0, 1, RoutingIds::applicationBase + 0x1234, 10);
    rig.add (0, 2, RoutingIds::applicationBase + 0x9999, 11); // no reader follows this application

    std::vector<float> frames (2 * 512, 0.5f);
    frames[20] = std::numeric_limits<float>::quiet_NaN();
    double heardPeak = 0.0;
    for (int b = 0; b < 40; ++b)
    {
        reader.write (frames.data(), 512, 2);
        rig.render (blockSize);
        for (size_t ch = 0; ch < 4; ++ch)
            ASSERT_TRUE (testkit::allFinite (rig.out (ch, blockSize))) << "block " << b;
        heardPeak = std::max (heardPeak, testkit::peak (rig.out (0, blockSize)));
    }
    EXPECT_GT (heardPeak, 0.4);
    EXPECT_EQ (testkit::peak (rig.out (2, blockSize)), 0.0);
}

// Regression (a data race under TSan): a reader's application id was a plain
// field the owner sets on its thread while the callback reads it.
TEST (RoomAndCaptureInput, aReaderCanBeClaimedAndFreedWhileBlocksRender)
{
    EngineRig rig;
    rig.start();
    auto& reader = rig.engine.appReaders[1];
    reader.restartWriter (48000.0);
    rig.add (0, 1, RoutingIds::applicationBase + 0x777, 10);

    std::atomic<bool> go { false }, finished { false };
    std::thread owner ([&]
                       {
                           while (! go.load())
                               std::this_thread::yield();
                           for (int k = 0; ! finished.load(); ++k)
                           {
                               reader.sourceId.store ((k & 1) != 0 ? 0x777 : 0);
                               std::this_thread::yield();
                           }
                           reader.sourceId.store (0x777); });
    std::vector<float> frames (2 * 512, 0.25f);
    go.store (true);
    for (int b = 0; b < 200; ++b)
    {
        rig.render (blockSize);
        ASSERT_TRUE (testkit::allFinite (rig.out (0, blockSize))) << "block " << b;
    }
    finished.store (true);
    owner.join();

    // Claimed for good: the application is heard once the reader has buffered.
    double heardPeak = 0.0;
    for (int b = 0; b < 20; ++b)
    {
        reader.write (frames.data(), 512, 2);
        rig.render (blockSize);
        heardPeak = std::max (heardPeak, testkit::peak (rig.out (0, blockSize)));
    }
    EXPECT_GT (heardPeak, 0.2);
}
