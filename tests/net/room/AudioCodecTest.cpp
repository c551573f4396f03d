// The encoder side of room audio: settings normalising, the PCM sample coding
// at its limits, the Opus bitrate under the mono rule (measured from the sizes
// of constant-bitrate packets) and the mono detector's one-second rule.

#include "net/orvixlink/room/AudioCodec.h"
#include "net/orvixlink/room/AudioDecoder.h"
#include "net/orvixlink/room/AudioFrame.h"
#include "net/orvixlink/room/AudioSender.h"

#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace tamzo::orvixlink;

namespace
{
std::vector<float> stereoSine (int frames, double leftHz, double rightHz, float level, int offset = 0)
{
    std::vector<float> v (2 * (size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = (double) (i + offset) / 48000.0;
        v[2 * (size_t) i] = level * (float) std::sin (2.0 * M_PI * leftHz * t);
        v[2 * (size_t) i + 1] = level * (float) std::sin (2.0 * M_PI * rightHz * t);
    }
    return v;
}

CodecSettings settingsOf (int32_t mode, double frameMs, int32_t kbps = 64)
{
    CodecSettings s;
    s.mode = mode;
    s.frameMs = frameMs;
    s.kbps = kbps;
    return s;
}

int32_t sampleAt (const std::vector<uint8_t>& bytes, int index, int width)
{
    uint32_t v = 0;
    for (int b = 0; b < width; ++b)
        v |= (uint32_t) bytes[(size_t) (width * index + b)] << (8 * b);
    const int shift = 32 - 8 * width;
    return (int32_t) (v << shift) >> shift;
}

/** A vowel-like test signal, mono: a pulse train gliding around 120 Hz through two formant
    resonators that move at every syllable (four a second), under a syllabic envelope with a
    pause. The loss of such a frame is what in-band FEC is for: concealment continues the last
    pitch period and misses each onset and formant change, the FEC copy codes the frame itself. */
std::vector<float> vowelLike (int frames)
{
    static constexpr double formantsHz[3][2] = { { 700, 1200 }, { 300, 2300 }, { 500, 900 } };
    std::vector<float> v ((size_t) frames);
    double phase = 0, y1[2] = {}, y2[2] = {}, peak = 0;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / 48000.0;
        const double pitchHz = 120 + 30 * std::sin (2 * M_PI * 0.7 * t) + 15 * std::sin (2 * M_PI * 2.3 * t);
        phase += pitchHz / 48000.0;
        const double pulse = phase >= 1.0 ? 1.0 : 0.0;
        phase -= std::floor (phase);
        const int syllable = (int) (t * 4.0);
        double sum = 0;
        for (int j = 0; j < 2; ++j)
        {
            const double r = std::exp (-M_PI * 90.0 / 48000.0);
            const double c = 2 * r * std::cos (2 * M_PI * formantsHz[syllable % 3][j] / 48000.0);
            const double y = pulse + c * y1[j] - r * r * y2[j];
            y2[j] = y1[j];
            y1[j] = y;
            sum += j == 0 ? y : 0.5 * y;
        }
        const double within = t * 4.0 - syllable;
        v[(size_t) i] = (float) (sum * (within < 0.7 ? std::sin (M_PI * within / 0.7) : 0.0));
        peak = std::max (peak, std::abs ((double) v[(size_t) i]));
    }
    for (auto& x : v)
        x = (float) (x * 0.5 / peak);
    return v;
}
} // namespace

TEST (AudioCodec, normalisingSnapsFrameDurationsAndClampsBitrates)
{
    struct Case
    {
        int32_t mode;
        double asked;
        int32_t kbps;
        double frameMs;
        int32_t frameSamples;
        int32_t normalisedKbps;
    };
    const Case cases[] = {
        { Opus, 3.75, 64, 2.5, 120, 64 },
        { Opus, 7.5, 64, 5.0, 240, 64 },
        { Opus, 15.0, 64, 10.0, 480, 64 },
        { Opus, 40.0, 64, 20.0, 960, 64 },
        { Opus, std::numeric_limits<double>::quiet_NaN(), 64, 2.5, 120, 64 },
        { Opus, -3.0, 0, 2.5, 120, 16 },
        { Opus, 10.0, 600, 10.0, 480, 510 },
        { Opus, 10.0, -5, 10.0, 480, 16 },
        { Pcm24, 20.0, 64, 2.5, 120, 64 },
        { Pcm16, 20.0, 64, 5.0, 240, 64 },
        { Pcm16, 2.5, 64, 2.5, 120, 64 },
    };
    for (const auto& c : cases)
    {
        const CodecSettings s = normalizeCodecSettings (settingsOf (c.mode, c.asked, c.kbps));
        EXPECT_EQ (s.frameMs, c.frameMs) << "mode " << c.mode << " asked " << c.asked;
        EXPECT_EQ (s.kbps, c.normalisedKbps) << "kbps " << c.kbps;
        AudioCodec codec;
        codec.configure (settingsOf (c.mode, c.asked, c.kbps));
        EXPECT_TRUE (codec.ready);
        EXPECT_EQ (codec.frameSamples, c.frameSamples);
    }
}

