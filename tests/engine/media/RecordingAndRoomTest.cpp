/*
 * Tests the engine's audio paths besides plain mixing: the room bridge, the scene fade, the
 * recording taps and retrospective ring, the output router and the monitor tempo. The tests set up
 * channels or fakes, render blocks on an EngineRig and compare outputs, ring contents or a fake's
 * counters with values worked out by hand. The RoomBridge is one object for the whole process, so
 * tests that change it hold a BridgeReset to restore it at the end.
 */
#include "../core/EngineTestSupport.h"
#include "engine/core/RoomBridge.h"
#include "engine/media/RecordSourceCodes.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace enginetest;

namespace
{
/** A room client stand-in: every participant but 3 sends `level`; push keeps the peak. */
struct FakeRoomClient
{
    static bool pull (void* context, int participant, float* interleaved, int frames, double)
    {
        // The hooks are plain function pointers, so the object has to come back through the
        // context.
        auto& c = *static_cast<FakeRoomClient*> (context);
        c.pulls.fetch_add (1);
        if (c.destroyed.load())
            c.usedAfterDestruction.store (true);
        // The buffer is left unwritten here, so the engine must go by the result and not mix what
        // the buffer holds.
        if (participant == 3)
            return false;
        std::fill_n (interleaved, 2 * frames, c.level);
        return true;
    }

    static void push (void* context, const float* interleaved, int frames, double)
    {
        auto& c = *static_cast<FakeRoomClient*> (context);
        c.pushes.fetch_add (1);
        if (c.destroyed.load())
            c.usedAfterDestruction.store (true);
        float p = 0.0f;
        for (int i = 0; i < 2 * frames; ++i)
            p = std::max (p, std::abs (interleaved[i]));
        c.pushedPeak.store (p);
    }

    void install()
    {
        auto& b = RoomBridge::get();
        // The context goes in ahead of the hooks, so that no hook stands in the bridge without one
        // during the install.
        b.context.store (this);
        b.pull.store (&pull);
        b.push.store (&push);
    }

    float level = 1.0f;
    std::atomic<int> pulls { 0 }, pushes { 0 };
    std::atomic<float> pushedPeak { 0.0f };
    // Set by the destructor of the owner in the teardown test (the record stays readable).
    std::atomic<bool> destroyed { false };
    std::atomic<bool> usedAfterDestruction { false };
};

/** Leaves the process-wide bridge as it was found. */
struct BridgeReset
{
    // Declare it before the rig and any client. Locals are destroyed in reverse order, so the
    // engine is gone first and no block can reach the bridge while the client goes.
    ~BridgeReset()
    {
        auto& b = RoomBridge::get();
        b.pull.store (nullptr);
        b.push.store (nullptr);
        b.context.store (nullptr);
        b.privateMode.store (false);
        for (auto& g : b.peerGain)
            g.store (1.0f);
        for (auto& l : b.peerLevel)
            l.store (0.0f);
        b.sendLevel.store (0.0f);
    }
};

std::vector<float> busSide (const juce::AudioBuffer<float>& b, int ch, int n)
{
    return { b.getReadPointer (ch), b.getReadPointer (ch) + n };
}
} // namespace

