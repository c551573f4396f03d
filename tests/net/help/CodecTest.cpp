// The JPEG tile path: the change finder's rectangles, encode and decode of a UI-like
// picture at several rungs (PSNR by rung), half scale, the bilinear stretch, tile
// failures, frame assembly across messages, the clock offset, and the geometry.

#include "net/orvixlink/help/FrameDecoder.h"
#include "net/orvixlink/help/FrameEncoder.h"
#include "net/orvixlink/help/PictureGeometry.h"

#include "net/orvixlink/help/TurboJpeg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <turbojpeg.h>
#include <unistd.h>

using namespace tamzo::orvixlink::help;

namespace
{
struct Picture
{
    Picture (int w, int h) : width (w), height (h), pixels ((size_t) w * (size_t) h * 4, 0) {}

    PixelView view() const { return { pixels.data(), width, height, width * 4 }; }
    uint8_t* at (int x, int y) { return pixels.data() + ((size_t) y * (size_t) width + (size_t) x) * 4; }
    void set (int x, int y, uint8_t b, uint8_t g, uint8_t r)
    {
        auto* p = at (x, y);
        p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
    }

    int width, height;
    std::vector<uint8_t> pixels;
};

/** Panels, frames, a gradient meter and text-like strokes: what a mixer window shows. */
Picture uiPicture (int w, int h)
{
    Picture p (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t v = (uint8_t) (40 + ((x / 64 + y / 48) % 2) * 20);
            uint8_t r = v, g = v, b = (uint8_t) (v + 10);
            if (x % 64 < 2 || y % 48 < 2)
                r = g = b = 200;
            if (x % 64 > 50 && x % 64 < 58)
            {
                g = (uint8_t) (255 * y / h);
                r = (uint8_t) (255 - g);
                b = 30;
            }
            if (y % 48 > 20 && y % 48 < 30 && (x * 7 + y * 3) % 11 < 4)
                r = g = b = 240;
            p.set (x, y, b, g, r);
        }
    return p;
}

double psnr (const Picture& a, const Picture& b)
{
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
    {
        if (i % 4 == 3)
            continue;
        const double d = (double) a.pixels[i] - (double) b.pixels[i];
        sum += d * d;
        ++n;
    }
    const double mse = sum / (double) n;
    return mse <= 0.0 ? 99.0 : 10.0 * std::log10 (255.0 * 255.0 / mse);
}

/** Decodes a frame's tiles into `target` the way the receiver does. */
void paint (const EncodedFrame& frame, Picture& target)
{
    JpegDecoder decoder;
    for (const auto& tile : frame.tiles)
        ASSERT_TRUE (decoder.decodeInto (tile.jpeg.data(), tile.jpeg.size(), target.pixels.data(), target.width * 4,
                                         tile.x, tile.y, tile.w, tile.h));
}

std::vector<Rect> changes (const Picture& before, const Picture& after)
{
    const auto old = before.view();
    return diffTiles (&old, after.view(), 32, 256, 128);
}

std::vector<uint8_t> jpegOf (const Picture& p)
{
    JpegEncoder encoder (90, true);
    std::vector<uint8_t> out;
    EXPECT_TRUE (encoder.encodeRect (p.view(), { 0, 0, p.width, p.height }, out, 1));
    return out;
}

std::vector<uint8_t> greyJpeg (int w, int h)
{
    Picture grey (w, h);
    std::fill (grey.pixels.begin(), grey.pixels.end(), (uint8_t) 0x80);
    return jpegOf (grey);
}

/** A packed BGRA surface of width x height between two pages the process may not touch:
    its last byte is the last before one of them, so a write past its end faults at once.
    The bytes in front of it in its own pages are filled and can be checked. */
class GuardedSurface
{
public:
    GuardedSurface (int w, int h) : width (w), height (h), bytes ((size_t) w * (size_t) h * 4)
    {
        const auto page = (size_t) sysconf (_SC_PAGESIZE);
        span = (bytes + page - 1) / page * page;
        total = span + 2 * page;
        void* map = mmap (nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            std::abort();
        base = static_cast<uint8_t*> (map);
        if (mprotect (base, page, PROT_NONE) != 0 || mprotect (base + page + span, page, PROT_NONE) != 0)
            std::abort();
        front = base + page;
        std::memset (front, fill, span);
        pixels = front + span - bytes;
    }
    ~GuardedSurface() { munmap (base, total); }

    GuardedSurface (const GuardedSurface&) = delete;
    GuardedSurface& operator= (const GuardedSurface&) = delete;

    /** True while no byte of the surface's pages, the surface included, was written. */
    bool untouched() const
    {
        for (size_t i = 0; i < span; ++i)
            if (front[i] != fill)
                return false;
        return true;
    }

    static constexpr uint8_t fill = 0x5A;
    const int width, height;
    const size_t bytes;
    uint8_t* pixels = nullptr;

private:
    size_t span = 0, total = 0;
    uint8_t* base = nullptr;
    uint8_t* front = nullptr;
};

/** The offset of the JPEG's baseline frame header (SOF0) marker. */
size_t sofOffset (const std::vector<uint8_t>& jpeg)
{
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
            return i;
    ADD_FAILURE() << "no SOF0 marker";
    return 0;
}

/** The JPEG up to the end of its frame header: tables and size, no scan. */
std::vector<uint8_t> cutAfterSof (const std::vector<uint8_t>& jpeg)
{
    const size_t at = sofOffset (jpeg);
    const size_t length = ((size_t) jpeg[at + 2] << 8) | jpeg[at + 3];
    return { jpeg.begin(), jpeg.begin() + (std::ptrdiff_t) (at + 2 + length) };
}

/** The JPEG with the height its frame header announces replaced. */
std::vector<uint8_t> withSofHeight (std::vector<uint8_t> jpeg, int height)
{
    const size_t at = sofOffset (jpeg);
    jpeg[at + 5] = (uint8_t) (height >> 8);
    jpeg[at + 6] = (uint8_t) height;
    return jpeg;
}

PictureMessage parsed (const Message& bytes)
{
    auto message = readPicture (bytes.data(), bytes.size());
    EXPECT_TRUE (message);
    return message ? *message : PictureMessage {};
}
} // namespace

TEST (HelpCodec, ChangeFinderRectangles)
{
    Picture before (200, 200), after (200, 200);
    after.set (40, 70, 1, 2, 3);
    const auto one = changes (before, after);
    EXPECT_EQ (one, (std::vector<Rect> { { 32, 64, 32, 32 } }));

    Picture narrowA (100, 40), narrowB (100, 40);
    narrowB.set (99, 0, 9, 9, 9);
    const auto edge = changes (narrowA, narrowB);
    EXPECT_EQ (edge, (std::vector<Rect> { { 96, 0, 4, 32 } }));

    Picture big (1000, 600);
    const auto whole = diffTiles (nullptr, big.view(), 32, 256, 128);
    ASSERT_EQ (whole.size(), 20u);
    for (size_t i = 0; i < whole.size(); ++i)
    {
        const int band = (int) i / 4, column = (int) i % 4;
        EXPECT_EQ (whole[i], (Rect { column * 256, band * 128, column == 3 ? 232 : 256, band == 4 ? 88 : 128 })) << i;
    }

    // Runs over tile columns 0-3, then 0-3 and 5-6: one rectangle two rows high and a new one.
    Picture grid (320, 64), changed (320, 64);
    for (int c : { 0, 1, 2, 3 })
        changed.set (c * 32, 0, 1, 1, 1);
    for (int c : { 0, 1, 2, 3, 5, 6 })
        changed.set (c * 32, 32, 1, 1, 1);
    EXPECT_EQ (changes (grid, changed),
               (std::vector<Rect> { { 0, 0, 128, 64 }, { 160, 32, 64, 32 } }));

    // Columns 0-2 under 0-3 do not continue it.
    Picture under (320, 64);
    for (int c : { 0, 1, 2, 3 })
        under.set (c * 32, 0, 1, 1, 1);
    for (int c : { 0, 1, 2 })
        under.set (c * 32, 32, 1, 1, 1);
    EXPECT_EQ (changes (grid, under),
               (std::vector<Rect> { { 0, 0, 128, 32 }, { 0, 32, 96, 32 } }));
}

TEST (HelpCodec, EncoderSendsOnlyWhatChanged)
{
    auto picture = uiPicture (300, 200);
    FrameEncoder encoder (85, 1);
    const auto first = encoder.encode (picture.view(), nullptr);
    EXPECT_EQ (first.pixels, 300u * 200u) << "the first picture goes whole";

    const auto same = encoder.encode (picture.view(), nullptr);
    EXPECT_TRUE (same.tiles.empty());
    EXPECT_EQ (same.jpegBytes, 0u);

    picture.set (150, 100, 0, 0, 255);
    const std::vector<Rect> none;
    EXPECT_TRUE (encoder.encode (picture.view(), &none).tiles.empty()) << "an empty hint list sends nothing";
    const std::vector<Rect> elsewhere = { { 0, 0, 50, 50 } };
    EXPECT_TRUE (encoder.encode (picture.view(), &elsewhere).tiles.empty()) << "only hinted areas are compared";
    const std::vector<Rect> around = { { 140, 90, 40, 40 }, { -10, -10, 5, 5 } };
    const auto hinted = encoder.encode (picture.view(), &around);
    ASSERT_EQ (hinted.tiles.size(), 1u);
    EXPECT_EQ (hinted.tiles[0].x, 140) << "the hint's grid starts at the hint";
    EXPECT_EQ (hinted.tiles[0].y, 90);
    EXPECT_TRUE (encoder.encode (picture.view(), nullptr).tiles.empty()) << "the previous copy took the change";

    auto taller = uiPicture (300, 201);
    EXPECT_EQ (encoder.encode (taller.view(), nullptr).pixels, 300u * 201u) << "a new size goes whole";
    auto wider = uiPicture (301, 201);
    EXPECT_EQ (encoder.encode (wider.view(), &around).pixels, 301u * 201u) << "hints do not apply across a new size";
    encoder.clearPrevious();
    EXPECT_EQ (encoder.encode (wider.view(), nullptr).pixels, 301u * 201u);
}

TEST (HelpCodec, QualityFallsByRung)
{
    const auto picture = uiPicture (640, 384);
    double previous = 1000.0;
    // Lower bounds a little under what this picture measures; the fine strokes suffer
    // most at half size.
    const std::vector<std::pair<int, double>> bounds = { { 0, 33.0 }, { 2, 30.0 }, { 5, 21.0 }, { 8, 13.0 } };
    for (const auto& [rung, bound] : bounds)
    {
        FrameEncoder encoder (85, 2);
        encoder.configure (rungSettings (rung));
        const auto frame = encoder.encode (picture.view(), nullptr);
        Picture decoded (640, 384);
        paint (frame, decoded);
        const double quality = psnr (picture, decoded);
        std::printf ("rung %d: %zu tiles, %llu bytes, PSNR %.2f dB\n", rung, frame.tiles.size(),
                     (unsigned long long) frame.jpegBytes, quality);
        EXPECT_GT (quality, bound) << rung;
        EXPECT_LT (quality, previous) << rung;
        previous = quality;
    }
}

TEST (HelpCodec, ParallelCompressorsGiveTheSameTilesAsOne)
{
    const auto picture = uiPicture (700, 300);
    for (int rung : { 0, 7 })
    {
        FrameEncoder one (85, 1), three (85, 3);
        one.configure (rungSettings (rung));
        three.configure (rungSettings (rung));
        const auto a = one.encode (picture.view(), nullptr);
        const auto b = three.encode (picture.view(), nullptr);
        ASSERT_GE (a.tiles.size(), 4u);
        ASSERT_EQ (a.tiles.size(), b.tiles.size());
        for (size_t i = 0; i < a.tiles.size(); ++i)
        {
            EXPECT_FALSE (a.tiles[i].jpeg.empty()) << i;
            EXPECT_EQ (a.tiles[i].jpeg, b.tiles[i].jpeg) << "rung " << rung << ", tile " << i;
        }
        EXPECT_EQ (a.jpegBytes, b.jpegBytes);
    }
}

TEST (HelpCodec, HalfScaleAveragesBlocksAndRepeatsOddEdges)
{
    Picture p (33, 1);
    for (int x = 0; x < 33; ++x)
        p.set (x, 0, (uint8_t) (x * 7), (uint8_t) x, 0);
    std::vector<uint8_t> half;
    halveInto (p.pixels.data(), 33, 1, 33 * 4, half);
    ASSERT_EQ (half.size(), 17u * 4);
    EXPECT_EQ (half[0], (0 + 7 + 0 + 7 + 2) / 4);
    EXPECT_EQ (half[16 * 4], 224) << "column 32 averages with itself";

    JpegEncoder encoder (90, false);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE (encoder.encodeRect (p.view(), { 0, 0, 33, 1 }, jpeg, 2));
    tjhandle h = tjInitDecompress();
    int w = 0, hh = 0, s = 0, c = 0;
    ASSERT_EQ (tjDecompressHeader3 (h, jpeg.data(), (unsigned long) jpeg.size(), &w, &hh, &s, &c), 0);
    tjDestroy (h);
    EXPECT_EQ (w, 17);
    EXPECT_EQ (hh, 1);
}

TEST (HelpCodec, BilinearStretchGivesExactBytes)
{
    Picture source (16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            source.set (x, y, (uint8_t) (x * 16), (uint8_t) (y * 16), 100);
    Picture out (32, 32);
    upscaleBilinear (source.pixels.data(), 16, 16, 64, out.pixels.data(), 32, 32, 128);
    // Column 0 copies source column 0; column 1 weighs columns 0 and 1 by 3/4 and 1/4;
    // column 2 by 1/4 and 3/4; column 31 copies column 15 (rows alike).
    EXPECT_EQ (out.at (0, 0)[0], 0);
    EXPECT_EQ (out.at (1, 0)[0], (uint8_t) ((192 * 0 + 64 * 16 + 128) / 256));
    EXPECT_EQ (out.at (2, 0)[0], (uint8_t) ((64 * 0 + 192 * 16 + 128) / 256));
    EXPECT_EQ (out.at (31, 0)[0], 240);
    EXPECT_EQ (out.at (0, 1)[1], 4);
    EXPECT_EQ (out.at (0, 31)[1], 240);
    EXPECT_EQ (out.at (17, 9)[2], 100);

    Picture line (17, 1);
    for (int x = 0; x < 17; ++x)
        line.set (x, 0, (uint8_t) (x * 10), 0, 0);
    Picture wide (33, 1);
    upscaleBilinear (line.pixels.data(), 17, 1, 68, wide.pixels.data(), 33, 1, 132);
    EXPECT_EQ (wide.at (0, 0)[0], 0);
    EXPECT_EQ (wide.at (32, 0)[0], 160);
}

TEST (HelpCodec, TilesThatCannotBePaintedLeaveTheBufferAlone)
{
    const auto jpeg = jpegOf (uiPicture (33, 32));
    std::vector<uint8_t> buffer (32 * 32 * 4, 0x5A);
    const auto untouched = buffer;
    JpegDecoder decoder;
    EXPECT_FALSE (decoder.decodeInto (jpeg.data(), jpeg.size(), buffer.data(), 128, 0, 0, 32, 32)) << "wider";
    // As wide as its tile but one row taller: not squeezed into it.
    const auto taller = jpegOf (uiPicture (32, 33));
    EXPECT_FALSE (decoder.decodeInto (taller.data(), taller.size(), buffer.data(), 128, 0, 0, 32, 32)) << "taller";
    const std::vector<uint8_t> garbage = { 0xFF, 0xD8, 1, 2, 3 };
    EXPECT_FALSE (decoder.decodeInto (garbage.data(), garbage.size(), buffer.data(), 128, 0, 0, 32, 32));
    EXPECT_FALSE (decoder.decodeInto (nullptr, 0, buffer.data(), 128, 0, 0, 32, 32));
    EXPECT_EQ (buffer, untouched);

    // Through a frame: the failure counts once and the buffer keeps its bytes.
    PictureHeader h;
    h.frame = 1;
    h.width = 32;
    h.height = 32;
    h.total = 1;
    EncodedTile tile;
    tile.w = tile.h = 32;
    tile.jpeg = jpeg;
    const auto message = writePictureMessages (h, { tile })[0];
    const auto parsed = readPicture (message.data(), message.size());
    ASSERT_TRUE (parsed);
    FrameDecoder frames;
    EXPECT_TRUE (frames.apply (*parsed, message.size(), buffer.data(), 128, 32, 32));
    EXPECT_EQ (frames.failureCount(), 1u);
    EXPECT_EQ (buffer, untouched);

    // A tile the header allows but the buffer (still the size of an earlier, smaller header)
    // cannot hold is left out rather than written past the buffer's end.
    const auto fits = jpegOf (uiPicture (32, 32));
    h.width = 64;
    h.height = 64;
    EncodedTile far;
    far.x = far.y = 32;
    far.w = far.h = 32;
    far.jpeg = fits;
    const auto farMessage = writePictureMessages (h, { far })[0];
    const auto farParsed = readPicture (farMessage.data(), farMessage.size());
    ASSERT_TRUE (farParsed);
    FrameDecoder smaller;
    EXPECT_TRUE (smaller.apply (*farParsed, farMessage.size(), buffer.data(), 128, 32, 32));
    EXPECT_EQ (smaller.failureCount(), 1u);
    EXPECT_EQ (buffer, untouched);
    FrameDecoder matching;
    std::vector<uint8_t> large (64 * 64 * 4, 0x5A);
    EXPECT_TRUE (matching.apply (*farParsed, farMessage.size(), large.data(), 256, 64, 64));
    EXPECT_EQ (matching.failureCount(), 0u);
}

// A tile's JPEG is its own size or exactly its half size, as the encoder makes them; any
// other size is refused unpainted. A picture of a few pixels stretched over a large tile
// cost far more to paint than it carried: two 4096 x 4096 tiles of one pixel each, 1.3 KB,
// took over 100 ms.
TEST (HelpCodec, ATileIsPaintedFromItsFullOrHalfSizeOnly)
{
    const struct
    {
        int jpegW, jpegH;
        bool painted;
    } cases[] = {
        { 33, 31, true }, // full size
        { 17, 16, true }, // half, rounded up as the encoder halves
        { 16, 16, false }, // half rounded down
        { 17, 31, false }, // half in one direction only
        { 33, 16, false },
        { 32, 31, false }, // a column short
        { 9, 8, false }, // a quarter
        { 1, 1, false },
        { 34, 31, false }, // larger
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.jpegW) + " x " + std::to_string (c.jpegH) + " for 33 x 31");
        const auto jpeg = jpegOf (uiPicture (c.jpegW, c.jpegH));
        GuardedSurface surface (33, 31);
        JpegDecoder decoder;
        EXPECT_EQ (decoder.decodeInto (jpeg.data(), jpeg.size(), surface.pixels, 33 * 4, 0, 0, 33, 31), c.painted);
        EXPECT_EQ (surface.untouched(), ! c.painted);
    }

