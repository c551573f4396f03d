// The data-channel messages: every message round-trips field for field, the readers
// drop what fails a check (the drop table), the picture split at its limit and the
// title cut at a character boundary.

#include "net/orvixlink/help/Formats.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace tamzo::orvixlink::help;

namespace
{
PictureHeader sampleHeader()
{
    PictureHeader h;
    h.frame = 0x01020304;
    h.captureUs = 0x1122334455667788ull;
    h.paintUs = 4000;
    h.encodeUs = 7000;
    h.surface = 3;
    h.layer = 2;
    h.x = -40;
    h.y = 25;
    h.width = 800;
    h.height = 600;
    h.appliedInput = 99;
    h.total = 3;
    return h;
}

EncodedTile tileOf (uint16_t x, uint16_t y, size_t jpegBytes, uint8_t fill = 0xAB)
{
    EncodedTile t;
    t.x = x;
    t.y = y;
    t.w = 32;
    t.h = 32;
    t.jpeg.assign (jpegBytes, fill);
    return t;
}

template <class T, class Read>
T roundTrip (const Message& m, Read read)
{
    auto r = read (m.data(), m.size());
    EXPECT_TRUE (r.has_value());
    return r.value_or (T {});
}

void setU16 (Message& m, size_t at, uint16_t v)
{
    m[at] = (uint8_t) v;
    m[at + 1] = (uint8_t) (v >> 8);
}
} // namespace

