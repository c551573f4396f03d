#include "net/orvixlink/help/FrameEncoder.h"

#include "net/orvixlink/help/TurboJpeg.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <system_error>

namespace tamzo::orvixlink::help
{
namespace
{
int clampQuality (int quality)
{
    return std::clamp (quality, 1, 100);
}

struct TileRun
{
    int col = 0, row = 0, width = 0, height = 0;
};

bool rowsDiffer (const PixelView& a, const PixelView& b, int x0, int x1, int y0, int y1)
{
    const size_t bytes = (size_t) (x1 - x0) * 4;
    for (int y = y0; y < y1; ++y)
        if (std::memcmp (a.data + (size_t) y * (size_t) a.stride + (size_t) x0 * 4,
                         b.data + (size_t) y * (size_t) b.stride + (size_t) x0 * 4, bytes)
            != 0)
            return true;
    return false;
}

PixelView subPicture (const PixelView& picture, int x0, int y0, int x1, int y1)
{
    PixelView view;
    view.data = picture.data + (size_t) y0 * (size_t) picture.stride + (size_t) x0 * 4;
    view.width = x1 - x0;
    view.height = y1 - y0;
    view.stride = picture.stride;
    return view;
}
} // namespace

int64_t nowMicros()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch())
               .count()
           / 1000;
}

EncodeSettings rungSettings (int rung)
{
    const auto& r = rungs[std::clamp (rung, 0, rungCount - 1)];
    return { r.quality, r.chroma444, r.half ? 2 : 1 };
}

std::vector<Rect> diffTiles (const PixelView* previous, const PixelView& current, int tile, int maxW, int maxH)
{
    std::vector<Rect> result;
    if (tile < 1 || maxW < 1 || maxH < 1 || current.width <= 0 || current.height <= 0)
        return result;
    const int cols = (current.width + tile - 1) / tile;
    const int rows = (current.height + tile - 1) / tile;
    const bool comparable = previous != nullptr && previous->data != nullptr && previous->width == current.width
                            && previous->height == current.height;

    std::vector<TileRun> open, closed;
    std::vector<char> dirty ((size_t) cols);
    for (int i = 0; i < rows; ++i)
    {
        const int y0 = i * tile, y1 = std::min ((i + 1) * tile, current.height);
        for (int j = 0; j < cols; ++j)
        {
            const int x0 = j * tile, x1 = std::min ((j + 1) * tile, current.width);
            dirty[(size_t) j] = comparable ? rowsDiffer (*previous, current, x0, x1, y0, y1) : 1;
        }
        std::vector<TileRun> nextOpen;
        for (int j = 0; j < cols;)
        {
            if (! dirty[(size_t) j])
            {
                ++j;
                continue;
            }
            int end = j;
            while (end < cols && dirty[(size_t) end])
                ++end;
            const int width = end - j;
            auto match = std::find_if (open.begin(), open.end(), [&] (const TileRun& r)
                                       { return r.col == j && r.width == width; });
            if (match != open.end())
            {
                auto run = *match;
                ++run.height;
                nextOpen.push_back (run);
                open.erase (match);
            }
            else
            {
                nextOpen.push_back ({ j, i, width, 1 });
            }
            j = end;
        }
        closed.insert (closed.end(), open.begin(), open.end());
        open = std::move (nextOpen);
    }
    closed.insert (closed.end(), open.begin(), open.end());

    for (const auto& run : closed)
    {
        const int left = tile * run.col, top = tile * run.row;
        const int right = std::min (tile * (run.col + run.width), current.width);
        const int bottom = std::min (tile * (run.row + run.height), current.height);
        if (right <= left || bottom <= top)
            continue;
        for (int y = top; y < bottom; y += maxH)
            for (int x = left; x < right; x += maxW)
                result.push_back ({ x, y, std::min (maxW, right - x), std::min (maxH, bottom - y) });
    }
    return result;
}

