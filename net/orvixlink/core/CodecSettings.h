#pragma once

// The codec settings of a room's outgoing audio, shared by the room
// configuration and the room transport's codec. A value type.

#include <cstdint>

namespace tamzo::orvixlink
{
enum CodecMode : int32_t
{
    Opus = 0,
    Pcm16 = 1,
    Pcm24 = 2
};

struct CodecSettings
{
    int32_t mode = Opus;
    int32_t kbps = 64;
    double frameMs = 10.0;
    uint8_t lowDelay = 1; // bit 0: the restricted low-delay application
    uint8_t redundancy = 0; // 1: the framing may append the previous payload
};
} // namespace tamzo::orvixlink
