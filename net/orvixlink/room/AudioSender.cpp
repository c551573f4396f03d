/*
 * Runs each block of input through the mono decision, the codec and the frame builder, then keeps
 * the payload to repeat in the next frame. Sequence, timestamp and the kept payload move on only
 * when a frame was built. Reconfiguring replaces the codec only where it must, and drops the kept
 * payload with it.
 */
#include "net/orvixlink/room/AudioSender.h"

#include "net/orvixlink/room/AudioFrame.h"

#include <cmath>
#include <cstring>

namespace tamzo::orvixlink
{
// PCM is reckoned as stereo. Opus at 10 ms and 64 kbps gives 80 + 3 bytes, so 180 in all, which
// fits; Pcm24 at 2.5 ms gives 720 bytes, so 1454, which does not.
bool redundancyFits (const CodecSettings& settings)
{
    double payloadBytes;
    if (settings.mode == Opus)
        payloadBytes = std::ceil (settings.frameMs * settings.kbps * 0.125) + 3.0;
    else
        payloadBytes = (settings.mode == Pcm16 ? 4.0 : 6.0) * frameSamplesFor (settings.frameMs);
    return 2.0 * payloadBytes + 14.0 <= 1300.0;
}

AudioSender::AudioSender (const CodecSettings& s)
    : settings (normalizeCodecSettings (s)),
      codec (std::make_unique<AudioCodec>()),
      payload (maxAudioFrameBytes)
{
    codec->configure (settings);
    redundancyAllowed = settings.redundancy == 1 && redundancyFits (settings);
    monoDetector.reset (settings.mode != Opus);
    // Reserved up front so that the assign in encode needs no allocation.
    previous.reserve (maxAudioFrameBytes);
    downmix.resize (2 * (size_t) codec->frameSamples);
}

void AudioSender::reconfigure (const CodecSettings& newSettings)
{
    const CodecSettings s = normalizeCodecSettings (newSettings);
    if (s.mode != codec->mode || frameSamplesFor (s.frameMs) != codec->frameSamples || s.lowDelay != codec->lowDelay)
    {
        // The detector only depends on Opus or not, so a change between the PCM modes keeps its
        // state.
        const bool opusChanged = (s.mode == Opus) != (codec->mode == Opus);
        auto fresh = std::make_unique<AudioCodec>();
        fresh->configure (s);
        // A new codec starts with no expected loss, so the stored value is handed on.
        fresh->setExpectedLossPercent (expectedLossPercent);
        codec = std::move (fresh);
        havePrevious = false;
        if (opusChanged)
            monoDetector.reset (s.mode != Opus);
        downmix.resize (2 * (size_t) codec->frameSamples);
    }
    else if (s.mode == Opus && s.kbps != codec->kbps)
    {
        codec->setBitrate (s.kbps);
    }
    settings = s;
    redundancyAllowed = settings.redundancy == 1 && redundancyFits (settings);
}

void AudioSender::setExpectedLossPercent (int32_t percent)
{
    expectedLossPercent = percent;
    codec->setExpectedLossPercent (percent);
}

int AudioSender::encode (const float* input, uint8_t* out, int capacity)
{
    if (input == nullptr || out == nullptr)
        return 0;
    const int n = codec->frameSamples;
    downmix.resize (2 * (size_t) n);
    float* monoBlock = downmix.data() + n;
    const bool mono = monoDetector.analyse (input, n, monoBlock);
    const float* source = input;
    if (mono)
    {
        // The mono block sits in the second half; spreading it forwards into the first half is
        // safe, as frame i overwrites indices 2i and 2i + 1 only, below every unread n + j (j > i).
        for (int i = 0; i < n; ++i)
        {
            const float v = monoBlock[i];
            downmix[(size_t) (2 * i)] = v;
            downmix[(size_t) (2 * i + 1)] = v;
        }
        source = downmix.data();
    }
    const int c = mono ? 1 : 2;
    const int p = codec->encode (source, payload.data(), maxAudioFrameBytes, c);
    if (p < 1)
        return 0;

    const uint8_t mode = codec->mode == Opus ? 0 : (codec->mode == Pcm16 ? 1 : 2);
    int length = 0;
    // A frame has one mode and one channel field for both payloads, so the previous one goes in
    // only if it matches.
    if (redundancyAllowed && havePrevious && previousMode == mode && previousChannels == c)
        length = buildAudioFrame (out, capacity, mode, sequence, timestamp, n, c, payload.data(), p, previous.data(), (int) previous.size(), 1);
    // The fit was only an estimate: payloads of 750 and 700 bytes would make 1464, over the limit,
    // so the frame is built again without redundancy.
    if (length == 0)
        length = buildAudioFrame (out, capacity, mode, sequence, timestamp, n, c, payload.data(), p, nullptr, 0, 0);
    if (length == 0)
        return 0;

    // Replaced only now, since the build above still read the older payload.
    previous.assign (payload.data(), payload.data() + p);
    havePrevious = true;
    previousMode = mode;
    previousChannels = c;
    lastChannels = c;
    lastPayloadLength = p;
    ++sequence;
    timestamp += (uint32_t) n;
    ++framesBuilt;
    return length;
}
} // namespace tamzo::orvixlink
