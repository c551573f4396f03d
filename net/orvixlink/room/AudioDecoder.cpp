/*
 * Turns one member's packets into interleaved stereo float, by libopus for Opus and by hand for
 * PCM. A frame that is lost or cannot be decoded goes through conceal, which asks libopus when the
 * last mode was Opus and otherwise, or if that fails, plays the remembered output backwards under
 * a fade. Only PCM frames fill that history. The counter concealed links the paths: at zero the
 * next history concealment starts afresh, above zero the next good PCM frame is blended in from
 * it.
 */
#include "net/orvixlink/room/AudioDecoder.h"

#include "net/orvixlink/room/AudioCodec.h"

#include <opus/opus.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tamzo::orvixlink
{
namespace
{
constexpr double pi = 3.14159265358979323846;
} // namespace

bool packetHasFec (const uint8_t* payload, int bytes)
{
    if (payload == nullptr || bytes <= 0)
        return false;
    // The top five bits of the first byte are the Opus configuration; 0x78 gives 15, the last one
    // with a speech layer.
    const int config = payload[0] >> 3;
    if (config >= 16) // CELT only: no speech layer, so no LBRR
        return false;

    const unsigned char* frames[48] = {};
    opus_int16 sizes[48] = {};
    unsigned char toc = 0;
    if (opus_packet_parse (payload, bytes, &toc, frames, sizes, nullptr) <= 0)
        return false;
    // A frame may be empty, and then there is no first byte to read the flags from.
    if (sizes[0] <= 0 || frames[0] == nullptr)
        return false;

    // The speech layer of the first frame opens with, per channel, one VAD flag per 20 ms of
    // speech frame and then the LBRR flag; both are equiprobable bits, so they are the leading
    // bits of the first byte.
    const int frameSamples = opus_packet_get_samples_per_frame (payload, 48000);
    // Frames up to 20 ms hold one speech frame, 40 ms two and 60 ms three.
    const int speechFrames = frameSamples > 960 ? frameSamples / 960 : 1;
    const uint8_t first = frames[0][0];
    // With one speech frame the flag is bit 6, after one VAD bit; a second channel repeats the
    // pattern, so its flag is bit 4. At 60 ms the two are bits 4 and 0, still within the first
    // byte.
    bool lbrr = ((first >> (7 - speechFrames)) & 1) != 0;
    if (opus_packet_get_nb_channels (payload) == 2)
        lbrr = lbrr || ((first >> (6 - 2 * speechFrames)) & 1) != 0;
    return lbrr;
}

void AudioDecoder::DecoderDeleter::operator() (OpusDecoder* d) const
{
    opus_decoder_destroy (d);
}

// If creation fails, decoder stays empty: PCM still decodes, and Opus frames fall back to the
// history concealment.
AudioDecoder::AudioDecoder()
{
    int error = OPUS_OK;
    OpusDecoder* d = opus_decoder_create (48000, 2, &error);
    if (error == OPUS_OK && d != nullptr)
        decoder.reset (d);
    else if (d != nullptr)
        opus_decoder_destroy (d);
}

AudioDecoder::~AudioDecoder() = default;

// The samples in history are not cleared, but a length of 0 puts them out of reach, so PCM
// concealment is silent until new PCM arrives. lastMode stays as it was.
void AudioDecoder::reset()
{
    if (decoder != nullptr)
        opus_decoder_ctl (decoder.get(), OPUS_RESET_STATE);
    // Every concealment field goes: a read position kept from a longer history would
    // otherwise walk past the shorter one that follows.
    historyLength = 0;
    readPos = 0;
    direction = -1;
    fadePos = 0;
    concealed = 0;
}

int AudioDecoder::opusStateBytes()
{
    return std::max (opus_decoder_get_size (2), 0);
}

void AudioDecoder::saveOpusState (unsigned char* to) const
{
    if (decoder != nullptr && to != nullptr)
        std::memcpy (to, decoder.get(), (size_t) opusStateBytes());
}

void AudioDecoder::loadOpusState (const unsigned char* from)
{
    if (decoder != nullptr && from != nullptr)
        std::memcpy (decoder.get(), from, (size_t) opusStateBytes());
}

// Leaves the same bookkeeping as a successful Opus decode, which does not touch the history
// either.
void AudioDecoder::followDecodedOpus()
{
    lastMode = Opus;
    concealed = 0;
}

bool AudioDecoder::decode (int mode, const uint8_t* payload, int bytes, int frames, float* out, int channels)
{
    // Set before the payload is checked, so that conceal in the failure branches below already
    // follows this frame's mode.
    lastMode = (uint8_t) mode;
    if (frames <= 0 || out == nullptr)
        return false;
    const int n = channels == 1 ? frames : 2 * frames;

    if (mode == Opus)
    {
        if (decoder != nullptr && bytes > 0 && payload != nullptr)
        {
            // The decoder was created with two channels, so a mono packet comes out as stereo too
            // and channels plays no part here.
            const int got = opus_decode_float (decoder.get(), payload, bytes, out, frames, 0);
            // A packet of another length counts as a failure: 480 decoded for 960 wanted is
            // overwritten by concealment.
            if (got == frames)
            {
                concealed = 0;
                return true;
            }
        }
        conceal (frames, out);
        return false;
    }

    if (mode == Pcm24)
    {
        if (payload == nullptr || bytes != 3 * n)
        {
            conceal (frames, out);
            return false;
        }
        for (int k = 0; k < n; ++k)
        {
            uint32_t v = (uint32_t) payload[3 * k] | ((uint32_t) payload[3 * k + 1] << 8) | ((uint32_t) payload[3 * k + 2] << 16);
            // Moves the 24-bit sign to bit 31 and back down to extend it: bytes 00 00 80 give
            // 0x800000, then -8388608, which scales to -1.0.
            const int32_t s = (int32_t) (v << 8) >> 8;
            out[k] = (float) s * (1.0f / 8388608.0f);
        }
    }
    else if (mode == Pcm16)
    {
        if (payload == nullptr || bytes != 2 * n)
        {
            conceal (frames, out);
            return false;
        }
        for (int k = 0; k < n; ++k)
        {
            const int16_t s = (int16_t) ((uint16_t) payload[2 * k] | ((uint16_t) payload[2 * k + 1] << 8));
            out[k] = (float) s * (1.0f / 32768.0f);
        }
    }
    else
    {
        conceal (frames, out);
        return false;
    }

    // Spreads mono to stereo in place. It must run from the end: frame i writes 2i and 2i + 1,
    // never below i, while a forward pass would overwrite sample 1 before reading it.
    if (channels == 1)
        for (int i = frames - 1; i >= 0; --i)
            out[2 * i] = out[2 * i + 1] = out[i];

    // After a loss, the concealment is carried on for up to 96 frames and crossfaded into the new
    // audio to avoid a step. concealed must still be above zero here, or concealFromHistory would
    // restart its walk and fade, and the history must not yet hold the new frame.
    if (concealed > 0 && historyLength > 1)
    {
        const int m = std::min (frames, blendFrames);
        concealFromHistory (m, scratch.data());
        for (int j = 0; j < m; ++j)
        {
            const float g = (float) (0.5 - 0.5 * std::cos (pi * (j + 1) / (m + 1)));
            out[2 * j] = out[2 * j] * g + scratch[2 * j] * (1.0f - g);
            out[2 * j + 1] = out[2 * j + 1] * g + scratch[2 * j + 1] * (1.0f - g);
        }
    }

    rememberOutput (out, frames);
    concealed = 0;
    return true;
}

// Keeps the newest 480 frames, oldest first. With 480 held and 120 arriving, the last 360 move to
// the front and the new ones follow; memmove is needed as those ranges overlap.
void AudioDecoder::rememberOutput (const float* out, int frames)
{
    if (frames >= historyFrames)
    {
        std::memcpy (history.data(), out + 2 * (frames - historyFrames), sizeof (float) * 2 * historyFrames);
        historyLength = historyFrames;
        return;
    }
    const int keep = std::min (historyFrames - frames, historyLength);
    std::memmove (history.data(), history.data() + 2 * (historyLength - keep), sizeof (float) * 2 * (size_t) keep);
    std::memcpy (history.data() + 2 * keep, out, sizeof (float) * 2 * (size_t) frames);
    historyLength = keep + frames;
}

void AudioDecoder::concealFromHistory (int frames, float* out)
{
    // Bouncing between the ends takes at least two frames; with fewer the result is silence.
    if (historyLength <= 1)
    {
        std::fill (out, out + 2 * frames, 0.0f);
        return;
    }
    if (concealed == 0)
    {
        // Starts one frame before the newest, which has just been played, and walks backwards.
        readPos = historyLength - 2;
        direction = -1;
        fadePos = 0;
    }
    for (int i = 0; i < frames; ++i)
    {
        // A position outside the history (possible after Opus concealment, which leaves it
        // alone) bounces back in before it is read.
        if (readPos >= historyLength)
        {
            readPos = historyLength - 2;
            direction = -1;
        }
        else if (readPos < 0)
        {
            readPos = 1;
            direction = 1;
        }
        const int t = fadePos + i;
        // The gain falls from 1 through 0.5 at frame 240 to 0 at 480, which is 10 ms; a longer
        // loss stays silent. fadePos carries the fade across calls.
        const float gain = t < 480 ? (float) (0.5 + 0.5 * std::cos (pi * t / 480.0)) : 0.0f;
        out[2 * i] = history[(size_t) (2 * readPos)] * gain;
        out[2 * i + 1] = history[(size_t) (2 * readPos + 1)] * gain;
        readPos += direction;
        // Turning at 1 or historyLength - 2 avoids playing the end frame twice.
        if (readPos < 0)
        {
            readPos = 1;
            direction = 1;
        }
        else if (readPos >= historyLength)
        {
            readPos = historyLength - 2;
            direction = -1;
        }
    }
    fadePos = std::min (fadePos + frames, 1 << 30);
}

void AudioDecoder::conceal (int frames, float* out)
{
    if (frames <= 0 || out == nullptr)
        return;
    bool done = false;
    if (lastMode == Opus && decoder != nullptr)
        done = opus_decode_float (decoder.get(), nullptr, 0, out, frames, 0) == frames;
    if (! done)
        concealFromHistory (frames, out);
    // Counted last, because concealFromHistory takes zero as the start of a new loss.
    ++concealed;
}

bool AudioDecoder::decodeFec (const uint8_t* payload, int bytes, int frames, float* out)
{
    // The check comes first because libopus, asked for FEC a packet lacks, conceals instead and
    // still reports success.
    if (bytes <= 0 || payload == nullptr || decoder == nullptr || out == nullptr || ! packetHasFec (payload, bytes))
        return false;
    // The final 1 asks for the earlier frame held in this packet. It advances the decoder state,
    // so the call belongs before decode of the same packet.
    if (opus_decode_float (decoder.get(), payload, bytes, out, frames, 1) != frames)
        return false;
    lastMode = Opus;
    concealed = 0;
    return true;
}
} // namespace tamzo::orvixlink
