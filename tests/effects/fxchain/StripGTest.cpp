// The Channel Strip effect by measurement: the default pass-through, stage
// order, automatic release, its own filters and block-length independence.

#include "effects/fxchain/FxChainEffects.h"
#include "effects/fxchain/StripGEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"
#include "tests/support/effects/EffectTestKit.h"

#include <array>
#include <gtest/gtest.h>
#include <span>
#include <string>

using namespace ChannelStrip;

namespace
{
// Positions in the effect's parameter table, so they have to agree with the row order of
// expectedParams below. Counting rows from zero, HPF is row 2, Comp Ratio row 8 and Dns Learn row
// 43. Where a test passes a bare index such as 9 or 34, it counts the same rows: Comp Thresh and
// Comp Peak.
enum
{
    pHpf = 2,
    pLpf = 3,
    pCompRatio = 8,
    pCompAutoRel = 33,
    pDenoiseIn = 36,
    pDnsLearn = 43,
};

// The saved table, transcribed from the effect's description.
const ParamInfo expectedParams[] = {
    { "Trim", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "INPUT", 0.1f, nullptr, -1, 0 },
    { "Invert", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "INPUT", 1.0f, "Off|On", -1, 0 },
    { "HPF", 20.0f, 20000.0f, 20.0f, "Hz", 632.0f, 0, "INPUT", 0.0f, nullptr, -1, 0 },
    { "LPF", 20.0f, 20000.0f, 20000.0f, "Hz", 632.0f, 0, "INPUT", 0.0f, nullptr, -1, 0 },
    { "Exp Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "EXPANDER", 1.0f, "Expander|Gate", -1, 0 },
    { "Exp Thresh", -80.0f, 0.0f, -80.0f, "dB", -30.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Exp Range", 0.0f, 60.0f, 24.0f, "dB", 0.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Exp Release", 10.0f, 2000.0f, 150.0f, "ms", 300.0f, 0, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Comp Ratio", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "2:1|4:1|10:1", -1, 0 },
    { "Comp Thresh", -60.0f, 0.0f, 0.0f, "dB", -24.0f, 1, "COMPRESSOR", 0.0f, nullptr, -1, 0 },
    { "Comp Attack", 0.1f, 200.0f, 10.0f, "ms", 10.0f, 1, "COMPRESSOR", 0.1f, nullptr, -1, 0 },
    { "Comp Release", 5.0f, 2000.0f, 400.0f, "ms", 300.0f, 0, "COMPRESSOR", 0.0f, nullptr, 33, 0 },
    { "Comp Makeup", 0.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "COMPRESSOR", 0.0f, nullptr, -1, 0 },
    { "LF Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "LF Freq", 20.0f, 400.0f, 90.0f, "Hz", 100.0f, 0, "EQ", 0.0f, nullptr, -1, 0 },
    { "LF Shape", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "EQ", 1.0f, "Bell|Shelf", -1, 0 },
    { "LMF Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "LMF Freq", 200.0f, 2500.0f, 800.0f, "Hz", 1000.0f, 0, "EQ", 0.0f, nullptr, -1, 0 },
    { "LMF Q", 0.3f, 8.0f, 0.9f, "", 1.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "HMF Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "HMF Freq", 600.0f, 8000.0f, 3200.0f, "Hz", 3000.0f, 0, "EQ", 0.0f, nullptr, -1, 0 },
    { "HMF Q", 0.3f, 8.0f, 1.2f, "", 1.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "HF Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "HF Freq", 2000.0f, 20000.0f, 8000.0f, "Hz", 6000.0f, 0, "EQ", 0.0f, nullptr, -1, 0 },
    { "HF Shape", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "EQ", 1.0f, "Bell|Shelf", -1, 0 },
    { "EQ Position", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "EQ", 1.0f, "Pre Comp|Post Comp", -1, 0 },
    { "Lim Ceiling", -12.0f, 0.0f, 0.0f, "dB", 0.0f, 1, "LIMITER", 0.1f, nullptr, -1, 0 },
    { "Lim Release", 10.0f, 500.0f, 100.0f, "ms", 100.0f, 0, "LIMITER", 0.0f, nullptr, -1, 0 },
    { "Out Trim", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.1f, nullptr, -1, 0 },
    { "Expander In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "IN", 1.0f, "Off|On", -1, 0 },
    { "Compressor In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "IN", 1.0f, "Off|On", -1, 0 },
    { "EQ In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "IN", 1.0f, "Off|On", -1, 0 },
    { "Limiter In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "IN", 1.0f, "Off|On", -1, 0 },
    { "Comp Auto Rel", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "Off|On", -1, 0 },
    { "Comp Peak", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "RMS|Peak", -1, 0 },
    { "Filters To Dyn", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "INPUT", 1.0f, "Off|On", -1, 0 },
    { "Denoise In", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "IN", 1.0f, "Off|On", -1, 0 },
    { "De-esser In", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "IN", 1.0f, "Off|On", -1, 0 },
    { "Dns Amount", 0.0f, 100.0f, 70.0f, "%", 50.0f, 0, "DENOISE", 0.0f, nullptr, -1, 0 },
    { "Dns Range", 0.0f, 40.0f, 24.0f, "dB", 24.0f, 1, "DENOISE", 0.0f, nullptr, -1, 0 },
    { "Dns Attack", 1.0f, 200.0f, 10.0f, "ms", 20.0f, 1, "DENOISE", 0.1f, nullptr, -1, 0 },
    { "Dns Release", 20.0f, 2000.0f, 250.0f, "ms", 250.0f, 1, "DENOISE", 0.1f, nullptr, -1, 0 },
    { "Dns Latency", 0.0f, 3.0f, 3.0f, "", 0.0f, 0, "DENOISE", 1.0f, "Quality|Low|Ultra Low|Zero", -1, 0 },
    { "Dns Learn", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "DENOISE", 1.0f, "Off|On", -1, 0 },
    { "Des Freq", 2000.0f, 12000.0f, 6500.0f, "Hz", 6000.0f, 0, "DE-ESSER", 0.0f, nullptr, -1, 0 },
    { "Des Thresh", -60.0f, 0.0f, -30.0f, "dB", -30.0f, 1, "DE-ESSER", 0.0f, nullptr, -1, 0 },
    { "Des Range", 0.0f, 24.0f, 12.0f, "dB", 12.0f, 1, "DE-ESSER", 0.0f, nullptr, -1, 0 },
    { "Des Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "DE-ESSER", 1.0f, "Split|Wide", -1, 0 },
    { "Des Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "DE-ESSER", 1.0f, "Off|On", -1, 0 },
    { "Exp Attack", 0.1f, 100.0f, 1.0f, "ms", 1.0f, 1, "EXPANDER", 0.1f, nullptr, -1, 0 },
};

// Builds the strip directly, without a lookup by type code, and gives it the registry's factory
// for creating effects. It comes back unprepared, so a test can set parameters first, and it must
// call prepare before rendering.
std::unique_ptr<InsertEffect> makeStrip()
{
    std::unique_ptr<InsertEffect> fx;
    createStripG (fx, registryEffectFactory());
    return fx;
}

// Feeds the same mono signal to both channels and returns only the left one. process works in
// place, so the input is copied first and stays available for comparison. The effect is not reset,
// so a second call continues from the state the first one left. blockSize must be positive, since
// the loop advances by it.
std::vector<float> render (InsertEffect& fx, const std::vector<float>& mono, int blockSize)
{
    std::vector<float> l = mono, r = mono;
    // The last block is shortened to what remains: 24000 samples at 512 give 46 full blocks and
    // one of 448.
    for (size_t i = 0; i < l.size(); i += (size_t) blockSize)
        fx.process (l.data() + i, r.data() + i, (int) std::min<size_t> ((size_t) blockSize, l.size() - i));
    return l;
}

// Steady gain at one frequency, in dB. It renders one second of a sine with a peak of 0.1 and
// measures only the second half, which leaves out the latency, the filters' onset and the settling
// of the detectors. Subtracting the input's level from the output's cancels the level of the tone
// itself.
double toneGainDb (InsertEffect& fx, double hz, double rate)
{
    const int n = (int) rate;
    const auto in = testkit::sine (hz, rate, n, 0.1f);
    const auto out = render (fx, in, 512);
    // For the frequencies used here, half a second holds a whole number of cycles, for example 125
    // at 250 Hz, so the single-frequency measurement is not blurred by a cut cycle.
    const std::span<const float> tail (out.data() + n / 2, (size_t) (n / 2));
    const std::span<const float> inTail (in.data() + n / 2, (size_t) (n / 2));
    return testkit::goertzelDb (tail, hz, rate) - testkit::goertzelDb (inTail, hz, rate);
}
} // namespace

TEST (StripG, registeredUnderItsCodeWithFiftyParameters)
{
    // Created by type code here, unlike in the other tests, so the registration itself is
    // exercised.
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, 42);
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (fx->typeCode(), 42);
    EXPECT_EQ (fx->name(), "Channel Strip");
    EXPECT_EQ (fx->numParams(), 50);
    EXPECT_EQ (fx->keyParamIndex(), -1);
    // The code and the name could be right on another class, so the concrete type is checked as
    // well.
    EXPECT_NE (dynamic_cast<StripGEffect*> (fx.get()), nullptr);
    EXPECT_EQ (insertEffectName (37), "FX Chain");
    EXPECT_EQ (insertEffectName (42), "Channel Strip");
    // Compares the live table with the transcribed one. Saved values are found by position, so a
    // new parameter belongs at the end and an existing row must keep its place.
    EXPECT_TRUE (testkit::paramTableMatches (*fx, expectedParams));
}

// With the default settings, a tone at -20 dB peak lies above the expander's -80 dB threshold and
// below the compressor's threshold and the limiter's ceiling, both at 0 dB. No dynamics stage has
// a reason to change it, which leaves a pure delay.
TEST (StripG, defaultsPassAQuietSignalDelayedByTheReportedLatency)
{
    auto fx = makeStrip();
    fx->prepare (48000.0, 512);
    const int latency = fx->latencySamples();
    EXPECT_GT (latency, 0); // expander and limiter look-ahead
    const auto in = testkit::sine (440.0, 48000.0, 24000, 0.1f);
    const auto out = render (*fx, in, 512);
    EXPECT_EQ (testkit::bestAlignment (in, out, 2000), latency);
    // The second half starts well after the delayed onset, and 12000 samples hold exactly 110
    // cycles of 440 Hz, so the RMS values can be compared without lining up the two signals.
    const std::span<const float> tail (out.data() + 12000, 12000);
    EXPECT_NEAR (testkit::rmsDb (tail), testkit::rmsDb (std::span<const float> (in.data() + 12000, 12000)), 0.2);
}

// The first argument puts stage 1 in second place instead of stage 2, and the second moves stage 5
// from before stages 3 and 4 to after them. Stage 0 stays first and stage 8 last in all four
// cases.
TEST (StripG, stageOrderFollowsExpModeAndEqPosition)
{
    using Order = std::array<int, 6>;
    EXPECT_EQ (stripStageOrder (false, false), (Order { 0, 2, 5, 3, 4, 8 }));
    EXPECT_EQ (stripStageOrder (false, true), (Order { 0, 2, 3, 4, 5, 8 }));
    EXPECT_EQ (stripStageOrder (true, false), (Order { 0, 1, 5, 3, 4, 8 }));
    EXPECT_EQ (stripStageOrder (true, true), (Order { 0, 1, 3, 4, 5, 8 }));
}

// The release time falls in a straight line from 1200 ms at no reduction to 100 ms at 12 dB, about
// 92 ms per dB. At -6 dB that is 1200 - 550 = 650 ms. Deeper reduction stays at 100 ms.
TEST (StripG, automaticReleaseFollowsTheGainReduction)
{
    EXPECT_FLOAT_EQ (stripAutoReleaseMs (0.0f), 1200.0f);
    EXPECT_FLOAT_EQ (stripAutoReleaseMs (-6.0f), 650.0f);
    EXPECT_FLOAT_EQ (stripAutoReleaseMs (-12.0f), 100.0f);
    EXPECT_FLOAT_EQ (stripAutoReleaseMs (-30.0f), 100.0f);
    // NaN counts as no reduction and gives the longest release, so a bad reading cannot spread
    // into the release time.
    EXPECT_FLOAT_EQ (stripAutoReleaseMs (std::nanf ("")), 1200.0f);
}

// -3.01 dB is half the power, the usual definition of a corner. The second tone lies two octaves
// into the stop band, where a first-order filter would lose only about 12 dB, so the -20 dB limit
// demands a steeper slope.
TEST (StripG, filtersAreThreeDbDownAtTheirCorner)
{
    auto hp = makeStrip();
    hp->setParamClamped (pHpf, 1000.0f);
    hp->prepare (48000.0, 512);
    EXPECT_NEAR (toneGainDb (*hp, 1000.0, 48000.0), -3.01, 0.25);
    // This runs on the same instance, still ringing from the 1 kHz tone. That tail falls into the
    // half second that toneGainDb ignores.
    EXPECT_LT (toneGainDb (*hp, 250.0, 48000.0), -20.0);

    auto lp = makeStrip();
    lp->setParamClamped (pLpf, 1000.0f);
    lp->prepare (48000.0, 512);
    EXPECT_NEAR (toneGainDb (*lp, 1000.0, 48000.0), -3.01, 0.25);
    EXPECT_LT (toneGainDb (*lp, 4000.0, 48000.0), -20.0);

    // At the end stops neither filter acts.
    auto flat = makeStrip();
    // 19900 Hz is 100 Hz short of the upper stop and still has to count as open. The high-pass
    // stays at its default of 20 Hz, its lower stop.
    flat->setParamClamped (pLpf, 19900.0f);
    flat->prepare (48000.0, 512);
    EXPECT_NEAR (toneGainDb (*flat, 15000.0, 48000.0), 0.0, 0.1);
}

TEST (StripG, highPassAboveNyquistStaysFiniteAt32k)
{
    // Regression: a 20 kHz corner at 32 kHz was designed above Nyquist and blew up.
    auto fx = makeStrip();
    fx->setParamClamped (pHpf, 20000.0f);
    fx->prepare (32000.0, 512);
    // Broadband noise excites the filter at all frequencies, and a diverging filter would show up
    // as infinities or NaN in the output.
    const auto out = render (*fx, testkit::whiteNoise (32000, 5, 0.5f), 512);
    EXPECT_TRUE (testkit::allFinite (out));
    // 1 kHz lies nearly four octaves below that corner, where a second-order slope already gives
    // about 46 dB of loss.
    EXPECT_LT (toneGainDb (*fx, 1000.0, 32000.0), -40.0); // acts as a high-pass at 14.4 kHz
}

TEST (StripG, compRatioRoundsToTheNearestChoice)
{
    // The ratio choice is rounded (1.6 gives 10:1): measured as the static slope.
    auto slopeAt = [] (float choice)
    {
        // A fresh strip for each ratio, so no gain reduction carries over from the previous
        // measurement.
        auto fx = makeStrip();
        fx->setParamClamped (pCompRatio, choice);
        fx->setParamClamped (9, -40.0f); // threshold
        fx->prepare (48000.0, 512);
        return toneGainDb (*fx, 1000.0, 48000.0); // input at -23 dBFS
    };
    // With the tone about 17 dB over the threshold, ideal ratios of 2:1, 4:1 and 10:1 cut 8.5,
    // 12.75 and 15.3 dB. The steps of 4.25 and 2.55 dB clear the margins of 3.0 and 1.5 below.
    // Truncating 1.6 would select 4:1 and fail the second check.
    const double r2 = slopeAt (0.4f), r4 = slopeAt (1.0f), r10a = slopeAt (1.6f), r10b = slopeAt (2.0f);
    EXPECT_LT (r4, r2 - 3.0);
    EXPECT_LT (r10a, r4 - 1.5);
    EXPECT_NEAR (r10a, r10b, 0.05);
}

// One call with 10000 samples must equal calls of 4096, 4096 and 1808 samples bit for bit,
// although prepare was told 512. Filter, detector and gain state therefore has to carry across the
// cuts without a difference.
TEST (StripG, longBlocksRenderAsChunks)
{
    auto whole = makeStrip();
    auto chunked = makeStrip();
    // Both instances get identical settings in the same order, so only the block lengths can make
    // their outputs differ.
    for (auto* fx : { whole.get(), chunked.get() })
    {
        fx->setParamClamped (pHpf, 120.0f);
        fx->setParamClamped (34, 0.0f); // RMS detector
        fx->setParamClamped (9, -30.0f);
        fx->prepare (48000.0, 512);
    }
    const auto in = testkit::pinkNoise (10000, 9, 0.5f);
    const auto a = render (*whole, in, 10000);
    std::vector<float> l = in, r = in;
    int offset = 0;
    for (int n : { 4096, 4096, 1808 })
    {
        chunked->process (l.data() + offset, r.data() + offset, n);
        offset += n;
    }
    // Checked separately, because two equal infinities would pass the comparison below.
    EXPECT_TRUE (testkit::allFinite (a));
    EXPECT_EQ (a, l);
}

TEST (StripG, learningTurnsTheDenoiserOn)
{
    auto fx = makeStrip();
    fx->prepare (48000.0, 512);
    fx->setParamClamped (pDnsLearn, 1.0f);
    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    // One block is enough for the strip to notice the learn switch and raise Denoise In from its
    // default of Off. Learning itself is still running, so its own switch stays on.
    fx->process (l.data(), r.data(), 512);
    EXPECT_EQ (fx->getParam (pDenoiseIn), 1.0f);
    EXPECT_EQ (fx->getParam (pDnsLearn), 1.0f);

    // The next blocks start the pass; when the denoiser ends it, "Dns Learn" returns to Off.
    render (*fx, testkit::whiteNoise (48000 * 3, 21, 0.05f), 512);
    // The strip clears this parameter itself during processing, so code that displays it has to
    // read it again.
    EXPECT_EQ (fx->getParam (pDnsLearn), 0.0f);
    // An assertion that stops the test, since value 0 has the meaning checked below only in a
    // state of this layout.
    ASSERT_EQ (fx->stateValueCount(), 258);
    EXPECT_EQ (fx->stateValue (0), 1.0); // a profile has been learned
}

TEST (StripG, expRangeBoundsTheExpanderAndTheGateAlike)
{
    // A -20 dBFS tone 20 dB under the threshold: the expander (3:1) would cut 40 dB
    // and the gate closes, so both stop at the range.
    for (const bool gateMode : { false, true })
        for (const float rangeDb : { 12.0f, 24.0f })
        {
            SCOPED_TRACE (std::string (gateMode ? "gate" : "expander") + " range " + std::to_string (rangeDb));
            auto fx = makeStrip();
            fx->setParamClamped (4, gateMode ? 1.0f : 0.0f);
            fx->setParamClamped (5, 0.0f); // Exp Thresh
            // The range is the only limit that differs between the runs. The compressor threshold
            // and the EQ gains keep their defaults of 0 dB, so the measured loss comes from the
            // expander stage.
            fx->setParamClamped (6, rangeDb);
            fx->prepare (48000.0, 512);
            EXPECT_NEAR (toneGainDb (*fx, 1000.0, 48000.0), -rangeDb, 1.0);
        }
}

TEST (StripG, parametersMovedBetweenBlocksReachTheStagesAtTheNextBlock)
{
    // The strip writes an inner parameter only when it moved: a move, and a move back
    // to the earlier value, must each arrive with the next block.
    auto fx = makeStrip();
    fx->prepare (48000.0, 512);
    // eqParamValue is called on the concrete class, which gives a view of what the inner EQ really
    // received.
    auto* strip = dynamic_cast<StripGEffect*> (fx.get());
    ASSERT_NE (strip, nullptr);
    constexpr int lfGain = 13, compThresh = 9, innerBand1Gain = 8;
    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    // The second 0.0 is the telling step: a strip that compared with the first value instead of
    // the last one written would leave the EQ at 6 dB.
    for (const float gainDb : { 0.0f, 6.0f, 0.0f, -4.5f })
    {
        fx->setParamClamped (lfGain, gainDb);
        // Silence will do, because the parameters are handed on by the process call whatever the
        // signal is.
        fx->process (l.data(), r.data(), 512);
        EXPECT_EQ (strip->eqParamValue (innerBand1Gain), gainDb);
    }

    // The compressor hears its threshold move: -23 dBFS passes at 0 dB, is cut at -40
    // and comes back once the threshold returns.
    EXPECT_NEAR (toneGainDb (*fx, 1000.0, 48000.0), 0.0, 0.3);
    fx->setParamClamped (compThresh, -40.0f);
    const double cutDb = toneGainDb (*fx, 1000.0, 48000.0);
    EXPECT_LT (cutDb, -6.0);
    fx->setParamClamped (compThresh, 0.0f);
    // The reduction is still fading in this measurement, so only a partial recovery is required.
    // The next call measures a second later and expects the full level.
    EXPECT_GT (toneGainDb (*fx, 1000.0, 48000.0), cutDb + 3.0); // releasing (400 ms)
    EXPECT_NEAR (toneGainDb (*fx, 1000.0, 48000.0), 0.0, 0.3);
}
