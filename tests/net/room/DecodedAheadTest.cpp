// Opus frames decoded ahead by the receive side, driven step by step in the
// orders the two threads can interleave: a frame is taken only when it was
// decoded from the pull decoder's own state and from the same bytes, and the
// samples taken are those the pull would have decoded.

#include "net/orvixlink/room/DecodedAhead.h"
#include "net/orvixlink/room/AudioCodec.h"
#include "net/orvixlink/room/AudioFrame.h"
#include "net/orvixlink/room/AudioSender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tamzo::orvixlink;

namespace
{
/** Six 5 ms Opus frames of a tone at toneHz, as a sender writes them. */
std::vector<std::vector<uint8_t>> opusFrames (double toneHz)
{
    CodecSettings settings;
    settings.mode = Opus;
    settings.kbps = 128;
    settings.frameMs = 5.0;
    AudioSender sender (settings);
    const int n = sender.frameSamples();
    std::vector<float> in (2 * (size_t) n);
    std::vector<std::vector<uint8_t>> frames;
    int64_t phase = 0;
    for (int k = 0; k < 6; ++k)
    {
        for (int i = 0; i < n; ++i, ++phase)
            in[(size_t) 2 * i] = in[(size_t) 2 * i + 1] = 0.5f * (float) std::sin (2.0 * M_PI * toneHz * (double) phase / 48000.0);
        std::vector<uint8_t> frame (maxAudioFrameBytes);
        frame.resize ((size_t) std::max (0, sender.encode (in.data(), frame.data(), (int) frame.size())));
        frames.push_back (std::move (frame));
    }
    return frames;
}

ParsedAudioFrame parsed (const std::vector<uint8_t>& bytes)
{
    ParsedAudioFrame f;
    EXPECT_TRUE (parseAudioFrame (bytes.data(), (int) bytes.size(), f));
    return f;
}
} // namespace

TEST (DecodedAhead, onlyFramesDecodedFromThePullsOwnStateAndBytesAreTaken)
{
    const auto tone = opusFrames (440.0), other = opusFrames (700.0);
    std::vector<ParsedAudioFrame> f;
    for (const auto& bytes : tone)
        f.push_back (parsed (bytes));
    const ParsedAudioFrame restarted = parsed (other[4]);
    ASSERT_EQ (f[4].sequence, restarted.sequence);
    const int n = f[0].samplesPerChannel;

    DecodedAhead ahead;
    AudioDecoder pullDecoder, reference;
    std::vector<float> out (2 * (size_t) n), expected (2 * (size_t) n);
    const auto take = [&] (const ParsedAudioFrame& x)
    { return ahead.takeRealTime (x.sequence, x.payload, x.payloadLength, n, pullDecoder, out.data()); };
    const auto decodeBoth = [&] (const ParsedAudioFrame& x)
    {
        ahead.beforeDirectUseRealTime (pullDecoder);
        pullDecoder.decode (Opus, x.payload, x.payloadLength, n, out.data(), 2);
        reference.decode (Opus, x.payload, x.payloadLength, n, expected.data(), 2);
    };

    // Nothing is decoded before the pull has handed a state over.
    ahead.receive (f[0]);
    EXPECT_FALSE (take (f[0]));
    decodeBoth (f[0]);
    EXPECT_EQ (out, expected);
    ahead.endPullRealTime (pullDecoder, 1);

    ahead.receive (f[1]);
    ASSERT_TRUE (take (f[1]));
    reference.decode (Opus, f[1].payload, f[1].payloadLength, n, expected.data(), 2);
    EXPECT_EQ (out, expected);

    // Frame 2 is missing when the pull reaches it, so the pull conceals it; frames 2 and 3
    // arrive while that pull still runs, and the receive side decodes them from the state
    // without the concealment. Frame 3, decoded from the wrong state, is not taken.
    ahead.beforeDirectUseRealTime (pullDecoder);
    pullDecoder.conceal (n, out.data());
    reference.conceal (n, expected.data());
    EXPECT_EQ (out, expected);
    ahead.receive (f[2]);
    ahead.receive (f[3]);
    ahead.endPullRealTime (pullDecoder, 3);
    EXPECT_FALSE (take (f[3]));
    decodeBoth (f[3]);
    EXPECT_EQ (out, expected) << "the pull's decoder followed frame 1's state";
    ahead.endPullRealTime (pullDecoder, 4);

    // The receive side takes the new state and decodes on from it; a different packet under
    // the sequence it decoded (a restarted stream) is not taken, the packet it decoded is.
    ahead.receive (f[4]);
    EXPECT_FALSE (take (restarted));
    ASSERT_TRUE (take (f[4]));
    reference.decode (Opus, f[4].payload, f[4].payloadLength, n, expected.data(), 2);
    EXPECT_EQ (out, expected);

    // A frame that arrives while the receive side is held off is decoded by the pull; the pull
    // hands its state over again and the next frame is decoded ahead.
    ahead.holdForTest (true);
    ahead.receive (f[5]);
    EXPECT_FALSE (take (f[5]));
    decodeBoth (f[5]);
    EXPECT_EQ (out, expected);
    EXPECT_EQ (ahead.taken.load(), 2u);
}