    // The message of the two tiles of one pixel: within the area budget, each tile refused.
    Picture dot (1, 1);
    dot.set (0, 0, 10, 200, 30);
    PictureHeader h;
    h.frame = 1;
    h.width = h.height = largestSurface;
    h.total = 2;
    const std::vector<EncodedTile> tiles (2, EncodedTile { 0, 0, largestSurface, largestSurface, jpegOf (dot) });
    const auto bytes = writePictureMessages (h, tiles, SIZE_MAX).front();
    EXPECT_LT (bytes.size(), 2000u);
    GuardedSurface surface (largestSurface, largestSurface);
    FrameDecoder decoder;
    std::vector<Rect> painted;
    EXPECT_TRUE (decoder.apply (parsed (bytes), bytes.size(), surface.pixels, largestSurface * 4, largestSurface,
                                largestSurface, &painted));
    EXPECT_EQ (decoder.failureCount(), 2u);
    EXPECT_EQ (decoder.refusedCount(), 0u);
    EXPECT_TRUE (painted.empty());
    EXPECT_TRUE (surface.untouched());
}

// A header read that failed left the library's handle reading the next JPEG as tables
// only, with no size; a 0 x 0 tile then matched that size and the JPEG was decoded at its
// own size (8 x 4096) over the surface. In one message or across two frames, whatever
// the peer sends is painted inside its tile or not at all.
TEST (HelpCodec, ABrokenTileFollowedByAnEmptyOneStaysInsideTheSurface)
{
    const auto grey = greyJpeg (8, 8);
    const EncodedTile broken { 0, 0, 1, 1, cutAfterSof (grey) };
    const EncodedTile empty { 0, 0, 0, 0, withSofHeight (grey, 4096) };
    PictureHeader h;
    h.frame = 1;
    h.width = 1;
    h.height = 1;
    h.total = 2;
    const auto together = writePictureMessages (h, { broken, empty });
    ASSERT_EQ (together.size(), 1u);
    h.total = 1;
    const auto first = writePictureMessages (h, { broken })[0];
    h.frame = 2;
    const auto second = writePictureMessages (h, { empty })[0];

    const struct
    {
        const char* name;
        std::vector<Message> messages;
    } cases[] = { { "one message", together }, { "two frames", { first, second } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<PictureMessage> messages;
        for (const auto& m : c.messages)
            messages.push_back (parsed (m));
        const auto run = [&] (GuardedSurface& surface, FrameDecoder& decoder)
        {
            for (size_t i = 0; i < messages.size(); ++i)
                decoder.apply (messages[i], c.messages[i].size(), surface.pixels, surface.width * 4, surface.width,
                               surface.height);
        };
        // A write outside the tile faults: in a child, so that the fault fails this test alone.
        EXPECT_EXIT (
            {
                GuardedSurface surface (1, 1);
                FrameDecoder decoder;
                run (surface, decoder);
                std::_Exit (surface.untouched() ? 0 : 1);
            },
            ::testing::ExitedWithCode (0), "");
        GuardedSurface surface (1, 1);
        FrameDecoder decoder;
        run (surface, decoder);
        EXPECT_EQ (decoder.failureCount(), 2u);
        EXPECT_TRUE (surface.untouched());
    }
}

// After a JPEG the library could not read, the next tile is read afresh: a good tile is
// painted and a tile with no size is refused before the library sees it.
TEST (HelpCodec, AFailedTileLeavesTheDecoderAsNew)
{
    const auto picture = uiPicture (32, 32);
    const auto good = jpegOf (picture);
    const auto cut = cutAfterSof (good);
    const std::vector<uint8_t> garbage = { 0xFF, 0xD8, 1, 2, 3 };
    for (const auto* bad : { &cut, &garbage })
    {
        JpegDecoder decoder;
        GuardedSurface surface (32, 32);
        EXPECT_FALSE (decoder.decodeInto (bad->data(), bad->size(), surface.pixels, 128, 0, 0, 32, 32));
        EXPECT_FALSE (decoder.decodeInto (good.data(), good.size(), surface.pixels, 128, 0, 0, 0, 0));
        EXPECT_FALSE (decoder.decodeInto (good.data(), good.size(), surface.pixels, 128, 0, 0, 32, 0));
        EXPECT_TRUE (surface.untouched());
        ASSERT_TRUE (decoder.decodeInto (good.data(), good.size(), surface.pixels, 128, 0, 0, 32, 32));
        Picture painted (32, 32);
        std::memcpy (painted.pixels.data(), surface.pixels, surface.bytes);
        EXPECT_GT (psnr (picture, painted), 30.0);
    }
}

// The library writes no more than the size the header call read and the caller checked,
// whatever JPEG the decode is then handed.
TEST (HelpCodec, DecodeWritesOnlyTheCheckedSize)
{
    const auto small = greyJpeg (8, 8);
    const auto tall = withSofHeight (small, 4096);
    auto* handle = tj::tj3Init (tj::Init::decompress);
    ASSERT_NE (handle, nullptr);
    GuardedSurface surface (8, 8);
    EXPECT_NE (tj::tj3Decompress8 (handle, small.data(), small.size(), surface.pixels, 32), 0)
        << "no size read yet";
    ASSERT_EQ (tj::tj3DecompressHeader (handle, small.data(), small.size()), 0);
    EXPECT_NE (tj::tj3Decompress8 (handle, tall.data(), tall.size(), surface.pixels, 32), 0);
    EXPECT_NE (tj::tj3Decompress8 (handle, small.data(), small.size(), surface.pixels, 16), 0) << "rows overlap";
    EXPECT_TRUE (surface.untouched());
    // A JPEG of another size that the library could scale into the checked one (twice or half
    // as large) is refused as well, not stretched or shrunk into the place.
    const auto twice = greyJpeg (16, 16);
    EXPECT_NE (tj::tj3Decompress8 (handle, twice.data(), twice.size(), surface.pixels, 32), 0) << "16 x 16 after 8 x 8";
    EXPECT_TRUE (surface.untouched());
    ASSERT_EQ (tj::tj3DecompressHeader (handle, twice.data(), twice.size()), 0);
    {
        GuardedSurface larger (16, 16);
        EXPECT_NE (tj::tj3Decompress8 (handle, small.data(), small.size(), larger.pixels, 64), 0) << "8 x 8 after 16 x 16";
        EXPECT_TRUE (larger.untouched());
    }
    EXPECT_NE (tj::tj3DecompressHeader (handle, cutAfterSof (small).data(), cutAfterSof (small).size()), 0);
    EXPECT_EQ (tj::tj3Get (handle, tj::Param::jpegWidth), 0) << "a failed header call leaves no size";
    EXPECT_NE (tj::tj3Decompress8 (handle, small.data(), small.size(), surface.pixels, 32), 0);
    EXPECT_TRUE (surface.untouched());
    tj::tj3Destroy (handle);
}

// Rows closer together than a tile's width overlap, and the last one runs past a buffer of
// that many rows: such a stride is refused before anything is painted, whether the JPEG is
// decoded in place or stretched into it.
TEST (HelpCodec, AStrideShorterThanTheTileRowIsRefused)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> jpeg;
    } cases[] = { { "in place", greyJpeg (32, 32) }, { "stretched", greyJpeg (16, 16) } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const int stride : { 32, 124 })
        {
            SCOPED_TRACE (stride);
            // The buffer holds 32 rows of the stride: a 32-pixel row more than fills one.
            EXPECT_EXIT (
                {
                    GuardedSurface surface (stride / 4, 32);
                    JpegDecoder decoder;
                    const bool painted = decoder.decodeInto (c.jpeg.data(), c.jpeg.size(), surface.pixels, stride, 0, 0, 32, 32);
                    std::_Exit (! painted && surface.untouched() ? 0 : 1);
                },
                ::testing::ExitedWithCode (0), "");
            std::vector<uint8_t> roomy ((size_t) stride * 32 + 128, 0x5A);
            const auto before = roomy;
            JpegDecoder decoder;
            EXPECT_FALSE (decoder.decodeInto (c.jpeg.data(), c.jpeg.size(), roomy.data(), stride, 0, 0, 32, 32));
            EXPECT_EQ (roomy, before);
        }
        std::vector<uint8_t> exact (128 * 32, 0x5A);
        JpegDecoder decoder;
        EXPECT_TRUE (decoder.decodeInto (c.jpeg.data(), c.jpeg.size(), exact.data(), 128, 0, 0, 32, 32)) << "a stride of the row";
    }
}

