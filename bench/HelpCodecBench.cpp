// Encode time of a whole 1920 x 1080 picture (every tile changed) at rungs 0, 5 and 8,
// with 1 and with 2 compressors: the median of 15 runs after 2 warm-up runs. Then the
// time the decoder takes to refuse one message of 92 tiles, each a JPEG of one pixel
// stretched over the whole 4096 x 4096 surface (median of as many runs).
// help_codec_bench [runs]

#include "net/orvixlink/help/FrameDecoder.h"
#include "net/orvixlink/help/FrameEncoder.h"
#include "tools/common/ToolStart.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tamzo::orvixlink::help;

namespace
{
/** Panels, frames, meters and text-like strokes: what a mixer window shows. */
std::vector<uint8_t> mixerLikePicture (int w, int h)
{
    std::vector<uint8_t> pixels ((size_t) w * (size_t) h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            auto* p = &pixels[((size_t) y * (size_t) w + (size_t) x) * 4];
            uint8_t v = (uint8_t) (40 + ((x / 96 + y / 64) % 2) * 18);
            uint8_t r = v, g = v, b = (uint8_t) (v + 12);
            if (x % 96 < 2 || y % 64 < 2)
                r = g = b = 190;
            if (x % 96 > 70 && x % 96 < 80)
            {
                g = (uint8_t) (255 * y / h);
                r = (uint8_t) (255 - g);
                b = 40;
            }
            if (y % 64 > 30 && y % 64 < 42 && ((x / 2) * 7 + (y / 2) * 3) % 11 < 4)
                r = g = b = 235;
            p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
        }
    return pixels;
}

/** The median milliseconds the receiver's steps take to read and refuse a message that
    covers its 4096 x 4096 surface 92 times over. */
void overBudgetRefusal (int runs)
{
    std::vector<uint8_t> dot { 30, 200, 10, 255 };
    JpegEncoder jpeg (90, true);
    std::vector<uint8_t> bytes;
    if (! jpeg.encodeRect ({ dot.data(), 1, 1, 4 }, { 0, 0, 1, 1 }, bytes, 1))
        return;
    PictureHeader h;
    h.frame = 1;
    h.width = h.height = largestSurface;
    h.total = 92;
    const std::vector<EncodedTile> tiles (92, EncodedTile { 0, 0, largestSurface, largestSurface, bytes });
    const auto message = writePictureMessages (h, tiles, SIZE_MAX).front();
    std::vector<uint8_t> surface ((size_t) largestSurface * largestSurface * 4);
    std::vector<double> ms;
    uint32_t refused = 0;
    for (int i = 0; i < runs; ++i)
    {
        FrameDecoder decoder;
        // Parsed and applied, as the receiver takes it.
        const auto start = std::chrono::steady_clock::now();
        const auto parsed = readPicture (message.data(), message.size());
        if (! parsed)
            return;
        decoder.apply (*parsed, message.size(), surface.data(), largestSurface * 4, largestSurface, largestSurface);
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        refused += decoder.refusedCount();
    }
    std::sort (ms.begin(), ms.end());
    std::printf ("\nover-budget message: 92 tiles of 4096x4096, %.1f KB, refused %u of %d, median %.4f ms, longest %.4f ms\n",
                 message.size() / 1024.0, refused, runs, ms[ms.size() / 2], ms.back());
}
} // namespace

int main (int argc, char** argv)
{
    constexpr const char* usage = "usage: help_codec_bench [RUNS]   the median of RUNS encodes (15) of each rung\n";
    if (toolstart::asksForHelp (argc, argv))
    {
        std::fputs (usage, stdout);
        return 0;
    }
    if (argc > 2 || (argc == 2 && (*argv[1] == '\0' || std::strspn (argv[1], "0123456789") != std::strlen (argv[1]))))
    {
        std::fprintf (stderr, "help_codec_bench: unknown argument %s\n%s", argv[argc - 1], usage);
        return 2;
    }
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 15;
    const int w = 1920, h = 1080;
    const auto pixels = mixerLikePicture (w, h);
    const PixelView view { pixels.data(), w, h, w * 4 };
    std::printf ("whole 1920x1080 picture, median of %d runs\n", runs);
    std::printf ("%-6s %-12s %10s %10s %10s\n", "rung", "compressors", "encode ms", "diff ms", "KB");
    for (int rung : { 0, 5, 8 })
        for (int workers : { 1, 2 })
        {
            FrameEncoder encoder (85, workers);
            encoder.configure (rungSettings (rung));
            std::vector<double> encodeMs, diffMs;
            uint64_t bytes = 0;
            for (int i = 0; i < runs + 2; ++i)
            {
                encoder.clearPrevious();
                const auto frame = encoder.encode (view, nullptr);
                if (i < 2)
                    continue;
                encodeMs.push_back (frame.encodeMicros / 1000.0);
                diffMs.push_back (frame.diffMicros / 1000.0);
                bytes = frame.jpegBytes;
            }
            std::sort (encodeMs.begin(), encodeMs.end());
            std::sort (diffMs.begin(), diffMs.end());
            std::printf ("%-6d %-12d %10.2f %10.2f %10.1f\n", rung, workers, encodeMs[encodeMs.size() / 2],
                         diffMs[diffMs.size() / 2], bytes / 1024.0);
        }
    overBudgetRefusal (runs);
    return 0;
}
