/*
 * Follows a removed effect through DeferredDeletion: hand-over, queue, ring-out into the outputs,
 * pending removal, graveyard, destruction. RingOutRig plays the audio side and passes
 * processRingOuts a callback count one higher per block, while tests call maintain with made-up
 * milliseconds and counts, so nothing waits for real time. TailEffect gives a known level for a
 * known number of blocks and reports its destructor through a flag. A ring-out begins in the third
 * block after the hand-over, so tests run three blocks before they look at a tail.
 */
#include "engine/order/DeferredDeletion.h"
#include "../core/EngineTestSupport.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"

#include <array>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace enginetest;

namespace
{
/** Outputs a constant for a number of blocks (forever when -1), then silence;
    reports its destruction. */
class TailEffect : public FakeEffect
{
public:
    // The flag is not owned and is written from the destructor, so it has to outlive the effect.
    explicit TailEffect (bool* destroyedFlag = nullptr, int tail = -1, float level = 0.25f)
        : destroyed (destroyedFlag), tailBlocks (tail), value (level)
    {
    }
    ~TailEffect() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }
    void process (float* left, float* right, int n) override
    {
        // Read before the count goes up: with a tail of 10, the calls that find blocks at 0 to 9
        // sound and the eleventh call is the first silent one.
        const bool sounding = tailBlocks < 0 || blocks < tailBlocks;
        ++blocks;
        for (int i = 0; i < n; ++i)
        {
            left[i] = sounding ? value : 0.0f;
            // The opposite sign tells the sides apart, so a swapped pair would show.
            right[i] = sounding ? -value : 0.0f;
        }
    }
    bool* destroyed;
    int tailBlocks;
    float value;
    int blocks = 0;
};

// Output pointers are taken once in the constructor, so the buffers must keep their 512 frames
// afterwards and n must not exceed them.
struct RingOutRig
{
    explicit RingOutRig (int channels = 2) : buffers ((size_t) channels, std::vector<float> (512, 0.0f))
    {
        for (auto& b : buffers)
            ptrs.push_back (b.data());
        deletion.prepare (512);
    }

    void block (int n = 512)
    {
        // Counted before the call: an effect stamped with the present count is one callback old in
        // the next block and starts to ring at an age of three.
        ++callbacks;
        for (auto& b : buffers)
            std::fill (b.begin(), b.end(), 0.0f);
        deletion.processRingOuts (ptrs.data(), (int) ptrs.size(), n, 48000.0, callbacks);
    }

    DeferredDeletion deletion;
    std::vector<std::vector<float>> buffers;
    std::vector<float*> ptrs;
    uint64_t callbacks = 100;
};
} // namespace

TEST (DeferredDeletion, ringOutStartsThreeCallbacksAfterHandOver)
{
    RingOutRig rig;
    rig.deletion.deferDeleteAfterFade (std::make_unique<TailEffect>(), 1.0f, 0, rig.callbacks); // during callback 100
    for (int k = 0; k < 2; ++k)
    {
        rig.block(); // 101, 102
        EXPECT_EQ (rig.deletion.ringOutCount(), 0u);
        EXPECT_EQ (rig.buffers[0][0], 0.0f);
    }
    rig.block(); // 103
    EXPECT_EQ (rig.deletion.ringOutCount(), 1u);
    EXPECT_FLOAT_EQ (rig.buffers[0][0], 0.25f);
    EXPECT_EQ (rig.deletion.fadeQueueSize(), 0u);
}

TEST (DeferredDeletion, tailGoesToEveryOutputPairAtItsGain)
{
    RingOutRig rig (6);
    rig.deletion.deferDeleteAfterFade (std::make_unique<TailEffect>(), 0.5f, 0, rig.callbacks);
    for (int k = 0; k < 3; ++k)
        rig.block();
    // Even channels take the left side and odd ones the right: 0.25 * 0.5 = 0.125 and its
    // negative.
    for (size_t d = 0; d < 6; ++d)
        EXPECT_FLOAT_EQ (rig.buffers[d][10], (d % 2 == 0) ? 0.125f : -0.125f) << d;
}

