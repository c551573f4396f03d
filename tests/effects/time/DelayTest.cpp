#include "TimeTestUtil.h"

#include "effects/time/DelayTesting.h"
#include "effects/time/NoteDivisions.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"
#include "tests/support/StressCount.h"

#include <atomic>
#include <chrono>
#include <complex>
#include <cstdlib>
#include <random>
#include <thread>

using timetest::set;

namespace
{
/** Delay set to a clean single echo: 100 % wet, no feedback. */
std::unique_ptr<InsertEffect> makeEcho (float timeMs, float mode = 1.0f)
{
    auto fx = timetest::make (createDelay);
    set (*fx, "Mode", mode);
    set (*fx, "Time", timeMs);
    set (*fx, "Feedback", 0.0f);
    set (*fx, "Mix", 100.0f);
    fx->prepare (48000.0, 512); // no glide after prepare
    return fx;
}
} // namespace

TEST (Delay, EchoArrivesAfterTheTimeWithTheFirstEchoUnfiltered)
{
    auto fx = makeEcho (375.0f);
    const auto out = timetest::run (*fx, timetest::stereo (testkit::impulse (24000, 100)));
    EXPECT_EQ (testkit::impulseDelay (out.left), 100 + 18000);
    EXPECT_EQ (testkit::impulseDelay (out.right), 100 + 18000);
    EXPECT_NEAR (testkit::peak (out.left), 1.0, 1.0e-6);
}

TEST (Delay, PingPongCrossesToTheRightAndReturnsFiltered)
{
    auto fx = timetest::make (createDelay);
    set (*fx, "Mode", 0.0f);
    set (*fx, "Time", 100.0f);
    set (*fx, "Feedback", 50.0f);
    set (*fx, "Mix", 100.0f);
    fx->prepare (48000.0, 512);
    auto in = timetest::stereo (testkit::impulse (24000, 0));
    const auto out = timetest::run (*fx, in);
    // left echo at 4800 (mono sum 0.5 of each side = 1), right at 9600, left again at 14400 scaled by 0.5 and filtered
    EXPECT_NEAR (out.left[4800], 1.0f, 1.0e-5f);
    EXPECT_NEAR (out.right[9600], 1.0f, 1.0e-5f);
    EXPECT_LT (std::abs (out.right[4800]), 1.0e-6f);
    const std::span<const float> third (out.left.data() + 14000, 1000);
    EXPECT_GT (testkit::peak (third), 0.05);
    EXPECT_LT (testkit::peak (third), 0.5);

    // The returning echo went once through the feedback filters: a one-pole low-pass at
    // "Hi Cut" (7 kHz) and a one-pole high-pass at "Lo Cut" (80 Hz), then the feedback
    // gain 0.5. Its spectrum (the 4800 samples up to the next left echo) is that response.
    const double rate = 48000.0;
    const auto onePole = [rate] (double cornerHz, double hz)
    {
        const double a = 1.0 - std::exp (-2.0 * std::numbers::pi * cornerHz / rate);
        return a / (1.0 - (1.0 - a) * std::polar (1.0, -2.0 * std::numbers::pi * hz / rate));
    };
    for (const double hz : { 30.0, 80.0, 300.0, 1000.0, 4000.0, 7000.0, 12000.0, 20000.0 })
    {
        const auto expected = 0.5 * onePole (7000.0, hz) * (1.0 - onePole (80.0, hz));
        std::complex<double> measured = 0.0;
        for (size_t k = 0; k < 4800; ++k)
            measured += (double) out.left[14400 + k] * std::polar (1.0, -2.0 * std::numbers::pi * hz * (double) k / rate);
        EXPECT_NEAR (20.0 * std::log10 (std::abs (measured)), 20.0 * std::log10 (std::abs (expected)), 0.1) << hz << " Hz";
    }
}

TEST (Delay, MonoModeLeavesTheRightLineSilentAndEchoesOnBothSides)
{
    auto fx = makeEcho (50.0f, 2.0f);
    timetest::Stereo in { testkit::impulse (9600, 0), std::vector<float> (9600, 0.0f) };
    const auto out = timetest::run (*fx, in);
    EXPECT_EQ (testkit::impulseDelay (out.left), 2400);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_NEAR (out.left[i], out.right[i], 1.0e-7f) << i; // only the dry leak of cos (pi/2) differs
    EXPECT_NEAR (out.left[2400], 0.5f, 1.0e-6f);
}

