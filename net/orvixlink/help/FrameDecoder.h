#pragma once

// The screen picture decoder of a remote surface on the supporter's side: it paints
// each JPEG tile of a picture message into the surface's buffer (half-size tiles are
// stretched to their place), counts the tiles of the frame and hands the frame back
// once all of them arrived. ClockOffset estimates the customer's clock from pings.
//
// Threads: none of its own; the receiver uses a decoder and its buffer under its lock.

#include "net/orvixlink/help/Formats.h"

#include <functional>
#include <optional>
#include <vector>

namespace tamzo::orvixlink::help
{
namespace tj
{
struct Handle;
}

class JpegDecoder
{
public:
    JpegDecoder();
    ~JpegDecoder();

    JpegDecoder (const JpegDecoder&) = delete;
    JpegDecoder& operator= (const JpegDecoder&) = delete;

    /** Paints the JPEG into the w x h tile at (x, y) of `buffer`, which the caller has made
        sure holds it; nothing is written outside the tile. The JPEG is the tile's size, or
        exactly its half size ((w + 1) / 2 x (h + 1) / 2, as the encoder halves), stretched
        to it. False, with the buffer untouched, when the JPEG is unreadable or of any other
        size, or the tile has no pixels: a picture of a few pixels stretched over a large
        tile would cost far more to paint than its bytes. */
    bool decodeInto (const uint8_t* jpeg, size_t size, uint8_t* buffer, int stride, int x, int y, int w, int h);

private:
    bool paint (const uint8_t* jpeg, size_t size, uint8_t* place, int stride, int w, int h);

    tj::Handle* handle = nullptr;
    std::vector<uint8_t> scratch;
};

/** Stretches a BGRA picture by bilinear interpolation (8 fraction bits). */
void upscaleBilinear (const uint8_t* source, int sw, int sh, int sourceStride, uint8_t* destination, int dw, int dh,
                      int destinationStride);

struct DecodedFrame
{
    PictureHeader header;
    uint32_t decodeMicros = 0;
    uint64_t bytes = 0;
};

class FrameDecoder
{
public:
    /** clock: microseconds of a steady clock for the decode times (nowMicros when empty). */
    explicit FrameDecoder (std::function<int64_t()> clock = {});

    /** Paints a checked picture message into the surface's buffer of width x height pixels
        (rows stride bytes apart); the frame once this message completed it. A tile that does
        not lie inside the buffer is not painted and counts as a failure: the buffer may be
        the size of an earlier header than this message's. A message whose tiles together
        cover more than twice the surface's area is dropped whole, logged, before any tile is
        painted: its tiles count as failures and not towards their frame. `painted`, when
        given, receives the rectangles of the tiles that were painted. */
    std::optional<DecodedFrame> apply (const PictureMessage& message, size_t messageBytes, uint8_t* buffer,
                                       int stride, int width, int height, std::vector<Rect>* painted = nullptr);

    /** Tiles that could not be painted, over the decoder's life. */
    uint32_t failureCount() const { return failures; }
    /** Messages dropped for covering too much, over the decoder's life. */
    uint32_t refusedCount() const { return refused; }

private:
    std::function<int64_t()> clock;
    JpegDecoder decoder;
    uint32_t failures = 0;
    uint32_t refused = 0;
    uint32_t frame = 0;
    uint32_t received = 0;
    PictureHeader header;
    uint32_t decodeMicros = 0;
    uint64_t bytes = 0;
};

/** The customer's clock minus ours, from the ping with the shortest round trip among the
    last 16. */
class ClockOffset
{
public:
    /** t0: our send time, remote: the customer's clock at its reply, t1: our arrival time. */
    void add (int64_t t0, int64_t remote, int64_t t1);
    int64_t offset() const;
    uint64_t bestRoundTrip() const;
    uint64_t lastRoundTrip() const { return last; }
    bool hasSamples() const { return held > 0; }

private:
    int best() const;

    static constexpr int slots = 16;
    int64_t offsets[slots] = {};
    uint64_t roundTrips[slots] = {};
    int next = 0;
    int held = 0;
    uint64_t last = 0;
};
} // namespace tamzo::orvixlink::help