TEST (RoomBridge, peerGainRampsAcrossTheBlockAndAMissingParticipantLeavesTheSum)
{
    BridgeReset reset;
    FakeRoomClient client;
    client.install();
    EngineRig rig;
    rig.start();
    // Settles the peer gains at 1.0, so the next block ramps from there.
    rig.render (512);
    RoomBridge::get().peerGain[0].store (0.0f);
    rig.render (512);

    // Participant p holds channels 2p and 2p + 1, and the sum starts at channel 32. Frame i has
    // made i + 1 of 512 steps: 0.5 at i = 255, and exactly 0 on the last frame.
    const auto p0 = busSide (rig.engine.roomBuses, 0, 512);
    for (int i : { 0, 255, 510 })
        EXPECT_NEAR (p0[(size_t) i], 1.0f - (float) (i + 1) / 512.0f, 1e-6f) << i;
    EXPECT_EQ (p0[511], 0.0f);
    EXPECT_EQ (testkit::peak (busSide (rig.engine.roomBuses, 6, 512)), 0.0); // participant 3 pulled false
    EXPECT_EQ (testkit::peak (busSide (rig.engine.roomBuses, 7, 512)), 0.0);
    // The sum holds participants 1, 2 and 4..15 at 1.0 plus participant 0's ramp.
    EXPECT_NEAR (rig.engine.roomBuses.getSample (32, 255), 14.0f + (1.0f - 256.0f / 512.0f), 1e-5f);
    EXPECT_EQ (RoomBridge::get().peerLevel[3].load(), 0.0f);
    EXPECT_NEAR (RoomBridge::get().peerLevel[1].load(), 1.0f, 1e-6f);
}

TEST (RoomBridge, aHookWithoutItsContextIsSkipped)
{
    // Regression: hook and context were loaded separately, so a block could
    // call a live hook with the context already cleared.
    BridgeReset reset;
    FakeRoomClient client;
    client.install();
    // Leaves both hooks set but no context; calling either would make the fake dereference null.
    RoomBridge::get().context.store (nullptr);
    EngineRig rig;
    rig.start();
    rig.render (512);
    EXPECT_EQ (client.pulls.load(), 0);
    EXPECT_EQ (client.pushes.load(), 0);
}

TEST (RoomBridge, detachingWaitsForTheBlockSoTheClientCanGoAtOnce)
{
    // Regression: shutdown cleared the hooks and waited 40 ms, while a slow
    // block could still be inside a hook when the client was destroyed.
    BridgeReset reset;
    EngineRig rig;
    rig.start();
    // Reads a room participant and feeds the room send, so blocks have a reason to use both pull
    // and push.
    rig.add (0, 1, RoutingIds::roomParticipantBase, RoutingIds::roomSendOutput);

    for (int round = 0; round < 20; ++round)
    {
        auto client = std::make_unique<FakeRoomClient>();
        client->install();
        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&]
                           {
            while (running.load())
            {
                rig.render (256);
                blocks.fetch_add (1);
            } });
        while (blocks.load() < 3)
            std::this_thread::yield();

        // Must return only after a block inside a hook has left it, and later blocks must find no
        // hook. From then on a call would raise usedAfterDestruction or change the counts taken
        // below.
        rig.engine.detachRoomBridge();
        client->destroyed.store (true); // from here on the client counts as gone
        const int pullsAtDetach = client->pulls.load();
        const int pushesAtDetach = client->pushes.load();
        // The first block counted may have been running already, so three more include at least
        // two that began after the detach.
        const int target = blocks.load() + 3;
        while (blocks.load() < target)
            std::this_thread::yield();
        running.store (false);
        audio.join();

        EXPECT_FALSE (client->usedAfterDestruction.load()) << round;
        EXPECT_EQ (client->pulls.load(), pullsAtDetach) << round;
        EXPECT_EQ (client->pushes.load(), pushesAtDetach) << round;
        client.reset();
    }
}

