// The compact player's song list over a 10,000-song view: rebuilding the
// rows under a search text (every timer pass once the rows or the search
// change), and the cached pass when neither did (compact_player_bench, under a
// display).

#include "media/ui/RecorderContent.h"
#include "tools/common/ToolStart.h"
#include "ui/meters/MediaCompact.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int songCount = 10000;

struct Rig
{
    Rig()
    {
        content = std::make_unique<RecorderUi::Content> (RecorderUi::Host {});
        content->stopTimer();
        auto& rows = content->media.rows;
        rows.clear();
        for (int i = 0; i < songCount; ++i)
            rows.push_back ({ "/music/Artist " + juce::String (i % 300) + " - Song " + juce::String (i) + ".mp3", 180.0 + i, 1700000000000 + i,
                              "Song " + juce::String (i), "Artist " + juce::String (i % 300), "Album " + juce::String (i % 900),
                              "Genre " + juce::String (i % 20), i % 7, i });
        panel.getContent = [this]
        { return content.get(); };
        panel.searchBox.setText ("artist 12", juce::dontSendNotification);
    }
    ~Rig() { panel.getContent = nullptr; }

    std::unique_ptr<RecorderUi::Content> content;
    SideDocks::MediaCompact panel;
};

void rebuildWithSearch (benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
    {
        ++rig.content->media.rowsVersion;
        rig.panel.rebuildRows();
        benchmark::DoNotOptimize (rig.panel.rowCount);
    }
    state.counters["kept"] = rig.panel.rowCount;
}
BENCHMARK (rebuildWithSearch)->Unit (benchmark::kMillisecond);

void cachedPass (benchmark::State& state)
{
    Rig rig;
    rig.panel.rebuildRows();
    for (auto _ : state)
    {
        rig.panel.rebuildRows();
        benchmark::DoNotOptimize (rig.panel.rowCount);
    }
}
BENCHMARK (cachedPass)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    // --help is the library's own; a run draws, on a display of the bench's own.
    if (! toolstart::asksForHelp (argc, argv) && ! toolstart::hasOwnDisplay ("compact_player_bench"))
        return 1;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
