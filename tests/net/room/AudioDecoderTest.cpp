// The decoder side of room audio: PCM decoding and its faded backwards
// concealment with the resume cross-fade, the concealment state across a reset,
// and Opus FEC: packetHasFec is checked against what the library itself restores
// from each packet, and decodeFec against plain concealment.

#include "net/orvixlink/room/AudioDecoder.h"
#include "net/orvixlink/room/AudioCodec.h"

#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>
#include <opus/opus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace tamzo::orvixlink;

namespace
{
std::vector<float> programme (int frames, int offset, uint32_t seed = 7)
{
    // A voiced buzz: a pulse train with a wandering pitch near 140 Hz and a swell at 2 Hz, a
    // little noise, the right channel a scaled copy. The speech coder's voice detector keeps
    // finding activity in it, so an encoder set up for FEC keeps making it.
    std::mt19937 rng (seed + (uint32_t) offset);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    std::vector<float> v (2 * (size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = (double) (i + offset) / 48000.0;
        // The pitch phase as the integral of f0 = 140 + 40 sin (2 pi 0.7 t), so that any offset
        // continues the same signal.
        const double cycles = 140.0 * t - 40.0 / (2.0 * M_PI * 0.7) * (std::cos (2.0 * M_PI * 0.7 * t) - 1.0);
        const double phase = cycles - std::floor (cycles);
        const double envelope = 0.5 + 0.5 * std::sin (2.0 * M_PI * 2.0 * t);
        const double x = ((phase < 0.1 ? 1.0 : 0.0) - 0.1 + 0.05 * noise (rng)) * envelope * 0.4;
        v[2 * (size_t) i] = (float) x;
        v[2 * (size_t) i + 1] = (float) (0.8 * x + 0.02 * noise (rng));
    }
    return v;
}

std::vector<uint8_t> pcm24Payload (const std::vector<float>& stereo)
{
    // Any number of frames (the codec itself codes one 2.5 ms frame at a time).
    std::vector<uint8_t> out;
    for (float x : stereo)
    {
        const double c = std::max (-1.0, std::min (1.0, (double) x));
        const uint32_t v = (uint32_t) (int32_t) std::nearbyint (c * 8388607.0);
        out.push_back ((uint8_t) v);
        out.push_back ((uint8_t) (v >> 8));
        out.push_back ((uint8_t) (v >> 16));
    }
    return out;
}

double rmsError (const float* a, const float* b, size_t n)
{
    double e = 0.0;
    for (size_t i = 0; i < n; ++i)
        e += ((double) a[i] - b[i]) * ((double) a[i] - b[i]);
    return std::sqrt (e / (double) n);
}

struct EncoderSetup
{
    const char* name;
    int application;
    int fec;
    int lossPercent;
    int frameSamples;
    int kbps;
};

std::vector<std::vector<uint8_t>> encodePackets (const EncoderSetup& setup, int count)
{
    int error = 0;
    OpusEncoder* enc = opus_encoder_create (48000, 2, setup.application, &error);
    EXPECT_EQ (error, OPUS_OK);
    // A fixed bandwidth keeps the speech coder from switching to the hybrid mode midway: a
    // packet that switches modes decodes with the FEC flag to another concealment than the
    // plain one even without FEC data, which would blur what is compared below.
    if (setup.application == OPUS_APPLICATION_VOIP)
        opus_encoder_ctl (enc, OPUS_SET_BANDWIDTH (OPUS_BANDWIDTH_WIDEBAND));
    opus_encoder_ctl (enc, OPUS_SET_BITRATE (setup.kbps * 1000));
    opus_encoder_ctl (enc, OPUS_SET_INBAND_FEC (setup.fec));
    opus_encoder_ctl (enc, OPUS_SET_PACKET_LOSS_PERC (setup.lossPercent));
    std::vector<std::vector<uint8_t>> packets;
    for (int i = 0; i < count; ++i)
    {
        auto in = programme (setup.frameSamples, i * setup.frameSamples);
        std::vector<uint8_t> p (1500);
        const int n = opus_encode_float (enc, in.data(), setup.frameSamples, p.data(), (int) p.size());
        EXPECT_GT (n, 0);
        packets.emplace_back (p.begin(), p.begin() + std::clamp (n, 0, (int) p.size()));
    }
    opus_encoder_destroy (enc);
    return packets;
}

const EncoderSetup lbrrSetup { "lbrr", OPUS_APPLICATION_VOIP, 1, 20, 960, 24 };
} // namespace

TEST (AudioDecoder, pcmRoundTripAndWrongLengths)
{
    auto in = programme (120, 0);
    auto payload = pcm24Payload (in);
    AudioDecoder d;
    std::vector<float> out (240);
    ASSERT_TRUE (d.decode (Pcm24, payload.data(), (int) payload.size(), 120, out.data(), 2));
    EXPECT_LT (rmsError (in.data(), out.data(), 240), 1e-6);
    EXPECT_EQ (d.historyLength, 120);

    std::vector<uint8_t> pcm16 (959, 0x11);
    std::vector<float> out240 (480, 9.0f);
    EXPECT_FALSE (d.decode (Pcm16, pcm16.data(), 959, 240, out240.data(), 2)) << "959 bytes are not 240 stereo frames";
    EXPECT_EQ (d.concealed, 1);
    for (float v : out240)
        ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f) << "concealment filled the output";
    EXPECT_FALSE (d.decode (3, pcm16.data(), 959, 240, out240.data(), 2)) << "mode 3 is concealed";

