// The cost of opening a whole song for reading in each format the song reader opens (a 3-minute
// stereo song made by the ffmpeg command in a temporary folder), and of the length checks that
// tell a file cut short on their own: the MP3 header check, the FLAC frames at the end, the AIFF
// chunk headers (song_open_bench).

#include "platform/RegularFile.h"
#include "platform/media/AiffSizes.h"
#include "platform/media/FlacFrameScan.h"
#include "platform/media/MediaAudioFormat.h"
#include "platform/media/MpegFrameScan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace
{
// Makes one song per format with ffmpeg, then times opening each through the song reader and
// running three length checks on their own. The benchmarks share one Songs object, made at the
// first call of songs() and before that benchmark's timed loop, so encoding is never measured. Its
// folder lives until the program exits. File names come from the extension alone, which ties the
// codec table, the extensions array and the checks together.
struct Songs
{
    Songs()
    {
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zantu-song-open-bench", "");
        dir.createDirectory();
        // Each key is both the file extension and the name looked up later; the values are the
        // ffmpeg output options for it.
        const std::map<juce::String, juce::StringArray> codecs {
            { "wav", { "-c:a", "pcm_s16le" } },
            { "aiff", { "-c:a", "pcm_s16be" } },
            { "flac", { "-c:a", "flac" } },
            { "ogg", { "-c:a", "libvorbis" } },
            { "opus", { "-c:a", "libopus" } },
            { "m4a", { "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart" } },
            { "mp3", { "-c:a", "libmp3lame", "-b:a", "192k" } },
        };
        for (const auto& [extension, codec] : codecs)
        {
            // The bar separates the channels: 440 Hz left and 660 Hz right, each with noise of up
            // to 0.05, so the peak stays within 0.35. At 44100 Hz, 180 s is 7,938,000 frames, or
            // about 31.8 MB as 16-bit stereo.
            juce::StringArray cmd { "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                    "aevalsrc=0.3*sin(2*PI*440*t)+0.05*(2*random(0)-1)|0.3*sin(2*PI*660*t)+0.05*(2*random(1)-1):s=44100:d=180" };
            cmd.addArray (codec);
            // The output path comes last because ffmpeg applies the options before it to that
            // file.
            cmd.add (file (extension).getFullPathName());
            juce::ChildProcess p;
            // Each encode gets up to 120 s. A failure is printed and the other formats are still
            // made.
            if (! p.start (cmd) || ! p.waitForProcessToFinish (120000) || p.getExitCode() != 0)
                std::fprintf (stderr, "could not make the %s song\n", extension.toRawUTF8());
        }
    }
    ~Songs() { dir.deleteRecursively(); }
    juce::File file (const juce::String& extension) const { return dir.getChildFile ("song." + extension); }
    juce::File dir;
};

Songs& songs()
{
    // A function static is built once, however often the library calls a benchmark again to settle
    // its iteration count.
    static Songs s;
    return s;
}

// Indexed by the benchmark argument, so DenseRange (0, 6) must match these seven entries: 0 is
// wav, 6 is mp3.
const char* const extensions[] = { "wav", "aiff", "flac", "ogg", "opus", "m4a", "mp3" };

void openSong (benchmark::State& state)
{
    const auto file = songs().file (extensions[state.range (0)]);
    state.SetLabel (file.getFileName().toStdString());
    juce::AudioFormatManager manager;
    platform::media::registerPlayerFormats (manager);
    for (auto _ : state)
    {
        juce::String whyNot;
        auto reader = platform::media::openSongReader (manager, file, whyNot);
        // SkipWithError does not leave the function: the rest of this pass still runs, with a null
        // reader, and then the loop ends.
        if (reader == nullptr)
            state.SkipWithError ("the song did not open");
        benchmark::DoNotOptimize (reader);
    }
}
BENCHMARK (openSong)->DenseRange (0, 6)->Unit (benchmark::kMicrosecond);

void mp3HeaderCheck (benchmark::State& state)
{
    const auto file = songs().file ("mp3");
    for (auto _ : state)
    {
        // Opened anew in each pass, so the figure includes opening the file and each read begins
        // on a fresh stream.
        auto in = platform::openRegularFileStream (file);
        const auto end = in->getTotalLength();
        const auto header = platform::media::readMpegLengthHeader (*in, 0, end);
        benchmark::DoNotOptimize (platform::media::mpegStreamHoldsHeader (header, end));
    }
}
BENCHMARK (mp3HeaderCheck)->Unit (benchmark::kMicrosecond);

void flacLengthCheck (benchmark::State& state)
{
    const auto file = songs().file ("flac");
    for (auto _ : state)
    {
        auto in = platform::openRegularFileStream (file);
        benchmark::DoNotOptimize (platform::media::readFlacLength (*in));
    }
}
BENCHMARK (flacLengthCheck)->Unit (benchmark::kMicrosecond);

void aiffLengthCheck (benchmark::State& state)
{
    const auto file = songs().file ("aiff");
    for (auto _ : state)
    {
        auto in = platform::openRegularFileStream (file);
        benchmark::DoNotOptimize (platform::media::readAiffSizes (*in));
    }
}
BENCHMARK (aiffLengthCheck)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
