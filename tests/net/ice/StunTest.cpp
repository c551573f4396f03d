// The STUN codec against the published test vectors of RFC 5769 (parse, verify,
// rebuild byte for byte), tampering, and malformed attributes.

#include "net/orvixlink/rtc/ice/Stun.h"

#include <gtest/gtest.h>

using namespace tamzo::orvixlink;
using namespace tamzo::orvixlink::ice;

namespace
{
// Pairs up hex digits and skips other characters, so spaces and the joins between string literals
// do not matter: '4' then 'a' gives 4 << 4 | 10 = 0x4a. Digits must be lower case, as upper-case
// letters are skipped like spaces.
std::vector<uint8_t> hex (const char* text)
{
    std::vector<uint8_t> out;
    int nibble = -1;
    for (const char* p = text; *p != '\0'; ++p)
    {
        int v;
        if (*p >= '0' && *p <= '9')
            v = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            v = *p - 'a' + 10;
        else
            continue;
        if (nibble < 0)
            nibble = v;
        else
        {
            out.push_back ((uint8_t) (nibble << 4 | v));
            nibble = -1;
        }
    }
    return out;
}

// The length field 0x58 is 88: attributes of 20, 8, 12, 16, 24 and 8 bytes after the 20-byte
// header, 108 bytes in all. The 9-byte USERNAME is padded to 12 with spaces.
const char* requestVector = "00 01 00 58 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
                            "80 22 00 10 53 54 55 4e 20 74 65 73 74 20 63 6c 69 65 6e 74"
                            "00 24 00 04 6e 00 01 ff"
                            "80 29 00 08 93 2f f9 b1 51 26 3b 36"
                            "00 06 00 09 65 76 74 6a 3a 68 36 76 59 20 20 20"
                            "00 08 00 14 9a ea a7 0c bf d8 cb 56 78 1e f2 b5 b2 d3 f2 49 c1 b5 71 a2"
                            "80 28 00 04 e5 7a 3b cf";

const char* ipv4ResponseVector = "01 01 00 3c 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
                                 "80 22 00 0b 74 65 73 74 20 76 65 63 74 6f 72 20"
                                 "00 20 00 08 00 01 a1 47 e1 12 a6 43"
                                 "00 08 00 14 2b 91 f5 99 fd 9e 90 c3 8c 74 89 f9 2a f9 ba 53 f0 6b e7 d7"
                                 "80 28 00 04 c0 7d 4c 96";

const char* ipv6ResponseVector = "01 01 00 48 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
                                 "80 22 00 0b 74 65 73 74 20 76 65 63 74 6f 72 20"
                                 "00 20 00 14 00 02 a1 47 01 13 a9 fa a5 d3 f1 79 bc 25 f4 b5 be d2 b9 d9"
                                 "00 08 00 14 a3 82 95 4e 4b e6 7b f1 17 84 c9 7c 82 92 c2 75 bf e3 ed 41"
                                 "80 28 00 04 c8 fb 0b 4c";

// Carries no FINGERPRINT, and its padding bytes are zero where the other three vectors use spaces.
const char* longTermVector = "00 01 00 60 21 12 a4 42 78 ad 34 33 c6 ad 72 c0 29 da 41 2e"
                             "00 06 00 12 e3 83 9e e3 83 88 e3 83 aa e3 83 83 e3 82 af e3 82 b9 00 00"
                             "00 15 00 1c 66 2f 2f 34 39 39 6b 39 35 34 64 36 4f 4c 33 34 6f 4c 39 46 53 54 76 79 36 34 73 41"
                             "00 14 00 0b 65 78 61 6d 70 6c 65 2e 6f 72 67 00"
                             "00 08 00 14 f6 70 24 65 6d d6 4a 3e 02 b8 e0 71 2e 85 c9 a2 8c a8 96 66";

// With short-term credentials the HMAC key is the password itself, whereas the long-term cases
// pass the result of longTermKey().
const std::string shortTermPassword = "VOgYmcXo6WrTqBz/QlBxDz";

std::vector<uint8_t> rebuild (const StunMessage& m, const std::string& key, uint8_t padding)
{
    StunWriter w (m.method, m.messageClass, m.transactionId);
    // Padding is covered by the HMAC and the CRC, so a different byte here would change both
    // values as well as the padding itself.
    w.paddingByte = padding;
    for (const auto& a : m.attributes)
        if (a.type != stun::messageIntegrity && a.type != stun::fingerprint)
            w.add (a.type, a.value.data(), a.value.size());
    return w.finish (key, m.fingerprintOffset != 0);
}
} // namespace

