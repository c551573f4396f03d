// Load, save and refresh of a 10,000-song media library on the message
// thread's path: "Library.json" in a temporary Player folder holding one empty
// file per song (library_bench).

#include "media/library/LibraryFile.h"
#include "media/library/MediaLibrary.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int songCount = 10000;

struct Folder : PlayerLib::LibraryHost
{
    Folder()
    {
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zantu-library-bench", "");
        dir.createDirectory();
        for (int i = 0; i < songCount; ++i)
        {
            auto key = "Artist " + juce::String (i % 300) + " - Song " + juce::String (i) + ".mp3";
            juce::File (dir.getFullPathName() + "/" + key).create();
            PlayerLib::SongInfo s { "Song " + juce::String (i), "Artist " + juce::String (i % 300), "Album " + juce::String (i % 900),
                                    "Genre " + juce::String (i % 20), 180.5 + i, 1700000000000 + i, i % 7, false };
            library.songs[key] = s;
            library.order.add (key);
        }
        library.playlists.push_back ({ "Karaoke", juce::StringArray() });
        PlayerLib::saveLibrary (library, dir);
    }
    ~Folder() override { dir.deleteRecursively(); }
    juce::File playerFolder() override { return dir; }

    juce::File dir;
    PlayerLib::Library library;
};

Folder& folder()
{
    static Folder f;
    return f;
}

void loadLibrary (benchmark::State& state)
{
    PlayerLib::Library lib;
    for (auto _ : state)
        benchmark::DoNotOptimize (PlayerLib::loadLibrary (lib, folder().dir));
    state.counters["songs"] = (double) lib.songs.size();
}

void saveLibrary (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (PlayerLib::saveLibrary (folder().library, folder().dir));
}

void refreshSongList (benchmark::State& state)
{
    PlayerLib::MediaLibrary media (folder());
    media.open();
    media.sortColumn = (int) state.range (0);
    for (auto _ : state)
        media.refreshSongList ({});
    state.counters["rows"] = (double) media.rows.size();
}
} // namespace

BENCHMARK (loadLibrary)->Unit (benchmark::kMillisecond);
BENCHMARK (saveLibrary)->Unit (benchmark::kMillisecond);
// Column 1 keeps the list order (no sort); column 2 sorts by title.
BENCHMARK (refreshSongList)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    folder(); // the folder and its 10,000 files are made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
