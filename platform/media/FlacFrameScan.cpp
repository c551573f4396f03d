#include "platform/media/FlacFrameScan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace platform::media
{
namespace
{
struct StreamInfo
{
    int minBlock = 0, maxBlock = 0, maxFrameBytes = 0;
    int rateHz = 0, channels = 0, bitsPerSample = 0;
    int64_t totalSamples = 0;
    /** Where the first frame starts (after the last metadata block). */
    int64_t audioStart = 0;
};

struct FrameHeader
{
    int64_t offset = 0;
    int64_t firstSample = 0;
    int blockSamples = 0;
};

bool readExactly (juce::InputStream& in, int64_t at, uint8_t* out, int n)
{
    return in.setPosition (at) && in.read (out, n) == n;
}

uint32_t bigEndian (const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

/** The stream read in blocks of a few kB: the metadata block headers of a stream lie close
    together (a picture aside), so they take one read, not one each. */
class BlockReader
{
public:
    explicit BlockReader (juce::InputStream& s) : in (s) {}

    bool read (int64_t at, uint8_t* out, int n)
    {
        if (at < first || at + n > first + (int64_t) held)
        {
            if (! in.setPosition (at))
                return false;
            first = at;
            held = (size_t) std::max (0, in.read (block.data(), (int) block.size()));
        }
        if (at + n > first + (int64_t) held)
            return false;
        std::memcpy (out, block.data() + (at - first), (size_t) n);
        return true;
    }

private:
    juce::InputStream& in;
    std::array<uint8_t, 4096> block {};
    int64_t first = 0;
    size_t held = 0;
};

/** The "fLaC" marker, after an ID3v2 tag if one leads, and the metadata blocks up to the audio. */
bool readStreamInfo (juce::InputStream& stream, int64_t total, StreamInfo& info)
{
    BlockReader in (stream);
    const auto readExactly = [&in] (int64_t at, uint8_t* out, int n)
    { return in.read (at, out, n); };
    int64_t at = 0;
    uint8_t head[10];
    if (! readExactly (0, head, 10))
        return false;
    if (std::memcmp (head, "ID3", 3) == 0 && (head[6] | head[7] | head[8] | head[9]) < 0x80)
        at = 10 + ((int64_t) head[6] << 21 | (int64_t) head[7] << 14 | (int64_t) head[8] << 7 | head[9]) + ((head[5] & 0x10) != 0 ? 10 : 0);
    uint8_t marker[4];
    if (! readExactly (at, marker, 4) || std::memcmp (marker, "fLaC", 4) != 0)
        return false;
    at += 4;

    bool sawInfo = false;
    // A real stream has a handful of blocks; a damaged one is not walked for ever.
    constexpr int maxBlocks = 4096;
    for (int block = 0; block < maxBlocks; ++block)
    {
        uint8_t h[4];
        if (! readExactly (at, h, 4))
            return false;
        const bool last = (h[0] & 0x80) != 0;
        const int type = h[0] & 0x7f;
        const int64_t size = bigEndian (h + 1, 3);
        if (type == 0 && block == 0)
        {
            uint8_t s[34];
            if (size < 34 || ! readExactly (at + 4, s, 34))
                return false;
            info.minBlock = (int) bigEndian (s, 2);
            info.maxBlock = (int) bigEndian (s + 2, 2);
            info.maxFrameBytes = (int) bigEndian (s + 7, 3);
            info.rateHz = (int) (bigEndian (s + 10, 3) >> 4);
            info.channels = ((s[12] >> 1) & 7) + 1;
            info.bitsPerSample = (((s[12] & 1) << 4) | (s[13] >> 4)) + 1;
            info.totalSamples = (int64_t) (s[13] & 0x0f) << 32 | bigEndian (s + 14, 4);
            sawInfo = true;
        }
        at += 4 + size;
        if (at > total)
            return false;
        if (last)
        {
            info.audioStart = at;
            return sawInfo && info.rateHz > 0 && info.maxBlock >= 16;
        }
    }
    return false;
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

const std::array<uint16_t, 256>& crc16Table()
{
    static const auto table = []
    {
        std::array<uint16_t, 256> t {};
        for (int i = 0; i < 256; ++i)
        {
            auto crc = (uint16_t) (i << 8);
            for (int b = 0; b < 8; ++b)
                crc = (uint16_t) ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
            t[(size_t) i] = crc;
        }
        return t;
    }();
    return table;
}

/** The frame header at p (n bytes readable), checked against the stream's own format; a
    header whose checksum fails, or that gives another rate, channel count or sample size, is
    none. blockSamples is 0 when there is no header here. */
FrameHeader parseFrameHeader (const uint8_t* p, size_t n, const StreamInfo& info)
{
    FrameHeader none;
    if (n < 6 || p[0] != 0xff || (p[1] & 0xfe) != 0xf8)
        return none;
    const bool variable = (p[1] & 1) != 0;
    const int blockCode = p[2] >> 4, rateCode = p[2] & 15, channelCode = p[3] >> 4, sizeCode = (p[3] >> 1) & 7;
    if (blockCode == 0 || rateCode == 15 || channelCode > 10 || sizeCode == 3 || (p[3] & 1) != 0)
        return none;
    if ((channelCode < 8 ? channelCode + 1 : 2) != info.channels)
        return none;
    static constexpr int sizeBits[] = { 0, 8, 12, 0, 16, 20, 24, 32 };
    if (sizeCode != 0 && sizeBits[sizeCode] != info.bitsPerSample)
        return none;

    // The frame or sample number, coded as UTF-8 is (up to 7 bytes for a sample number).
    size_t at = 4;
    const uint8_t lead = p[at++];
    int more = 0;
    uint64_t number = 0;
    if (lead < 0x80)
        number = lead;
    else if (lead >= 0xc0 && lead < 0xe0)
        number = lead & 0x1f, more = 1;
    else if (lead >= 0xe0 && lead < 0xf0)
        number = lead & 0x0f, more = 2;
    else if (lead >= 0xf0 && lead < 0xf8)
        number = lead & 0x07, more = 3;
    else if (lead >= 0xf8 && lead < 0xfc)
        number = lead & 0x03, more = 4;
    else if (lead >= 0xfc && lead < 0xfe)
        number = lead & 0x01, more = 5;
    else if (lead == 0xfe && variable)
        more = 6;
    else
        return none;
    if (at + (size_t) more > n)
        return none;
    for (int i = 0; i < more; ++i)
    {
        if ((p[at] & 0xc0) != 0x80)
            return none;
        number = number << 6 | (p[at++] & 0x3f);
    }

    int block = 0;
    if (blockCode == 1)
        block = 192;
    else if (blockCode <= 5)
        block = 576 << (blockCode - 2);
    else if (blockCode == 6 || blockCode == 7)
    {
        const int bytes = blockCode - 5;
        if (at + (size_t) bytes > n)
            return none;
        block = (int) bigEndian (p + at, bytes) + 1;
        at += (size_t) bytes;
    }
    else
        block = 256 << (blockCode - 8);

    static constexpr int rates[] = { 0, 88200, 176400, 192000, 8000, 16000, 22050, 24000, 32000, 44100, 48000, 96000 };
    int rate = 0;
    if (rateCode == 0)
        rate = info.rateHz;
    else if (rateCode < 12)
        rate = rates[rateCode];
    else
    {
        const int bytes = rateCode == 12 ? 1 : 2;
        if (at + (size_t) bytes > n)
            return none;
        const auto v = (int) bigEndian (p + at, bytes);
        rate = rateCode == 12 ? v * 1000 : rateCode == 13 ? v
                                                          : v * 10;
        at += (size_t) bytes;
    }
    if (rate != info.rateHz || block > info.maxBlock || at + 1 > n || crc8 (p, at) != p[at])
        return none;

    FrameHeader h;
    h.blockSamples = block;
    h.firstSample = variable ? (int64_t) number : (int64_t) number * info.maxBlock;
    return h;
}
} // namespace

FlacLength readFlacLength (juce::InputStream& in)
{
    FlacLength length;
    const int64_t total = in.getTotalLength();
    StreamInfo info;
    if (total <= 0 || ! readStreamInfo (in, total, info))
        return length;
    length.found = true;
    length.declaredSamples = length.heldSamples = info.totalSamples;
    if (info.totalSamples <= 0)
        return length;

    // Two frames of the largest size and a header fit the window, so the last frame's header and
    // the one before it are both in it.
    const int64_t frameBound = info.maxFrameBytes > 0
                                   ? info.maxFrameBytes
                                   : (int64_t) info.maxBlock * info.channels * ((info.bitsPerSample + 7) / 8) + 64;
    constexpr int64_t minWindow = 1 << 13, maxWindow = 16 << 20, headerBytes = 16;
    const int64_t windowStart = std::max (info.audioStart, total - std::clamp (2 * frameBound + headerBytes, minWindow, maxWindow));
    std::vector<uint8_t> bytes ((size_t) (total - windowStart));
    if (bytes.empty() || ! readExactly (in, windowStart, bytes.data(), (int) bytes.size()))
        return length;

    // The headers from the end back: the last one is believed once the frame before it is found
    // ending where it begins (or it is the stream's first). The headers after the one looked at,
    // by their first sample (the latest of each kept), so a window full of bytes that pass for
    // headers costs no more than one look each.
    std::unordered_map<int64_t, FrameHeader> later;
    FrameHeader last;
    bool confirmed = false;
    // Each 0xFF byte from the end back (memrchr finds them many bytes at a time).
    for (size_t end = bytes.size() >= 6 ? bytes.size() - 5 : 0; end > 0 && ! confirmed;)
    {
        const auto* found = static_cast<const uint8_t*> (memrchr (bytes.data(), 0xff, end));
        if (found == nullptr)
            break;
        const auto at = (size_t) (found - bytes.data());
        end = at;
        auto h = parseFrameHeader (bytes.data() + at, bytes.size() - at, info);
        if (h.blockSamples == 0)
            continue;
        h.offset = windowStart + (int64_t) at;
        if (h.firstSample == 0 && h.offset == info.audioStart)
        {
            last = h;
            confirmed = true;
        }
        if (const auto next = later.find (h.firstSample + h.blockSamples); next != later.end())
        {
            last = next->second;
            confirmed = true;
        }
        later.try_emplace (h.firstSample, h);
    }
    if (! confirmed || last.firstSample + last.blockSamples >= info.totalSamples)
        return length; // nothing to go by, or the file holds the last frame

    // The frame counts when its CRC-16 closes it at the end of the file (or before a header the
    // cut left unfinished); else the cut runs through it and it does not decode.
    const auto& table = crc16Table();
    constexpr int64_t unfinishedHeaderBytes = 16;
    uint16_t crc = 0;
    bool whole = false;
    for (int64_t at = last.offset; at + 2 <= total; ++at)
    {
        const size_t i = (size_t) (at - windowStart);
        if (at > last.offset + 4 && total - (at + 2) < unfinishedHeaderBytes && crc == (uint16_t) bigEndian (&bytes[i], 2))
        {
            whole = true;
            break;
        }
        crc = (uint16_t) (crc << 8 ^ table[(size_t) ((crc >> 8) ^ bytes[i])]);
    }
    length.heldSamples = std::min (info.totalSamples, last.firstSample + (whole ? last.blockSamples : 0));
    return length;
}
} // namespace platform::media
