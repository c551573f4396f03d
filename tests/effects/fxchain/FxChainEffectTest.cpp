// The FX Chain effect's engine by measurement: latency alignment, bit-exact
// defaults, order cleaning, bypass crossfades, Live, key routing and the saved
// state (parameters plus state values).

#include "FxChainTestSupport.h"

#include "effects/registry/EffectRegistry.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"
#include "tests/support/effects/EffectTestKit.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace ChannelStrip;
using namespace fxchaintest;

// Builds chains through makeChain and checks them by the audio they render, the latency they
// report and the values they store. A test sets slot, bypass, mirror or mode parameters, then
// calls prepare, or ensureNow on a prepared chain, so that newly chosen kinds exist, and runs a
// block so that the engine takes up later changes. Slot parameters hold kind + 1, with 0 for an
// empty slot. Comparisons are exact where audio should only be delayed, and use tolerances where
// gains or fades are computed.
TEST (FxChainEffect, defaultChainIsTheBypassedLatencyAndBitExact)
{
    auto fx = makeChain();
    EXPECT_EQ (fx->typeCode(), 37);
    EXPECT_EQ (fx->name(), "FX Chain");
    EXPECT_EQ (fx->numParams(), 959);
    fx->prepare (48000.0, 256);
    ASSERT_TRUE (fx->getCore().isCreated (kindGate));
    ASSERT_TRUE (fx->getCore().isCreated (kindEq));
    ASSERT_TRUE (fx->getCore().isCreated (kindCompressor));

    const int latency = fx->latencySamples();
    EXPECT_EQ (latency, fx->getCore().kindLatency (kindGate) + fx->getCore().kindLatency (kindEq) + fx->getCore().kindLatency (kindCompressor));
    EXPECT_GT (latency, 0); // the Gate's look-ahead

    // 2048-sample blocks with a prepared block of 256 run as chunks of 512.
    const auto in = testkit::whiteNoise (8192, 7, 0.5f);
    const auto out = renderLeft (*fx, in, 2048);
    for (size_t i = 0; i + (size_t) latency < in.size(); ++i)
        ASSERT_EQ (out[i + (size_t) latency], in[i]) << i;
    for (int i = 0; i < latency; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f);
}

TEST (FxChainEffect, aKindChosenTwiceLeavesTheLaterSlotWithinOneBlock)
{
    auto fx = makeChain();
    fx->prepare (48000.0, 512);
    // A slot parameter stores kind + 1, so 2.0 asks for kind 1, which the default chain already
    // holds in its first slot.
    fx->setParamClamped (3, 2.0f); // slot 4: Gate, already in slot 1
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    fx->process (l.data(), r.data(), 64);
    // The duplicate is cleared in the parameter itself as well as in the cleaned order, so a host
    // reading the parameter sees the empty slot that is running.
    EXPECT_EQ (fx->getParam (3), 0.0f);
    EXPECT_EQ (fx->getCore().orderAt (3), -1);
    EXPECT_EQ (fx->getCore().orderAt (0), kindGate);
}

TEST (FxChainEffect, bypassChangesCrossfadeOver240SamplesAt48k)
{
    auto fx = makeChain();
    fx->prepare (48000.0, 512);
    fx->setParamClamped (mirror (kindEq, 22), 6.0f); // EQ "Out Gain" +6 dB: wet = 2 x dry
    fx->setParamClamped (bypassOf (kindEq), 0.0f);
    // 4800 samples are 100 ms at 48 kHz, long enough for the fade into the EQ to end and the level
    // to settle before bypass is switched back on.
    const auto dc = testkit::constant (4800, 0.25f);
    renderLeft (*fx, dc, 480);

    fx->setParamClamped (bypassOf (kindEq), 1.0f);
    const auto out = renderLeft (*fx, testkit::constant (1000, 0.25f), 1000);
    const float wet = 0.25f * std::pow (10.0f, 6.0f / 20.0f);
    // The first sample is already one step into the fade: wet is about 0.4988, a step is 0.2488 /
    // 240, about 0.00104, so out[0] is near 0.4977.
    EXPECT_NEAR (out[0], wet - (wet - 0.25f) / 240.0f, 1.0e-4f);
    // After 239 of 240 steps about 0.00104 of the wet excess is left, ten times the margin used
    // here, so a fade that ends early fails.
    EXPECT_GT (out[238], 0.25f + 1.0e-4f);
    EXPECT_NEAR (out[239], 0.25f, 1.0e-6f); // fully dry after 240 samples
    EXPECT_EQ (out[999], 0.25f);
    // Index 119 is the 120th step, the midpoint, near 0.3744; this checks that the fade is linear
    // and not merely right at its ends.
    EXPECT_NEAR (out[119], 0.25f + (wet - 0.25f) * (1.0f - 120.0f / 240.0f), 1.0e-4f);
}

