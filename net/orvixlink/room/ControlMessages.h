#pragma once

// The small media messages besides audio frames: the clock probe and its reply,
// the receiver report and the timeline announcement, all little-endian; the
// FNV-1a hash by which the relay knows a member; and the arithmetic that turns a
// jitter buffer's counters into a receiver report. Pure functions, any thread.

#include "net/orvixlink/signalling/Timeline.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tamzo::orvixlink
{
/** 32-bit FNV-1a over the bytes of text. */
uint32_t fnv1a32 (std::string_view text);

constexpr int probeBytes = 20;
constexpr int probeReplyBytes = 36;
constexpr int reportBytes = 18;
constexpr int reportMinBytes = 16;
constexpr int timelineBytes = 36;

struct Probe
{
    uint16_t id = 0;
    int64_t t1 = 0;
};

struct ProbeReply
{
    uint16_t id = 0;
    int64_t t1 = 0, t2 = 0, t3 = 0;
};

struct ReceiverReport
{
    int32_t lossPermille = 0;
    int32_t jitterMicros = 0;
    uint16_t head = 0;
    int32_t pathLoss[2] = { 255, 255 }; // loss % × 2 per path; 255 = no frames
    int32_t latePermille = 0;
    int32_t longestMissingRun = 0;
    int32_t latencySamples = -1; // -1 = none
};

/** Writes 20 bytes to out. */
int buildProbe (uint8_t* out, uint16_t id, int64_t t1);
/** A probe or a reply (kinds '1' and '2') of at least 20 bytes. */
bool parseProbe (const uint8_t* bytes, int length, Probe& probe);
/** Writes 36 bytes to out; 0 unless probe is a probe ('1') of at least 20 bytes. */
int buildProbeReply (uint8_t* out, const uint8_t* probe, int length, int64_t t2, int64_t t3);
bool parseProbeReply (const uint8_t* bytes, int length, ProbeReply& reply);

/** Writes 18 bytes with the fields clamped to their widths. */
int buildReport (uint8_t* out, const ReceiverReport& report);
/** Kind '3' of at least 16 bytes; without bytes 16-17 (or with 65535) the latency is -1. */
bool parseReport (const uint8_t* bytes, int length, ReceiverReport& report);

/** Writes 36 bytes; the clock owner goes as fnv1a32 of clockOf (or clockOfHash when empty). */
int buildTimeline (uint8_t* out, const Timeline& timeline);
/** Checks meter 1..7, jam bars 0/1/2/4, revision not 0 and tempo 40000..208000; the owner text is
    cleared and its hash set. */
bool parseTimeline (const uint8_t* bytes, int length, Timeline& timeline);

/** The counters of one receive buffer that a report is made from. */
struct ReportCounters
{
    uint64_t decoded = 0;
    uint64_t missingAtPlay = 0;
    uint64_t late = 0;
    uint64_t lateAfterConcealment = 0;
    uint64_t concealedInPlace = 0;
    uint64_t pathPackets[2] = { 0, 0 };
};

/** The published values a report carries besides the counters. */
struct ReportReadings
{
    double jitterMs = 0.0;
    uint16_t head = 0;
    double pathLossPercent[2] = { 0.0, 0.0 };
    int32_t longestMissingRun = 0;
};

/** The report for the interval from previous to now; moves lossFraction (the smoothed loss,
    0..1) when anything was decoded or missing. The latency is left at -1 for the caller. */
ReceiverReport makeReceiverReport (const ReportCounters& previous, const ReportCounters& now, const ReportReadings& readings, double& lossFraction);
} // namespace tamzo::orvixlink
