/*
 * Feeds known signals (impulses, sines, seeded noise) to the reverb effects and checks the output
 * samples, levels and meter readings against computed values or a second render. A test normally
 * makes a prepared effect at 48 kHz, sets parameters by name and passes the input through in
 * blocks. An effect keeps its tail and envelopes from one run to the next, so several tests charge
 * it with a first run and measure in a second. Where two settings are compared, each gets its own
 * effect, so that no tail leaks from one render into the other.
 */
#include "TimeTestUtil.h"

#include "effects/core/Biquad.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <array>
#include <cmath>

using timetest::set;

namespace
{
// Returns a view into the caller's vector, not a copy, so the vector must outlive the span. The
// end is clamped to the vector's size but the start is not, so fromSeconds must lie inside the
// signal. At 48 kHz, 0 to 0.25 s gives samples 0 to 11999.
std::span<const float> window (const std::vector<float>& x, double fromSeconds, double toSeconds, double rate = 48000.0)
{
    const auto a = (size_t) (fromSeconds * rate), b = std::min (x.size(), (size_t) (toSeconds * rate));
    return { x.data() + a, b - a };
}
} // namespace

TEST (Reverb, MixLawIsEqualPower)
{
    // At "Mix" 0 the noise must come back bit for bit, which needs a dry gain of exactly 1 and no
    // wet residue at all.
    const auto noise = testkit::whiteNoise (9600, 1);
    auto dry = timetest::make (createReverbEffect);
    set (*dry, "Mix", 0.0f);
    EXPECT_EQ (timetest::run (*dry, timetest::stereo (noise)).left, noise);

    // Before the 20 ms pre-delay only the dry part sounds: cos (pi/4).
    auto half = timetest::make (createReverbEffect);
    set (*half, "Mix", 50.0f);
    // The impulse sits at sample 0, well before the pre-delay has passed, so out.left[0] is the
    // dry gain itself.
    const auto out = timetest::run (*half, timetest::stereo (testkit::impulse (4800, 0)));
    EXPECT_NEAR (out.left[0], 0.70710678f, 1.0e-6f);
    EXPECT_FALSE (half->hasVisual());

    // The wet part is sin (pi/4) of the fully wet response (whose dry leak is cos (pi/2)).
    const auto burst = timetest::stereo (testkit::whiteNoise (24000, 4, 0.5f));
    // Two separate effects get the same burst from the same empty state, so their wet parts can be
    // compared sample by sample.
    auto wet = timetest::make (createReverbEffect);
    set (*wet, "Mix", 100.0f);
    auto mixed = timetest::make (createReverbEffect);
    set (*mixed, "Mix", 50.0f);
    const auto fullyWet = timetest::run (*wet, burst), halfWet = timetest::run (*mixed, burst);
    double worst = 0.0, wetPeak = 0.0;
    for (size_t i = 0; i < burst.left.size(); ++i)
    {
        // Taking the dry share cos (pi/4) x input away from the half-wet output leaves its wet
        // part, which must equal sin (pi/4) times the fully wet output.
        const double wetPart = (double) halfWet.left[i] - 0.70710678 * (double) burst.left[i];
        worst = std::max (worst, std::abs (wetPart - 0.70710678 * (double) fullyWet.left[i]));
        wetPeak = std::max (wetPeak, std::abs ((double) fullyWet.left[i]));
    }
    // The tolerance below scales with this peak, so the peak has to be real: at 0.01 the allowed
    // error is 1e-7, already near float rounding.
    ASSERT_GT (wetPeak, 0.01);
    EXPECT_LT (worst, 1.0e-5 * wetPeak);
}

TEST (Reverb, WidthZeroGivesIdenticalChannels)
{
    auto fx = timetest::make (createReverbEffect);
    set (*fx, "Width", 0.0f);
    const auto in = testkit::whiteNoise (24000, 2, 0.5f);
    // Noise goes to the left input only. Equal outputs must then come from "Width" and not from
    // equal inputs.
    const auto out = timetest::run (*fx, { in, std::vector<float> (24000, 0.0f) });
    // Only the dry leak of cos (pi/2) x input tells the channels apart at "Mix" 100.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out.left[i], out.right[i], 1.0e-7f) << i;
}

