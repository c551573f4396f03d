// Media protection: the sealed and protected layouts byte for byte against an
// independent script (python3-cryptography), the epoch table, the counter wrap,
// tampering of every single bit, and base64.

#include "net/orvixlink/room/MediaKeys.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

using namespace tamzo::orvixlink;

namespace
{
/** Lower-case hexadecimal; "-" for no bytes (the script reads it as empty). */
std::string hex (const uint8_t* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    // An empty string would vanish from the shell command line and shift the script's later
    // arguments, so no bytes still need a visible token.
    if (n == 0)
        return "-";
    std::string s;
    for (size_t i = 0; i < n; ++i)
    {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string hex (const std::vector<uint8_t>& v) { return hex (v.data(), v.size()); }

/** Runs the independent script with args and returns its output line. */
std::string script (const std::string& args)
{
    const std::string command = std::string (ZANTU_DEBIAN_PYTHON) + " " + ZANTU_NET_ROOM_TEST_DIR + "/media_wire.py " + args;
    FILE* pipe = ::popen (command.c_str(), "r");
    // A failed start yields an empty string, which matches none of the expected hex strings, so
    // the calling test fails at its comparison.
    if (pipe == nullptr)
        return {};
    std::string out;
    char buf[4096];
    size_t got;
    while ((got = std::fread (buf, 1, sizeof (buf), pipe)) > 0)
        out.append (buf, got);
    ::pclose (pipe);
    // The callers compare against strings with no line end, so the one the script prints has to go
    // first.
    while (! out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

Key32 secretOf (uint8_t seed)
{
    Key32 k;
    // The sum wraps modulo 256: seed 3 gives 3, 10, 17 and seed 250 gives 250, 1, 8. Different
    // seeds differ in every byte.
    for (size_t i = 0; i < k.size(); ++i)
        k[i] = (uint8_t) (seed + 7 * i);
    return k;
}

uint32_t u32 (const uint8_t* p)
{
    // Little-endian, as the layouts store their numbers. Each byte is widened before the shift,
    // because a byte of 128 or more shifted by 24 would not fit a signed int.
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

std::vector<uint8_t> bytesOf (size_t n, uint8_t seed)
{
    std::vector<uint8_t> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (uint8_t) (seed + 13 * i);
    return v;
}
} // namespace

TEST (MediaKeys, layoutsMatchTheIndependentScript)
{
    const Key32 secret = secretOf (3);
    const PacketKeys c2r = derivePacketKeys (secret, "c2r");
    // The script prints key, hp and iv as hex with single blanks between them, so one string
    // comparison covers all 76 derived bytes.
    EXPECT_EQ (script ("keys " + hex (secret.data(), 32) + " c2r"), hex (c2r.key.data(), 32) + " " + hex (c2r.hp.data(), 32) + " " + hex (c2r.iv.data(), 12));

    MediaKeys keys;
    ASSERT_TRUE (keys.derive (7, secret, false));
    for (size_t n : { (size_t) 0, (size_t) 1, (size_t) 100, (size_t) 1435 })
    {
        const auto plain = bytesOf (n, 5);
        // The 25 extra bytes are the epoch in byte 0, the salt in bytes 1 to 4, the counter in
        // bytes 5 to 8, and 16 more for authentication.
        std::vector<uint8_t> sealed (n + 25);
        ASSERT_EQ (keys.seal (0xA1B2C3D4u, plain.data(), (int) n, sealed.data()), (int) n + 25);
        EXPECT_EQ (sealed[0], 7);
        // Salt and counter are chosen inside seal, so they are read back from its output and
        // handed to the script, which can then reproduce the same bytes.
        const std::string expected = script ("seal " + hex (secret.data(), 32) + " 7 " + std::to_string (u32 (sealed.data() + 1)) + " "
                                             + std::to_string (u32 (sealed.data() + 5)) + " " + std::to_string (0xA1B2C3D4u) + " " + hex (plain));
        EXPECT_EQ (hex (sealed), expected) << n << " bytes";
        // One spare byte keeps the output pointer valid when n is 0. In that case open returns 0,
        // the same value it gives for a failure, so only the longer messages prove that opening
        // worked.
        std::vector<uint8_t> opened (n + 1);
        EXPECT_EQ (keys.open (0xA1B2C3D4u, sealed.data(), (int) sealed.size(), opened.data()), n == 0 ? 0 : (int) n);
        opened.resize (n);
        EXPECT_EQ (opened, plain);
    }

    for (const char* leg : { "c2r", "r2c" })
    {
        const PacketKeys k = derivePacketKeys (secret, leg);
        // The pairs are header length and body length. They cover a short body, an empty one, a
        // longer one, and a header much longer than the others.
        for (auto [h, n] : { std::pair { 4, 3 }, { 4, 0 }, { 4, 40 }, { 65, 16 } })
        {
            const auto header = bytesOf ((size_t) h, 9);
            const auto body = bytesOf ((size_t) n, 1);
            std::vector<uint8_t> buf ((size_t) (h + n + 20));
            std::copy (header.begin(), header.end(), buf.begin());
            // protectPacket works in place: the caller leaves four bytes after the header for the
            // packet number and 16 after the body, hence h + n + 20 in total. With h 4 and n 3
            // that is 27.
            std::copy (body.begin(), body.end(), buf.begin() + h + 4);
            ASSERT_EQ (protectPacket (k, buf.data(), h, 0x01020304u, n), h + n + 20);
            EXPECT_EQ (hex (buf), script (std::string ("protect ") + hex (secret.data(), 32) + " " + leg + " " + hex (header) + " " + std::to_string (0x01020304u) + " " + hex (body)))
                << leg << " H " << h << " n " << n;
            uint32_t pn = 0;
            const bool opened = unprotectPacket (k, buf.data(), (int) buf.size(), h, pn);
            EXPECT_EQ (opened, n > 0) << "at least one body byte is needed";
            if (opened)
            {
                EXPECT_EQ (pn, 0x01020304u);
                EXPECT_TRUE (std::equal (body.begin(), body.end(), buf.begin() + h + 4));
            }
        }
    }
}

TEST (MediaKeys, epochTable)
{
    MediaKeys keys;
    EXPECT_FALSE (keys.isReady());
    uint8_t out[64];
    const uint8_t plain[4] = { 1, 2, 3, 4 };
    EXPECT_EQ (keys.seal (1, plain, 4, out), 0) << "no epoch yet";

    EXPECT_TRUE (keys.derive (3, secretOf (1), false));
    // derive returns whether the epoch became the current one, not whether its keys were stored.
    EXPECT_TRUE (keys.derive (5, secretOf (2), false));
    EXPECT_FALSE (keys.derive (4, secretOf (3), false)) << "behind the current epoch";
    EXPECT_TRUE (keys.hasEpoch (4)) << "kept to open late messages";
    EXPECT_EQ (keys.currentEpochForTesting(), 5);
    EXPECT_TRUE (keys.derive (4, secretOf (3), true)) << "unless made current";
    // Epoch 4 was just forced to be current, so 5 is one step ahead and takes over without
    // forcing.
    EXPECT_TRUE (keys.derive (5, secretOf (2), false)) << "the current epoch again";

    struct Case
    {
        int current;
        int next;
        bool becomesCurrent;
    };
    // What counts is the step forward modulo 256, up to and including 128. From 250 to 0 is 6 and
    // from 255 to 127 is 128, so both take over; 0 to 129 is 129 and 10 to 9 is 255, so neither
    // does.
    const Case cases[] = { { 250, 0, true }, { 0, 128, true }, { 0, 129, false }, { 255, 127, true }, { 10, 9, false } };
    for (const auto& c : cases)
    {
        MediaKeys k;
        k.derive (c.current, secretOf (1), true);
        EXPECT_EQ (k.derive (c.next, secretOf (2), false), c.becomesCurrent) << c.current << " then " << c.next;
    }

    MediaKeys nine;
    for (int e = 1; e <= 9; ++e)
        ASSERT_TRUE (nine.derive (e, secretOf ((uint8_t) e), false));
    // The table holds eight epochs, so the ninth pushes out the oldest.
    EXPECT_EQ (nine.epochsForTesting(), (std::vector<int> { 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_FALSE (nine.hasEpoch (1));
    EXPECT_TRUE (nine.hasEpoch (256 + 9)) << "epochs are their low 8 bits";

    // A message sealed under an older epoch still opens after the change.
    MediaKeys sender, receiver;
    sender.derive (3, secretOf (1), false);
    receiver.derive (3, secretOf (1), false);
    ASSERT_EQ (sender.seal (42, plain, 4, out), 29);
    // The receiver moves on to epoch 4 while the message carries 3 in its first byte, which is
    // what selects the older keys.
    receiver.derive (4, secretOf (2), false);
    uint8_t opened[8];
    EXPECT_EQ (receiver.open (42, out, 29, opened), 4);
}

TEST (MediaKeys, counterStartsAtOneAndWrapsToANewSalt)
{
    MediaKeys keys;
    keys.derive (0, secretOf (4), false);
    const uint8_t plain[100] = {};
    uint8_t a[125], b[125], c[125];
    ASSERT_EQ (keys.seal (1, plain, 100, a), 125);
    EXPECT_EQ (u32 (a + 5), 1u);
    // This sets the last counter used, so the next seal takes 0xFFFFFFFF and the one after that
    // has to wrap.
    keys.setCounterForTesting (0xFFFFFFFEu);
    ASSERT_EQ (keys.seal (1, plain, 100, b), 125);
    EXPECT_EQ (u32 (b + 5), 0xFFFFFFFFu);
    EXPECT_EQ (u32 (b + 1), u32 (a + 1));
    ASSERT_EQ (keys.seal (1, plain, 100, c), 125);
    EXPECT_EQ (u32 (c + 5), 1u) << "the counter never carries 0";
    // The first message already used counter 1 with the old salt; keeping that salt would repeat
    // the pair of salt and counter under the same key.
    EXPECT_NE (u32 (c + 1), u32 (a + 1)) << "a new salt after the wrap";
}

TEST (MediaKeys, everyTamperingFails)
{
    MediaKeys keys;
    keys.derive (9, secretOf (5), false);
    const auto plain = bytesOf (100, 3);
    std::vector<uint8_t> sealed (125), out (125);
    ASSERT_EQ (keys.seal (77, plain.data(), 100, sealed.data()), 125);
    // The untouched message must open first, or the failures below would prove nothing about the
    // flipped bits.
    ASSERT_EQ (keys.open (77, sealed.data(), 125, out.data()), 100);
    for (size_t bit = 0; bit < 125 * 8; ++bit)
    {
        auto bad = sealed;
        bad[bit / 8] ^= (uint8_t) (1u << (bit % 8));
        ASSERT_EQ (keys.open (77, bad.data(), 125, out.data()), 0) << "bit " << bit;
    }
    EXPECT_EQ (keys.open (78, sealed.data(), 125, out.data()), 0) << "another source hash";
    EXPECT_EQ (keys.open (77, sealed.data(), 25, out.data()), 0) << "25 bytes hold no message";
    MediaKeys other;
    other.derive (9, secretOf (6), false);
    EXPECT_EQ (other.open (77, sealed.data(), 125, out.data()), 0) << "another key";

    const PacketKeys k = derivePacketKeys (secretOf (8), "r2c");
    // 27 bytes are a 4-byte header, the 4-byte packet number, 3 body bytes and 16 for
    // authentication. Index 8 is therefore the first body byte.
    std::vector<uint8_t> datagram (27, 0);
    datagram[0] = 0x11;
    datagram[8] = 16;
    ASSERT_EQ (protectPacket (k, datagram.data(), 4, 1234, 3), 27);
    EXPECT_NE (u32 (datagram.data() + 4), 1234u) << "the packet number is masked";
    const auto original = datagram;
    for (size_t bit = 0; bit < 27 * 8; ++bit)
    {
        auto bad = datagram;
        bad[bit / 8] ^= (uint8_t) (1u << (bit % 8));
        uint32_t pn = 0;
        ASSERT_FALSE (unprotectPacket (k, bad.data(), 27, 4, pn)) << "bit " << bit;
        // Undoing the flip leaves only changes made by unprotectPacket itself, so equality shows
        // that it restored whatever it unmasked before failing.
        bad[bit / 8] ^= (uint8_t) (1u << (bit % 8));
        ASSERT_EQ (bad, original) << "a failure leaves the buffer as it was";
    }
    uint32_t pn = 0;
    // 24 bytes are the header, number and authentication bytes with no body, one short of the
    // minimum for a 4-byte header.
    EXPECT_FALSE (unprotectPacket (k, datagram.data(), 24, 4, pn));
    EXPECT_FALSE (unprotectPacket (derivePacketKeys (secretOf (8), "c2r"), datagram.data(), 27, 4, pn)) << "the other leg's keys";
    // This runs on the same buffer as the two refused calls above, so it also depends on them
    // leaving it unchanged.
    ASSERT_TRUE (unprotectPacket (k, datagram.data(), 27, 4, pn));
    EXPECT_EQ (pn, 1234u);
    EXPECT_EQ (u32 (datagram.data() + 4), u32 (original.data() + 4)) << "the number stays masked in the buffer";
}

TEST (Base64, bothAlphabetsPaddingAndBadCharacters)
{
    const uint8_t one[] = { 0xFB };
    // 0xFB splits into the six-bit values 62 and 48, which are '+' and 'w'; two padding signs fill
    // the group of four.
    EXPECT_EQ (base64Encode (one, 1), "+w==");
    const Key32 k = secretOf (250);
    const std::string text = base64Encode (k.data(), k.size());
    // 32 bytes make ten full groups and one of two bytes: 11 × 4 = 44 characters, with a single
    // padding sign.
    EXPECT_EQ (text.size(), 44u);
    EXPECT_EQ (text.back(), '=');
    EXPECT_NE (text[text.size() - 2], '=');

    std::vector<uint8_t> out;
    ASSERT_TRUE (base64Decode (text, out));
    EXPECT_TRUE (std::equal (out.begin(), out.end(), k.begin()) && out.size() == 32);

    std::vector<uint8_t> standard, urlSafe;
    ASSERT_TRUE (base64Decode ("+/+/ab==", standard));
    ASSERT_TRUE (base64Decode ("-_-_ab", urlSafe));
    EXPECT_EQ (standard, urlSafe);
    // Six characters carry 36 bits, which give four whole bytes; the last four bits are dropped.
    // Padding is optional on input.
    EXPECT_EQ (standard.size(), 4u);
    // Decoding ends successfully at the first padding sign, so even characters outside the
    // alphabet are accepted after it.
    ASSERT_TRUE (base64Decode ("QUJD=garbage after the padding", out));
    EXPECT_EQ (std::string (out.begin(), out.end()), "ABC");

    EXPECT_FALSE (base64Decode ("QUJD QUJD", out)) << "a blank";
    EXPECT_EQ (std::string (out.begin(), out.end()), "ABC") << "the bytes before it stay";
    EXPECT_FALSE (base64Decode ("QUJD\nQUJD", out));
    EXPECT_FALSE (base64Decode ("QU*D", out));
    // Empty input is valid and must leave the reused vector empty, with nothing kept from the
    // calls before.
    EXPECT_TRUE (base64Decode ("", out));
    EXPECT_TRUE (out.empty());
}
