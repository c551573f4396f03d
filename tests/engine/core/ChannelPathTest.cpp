#include "EngineTestSupport.h"
#include "tests/support/Analysis.h"

#include <gtest/gtest.h>
#include <limits>

using namespace enginetest;

namespace
{
constexpr int blockSize = 256;

void warmUp (EngineRig& rig, int blocks = 3)
{
    for (int i = 0; i < blocks; ++i)
        rig.render (blockSize);
}
} // namespace

TEST (ChannelPath, inputFadesInOverTenSamplesAfterCreation)
{
    struct Case
    {
        int n;
        std::vector<float> weights;
    };
    for (const auto& [n, weights] : { Case { 1, { 1.0f } }, Case { 4, { 0.25f, 0.5f, 0.75f, 1.0f } },
                                      Case { 16, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.0f } } })
    {
        EngineRig rig;
        rig.start();
        auto& c = rig.add (0, 1, 1, 10);
        rig.fillInput (0, 0.5f, n);
        rig.render (n);
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR (c.bufL[i], 0.5f * weights[i], 1e-6) << "n " << n << " i " << i;
    }
}

TEST (ChannelPath, faderChangeRampsAcrossOneBlock)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 1); // Master 1 without a Master channel: device pair 1
    rig.fillInput (0, 1.0f, blockSize);
    warmUp (rig);
    EXPECT_NEAR (testkit::rms (rig.out (0, blockSize)), 1.0, 1e-6);
    EXPECT_NEAR (testkit::rms (rig.out (1, blockSize)), 1.0, 1e-6);

    c.faderGain.store (0.5f);
    rig.render (blockSize);
    const float step = 0.5f / (float) blockSize;
    EXPECT_FLOAT_EQ (rig.outputs[0][0], 1.0f); // first sample at the old gain
    EXPECT_NEAR (rig.outputs[0][128], 1.0f - 128.0f * step, 1e-5);
    EXPECT_NEAR (rig.outputs[0][blockSize - 1], 0.5f + step, 1e-5); // the last one step short of the new
    rig.render (blockSize);
    EXPECT_NEAR (testkit::peak (rig.out (0, blockSize)), 0.5, 1e-6);

    // Mute ramps to exact silence within one block.
    c.faderGain.store (0.0f);
    rig.render (blockSize);
    rig.render (blockSize);
    EXPECT_EQ (testkit::peak (rig.out (0, blockSize)), 0.0);
}

TEST (ChannelPath, outputChangeFromMasterToGroupCrossfadesInOneBlock)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 1);
    rig.add (3, 2, 17, 11); // Group 2 to device pair 2
    rig.fillInput (0, 1.0f, blockSize);
    warmUp (rig);
    ASSERT_NEAR (rig.outputs[0][100], 1.0f, 1e-6);
    ASSERT_EQ (rig.outputs[2][100], 0.0f);

    c.outputId.store (3); // Group 2
    rig.render (blockSize);
    for (int k : { 0, 64, 128, 255 })
    {
        EXPECT_NEAR (rig.outputs[0][(size_t) k], 1.0f - (float) k / blockSize, 1e-5) << k;
        EXPECT_NEAR (rig.outputs[2][(size_t) k], (float) k / blockSize, 1e-5) << k;
    }
    rig.render (blockSize);
    EXPECT_EQ (testkit::peak (rig.out (0, blockSize)), 0.0);
    EXPECT_NEAR (testkit::peak (rig.out (2, blockSize)), 1.0, 1e-6);
}