TEST (HelpFormats, EveryMessageRoundTrips)
{
    const auto messages = writePictureMessages (sampleHeader(), { tileOf (0, 0, 10), tileOf (32, 64, 0), tileOf (64, 0, 3) });
    ASSERT_EQ (messages.size(), 1u);
    const auto& m = messages[0];
    EXPECT_EQ (m.size(), 41u + 3 * 12 + 13);
    const auto picture = readPicture (m.data(), m.size());
    ASSERT_TRUE (picture);
    const auto& h = picture->header;
    EXPECT_EQ (h.frame, 0x01020304u);
    EXPECT_EQ (h.captureUs, 0x1122334455667788ull);
    EXPECT_EQ (h.paintUs, 4000u);
    EXPECT_EQ (h.encodeUs, 7000u);
    EXPECT_EQ (h.surface, 3);
    EXPECT_EQ (h.layer, 2);
    EXPECT_EQ (h.x, -40);
    EXPECT_EQ (h.y, 25);
    EXPECT_EQ (h.width, 800);
    EXPECT_EQ (h.height, 600);
    EXPECT_EQ (h.appliedInput, 99u);
    EXPECT_EQ (h.total, 3);
    EXPECT_EQ (h.first, 0);
    EXPECT_EQ (h.count, 3);
    ASSERT_EQ (picture->tiles.size(), 3u);
    EXPECT_EQ (picture->tiles[1].x, 32);
    EXPECT_EQ (picture->tiles[1].y, 64);
    EXPECT_EQ (picture->tiles[1].size, 0u);
    EXPECT_EQ (picture->tiles[2].size, 3u);
    EXPECT_EQ (picture->tiles[2].jpeg[0], 0xAB);
    EXPECT_EQ (m[0], 'T');
    EXPECT_EQ (m[1], 0x04) << "little-endian";

    const auto gone = writePictureMessages (PictureHeader {}, {});
    ASSERT_EQ (gone.size(), 1u);
    EXPECT_EQ (gone[0].size(), 41u);
    EXPECT_TRUE (readPicture (gone[0].data(), gone[0].size())) << "a surface that is gone";

    const auto info = roundTrip<WindowInfo> (writeWindowInfo ({ 4, 7, "Mixer — main" }), readWindowInfo);
    EXPECT_EQ (info.surface, 4);
    EXPECT_EQ (info.flags, 7);
    EXPECT_EQ (info.title, "Mixer — main");

    const auto link = roundTrip<LinkState> (writeLinkState ({ 2, 8, 20, 45, 6, 24, 123456, 70, 24 }), readLinkState);
    EXPECT_EQ (link.mode, 2);
    EXPECT_EQ (link.rung, 8);
    EXPECT_EQ (link.level, 20);
    EXPECT_EQ (link.quality, 45);
    EXPECT_EQ (link.flags, 6);
    EXPECT_EQ (link.fps, 24);
    EXPECT_EQ (link.kbps, 123456u);
    EXPECT_EQ (link.delayMs, 70);
    EXPECT_EQ (link.targetFps, 24);

    const auto pointer = roundTrip<Pointer> (writePointer ({ 0, true, 0.25f, 0.75f }), readPointer);
    EXPECT_TRUE (pointer.visible);
    EXPECT_EQ (pointer.x, 0.25f);
    EXPECT_EQ (pointer.y, 0.75f);

    const auto pong = roundTrip<Pong> (writePong ({ 111, 0xFFFFFFFFFFull }), readPong);
    EXPECT_EQ (pong.pingUs, 111u);
    EXPECT_EQ (pong.answeredUs, 0xFFFFFFFFFFull);

    InputEvent e;
    e.number = 77;
    e.kind = InputEvent::wheel;
    e.window = 2;
    e.x = 0.5f;
    e.y = 0.125f;
    e.buttons = 5;
    e.modifiers = 9;
    e.wheelX = -1.5f;
    e.wheelY = 3.0f;
    e.smooth = true;
    e.reversed = true;
    e.keyIndex = 27;
    e.character = 0x1F600;
    e.sentUs = 0x0102030405060708ull;
    const auto written = writeInputEvent (e);
    EXPECT_EQ (written.size(), 41u);
    const auto event = roundTrip<InputEvent> (written, readInputEvent);
    EXPECT_EQ (event.number, 77u);
    EXPECT_EQ (event.kind, InputEvent::wheel);
    EXPECT_EQ (event.window, 2);
    EXPECT_EQ (event.x, 0.5f);
    EXPECT_EQ (event.y, 0.125f);
    EXPECT_EQ (event.buttons, 5);
    EXPECT_EQ (event.modifiers, 9);
    EXPECT_EQ (event.wheelX, -1.5f);
    EXPECT_EQ (event.wheelY, 3.0f);
    EXPECT_TRUE (event.smooth);
    EXPECT_TRUE (event.reversed);
    EXPECT_EQ (event.keyIndex, 27);
    EXPECT_EQ (event.character, 0x1F600u);
    EXPECT_EQ (event.sentUs, 0x0102030405060708ull);

    const auto request = roundTrip<WindowRequest> (writeWindowRequest ({ WindowRequest::move, 5, -30000, 30000 }),
                                                   readWindowRequest);
    EXPECT_EQ (request.kind, WindowRequest::move);
    EXPECT_EQ (request.window, 5);
    EXPECT_EQ (request.x, -30000);
    EXPECT_EQ (request.y, 30000);

    const auto far = roundTrip<WindowRequest> (writeWindowRequest ({ WindowRequest::move, 5, -32768, 32767 }),
                                               readWindowRequest);
    EXPECT_EQ (far.x, -30000) << "a move is limited to 30000 either way";
    EXPECT_EQ (far.y, 30000);

    const auto quality = roundTrip<QualityRequest> (writeQualityRequest ({ 1, true }), readQualityRequest);
    EXPECT_EQ (quality.mode, 1);
    EXPECT_TRUE (quality.halfAllowed);

    EXPECT_EQ (roundTrip<Ack> (writeAck ({ 0xDEADBEEF }), readAck).frame, 0xDEADBEEFu);
    EXPECT_EQ (roundTrip<Ping> (writePing ({ 1234567890123ull }), readPing).sentUs, 1234567890123ull);
}

