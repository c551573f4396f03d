#include "EngineTestSupport.h"
#include "tests/support/Analysis.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace enginetest;

namespace
{
constexpr int blockSize = 256;

struct InsertRig
{
    InsertRig()
    {
        rig.start();
        channel = &rig.add (0, 1, 1, 10);
        rig.fillInput (0, 1.0f, blockSize);
        for (int i = 0; i < 3; ++i)
            rig.render (blockSize);
    }

    void prepare (InsertEffect& fx)
    {
        fx.allocateMeteringBuffers();
        fx.prepare (48000.0, rig.engine.blockMax);
    }

    float at (int i) const { return rig.outputs[0][(size_t) i]; }

    EngineRig rig;
    EngineChannel* channel = nullptr;
};

/** w = (i + 1) / min(n, 256) for the first 256 samples, 1 beyond. */
float fadeWeight (int i, int n)
{
    const int m = std::min (n, 256);
    return i < m ? (float) (i + 1) / (float) m : 1.0f;
}
} // namespace

TEST (InsertRun, slotChangesCrossfadeWithinOneBlock)
{
    InsertRig r;
    FakeEffect half, quarter;
    half.gain = 0.5f;
    quarter.gain = 0.25f;
    r.prepare (half);
    r.prepare (quarter);
    const int resetsBefore = half.resetCount;

    // Added: dry to wet, reset once before the first block.
    r.channel->setInsert (0, &half);
    r.rig.render (blockSize);
    EXPECT_EQ (half.resetCount, resetsBefore + 1);
    for (int i : { 0, 100, 255 })
        EXPECT_NEAR (r.at (i), 1.0f * (1.0f - fadeWeight (i, blockSize)) + 0.5f * fadeWeight (i, blockSize), 1e-5) << i;
    r.rig.render (blockSize);
    EXPECT_NEAR (r.at (10), 0.5f, 1e-6);

    // Replaced: both run for one block and crossfade; the new one is not reset.
    const int quarterResets = quarter.resetCount;
    r.channel->setInsert (0, &quarter);
    r.rig.render (blockSize);
    EXPECT_EQ (quarter.resetCount, quarterResets);
    for (int i : { 0, 127, 255 })
        EXPECT_NEAR (r.at (i), 0.5f * (1.0f - fadeWeight (i, blockSize)) + 0.25f * fadeWeight (i, blockSize), 1e-5) << i;

    // Bypassed: wet to dry, then the effect is no longer called.
    r.rig.render (blockSize);
    r.channel->insertBypassed[0].store (true);
    const int calls = quarter.processCount;
    r.rig.render (blockSize);
    EXPECT_EQ (quarter.processCount, calls + 1);
    EXPECT_NEAR (r.at (255), 1.0f, 1e-5);
    EXPECT_NEAR (r.at (0), 0.25f * (1.0f - fadeWeight (0, blockSize)) + fadeWeight (0, blockSize), 1e-5);
    r.rig.render (blockSize);
    EXPECT_EQ (quarter.processCount, calls + 1);

    // Un-bypassed: reset once, faded in again.
    const int resets = quarter.resetCount;
    r.channel->insertBypassed[0].store (false);
    r.rig.render (blockSize);
    EXPECT_EQ (quarter.resetCount, resets + 1);

    // Removed: wet to dry.
    r.rig.render (blockSize);
    r.channel->setInsert (0, nullptr);
    r.rig.render (blockSize);
    EXPECT_NEAR (r.at (0), 0.25f * (1.0f - fadeWeight (0, blockSize)) + fadeWeight (0, blockSize), 1e-5);
    r.rig.render (blockSize);
    EXPECT_NEAR (r.at (10), 1.0f, 1e-6);
}