TEST (StunCodec, publishedVectorsParseVerifyAndRebuildByteForByte)
{
    struct Case
    {
        const char* name;
        const char* bytes;
        std::string key;
        uint16_t method;
        StunClass messageClass;
        uint8_t padding;
    };
    // The user name is given as its 18 UTF-8 bytes, the same ones that stand in the vector's
    // USERNAME attribute.
    const std::string longKey = longTermKey ("\xe3\x83\x9e\xe3\x83\x88\xe3\x83\xaa\xe3\x83\x83\xe3\x82\xaf\xe3\x82\xb9", "example.org", "TheMatrIX");
    const Case cases[] = {
        { "request", requestVector, shortTermPassword, stun::binding, StunClass::request, ' ' },
        { "IPv4 response", ipv4ResponseVector, shortTermPassword, stun::binding, StunClass::success, ' ' },
        { "IPv6 response", ipv6ResponseVector, shortTermPassword, stun::binding, StunClass::success, ' ' },
        { "long-term request", longTermVector, longKey, stun::binding, StunClass::request, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = hex (c.bytes);
        StunMessage m;
        ASSERT_TRUE (parseStun (bytes.data(), bytes.size(), m));
        EXPECT_EQ (m.method, c.method);
        EXPECT_EQ (m.messageClass, c.messageClass);
        EXPECT_TRUE (checkIntegrity (bytes.data(), bytes.size(), m, c.key));
        // Offset 0 means the message has no FINGERPRINT, as in the long-term request; a real one
        // cannot start there because the header does.
        if (m.fingerprintOffset != 0)
        {
            EXPECT_TRUE (checkFingerprint (bytes.data(), bytes.size(), m));
        }
        EXPECT_EQ (rebuild (m, c.key, c.padding), bytes);
    }
}

TEST (StunCodec, vectorAttributesDecode)
{
    const auto request = hex (requestVector);
    StunMessage m;
    ASSERT_TRUE (parseStun (request.data(), request.size(), m));
    EXPECT_EQ (m.text (stun::username), "evtj:h6vY");
    uint32_t priority = 0;
    ASSERT_TRUE (m.number32 (stun::priority, priority));
    EXPECT_EQ (priority, 0x6e0001ffu);
    uint64_t tiebreaker = 0;
    ASSERT_TRUE (m.number64 (stun::iceControlled, tiebreaker));
    EXPECT_EQ (tiebreaker, 0x932ff9b151263b36ull);

    const auto v4 = hex (ipv4ResponseVector);
    ASSERT_TRUE (parseStun (v4.data(), v4.size(), m));
    turn::addr_record_t mapped;
    ASSERT_TRUE (m.xorAddress (stun::xorMappedAddress, mapped));
    // Port and address are stored XORed with the magic cookie 21 12 a4 42: a1 47 becomes 80 55,
    // which is 32853, and e1 12 a6 43 becomes c0 00 02 01, which is 192.0.2.1.
    EXPECT_EQ (turn::addrText (mapped), "192.0.2.1:32853");

    const auto v6 = hex (ipv6ResponseVector);
    ASSERT_TRUE (parseStun (v6.data(), v6.size(), m));
    ASSERT_TRUE (m.xorAddress (stun::xorMappedAddress, mapped));
    // For IPv6 the mask is the cookie followed by the transaction ID, so this also fails when the
    // wrong message's ID is used.
    EXPECT_EQ (turn::addrText (mapped), "[2001:db8:1234:5678:11:2233:4455:6677]:32853");
}

TEST (StunCodec, anyChangedByteFailsIntegrityOrFingerprint)
{
    const auto original = hex (requestVector);
    for (size_t i = 0; i < original.size(); ++i)
    {
        auto bytes = original;
        bytes[i] ^= 0x01;
        StunMessage m;
        // Some flips break the structure, such as one in the magic cookie; a refusal by the parser
        // counts as detection too.
        if (! parseStun (bytes.data(), bytes.size(), m))
            continue;
        const bool integrity = checkIntegrity (bytes.data(), bytes.size(), m, shortTermPassword);
        const bool fingerprint = checkFingerprint (bytes.data(), bytes.size(), m);
        EXPECT_FALSE (integrity && fingerprint) << "byte " << i;
        // MESSAGE-INTEGRITY is 24 bytes, a 4-byte header and a 20-byte HMAC. In the unchanged
        // request it starts at 76, so flips in bytes 0 to 99 must fail the HMAC; from byte 100 on,
        // FINGERPRINT alone has to catch them.
        if (i < m.integrityOffset + 24)
        {
            EXPECT_FALSE (integrity) << "byte " << i;
        }
    }
}

TEST (StunCodec, attributesAfterIntegrityAreIgnoredNotAuthenticated)
{
    // Pins the parser skipping what follows MESSAGE-INTEGRITY (other than FINGERPRINT): a
    // middlebox could append USE-CANDIDATE or a role to a signed check, and it must not be read.
    auto bytes = hex (longTermVector);
    // An empty USE-CANDIDATE, then an ICE-CONTROLLING with an 8-byte tiebreaker, both placed after
    // the signed part.
    bytes.insert (bytes.end(), { 0x00, 0x25, 0x00, 0x00 });
    bytes.insert (bytes.end(), { 0x80, 0x2a, 0x00, 0x08, 1, 2, 3, 4, 5, 6, 7, 8 });
    const auto setLength = [&bytes] (size_t length)
    {
        bytes[2] = (uint8_t) (length >> 8);
        bytes[3] = (uint8_t) length;
    };
    // Adds the 8 bytes of the FINGERPRINT still to come and takes off the 20-byte header: 132 + 8
    // - 20 = 120. It must be set before the CRC is computed, since the CRC covers the length
    // field.
    setLength (bytes.size() + 8 - 20);
    const uint32_t fingerprint = crc32 (bytes.data(), bytes.size()) ^ 0x5354554Eu;
    bytes.insert (bytes.end(), { 0x80, 0x28, 0x00, 0x04, (uint8_t) (fingerprint >> 24), (uint8_t) (fingerprint >> 16), (uint8_t) (fingerprint >> 8), (uint8_t) fingerprint });

    const std::string key = longTermKey ("\xe3\x83\x9e\xe3\x83\x88\xe3\x83\xaa\xe3\x83\x83\xe3\x82\xaf\xe3\x82\xb9", "example.org", "TheMatrIX");
    StunMessage m;
    ASSERT_TRUE (parseStun (bytes.data(), bytes.size(), m));
    // The HMAC was made with the length field at 96, the end of MESSAGE-INTEGRITY, while the
    // header now says 120. It matches only if the check puts the earlier length back in.
    EXPECT_TRUE (checkIntegrity (bytes.data(), bytes.size(), m, key));
    EXPECT_TRUE (checkFingerprint (bytes.data(), bytes.size(), m));
    EXPECT_FALSE (m.has (stun::useCandidate));
    EXPECT_FALSE (m.has (stun::iceControlling));
    // REALM stands before MESSAGE-INTEGRITY, so it must still be readable.
    EXPECT_EQ (m.text (stun::realm), "example.org");
}

TEST (StunCodec, malformedMessagesAreRefusedWithinTheBuffer)
{
    const auto good = hex (requestVector);
    StunMessage m;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Each case is copied into a buffer of exactly its size, so ASan sees any read past it.
    cases.push_back ({ "truncated datagram", std::vector<uint8_t> (good.begin(), good.end() - 4) });
    auto lengthTooLong = good;
    // Announces 92 bytes where 88 follow the header.
    lengthTooLong[3] = 0x5C;
    cases.push_back ({ "header length past the end", lengthTooLong });
    auto attributeTooLong = good;
    attributeTooLong[20 + 3] = 0xF0; // SOFTWARE announcing 240 bytes
    cases.push_back ({ "attribute past the end", attributeTooLong });
    auto oddLength = std::vector<uint8_t> (good.begin(), good.begin() + 20);
    oddLength[3] = 0x02;
    oddLength.push_back (0);
    oddLength.push_back (0);
    cases.push_back ({ "length not a multiple of 4", oddLength });
    auto halfHeader = std::vector<uint8_t> (good.begin(), good.begin() + 20);
    halfHeader[3] = 0x04;
    // The header announces 4 bytes but 3 follow, too few for an attribute's type and length.
    halfHeader.insert (halfHeader.end(), { 0x00, 0x06, 0x00 });
    cases.push_back ({ "attribute header cut", halfHeader });
    auto badCookie = good;
    badCookie[4] = 0x22;
    cases.push_back ({ "wrong magic cookie", badCookie });
    auto afterFingerprint = good;
    // The length grows with the appended empty attribute, 88 to 92, so the sizes agree and the
    // position after FINGERPRINT is what must cause the refusal.
    afterFingerprint[3] = (uint8_t) (afterFingerprint[3] + 4);
    afterFingerprint.insert (afterFingerprint.end(), { 0x80, 0x22, 0x00, 0x00 });
    cases.push_back ({ "attribute after FINGERPRINT", afterFingerprint });
    // The sizes agree here as well; the fault is an HMAC value of 4 bytes where SHA-1 gives 20.
    auto shortIntegrity = hex ("00 01 00 08 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae 00 08 00 04 00 00 00 00");
    cases.push_back ({ "MESSAGE-INTEGRITY of 4 bytes", shortIntegrity });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<uint8_t[]> exact (new uint8_t[c.bytes.size()]);
        std::copy (c.bytes.begin(), c.bytes.end(), exact.get());
        EXPECT_FALSE (parseStun (exact.get(), c.bytes.size(), m));
    }
}

