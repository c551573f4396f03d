#include "net/orvixlink/help/FrameDecoder.h"

#include "net/orvixlink/help/TurboJpeg.h"
#include "net/orvixlink/turn/TransportLog.h"

#include <algorithm>

namespace tamzo::orvixlink::help
{
namespace
{
tj::Handle* makeHandle()
{
    auto* handle = tj::tj3Init (tj::Init::decompress);
    tj::tj3Set (handle, tj::Param::fastDct, 1);
    tj::tj3Set (handle, tj::Param::fastUpsample, 1);
    return handle;
}
} // namespace

JpegDecoder::JpegDecoder() : handle (makeHandle()) {}

JpegDecoder::~JpegDecoder()
{
    tj::tj3Destroy (handle);
}

bool JpegDecoder::decodeInto (const uint8_t* jpeg, size_t size, uint8_t* buffer, int stride, int x, int y, int w, int h)
{
    // A tile of no size would let the library fall back to the JPEG's own size.
    if (w < 1 || h < 1 || x < 0 || y < 0 || (int64_t) stride < (int64_t) w * 4)
        return false;
    if (handle == nullptr || jpeg == nullptr || size == 0 || buffer == nullptr)
        return false;
    if (paint (jpeg, size, buffer + (size_t) y * (size_t) stride + (size_t) x * 4, stride, w, h))
        return true;
    // The library's state after a failed call can read the next JPEG wrongly (as tables
    // only, of no size): the next tile starts from a new handle.
    tj::tj3Destroy (handle);
    handle = makeHandle();
    return false;
}

bool JpegDecoder::paint (const uint8_t* jpeg, size_t size, uint8_t* place, int stride, int w, int h)
{
    if (tj::tj3DecompressHeader (handle, jpeg, size) != 0)
        return false;
    const int jw = tj::tj3Get (handle, tj::Param::jpegWidth);
    const int jh = tj::tj3Get (handle, tj::Param::jpegHeight);
    if (jw == w && jh == h)
        return tj::tj3Decompress8 (handle, jpeg, size, place, stride) == 0;
    if (jw != (w + 1) / 2 || jh != (h + 1) / 2)
        return false;
    scratch.resize ((size_t) jw * (size_t) jh * 4);
    if (tj::tj3Decompress8 (handle, jpeg, size, scratch.data(), jw * 4) != 0)
        return false;
    upscaleBilinear (scratch.data(), jw, jh, jw * 4, place, w, h, stride);
    return true;
}

namespace
{
struct Tap
{
    int i0, i1, f;
};

Tap tapFor (int i, int sourceSize, int destinationSize)
{
    const int64_t c = ((int64_t) sourceSize * 256 * (2 * i + 1)) / (2 * (int64_t) destinationSize);
    const int64_t f = c < 128 ? 0 : std::min<int64_t> (c - 128, (int64_t) (sourceSize - 1) * 256);
    const int i0 = (int) (f / 256);
    return { i0, std::min (i0 + 1, sourceSize - 1), (int) (f % 256) };
}
} // namespace

void upscaleBilinear (const uint8_t* source, int sw, int sh, int sourceStride, uint8_t* destination, int dw, int dh,
                      int destinationStride)
{
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1 || source == nullptr || destination == nullptr)
        return;
    std::vector<Tap> columns ((size_t) dw);
    for (int i = 0; i < dw; ++i)
        columns[(size_t) i] = tapFor (i, sw, dw);
    for (int j = 0; j < dh; ++j)
    {
        const auto row = tapFor (j, sh, dh);
        const uint8_t* r0 = source + (size_t) row.i0 * (size_t) sourceStride;
        const uint8_t* r1 = source + (size_t) row.i1 * (size_t) sourceStride;
        uint8_t* out = destination + (size_t) j * (size_t) destinationStride;
        const uint32_t fy = (uint32_t) row.f;
        for (int i = 0; i < dw; ++i)
        {
            const auto& col = columns[(size_t) i];
            const uint32_t fx = (uint32_t) col.f;
            const size_t a = (size_t) col.i0 * 4, b = (size_t) col.i1 * 4;
            for (size_t k = 0; k < 4; ++k)
                out[(size_t) i * 4 + k] = (uint8_t) (((256 - fx) * (256 - fy) * r0[a + k] + fx * (256 - fy) * r0[b + k]
                                                      + (256 - fx) * fy * r1[a + k] + fx * fy * r1[b + k] + 32768)
                                                     / 65536);
        }
    }
}