TEST (InsertRun, nanEmittingInsertIsSilencedResetOnceAndCounted)
{
    // Regression: the non-finite test compared |sum| with the largest float,
    // which is false for NaN, so a NaN-emitting insert went through unnoticed.
    InsertRig r;
    auto& master = r.rig.add (4, 1, 17, 12); // a Master reading bus 1 to device pair 3
    r.channel->outputId.store (1);
    NaNEffect nan;
    r.prepare (nan);
    r.channel->setInsert (0, &nan);
    r.rig.render (blockSize); // enters (reset) and emits NaN
    const int resetsAfterEntry = nan.resetCount;
    const int countAfterEntry = r.rig.engine.insertResetCount.load();
    ASSERT_EQ (countAfterEntry, 1);

    r.rig.render (blockSize);
    EXPECT_EQ (r.rig.engine.insertResetCount.load(), countAfterEntry + 1);
    EXPECT_EQ (nan.resetCount, resetsAfterEntry + 1);
    EXPECT_TRUE (testkit::allFinite (r.rig.out (4, blockSize)));
    EXPECT_TRUE (testkit::allFinite (r.rig.out (5, blockSize)));
    EXPECT_TRUE (testkit::allFinite ({ r.rig.engine.masterBus[0].getReadPointer (0), (size_t) blockSize }));
    EXPECT_EQ (testkit::peak (r.rig.out (4, blockSize)), 0.0); // the slot is silent, so the bus is too

    nan.armed = false;
    r.rig.render (blockSize);
    r.rig.render (blockSize);
    EXPECT_EQ (r.rig.engine.insertResetCount.load(), countAfterEntry + 1);
    EXPECT_NEAR (testkit::rms (r.rig.out (4, blockSize)), 1.0, 1e-5);
    (void) master;
}

// Found by the soak: a Master heard through a gate's key listen fed itself, grew past the
// largest float and the Master bus's sums overflowed after every insert that would have
// caught it; infinities and NaN reached the device outputs.
TEST (InsertRun, samplesThatOverflowAfterTheLastInsertNeverReachTheDevice)
{
    struct Huge : FakeEffect
    {
        void process (float* left, float* right, int n) override
        {
            std::fill_n (left, n, 3.0e38f);
            std::fill_n (right, n, -3.0e38f);
        }
    };
    InsertRig r;
    r.rig.add (4, 1, 17, 12); // a Master reading bus 1 to device pair 3
    r.channel->outputId.store (1);
    auto& second = r.rig.add (0, 2, 1, 1);
    Huge a, b;
    r.prepare (a);
    r.prepare (b);
    r.channel->setInsert (0, &a);
    second.setInsert (0, &b);
    r.rig.engine.updateOrder();
    r.rig.render (blockSize);
    r.rig.render (blockSize);
    EXPECT_FALSE (AudioEngine::blockIsFinite (r.rig.engine.masterBus[0].getReadPointer (0), blockSize)) << "the sum overflows";
    EXPECT_TRUE (testkit::allFinite (r.rig.out (4, blockSize)));
    EXPECT_TRUE (testkit::allFinite (r.rig.out (5, blockSize)));
    EXPECT_GE (r.rig.engine.nonFiniteOutputCount.load(), 2);
    EXPECT_EQ (r.rig.engine.insertResetCount.load(), 0) << "every insert's own output was finite";
    r.channel->setInsert (0, nullptr);
    second.setInsert (0, nullptr);
}

TEST (InsertRun, theFiniteCheckCatchesEveryInfinityAndNaNAndNothingElse)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float value;
        bool finite;
    } cases[] = { { 0.0f, true },
                  { -0.0f, true },
                  { std::numeric_limits<float>::denorm_min(), true },
                  { std::numeric_limits<float>::max(), true },
                  { std::numeric_limits<float>::lowest(), true },
                  { inf, false },
                  { -inf, false },
                  { nan, false },
                  { -nan, false },
                  { std::numeric_limits<float>::signaling_NaN(), false } };
    for (const auto& c : cases)
        for (int at : { 0, 31, 63 })
        {
            std::vector<float> block (64, 0.25f);
            block[(size_t) at] = c.value;
            EXPECT_EQ (AudioEngine::blockIsFinite (block.data(), 64), c.finite) << c.value << " at " << at;
        }
    EXPECT_TRUE (AudioEngine::blockIsFinite (nullptr, 0));
}