TEST (FxChainEffect, latencySumsPerSlotWhetherBypassedOrNot)
{
    auto fx = makeChain();
    // Slots two and three are replaced before prepare, so the chain becomes Gate, Limiter,
    // Expander and the default EQ and Compressor no longer count towards the latency.
    fx->setParamClamped (1, kindLimiter + 1.0f);
    fx->setParamClamped (2, kindExpander + 1.0f);
    fx->prepare (48000.0, 512);
    const auto& core = fx->getCore();
    // Measures a kind outside the chain, prepared at the same rate and block size, so the expected
    // sum does not depend on the chain's own bookkeeping.
    const auto standaloneLatency = [] (int kind)
    {
        std::unique_ptr<InsertEffect> inner;
        createEffectByKind (inner, kind);
        inner->prepare (48000.0, 512);
        return inner->latencySamples();
    };
    const int expected = standaloneLatency (kindGate) + standaloneLatency (kindLimiter) + standaloneLatency (kindExpander);
    EXPECT_EQ (fx->latencySamples(), expected);
    EXPECT_GE (core.kindLatency (kindLimiter), 96); // at least its 2 ms look-ahead

    // All three bypassed: the dry path is delayed by exactly the reported sum.
    {
        const auto in = testkit::whiteNoise (4096, 11, 0.5f);
        const auto out = renderLeft (*fx, in, 512);
        for (size_t i = 0; i + (size_t) expected < in.size(); ++i)
            ASSERT_EQ (out[i + (size_t) expected], in[i]) << i;
    }

    // Switching a slot on must not move the reported latency, or the host would have to realign
    // its tracks at each bypass click.
    fx->setParamClamped (bypassOf (kindLimiter), 0.0f);
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    fx->process (l.data(), r.data(), 64);
    EXPECT_EQ (fx->latencySamples(), expected);

    // A reserved kind passes audio, adds no latency and creates nothing.
    fx->setParamClamped (3, 37.0f + 1.0f);
    // The slot was changed after prepare, so ensureNow is what would create the effect; for this
    // kind it must leave nothing behind.
    fx->ensureNow();
    fx->process (l.data(), r.data(), 64);
    EXPECT_FALSE (core.isCreated (37));
    EXPECT_EQ (fx->latencySamples(), expected);
    // Kinds run from 0 to 71, so 72 is the first index past the end and must be answered with 0
    // rather than looked up.
    EXPECT_EQ (core.kindLatency (72), 0);
}

TEST (FxChainEffect, liveZeroesAndRestoresTheLookAheadOfGateExpanderAndLimiter)
{
    auto fx = makeChain();
    fx->setParamClamped (1, kindExpander + 1.0f);
    fx->setParamClamped (2, kindLimiter + 1.0f);
    fx->prepare (48000.0, 512);
    const auto& core = fx->getCore();
    const int before = fx->latencySamples();
    ASSERT_GT (before, 0);

    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    // Live is a parameter, and the block that follows is what carries it to the inner effects.
    fx->setParamClamped (paramLive, 1.0f);
    fx->process (l.data(), r.data(), 64);
    for (int k : { kindGate, kindExpander, kindLimiter })
    {
        auto* e = core.createdEffect (k);
        EXPECT_EQ (e->getParam (lookaheadIndexOf (*e)), 0.0f) << k;
    }
    // Only a drop is required, not zero, because the look-ahead need not be the whole of an
    // effect's latency.
    EXPECT_LT (fx->latencySamples(), before);

    // An edit made while Live is on is kept for later.
    auto* gate = core.createdEffect (kindGate);
    // The edit goes to the chain's mirror parameter and not to the Gate, so the chain can hold 5.0
    // while the Gate itself stays at 0.
    fx->setParamClamped (mirror (kindGate, lookaheadIndexOf (*gate)), 5.0f);
    fx->process (l.data(), r.data(), 64);
    EXPECT_EQ (gate->getParam (lookaheadIndexOf (*gate)), 0.0f);

    fx->setParamClamped (paramLive, 0.0f);
    fx->process (l.data(), r.data(), 64);
    EXPECT_EQ (gate->getParam (lookaheadIndexOf (*gate)), 5.0f);
    auto* expander = core.createdEffect (kindExpander);
    auto* limiter = core.createdEffect (kindLimiter);
    // These two were not edited during Live, so they return to the values they had before it, 1.0
    // and 2.0.
    EXPECT_EQ (expander->getParam (lookaheadIndexOf (*expander)), 1.0f);
    EXPECT_EQ (limiter->getParam (lookaheadIndexOf (*limiter)), 2.0f);
}

