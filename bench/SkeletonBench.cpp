// Cost of one empty 64-sample stereo block through the start-up callback:
// proves the harness and gives the floor every engine figure sits on.

#include "common/base/SkeletonCallback.h"

#include <benchmark/benchmark.h>
#include <vector>

static void emptyStereoBlock (benchmark::State& state)
{
    SkeletonCallback callback;
    const int n = (int) state.range (0);
    std::vector<float> l ((size_t) n), r ((size_t) n), inL ((size_t) n), inR ((size_t) n);
    float* outs[] = { l.data(), r.data() };
    const float* ins[] = { inL.data(), inR.data() };
    juce::AudioIODeviceCallbackContext context;
    for (auto _ : state)
    {
        callback.audioDeviceIOCallbackWithContext (ins, 2, outs, 2, n, context);
        benchmark::DoNotOptimize (l.data());
    }
    state.SetItemsProcessed (state.iterations() * n);
}
BENCHMARK (emptyStereoBlock)->Arg (64);

BENCHMARK_MAIN();
