// Cost of every effect the registry can make, at its defaults: one 64-sample
// stereo block at 48 kHz per iteration, fed with fresh -20 dBFS noise, reported
// as ns_per_sample (wall time over stereo sample frames). Effects join by being
// registered; the FX Chain-only dynamic EQ is listed as well.
//
//     build-<name>/bench/effect_bench --benchmark_counters_tabular=true

#include "effects/eq/EqEffects.h"
#include "effects/registry/EffectRegistry.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr int blockSamples = 64;
constexpr int preparedMaxBlock = 512;
constexpr double sampleRateHz = 48000.0;
constexpr size_t noiseLength = 8192; // a power of two: the read position wraps with a mask

std::vector<float> noise (uint32_t seed)
{
    std::vector<float> x (noiseLength);
    for (auto& s : x)
    {
        seed = seed * 1664525u + 1013904223u;
        s = 0.1f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

void runEffect (benchmark::State& state, CreateFunction create)
{
    std::unique_ptr<InsertEffect> fx;
    create (fx);
    if (fx == nullptr)
    {
        state.SkipWithError ("the create function made nothing");
        return;
    }
    fx->prepare (sampleRateHz, preparedMaxBlock);
    fx->messageThreadTick(); // effects that hand buffers over in the tick get them now

    const auto noiseL = noise (1), noiseR = noise (2);
    std::vector<float> left (blockSamples), right (blockSamples);
    juce::ScopedNoDenormals noDenormals; // as the device callback sets it

    size_t pos = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        std::copy_n (noiseL.data() + pos, blockSamples, left.data());
        std::copy_n (noiseR.data() + pos, blockSamples, right.data());
        fx->processWithKey (left.data(), right.data(), nullptr, nullptr, blockSamples);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
        pos = (pos + blockSamples) & (noiseLength - 1);
    }
    const auto elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_sample"] = elapsed / ((double) state.iterations() * blockSamples);
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSamples);
}

void registerEffects()
{
    for (const auto& row : insertEffectTypes())
        if (row.create != nullptr)
            benchmark::RegisterBenchmark ((std::to_string (row.code) + " " + row.name).c_str(), runEffect, row.create);
    benchmark::RegisterBenchmark ("35 Dynamic EQ (FX Chain only)", runEffect, &createDynEqEffect);
}
} // namespace

int main (int argc, char** argv)
{
    registerEffects();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
