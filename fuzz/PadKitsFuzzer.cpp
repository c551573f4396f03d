// fuzz_pad_kits: the sample pad kit reader on any bytes, as a kit file with a samples folder
// beside it that holds one short WAV. A kit is taken whole or refused with its message, and a
// refused kit leaves the pads as they were. No input may crash, hang or recurse without limit.

#include "engine/media/SamplePads.h"
#include "pads/PadKitFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

const juce::File& kitFile()
{
    static const juce::File file = []
    {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zantu-fuzz-kits-" + juce::String ((int) getpid()));
        const auto kit = dir.getChildFile ("fuzz.zantumixkit");
        const auto samples = PadKitFile::samplesFolderFor (kit);
        (void) samples.createDirectory();
        juce::WavAudioFormat wav;
        if (auto out = std::unique_ptr<juce::AudioFormatWriter> (
                wav.createWriterFor (new juce::FileOutputStream (samples.getChildFile ("a.wav")), 48000.0, 1, 16, {}, 0)))
        {
            juce::AudioBuffer<float> tone (1, 480);
            for (int i = 0; i < 480; ++i)
                tone.setSample (0, i, 0.5f * (float) std::sin (i * 0.1));
            out->writeFromAudioSampleBuffer (tone, 0, 480);
        }
        return kit;
    }();
    return file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& kit = kitFile();
    (void) kit.replaceWithData (data, size);
    SamplePads pads;
    juce::String error;
    if (loadKitFile (pads, kit, error))
    {
        if (error.isNotEmpty())
            fail ("a kit taken with an error");
    }
    else
    {
        if (error.isEmpty())
            fail ("a kit refused without a message");
        for (const auto& pad : pads.pads)
            if (pad.path.isNotEmpty())
                fail ("a refused kit changed a pad");
    }
    return 0;
}
