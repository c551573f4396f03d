/*
 * Checks the player's readers and MediaDecoder against tones and a movie that ffmpeg makes, with
 * ffmpeg's own decode of the same file as the measure. A table of formats drives the work: the
 * suite's set-up encodes one file per row into a shared folder, and the fixture tests read those
 * files by name, so set-up has to succeed first. Lengths are compared within one codec frame,
 * samples by level of difference, or exactly where a lossless format is read after a seek. The
 * last tests turn to damaged, misnamed and oddly tagged files, which must give an error or finite
 * audio in bounded time.
 */
#include "platform/media/MediaDecoder.h"
#include "platform/media/MediaAudioFormat.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/Analysis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

using namespace mediatest;
using platform::media::MediaDecoder;

namespace
{
constexpr double toneHz = 1000.0;
constexpr double toneAmplitude = 0.5;
// A sine's RMS is its amplitude over the square root of two: 0.5 gives 0.354, about -9.03 dB.
const double toneRmsDb = 20.0 * std::log10 (toneAmplitude / std::sqrt (2.0));

struct Format
{
    const char* name;
    const char* fileName;
    int rate, channels;
    juce::StringArray codecArgs;
    /** Frames in one codec frame: the tolerance of a length. */
    int codecFrame;
    /** True when decoding is lossless: seeks must give the same samples. */
    bool lossless;
    // False skips the title and artist checks; such a row leaves tagArgs out of its codecArgs.
    bool tagged;
};

const juce::StringArray tagArgs { "-metadata", "title=Tone Title", "-metadata", "artist=Tone Artist" };

juce::StringArray withTags (juce::StringArray args)
{
    args.addArray (tagArgs);
    return args;
}

// The list is built on the first call, from inside a test run, by which time the namespace
// constant tagArgs that it copies has been constructed.
const std::vector<Format>& formats()
{
    static const std::vector<Format> list {
        { "WAV 44.1 kHz stereo", "tone.wav", 44100, 2, withTags ({ "-c:a", "pcm_s16le" }), 1, true, true },
        { "FLAC 96 kHz 24-bit", "tone.flac", 96000, 2, withTags ({ "-c:a", "flac", "-sample_fmt", "s32" }), 4608, true, true },
        { "MP3 44.1 kHz", "tone.mp3", 44100, 2, withTags ({ "-c:a", "libmp3lame", "-b:a", "192k" }), 1152, false, true },
        { "MP3 22.05 kHz mono", "mono.mp3", 22050, 1, withTags ({ "-c:a", "libmp3lame", "-b:a", "64k" }), 576, false, true },
        { "M4A AAC", "tone.m4a", 44100, 2, withTags ({ "-c:a", "aac", "-b:a", "192k" }), 1024, false, true },
        { "Opus", "tone.opus", 48000, 2, withTags ({ "-c:a", "libopus", "-b:a", "128k" }), 960, false, true },
        { "CAF ALAC", "tone.caf", 44100, 2, { "-c:a", "alac" }, 4096, true, false },
    };
    return list;
}

// The order of keys decides, not the order of the tags: the first key with a non-blank value wins.
// Names match without regard to case, and the result is empty when no key matches.
juce::String findTag (const juce::StringPairArray& tags, const juce::StringArray& keys)
{
    for (const auto& key : keys)
        for (const auto& name : tags.getAllKeys())
            if (name.equalsIgnoreCase (key) && tags[name].trim().isNotEmpty())
                return tags[name].trim();
    return {};
}

/** Every frame of a decoder, interleaved, read in blocks of block frames. */
std::vector<float> decodeAll (MediaDecoder& d, int block = 4000)
{
    std::vector<float> all, part ((size_t) block * (size_t) d.getNumChannels());
    for (int64_t at = 0;;)
    {
        // A short read is the only end signal. With blocks of 4000, a file of 10000 frames ends on
        // the third read (2000), and one of 12000 needs a fourth read that returns 0.
        const int got = d.read (at, part.data(), block);
        // After a short read the tail of part is not from this read, so just the got frames are
        // copied, counted in samples (frames times channels).
        all.insert (all.end(), part.begin(), part.begin() + (ptrdiff_t) got * d.getNumChannels());
        at += got;
        if (got < block)
            return all;
    }
}

// Needs c below channels. For stereo and c = 1 it takes samples 1, 3, 5 and so on.
std::vector<float> channelOf (const std::vector<float>& interleaved, int channels, int c)
{
    std::vector<float> out;
    for (size_t i = (size_t) c; i < interleaved.size(); i += (size_t) channels)
        out.push_back (interleaved[i]);
    return out;
}

class MediaFormats : public ::testing::Test
{
protected:
    // Runs once before the suite's first test, since encoding every format for each test would be
    // slow. A failed ASSERT returns at once, so the files after it are not made.
    static void SetUpTestSuite()
    {
        temp = std::make_unique<TempFolder>();
        for (const auto& f : formats())
            ASSERT_TRUE (makeTone (temp->file (f.fileName), toneHz, f.rate, f.channels, 3.0, f.codecArgs, toneAmplitude)) << f.name;
        ASSERT_TRUE (ffmpeg ({ "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
                               "aevalsrc=0.5*sin(2*PI*1000*t):s=44100:d=3", "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast",
                               "-c:a", "aac", "-shortest", temp->file ("movie.mp4").getFullPathName() }));
    }
    // Destroying the TempFolder deletes the encoded files, along with whatever the tests wrote
    // beside them.
    static void TearDownTestSuite() { temp.reset(); }

