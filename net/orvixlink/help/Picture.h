#pragma once

// The picture types of the help transport: a BGRA picture the caller owns, rectangles
// of pixels, one compressed tile, the nine-rung quality ladder, and the monotonic
// microsecond clock that times every step of the picture path on both sides.

#include <cstdint>
#include <vector>

namespace tamzo::orvixlink::help
{
/** 8-bit BGRA pixels, rows `stride` bytes apart (at least width x 4). */
struct PixelView
{
    const uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

struct Rect
{
    int32_t x = 0, y = 0, w = 0, h = 0;

    bool operator== (const Rect& other) const { return x == other.x && y == other.y && w == other.w && h == other.h; }
};

/** One compressed rectangle: its place in full-resolution pixels (also when the JPEG is
    half size), and the JPEG, empty when compression failed. */
struct EncodedTile
{
    uint16_t x = 0, y = 0, w = 0, h = 0;
    std::vector<uint8_t> jpeg;
};

struct EncodeSettings
{
    int32_t quality = 85;
    bool chroma444 = true;
    /** 2: half resolution; anything else: full. */
    int32_t scale = 1;
};

/** One row of the quality ladder; rung 0 is the best. */
struct Rung
{
    int32_t quality;
    bool chroma444;
    bool half;
    int32_t level;
};

inline constexpr int rungCount = 9;
inline constexpr Rung rungs[rungCount] = {
    { 95, true, false, 100 },
    { 92, true, false, 92 },
    { 85, true, false, 85 },
    { 75, true, false, 75 },
    { 65, false, false, 62 },
    { 50, false, false, 50 },
    { 40, false, false, 42 },
    { 75, false, true, 30 },
    { 45, false, true, 20 },
};

/** The settings of a rung (clamped to 0..8). */
EncodeSettings rungSettings (int rung);

/** The steady clock in whole microseconds. */
int64_t nowMicros();
} // namespace tamzo::orvixlink::help