    // A mono payload lands in both channels.
    std::vector<uint8_t> mono = { 0x00, 0x40, 0x00, 0xC0 }; // +0.5, -0.5
    AudioDecoder m;
    std::vector<float> two (4);
    ASSERT_TRUE (m.decode (Pcm16, mono.data(), 4, 2, two.data(), 1));
    EXPECT_EQ (two, (std::vector<float> { 0.5f, 0.5f, -0.5f, -0.5f }));
}

TEST (AudioDecoder, pcmConcealmentPlaysBackwardsAndFadesToZeroOver480Samples)
{
    AudioDecoder d;
    std::vector<float> in (2 * 480);
    for (size_t i = 0; i < 480; ++i)
        in[2 * i] = in[2 * i + 1] = 0.001f * (float) (i + 1); // a ramp shows the direction
    auto payload = pcm24Payload (in);
    std::vector<float> decoded (960);
    ASSERT_TRUE (d.decode (Pcm24, payload.data(), (int) payload.size(), 480, decoded.data(), 2));

    std::vector<float> lost (2 * 480);
    for (int block = 0; block < 4; ++block)
        d.conceal (120, lost.data() + 240 * block);
    EXPECT_NEAR (lost[0], decoded[2 * 478], 1e-7) << "starts at the frame before the last";
    EXPECT_LT (lost[2 * 10], lost[0]) << "and walks backwards";
    EXPECT_EQ (d.concealed, 4);
    EXPECT_LT (std::abs (lost[2 * 479]), 1e-6);
    std::vector<float> after (240, 1.0f);
    d.conceal (120, after.data());
    for (float v : after)
        ASSERT_EQ (v, 0.0f) << "silence after 480 concealed samples";

    // A short history bounces at both ends.
    AudioDecoder shortHistory;
    std::vector<float> four = { 0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, 0.4f, 0.4f };
    auto p4 = pcm24Payload (four);
    std::vector<float> o4 (8);
    ASSERT_TRUE (shortHistory.decode (Pcm24, p4.data(), (int) p4.size(), 4, o4.data(), 2));
    std::vector<float> bounce (2 * 8);
    shortHistory.conceal (8, bounce.data());
    const int expectedIndex[] = { 2, 1, 0, 1, 2, 3, 2, 1 };
    for (int i = 0; i < 8; ++i)
    {
        const double gain = 0.5 + 0.5 * std::cos (M_PI * i / 480.0);
        EXPECT_NEAR (bounce[2 * (size_t) i], o4[2 * (size_t) expectedIndex[i]] * gain, 1e-6) << "frame " << i;
    }
}

TEST (AudioDecoder, resumeCrossFadesFromTheContinuation)
{
    auto history = pcm24Payload (programme (480, 0));
    auto resumed = programme (120, 960);
    auto resumedPayload = pcm24Payload (resumed);
    std::vector<float> scratch (960);

    AudioDecoder a, b;
    for (AudioDecoder* d : { &a, &b })
    {
        ASSERT_TRUE (d->decode (Pcm24, history.data(), (int) history.size(), 480, scratch.data(), 2));
        d->conceal (120, scratch.data());
    }
    std::vector<float> out (240), continuation (192);
    ASSERT_TRUE (a.decode (Pcm24, resumedPayload.data(), (int) resumedPayload.size(), 120, out.data(), 2));
    b.conceal (96, continuation.data());

    for (int j = 0; j < 96; ++j)
    {
        const double g = 0.5 - 0.5 * std::cos (M_PI * (j + 1) / 97.0);
        for (int ch = 0; ch < 2; ++ch)
        {
            const size_t k = 2 * (size_t) j + (size_t) ch;
            ASSERT_NEAR (out[k], resumed[k] * g + continuation[k] * (1.0 - g), 2e-6) << "frame " << j;
        }
    }
    EXPECT_LT (rmsError (out.data() + 192, resumed.data() + 192, 48), 1e-6) << "the rest is the new audio";
    EXPECT_EQ (a.concealed, 0);
}