TEST (GateReverb, KeyBelowThresholdLeavesOnlyTheDryPart)
{
    auto fx = timetest::make (createGateReverb);
    // Noise at level 0.5 peaks near -6 dB and so stays under the 0 dB threshold; the gate has no
    // reason to open.
    set (*fx, "Threshold", 0.0f);
    set (*fx, "Mix", 50.0f);
    const auto noise = testkit::whiteNoise (9600, 3, 0.5f);
    const auto out = timetest::run (*fx, timetest::stereo (noise));
    // Computed in float with the mix fraction 0.5 written out, because the loop compares with
    // ASSERT_EQ: a gain that differed in its last bit would fail.
    const float dry = std::cos (0.5f * std::numbers::pi_v<float> * 0.5f);
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ (out.left[i], noise[i] * dry) << i;
    // A closed gate reads -60 dB rather than minus infinity, and the same 60 is the range given to
    // the meter.
    EXPECT_FLOAT_EQ (fx->reductionDb(), -60.0f);
    EXPECT_FLOAT_EQ (fx->reductionRange(), 60.0f);
}

TEST (GateReverb, KeyImpulseOpensHoldsForHoldAndClosesOverRelease)
{
    auto fx = timetest::make (createGateReverb);
    set (*fx, "Threshold", -20.0f);
    set (*fx, "Hold", 10.0f); // 480 samples
    set (*fx, "Release", 1.0f); // 48 samples from fully open
    const auto key = testkit::impulse (2000, 0, 1.0f);
    std::vector<float> gain;
    std::vector<float> l (1), r (1);
    for (size_t i = 0; i < key.size(); ++i)
    {
        // The effect works in place, so the previous output has to be cleared before each call.
        // The audio input stays silent and only the separate key can move the gate.
        l[0] = r[0] = 0.0f;
        fx->processWithKey (l.data(), r.data(), key.data() + i, key.data() + i, 1);
        // With blocks of one sample the reading gives the gate's gain at every sample. The -60 dB
        // floor turns into 0.001 here, which is why the last check allows 0.0011 and not 0.
        gain.push_back (std::pow (10.0f, fx->reductionDb() / 20.0f));
    }
    // Opens linearly within 0.5 ms (24 samples).
    EXPECT_NEAR (gain[0], 1.0f / 24.0f, 1.0e-4f);
    EXPECT_NEAR (gain[23], 1.0f, 1.0e-4f);
    // The 5 ms envelope stays above -20 dB for 552 samples after the impulse, then the
    // counter of 480 holds the gate for 479 samples and it closes on the 480th.
    const int lastAbove = (int) std::floor (240.0 * std::log (10.0));
    // A 5 ms decay is 240 samples, and exp (-n / 240) falls to 0.1 (-20 dB) at n = 240 ln 10 =
    // 552.6, so sample 552 is the last one above the threshold.
    EXPECT_NEAR (gain[(size_t) lastAbove + 479], 1.0f, 1.0e-4f);
    EXPECT_NEAR (gain[(size_t) lastAbove + 480], 1.0f - 1.0f / 48.0f, 1.0e-3f);
    // The closing ramp loses 1/48 per sample from lastAbove + 480 on. After 47 steps, at + 46,
    // 1/48 is left; two samples later the gate is fully closed.
    EXPECT_NEAR (gain[(size_t) lastAbove + 480 + 46], 1.0f / 48.0f, 1.0e-3f);
    EXPECT_LE (gain[(size_t) lastAbove + 480 + 48], 0.0011f);
}

TEST (GateReverb, MissingRightKeyFallsBackToTheRightInput)
{
    auto fx = timetest::make (createGateReverb);
    const std::vector<float> silentKey (4800, 0.0f);
    std::vector<float> l (4800, 0.0f), r = testkit::sine (200.0, 48000.0, 4800, 0.5f);
    // The left key is silent and the right one null, so only the 200 Hz sine in the right input
    // can open the gate.
    fx->processWithKey (l.data(), r.data(), silentKey.data(), nullptr, 4800);
    EXPECT_FLOAT_EQ (fx->reductionDb(), -60.0f) << "gate starts closed";
    // Two calls are needed: the reading after the first is still that of the closed gate. The
    // buffers are processed in place, so the second call gets the first one's output as its input.
    fx->processWithKey (l.data(), r.data(), silentKey.data(), nullptr, 4800);
    EXPECT_FLOAT_EQ (fx->reductionDb(), 0.0f) << "opened by the right input";
}