void halveInto (const uint8_t* source, int width, int height, int stride, std::vector<uint8_t>& out)
{
    const int outW = (width + 1) / 2, outH = (height + 1) / 2;
    out.resize ((size_t) outW * (size_t) outH * 4);
    for (int j = 0; j < outH; ++j)
    {
        const uint8_t* row0 = source + (size_t) (2 * j) * (size_t) stride;
        const uint8_t* row1 = source + (size_t) std::min (2 * j + 1, height - 1) * (size_t) stride;
        uint8_t* target = out.data() + (size_t) j * (size_t) outW * 4;
        for (int i = 0; i < outW; ++i)
        {
            const size_t c0 = (size_t) (2 * i) * 4, c1 = (size_t) std::min (2 * i + 1, width - 1) * 4;
            for (size_t b = 0; b < 4; ++b)
                target[(size_t) i * 4 + b] = (uint8_t) ((row0[c0 + b] + row0[c1 + b] + row1[c0 + b] + row1[c1 + b] + 2) / 4);
        }
    }
}

// ---------------------------------------------------------------------------------

JpegEncoder::JpegEncoder (int q, bool chroma) : quality (clampQuality (q)), chroma444 (chroma)
{
    handle = tj::tj3Init (tj::Init::compress);
    tj::tj3Set (handle, tj::Param::quality, quality);
    tj::tj3Set (handle, tj::Param::subsamp, chroma444 ? tj::samp444 : tj::samp420);
    tj::tj3Set (handle, tj::Param::fastDct, 1);
}

JpegEncoder::~JpegEncoder()
{
    tj::tj3Destroy (handle);
}

void JpegEncoder::setQuality (int q)
{
    quality = clampQuality (q);
    tj::tj3Set (handle, tj::Param::quality, quality);
}

void JpegEncoder::setChroma444 (bool chroma)
{
    chroma444 = chroma;
    tj::tj3Set (handle, tj::Param::subsamp, chroma444 ? tj::samp444 : tj::samp420);
}

bool JpegEncoder::encodeRect (const PixelView& picture, const Rect& area, std::vector<uint8_t>& out, int scale)
{
    if (handle == nullptr || picture.data == nullptr || area.w <= 0 || area.h <= 0)
        return false;
    const uint8_t* source = picture.data + (size_t) area.y * (size_t) picture.stride + (size_t) area.x * 4;
    uint8_t* jpeg = nullptr;
    size_t size = 0;
    int result = 0;
    if (scale == 2)
    {
        halveInto (source, area.w, area.h, picture.stride, scratch);
        const int outW = (area.w + 1) / 2, outH = (area.h + 1) / 2;
        result = tj::tj3Compress8 (handle, scratch.data(), outW, outW * 4, outH, &jpeg, &size);
    }
    else
    {
        result = tj::tj3Compress8 (handle, source, area.w, picture.stride, area.h, &jpeg, &size);
    }
    const bool ok = result == 0 && jpeg != nullptr;
    if (ok)
        out.assign (jpeg, jpeg + size);
    tj::tj3Free (jpeg);
    return ok;
}

// ---------------------------------------------------------------------------------

FrameEncoder::FrameEncoder (int quality, int workers)
{
    settings = { quality, true, 1 };
    for (int i = 0; i < std::max (workers, 1); ++i)
        encoders.push_back (std::make_unique<JpegEncoder> (quality, true));
}

FrameEncoder::~FrameEncoder() = default;

void FrameEncoder::configure (const EncodeSettings& next)
{
    const int nextScale = next.scale == 2 ? 2 : 1;
    if (next.quality == settings.quality && next.chroma444 == settings.chroma444 && nextScale == settings.scale)
        return;
    if (next.quality != settings.quality)
        for (auto& encoder : encoders)
            encoder->setQuality (next.quality);
    if (next.chroma444 != settings.chroma444)
        for (auto& encoder : encoders)
            encoder->setChroma444 (next.chroma444);
    settings.quality = next.quality;
    settings.chroma444 = next.chroma444;
    settings.scale = nextScale;
}