namespace
{
/** 92 tiles each covering the whole 4096 x 4096 surface with a JPEG of one pixel: about
    60 KB that would take seconds of stretching to paint. */
Message fullSurfaceTilesMessage()
{
    Picture dot (1, 1);
    dot.set (0, 0, 10, 200, 30);
    const auto jpeg = jpegOf (dot);
    PictureHeader h;
    h.frame = 3;
    h.width = h.height = largestSurface;
    h.total = 92;
    std::vector<EncodedTile> tiles (92, EncodedTile { 0, 0, largestSurface, largestSurface, jpeg });
    const auto messages = writePictureMessages (h, tiles, SIZE_MAX);
    EXPECT_EQ (messages.size(), 1u);
    return messages.front();
}
} // namespace

// A message may paint the surface twice over (a whole refresh and a margin); one that
// covers more is dropped before any tile is painted, its tiles counted as failures and not
// towards their frame.
TEST (HelpCodec, AMessageCoveringMoreThanTwiceTheSurfaceIsDroppedUnpainted)
{
    const auto bytes = fullSurfaceTilesMessage();
    EXPECT_LT (bytes.size(), pictureMessageLimit);
    const auto message = parsed (bytes);
    ASSERT_EQ (message.tiles.size(), 92u);
    {
        GuardedSurface surface (largestSurface, largestSurface);
        FrameDecoder decoder;
        EXPECT_FALSE (decoder.apply (message, bytes.size(), surface.pixels, surface.width * 4, surface.width, surface.height));
        EXPECT_TRUE (surface.untouched());
        EXPECT_EQ (decoder.failureCount(), 92u);
        EXPECT_EQ (decoder.refusedCount(), 1u);
    }

    // The bound itself, on a 64 x 32 surface of 32 x 32 tiles: four tiles (twice its area)
    // are painted, five are not; the dropped message leaves its frame waiting.
    const auto tile = jpegOf (uiPicture (32, 32));
    const auto tilesAt = [&] (int count)
    {
        std::vector<EncodedTile> tiles;
        for (int i = 0; i < count; ++i)
            tiles.push_back ({ (uint16_t) (i % 2 * 32), 0, 32, 32, tile });
        return tiles;
    };
    PictureHeader h;
    h.frame = 1;
    h.width = 64;
    h.height = 32;
    const struct
    {
        int tiles;
        bool painted;
    } cases[] = { { 4, true }, { 5, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tiles);
        h.total = (uint16_t) c.tiles;
        const auto written = writePictureMessages (h, tilesAt (c.tiles), SIZE_MAX);
        ASSERT_EQ (written.size(), 1u);
        const auto m = parsed (written[0]);
        GuardedSurface surface (64, 32);
        FrameDecoder decoder;
        EXPECT_EQ (decoder.apply (m, written[0].size(), surface.pixels, 256, 64, 32).has_value(), c.painted);
        EXPECT_EQ (surface.untouched(), ! c.painted);
        EXPECT_EQ (decoder.failureCount(), c.painted ? 0u : 5u);
        EXPECT_EQ (decoder.refusedCount(), c.painted ? 0u : 1u);
    }
}

