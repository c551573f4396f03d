#include "EngineTestSupport.h"
#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "tests/support/Analysis.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

using namespace enginetest;

namespace
{
/** Advances the fake clock by a set time whenever it processes. */
class ClockBurner : public FakeEffect
{
public:
    void process (float*, float*, int) override { testkit::FakeClock::advanceMicros (burnMicros); }
    double burnMicros = 0.0;
};

bool allZero (std::span<const float> x)
{
    return std::all_of (x.begin(), x.end(), [] (float v)
                        { return v == 0.0f; });
}
} // namespace

TEST (EngineLock, heldLockGivesASilentBlockAndOneSkippedRecordNamingTheHolder)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 1);
    rig.fillInput (0, 0.5f, 256);
    rig.render (256);
    ASSERT_GT (testkit::peak (rig.out (0, 256)), 0.1);

    const auto callbacksBefore = rig.engine.callbackCount.load();
    rig.engine.lockEngine ("addChannel");
    std::fill_n (rig.outputs[0].data(), 256, 7.0f);
    rig.render (256);
    rig.engine.unlockEngine();

    for (size_t ch = 0; ch < rig.outputs.size(); ++ch)
        EXPECT_TRUE (allZero (rig.out (ch, 256))) << ch;
    EXPECT_EQ (rig.engine.callbackCount.load(), callbacksBefore + 1);
    EXPECT_EQ (rig.engine.skippedBlockCount.load(), 1);
    ASSERT_EQ (rig.engine.dropoutCount.load(), 1u);
    const auto& r = rig.engine.dropouts[0];
    EXPECT_EQ (r.kind, DropoutRecord::skipped);
    EXPECT_EQ (r.sequence, 1);
    EXPECT_STREQ (r.holder, "addChannel");
    EXPECT_EQ (r.callbackMicros, 0.0f);
    EXPECT_EQ (r.preMicros, 0.0f);
    EXPECT_EQ (r.slowestType, -1);
    EXPECT_NEAR (r.blockMicros, 256.0 * 1.0e6 / 48000.0, 0.01);
    EXPECT_GT (r.wallSeconds, 1.0e9);
    (void) c;
}

TEST (EngineLock, emptyAndOversizedBlocksAreSilentAndReleaseTheLock)
{
    EngineRig rig;
    rig.start();
    rig.add (0, 1, 1, 1);
    rig.fillInput (0, 0.5f, 2048);
    for (int n : { 0, rig.engine.blockMax + 1 })
    {
        std::fill_n (rig.outputs[0].data(), 2048, 3.0f);
        rig.render (n);
        EXPECT_TRUE (allZero (rig.out (0, n))) << n;
        EXPECT_FALSE (engineLockHeld (rig.engine)) << n;
    }
    EXPECT_EQ (rig.engine.skippedBlockCount.load(), 0);
    EXPECT_EQ (rig.engine.blockCounter, 0);
}

TEST (EngineLock, the129thRecordOverwritesSlotZeroAndReadersSeeTheLast128)
{
    EngineRig rig;
    rig.start();
    // A clock that stands still: a slow run (a sanitizer, a loaded machine)
    // adds no OVERRUN or LATE record to the SKIPPED ones counted here.
    testkit::FakeClock::reset();
    rig.engine.setTickSource (&testkit::FakeClock::nowTicks);
    rig.engine.lockEngine ("updateOrder");
    for (int i = 0; i < 129; ++i)
        rig.render (64);
    rig.engine.unlockEngine();

    EXPECT_EQ (rig.engine.dropoutCount.load(), 129u);
    EXPECT_EQ (rig.engine.dropouts[0].sequence, 129);
    EXPECT_EQ (rig.engine.dropouts[1].sequence, 2);

    std::vector<DropoutRecord> copy (128);
    const int m = rig.engine.copyDropoutRecords (copy.data(), 128);
    ASSERT_EQ (m, 128);
    for (int i = 0; i < m; ++i)
        EXPECT_EQ (copy[(size_t) i].sequence, i + 2);
}