TEST (AudioCodec, pcmCodesLimitsNanAndLengths)
{
    struct Case
    {
        int32_t mode;
        float in;
        int32_t expected;
    };
    const Case cases[] = {
        { Pcm16, -1.0f, -32767 },
        { Pcm16, 1.5f, 32767 },
        { Pcm16, -7.0f, -32767 },
        { Pcm16, std::numeric_limits<float>::quiet_NaN(), 0 },
        { Pcm16, 0.5f, 16384 }, // 16383.5 rounds to even
        { Pcm24, 1.0f, 8388607 },
        { Pcm24, -1.0f, -8388607 },
        { Pcm24, std::numeric_limits<float>::quiet_NaN(), 0 },
        { Pcm24, -std::numeric_limits<float>::infinity(), -8388607 },
    };
    for (const auto& c : cases)
    {
        AudioCodec codec;
        codec.configure (settingsOf (c.mode, 2.5));
        std::vector<float> in (2 * 120, 0.0f);
        in[0] = c.in;
        in[1] = c.in;
        std::vector<uint8_t> out (2000);
        const int width = c.mode == Pcm24 ? 3 : 2;
        ASSERT_EQ (codec.encode (in.data(), out.data(), (int) out.size(), 2), width * 240);
        EXPECT_EQ (sampleAt (out, 0, width), c.expected) << "mode " << c.mode << " in " << c.in;
        EXPECT_EQ (sampleAt (out, 1, width), c.expected);
    }

    AudioCodec pcm24;
    pcm24.configure (settingsOf (Pcm24, 2.5));
    std::vector<float> in (2 * 120, 1.0f);
    std::vector<uint8_t> out (2000);
    ASSERT_EQ (pcm24.encode (in.data(), out.data(), (int) out.size(), 2), 720);
    EXPECT_EQ (out[0], 0xFF);
    EXPECT_EQ (out[1], 0xFF);
    EXPECT_EQ (out[2], 0x7F);
    EXPECT_EQ (pcm24.encode (in.data(), out.data(), (int) out.size(), 1), 360);
    EXPECT_EQ (pcm24.encode (in.data(), out.data(), 719, 2), 0) << "a buffer too small gives nothing";

    AudioCodec pcm16;
    pcm16.configure (settingsOf (Pcm16, 5.0));
    std::vector<float> in240 (2 * 240, 0.25f);
    EXPECT_EQ (pcm16.encode (in240.data(), out.data(), (int) out.size(), 2), 960);

    // Mono takes the left channel, sample k at input[2k].
    std::vector<float> lr (2 * 120);
    for (int i = 0; i < 120; ++i)
    {
        lr[2 * (size_t) i] = 0.5f;
        lr[2 * (size_t) i + 1] = -0.5f;
    }
    ASSERT_EQ (pcm16.encode (in240.data(), out.data(), (int) out.size(), 1), 480);
    AudioCodec monoPcm;
    monoPcm.configure (settingsOf (Pcm16, 2.5));
    ASSERT_EQ (monoPcm.encode (lr.data(), out.data(), (int) out.size(), 1), 240);
    for (int k = 0; k < 120; ++k)
        ASSERT_EQ (sampleAt (out, k, 2), 16384);
}

