// The framework's 32-bit float WAV header, rewritten so that strict readers take the file.

#include "platform/FloatWavHeader.h"
#include "tests/support/SoxCheck.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
// Writes 4800 frames, 0.1 s at 48 kHz. The writer takes over the stream and completes the header
// when it is destroyed on return, so the file is ready for the caller to read. If no writer could
// be made, nothing is written, and the caller's sample count check catches it.
juce::File writeWav (const juce::File& file, int channels, int bits)
{
    juce::AudioBuffer<float> tone (channels, 4800);
    // Channel 1 runs at twice the frequency of channel 0, so mixed-up channels would not compare
    // equal.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (c, i, 0.5f * (float) std::sin (0.05 * i * (c + 1)));
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (file), 48000.0, (unsigned) channels, bits, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    return file;
}

// Returns an empty buffer when the file can't be opened as WAV, which the callers' checks on the
// sample count turn into a failure.
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    // The true makes the format delete the stream if no reader can be created; otherwise the
    // reader owns it.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
    juce::AudioBuffer<float> out;
    if (reader == nullptr)
        return out;
    out.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&out, 0, out.getNumSamples(), 0, true, true);
    return out;
}
} // namespace

TEST (FloatWavHeader, floatFilesGetAHeaderStrictReadersTakeWithTheSameSamplesAndOthersAreLeftAlone)
{
    // The rewrite happens in place, so samples, file size and the verdict of sox are taken before
    // and after it on the same file.
    testkit::TempDataFolder home;
    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        const auto file = writeWav (home.root().getChildFile ("float" + juce::String (channels) + ".wav"), channels, 32);
        const auto before = readWav (file);
        ASSERT_EQ (before.getNumSamples(), 4800);
        EXPECT_TRUE (testkit::soxComplaint (file).isNotEmpty()) << "the framework's header is accepted as it is now";
        const auto size = file.getSize();

        ASSERT_TRUE (platform::rewriteFloatWavHeader (file));
        EXPECT_EQ (testkit::soxComplaint (file), "");
        EXPECT_EQ (file.getSize(), size) << "the samples stay where they were";
        const auto after = readWav (file);
        ASSERT_EQ (after.getNumChannels(), channels);
        ASSERT_EQ (after.getNumSamples(), 4800);
        // Exact equality is right even for floats, since the sample data is not converted, only
        // the header in front of it changes.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 4800; ++i)
                ASSERT_EQ (after.getSample (c, i), before.getSample (c, i)) << c << " " << i;
        EXPECT_FALSE (platform::rewriteFloatWavHeader (file)) << "a second pass finds nothing to do";
    }

    // A 24-bit file and one that is no WAV are not touched.
    const auto pcm = writeWav (home.root().getChildFile ("pcm.wav"), 2, 24);
    // Comparing whole files also catches a change to the header that decoded samples would not
    // show.
    juce::MemoryBlock pcmBytes;
    pcm.loadFileAsData (pcmBytes);
    EXPECT_FALSE (platform::rewriteFloatWavHeader (pcm));
    juce::MemoryBlock pcmAfter;
    pcm.loadFileAsData (pcmAfter);
    EXPECT_EQ (pcmAfter, pcmBytes);
    const auto text = home.root().getChildFile ("note.wav");
    // 160 bytes that begin with RIFF but have RIFF again at offset 8, where a wave file has WAVE;
    // the first tag alone must not be enough.
    ASSERT_TRUE (text.replaceWithText (juce::String::repeatedString ("RIFF", 40)));
    EXPECT_FALSE (platform::rewriteFloatWavHeader (text));
}