TEST (StunCodec, writerRoundTripsAddressesErrorsAndCredentials)
{
    std::array<uint8_t, 12> id {};
    ASSERT_TRUE (newTransactionId (id));
    StunWriter w (stun::allocate, StunClass::error, id);
    w.addErrorCode (401, "Unauthorized");
    turn::addr_record_t peer;
    ASSERT_TRUE (turn::addrFromNumeric ("10.1.2.3", 4567, false, peer));
    w.addXorAddress (stun::xorPeerAddress, peer);
    const std::string key = longTermKey ("user", "realm", "pass");
    const auto bytes = w.finish (key, true);
    StunMessage m;
    ASSERT_TRUE (parseStun (bytes.data(), bytes.size(), m));
    EXPECT_EQ (m.method, stun::allocate);
    EXPECT_EQ (m.messageClass, StunClass::error);
    EXPECT_EQ (m.errorCode(), 401);
    turn::addr_record_t decoded;
    ASSERT_TRUE (m.xorAddress (stun::xorPeerAddress, decoded));
    EXPECT_TRUE (turn::addrEqual (decoded, peer));
    EXPECT_TRUE (checkIntegrity (bytes.data(), bytes.size(), m, key));
    // The counterpart of the line above: a key that differs in the password alone must not verify.
    EXPECT_FALSE (checkIntegrity (bytes.data(), bytes.size(), m, longTermKey ("user", "realm", "wrong")));
    EXPECT_TRUE (checkFingerprint (bytes.data(), bytes.size(), m));
}