TEST (ChannelPath, sendDelayRingDelaysBySendDelayUpTo4095)
{
    struct Case
    {
        int delaySetting, expectedDelay;
    };
    for (auto [setting, expected] : { Case { 100, 100 }, Case { 5000, 4095 } })
    {
        EngineRig rig;
        rig.start();
        auto& c = rig.add (0, 1, 1, 26);
        c.sendTarget[0].store (11); // device pair 2
        c.sendLevel[0].store (1.0f);
        c.sendDelay[0].store (setting);
        warmUp (rig);

        std::vector<float> heard;
        for (int b = 0; b < 20; ++b)
        {
            std::fill_n (rig.inputs[0].data(), blockSize, 0.0f);
            if (b == 0)
                rig.inputs[0][10] = 1.0f;
            rig.render (blockSize);
            heard.insert (heard.end(), rig.outputs[2].begin(), rig.outputs[2].begin() + blockSize);
        }
        EXPECT_EQ (testkit::impulseDelay (heard), 10 + expected) << setting;
        EXPECT_NEAR (testkit::peak (heard), 1.0, 1e-6);
    }
}

TEST (ChannelPath, sendTargetChangeStopsTheOldTargetAndFadesIntoTheNew)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 26);
    c.sendTarget[0].store (10); // device pair 1
    c.sendLevel[0].store (1.0f);
    rig.fillInput (0, 1.0f, blockSize);
    warmUp (rig);
    ASSERT_NEAR (rig.outputs[0][50], 1.0f, 1e-6);

    c.sendTarget[0].store (11);
    rig.render (blockSize);
    EXPECT_EQ (testkit::peak (rig.out (0, blockSize)), 0.0);
    EXPECT_NEAR (rig.outputs[2][0], 0.0f, 1e-6);
    EXPECT_NEAR (rig.outputs[2][128], 0.5f, 1e-5);
}

// Each of the eight sends is read into the block's routing: its target is heard, and a new
// target takes over from the old one.
TEST (ChannelPath, eachOfTheEightSendsIsHeardAtItsTargetAndFollowsANewOne)
{
    for (size_t k = 0; k < (size_t) EngineChannel::numSends; ++k)
    {
        SCOPED_TRACE ("send " + std::to_string (k + 1));
        EngineRig rig;
        rig.start();
        auto& c = rig.add (0, 1, 1, 26); // no main output
        c.sendTarget[k].store (11); // device pair 2
        c.sendLevel[k].store (1.0f);
        rig.fillInput (0, 1.0f, blockSize);
        warmUp (rig);
        EXPECT_NEAR (testkit::peak (rig.out (2, blockSize)), 1.0, 1e-6);
        EXPECT_EQ (testkit::peak (rig.out (0, blockSize)), 0.0);

        c.sendTarget[k].store (10); // device pair 1
        warmUp (rig, 2);
        EXPECT_NEAR (testkit::peak (rig.out (0, blockSize)), 1.0, 1e-6);
        EXPECT_EQ (testkit::peak (rig.out (2, blockSize)), 0.0);
    }
}

TEST (ChannelPath, the65thSumBusOfABlockIsSummedInFloatAndStillHeard)
{
    EngineRig rig;
    rig.start();
    rig.fillInput (0, 0.5f, blockSize);
    for (int s = 1; s <= 65; ++s)
        rig.add (0, s, 1, 7000 + s);
    rig.add (0, 66, 5065, 10); // reads Sum 65 (the float path)
    rig.add (0, 67, 5064, 11); // reads Sum 64 (the last double accumulator)
    warmUp (rig);
    EXPECT_NEAR (testkit::rms (rig.out (0, blockSize)), 0.5, 1e-6);
    EXPECT_NEAR (testkit::rms (rig.out (2, blockSize)), 0.5, 1e-6);
}

TEST (ChannelPath, doubleSummingKeepsTenThousandSmallContributions)
{
    for (bool useDouble : { true, false })
    {
        EngineRig rig;
        rig.start();
        auto& e = rig.engine;
        constexpr int n = 64;
        e.doubleSumming = useDouble;
        e.sumAccumBlock = n;
        e.sumAccumUsed = 0;
        std::fill_n (e.sumBuses.getWritePointer (0), n, 1.0f);
        std::fill_n (e.sumBuses.getWritePointer (1), n, 1.0f);
        const std::vector<float> tiny (n, 1.0e-8f);
        for (int k = 0; k < 10000; ++k)
            e.mixIntoSumBus (1, tiny.data(), tiny.data(), n, 1.0f, 1.0f);
        e.foldSumAccumulators();
        // 1 + 10^4 x 10^-8: float summing loses every contribution (1 + 1e-8 == 1 in float).
        const float expected = useDouble ? 1.0001f : 1.0f;
        EXPECT_NEAR (e.sumBuses.getSample (0, 0), expected, 2e-7) << useDouble;
        EXPECT_NEAR (e.sumBuses.getSample (1, n - 1), expected, 2e-7) << useDouble;
    }
}

