// The length of a FLAC file from the frames at its end, against ffmpeg's decode of the same bytes:
// cuts on each side of frame boundaries, whole files with something after or before the frames.

#include "platform/media/FlacFrameScan.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <set>

using namespace mediatest;

namespace
{
platform::media::FlacLength lengthOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    return platform::media::readFlacLength (in);
}

uint8_t crc8 (const uint8_t* p, size_t n)
{
    uint8_t crc = 0;
    for (size_t i = 0; i < n; ++i)
    {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (uint8_t) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

/** A stream of 44.1 kHz 16-bit stereo frames of 4096 samples (1,000,000 counted, frames up to
    16 MB) whose audio is 4 MB of one frame header over and over: headers everywhere, none
    following another. */
juce::MemoryBlock headersEverywhere()
{
    juce::MemoryBlock b;
    b.append ("fLaC", 4);
    const uint8_t info[38] = { 0x80, 0, 0, 34, 0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0xff, 0xff, 0xff,
                               0x0a, 0xc4, 0x42, 0xf0, 0x00, 0x0f, 0x42, 0x40 };
    b.append (info, sizeof (info));
    uint8_t header[6] = { 0xff, 0xf8, 0xc9, 0x18, 0x05, 0 };
    header[5] = crc8 (header, 5);
    // Sized once: a block grown a header at a time is copied at every step under the address
    // sanitizer, which took minutes.
    constexpr size_t count = (4 << 20) / 6;
    const auto start = b.getSize();
    b.setSize (start + count * sizeof (header));
    auto* at = static_cast<uint8_t*> (b.getData()) + start;
    for (size_t i = 0; i < count; ++i, at += sizeof (header))
        std::memcpy (at, header, sizeof (header));
    return b;
}

/** bytes (whole or its first n) written to file. */
juce::File write (const juce::File& file, const juce::MemoryBlock& bytes, size_t n)
{
    file.replaceWithData (bytes.getData(), n);
    return file;
}
} // namespace

// Frames of digital silence take a dozen bytes each, so a run of cuts a byte apart ends inside a
// frame's body, just after its checksum (the frame whole), and inside the next frame's header:
// the frames counted are the frames that decode, each time.
TEST (FlacFrameScan, aCutFileHoldsTheFramesThatDecodeOnEachSideOfAFrameBoundary)
{
    TempFolder temp;
    const auto whole = temp.file ("whole.flac");
    ASSERT_TRUE (ffmpeg ({ "-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)*lt(t\\,1):s=8000:d=2", "-c:a", "flac", whole.getFullPathName() }));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    ASSERT_EQ (lengthOf (whole).heldSamples, 16000);
    EXPECT_FALSE (lengthOf (whole).cutShort());

    std::set<int64_t> lengthsSeen;
    for (size_t n = bytes.getSize() - 80; n < bytes.getSize() - 50; ++n)
    {
        SCOPED_TRACE (n);
        const auto cut = write (temp.file ("cut.flac"), bytes, n);
        const auto length = lengthOf (cut);
        ASSERT_TRUE (length.found);
        EXPECT_EQ (length.declaredSamples, 16000);
        EXPECT_TRUE (length.cutShort());
        EXPECT_EQ (length.heldSamples, (int64_t) referenceDecode (cut, temp).size());
        lengthsSeen.insert (length.heldSamples);
    }
    ASSERT_GE (lengthsSeen.size(), 2u) << "the cuts crossed no frame boundary";
}

// What follows the last frame (an ID3v1 tag) or leads the stream (an ID3v2 tag) leaves a whole
// file at its STREAMINFO length, as does an end with nothing to go by (each header was looked at
// against every later one, 4 MB of them taking a minute); a file that is no FLAC, or cut
// inside its metadata, is not read.
TEST (FlacFrameScan, aWholeFileKeepsItsLengthWhateverSurroundsItsFrames)
{
    TempFolder temp;
    const auto flac = temp.file ("tone.flac");
    ASSERT_TRUE (makeTone (flac, 1000.0, 44100, 2, 3.0, { "-c:a", "flac" }));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (flac.loadFileAsData (bytes));

    juce::MemoryBlock tagged (bytes);
    juce::MemoryBlock v1 (128, true);
    std::memcpy (v1.getData(), "TAG", 3);
    tagged.append (v1.getData(), v1.getSize());
    juce::MemoryBlock led;
    const uint8_t v2[10] = { 'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20 };
    led.append (v2, sizeof (v2));
    led.append (juce::MemoryBlock (20, true).getData(), 20);
    led.append (bytes.getData(), bytes.getSize());

    const auto everywhere = headersEverywhere();
    const struct
    {
        const char* what;
        juce::MemoryBlock file;
        size_t keep;
        bool found;
        int64_t held;
    } cases[] = {
        { "frame headers everywhere, none following another", everywhere, everywhere.getSize(), true, 1000000 },
        { "whole", bytes, bytes.getSize(), true, 3 * 44100 },
        { "an ID3v1 tag after the frames", tagged, tagged.getSize(), true, 3 * 44100 },
        { "an ID3v2 tag before the stream", led, led.getSize(), true, 3 * 44100 },
        { "cut inside the metadata", bytes, 40, false, 0 },
        { "no FLAC", juce::MemoryBlock ("RIFF....WAVEfmt ", 16), 16, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto length = lengthOf (write (temp.file ("case.flac"), c.file, c.keep));
        EXPECT_EQ (length.found, c.found);
        EXPECT_EQ (length.heldSamples, c.held);
        EXPECT_FALSE (length.cutShort());
    }
}
