/*
 * Checks the DJ effect's stages for exact timing, bounds and silence. Their lengths are musical,
 * so BeatClock fixes the global tempo and beat position for each test, and processInBlocks() moves
 * the beat on after each block. Buffers are processed in place; a test that compares with the
 * input keeps a copy. Most expected positions come from the beat length, 24000 samples at 120 BPM
 * and 48 kHz.
 */
#include "effects/pitch/PitchEffects.h"
#include "engine/core/ProgramFlags.h"
#include "tests/effects/pitch/PitchTestHelpers.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/BlockRunner.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using namespace pitchtest;

namespace
{
/** Fixes the program tempo and the beat clock for one test. */
struct BeatClock
{
    // Must come before any processing, as the effect shares these globals with whatever test ran
    // earlier. The destructor goes back to 120 BPM and beat 0, not to the values found.
    explicit BeatClock (float bpm)
    {
        ProgramFlags::programTempo.store (bpm);
        ProgramFlags::beatPosition.store (0.0);
    }
    ~BeatClock()
    {
        ProgramFlags::programTempo.store (120.0f);
        ProgramFlags::beatPosition.store (0.0);
    }
};

// Also checks that the factory reports 31 parameters. maxBlock is the longest block the test may
// pass to process(), so a test with larger blocks has to ask for it here.
std::unique_ptr<InsertEffect> makeDjFx (int maxBlock = 512)
{
    std::unique_ptr<InsertEffect> fx;
    EXPECT_EQ (createDjFx (fx), 31);
    fx->prepare (48000.0, maxBlock);
    return fx;
}

/** Processes in blocks and advances the beat clock after each, as the engine does at 48 kHz. */
void processInBlocks (InsertEffect& fx, float* left, float* right, int n, int block)
{
    for (int done = 0; done < n; done += block)
    {
        // The last block is cut short when n is not a multiple of the block size.
        const int k = std::min (block, n - done);
        fx.process (left + done, right + done, k);
        // The position moves after process(), so the effect sees the beat at which its block
        // starts. A block of 480 samples at 120 BPM adds 480 * 120 / 60 / 48000 = 0.02 beats.
        const double beats = k * ProgramFlags::programTempo.load() / 60.0 / 48000.0;
        ProgramFlags::beatPosition.store (ProgramFlags::beatPosition.load() + beats);
    }
}
} // namespace

TEST (DjFx, DescribesItself)
{
    auto fx = makeDjFx();
    EXPECT_EQ (fx->typeCode(), 116);
    EXPECT_EQ (fx->name(), "DJ FX");
    EXPECT_EQ (fx->latencySamples(), 0);
    EXPECT_EQ (fx->keyParamIndex(), -1);
    // The position in this list is the value to set: 1 is 1/4 and 9 is 1/128, the numbers that
    // later tests use for Reverse Length and Repeat Length.
    EXPECT_STREQ (fx->paramInfo (3)->choices,
                  "1/2|1/4|1/8|1/8T|1/16|1/16T|1/32|1/32T|1/64|1/128|1 bar|2 bars|4 bars|8 bars|16 bars|32 bars|64 bars");
    EXPECT_STREQ (fx->paramInfo (14)->choices, "Hold|Latch");
    EXPECT_FLOAT_EQ (fx->paramInfo (6)->def, 4.0f);
}

TEST (DjFx, IdleAtFullMixAndAnyChainAtMixZeroAreBitExact)
{
    BeatClock clock (120.0f);
    auto left = testkit::whiteNoise (48000, 11, 0.7f);
    auto right = testkit::whiteNoise (48000, 12, 0.7f);
    const auto inL = left, inR = right;
    {
        auto fx = makeDjFx();
        // A filter setting this close to the centre still counts as off, so the signal must pass
        // untouched.
        setParam (*fx, "Filter", 2);
        testkit::BlockRunner (512, 5).run (left, right, [&] (float* l, float* r, int n)
                                           { fx->process (l, r, n); });
        EXPECT_EQ (left, inL);
        EXPECT_EQ (right, inR);
    }
    {
        // The buffers still hold the original noise, because the first part has to leave them
        // unchanged.
        auto fx = makeDjFx();
        for (const char* name : { "Gater", "Crush", "Wobble", "Chorus", "Delay", "Reverb", "Phaser" })
            setParam (*fx, name, 1);
        setParam (*fx, "Filter", -60);
        // With the dry signal alone in the mix, none of the running stages may alter a single bit.
        setParam (*fx, "Mix", 0);
        testkit::BlockRunner (512, 6).run (left, right, [&] (float* l, float* r, int n)
                                           { fx->process (l, r, n); });
        EXPECT_EQ (left, inL);
        EXPECT_EQ (right, inR);
    }
}