TEST (FxChainEffect, stateValuesFollowTheSavedCodec)
{
    auto fx = makeChain();
    // The denoiser's own values come first and x is their count. Behind them lie 128 key sources,
    // 128 toolbar switches and seven extra keys for each of 72 kinds: 128 + 128 + 504 = 760, and
    // 258 + 760 = 1018.
    const int x = fx->stateValueCount() - 760;
    ASSERT_EQ (x, 258);
    ASSERT_EQ (fx->stateValueCount(), 1018);

    struct KeyCase
    {
        double stored;
        int keySource;
    };
    // A stored 0 means key source 1, the chain's own key, and a positive value n means source n -
    // 1, so 7.0 gives 6. Negative numbers and NaN fall back to 1, and huge ones are held at 6000.
    for (const auto& c : { KeyCase { 0.0, 1 }, KeyCase { 1.0, 0 }, KeyCase { 7.0, 6 }, KeyCase { -3.0, 1 }, KeyCase { 1.0e9, 6000 },
                           KeyCase { std::nan (""), 1 } })
    {
        fx->setStateValue (x + kindCompressor, c.stored);
        EXPECT_EQ (fx->kindKeySource (kindCompressor), c.keySource) << c.stored;
        // Reading back gives the normalised value and not the one written: -3.0 comes back as 0.0,
        // and 1.0e9 as 6001.
        EXPECT_EQ (fx->stateValue (x + kindCompressor), c.keySource == 1 ? 0.0 : c.keySource + 1.0);
    }

    fx->setStateValue (x + 128 + 11, 1.0);
    EXPECT_TRUE (fx->kindToolbarSwitch (11));
    // The switch was just turned on, so this shows that 2.0 turns it off; it is not taken as on
    // for being non-zero.
    fx->setStateValue (x + 128 + 11, 2.0);
    EXPECT_FALSE (fx->kindToolbarSwitch (11));
    EXPECT_EQ (fx->stateValue (x + 100), 0.0); // reserved

    // Extra key sources: value + 1, so 0 restores none.
    const int slot = x + 256 + 7 * kindDeEsser + 2;
    fx->setStateValue (slot, 0.0);
    EXPECT_EQ (fx->stateValue (slot), 0.0);
    fx->setStateValue (slot, 2.0); // id 1: the first Audio channel
    EXPECT_EQ (fx->stateValue (slot), 2.0);
    fx->setStateValue (slot, 105.0);
    EXPECT_EQ (fx->stateValue (slot), 105.0);

    // The denoiser's own values pass through unrounded while it does not exist.
    fx->setStateValue (5, 0.375);
    EXPECT_EQ (fx->stateValue (5), 0.375);
    EXPECT_EQ (fx->stateValue (6), 0.0);
}

