#include "net/orvixlink/help/Formats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tamzo::orvixlink::help
{
namespace
{
constexpr int16_t farthestMove = 30000;
constexpr float farthestFraction = 16.0f;
constexpr float largestWheelStep = 10000.0f;

class Writer
{
public:
    explicit Writer (char letter, size_t reserve = 16)
    {
        bytes.reserve (reserve);
        bytes.push_back ((uint8_t) letter);
    }

    void u8 (uint8_t v) { bytes.push_back (v); }
    void u16 (uint16_t v) { put (v, 2); }
    void u32 (uint32_t v) { put (v, 4); }
    void u64 (uint64_t v) { put (v, 8); }
    void i16 (int16_t v) { put ((uint16_t) v, 2); }
    void f32 (float v)
    {
        uint32_t bits = 0;
        std::memcpy (&bits, &v, 4);
        put (bits, 4);
    }
    void raw (const uint8_t* data, size_t size) { bytes.insert (bytes.end(), data, data + size); }

    Message bytes;

private:
    void put (uint64_t v, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes.push_back ((uint8_t) (v >> (8 * i)));
    }
};

/** Reads fields in order; the caller has checked the length first. */
class Reader
{
public:
    Reader (const uint8_t* d, size_t s) : data (d), size (s) {}

    uint8_t u8() { return data[at++]; }
    uint16_t u16() { return (uint16_t) get (2); }
    uint32_t u32() { return (uint32_t) get (4); }
    uint64_t u64() { return get (8); }
    int16_t i16() { return (int16_t) (uint16_t) get (2); }
    float f32()
    {
        const auto bits = (uint32_t) get (4);
        float v = 0.0f;
        std::memcpy (&v, &bits, 4);
        return v;
    }
    size_t offset() const { return at; }
    size_t left() const { return size - at; }
    const uint8_t* here() const { return data + at; }
    void skip (size_t n) { at += n; }

private:
    uint64_t get (int count)
    {
        uint64_t v = 0;
        for (int i = 0; i < count; ++i)
            v |= (uint64_t) data[at + (size_t) i] << (8 * i);
        at += (size_t) count;
        return v;
    }

    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

bool isMessage (const uint8_t* data, size_t size, char letter, size_t minimum)
{
    return data != nullptr && size >= minimum && data[0] == (uint8_t) letter;
}

void writeHeader (Writer& w, const PictureHeader& h, uint16_t first, uint16_t count)
{
    w.u32 (h.frame);
    w.u64 (h.captureUs);
    w.u32 (h.paintUs);
    w.u32 (h.encodeUs);
    w.u8 (h.surface);
    w.u8 (h.layer);
    w.i16 (h.x);
    w.i16 (h.y);
    w.u16 (h.width);
    w.u16 (h.height);
    w.u32 (h.appliedInput);
    w.u16 (h.total);
    w.u16 (first);
    w.u16 (count);
}
} // namespace

std::vector<Message> writePictureMessages (const PictureHeader& header, const std::vector<EncodedTile>& tiles, size_t limit)
{
    std::vector<Message> messages;
    if (tiles.empty())
    {
        Writer w ('T', pictureHeaderBytes);
        writeHeader (w, header, 0, 0);
        messages.push_back (std::move (w.bytes));
        return messages;
    }
    size_t next = 0;
    while (next < tiles.size())
    {
        size_t end = next + 1;
        size_t length = pictureHeaderBytes + tileRecordBytes + tiles[next].jpeg.size();
        while (end < tiles.size() && length + tileRecordBytes + tiles[end].jpeg.size() <= limit)
            length += tileRecordBytes + tiles[end++].jpeg.size();
        Writer w ('T', length);
        writeHeader (w, header, (uint16_t) next, (uint16_t) (end - next));
        for (size_t i = next; i < end; ++i)
        {
            const auto& tile = tiles[i];
            w.u16 (tile.x);
            w.u16 (tile.y);
            w.u16 (tile.w);
            w.u16 (tile.h);
            w.u32 ((uint32_t) tile.jpeg.size());
            w.raw (tile.jpeg.data(), tile.jpeg.size());
        }
        messages.push_back (std::move (w.bytes));
        next = end;
    }
    return messages;
}

std::optional<PictureMessage> readPicture (const uint8_t* data, size_t size)
{
    if (! isMessage (data, size, 'T', pictureHeaderBytes))
        return std::nullopt;
    Reader r (data, size);
    r.skip (1);
    PictureMessage m;
    auto& h = m.header;
    h.frame = r.u32();
    h.captureUs = r.u64();
    h.paintUs = r.u32();
    h.encodeUs = r.u32();
    h.surface = r.u8();
    h.layer = r.u8();
    h.x = r.i16();
    h.y = r.i16();
    h.width = r.u16();
    h.height = r.u16();
    h.appliedInput = r.u32();
    h.total = r.u16();
    h.first = r.u16();
    h.count = r.u16();
    // A larger surface would make the receiver allocate a buffer of the peer's choosing.
    if (h.width > largestSurface || h.height > largestSurface)
        return std::nullopt;
    if ((uint32_t) h.total < (uint32_t) h.first + h.count)
        return std::nullopt;
    // The records must be there before room is made for them: a short message may not claim
    // 65535 tiles.
    if (r.left() / tileRecordBytes < h.count)
        return std::nullopt;
    m.tiles.reserve (h.count);
    for (uint16_t i = 0; i < h.count; ++i)
    {
        if (r.left() < tileRecordBytes)
            return std::nullopt;
        TileView tile;
        tile.x = r.u16();
        tile.y = r.u16();
        tile.w = r.u16();
        tile.h = r.u16();
        tile.size = r.u32();
        if (r.left() < tile.size)
            return std::nullopt;
        if ((uint32_t) tile.x + tile.w > h.width || (uint32_t) tile.y + tile.h > h.height)
            return std::nullopt;
        tile.jpeg = r.here();
        r.skip (tile.size);
        m.tiles.push_back (tile);
    }
    return m;
}

std::string cutTitle (const std::string& title)
{
    if (title.size() <= longestTitleBytes)
        return title;
    size_t cut = longestTitleBytes;
    if (((uint8_t) title[cut] & 0xC0) == 0x80)
    {
        // Back to the lead byte of the sequence that byte 120 continues, and before it.
        while (cut > 0 && ((uint8_t) title[cut] & 0xC0) == 0x80)
            --cut;
    }
    return title.substr (0, cut);
}

Message writeWindowInfo (const WindowInfo& info)
{
    const auto title = cutTitle (info.title);
    Writer w ('G', 5 + title.size());
    w.u8 (info.surface);
    w.u8 (info.flags);
    w.u16 ((uint16_t) title.size());
    w.raw (reinterpret_cast<const uint8_t*> (title.data()), title.size());
    return std::move (w.bytes);
}

std::optional<WindowInfo> readWindowInfo (const uint8_t* data, size_t size)
{
    if (! isMessage (data, size, 'G', 5))
        return std::nullopt;
    Reader r (data, size);
    r.skip (1);
    WindowInfo info;
    info.surface = r.u8();
    info.flags = r.u8();
    const auto n = r.u16();
    if (n > longestTitleBytes || r.left() < n)
        return std::nullopt;
    info.title.assign (reinterpret_cast<const char*> (r.here()), n);
    return info;
}

Message writeLinkState (const LinkState& s)
{
    Writer w ('K', 16);
    w.u8 (s.mode);
    w.u8 (s.rung);
    w.u8 (s.level);
    w.u8 (s.quality);
    w.u8 (s.flags);
    w.u16 (s.fps);
    w.u32 (s.kbps);
    w.u16 (s.delayMs);
    w.u16 (s.targetFps);
    return std::move (w.bytes);
}

std::optional<LinkState> readLinkState (const uint8_t* data, size_t size)
{
    if (! isMessage (data, size, 'K', 16))
        return std::nullopt;
    Reader r (data, size);
    r.skip (1);
    LinkState s;
    s.mode = r.u8();
    if (s.mode > 2)
        s.mode = 0;
    s.rung = r.u8();
    s.level = r.u8();
    s.quality = r.u8();
    // A rung indexes the ladder and a quality is a JPEG quality.
    if (s.rung >= rungCount || s.quality > 100)
        return std::nullopt;
    s.flags = r.u8();
    s.fps = r.u16();
    s.kbps = r.u32();
    s.delayMs = r.u16();
    s.targetFps = r.u16();
    return s;
}

Message writePointer (const Pointer& p)
{
    Writer w ('C', 11);
    w.u8 (p.window);
    w.u8 (p.visible ? 1 : 0);
    w.f32 (p.x);
    w.f32 (p.y);
    return std::move (w.bytes);
}

std::optional<Pointer> readPointer (const uint8_t* data, size_t size)
{
    if (! isMessage (data, size, 'C', 11))
        return std::nullopt;
    Reader r (data, size);
    r.skip (1);
    Pointer p;
    p.window = r.u8();
    p.visible = r.u8() != 0;
    p.x = r.f32();
    p.y = r.f32();
    // The helper draws the pointer at this place: a position that is not a number is no place.
    if (! std::isfinite (p.x) || ! std::isfinite (p.y))
        return std::nullopt;
    return p;
}

Message writePong (const Pong& p)
{
    Writer w ('Q', 17);
    w.u64 (p.pingUs);
    w.u64 (p.answeredUs);
    return std::move (w.bytes);
}

std::optional<Pong> readPong (const uint8_t* data, size_t size)
{
    if (! isMessage (data, size, 'Q', 17))
        return std::nullopt;
    Reader r (data, size);
    r.skip (1);
    Pong p;
    p.pingUs = r.u64();
    p.answeredUs = r.u64();
    return p;
}

Message writeInputEvent (const InputEvent& e)
{
    Writer w ('I', 41);
    w.u32 (e.number);
    w.u8 (e.kind);
    w.u8 (e.window);
    w.f32 (e.x);
    w.f32 (e.y);
    w.u8 (e.buttons);
    w.u8 (e.modifiers);
    w.f32 (e.wheelX);
    w.f32 (e.wheelY);
    w.u8 (e.smooth ? 1 : 0);
    w.u8 (e.reversed ? 1 : 0);
    w.u16 (e.keyIndex);
    w.u32 (e.character);
    w.u64 (e.sentUs);
    return std::move (w.bytes);
}

std::optional<InputEvent> readInputEvent (const uint8_t* data, size_t size)
{
    if (! isMessage (data, size, 'I', 41))
        return std::nullopt;
    Reader r (data, size);
    r.skip (1);
    InputEvent e;
    e.number = r.u32();
    e.kind = r.u8();
    if (e.kind < InputEvent::move || e.kind > InputEvent::key)
        return std::nullopt;
    e.window = r.u8();
    e.x = r.f32();
    e.y = r.f32();
    e.buttons = r.u8();
    e.modifiers = r.u8();
    e.wheelX = r.f32();
    e.wheelY = r.f32();
    e.smooth = r.u8() != 0;
    e.reversed = r.u8() != 0;
    e.keyIndex = r.u16();
    e.character = r.u32();
    e.sentUs = r.u64();
    // A position or wheel step that is not a number, or that no window could hold (positions are
    // fractions of a window), would reach the customer's windows and their pixel arithmetic.
    const auto within = [] (float v, float bound)
    { return std::isfinite (v) && std::abs (v) <= bound; };
    if (! within (e.x, farthestFraction) || ! within (e.y, farthestFraction) || ! within (e.wheelX, largestWheelStep)
        || ! within (e.wheelY, largestWheelStep))
        return std::nullopt;
    return e;
}

Message writeWindowRequest (const WindowRequest& q)
{
    Writer w ('W', 7);
    w.u8 (q.kind);
    w.u8 (q.window);
    w.i16 (std::clamp<int16_t> (q.x, -farthestMove, farthestMove));
    w.i16 (std::clamp<int16_t> (q.y, -farthestMove, farthestMove));
    return std::move (w.bytes);
}

std::optional<WindowRequest> readWindowRequest (const uint8_t* data, size_t size)
{
    if (! isMessage (data, size, 'W', 7))
        return std::nullopt;
    Reader r (data, size);
    r.skip (1);
    WindowRequest q;
    q.kind = r.u8();
    if (q.kind != WindowRequest::close && q.kind != WindowRequest::move)
        return std::nullopt;
    q.window = r.u8();
    q.x = r.i16();
    q.y = r.i16();
    if (std::abs ((int) q.x) > farthestMove || std::abs ((int) q.y) > farthestMove)
        return std::nullopt;
    return q;
}

Message writeQualityRequest (const QualityRequest& q)
{
    Writer w ('V', 3);
    w.u8 (q.mode);
    w.u8 (q.halfAllowed ? 1 : 0);
    return std::move (w.bytes);
}

std::optional<QualityRequest> readQualityRequest (const uint8_t* data, size_t size)
{
    if (! isMessage (data, size, 'V', 3))
        return std::nullopt;
    QualityRequest q;
    q.mode = data[1] > 2 ? 0 : data[1];
    q.halfAllowed = (data[2] & 1) != 0;
    return q;
}

Message writeAck (const Ack& a)
{
    Writer w ('A', 5);
    w.u32 (a.frame);
    return std::move (w.bytes);
}

std::optional<Ack> readAck (const uint8_t* data, size_t size)
{
    if (! isMessage (data, size, 'A', 5))
        return std::nullopt;
    Reader r (data, size);
    r.skip (1);
    return Ack { r.u32() };
}

Message writePing (const Ping& p)
{
    Writer w ('P', 9);
    w.u64 (p.sentUs);
    return std::move (w.bytes);
}

std::optional<Ping> readPing (const uint8_t* data, size_t size)
{
    if (! isMessage (data, size, 'P', 9))
        return std::nullopt;
    Reader r (data, size);
    r.skip (1);
    return Ping { r.u64() };
}
} // namespace tamzo::orvixlink::help
