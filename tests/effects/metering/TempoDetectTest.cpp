/*
 * Feeds synthetic click tracks to the tempo detector and checks both its readouts and what it
 * writes to the program tempo. The ProgramFlags atomics it writes are global and outlive a test,
 * so ProgramTempoScope sets them before the effect is made and puts them back afterwards. The rule
 * that decides whether a detected tempo is applied is also tested alone, through TempoApply and
 * without audio.
 */
#include "MeteringTestSupport.h"
#include "effects/metering/MeteringEffects.h"
#include "effects/metering/TempoApply.h"
#include "engine/core/ProgramFlags.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Signals.h"

#include <cmath>

namespace
{
using namespace metering_test;
using metering::TempoApply;

// Clicks lie a whole number of samples apart. 128 BPM at 48 kHz gives 48000 * 60 / 128 = 22500
// exactly, so rounding adds no tempo error.
std::vector<float> clickTrack (double bpm, double rate, double seconds)
{
    return testkit::clicks ((int) (seconds * rate), (int) std::lround (rate * 60.0 / bpm), 0.5f, 64);
}

// Declared first in a test so that it is destroyed last, after the effect. The destructor writes
// fixed values, 120 BPM with the user as source, not the ones it found.
struct ProgramTempoScope
{
    ProgramTempoScope()
    {
        // Far from the 128 BPM of the clicks, so an applied tempo cannot be mistaken for one left
        // alone.
        ProgramFlags::programTempo.store (100.0f);
        ProgramFlags::tempoSource.store (ProgramFlags::tempoFromUser);
    }
    ~ProgramTempoScope()
    {
        ProgramFlags::programTempo.store (120.0f);
        ProgramFlags::tempoSource.store (ProgramFlags::tempoFromUser);
    }
};

TEST (TempoDetect, ClickTrackAt128BpmLocksAndSetsTheProgramTempo)
{
    ProgramTempoScope scope;
    auto fx = make (createTempoDetect, 48000.0);
    const auto clicks = clickTrack (128.0, 48000.0, 10.0);
    auto l = clicks, r = clicks;
    run (*fx, l, r);

    EXPECT_EQ (l, clicks) << "audio passes unchanged";
    EXPECT_NEAR (fx->readouts[0].load(), 128.0f, 1.28f);
    EXPECT_EQ (fx->readouts[3].load(), 1.0f);
    EXPECT_GT (fx->readouts[2].load(), 10.0f);
    EXPECT_NEAR (ProgramFlags::programTempo.load(), 128.0f, 1.28f);
    EXPECT_EQ (ProgramFlags::tempoSource.load(), ProgramFlags::tempoFromDetector);
}

TEST (TempoDetect, ExternalClockKeepsTheProgramTempo)
{
    ProgramTempoScope scope;
    // Has to follow the scope, whose constructor sets the source to the user.
    ProgramFlags::tempoSource.store (ProgramFlags::tempoFromMidiClock);
    auto fx = make (createTempoDetect, 48000.0);
    runMono (*fx, clickTrack (128.0, 48000.0, 10.0));
    EXPECT_EQ (fx->readouts[3].load(), 1.0f) << "it still shows its tempo";
    EXPECT_EQ (ProgramFlags::programTempo.load(), 100.0f);
    EXPECT_EQ (ProgramFlags::tempoSource.load(), ProgramFlags::tempoFromMidiClock);
}

// decide() returns the tempo to set, rounded to 0.1 BPM, or a negative number for no change. It
// remembers the last tempo it applied: after 128.0, 128.3 is only 0.3 away and is refused, while
// 128.6 passes. The 140 BPM calls are far enough away, so only their flag can refuse them.
TEST (TempoDetect, ApplyRuleNeedsHalfABpmOfChange)
{
    TempoApply apply;
    EXPECT_FLOAT_EQ (apply.decide (128.04f, true, true, TempoApply::Mode::follow, false), 128.0f);
    EXPECT_LT (apply.decide (128.3f, true, true, TempoApply::Mode::follow, false), 0.0f);
    EXPECT_FLOAT_EQ (apply.decide (128.6f, true, true, TempoApply::Mode::follow, false), 128.6f);
    EXPECT_LT (apply.decide (140.0f, false, true, TempoApply::Mode::follow, false), 0.0f) << "not locked";
    EXPECT_LT (apply.decide (140.0f, true, false, TempoApply::Mode::follow, false), 0.0f) << "Apply off";
    EXPECT_LT (apply.decide (140.0f, true, true, TempoApply::Mode::follow, true), 0.0f) << "MIDI clock leads";

    TempoApply once;
    EXPECT_FLOAT_EQ (once.decide (120.0f, true, true, TempoApply::Mode::once, false), 120.0f);
    EXPECT_LT (once.decide (130.0f, true, true, TempoApply::Mode::once, false), 0.0f);
    // Once mode refused 130 although it is 10 BPM away; reset() lets one more tempo through.
    once.reset();
    EXPECT_FLOAT_EQ (once.decide (130.0f, true, true, TempoApply::Mode::once, false), 130.0f);
}

TEST (TempoDetect, ResetButtonClearsTheLockAndTurnsItselfOff)
{
    ProgramTempoScope scope;
    auto fx = make (createTempoDetect, 48000.0);
    runMono (*fx, clickTrack (128.0, 48000.0, 10.0));
    // Without a lock to begin with, the zeros below would prove nothing.
    ASSERT_EQ (fx->readouts[3].load(), 1.0f);

    fx->setParamClamped (6, 1.0f);
    // The button takes effect while audio is processed, so a block has to run. Silence brings no
    // clicks that could start a new lock.
    runMono (*fx, std::vector<float> (512, 0.0f));
    EXPECT_EQ (fx->getParam (6), 0.0f);
    EXPECT_EQ (fx->readouts[3].load(), 0.0f);
    EXPECT_EQ (fx->readouts[2].load(), 0.0f);
}

TEST (TempoDetect, ProcessAllocatesNothing)
{
    ProgramTempoScope scope;
    auto fx = make (createTempoDetect, 48000.0);
    auto l = clickTrack (128.0, 48000.0, 3.0), r = l;
    EXPECT_EQ (testkit::AllocationGuard::countAllocations ([&]
                                                           { run (*fx, l, r); }),
               0);
}
} // namespace
