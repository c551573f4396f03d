// What the audio thread spends at the start of each block on one channel's
// routing and key settings (EngineChannel::takeBlockRouting: read, bypass and
// hash), for a channel with no inserts, with four real inserts (compressor,
// parametric EQ, reverb, delay; the compressor keyed by another channel) and
// with eight. Multiply by the channel count for the cost per block.
//
//     build-<name>/bench/block_routing_bench

#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/EngineChannel.h"
#include "engine/core/RoutingIds.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
void takeBlockRouting (benchmark::State& state)
{
    const int numInserts = (int) state.range (0);
    EngineChannel c;
    std::vector<std::unique_ptr<InsertEffect>> effects;
    const int codes[] = { 4, 3, 5, 6 };
    for (int k = 0; k < numInserts; ++k)
    {
        std::unique_ptr<InsertEffect> fx;
        createInsertEffect (fx, codes[k % 4]);
        if (fx == nullptr)
            continue;
        if (fx->keyParamIndex() >= 0)
            fx->setParamClamped (fx->keyParamIndex(), (float) RoutingIds::channelCodeFor (RoutingIds::audioChannel, 2));
        c.setInsert (k, fx.get());
        effects.push_back (std::move (fx));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize (c.takeBlockRouting());
    for (int k = 0; k < EngineChannel::numInserts; ++k)
        c.setInsert (k, nullptr);
}
} // namespace

BENCHMARK (takeBlockRouting)->Arg (0)->Arg (4)->Arg (8);

BENCHMARK_MAIN();