TEST (DeferredDeletion, ringOutEndsAfterTheQuietPeriodAndAtGainZeroAddsNothing)
{
    // quietLimit at 48 kHz and 512 samples is 46: retired after 47 quiet blocks.
    RingOutRig rig;
    rig.deletion.deferDeleteAfterFade (std::make_unique<TailEffect> (nullptr, 10), 0.0f, 0, rig.callbacks);
    for (int k = 0; k < 3; ++k)
        rig.block();
    ASSERT_EQ (rig.deletion.ringOutCount(), 1u);
    int blocks = 1;
    // The limit of 500 makes a ring-out that does not retire fail at the count below instead of
    // hanging the test.
    while (rig.deletion.ringOutCount() == 1 && blocks < 500)
    {
        for (const auto& b : rig.buffers)
            ASSERT_EQ (testkit::peak (b), 0.0);
        rig.block();
        ++blocks;
    }
    // The ten sounding blocks delay the end although gain 0 makes them inaudible, so quiet is
    // judged on the effect's own output, before the gain.
    EXPECT_EQ (blocks, 10 + 47);
    EXPECT_EQ (rig.deletion.pendingRemovalCount(), 1u);
}

TEST (DeferredDeletion, aTailThatNeverDiesIsCutAfterTwentySeconds)
{
    RingOutRig rig;
    // This tail keeps its level, so the quiet period cannot end it and only the time limit can.
    rig.deletion.deferDeleteAfterFade (std::make_unique<TailEffect>(), 1.0f, 0, rig.callbacks);
    int blocks = 0;
    for (int k = 0; k < 3; ++k)
        rig.block();
    blocks = 1;
    while (rig.deletion.ringOutCount() == 1 && blocks < 5000)
    {
        rig.block();
        ++blocks;
    }
    EXPECT_EQ (blocks, 1876); // trunc (48000 * 20 / 512) = 1875 blocks, retired in the next
}

TEST (DeferredDeletion, aNonFiniteTailIsNeverHeardAndEndsAtOnce)
{
    RingOutRig rig;
    rig.deletion.deferDeleteAfterFade (std::make_unique<TailEffect> (nullptr, -1, std::numeric_limits<float>::quiet_NaN()), 1.0f, 0,
                                       rig.callbacks);
    // The third block renders the NaN. Its output is dropped and the effect retired within that
    // call, without waiting for 47 quiet blocks.
    for (int k = 0; k < 3; ++k)
        rig.block();
    EXPECT_TRUE (testkit::allFinite (rig.buffers[0]));
    EXPECT_EQ (testkit::peak (rig.buffers[0]), 0.0);
    EXPECT_EQ (rig.deletion.ringOutCount(), 0u);
    EXPECT_EQ (rig.deletion.pendingRemovalCount(), 1u);
}

TEST (DeferredDeletion, atMostSixteenRingOutsTheRestWaitInOrder)
{
    RingOutRig rig;
    for (int k = 0; k < 20; ++k)
        rig.deletion.deferDeleteAfterFade (std::make_unique<TailEffect>(), 1.0f, 0, rig.callbacks);
    for (int k = 0; k < 3; ++k)
        rig.block();
    // All 20 come of age in the same block, so the split into 16 and 4 comes from the limit on
    // simultaneous ring-outs, not from their ages.
    EXPECT_EQ (rig.deletion.ringOutCount(), 16u);
    EXPECT_EQ (rig.deletion.fadeQueueSize(), 4u);
}

TEST (DeferredDeletion, the257thQueuedEffectGoesStraightToTheGraveyard)
{
    DeferredDeletion deletion;
    for (int k = 0; k < 257; ++k)
        deletion.deferDeleteAfterFade (std::make_unique<TailEffect>(), 1.0f, 0, 5);
    EXPECT_EQ (deletion.fadeQueueSize(), 256u);
    EXPECT_EQ (deletion.graveyardSize(), 1u);

    // Maintenance keeps 16 queued and buries the rest.
    deletion.maintain (0, 5);
    EXPECT_EQ (deletion.fadeQueueSize(), 16u);
    // 240 leave the queue and join the one already there. The callback count is still 5, so none
    // is old enough to be destroyed.
    EXPECT_EQ (deletion.graveyardSize(), 241u);
}

