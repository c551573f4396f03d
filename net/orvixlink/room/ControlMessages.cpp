/*
 * Lays the probe, its reply, the receiver report and the timeline announcement out at fixed byte
 * offsets, reads them back, and works out a report from two counter snapshots. Builders put a kind
 * character from '1' to '4' in byte 0 and return the length written; they rely on the caller for a
 * large enough buffer. Parsers check pointer, length and kind before they write any field, so a
 * refused message leaves the caller's struct as it was. A report starts in makeReceiverReport,
 * whose result buildReport packs and parseReport restores at the far end.
 */
#include "net/orvixlink/room/ControlMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tamzo::orvixlink
{
namespace
{
// Writes the lowest byte first whatever the host's byte order: 0x1234 becomes 34 12. Shifting the
// unsigned copy keeps the bit pattern of negative values.
template <typename T>
void put (uint8_t* p, T v)
{
    using U = std::make_unsigned_t<T>;
    const U u = (U) v;
    for (size_t i = 0; i < sizeof (T); ++i)
        p[i] = (uint8_t) (u >> (8 * i));
}

template <typename T>
T get (const uint8_t* p)
{
    using U = std::make_unsigned_t<T>;
    // The inner cast widens the byte before the shift; as a plain int it could not be shifted by
    // the 32 to 56 bits an int64_t needs.
    U u = 0;
    for (size_t i = 0; i < sizeof (T); ++i)
        u |= (U) ((U) p[i] << (8 * i));
    return (T) u;
}

int32_t clampInt (int32_t v, int32_t lo, int32_t hi)
{
    return std::min (std::max (v, lo), hi);
}

// Rounds halves away from zero. NaN and infinity give 0, because llround has no defined result for
// them.
int64_t rounded (double x)
{
    return std::isfinite (x) ? (int64_t) std::llround (x) : 0;
}
} // namespace

uint32_t fnv1a32 (std::string_view text)
{
    uint32_t h = 0x811c9dc5u;
    for (unsigned char c : text)
    {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

int buildProbe (uint8_t* out, uint16_t id, int64_t t1)
{
    // Bytes 1 and 4 to 11 get no value below, so the clearing keeps old buffer contents out of the
    // message.
    std::memset (out, 0, probeBytes);
    out[0] = '1';
    put<uint16_t> (out + 2, id);
    put<int64_t> (out + 12, t1);
    return probeBytes;
}

bool parseProbe (const uint8_t* bytes, int length, Probe& probe)
{
    // Replies pass too, as they carry id and t1 at the same offsets as a probe.
    if (bytes == nullptr || length < probeBytes || (bytes[0] != '1' && bytes[0] != '2'))
        return false;
    probe.id = get<uint16_t> (bytes + 2);
    probe.t1 = get<int64_t> (bytes + 12);
    return true;
}

int buildProbeReply (uint8_t* out, const uint8_t* probe, int length, int64_t t2, int64_t t3)
{
    if (probe == nullptr || length < probeBytes || probe[0] != '1')
        return 0;
    // Returns id, t1 and the bytes between them unchanged. memmove lets out and probe be the same
    // buffer, and the kind is replaced only after it was checked.
    std::memmove (out + 1, probe + 1, 19);
    out[0] = '2';
    put<int64_t> (out + 20, t2);
    put<int64_t> (out + 28, t3);
    return probeReplyBytes;
}

bool parseProbeReply (const uint8_t* bytes, int length, ProbeReply& reply)
{
    if (bytes == nullptr || length < probeReplyBytes || bytes[0] != '2')
        return false;
    reply.id = get<uint16_t> (bytes + 2);
    reply.t1 = get<int64_t> (bytes + 12);
    reply.t2 = get<int64_t> (bytes + 20);
    reply.t3 = get<int64_t> (bytes + 28);
    return true;
}

int buildReport (uint8_t* out, const ReceiverReport& r)
{
    std::memset (out, 0, reportBytes);
    out[0] = '3';
    put<uint16_t> (out + 2, (uint16_t) r.lossPermille);
    put<uint32_t> (out + 4, (uint32_t) r.jitterMicros);
    put<uint16_t> (out + 8, r.head);
    out[10] = (uint8_t) clampInt (r.pathLoss[0], 0, 255);
    out[11] = (uint8_t) clampInt (r.pathLoss[1], 0, 255);
    put<uint16_t> (out + 12, (uint16_t) clampInt (r.latePermille, 0, 1000));
    out[14] = (uint8_t) clampInt (r.longestMissingRun, 0, 255);
    // 65535 stands for no latency, so real values stop one short of it: -1 is sent as 65535 and
    // 70000 as 65534.
    put<uint16_t> (out + 16, r.latencySamples < 0 ? (uint16_t) 65535 : (uint16_t) clampInt (r.latencySamples, 0, 65534));
    return reportBytes;
}

bool parseReport (const uint8_t* bytes, int length, ReceiverReport& r)
{
    if (bytes == nullptr || length < reportMinBytes || bytes[0] != '3')
        return false;
    r.lossPermille = get<uint16_t> (bytes + 2);
    r.jitterMicros = (int32_t) get<uint32_t> (bytes + 4);
    r.head = get<uint16_t> (bytes + 8);
    r.pathLoss[0] = bytes[10];
    r.pathLoss[1] = bytes[11];
    r.latePermille = get<uint16_t> (bytes + 12);
    r.longestMissingRun = bytes[14];
    // Set before the length check, so a reused struct does not keep the latency of an earlier
    // report when a short one arrives.
    r.latencySamples = -1;
    if (length >= reportBytes)
    {
        const uint16_t latency = get<uint16_t> (bytes + 16);
        r.latencySamples = latency == 65535 ? -1 : latency;
    }
    return true;
}

int buildTimeline (uint8_t* out, const Timeline& t)
{
    std::memset (out, 0, timelineBytes);
    out[0] = '4';
    out[1] = (uint8_t) t.meter;
    out[2] = (uint8_t) t.jamBars;
    put<uint32_t> (out + 4, t.rev);
    put<int32_t> (out + 8, t.bpm);
    put<int32_t> (out + 12, t.anchorBar);
    // The text wins over the stored hash. A parsed timeline has no text, so it can be passed on
    // with the hash it came with.
    put<uint32_t> (out + 16, t.clockOf.empty() ? t.clockOfHash : fnv1a32 (t.clockOf));
    put<int64_t> (out + 20, t.anchorBeat);
    put<int64_t> (out + 28, t.anchorUs);
    return timelineBytes;
}

bool parseTimeline (const uint8_t* bytes, int length, Timeline& t)
{
    if (bytes == nullptr || length < timelineBytes || bytes[0] != '4')
        return false;
    // Read as signed, a byte of 200 becomes -56 and fails the lower bound. The checked fields stay
    // in locals until all of them pass.
    const int meter = (int8_t) bytes[1];
    const int jam = bytes[2];
    const uint32_t revision = get<uint32_t> (bytes + 4);
    const int32_t tempo = get<int32_t> (bytes + 8);
    if (meter < 1 || meter > 7 || jam > 4 || jam == 3 || revision == 0 || tempo < 40000 || tempo > 208000)
        return false;
    t.meter = meter;
    t.jamBars = jam;
    t.rev = revision;
    t.bpm = tempo;
    t.anchorBar = get<int32_t> (bytes + 12);
    t.clockOfHash = get<uint32_t> (bytes + 16);
    t.anchorBeat = get<int64_t> (bytes + 20);
    t.anchorUs = get<int64_t> (bytes + 28);
    t.clockOf.clear();
    return true;
}

ReceiverReport makeReceiverReport (const ReportCounters& previous, const ReportCounters& now, const ReportReadings& readings, double& lossFraction)
{
    auto delta = [] (uint64_t a, uint64_t b)
    { return (int64_t) (b - a); };
    ReceiverReport r;
    const int64_t decoded = delta (previous.decoded, now.decoded);
    const int64_t missing = delta (previous.missingAtPlay, now.missingAtPlay);
    const int64_t late = delta (previous.late, now.late);
    const int64_t lateAfter = delta (previous.lateAfterConcealment, now.lateAfterConcealment);
    const int64_t inPlace = delta (previous.concealedInPlace, now.concealedInPlace);

    const int64_t total = decoded + missing;
    // Late frames that were not concealed in place are taken to be among the missing ones, so they
    // do not count as lost. With 95 decoded, 5 missing, 3 late and 1 of those late after
    // concealment, x is 2, lost is 3 and the loss is 30 permille; a smoothed loss of 0 then moves
    // to 0.0015.
    const int64_t x = late - lateAfter;
    const int64_t lost = std::max<int64_t> (missing - x, 0);
    if (total > 0)
    {
        r.lossPermille = (int32_t) rounded ((double) lost * 1000.0 / (double) total);
        lossFraction += ((double) r.lossPermille / 1000.0 - lossFraction) * 0.05;
    }
    const int64_t lateBase = inPlace + total;
    r.latePermille = lateBase > 0 ? (int32_t) std::min<int64_t> (rounded ((double) late * 1000.0 / (double) lateBase), 1000) : 0;
    r.longestMissingRun = readings.longestMissingRun;
    r.jitterMicros = (int32_t) std::clamp<int64_t> (rounded (readings.jitterMs * 1000.0), 0, INT32_MAX);
    r.head = readings.head;
    // A path without new packets reports 255 instead of its last, outdated percentage. Measured
    // loss goes in half percents: 12.5 becomes 25 and 100 becomes 200.
    for (int p = 0; p < 2; ++p)
        r.pathLoss[p] = now.pathPackets[p] != previous.pathPackets[p]
                            ? (int32_t) std::clamp<int64_t> (rounded (readings.pathLossPercent[p] * 2.0), 0, 255)
                            : 255;
    r.latencySamples = -1;
    return r;
}
} // namespace tamzo::orvixlink
