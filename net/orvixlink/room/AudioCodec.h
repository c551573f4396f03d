#pragma once

// The room's audio coding: settings and their normalising, the encoder of one
// outgoing stream (Opus, 16-bit or 24-bit PCM) and the detector that lets a
// stream go mono. Audio is 48 kHz interleaved stereo float. Nothing here locks;
// each object belongs to the transport's send thread. encode and analyse
// allocate nothing.

#include "net/orvixlink/core/CodecSettings.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct OpusEncoder;

namespace tamzo::orvixlink
{
/** frameMs snapped to 2.5, 5, 10 or 20 (a tie goes to the shorter; NaN gives 2.5), Pcm24 always
    2.5, Pcm16 at most 5; kbps clamped to 16..510. */
CodecSettings normalizeCodecSettings (const CodecSettings& settings);

/** Samples per channel of one frame: frameMs × 48 rounded half up. */
int32_t frameSamplesFor (double frameMs);

/** The largest Opus packet the encoder is allowed to write. */
constexpr int maxOpusPacketBytes = 1275;

/** The highest expected loss (percent) at which libopus 1.3, given the music signal hint, keeps
    coding in its music layer: above it the encoder moves to the speech or hybrid layer so as to
    carry in-band FEC. */
constexpr int32_t largestMusicLayerLossPercent = 8;

/** The loss the Opus encoder is told to expect for the loss peers measure of our audio (both
    percent): the measured share, capped at largestMusicLayerLossPercent. The layer change the
    cap avoids costs music far more than the FEC restores (at 10 % loss, standard profile,
    libopus decoding: 9.0 against 1.2 dB SNR on music; on speech 8.2 against 8.3), while the
    music layer still uses the expected loss for its own robustness. The library has no FEC
    setting that leaves the music layer alone, so FEC is given up, not the music. */
int32_t encoderExpectedLossPercent (int32_t measuredPercent);

class AudioCodec
{
public:
    AudioCodec();
    ~AudioCodec();
    AudioCodec (const AudioCodec&) = delete;
    AudioCodec& operator= (const AudioCodec&) = delete;

    /** Sets the coder up from scratch for the normalised settings; ready stays false when the
        Opus encoder cannot be made. */
    void configure (const CodecSettings& settings);
    /** Stores kbps (already normalised) and applies it to the Opus encoder under the mono rule. */
    void setBitrate (int32_t newKbps);
    /** Codes frameSamples interleaved stereo frames of input into out; channels 1 codes the left
        channel (the caller put the mono signal in both). Returns the payload length, 0 for none. */
    int encode (const float* input, uint8_t* out, int capacity, int channels);

    /** The share of packets the link is expected to lose, 0..100 percent, for the Opus
        encoder's in-band FEC: with none expected it adds no recovery data. */
    void setExpectedLossPercent (int32_t percent);

    /** Samples the Opus encoder delays its output by (0 for PCM): a stream's pre-skip. */
    int32_t lookaheadSamples() const;

    /** The bitrate in bit/s the Opus encoder runs at for the current coded channels. */
    int32_t appliedBitsPerSecond() const;

    int32_t mode = Opus;
    int32_t kbps = 64;
    double frameMs = 10.0;
    uint8_t lowDelay = 1;
    uint8_t redundancy = 0;
    int32_t frameSamples = 480;
    int32_t codedChannels = 2;
    int32_t expectedLossPercent = 0;
    /** True when the Opus encoder has in-band FEC on: the full-delay application with frames of
        10 ms or more. Under the restricted low-delay application, or with shorter frames, no
        packet can carry it and lost frames are concealed. */
    bool carriesFec = false;
    bool ready = false;

private:
    struct EncoderDeleter
    {
        void operator() (OpusEncoder* e) const;
    };
    std::unique_ptr<OpusEncoder, EncoderDeleter> encoder;
};

class MonoDetector
{
public:
    /** Restarts the detector (stereo, no run); exact for the lossless PCM modes. */
    void reset (bool exactMode);
    /** True when these frames go out as mono; then frames mono samples are in monoOut. */
    bool analyse (const float* input, int frames, float* monoOut);

    bool exact = false;
    bool mono = false;
    int32_t run = 0;
};
} // namespace tamzo::orvixlink
