// Audio frames and the sender: the parser's boundaries, the builder's clamps and
// limits, and the sender's redundancy, mono and counters across codec changes.

#include "net/orvixlink/room/AudioFrame.h"
#include "net/orvixlink/room/AudioDecoder.h"
#include "net/orvixlink/room/AudioSender.h"

#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tamzo::orvixlink;

namespace
{
// Builds the fixed 12-byte header that the parser cases start from: kind '0', flags with the codec
// mode in the low bits and 0x10 for redundancy, then sequence, timestamp and sample count, each
// low byte first. The casts keep just the low 16 bits of samples, so 0x8078 goes out as 0x78,
// 0x80.
std::vector<uint8_t> frameHeader (uint8_t flags, int samples, uint8_t channels, uint8_t distance)
{
    return { '0', flags, 0x34, 0x12, 1, 2, 3, 4, (uint8_t) samples, (uint8_t) (samples >> 8), channels, distance };
}

// Interleaved stereo at amplitude 0.3, left 440 Hz and right 1000 Hz. Time is taken from i +
// offset, so blocks built with advancing offsets join without a phase jump. With sameChannels the
// right sample is a bit-exact copy of the left, which is what lets a sender count equal channels.
std::vector<float> sines (int frames, int offset, bool sameChannels)
{
    std::vector<float> v (2 * (size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = (i + offset) / 48000.0;
        v[2 * (size_t) i] = 0.3f * (float) std::sin (2 * M_PI * 440 * t);
        v[2 * (size_t) i + 1] = sameChannels ? v[2 * (size_t) i] : 0.3f * (float) std::sin (2 * M_PI * 1000 * t);
    }
    return v;
}

// Fields not named here keep the defaults of CodecSettings.
CodecSettings settingsOf (int32_t mode, double frameMs, int32_t kbps, uint8_t redundancy)
{
    CodecSettings s;
    s.mode = mode;
    s.frameMs = frameMs;
    s.kbps = kbps;
    s.redundancy = redundancy;
    return s;
}
} // namespace

TEST (AudioFrame, parserBoundaries)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool valid;
    };
    auto withPayload = [] (std::vector<uint8_t> h, std::vector<uint8_t> tail)
    {
        h.insert (h.end(), tail.begin(), tail.end());
        return h;
    };
    // The limits sit in pairs of neighbours: 15 and 16, 2880 and 2881 samples. With flag 0x10 a
    // two-byte length p of the main payload follows the header, and the rest is redundant data. Of
    // the two bytes left after p, p = 3 runs past the end and p = 2 takes both, which is still
    // valid with an empty redundant part; p = 0 is refused like an empty plain payload.
    const std::vector<Case> cases = {
        { "11 bytes", { '0', 0, 0, 0, 0, 0, 0, 0, 120, 0, 2 }, false },
        { "header only: empty payload", frameHeader (0, 120, 2, 0), false },
        { "one payload byte", withPayload (frameHeader (0, 120, 2, 0), { 9 }), true },
        { "mode 3", withPayload (frameHeader (3, 120, 2, 0), { 9 }), false },
        { "mode 2", withPayload (frameHeader (2, 120, 2, 0), { 9 }), true },
        { "15 samples", withPayload (frameHeader (0, 15, 2, 0), { 9 }), false },
        { "16 samples", withPayload (frameHeader (0, 16, 2, 0), { 9 }), true },
        { "2880 samples", withPayload (frameHeader (0, 2880, 2, 0), { 9 }), true },
        { "2881 samples", withPayload (frameHeader (0, 2881, 2, 0), { 9 }), false },
        { "negative samples", withPayload (frameHeader (0, 0x8078, 2, 0), { 9 }), false },
        { "3 channels", withPayload (frameHeader (0, 120, 3, 0), { 9 }), false },
        { "0 channels", withPayload (frameHeader (0, 120, 0, 0), { 9 }), false },
        { "wrong kind", withPayload ({ '1', 0, 0, 0, 0, 0, 0, 0, 120, 0, 2, 0 }, { 9 }), false },
        { "redundancy distance 0", withPayload (frameHeader (0x10, 120, 2, 0), { 1, 0, 9, 8 }), false },
        { "redundancy distance 4", withPayload (frameHeader (0x10, 120, 2, 4), { 1, 0, 9, 8 }), false },
        { "redundancy, 13 bytes", withPayload (frameHeader (0x10, 120, 2, 1), { 1 }), false },
        { "redundancy, p past the end", withPayload (frameHeader (0x10, 120, 2, 1), { 3, 0, 9, 8 }), false },
        { "redundancy, p = 0", withPayload (frameHeader (0x10, 120, 2, 1), { 0, 0, 9, 8 }), false },
        { "redundancy, nothing redundant left", withPayload (frameHeader (0x10, 120, 2, 1), { 2, 0, 9, 8 }), true },
        { "redundancy", withPayload (frameHeader (0x11, 240, 1, 3), { 1, 0, 9, 8, 7 }), true },
    };
    for (const auto& c : cases)
    {
        ParsedAudioFrame f;
        EXPECT_EQ (parseAudioFrame (c.bytes.data(), (int) c.bytes.size(), f), c.valid) << c.what;
    }

    // Flags 0x11 are mode 1 plus the redundancy bit. Here p = 1, so byte 9 is the payload and 8, 7
    // are the redundant part.
    auto full = withPayload (frameHeader (0x11, 240, 1, 3), { 1, 0, 9, 8, 7 });
    ParsedAudioFrame f;
    ASSERT_TRUE (parseAudioFrame (full.data(), (int) full.size(), f));
    EXPECT_EQ (f.codecMode, 1);
    EXPECT_EQ (f.sequence, 0x1234);
    EXPECT_EQ (f.timestamp, 0x04030201u);
    EXPECT_EQ (f.samplesPerChannel, 240);
    EXPECT_EQ (f.channels, 1);
    EXPECT_EQ (f.distance, 3);
    ASSERT_EQ (f.payloadLength, 1);
    EXPECT_EQ (f.payload[0], 9);
    ASSERT_EQ (f.redundantLength, 2);
    EXPECT_EQ (f.redundant[0], 8);
}

