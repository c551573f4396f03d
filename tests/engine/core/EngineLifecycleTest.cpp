/*
 * Checks engine state rather than sound: what a new AudioEngine and EngineChannel hold, what
 * audioDeviceAboutToStart derives from the device, and what updateOrder builds from the channels'
 * routing. The tests read the engine's fields directly after each call. The device tests build
 * their own OfflineAudioDevice, while the last two use EngineRig, whose start() makes the same
 * device-start call. A block is rendered only in the restart test, to put a record in the dropout
 * log.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace enginetest;

TEST (EngineLifecycle, constructionDefaults)
{
    AudioEngine engine;
    EXPECT_EQ (engine.currentRate.load(), 48000.0);
    EXPECT_EQ (engine.currentBlockMax.load(), 512);
    // Before any device start blockMax is 0 although currentBlockMax already reads 512; a start
    // sets both to the same value.
    EXPECT_EQ (engine.blockMax, 0);
    EXPECT_EQ (engine.sampleRate, 48000.0);
    // This is reserved capacity, not size, so the room is there before the first channel is added.
    EXPECT_GE (engine.channels.capacity(), 1024u);
    EXPECT_GE (engine.order.capacity(), 1024u);
    EXPECT_EQ (engine.dropoutCount.load(), 0u);
    EXPECT_STREQ (engine.lockHolderName.load(), "");
    EXPECT_EQ (engine.dropouts[0].slowestType, -1);
    EXPECT_EQ (engine.dropouts[127].slowestStageBType, -1);
    EXPECT_EQ (engine.sumBuses.getNumChannels(), 768);
    EXPECT_EQ (engine.masterCount, 1);
    EXPECT_TRUE (engine.doubleSumming);
    EXPECT_EQ (engine.inputMap[0], -1);
    EXPECT_EQ (engine.outputMap[511], -1);
    EXPECT_TRUE (engine.aliveToken != nullptr && *engine.aliveToken);
}

TEST (EngineLifecycle, channelCreationDefaults)
{
    EngineChannel c;
    EXPECT_EQ (c.type.load(), 0);
    EXPECT_EQ (c.index.load(), 1);
    EXPECT_EQ (c.inputId.load(), 17);
    EXPECT_EQ (c.outputId.load(), 1);
    for (auto& h : c.extraAppHashes)
        EXPECT_EQ (h.load(), -1);
    // Each matrix starts as the 2x2 identity, which leaves left and right unchanged.
    for (auto& m : c.panMatrix)
    {
        EXPECT_EQ (m[0].load(), 1.0f);
        EXPECT_EQ (m[1].load(), 0.0f);
        EXPECT_EQ (m[2].load(), 0.0f);
        EXPECT_EQ (m[3].load(), 1.0f);
    }
    EXPECT_EQ (c.stageAMicrosAvg.load(), 1000.0f);
    EXPECT_EQ (c.workerSlot, -1);
    EXPECT_TRUE (c.noInput);
    EXPECT_EQ (c.prevInputId, -1);
    EXPECT_EQ (c.hpfFreq.load(), 20.0f);
    EXPECT_EQ (c.lpfFreq.load(), 20000.0f);
    EXPECT_EQ (c.hpfSc.range.load(), 3.0f);
    EXPECT_EQ (c.hpfSc.thresh.load(), -34.0f);
    EXPECT_EQ (c.lpfSc.release.load(), 400.0f);
    EXPECT_EQ (c.lpfSc.levelDb.load(), -120.0f);
    EXPECT_EQ (c.filterBiquads[5].b0, 1.0);
    EXPECT_EQ (c.filterBiquads[5].cutoff, -1.0f);
    EXPECT_EQ (c.inputDelayRingL.size(), 32768u);
    EXPECT_EQ (c.sendRingR.size(), 8u * 4096u);
    EXPECT_EQ (c.pdcRingL.size(), 8192u);
    EXPECT_FALSE (c.ready.load());
}

TEST (EngineLifecycle, deviceStartSizesFromTheBufferSize)
{
    struct Case
    {
        int bufferSize, expectedBlockMax;
    };
    // Each expected size is twice the buffer size, but at least 512: 128 doubles to 256 and is
    // raised to 512, 300 gives 600, and a buffer size of 0 still gives 512.
    for (auto [buffer, expected] : { Case { 128, 512 }, Case { 300, 600 }, Case { 0, 512 }, Case { 1024, 2048 } })
    {
        AudioEngine engine;
        OfflineAudioDevice device (2, 2, 44100.0, buffer, 64);
        EngineChannel c;
        // The channel joins before the start, so the bufL and keyTapR checks cover the buffers of
        // a channel the engine already has.
        engine.addChannel (&c);
        engine.audioDeviceAboutToStart (&device);
        EXPECT_EQ (engine.blockMax, expected) << buffer;
        EXPECT_EQ (engine.currentBlockMax.load(), expected);
        EXPECT_EQ (engine.currentRate.load(), 44100.0);
        EXPECT_EQ (engine.tapRate.load(), 44100.0);
        // The 64 passed to the device plus one buffer: a buffer size of 300 gives 364.
        EXPECT_EQ (engine.outputLatency.load(), 64 + buffer);
        EXPECT_EQ (engine.masterBus[31].getNumSamples(), expected);
        EXPECT_EQ (engine.sumBuses.getNumSamples(), expected);
        EXPECT_EQ (engine.scratchSets.size(), 1u);
        EXPECT_EQ (engine.scratchSets[0]->buffers[0].getNumChannels(), 16);
        EXPECT_EQ (engine.scratchSets[0]->buffers[7].getNumSamples(), expected);
        EXPECT_EQ (c.bufL.size(), (size_t) expected);
        EXPECT_EQ (c.keyTapR.size(), (size_t) expected);
        EXPECT_FALSE (engineLockHeld (engine));
        // The channel is declared after the engine and so destroyed first; removing it keeps the
        // engine from holding a pointer to a dead channel.
        engine.removeChannel (&c);
    }
}

TEST (EngineLifecycle, channelMapsFollowTheActiveChannels)
{
    AudioEngine engine;
    OfflineAudioDevice device (4, 4, 48000.0, 256);
    juce::BigInteger ins, outs;
    ins.setBit (1);
    ins.setBit (3);
    outs.setBit (0);
    outs.setBit (2);
    device.setActiveChannels (ins, outs);
    engine.audioDeviceAboutToStart (&device);
    // The maps go from a device channel to its position among the active ones, with -1 for
    // inactive. Inputs 1 and 3 are active, so they get positions 0 and 1.
    EXPECT_EQ (engine.inputMap[0], -1);
    EXPECT_EQ (engine.inputMap[1], 0);
    EXPECT_EQ (engine.inputMap[2], -1);
    EXPECT_EQ (engine.inputMap[3], 1);
    EXPECT_EQ (engine.outputMap[0], 0);
    EXPECT_EQ (engine.outputMap[2], 1);
    for (int i = 4; i < 512; ++i)
        ASSERT_EQ (engine.inputMap[(size_t) i], -1);
}

TEST (EngineLifecycle, restartResetsCountersButKeepsTheDropoutLog)
{
    EngineRig rig;
    rig.start();
    // With the lock held, the next callback skips its block and logs one record, which gives the
    // restart something to keep.
    rig.engine.lockEngine ("removeChannel");
    rig.render (256);
    rig.engine.unlockEngine();
    ASSERT_EQ (rig.engine.skippedBlockCount.load(), 1);
    rig.engine.overrunCount.store (3);
    rig.engine.peakLoad.store (2.0f);
    rig.engine.audioDeviceStopped();
    rig.start();
    EXPECT_EQ (rig.engine.skippedBlockCount.load(), 0);
    EXPECT_EQ (rig.engine.overrunCount.load(), 0);
    EXPECT_EQ (rig.engine.peakLoad.load(), 0.0f);
    EXPECT_EQ (rig.engine.dropoutCount.load(), 1u);
    // A zero stamp means the first callback after a restart has no earlier one to be measured
    // against, so the pause is not logged as late.
    EXPECT_EQ (rig.engine.previousCallbackTicks.load(), 0u);
}

TEST (EngineLifecycle, orderUpdatePutsGroupsAfterTheirSourcesAndMastersLast)
{
    EngineRig rig;
    rig.start();
    // The channels are added in the reverse of the expected order, so insertion order alone cannot
    // pass.
    auto& master = rig.add (4, 1, 17, 10);
    auto& group = rig.add (3, 1, 17, 1);
    // Output 2 routes this channel into Group 1, which is why it must come before the group.
    auto& audio = rig.add (0, 1, 1, 2);
    rig.engine.updateOrder();
    ASSERT_EQ (rig.engine.order.size(), 3u);
    EXPECT_EQ (rig.engine.order[0], &audio);
    EXPECT_EQ (rig.engine.order[1], &group);
    EXPECT_EQ (rig.engine.order[2], &master);
    EXPECT_EQ (rig.engine.nonMasterCount, 2);
    // The group needs the audio channel's result, so the two cannot share a wave.
    EXPECT_EQ (rig.engine.waves.size(), 2u);
}
