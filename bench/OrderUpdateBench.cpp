// What the main window's 30 Hz tick spends on the engine's processing order and delay
// compensation (AudioEngine::updateOrder then updatePdc) with 64 Audio channels into a Master,
// with no inserts and with four real inserts on each (compressor keyed by another channel,
// parametric EQ, reverb, delay): "idle" while nothing is written to any channel, "moved" with one
// send level written between ticks, which has both read every channel record again (what every
// tick read before the records counted their changing writes).
//
//     build-<name>/bench/order_update_bench

#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/RoutingIds.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

namespace
{
constexpr int numChannels = 64;

struct Rig
{
    AudioEngine engine;
    OfflineAudioDevice device { 8, 2, 48000.0, 256 };
    std::deque<EngineChannel> channels;
    std::vector<std::unique_ptr<InsertEffect>> effects;

    explicit Rig (int insertsEach)
    {
        const int codes[] = { 4, 3, 5, 6 };
        for (int i = 0; i < numChannels; ++i)
        {
            auto& c = channels.emplace_back();
            c.type.store (RoutingIds::audioChannel);
            c.index.store (i + 1);
            c.inputId.store (1 + i % 8);
            c.outputId.store (RoutingIds::masterOneOutput);
            for (int k = 0; k < insertsEach; ++k)
            {
                std::unique_ptr<InsertEffect> fx;
                createInsertEffect (fx, codes[k % 4]);
                if (fx == nullptr)
                    continue;
                if (fx->keyParamIndex() >= 0)
                    fx->setParamClamped (fx->keyParamIndex(), (float) RoutingIds::channelCodeFor (RoutingIds::audioChannel, 1 + (i + 1) % numChannels));
                c.setInsert (k, fx.get());
                effects.push_back (std::move (fx));
            }
            c.ready.store (true);
            engine.addChannel (&c);
        }
        auto& master = channels.emplace_back();
        master.type.store (RoutingIds::masterChannel);
        master.index.store (1);
        master.outputId.store (RoutingIds::devicePairOneOutput);
        master.ready.store (true);
        engine.addChannel (&master);
        engine.audioDeviceAboutToStart (&device);
        tick();
        tick();
    }

    ~Rig()
    {
        for (auto& c : channels)
        {
            engine.removeChannel (&c);
            for (int k = 0; k < EngineChannel::numInserts; ++k)
                c.setInsert (k, nullptr);
        }
    }

    void tick()
    {
        engine.updateOrder();
        engine.updatePdc();
    }
};

void orderAndDelaysTick (benchmark::State& state)
{
    Rig rig ((int) state.range (0));
    const bool moved = state.range (1) != 0;
    auto& level = rig.channels.front().sendLevel[0];
    float next = 0.5f;
    for (auto _ : state)
    {
        if (moved)
        {
            level.store (next);
            next = next == 0.5f ? 0.25f : 0.5f;
        }
        rig.tick();
    }
    state.SetLabel (moved ? "moved" : "idle");
}
} // namespace

BENCHMARK (orderAndDelaysTick)->ArgNames ({ "inserts", "moved" })->Args ({ 0, 0 })->Args ({ 0, 1 })->Args ({ 4, 0 })->Args ({ 4, 1 });

BENCHMARK_MAIN();
