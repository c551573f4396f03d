/*
 * Runs the engine's audio callback under heavy, mixed load and checks that it makes no heap
 * allocation. Both tests build everything first, render a few blocks so that first-time work is
 * over, and then count allocations over several hundred blocks. The first counts on the calling
 * thread alone; the second also sends a wave of channels to the worker pool and lets probe effects
 * count on the worker threads. Checks on output and counters show that the load was really
 * running, since an idle engine would pass too.
 */
#include "EngineTestSupport.h"
#include "engine/media/RecordSourceCodes.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"

#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace enginetest;

TEST (CallbackAllocation, thousandBlocksOf32ChannelsWithInsertsAllocateNothing)
{
    EngineRig rig (48000.0, 256, 8, 8);
    rig.start();
    std::vector<std::unique_ptr<FakeEffect>> effects;
    for (int k = 0; k < 32; ++k)
    {
        // Three kinds of channel in one graph: 24 of type 0, four of type 2 and four of type 3,
        // the last numbered 1 to 4 by k - 27.
        const int type = k < 24 ? 0 : (k < 28 ? 2 : 3);
        auto& c = rig.add (type, type == 3 ? k - 27 : k + 1, 1 + (k % 8), k < 24 ? 7001 + (k % 4) : (k < 28 ? 2 + (k % 4) : 1));
        c.sendTarget[0].store (2 + (k % 8));
        c.sendLevel[0].store (0.3f);
        // The different moduli mix channels with and without each delay: k = 0 has all three, k =
        // 1 has none, k = 5 only the input delay.
        c.sendDelay[0].store (k % 3 == 0 ? 64 : 0);
        c.hpfFreq.store (80.0f);
        c.lpfFreq.store (12000.0f);
        c.inputDelay.store (k % 5 == 0 ? 100 : 0);
        c.pdcDelay.store (k % 4 == 0 ? 32 : 0);
        c.extraOutputs[0].store (9400);
        for (int slot = 0; slot < 2; ++slot)
        {
            auto& fx = *effects.emplace_back (std::make_unique<FakeEffect>());
            fx.gain = 0.9f;
            fx.allocateMeteringBuffers();
            // Buffers are allocated here, before the effect goes into its slot and long before
            // counting begins.
            fx.prepare (48000.0, rig.engine.blockMax);
            c.setInsert (slot, &fx);
        }
    }
    rig.add (0, 40, 13, 1); // reads Sum 1
    rig.add (4, 1, 17, 10);
    rig.add (4, 2, 17, 11);

    for (size_t ch = 0; ch < rig.inputs.size(); ++ch)
        for (int i = 0; i < 512; ++i)
            rig.inputs[ch][(size_t) i] = 0.1f * std::sin (0.01f * (float) (i * (int) (ch + 1)));

    rig.render (256); // first blocks fade everything in
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         {
        for (int b = 0; b < 1000; ++b)
        {
            // Changes of routing and bypass belong to the counted run, because applying them must
            // not allocate either.
            if (b == 500)
                rig.channels[3]->outputId.store (9302); // an output change mid-run
            if (b == 700)
                rig.channels[5]->insertBypassed[1].store (true);
            // Alternating lengths make sure that nothing is resized when the block size changes.
            rig.render (b % 2 == 0 ? 256 : 128);
        } });
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (testkit::allFinite (rig.out (0, 128)));
    EXPECT_GT (testkit::peak (rig.out (0, 128)), 0.0);

    // The channels hold plain pointers, and effects is destroyed before rig. The slots are emptied
    // first, and one more block is rendered without the inserts.
    for (auto& c : rig.channels)
        for (int slot = 0; slot < 8; ++slot)
            c->setInsert (slot, nullptr);
    rig.render (256);
}

namespace
{
/** Counts, from the first call on each worker thread, every allocation that
    thread makes (the job path, the pool's loop and the effect itself) while
    the window is open; the test thread is left alone. */
struct WorkerAllocationProbe : FakeEffect
{
    // Static, because a worker runs the inserts of many channels: the totals belong to the threads
    // and not to one probe.
    static inline std::atomic<bool> windowOpen { false };
    static inline std::atomic<int64_t> workerAllocations { 0 };
    static inline std::atomic<int64_t> workerCalls { 0 };
    static inline std::thread::id testThread;