// Regression: the record counters must not wrap or go negative. A signed 32-bit
// count with "% 128" went negative past 2^31 (a negative slot, negative sequence
// numbers) and could not hold 2^32 at all.
TEST (EngineLock, recordCountsAcross2To31And2To32KeepTheirSlotsAndSequences)
{
    for (const uint64_t start : { (uint64_t { 1 } << 31) - 3, (uint64_t { 1 } << 32) - 3 })
    {
        SCOPED_TRACE ("first record number " + std::to_string (start));
        EngineRig rig;
        rig.start();
        testkit::FakeClock::reset();
        rig.engine.setTickSource (&testkit::FakeClock::nowTicks);
        rig.engine.dropoutCount.store (start);
        rig.engine.dropoutWriteStart.store (start);

        constexpr int written = 6;
        rig.engine.lockEngine ("updateOrder");
        for (int i = 0; i < written; ++i)
            rig.render (64);
        rig.engine.unlockEngine();

        EXPECT_EQ ((uint64_t) rig.engine.dropoutCount.load(), start + written);
        EXPECT_EQ ((uint64_t) rig.engine.dropoutWriteStart.load(), start + written);
        for (uint64_t k = start; k < start + written; ++k)
        {
            const auto& r = rig.engine.dropouts[(size_t) (k % 128)];
            EXPECT_EQ (r.sequence, (int64_t) (k + 1)) << "slot " << k % 128;
            EXPECT_EQ (r.kind, DropoutRecord::skipped) << "slot " << k % 128;
        }

        // The slots not written since the start hold no record of the last 128, so the
        // reader copies exactly the six, oldest first.
        std::vector<DropoutRecord> copy (128);
        const int m = rig.engine.copyDropoutRecords (copy.data(), 128);
        ASSERT_EQ (m, written);
        for (int i = 0; i < m; ++i)
        {
            EXPECT_EQ (copy[(size_t) i].sequence, (int64_t) (start + (uint64_t) i + 1));
            EXPECT_STREQ (copy[(size_t) i].holder, "updateOrder");
        }
    }
}

// Regression: a reader accepted the oldest record while the audio thread had
// begun to overwrite its slot (the count moves only after a write ends), so a
// half-written record could reach the diagnostics.
TEST (EngineLock, aRecordWhoseSlotIsBeingRewrittenIsDroppedFromACopy)
{
    EngineRig rig;
    rig.start();
    // A clock that stands still: a slow run (a sanitizer, a loaded machine)
    // adds no OVERRUN or LATE record to the SKIPPED ones counted here.
    testkit::FakeClock::reset();
    rig.engine.setTickSource (&testkit::FakeClock::nowTicks);
    rig.engine.lockEngine ("updateOrder");
    for (int i = 0; i < 130; ++i)
        rig.render (64);
    rig.engine.unlockEngine();
    std::vector<DropoutRecord> copy (128);

    // As if the audio thread were in the middle of writing record 131 into the
    // slot of record 3: the 127 records after it stay, record 3 is dropped.
    rig.engine.dropoutWriteStart.store (131);
    rig.engine.dropouts[2].kind = DropoutRecord::overrun; // the part already rewritten
    int m = rig.engine.copyDropoutRecords (copy.data(), 128);
    ASSERT_EQ (m, 127);
    EXPECT_EQ (copy[0].sequence, 4);
    EXPECT_EQ (copy[126].sequence, 130);

    // With no write in progress the newest 128 are all there.
    rig.engine.dropoutWriteStart.store (130);
    rig.engine.dropouts[2].kind = DropoutRecord::skipped;
    m = rig.engine.copyDropoutRecords (copy.data(), 128);
    ASSERT_EQ (m, 128);
    EXPECT_EQ (copy[0].sequence, 3);
}