//==============================================================================
TEST (SceneFade, fadesOutInFiveAndInInTwentyFiveMillisecondsAtTheDeviceRate)
{
    EngineRig rig (48000.0, 2048);
    rig.start();
    rig.fillInput (0, 1.0f, 4096);
    rig.add (0, 1, 1, 10); // device input 1 to device pair 1

    rig.render (2048); // the new output fades in over the first block
    rig.render (2048);
    ASSERT_NEAR (rig.outputs[0][100], 1.0f, 1e-6f);

    auto& e = rig.engine;
    // The step is the gain change per sample: 1 / (0.005 x 48000) = 1 / 240. The max keeps it at 1
    // or less and avoids a division by zero. It is stored before the target, since the new target
    // is what starts the fade.
    e.sceneFadeStep.store (1.0f / std::max (1.0f, 0.005f * (float) e.currentRate.load()));
    e.sceneFadeTarget.store (0.0f);
    rig.render (2048);
    EXPECT_GT (rig.outputs[0][238], 0.0f);
    EXPECT_NEAR (rig.outputs[0][119], 1.0f - 120.0f / 240.0f, 1e-4f);
    EXPECT_NEAR (rig.outputs[0][239], 0.0f, 1e-5f); // 240 samples (float steps may need one more)
    EXPECT_EQ (testkit::peak (rig.out (1, 2048).subspan (241)), 0.0);

    rig.render (2048); // settled at 0: every output silent
    EXPECT_EQ (testkit::peak (rig.out (0, 2048)), 0.0);

    e.sceneFadeStep.store (1.0f / std::max (1.0f, 0.025f * (float) e.currentRate.load()));
    e.sceneFadeTarget.store (1.0f);
    rig.render (2048);
    EXPECT_LT (rig.outputs[0][1198], 1.0f);
    EXPECT_NEAR (rig.outputs[0][599], 600.0f / 1200.0f, 1e-4f);
    EXPECT_NEAR (rig.outputs[0][1199], 1.0f, 1e-6f); // 1200 samples
    EXPECT_NEAR (rig.outputs[0][2000], 1.0f, 1e-6f);
}

TEST (SceneFade, aNonFiniteStepOrTargetNeverLeavesTheOutputsStuck)
{
    EngineRig rig;
    rig.start();
    rig.fillInput (0, 1.0f, 512);
    rig.add (0, 1, 1, 10);
    // A comparison with NaN is false, so a ramp built on such a step might not reach its target.
    // The block is expected silent from its first frame, which means a bad step jumps to the
    // target.
    rig.engine.sceneFadeStep.store (std::numeric_limits<float>::quiet_NaN());
    rig.engine.sceneFadeTarget.store (0.0f);
    rig.render (512);
    EXPECT_EQ (testkit::peak (rig.out (0, 512)), 0.0);
    rig.engine.sceneFadeTarget.store (std::numeric_limits<float>::quiet_NaN());
    rig.render (512);
    EXPECT_TRUE (testkit::allFinite (rig.out (0, 512)));
    // The step is still NaN, yet a valid target must bring full level back by frame 100.
    rig.engine.sceneFadeTarget.store (1.0f);
    rig.render (512);
    EXPECT_NEAR (rig.outputs[0][100], 1.0f, 1e-6f);
}

//==============================================================================
namespace
{
/** Engine with Master 1, an Audio channel 1 (device input 1 at 0.5, to Master 1)
    and an Audio channel 2 (device input 2 at 0.25) into the room send. */
struct RecordingRig
{
    RecordingRig()
    {
        // Set before the start, because starting the device builds the retrospective ring.
        rig.engine.retro.enabled.store (true);
        rig.start();
        rig.fillInput (0, 0.5f, 512);
        rig.fillInput (1, 0.25f, 512);
        // Audio 2 goes to the room send alone, so 0.5 marks Master 1 or Audio 1 and 0.25 marks
        // Audio 2 in whatever a test records. The order of adding gives the channel indices: Audio
        // 2 is channels[2].
        rig.add (RoutingIds::masterChannel, 1, RoutingIds::noInputId, 10);
        rig.add (0, 1, 1, RoutingIds::masterOneOutput);
        rig.add (0, 2, 2, RoutingIds::roomSendOutput);
    }

    // The slot is filled before tapCount rises, so a block that goes by the count finds source and
    // ring in place. Slots are not reused; call this at most AudioEngine::numTaps times per
    // engine.
    TapRing* addTap (int32_t source, int frames)
    {
        auto* ring = new TapRing();
        ring->buffer.setSize (2, frames);
        ring->buffer.clear();
        auto& tap = rig.engine.taps[(size_t) rig.engine.tapCount.load()];
        tap.source.store (source);
        tap.ring.store (ring);
        rig.engine.tapCount.fetch_add (1);
        return ring;
    }

