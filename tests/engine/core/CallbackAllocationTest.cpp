#include "EngineTestSupport.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"

#include <gtest/gtest.h>

using namespace enginetest;

TEST (CallbackAllocation, thousandBlocksOf32ChannelsWithInsertsAllocateNothing)
{
    EngineRig rig (48000.0, 256, 8, 8);
    rig.start();
    std::vector<std::unique_ptr<FakeEffect>> effects;
    for (int k = 0; k < 32; ++k)
    {
        const int type = k < 24 ? 0 : (k < 28 ? 2 : 3);
        auto& c = rig.add (type, type == 3 ? k - 27 : k + 1, 1 + (k % 8), k < 24 ? 7001 + (k % 4) : (k < 28 ? 2 + (k % 4) : 1));
        c.sendTarget[0].store (2 + (k % 8));
        c.sendLevel[0].store (0.3f);
        c.sendDelay[0].store (k % 3 == 0 ? 64 : 0);
        c.hpfFreq.store (80.0f);
        c.lpfFreq.store (12000.0f);
        c.inputDelay.store (k % 5 == 0 ? 100 : 0);
        c.pdcDelay.store (k % 4 == 0 ? 32 : 0);
        c.extraOutputs[0].store (9400);
        for (int slot = 0; slot < 2; ++slot)
        {
            auto& fx = *effects.emplace_back (std::make_unique<FakeEffect>());
            fx.gain = 0.9f;
            fx.allocateMeteringBuffers();
            fx.prepare (48000.0, rig.engine.blockMax);
            c.setInsert (slot, &fx);
        }
    }
    rig.add (0, 40, 13, 1); // reads Sum 1
    rig.add (4, 1, 17, 10);
    rig.add (4, 2, 17, 11);

    for (size_t ch = 0; ch < rig.inputs.size(); ++ch)
        for (int i = 0; i < 512; ++i)
            rig.inputs[ch][(size_t) i] = 0.1f * std::sin (0.01f * (float) (i * (int) (ch + 1)));

    rig.render (256); // first blocks fade everything in
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         {
        for (int b = 0; b < 1000; ++b)
        {
            if (b == 500)
                rig.channels[3]->outputId.store (9302); // an output change mid-run
            if (b == 700)
                rig.channels[5]->insertBypassed[1].store (true);
            rig.render (b % 2 == 0 ? 256 : 128);
        } });
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (testkit::allFinite (rig.out (0, 128)));
    EXPECT_GT (testkit::peak (rig.out (0, 128)), 0.0);

    for (auto& c : rig.channels)
        for (int slot = 0; slot < 8; ++slot)
            c->setInsert (slot, nullptr);
    rig.render (256);
}