TEST (InsertRun, dryPathIsDelayedByTheEffectLatencyAtHalfMix)
{
    LatencyMixEffect fx;
    fx.allocateMeteringBuffers();
    fx.prepare (48000.0, 512);
    fx.params[1].store (50.0f);
    std::vector<float> l (256, 0.0f), r (256, 0.0f);
    fx.processMetered (l.data(), r.data(), nullptr, nullptr, 256); // mix ramps 1 -> 0.5
    std::fill (l.begin(), l.end(), 0.0f);
    std::fill (r.begin(), r.end(), 0.0f);
    l[10] = 1.0f;
    r[10] = 1.0f;
    fx.processMetered (l.data(), r.data(), nullptr, nullptr, 256);
    EXPECT_EQ (testkit::impulseDelay (l), 110);
    EXPECT_NEAR (l[110], 0.5f, 1e-6);
    EXPECT_NEAR (r[110], 0.5f, 1e-6);

    // Fully wet with the mix settled at 100 %: the dry rings are not touched.
    LatencyMixEffect wet;
    wet.allocateMeteringBuffers();
    wet.prepare (48000.0, 512);
    wet.params[1].store (100.0f);
    std::vector<float> x (256, 0.75f), y (256, 0.75f);
    wet.processMetered (x.data(), y.data(), nullptr, nullptr, 256);
    EXPECT_TRUE (std::all_of (wet.dryRingL.begin(), wet.dryRingL.end(), [] (float v)
                              { return v == 0.0f; }));
    EXPECT_EQ (wet.mixCurrent, 1.0f);
}

TEST (InsertRun, meteringHistoryPointsFollowTheBlockSize)
{
    for (auto [n, blocks, points] : { std::tuple { 128, 8, 2 }, std::tuple { 1024, 3, 3 }, std::tuple { 480, 2, 2 } })
    {
        FakeEffect fx;
        fx.allocateMeteringBuffers();
        fx.prepare (48000.0, 2048);
        fx.gain = 0.5f;
        std::vector<float> l ((size_t) n), r ((size_t) n);
        for (int b = 0; b < blocks; ++b)
        {
            std::fill (l.begin(), l.end(), 1.0f);
            std::fill (r.begin(), r.end(), 0.25f);
            fx.processMetered (l.data(), r.data(), nullptr, nullptr, n);
        }
        EXPECT_EQ ((int) fx.historyCount.load(), points) << n;
        EXPECT_NEAR (fx.inHistory[0].load(), 0.0f, 1e-4);
        EXPECT_NEAR (fx.outHistory[0].load(), -6.0206f, 1e-3);
        EXPECT_NEAR (fx.keyHistory[0].load(), 0.0f, 1e-4); // no key: the key history records the input peak
        EXPECT_NEAR (fx.outPeakL.load(), 0.5f, 1e-6);
        EXPECT_NEAR (fx.outPeakR.load(), 0.125f, 1e-6);
        EXPECT_NEAR (fx.outLevelDb.load(), -6.0206f, 1e-3);
    }
}

