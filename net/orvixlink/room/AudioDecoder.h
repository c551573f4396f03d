#pragma once

// Decoding of one remote member's audio: Opus with the library's loss
// concealment and in-band FEC, PCM with a faded backwards continuation of the
// last audio standing in for lost frames. One decoder per member, used only by
// the thread that pulls that member's audio; nothing here allocates after
// construction or locks.

#include <array>
#include <cstdint>
#include <memory>

struct OpusDecoder;

namespace tamzo::orvixlink
{
/** True when the Opus packet carries in-band FEC (LBRR) data for the frame before it; false for
    CELT-only packets and for empty or malformed ones. */
bool packetHasFec (const uint8_t* payload, int bytes);

class AudioDecoder
{
public:
    static constexpr int historyFrames = 480;
    static constexpr int blendFrames = 96;

    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder (const AudioDecoder&) = delete;
    AudioDecoder& operator= (const AudioDecoder&) = delete;

    /** Decodes one payload of frames samples per channel into out (2 × frames floats); channels is
        the count the frame carries. On failure out holds concealment and the result is false. */
    bool decode (int mode, const uint8_t* payload, int bytes, int frames, float* out, int channels);
    /** frames stereo sample frames standing in for a lost frame. */
    void conceal (int frames, float* out);
    /** Restores the lost frame before this Opus packet from its FEC data; false when it has none. */
    bool decodeFec (const uint8_t* payload, int bytes, int frames, float* out);
    /** Forgets the stream: the Opus state and every concealment field. */
    void reset();

    bool hasOpusDecoder() const { return decoder != nullptr; }

    /** Bytes of the Opus decoder's state (it is position independent, so a copy is a whole
        decoder); 0 without an Opus decoder. */
    static int opusStateBytes();
    /** Copies the Opus state out to (opusStateBytes bytes) or in from such a copy. */
    void saveOpusState (unsigned char* to) const;
    void loadOpusState (const unsigned char* from);
    /** Stands in for decode of an Opus frame that was decoded from this decoder's state
        elsewhere, after loadOpusState or before it. */
    void followDecodedOpus();

    uint8_t lastMode = 0;
    int32_t historyLength = 0;
    int32_t readPos = 0;
    int32_t direction = -1;
    int32_t fadePos = 0;
    int32_t concealed = 0;

private:
    void concealFromHistory (int frames, float* out);
    void rememberOutput (const float* out, int frames);

    struct DecoderDeleter
    {
        void operator() (OpusDecoder* d) const;
    };
    std::unique_ptr<OpusDecoder, DecoderDeleter> decoder;
    std::array<float, 2 * historyFrames> history {};
    std::array<float, 2 * blendFrames> scratch {};
};
} // namespace tamzo::orvixlink
