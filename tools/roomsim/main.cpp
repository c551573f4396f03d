// roomsim: the room's media outside a room.
//
//   roomsim opus [--kbps K] [--frame-ms F] IN.wav OUT.opus
//       codes IN.wav (48 kHz stereo; 16-bit, 24-bit or float) with the room's
//       AudioSender in Opus mode and writes the payloads of its audio frames as
//       an Ogg Opus file, so that any Opus decoder can check what a room sends.
//   roomsim relay [--stream-only] [--seconds S]
//       joins a fake relay on 127.0.0.1 with the relay client and prints the
//       join time, the leg, the round trip and the media sent and received.
//   roomsim jitter [--jitter MS] [--loss PCT] [--ppm P] [--seconds S] [--frame-ms F]
//       feeds a receive buffer from the arrival simulator (Opus, 48 kHz host,
//       256-frame pulls) and prints the buffer's added latency, the concealed
//       share after the first 10 s, the underruns and the drift estimate's error.
//   roomsim clock [--ppm P] [--jitter MS] [--minutes M]
//       probes a simulated peer 1 s ahead with the given skew over 10 ms paths
//       with up to MS of random delay each way, converts its clock after every
//       reply once ready, and prints the conversion error that came closest to
//       (or went furthest past) the error bound the estimator gave with it.
//
//   roomsim profile [--quality standard|high|lossless] [--loss PCT] [--expected PCT]
//                   [--low-delay 0|1] [--no-copies] [--seconds S] [--seed N] [IN.wav]
//       codes IN.wav (else a few seconds of synthetic music) as a room of that
//       quality does (standard by default; mono content, the same in both
//       channels or one of them silent, as one channel), the encoder expecting PCT % loss
//       (--expected; by default what a room gives it for the loss rate as its
//       peers measure it, encoderExpectedLossPercent), loses a seeded random
//       PCT % of the packets and
//       prints the share of packets that carry in-band FEC, those coded by
//       the music layer alone and those coded as one channel, the lost frames
//       restored from the next packet's copy and from FEC, the codec's part of
//       a round trip, and the SNR
//       over everything and over the lost frames, per band too (below and above
//       4 kHz, level-matched), through the program's decoder and libopus's own.
//       A lost packet whose successor arrives is played from the copy of its
//       payload that the successor carries, as a room does (--no-copies: the
//       codec's own recovery alone, as when a relay turns copies off).
//       --low-delay sets the profile's Opus application (1 restricted low
//       delay, 0 full delay) in place of its own.
//
//   roomsim link [--loss PCT] [--jitter MS] [--seconds S]
//       runs two room transports, A and B, over a fake room service and
//       relays on 127.0.0.1 whose forwarding loses PCT % of the media and
//       delays each datagram by up to MS at random; A sends a 1 kHz sine with a
//       pseudo-random level every 10 ms (Opus, 128 kbit/s, 2.5 ms frames) and B
//       pulls it in 256-frame blocks at 48 kHz. Prints the delay from A's push
//       to B's pull, the share of B's playout that was concealed and the
//       correlation of what B played with what A sent (the medians of 1 s
//       windows after the first 3 s).
//
// Exit status 0 on success, 1 on a failure, 2 on a usage error.

#include "net/orvixlink/Handle.h"
#include "net/orvixlink/core/OsRandom.h"
#include "net/orvixlink/room/AudioCodec.h"
#include "net/orvixlink/room/AudioFrame.h"
#include "net/orvixlink/room/AudioSender.h"
#include "net/orvixlink/room/ClockEstimator.h"
#include "net/orvixlink/room/RelayClient.h"
#include "net/orvixlink/room/RoomTransport.h"
#include "tests/net/support/ArrivalSimulator.h"
#include "tests/net/support/FakeRelay.h"
#include "tests/net/support/FakeRoom.h"
#include "tests/net/support/LossTrial.h"
#include "tools/common/ToolStart.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace tamzo::orvixlink;

