// The frames an AIFF or AIFF-C file holds, from its chunk headers: files built byte by byte for
// the chunk layouts, and files ffmpeg writes in each sample format, cut short and read through
// the song reader against ffmpeg's decode.

#include "platform/media/AiffSizes.h"
#include "platform/media/MediaAudioFormat.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

using namespace mediatest;

namespace
{
struct BigEndianBytes
{
    BigEndianBytes& text (const char* t)
    {
        bytes.append (t, 4);
        return *this;
    }
    BigEndianBytes& u32 (uint32_t v)
    {
        const uint8_t b[4] = { (uint8_t) (v >> 24), (uint8_t) (v >> 16), (uint8_t) (v >> 8), (uint8_t) v };
        bytes.append (b, 4);
        return *this;
    }
    BigEndianBytes& zeros (size_t n)
    {
        bytes.append (juce::MemoryBlock (n, true).getData(), n);
        return *this;
    }
    BigEndianBytes& add (const BigEndianBytes& other)
    {
        bytes.append (other.bytes.getData(), other.bytes.getSize());
        return *this;
    }
    juce::MemoryBlock bytes;
};

/** A COMM chunk of stereo 16-bit frames (the rate's 10 bytes left zero). */
BigEndianBytes common (uint32_t frames)
{
    BigEndianBytes b;
    b.text ("COMM").u32 (18);
    const uint8_t head[6] = { 0, 2, (uint8_t) (frames >> 24), (uint8_t) (frames >> 16), (uint8_t) (frames >> 8), (uint8_t) frames };
    b.bytes.append (head, 6);
    const uint8_t bits[2] = { 0, 16 };
    b.bytes.append (bits, 2);
    return b.zeros (10);
}

/** An SSND chunk whose size counts dataBytes after its offset field, holding heldBytes of them. */
BigEndianBytes sound (uint32_t offset, uint32_t dataBytes, size_t heldBytes)
{
    BigEndianBytes b;
    b.text ("SSND").u32 (8 + offset + dataBytes).u32 (offset).u32 (0);
    return b.zeros (offset + heldBytes);
}

BigEndianBytes form (const char* kind, const BigEndianBytes& chunks)
{
    BigEndianBytes b;
    b.text ("FORM").u32 ((uint32_t) chunks.bytes.getSize() + 4).text (kind);
    return b.add (chunks);
}
} // namespace

TEST (AiffSizes, theFramesHeldAreTheSoundDataTheFileHoldsUpToWhatCommonCounts)
{
    TempFolder temp;
    constexpr int frameBytes = 4;
    const struct
    {
        const char* what;
        BigEndianBytes file;
        bool found;
        int64_t held;
    } cases[] = {
        { "whole", form ("AIFF", BigEndianBytes().add (common (1000)).add (sound (0, 4000, 4000))), true, 1000 },
        { "cut inside a frame", form ("AIFF", BigEndianBytes().add (common (1000)).add (sound (0, 4000, 1602))), true, 400 },
        { "sound data before the common chunk", form ("AIFC", BigEndianBytes().add (sound (0, 4000, 4000)).add (common (1000))), true, 1000 },
        { "a block offset before the data", form ("AIFF", BigEndianBytes().add (common (1000)).add (sound (8, 4000, 2000))), true, 500 },
        { "more data than common counts", form ("AIFF", BigEndianBytes().add (common (10)).add (sound (0, 4000, 4000))), true, 10 },
        { "no sound data", form ("AIFF", common (1000)), false, 0 },
        { "no AIFF", form ("WAVE", BigEndianBytes().add (common (1000)).add (sound (0, 4000, 4000))), false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryInputStream in (c.file.bytes, false);
        const auto sizes = platform::media::readAiffSizes (in);
        EXPECT_EQ (sizes.found, c.found);
        EXPECT_EQ (sizes.heldFrames (frameBytes), c.held);
    }

    // Each sample format ffmpeg writes, cut at half, reads what ffmpeg decodes.
    const auto source = temp.file ("source.wav");
    ASSERT_TRUE (makeTone (source, 1000.0, 44100, 2, 2.0, { "-c:a", "pcm_s16le" }));
    for (const char* codec : { "pcm_s16be", "pcm_s16le", "pcm_s24be", "pcm_s32be", "pcm_f32be" })
    {
        SCOPED_TRACE (codec);
        const auto whole = temp.file (juce::String (codec) + ".aiff");
        ASSERT_TRUE (ffmpeg ({ "-i", source.getFullPathName(), "-c:a", codec, whole.getFullPathName() }));
        const auto cut = cutAt (whole, temp.file (juce::String ("cut-") + codec + ".aiff"), 0.5);
        juce::String whyNot;
        const auto reader = platform::media::openSongReader (cut, whyNot);
        ASSERT_NE (reader, nullptr) << whyNot;
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) referenceDecode (cut, temp).size() / 2);
        EXPECT_LT (reader->lengthInSamples, 44100 + 100);
    }
}
