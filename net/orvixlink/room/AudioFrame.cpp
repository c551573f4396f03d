/*
 * Packs a coded audio frame into a datagram message and reads it back, with multi-byte fields in
 * little-endian order. Both functions share one layout: flag 0x10 in byte 1 announces redundancy,
 * which adds a two-byte payload length after the 12-byte header. A parsed frame points into the
 * received bytes, so it is valid only as long as they are.
 */
#include "net/orvixlink/room/AudioFrame.h"

#include <algorithm>
#include <cstring>

namespace tamzo::orvixlink
{
int buildAudioFrame (uint8_t* out, int capacity, uint8_t codecMode, uint16_t sequence, uint32_t timestamp, int samplesPerChannel, int channels,
                     const uint8_t* payload, int p, const uint8_t* redundant, int r, int distance)
{
    if (out == nullptr || p < 0 || p >= 65536 || (p > 0 && payload == nullptr))
        return 0;
    const bool withRedundancy = redundant != nullptr && r > 0;
    // Summed as long so that large lengths cannot wrap where long is wider than int; payloads of
    // 70 and 60 bytes make 144.
    const long total = withRedundancy ? 14L + p + r : 12L + p;
    if (total > capacity || total > maxAudioFrameBytes)
        return 0;

    out[0] = (uint8_t) MediaKind::audioFrame;
    // The codec mode takes the low two bits, so mode 2 with redundancy is 0x12.
    out[1] = (uint8_t) ((codecMode & 3) | (withRedundancy ? 0x10 : 0));
    out[2] = (uint8_t) sequence;
    out[3] = (uint8_t) (sequence >> 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = (uint8_t) (timestamp >> (8 * i));
    out[8] = (uint8_t) samplesPerChannel;
    out[9] = (uint8_t) (samplesPerChannel >> 8);
    out[10] = (uint8_t) channels;
    if (! withRedundancy)
    {
        out[11] = 0;
        if (p > 0)
            std::memcpy (out + 12, payload, (size_t) p);
        return (int) total;
    }
    out[11] = (uint8_t) std::clamp (distance, 1, 3);
    out[12] = (uint8_t) p;
    out[13] = (uint8_t) (p >> 8);
    if (p > 0)
        std::memcpy (out + 14, payload, (size_t) p);
    // The redundant part carries no length of its own; the parser takes whatever follows the
    // payload.
    std::memcpy (out + 14 + p, redundant, (size_t) r);
    return (int) total;
}

bool parseAudioFrame (const uint8_t* bytes, int length, ParsedAudioFrame& f)
{
    // At least 12 bytes are required, so every header read below is in bounds.
    if (bytes == nullptr || length <= 11 || bytes[0] != (uint8_t) MediaKind::audioFrame)
        return false;
    const uint8_t flags = bytes[1];
    const uint8_t mode = flags & 3;
    const bool withRedundancy = (flags & 0x10) != 0;
    if (mode == 3)
        return false;
    const uint8_t distance = bytes[11];
    if (withRedundancy && (distance < 1 || distance > 3))
        return false;
    // Values from 32768 up turn negative through int16_t and fail the lower limit.
    const int samples = (int16_t) (uint16_t) (bytes[8] | (bytes[9] << 8));
    if (samples < 16 || samples > 2880)
        return false;
    const uint8_t channels = bytes[10];
    if (channels != 1 && channels != 2)
        return false;

    // Filled in a local, so the caller's frame is untouched when a later check fails.
    ParsedAudioFrame r;
    r.codecMode = mode;
    r.sequence = (uint16_t) (bytes[2] | (bytes[3] << 8));
    r.timestamp = (uint32_t) bytes[4] | ((uint32_t) bytes[5] << 8) | ((uint32_t) bytes[6] << 16) | ((uint32_t) bytes[7] << 24);
    r.samplesPerChannel = (uint16_t) samples;
    r.channels = channels;
    if (withRedundancy)
    {
        if (length < 14)
            return false;
        const int p = bytes[12] | (bytes[13] << 8);
        // The stated payload must fit what arrived. An exact fit is accepted and leaves redundant
        // null.
        if (length < 14 + p)
            return false;
        r.payload = bytes + 14;
        r.payloadLength = p;
        r.distance = distance;
        if (length > 14 + p)
        {
            r.redundant = bytes + 14 + p;
            r.redundantLength = length - 14 - p;
        }
    }
    else
    {
        r.payload = bytes + 12;
        r.payloadLength = length - 12;
        r.distance = 0;
    }
    if (r.payloadLength <= 0)
        return false;
    f = r;
    return true;
}
} // namespace tamzo::orvixlink