TEST (DigitalHall, DepthZeroGivesOnlyTheEarlyReflections)
{
    auto fx = timetest::make (createDigitalHall);
    set (*fx, "Depth", 0.0f);
    // Only the left input is fed, which is where the factor 0.5 of the mono copy in the expected
    // tap level comes from.
    const auto out = timetest::run (*fx, { testkit::impulse (9600, 0), std::vector<float> (9600, 0.0f) });
    const int first = testkit::impulseDelay (out.left);
    // First left tap at 7 ms: 0.56 x 0.8 x 0.5 (mono copy).
    EXPECT_NEAR (first, 336, 1);
    EXPECT_NEAR (out.left[(size_t) first], 0.56f * 0.8f * 0.5f, 1.0e-6f);
    // Exact zeros before the first tap also show that no dry signal passes at the effect's initial
    // "Mix".
    for (int i = 0; i < first; ++i)
        ASSERT_EQ (out.left[(size_t) i], 0.0f);
    // Nothing after the last (67 ms) tap: no late tail at depth 0.
    EXPECT_EQ (testkit::peak (std::span<const float> (out.right.data() + 3300, 6000)), 0.0);
}

TEST (DigitalHall, ProgramChangeSilencesTheTailAndMixZeroIsDry)
{
    auto fx = timetest::make (createDigitalHall);
    set (*fx, "Depth", 100.0f);
    auto burst = testkit::whiteNoise (4800, 5, 0.5f);
    // The noise lasts 0.1 s and silence fills the rest of the 0.5 s, so the window from 0.4 to 0.5
    // s holds nothing but tail.
    burst.resize (24000, 0.0f);
    const auto before = timetest::run (*fx, timetest::stereo (burst));
    // Without an audible tail before the change, the silence checked after it would prove nothing.
    EXPECT_GT (testkit::rms (window (before.left, 0.4, 0.5)), 1.0e-3);
    // The program is changed on the same effect between two runs, while its lines are still full;
    // the second run feeds silence, so whatever sounds comes from the old contents.
    set (*fx, "Program", 1.0f);
    const auto after = timetest::run (*fx, timetest::stereo (std::vector<float> (4800, 0.0f)));
    // The emptied lines give silence for the shortest "Room" line (435 samples); only the
    // small residue of the decay filters, which keep their state, follows.
    EXPECT_EQ (testkit::peak (std::span<const float> (after.left.data(), 435)), 0.0);
    EXPECT_LT (testkit::peakDb (after.left), testkit::peakDb (window (before.left, 0.4, 0.5)) - 20.0);

    auto dry = timetest::make (createDigitalHall);
    set (*dry, "Mix", 0.0f);
    const auto noise = testkit::whiteNoise (4800, 6);
    EXPECT_EQ (timetest::run (*dry, timetest::stereo (noise)).left, noise);
}

TEST (PlateReverb, PreDelayShiftsTheWetSignalExactly)
{
    // Returns the index of the first sample that is not practically zero, or -1 for a silent
    // render.
    auto firstOutput = [] (float preDelayMs)
    {
        auto fx = timetest::make (createPlateReverb);
        set (*fx, "Pre-Delay", preDelayMs);
        const auto out = timetest::run (*fx, timetest::stereo (testkit::impulse (12000, 0)));
        for (size_t i = 0; i < out.left.size(); ++i)
            if (std::abs (out.left[i]) > 1.0e-12f)
                return (int) i;
        return -1;
    };
    // The difference of two renders cancels the plate's own delay to its first output and leaves
    // the pre-delay: 100 ms x 48 = 4800 samples. A dry path would put both first samples at 0 and
    // fail the check.
    EXPECT_EQ (firstOutput (100.0f) - firstOutput (0.0f), 4800);
}

TEST (PlateReverb, WidthZeroMakesBothChannelsMidAndMixZeroIsDry)
{
    auto fx = timetest::make (createPlateReverb);
    set (*fx, "Width", 0.0f);
    // The channels get different noise, so identical outputs can only come from the width stage.
    // Here they must match exactly, without a tolerance.
    const auto out = timetest::run (*fx, { testkit::whiteNoise (9600, 1, 0.5f), testkit::whiteNoise (9600, 2, 0.5f) });
    EXPECT_EQ (out.left, out.right);

    auto dry = timetest::make (createPlateReverb);
    set (*dry, "Mix", 0.0f);
    const auto noise = testkit::whiteNoise (4800, 6);
    EXPECT_EQ (timetest::run (*dry, timetest::stereo (noise)).left, noise);
}