    /** The newest n frames of the retrospective ring, left side. */
    std::vector<float> retroTail (int n)
    {
        // Gives an empty vector when fewer than n frames were copied. Otherwise the end of the
        // copy is taken: of 1536 frames, n = 512 returns 1024 to 1535.
        juce::AudioBuffer<float> copy;
        const int got = rig.engine.retro.copyRecent (copy, 1.0);
        if (got < n)
            return {};
        return { copy.getReadPointer (0) + got - n, copy.getReadPointer (0) + got };
    }

    EngineRig rig;
};
} // namespace

TEST (RecordingTaps, tapsAndTheRetroRingCopyTheirSourcesAndWrapAround)
{
    BridgeReset reset;
    RecordingRig r;
    auto& e = r.rig.engine;
    ASSERT_NE (e.retro.ring.load(), nullptr); // device start built it
    EXPECT_EQ (e.retro.ring.load()->capacity, 14592000);

    auto* channelTap = r.addTap (RecordSourceCodes::encodeChannel (0, 2), 1000);
    auto* busTap = r.addTap (RecordSourceCodes::encodeSumBus (3), 1000);
    // The rig has no such channel, so this tap shows what happens without a source: the count goes
    // on and the ring gets silence.
    auto* noSource = r.addTap (RecordSourceCodes::encodeChannel (1, 9), 1000);
    r.rig.channels[2]->sendTarget[0].store (4); // Sum bus 3
    r.rig.channels[2]->sendLevel[0].store (1.0f);
    r.rig.channels[2]->sendPre[0].store (true);

    for (int b = 0; b < 3; ++b)
        r.rig.render (512);

    // writeCount counts all frames and is not the ring index. 1536 frames wrap once in 1000, so
    // the next write goes to index 536.
    EXPECT_EQ (channelTap->writeCount.load(), 1536);
    // Frame 1535 lives at index 535 of the 1000-frame ring; 999 holds frame 999.
    EXPECT_NEAR (channelTap->buffer.getSample (0, 535), 0.25f, 1e-6f);
    EXPECT_NEAR (channelTap->buffer.getSample (1, 999), 0.25f, 1e-6f);
    EXPECT_NEAR (busTap->buffer.getSample (0, 400), 0.25f, 1e-6f);
    EXPECT_EQ (noSource->writeCount.load(), 1536);
    EXPECT_EQ (noSource->buffer.getMagnitude (0, 1000), 0.0f);

    // Source 0: Master 1's post-fader output.
    const auto master = r.retroTail (512);
    ASSERT_EQ (master.size(), 512u);
    EXPECT_NEAR (master[300], 0.5f, 1e-6f);
    EXPECT_EQ (e.retro.ring.load()->writePos.load(), 1536);

    // A chosen channel instead of Master 1.
    e.retro.source.store (RecordSourceCodes::encodeChannel (0, 2));
    // Changing the source does not restart the ring: its position goes on from 1536 to 2048.
    r.rig.render (512);
    EXPECT_NEAR (r.retroTail (512)[300], 0.25f, 1e-6f);
    EXPECT_EQ (e.retro.ring.load()->writePos.load(), 2048);
}

TEST (RecordingTaps, privateModeSilencesTapsAndTheRetroRingButNotTheRoom)
{
    BridgeReset reset;
    FakeRoomClient client;
    client.install();
    RecordingRig r;
    auto* tap = r.addTap (RecordSourceCodes::encodeChannel (0, 1), 4096);
    RoomBridge::get().privateMode.store (true);
    for (int b = 0; b < 2; ++b)
        r.rig.render (512);

    // Private mode replaces the audio with silence but keeps time running, so later frames stay in
    // their place: index 1100 below is frame 76 of the third block.
    EXPECT_EQ (tap->writeCount.load(), 1024);
    EXPECT_EQ (tap->buffer.getMagnitude (0, 1024), 0.0f);
    const auto master = r.retroTail (1024);
    ASSERT_EQ (master.size(), 1024u);
    EXPECT_EQ (testkit::peak (master), 0.0);
    EXPECT_NEAR (client.pushedPeak.load(), 0.25f, 1e-6f); // the room still gets its send
    EXPECT_NEAR (r.rig.outputs[0][100], 0.5f, 1e-6f); // and the device its mix

    RoomBridge::get().privateMode.store (false);
    r.rig.render (512);
    EXPECT_NEAR (tap->buffer.getSample (0, 1100), 0.5f, 1e-6f);
}