TEST (InsertRun, keySourcesResolveSumAndClean)
{
    EngineRig rig;
    rig.start();
    rig.add (1, 1, 1, 26); // Instrument 1, code 102: the key source
    auto& c = rig.add (0, 1, 2, 10);
    rig.fillInput (0, 0.5f, blockSize);
    rig.fillInput (1, 0.25f, blockSize);

    KeyProbeEffect probe (4); // Compressor type code: a missing key becomes silence
    probe.allocateMeteringBuffers();
    probe.prepare (48000.0, 512);
    c.setInsert (0, &probe);

    auto runWithKey = [&] (float code)
    {
        probe.params[0].store (code);
        rig.render (blockSize);
        rig.render (blockSize);
    };

    runWithKey (102.0f);
    EXPECT_TRUE (probe.gotKey);
    EXPECT_NEAR (probe.keyPeak, 0.5f, 1e-6);

    runWithKey (199.0f); // Instrument 98: no such channel -> a silent key for the compressor
    EXPECT_TRUE (probe.gotKey);
    EXPECT_EQ (probe.keyPeak, 0.0f);

    runWithKey (0.0f); // internal
    EXPECT_FALSE (probe.gotKey);

    for (float none : { 5000.0f, 5385.0f })
    {
        runWithKey (none);
        EXPECT_EQ (probe.keyPeak, 0.0f) << none;
    }

    // Key 0 plus one extra source: own input + the source.
    probe.extraKeySources[0] = 102;
    runWithKey (0.0f);
    EXPECT_TRUE (probe.gotKey);
    EXPECT_NEAR (probe.keyPeak, 0.25f + 0.5f, 1e-5);
    probe.extraKeySources[0] = -1;

    // A key with an infinity: that sample arrives as 0, the others unchanged.
    rig.inputs[0][5] = std::numeric_limits<float>::infinity();
    probe.params[0].store (102.0f);
    rig.render (blockSize);
    EXPECT_TRUE (probe.keyFinite);
    EXPECT_EQ (probe.keySample5, 0.0f);
    EXPECT_NEAR (probe.keyPeak, 0.5f, 1e-6);
    rig.inputs[0][5] = 0.5f;

    c.setInsert (0, nullptr);
    rig.render (blockSize);
}

namespace
{
// A composite with one inner key input whose first extra source is set by the test.
class InnerKeyProbe : public FakeEffect
{
public:
    int innerKeyCount() const override { return 1; }
    int innerKeySource (int) const override { return 0; }
    int innerExtraKeySource (int, int k) const override { return k == 0 ? extra : 0; }
    void setInnerKeyBuffers (int, const float* l, const float*) override
    {
        gotKey = l != nullptr;
        keyPeak = 0.0f;
        if (l != nullptr)
            for (int i = 0; i < blockSize; ++i)
                keyPeak = std::max (keyPeak, std::abs (l[i]));
    }
    int extra = 0;
    bool gotKey = false;
    float keyPeak = 0.0f;
};
} // namespace

// Regression: extra inner key sources of 1 were taken as "none", so the first
// Audio channel (channel code 1) could never feed an inner sidechain.
TEST (InsertRun, innerExtraKeySourceOneIsTheFirstAudioChannel)
{
    EngineRig rig;
    rig.start();
    rig.add (0, 0, 1, 26); // Audio channel index 0: channel code 1
    auto& c = rig.add (0, 1, 2, 10);
    rig.engine.updateOrder();
    rig.fillInput (0, 0.5f, blockSize);
    rig.fillInput (1, 0.25f, blockSize);

    InnerKeyProbe probe;
    probe.allocateMeteringBuffers();
    probe.prepare (48000.0, 512);
    c.setInsert (0, &probe);

    probe.extra = 1;
    rig.render (blockSize);
    rig.render (blockSize);
    EXPECT_TRUE (probe.gotKey);
    EXPECT_NEAR (probe.keyPeak, 0.5f, 1e-6);

    probe.extra = 0; // none: no key buffers at all
    rig.render (blockSize);
    EXPECT_FALSE (probe.gotKey);

    c.setInsert (0, nullptr);
    rig.render (blockSize);
}

TEST (InsertRun, gateWithAMissingKeyFallsBackToItsOwnInput)
{
    EngineRig rig;
    rig.start();
    auto& c = rig.add (0, 1, 1, 10);
    KeyProbeEffect gate (5);
    gate.allocateMeteringBuffers();
    gate.prepare (48000.0, 512);
    gate.params[0].store (199.0f);
    c.setInsert (0, &gate);
    rig.render (blockSize);
    EXPECT_FALSE (gate.gotKey);
    c.setInsert (0, nullptr);
    rig.render (blockSize);
}
