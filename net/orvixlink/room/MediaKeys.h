#pragma once

// Protection of room media. End to end, every message a member sends through
// the relay is sealed with the room's key of the current epoch (MediaKeys); per
// relay leg, every datagram is protected with keys derived from that leg's
// session secret, its packet number hidden by header protection. Both are
// AES-256-GCM (12-byte nonce, 16-byte tag) with keys from HMAC-SHA256, through
// OpenSSL's EVP interfaces. MediaKeys may be used from any thread (one lock, held
// only for a map look-up and the counter); the free functions share no state.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tamzo::orvixlink
{
using Key32 = std::array<uint8_t, 32>;

/** HMAC-SHA256 of the concatenated parts under key. */
Key32 hmacSha256 (const uint8_t* key, size_t keyLength, const std::vector<std::string_view>& parts);

/** The keys of one relay leg and direction. */
struct PacketKeys
{
    Key32 key {};
    Key32 hp {};
    std::array<uint8_t, 12> iv {};
};

/** The keys of leg "c2r" or "r2c" from the 32-byte session secret. */
PacketKeys derivePacketKeys (const Key32& secret, std::string_view leg);

/** Bytes a protected datagram adds to its body: the packet number and the tag. */
constexpr int packetOverhead = 20;

/** buf holds the clear header (headerLength bytes), room for the packet number and n body bytes at
    headerLength + 4, and 16 bytes more. Encrypts in place and returns headerLength + n + 20, 0 when a
    cipher step fails. */
int protectPacket (const PacketKeys& keys, uint8_t* buf, int headerLength, uint32_t packetNumber, int n);

/** Checks and decrypts a protected datagram in place (the packet-number bytes stay masked); false,
    with buf untouched, when it is too short, forged or under other keys. */
bool unprotectPacket (const PacketKeys& keys, uint8_t* buf, int total, int headerLength, uint32_t& packetNumber);

/** Standard base64 with '=' padding. */
std::string base64Encode (const uint8_t* bytes, size_t n);
/** Decodes either alphabet ('+'/'-', '/'/'_'), stops at '=' or the end; false at any other
    character, leaving the bytes decoded before it. */
bool base64Decode (std::string_view text, std::vector<uint8_t>& out);

class MediaKeys
{
public:
    /** Bytes a sealed message adds to its plaintext. */
    static constexpr int sealOverhead = 25;
    static constexpr int maxEpochs = 8;

    MediaKeys();

    /** Stores the key of epoch (low 8 bits) from its 32-byte secret; true when it is now current. */
    bool derive (int epoch, const Key32& secret, bool makeCurrent);
    bool isReady() const;
    bool hasEpoch (int epoch) const;
    /** Writes n + 25 bytes to out; 0 without a current epoch, without a salt from the OS
        random source or when a cipher step fails. */
    int seal (uint32_t sourceHash, const uint8_t* plaintext, int n, uint8_t* out);
    /** Writes total - 25 bytes of plaintext to out; 0 on any failure. */
    int open (uint32_t sourceHash, const uint8_t* message, int total, uint8_t* out) const;

    /** Moves the message counter (tests of the wrap use it). */
    void setCounterForTesting (uint32_t value);
    int32_t currentEpochForTesting() const;
    std::vector<int> epochsForTesting() const;

private:
    mutable std::mutex lock;
    std::map<int32_t, Key32> keys;
    int32_t currentEpoch = -1;
    uint32_t salt = 0;
    bool haveSalt = false;
    uint32_t counter = 0;
};
} // namespace tamzo::orvixlink
