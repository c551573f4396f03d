/*
 * Walks MPEG audio from frame to frame, since each header yields the byte length that leads to the
 * next one. A length header in the first frame can give the count without a walk; its stated or
 * computed size is then compared with where the stream really ends, and a full count adds up the
 * samples of every frame. Both readers rest on the same header parser and the same test that two
 * headers belong together, and both put the input's position back when done.
 */
#include "platform/media/MpegFrameScan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform::media
{
namespace
{
// A bytes value of 0 is the mark for "no frame here"; callers test it before they use the other
// fields.
struct FrameHeader
{
    int version = 0; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = 0; // 1, 2 or 3
    int rateHz = 0;
    int bytes = 0;
    int samples = 0;
    int bitrate = 0;
    bool mono = false;
};

/** The header of 4 bytes, or one with no bytes when they are no valid frame header (free
    bitrate included: its frames cannot be walked by their headers). */
FrameHeader parseHeader (const uint8_t* h)
{
    FrameHeader f;
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0)
        return f;
    const int versionBits = (h[1] >> 3) & 3, layerBits = (h[1] >> 1) & 3;
    const int bitrateIndex = (h[2] >> 4) & 15, rateIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
    // These bit patterns are reserved, free bitrate or invalid. Turning them away here also keeps
    // the table lookups below in range and the divisor rateHz above 0.
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return f;
    static constexpr int kbps[2][3][15] = {
        // MPEG-1: layer 1, 2, 3
        { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
          { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
          { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
        // MPEG-2 and 2.5: layer 1, 2, 3
        { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } },
    };
    static constexpr int rates[3] = { 44100, 48000, 32000 };
    const bool mpeg1 = versionBits == 3;
    f.version = versionBits;
    f.layer = 4 - layerBits;
    // Each version step down halves the rate: index 0 gives 44100, 22050 or 11025 Hz.
    f.rateHz = rates[rateIndex] >> (versionBits == 3 ? 0 : versionBits == 2 ? 1
                                                                            : 2);
    const int bitrate = kbps[mpeg1 ? 0 : 1][f.layer - 1][bitrateIndex] * 1000;
    f.bitrate = bitrate;
    f.mono = ((h[3] >> 6) & 3) == 3;
    if (f.layer == 1)
    {
        f.samples = 384;
        // Layer 1 counts in slots of 4 bytes, so the division is cut to whole slots before the
        // multiplication: 384000 bit/s at 44100 Hz gives 104 slots, 416 bytes, or 420 with
        // padding.
        f.bytes = (12 * bitrate / f.rateHz + padding) * 4;
    }
    else
    {
        f.samples = f.layer == 3 && ! mpeg1 ? 576 : 1152;
        // 1152 samples at 128000 bit/s and 44100 Hz give 144 * 128000 / 44100 = 417 bytes, 418
        // with padding.
        f.bytes = f.samples / 8 * bitrate / f.rateHz + padding;
    }
    return f;
}

// Bitrate and channel mode are left out on purpose: they may change from frame to frame within one
// stream, as the bitrate does in a variable-bitrate file.
bool sameStream (const FrameHeader& a, const FrameHeader& b)
{
    return a.version == b.version && a.layer == b.layer && a.rateHz == b.rateHz;
}

/** The stream read forwards through a block of memory. */
class Window
{
public:
    Window (juce::InputStream& s, int64_t endIn) : in (s), end (endIn) {}

    /** The 4 bytes at at, or null past the end or when they cannot be read. */
    const uint8_t* at (int64_t position)
    {
        if (position < 0 || position + 4 > end)
            return nullptr;
        // A miss reloads the block from the position asked for, so a forward walk seldom touches
        // the input. The pointer returned is good only until the next call, which may refill the
        // buffer.
        if (position < first || position + 4 > first + (int64_t) held)
        {
            const auto want = (int) std::min<int64_t> (blockBytes, end - position);
            if (! in.setPosition (position))
                return nullptr;
            const int got = in.read (bytes.data(), want);
            first = position;
            // A short read is accepted as long as it holds a whole header; held then limits what
            // later calls take from the block.
            held = (size_t) std::max (0, got);
            if (held < 4)
                return nullptr;
        }
        return bytes.data() + (position - first);
    }

private:
    static constexpr int blockBytes = 1 << 20;
    juce::InputStream& in;
    const int64_t end;
    std::vector<uint8_t> bytes = std::vector<uint8_t> ((size_t) blockBytes);
    int64_t first = 0;
    size_t held = 0;
};
} // namespace

MpegLengthHeader readMpegLengthHeader (juce::InputStream& in, int64_t start, int64_t end)
{
    MpegLengthHeader header;
    const int64_t saved = in.getPosition();
    const int64_t total = in.getTotalLength();
    if (total >= 0)
        end = std::min (end, total);
    // The first frame and the one after it: at most two frames of the largest size past 64 kB.
    constexpr int searchBytes = 1 << 16, frameRoom = 2 * 2881 + 8;
    // An end at or before start makes this zero or negative: the buffer is then empty, nothing is
    // read and the loop below does not run.
    const auto want = (int) std::min<int64_t> (searchBytes + frameRoom, end - start);
    std::vector<uint8_t> bytes ((size_t) std::max (0, want));
    const int got = want > 0 && in.setPosition (start) ? in.read (bytes.data(), want) : 0;
    in.setPosition (saved);
    const auto be32 = [&bytes] (size_t at)
    { return (uint32_t) bytes[at] << 24 | (uint32_t) bytes[at + 1] << 16 | (uint32_t) bytes[at + 2] << 8 | (uint32_t) bytes[at + 3]; };

    for (int at = 0; at + 4 <= std::min (got, searchBytes); ++at)
    {
        const auto f = parseHeader (bytes.data() + at);
        // The following header must lie in the buffer as well, because one valid header can turn
        // up by chance in a tag or in damaged bytes.
        if (f.bytes <= 4 || at + f.bytes + 4 > got)
            continue;
        const auto next = parseHeader (bytes.data() + at + f.bytes);
        if (next.bytes <= 4 || ! sameStream (f, next))
            continue;
        // The first frame of the stream: a length header sits after its side information.
        if (f.layer != 3)
            return header;
        const bool mpeg1 = f.version == 3;
        // The tag follows the 4 header bytes and the side information, whose size depends on
        // version and channels: byte 36 of an MPEG-1 stereo frame, byte 21 of a mono one. VBRI
        // sits at byte 36 in either case.
        const size_t tag = (size_t) at + 4 + (size_t) (mpeg1 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17));
        const size_t vbri = (size_t) at + 4 + 32;
        header.offset = start + at;
        header.samplesPerFrame = f.samples;
        header.rateHz = f.rateHz;
        header.headerFrameBytes = f.bytes;
        header.bitrate = next.bitrate;
        // The 16 bytes cover the mark, the flags and two 4-byte fields, so neither be32 below can
        // read outside the frame.
        if (tag + 16 <= (size_t) at + (size_t) f.bytes && (std::memcmp (&bytes[tag], "Xing", 4) == 0 || std::memcmp (&bytes[tag], "Info", 4) == 0))
        {
            header.constantBitrate = bytes[tag] == 'I';
            const uint32_t flags = be32 (tag + 4);
            size_t field = tag + 8;
            // Fields are present only when their flag is set, so the byte count moves up by 4 when
            // the frame count is there. Without a frame count the header does not count as found.
            if ((flags & 1) != 0)
            {
                header.frames = be32 (field);
                field += 4;
                header.found = true;
            }
            if ((flags & 2) != 0 && field + 4 <= (size_t) at + (size_t) f.bytes)
                header.bytes = be32 (field);
        }
        else if (vbri + 18 <= (size_t) at + (size_t) f.bytes && std::memcmp (&bytes[vbri], "VBRI", 4) == 0)
        {
            header.bytes = be32 (vbri + 10);
            header.frames = be32 (vbri + 14);
            header.found = true;
        }
        return header;
    }
    return header;
}

bool mpegStreamHoldsHeader (const MpegLengthHeader& header, int64_t end)
{
    if (! header.found || header.rateHz <= 0)
        return false;
    double claimed = -1.0;
    // The stated size wins. Otherwise it is computed: 1000 frames of 1152 samples at 128000 bit/s
    // and 44100 Hz are about 417959 bytes, to which the offset and the header's own frame are
    // added. A variable-bitrate header without a size leaves the claim at -1.
    if (header.bytes > 0)
        claimed = (double) header.offset + (double) header.bytes;
    else if (header.constantBitrate && header.bitrate > 0)
        claimed = (double) header.offset + header.headerFrameBytes
                  + (double) header.frames * header.samplesPerFrame / 8.0 * header.bitrate / header.rateHz;
    if (claimed < 0.0)
        return false;
    // Two frames of the largest size (and an ID3v1 tag counted or not) are within the rounding.
    constexpr double slack = 2.0 * 2881.0 + 128.0;
    return (double) end >= claimed - slack;
}

MpegFrameCount countMpegFrames (juce::InputStream& in, int64_t start, int64_t end)
{
    MpegFrameCount count;
    const int64_t saved = in.getPosition();
    const int64_t total = in.getTotalLength();
    if (total >= 0)
        end = std::min (end, total);
    Window window (in, end);

    // A trailing ID3v1 tag is no frame.
    if (end - start >= 128 && in.setPosition (end - 128))
    {
        std::array<char, 3> tag {};
        if (in.read (tag.data(), 3) == 3 && tag[0] == 'T' && tag[1] == 'A' && tag[2] == 'G')
            end -= 128;
    }

    FrameHeader first;
    // Until a first frame is accepted, first.bytes is 0 and any stream passes; from then on only
    // frames that agree with it do. A frame that runs past end is refused.
    const auto frameAt = [&] (int64_t p)
    {
        const auto* h = window.at (p);
        auto f = h != nullptr ? parseHeader (h) : FrameHeader {};
        if (f.bytes <= 4 || p + f.bytes > end || (first.bytes > 0 && ! sameStream (f, first)))
            f.bytes = 0;
        return f;
    };
    // A frame whose next one is valid too (or that ends the stream): what a resync takes.
    const auto confirmedAt = [&] (int64_t p)
    {
        const auto f = frameAt (p);
        if (f.bytes == 0)
            return f;
        const auto next = p + f.bytes;
        if (next + 4 > end)
            return f;
        const auto* h = window.at (next);
        // The next header is parsed directly, not through frameAt, so a last frame that is cut
        // short still confirms the one before it.
        const auto n = h != nullptr ? parseHeader (h) : FrameHeader {};
        return n.bytes > 0 && sameStream (n, f) ? f : FrameHeader {};
    };

    for (int64_t p = start; p + 4 <= end;)
    {
        // The first frame needs a confirmed neighbour, as there is nothing yet to compare it with.
        // Later ones are checked against first alone.
        auto f = count.frames == 0 ? confirmedAt (p) : frameAt (p);
        if (f.bytes == 0)
        {
            // Not a frame here: the next two frames in a row, a byte further on at a time.
            ++p;
            while (p + 4 <= end && (f = confirmedAt (p)).bytes == 0)
                ++p;
            if (f.bytes == 0)
                break;
        }
        if (first.bytes == 0)
            first = f;
        count.samples += f.samples;
        ++count.frames;
        p += f.bytes;
        if (const auto* h = p + 4 <= end ? window.at (p) : nullptr; h != nullptr && count.frames > 0)
        {
            // A header is there but its frame runs past end, for example 417 bytes with 200 left.
            // The loop then finds no further frame and this value stands; if a resync does find
            // one, it is worked out again.
            const auto cut = parseHeader (h);
            count.cutFrame = cut.bytes > 4 && p + cut.bytes > end && sameStream (cut, first);
        }
        else
        {
            count.cutFrame = false;
        }
    }
    count.rateHz = first.rateHz;
    in.setPosition (saved);
    return count;
}
} // namespace platform::media
