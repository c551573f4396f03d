/*
 * Parses, verifies and builds STUN messages, which TURN shares. parseStun splits a datagram into
 * attributes and records where the integrity and fingerprint attributes start; it verifies
 * neither. checkIntegrity and checkFingerprint then need the same raw bytes together with the
 * parsed message. In the other direction, StunWriter appends attributes behind a header whose
 * length it keeps current, and finish adds the integrity and then the fingerprint, so it has to be
 * the last call.
 */
#include "net/orvixlink/rtc/ice/Stun.h"

#include "net/orvixlink/core/OsRandom.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace tamzo::orvixlink::ice
{
namespace
{
// Applied to the CRC both in finish and in checkFingerprint; the two must agree.
constexpr uint32_t fingerprintXor = 0x5354554E;

uint16_t read16 (const uint8_t* p)
{
    return (uint16_t) (p[0] << 8 | p[1]);
}

uint32_t read32 (const uint8_t* p)
{
    return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | p[3];
}

void put16 (std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back ((uint8_t) (v >> 8));
    out.push_back ((uint8_t) v);
}

void put32 (std::vector<uint8_t>& out, uint32_t v)
{
    put16 (out, (uint16_t) (v >> 16));
    put16 (out, (uint16_t) v);
}

size_t padded (size_t n)
{
    // Rounds up to the 4-byte boundary attributes are aligned to: 5 gives 8, 8 stays 8.
    return (n + 3) & ~size_t (3);
}

void hmacSha1 (const std::string& key, const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize, uint8_t out[20])
{
    // The header with its adjusted length (a) and the attributes before the integrity (b).
    std::vector<uint8_t> input (a, a + aSize);
    input.insert (input.end(), b, b + bSize);
    unsigned int length = 20;
    HMAC (EVP_sha1(), key.data(), (int) key.size(), input.data(), input.size(), out, &length);
}
} // namespace

// Returns the first match when a type is repeated. The pointer leads into attributes, so it lasts
// only as long as that vector is unchanged.
const StunAttribute* StunMessage::find (uint16_t type) const
{
    for (const auto& a : attributes)
        if (a.type == type)
            return &a;
    return nullptr;
}

// An absent attribute and one with an empty value both give an empty string; use find to tell them
// apart.
std::string StunMessage::text (uint16_t type) const
{
    const auto* a = find (type);
    return a == nullptr ? std::string() : std::string (a->value.begin(), a->value.end());
}

bool StunMessage::number32 (uint16_t type, uint32_t& out) const
{
    const auto* a = find (type);
    // The size must match exactly, and out keeps its old value on failure.
    if (a == nullptr || a->value.size() != 4)
        return false;
    out = read32 (a->value.data());
    return true;
}

bool StunMessage::number64 (uint16_t type, uint64_t& out) const
{
    const auto* a = find (type);
    if (a == nullptr || a->value.size() != 8)
        return false;
    out = (uint64_t) read32 (a->value.data()) << 32 | read32 (a->value.data() + 4);
    return true;
}

// Returns 0 for an absent or malformed code, or one outside 300 to 699. The hundreds digit and the
// remainder are in separate bytes: 4 and 87 give 487.
int StunMessage::errorCode() const
{
    const auto* a = find (stun::errorCode);
    if (a == nullptr || a->value.size() < 4)
        return 0;
    const int hundreds = a->value[2] & 0x7;
    const int number = a->value[3];
    if (hundreds < 3 || hundreds > 6 || number > 99)
        return 0;
    return hundreds * 100 + number;
}

bool StunMessage::xorAddress (uint16_t type, turn::addr_record_t& out) const
{
    const auto* a = find (type);
    if (a == nullptr || a->value.size() < 8)
        return false;
    const uint8_t* v = a->value.data();
    // The port is masked with the upper half of the cookie: 0x2C84 on the wire, XORed with 0x2112,
    // gives 0x0D96, port 3478.
    const uint16_t port = (uint16_t) (read16 (v + 2) ^ (stun::magicCookie >> 16));
    out = {};
    if (v[1] == 0x01 && a->value.size() == 8)
    {
        auto& sin = reinterpret_cast<sockaddr_in&> (out.addr);
        sin.sin_family = AF_INET;
        sin.sin_port = htons (port);
        sin.sin_addr.s_addr = htonl (read32 (v + 4) ^ stun::magicCookie);
        out.len = sizeof (sockaddr_in);
        return true;
    }
    if (v[1] == 0x02 && a->value.size() == 20)
    {
        auto& sin6 = reinterpret_cast<sockaddr_in6&> (out.addr);
        sin6.sin6_family = AF_INET6;
        sin6.sin6_port = htons (port);
        uint8_t mask[16];
        const uint8_t cookie[4] = { 0x21, 0x12, 0xA4, 0x42 };
        std::memcpy (mask, cookie, 4);
        // An IPv6 address is masked with the cookie followed by the transaction ID, so it decodes
        // correctly only with the ID of the message that carried it.
        std::memcpy (mask + 4, transactionId.data(), 12);
        for (int i = 0; i < 16; ++i)
            sin6.sin6_addr.s6_addr[i] = (uint8_t) (v[4 + i] ^ mask[i]);
        out.len = sizeof (sockaddr_in6);
        return true;
    }
    return false;
}

// Lists each unknown type once, in order of first appearance. Attributes that parseStun skipped
// after the integrity are not in the message and so are not reported.
std::vector<uint16_t> unknownRequiredAttributes (const StunMessage& message)
{
    static constexpr uint16_t known[] = { stun::mappedAddress, stun::username, stun::messageIntegrity, stun::errorCode,
                                          stun::unknownAttributes, stun::channelNumber, stun::lifetime, stun::xorPeerAddress,
                                          stun::data, stun::realm, stun::nonce, stun::xorRelayedAddress,
                                          stun::requestedTransport, stun::xorMappedAddress, stun::priority, stun::useCandidate };
    std::vector<uint16_t> unknown;
    for (const auto& a : message.attributes)
    {
        // Types from 0x8000 up are optional to understand, which is why FINGERPRINT need not be in
        // the known list.
        if (a.type >= 0x8000 || std::find (std::begin (known), std::end (known), a.type) != std::end (known))
            continue;
        if (std::find (unknown.begin(), unknown.end(), a.type) == unknown.end())
            unknown.push_back (a.type);
    }
    return unknown;
}

bool looksLikeStun (const uint8_t* data, size_t size)
{
    // The size test comes first because the cookie read needs 8 bytes. The two top bits of a STUN
    // message are zero.
    return size >= stun::headerSize && (data[0] & 0xC0) == 0 && read32 (data + 4) == stun::magicCookie;
}

// Resets out first, but a failure further on can leave it partly filled, so it is to be used only
// after true.
bool parseStun (const uint8_t* data, size_t size, StunMessage& out)
{
    out = {};
    if (data == nullptr || ! looksLikeStun (data, size))
        return false;
    const size_t length = read16 (data + 2);
    // The buffer must hold exactly one message; trailing bytes are rejected, so a stream has to be
    // cut into messages beforehand.
    if (length % 4 != 0 || length + stun::headerSize != size)
        return false;
    const uint16_t type = read16 (data);
    // The two class bits sit between the method bits, at 0x0010 and 0x0100. Type 0x0113 gives
    // method 3 and class 3 (2 from the high bit, 1 from the low one).
    out.method = (uint16_t) ((type & 0x000F) | ((type & 0x00E0) >> 1) | ((type & 0x3E00) >> 2));
    out.messageClass = (StunClass) (((type & 0x0100) >> 7) | ((type & 0x0010) >> 4));
    std::memcpy (out.transactionId.data(), data + 8, 12);
    size_t at = stun::headerSize;
    while (at < size)
    {
        if (size - at < 4)
            return false;
        const uint16_t attributeType = read16 (data + at);
        const size_t attributeLength = read16 (data + at + 2);
        // Compares with the bytes left after the 4-byte attribute header, so the value and its
        // padding are known to be inside the buffer before they are read.
        if (attributeLength > size - at - 4 || padded (attributeLength) > size - at - 4)
            return false;
        // FINGERPRINT has to be last. Offset 0 can stand for absent because attributes start after
        // the header.
        if (out.fingerprintOffset != 0)
            return false;
        // Only FINGERPRINT may follow MESSAGE-INTEGRITY; anything else there is outside what
        // the integrity covers, so it is skipped and never seen as authenticated.
        if (out.integrityOffset != 0 && attributeType != stun::fingerprint)
        {
            at += 4 + padded (attributeLength);
            continue;
        }
        if (attributeType == stun::messageIntegrity)
        {
            if (attributeLength != 20)
                return false;
            out.integrityOffset = at;
        }
        if (attributeType == stun::fingerprint)
        {
            if (attributeLength != 4)
                return false;
            out.fingerprintOffset = at;
        }
        StunAttribute attribute;
        attribute.type = attributeType;
        attribute.value.assign (data + at + 4, data + at + 4 + attributeLength);
        out.attributes.push_back (std::move (attribute));
        at += 4 + padded (attributeLength);
    }
    return true;
}

// Recomputes the HMAC over the header and the attributes before the integrity. The key must be the
// one given to finish: a password as it is, or the result of longTermKey.
bool checkIntegrity (const uint8_t* data, size_t size, const StunMessage& message, const std::string& key)
{
    const size_t at = message.integrityOffset;
    if (at == 0 || at + 24 > size)
        return false;
    uint8_t header[stun::headerSize];
    std::memcpy (header, data, sizeof (header));
    // The sender hashed a header whose length ended with the integrity attribute (4 + 20 bytes),
    // so a copy is patched to that. With the integrity at 60 this gives 64, although the header
    // says 72 once a fingerprint follows.
    const size_t adjusted = at + 24 - stun::headerSize;
    header[2] = (uint8_t) (adjusted >> 8);
    header[3] = (uint8_t) adjusted;
    uint8_t mac[20];
    hmacSha1 (key, header, sizeof (header), data + stun::headerSize, at - stun::headerSize, mac);
    // Compares in constant time, so the duration does not tell how many leading bytes matched.
    return CRYPTO_memcmp (mac, data + at + 4, 20) == 0;
}

bool checkFingerprint (const uint8_t* data, size_t size, const StunMessage& message)
{
    const size_t at = message.fingerprintOffset;
    // The 8-byte attribute must end the datagram; the CRC covers everything before it, including
    // the header with its final length.
    if (at == 0 || at + 8 != size)
        return false;
    return (crc32 (data, at) ^ fingerprintXor) == read32 (data + at + 4);
}

std::string longTermKey (const std::string& user, const std::string& realm, const std::string& password)
{
    const std::string input = user + ":" + realm + ":" + password;
    uint8_t digest[16];
    unsigned int length = 16;
    EVP_Digest (input.data(), input.size(), digest, &length, EVP_md5(), nullptr);
    // The key is the 16 raw digest bytes, not hex. It may contain zero bytes, so it must be
    // handled by size and not as a C string.
    return std::string (reinterpret_cast<const char*> (digest), 16);
}

// The common reflected CRC-32, with initial value and final XOR of all ones. The table is built
// once, on the first call, which C++ makes thread-safe for a local static.
uint32_t crc32 (const uint8_t* data, size_t size)
{
    static const auto table = []
    {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            // Shifts out the 8 bits of the index, folding in the polynomial for each 1. Index 0x80
            // is shifted to 1 in seven steps and the eighth yields 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

StunWriter::StunWriter (uint16_t method, StunClass messageClass, const std::array<uint8_t, 12>& transactionId)
{
    const auto c = (uint16_t) messageClass;
    // The inverse of the split in parseStun: method 3 with class 3 becomes 0x0003 | 0x0010 |
    // 0x0100 = 0x0113.
    const auto type = (uint16_t) ((method & 0x000F) | ((method & 0x0070) << 1) | ((method & 0x0F80) << 2) | ((c & 0x1) << 4) | ((c & 0x2) << 7));
    put16 (bytes, type);
    put16 (bytes, 0);
    put32 (bytes, stun::magicCookie);
    bytes.insert (bytes.end(), transactionId.begin(), transactionId.end());
}

void StunWriter::setLength (size_t length)
{
    bytes[2] = (uint8_t) (length >> 8);
    bytes[3] = (uint8_t) length;
}

// The attribute's own length leaves out the padding, while the header length counts it. A 5-byte
// value in an empty message writes 5 in the attribute and 12 (4 + 5 + 3) in the header. The size
// must fit 16 bits.
void StunWriter::add (uint16_t type, const void* value, size_t size)
{
    put16 (bytes, type);
    put16 (bytes, (uint16_t) size);
    const auto* v = static_cast<const uint8_t*> (value);
    if (size > 0)
        bytes.insert (bytes.end(), v, v + size);
    bytes.insert (bytes.end(), padded (size) - size, paddingByte);
    setLength (bytes.size() - stun::headerSize);
}

void StunWriter::add32 (uint16_t type, uint32_t value)
{
    std::vector<uint8_t> v;
    put32 (v, value);
    add (type, v.data(), v.size());
}

void StunWriter::add64 (uint16_t type, uint64_t value)
{
    std::vector<uint8_t> v;
    put32 (v, (uint32_t) (value >> 32));
    put32 (v, (uint32_t) value);
    add (type, v.data(), v.size());
}

void StunWriter::addErrorCode (int code, const std::string& reason)
{
    // Two reserved bytes come first, then the code in two parts: 487 is stored as 4 and 87.
    std::vector<uint8_t> v { 0, 0, (uint8_t) (code / 100), (uint8_t) (code % 100) };
    v.insert (v.end(), reason.begin(), reason.end());
    add (stun::errorCode, v.data(), v.size());
}

void StunWriter::addUnknownAttributes (const std::vector<uint16_t>& types)
{
    std::vector<uint8_t> v;
    for (const uint16_t t : types)
        put16 (v, t);
    add (stun::unknownAttributes, v.data(), v.size());
}

// The inverse of StunMessage::xorAddress. An address that is not AF_INET is read as IPv6, so the
// caller must pass one of these two families.
void StunWriter::addXorAddress (uint16_t type, const turn::addr_record_t& address)
{
    std::vector<uint8_t> v;
    const uint16_t xPort = (uint16_t) (turn::addrPort (address) ^ (stun::magicCookie >> 16));
    if (address.addr.ss_family == AF_INET)
    {
        v = { 0, 0x01 };
        put16 (v, xPort);
        put32 (v, ntohl (reinterpret_cast<const sockaddr_in&> (address.addr).sin_addr.s_addr) ^ stun::magicCookie);
    }
    else
    {
        v = { 0, 0x02 };
        put16 (v, xPort);
        uint8_t mask[16] = { 0x21, 0x12, 0xA4, 0x42 };
        // Takes the transaction ID from the header the constructor wrote, at bytes 8 to 19.
        std::memcpy (mask + 4, bytes.data() + 8, 12);
        const uint8_t* a = reinterpret_cast<const sockaddr_in6&> (address.addr).sin6_addr.s6_addr;
        for (int i = 0; i < 16; ++i)
            v.push_back ((uint8_t) (a[i] ^ mask[i]));
    }
    add (type, v.data(), v.size());
}

// An empty key leaves out the integrity. The attributes are appended to the writer's own buffer,
// so a second call would add them again.
std::vector<uint8_t> StunWriter::finish (const std::string& integrityKey, bool withFingerprint)
{
    if (! integrityKey.empty())
    {
        // The length must count the integrity attribute before it exists, because the HMAC covers
        // the header and checkIntegrity rebuilds this same value.
        setLength (bytes.size() + 24 - stun::headerSize);
        uint8_t mac[20];
        hmacSha1 (integrityKey, bytes.data(), stun::headerSize, bytes.data() + stun::headerSize, bytes.size() - stun::headerSize, mac);
        add (stun::messageIntegrity, mac, sizeof (mac));
    }
    if (withFingerprint)
    {
        // Again set in advance, since the CRC covers the header too: an 84-byte message gets 84 +
        // 8 - 20 = 72. Coming after the integrity, the CRC also covers the MAC.
        setLength (bytes.size() + 8 - stun::headerSize);
        const uint32_t value = crc32 (bytes.data(), bytes.size()) ^ fingerprintXor;
        add32 (stun::fingerprint, value);
    }
    return bytes;
}

// Passes on the result of osRandom, which the caller has to test before using the ID in a message.
bool newTransactionId (std::array<uint8_t, 12>& id)
{
    return osRandom (id.data(), id.size());
}
} // namespace tamzo::orvixlink::ice
