// fuzz_media_messages: the room's media parsers on any bytes: audio frames,
// the four control messages, opening a sealed message and unprotecting a relay
// datagram. What parses must build back to a message that parses to the same
// fields; no input may crash or read out of bounds.

#include "net/orvixlink/room/AudioFrame.h"
#include "net/orvixlink/room/ControlMessages.h"
#include "net/orvixlink/room/MediaKeys.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tamzo::orvixlink;

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

#define FUZZ_CHECK(c) \
    if (! (c))        \
    fail (#c)

const MediaKeys& keys()
{
    static MediaKeys k;
    static const bool ready = []
    {
        Key32 s {};
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = (uint8_t) i;
        return k.derive (0, s, true) && k.derive (1, s, false);
    }();
    (void) ready;
    return k;
}

const PacketKeys& legKeys()
{
    static const PacketKeys k = derivePacketKeys (Key32 {}, "r2c");
    return k;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const uint8_t* bytes = data + 1;
    const int n = (int) std::min<size_t> (size - 1, 4096);
    std::vector<uint8_t> copy (bytes, bytes + n);

    ParsedAudioFrame f;
    if (parseAudioFrame (copy.data(), n, f))
    {
        FUZZ_CHECK (f.payload >= copy.data() && f.payload + f.payloadLength <= copy.data() + n);
        FUZZ_CHECK (f.redundant == nullptr || (f.redundant >= f.payload + f.payloadLength && f.redundant + f.redundantLength == copy.data() + n));
        std::vector<uint8_t> rebuilt (1400);
        const int length = buildAudioFrame (rebuilt.data(), 1400, f.codecMode, f.sequence, f.timestamp, f.samplesPerChannel, f.channels, f.payload,
                                            f.payloadLength, f.redundant, f.redundantLength, f.distance);
        if (length > 0)
        {
            ParsedAudioFrame g;
            FUZZ_CHECK (parseAudioFrame (rebuilt.data(), length, g));
            FUZZ_CHECK (g.sequence == f.sequence && g.timestamp == f.timestamp && g.payloadLength == f.payloadLength && g.redundantLength == f.redundantLength);
        }
    }

    Probe p;
    if (parseProbe (copy.data(), n, p))
    {
        uint8_t reply[probeReplyBytes];
        if (buildProbeReply (reply, copy.data(), n, 1, 2) == probeReplyBytes)
        {
            ProbeReply r;
            FUZZ_CHECK (parseProbeReply (reply, probeReplyBytes, r) && r.id == p.id && r.t1 == p.t1);
        }
    }
    ProbeReply pr;
    (void) parseProbeReply (copy.data(), n, pr);

    ReceiverReport report;
    if (parseReport (copy.data(), n, report))
    {
        uint8_t out[reportBytes];
        buildReport (out, report);
        ReceiverReport again;
        FUZZ_CHECK (parseReport (out, reportBytes, again));
        FUZZ_CHECK (again.lossPermille == report.lossPermille && again.latencySamples == report.latencySamples && again.head == report.head);
    }

    Timeline t;
    if (parseTimeline (copy.data(), n, t))
    {
        uint8_t out[timelineBytes];
        buildTimeline (out, t);
        Timeline again;
        FUZZ_CHECK (parseTimeline (out, timelineBytes, again));
        FUZZ_CHECK (again.rev == t.rev && again.bpm == t.bpm && again.clockOfHash == t.clockOfHash);
    }

    std::vector<uint8_t> plain ((size_t) n + 1);
    const int opened = keys().open (choice, copy.data(), n, plain.data());
    FUZZ_CHECK (opened == 0 || opened == n - MediaKeys::sealOverhead);

    uint32_t pn = 0;
    const int header = choice & 1 ? 4 : 65;
    const std::vector<uint8_t> before = copy;
    if (! unprotectPacket (legKeys(), copy.data(), n, header, pn))
        FUZZ_CHECK (copy == before);
    return 0;
}