namespace
{
/** Prints the usage to (standard error unless told); the status of a usage error. */
int usage (std::FILE* to = stderr)
{
    std::fprintf (to, "usage: roomsim opus [--kbps K] [--frame-ms F] IN.wav OUT.opus\n"
                      "       roomsim relay [--stream-only] [--seconds S]\n"
                      "       roomsim jitter [--jitter MS] [--loss PCT] [--ppm P] [--seconds S] [--frame-ms F]\n"
                      "       roomsim clock [--ppm P] [--jitter MS] [--minutes M]\n"
                      "       roomsim link [--loss PCT] [--jitter MS] [--seconds S]\n"
                      "       roomsim profile [--quality standard|high|lossless] [--loss PCT] [--expected PCT] [--low-delay 0|1] [--no-copies] [--seconds S] [--seed N] [IN.wav]\n");
    return 2;
}

uint32_t le32 (const uint8_t* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

uint16_t le16 (const uint8_t* p)
{
    return (uint16_t) (p[0] | (p[1] << 8));
}

/** Reads a 48 kHz stereo WAV (PCM 16 or 24 bit, or 32-bit float) into interleaved floats. */
bool readWav (const std::string& path, std::vector<float>& out, std::string& error)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
    {
        error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
    {
        error = "not a WAV file";
        return false;
    }
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size())
    {
        const uint32_t size = le32 (bytes.data() + pos + 4);
        const size_t body = pos + 8;
        const size_t available = bytes.size() - body;
        const size_t chunk = std::min<size_t> (size, available);
        if (std::memcmp (bytes.data() + pos, "fmt ", 4) == 0 && chunk >= 16)
        {
            format = le16 (bytes.data() + body);
            channels = le16 (bytes.data() + body + 2);
            rate = le32 (bytes.data() + body + 4);
            bits = le16 (bytes.data() + body + 14);
            if (format == 0xFFFE && chunk >= 26)
                format = le16 (bytes.data() + body + 24); // the sub-format's first two bytes
        }
        else if (std::memcmp (bytes.data() + pos, "data", 4) == 0)
        {
            data = bytes.data() + body;
            dataBytes = chunk;
        }
        pos = body + chunk + (chunk & 1);
    }
    if (channels != 2 || rate != 48000 || data == nullptr)
    {
        error = "needs a 48 kHz stereo WAV";
        return false;
    }
    const bool pcm = format == 1, isFloat = format == 3;
    if (! ((pcm && (bits == 16 || bits == 24)) || (isFloat && bits == 32)))
    {
        error = "needs 16-bit or 24-bit PCM or 32-bit float samples";
        return false;
    }
    const size_t width = (size_t) bits / 8;
    const size_t count = dataBytes / width;
    out.resize (count - count % 2);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const uint8_t* p = data + i * width;
        float v;
        if (isFloat)
        {
            std::memcpy (&v, p, 4);
            if (! std::isfinite (v))
                v = 0.0f;
        }
        else if (bits == 16)
            v = (float) (int16_t) le16 (p) / 32768.0f;
        else
            v = (float) ((int32_t) ((uint32_t) p[0] << 8 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 24) >> 8) / 8388608.0f;
        out[i] = v;
    }
    return true;
}

class OggWriter
{
public:
    explicit OggWriter (std::FILE* f) : file (f) { ogg_stream_init (&stream, 0x524F4F4D); }
    ~OggWriter() { ogg_stream_clear (&stream); }

    void packet (const uint8_t* data, size_t length, int64_t granule, bool first, bool last, bool flush)
    {
        ogg_packet p {};
        p.packet = const_cast<unsigned char*> (data);
        p.bytes = (long) length;
        p.b_o_s = first ? 1 : 0;
        p.e_o_s = last ? 1 : 0;
        p.granulepos = granule;
        p.packetno = packetNumber++;
        ogg_stream_packetin (&stream, &p);
        ogg_page page;
        while (flush ? ogg_stream_flush (&stream, &page) : ogg_stream_pageout (&stream, &page))
        {
            std::fwrite (page.header, 1, (size_t) page.header_len, file);
            std::fwrite (page.body, 1, (size_t) page.body_len, file);
        }
    }

private:
    std::FILE* file;
    ogg_stream_state stream {};
    int64_t packetNumber = 0;
};