TEST (NonLinReverb, GatedBurstEndsAfterItsLength)
{
    auto fx = timetest::make (createNonLinReverb);
    const auto out = timetest::run (*fx, timetest::stereo (testkit::impulse (48000, 0)));
    EXPECT_LT (std::abs (out.left[0]), 1.0e-6f) << "no direct path";
    // The level is first measured over the burst itself and must exceed -50 dB, so that the drop
    // of 30 dB below is taken from a real signal. The 50 ms between the two windows keep the end
    // of the burst out of the second.
    const double burstDb = testkit::rmsDb (window (out.left, 0.0, 0.25));
    EXPECT_GT (burstDb, -50.0);
    EXPECT_LT (testkit::rmsDb (window (out.left, 0.3, 0.5)), burstDb - 30.0) << "only the allpass ring-out after 250 ms";
}

TEST (NonLinReverb, SameSettingsGiveTheSameOutputAfterReset)
{
    auto fx = timetest::make (createNonLinReverb);
    set (*fx, "Shape", 2.0f);
    const auto in = timetest::stereo (testkit::whiteNoise (24000, 3, 0.5f));
    const auto first = timetest::run (*fx, in);
    // The reset must clear all the state left by the first run. Anything left in a line or filter,
    // or a pattern drawn anew, would break the bit-exact comparison.
    fx->reset();
    const auto second = timetest::run (*fx, in);
    EXPECT_EQ (first.left, second.left);
    EXPECT_EQ (first.right, second.right);
}

TEST (NonLinReverb, ChangeDuringACrossfadeWaitsForItToEnd)
{
    // Regression: a second redesign inside the 40 ms crossfade replaced the partly
    // mixed pattern and clicked while "Length" was dragged. Now the second change
    // waits: until the first crossfade ends (1920 samples) the output equals that of
    // an effect that saw only the first change.
    auto dragged = timetest::make (createNonLinReverb);
    auto single = timetest::make (createNonLinReverb);
    const auto in = testkit::whiteNoise (48000, 8, 0.5f);
    std::vector<float> outDragged = in, outSingle = in, rightD = in, rightS = in;
    const int block = 64;
    for (int start = 0, b = 0; start < 48000; start += block, ++b)
    {
        // Block 100 starts at sample 6400. Both effects get the same first change there, before
        // they process the block.
        if (b == 100)
        {
            set (*dragged, "Length", 400.0f);
            set (*single, "Length", 400.0f);
        }
        // Only the dragged effect sees 39 more values, 405 to 595. The crossfade takes 1920 / 64 =
        // 30 blocks, so the drag goes on past its end and a change is waiting when it finishes.
        if (b > 100 && b < 140)
            set (*dragged, "Length", 400.0f + 5.0f * (float) (b - 100));
        dragged->process (outDragged.data() + start, rightD.data() + start, block);
        single->process (outSingle.data() + start, rightS.data() + start, block);
    }
    const size_t changeAt = 100 * block, fadeEnd = changeAt + 1920;
    for (size_t i = 0; i < fadeEnd; ++i)
        ASSERT_EQ (outDragged[i], outSingle[i]) << i;
    // The outputs must differ 200 samples after the fade; otherwise the test would also pass if
    // the later changes were simply lost.
    EXPECT_NE (outDragged[fadeEnd + 200], outSingle[fadeEnd + 200]) << "the waiting change was applied afterwards";
}

TEST (Halo, FreezeHoldsTheTailEnergy)
{
    // Regression: the tank's clipper s / (1 + 0.25 |s|) also compressed small values and
    // took about 5 dB from a frozen tail at this level within 5 s.
    auto fx = timetest::make (createHalo);
    set (*fx, "Mix", 100.0f);
    set (*fx, "Bloom", 0.0f);
    set (*fx, "Shimmer", 0.0f);
    // Noise low-passed at 400 Hz: the modulated lines' interpolation darkens a frozen
    // tail, which is their nature; what must hold is the level.
    auto burst = testkit::whiteNoise (48000, 9, 0.5f);
    dsp::Biquad lowPass;
    lowPass.setCoefficients (dsp::rbj::lowPass (400.0, 48000.0));
    lowPass.process (burst.data(), (int) burst.size());
    timetest::run (*fx, { burst, testkit::whiteNoise (48000, 10, 0.0f) });
    // Freeze is switched on between the runs, so the tank holds what the burst left in it and the
    // following 6 s have silence as input.
    set (*fx, "Freeze", 1.0f);
    const auto out = timetest::run (*fx, timetest::stereo (std::vector<float> (48000 * 6, 0.0f)));
    auto energyDb = [&] (double from, double to)
    {
        // Adds the powers of both channels before taking the logarithm, because a modulated tail
        // may move between left and right without losing energy.
        return 10.0 * std::log10 (std::pow (testkit::rms (window (out.left, from, to)), 2) + std::pow (testkit::rms (window (out.right, from, to)), 2));
    };
    // Measuring starts 0.5 s after the switch, so the transition into freeze does not count as a
    // loss.
    const double early = energyDb (0.5, 1.5);
    const double late = energyDb (5.0, 6.0);
    EXPECT_GT (early, -50.0);
    EXPECT_NEAR (late, early, 1.0) << "over 5 s of freeze";
    EXPECT_NEAR (fx->readouts[2].load(), 1.0f, 1.0e-3f) << "freeze amount readout";
}