TEST (ChannelPath, mastersThatMayNotFeedABusSoundOnDevicePairOne)
{
    for (int32_t out : { 4, 7005, 9400, 9302, 1, 26 })
    {
        EngineRig rig;
        rig.start();
        rig.add (0, 1, 1, 1); // into Master 1's bus
        auto& m = rig.add (4, 1, 17, out);
        m.extraOutputs[0].store (8); // mono device output 3
        rig.fillInput (0, 0.5f, blockSize);
        warmUp (rig);
        const double expected = out == 26 ? 0.0 : 0.5;
        EXPECT_NEAR (testkit::rms (rig.out (0, blockSize)), expected, 1e-6) << out;
        EXPECT_NEAR (testkit::rms (rig.out (1, blockSize)), expected, 1e-6) << out;
        EXPECT_NEAR (testkit::rms (rig.out (2, blockSize)), 0.5, 1e-6) << out; // (L + R) / 2
    }
}

TEST (ChannelPath, masterMonoFoldsBothSides)
{
    EngineRig rig;
    rig.start();
    rig.add (0, 1, 9, 1); // stereo pair 1: inputs 1 and 2
    auto& m = rig.add (4, 1, 17, 10);
    m.masterMono.store (true);
    rig.fillInput (0, 0.5f, blockSize);
    warmUp (rig);
    EXPECT_NEAR (rig.outputs[0][100], 0.25f, 1e-6);
    EXPECT_NEAR (rig.outputs[1][100], 0.25f, 1e-6);
    EXPECT_FLOAT_EQ (m.peakL.load(), m.peakR.load());
}

TEST (ChannelPath, groupRoutedToItsOwnBusFeedsTheMasterOfItsNumber)
{
    EngineRig rig;
    rig.start();
    rig.add (0, 1, 1, 3); // into Group 2
    rig.add (3, 2, 17, 3); // Group 2 to "Group 2": Master 2
    rig.add (4, 1, 17, 10);
    rig.add (4, 2, 17, 11);
    rig.fillInput (0, 0.5f, blockSize);
    warmUp (rig);
    EXPECT_EQ (testkit::peak (rig.out (0, blockSize)), 0.0);
    EXPECT_NEAR (testkit::rms (rig.out (2, blockSize)), 0.5, 1e-6);
}

TEST (ChannelPath, auxOutputIsReadOnlyAfterTheAuxRanInTheSameBlock)
{
    for (bool auxFirst : { true, false })
    {
        EngineRig rig;
        rig.start();
        rig.fillInput (0, 0.5f, blockSize);
        if (auxFirst)
            rig.add (2, 1, 1, 26);
        rig.add (0, 1, 0x61000001, 10);
        if (! auxFirst)
            rig.add (2, 1, 1, 26);
        warmUp (rig);
        EXPECT_NEAR (testkit::rms (rig.out (0, blockSize)), auxFirst ? 0.5 : 0.0, 1e-6) << auxFirst;
    }
}

TEST (ChannelPath, soloMutesOtherSourcesButNotSoloSafeOnes)
{
    EngineRig rig;
    rig.start();
    auto& a = rig.add (0, 1, 1, 10);
    auto& b = rig.add (0, 2, 2, 11);
    auto& safe = rig.add (0, 3, 3, 12);
    rig.fillInput (0, 0.5f, blockSize);
    rig.fillInput (1, 0.5f, blockSize);
    rig.fillInput (2, 0.5f, blockSize);
    a.solo.store (true);
    safe.soloSafe.store (true);
    warmUp (rig);
    EXPECT_NEAR (testkit::rms (rig.out (0, blockSize)), 0.5, 1e-6);
    EXPECT_EQ (testkit::peak (rig.out (2, blockSize)), 0.0);
    EXPECT_NEAR (testkit::rms (rig.out (4, blockSize)), 0.5, 1e-6);
    (void) b;
}

