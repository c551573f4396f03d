#include "platform/media/MpegFrameScan.h"
#include "platform/media/MediaAudioFormat.h"
#include "platform/media/MediaDecoder.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>

using namespace mediatest;

namespace
{
/** Runs lame with args; true when it succeeded. */
bool lame (const juce::StringArray& args)
{
    juce::StringArray cmd { "lame", "--quiet" };
    cmd.addArray (args);
    juce::ChildProcess p;
    return p.start (cmd, juce::ChildProcess::wantStdErr) && p.waitForProcessToFinish (60000) && p.getExitCode() == 0;
}
} // namespace

// A VBR MP3 without a Xing header had the container's guess from its first frame as its length
// (0:11 for 40 s, growing while it played): the frame headers give it within a frame.
TEST (MpegFrameScan, aVbrMp3WithoutAXingHeaderIsAsLongAsItsFramesFromTheStart)
{
    TempFolder temp;
    struct Case
    {
        const char* name;
        /** The source: loud first (the guess too short) or quiet first (too long). */
        const char* filter;
        double seconds;
    };
    const Case cases[] = {
        { "noise, then silence", "anoisesrc=d=2:a=0.5,apad=pad_dur=38", 40.0 },
        { "silence, then noise", "anoisesrc=d=4:a=0.5,adelay=20s:all=1", 24.0 },
    };
    juce::AudioFormatManager formats;
    platform::media::registerPlayerFormats (formats);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto wav = temp.file ("source.wav"), mp3 = temp.file ("noxing.mp3");
        ASSERT_TRUE (ffmpeg ({ "-f", "lavfi", "-i", c.filter, "-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le", wav.getFullPathName() }));
        ASSERT_TRUE (lame ({ "-V", "0", "-t", wav.getFullPathName(), mp3.getFullPathName() })) << "lame is missing";
        const auto truth = (int64_t) referenceDecode (mp3, temp).size() / 2;
        ASSERT_NEAR ((double) truth / 44100.0, c.seconds, 0.1);

        juce::String error;
        auto decoder = platform::media::MediaDecoder::open (mp3, error);
        ASSERT_NE (decoder, nullptr) << error;
        EXPECT_NEAR ((double) decoder->getLengthFrames(), (double) truth, 1152.0);

        // What the library stores at import reads it through the format.
        std::unique_ptr<juce::AudioFormatReader> reader (platform::media::openAudioReader (formats, mp3));
        ASSERT_NE (reader, nullptr);
        EXPECT_NEAR ((double) reader->lengthInSamples, (double) truth, 1152.0);

        // The same bytes with a tag in front and one at the end, and damage in the middle.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (mp3.loadFileAsData (bytes));
        juce::MemoryBlock framed;
        const uint8_t id3[10] = { 'I', 'D', '3', 3, 0, 0, 0, 0, 0, 100 };
        framed.append (id3, sizeof (id3));
        juce::MemoryBlock body (100);
        std::memset (body.getData(), 0xff, 100); // sync bytes in the tag that are no frames
        framed.append (body.getData(), body.getSize());
        framed.append (bytes.getData(), bytes.getSize());
        std::memset (static_cast<char*> (framed.getData()) + framed.getSize() / 2, 0, 300);
        framed.append ("TAG", 3);
        juce::MemoryBlock rest (125, true);
        framed.append (rest.getData(), rest.getSize());
        juce::MemoryInputStream in (framed, false);
        const auto count = platform::media::countMpegFrames (in, 110, (int64_t) framed.getSize());
        EXPECT_EQ (count.rateHz, 44100);
        // 300 bytes of damage take out the frames they touch: at most four of the smallest (104 bytes).
        EXPECT_NEAR ((double) count.samples, (double) truth, 4.0 * 1152.0);
        EXPECT_LT ((double) count.samples, (double) truth);
        EXPECT_EQ (in.getPosition(), 0) << "the position is left as it was";
    }
}

// A layer III frame of MPEG-2 and 2.5 (16 to 24 kHz, 8 to 12 kHz) holds 576 samples, not the 1152
// of MPEG-1: a 22.05 kHz file counted as MPEG-1 frames is twice as long as it plays.
TEST (MpegFrameScan, mpegTwoAndTwoPointFiveLayerThreeFramesHoldHalfAsManySamples)
{
    TempFolder temp;
    struct Case
    {
        const char* name;
        int rateHz;
    };
    const Case cases[] = { { "MPEG-2", 22050 }, { "MPEG-2", 16000 }, { "MPEG-2.5", 11025 }, { "MPEG-2.5", 8000 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (c.rateHz) + " Hz");
        const auto wav = temp.file ("source.wav"), mp3 = temp.file ("low.mp3");
        ASSERT_TRUE (ffmpeg ({ "-f", "lavfi", "-i", "anoisesrc=d=6:a=0.3", "-ac", "1", "-ar", juce::String (c.rateHz), "-c:a", "pcm_s16le",
                               wav.getFullPathName() }));
        ASSERT_TRUE (lame ({ "-V", "4", "-t", wav.getFullPathName(), mp3.getFullPathName() })) << "lame is missing";
        const auto truth = (int64_t) referenceDecode (mp3, temp).size();
        ASSERT_NEAR ((double) truth / c.rateHz, 6.0, 0.2);

        juce::FileInputStream in (mp3);
        ASSERT_TRUE (in.openedOk());
        const auto count = platform::media::countMpegFrames (in, 0, in.getTotalLength());
        EXPECT_EQ (count.rateHz, c.rateHz);
        EXPECT_NEAR ((double) count.samples, (double) truth, 576.0);
        EXPECT_EQ (count.samples, (int64_t) count.frames * 576);
    }
}