TEST (AudioCodec, opusBitrateFollowsTheMonoRule)
{
    // Constant bitrate: a 10 ms packet holds kbps × 10 / 8 bytes.
    struct Case
    {
        int32_t kbps;
        int stereoBytes;
        int monoBytes;
    };
    const Case cases[] = {
        { 40, 50, 30 }, // mono at 24 kbps
        { 28, 35, 20 }, // mono at 16 kbps
        { 128, 160, 95 }, // mono at 76 kbps
    };
    for (const auto& c : cases)
    {
        AudioCodec codec;
        codec.configure (settingsOf (Opus, 10.0, c.kbps));
        ASSERT_TRUE (codec.ready);
        std::vector<uint8_t> out (1500);
        int offset = 0;
        auto next = [&] (int channels)
        {
            auto in = stereoSine (480, 440.0, channels == 1 ? 440.0 : 660.0, 0.3f, offset);
            offset += 480;
            return codec.encode (in.data(), out.data(), (int) out.size(), channels);
        };
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (next (2), c.stereoBytes) << c.kbps << " kbps stereo";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (next (1), c.monoBytes) << c.kbps << " kbps mono";
        EXPECT_EQ (codec.codedChannels, 1);
        EXPECT_EQ (next (2), c.stereoBytes) << "back to stereo uses the stored kbps";
        codec.setBitrate (c.kbps * 2);
        EXPECT_EQ (next (2), 2 * c.stereoBytes);
    }

    AudioCodec capped;
    capped.configure (settingsOf (Opus, 20.0, 510));
    std::vector<uint8_t> out (1500);
    auto in = stereoSine (960, 440.0, 660.0, 0.3f);
    EXPECT_EQ (capped.encode (in.data(), out.data(), (int) out.size(), 2), 1275) << "the packet limit holds";
    EXPECT_LE (capped.encode (in.data(), out.data(), 300, 2), 300);
}

TEST (AudioCodec, encodingAllocatesNothing)
{
    for (int32_t mode : { (int32_t) Opus, (int32_t) Pcm16, (int32_t) Pcm24 })
    {
        AudioCodec codec;
        codec.configure (settingsOf (mode, 2.5));
        auto in = stereoSine (120, 440.0, 660.0, 0.3f);
        std::vector<uint8_t> out (1500);
        const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                             {
                                                                                 for (int i = 0; i < 10; ++i)
                                                                                     codec.encode (in.data(), out.data(), (int) out.size(), i % 2 + 1); });
        EXPECT_EQ (allocations, 0) << "mode " << mode;
    }
}

TEST (MonoDetector, goesMonoAtExactlyOneSecondAndBackOnRealStereo)
{
    MonoDetector d;
    d.reset (false);
    std::vector<float> mono (480);
    auto same = stereoSine (480, 440.0, 440.0, 0.5f);
    for (int block = 1; block < 100; ++block)
        ASSERT_FALSE (d.analyse (same.data(), 480, mono.data())) << "block " << block;
    EXPECT_TRUE (d.analyse (same.data(), 480, mono.data())) << "48000 samples reached";
    EXPECT_TRUE (d.mono);
    EXPECT_FLOAT_EQ (mono[100], same[200]);

    auto stereo = stereoSine (480, 440.0, 660.0, 0.5f);
    EXPECT_FALSE (d.analyse (stereo.data(), 480, mono.data()));
    EXPECT_EQ (d.run, 0);
    EXPECT_FALSE (d.analyse (same.data(), 480, mono.data())) << "the count starts again";

    // Uneven blocks: the block that takes the run to 48000 is the first mono one.
    MonoDetector uneven;
    uneven.reset (false);
    std::vector<float> big (2 * 47999, 0.25f), small (2, 0.25f), m (47999);
    EXPECT_FALSE (uneven.analyse (big.data(), 47999, m.data()));
    EXPECT_TRUE (uneven.analyse (small.data(), 1, m.data()));

    // Silence does not start a run, but counts inside one.
    MonoDetector quiet;
    quiet.reset (false);
    std::vector<float> silence (2 * 480, 0.0f);
    for (int i = 0; i < 200; ++i)
        ASSERT_FALSE (quiet.analyse (silence.data(), 480, mono.data()));
    EXPECT_EQ (quiet.run, 0);
}