TEST (ChannelPath, muteCrossfadesTheInputToSilenceAndSilencesTheKeyTap)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 10);
    rig.fillInput (0, 1.0f, 512);
    warmUp (rig);
    c.muted.store (true);
    rig.render (512);
    // The input fades to silence over min(n, 256) samples; the fader ramps to 0 across the block.
    EXPECT_NEAR (c.bufL[127], 1.0f - 128.0f / 256.0f, 1e-5);
    EXPECT_EQ (c.bufL[300], 0.0f);
    EXPECT_EQ (testkit::peak ({ c.keyTapL.data(), 512 }), 0.0);
    rig.render (512);
    EXPECT_EQ (testkit::peak (rig.out (0, 512)), 0.0);

    // Unmuting starts from silence and fades in over 10 samples.
    c.muted.store (false);
    rig.render (512);
    EXPECT_NEAR (c.bufL[0], 0.1f, 1e-6);
    EXPECT_NEAR (c.bufL[9], 1.0f, 1e-6);
}

TEST (ChannelPath, delayCompensationDelaysTheOutputsButNotTheSends)
{
    for (auto [setting, expected] : { std::pair { 100, 100 }, std::pair { 9000, 8191 } })
    {
        EngineRig rig;
        rig.start();
        auto& c = rig.add (0, 1, 1, 10);
        c.extraOutputs[0].store (8); // mono device output 3
        c.sendTarget[0].store (11); // device pair 2
        c.sendLevel[0].store (1.0f);
        c.pdcDelay.store (setting);
        warmUp (rig);

        std::vector<float> main, extra, send;
        for (int b = 0; b < 40; ++b)
        {
            std::fill_n (rig.inputs[0].data(), blockSize, 0.0f);
            if (b == 0)
                rig.inputs[0][7] = 1.0f;
            rig.render (blockSize);
            main.insert (main.end(), rig.outputs[0].begin(), rig.outputs[0].begin() + blockSize);
            extra.insert (extra.end(), rig.outputs[2].begin(), rig.outputs[2].begin() + blockSize);
            send.insert (send.end(), rig.outputs[3].begin(), rig.outputs[3].begin() + blockSize);
        }
        EXPECT_EQ (testkit::impulseDelay (main), 7 + expected) << setting;
        EXPECT_EQ (testkit::impulseDelay (send), 7) << setting;
        // Output 3 takes the send's left side (undelayed) and the mono extra output (delayed).
        EXPECT_NEAR (extra[7], 1.0f, 1e-6);
        EXPECT_NEAR (extra[(size_t) (7 + expected)], 1.0f, 1e-6) << setting;
    }
}

TEST (ChannelPath, panChangeSettlesWithA25msOnePole)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 10);
    rig.fillInput (0, 1.0f, blockSize);
    warmUp (rig);
    c.setPanMatrix (1.0f, 0.0f, 0.0f, 0.0f); // left only
    rig.render (blockSize);
    EXPECT_NEAR (rig.outputs[1][blockSize - 1], std::exp (-256.0 / (48000.0 * 0.025)), 1e-4);
    EXPECT_NEAR (rig.outputs[0][blockSize - 1], 1.0f, 1e-6);
    for (int b = 0; b < 80; ++b)
        rig.render (blockSize);
    EXPECT_EQ (testkit::peak (rig.out (1, blockSize)), 0.0); // snapped once within 1e-5
}

