// fuzz_help_messages: the ten readers of the help data channels on any bytes, and the
// frame decoder on every picture message that parses. Whatever parses must write back
// into bytes that parse to the same fields; tiles are painted into a buffer of the
// announced size; no input may crash or read outside the message. The message and the
// surface end at inaccessible pages, so that the JPEG library (which ASan does not see
// into) faults at once on a read past the message or a write past the surface.

#include "fuzz/GuardedBuffer.h"
#include "net/orvixlink/help/FrameDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
using namespace tamzo::orvixlink::help;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

template <class Read, class Write, class Same>
void roundTrip (const uint8_t* data, size_t size, Read read, Write write, Same same)
{
    const auto parsed = read (data, size);
    if (! parsed)
        return;
    const auto again = write (*parsed);
    const auto reparsed = read (again.data(), again.size());
    if (! reparsed || ! same (*parsed, *reparsed))
        fail ("a message did not survive writing it again");
}

void picture (const uint8_t* data, size_t size)
{
    const auto message = readPicture (data, size);
    if (! message)
        return;
    const auto& h = message->header;
    if (h.width > largestSurface || h.height > largestSurface)
        fail ("a picture larger than a surface passed");
    std::vector<EncodedTile> tiles;
    for (const auto& t : message->tiles)
    {
        if ((uint32_t) t.x + t.w > h.width || (uint32_t) t.y + t.h > h.height)
            fail ("a tile outside its surface passed");
        tiles.push_back ({ t.x, t.y, t.w, t.h, std::vector<uint8_t> (t.jpeg, t.jpeg + t.size) });
    }
    // Written again whole: the writer numbers the tiles from 0.
    const auto written = writePictureMessages (h, tiles, SIZE_MAX);
    if (written.size() != 1)
        fail ("one message of tiles did not write as one");
    const auto back = readPicture (written[0].data(), written[0].size());
    if (! back || back->tiles.size() != message->tiles.size() || back->header.first != 0
        || back->header.count != h.count || back->header.frame != h.frame)
        fail ("a picture did not survive writing it again");

    if (message->tiles.empty())
        return;
    const int stride = h.width * 4;
    static fuzzkit::GuardedBuffer surface;
    uint8_t* buffer = surface.take<uint8_t> ((size_t) stride * h.height);
    FrameDecoder decoder;
    decoder.apply (*message, size, buffer, stride, h.width, h.height);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the message is a read past the mapping.
    static fuzzkit::GuardedBuffer bytes;
    const uint8_t* m = bytes.copy (data, size);

    picture (m, size);
    roundTrip (m, size, readWindowInfo, writeWindowInfo, [] (const WindowInfo& a, const WindowInfo& b)
               { return a.surface == b.surface && a.flags == b.flags && a.title == b.title; });
    roundTrip (m, size, readLinkState, writeLinkState, [] (const LinkState& a, const LinkState& b)
               { return a.mode == b.mode && a.rung == b.rung && a.kbps == b.kbps && a.targetFps == b.targetFps; });
    roundTrip (m, size, readPointer, writePointer, [] (const Pointer& a, const Pointer& b)
               { return a.visible == b.visible; });
    roundTrip (m, size, readPong, writePong, [] (const Pong& a, const Pong& b)
               { return a.pingUs == b.pingUs && a.answeredUs == b.answeredUs; });
    roundTrip (m, size, readInputEvent, writeInputEvent, [] (const InputEvent& a, const InputEvent& b)
               { return a.number == b.number && a.kind == b.kind && a.x == b.x && a.y == b.y && a.wheelX == b.wheelX
                        && a.wheelY == b.wheelY && a.sentUs == b.sentUs; });
    roundTrip (m, size, readWindowRequest, writeWindowRequest, [] (const WindowRequest& a, const WindowRequest& b)
               {
                   // The writer keeps a move within 30000 of the main window.
                   const auto limit = [] (int16_t v)
                   { return std::clamp<int16_t> (v, -30000, 30000); };
                   return a.kind == b.kind && a.window == b.window && limit (a.x) == b.x && limit (a.y) == b.y; });
    roundTrip (m, size, readQualityRequest, writeQualityRequest, [] (const QualityRequest& a, const QualityRequest& b)
               { return a.mode == b.mode && a.halfAllowed == b.halfAllowed; });
    roundTrip (m, size, readAck, writeAck, [] (const Ack& a, const Ack& b)
               { return a.frame == b.frame; });
    roundTrip (m, size, readPing, writePing, [] (const Ping& a, const Ping& b)
               { return a.sentUs == b.sentUs; });
    return 0;
}