TEST (Halo, TankStaysBoundedUnderFullScaleNoiseWithMaximumShimmer)
{
    auto fx = timetest::make (createHalo);
    set (*fx, "Shimmer", 3.0f);
    set (*fx, "Shimmer Amount", 100.0f);
    set (*fx, "Decay", 30.0f);
    set (*fx, "Size", 100.0f);
    set (*fx, "Bloom", 0.0f);
    set (*fx, "Mix", 100.0f);
    set (*fx, "Out", 12.0f);
    const auto out = timetest::run (*fx, { testkit::whiteNoise (48000 * 6, 1, 1.0f), testkit::whiteNoise (48000 * 6, 2, 1.0f) }, 512);
    // Checked before the levels, since comparisons with NaN are false and could hide a broken
    // sample from a peak search.
    ASSERT_TRUE (testkit::allFinite (out.left) && testkit::allFinite (out.right));
    // Each tank line is soft-clipped to +-4; the output stays within a fixed bound.
    EXPECT_LT (testkit::peak (out.left), 40.0);
    // Clipping would keep even a runaway tank under the peak limit, so slow growth is looked for
    // separately: the last second may be at most 3 dB louder than the third.
    EXPECT_LT (testkit::rmsDb (window (out.left, 5.0, 6.0)), testkit::rmsDb (window (out.left, 2.0, 3.0)) + 3.0) << "not growing";
}

TEST (Halo, SyncedTremoloWithTheClockStoppedLeavesTheWetSignalAlone)
{
    // Lives until both renders are done, then restores the program-wide clock. The position 3.0 is
    // not zero, so a modulator driven by the stopped position could show in the output.
    timetest::BeatClock clock (false, 3.0);
    const auto in = timetest::stereo (testkit::whiteNoise (24000, 4, 0.5f));
    auto plain = timetest::make (createHalo);
    auto synced = timetest::make (createHalo);
    set (*synced, "Tremolo", 1.0f);
    set (*synced, "Tremolo Sync", 1.0f);
    set (*synced, "Tremolo Depth", 100.0f);
    set (*synced, "Pan", 1.0f);
    set (*synced, "Pan Sync", 1.0f);
    // Bit-exact equality: with the clock stopped, full tremolo depth and pan must not even rescale
    // the signal.
    EXPECT_EQ (timetest::run (*plain, in).left, timetest::run (*synced, in).left);
}

TEST (Halo, OutGainScalesDryAndWet)
{
    auto fx = timetest::make (createHalo);
    set (*fx, "Mix", 0.0f);
    set (*fx, "Out", -12.0f);
    const auto noise = testkit::whiteNoise (4800, 5, 0.5f);
    const auto out = timetest::run (*fx, timetest::stereo (noise));
    const float g = std::pow (10.0f, -12.0f / 20.0f);
    // ASSERT_FLOAT_EQ allows a few units in the last place, as the effect may reach the gain of
    // -12 dB by another calculation than the pow above.
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_FLOAT_EQ (out.left[i], noise[i] * g) << i;
    EXPECT_NEAR (g, 0.251f, 0.001f);
}

TEST (VocalReverb, MixZeroIsTheExactDrySignal)
{
    auto fx = timetest::make (createVocalReverb);
    set (*fx, "Mix", 0.0f);
    // Different noise in each channel would expose any crossfeed or swap in the dry path.
    const auto a = testkit::whiteNoise (9600, 1), b = testkit::whiteNoise (9600, 2);
    const auto out = timetest::run (*fx, { a, b });
    EXPECT_EQ (out.left, a);
    EXPECT_EQ (out.right, b);
}