// Regression: the float one-pole stalled about 4e-5 short of a target near
// 0.5 (a step rounded to nothing), so the pan never snapped and the channel
// stayed on the per-sample path with a slightly wrong gain for good.
TEST (ChannelPath, panSmoothingReachesATargetNearOneHalfExactly)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 10);
    rig.fillInput (0, 1.0f, blockSize);
    warmUp (rig);
    c.setPanMatrix (0.5f, 0.0f, 0.0f, 0.75f);
    for (int b = 0; b < 200; ++b)
        rig.render (blockSize);
    EXPECT_EQ (c.panCurrent[0], 0.5f);
    EXPECT_EQ (c.panCurrent[3], 0.75f);
    EXPECT_EQ (rig.outputs[0][blockSize - 1], 0.5f);
}

// Regression: a NaN pan coefficient passed the settling test (the distance
// maximum skipped it) and was copied into the running matrix, so every later
// block of the channel was NaN.
TEST (ChannelPath, aNonFinitePanCoefficientIsIgnored)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 10);
    rig.fillInput (0, 1.0f, blockSize);
    warmUp (rig);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    c.setPanMatrix (nan, 0.0f, 0.0f, std::numeric_limits<float>::infinity());
    for (int b = 0; b < 4; ++b)
    {
        rig.render (blockSize);
        ASSERT_TRUE (testkit::allFinite (rig.out (0, blockSize))) << b;
        ASSERT_TRUE (testkit::allFinite (rig.out (1, blockSize))) << b;
    }
    EXPECT_NEAR (rig.outputs[0][blockSize - 1], 1.0f, 1e-6); // the last finite coefficients hold

    c.setPanMatrix (0.5f, 0.0f, 0.0f, 0.5f);
    for (int b = 0; b < 80; ++b)
        rig.render (blockSize);
    EXPECT_NEAR (rig.outputs[0][blockSize - 1], 0.5f, 1e-4); // and a finite matrix is followed again
}

TEST (ChannelPath, loadFadeTakesSixMilliseconds)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 10);
    rig.fillInput (0, 1.0f, 512);
    warmUp (rig);
    c.loadGainTarget.store (0.0f);
    rig.render (512);
    // 6 ms at 48 kHz is 288 samples.
    EXPECT_NEAR (c.loadGain, 0.0f, 1e-6);
    EXPECT_NEAR (rig.outputs[0][143], 1.0f - 144.0f / 288.0f, 1e-3);
    EXPECT_EQ (rig.outputs[0][300], 0.0f);
}

TEST (ChannelPath, masterNumbersAboveThirtyTwoUseMasterBus32)
{
    EngineRig rig;
    rig.start();
    rig.add (0, 1, 1, 9332); // Master 32
    rig.add (4, 40, 17, 10);
    rig.fillInput (0, 0.5f, blockSize);
    warmUp (rig);
    EXPECT_EQ (rig.engine.masterCount, 32);
    EXPECT_NEAR (testkit::rms (rig.out (0, blockSize)), 0.5, 1e-6);
}

// Regression: the touched flags of the double accumulators are indexed b - 1 for
// Master b and g - 1 for Group g. Indexed by b, Master 32's flag fell into the
// Group flags and Group 16's onto the next field, so those buses summed stale or
// missing accumulators while Masters 1..31 and Groups 1..15 still sounded right.
TEST (ChannelPath, masterThirtyTwoAndGroupsOneAndSixteenEachCarryTheirOwnSum)
{
    EngineRig rig;
    rig.start();
    ASSERT_TRUE (ProgramFlags::processing64.load());
    struct Bus
    {
        const char* name;
        int32_t outputId; // what two Audio channels route to
        float first, second; // their input levels
        size_t deviceOutput; // left device output (0-based) of the bus channel's stereo pair
    };
    const Bus buses[] = {
        { "Master 1", 1, 0.0625f, 0.125f, 0 },
        { "Group 1", 2, 0.1f, 0.2f, 2 },
        { "Group 16", 25, 0.05f, 0.15f, 4 },
        { "Master 32", 9332, 0.25f, 0.125f, 6 },
    };
    int input = 0;
    for (const auto& b : buses)
    {
        rig.add (0, 2 * input + 1, input + 1, b.outputId);
        rig.fillInput ((size_t) input++, b.first, 4 * blockSize);
        rig.add (0, 2 * input + 1, input + 1, b.outputId);
        rig.fillInput ((size_t) input++, b.second, 4 * blockSize);
    }
    rig.add (3, 1, 17, 11); // Group 1 to device pair 2
    rig.add (3, 16, 17, 12); // Group 16 to device pair 3
    rig.add (4, 1, 17, 10); // Master 1 to device pair 1
    rig.add (4, 32, 17, 13); // Master 32 to device pair 4
    rig.engine.updateOrder();
    warmUp (rig);

    for (int block = 0; block < 4; ++block)
    {
        rig.render (blockSize);
        for (const auto& b : buses)
            for (size_t side = 0; side < 2; ++side)
                EXPECT_NEAR (testkit::rms (rig.out (b.deviceOutput + side, blockSize)), (double) (b.first + b.second), 1e-6)
                    << b.name << ", block " << block << ", side " << side;
    }
}