TEST (EngineLock, overrunAndLateRecordsFromTheMeasuredTimes)
{
    testkit::FakeClock::reset();
    EngineRig rig (48000.0, 256);
    rig.engine.setTickSource (&testkit::FakeClock::nowTicks);
    rig.start();
    auto& c = rig.add (0, 1, 1, 1);
    ClockBurner burner;
    burner.prepare (48000.0, 512);
    c.setInsert (0, &burner);
    rig.fillInput (0, 0.25f, 256);

    // A 10 ms callback for a 5333.3 us block: OVERRUN with load 1.875.
    burner.burnMicros = 10000.0;
    rig.render (256);
    ASSERT_EQ (rig.engine.dropoutCount.load(), 1u);
    EXPECT_EQ (rig.engine.dropouts[0].kind, DropoutRecord::overrun);
    EXPECT_NEAR (rig.engine.dropouts[0].callbackMicros, 10000.0f, 1.0f);
    EXPECT_NEAR (rig.engine.peakLoad.load(), 1.875f, 0.001f);
    EXPECT_EQ (rig.engine.overrunCount.load(), 1);
    EXPECT_EQ (rig.engine.dropouts[0].slowestType, 0);
    EXPECT_EQ (rig.engine.dropouts[0].slowestIndex, 1);
    EXPECT_EQ (rig.engine.dropouts[0].slowestEffectType, burner.typeCode());
    EXPECT_STREQ (rig.engine.dropouts[0].holder, "");

    // Callbacks in time: 9 ms after the previous start is LATE (> 1.6 x 5333.3 us), 8 ms is not.
    burner.burnMicros = 0.0;
    rig.render (256); // interval 10 ms (the burned time): LATE
    EXPECT_EQ (rig.engine.dropoutCount.load(), 2u);
    EXPECT_EQ (rig.engine.dropouts[1].kind, DropoutRecord::late);
    EXPECT_NEAR (rig.engine.dropouts[1].intervalMicros, 10000.0f, 1.0f);

    testkit::FakeClock::advanceMicros (8000.0);
    rig.render (256);
    EXPECT_EQ (rig.engine.dropoutCount.load(), 2u);
    testkit::FakeClock::advanceMicros (9000.0);
    rig.render (256);
    EXPECT_EQ (rig.engine.dropoutCount.load(), 3u);
    EXPECT_EQ (rig.engine.dropouts[2].kind, DropoutRecord::late);

    c.setInsert (0, nullptr);
    rig.render (256);
}

namespace
{
/** Tick source that moves the fake clock on by 10 ms at every read (so even a
    skipped callback measures as an overrun) and notes whether the engine lock
    was held at the latest read. */
AudioEngine* probedEngine = nullptr;
bool lockHeldAtLastRead = false;

uint64_t slowTicksProbingTheLock() noexcept
{
    testkit::FakeClock::advanceMicros (10000.0);
    if (probedEngine != nullptr)
    {
        lockHeldAtLastRead = ! probedEngine->engineLock.tryEnter();
        if (! lockHeldAtLastRead)
            probedEngine->engineLock.exit();
    }
    return testkit::FakeClock::nowTicks();
}
} // namespace