TEST (AudioDecoder, resetClearsTheReadPositionSoAShorterHistoryIsNotOverrun)
{
    // Regression: reset kept readPos and direction. A long PCM loss leaves readPos near the end
    // of a full history moving up; Opus concealment does not touch it; after reset and a short
    // history, the next PCM concealment read on from the old position past the history.
    AudioDecoder d;
    auto history = pcm24Payload (programme (480, 0));
    std::vector<float> out (2 * 960);
    ASSERT_TRUE (d.decode (Pcm24, history.data(), (int) history.size(), 480, out.data(), 2));
    d.conceal (879, out.data());
    ASSERT_EQ (d.direction, 1);
    ASSERT_GT (d.readPos, 300);

    std::vector<uint8_t> none;
    EXPECT_FALSE (d.decode (Opus, none.data(), 0, 480, out.data(), 2));
    d.reset();
    auto one = pcm24Payload (programme (1, 5));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (d.decode (Pcm24, one.data(), (int) one.size(), 1, out.data(), 2));
    ASSERT_EQ (d.historyLength, 100);
    EXPECT_FALSE (d.decode (Opus, none.data(), 0, 480, out.data(), 2));
    std::vector<uint8_t> wrong (7);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE (d.decode (Pcm24, wrong.data(), 7, 960, out.data(), 2));
        ASSERT_GE (d.readPos, 0);
        ASSERT_LT (d.readPos, d.historyLength);
    }
}

TEST (AudioDecoder, decodingAndConcealingAllocateNothing)
{
    AudioDecoder d;
    auto payload = pcm24Payload (programme (120, 0));
    AudioCodec opus;
    CodecSettings s;
    s.frameMs = 2.5;
    opus.configure (s);
    auto in = programme (120, 0);
    std::vector<uint8_t> packet (1500);
    const int bytes = opus.encode (in.data(), packet.data(), (int) packet.size(), 2);
    ASSERT_GT (bytes, 0);
    std::vector<float> out (240);
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         {
                                                                             d.decode (Pcm24, payload.data(), (int) payload.size(), 120, out.data(), 2);
                                                                             d.conceal (120, out.data());
                                                                             d.decode (Pcm24, payload.data(), (int) payload.size(), 120, out.data(), 2);
                                                                             d.decode (Opus, packet.data(), bytes, 120, out.data(), 2);
                                                                             d.conceal (120, out.data());
                                                                             d.decodeFec (packet.data(), bytes, 120, out.data()); });
    EXPECT_EQ (allocations, 0);
}