// An eighth note at 120 BPM is half a beat, 0.25 s or 12000 samples. Switched on at sample 48000,
// the loop replays input samples 36000 to 47999, and the input that arrives meanwhile is not
// heard.
TEST (DjFx, RepeatOneEighthAt120BpmLoops12000Samples)
{
    BeatClock clock (120.0f);
    auto fx = makeDjFx();
    const int before = 48000, loop = 12000;
    auto left = testkit::whiteNoise (before + 3 * loop, 21, 0.5f);
    auto right = left;
    const auto input = left;
    processInBlocks (*fx, left.data(), right.data(), before, 480);
    setParam (*fx, "Repeat", 1);
    processInBlocks (*fx, left.data() + before, right.data() + before, 3 * loop, 480);

    for (int k = 0; k < loop; ++k)
        ASSERT_EQ (left[(size_t) (before + k)], input[(size_t) (before - loop + k)]) << "first pass, sample " << k;
    const int fade = 144;
    // From the second pass on, a sample equals the one 12000 earlier, except in the first 144 of
    // each pass, where the crossfade mixes two parts of the loop.
    for (int k = loop; k < 3 * loop; ++k)
    {
        if (k % loop >= fade)
        {
            ASSERT_EQ (left[(size_t) (before + k)], left[(size_t) (before + k - loop)]) << "sample " << k;
        }
    }
    // At each wrap the loop's last samples fade out as its start fades in.
    const float mid = left[(size_t) (before + loop + fade / 2)];
    // Halfway through the fade both sides weigh one half: sample 36072 from the loop's start and
    // sample 47928 from its last 144 samples.
    const float expected = 0.5f * input[(size_t) (before - loop + fade / 2)] + 0.5f * input[(size_t) (before - fade / 2)];
    EXPECT_NEAR (mid, expected, 1e-6f);
}

// Pins the negative read indices: right after a reset the loop is shorter than
// the crossfade and the reverse segment reads behind ring index 0.
TEST (DjFx, ShortLoopsRightAfterResetReadOnlyRecordedAudio)
{
    BeatClock clock (400.0f);
    auto fx = makeDjFx();
    setParam (*fx, "Repeat Length", 9); // 1/128
    std::vector<float> left (3000), right (3000);
    // The ramp starts at 0.25, so zeros read from a part of the ring that was never written fall
    // below the lower bound and show up.
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = 0.25f + 0.0001f * (float) i;
    const auto input = left;
    // Only 20 samples are recorded before Repeat goes on, far fewer than the 225 of a 1/128 note
    // at 400 BPM and than the 144 of the crossfade.
    processInBlocks (*fx, left.data(), right.data(), 20, 20);
    setParam (*fx, "Repeat", 1);
    processInBlocks (*fx, left.data() + 20, right.data() + 20, 980, 64);
    // While the loop runs, the output must stay between the first and the last recorded value,
    // 0.25 and 0.2519.
    for (size_t i = 20; i < 1000; ++i)
    {
        ASSERT_GE (left[i], input[0] - 1e-6f) << i;
        ASSERT_LE (left[i], input[19] + 1e-6f) << i;
    }
    setParam (*fx, "Repeat", 0);
    setParam (*fx, "Reverse", 1);
    // Empties the history again, so the first reversed segment starts with nothing recorded behind
    // it.
    fx->reset();
    processInBlocks (*fx, left.data() + 1000, right.data() + 1000, 2000, 64);
    EXPECT_TRUE (testkit::allFinite (left));
    EXPECT_LE (testkit::peak (std::span<const float> (left).subspan (1000)), input.back());
}

TEST (DjFx, ReversePlaysEachSegmentBackwardsAndStaysInBoundsPastTheRingWrap)
{
    BeatClock clock (120.0f);
    auto fx = makeDjFx (8192);
    setParam (*fx, "Reverse", 1);
    setParam (*fx, "Reverse Length", 1); // 1/4: 24000 samples
    // A rising ramp: inside a segment the output must fall.
    std::vector<float> left (8192), right (8192);
    // A double, because steps of 1e-7 would be rounded badly in a float, whose values near 0.5 are
    // 6e-8 apart.
    double level = 0.0;
    auto fill = [&]
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            level += 1.0e-7;
            if (level > 0.9)
                level = 0.0;
            left[i] = right[i] = (float) level;
        }
    };
    int64_t processed = 0;
    float previous = 0.0f;
    int rising = 0;
    // 140 s of audio, long enough to take the write position past the end of the ring.
    const int64_t total = (int64_t) 140 * 48000;
    while (processed < total)
    {
        fill();
        fx->process (left.data(), right.data(), 8192);
        ASSERT_TRUE (testkit::allFinite (left));
        ASSERT_LE (testkit::peak (left), 0.9 + 1e-6);
        if (processed > 48000 && processed < 96000)
            for (float v : left)
            {
                // The margin of 1e-6 is above the ramp's own step of 1e-7, so only the jumps in
                // the crossfades count. The first comparison is with 0 and counts as a rise too,
                // which the 4 spare counts in the limit cover.
                rising += v > previous + 1e-6f ? 1 : 0;
                previous = v;
            }
        processed += 8192;
    }
    // Only the fade-ins at segment starts rise (two segments in that second).
    EXPECT_LT (rising, 2 * 144 + 4);
}