TEST (AudioFrame, builderLimitsAndClamps)
{
    std::vector<uint8_t> out (2000), payload (1388, 0x55), red (10, 0xAA);
    // 12 header bytes + 1388 = 1400, the largest frame allowed. Redundancy costs two more bytes
    // for its length field: 12 + 2 + 1380 + 10 = 1404.
    EXPECT_EQ (buildAudioFrame (out.data(), 2000, 0, 1, 2, 480, 2, payload.data(), 1388, nullptr, 0, 0), 1400);
    EXPECT_EQ (buildAudioFrame (out.data(), 2000, 0, 1, 2, 480, 2, payload.data(), 1389, nullptr, 0, 0), 0) << "above 1400";
    EXPECT_EQ (buildAudioFrame (out.data(), 1399, 0, 1, 2, 480, 2, payload.data(), 1388, nullptr, 0, 0), 0) << "above the capacity";
    EXPECT_EQ (buildAudioFrame (out.data(), 2000, 0, 1, 2, 480, 2, payload.data(), 1380, red.data(), 10, 1), 0) << "1404 with redundancy";
    std::vector<uint8_t> huge (70000);
    // The stated capacity is larger than the 65548 bytes this frame would take, so the refusal has
    // to come from the payload length or the frame limit, and before anything is copied, as out
    // holds only 2000 bytes.
    EXPECT_EQ (buildAudioFrame (out.data(), 100000, 0, 1, 2, 480, 2, huge.data(), 65536, nullptr, 0, 0), 0);

    // The distance is clamped to 1..3 on writing, because the parser refuses a redundant frame
    // with distance 0 or 4. The size is 12 + 2 + 20 + 10 = 44.
    for (auto [asked, written] : { std::pair { 0, 1 }, { 5, 3 }, { 2, 2 } })
    {
        const int n = buildAudioFrame (out.data(), 2000, 2, 7, 9, 120, 2, payload.data(), 20, red.data(), 10, asked);
        ASSERT_EQ (n, 44);
        EXPECT_EQ (out[11], written) << "distance " << asked;
        ParsedAudioFrame f;
        ASSERT_TRUE (parseAudioFrame (out.data(), n, f));
        EXPECT_EQ (f.payloadLength, 20);
        EXPECT_EQ (f.redundantLength, 10);
    }
    // Without redundant bytes both the flag and the length field are left out: 12 + 20 = 32,
    // although a pointer and a distance were given.
    const int plain = buildAudioFrame (out.data(), 2000, 0, 1, 2, 480, 2, payload.data(), 20, red.data(), 0, 1);
    EXPECT_EQ (plain, 32) << "r = 0 writes no redundancy";
    EXPECT_EQ (out[1] & 0x10, 0);
}

