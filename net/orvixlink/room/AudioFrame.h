#pragma once

// Media datagrams and audio frames. A media datagram (the payload of the relay's
// media kinds) is a 4-byte send time and a sealed media message whose first
// plaintext byte names its kind; an audio frame is a 12-byte header, the codec
// payload and, when allowed, the previous frame's payload as redundancy. Pure
// functions, any thread; nothing allocates.

#include <cstdint>

namespace tamzo::orvixlink
{
enum class MediaKind : uint8_t
{
    audioFrame = '0',
    probe = '1',
    probeReply = '2',
    report = '3',
    timeline = '4'
};

/** Bytes of the clear send time in front of the sealed message. */
constexpr int mediaDatagramHeaderBytes = 4;
constexpr int maxAudioFrameBytes = 1400;
constexpr int audioFrameHeaderBytes = 12;

struct ParsedAudioFrame
{
    uint8_t codecMode = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint16_t samplesPerChannel = 120;
    uint8_t channels = 2;
    const uint8_t* payload = nullptr;
    int payloadLength = 0;
    const uint8_t* redundant = nullptr;
    int redundantLength = 0;
    uint8_t distance = 0;
};

/** Writes one audio frame and returns its length; 0 when p is 65536 or more or the frame would
    exceed capacity or 1400 bytes. Redundancy goes in only for a given payload with r > 0, its
    distance clamped to 1..3. */
int buildAudioFrame (uint8_t* out, int capacity, uint8_t codecMode, uint16_t sequence, uint32_t timestamp, int samplesPerChannel, int channels,
                     const uint8_t* payload, int p, const uint8_t* redundant, int r, int distance);

/** Reads an audio frame; false for anything outside the frame's rules. */
bool parseAudioFrame (const uint8_t* bytes, int length, ParsedAudioFrame& frame);
} // namespace tamzo::orvixlink