TEST (HelpFormats, ReadersDropWhatFailsACheck)
{
    InputEvent move;
    move.kind = InputEvent::move;
    const auto input = writeInputEvent (move);
    auto withKind = [&] (uint8_t kind)
    {
        auto m = input;
        m[5] = kind;
        return m;
    };
    auto withFloat = [&] (size_t at, float v)
    {
        auto m = input;
        std::memcpy (&m[at], &v, 4);
        return m;
    };
    const auto pointer = writePointer ({ 0, true, 0.5f, 0.5f });
    auto withPointer = [&] (size_t at, float v)
    {
        auto m = pointer;
        std::memcpy (&m[at], &v, 4);
        return m;
    };
    auto windowRequest = writeWindowRequest ({ WindowRequest::close, 1, 0, 0 });
    windowRequest[1] = 3;
    auto farMove = writeWindowRequest ({ WindowRequest::move, 1, 0, 0 });
    setU16 (farMove, 3, 32767); // x, past what the writer sends
    LinkState state;
    state.rung = 8;
    auto rungTen = writeLinkState (state);
    ASSERT_TRUE (readLinkState (rungTen.data(), rungTen.size())) << "rung 8 is the last";
    rungTen[2] = 9;
    Message longTitle = { 'G', 1, 1, 121, 0 };
    longTitle.resize (5 + 121, 'a');
    Message shortTitle = { 'G', 1, 1, 10, 0, 'a', 'b' };

    auto picture = writePictureMessages (sampleHeader(), { tileOf (0, 0, 20), tileOf (32, 0, 20) })[0];
    auto truncated = picture;
    truncated.pop_back();
    auto wide = picture;
    setU16 (wide, 27, 4097);
    auto tall = picture;
    setU16 (tall, 29, 4097);
    auto outside = picture;
    setU16 (outside, 41 + 32 + 0, 780); // the second tile's x: 780 + 32 > 800
    auto badTotal = picture;
    setU16 (badTotal, 35, 1);
    auto wrongLetter = picture;
    wrongLetter[0] = 'X';
    auto manyTiles = picture;
    setU16 (manyTiles, 39, 65535); // count
    setU16 (manyTiles, 35, 65535); // total, so only the records are short

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<const char*, Message>> dropped = {
        { "an I of 40 bytes", Message (input.begin(), input.end() - 1) },
        { "an I of kind 0", withKind (0) },
        { "an I of kind 6", withKind (6) },
        { "an I with NaN x", withFloat (7, nan) },
        { "an I with infinite y", withFloat (11, inf) },
        { "an I with NaN wheel x", withFloat (17, nan) },
        { "an I with infinite wheel y", withFloat (21, -inf) },
        { "an I with x far outside any window", withFloat (7, 1.0e30f) },
        { "an I with a wheel step of 1e20", withFloat (17, 1.0e20f) },
        { "a C with NaN x", withPointer (3, nan) },
        { "a C with infinite y", withPointer (7, inf) },
        { "a W of kind 3", windowRequest },
        { "a W moving 32767", farMove },
        { "a K with rung 9", rungTen },
        { "a T claiming more tiles than it holds", manyTiles },
        { "a G announcing 121", longTitle },
        { "a G shorter than its title", shortTitle },
        { "a T with a truncated last tile", truncated },
        { "a T 4097 wide", wide },
        { "a T 4097 tall", tall },
        { "a T with a tile outside", outside },
        { "a T whose total is below first + count", badTotal },
        { "a T of 40 bytes", Message (picture.begin(), picture.begin() + 40) },
        { "a T with another letter", wrongLetter },
        { "a K of 15 bytes", Message (15, 'K') },
        { "a C of 10 bytes", Message (10, 'C') },
        { "a Q of 16 bytes", Message (16, 'Q') },
        { "a V of 2 bytes", Message (2, 'V') },
        { "an A of 4 bytes", Message (4, 'A') },
        { "a P of 8 bytes", Message (8, 'P') },
    };
    for (const auto& [name, m] : dropped)
    {
        const bool accepted = readPicture (m.data(), m.size()) || readWindowInfo (m.data(), m.size())
                              || readLinkState (m.data(), m.size()) || readPointer (m.data(), m.size())
                              || readPong (m.data(), m.size()) || readInputEvent (m.data(), m.size())
                              || readWindowRequest (m.data(), m.size()) || readQualityRequest (m.data(), m.size())
                              || readAck (m.data(), m.size()) || readPing (m.data(), m.size());
        EXPECT_FALSE (accepted) << name;
    }
    EXPECT_TRUE (readPicture (picture.data(), picture.size()));
    auto at4096 = picture;
    setU16 (at4096, 27, 4096);
    EXPECT_TRUE (readPicture (at4096.data(), at4096.size())) << "4096 is still a surface";
    EXPECT_TRUE (readInputEvent (input.data(), input.size()));
}