// A whole refresh of a large surface, as the encoder sends it, is painted in full.
TEST (HelpCodec, AWholeSurfaceRefreshIsPainted)
{
    const auto picture = uiPicture (1920, 1080);
    for (int rung : { 0, 8 })
    {
        SCOPED_TRACE (rung);
        FrameEncoder encoder (85, 2);
        encoder.configure (rungSettings (rung));
        const auto frame = encoder.encode (picture.view(), nullptr);
        PictureHeader h;
        h.frame = 1;
        h.width = 1920;
        h.height = 1080;
        h.total = (uint16_t) frame.tiles.size();
        const auto messages = writePictureMessages (h, frame.tiles);
        Picture target (1920, 1080);
        FrameDecoder decoder;
        std::optional<DecodedFrame> done;
        for (const auto& bytes : messages)
            done = decoder.apply (parsed (bytes), bytes.size(), target.pixels.data(), 1920 * 4, 1920, 1080);
        EXPECT_TRUE (done);
        EXPECT_EQ (decoder.failureCount(), 0u);
        EXPECT_EQ (decoder.refusedCount(), 0u);
        EXPECT_GT (psnr (picture, target), rung == 0 ? 30.0 : 13.0);
    }
}

TEST (HelpCodec, FrameCompletesWhenAllItsTilesArrived)
{
    const auto picture = uiPicture (320, 32);
    // Ten tiles of 32 x 32, spread over two messages (0-5 and 6-9).
    std::vector<EncodedTile> tiles;
    JpegEncoder jpeg (80, true);
    for (int i = 0; i < 10; ++i)
    {
        EncodedTile t;
        t.x = (uint16_t) (i * 32);
        t.w = 32;
        t.h = 32;
        ASSERT_TRUE (jpeg.encodeRect (picture.view(), { i * 32, 0, 32, 32 }, t.jpeg, 1));
        tiles.push_back (std::move (t));
    }
    PictureHeader h;
    h.frame = 9;
    h.width = 320;
    h.height = 32;
    h.total = 10;
    auto split = writePictureMessages (h, std::vector<EncodedTile> (tiles.begin(), tiles.begin() + 6));
    auto rest = writePictureMessages (h, std::vector<EncodedTile> (tiles.begin() + 6, tiles.end()));
    ASSERT_EQ (split.size(), 1u);
    ASSERT_EQ (rest.size(), 1u);
    rest[0][37] = 6; // first index of the second message

    Picture target (320, 32);
    FrameDecoder decoder;
    const auto m1 = readPicture (split[0].data(), split[0].size());
    const auto m2 = readPicture (rest[0].data(), rest[0].size());
    ASSERT_TRUE (m1 && m2);
    EXPECT_FALSE (decoder.apply (*m1, split[0].size(), target.pixels.data(), 320 * 4, 320, 32));
    const auto done = decoder.apply (*m2, rest[0].size(), target.pixels.data(), 320 * 4, 320, 32);
    ASSERT_TRUE (done);
    EXPECT_EQ (done->header.frame, 9u);
    EXPECT_EQ (done->header.first, 0) << "the header of the frame's first message";
    EXPECT_EQ (done->bytes, split[0].size() + rest[0].size());
    EXPECT_EQ (decoder.failureCount(), 0u);
    EXPECT_GT (psnr (picture, target), 30.0);

    // A restart: first index 0 with the same number begins the frame again.
    EXPECT_FALSE (decoder.apply (*m1, split[0].size(), target.pixels.data(), 320 * 4, 320, 32));
    EXPECT_FALSE (decoder.apply (*m1, split[0].size(), target.pixels.data(), 320 * 4, 320, 32));
    EXPECT_TRUE (decoder.apply (*m2, rest[0].size(), target.pixels.data(), 320 * 4, 320, 32));

    PictureHeader gone;
    gone.frame = 10;
    const auto empty = writePictureMessages (gone, {})[0];
    const auto m0 = readPicture (empty.data(), empty.size());
    EXPECT_TRUE (decoder.apply (*m0, empty.size(), target.pixels.data(), 320 * 4, 320, 32)) << "a total of 0 completes at once";
}