int codeOpus (int kbps, double frameMs, const std::string& inPath, const std::string& outPath)
{
    std::vector<float> audio;
    std::string error;
    if (! readWav (inPath, audio, error))
    {
        std::fprintf (stderr, "roomsim: %s\n", error.c_str());
        return 1;
    }
    CodecSettings settings;
    settings.mode = Opus;
    settings.kbps = kbps;
    settings.frameMs = frameMs;
    settings.lowDelay = 1;
    settings.redundancy = 0;
    AudioSender sender (settings);
    if (! sender.audioCodec().ready)
    {
        std::fprintf (stderr, "roomsim: the Opus encoder could not be made\n");
        return 1;
    }
    std::FILE* out = std::fopen (outPath.c_str(), "wb");
    if (out == nullptr)
    {
        std::fprintf (stderr, "roomsim: cannot write %s\n", outPath.c_str());
        return 1;
    }

    const int n = sender.frameSamples();
    const int preSkip = sender.audioCodec().lookaheadSamples();
    OggWriter ogg (out);
    uint8_t head[19] = { 'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2 };
    head[10] = (uint8_t) preSkip;
    head[11] = (uint8_t) (preSkip >> 8);
    const uint32_t rate = 48000;
    std::memcpy (head + 12, &rate, 4); // little-endian host
    ogg.packet (head, sizeof (head), 0, true, false, true);
    const char vendor[] = "roomsim";
    std::vector<uint8_t> tags = { 'O', 'p', 'u', 's', 'T', 'a', 'g', 's', (uint8_t) (sizeof (vendor) - 1), 0, 0, 0 };
    tags.insert (tags.end(), vendor, vendor + sizeof (vendor) - 1);
    tags.insert (tags.end(), { 0, 0, 0, 0 });
    ogg.packet (tags.data(), tags.size(), 0, false, false, true);

    // Whole frames, the last one padded with silence.
    const size_t frames = audio.size() / 2;
    const size_t frameCount = (frames + (size_t) n - 1) / (size_t) n;
    audio.resize (frameCount * (size_t) n * 2, 0.0f);
    std::vector<uint8_t> frame (1416);
    int64_t granule = preSkip;
    size_t written = 0, payloadBytes = 0;
    for (size_t f = 0; f < frameCount; ++f)
    {
        const int length = sender.encode (audio.data() + f * (size_t) n * 2, frame.data(), (int) frame.size());
        ParsedAudioFrame parsed;
        if (length <= 0 || ! parseAudioFrame (frame.data(), length, parsed))
        {
            std::fprintf (stderr, "roomsim: frame %zu was not coded\n", f);
            std::fclose (out);
            return 1;
        }
        granule += n;
        const bool last = f + 1 == frameCount;
        ogg.packet (parsed.payload, (size_t) parsed.payloadLength, last ? (int64_t) frames + preSkip : granule, false, last, last);
        ++written;
        payloadBytes += (size_t) parsed.payloadLength;
    }
    const bool ok = std::fclose (out) == 0;
    std::printf ("frames %zu, %d samples each, payload bytes %zu (%.1f kbit/s), pre-skip %d\n", written, n, payloadBytes,
                 written > 0 ? payloadBytes * 8.0 / (written * n / 48.0) : 0.0, preSkip);
    return ok ? 0 : 1;
}

int joinRelay (bool streamOnly, double seconds)
{
    Key32 secret {};
    if (! osRandom (secret.data(), secret.size()))
    {
        std::fprintf (stderr, "roomsim: no bytes from the OS random source\n");
        return 1;
    }
    testing::FakeRelay relay (secret);
    relay.setDropUdp (streamOnly);
    std::atomic<int> mediaIn { 0 };
    RelayClient::Callbacks callbacks;
    callbacks.media = [&] (uint8_t, uint8_t, uint8_t, const uint8_t*, size_t)
    { ++mediaIn; };
    callbacks.log = [] (const std::string& line)
    { std::printf ("%s\n", line.c_str()); };
    RelayClient client (std::move (callbacks));
    const auto start = std::chrono::steady_clock::now();
    client.setCredentials (relay.credentials (true));
    while (! client.joined.load() && std::chrono::steady_clock::now() - start < std::chrono::seconds (6))
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    if (! client.joined.load())
    {
        std::fprintf (stderr, "roomsim: not joined within 6 s\n");
        return 1;
    }
    const double joinMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    const uint8_t payload[200] = {};
    int sent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (std::chrono::steady_clock::now() < until)
    {
        sent += client.send (16, 0, 0, payload, sizeof (payload)) ? 1 : 0;
        relay.send (16, 1, 0, { 0x30, 1, 2, 3 });
        std::this_thread::sleep_for (std::chrono::microseconds (2500));
    }
    std::printf ("joined after %.1f ms on the %s leg; round trip %.0f us; media sent %d, received %d, send drops %llu\n", joinMs,
                 client.leg.load() == 2 ? "stream" : "UDP", client.roundTripMicros(), sent, mediaIn.load(), (unsigned long long) client.sendDrops.load());
    return 0;
}
int runJitter (double jitterMs, double lossPct, double ppm, double seconds, double frameMs)
{
    sim::ArrivalSettings s;
    s.codec.mode = Opus;
    s.codec.frameMs = frameMs;
    s.codec.kbps = 128;
    s.codec = normalizeCodecSettings (s.codec);
    s.jitterMs = jitterMs;
    s.lossPct = lossPct;
    s.ppm = ppm;
    s.seconds = seconds;
    const sim::ArrivalFigures f = sim::ArrivalSimulator (s).run();
    std::printf ("jitter: added latency %.1f ms, concealed %.2f %%, underruns %llu, drift error %.1f ppm\n", f.addedLatencyMs, f.concealedPct,
                 (unsigned long long) f.underruns, f.driftErrorPpm);
    return 0;
}

int runClock (double ppm, double jitterMs, double minutes)
{
    // Local time runs from 1 s; the peer's clock is 1 s ahead and runs ppm faster.
    const auto peerOf = [ppm] (double local)
    { return (int64_t) std::llround (local + 1000000.0 + local * ppm * 1e-6); };
    uint64_t state = 0x243F6A8885A308D3ull;
    const auto uniform = [&state]
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (double) (state >> 11) / 9007199254740992.0;
    };
    ClockEstimator e;
    double maxError = 0.0, boundThen = 0.0, worst = -1.0;
    int replies = 0;
    const double end = 1e6 + minutes * 60e6;
    for (double t1 = 1e6; t1 < end; t1 += (t1 < 7e6 ? 100000.0 : 450000.0))
    {
        const double there = t1 + 10000.0 + uniform() * jitterMs * 1000.0;
        const double back = there + 50.0 + 10000.0 + uniform() * jitterMs * 1000.0;
        e.addSample ((int64_t) t1, peerOf (there), peerOf (there + 50.0), (int64_t) std::llround (back));
        ++replies;
        const auto now = (int64_t) std::llround (back);
        double bound = 0.0;
        const auto local = clockToLocal (e, peerOf ((double) now), now, &bound, nullptr);
        if (! local)
            continue;
        const double error = std::abs ((double) (*local - now));
        if (error / bound > worst)
        {
            worst = error / bound;
            maxError = error;
            boundThen = bound;
        }
        if (std::getenv ("ROOMSIM_TRACE") != nullptr)
            std::printf ("%.1f s: error %.0f bound %.0f points %d resets %lld\n", (back - 1e6) / 1e6, error, bound, e.pointCount(), (long long) e.resets);
    }
    if (worst < 0.0)
    {
        std::printf ("clock: not ready after %d replies\n", replies);
        return 1;
    }
    std::printf ("clock: max error %.0f us, error bound %.0f us after %d replies\n", maxError, boundThen, replies);
    return 0;
}