TEST (VocalReverb, DeEssAmountNeverExceedsEightyFivePercent)
{
    // Regression: read literally, D = s x q limited to 0..1 reaches 1 on a pure
    // sibilant; D = s x clamp (q, 0, 1) keeps it at most 0.85.
    auto fx = timetest::make (createVocalReverb);
    set (*fx, "De-Ess", 100.0f);
    timetest::run (*fx, timetest::stereo (testkit::sine (12000.0, 48000.0, 9600, 0.5f)));
    // The readout is a gain in dB. A reduction of 0.85 leaves a gain of 0.15, which reads about
    // -16.5 dB.
    const float amount = 1.0f - std::pow (10.0f, fx->readouts[1].load() / 20.0f);
    EXPECT_NEAR (amount, 0.85f, 0.01f);

    auto none = timetest::make (createVocalReverb);
    set (*none, "De-Ess", 0.0f);
    timetest::run (*none, timetest::stereo (testkit::sine (12000.0, 48000.0, 9600, 0.5f)));
    EXPECT_FLOAT_EQ (none->readouts[1].load(), 0.0f);
}

TEST (VocalReverb, LoudVoiceDucksTheReverbByDuck)
{
    auto fx = timetest::make (createVocalReverb);
    set (*fx, "Duck", 6.0f);
    timetest::run (*fx, timetest::stereo (testkit::sine (300.0, 48000.0, 24000, 0.1f)));
    // The first 0.5 s lets the ducking settle and the second, short run gives the reading. 24000
    // samples hold exactly 150 cycles of 300 Hz, so the sine continues without a jump that could
    // disturb the detector.
    timetest::run (*fx, timetest::stereo (testkit::sine (300.0, 48000.0, 480, 0.1f)));
    EXPECT_NEAR (fx->reductionDb(), -6.0f, 0.1f);

    auto quiet = timetest::make (createVocalReverb);
    timetest::run (*quiet, timetest::stereo (testkit::sine (300.0, 48000.0, 24000, 0.002f))); // -54 dB
    EXPECT_FLOAT_EQ (quiet->reductionDb(), 0.0f);
}

TEST (Halo, ShimmerFeedsTheTailAnOctaveAndAFifthUp)
{
    auto tailLevels = [] (float shimmer)
    {
        auto fx = timetest::make (createHalo);
        set (*fx, "Mix", 100.0f);
        set (*fx, "Bloom", 0.0f);
        set (*fx, "Shimmer", shimmer);
        set (*fx, "Shimmer Amount", 100.0f);
        auto in = testkit::sine (440.0, 48000.0, 48000, 0.3f);
        // The tone stops after 1 s and silence follows, so the window from 1.5 to 2.5 s contains
        // only the tail.
        in.resize (48000 * 3, 0.0f);
        const auto out = timetest::run (*fx, timetest::stereo (in));
        const auto tail = window (out.left, 1.5, 2.5);
        const double base = testkit::goertzelDb (tail, 440.0, 48000.0);
        // Both levels are relative to the 440 Hz level of the same tail, so a shimmer setting that
        // changes the overall loudness does not count. 1.4983 is seven equal-tempered semitones,
        // about 659 Hz.
        return std::array<double, 2> { testkit::goertzelDb (tail, 880.0, 48000.0) - base, testkit::goertzelDb (tail, 440.0 * 1.4983, 48000.0) - base };
    };
    const auto off = tailLevels (0.0f), octave = tailLevels (1.0f), fifth = tailLevels (2.0f);
    EXPECT_GT (octave[0], off[0] + 15.0);
    EXPECT_GT (fifth[1], off[1] + 15.0);
}

TEST (DigitalHall, BassTimeStretchesTheDecayBelowTheCrossover)
{
    auto tailDb = [] (float bassTime)
    {
        auto fx = timetest::make (createDigitalHall);
        set (*fx, "Reverb Time", 1.0f);
        set (*fx, "Bass Time", bassTime);
        set (*fx, "Crossover", 500.0f);
        // The 120 Hz tone lies far below the 500 Hz crossover, and "Bass Time" is all that differs
        // between the two calls, so the level difference is due to the low band's decay.
        auto in = testkit::sine (120.0, 48000.0, 24000, 0.5f);
        in.resize (48000 * 2, 0.0f);
        const auto out = timetest::run (*fx, timetest::stereo (in));
        return testkit::rmsDb (window (out.left, 1.2, 1.5));
    };
    // 1 s after the tone the long bass time keeps the low end some 30 dB louder.
    EXPECT_GT (tailDb (3.0f), tailDb (0.3f) + 30.0);
}
