/*
 * Runs whole loudness and ducking effects over generated signals and judges both the processed
 * buffers and the values the effects report. The run helper works in place on l and r, so the
 * tests keep an untouched copy of the input wherever they compare against it. For the loudness
 * effect, readout 0 is the short-term loudness, 1 the gain, 2 the 400 ms loudness and 3 the peak
 * limiter's action; for ducking, readout 0 is the duck in dB. Effect state lasts from one run to
 * the next, and several tests depend on that.
 */
#include "effects/dynamics/DynamicsEffects.h"
#include "engine/core/ProgramFlags.h"
#include "tests/effects/dynamics/DynamicsTestUtil.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <algorithm>
#include <gtest/gtest.h>

using dyntest::set;

namespace
{
constexpr double rate = 48000.0;

// Compares with exact zero and no tolerance, so a mute that leaves even a tiny residue fails.
bool allZero (std::span<const float> x)
{
    return std::all_of (x.begin(), x.end(), [] (float s)
                        { return s == 0.0f; });
}
} // namespace

TEST (LoudnessTarget, HoldsZeroGainForTheFirst400Ms)
{
    auto fx = dyntest::make (createLoudnessTarget);
    const auto in = testkit::sine (1000.0, rate, (int) rate, 0.03f); // far below the -16 LUFS target
    auto l = in, r = in;
    dyntest::run (*fx, l, r, 480);
    // 0.399 s is 19152 samples, just short of the 19200 that make 400 ms. The samples must match
    // bit for bit, so the gain has to be exactly 1 until then.
    const auto first = (long) (0.399 * rate);
    EXPECT_TRUE (std::equal (l.begin(), l.begin() + first, in.begin()));
    EXPECT_GT (dyntest::readout (*fx, 1), 0.5f); // and then it starts to ride
    EXPECT_GT (testkit::rmsDb (dyntest::tail (l, 4800)), testkit::rmsDb (dyntest::tail (in, 4800)) + 0.5);
}

TEST (LoudnessTarget, SteadySignalUnderTargetEndsRaisedWithinRange)
{
    const auto in = testkit::sine (1000.0, rate, (int) (12 * rate), 0.05f);

    // The input's own short-term loudness, with the rider held still.
    auto probe = dyntest::make (createLoudnessTarget);
    // A range of 0 dB leaves the rider no room to move, so readout 0 describes the input itself.
    set (*probe, "Range", 0.0f);
    auto l = testkit::sine (1000.0, rate, (int) (4 * rate), 0.05f), r = l;
    dyntest::run (*probe, l, r);
    const float measured = dyntest::readout (*probe, 0);
    ASSERT_GT (measured, -30.0f);
    ASSERT_LT (measured, -12.0f);

    // The target sits 6 dB above the measured loudness. A range of 12 allows the full 6 dB, while
    // a range of 3 stops the gain at 3.
    for (const auto& [range, expected] : { std::pair { 12.0f, 6.0 }, std::pair { 3.0f, 3.0 } })
    {
        auto fx = dyntest::make (createLoudnessTarget);
        set (*fx, "Target", measured + 6.0f);
        set (*fx, "Range", range);
        l = in;
        r = in;
        dyntest::run (*fx, l, r);
        EXPECT_NEAR (testkit::rmsDb (dyntest::tail (l, 48000)) - testkit::rmsDb (dyntest::tail (in, 48000)), expected, 0.2) << range;
        EXPECT_NEAR (dyntest::readout (*fx, 1), expected, 0.2) << range;
        EXPECT_EQ (dyntest::readout (*fx, 3), 0.0f); // the peak limiter never acted
    }
}

// Regression: the limiter recovered after its ceiling test, so a recovering gain
// let samples through up to about 0.01 % above the ceiling.
TEST (LoudnessTarget, OutputNeverExceedsTheCeilingAndSilenceHoldsTheGain)
{
    auto fx = dyntest::make (createLoudnessTarget);
    set (*fx, "Target", -6.0f);
    set (*fx, "Ceiling", -6.0f);
    auto l = testkit::whiteNoise ((int) (3 * rate), 4, 0.9f), r = testkit::whiteNoise ((int) (3 * rate), 5, 0.9f);
    dyntest::run (*fx, l, r);
    const double ceiling = std::pow (10.0f, -6.0f / 20.0f);
    // The margin of one part in a million covers float rounding, yet is a hundred times smaller
    // than an overshoot of 0.01 %.
    EXPECT_LE (std::max (testkit::peak (l), testkit::peak (r)), ceiling * (1.0 + 1.0e-6));
    EXPECT_LT (dyntest::readout (*fx, 3), 0.0f);

    // Once the 400 ms loudness has fallen under the gate the gain holds.
    l = testkit::constant ((int) rate, 0.0f);
    r = l;
    dyntest::run (*fx, l, r);
    EXPECT_EQ (dyntest::readout (*fx, 2), -70.0f);
    const float heldGain = dyntest::readout (*fx, 1);
    // A second stretch of silence, started after the gain was read, must leave it exactly the
    // same.
    dyntest::run (*fx, l, r);
    EXPECT_EQ (dyntest::readout (*fx, 1), heldGain);
}