// Regression: the OVERRUN record walked the channel list after the callback had
// released the engine lock, racing with channels being added, removed and freed.
TEST (EngineLock, overrunRecordNamesAChannelOnlyWhileTheCallbackHoldsTheLock)
{
    testkit::FakeClock::reset();
    EngineRig rig (48000.0, 256);
    rig.start();
    rig.add (0, 1, 1, 1);
    rig.fillInput (0, 0.25f, 256);
    probedEngine = &rig.engine;
    rig.engine.setTickSource (&slowTicksProbingTheLock);

    rig.render (256);
    probedEngine = nullptr;
    EXPECT_TRUE (lockHeldAtLastRead) << "the block's statistics were taken after the lock was released";
    ASSERT_GE (rig.engine.dropoutCount.load(), 1u);
    const auto& rendered = rig.engine.dropouts[(size_t) ((rig.engine.dropoutCount.load() - 1) & 127)];
    EXPECT_EQ (rendered.kind, DropoutRecord::overrun);
    EXPECT_EQ (rendered.slowestType, 0);

    rig.engine.lockEngine ("removeChannel");
    const auto before = rig.engine.dropoutCount.load();
    rig.render (256);
    rig.engine.unlockEngine();
    ASSERT_EQ (rig.engine.dropoutCount.load(), before + 2);
    EXPECT_EQ (rig.engine.dropouts[(size_t) (before & 127)].kind, DropoutRecord::skipped);
    const auto& skippedOverrun = rig.engine.dropouts[(size_t) ((before + 1) & 127)];
    EXPECT_EQ (skippedOverrun.kind, DropoutRecord::overrun);
    EXPECT_EQ (skippedOverrun.slowestType, -1);
    rig.engine.setTickSource (&testkit::FakeClock::nowTicks);
}

TEST (EngineLock, firstCallbackAfterDeviceStartIsNeverLate)
{
    testkit::FakeClock::reset();
    EngineRig rig;
    rig.engine.setTickSource (&testkit::FakeClock::nowTicks);
    rig.start();
    rig.render (256);
    testkit::FakeClock::advanceMillis (100.0);
    rig.start(); // zeroes the interval stamp
    rig.render (256);
    EXPECT_EQ (rig.engine.dropoutCount.load(), 0u);
}

namespace
{
class ThrowingEffect : public FakeEffect
{
public:
    void process (float*, float*, int) override
    {
        if (armed)
            throw std::runtime_error ("effect failed");
    }
    bool armed = true;
};

#if defined(__SSE__) || defined(__x86_64__)
uint32_t floatingPointMode()
{
    return _mm_getcsr();
}
#else
uint32_t floatingPointMode()
{
    return 0;
}
#endif
} // namespace

TEST (EngineLock, anExceptionFromAnEffectStillReleasesTheLockAndRestoresTheFpuMode)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 10);
    ThrowingEffect fx;
    fx.prepare (48000.0, 512);
    c.setInsert (0, &fx);
    rig.fillInput (0, 0.5f, 256);

    const auto modeBefore = floatingPointMode();
    const auto callbacks = rig.engine.callbackCount.load();
    EXPECT_THROW (rig.render (256), std::runtime_error);
    EXPECT_EQ (floatingPointMode(), modeBefore);
    EXPECT_FALSE (engineLockHeld (rig.engine));
    EXPECT_EQ (rig.engine.callbackCount.load(), callbacks + 1);
    EXPECT_EQ (rig.engine.skippedBlockCount.load(), 0);

    fx.armed = false;
    rig.render (256);
    rig.render (256);
    EXPECT_NEAR (rig.outputs[0][100], 0.5f, 1e-6); // the next blocks render normally
    c.setInsert (0, nullptr);
    rig.render (256);
}

