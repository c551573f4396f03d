// Instruments' extra outputs: an Aux channel whose input names an output, or a
// pair of outputs, of the effect in an Instrument channel's first slot hears
// what that effect made in the same block, on the audio thread or a worker,
// without allocating; anything else it names is silence. The suite named
// *Threads runs under the thread sanitizer as well.

#include "EngineTestSupport.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
constexpr int blockSize = 256;
constexpr int instrumentNumber = 2;

/** An instrument with three output pairs: while it runs, output k (1..6) is 0.1 x k. */
class SixOutputs : public FakeEffect
{
public:
    SixOutputs()
    {
        for (auto& e : extra)
            e.assign (8192, 0.0f);
    }
    bool isGenerator() const override { return true; }
    void process (float* left, float* right, int n) override
    {
        ++processCount;
        std::fill_n (left, n, 0.1f);
        std::fill_n (right, n, 0.2f);
        for (size_t k = 0; k < extra.size(); ++k)
            std::fill_n (extra[k].data(), n, 0.1f * (float) (k + 3));
    }
    int extraOutputPairs() const noexcept override { return 2; }
    const float* extraOutputChannel (int k, int numSamples) const noexcept override
    {
        return k >= 0 && k < (int) extra.size() && numSamples <= (int) extra[(size_t) k].size() ? extra[(size_t) k].data() : nullptr;
    }

    std::array<std::vector<float>, 4> extra;
};

int32_t outputOf (int instrument, int output, bool stereo)
{
    return RoutingIds::instrumentOutputBase + instrument * 128 + output + (stereo ? 64 : 0);
}

struct Levels
{
    float left, right;
};

/** The channel's meter since the last call (the strip takes it the same way). */
Levels takeMeter (EngineChannel& c)
{
    return { c.peakL.exchange (0.0f), c.peakR.exchange (0.0f) };
}

/** Instrument 2 with the six-output effect, after the Aux channels that take its outputs (so
    only the processing order puts it first). */
struct InstrumentRig
{
    InstrumentRig()
    {
        rig.start();
        struct Row
        {
            int32_t input;
            Levels expected;
        };
        const Row table[] = {
            { outputOf (instrumentNumber, 3, true), { 0.3f, 0.4f } }, // the second pair
            { outputOf (instrumentNumber, 5, true), { 0.5f, 0.6f } },
            { outputOf (instrumentNumber, 6, false), { 0.6f, 0.6f } },
            { outputOf (instrumentNumber, 7, false), { 0.0f, 0.0f } }, // past the outputs it has
            { outputOf (instrumentNumber + 1, 3, true), { 0.0f, 0.0f } }, // no such instrument
            { outputOf (instrumentNumber, 32, true), { 0.0f, 0.0f } }, // no id: a pair past output 32
        };
        for (size_t k = 0; k < std::size (table); ++k)
        {
            auxes.push_back (&rig.add (RoutingIds::auxChannel, (int) k + 1, table[k].input, RoutingIds::noOutput));
            expected.push_back (table[k].expected);
        }
        instrument = &rig.add (RoutingIds::instrumentChannel, instrumentNumber, RoutingIds::noInputId, RoutingIds::noOutput);
        instrument->generatorActive.store (true);
        effect.allocateMeteringBuffers();
        effect.prepare (48000.0, rig.engine.blockMax);
        instrument->setInsert (0, &effect);
        rig.engine.updateOrder();
    }

    ~InstrumentRig()
    {
        rig.engine.setMultiCore (0);
        instrument->setInsert (0, nullptr);
        rig.render (blockSize);
    }

    void expectMeters (const char* when)
    {
        for (size_t k = 0; k < auxes.size(); ++k)
        {
            const auto got = takeMeter (*auxes[k]);
            EXPECT_NEAR (got.left, expected[k].left, 1e-6) << when << ", Aux " << k + 1;
            EXPECT_NEAR (got.right, expected[k].right, 1e-6) << when << ", Aux " << k + 1;
        }
    }

    EngineRig rig;
    SixOutputs effect;
    EngineChannel* instrument = nullptr;
    std::vector<EngineChannel*> auxes;
    std::vector<Levels> expected;
};
} // namespace

TEST (InstrumentOutputs, auxChannelsHearTheOutputsTheyNameInTheSameBlock)
{
    InstrumentRig r;
    for (int b = 0; b < 3; ++b)
        r.rig.render (blockSize);
    for (auto* aux : r.auxes)
        takeMeter (*aux);

    r.rig.render (blockSize);
    r.expectMeters ("one block");
    const auto main = takeMeter (*r.instrument);
    EXPECT_NEAR (main.left, 0.1f, 1e-6) << "the main pair stays the instrument's";
    EXPECT_NEAR (main.right, 0.2f, 1e-6);

    // The outputs of this block, not the last: a shorter block sees its own samples only.
    std::fill_n (r.effect.extra[0].data(), 8192, 0.9f);
    r.rig.render (64);
    EXPECT_NEAR (takeMeter (*r.auxes[0]).left, 0.3f, 1e-6);

    // Slot 1 switched off: after its fade-out block, the Aux channels fall silent.
    r.instrument->insertBypassed[0].store (true);
    r.instrument->setInsert (0, nullptr);
    r.rig.render (blockSize);
    for (auto* aux : r.auxes)
        takeMeter (*aux);
    r.rig.render (blockSize);
    for (size_t k = 0; k < r.auxes.size(); ++k)
        EXPECT_EQ (takeMeter (*r.auxes[k]).left, 0.0f) << "Aux " << k + 1;
}

TEST (InstrumentOutputThreads, auxChannelsOnTheWorkersReadWhatAnEarlierWaveMadeWithoutAllocating)
{
    InstrumentRig r;
    r.rig.engine.setMultiCore (2);
    auto costlyWaves = [&r]
    {
        // Costly enough that every wave goes to the pool.
        for (auto& c : r.rig.channels)
            c->stageAMicrosAvg.store (500.0f);
    };
    for (int b = 0; b < 4; ++b)
    {
        costlyWaves();
        r.rig.render (blockSize);
    }
    for (auto* aux : r.auxes)
        takeMeter (*aux);

    const uint64_t pooledBefore = r.rig.engine.pooledWaveCount.load();
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         {
        for (int b = 0; b < 50; ++b)
        {
            costlyWaves();
            r.rig.render (b % 2 == 0 ? 128 : blockSize);
        } });
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (r.rig.engine.pooledWaveCount.load(), pooledBefore);
    r.expectMeters ("pooled");
}