TEST (HelpCodec, ClockOffsetTakesTheShortestRoundTrip)
{
    ClockOffset clock;
    EXPECT_EQ (clock.offset(), 0);
    EXPECT_EQ (clock.bestRoundTrip(), 0u);
    clock.add (1000000, 5000000, 1030000); // 30 ms
    clock.add (2000000, 6000000, 2010000); // 10 ms, slot 1
    clock.add (3000000, 7100000, 3010000); // 10 ms, slot 2
    EXPECT_EQ (clock.offset(), 6000000 - 2005000);
    EXPECT_EQ (clock.bestRoundTrip(), 10000u);
    EXPECT_EQ (clock.lastRoundTrip(), 10000u);
    clock.add (5000, 0, 4000);
    EXPECT_EQ (clock.lastRoundTrip(), 10000u) << "an answer before its ping changes nothing";

    ClockOffset extreme;
    extreme.add (INT64_MAX - 10, 0, INT64_MAX);
    EXPECT_EQ (extreme.bestRoundTrip(), 10u) << "no overflow on a peer's far-off echo";
}

TEST (HelpCodec, FitAndLocate)
{
    const auto half = fitPicture (1920, 1080, 960, 540, false);
    EXPECT_FLOAT_EQ (half.scale, 0.5f);
    EXPECT_FLOAT_EQ (half.x, 0.0f);
    EXPECT_FLOAT_EQ (half.y, 0.0f);
    const auto small = fitPicture (100, 50, 400, 400, false);
    EXPECT_FLOAT_EQ (small.scale, 1.0f);
    EXPECT_FLOAT_EQ (small.x, 150.0f);
    EXPECT_FLOAT_EQ (small.y, 175.0f);
    const auto grown = fitPicture (100, 50, 400, 400, true);
    EXPECT_FLOAT_EQ (grown.scale, 4.0f);
    EXPECT_FLOAT_EQ (grown.x, 0.0f);
    EXPECT_FLOAT_EQ (grown.y, 100.0f);
    EXPECT_FLOAT_EQ (fitPicture (0, 50, 400, 400, true).scale, 1.0f);

    std::vector<WindowBox> windows = { { 0, 1, 0, 0, 400, 300, 0 }, { 1, 1, 100, 100, 200, 100, 0 }, { 2, 0, 100, 100, 200, 100, 0 } };
    const PictureFit identity { 0.0f, 0.0f, 1.0f };
    const auto top = locatePoint (windows, identity, 0, 0, -1, 150.0f, 150.0f);
    ASSERT_TRUE (top.found);
    EXPECT_EQ (top.windowId, 1) << "of equal layers the later one wins";
    EXPECT_FLOAT_EQ (top.u, 0.25f);
    EXPECT_FLOAT_EQ (top.v, 0.5f);
    const auto given = locatePoint (windows, identity, 0, 0, 2 + 256, 50.0f, 50.0f);
    ASSERT_TRUE (given.found);
    EXPECT_EQ (given.windowId, 2);
    EXPECT_FLOAT_EQ (given.u, -0.25f) << "a given window may lie away from the point";
    EXPECT_FALSE (locatePoint (windows, identity, 0, 0, -1, 500.0f, 10.0f).found);
    EXPECT_FALSE (locatePoint (windows, { 0, 0, 0.0f }, 0, 0, -1, 1.0f, 1.0f).found);
    EXPECT_FALSE (locatePoint (windows, identity, 0, 0, 7, 1.0f, 1.0f).found);
    const auto scaled = locatePoint (windows, { 10.0f, 20.0f, 0.5f }, -50, -20, -1, 110.0f, 70.0f);
    ASSERT_TRUE (scaled.found);
    EXPECT_EQ (scaled.windowId, 0);
    EXPECT_FLOAT_EQ (scaled.u, 150.0f / 400.0f);

    windows.push_back ({ 3, 2, -20, 50, 10, 10, 30 });
    EXPECT_EQ (unionBounds (windows), (Rect { -20, 0, 420, 300 }));
    EXPECT_EQ (unionBounds ({}), (Rect {}));
}
