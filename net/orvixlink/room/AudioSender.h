#pragma once

// AudioSender turns the local audio, already cut into frames by the send thread,
// into audio frames: the mono decision, the codec payload and, when it fits, the
// previous payload as redundancy. Sequence and timestamp run on across
// reconfigurations. Used only by the transport's send thread; encode allocates
// nothing (its buffers are sized at construction and on reconfiguration).

#include "net/orvixlink/room/AudioCodec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tamzo::orvixlink
{
/** True when a frame with one redundant payload is estimated to stay within 1300 bytes. */
bool redundancyFits (const CodecSettings& settings);

class AudioSender
{
public:
    explicit AudioSender (const CodecSettings& settings);

    /** New settings: a new codec when the mode, frame length or application changes; otherwise a
        changed Opus bitrate is applied in place. */
    void reconfigure (const CodecSettings& newSettings);
    /** Codes one frame of frameSamples() interleaved stereo frames into out; returns the frame's
        length, 0 when nothing was built (sequence and timestamp then stay). */
    int encode (const float* input, uint8_t* out, int capacity);

    /** The loss the link is expected to have, kept across reconfigurations (see AudioCodec). */
    void setExpectedLossPercent (int32_t percent);

    int frameSamples() const { return codec->frameSamples; }
    const AudioCodec& audioCodec() const { return *codec; }

    CodecSettings settings;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    bool redundancyAllowed = false;
    MonoDetector monoDetector;
    int32_t lastChannels = 2;
    int32_t previousChannels = 2;
    bool havePrevious = false;
    uint8_t previousMode = 255;
    uint64_t framesBuilt = 0;
    int32_t expectedLossPercent = 0;
    int32_t lastPayloadLength = 0;

private:
    std::unique_ptr<AudioCodec> codec;
    std::vector<float> downmix;
    std::vector<uint8_t> previous;
    std::vector<uint8_t> payload;
};
} // namespace tamzo::orvixlink
