/*
 * Converts finished WAV takes and checks what is left on disk afterwards. makeTake writes a source
 * WAV from the shared test signal, convertTakes turns it into AIFF or M4A, and the WAV goes to the
 * trash step once the result exists. The encoder, the probe and the trash are functions in
 * ConversionTools, so FakeTrash and the failure cases swap them to record or force an outcome. The
 * last test feeds text straight to parseProbe and needs no files.
 */
#include "media/recording/TakeConversion.h"
#include "media/recording/TakeFiles.h"
#include "platform/TakeConverter.h"
#include "tests/media/recording/RecordingFixtures.h"

#include <gtest/gtest.h>

using namespace rectest;

namespace
{
/** A 2.5 s stereo take at rateHz in folder, bits 32 or 24. */
juce::File makeTake (const juce::File& folder, const juce::String& name, double rateHz, int bits = 24, int frames = 120000)
{
    folder.createDirectory();
    const auto file = Recording::createExclusive (folder.getChildFile (name));
    auto writer = Recording::makeTakeWriter (file, rateHz, bits);
    juce::AudioBuffer<float> buffer (2, frames);
    for (int ch = 0; ch < 2; ++ch)
        for (int f = 0; f < frames; ++f)
            buffer.setSample (ch, f, signal (0, ch, f));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

// Replaces the trash step and leaves the other tools of base as they are. The lambda holds a
// pointer to this object, so it has to outlive the conversion; made stays -1 if the trash was not
// called.
struct FakeTrash
{
    Recording::ConversionTools tools (Recording::ConversionTools base)
    {
        base.trash = [this] (const juce::File& file)
        {
            // What the conversion had made when the WAV was let go.
            made = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.aif;*.m4a").size();
            trashed.add (file.getFileName());
            return file.deleteFile();
        };
        return base;
    }
    juce::StringArray trashed;
    int made = -1;
};

bool haveFfmpeg() { return platform::TakeConverter().isAvailable(); }
} // namespace

// The Trash refusing the WAV used to leave it beside the result without a word.
TEST (TakeConversion, aWavTheTrashRefusesIsNamedInTheStatus)
{
    testkit::TempDataFolder temp;
    const auto folder = temp.root().getChildFile ("Player");
    const auto wav = makeTake (folder, "Take 3.wav", 48000.0, 32);
    auto tools = Recording::ConversionTools::standard();
    tools.trash = [] (const juce::File&)
    { return false; };
    // The first number picks the format, 1 for AIFF and 2 for M4A; the last is the M4A bit rate in
    // kbps.
    const auto result = Recording::convertTakes ({ wav }, { 1, false, 256 }, tools);
    // A refused trash does not undo the conversion: the take counts as converted, and its WAV is
    // listed in notTrashed as well.
    ASSERT_TRUE (result.allConverted);
    ASSERT_EQ (result.notTrashed.size(), 1u);
    EXPECT_EQ (result.notTrashed[0], wav);
    EXPECT_TRUE (wav.existsAsFile());
    EXPECT_EQ (Recording::conversionStatus (result, "AIFF 24-bit"),
               "Take saved as AIFF 24-bit. The WAV could not be moved to the Trash and stays beside it: \"Take 3.wav\".");

    // With notTrashed empty the short text is used, and allConverted set to false outweighs the
    // entry in converted.
    Recording::ConversionResult clean;
    clean.converted.push_back (wav);
    EXPECT_EQ (Recording::conversionStatus (clean, "AIFF 24-bit"), "Take saved as AIFF 24-bit");
    clean.allConverted = false;
    EXPECT_EQ (Recording::conversionStatus (clean, "AIFF 24-bit"), "The take could not be converted: it stays WAV.");
}

TEST (TakeConversion, aiffKeepsRateAndChannelsAndTrashesTheWavAfterTheCheck)
{
    testkit::TempDataFolder temp;
    const auto folder = temp.root().getChildFile ("Player");
    const auto wav = makeTake (folder, "Take 1.wav", 96000.0, 32);
    // A foreign file already holds the target name, so the result has to take " (2)" and leave
    // that file's contents as they are.
    folder.getChildFile ("Take 1.aif").replaceWithText ("someone else's");
    FakeTrash trash;
    const auto result = Recording::convertTakes ({ wav }, { 1, false, 256 }, trash.tools (Recording::ConversionTools::standard()));
    ASSERT_TRUE (result.allConverted);
    ASSERT_EQ (result.converted.size(), 1u);
    EXPECT_EQ (result.converted[0].getFileName(), "Take 1 (2).aif");
    EXPECT_EQ (folder.getChildFile ("Take 1.aif").loadFileAsString(), "someone else's");
    EXPECT_EQ (trash.trashed, juce::StringArray ("Take 1.wav"));
    // Both .aif files were there when the WAV was let go, the foreign one and the result; 1 would
    // mean the WAV went first.
    EXPECT_EQ (trash.made, 2);
    EXPECT_FALSE (wav.exists());

    auto stream = std::make_unique<juce::FileInputStream> (result.converted[0]);
    std::unique_ptr<juce::AudioFormatReader> reader (juce::AiffAudioFormat().createReaderFor (stream.release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 96000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 120000);
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, true, ".*").isEmpty());
}