/** The delay (in samples, 0..maxLag) at which y best matches x over [from, to), and that
    match's normalised correlation. */
std::pair<int, double> bestLag (const std::vector<float>& x, const std::vector<float>& y, size_t from, size_t to, int maxLag)
{
    int best = 0;
    double bestR = -2.0;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = from; i < to; ++i)
        {
            if (i < (size_t) lag || i >= y.size())
                continue;
            const double a = x[i - (size_t) lag], b = y[i];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        const double r = xx > 0 && yy > 0 ? xy / std::sqrt (xx * yy) : 0.0;
        if (r > bestR)
        {
            bestR = r;
            best = lag;
        }
    }
    return { best, bestR };
}

double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element (v.begin(), v.begin() + (long) v.size() / 2, v.end());
    return v[v.size() / 2];
}

int runLink (double lossPct, double jitterMs, double seconds)
{
    using testing::FakeRoom;
    FakeRoom room ({ "alpha-member", "inst-a" }, { "bravo-member", "inst-b" }, "roomsim");
    room.setLink (lossPct, jitterMs, 7);
    std::unique_ptr<RoomTransport> t[2];
    for (int m = 0; m < 2; ++m)
    {
        Config c;
        c.roomId = room.roomId;
        c.selfId = room.members[(size_t) m].id;
        c.userAgent = "roomsim/1";
        c.codec = { Opus, 128, 2.5, 1, 1 };
        c.channel = room.channel (m);
        c.hostRate = 48000.0;
        if (std::getenv ("ROOMSIM_TRACE") != nullptr)
            c.log = [m] (const std::string& line)
            { std::printf ("%c: %s\n", 'A' + m, line.c_str()); };
        t[m] = std::make_unique<RoomTransport> (c, nullptr);
        if (! t[m]->start())
        {
            std::fprintf (stderr, "roomsim: a transport did not start\n");
            return 1;
        }
    }
    room.welcomeBoth();

    constexpr int block = 256;
    constexpr double rate = 48000.0;
    const auto blocks = (size_t) std::ceil ((seconds + 3.0) * rate / block);
    std::vector<float> sent, played;
    sent.reserve (blocks * block);
    played.reserve (blocks * block);
    std::vector<float> in (2 * block), out (2 * block);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    float level = 0.5f;
    PeerStats before;
    const auto start = std::chrono::steady_clock::now();
    size_t flowingAt = 0;
    for (size_t k = 0; k < blocks || flowingAt == 0; ++k)
    {
        for (int i = 0; i < block; ++i)
        {
            const size_t n = k * block + (size_t) i;
            if (n % 480 == 0)
            {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                level = 0.15f + 0.6f * (float) ((state >> 40) & 0xFFFF) / 65535.0f;
            }
            in[(size_t) 2 * i] = in[(size_t) 2 * i + 1] = level * (float) std::sin (2.0 * M_PI * 1000.0 * (double) n / rate);
        }
        t[0]->push (in.data(), block);
        t[1]->pull (0, out.data(), block);
        for (int i = 0; i < block; ++i)
        {
            sent.push_back (in[(size_t) 2 * i]);
            played.push_back (out[(size_t) 2 * i]);
        }
        if (flowingAt == 0 && t[1]->peerStats (std::string ("alpha-member")).received > 0)
        {
            flowingAt = sent.size();
            before = t[1]->peerStats (std::string ("alpha-member"));
        }
        if (flowingAt == 0 && k * block > 20 * rate)
        {
            std::fprintf (stderr, "roomsim: no audio reached B within 20 s\n");
            return 1;
        }
        std::this_thread::sleep_until (start + std::chrono::microseconds ((int64_t) ((double) (k + 1) * block * 1e6 / rate)));
        if (flowingAt != 0 && sent.size() >= flowingAt + (size_t) ((seconds + 3.0) * rate))
            break;
    }
    const PeerStats after = t[1]->peerStats (std::string ("alpha-member"));
    t[0]->stop();
    t[1]->stop();

    std::vector<double> lags, correlations;
    const auto window = (size_t) rate;
    for (size_t from = flowingAt + (size_t) (3.0 * rate); from + window <= played.size(); from += window)
    {
        const auto [lag, r] = bestLag (sent, played, from, from + window, (int) (0.4 * rate));
        lags.push_back (lag / rate * 1000.0);
        correlations.push_back (r);
    }
    const double playedDelta = (double) (after.playedSamples - before.playedSamples);
    const double concealed = playedDelta > 0 ? 100.0 * (double) (after.concealedSamples - before.concealedSamples) / playedDelta : 0.0;
    std::printf ("link: added latency %.1f ms, concealed %.2f %%, correlation %.3f\n", median (lags), concealed, median (correlations));
    return 0;
}

