/*
 * Every encryption and decryption here funnels through one GCM routine that works in place. Packet
 * protection and message sealing differ in how they build the nonce and the associated data around
 * it. Packets mix a caller-supplied number into a derived IV, then mask that number with a second
 * key; unprotecting has to undo the mask before it can rebuild the nonce. Sealed messages carry
 * epoch, salt and counter in a 9-byte clear prefix, from which the receiver picks the key and
 * rebuilds the nonce. The epoch map, salt and counter share one lock, which is released before any
 * cipher work.
 */
#include "net/orvixlink/room/MediaKeys.h"

#include "net/orvixlink/core/OsRandom.h"
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <memory>

namespace tamzo::orvixlink
{
namespace
{
// Owns one OpenSSL context, so the early returns below all free it. Copying is deleted because two
// owners would free the same context twice.
struct CipherContext
{
    CipherContext() : ctx (EVP_CIPHER_CTX_new()) {}
    ~CipherContext() { EVP_CIPHER_CTX_free (ctx); }
    CipherContext (const CipherContext&) = delete;
    CipherContext& operator= (const CipherContext&) = delete;
    EVP_CIPHER_CTX* ctx;
};

enum class Direction
{
    encrypt,
    decrypt
};

/** One AES-256-GCM operation in place at data; tag is written (encrypt) or checked (decrypt). */
bool gcm (Direction direction, const uint8_t* key, const uint8_t* nonce, const uint8_t* aad, int aadLength, uint8_t* data, int n, uint8_t* tag)
{
    CipherContext c;
    if (c.ctx == nullptr)
        return false;
    const bool enc = direction == Direction::encrypt;
    // The cipher is chosen first without key or nonce, because the nonce length must be set before
    // the nonce is loaded.
    if (EVP_CipherInit_ex (c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc ? 1 : 0) != 1)
        return false;
    if (EVP_CIPHER_CTX_ctrl (c.ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1)
        return false;
    if (EVP_CipherInit_ex (c.ctx, nullptr, nullptr, key, nonce, enc ? 1 : 0) != 1)
        return false;
    int len = 0;
    // A null output pointer tells GCM that these bytes are authenticated but not encrypted.
    if (aadLength > 0 && EVP_CipherUpdate (c.ctx, nullptr, &len, aad, aadLength) != 1)
        return false;
    if (n > 0 && EVP_CipherUpdate (c.ctx, data, &len, data, n) != 1)
        return false;
    // The expected tag has to be in the context before the final call, which does the comparison.
    // By then data has already been overwritten, so a caller must discard it when this returns
    // false.
    if (! enc && EVP_CIPHER_CTX_ctrl (c.ctx, EVP_CTRL_GCM_SET_TAG, 16, tag) != 1)
        return false;
    uint8_t tail[16];
    if (EVP_CipherFinal_ex (c.ctx, tail, &len) != 1)
        return false;
    // The tag exists only after the final call has finished the encryption.
    if (enc && EVP_CIPHER_CTX_ctrl (c.ctx, EVP_CTRL_GCM_GET_TAG, 16, tag) != 1)
        return false;
    return true;
}

/** The first 4 bytes of AES-256(hp, sample) for the packet-number mask. */
bool headerMask (const Key32& hp, const uint8_t* sample, uint8_t mask[4])
{
    CipherContext c;
    if (c.ctx == nullptr)
        return false;
    if (EVP_EncryptInit_ex (c.ctx, EVP_aes_256_ecb(), nullptr, hp.data(), nullptr) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding (c.ctx, 0);
    uint8_t block[32];
    int len = 0;
    // One full 16-byte block comes straight out of the update, so no final call is needed. The
    // sample must therefore have 16 readable bytes.
    if (EVP_EncryptUpdate (c.ctx, block, &len, sample, 16) != 1 || len != 16)
        return false;
    std::memcpy (mask, block, 4);
    return true;
}

// Least significant byte first on any host: 0x01020304 is stored as 04 03 02 01.
void putU32 (uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t) (v >> (8 * i));
}

uint32_t getU32 (const uint8_t* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

// XORs the number into the last four IV bytes, low byte at index 8. The nonce depends on nothing
// else, so a caller must not protect two packets with the same number under the same keys.
void packetNonce (const PacketKeys& keys, uint32_t pn, uint8_t nonce[12])
{
    std::memcpy (nonce, keys.iv.data(), 12);
    for (int i = 0; i < 4; ++i)
        nonce[8 + i] ^= (uint8_t) (pn >> (8 * i));
}

/** Header protection and packet numbers need a clear header that leaves the datagram's own
    buffer sizes sane: 0 to 255 bytes. */
constexpr int maxHeaderLength = 255;
} // namespace

Key32 hmacSha256 (const uint8_t* key, size_t keyLength, const std::vector<std::string_view>& parts)
{
    std::string message;
    // Parts are joined without separators or lengths, so callers put any separator into the parts
    // themselves, as the " " in the packet labels does.
    for (auto p : parts)
        message.append (p.data(), p.size());
    Key32 out {};
    unsigned int len = 0;
    HMAC (EVP_sha256(), key, (int) keyLength, (const unsigned char*) message.data(), message.size(), out.data(), &len);
    return out;
}

// The differing last word gives three independent values from one secret. For leg "c2r" the first
// label reads "orvixlink v2 c2r key".
PacketKeys derivePacketKeys (const Key32& secret, std::string_view leg)
{
    PacketKeys k;
    k.key = hmacSha256 (secret.data(), secret.size(), { "orvixlink v2 ", leg, " ", "key" });
    k.hp = hmacSha256 (secret.data(), secret.size(), { "orvixlink v2 ", leg, " ", "hp" });
    const Key32 iv = hmacSha256 (secret.data(), secret.size(), { "orvixlink v2 ", leg, " ", "iv" });
    std::memcpy (k.iv.data(), iv.data(), 12);
    return k;
}

int protectPacket (const PacketKeys& keys, uint8_t* buf, int headerLength, uint32_t packetNumber, int n)
{
    if (buf == nullptr || headerLength < 0 || headerLength > maxHeaderLength || n < 0)
        return 0;
    const int h = headerLength;
    putU32 (buf + h, packetNumber);
    uint8_t nonce[12];
    packetNonce (keys, packetNumber, nonce);
    // The layout is header, 4-byte number, body, 16-byte tag. The header and the still unmasked
    // number are the associated data, so changing either makes the tag check fail.
    if (! gcm (Direction::encrypt, keys.key.data(), nonce, buf, h + 4, buf + h + 4, n, buf + h + 4 + n))
        return 0;
    uint8_t mask[4];
    // The mask is sampled from ciphertext, so this must follow the encryption. With n = 0 the 16
    // sampled bytes are the tag itself.
    if (! headerMask (keys.hp, buf + h + 4, mask))
        return 0;
    for (int i = 0; i < 4; ++i)
        buf[h + i] ^= mask[i];
    return h + n + packetOverhead;
}

bool unprotectPacket (const PacketKeys& keys, uint8_t* buf, int total, int headerLength, uint32_t& packetNumber)
{
    // 21 is the overhead of 20 plus at least one body byte, which also keeps the 16-byte mask
    // sample inside the datagram.
    if (buf == nullptr || headerLength < 0 || headerLength > maxHeaderLength || total < headerLength + 21)
        return false;
    const int h = headerLength;
    uint8_t mask[4];
    if (! headerMask (keys.hp, buf + h + 4, mask))
        return false;
    // The number is unmasked in this copy, not in buf, so a failed check leaves the datagram as it
    // arrived.
    uint8_t aad[maxHeaderLength + 4];
    std::memcpy (aad, buf, (size_t) h + 4);
    for (int i = 0; i < 4; ++i)
        aad[h + i] ^= mask[i];
    const uint32_t pn = getU32 (aad + h);
    uint8_t nonce[12];
    packetNonce (keys, pn, nonce);

    const int n = total - h - packetOverhead;
    uint8_t body[2048];
    std::unique_ptr<uint8_t[]> large;
    uint8_t* plain = body;
    // Bodies up to 2048 bytes are decrypted on the stack; only larger ones cost an allocation.
    if (n > (int) sizeof (body))
    {
        large.reset (new uint8_t[(size_t) n]);
        plain = large.get();
    }
    std::memcpy (plain, buf + h + 4, (size_t) n);
    uint8_t tag[16];
    std::memcpy (tag, buf + total - 16, 16);
    if (! gcm (Direction::decrypt, keys.key.data(), nonce, aad, h + 4, plain, n, tag))
        return false;
    // Plaintext and packet number reach the caller only after the tag has matched.
    std::memcpy (buf + h + 4, plain, (size_t) n);
    packetNumber = pn;
    return true;
}

std::string base64Encode (const uint8_t* bytes, size_t n)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve ((n + 2) / 3 * 4);
    for (size_t i = 0; i < n; i += 3)
    {
        // Missing input bytes count as zero and their characters become '='. The single byte 0x4D
        // gives indices 19 and 16, so "TQ==".
        const uint32_t v = ((uint32_t) bytes[i] << 16) | (i + 1 < n ? (uint32_t) bytes[i + 1] << 8 : 0u) | (i + 2 < n ? (uint32_t) bytes[i + 2] : 0u);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < n ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < n ? alphabet[v & 63] : '=';
    }
    return out;
}

bool base64Decode (std::string_view text, std::vector<uint8_t>& out)
{
    out.clear();
    uint32_t bits = 0;
    int count = 0;
    for (char ch : text)
    {
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == '+' || ch == '-')
            v = 62;
        else if (ch == '/' || ch == '_')
            v = 63;
        else if (ch == '=')
            return true;
        else
            return false;
        bits = (bits << 6) | (uint32_t) v;
        count += 6;
        // At most 6 bits are left over between characters. For "TQ", 19 and 16 make the 12-bit
        // value 1232; shifting by 4 yields 0x4D, and the last 4 bits are dropped.
        if (count >= 8)
        {
            count -= 8;
            out.push_back ((uint8_t) (bits >> count));
            bits &= (1u << count) - 1;
        }
    }
    return true;
}

MediaKeys::MediaKeys()
{
    uint8_t s[4] = {};
    // If the random source fails, haveSalt stays false and seal refuses to work, while open is
    // unaffected.
    haveSalt = osRandom (s, sizeof (s));
    salt = getU32 (s);
}

bool MediaKeys::derive (int epoch, const Key32& secret, bool makeCurrent)
{
    const Key32 k = hmacSha256 (secret.data(), secret.size(), { "orvixlink media v1" });
    const int32_t e = epoch & 0xFF;
    std::lock_guard<std::mutex> g (lock);
    keys[e] = k;
    // Epochs wrap at 256, so "ahead" means 1 to 128 steps forward. With current 250, epoch 3 gives
    // 247, bit 7 is set and it takes over; with current 3, epoch 250 gives 9 and is only stored.
    const bool ahead = currentEpoch >= 0 && ((currentEpoch - e) & 0x80) != 0;
    if (! (e == currentEpoch || currentEpoch < 0 || makeCurrent || ahead))
        return false;
    currentEpoch = e;
    while (keys.size() > (size_t) maxEpochs)
    {
        auto furthest = keys.begin();
        // Distance is counted backwards from the current epoch, which has distance 0 and so is
        // never evicted. A key one step ahead counts as 255 and goes first.
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (((currentEpoch - it->first) & 0xFF) > ((currentEpoch - furthest->first) & 0xFF))
                furthest = it;
        keys.erase (furthest);
    }
    return true;
}

bool MediaKeys::isReady() const
{
    std::lock_guard<std::mutex> g (lock);
    return currentEpoch >= 0;
}

bool MediaKeys::hasEpoch (int epoch) const
{
    std::lock_guard<std::mutex> g (lock);
    return keys.count (epoch & 0xFF) != 0;
}

int MediaKeys::seal (uint32_t sourceHash, const uint8_t* plaintext, int n, uint8_t* out)
{
    if (n < 0 || out == nullptr || (n > 0 && plaintext == nullptr))
        return 0;
    Key32 key;
    uint8_t epoch;
    uint32_t s, c;
    {
        std::lock_guard<std::mutex> g (lock);
        if (currentEpoch < 0 || ! haveSalt)
            return 0;
        key = keys[currentEpoch];
        // Salt and counter form the changing part of the nonce, so the counter must not wrap under
        // the same salt. If no salt can be drawn, the counter stays at its maximum and the next
        // call tries again.
        if (counter + 1 == 0)
        {
            // A new salt before the counter starts again; without one nothing is sealed.
            uint8_t fresh[4] = {};
            if (! osRandom (fresh, sizeof (fresh)))
                return 0;
            salt = getU32 (fresh);
            counter = 0;
        }
        // Counting continues across epoch changes, and the first message under a salt carries 1.
        ++counter;
        epoch = (uint8_t) currentEpoch;
        s = salt;
        c = counter;
    }
    out[0] = epoch;
    putU32 (out + 1, s);
    putU32 (out + 5, c);
    if (n > 0)
        std::memmove (out + 9, plaintext, (size_t) n);
    uint8_t nonce[12], aad[13];
    std::memcpy (nonce, out + 1, 8);
    // The source hash is not sent; it goes into nonce and associated data, so opening with a
    // different hash fails.
    putU32 (nonce + 8, sourceHash);
    std::memcpy (aad, out, 9);
    putU32 (aad + 9, sourceHash);
    if (! gcm (Direction::encrypt, key.data(), nonce, aad, 13, out + 9, n, out + 9 + n))
        return 0;
    return n + sealOverhead;
}

int MediaKeys::open (uint32_t sourceHash, const uint8_t* message, int total, uint8_t* out) const
{
    if (message == nullptr || out == nullptr || total <= sealOverhead)
        return 0;
    Key32 key;
    {
        std::lock_guard<std::mutex> g (lock);
        // The first byte selects the key, so messages from an earlier epoch still open while its
        // key is held.
        auto it = keys.find (message[0]);
        if (it == keys.end())
            return 0;
        key = it->second;
    }
    const int n = total - sealOverhead;
    uint8_t nonce[12], aad[13], tag[16];
    std::memcpy (nonce, message + 1, 8);
    putU32 (nonce + 8, sourceHash);
    std::memcpy (aad, message, 9);
    putU32 (aad + 9, sourceHash);
    // Prefix and tag are copied out before the body moves, so out may overlap message. After a
    // return of 0, the contents of out must not be used.
    std::memcpy (tag, message + total - 16, 16);
    std::memmove (out, message + 9, (size_t) n);
    if (! gcm (Direction::decrypt, key.data(), nonce, aad, 13, out, n, tag))
        return 0;
    return n;
}

// The next seal uses value + 1; 0xFFFFFFFF makes it draw a new salt first.
void MediaKeys::setCounterForTesting (uint32_t value)
{
    std::lock_guard<std::mutex> g (lock);
    counter = value;
}

int32_t MediaKeys::currentEpochForTesting() const
{
    std::lock_guard<std::mutex> g (lock);
    return currentEpoch;
}

// Sorted by epoch number, not by age.
std::vector<int> MediaKeys::epochsForTesting() const
{
    std::lock_guard<std::mutex> g (lock);
    std::vector<int> e;
    for (auto& [k, v] : keys)
        e.push_back (k);
    return e;
}
} // namespace tamzo::orvixlink