TEST (MonoDetector, exactModeAndQuietChannels)
{
    std::vector<float> mono (480);
    auto fill = [] (float diff, double level, bool leftSilent)
    {
        std::vector<float> v = stereoSine (480, 440.0, 440.0, (float) level);
        for (size_t i = 0; i < 480; ++i)
        {
            v[2 * i + 1] += diff * (float) ((i % 2) ? 1 : -1);
            if (leftSilent)
                v[2 * i] = 0.0f;
        }
        return v;
    };
    auto monoAfterOneSecond = [&] (bool exact, const std::vector<float>& block)
    {
        MonoDetector d;
        d.reset (exact);
        bool last = false;
        for (int i = 0; i < 100; ++i)
            last = d.analyse (block.data(), 480, mono.data());
        return last;
    };
    EXPECT_FALSE (monoAfterOneSecond (true, fill (2e-7f, 0.5, false))) << "lossless modes need equal channels";
    EXPECT_TRUE (monoAfterOneSecond (true, fill (0.0f, 0.5, false)));
    EXPECT_TRUE (monoAfterOneSecond (false, fill (0.3e-3f, 0.5, false))) << "a difference 61 dB down is mono enough";
    EXPECT_FALSE (monoAfterOneSecond (false, fill (0.05f, 0.5, false)));

    auto rightOnly = fill (0.0f, 0.5, true);
    ASSERT_TRUE (monoAfterOneSecond (false, rightOnly));
    EXPECT_FLOAT_EQ (mono[7], rightOnly[15]) << "the mono block is the playing channel, not the average";

    std::vector<float> nan (2 * 480, std::numeric_limits<float>::quiet_NaN());
    MonoDetector d;
    d.reset (false);
    EXPECT_FALSE (d.analyse (nan.data(), 480, mono.data()));
    EXPECT_EQ (d.run, 0) << "NaN counts as real stereo";

    // Regression: peaks and the largest difference skip a NaN (max keeps the other operand), so
    // in the lossless modes a block of equal channels with one NaN sample counted as mono.
    auto sameWithNan = fill (0.0f, 0.5, false);
    sameWithNan[31] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (monoAfterOneSecond (true, sameWithNan));
    EXPECT_FALSE (monoAfterOneSecond (false, sameWithNan));
}

