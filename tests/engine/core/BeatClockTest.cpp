/*
 * Checks how the engine moves the program-wide beat position at the end of a block, from its own
 * tempo, MIDI clock or MIDI time code. The rig calls finishBlock directly and renders no audio;
 * the tests write the engine's sync atomics and read the result from ProgramFlags. Time comes from
 * a fake clock that stands still here, so the age of a tick is set by the time stamp stored for
 * it. A block of 480 samples is 10 ms, or 0.02 beats at 120 BPM.
 */
#include "EngineTestSupport.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
// ProgramFlags is shared by the whole test program, so the constructor puts the clock's flags into
// a known state and the destructor restores the tempo, which some tests change.
struct BeatClockRig
{
    BeatClockRig()
    {
        testkit::FakeClock::reset (10'000'000'000ull); // 10 s
        // Set before the device starts, so the engine reads fake time from its first use on.
        engine.setTickSource (&testkit::FakeClock::nowTicks);
        engine.audioDeviceAboutToStart (&device);
        ProgramFlags::programTempo.store (120.0f);
        ProgramFlags::tempoSource.store (0);
        ProgramFlags::beatPosition.store (0.0);
        ProgramFlags::beatResetRequest.store (false);
        ProgramFlags::beatClockRunning.store (false);
    }
    ~BeatClockRig() { ProgramFlags::programTempo.store (120.0f); }

    // Ticks are nanoseconds: 10'000'000'000 gives 10000 ms.
    double nowMs() const { return (double) testkit::FakeClock::nowTicks() * 1.0e-6; }
    void block (int n) { engine.finishBlock (n, testkit::FakeClock::nowTicks(), 0.0f); }

    AudioEngine engine;
    OfflineAudioDevice device { 2, 2, 48000.0, 480 };
};
} // namespace

TEST (BeatClock, internalClockAdvancesWithTheTempoAndRestartsOnTap)
{
    BeatClockRig r;
    r.block (480);
    EXPECT_NEAR (ProgramFlags::beatPosition.load(), 0.02, 1e-12);
    r.block (480);
    EXPECT_NEAR (ProgramFlags::beatPosition.load(), 0.04, 1e-12);
    EXPECT_TRUE (ProgramFlags::beatClockRunning.load());

    // The restart takes place before the block is added, so the position ends at 0.02 and not at
    // 0. The request is cleared once served.
    ProgramFlags::beatResetRequest.store (true);
    r.block (480);
    EXPECT_NEAR (ProgramFlags::beatPosition.load(), 0.02, 1e-12);
    EXPECT_FALSE (ProgramFlags::beatResetRequest.load());

    r.engine.beatLocateRequest.store (8.0);
    r.block (480);
    EXPECT_NEAR (ProgramFlags::beatPosition.load(), 8.02, 1e-12);

    // Positions wrap at 1024 beats: 1000000.52 becomes 576.52.
    ProgramFlags::beatPosition.store (1.0e6 + 0.5);
    r.block (480);
    EXPECT_NEAR (ProgramFlags::beatPosition.load(), std::fmod (1.0e6 + 0.52, 1024.0), 1e-6);
}

TEST (BeatClock, midiClockPositionPullAndJump)
{
    BeatClockRig r;
    auto& e = r.engine;
    e.externalSync.store (true);
    e.clockRunning.store (true);
    e.clockBpm.store (120.0f);
    // 24 ticks make a beat, so 96 ticks are beat 4.
    e.clockTicks.store (96);
    e.lastClockMs.store (r.nowMs() - 10.0); // the last tick 10 ms ago

    // Far from the predicted position (0.02): taken at once. 4 + (10 / 20.833) / 24 = 4.02.
    r.block (480);
    EXPECT_NEAR (ProgramFlags::beatPosition.load(), 4.02, 1e-9);
    EXPECT_EQ (ProgramFlags::tempoSource.load(), (int) ProgramFlags::tempoFromMidiClock);
    EXPECT_TRUE (ProgramFlags::beatClockRunning.load());

    // Within a quarter beat: approached by 15 %.
    ProgramFlags::beatPosition.store (3.9);
    r.block (480);
    const double predicted = 3.9 + 0.02;
    EXPECT_NEAR (ProgramFlags::beatPosition.load(), predicted + 0.15 * (4.02 - predicted), 1e-9);

    // The adopted tempo is the clock tempo rounded to 0.1 BPM.
    e.clockBpm.store (128.04f);
    r.block (480);
    EXPECT_NEAR (ProgramFlags::programTempo.load(), 128.0f, 1e-4);
}

TEST (BeatClock, staleMidiClockStopsTheClockAtTheNextTick)
{
    BeatClockRig r;
    auto& e = r.engine;
    e.externalSync.store (true);
    e.clockRunning.store (true);
    e.clockBpm.store (120.0f);
    e.clockTicks.store (96);
    // A last tick 600 ms old counts as a lost clock, even though clockRunning is still set.
    e.lastClockMs.store (r.nowMs() - 600.0);
    ProgramFlags::programTempo.store (100.0f);

    r.block (480);
    EXPECT_FALSE (ProgramFlags::beatClockRunning.load());
    // The position halts on the tick after the last one received, 97 / 24, instead of running on
    // for the 600 ms.
    EXPECT_NEAR (ProgramFlags::beatPosition.load(), 97.0 / 24.0, 1e-12);
    EXPECT_EQ (ProgramFlags::programTempo.load(), 100.0f); // a stale clock sets no tempo
}

TEST (BeatClock, midiTimeCodeFollowsSecondsAtTheProgramTempo)
{
    BeatClockRig r;
    auto& e = r.engine;
    e.externalSync.store (true);
    e.mtcMode.store (true);
    e.mtcSeconds.store (2.0);
    e.mtcStampMs.store (r.nowMs() - 100.0);
    e.lastClockMs.store (r.nowMs() - 100.0);
    r.block (480);
    // 2.1 s at 120 BPM = 4.2 beats, far from the predicted 0.02: taken at once.
    EXPECT_NEAR (ProgramFlags::beatPosition.load(), 4.2, 1e-9);
    EXPECT_TRUE (ProgramFlags::beatClockRunning.load());

    // Only the time of the last message ages here; mtcStampMs stays 100 ms old. The position still
    // drops that 100 ms and returns to the received 2.0 s, which is 4.0 beats.
    e.lastClockMs.store (r.nowMs() - 300.0);
    r.block (480);
    EXPECT_FALSE (ProgramFlags::beatClockRunning.load());
    EXPECT_NEAR (ProgramFlags::beatPosition.load(), 4.0, 1e-9);
}