bool readNumber (int argc, char** argv, int& i, double& value)
{
    if (i + 1 >= argc)
        return false;
    char* end = nullptr;
    value = std::strtod (argv[++i], &end);
    return end != argv[i] && *end == 0 && std::isfinite (value);
}
void printFigures (const char* decoder, const testing::LossFigures& f)
{
    std::printf ("%s: SNR %.1f dB (low %.1f, high %.1f), lost frames %.1f dB (low %.1f, high %.1f)\n", decoder, f.snrDb, f.lowDb,
                 f.highDb, f.lostSnrDb, f.lostLowDb, f.lostHighDb);
}

int runProfile (const std::string& quality, double loss, double expected, double seconds, uint32_t seed, const std::string& input, int lowDelay,
                testing::Copies copies)
{
    const int32_t q = quality == "standard" ? 0 : quality == "lossless" ? 2
                                                                        : 1;
    CodecSettings settings = qualityCodec (q);
    if (lowDelay >= 0)
        settings.lowDelay = (uint8_t) lowDelay;
    std::vector<float> signal;
    if (input.empty())
        signal = testing::musicSignal (seconds);
    else
    {
        std::string error;
        if (! readWav (input, signal, error))
        {
            std::fprintf (stderr, "roomsim: %s\n", error.c_str());
            return 1;
        }
        signal.resize (std::min (signal.size(), (size_t) (2 * seconds * 48000.0)));
    }
    const int expectedPercent = expected < 0.0 ? encoderExpectedLossPercent ((int32_t) std::lround (loss)) : (int) std::lround (expected);
    const auto r = testing::runLossTrial (signal, settings, expectedPercent, loss, seed, copies);
    if (settings.mode == Opus)
        std::printf ("profile %s: Opus %d kbps, %g ms frames, %s, expected loss %d %%\n", quality.c_str(), settings.kbps, settings.frameMs,
                     (settings.lowDelay & 1) ? "restricted low delay" : "full delay", expectedPercent);
    else
        std::printf ("profile %s: PCM, %g ms frames\n", quality.c_str(), settings.frameMs);
    const auto share = [&r] (int n)
    { return r.packets > 0 ? 100.0 * n / r.packets : 0.0; };
    std::printf ("packets %d, lost %d (%.1f %%), with FEC %.1f %%, music layer only %.1f %%, lost frames restored from the next packet's copy %d, "
                 "from FEC %d\n",
                 r.packets, r.lost, share (r.lost), share (r.withFec), share (r.musicLayerOnly), r.recoveredByRedundancy, r.recoveredByFec);
    std::printf ("coded as one channel %.1f %% (content the sender finds mono, as a room codes it)\n", share (r.monoPackets));
    const double lookaheadMs = r.lookaheadSamples / 48.0;
    std::printf ("round trip in the codec %.1f ms: %g ms frames and %.1f ms look-ahead each way\n", 2.0 * (settings.frameMs + lookaheadMs),
                 settings.frameMs, lookaheadMs);
    printFigures ("program's decoder", r.program);
    if (settings.mode == Opus)
        printFigures ("libopus", r.independent);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (toolstart::asksForHelp (argc, argv))
    {
        usage (stdout);
        return 0;
    }
    if (argc < 2)
        return usage();
    const std::string verb = argv[1];
    if (verb == "opus")
    {
        int kbps = 64;
        double frameMs = 10.0;
        std::vector<std::string> files;
        for (int i = 2; i < argc; ++i)
        {
            const std::string a = argv[i];
            if (a == "--kbps" && i + 1 < argc)
                kbps = std::atoi (argv[++i]);
            else if (a == "--frame-ms" && i + 1 < argc)
                frameMs = std::atof (argv[++i]);
            else
                files.push_back (a);
        }
        if (files.size() != 2 || ! std::isfinite (frameMs) || kbps <= 0)
            return usage();
        return codeOpus (kbps, frameMs, files[0], files[1]);
    }
    if (verb == "relay")
    {
        bool streamOnly = false;
        double seconds = 1.0;
        for (int i = 2; i < argc; ++i)
        {
            const std::string a = argv[i];
            if (a == "--stream-only")
                streamOnly = true;
            else if (a == "--seconds" && i + 1 < argc)
                seconds = std::atof (argv[++i]);
            else
                return usage();
        }
        if (! std::isfinite (seconds) || seconds < 0.0 || seconds > 600.0)
            return usage();
        return joinRelay (streamOnly, seconds);
    }
    if (verb == "jitter")
    {
        double jitter = 5.0, loss = 0.0, ppm = 0.0, seconds = 60.0, frameMs = 10.0;
        for (int i = 2; i < argc; ++i)
        {
            const std::string a = argv[i];
            double* target = a == "--jitter" ? &jitter : a == "--loss"   ? &loss
                                                     : a == "--ppm"      ? &ppm
                                                     : a == "--seconds"  ? &seconds
                                                     : a == "--frame-ms" ? &frameMs
                                                                         : nullptr;
            if (target == nullptr || ! readNumber (argc, argv, i, *target))
                return usage();
        }
        if (jitter < 0.0 || jitter > 1000.0 || loss < 0.0 || loss > 100.0 || std::abs (ppm) > 10000.0 || seconds <= 0.0 || seconds > 3600.0)
            return usage();
        return runJitter (jitter, loss, ppm, seconds, frameMs);
    }
    if (verb == "link")
    {
        double loss = 0.0, jitter = 0.0, seconds = 10.0;
        for (int i = 2; i < argc; ++i)
        {
            const std::string a = argv[i];
            double* target = a == "--loss" ? &loss : a == "--jitter" ? &jitter
                                                 : a == "--seconds"  ? &seconds
                                                                     : nullptr;
            if (target == nullptr || ! readNumber (argc, argv, i, *target))
                return usage();
        }
        if (loss < 0.0 || loss > 100.0 || jitter < 0.0 || jitter > 1000.0 || seconds <= 0.0 || seconds > 3600.0)
            return usage();
        return runLink (loss, jitter, seconds);
    }
    if (verb == "profile")
    {
        std::string quality = "standard", input;
        double loss = 0.0, expected = -1.0, seconds = 10.0, seed = 1.0;
        int lowDelay = -1;
        auto copies = testing::Copies::played;
        for (int i = 2; i < argc; ++i)
        {
            const std::string a = argv[i];
            if (a == "--no-copies")
            {
                copies = testing::Copies::ignored;
                continue;
            }
            if (a == "--low-delay" && i + 1 < argc)
            {
                const std::string value = argv[++i];
                if (value != "0" && value != "1")
                    return usage();
                lowDelay = value == "1" ? 1 : 0;
                continue;
            }
            if (a == "--quality" && i + 1 < argc)
            {
                quality = argv[++i];
                if (quality != "standard" && quality != "high" && quality != "lossless")
                    return usage();
                continue;
            }
            double* target = a == "--loss" ? &loss : a == "--expected" ? &expected
                                                 : a == "--seconds"    ? &seconds
                                                 : a == "--seed"       ? &seed
                                                                       : nullptr;
            if (target == nullptr && input.empty() && a.rfind ("--", 0) != 0)
            {
                input = a;
                continue;
            }
            if (target == nullptr || ! readNumber (argc, argv, i, *target))
                return usage();
        }
        if (loss < 0.0 || loss > 100.0 || expected > 100.0 || seconds <= 0.0 || seconds > 600.0 || seed < 1.0 || seed > 4294967295.0)
            return usage();
        return runProfile (quality, loss, expected, seconds, (uint32_t) seed, input, lowDelay, copies);
    }
    if (verb == "clock")
    {
        double ppm = 0.0, jitter = 0.0, minutes = 1.0;
        for (int i = 2; i < argc; ++i)
        {
            const std::string a = argv[i];
            double* target = a == "--ppm" ? &ppm : a == "--jitter" ? &jitter
                                               : a == "--minutes"  ? &minutes
                                                                   : nullptr;
            if (target == nullptr || ! readNumber (argc, argv, i, *target))
                return usage();
        }
        if (std::abs (ppm) > 10000.0 || jitter < 0.0 || jitter > 1000.0 || minutes <= 0.0 || minutes > 600.0)
            return usage();
        return runClock (ppm, jitter, minutes);
    }
    return usage();
}