TEST (Delay, MixZeroIsDryAndSyncedTimeFollowsTheTempo)
{
    auto dry = timetest::make (createDelay);
    set (*dry, "Mix", 0.0f);
    const auto noise = testkit::whiteNoise (9600, 5, 0.5f);
    EXPECT_EQ (timetest::run (*dry, timetest::stereo (noise)).left, noise);

    timetest::BeatClock clock (false, 0.0, 120.0f);
    auto fx = timetest::make (createDelay);
    set (*fx, "Base", 1.0f);
    set (*fx, "Note", 9.0f); // 1/8. at 120 BPM = 375 ms
    set (*fx, "Feedback", 0.0f);
    set (*fx, "Mix", 100.0f);
    set (*fx, "Time", 10.0f); // ignored while synced
    fx->prepare (48000.0, 512);
    const auto out = timetest::run (*fx, timetest::stereo (testkit::impulse (24000, 0)));
    EXPECT_EQ (testkit::impulseDelay (out.left), 18000);
}

TEST (Delay, LongerSettingGetsNewLinesAtTheNextTickAndHandOver)
{
    auto fx = makeEcho (375.0f);
    // 2000 ms x 200 % asks for 4000 ms on the right: more than the 2.05 s lines hold.
    set (*fx, "Time", 2000.0f);
    set (*fx, "R Ratio", 200.0f);
    fx->prepare (48000.0, 512);
    auto probe = [&]
    {
        auto in = timetest::stereo (testkit::impulse (48000 * 5, 0));
        return timetest::run (*fx, in);
    };
    // Prepared at this setting: the lines fit, the right echo comes at 4 s.
    EXPECT_EQ (testkit::impulseDelay (probe().right), 192000);

    set (*fx, "Time", 375.0f);
    set (*fx, "R Ratio", 100.0f);
    fx->prepare (48000.0, 512);
    set (*fx, "Time", 2000.0f);
    set (*fx, "R Ratio", 200.0f);
    // Without a tick the old lines cap the right time at length - 8 samples (98408).
    const auto capped = probe();
    EXPECT_LT (testkit::impulseDelay (capped.right), 98416);
    fx->messageThreadTick();
    fx->reset();
    const auto grown = probe();
    EXPECT_GT (testkit::impulseDelay (grown.right), 150000) << "new lines after the hand-over";
    fx->messageThreadTick(); // frees the retired lines
}

TEST (Delay, FailedAllocationKeepsTheCurrentLinesPlaying)
{
    // A click near the end of one block echoes 4800 samples later, inside the next
    // block, only if the lines it sits in are still the current ones.
    auto echoAfterTick = [] (bool failAllocation)
    {
        auto fx = makeEcho (100.0f);
        timetest::run (*fx, timetest::stereo (testkit::impulse (48000, 46000)));
        set (*fx, "Time", 2000.0f);
        set (*fx, "R Ratio", 200.0f);
        delayTesting::failNextLineAllocations (failAllocation ? 1 : 0);
        fx->messageThreadTick();
        fx->messageThreadTick(); // a failed length is not retried at once
        set (*fx, "Time", 100.0f);
        set (*fx, "R Ratio", 100.0f);
        const auto out = timetest::run (*fx, timetest::stereo (std::vector<float> (9600, 0.0f)));
        fx->messageThreadTick();
        return out.left[2800];
    };
    EXPECT_NEAR (echoAfterTick (true), 1.0f, 1.0e-5f) << "the current lines kept playing";
    EXPECT_EQ (echoAfterTick (false), 0.0f) << "control: a successful allocation hands over empty lines";
    delayTesting::failNextLineAllocations (0);
}

