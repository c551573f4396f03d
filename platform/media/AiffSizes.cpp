/*
 * Walks the chunks of an AIFF or AIFF-C stream until both COMM and SSND have been seen, then works
 * out how much audio is really there. Every early return leaves found false, even if some sizes
 * are already filled in, and heldFrames then gives 0.
 */
#include "platform/media/AiffSizes.h"

#include <algorithm>
#include <cstring>

namespace platform::media
{
namespace
{
uint32_t bigEndian32 (const uint8_t* p)
{
    // Each byte is widened before shifting, because a byte of 0x80 or more shifted by 24 would
    // overflow a signed int.
    return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | (uint32_t) p[3];
}

bool readExactly (juce::InputStream& in, int64_t at, uint8_t* out, int n)
{
    return in.setPosition (at) && in.read (out, n) == n;
}
} // namespace

int64_t AiffSizes::heldFrames (int64_t bytesPerFrame) const
{
    if (! found || bytesPerFrame <= 0)
        return 0;
    // The division drops a partial last frame: 2002 bytes at 4 per frame give 500, even if COMM
    // declares 1000.
    return std::min (declaredFrames, heldDataBytes / bytesPerFrame);
}

AiffSizes readAiffSizes (juce::InputStream& in)
{
    AiffSizes sizes;
    const int64_t total = in.getTotalLength();
    uint8_t head[12];
    if (total < 12 || ! readExactly (in, 0, head, 12) || std::memcmp (head, "FORM", 4) != 0
        || (std::memcmp (head + 8, "AIFF", 4) != 0 && std::memcmp (head + 8, "AIFC", 4) != 0))
        return sizes;

    // The chunks in any order; the sound data chunk of a file cut short runs past its end. A real
    // file has a handful of chunks; a damaged one is not walked for ever.
    constexpr int maxChunks = 4096;
    bool sawCommon = false, sawData = false;
    int chunks = 0;
    for (int64_t at = 12; at + 8 <= total && ! (sawCommon && sawData) && chunks++ < maxChunks;)
    {
        uint8_t chunk[8];
        if (! readExactly (in, at, chunk, 8))
            return sizes;
        const int64_t size = bigEndian32 (chunk + 4);
        const int64_t body = at + 8;
        if (std::memcmp (chunk, "COMM", 4) == 0)
        {
            uint8_t common[6];
            if (size < 18 || ! readExactly (in, body, common, 6))
                return sizes;
            sizes.declaredFrames = bigEndian32 (common + 2);
            sawCommon = true;
        }
        else if (std::memcmp (chunk, "SSND", 4) == 0)
        {
            uint8_t offset[4];
            if (size < 8 || ! readExactly (in, body, offset, 4))
                return sizes;
            sizes.dataStart = body + 8 + bigEndian32 (offset);
            // With body 54, size 4008, offset 0 and a stream of 2062 bytes, dataStart is 62 and
            // 2000 bytes are held. An offset pointing past the end gives 0, not a negative count.
            sizes.heldDataBytes = std::max<int64_t> (0, std::min (body + size, total) - sizes.dataStart);
            sawData = true;
        }
        // Chunks are padded to an even length that size leaves out: a size of 5 advances 6 bytes
        // past the body's start.
        at = body + size + (size & 1);
    }
    sizes.found = sawCommon && sawData;
    return sizes;
}
} // namespace platform::media