FrameDecoder::FrameDecoder (std::function<int64_t()> c) : clock (c ? std::move (c) : std::function<int64_t()> (nowMicros)) {}

std::optional<DecodedFrame> FrameDecoder::apply (const PictureMessage& message, size_t messageBytes, uint8_t* buffer,
                                                 int stride, int width, int height, std::vector<Rect>* painted)
{
    const auto inside = [&] (const auto& tile)
    {
        return width > 0 && height > 0 && (int64_t) stride >= (int64_t) width * 4 && tile.w > 0 && tile.h > 0
               && (int64_t) tile.x + tile.w <= width && (int64_t) tile.y + tile.h <= height;
    };
    // Stretching is cheap per byte received, so a small message of many full-surface tiles
    // (each a JPEG of one pixel) would keep the decode, and the picture lock the supporter's
    // view waits on, busy for seconds. A message repaints at most the surface twice over (a
    // whole refresh and a margin); beyond that it is dropped before any tile is painted.
    uint64_t area = 0;
    for (const auto& tile : message.tiles)
        area += (uint64_t) tile.w * tile.h;
    const uint64_t budget = 2 * (uint64_t) std::max (width, 0) * (uint64_t) std::max (height, 0);
    if (area > budget)
    {
        failures += (uint32_t) message.tiles.size();
        ++refused;
        turn::transportLog (turn::LogLevel::warning,
                            "Help picture message refused: %zu tiles of %llu pixels for a surface of %d x %d",
                            message.tiles.size(), (unsigned long long) area, width, height);
        return std::nullopt;
    }
    const auto& h = message.header;
    if (h.frame != frame || h.first == 0)
    {
        frame = h.frame;
        received = 0;
        decodeMicros = 0;
        bytes = 0;
        header = h;
    }
    const int64_t t = clock();
    for (const auto& tile : message.tiles)
    {
        if (! inside (tile) || ! decoder.decodeInto (tile.jpeg, tile.size, buffer, stride, tile.x, tile.y, tile.w, tile.h))
            ++failures;
        else if (painted != nullptr)
            painted->push_back ({ tile.x, tile.y, tile.w, tile.h });
    }
    decodeMicros += (uint32_t) (clock() - t);
    bytes += messageBytes;
    received += (uint32_t) message.tiles.size();
    if (received < h.total)
        return std::nullopt;
    received = 0;
    return DecodedFrame { header, decodeMicros, bytes };
}

void ClockOffset::add (int64_t t0, int64_t remote, int64_t t1)
{
    if (t1 < t0)
        return;
    // Unsigned arithmetic: t0 comes back from the other side and may be any value.
    const uint64_t trip = (uint64_t) t1 - (uint64_t) t0;
    // The midpoint lies between t0 and t1, so it fits; (t0 + t1) / 2 itself might not.
    const auto middle = (int64_t) ((uint64_t) t0 + trip / 2);
    offsets[next] = (int64_t) ((uint64_t) remote - (uint64_t) middle);
    roundTrips[next] = trip;
    next = (next + 1) % slots;
    held = std::min (held + 1, slots);
    last = trip;
}

int ClockOffset::best() const
{
    int chosen = -1;
    for (int i = 0; i < held; ++i)
        if (chosen < 0 || roundTrips[i] < roundTrips[chosen])
            chosen = i;
    return chosen;
}

int64_t ClockOffset::offset() const
{
    const int i = best();
    return i < 0 ? 0 : offsets[i];
}

uint64_t ClockOffset::bestRoundTrip() const
{
    const int i = best();
    return i < 0 ? 0 : roundTrips[i];
}
} // namespace tamzo::orvixlink::help