TEST (ChannelPath, inputSwitchCrossfadesAndExtraInputsAdd)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 10);
    rig.fillInput (0, 1.0f, 512);
    rig.fillInput (1, 0.5f, 512);
    rig.fillInput (2, 0.25f, 512);
    warmUp (rig);

    // Mono input 1 -> mono input 2: a crossfade over 256 samples that stays a mono pair.
    c.inputId.store (2);
    rig.render (512);
    EXPECT_TRUE (c.monoSource);
    EXPECT_NEAR (c.bufL[127], 1.0f * (1.0f - 128.0f / 256.0f) + 0.5f * (128.0f / 256.0f), 1e-5);
    EXPECT_NEAR (c.bufL[400], 0.5f, 1e-6);

    // Mono -> stereo pair 2 (inputs 3 and 4): the crossfade gives a stereo pair.
    c.inputId.store (10);
    rig.render (512);
    EXPECT_FALSE (c.monoSource);
    EXPECT_NEAR (c.bufL[400], 0.25f, 1e-6);
    EXPECT_NEAR (c.bufR[400], 0.0f, 1e-6);

    // Extras add into both sides without a crossfade; a mono fold asked for a device input does nothing.
    c.extraInputs[0].store (1);
    c.extraAppHashes[0].store (-1);
    c.appMono.store (true);
    rig.render (512);
    EXPECT_NEAR (c.bufL[0], 1.25f, 1e-6);
    EXPECT_NEAR (c.bufR[0], 1.0f, 1e-6);
}

TEST (ChannelPath, playerOutputsFeedBusesBeforeTheChannelsAndDevicesAfterTheMasters)
{
    EngineRig rig;
    rig.start();
    // The media input plays a take of 0.5 (left) and 0.25 (right); the second
    // block is past its 256-frame fade-in.
    auto take = std::make_shared<RetroRecorder::Take>();
    take->buffer.setSize (2, 48000);
    juce::FloatVectorOperations::fill (take->buffer.getWritePointer (0), 0.5f, 48000);
    juce::FloatVectorOperations::fill (take->buffer.getWritePointer (1), 0.25f, 48000);
    rig.engine.takeSource.store (take.get());
    rig.engine.mediaPlaying.store (true);
    rig.engine.playerOutIds[0].store (12); // device pair 3
    rig.engine.playerOutIds[1].store (1); // Master 1: no Master channel, so device pair 1
    rig.engine.playerOutIds[2].store (9400); // the room send: no effect
    rig.engine.playerOutIds[3].store (8); // mono device output 3
    rig.render (blockSize);
    rig.render (blockSize);
    EXPECT_NEAR (rig.outputs[4][10], 0.5f, 1e-6);
    EXPECT_NEAR (rig.outputs[5][10], 0.25f, 1e-6);
    EXPECT_NEAR (rig.outputs[0][10], 0.5f, 1e-6);
    EXPECT_NEAR (rig.outputs[1][10], 0.25f, 1e-6);
    EXPECT_NEAR (rig.outputs[2][10], 0.375f, 1e-6);
    EXPECT_FALSE (rig.engine.roomTouched);
}
