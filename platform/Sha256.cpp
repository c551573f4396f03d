/*
 * Hashes a message in 64-byte blocks. update sends whole blocks straight from the caller's memory
 * to processBlock and gathers loose bytes in buffer; finish pads the message through that same
 * update and then reads the digest out of state. Between calls buffered stays below 64. Nothing is
 * locked, so calls on one object must not overlap.
 */
#include "platform/Sha256.h"

#include <cstring>

namespace
{
constexpr uint32_t k[64] = {
    0x428a2f98,
    0x71374491,
    0xb5c0fbcf,
    0xe9b5dba5,
    0x3956c25b,
    0x59f111f1,
    0x923f82a4,
    0xab1c5ed5,
    0xd807aa98,
    0x12835b01,
    0x243185be,
    0x550c7dc3,
    0x72be5d74,
    0x80deb1fe,
    0x9bdc06a7,
    0xc19bf174,
    0xe49b69c1,
    0xefbe4786,
    0x0fc19dc6,
    0x240ca1cc,
    0x2de92c6f,
    0x4a7484aa,
    0x5cb0a9dc,
    0x76f988da,
    0x983e5152,
    0xa831c66d,
    0xb00327c8,
    0xbf597fc7,
    0xc6e00bf3,
    0xd5a79147,
    0x06ca6351,
    0x14292967,
    0x27b70a85,
    0x2e1b2138,
    0x4d2c6dfc,
    0x53380d13,
    0x650a7354,
    0x766a0abb,
    0x81c2c92e,
    0x92722c85,
    0xa2bfe8a1,
    0xa81a664b,
    0xc24b8b70,
    0xc76c51a3,
    0xd192e819,
    0xd6990624,
    0xf40e3585,
    0x106aa070,
    0x19a4c116,
    0x1e376c08,
    0x2748774c,
    0x34b0bcb5,
    0x391c0cb3,
    0x4ed8aa4a,
    0x5b9cca4f,
    0x682e6ff3,
    0x748f82ee,
    0x78a5636f,
    0x84c87814,
    0x8cc70208,
    0x90befffa,
    0xa4506ceb,
    0xbef9a3f7,
    0xc67178f2,
};

// n must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined.
constexpr uint32_t rotr (uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}
} // namespace

void Sha256::processBlock (const uint8_t* block)
{
    uint32_t w[64];
    // Words are read big-endian whatever the machine's byte order: bytes 61 62 63 80 give
    // 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t) block[i * 4] << 24 | (uint32_t) block[i * 4 + 1] << 16 | (uint32_t) block[i * 4 + 2] << 8 | (uint32_t) block[i * 4 + 3];
    for (int i = 16; i < 64; ++i)
    {
        const uint32_t s0 = rotr (w[i - 15], 7) ^ rotr (w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = rotr (w[i - 2], 17) ^ rotr (w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i)
    {
        const uint32_t t1 = h + (rotr (e, 6) ^ rotr (e, 11) ^ rotr (e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
        const uint32_t t2 = (rotr (a, 2) ^ rotr (a, 13) ^ rotr (a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The order matters: each variable takes its neighbour's old value before that neighbour
        // is overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void Sha256::update (const void* data, size_t size)
{
    auto* p = static_cast<const uint8_t*> (data);
    totalBytes += size;
    while (size > 0)
    {
        // The direct path needs an empty buffer, or these bytes would overtake the ones waiting.
        // From empty, 150 bytes give two direct blocks and leave 22 buffered.
        if (buffered == 0 && size >= 64)
        {
            processBlock (p);
            p += 64;
            size -= 64;
            continue;
        }
        const size_t n = std::min (size, 64 - buffered);
        std::memcpy (buffer.data() + buffered, p, n);
        buffered += n;
        p += n;
        size -= n;
        if (buffered == 64)
        {
            processBlock (buffer.data());
            buffered = 0;
        }
    }
}

Sha256::Digest Sha256::finish()
{
    // Taken before padding, since the update calls below also raise totalBytes.
    const uint64_t bits = totalBytes * 8;
    const uint8_t one = 0x80, zero = 0;
    update (&one, 1);
    // Leaves exactly 8 bytes for the length. After 55 message bytes the 0x80 already reaches 56;
    // after 60, three zeros complete the block and 56 more start another.
    while (buffered != 56)
        update (&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = (uint8_t) (bits >> (56 - 8 * i));
    // Fills the buffer to 64, which compresses the last block.
    update (length, 8);

    Digest out;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            out[(size_t) (i * 4 + j)] = (uint8_t) (state[(size_t) i] >> (24 - 8 * j));
    *this = Sha256();
    return out;
}

std::string Sha256::toHex (const Digest& digest)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : digest)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