    void process (float* left, float* right, int n) override
    {
        FakeEffect::process (left, right, n);
        // The test thread can take part in the wave as well; its allocations are already counted
        // by countAllocations.
        if (std::this_thread::get_id() == testThread)
            return;
        // One guard and one last count per thread. The guard is made at the thread's first probe
        // call, which has to happen during the warm-up blocks.
        thread_local std::optional<testkit::AllocationGuard> guard;
        thread_local int64_t seen = -1;
        if (! guard.has_value())
            guard.emplace();
        const int64_t now = guard->count();
        if (! windowOpen.load())
        {
            // -1 means no starting count. Dropping it outside the window keeps allocations made
            // before the window from being charged to its first call.
            seen = -1;
            return;
        }
        // The difference between two probe calls covers everything the thread did in between, pool
        // loop included. Counts of 5, 5 and 7 add 0 and then 2.
        if (seen >= 0)
            workerAllocations.fetch_add (now - seen);
        seen = now;
        workerCalls.fetch_add (1);
    }
};

std::shared_ptr<PadSample> constantPadSample (int frames, float value)
{
    auto s = std::make_shared<PadSample>();
    s->left.assign ((size_t) frames, value);
    s->right.assign ((size_t) frames, value);
    s->length = frames;
    return s;
}

/** A removed effect with an endless tail (rings out for 20 s) or none (0.5 s). */
struct RingingEffect : FakeEffect
{
    explicit RingingEffect (float level) : value (level) {}
    void process (float* left, float* right, int n) override
    {
        // Overwrites the buffers with a constant: 0.001 never decays, so the tail seems endless,
        // while 0 is silent from the first block.
        std::fill_n (left, n, value);
        std::fill_n (right, n, value);
    }
    float value;
};
} // namespace

