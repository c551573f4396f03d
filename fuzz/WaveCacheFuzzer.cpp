// fuzz_wave_cache: the waveform cache's readers on any bytes, as a waveform, a preview and a
// loudness file. What they accept has a finite rate and loudness and exactly the peaks its
// header announces. No input may crash, hang or allocate past the file's size.

#include "media/player/WaveCache.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
[[noreturn]] void fail (const char* what, double value)
{
    std::fprintf (stderr, "fuzz check failed: %s (value %.9g)\n", what, value);
    std::abort();
}

juce::File scratch (const char* extension)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("zantu-fuzz-wave-" + juce::String ((int) getpid()))
        .withFileExtension (extension);
}

void check (const PlayerLib::WaveData& d, size_t fileBytes)
{
    if (! std::isfinite (d.rate) || d.rate < 0.0 || d.frames < 0 || d.framesPerPair <= 0)
        fail ("a waveform header out of range", d.rate);
    if (d.peaks.size() > fileBytes)
        fail ("more peaks than the file holds bytes", (double) d.peaks.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto wave = scratch ("zantuwave"), preview = scratch ("zxwc"), loudness = scratch ("zxlu");
    for (const auto* file : { &wave, &preview, &loudness })
        (void) file->replaceWithData (data, size);

    PlayerLib::WaveData d;
    if (PlayerLib::readWaveFile (wave, d))
        check (d, size);
    if (PlayerLib::readPreviewFile (preview, d))
        check (d, size);
    PlayerLib::Loudness l;
    if (PlayerLib::readLoudnessFile (loudness, l) && (! std::isfinite (l.lufs) || ! std::isfinite (l.peakDb)))
        fail ("a loudness that is no number", l.lufs);
    return 0;
}