TEST (Delay, TicksAndProcessOnTwoThreadsStayConsistent)
{
    // The message thread changes the time and ticks at a fast rate while the audio
    // thread processes; lines keep being handed over. Run under TSan and ASan too.
    auto fx = makeEcho (375.0f, 0.0f);
    set (*fx, "Feedback", 60.0f);
    const uint32_t seed = 424242;
    std::atomic<bool> start { false }, stop { false };
    std::atomic<int64_t> audioAllocations { 0 };
    std::atomic<bool> finite { true };
    std::atomic<uint64_t> blocks { 0 };

    std::thread audio ([&]
                       {
        std::vector<float> l (512), r (512);
        std::mt19937 rng (seed);
        auto noise = testkit::whiteNoise (512, seed, 0.5f);
        while (! start.load())
            std::this_thread::yield();
        while (! stop.load())
        {
            const int n = std::uniform_int_distribution<int> (1, 512) (rng);
            std::copy (noise.begin(), noise.begin() + n, l.begin());
            std::copy (noise.begin(), noise.begin() + n, r.begin());
            testkit::AllocationGuard guard;
            fx->process (l.data(), r.data(), n);
            audioAllocations += guard.count();
            if (! testkit::allFinite (std::span<const float> (l.data(), (size_t) n)))
                finite = false;
            ++blocks;
        } });

    std::mt19937 rng (seed + 1);
    start = true;
    // A fixed number of ticks, each one after the audio thread has run at least one
    // more block, so the two threads interleave however slow the build or the machine.
    // ZANTU_STRESS_TICKS lowers the count (the sanitizer builds, where a tick is slow, take fewer).
    const int ticks = testkit::stressCount (500);
    for (int i = 0; i < ticks; ++i)
    {
        set (*fx, "Time", std::uniform_real_distribution<float> (1.0f, 2000.0f) (rng));
        set (*fx, "R Ratio", std::uniform_real_distribution<float> (25.0f, 200.0f) (rng));
        set (*fx, "Base", (float) (rng() % 2));
        set (*fx, "Note", (float) (rng() % 22));
        fx->messageThreadTick();
        const auto blocksBefore = blocks.load();
        while (blocks.load() == blocksBefore)
            std::this_thread::sleep_for (std::chrono::microseconds (50));
    }
    stop = true;
    audio.join();
    fx->messageThreadTick();
    EXPECT_EQ (audioAllocations.load(), 0) << "seed " << seed;
    EXPECT_TRUE (finite.load()) << "seed " << seed;
}

TEST (SampleDelay, ZeroDelayIsBitExact)
{
    auto fx = timetest::make (createSampleDelay);
    const auto a = testkit::whiteNoise (4800, 1), b = testkit::whiteNoise (4800, 2);
    const auto out = timetest::run (*fx, { a, b }, 97);
    EXPECT_EQ (out.left, a);
    EXPECT_EQ (out.right, b);
}

TEST (SampleDelay, LongestDelayMeasuresMsPlusSamples)
{
    auto fx = timetest::make (createSampleDelay);
    set (*fx, "Delay", 1000.0f);
    set (*fx, "Samples", 4800.0f);
    const auto out = timetest::run (*fx, timetest::stereo (testkit::impulse (60000, 10)), 512);
    EXPECT_EQ (testkit::impulseDelay (out.left), 10 + 52800);
    EXPECT_EQ (testkit::impulseDelay (out.right), 10 + 52800);
    EXPECT_FLOAT_EQ (out.left[52810], 1.0f);
    EXPECT_FLOAT_EQ (fx->readouts[0].load(), 52800.0f);
}

TEST (SampleDelay, StereoModeFollowsLeftAndDualMonoSeparates)
{
    auto fx = timetest::make (createSampleDelay);
    set (*fx, "Samples", 100.0f);
    set (*fx, "Samples R", 300.0f);
    auto out = timetest::run (*fx, timetest::stereo (testkit::impulse (2000, 0)));
    EXPECT_EQ (testkit::impulseDelay (out.right), 100);

    set (*fx, "Mode", 1.0f);
    fx->reset();
    out = timetest::run (*fx, timetest::stereo (testkit::impulse (2000, 0)));
    EXPECT_EQ (testkit::impulseDelay (out.left), 100);
    EXPECT_EQ (testkit::impulseDelay (out.right), 300);
}

TEST (SampleDelay, JumpGlidesWithThirtyMillisecondTimeConstant)
{
    auto fx = timetest::make (createSampleDelay);
    timetest::run (*fx, timetest::stereo (std::vector<float> (480, 0.0f)));
    set (*fx, "Samples", 1000.0f);
    // Ramp input: output = ramp delayed by the current smoothed delay.
    std::vector<float> ramp (4800);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) (480 + i);
    auto out = timetest::run (*fx, timetest::stereo (ramp), 4800);
    // After one time constant (1440 samples) the delay is 1000 x (1 - e^-1) = 632 samples.
    const double delayAt = (double) ramp[1440] - (double) out.left[1440];
    EXPECT_NEAR (delayAt, 632.1, 2.0);
}