TEST (DeferredDeletion, destructionNeedsBoth501MillisecondsAnd8Callbacks)
{
    struct Step
    {
        uint32_t ms;
        uint64_t callbacks;
        bool destroyed;
    };
    // Ages since the hand-over at 1000 ms and callback 10: 500 ms with 20 callbacks, 501 ms with
    // 7, 501 ms with 8. The first two each miss one condition by one.
    const Step steps[] = { { 1500, 30, false }, { 1501, 17, false }, { 1501, 18, true } };
    // Declared before the deletion, so it still exists if the effect is destroyed only at the end
    // of the scope.
    bool destroyed = false;
    DeferredDeletion deletion;
    deletion.deferDelete (std::make_unique<TailEffect> (&destroyed), 1000, 10);
    for (const auto& s : steps)
    {
        deletion.maintain (s.ms, s.callbacks);
        EXPECT_EQ (destroyed, s.destroyed) << s.ms << " ms, " << s.callbacks << " callbacks";
    }
    EXPECT_EQ (deletion.graveyardSize(), 0u);
}

TEST (DeferredDeletion, millisecondCounterWrapStillCountsForward)
{
    bool destroyed = false;
    DeferredDeletion deletion;
    // Unsigned 32-bit subtraction carries the age across the wrap: 0xF0 - 0xFFFFFF00 = 0x1F0 =
    // 496. The 100 callbacks already meet the other condition, so only the time decides.
    deletion.deferDelete (std::make_unique<TailEffect> (&destroyed), 0xFFFFFF00u, 0);
    deletion.maintain (0x000000F0u, 100); // 496 ms later, across the wrap
    EXPECT_FALSE (destroyed);
    deletion.maintain (0x00000100u, 100); // 512 ms later
    EXPECT_TRUE (destroyed);
}

TEST (DeferredDeletion, finishedRingOutsReachTheGraveyardAtTheNextMaintenance)
{
    bool destroyed = false;
    RingOutRig rig;
    rig.deletion.deferDeleteAfterFade (std::make_unique<TailEffect> (&destroyed, 0), 1.0f, 0, rig.callbacks);
    // The first render falls in the third block, so the 47th quiet one is block 49 and the 50th is
    // to spare.
    for (int k = 0; k < 3 + 47; ++k)
        rig.block();
    ASSERT_EQ (rig.deletion.pendingRemovalCount(), 1u);
    rig.deletion.maintain (1000, rig.callbacks);
    EXPECT_EQ (rig.deletion.pendingRemovalCount(), 0u);
    EXPECT_EQ (rig.deletion.graveyardSize(), 1u);
    // The wait runs from the burial at 1000 ms, not from the hand-over: 501 ms and 8 callbacks
    // later both conditions are just met.
    rig.deletion.maintain (1501, rig.callbacks + 8);
    EXPECT_TRUE (destroyed);
}

TEST (DeferredDeletion, steadyRingOutAllocatesNothing)
{
    RingOutRig rig;
    for (int k = 0; k < 4; ++k)
        rig.deletion.deferDeleteAfterFade (std::make_unique<TailEffect>(), 1.0f, 0, rig.callbacks);
    // The start of the ring-outs stays outside the guard, which counts only blocks with four tails
    // already running.
    for (int k = 0; k < 3; ++k)
        rig.block();
    ASSERT_EQ (rig.deletion.ringOutCount(), 4u);
    EXPECT_EQ (testkit::AllocationGuard::countAllocations ([&]
                                                           {
                                                               for (int k = 0; k < 20; ++k)
                                                                   rig.block(); }),
               0);
}

TEST (DeferredDeletion, aRingOutThatThrowsEndsWithoutLeavingTheBlock)
{
    struct Throwing : FakeEffect
    {
        void process (float*, float*, int) override { throw std::runtime_error ("tail failed"); }
    };
    RingOutRig rig;
    rig.deletion.deferDeleteAfterFade (std::make_unique<Throwing>(), 1.0f, 0, rig.callbacks);
    rig.deletion.deferDeleteAfterFade (std::make_unique<TailEffect>(), 1.0f, 0, rig.callbacks);
    for (int k = 0; k < 2; ++k)
        rig.block();
    EXPECT_NO_THROW (rig.block());
    EXPECT_FLOAT_EQ (rig.buffers[0][0], 0.25f); // the other tail is still heard
    EXPECT_EQ (rig.deletion.ringOutCount(), 1u);
    // The thrower leaves the running set in the block it throws in and then waits for maintenance
    // like a finished tail.
    EXPECT_EQ (rig.deletion.pendingRemovalCount(), 1u);
}