TEST (RecordingTaps, feedingTapsAllocatesNothing)
{
    BridgeReset reset;
    RecordingRig r;
    // The sources cycle through Audio 1, 2 and 3. No Audio 3 was added, so a tap on it takes the
    // path without a source. A 777-frame ring does not hold a whole number of 512-frame blocks, so
    // writes have to split at its end.
    for (int t = 0; t < AudioEngine::numTaps; ++t)
        r.addTap (RecordSourceCodes::encodeChannel (0, 1 + t % 3), 777);
    r.rig.engine.retro.source.store (RecordSourceCodes::encodeSumBus (1));
    r.rig.render (512);
    EXPECT_EQ (testkit::AllocationGuard::countAllocations ([&]
                                                           {
                   for (int b = 0; b < 10; ++b)
                       r.rig.render (512); }),
               0);
}

//==============================================================================
namespace
{
struct FakeRouter : OutputRouterFeed
{
    void prepare (double rate) override { preparedRate = rate; }
    bool isRouteActive (int k) const noexcept override { return active[(size_t) k]; }
    void writeOutput (int k, const float* left, const float* right, int n) noexcept override
    {
        ++writes[(size_t) k];
        peak[(size_t) k] = 0.0f;
        for (int i = 0; i < n; ++i)
            peak[(size_t) k] = std::max ({ peak[(size_t) k], std::abs (left[i]), std::abs (right[i]) });
    }

    double preparedRate = 0.0;
    std::array<bool, 4> active {};
    std::array<int, 4> writes {};
    std::array<float, 4> peak {};
};
} // namespace

TEST (OutputRouterFeed, activeRoutesGetTheirSinkOrSilenceAndInactiveOnesNothing)
{
    EngineRig rig (44100.0, 256);
    rig.start();
    rig.fillInput (0, 0.5f, 512);
    rig.add (0, 1, 1, 9451); // sink 1 = route 0
    FakeRouter router;
    router.active = { true, false, true, false };
    rig.engine.setOutputRouter (&router);
    EXPECT_EQ (router.preparedRate, 44100.0);

    rig.render (512); // the new output fades in over the first block
    rig.render (512);
    EXPECT_EQ (router.writes[0], 2);
    EXPECT_NEAR (router.peak[0], 0.5f, 1e-6f);
    EXPECT_EQ (router.writes[1], 0);
    EXPECT_EQ (router.writes[2], 2); // route 2 active with nothing routed: silence
    EXPECT_EQ (router.peak[2], 0.0f);
    EXPECT_EQ (router.writes[3], 0);

    router.preparedRate = 0.0;
    rig.start();
    EXPECT_EQ (router.preparedRate, 44100.0); // every device start prepares the routes again
    // The router is declared after the rig and so is destroyed first, which is why the engine has
    // to let go of it here. The count staying at 2 shows it did.
    rig.engine.setOutputRouter (nullptr);
    rig.render (512);
    EXPECT_EQ (router.writes[0], 2);
}

