#include "platform/FloatWavHeader.h"

#include <cstring>

namespace platform
{
namespace
{
constexpr int headerBytes = 96; // RIFF header 12, padding chunk 8 + 52, fmt chunk 8 + 16

void putU16 (uint8_t* at, uint32_t v)
{
    at[0] = (uint8_t) v;
    at[1] = (uint8_t) (v >> 8);
}

void putU32 (uint8_t* at, uint32_t v)
{
    putU16 (at, v & 0xffff);
    putU16 (at + 2, v >> 16);
}

uint32_t u16 (const uint8_t* at) { return (uint32_t) at[0] | ((uint32_t) at[1] << 8); }
uint32_t u32 (const uint8_t* at) { return u16 (at) | (u16 (at + 2) << 16); }
} // namespace

bool rewriteFloatWavHeader (const juce::File& wav)
{
    uint8_t head[headerBytes + 8] {};
    {
        juce::FileInputStream in (wav);
        if (! in.openedOk() || in.read (head, (int) sizeof (head)) != (int) sizeof (head))
            return false;
    }
    const uint8_t* fmt = head + 72;
    if (std::memcmp (head, "RIFF", 4) != 0 || std::memcmp (head + 8, "WAVE", 4) != 0 || std::memcmp (head + 12, "JUNK", 4) != 0
        || u32 (head + 16) != 52 || std::memcmp (fmt, "fmt ", 4) != 0 || u32 (fmt + 4) != 16 || u16 (fmt + 8) != 3
        || u16 (fmt + 22) != 32 || std::memcmp (head + headerBytes, "data", 4) != 0)
        return false;
    const uint32_t channels = u16 (fmt + 10);
    if (channels < 1 || channels > 2)
        return false;

    const uint32_t blockAlign = u16 (fmt + 20);
    if (blockAlign != channels * 4)
        return false;
    const uint32_t frames = u32 (head + headerBytes + 4) / blockAlign;

    // The same 84 bytes: an 18-byte fmt chunk (no extension), a fact chunk with the frame
    // count, and the rest as padding.
    uint8_t out[headerBytes - 12] {};
    std::memcpy (out, "fmt ", 4);
    putU32 (out + 4, 18);
    std::memcpy (out + 8, fmt + 8, 16); // IEEE float, channels, rate, bytes a second, block align, bits
    putU16 (out + 24, 0); // no extension
    std::memcpy (out + 26, "fact", 4);
    putU32 (out + 30, 4);
    putU32 (out + 34, frames);
    std::memcpy (out + 38, "JUNK", 4);
    putU32 (out + 42, (uint32_t) sizeof (out) - 46);

    juce::FileOutputStream patch (wav);
    if (! patch.openedOk() || ! patch.setPosition (12) || ! patch.write (out, sizeof (out)))
        return false;
    patch.flush();
    return ! patch.getStatus().failed();
}
} // namespace platform