TEST (FxChainEffect, extraKeySourceOfOneReachesTheHost)
{
    // Regression: id 1 (the first Audio channel) was dropped from the extra key sources.
    auto fx = makeChain();
    const int x = fx->stateValueCount() - 760;
    // The Gate and the Compressor trade places, which avoids a duplicate and puts the Compressor
    // at position 0 for the queries below.
    fx->setParamClamped (0, kindCompressor + 1.0f);
    fx->setParamClamped (2, kindGate + 1.0f);
    fx->prepare (48000.0, 512);
    // The stored 2.0 stands for id 1, since extra keys are saved as id + 1.
    fx->setStateValue (x + 256 + 7 * kindCompressor, 2.0);
    EXPECT_EQ (fx->innerExtraKeySource (0, 0), 1);
    // The second extra key was not set, and 0 reports that there is none.
    EXPECT_EQ (fx->innerExtraKeySource (0, 1), 0);
    // Position 7 is beyond the six slots and must give 0 too.
    EXPECT_EQ (fx->innerExtraKeySource (7, 0), 0);

    fx->setKindKeySource (kindCompressor, 105);
    EXPECT_EQ (fx->innerKeySource (0), 105);
    fx->setKindKeySource (kindCompressor, 1);
    EXPECT_EQ (fx->innerKeySource (0), 0); // the chain's own key is not a host source

    // The key source goes back to 105 first, because 1 would mean the chain's own key and not a
    // host channel.
    fx->setKindKeySource (kindCompressor, 105);
    // The map moves 105 to 207 and 1 to 3, so one call has to change both the main key and the
    // extra key set earlier.
    fx->remapInnerKeySources ([] (int id)
                              { return id == 105 ? 207 : id == 1 ? 3
                                                                 : id; });
    EXPECT_EQ (fx->kindKeySource (kindCompressor), 207);
    EXPECT_EQ (fx->innerExtraKeySource (0, 0), 3);
}

TEST (FxChainEffect, anExtraKeyChosenOnEitherEqFormSurvivesAModeChange)
{
    // Regression: an extra key set on the dynamic EQ's panel was dropped on the way back to Standard.
    auto fx = makeChain();
    const int x = fx->stateValueCount() - 760;
    const int eqExtraKey0 = x + 256 + 7 * kindEq;
    fx->prepare (48000.0, 512);
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    // Both directions run on the same chain; the first pass ends in Standard mode, where the
    // second one starts.
    for (const bool setOnDynamic : { true, false })
    {
        SCOPED_TRACE (setOnDynamic ? "set in Dynamic mode" : "set in Standard mode");
        fx->setParamClamped (paramEqMode, setOnDynamic ? 1.0f : 0.0f);
        fx->process (l.data(), r.data(), 64);
        // The passes use different ids, so the 12 left over from the first cannot satisfy the
        // second.
        const int id = setOnDynamic ? 12 : 34;
        fx->getCore().activeEffect (kindEq)->extraKeySources[0] = id; // as the slot's panel sets it
        // The id was written straight into the inner effect; the tick lets the chain pick it up
        // before the other form takes over.
        fx->messageThreadTick();

        fx->setParamClamped (paramEqMode, setOnDynamic ? 0.0f : 1.0f);
        fx->process (l.data(), r.data(), 64);
        fx->messageThreadTick();
        EXPECT_EQ (fx->getCore().activeEffect (kindEq)->extraKeySources[0], id);
        // The chain's saved value must agree with the active form, as id + 1: 13 in the first pass
        // and 35 in the second.
        EXPECT_EQ (fx->stateValue (eqExtraKey0), id + 1.0);
    }
}

TEST (FxChainEffect, compressorWithAnUnsuppliedDirectKeyGetsSilence)
{
    auto run = [] (int keySource)
    {
        auto fx = makeChain();
        fx->setParamClamped (bypassOf (kindCompressor), 0.0f);
        fx->setParamClamped (mirror (kindCompressor, 0), -50.0f); // threshold
        fx->setKindKeySource (kindCompressor, keySource);
        fx->prepare (48000.0, 512);
        // Half a second of a sine peaking near -6 dBFS lies far above the -50 dB threshold, so a
        // compressor that hears its own input reduces strongly.
        renderLeft (*fx, testkit::sine (1000.0, 48000.0, 24000, 0.5f), 512);
        return (float) fx->getCore().createdEffect (kindCompressor)->reductionDb().load();
    };
    // Reduction is reported as a negative number of dB, so less than -10 means more than 10 dB of
    // reduction.
    EXPECT_LT (run (0), -10.0f); // own input: reduces
    EXPECT_GT (run (17), -0.1f); // channel 17 supplies nothing: silent key
}