//==============================================================================
TEST (MonitorTempo, theMonitorChannelsTempoIsPublishedAndResetOnAChannelChange)
{
    EngineRig rig (48000.0, 512);
    rig.start();
    auto& source = rig.add (0, 1, 1, RoutingIds::noOutput);
    auto& other = rig.add (0, 2, 2, RoutingIds::noOutput);

    auto& e = rig.engine;
    {
        // The effect is exchanged under the engine lock: owner first, then the pointer to it, then
        // the tempo analysis for this rate. The braces release the lock before setMonitorChannel
        // is called.
        AudioEngine::ScopedEngineLock lock (e, "setMonitorEffect");
        e.monitorEffect = std::make_unique<FakeEffect>();
        e.monitorEffectLive.store (e.monitorEffect.get());
        e.prepareMonitorTempo (e.sampleRate);
    }
    auto* effect = static_cast<FakeEffect*> (e.monitorEffect.get());
    e.setMonitorChannel (&source);

    // 128 BPM clicks (one every 22500 frames) for 10 seconds.
    const int period = 22500;
    // Whole blocks only: 480000 / 1024 gives 468. They hold 479232 frames, or 21.3 click periods,
    // so asking for more than 20 onsets allows hardly a miss.
    const int numBlocks = 10 * 48000 / 1024;
    const auto clicks = testkit::clicks (numBlocks * 1024, period, 0.8f);
    for (int b = 0; b < numBlocks; ++b)
    {
        std::copy_n (clicks.data() + b * 1024, 1024, rig.inputs[0].data());
        if (b == numBlocks / 2)
            // The monitor path allocates nothing while it analyses.
            EXPECT_EQ (testkit::AllocationGuard::countAllocations ([&]
                                                                   { rig.render (1024); }),
                       0);
        else
            rig.render (1024);
    }
    const auto& t = e.monitorTempoPublished;
    EXPECT_TRUE (t.locked.load());
    EXPECT_NEAR (t.bpm.load(), 128.0f, 1.28f);
    EXPECT_GT (t.onsetCount.load(), 20);
    EXPECT_GT (t.lastOnsetMs.load(), 0.0);
    EXPECT_GT (effect->processCount, 400);

    // Three seconds of silence keep the lock and the tempo.
    const float lockedBpm = t.bpm.load();
    std::fill_n (rig.inputs[0].data(), 1024, 0.0f);
    for (int pos = 0; pos < 3 * 48000; pos += 1024)
        rig.render (1024);
    EXPECT_TRUE (t.locked.load());
    EXPECT_NEAR (t.bpm.load(), lockedBpm, 0.01f * lockedBpm);
    // Confidence falls to 0 while the lock stays, so readers must not take one for the other.
    EXPECT_EQ (t.confidence.load(), 0.0f);

    const int resetsBefore = effect->resetCount;
    e.setMonitorChannel (&other);
    EXPECT_EQ (e.monitorChannel.load(), &other);
    // No block was rendered since the change, so setMonitorChannel itself must clear the published
    // values.
    EXPECT_EQ (t.bpm.load(), 0.0f);
    EXPECT_FALSE (t.locked.load());
    EXPECT_EQ (effect->resetCount, resetsBefore + 1);
    EXPECT_FALSE (engineLockHeld (e));
}

TEST (RecordingTaps, theRetroRingKeepsMasterOneStereoWhenTheMasterIsMono)
{
    BridgeReset reset;
    EngineRig rig;
    rig.engine.retro.enabled.store (true);
    rig.start();
    rig.fillInput (0, 0.5f, 512);
    rig.fillInput (1, 0.25f, 512);
    auto& master = rig.add (RoutingIds::masterChannel, 1, RoutingIds::noInputId, 10);
    master.masterMono.store (true);
    rig.add (0, 1, 9, RoutingIds::masterOneOutput); // device pair 1, stereo
    for (int b = 0; b < 2; ++b)
        rig.render (512);

    EXPECT_NEAR (rig.outputs[0][300], 0.375f, 1e-6f);
    EXPECT_NEAR (rig.outputs[1][300], 0.375f, 1e-6f);
    juce::AudioBuffer<float> copy;
    ASSERT_EQ (rig.engine.retro.copyRecent (copy, 1.0), 1024);
    // The ring takes the signal ahead of the mono fold, which gives the device (0.5 + 0.25) / 2,
    // so both sides keep their own level. Index 800 lies in the second block, after the fade-in of
    // the new output.
    EXPECT_NEAR (copy.getSample (0, 800), 0.5f, 1e-6f);
    EXPECT_NEAR (copy.getSample (1, 800), 0.25f, 1e-6f);
}