TEST (EngineLock, channelsAddedAndRemovedWhileTheCallbackRunsAreNeverSeenHalfDone)
{
    EngineRig rig;
    rig.start();
    rig.add (0, 1, 1, 10);
    rig.fillInput (0, 0.5f, 256);

    std::atomic<bool> stop { false };
    std::atomic<bool> bad { false };
    std::atomic<int> rendered { 0 };
    std::thread audio ([&]
                       {
        std::vector<float> l (256), r (256);
        std::vector<float*> outs { l.data(), r.data() };
        while (! stop.load())
        {
            rig.engine.audioDeviceIOCallbackWithContext (rig.inPtrs.data(), (int) rig.inPtrs.size(), outs.data(), 2, 256, {});
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (l[(size_t) i]) || std::abs (l[(size_t) i]) > 0.5f * 40.0f)
                    bad.store (true);
            rendered.fetch_add (1);
        } });

    std::vector<std::unique_ptr<EngineChannel>> extra;
    for (int round = 0; round < 300; ++round)
    {
        auto c = std::make_unique<EngineChannel>();
        c->inputId.store (1);
        c->outputId.store (10);
        c->ready.store (true);
        rig.engine.addChannel (c.get());
        extra.push_back (std::move (c));
        if (extra.size() > 20)
        {
            rig.engine.removeChannel (extra.front().get());
            extra.erase (extra.begin()); // freed right after removal: the lock keeps the callback out
        }
    }
    while (rendered.load() < 50)
        std::this_thread::yield();
    stop.store (true);
    audio.join();

    EXPECT_FALSE (bad.load());
    EXPECT_FALSE (engineLockHeld (rig.engine));
    for (auto& c : extra)
        rig.engine.removeChannel (c.get());
    EXPECT_EQ (rig.engine.channels.size(), 1u);
}

//==============================================================================
TEST (EngineLock, aMonitorEffectInstalledWhileTheDeviceRunsHearsTheMonitoredChannel)
{
    // A -12 dBFS 1 kHz tone through a channel to outputs 1-2; a Meter Suite installed from this
    // thread while another thread renders must measure the same loudness as a reference suite fed
    // with what reached the outputs.
    EngineRig rig (48000.0, 256);
    rig.start();
    auto& channel = rig.add (0, 1, 1, 10);
    rig.engine.setMonitorChannel (&channel);
    const float amplitude = juce::Decibels::decibelsToGain (-12.0f);

    auto reference = createMeterSuite();
    reference->prepare (48000.0, 512);
    std::vector<float> refL (256), refR (256);

    std::atomic<bool> stop { false };
    std::atomic<int> rendered { 0 };
    std::thread audio ([&]
                       {
        int64_t pos = 0;
        while (! stop.load())
        {
            for (int i = 0; i < 256; ++i)
                rig.inputs[0][(size_t) i] = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) (pos + i) / 48000.0);
            pos += 256;
            rig.render (256);
            std::copy_n (rig.outputs[0].data(), 256, refL.data());
            std::copy_n (rig.outputs[1].data(), 256, refR.data());
            reference->process (refL.data(), refR.data(), 256);
            rendered.fetch_add (1);
        } });

    while (rendered.load() < 20)
        std::this_thread::yield();
    auto suite = createMeterSuite();
    auto* installed = suite.get();
    suite->prepare (48000.0, 512);
    rig.engine.setMonitorEffect (std::move (suite), std::vector<float> (512, 0.0f), std::vector<float> (512, 0.0f));
    EXPECT_EQ (rig.engine.monitorEffectLive.load(), installed);
    EXPECT_GE (rig.engine.monitorL.size(), 512u);

    // Three seconds of audio after the install.
    const int start = rendered.load();
    while (rendered.load() < start + 3 * 48000 / 256 + 4)
        std::this_thread::yield();
    stop.store (true);
    audio.join();

    const float measured = installed->shortTermLufs.load();
    EXPECT_GT (measured, -30.0f) << "the tone reached the monitor";
    EXPECT_NEAR (measured, reference->shortTermLufs.load(), 0.5f);
    EXPECT_TRUE (rig.engine.monitorTempoTransform.isReadyFor (rig.engine.monitorTempo)) << "the tempo analysis was prepared";
    EXPECT_FALSE (engineLockHeld (rig.engine));

    // A second install replaces the first; shorter buffers never replace longer ones.
    auto second = createMeterSuite();
    second->prepare (48000.0, 512);
    rig.engine.setMonitorEffect (std::move (second), std::vector<float> (16, 0.0f), std::vector<float> (16, 0.0f));
    EXPECT_NE (rig.engine.monitorEffectLive.load(), installed);
    EXPECT_GE (rig.engine.monitorR.size(), 512u);
}