TEST (AudioSender, redundancyFollowsTheEstimateAndCodecChanges)
{
    struct FitCase
    {
        int32_t mode;
        double frameMs;
        int32_t kbps;
        bool fits;
    };
    // The 14 is the header plus the length field. The estimate accepts 1300 and refuses 1310, so
    // it is stricter than the 1400 of the builder. Opus adds 3 bytes to each payload: 20 ms at 256
    // kbps is 640 + 3. PCM sizes are exact: 120 stereo frames of 3 bytes per sample are 720.
    const FitCase fits[] = {
        { Opus, 10.0, 510, true }, // 638 + 3 bytes: 2 × 641 + 14 = 1296
        { Opus, 20.0, 256, true }, // 2 × 643 + 14 = 1300
        { Opus, 20.0, 258, false }, // 2 × 648 + 14 = 1310
        { Pcm24, 2.5, 64, false }, // 2 × 720 + 14
        { Pcm16, 2.5, 64, true }, // 2 × 480 + 14
        { Pcm16, 5.0, 64, false }, // 2 × 960 + 14
    };
    for (const auto& c : fits)
        EXPECT_EQ (redundancyFits (normalizeCodecSettings (settingsOf (c.mode, c.frameMs, c.kbps, 1))), c.fits) << c.mode << " " << c.frameMs << " " << c.kbps;

    AudioSender sender (settingsOf (Opus, 10.0, 64, 1));
    ASSERT_TRUE (sender.redundancyAllowed);
    std::vector<uint8_t> out (1416);
    int offset = 0;
    // Each call overwrites out, so later checks on a returned frame look at its numbers and at
    // whether redundant is null, not at the bytes behind it.
    auto send = [&] (bool same)
    {
        auto in = sines (sender.frameSamples(), offset, same);
        offset += sender.frameSamples();
        const int n = sender.encode (in.data(), out.data(), (int) out.size());
        ParsedAudioFrame f;
        EXPECT_TRUE (parseAudioFrame (out.data(), n, f));
        return f;
    };
    ParsedAudioFrame first = send (false);
    EXPECT_EQ (first.redundant, nullptr) << "nothing before the first frame";
    ParsedAudioFrame second = send (false);
    ASSERT_NE (second.redundant, nullptr);
    EXPECT_EQ (second.distance, 1);
    EXPECT_EQ (second.sequence, 1);
    EXPECT_EQ (second.timestamp, 480u);
    EXPECT_EQ (second.redundantLength, 80) << "64 kbps, 10 ms, constant bitrate";

    // Mono after a second of equal channels: the first mono frame carries no redundancy.
    int firstMono = -1;
    // At 480 samples a block, 48000 equal samples are complete with the 100th block, i = 99. The
    // remaining ten blocks check that redundancy comes back once the previous payload is mono too;
    // the header has a single channel count, which must hold for both payloads.
    for (int i = 0; i < 110; ++i)
    {
        const ParsedAudioFrame f = send (true);
        if (f.channels == 1 && firstMono < 0)
        {
            firstMono = i;
            EXPECT_EQ (f.redundant, nullptr) << "a mono frame after a stereo one";
        }
        else if (f.channels == 1)
        {
            EXPECT_NE (f.redundant, nullptr);
        }
    }
    EXPECT_EQ (firstMono, 99) << "mono from the block that completes 48000 samples";

    // 2 + 110 frames have gone out, numbered 0 to 111, so the next is 112. The timestamp counts
    // samples, and all of those so far were in blocks of 480.
    sender.reconfigure (settingsOf (Pcm16, 2.5, 64, 1));
    EXPECT_EQ (sender.frameSamples(), 120);
    ParsedAudioFrame pcm = send (false);
    EXPECT_EQ (pcm.codecMode, 1);
    EXPECT_EQ (pcm.redundant, nullptr) << "the first frame after a codec change";
    EXPECT_EQ (pcm.sequence, 112) << "sequence runs on";
    EXPECT_EQ (pcm.timestamp, 112u * 480u);
    EXPECT_NE (send (false).redundant, nullptr);

    // A kbps change alone keeps the codec and its previous payload.
    AudioSender opus (settingsOf (Opus, 10.0, 64, 1));
    auto in = sines (480, 0, false);
    opus.encode (in.data(), out.data(), (int) out.size());
    opus.reconfigure (settingsOf (Opus, 10.0, 96, 1));
    ParsedAudioFrame f;
    // encode runs while the arguments are evaluated, so out is filled before the parser reads it.
    // The new payload is 96 kbps × 10 ms = 120 bytes, while the redundant one still has the 80
    // bytes of the 64 kbps frame.
    ASSERT_TRUE (parseAudioFrame (out.data(), opus.encode (in.data(), out.data(), (int) out.size()), f));
    EXPECT_EQ (f.payloadLength, 120);
    EXPECT_EQ (f.redundantLength, 80);

    // A frame whose redundancy would not fit the buffer goes out without it.
    const int n = opus.encode (in.data(), out.data(), 12 + 120 + 10);
    ASSERT_TRUE (parseAudioFrame (out.data(), n, f));
    EXPECT_EQ (f.redundant, nullptr);
}