TEST (MpegFrameScan, bytesThatAreNoMpegAudioCountNoFrames)
{
    juce::MemoryBlock zeros (100000, true), noise (100000);
    juce::Random random (7);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    for (const auto* block : { &zeros, &noise })
    {
        juce::MemoryInputStream in (*block, false);
        const auto count = platform::media::countMpegFrames (in, 0, (int64_t) block->getSize());
        EXPECT_LT (count.frames, 3);
    }
}

// A file cut short keeps the length header of the whole: a CBR MP3 cut at 60 % read 20.0 s on a
// pad and in the table and played 12 s. The header is checked against the file's size (no scan
// of a whole file), and the frames decide for a file that cannot hold what the header counts.
TEST (MpegFrameScan, aLengthHeaderCountsOnlyWhereTheFileHoldsItsFrames)
{
    TempFolder temp;
    const auto wav = temp.file ("source.wav");
    ASSERT_TRUE (ffmpeg ({ "-f", "lavfi", "-i", "anoisesrc=d=2:a=0.5,apad=pad_dur=8", "-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le", wav.getFullPathName() }));
    struct Case
    {
        const char* name;
        juce::StringArray lameArgs;
        bool constantBitrate;
        bool sizeDropped = false;
    };
    // A CBR header without its size field is checked by its bitrate alone.
    const Case cases[] = {
        { "CBR (Info)", { "-b", "128" }, true },
        { "CBR (Info) without its size", { "-b", "128" }, true, true },
        { "VBR (Xing)", { "-V", "0" }, false },
        { "MPEG-2 VBR (Xing)", { "-V", "4", "--resample", "22.05" }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto whole = temp.file ("whole.mp3");
        auto args = c.lameArgs;
        args.addArray ({ wav.getFullPathName(), whole.getFullPathName() });
        ASSERT_TRUE (lame (args)) << "lame is missing";
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        if (c.sizeDropped)
        {
            // The flags word follows the tag; its bit 2 says a size field is there.
            auto* data = static_cast<char*> (bytes.getData());
            const auto* tag = std::search (data, data + std::min<size_t> (bytes.getSize(), 4096), "Info", "Info" + 4);
            ASSERT_NE (tag, data + std::min<size_t> (bytes.getSize(), 4096));
            data[tag - data + 7] = (char) (data[tag - data + 7] & ~0x02);
        }
        for (const double share : { 1.0, 0.6, 0.3 })
        {
            SCOPED_TRACE (juce::String (share * 100.0) + " % of the file");
            const auto file = temp.file ("part.mp3");
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), (size_t) ((double) bytes.getSize() * share)));
            juce::FileInputStream in (file);
            ASSERT_TRUE (in.openedOk());
            const auto header = platform::media::readMpegLengthHeader (in, 0, in.getTotalLength());
            ASSERT_TRUE (header.found);
            EXPECT_EQ (header.constantBitrate, c.constantBitrate);
            EXPECT_EQ (header.offset, 0);
            EXPECT_NEAR ((double) header.frames * header.samplesPerFrame / header.rateHz, 10.0, 0.1) << "the whole's count";
            EXPECT_EQ (platform::media::mpegStreamHoldsHeader (header, in.getTotalLength()), share == 1.0);
            EXPECT_EQ (in.getPosition(), 0) << "the position is left as it was";

            const auto truth = (double) referenceDecode (file, temp).size() / 2.0;
            juce::String error;
            auto decoder = platform::media::MediaDecoder::open (file, error);
            ASSERT_NE (decoder, nullptr) << error;
            EXPECT_NEAR ((double) decoder->getLengthFrames(), truth, (double) header.samplesPerFrame);
        }
    }

    // A header that counts more than any file holds, or gives neither a size nor a bitrate to
    // check it by, is not trusted.
    platform::media::MpegLengthHeader header;
    header.found = true, header.rateHz = 44100, header.samplesPerFrame = 1152, header.frames = 0xFFFFFFFF, header.bytes = 0xFFFFFFFF;
    EXPECT_FALSE (platform::media::mpegStreamHoldsHeader (header, 1 << 20));
    header.bytes = -1;
    EXPECT_FALSE (platform::media::mpegStreamHoldsHeader (header, 1 << 20));
}