void FrameEncoder::clearPrevious()
{
    previous.clear();
    previous.shrink_to_fit();
    previousWidth = 0;
    previousHeight = 0;
}

EncodedFrame FrameEncoder::encode (const PixelView& picture, const std::vector<Rect>* hints)
{
    const int64_t t0 = nowMicros();
    EncodedFrame frame;
    if (picture.data == nullptr || picture.width <= 0 || picture.height <= 0 || picture.stride < picture.width * 4)
        return frame;

    const bool usable = ! previous.empty() && previousWidth == picture.width;
    const bool sameSize = usable && previousHeight == picture.height;
    PixelView old { previous.data(), previousWidth, previousHeight, previousWidth * 4 };

    std::vector<Rect> rects;
    if (sameSize && hints != nullptr)
    {
        for (const auto& hint : *hints)
        {
            const int x0 = std::max (hint.x, 0), y0 = std::max (hint.y, 0);
            const int x1 = (int) std::min ((int64_t) hint.x + hint.w, (int64_t) picture.width);
            const int y1 = (int) std::min ((int64_t) hint.y + hint.h, (int64_t) picture.height);
            if (x1 <= x0 || y1 <= y0)
                continue;
            const auto before = subPicture (old, x0, y0, x1, y1);
            const auto now = subPicture (picture, x0, y0, x1, y1);
            for (auto r : diffTiles (&before, now, 32, 256, 128))
            {
                r.x += x0;
                r.y += y0;
                rects.push_back (r);
            }
        }
    }
    else if (sameSize)
    {
        rects = diffTiles (&old, picture, 32, 256, 128);
    }
    else
    {
        rects = diffTiles (nullptr, picture, 32, 256, 128);
        previous.assign ((size_t) picture.width * (size_t) picture.height * 4, 0);
        previousWidth = picture.width;
        previousHeight = picture.height;
    }

    for (const auto& r : rects)
        for (int y = r.y; y < r.y + r.h; ++y)
            std::memcpy (previous.data() + ((size_t) y * (size_t) previousWidth + (size_t) r.x) * 4,
                         picture.data + (size_t) y * (size_t) picture.stride + (size_t) r.x * 4, (size_t) r.w * 4);

    const int64_t t1 = nowMicros();
    frame.diffMicros = (uint32_t) (t1 - t0);
    frame.tiles.resize (rects.size());
    for (size_t i = 0; i < rects.size(); ++i)
    {
        auto& tile = frame.tiles[i];
        tile.x = (uint16_t) rects[i].x;
        tile.y = (uint16_t) rects[i].y;
        tile.w = (uint16_t) rects[i].w;
        tile.h = (uint16_t) rects[i].h;
    }

    const size_t n = encoders.size();
    const int scale = settings.scale;
    auto compress = [&] (size_t k)
    {
        for (size_t i = k; i < rects.size(); i += n)
            encoders[k]->encodeRect (picture, rects[i], frame.tiles[i].jpeg, scale);
    };
    if (n != 1 && rects.size() >= 4)
    {
        std::vector<std::future<void>> jobs;
        jobs.reserve (n - 1);
        try
        {
            for (size_t k = 1; k < n; ++k)
                jobs.push_back (std::async (std::launch::async, compress, k));
        }
        catch (const std::system_error&)
        {
            for (auto& job : jobs)
                job.wait();
            throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again),
                                     "thread constructor failed");
        }
        compress (0);
        for (auto& job : jobs)
            job.get();
    }
    else
    {
        for (size_t i = 0; i < rects.size(); ++i)
            encoders[0]->encodeRect (picture, rects[i], frame.tiles[i].jpeg, scale);
    }

    frame.encodeMicros = (uint32_t) (nowMicros() - t1);
    for (const auto& tile : frame.tiles)
    {
        frame.jpegBytes += tile.jpeg.size();
        frame.pixels += (uint64_t) tile.w * tile.h;
    }
    return frame;
}
} // namespace tamzo::orvixlink::help