TEST (AudioSender, nothingIsBuiltWhenTheCodecGivesNothing)
{
    AudioSender sender (settingsOf (Pcm24, 2.5, 64, 0));
    auto in = sines (120, 0, false);
    std::vector<uint8_t> out (1416);
    ASSERT_GT (sender.encode (in.data(), out.data(), (int) out.size()), 0);
    // The frame needs 12 + 720 bytes, so 100 are too few. A call that returns 0 must leave
    // sequence, timestamp and framesBuilt as the one successful frame set them.
    EXPECT_EQ (sender.encode (in.data(), out.data(), 100), 0);
    EXPECT_EQ (sender.sequence, 1);
    EXPECT_EQ (sender.timestamp, 120u);
    EXPECT_EQ (sender.framesBuilt, 1u);

    // The sender has already encoded before the count starts, so this covers the steady state of
    // the PCM path and not its first frame.
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         {
                                                                             for (int i = 0; i < 20; ++i)
                                                                                 sender.encode (in.data(), out.data(), (int) out.size()); });
    EXPECT_EQ (allocations, 0);
}

TEST (AudioSender, framesDecodeBackToTheInput)
{
    AudioSender sender (settingsOf (Pcm24, 2.5, 64, 1));
    // One decoder takes all frames in order with no loss between them, so no resume cross-fade
    // alters the samples and the comparison can be direct. The tolerance of 1e-6 is about eight
    // steps of 24-bit PCM.
    AudioDecoder decoder;
    std::vector<uint8_t> out (1416);
    std::vector<float> decoded (240);
    for (int i = 0; i < 5; ++i)
    {
        // The offset gives each block different samples, so a repeated or stale payload would fail
        // the comparison.
        auto in = sines (120, 120 * i, false);
        const int n = sender.encode (in.data(), out.data(), (int) out.size());
        ParsedAudioFrame f;
        ASSERT_TRUE (parseAudioFrame (out.data(), n, f));
        ASSERT_TRUE (decoder.decode (f.codecMode, f.payload, f.payloadLength, f.samplesPerChannel, decoded.data(), f.channels));
        for (size_t k = 0; k < 240; ++k)
            ASSERT_NEAR (decoded[k], in[k], 1e-6);
    }
}
