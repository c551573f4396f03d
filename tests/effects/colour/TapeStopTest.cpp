#include "ColourTestSupport.h"

#include "effects/colour/TapeStopEffect.h"

#include <cmath>

using namespace colourtest;

namespace
{
using State = TapeStopEffect::State;

TapeStopEffect& tapeStop (InsertEffect& fx)
{
    auto* t = dynamic_cast<TapeStopEffect*> (&fx);
    EXPECT_NE (t, nullptr);
    return *t;
}

struct Transition
{
    State state;
    double seconds;
};

/** Restores the engine's beat clock and tempo after a test that drives them. */
struct BeatClockScope
{
    double position = ProgramFlags::beatPosition.load();
    float tempo = ProgramFlags::programTempo.load();
    ~BeatClockScope()
    {
        ProgramFlags::beatPosition = position;
        ProgramFlags::programTempo = tempo;
    }
};
} // namespace

TEST (TapeStop, stopHeldTwoSecondsRunsTheWholeMotorCycle)
{
    auto fx = make (createTapeStop);
    auto& ts = tapeStop (*fx);
    set (*fx, "Stop", 1.0f);
    std::vector<Transition> transitions;
    State last = State::running;
    const int block = 48;
    auto signal = Stereo::mono (testkit::sine (440.0, 48000.0, block, 0.5f));
    for (int b = 0; b < 4 * 48000 / block; ++b)
    {
        if (b * block >= 2 * 48000)
            set (*fx, "Stop", 0.0f);
        auto s = signal;
        run (*fx, s, block);
        const auto state = (State) ts.currentState();
        if (state != last)
            transitions.push_back ({ state, (b + 1) * block / 48000.0 });
        last = state;
    }

    ASSERT_EQ (transitions.size(), 5u);
    const State expected[] = { State::stopping, State::stopped, State::starting, State::rejoining, State::running };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (transitions[i].state, expected[i]) << i;
    EXPECT_NEAR (transitions[1].seconds - transitions[0].seconds, 1.2, 0.002); // "Stop Time"
    EXPECT_NEAR (transitions[2].seconds, 2.0, 0.002); // the request ends
    EXPECT_NEAR (transitions[3].seconds - transitions[2].seconds, 0.4, 0.002); // "Start Time"
    EXPECT_NEAR (transitions[4].seconds - transitions[3].seconds, 0.03, 0.005); // the rejoin ramp
    EXPECT_FLOAT_EQ (ts.currentSpeed(), 1.0f);
}

TEST (TapeStop, publishesSpeedAndTimeAlongTheStop)
{
    auto fx = make (createTapeStop);
    auto& ts = tapeStop (*fx);
    set (*fx, "Stop", 1.0f);
    set (*fx, "Curve", 0.0f); // linear speed ramp
    run (*fx, *std::make_unique<Stereo> (Stereo::silence (24000)), 480);
    EXPECT_EQ (ts.currentState(), (int32_t) State::stopping);
    EXPECT_NEAR (ts.currentTime(), 0.5, 0.001);
    EXPECT_NEAR (ts.currentSpeed(), 1.0 - 0.5 / 1.2, 0.001);
}

TEST (TapeStop, tempoTriggerStopsOnlyOnBeatFourOfEachBar)
{
    BeatClockScope restore;
    ProgramFlags::programTempo = 120.0f;
    auto fx = make (createTapeStop);
    auto& ts = tapeStop (*fx);
    set (*fx, "Trigger", 2.0f);
    set (*fx, "Every", 0.0f); // 1 bar
    set (*fx, "At", 3.0f); // Beat 4
    set (*fx, "Length", 0.0f); // 1/8
    set (*fx, "Stop Time", 0.05f);
    set (*fx, "Hold", 0.0f);
    set (*fx, "Start Time", 0.05f);

    const int block = 48;
    const double beatsPerBlock = 120.0 / 60.0 * block / 48000.0;
    double beat = 0.25;
    std::vector<double> stopBeats;
    State last = State::running;
    for (int b = 0; b < 5 * 4 * 24000 / block; ++b)
    {
        ProgramFlags::beatPosition = beat;
        auto s = Stereo::silence (block);
        run (*fx, s, block);
        const auto state = (State) ts.currentState();
        if (last == State::running && state != State::running)
            stopBeats.push_back (beat);
        last = state;
        beat += beatsPerBlock;
    }
    ASSERT_EQ (stopBeats.size(), 5u);
    for (double at : stopBeats)
    {
        // The block in which the stop began contains beat 4 (3.0 within the bar).
        const double inBar = std::fmod (at, 4.0);
        EXPECT_GT (inBar, 3.0 - beatsPerBlock - 1.0e-9) << at;
        EXPECT_LE (inBar, 3.0 + 1.0e-9) << at;
    }
}

