// effect_cost: a fixed render of one effect for instruction counts, which stay
// the same however loaded the machine is (wall-clock figures from effect_bench
// do not on a shared machine).
//
//     effect_cost CODE [SECONDS [GAIN_DB]]
//     valgrind --tool=callgrind --collect-atstart=no effect_cost CODE
//
// Renders SECONDS (default 1) of the benchmark's input (-20 dBFS noise raised by
// GAIN_DB, default 0, for effects whose work depends on the level; 64-sample
// stereo blocks at 48 kHz, prepared for 512, defaults) after a quarter of a
// second that is not counted, and prints the code, name and frames rendered.
// Under callgrind only the counted render is collected, so the run's total
// instructions over the frames are the effect's instructions per frame. The
// source builds against older trees too (it uses only the registry and
// InsertEffect), so a baseline commit can be measured with the same program.

#include "effects/registry/EffectRegistry.h"
#include "tools/common/ToolStart.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <valgrind/callgrind.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int blockSamples = 64;
constexpr int preparedMaxBlock = 512;
constexpr double sampleRateHz = 48000.0;
constexpr size_t noiseLength = 8192; // a power of two, as in effect_bench

std::vector<float> noise (uint32_t seed, float gain)
{
    std::vector<float> x (noiseLength);
    for (auto& s : x)
    {
        seed = seed * 1664525u + 1013904223u;
        s = gain * 0.1f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

struct Render
{
    InsertEffect& fx;
    float gain = 1.0f;
    std::vector<float> noiseL = noise (1, gain), noiseR = noise (2, gain);
    std::vector<float> left = std::vector<float> (blockSamples), right = std::vector<float> (blockSamples);
    size_t pos = 0;

    void blocks (long count)
    {
        for (long b = 0; b < count; ++b)
        {
            std::copy_n (noiseL.data() + pos, blockSamples, left.data());
            std::copy_n (noiseR.data() + pos, blockSamples, right.data());
            fx.processWithKey (left.data(), right.data(), nullptr, nullptr, blockSamples);
            pos = (pos + blockSamples) & (noiseLength - 1);
        }
    }
};
} // namespace

int main (int argc, char** argv)
{
    constexpr const char* usage = "usage: effect_cost CODE [SECONDS [GAIN_DB]]\n";
    if (toolstart::asksForHelp (argc, argv))
    {
        std::fputs (usage, stdout);
        return 0;
    }
    const bool codeGiven = argc >= 2 && juce::String (argv[1]).containsOnly ("0123456789") && *argv[1] != '\0';
    const int code = codeGiven ? std::atoi (argv[1]) : 0;
    const double seconds = argc >= 3 ? std::atof (argv[2]) : 1.0;
    const double gainDb = argc >= 4 ? std::atof (argv[3]) : 0.0;
    if (! codeGiven || argc > 4 || ! (seconds > 0.0 && seconds <= 600.0) || ! (gainDb >= -60.0 && gainDb <= 40.0))
    {
        std::fputs (usage, stderr);
        return 1;
    }
    juce::MessageManager::getInstance(); // effects that hand work to the message thread find one

    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    if (fx == nullptr)
    {
        std::fprintf (stderr, "effect_cost: no built effect has code %d\n", code);
        return 1;
    }
    fx->prepare (sampleRateHz, preparedMaxBlock);
    fx->messageThreadTick(); // as effect_bench: buffers handed over in the tick arrive now

    juce::ScopedNoDenormals noDenormals; // as the device callback sets it
    Render render { *fx, (float) std::pow (10.0, gainDb / 20.0) };
    const long warmUpBlocks = (long) (0.25 * sampleRateHz) / blockSamples;
    const long countedBlocks = (long) (seconds * sampleRateHz) / blockSamples;
    render.blocks (warmUpBlocks);
    CALLGRIND_TOGGLE_COLLECT;
    render.blocks (countedBlocks);
    CALLGRIND_TOGGLE_COLLECT;

    std::printf ("%d\t%s\t%ld\n", code, insertEffectName (code).toRawUTF8(), countedBlocks * blockSamples);
    return 0;
}