    static std::unique_ptr<TempFolder> temp;
};
std::unique_ptr<TempFolder> MediaFormats::temp;
} // namespace

TEST_F (MediaFormats, eachFormatReportsRateChannelsTagsAndTheLengthFfmpegDecodes)
{
    juce::AudioFormatManager manager;
    platform::media::registerPlayerFormats (manager);
    for (const auto& f : formats())
    {
        SCOPED_TRACE (f.name);
        const auto file = temp->file (f.fileName);
        std::unique_ptr<juce::AudioFormatReader> reader (platform::media::openAudioReader (manager, file));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, (double) f.rate);
        EXPECT_EQ ((int) reader->numChannels, f.channels);
        if (f.tagged)
        {
            EXPECT_EQ (findTag (reader->metadataValues, { "title", "INAM", "TIT2" }), "Tone Title");
            EXPECT_EQ (findTag (reader->metadataValues, { "artist", "IART", "TPE1" }), "Tone Artist");
        }

        const auto reference = referenceDecode (file, *temp);
        const auto refFrames = (int64_t) reference.size() / f.channels;
        // referenceDecode gives an empty vector when ffmpeg fails; without this check a reader of
        // length 0 would agree with it.
        ASSERT_GT (refFrames, 0);
        EXPECT_LE (std::abs (reader->lengthInSamples - refFrames), (int64_t) f.codecFrame) << reader->lengthInSamples << " vs " << refFrames;

        juce::AudioBuffer<float> decoded (f.channels, (int) refFrames);
        ASSERT_TRUE (reader->read (&decoded, 0, (int) refFrames, 0, true, true));
        for (int c = 0; c < f.channels; ++c)
        {
            const std::span<const float> ours (decoded.getReadPointer (c), (size_t) refFrames);
            const auto theirs = channelOf (reference, f.channels, c);
            EXPECT_TRUE (testkit::allFinite (ours));
            // The limit is the same for lossy formats, because both sides decode the same encoded
            // bytes; the loss from encoding is in both.
            EXPECT_LT (testkit::differenceDb (ours, theirs), -90.0) << "channel " << c;
            // One second starting half a second in, which at 44.1 kHz is frames 22050 to 66149 of
            // about 132300. This keeps encoder delay and padding at the file's edges out of the
            // pitch and level checks.
            const auto middle = ours.subspan ((size_t) f.rate / 2, (size_t) f.rate);
            EXPECT_NEAR (testkit::fftPeakFrequency (middle, f.rate), toneHz, 2.0);
            EXPECT_NEAR (testkit::rmsDb (middle), toneRmsDb, 0.5);
        }
    }
}

