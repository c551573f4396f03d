// The player, the waveform maker, the tag reader and mediatool's decode read a song at the length
// its audio decodes to: a VBR MP3 without a Xing header, a WAV whose data size is 0, a streamed
// WAV (sizes 0xFFFFFFFF), and every format the song reader opens, whole and cut short under a
// header that counts the whole, each made by the ffmpeg command (or sox) in a temporary folder.

#include "media/import/TagReader.h"
#include "media/player/SongStream.h"
#include "media/player/WaveMaker.h"
#include "platform/media/MediaAudioFormat.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

using namespace mediatest;

namespace
{
struct CacheFolder : TempFolder
{
    CacheFolder() { PlayerLib::setCacheRoot (dir); }
    ~CacheFolder() { PlayerLib::setCacheRoot ({}); }
};

/** source (a 16-bit WAV) with the RIFF and data sizes of its header set to riff and data. */
juce::File withSizes (const juce::File& source, const juce::File& out, uint32_t riff, uint32_t data)
{
    juce::MemoryBlock wav;
    source.loadFileAsData (wav);
    const std::string bytes (static_cast<const char*> (wav.getData()), wav.getSize());
    const auto dataAt = bytes.find ("data");
    if (dataAt == std::string::npos)
        return {};
    auto* b = static_cast<uint8_t*> (wav.getData());
    for (int i = 0; i < 4; ++i)
    {
        b[4 + i] = (uint8_t) (riff >> (8 * i));
        b[dataAt + 4 + (size_t) i] = (uint8_t) (data >> (8 * i));
    }
    out.replaceWithData (wav.getData(), wav.getSize());
    return out;
}

#ifdef ZANTU_MEDIATOOL
/** The frames mediatool's decode gives file, or -1 when it fails. */
int64_t mediatoolDecodeFrames (const juce::File& file)
{
    juce::ChildProcess child;
    if (! child.start (juce::StringArray { ZANTU_MEDIATOOL, "decode", file.getFullPathName() }, juce::ChildProcess::wantStdOut))
        return -1;
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    if (child.getExitCode() != 0 || ! output.startsWith ("decode: "))
        return -1;
    return output.fromFirstOccurrenceOf ("decode: ", false, false).upToFirstOccurrenceOf (" ", false, false).getLargeIntValue();
}
#endif

TEST (SongLengths, theWaveformAndTheTagsReadWhatThePlayerPlays)
{
    CacheFolder temp;
    constexpr int rate = 44100;
    // Noise first, so that the first frames' bitrate is far above the file's average.
    const juce::String signal = "if(lt(t\\,2)\\,0.5*(2*random(0)-1)\\,0.3*sin(2*PI*1000*t))";
    const auto source = temp.file ("source.wav");
    ASSERT_TRUE (ffmpeg ({ "-f", "lavfi", "-i", "aevalsrc=" + signal + "|" + signal + ":s=44100:d=20", "-c:a", "pcm_s16le",
                           source.getFullPathName() }));
    const auto mp3 = temp.file ("noxing.mp3");
    ASSERT_TRUE (ffmpeg ({ "-i", source.getFullPathName(), "-c:a", "libmp3lame", "-q:a", "0", "-write_xing", "0", "-id3v2_version", "0",
                           mp3.getFullPathName() }));
    const auto riffSize = (uint32_t) source.getSize() - 8;
    const auto cbr = temp.file ("cbr.mp3"), vbr = temp.file ("vbr.mp3");
    ASSERT_TRUE (ffmpeg ({ "-i", source.getFullPathName(), "-c:a", "libmp3lame", "-b:a", "128k", cbr.getFullPathName() }));
    ASSERT_TRUE (ffmpeg ({ "-i", source.getFullPathName(), "-c:a", "libmp3lame", "-q:a", "0", vbr.getFullPathName() }));
    struct Case
    {
        juce::String what;
        juce::File file;
        /** Cut short: the header still counts the 20 s of the whole. */
        bool cut;
        /** How far ffmpeg's decode and the program's may end apart (frames). */
        int tolerance;
    };
    std::vector<Case> cases {
        { "a VBR MP3 without a Xing header", mp3, false, 1152 },
        { "a WAV whose data size is 0", withSizes (source, temp.file ("size0.wav"), riffSize, 0), false, 0 },
        { "a streamed WAV", withSizes (source, temp.file ("streamed.wav"), 0xFFFFFFFF, 0xFFFFFFFF), false, 0 },
        { "a CBR MP3 cut at 60 % under its Info header", cutAt (cbr, temp.file ("cbr-cut.mp3"), 0.6), true, 1152 },
        { "a VBR MP3 cut at 60 % under its Xing header", cutAt (vbr, temp.file ("vbr-cut.mp3"), 0.6), true, 1152 },
    };
    int made = 0;
    for (const auto& format : songFormats())
    {
        const auto whole = temp.file ("whole" + juce::String (made++) + "." + format.extension);
        ASSERT_TRUE (encodeSong (source, format, whole)) << format.name;
        for (const int percent : { 25, 50, 90, 100 })
            cases.push_back ({ juce::String (format.name) + " at " + juce::String (percent) + " %",
                               cutAt (whole, temp.file ("cut" + juce::String (made) + "-" + juce::String (percent) + "." + format.extension), percent / 100.0),
                               percent < 100, format.toleranceFrames });
    }

    PlayerLib::WaveMaker maker;
    juce::StringArray ready;
    maker.onReady = [&] (const juce::File& f, bool full)
    {
        if (full)
            ready.add (f.getFullPathName());
    };
    juce::AudioFormatManager formats;
    platform::media::registerPlayerFormats (formats);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // What the player shows from the open, and where its reads end (it moves on there).
        const auto played = PlayerLib::openSongSource (c.file);
        ASSERT_NE (played, nullptr);
        // Opus plays at 48 kHz whatever the source's rate was.
        const double songRate = played->rate;
        ASSERT_EQ (songRate, c.what.startsWith ("Opus") ? 48000.0 : (double) rate);
        const auto truth = (double) referenceDecode (c.file, temp).size() / 2.0;
        if (c.cut)
            ASSERT_LT (truth / songRate, 19.0) << "the fixture is not cut short";
        else
            ASSERT_NEAR (truth / songRate, 20.0, 0.1) << "ffmpeg reads the fixture at another length";
        EXPECT_NEAR ((double) played->frames, truth, c.tolerance);
        EXPECT_NEAR ((double) played->settledLength(), truth, c.tolerance);
        {
            constexpr int block = 8192;
            std::vector<float> left (block), right (block);
            const int64_t from = std::max<int64_t> (0, played->frames - block / 2);
            const int got = played->read (from, left.data(), right.data(), block);
            EXPECT_NEAR ((double) (from + got), truth, c.tolerance) << "the reads end elsewhere";
        }
#ifdef ZANTU_MEDIATOOL
        EXPECT_NEAR ((double) mediatoolDecodeFrames (c.file), truth, c.tolerance) << "mediatool decode";
#endif

        EXPECT_NEAR (PlayerLib::readTagsOf (formats, c.file).seconds, truth / songRate, c.tolerance / songRate);

        const auto path = c.file.getFullPathName();
        PlayerLib::WaveData wave;
        EXPECT_FALSE (maker.loadWaveform (path, wave));
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return ready.contains (path); },
                                         30000));
        ASSERT_TRUE (maker.loadWaveform (path, wave));
        EXPECT_NEAR ((double) wave.frames, truth, c.tolerance);
    }
}
} // namespace