TEST (TakeConversion, m4aIsAacAtMost48kHzAtTheBitRate)
{
    if (! haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testkit::TempDataFolder temp;
    const auto folder = temp.root().getChildFile ("Player");
    // 4 s at 96 kHz. Brought down to 48 kHz they are 192000 frames; the 4000 frames of leeway
    // below leave room for the encoder's padding.
    const auto wav = makeTake (folder, "Take 2.wav", 96000.0, 24, 96000 * 4);
    FakeTrash trash;
    const auto result = Recording::convertTakes ({ wav }, { 2, false, 192 }, trash.tools (Recording::ConversionTools::standard()));
    ASSERT_TRUE (result.allConverted);
    ASSERT_EQ (result.converted.size(), 1u);
    EXPECT_EQ (result.converted[0].getFileName(), "Take 2.m4a");
    EXPECT_EQ (trash.trashed.size(), 1);
    const auto info = platform::TakeConverter().probe (result.converted[0]);
    EXPECT_EQ (info.codec, "aac");
    EXPECT_EQ (info.sampleRate, 48000.0);
    EXPECT_EQ (info.channels, 2);
    EXPECT_NEAR (info.bitRate, 192000, 192000 * 0.15);
    EXPECT_NEAR ((double) info.frames, 4.0 * 48000.0, 4000.0);
}

TEST (TakeConversion, failuresKeepTheWavAndLeaveNoDestination)
{
    // encode takes the place of the real encoder, and probedFrames is what the probe then claims
    // to have found; a negative count makes the probe itself fail.
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&, const juce::File&, int)> encode;
        int64_t probedFrames;
    };
    const auto writeSome = [] (const juce::File&, const juce::File& destination, int)
    { return destination.replaceWithText ("not much of an m4a"); };
    // The source has 120000 frames. The first and last cases report that very count, so there the
    // failure has to come from the encoder's answer or the missing file; 60000 is half the take.
    for (const auto& c : { Case { "missing converter", [] (const juce::File&, const juce::File&, int)
                                  { return false; },
                                  120000 },
                           Case { "cut short", writeSome, 60000 },
                           Case { "unreadable", writeSome, -1 },
                           Case { "reports success, writes nothing", [] (const juce::File&, const juce::File&, int)
                                  { return true; },
                                  120000 } })
    {
        SCOPED_TRACE (c.name);
        testkit::TempDataFolder temp;
        const auto folder = temp.root().getChildFile ("Player");
        const auto wav = makeTake (folder, "Take 3.wav", 48000.0);
        FakeTrash trash;
        Recording::ConversionTools tools;
        tools.encodeM4a = c.encode;
        tools.probe = [&c] (const juce::File&, int64_t& frames, double& rateHz, int& channels)
        {
            frames = c.probedFrames;
            rateHz = 48000.0;
            channels = 2;
            return frames >= 0;
        };
        const auto result = Recording::convertTakes ({ wav }, { 2, false, 256 }, trash.tools (tools));
        EXPECT_FALSE (result.allConverted);
        EXPECT_TRUE (result.converted.empty());
        EXPECT_TRUE (trash.trashed.isEmpty());
        EXPECT_TRUE (wav.existsAsFile());
        // The pattern matches whatever name a file has, so a half-made result left behind would
        // bring the count to 2.
        const auto left = folder.findChildFiles (juce::File::findFiles, false, "*");
        ASSERT_EQ (left.size(), 1) << left.getLast().getFileName();
    }

    // A destination folder that is gone: nothing can be claimed, the WAV stays.
    testkit::TempDataFolder temp;
    const auto wav = makeTake (temp.root(), "Take 4.wav", 48000.0);
    // This path lies in a folder that was not created. Its failure takes nothing from the first
    // take, which is still converted, yet allConverted turns false.
    const auto moved = temp.root().getChildFile ("gone").getChildFile ("Take 4.wav");
    FakeTrash trash;
    const auto result = Recording::convertTakes ({ wav, moved }, { 1, false, 256 }, trash.tools (Recording::ConversionTools::standard()));
    EXPECT_FALSE (result.allConverted);
    EXPECT_EQ (result.converted.size(), 1u);
    EXPECT_FALSE (Recording::canConvert (3));
}

TEST (TakeConversion, probeOutputIsCheckedBeforeUse)
{
    using platform::TakeConverter;
    // 96000 ticks of 1/48000 s are 2 s, which at 48000 Hz is 96000 frames.
    const auto good = TakeConverter::parseProbe ("codec_name=aac\nsample_rate=48000\nchannels=2\ntime_base=1/48000\nduration_ts=96000\nbit_rate=191000\n");
    EXPECT_EQ (good.frames, 96000);
    EXPECT_EQ (good.channels, 2);
    for (const char* bad : { "sample_rate=nan\nchannels=2\ntime_base=1/48000\nduration_ts=10\n",
                             "sample_rate=48000\nchannels=0\ntime_base=1/48000\nduration_ts=10\n",
                             "sample_rate=48000\nchannels=2\ntime_base=1/0\nduration_ts=10\n",
                             "sample_rate=48000\nchannels=2\ntime_base=1/48000\nduration_ts=-5\n",
                             "sample_rate=48000\nchannels=2\ntime_base=1/1\nduration_ts=1e300\n" })
        EXPECT_EQ (TakeConverter::parseProbe (bad).frames, -1) << bad;
}
