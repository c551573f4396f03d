/*
 * Drives the mixer with random routing, settings and block lengths, and checks after each block
 * that the outputs are finite and the engine lock is free. Each seed gets its own rig with random
 * channels and effects, some of which emit NaN, then 300 blocks in which one channel is changed
 * every tenth block. All random values of a seed come from one generator, so a draw that is added
 * or moved changes every value after it.
 */
#include "EngineTestSupport.h"
#include "tests/support/Analysis.h"

#include <gtest/gtest.h>
#include <random>

using namespace enginetest;

namespace
{
// Ids from every space, including the edges of each range.
const int32_t interestingIds[] = { -2, 0, 1, 2, 5, 8, 9, 10, 12, 13, 14, 16, 17, 25, 26, 27,
                                   1008, 1009, 1512, 1513, 2004, 2005, 2256, 2257, 3005, 3512, 3513, 4005, 4256, 4257, 5004, 5005,
                                   5384, 5385, 6009, 6384, 7001, 7256, 7384, 7385, 8003, 8256, 8257, 9001, 9002, 9302, 9332, 9333,
                                   9400, 9451, 9454, 9455, 9458, 0x50000000, 0x50000001, 0x58000000, 0x58000010, 0x61000001, 0x61000002 };

int32_t pick (std::mt19937& rng)
{
    // The distribution includes both of its ends, hence size - 1 as the upper one.
    return interestingIds[std::uniform_int_distribution<size_t> (0, std::size (interestingIds) - 1) (rng)];
}
} // namespace

TEST (RandomMixer, randomRoutingAndSettingsStayFiniteAndNeverHoldTheLock)
{
    for (uint32_t seed : { 11u, 2024u, 777u })
    {
        // Names the seed in a failure message. A seed repeats a run only with the same compiler
        // and standard library, since they settle the order of argument evaluation and the
        // distributions' results.
        SCOPED_TRACE ("seed " + std::to_string (seed));
        std::mt19937 rng (seed);
        EngineRig rig (44100.0, 200, 8, 8);
        rig.start();
        std::vector<std::unique_ptr<FakeEffect>> effects;
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        for (int k = 0; k < 24; ++k)
        {
            const int type = std::uniform_int_distribution<int> (0, 3) (rng);
            // Indices are drawn without regard to earlier ones, so several channels may share a
            // type and index.
            const int index = type == 3 ? std::uniform_int_distribution<int> (0, 17) (rng) : std::uniform_int_distribution<int> (1, 3) (rng);
            auto& c = rig.add (type, index, pick (rng), pick (rng));
            for (int e = 0; e < 2; ++e)
            {
                c.extraOutputs[(size_t) e].store (pick (rng));
                c.extraInputs[(size_t) e].store (pick (rng));
                c.sendTarget[(size_t) e].store (pick (rng));
                c.sendLevel[(size_t) e].store (unit (rng));
                c.sendPre[(size_t) e].store (unit (rng) < 0.5f);
                c.sendDelay[(size_t) e].store (std::uniform_int_distribution<int> (0, 5000) (rng));
            }
            // The vector owns the effects and the channels get plain pointers; as it holds
            // unique_ptrs, the effects stay where they are when it grows.
            auto& fx = *effects.emplace_back (unit (rng) < 0.1f ? std::make_unique<NaNEffect>() : std::make_unique<FakeEffect>());
            fx.gain = 0.8f;
            fx.allocateMeteringBuffers();
            fx.prepare (44100.0, rig.engine.blockMax);
            c.setInsert (std::uniform_int_distribution<int> (0, 7) (rng), &fx);
        }
        for (int m = 1; m <= 2; ++m)
            rig.add (4, m, 17, pick (rng)).extraOutputs[0].store (pick (rng));

        // The inputs stay within 0.3 and differ in frequency per channel, so a non-finite output
        // cannot stem from them.
        for (size_t ch = 0; ch < rig.inputs.size(); ++ch)
            for (size_t i = 0; i < rig.inputs[ch].size(); ++i)
                rig.inputs[ch][i] = 0.3f * std::sin (0.001f * (float) (i * (ch + 3)));

        // Both ends are drawn too: an empty block, and one sample more than blockMax.
        std::uniform_int_distribution<int> length (0, rig.engine.blockMax + 1);
        for (int b = 0; b < 300; ++b)
        {
            if (b % 10 == 0)
            {
                auto& c = *rig.channels[(size_t) std::uniform_int_distribution<int> (0, (int) rig.channels.size() - 1) (rng)];
                c.inputId.store (pick (rng));
                c.outputId.store (pick (rng));
                c.muted.store (unit (rng) < 0.2f);
                c.solo.store (unit (rng) < 0.1f);
                c.hpfFreq.store (20.0f + 400.0f * unit (rng));
                c.lpfFreq.store (2000.0f + 19000.0f * unit (rng));
                c.inputGain.store (2.0f * unit (rng));
                c.faderGain.store (unit (rng));
                c.inputDelay.store (std::uniform_int_distribution<int> (0, 40000) (rng));
                c.pdcDelay.store (std::uniform_int_distribution<int> (0, 9000) (rng));
                // Walks through the slots: slot 0 at b = 0, slot 1 at b = 10, slot 0 again at b =
                // 80.
                c.insertBypassed[(size_t) (b / 10 % 8)].store (unit (rng) < 0.5f);
                c.phaseInvert.store (unit (rng) < 0.5f);
                c.masterMono.store (unit (rng) < 0.5f);
                ProgramFlags::processing64.store (unit (rng) < 0.7f);
            }
            const int n = length (rng);
            rig.render (n);
            // For n = blockMax + 1 only the first blockMax samples are compared; for n = 0 just
            // the lock check remains.
            const int valid = std::clamp (n, 0, rig.engine.blockMax);
            for (size_t ch = 0; ch < rig.outputs.size(); ++ch)
                ASSERT_TRUE (testkit::allFinite (rig.out (ch, valid))) << "block " << b << " output " << ch;
            ASSERT_FALSE (engineLockHeld (rig.engine));
        }
        // The flag is shared by the whole program, so it is put back for the next seed and for
        // other tests.
        ProgramFlags::processing64.store (true);

        // The effects are declared after the rig and so destroyed before it; the slots must be
        // emptied first. The block rendered afterwards is the fade-out, which may still call a
        // removed effect while it is alive.
        for (auto& c : rig.channels)
            for (int slot = 0; slot < 8; ++slot)
                c->setInsert (slot, nullptr);
        rig.render (64);
    }
}
