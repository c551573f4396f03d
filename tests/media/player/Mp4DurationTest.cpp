/*
 * Builds small MP4 files byte by byte and checks the seconds that mp4DurationSeconds reads from
 * each. The Bytes calls append to one vector and return the same object, so boxes are written as
 * chains and nested by passing one chain to another. A table pairs each byte layout with its
 * expected duration, and one loop writes every layout to disk and compares. Input that is damaged,
 * missing or out of range is expected to give 0.
 */
#include "media/Mp4Duration.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

namespace
{
/** Big-endian box bytes built by hand. */
struct Bytes
{
    Bytes& u8 (uint8_t v)
    {
        data.push_back (v);
        return *this;
    }
    Bytes& u32 (uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            u8 ((uint8_t) (v >> s));
        return *this;
    }
    // The high word goes first, so the eight bytes stay big-endian.
    Bytes& u64 (uint64_t v)
    {
        u32 ((uint32_t) (v >> 32));
        return u32 ((uint32_t) v);
    }
    // Takes exactly four characters and no terminator, so t must hold at least four.
    Bytes& type (const char* t)
    {
        for (int i = 0; i < 4; ++i)
            u8 ((uint8_t) t[i]);
        return *this;
    }
    Bytes& add (const Bytes& b)
    {
        data.insert (data.end(), b.data.begin(), b.data.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

// The size field counts its own 8 header bytes: a 24-byte body is written as 32.
Bytes box (const char* t, const Bytes& body)
{
    return Bytes().u32 ((uint32_t) body.data.size() + 8).type (t).add (body);
}

Bytes mvhd0 (uint32_t timescale, uint32_t duration)
{
    return box ("mvhd", Bytes().u32 (0).u32 (0).u32 (0).u32 (timescale).u32 (duration).u32 (0x00010000));
}

// Version 1, in the top byte of the first word, widens both times and the duration to 64 bits; the
// timescale stays at 32.
Bytes mvhd1 (uint32_t timescale, uint64_t duration)
{
    return box ("mvhd", Bytes().u32 (0x01000000).u64 (0).u64 (0).u32 (timescale).u64 (duration));
}

Bytes ftyp() { return box ("ftyp", Bytes().type ("isom").u32 (0)); }
} // namespace

TEST (Mp4Duration, theMovieHeaderGivesTheDurationAndDamagedBoxesGiveZero)
{
    mediatest::TempFolder temp;
    // With 4096 boxes ahead of it moov is not found, while the last case puts 4095 ahead and
    // expects 5 s.
    Bytes manyFree;
    for (int i = 0; i < 4096; ++i)
        manyFree.add (box ("free", {}));
    Bytes smallChild = Bytes().u32 (4).type ("mvhd");
    // Size 1 announces a 64-bit size after the type, making the header 16 bytes, so 12 cannot be
    // valid.
    Bytes largeSizeTooSmall = Bytes().u32 (1).type ("free").u64 (12);

    struct Case
    {
        const char* name;
        Bytes bytes;
        double seconds;
    };
    // Seconds are duration over timescale: 90500 / 1000 gives 90.5. Size 0 means the box runs to
    // the end of the file, so a moov after such an mdat counts as its content.
    const std::vector<Case> cases {
        { "v0 600/36000", Bytes().add (ftyp()).add (box ("moov", mvhd0 (600, 36000))), 60.0 },
        { "v1", Bytes().add (ftyp()).add (box ("moov", mvhd1 (1000, 90500))), 90.5 },
        { "v1 negative", Bytes().add (box ("moov", mvhd1 (1000, ~0ull))), 0.0 },
        { "64-bit size before moov", Bytes().u32 (1).type ("mdat").u64 (24).u64 (0).add (box ("moov", mvhd0 (10, 25))), 2.5 },
        { "size 0 that is not moov", Bytes().add (ftyp()).u32 (0).type ("mdat").u64 (0).add (box ("moov", mvhd0 (600, 36000))), 0.0 },
        { "size 0 moov", Bytes().add (ftyp()).u32 (0).type ("moov").add (mvhd0 (600, 36000)), 60.0 },
        { "size 1 without its 64 bits", Bytes().add (ftyp()).u32 (1).type ("moov"), 0.0 },
        { "box smaller than its header", Bytes().add (largeSizeTooSmall).add (box ("moov", mvhd0 (600, 36000))), 0.0 },
        { "child below 8 bytes", Bytes().add (box ("moov", smallChild)), 0.0 },
        { "no mvhd", Bytes().add (box ("moov", box ("trak", {}))).add (box ("moov", mvhd0 (600, 36000))), 0.0 },
        { "truncated", Bytes().add (ftyp()).u32 (500).type ("moov").add (mvhd0 (600, 36000)), 0.0 },
        { "truncated mvhd", Bytes().add (box ("moov", Bytes().u32 (12).type ("mvhd").u32 (0))), 0.0 },
        { "zero timescale", Bytes().add (box ("moov", mvhd0 (0, 36000))), 0.0 },
        { "huge duration, timescale 1", Bytes().add (box ("moov", mvhd1 (1, 0x7fffffffffffffffull))), 0.0 },
        { "more than 7 days", Bytes().add (box ("moov", mvhd0 (1, 7 * 86400 + 1))), 0.0 },
        { "4095 boxes then moov", Bytes().add (Bytes (manyFree).add (box ("moov", mvhd0 (1, 5)))), 0.0 },
        { "4095 free then moov", [&]
          {
              Bytes b;
              for (int i = 0; i < 4095; ++i)
                  b.add (box ("free", {}));
              return b.add (box ("moov", mvhd0 (1, 5)));
          }(),
          5.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto f = temp.file ("box.mp4");
        f.replaceWithData (c.bytes.data.data(), c.bytes.data.size());
        EXPECT_DOUBLE_EQ (mp4DurationSeconds (f), c.seconds);
    }
    EXPECT_EQ (mp4DurationSeconds (temp.file ("missing.mp4")), 0.0);
    // An existing file of zero bytes is a different case from the missing one above.
    temp.file ("empty.mp4").create();
    EXPECT_EQ (mp4DurationSeconds (temp.file ("empty.mp4")), 0.0);
}