// Regression: finished ring-outs were appended to pendingRemovals on the audio
// thread, which reallocated once more than its reserved 32 had finished
// between two maintenance passes.
TEST (DeferredDeletion, manyFinishedRingOutsBetweenMaintenancesAllocateNothing)
{
    RingOutRig rig;
    constexpr int count = 48;
    int destroyedCount = 0;
    std::array<bool, count> destroyed {};
    for (int k = 0; k < count; ++k)
        rig.deletion.deferDeleteAfterFade (std::make_unique<TailEffect> (&destroyed[(size_t) k], 0), 1.0f, 0, rig.callbacks);

    // Silent tails finish after 0.5 s (47 blocks of 512 at 48 kHz), 16 at a time.
    EXPECT_EQ (testkit::AllocationGuard::countAllocations ([&]
                                                           {
                                                               // Two batches of 16 finish within the first hundred
                                                               // blocks and bring the pending list to 32. The last
                                                               // 16 cannot retire until maintain empties it,
                                                               // however many blocks follow.
                                                               for (int k = 0; k < 400; ++k)
                                                                   rig.block(); }),
               0);
    EXPECT_LE (rig.deletion.pendingRemovalCount(), 32u);
    EXPECT_GT (rig.deletion.ringOutCount() + rig.deletion.fadeQueueSize(), 0u); // the rest wait for maintenance

    // Maintenance empties the list and the remaining ring-outs finish after it.
    for (int round = 0; round < 4; ++round)
    {
        // Each pass buries what is pending and, coming 1000 ms and 200 blocks after the one
        // before, destroys what that one buried.
        rig.deletion.maintain (1000 + 1000 * (uint32_t) round, rig.callbacks);
        for (int k = 0; k < 200; ++k)
            rig.block();
    }
    rig.deletion.maintain (10000, rig.callbacks + 8);
    for (bool d : destroyed)
        destroyedCount += d ? 1 : 0;
    EXPECT_EQ (destroyedCount, count);
    EXPECT_EQ (rig.deletion.ringOutCount(), 0u);
    EXPECT_EQ (rig.deletion.pendingRemovalCount(), 0u);
}

// Regression: a block longer than the prepared size resized the silence
// buffer on the audio thread; such a block now renders no ring-out.
TEST (DeferredDeletion, aBlockLongerThanPreparedSkipsTheRingOuts)
{
    RingOutRig rig; // its 512-frame buffers serve as the outputs
    DeferredDeletion small;
    small.prepare (128);
    small.deferDeleteAfterFade (std::make_unique<TailEffect>(), 1.0f, 0, 0);
    std::fill (rig.buffers[0].begin(), rig.buffers[0].end(), 0.0f);
    for (uint64_t c = 1; c <= 3; ++c)
        small.processRingOuts (rig.ptrs.data(), 2, 128, 48000.0, c);
    EXPECT_FLOAT_EQ (rig.buffers[0][0], 0.25f);

    // (The silence buffer's storage comes from malloc, which the allocation
    // guard does not see: the skipped render is what shows it was not resized.)
    std::fill (rig.buffers[0].begin(), rig.buffers[0].end(), 0.0f);
    // The ring-out is left out as a whole, not rendered for its first 128 frames: the peak over
    // all 512 must be 0.
    small.processRingOuts (rig.ptrs.data(), 2, 512, 48000.0, 4);
    EXPECT_EQ (testkit::peak ({ rig.buffers[0].data(), 512 }), 0.0);
    small.processRingOuts (rig.ptrs.data(), 2, 128, 48000.0, 5);
    EXPECT_FLOAT_EQ (rig.buffers[0][0], 0.25f); // heard again at the prepared size
}
