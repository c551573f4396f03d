/*
 * Turns blocks of 48 kHz interleaved stereo floats into packets, either as Opus or as plain 24- or
 * 16-bit PCM, and separately detects input that is mono in effect. Settings are normalised first,
 * and configure then builds the whole encoder state from them; encode returns 0 until that has
 * succeeded. The bitrate, the expected loss and the coded channel count can change later without a
 * rebuild, and codedChannels ties them together, since the rate given to Opus depends on it. The
 * mono detector keeps its own state between blocks, so it needs them in stream order.
 */
#include "net/orvixlink/room/AudioCodec.h"

#include <opus/opus.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tamzo::orvixlink
{
namespace
{
constexpr double frameChoices[] = { 2.5, 5.0, 10.0, 20.0 };

double snapFrameMs (double ms)
{
    // Every comparison with NaN is false, so the loop would end on the first choice anyway; the
    // test makes that result explicit.
    if (std::isnan (ms))
        return 2.5;
    double best = frameChoices[0];
    // The strict comparison gives a tie to the shorter frame: 7.5 ms is as near to 5 as to 10 and
    // becomes 5.
    for (double c : frameChoices)
        if (std::abs (ms - c) < std::abs (ms - best))
            best = c;
    return best;
}

/** One sample as a signed integer of the given full scale; NaN codes as 0. */
int32_t quantise (float x, int32_t fullScale)
{
    if (std::isnan (x))
        return 0;
    if (x < -1.0f)
        return -fullScale;
    if (x > 1.0f)
        return fullScale;
    // The range tests above keep the cast from overflowing. The scale is symmetric: -1.0 codes as
    // -8388607 in 24 bits, never as -8388608.
    return (int32_t) std::nearbyint ((double) x * fullScale);
}
} // namespace

CodecSettings normalizeCodecSettings (const CodecSettings& settings)
{
    CodecSettings s = settings;
    s.frameMs = snapFrameMs (s.frameMs);
    // PCM frames are kept short because their size grows with duration: stereo takes 720 bytes for
    // 2.5 ms at 24 bits and 960 bytes for 5 ms at 16 bits.
    if (s.mode == Pcm24)
        s.frameMs = 2.5;
    else if (s.mode == Pcm16 && s.frameMs > 5.0)
        s.frameMs = 5.0;
    s.kbps = std::clamp (s.kbps, 16, 510);
    return s;
}

int32_t frameSamplesFor (double frameMs)
{
    // Adding 0.5 makes the truncating cast round to nearest: 2.5 ms gives 120.5 and so 120
    // samples.
    return (int32_t) (frameMs * 48000.0 / 1000.0 + 0.5);
}

void AudioCodec::EncoderDeleter::operator() (OpusEncoder* e) const
{
    opus_encoder_destroy (e);
}

int32_t encoderExpectedLossPercent (int32_t measuredPercent)
{
    return std::clamp (measuredPercent, 0, largestMusicLayerLossPercent);
}

AudioCodec::AudioCodec() = default;
AudioCodec::~AudioCodec() = default;

void AudioCodec::configure (const CodecSettings& settings)
{
    const CodecSettings s = normalizeCodecSettings (settings);
    mode = s.mode;
    kbps = s.kbps;
    frameMs = s.frameMs;
    lowDelay = s.lowDelay;
    redundancy = s.redundancy;
    frameSamples = frameSamplesFor (frameMs);
    // These values must match what the new encoder is told below (two channels, 0 percent loss),
    // because later calls skip the encoder when the stored value is unchanged.
    codedChannels = 2;
    expectedLossPercent = 0;
    carriesFec = false;
    ready = false;
    encoder.reset();

    if (frameSamples != 120 && frameSamples != 240 && frameSamples != 480 && frameSamples != 960)
        return;

    if (mode == Opus)
    {
        int error = OPUS_OK;
        // Only bit 0 of lowDelay is looked at here.
        const int application = (lowDelay & 1) ? OPUS_APPLICATION_RESTRICTED_LOWDELAY : OPUS_APPLICATION_AUDIO;
        OpusEncoder* e = opus_encoder_create (48000, 2, application, &error);
        if (error != OPUS_OK || e == nullptr)
        {
            if (e != nullptr)
                opus_encoder_destroy (e);
            return;
        }
        encoder.reset (e);
        opus_encoder_ctl (e, OPUS_SET_BITRATE (kbps * 1000));
        // Constant bitrate makes packets of one size: 128 kbps at 2.5 ms is 40 bytes each.
        opus_encoder_ctl (e, OPUS_SET_VBR (0));
        opus_encoder_ctl (e, OPUS_SET_COMPLEXITY (10));
        opus_encoder_ctl (e, OPUS_SET_SIGNAL (OPUS_SIGNAL_MUSIC));
        // In-band FEC is data of the speech layer, which the restricted low-delay application
        // never codes and which needs frames of 10 ms or more; where it cannot be carried it is
        // switched off rather than left on in name. The library in use knows it only as on (1)
        // or off.
        carriesFec = application == OPUS_APPLICATION_AUDIO && frameSamples >= 480;
        if (opus_encoder_ctl (e, OPUS_SET_INBAND_FEC (carriesFec ? 1 : 0)) != OPUS_OK)
        {
            carriesFec = false;
            encoder.reset();
            return;
        }
        opus_encoder_ctl (e, OPUS_SET_PACKET_LOSS_PERC (0));
        opus_encoder_ctl (e, OPUS_SET_DTX (0));
        opus_encoder_ctl (e, OPUS_SET_FORCE_CHANNELS (2));
    }
    // Set last, so that each early return above leaves encode refusing input. The PCM modes arrive
    // here without an encoder.
    ready = true;
}

int32_t AudioCodec::appliedBitsPerSecond() const
{
    // Mono gets 60 percent of the stereo rate in whole kbps, but at least 16: 128 gives 76000 bits
    // per second, 29 gives 17000, and 28 or less gives 16000.
    if (codedChannels == 1)
        return (kbps >= 29 ? kbps * 60 / 100 : 16) * 1000;
    return kbps * 1000;
}

void AudioCodec::setExpectedLossPercent (int32_t percent)
{
    percent = std::clamp (percent, 0, 100);
    if (percent == expectedLossPercent)
        return;
    expectedLossPercent = percent;
    if (encoder != nullptr)
        opus_encoder_ctl (encoder.get(), OPUS_SET_PACKET_LOSS_PERC (percent));
}

int32_t AudioCodec::lookaheadSamples() const
{
    opus_int32 samples = 0;
    if (encoder != nullptr && opus_encoder_ctl (encoder.get(), OPUS_GET_LOOKAHEAD (&samples)) == OPUS_OK)
        return samples;
    return 0;
}

void AudioCodec::setBitrate (int32_t newKbps)
{
    kbps = newKbps;
    // Goes through the channel rule, so a change made while mono is being coded keeps the reduced
    // rate.
    if (encoder != nullptr)
        opus_encoder_ctl (encoder.get(), OPUS_SET_BITRATE (appliedBitsPerSecond()));
}

int AudioCodec::encode (const float* input, uint8_t* out, int capacity, int channels)
{
    if (! ready || input == nullptr || out == nullptr || capacity <= 0)
        return 0;
    const bool monoFrame = channels == 1;

    if (mode == Pcm24 || mode == Pcm16)
    {
        const int bytesPerSample = mode == Pcm24 ? 3 : 2;
        const int32_t fullScale = mode == Pcm24 ? 8388607 : 32767;
        // The input holds frameSamples left and right pairs even for a mono frame, which then
        // sends just the left sample of each pair.
        const int n = monoFrame ? frameSamples : 2 * frameSamples;
        if (bytesPerSample * n > capacity)
            return 0;
        for (int k = 0; k < n; ++k)
        {
            const uint32_t v = (uint32_t) quantise (monoFrame ? input[2 * k] : input[k], fullScale);
            // Low byte first, in two's complement: -1 in 24 bits becomes FF FF FF.
            for (int b = 0; b < bytesPerSample; ++b)
                out[bytesPerSample * k + b] = (uint8_t) (v >> (8 * b));
        }
        return bytesPerSample * n;
    }

    if (mode != Opus || encoder == nullptr)
        return 0;
    const int wanted = monoFrame ? 1 : 2;
    if (wanted != codedChannels)
    {
        // Stored before the bitrate is set, since appliedBitsPerSecond reads it.
        codedChannels = wanted;
        opus_encoder_ctl (encoder.get(), OPUS_SET_FORCE_CHANNELS (wanted));
        opus_encoder_ctl (encoder.get(), OPUS_SET_BITRATE (appliedBitsPerSecond()));
    }
    const int got = opus_encode_float (encoder.get(), input, frameSamples, out, std::min (capacity, maxOpusPacketBytes));
    return got > 0 ? got : 0;
}

void MonoDetector::reset (bool exactMode)
{
    exact = exactMode;
    mono = false;
    run = 0;
}

bool MonoDetector::analyse (const float* input, int frames, float* monoOut)
{
    float peakL = 0.0f, peakR = 0.0f, maxDiff = 0.0f;
    double eL = 0.0, eR = 0.0, eD = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        const float l = input[2 * i], r = input[2 * i + 1];
        const float d = l - r;
        // std::max keeps the old peak when the new value is NaN, so the peaks can't reveal one;
        // the energy sums stay NaN once they meet it.
        peakL = std::max (peakL, std::abs (l));
        peakR = std::max (peakR, std::abs (r));
        maxDiff = std::max (maxDiff, std::abs (d));
        eL += (double) l * l;
        eR += (double) r * r;
        eD += (double) d * d;
    }
    // A NaN anywhere must count as real stereo: every test below is written so that NaN fails it.
    const bool anyNan = std::isnan (eL) || std::isnan (eR) || std::isnan (eD);
    const float peak = std::max (peakL, peakR);
    const bool silent = ! anyNan && peak <= 1e-7f;
    bool same, leftQuiet, rightQuiet;
    if (exact)
    {
        same = ! anyNan && maxDiff <= 1e-7f;
        leftQuiet = ! anyNan && peakL <= 1e-7f;
        rightQuiet = ! anyNan && peakR <= 1e-7f;
    }
    else
    {
        // Relative limits, so loudness does not matter: the difference must lie 60 dB below the
        // summed energy, and a quiet side 80 dB below the other.
        same = ! anyNan && eD <= (eL + eR) * 1e-6;
        leftQuiet = ! anyNan && eL <= eR * 1e-8;
        rightQuiet = ! anyNan && eR <= eL * 1e-8;
    }

    // A single block of real stereo ends mono at once, while entering it takes a full run.
    if (! silent && ! same && ! leftQuiet && ! rightQuiet)
    {
        mono = false;
        run = 0;
        return false;
    }
    // Silence can't start a run, but it does extend one that has begun.
    if (silent && ! mono && run == 0)
        return false;

    // Summed in 64 bits and capped when stored, so a long run can't overflow. With blocks of 120
    // frames, the 400th reaches 48000, one second at 48 kHz, and is the first returned as mono.
    const int64_t sum = (int64_t) run + std::max (frames, 0);
    run = (int32_t) std::min<int64_t> (sum, 192000);
    if (sum < 48000 && ! mono)
        return false;
    if (sum >= 48000)
        mono = true;

    for (int i = 0; i < frames; ++i)
    {
        const float l = input[2 * i], r = input[2 * i + 1];
        // With one side quiet the other is taken at full level; averaging 0.5 and 0 would halve it
        // to 0.25.
        if (leftQuiet && ! rightQuiet)
            monoOut[i] = r;
        else if (rightQuiet && ! leftQuiet)
            monoOut[i] = l;
        else
            monoOut[i] = (l + r) * 0.5f;
    }
    return true;
}
} // namespace tamzo::orvixlink