TEST_F (MediaFormats, theAudioOfAVideoIsReadThroughItsStream)
{
    juce::AudioFormatManager manager;
    platform::media::registerPlayerFormats (manager);
    const auto file = temp->file ("movie.mp4");
    std::unique_ptr<juce::AudioFormatReader> reader (platform::media::openAudioReader (manager, file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ ((int) reader->numChannels, 2);
    const auto refFrames = (int64_t) referenceDecode (file, *temp).size() / 2;
    EXPECT_LE (std::abs (reader->lengthInSamples - refFrames), 1024);
    juce::AudioBuffer<float> decoded (2, 44100);
    // The second 44100 is the start frame in the file, so this reads from one second in, and the
    // pitch check then also depends on the seek.
    reader->read (&decoded, 0, 44100, 44100, true, true);
    EXPECT_NEAR (testkit::fftPeakFrequency ({ decoded.getReadPointer (1), 44100 }, 44100.0), toneHz, 2.0);
}

// A movie whose sample table comes first, cut short, kept the length of the whole: its audio is
// as long as the packets the file still holds, the picture's lead included.
TEST_F (MediaFormats, aMovieCutShortUnderItsSampleTableHasTheAudioItHolds)
{
    const auto whole = temp->file ("faststart.mp4");
    // The streams are copied, not encoded again; faststart moves the sample table ahead of the
    // audio, so it survives a cut that removes the end of the file.
    ASSERT_TRUE (ffmpeg ({ "-i", temp->file ("movie.mp4").getFullPathName(), "-c", "copy", "-movflags", "+faststart", whole.getFullPathName() }));
    for (const double share : { 0.5, 0.9 })
    {
        SCOPED_TRACE (share);
        const auto cut = cutAt (whole, temp->file ("cut.mp4"), share);
        juce::String error;
        const auto decoder = MediaDecoder::open (cut, error);
        ASSERT_NE (decoder, nullptr) << error;
        const auto refFrames = (int64_t) referenceDecode (cut, *temp).size() / 2;
        // 128204 frames: the cut must have removed more than four AAC frames of 1024, or the
        // length checks below would prove nothing.
        ASSERT_LT (refFrames, 3 * 44100 - 4096) << "the fixture is not cut short";
        EXPECT_LE (std::abs (decoder->getLengthFrames() - refFrames), 1024) << decoder->getLengthFrames() << " vs " << refFrames;
        // The reported length is also held against what the decoder really delivers, not just
        // against ffmpeg's count.
        EXPECT_LE (std::abs ((int64_t) decodeAll (*decoder).size() / 2 - decoder->getLengthFrames()), 1024);
    }
}

TEST_F (MediaFormats, aSeekThenReadEqualsTheDecodeFromTheStartAndTheEndIsShort)
{
    // A fixed seed repeats the same starts from run to run, so a failure can be reproduced.
    std::mt19937 rng (20261228);
    for (const auto& f : formats())
    {
        SCOPED_TRACE (f.name);
        juce::String error;
        auto whole = MediaDecoder::open (temp->file (f.fileName), error);
        ASSERT_NE (whole, nullptr) << error;
        EXPECT_EQ (whole->getNumChannels(), f.channels);
        const auto all = decodeAll (*whole);
        const auto frames = (int64_t) all.size() / f.channels;
        ASSERT_GT (frames, f.rate);

        // A second decoder does the seeking, while the first has only been read in order and
        // supplies the expected samples.
        auto seeking = MediaDecoder::open (temp->file (f.fileName), error);
        ASSERT_NE (seeking, nullptr);
        // Stopping 5000 frames before the end leaves room for a full block of 4096 from each
        // random start.
        std::uniform_int_distribution<int64_t> at (0, frames - 5000);
        // Begins near the end so that the next read must go backwards, then tries the first frames
        // and the edge of a 4096 block. The remainder keeps the last start inside a shorter file:
        // at 66150 frames it is 33850.
        std::vector<int64_t> starts { frames - 5000, 0, 1, 4095, 100000 % frames };
        for (int i = 0; i < 12; ++i)
            starts.push_back (at (rng));
        std::vector<float> block (4096 * (size_t) f.channels);
        for (const auto start : starts)
        {
            ASSERT_EQ (seeking->read (start, block.data(), 4096), 4096) << "from " << start;
            const std::span<const float> expected (all.data() + (size_t) start * (size_t) f.channels, block.size());
            // A lossy decoder that enters mid-stream may lack state left by earlier frames, so it
            // is held to a small difference instead of equality.
            if (f.lossless)
                EXPECT_TRUE (std::equal (block.begin(), block.end(), expected.begin())) << "from " << start;
            else
                EXPECT_LT (testkit::differenceDb (block, expected), -60.0) << "from " << start << " align " << testkit::bestAlignment (std::span<const float> (all.data() + (size_t) std::max<int64_t> (0, start - 3000) * (size_t) f.channels, block.size() + 12000), block, 6000);
        }

        // Past the end: the frames that are there, and then nothing.
        EXPECT_EQ (seeking->read (frames - 100, block.data(), 1000), 100);
        EXPECT_EQ (seeking->read (frames + 10, block.data(), 1000), 0);
    }
}

TEST_F (MediaFormats, badFilesGiveAPlainErrorOrTheAudioThatIsThere)
{
    const auto mp3 = temp->file ("tone.mp3");
    juce::MemoryBlock mp3Bytes;
    mp3.loadFileAsData (mp3Bytes);
    // MP3 audio without its ID3 tag, to put hostile tags in front of.
    const auto bare = temp->file ("bare.mp3");
    ASSERT_TRUE (ffmpeg ({ "-i", mp3.getFullPathName(), "-c", "copy", "-id3v2_version", "0", "-write_xing", "0", bare.getFullPathName() }));
    juce::MemoryBlock bareBytes;
    bare.loadFileAsData (bareBytes);

    auto write = [&] (const juce::String& name, const void* data, size_t size)
    {
        const auto f = temp->file (name);
        f.replaceWithData (data, size);
        return f;
    };
    // Writes an ID3v2 size: seven bits a byte, highest first, top bit clear. 200 MB is 100 times
    // 2^21, so it becomes 100, 0, 0, 0. Four bytes hold 28 bits, so n must stay under 256 MB.
    auto syncsafe = [] (uint32_t n, uint8_t* out)
    {
        for (int i = 3; i >= 0; --i, n >>= 7)
            out[i] = (uint8_t) (n & 0x7f);
    };

    juce::MemoryBlock m4aBytes;
    const auto m4aEnd = temp->file ("moov-end.m4a");
    // Without faststart ffmpeg writes the sample table last, so the half kept in half.m4a has no
    // table and no reader is expected.
    ASSERT_TRUE (ffmpeg ({ "-i", temp->file ("tone.m4a").getFullPathName(), "-c", "copy", m4aEnd.getFullPathName() }));
    m4aEnd.loadFileAsData (m4aBytes);

    std::vector<uint8_t> random (200000);
    std::mt19937 rng (7);
    for (auto& b : random)
        b = (uint8_t) rng();

    // An ID3 tag that claims 200 MB in front of real audio.
    juce::MemoryOutputStream huge;
    {
        uint8_t h[10] = { 'I', 'D', '3', 4, 0, 0 };
        syncsafe (200u * 1024u * 1024u, h + 6);
        huge.write (h, 10);
        huge.write (bareBytes.getData(), bareBytes.getSize());
    }
    // A 1 MB title.
    juce::MemoryOutputStream longTitle;
    {
        const uint32_t textBytes = 1u << 20;
        const uint32_t frameBytes = 1 + textBytes;
        uint8_t h[10] = { 'I', 'D', '3', 3, 0, 0 };
        // The tag size leaves out the tag's own ten header bytes but counts the frame's ten: 10 +
        // 1048577.
        syncsafe (10 + frameBytes, h + 6);
        longTitle.write (h, 10);
        // In ID3v2.3 a frame size is plain big-endian, unlike the tag size: 1048577 is 00 10 00
        // 01. Two flag bytes and the text encoding byte follow, the latter already counted in
        // frameBytes.
        const uint8_t frame[11] = { 'T', 'I', 'T', '2', (uint8_t) (frameBytes >> 24), (uint8_t) (frameBytes >> 16), (uint8_t) (frameBytes >> 8), (uint8_t) frameBytes, 0, 0, 0 };
        longTitle.write (frame, 11);
        longTitle.writeRepeatedByte ('t', textBytes);
        longTitle.write (bareBytes.getData(), bareBytes.getSize());
    }

    struct Case
    {
        juce::File file;
        // Whether openAudioReader must give a reader. MediaDecoder::open is not held to it: it may
        // succeed or fail, as long as a failure carries a message.
        bool audioThere;
    };
    // The misnamed rows differ: WAV bytes under an MP3 name must open, MP3 bytes under a WAV name
    // must not. A failed copy yields an empty File, which fails the row that expects audio.
    const std::vector<Case> cases {
        { write ("empty.mp3", "", 0), false },
        { temp->file ("tone.wav").copyFileTo (temp->file ("wave-named.mp3")) ? temp->file ("wave-named.mp3") : juce::File(), true },
        { mp3.copyFileTo (temp->file ("mp3-named.wav")) ? temp->file ("mp3-named.wav") : juce::File(), false },
        { write ("half.m4a", m4aBytes.getData(), m4aBytes.getSize() / 2), false },
        { write ("random.m4a", random.data(), random.size()), false },
        { write ("cut.mp3", mp3Bytes.getData(), mp3Bytes.getSize() / 2 + 77), true },
        { write ("huge-tag.mp3", huge.getData(), huge.getDataSize()), true },
        { write ("long-title.mp3", longTitle.getData(), longTitle.getDataSize()), true },
    };

    juce::AudioFormatManager manager;
    platform::media::registerPlayerFormats (manager);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName().toStdString());
        // The clock covers both ways of opening and the decoding, so a false size that causes a
        // long scan shows up in the five-second limit.
        const auto started = std::chrono::steady_clock::now();
        juce::String error;
        auto decoder = MediaDecoder::open (c.file, error);
        if (decoder == nullptr)
            EXPECT_TRUE (error.isNotEmpty());
        else
            EXPECT_TRUE (testkit::allFinite (decodeAll (*decoder)));

        std::unique_ptr<juce::AudioFormatReader> reader (platform::media::openAudioReader (manager, c.file));
        EXPECT_EQ (reader != nullptr, c.audioThere);
        if (reader != nullptr)
        {
            EXPECT_GT (reader->lengthInSamples, 0);
            EXPECT_EQ (reader->sampleRate, 44100.0);
            // Caps the buffer at 1048576 frames, about 24 seconds, so a wildly wrong reported
            // length cannot ask for a huge allocation.
            juce::AudioBuffer<float> all ((int) reader->numChannels, (int) std::min<juce::int64> (reader->lengthInSamples, 1 << 20));
            reader->read (&all, 0, all.getNumSamples(), 0, true, true);
            EXPECT_TRUE (testkit::allFinite ({ all.getReadPointer (0), (size_t) all.getNumSamples() }));
            // A missing title reads as an empty string, so rows without one pass here.
            EXPECT_LE (reader->metadataValues["title"].length(), platform::media::maxTagCharacters);
        }
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(), 5.0);
    }
}

TEST (MediaTags, aLongTitleIsCutAndAnEmptyFileHasNoTags)
{
    TempFolder temp;
    const juce::String title = juce::String::repeatedString ("abc", 2000);
    ASSERT_TRUE (makeTone (temp.file ("t.mp3"), 440.0, 44100, 1, 0.5, { "-c:a", "libmp3lame", "-metadata", "title=" + title }));
    const auto tags = platform::media::readMediaTags (temp.file ("t.mp3"));
    // The title written is 6000 characters; the result must be its exact beginning, not merely
    // something short enough.
    EXPECT_EQ (tags["title"], title.substring (0, platform::media::maxTagCharacters));
    temp.file ("none.mp3").create();
    EXPECT_TRUE (platform::media::readMediaTags (temp.file ("none.mp3")).getAllKeys().isEmpty());
}
