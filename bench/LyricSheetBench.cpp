// Reading lyric sheets at the size cap: an 8 MB sheet of one word-timed line, and the same
// words spread over lines of eight (lyric_sheet_bench). The one-line sheet is the worst
// case for a parser that copies the rest of the line per word; read in one pass it costs
// about what the many-line sheet does.

#include "media/lyrics/Lrc.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int sheetBytes = 8 * 1024 * 1024;

juce::String makeSheet (int wordsPerLine)
{
    juce::MemoryOutputStream out;
    out << "[ti:Bench]\n[ar:Nobody]\n";
    int word = 0;
    while ((int) out.getDataSize() < sheetBytes - 64)
    {
        if (word % wordsPerLine == 0)
            out << (word == 0 ? "" : "\n") << "[" << Karaoke::formatLrcTime (word * 0.25) << "]";
        out << " <" << Karaoke::formatLrcTime (word * 0.25) << ">w" << juce::String (word % 1000);
        ++word;
    }
    out << "\n";
    return out.toString();
}

void oneLine (benchmark::State& state)
{
    static const auto sheet = makeSheet (std::numeric_limits<int>::max());
    size_t words = 0;
    for (auto _ : state)
    {
        const auto lyrics = Karaoke::parseLrc (sheet);
        words = lyrics.lines.empty() ? 0 : lyrics.lines[0].words.size();
        benchmark::DoNotOptimize (words);
    }
    state.counters["words"] = (double) words;
}

void linesOfEight (benchmark::State& state)
{
    static const auto sheet = makeSheet (8);
    for (auto _ : state)
        benchmark::DoNotOptimize (Karaoke::parseLrc (sheet).lines.size());
}
} // namespace

BENCHMARK (oneLine)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (linesOfEight)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_MAIN();