TEST (AudioCodec, expectedLossIsWhatMakesTheEncoderCarryFec)
{
    // In-band FEC is on wherever it can be carried, but the library adds recovery data only when
    // it expects loss (for music, above 8 %), and never under the restricted low-delay
    // application, which codes no speech layer.
    const auto packetsWithFec = [] (AudioSender& sender)
    {
        int withFec = 0;
        std::vector<uint8_t> frame (maxAudioFrameBytes);
        for (int k = 0; k < 200; ++k)
        {
            const int n = sender.frameSamples();
            const auto in = stereoSine (n, 440.0, 660.0, 0.3f, k * n);
            ParsedAudioFrame f;
            const int bytes = sender.encode (in.data(), frame.data(), (int) frame.size());
            if (bytes > 0 && parseAudioFrame (frame.data(), bytes, f) && packetHasFec (f.payload, f.payloadLength))
                ++withFec;
        }
        return withFec;
    };
    struct Case
    {
        const char* name;
        double frameMs;
        uint8_t lowDelay;
        int lossPercent;
        bool carriesFec;
    };
    const Case cases[] = {
        { "10 ms, 10 % expected", 10, 0, 10, true },
        { "20 ms, 20 % expected", 20, 0, 20, true },
        { "10 ms, none expected", 10, 0, 0, false },
        { "restricted low delay, 20 % expected", 10, 1, 20, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CodecSettings s;
        s.mode = Opus;
        s.kbps = 64;
        s.frameMs = c.frameMs;
        s.lowDelay = c.lowDelay;
        AudioSender sender (s);
        sender.setExpectedLossPercent (c.lossPercent);
        const int withFec = packetsWithFec (sender);
        if (c.carriesFec)
            EXPECT_GE (withFec, 20);
        else
            EXPECT_EQ (withFec, 0);
    }

    // A new codec (another frame length) keeps the expected loss.
    CodecSettings s;
    s.mode = Opus;
    s.kbps = 64;
    s.frameMs = 10;
    s.lowDelay = 0;
    AudioSender sender (s);
    sender.setExpectedLossPercent (15);
    s.frameMs = 20;
    sender.reconfigure (s);
    EXPECT_EQ (sender.frameSamples(), 960);
    EXPECT_GE (packetsWithFec (sender), 20);
}

TEST (AudioCodec, fecOfTheStandardQualityRestoresSpeechCloserThanConcealment)
{
    // Every 10th packet of a vowel-like signal is lost on the link. The standard quality's own
    // packets (Opus 10 ms, 64 kbit/s, full-delay application, 10 % loss expected, redundancy
    // off as a relay may set it) restore each lost frame from its successor's FEC data, and the
    // restored frames are nearer the original, by SNR, than the decoder's concealment of them.
    // "High"'s 5 ms frames carry no FEC and are concealed, as the encoder says.
    CodecSettings standard = settingsOf (Opus, 10.0, 64);
    standard.lowDelay = 0;
    AudioSender sender (standard);
    ASSERT_TRUE (sender.audioCodec().carriesFec);
    sender.setExpectedLossPercent (10);

    const int n = sender.frameSamples();
    const int count = 500; // 5 s
    const std::vector<float> mono = vowelLike (n * count);
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<int> channels;
    std::vector<float> in (2 * (size_t) n);
    std::vector<uint8_t> frame (maxAudioFrameBytes);
    for (int k = 0; k < count; ++k)
    {
        for (int i = 0; i < n; ++i)
        {
            in[2 * (size_t) i] = mono[(size_t) (k * n + i)];
            in[2 * (size_t) i + 1] = 0.8f * mono[(size_t) (k * n + i)];
        }
        const int bytes = sender.encode (in.data(), frame.data(), (int) frame.size());
        ParsedAudioFrame f;
        ASSERT_TRUE (bytes > 0 && parseAudioFrame (frame.data(), bytes, f));
        payloads.emplace_back (f.payload, f.payload + f.payloadLength);
        channels.push_back (f.channels);
    }

    // The decoder's output lags the input by the encoder's look-ahead.
    const int lag = sender.audioCodec().lookaheadSamples();
    AudioDecoder withFec, concealing;
    std::vector<float> restored (2 * (size_t) n), concealed (2 * (size_t) n);
    double signal = 0, fecError = 0, concealError = 0;
    int lost = 0, restoredByFec = 0; // sounding frames only
    for (int k = 0; k + 1 < count; ++k)
    {
        const auto& p = payloads[(size_t) k];
        if (k % 10 != 9)
        {
            withFec.decode (Opus, p.data(), (int) p.size(), n, restored.data(), channels[(size_t) k]);
            concealing.decode (Opus, p.data(), (int) p.size(), n, concealed.data(), channels[(size_t) k]);
            continue;
        }
        double frameEnergy = 0;
        for (int i = 0; i < n; ++i)
            frameEnergy += (double) mono[(size_t) (k * n + i)] * mono[(size_t) (k * n + i)];
        const bool sounding = frameEnergy > 1e-3 * n;
        lost += sounding ? 1 : 0;
        const auto& next = payloads[(size_t) k + 1];
        if (withFec.decodeFec (next.data(), (int) next.size(), n, restored.data()))
            restoredByFec += sounding ? 1 : 0;
        else
            withFec.conceal (n, restored.data());
        concealing.conceal (n, concealed.data());
        for (int i = 0; i < n; ++i)
        {
            const int at = k * n + i - lag;
            const float original = at >= 0 ? mono[(size_t) at] : 0.0f;
            for (int c = 0; c < 2; ++c)
            {
                const double x = c == 0 ? original : 0.8 * original;
                signal += x * x;
                fecError += std::pow (restored[2 * (size_t) i + (size_t) c] - x, 2);
                concealError += std::pow (concealed[2 * (size_t) i + (size_t) c] - x, 2);
            }
        }
    }
    const double fecSnrDb = 10 * std::log10 (signal / fecError);
    const double concealSnrDb = 10 * std::log10 (signal / concealError);
    RecordProperty ("fec_snr_db", std::to_string (fecSnrDb));
    RecordProperty ("conceal_snr_db", std::to_string (concealSnrDb));
    // In the pauses the encoder may code no speech layer, so an onset right after one may have
    // no FEC copy; the sounding lost frames are restored from FEC but for such onsets.
    EXPECT_GE (lost, 25);
    EXPECT_GE (restoredByFec * 10, lost * 9) << restoredByFec << " of " << lost;
    EXPECT_GT (fecSnrDb, concealSnrDb + 4.0) << "FEC " << fecSnrDb << " dB, concealment " << concealSnrDb << " dB";

    CodecSettings high = settingsOf (Opus, 5.0, 192);
    high.lowDelay = 1;
    AudioSender highSender (high);
    EXPECT_FALSE (highSender.audioCodec().carriesFec);
    standard.lowDelay = 1;
    AudioSender restricted (standard);
    EXPECT_FALSE (restricted.audioCodec().carriesFec);
}
