// fuzz_media_messages: the room's media parsers on any bytes: audio frames,
// the four control messages, opening a sealed message and unprotecting a relay
// datagram. What parses must build back to a message that parses to the same
// fields; no input may crash or read out of bounds. The message and the opened text end
// at inaccessible pages, so that the crypto library (which ASan does not see into)
// faults at once on a read or write past them.

#include "fuzz/GuardedBuffer.h"
#include "net/orvixlink/room/AudioFrame.h"
#include "net/orvixlink/room/ControlMessages.h"
#include "net/orvixlink/room/MediaKeys.h"

#include <algorithm>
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
    static fuzzkit::GuardedBuffer message, opening;
    uint8_t* const copy = message.take<uint8_t> ((size_t) n);
    if (n > 0)
        std::memcpy (copy, bytes, (size_t) n);

    ParsedAudioFrame f;
    if (parseAudioFrame (copy, n, f))
    {
        FUZZ_CHECK (f.payload >= copy && f.payload + f.payloadLength <= copy + n);
        FUZZ_CHECK (f.redundant == nullptr || (f.redundant >= f.payload + f.payloadLength && f.redundant + f.redundantLength == copy + n));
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
    if (parseProbe (copy, n, p))
    {
        uint8_t reply[probeReplyBytes];
        if (buildProbeReply (reply, copy, n, 1, 2) == probeReplyBytes)
        {
            ProbeReply r;
            FUZZ_CHECK (parseProbeReply (reply, probeReplyBytes, r) && r.id == p.id && r.t1 == p.t1);
        }
    }
    ProbeReply pr;
    (void) parseProbeReply (copy, n, pr);

    ReceiverReport report;
    if (parseReport (copy, n, report))
    {
        uint8_t out[reportBytes];
        buildReport (out, report);
        ReceiverReport again;
        FUZZ_CHECK (parseReport (out, reportBytes, again));
        FUZZ_CHECK (again.lossPermille == report.lossPermille && again.latencySamples == report.latencySamples && again.head == report.head);
    }

    Timeline t;
    if (parseTimeline (copy, n, t))
    {
        uint8_t out[timelineBytes];
        buildTimeline (out, t);
        Timeline again;
        FUZZ_CHECK (parseTimeline (out, timelineBytes, again));
        FUZZ_CHECK (again.rev == t.rev && again.bpm == t.bpm && again.clockOfHash == t.clockOfHash);
    }

    uint8_t* const plain = opening.take<uint8_t> ((size_t) std::max (n - MediaKeys::sealOverhead, 0));
    const int opened = keys().open (choice, copy, n, plain);
    FUZZ_CHECK (opened == 0 || opened == n - MediaKeys::sealOverhead);

    uint32_t pn = 0;
    const int header = choice & 1 ? 4 : 65;
    const std::vector<uint8_t> before (copy, copy + n);
    if (! unprotectPacket (legKeys(), copy, n, header, pn))
        FUZZ_CHECK (std::equal (before.begin(), before.end(), copy));
    return 0;
}