TEST (Ducking, ToolbarSwitchOffLeavesTheChannelUnchanged)
{
    dyntest::ScopedFlag<bool> ducking (ProgramFlags::duckingEnabled, false);
    auto fx = dyntest::make (createDucking);
    set (*fx, "Toolbar", 1.0f);
    const auto in = testkit::whiteNoise (24000, 8, 0.3f);
    const auto key = testkit::sine (300.0, rate, 24000, 0.9f);
    auto l = in, r = in;
    dyntest::run (*fx, l, r, 512, &key, &key);
    EXPECT_EQ (l, in);
    EXPECT_EQ (r, in);

    ProgramFlags::duckingEnabled.store (true); // the same settings duck once the switch is on
    // The first pass left l and r equal to the input, so this pass starts from the same signal.
    dyntest::run (*fx, l, r, 512, &key, &key);
    EXPECT_NEAR (dyntest::readout (*fx, 0), -12.0, 0.1);
}

TEST (Ducking, RangeMinus60MutesExactlyAndHysteresisHoldsTheDuck)
{
    auto fx = dyntest::make (createDucking);
    // -60 dB as a plain gain would be 0.001 and leave a faint signal; the checks for exact zero
    // need the bottom of the range to be a full mute.
    set (*fx, "Range", -60.0f);
    set (*fx, "Attack", 10.0f);
    set (*fx, "Release", 10.0f);
    const int n = 48000;
    const auto in = testkit::whiteNoise (3 * n, 12, 0.3f);
    // Key: 1 s above the -24 dB threshold, 1 s inside the 4 dB hysteresis band, 1 s under it.
    std::vector<float> key;
    // With the duck starting at -24 and a 4 dB band it ends below -28, so -26 keeps it going and
    // -40 releases it.
    for (double db : { -12.0, -26.0, -40.0 })
    {
        const auto part = testkit::sine (2000.0, rate, n, (float) testkit::dbToGain (db));
        key.insert (key.end(), part.begin(), part.end());
    }
    auto l = in, r = in;
    dyntest::run (*fx, l, r, 480, &key, &key);

    const std::span<const float> out (l);
    // Starts half a second in, long after the 10 ms attack has begun.
    EXPECT_TRUE (allZero (out.subspan ((size_t) n / 2, (size_t) n / 2)));
    EXPECT_TRUE (allZero (out.subspan ((size_t) n, (size_t) n))); // still ducked in the band
    EXPECT_NEAR (testkit::rmsDb (out.subspan ((size_t) (2.5 * n), (size_t) n / 2)), testkit::rmsDb (std::span<const float> (in).subspan ((size_t) (2.5 * n), (size_t) n / 2)), 0.01);
}

TEST (Ducking, WithoutAKeyItDucksOnItsOwnInput)
{
    auto fx = dyntest::make (createDucking);
    set (*fx, "Attack", 1.0f);
    auto l = testkit::sine (1000.0, rate, 24000, 0.5f), r = l;
    dyntest::run (*fx, l, r);
    EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 4800), 1000.0, rate), testkit::gainToDb (0.5) - 12.0, 0.05);
    EXPECT_NEAR (dyntest::readout (*fx, 0), -12.0, 0.05);
}

TEST (LoudnessTarget, BlocksAreATenthOfASecond)
{
    auto fx = dyntest::make (createLoudnessTarget, 44100.0, 512);
    // 44100 / 10 is 4410, so 4409 samples leave the first block one short and the loudness still
    // at its -70 floor. The effect must carry the partial block into the next run.
    auto l = testkit::sine (1000.0, 44100.0, 4409, 0.5f), r = l;
    dyntest::run (*fx, l, r);
    EXPECT_EQ (dyntest::readout (*fx, 2), -70.0f);
    l = testkit::sine (1000.0, 44100.0, 1, 0.5f);
    r = l;
    dyntest::run (*fx, l, r);
    EXPECT_GT (dyntest::readout (*fx, 2), -20.0f); // the 4410th sample closed the first block
}
