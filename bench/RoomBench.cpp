// Cost of the room's media work per frame or packet: Opus encode and decode of a
// 10 ms stereo frame at 64 and 192 kbit/s (reported per channel as well), PCM24
// of a 2.5 ms frame, sealing and opening a media message, and protecting and
// unprotecting a relay datagram. s_per_channel is the time of one channel of a
// frame, in seconds with a unit prefix. sixteenMembers is the audio thread's
// share of a full room: 16 receive buffers, fed standard (Opus 10 ms,
// 64 kbit/s), high (Opus 2.5 ms, 192 kbit/s) or lossless (PCM24 2.5 ms) streams,
// each pulled once per 256-frame block at 48 kHz; its time per block and
// block_share_pct (that time as a share of the block's 5.33 ms) are the pulls'
// alone, receive_thread_pct the pushes' (where Opus frames are decoded ahead),
// taken_pct the share of played frames the pulls took decoded.
// room_bench [benchmark options].

#include "net/orvixlink/room/AudioCodec.h"
#include "net/orvixlink/room/AudioDecoder.h"
#include "net/orvixlink/room/AudioSender.h"
#include "net/orvixlink/room/JitterBuffer.h"
#include "net/orvixlink/room/MediaKeys.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace tamzo::orvixlink;

namespace
{
std::vector<float> tones (int frames, int offset)
{
    std::vector<float> v (2 * (size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = (i + offset) / 48000.0;
        v[2 * (size_t) i] = 0.4f * (float) std::sin (2 * M_PI * 440 * t);
        v[2 * (size_t) i + 1] = 0.3f * (float) std::sin (2 * M_PI * 1000 * t) + 0.1f * (float) std::sin (2 * M_PI * 6000 * t);
    }
    return v;
}

CodecSettings opusAt (int kbps, double frameMs)
{
    CodecSettings s;
    s.mode = Opus;
    s.kbps = kbps;
    s.frameMs = frameMs;
    return s;
}

void opusEncode (benchmark::State& state)
{
    AudioCodec codec;
    codec.configure (opusAt ((int) state.range (0), 10.0));
    std::vector<std::vector<float>> frames;
    for (int i = 0; i < 50; ++i)
        frames.push_back (tones (480, 480 * i));
    std::vector<uint8_t> out (1500);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (codec.encode (frames[i++ % frames.size()].data(), out.data(), (int) out.size(), 2));
    state.counters["s_per_channel"] = benchmark::Counter ((double) state.iterations() * 2.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void opusDecode (benchmark::State& state)
{
    AudioCodec codec;
    codec.configure (opusAt ((int) state.range (0), 10.0));
    std::vector<std::vector<uint8_t>> packets;
    std::vector<uint8_t> out (1500);
    for (int i = 0; i < 50; ++i)
    {
        auto in = tones (480, 480 * i);
        const int n = codec.encode (in.data(), out.data(), (int) out.size(), 2);
        packets.emplace_back (out.begin(), out.begin() + n);
    }
    AudioDecoder decoder;
    std::vector<float> pcm (960);
    size_t i = 0;
    for (auto _ : state)
    {
        const auto& p = packets[i++ % packets.size()];
        benchmark::DoNotOptimize (decoder.decode (Opus, p.data(), (int) p.size(), 480, pcm.data(), 2));
    }
    state.counters["s_per_channel"] = benchmark::Counter ((double) state.iterations() * 2.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void pcm24 (benchmark::State& state)
{
    CodecSettings s;
    s.mode = Pcm24;
    AudioCodec codec;
    codec.configure (s);
    AudioDecoder decoder;
    auto in = tones (120, 0);
    std::vector<uint8_t> out (1500);
    std::vector<float> pcm (240);
    for (auto _ : state)
    {
        const int n = codec.encode (in.data(), out.data(), (int) out.size(), 2);
        benchmark::DoNotOptimize (decoder.decode (Pcm24, out.data(), n, 120, pcm.data(), 2));
    }
}

void sealOpen (benchmark::State& state)
{
    MediaKeys keys;
    Key32 secret {};
    keys.derive (1, secret, true);
    const size_t n = (size_t) state.range (0);
    std::vector<uint8_t> plain (n, 0x30), sealed (n + 25), opened (n + 25);
    for (auto _ : state)
    {
        const int s = keys.seal (0x12345678u, plain.data(), (int) n, sealed.data());
        benchmark::DoNotOptimize (keys.open (0x12345678u, sealed.data(), s, opened.data()));
    }
}

void protectUnprotect (benchmark::State& state)
{
    Key32 secret {};
    const PacketKeys keys = derivePacketKeys (secret, "c2r");
    const int n = (int) state.range (0);
    std::vector<uint8_t> buf ((size_t) n + 40, 0x11);
    uint32_t pn = 0;
    for (auto _ : state)
    {
        const int total = protectPacket (keys, buf.data(), 4, ++pn, n);
        uint32_t back = 0;
        benchmark::DoNotOptimize (unprotectPacket (keys, buf.data(), total, 4, back));
    }
}
} // namespace

// Two seconds of one profile's frames, replayed with fresh sequence numbers and timestamps.
struct Profile
{
    std::vector<std::vector<uint8_t>> frames;
    int samples = 480;
};

Profile codedProfile (const CodecSettings& settings)
{
    AudioSender sender (normalizeCodecSettings (settings));
    Profile p;
    p.samples = sender.frameSamples();
    std::vector<uint8_t> out (1400);
    for (int k = 0; k * p.samples < 96000; ++k)
    {
        const auto input = tones (p.samples, k * p.samples);
        const int n = sender.encode (input.data(), out.data(), (int) out.size());
        if (n > 0)
            p.frames.emplace_back (out.begin(), out.begin() + n);
    }
    return p;
}

void sixteenMembers (benchmark::State& state)
{
    CodecSettings settings = opusAt (64, 10.0);
    if (state.range (0) == 1)
        settings = opusAt (192, 2.5);
    else if (state.range (0) == 2)
        settings.mode = Pcm24, settings.frameMs = 2.5;
    Profile profile = codedProfile (settings);
    constexpr int members = 16, block = 256;
    std::vector<std::unique_ptr<JitterBuffer>> buffers;
    for (int m = 0; m < members; ++m)
        buffers.push_back (std::make_unique<JitterBuffer>());
    std::vector<float> out (2 * block);
    uint64_t sent = 0, pulled = 0;
    double pullSeconds = 0, pushSeconds = 0;
    for (auto _ : state)
    {
        pulled += block;
        const auto pushStart = std::chrono::steady_clock::now();
        // Frames due by the end of this block, on time.
        while (sent * (uint64_t) profile.samples <= pulled)
        {
            auto& f = profile.frames[sent % profile.frames.size()];
            const auto seq = (uint16_t) sent;
            const auto ts = (uint32_t) (sent * (uint64_t) profile.samples);
            f[2] = (uint8_t) seq, f[3] = (uint8_t) (seq >> 8);
            for (int b = 0; b < 4; ++b)
                f[4 + (size_t) b] = (uint8_t) (ts >> (8 * b));
            for (auto& jb : buffers)
                jb->push (1, f.data(), (int) f.size(), sent * (uint64_t) profile.samples * 1000000 / 48000);
            ++sent;
        }
        const auto pullStart = std::chrono::steady_clock::now();
        for (auto& jb : buffers)
            jb->pull (out.data(), block);
        benchmark::DoNotOptimize (out.data());
        const auto pullEnd = std::chrono::steady_clock::now();
        const double pullTime = std::chrono::duration<double> (pullEnd - pullStart).count();
        pushSeconds += std::chrono::duration<double> (pullStart - pushStart).count();
        pullSeconds += pullTime;
        state.SetIterationTime (pullTime);
    }
    const double blocks = (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
    state.counters["block_share_pct"] = pullSeconds / blocks / (block / 48000.0) * 100.0;
    state.counters["receive_thread_pct"] = pushSeconds / blocks / (block / 48000.0) * 100.0;
    uint64_t taken = 0, played = 0;
    for (auto& jb : buffers)
    {
        taken += jb->framesTakenDecoded();
        played += jb->decoded.load();
    }
    state.counters["taken_pct"] = played > 0 ? (double) taken * 100.0 / (double) played : 0.0;
    state.SetLabel (state.range (0) == 0 ? "standard" : state.range (0) == 1 ? "high"
                                                                             : "lossless");
}

BENCHMARK (opusEncode)->Arg (64)->Arg (192)->Unit (benchmark::kMicrosecond);
BENCHMARK (opusDecode)->Arg (64)->Arg (192)->Unit (benchmark::kMicrosecond);
BENCHMARK (pcm24)->Unit (benchmark::kMicrosecond);
BENCHMARK (sealOpen)->Arg (100)->Arg (1400)->Unit (benchmark::kMicrosecond);
BENCHMARK (protectUnprotect)->Arg (103)->Arg (1437)->Unit (benchmark::kMicrosecond);
BENCHMARK (sixteenMembers)->Arg (0)->Arg (1)->Arg (2)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
