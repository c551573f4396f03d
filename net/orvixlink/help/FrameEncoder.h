#pragma once

// The screen picture encoder of a shared surface: it keeps a copy of the last picture
// it encoded, finds the 32-pixel tiles that changed, joins them into rectangles (only
// vertically, only with equal column spans), cuts those into pieces of at most
// 256 x 128, and compresses each piece as one JPEG, at full or half resolution,
// spreading the pieces over its compressors (compressor k takes pieces k, k + N, ...).
//
// Threads: one thread at a time per encoder; encode starts N - 1 short-lived jobs when
// it has N compressors and at least 4 pieces, and returns when all are done.

#include "net/orvixlink/help/Picture.h"

#include <memory>
#include <vector>

namespace tamzo::orvixlink::help
{
namespace tj
{
struct Handle;
}

/** One TurboJPEG compressor with its settings and its half-resolution scratch buffer. */
class JpegEncoder
{
public:
    JpegEncoder (int quality, bool chroma444);
    ~JpegEncoder();

    JpegEncoder (const JpegEncoder&) = delete;
    JpegEncoder& operator= (const JpegEncoder&) = delete;

    void setQuality (int quality);
    void setChroma444 (bool chroma444);

    /** Compresses `area` of `picture`, halved when scale is 2. True on success, with `out`
        holding exactly the JPEG; `out` is left alone otherwise. */
    bool encodeRect (const PixelView& picture, const Rect& area, std::vector<uint8_t>& out, int scale);

private:
    tj::Handle* handle = nullptr;
    int quality = 0;
    bool chroma444 = true;
    std::vector<uint8_t> scratch;
};

struct EncodedFrame
{
    std::vector<EncodedTile> tiles;
    uint32_t diffMicros = 0;
    uint32_t encodeMicros = 0;
    uint64_t jpegBytes = 0;
    uint64_t pixels = 0;
};

/** The changed pieces of `current` against `previous` (null, or another size: all of
    it), in tiles of `tile` pixels joined vertically and cut to maxW x maxH. */
std::vector<Rect> diffTiles (const PixelView* previous, const PixelView& current, int tile, int maxW, int maxH);

/** The picture at half size, each pixel the rounded mean of its 2 x 2 block (odd edges
    repeat their last column or row), written tightly into `out`. */
void halveInto (const uint8_t* source, int width, int height, int stride, std::vector<uint8_t>& out);

class FrameEncoder
{
public:
    /** max(workers, 1) compressors at `quality` and 4:4:4. */
    FrameEncoder (int quality, int workers);
    ~FrameEncoder();

    /** Takes effect for the next encode; only what changed is passed on. */
    void configure (const EncodeSettings& newSettings);
    const EncodeSettings& currentSettings() const { return settings; }

    /** The changed tiles since the last encode. `hints`, when given, are the only areas
        that may have changed (and only they are compared). */
    EncodedFrame encode (const PixelView& picture, const std::vector<Rect>* hints);

    /** The next encode sends the whole picture. */
    void clearPrevious();

private:
    EncodeSettings settings;
    std::vector<std::unique_ptr<JpegEncoder>> encoders;
    std::vector<uint8_t> previous;
    int32_t previousWidth = 0;
    int32_t previousHeight = 0;
};
} // namespace tamzo::orvixlink::help
