/*
 * Checks how a recorded WAV becomes an AAC file in an M4A container through an external ffmpeg.
 * One test looks only at the argument list and needs no program; another converts generated tones
 * and has ffprobe describe the result; the last covers failures, where convertToM4a has to return
 * false.
 */
#include "platform/TakeConverter.h"
#include "tests/support/Signals.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
juce::File writeWav (const juce::File& file, int channels, double rate, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    auto tone = testkit::sine (440.0, rate, frames, 0.5f);
    for (int ch = 0; ch < channels; ++ch)
        buffer.copyFrom (ch, 0, tone.data(), frames);
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    // The writer takes over the released stream. Its destructor completes the WAV header, so the
    // file is whole by the time the caller gets it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), rate, (unsigned) channels, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

// "codec channels sample_rate bit_rate" of the first audio stream, from ffprobe.
juce::String probe (const juce::File& file)
{
    // ffprobe prints the fields in its own order, not in that of -show_entries: codec, sample
    // rate, channels, as in "aac,48000,2". The result is empty when it cannot start.
    juce::ChildProcess child;
    if (! child.start ({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                         "stream=codec_name,channels,sample_rate", "-of", "csv=p=0", file.getFullPathName() }))
        return {};
    return child.readAllProcessOutput().trim();
}
} // namespace

TEST (TakeConverter, buildsItsCommandAsAnArgumentVector)
{
    platform::TakeConverter converter;
    // Six channels at 96000 Hz are expected to come down to 2 at 48000, and a bit rate of 0 to
    // select 256000. The spaces, quotes and $(rm) must arrive unchanged, each path as a single
    // argument.
    auto argv = converter.commandFor (juce::File ("/tmp/a take $(rm).wav"), juce::File ("/tmp/out 'x'.m4a"), 6, 96000.0, 0);
    EXPECT_TRUE (argv.contains ("/tmp/a take $(rm).wav"));
    // A missing option makes indexOf return -1, so the first argument is compared and the check
    // fails.
    EXPECT_EQ (argv[argv.indexOf ("-ac") + 1], "2");
    EXPECT_EQ (argv[argv.indexOf ("-ar") + 1], "48000");
    EXPECT_EQ (argv[argv.indexOf ("-b:a") + 1], "256000");
    EXPECT_EQ (argv[argv.size() - 1], "/tmp/out 'x'.m4a");

    // Mono at 44100 Hz passes through unchanged; the bit rate is given in kilobits, so 128 becomes
    // 128000.
    argv = converter.commandFor (juce::File ("/tmp/a.wav"), juce::File ("/tmp/b.m4a"), 1, 44100.0, 128);
    EXPECT_EQ (argv[argv.indexOf ("-ac") + 1], "1");
    EXPECT_EQ (argv[argv.indexOf ("-ar") + 1], "44100");
    EXPECT_EQ (argv[argv.indexOf ("-b:a") + 1], "128000");
}

TEST (TakeConverter, writesAacInM4aWithTheExpectedLayout)
{
    platform::TakeConverter converter;
    if (! converter.isAvailable())
        GTEST_SKIP() << "ffmpeg is not installed; conversion is reported as failed and the WAV is kept";

    testkit::TempDataFolder temp;
    struct Case
    {
        int channels;
        double rate;
        const char* expected;
    };
    for (auto c : { Case { 1, 44100.0, "aac,44100,1" }, Case { 6, 96000.0, "aac,48000,2" } })
    {
        // The cast applies before the division: 22050 or 48000 frames, half a second in both
        // cases.
        auto source = writeWav (temp.root().getChildFile ("take " + juce::String (c.channels) + ".wav"), c.channels, c.rate, (int) c.rate / 2);
        auto dest = temp.root().getChildFile ("take " + juce::String (c.channels) + ".m4a");
        ASSERT_TRUE (converter.convertToM4a (source, dest, 128)) << c.expected;
        EXPECT_EQ (probe (dest), c.expected);
        EXPECT_TRUE (source.existsAsFile());
    }
}

TEST (TakeConverter, failsWithoutTheProgramOrWithAnUnreadableSource)
{
    testkit::TempDataFolder temp;
    auto source = writeWav (temp.root().getChildFile ("take.wav"), 2, 48000.0, 4800);
    // The source is a valid WAV, so the failure can only come from the program's path.
    EXPECT_FALSE (platform::TakeConverter ("/nonexistent/ffmpeg").convertToM4a (source, temp.root().getChildFile ("x.m4a"), 128));
    EXPECT_TRUE (source.existsAsFile());

    auto garbage = temp.root().getChildFile ("garbage.wav");
    garbage.replaceWithText ("not audio");
    // Needs no skip: the result is false whether ffmpeg rejects the text or is not installed.
    EXPECT_FALSE (platform::TakeConverter().convertToM4a (garbage, temp.root().getChildFile ("y.m4a"), 128));
}
