// The waveform maker and the tag reader read a song at the length the player plays: a VBR MP3
// without a Xing header, a WAV whose data size is 0, a streamed WAV (sizes 0xFFFFFFFF) and CBR
// and VBR MP3s cut short under a header that counts the whole, each made by the ffmpeg command
// in a temporary folder.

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

/** The first share of source's bytes, as a download or copy that stopped there leaves it. */
juce::File cutAt (const juce::File& source, const juce::File& out, double share)
{
    juce::MemoryBlock bytes;
    source.loadFileAsData (bytes);
    out.replaceWithData (bytes.getData(), (size_t) ((double) bytes.getSize() * share));
    return out;
}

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
    const struct
    {
        const char* what;
        juce::File file;
        /** Cut short: the header still counts the 20 s of the whole. */
        bool cut;
    } cases[] = {
        { "a VBR MP3 without a Xing header", mp3, false },
        { "a WAV whose data size is 0", withSizes (source, temp.file ("size0.wav"), riffSize, 0), false },
        { "a streamed WAV", withSizes (source, temp.file ("streamed.wav"), 0xFFFFFFFF, 0xFFFFFFFF), false },
        { "a CBR MP3 cut at 60 % under its Info header", cutAt (cbr, temp.file ("cbr-cut.mp3"), 0.6), true },
        { "a VBR MP3 cut at 60 % under its Xing header", cutAt (vbr, temp.file ("vbr-cut.mp3"), 0.6), true },
    };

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
        const auto truth = (double) referenceDecode (c.file, temp).size() / 2.0;
        if (c.cut)
            ASSERT_LT (truth / rate, 18.0) << "the fixture is not cut short";
        else
            ASSERT_NEAR (truth / rate, 20.0, 0.1) << "ffmpeg reads the fixture at another length";
        // An MP3's frames hold 1152 samples each: the decoders may differ by one.
        const auto played = PlayerLib::openSongSource (c.file);
        ASSERT_NE (played, nullptr);
        EXPECT_NEAR ((double) played->settledLength(), truth, 1152.0);

        EXPECT_NEAR (PlayerLib::readTagsOf (formats, c.file).seconds, truth / rate, 1152.0 / rate);

        const auto path = c.file.getFullPathName();
        PlayerLib::WaveData wave;
        EXPECT_FALSE (maker.loadWaveform (path, wave));
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return ready.contains (path); },
                                         30000));
        ASSERT_TRUE (maker.loadWaveform (path, wave));
        EXPECT_NEAR ((double) wave.frames, truth, 1152.0);
    }
}
} // namespace