TEST (PacketHasFec, agreesWithWhatTheLibraryRestores)
{
    // For every packet p, decode it with the FEC flag from the state the decoder had before it
    // and compare with plain concealment from the same state: they differ exactly when p
    // carries FEC data.
    const EncoderSetup setups[] = {
        lbrrSetup,
        { "no fec", OPUS_APPLICATION_VOIP, 0, 20, 960, 24 },
        { "low delay", OPUS_APPLICATION_RESTRICTED_LOWDELAY, 1, 0, 480, 64 },
    };
    const int stateBytes = opus_decoder_get_size (2);
    for (const auto& setup : setups)
    {
        auto packets = encodePackets (setup, 300);
        std::vector<uint8_t> state ((size_t) stateBytes), copyA ((size_t) stateBytes), copyB ((size_t) stateBytes);
        auto* reference = reinterpret_cast<OpusDecoder*> (state.data());
        ASSERT_EQ (opus_decoder_init (reference, 48000, 2), OPUS_OK);
        std::vector<float> a (2 * (size_t) setup.frameSamples), b (a.size()), sink (a.size());
        int withFec = 0;
        for (size_t i = 0; i < packets.size(); ++i)
        {
            const auto& p = packets[i];
            if (i > 0)
            {
                std::memcpy (copyA.data(), state.data(), state.size());
                std::memcpy (copyB.data(), state.data(), state.size());
                const int na = opus_decode_float (reinterpret_cast<OpusDecoder*> (copyA.data()), p.data(), (int) p.size(), a.data(), setup.frameSamples, 1);
                const int nb = opus_decode_float (reinterpret_cast<OpusDecoder*> (copyB.data()), nullptr, 0, b.data(), setup.frameSamples, 0);
                ASSERT_EQ (na, setup.frameSamples);
                ASSERT_EQ (nb, setup.frameSamples);
                const bool restored = a != b;
                ASSERT_EQ (packetHasFec (p.data(), (int) p.size()), restored) << setup.name << ", packet " << i;
                withFec += restored ? 1 : 0;
            }
            ASSERT_EQ (opus_decode_float (reference, p.data(), (int) p.size(), sink.data(), setup.frameSamples, 0), setup.frameSamples);
        }
        if (setup.fec == 1 && setup.lossPercent > 0)
            EXPECT_GT (withFec, 200) << setup.name << " makes FEC data";
        else
            EXPECT_EQ (withFec, 0) << setup.name;
    }

    const uint8_t empty[1] = { 0 };
    EXPECT_FALSE (packetHasFec (empty, 0));
    EXPECT_FALSE (packetHasFec (nullptr, 10));
    const uint8_t silkToc[] = { 0x0C, 0xFF }; // code 0 frame, SILK, stereo
    EXPECT_TRUE (packetHasFec (silkToc, 2));
    const uint8_t badCode3[] = { 0x0B, 0x00 }; // code 3 with zero frames: unparsable
    EXPECT_FALSE (packetHasFec (badCode3, 2));
    // The TOC's configurations 12-15 are hybrid and carry a speech layer; 16 and up are CELT
    // only, where the same leading bit is no LBRR flag.
    const uint8_t hybridToc[] = { 15 << 3, 0x40, 0x00 };
    EXPECT_TRUE (packetHasFec (hybridToc, 3));
    const uint8_t firstCeltToc[] = { 16 << 3, 0xFF, 0xFF };
    EXPECT_FALSE (packetHasFec (firstCeltToc, 3));
    const uint8_t celtToc[] = { 0xFC, 0xFF, 0xFF };
    EXPECT_FALSE (packetHasFec (celtToc, 3));
}

TEST (AudioDecoder, decodeFecRestoresALostFrameBetterThanConcealment)
{
    auto packets = encodePackets (lbrrSetup, 80);
    const int frames = lbrrSetup.frameSamples;
    std::vector<float> out (2 * (size_t) frames);
    double fecError = 0.0, plcError = 0.0;
    int trials = 0;
    for (size_t lostIndex = 20; lostIndex < 70; lostIndex += 7)
    {
        AudioDecoder reference, withFec, withoutFec;
        std::vector<float> truth (out.size()), fec (out.size()), plc (out.size());
        for (size_t i = 0; i <= lostIndex; ++i)
        {
            const auto& p = packets[i];
            ASSERT_TRUE (reference.decode (Opus, p.data(), (int) p.size(), frames, i == lostIndex ? truth.data() : out.data(), 2));
            if (i < lostIndex)
            {
                withFec.decode (Opus, p.data(), (int) p.size(), frames, out.data(), 2);
                withoutFec.decode (Opus, p.data(), (int) p.size(), frames, out.data(), 2);
            }
        }
        const auto& next = packets[lostIndex + 1];
        if (! packetHasFec (next.data(), (int) next.size()))
            continue;
        ASSERT_TRUE (withFec.decodeFec (next.data(), (int) next.size(), frames, fec.data()));
        EXPECT_EQ (withFec.concealed, 0);
        withoutFec.conceal (frames, plc.data());
        fecError += rmsError (truth.data(), fec.data(), truth.size());
        plcError += rmsError (truth.data(), plc.data(), truth.size());
        ++trials;
    }
    ASSERT_GT (trials, 4);
    EXPECT_LT (fecError, 0.7 * plcError) << "fec " << fecError << " plc " << plcError;

    auto plain = encodePackets ({ "no fec", OPUS_APPLICATION_VOIP, 0, 20, 960, 24 }, 3);
    AudioDecoder d;
    EXPECT_FALSE (d.decodeFec (plain[2].data(), (int) plain[2].size(), frames, out.data()));
    EXPECT_FALSE (d.decodeFec (plain[2].data(), 0, frames, out.data()));
}