TEST (FxChainEffect, savedThroughParametersAndStateValuesRestoresAndRendersIdentically)
{
    auto a = makeChain();
    a->prepare (48000.0, 512);
    a->setParamClamped (3, 9.0f + 1.0f); // Compander
    a->setParamClamped (4, 14.0f + 1.0f); // Chorus
    a->setParamClamped (1, kindEq + 1.0f);
    a->setParamClamped (paramEqMode, 1.0f);
    for (int k : { kindGate, kindEq, kindCompressor, 9, 14 })
        a->setParamClamped (bypassOf (k), 0.0f);
    a->setParamClamped (mirror (kindCompressor, 0), -30.0f);
    a->setParamClamped (mirror (kindEq, 7), 2000.0f);
    a->setParamClamped (a->layout().firstEqBand + 1, -20.0f);
    a->setParamClamped (957, a->paramInfo (957)->max);
    a->setParamClamped (paramInTrim, -3.0f);
    a->setParamClamped (paramOutTrim, 2.5f);
    // Source 0 differs from the default of 1, so the check on the restored chain cannot pass by
    // default.
    a->setKindKeySource (kindCompressor, 0);
    a->ensureNow();
    // Running audio first means the capture is taken from a chain that has been in use, not from a
    // fresh one.
    renderLeft (*a, testkit::pinkNoise (9600, 3, 0.3f), 512);

    const auto saved = testkit::EffectState::capture (*a);
    ASSERT_EQ (saved.params.size(), 959u);
    ASSERT_EQ (saved.stateValues.size(), 1018u);

    auto b = makeChain();
    // Parameters go in before the state values, and both before b is prepared, so prepare sees the
    // whole restored chain.
    restoreStoredParams (*b, saved.params.data(), (int) saved.params.size(), (int) saved.params.size());
    for (size_t i = 0; i < saved.stateValues.size(); ++i)
        b->setStateValue ((int) i, saved.stateValues[i]);
    EXPECT_EQ (b->kindKeySource (kindCompressor), 0);

    // The first chain is prepared again to drop the audio history of its earlier render; without
    // that, its filters, envelopes and delays would start from another place than those of b.
    a->prepare (48000.0, 512);
    b->prepare (48000.0, 512);
    const auto in = testkit::pinkNoise (24000, 11, 0.4f);
    std::vector<float> ra, rb;
    const auto la = renderLeft (*a, in, 300, &ra);
    const auto lb = renderLeft (*b, in, 300, &rb);
    // Checked before the comparison because NaN is unequal to itself and would look like a restore
    // error.
    ASSERT_TRUE (testkit::allFinite (la));
    EXPECT_EQ (la, lb);
    EXPECT_EQ (ra, rb);
    EXPECT_EQ (a->latencySamples(), b->latencySamples());
}

TEST (FxChainEffect, trimsRampToTheirGainWithinOneChunk)
{
    auto fx = makeChain();
    fx->prepare (48000.0, 512);
    fx->setParamClamped (paramInTrim, -6.0f);
    fx->setParamClamped (paramOutTrim, 3.0f);
    const int latency = fx->latencySamples();
    const auto out = renderLeft (*fx, testkit::constant (4096, 0.5f), 512);
    // The trims add up to -6 + 3 = -3 dB, so 0.5 becomes about 0.354.
    const float expected = 0.5f * std::pow (10.0f, -3.0f / 20.0f);
    // 600 samples after the latency is past one 512-sample chunk, so both ramps must have ended by
    // then.
    EXPECT_NEAR (out[(size_t) latency + 600], expected, 1.0e-5f);
    EXPECT_NEAR (out[4095], expected, 1.0e-5f);
    EXPECT_NEAR (fx->getCore().outputPeakDb.load(), testkit::gainToDb (expected), 0.01);
}

TEST (FxChainEffect, voiceDenoiseStateRestoredBeforeItExistsIsHandedOver)
{
    auto fx = makeChain();
    const int x = fx->stateValueCount() - 760;
    std::vector<double> profile ((size_t) x, 0.0);
    profile[0] = 1.0;
    // The values differ from index to index, so a shifted or swapped entry would be noticed.
    for (int i = 1; i < x; ++i)
        profile[(size_t) i] = 0.001 * i;
    for (int i = 0; i < x; ++i)
        fx->setStateValue (i, profile[(size_t) i]);
    // This proves that the values are held by the chain itself so far, as there is no denoiser to
    // take them.
    ASSERT_FALSE (fx->getCore().isCreated (kindVoiceDenoise));

    fx->setParamClamped (4, kindVoiceDenoise + 1.0f);
    fx->ensureNow();
    ASSERT_TRUE (fx->getCore().isCreated (kindVoiceDenoise));
    const auto* denoise = fx->getCore().createdEffect (kindVoiceDenoise);
    for (int i : { 0, 1, 100, x - 1 })
        EXPECT_NEAR (denoise->stateValue (i), profile[(size_t) i], 1.0e-7) << i; // kept as floats
    EXPECT_NEAR (fx->stateValue (100), profile[100], 1.0e-7);
}