TEST (CallbackAllocation, pooledWavesPadsMediaTapsAndRingOutsTogetherAllocateNothing)
{
    EngineRig rig (48000.0, 256, 8, 8);
    rig.start();
    // Stored before anything is rendered, since the workers read it without a lock.
    WorkerAllocationProbe::testThread = std::this_thread::get_id();
    WorkerAllocationProbe::workerAllocations.store (0);
    WorkerAllocationProbe::workerCalls.store (0);

    // 24 channels in one wave, each with a probe insert; the wave goes to the pool.
    std::vector<std::unique_ptr<WorkerAllocationProbe>> effects;
    for (int k = 0; k < 24; ++k)
    {
        auto& c = rig.add (RoutingIds::audioChannel, k + 1, 1 + (k % 8), 1);
        c.sendTarget[0].store (2 + (k % 4));
        c.sendLevel[0].store (0.2f);
        auto& fx = *effects.emplace_back (std::make_unique<WorkerAllocationProbe>());
        fx.gain = 0.5f;
        fx.allocateMeteringBuffers();
        fx.prepare (48000.0, rig.engine.blockMax);
        c.setInsert (0, &fx);
    }
    rig.add (RoutingIds::masterChannel, 1, 1, 10);
    rig.engine.updateOrder();
    rig.engine.setMultiCore (3);

    // Pads playing (and re-triggered) while one records Sum bus 1.
    auto& pads = rig.engine.pads;
    pads.normalize.store (false);
    std::vector<std::shared_ptr<PadSample>> samples;
    for (int p = 0; p < 4; ++p)
    {
        auto& v = pads.pads[(size_t) p];
        // The owner keeps the sample alive and the atomic gets only the plain pointer, so the
        // owner has to be set first.
        v.owner = samples.emplace_back (constantPadSample (4800, 0.01f));
        v.sample.store (v.owner.get());
        v.trigger.store (1.0f);
    }
    pads.recCapacity = 48000;
    pads.recLeft.assign (48000, 0.0f);
    pads.recRight.assign (48000, 0.0f);
    pads.recSource.store (RecordSourceCodes::encodeSumBus (1));
    // Recording is switched on last, when the capacity, both buffers and the source are in place.
    pads.recState.store (SamplePads::recRecording);

    // A take playing at another rate into the media bus, heard on device pair 2.
    auto take = std::make_shared<RetroRecorder::Take>();
    // 44.1 kHz against the engine's 48 kHz makes the player convert the rate. The 10 s of material
    // outlast the run of about 1.4 s.
    take->rate = 44100.0;
    take->buffer.setSize (2, 441000);
    for (int i = 0; i < take->buffer.getNumSamples(); ++i)
        take->buffer.setSample (0, i, 0.1f * std::sin (0.01f * (float) i));
    take->buffer.copyFrom (1, 0, take->buffer, 0, 0, take->buffer.getNumSamples());
    rig.engine.takeHolder = take;
    rig.engine.takeSource.store (take.get());
    rig.engine.playerOutIds[0].store (RoutingIds::devicePairOneOutput + 1);
    rig.engine.mediaPlaying.store (true);

    // Recording taps on channels and a Sum bus.
    for (int t = 0; t < 4; ++t)
    {
        auto* ring = new TapRing();
        // Far smaller than the 66048 samples the run renders, so the ring wraps many times.
        // writeCount goes on counting past the ring's size, which the check for more than 60000
        // below relies on.
        ring->buffer.setSize (2, 3000);
        ring->buffer.clear();
        auto& tap = rig.engine.taps[(size_t) t];
        tap.source.store (t < 3 ? RecordSourceCodes::encodeChannel (RoutingIds::audioChannel, t + 1) : RecordSourceCodes::encodeSumBus (2));
        tap.ring.store (ring);
        rig.engine.tapCount.fetch_add (1);
    }

    // Ring-outs: two that last the whole run and four that end during it.
    for (int k = 0; k < 6; ++k)
        rig.engine.deferDeleteAfterFade (std::make_unique<RingingEffect> (k < 2 ? 0.001f : 0.0f), 1.0f);
    // Tails of removed channels, a Master's among them: two that last the whole run and one
    // that ends during it.
    for (int k = 0; k < 3; ++k)
    {
        auto& c = k == 1 ? rig.add (RoutingIds::masterChannel, 2, 17, 11) : rig.add (RoutingIds::audioChannel, 40 + k, 1, 1);
        std::vector<std::unique_ptr<InsertEffect>> ringing;
        ringing.push_back (std::make_unique<RingingEffect> (k < 2 ? 0.001f : 0.0f));
        rig.engine.removeChannelWithTail (&c, std::move (ringing));
    }

    for (size_t ch = 0; ch < rig.inputs.size(); ++ch)
        for (int i = 0; i < 512; ++i)
            rig.inputs[ch][(size_t) i] = 0.1f * std::sin (0.02f * (float) (i * (int) (ch + 1)));

    // Gives every channel a high stored cost. It is written again before each block, so the wave
    // goes to the pool however fast the machine is.
    auto costlyWave = [&]
    {
        for (auto& c : rig.channels)
            c->stageAMicrosAvg.store (500.0f);
    };
    // 2048 samples, about 43 ms: enough for the workers' first probe calls, and too short for the
    // silent tails, which need 0.5 s, to end.
    for (int b = 0; b < 8; ++b)
    {
        costlyWave();
        rig.render (256);
    }
    ASSERT_EQ (rig.engine.deletion.ringOutCount(), 6u);
    ASSERT_EQ (rig.engine.deletion.channelTailCount(), 3u);

    WorkerAllocationProbe::windowOpen.store (true);
    // Taken after the warm-up, so that the difference below covers just the 300 counted blocks.
    const uint64_t pooledBefore = rig.engine.pooledWaveCount.load();
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         {
        for (int b = 0; b < 300; ++b)
        {
            if (b % 50 == 0)
                for (int p = 0; p < 4; ++p)
                    pads.pads[(size_t) p].trigger.store (0.8f);
            // The counted run is 100 blocks of 128 and 200 of 256, 64000 samples or 1.33 s. Silent
            // tails end inside it, so their removal is counted too, while the 20 s ones last.
            costlyWave();
            rig.render (b % 3 == 0 ? 128 : 256);
        } });
    WorkerAllocationProbe::windowOpen.store (false);

    EXPECT_EQ (allocations, 0);
    // Exactly one wave per block went to the pool; a block handled on the test thread alone would
    // lower the number.
    EXPECT_EQ (rig.engine.pooledWaveCount.load() - pooledBefore, 300u);
    // Zero worker allocations mean something only if probes did run on worker threads.
    EXPECT_GT (WorkerAllocationProbe::workerCalls.load(), 0);
    EXPECT_EQ (WorkerAllocationProbe::workerAllocations.load(), 0);
    // Every source was really running.
    EXPECT_EQ (rig.engine.deletion.ringOutCount(), 2u);
    EXPECT_EQ (rig.engine.deletion.channelTailCount(), 2u);
    EXPECT_GT (rig.engine.mediaPosition.load(), 20000);
    EXPECT_GT (pads.recWritten.load(), 0);
    EXPECT_GT (rig.engine.taps[0].ring.load()->writeCount.load(), 60000);
    EXPECT_TRUE (testkit::allFinite (rig.out (2, 256)));
    EXPECT_GT (testkit::peak (rig.out (2, 128)), 0.0); // the take on device pair 2

    // The workers are stopped before the inserts are detached. The last block then runs without
    // the take and the probes, which are destroyed before the rig.
    rig.engine.setMultiCore (0);
    rig.engine.takeSource.store (nullptr);
    for (auto& c : rig.channels)
        c->setInsert (0, nullptr);
    rig.render (256);
}