TEST (HelpFormats, OutOfRangeFieldsReadAsDefaults)
{
    auto link = writeLinkState ({});
    link[1] = 7;
    EXPECT_EQ (readLinkState (link.data(), link.size())->mode, 0) << "mode 7 reads as Balance";
    auto pointer = writePointer ({});
    pointer[2] = 5;
    EXPECT_TRUE (readPointer (pointer.data(), pointer.size())->visible);
    auto quality = writeQualityRequest ({ 2, false });
    quality[1] = 3;
    EXPECT_EQ (readQualityRequest (quality.data(), quality.size())->mode, 0);
    auto extra = writeAck ({ 5 });
    extra.push_back (0xFF);
    EXPECT_EQ (readAck (extra.data(), extra.size())->frame, 5u) << "bytes after the fields are ignored";
}

TEST (HelpFormats, PictureSplitsAtTheLimit)
{
    const auto split = writePictureMessages (sampleHeader(), { tileOf (0, 0, 30000), tileOf (32, 0, 30000), tileOf (64, 0, 10) });
    ASSERT_EQ (split.size(), 2u);
    EXPECT_EQ (split[0].size(), 30053u);
    EXPECT_EQ (split[1].size(), 30075u);
    const auto second = readPicture (split[1].data(), split[1].size());
    ASSERT_TRUE (second);
    EXPECT_EQ (second->header.first, 1);
    EXPECT_EQ (second->header.count, 2);
    EXPECT_EQ (second->header.total, 3);
    EXPECT_EQ (second->tiles[0].x, 32);
    EXPECT_EQ (second->header.frame, sampleHeader().frame);

    const auto alone = writePictureMessages (sampleHeader(), { tileOf (0, 0, 70000) });
    ASSERT_EQ (alone.size(), 1u);
    EXPECT_EQ (alone[0].size(), 70053u);

    const auto exact = writePictureMessages (sampleHeader(), { tileOf (0, 0, 100), tileOf (32, 0, 60000 - 41 - 24 - 100) });
    EXPECT_EQ (exact.size(), 1u) << "a message exactly at the limit holds both";
}

TEST (HelpFormats, TitleCutKeepsWholeCharacters)
{
    const std::string letters (119, 'a');
    EXPECT_EQ (cutTitle (letters + "\xE2\x82\xAC" + "tail"), letters);
    EXPECT_EQ (cutTitle (std::string (120, 'b') + "\xE2\x82\xAC"), std::string (120, 'b'));
    const std::string two = std::string (117, 'c') + "\xE2\x82\xAC";
    EXPECT_EQ (cutTitle (two + "x"), two) << "a character ending at byte 120 is kept";
    const auto g = writeWindowInfo ({ 1, 1, letters + "\xE2\x82\xAC" });
    EXPECT_EQ (g.size(), 5u + 119);
    EXPECT_EQ (readWindowInfo (g.data(), g.size())->title, letters);
}
