/*
 * Reaches the movie header by stepping from box to box: along the top level until "moov", then
 * along its children until "mvhd", whose duration is divided by its timescale. BoxReader holds the
 * stream and checks each read and box size against the end of the enclosing box, so the walk moves
 * on only by sizes that header has accepted. The first header that fails ends the search with 0.
 */
#include "media/Mp4Duration.h"

#include "platform/RegularFile.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// Applies to each of the two levels separately. A box can be as small as 8 bytes, so a large file
// of tiny boxes would otherwise cost a very long run of reads.
constexpr int maxBoxHeaders = 4096;

struct Box
{
    int64_t start = 0, size = 0, headerBytes = 8;
    uint32_t type = 0;
};

// Packs four letters in the order readAt builds a number, so "moov" gives 0x6D6F6F76. The casts
// through uint8_t keep a negative char from spreading its sign bits.
constexpr uint32_t fourCC (const char (&t)[5])
{
    return ((uint32_t) (uint8_t) t[0] << 24) | ((uint32_t) (uint8_t) t[1] << 16) | ((uint32_t) (uint8_t) t[2] << 8) | (uint32_t) (uint8_t) t[3];
}

class BoxReader
{
public:
    explicit BoxReader (juce::InputStream& s) : in (s) {}

    /** Reads n big-endian bytes at pos, staying before limit; false when they are not all there. */
    bool readAt (int64_t pos, int n, int64_t limit, uint64_t& value)
    {
        value = 0;
        // The room left is found by subtraction because pos + n could overflow.
        if (pos < 0 || n > limit - pos || ! in.setPosition (pos))
            return false;
        uint8_t bytes[8] {};
        if (in.read (bytes, n) != n)
            return false;
        for (int i = 0; i < n; ++i)
            value = (value << 8) | bytes[i];
        return true;
    }

    /** The box starting at at, inside a parent ending at end; false stops the walk. */
    bool header (int64_t at, int64_t end, Box& box)
    {
        if (end - at < 8)
            return false;
        uint64_t size32 = 0, type = 0;
        if (! readAt (at, 4, end, size32) || ! readAt (at + 4, 4, end, type))
            return false;
        box.start = at;
        box.type = (uint32_t) type;
        box.headerBytes = 8;
        if (size32 == 1)
        {
            uint64_t big = 0;
            box.headerBytes = 16;
            // A failed or too large 64-bit size becomes 0, which the final check refuses.
            if (! readAt (at + 8, 8, end, big) || big > (uint64_t) std::numeric_limits<int64_t>::max())
                big = 0;
            box.size = (int64_t) big;
        }
        else if (size32 == 0)
        {
            box.size = end - at;
        }
        else
        {
            box.size = (int64_t) size32;
        }
        // The lower bounds also guarantee that a caller adding size moves forward.
        return box.size >= 8 && box.size >= box.headerBytes && box.size <= end - at;
    }

    /** The duration of an "mvhd" box, or 0. Fields past the box's end count as 0. */
    double movieHeaderSeconds (const Box& box)
    {
        const int64_t end = box.start + box.size;
        int64_t p = box.start + box.headerBytes;
        uint64_t version = 0, timescale = 0, duration = 0;
        readAt (p, 1, end, version);
        p += 4; // version and flags
        if (version == 1)
        {
            // Skips two 8-byte times; the other layout has two of 4 bytes, hence 8 there.
            p += 16;
            readAt (p, 4, end, timescale);
            if (! readAt (p + 4, 8, end, duration))
                duration = 0;
        }
        else
        {
            p += 8;
            readAt (p, 4, end, timescale);
            readAt (p + 4, 4, end, duration);
        }
        // Version 1 durations are signed: a negative one is no duration.
        if (version == 1 && duration > (uint64_t) std::numeric_limits<int64_t>::max())
            return 0.0;
        if (duration == 0 || timescale == 0)
            return 0.0;
        // A duration of 5400 at a timescale of 600 gives 9 seconds.
        const double seconds = (double) duration / (double) timescale;
        return std::isfinite (seconds) && seconds <= maxMp4DurationSeconds ? seconds : 0.0;
    }

private:
    juce::InputStream& in;
};
} // namespace

double mp4DurationSeconds (const juce::File& file)
{
    const auto stream = platform::openRegularFileStream (file);
    if (stream == nullptr || stream->getTotalLength() <= 0)
        return 0.0;
    auto& in = *stream;
    const int64_t fileSize = in.getTotalLength();
    BoxReader reader (in);
    int64_t at = 0;
    for (int n = 0; n < maxBoxHeaders; ++n)
    {
        Box box;
        if (! reader.header (at, fileSize, box))
            return 0.0;
        if (box.type == fourCC ("moov"))
        {
            // Children are bounded by the end of "moov", not of the file.
            const int64_t end = box.start + box.size;
            int64_t child = box.start + box.headerBytes;
            for (int k = 0; k < maxBoxHeaders; ++k)
            {
                Box inner;
                if (! reader.header (child, end, inner))
                    return 0.0;
                if (inner.type == fourCC ("mvhd"))
                    return reader.movieHeaderSeconds (inner);
                child += inner.size;
            }
            return 0.0;
        }
        at += box.size;
    }
    return 0.0;
}