TEST (DjFx, GaterOpensForTheFirstHalfOfEverySixteenth)
{
    BeatClock clock (120.0f);
    auto fx = makeDjFx();
    setParam (*fx, "Gater", 1);
    auto left = testkit::constant (48000, 0.5f);
    auto right = left;
    processInBlocks (*fx, left.data(), right.data(), 48000, 512);
    // 1/16 at 120 BPM is 6000 samples; the gate is open for the first 3000.
    for (int period = 2; period < 7; ++period)
    {
        EXPECT_NEAR (left[(size_t) (period * 6000 + 2500)], 0.5f, 1e-4f);
        EXPECT_NEAR (left[(size_t) (period * 6000 + 5500)], 0.0f, 1e-4f);
    }
}

TEST (DjFx, DelayPingPongsAndItsLineIsSilentAfterTheTail)
{
    BeatClock clock (120.0f);
    auto fx = makeDjFx();
    setParam (*fx, "Delay", 1);
    // Let the send fade in before the impulse.
    std::vector<float> left (48000, 0.0f), right (48000, 0.0f);
    processInBlocks (*fx, left.data(), right.data(), 4800, 480);
    // The buffers now hold the output of the first run and are cleared before they serve as input
    // again.
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    left[0] = 1.0f;
    processInBlocks (*fx, left.data(), right.data(), 48000, 480);
    // The left impulse comes back on the right after 12000 samples and on the left after 24000.
    // The windows start at sample 1 to skip the dry impulse, hence the + 1, and end before the
    // next echo on the same side.
    EXPECT_EQ (testkit::impulseDelay (std::span<const float> (right).subspan (1, 20000)) + 1, 12000);
    EXPECT_EQ (testkit::impulseDelay (std::span<const float> (left).subspan (1, 30000)) + 1, 24000);

    // Switched off: the echoes ring out, and 8 s later the line counts as
    // cleared, so switching on again replays nothing old.
    setParam (*fx, "Delay", 0);
    std::vector<float> silenceL (48000, 0.0f), silenceR (48000, 0.0f);
    for (int second = 0; second < 9; ++second)
    {
        // Cleared on every pass, or the echoes written by the last one would be fed in again as
        // new input.
        std::fill (silenceL.begin(), silenceL.end(), 0.0f);
        std::fill (silenceR.begin(), silenceR.end(), 0.0f);
        processInBlocks (*fx, silenceL.data(), silenceR.data(), 48000, 480);
    }
    setParam (*fx, "Delay", 1);
    std::fill (silenceL.begin(), silenceL.end(), 0.0f);
    std::fill (silenceR.begin(), silenceR.end(), 0.0f);
    const auto allocations = testkit::AllocationGuard::countAllocations (
        [&]
        { processInBlocks (*fx, silenceL.data(), silenceR.data(), 48000, 480); });
    EXPECT_EQ (allocations, 0);
    // Exactly zero, so not even a faint rest of the old echoes may remain in the line.
    EXPECT_EQ (testkit::peak (silenceL), 0.0);
    EXPECT_EQ (testkit::peak (silenceR), 0.0);
}

TEST (DjFx, EveryStageAtItsExtremesStaysFinite)
{
    BeatClock clock (400.0f);
    auto fx = makeDjFx();
    // Sets all parameters to their maximum together, so the stages run at once and feed each other
    // at their strongest settings, at 400 BPM.
    for (int i = 0; i < fx->numParams(); ++i)
        fx->setParamClamped (i, fx->paramInfo (i)->max);
    auto left = testkit::whiteNoise (96000, 31, 1.0f);
    auto right = testkit::whiteNoise (96000, 32, 1.0f);
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         { processInBlocks (*fx, left.data(), right.data(), 96000, 512); });
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (testkit::allFinite (left));
    EXPECT_TRUE (testkit::allFinite (right));
    // A loose limit for input that peaks at 1: it allows for the gain of stacked stages but
    // catches feedback that runs away.
    EXPECT_LT (testkit::peak (left), 20.0);
}