TEST (TapeStop, tempoTriggerCopesWithANegativeBeatClock)
{
    BeatClockScope restore;
    auto fx = make (createTapeStop);
    set (*fx, "Trigger", 2.0f);
    ProgramFlags::beatPosition = -5.0; // beat 4 of a bar before zero
    auto s = Stereo::silence (64);
    run (*fx, s, 64);
    EXPECT_EQ (tapeStop (*fx).currentState(), (int32_t) State::stopping);
}

TEST (TapeStop, mixZeroGivesTheInputTimesTheOutputGainInEveryState)
{
    auto fx = make (createTapeStop);
    set (*fx, "Mix", 0.0f);
    set (*fx, "Out", -6.0f);
    set (*fx, "Stop", 1.0f);
    const auto in = testkit::whiteNoise (48000, 17, 0.5f);
    const auto out = render (*fx, Stereo::mono (in), 512);
    const float g = std::pow (10.0f, -6.0f / 20.0f);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_FLOAT_EQ (out.left[i], in[i] * g) << i;
}

TEST (TapeStop, prepareReleasesAHeldStop)
{
    auto fx = make (createTapeStop);
    set (*fx, "Stop", 1.0f);
    fx->prepare (48000.0, 512);
    EXPECT_EQ (fx->getParam (0), 0.0f);
}

// Regression: at the start of a stop the read delay is below two samples, so
// the interpolation's two later taps lay ahead of the write head and read the
// oldest audio in the twelve-second ring.
TEST (TapeStop, aStopNeverReadsAheadOfTheWriteHead)
{
    auto fx = make (createTapeStop, 8000.0, 512);
    const int ring = (int) std::ceil (12.0 * 8000.0) + 16;
    auto history = Stereo::silence (ring + 200);
    const auto loud = testkit::whiteNoise (1000, 18, 0.9f);
    std::copy (loud.begin(), loud.end(), history.left.begin());
    std::copy (loud.begin(), loud.end(), history.right.begin());
    run (*fx, history, 512);

    set (*fx, "Stop", 1.0f);
    const auto out = render (*fx, Stereo::silence (4000), 64);
    EXPECT_EQ (testkit::peak (out.left), 0.0);
    EXPECT_EQ (testkit::peak (out.right), 0.0);
}

// Regression: reset cleared both twelve-second rings on the audio thread; it
// now clears only what the read head can reach. Nothing recorded before the
// reset may come back.
TEST (TapeStop, afterResetAStopPlaysNothingRecordedBefore)
{
    auto fx = make (createTapeStop, 8000.0, 512);
    auto loud = Stereo { testkit::whiteNoise (100500, 19, 0.9f), testkit::whiteNoise (100500, 20, 0.9f) };
    run (*fx, loud, 512); // more than the whole ring
    fx->reset();
    set (*fx, "Stop", 1.0f);
    set (*fx, "Motor", 1.0f); // with wobble
    const auto out = render (*fx, Stereo::silence (8000 * 6), 256);
    EXPECT_EQ (testkit::peak (out.left), 0.0);
    EXPECT_EQ (testkit::peak (out.right), 0.0);
}

TEST (TapeStop, theStoppingTapeDropsInPitch)
{
    auto fx = make (createTapeStop);
    set (*fx, "Stop Time", 5.0f);
    set (*fx, "Curve", 0.0f);
    const auto in = Stereo::mono (testkit::sine (1000.0, 48000.0, 48000 * 3, 0.5f));
    auto s = in;
    for (size_t pos = 0; pos < s.left.size(); pos += 480)
    {
        if (pos == 48000)
            set (*fx, "Stop", 1.0f);
        fx->process (s.left.data() + pos, s.right.data() + pos, 480);
    }
    // 1.25 s into a 5 s linear stop the speed is 0.75: 750 Hz.
    const std::span<const float> window (s.left.data() + 48000 + 60000 - 4096, 8192);
    EXPECT_NEAR (testkit::fftPeakFrequency (window, 48000.0), 750.0, 15.0);
}