TEST (FxChainEffect, aKindCreatedWhileLiveIsOnStartsWithoutLookAhead)
{
    // Regression: a Gate, Expander or Limiter made while Live was on kept its look-ahead.
    auto fx = makeChain();
    fx->prepare (48000.0, 512);
    fx->setParamClamped (paramLive, 1.0f);
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    // Live takes effect in this block, before the Expander exists, so the look-ahead has to be
    // removed at creation and not by the switch.
    fx->process (l.data(), r.data(), 64);

    fx->setParamClamped (3, kindExpander + 1.0f);
    fx->ensureNow();
    fx->process (l.data(), r.data(), 64);
    auto* expander = fx->getCore().createdEffect (kindExpander);
    ASSERT_NE (expander, nullptr);
    EXPECT_EQ (expander->getParam (lookaheadIndexOf (*expander)), 0.0f);

    fx->setParamClamped (paramLive, 0.0f);
    fx->process (l.data(), r.data(), 64);
    // The Expander's normal look-ahead must have been kept by the chain although the effect has
    // only run with 0.
    EXPECT_EQ (expander->getParam (lookaheadIndexOf (*expander)), 1.0f);
}

TEST (FxChainEffect, innerKeySourceChoosesBetweenOwnInputChainKeyAndSummedExtras)
{
    const auto quiet = testkit::sine (1000.0, 48000.0, 512, 0.01f); // -40 dBFS
    const auto loud = testkit::sine (300.0, 48000.0, 512, 0.5f);
    auto reductionWith = [&] (int keySource, bool chainKey, bool extraKey)
    {
        auto fx = makeChain();
        fx->setParamClamped (bypassOf (kindCompressor), 0.0f);
        // The threshold lies between the two signals: the quiet sine is 10 dB below it, and the
        // loud one, near -6 dBFS, is about 24 dB above it.
        fx->setParamClamped (mirror (kindCompressor, 0), -30.0f);
        fx->setKindKeySource (kindCompressor, keySource);
        fx->prepare (48000.0, 512);
        // 40 blocks of 512 are about 427 ms, which gives the reduction time to settle before it is
        // read.
        for (int block = 0; block < 40; ++block)
        {
            // Processing overwrites its buffers, so each block starts from fresh copies of the
            // quiet sine.
            std::vector<float> l = quiet, r = quiet;
            if (extraKey)
                fx->setInnerKeyBuffers (2, loud.data(), nullptr); // position 3 holds the Compressor
            fx->processWithKey (l.data(), r.data(), chainKey ? loud.data() : nullptr, nullptr, 512);
        }
        return (float) fx->getCore().createdEffect (kindCompressor)->reductionDb().load();
    };
    EXPECT_GT (reductionWith (0, true, false), -0.5f); // own quiet input
    EXPECT_LT (reductionWith (1, true, false), -6.0f); // the chain's loud key
    EXPECT_GT (reductionWith (1, false, false), -0.5f); // no chain key supplied
    EXPECT_LT (reductionWith (0, false, true), -6.0f); // own input plus a loud extra source
}

TEST (FxChainEffect, aSlotCountsAtMost4095SamplesOfLatency)
{
    auto fx = makeChain();
    fx->setParamClamped (0, 19.0f + 1.0f); // Transposer: about 11800 samples at 192 kHz
    // The other default slots are emptied so that the total is the latency of this one slot.
    fx->setParamClamped (1, 0.0f);
    fx->setParamClamped (2, 0.0f);
    fx->prepare (192000.0, 512);
    ASSERT_GT (fx->getCore().createdEffect (19)->latencySamples(), 4095);
    EXPECT_EQ (fx->latencySamples(), 4095);

    // Bypassed, its dry path is delayed by the clamped latency.
    const auto out = renderLeft (*fx, testkit::impulse (8192, 10), 512);
    EXPECT_EQ (testkit::impulseDelay (out), 4095 + 10);
}
