#pragma once

// Sha256: the program's one SHA-256 (FIPS 180-4), fed in pieces of any size:
// the speech model's download check and the online sign-in use it. One object
// per digest, any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256
{
public:
    using Digest = std::array<uint8_t, 32>;

    void update (const void* data, size_t size);
    /** The digest of everything given; the object is then reset for a new message. */
    Digest finish();
    /** Compresses one 64-byte block into the state. */
    void processBlock (const uint8_t* block);

    /** The digest as 64 lowercase hexadecimal digits. */
    static std::string toHex (const Digest& digest);

private:
    std::array<uint32_t, 8> state { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };
    std::array<uint8_t, 64> buffer {};
    size_t buffered = 0;
    uint64_t totalBytes = 0;
};
