/*
 * Collects one member's audio frames from two network paths, puts them in order, decodes them and
 * plays them at the host's rate while steering the buffered amount towards a target learnt from
 * measured delays. push copies datagrams into one lock-free ring per path. pull empties both rings
 * through insert and store into slots indexed by sequence, lets adaptAtPull choose the rate and
 * the stretching, has playFrame fill the fifo and resamples from it. Slots, histograms and drift
 * history belong to the pulling thread; snapshot and makeReport work from relaxed atomics, and
 * makeReport also moves a plain baseline, so it needs one caller at a time.
 */
#include "net/orvixlink/room/JitterBuffer.h"

#include "net/orvixlink/room/AudioCodec.h"
#include "net/orvixlink/room/AudioFrame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace tamzo::orvixlink
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// Signed distance from b to a across the 16-bit wrap: seqDiff (2, 65534) is 4 and the reverse is
// -4. It is meaningful only while the two lie less than half the number range apart.
int16_t seqDiff (uint16_t a, uint16_t b)
{
    return (int16_t) (uint16_t) (a - b);
}

void bump (std::atomic<uint64_t>& counter, uint64_t by = 1)
{
    counter.fetch_add (by, relaxed);
}

double framesMs (int samples)
{
    return samples * 1000.0 / 48000.0;
}
} // namespace

struct JitterBuffer::RingSlot
{
    uint64_t arrival = 0;
    uint16_t length = 0;
    uint8_t bytes[maxFrameBytes];
};

// One writer and one reader. The counts run on without being reduced, so their difference is the
// fill level; separate cache lines keep the two threads from slowing each other down.
struct JitterBuffer::Ring
{
    RingSlot slots[ringSlots];
    alignas (64) std::atomic<uint32_t> writeCount { 0 };
    alignas (64) std::atomic<uint32_t> readCount { 0 };
};

// Sequences bufferSlots apart share an entry, so a slot holds a given frame only when present is
// set and sequence matches. redundant is a second coding of the frame distance numbers earlier.
struct JitterBuffer::Slot
{
    uint8_t present = 0, codecMode = 0, channels = 2;
    uint16_t sequence = 0, samplesPerChannel = 0, payloadLength = 0, redundantLength = 0;
    uint8_t distance = 0;
    uint32_t timestamp = 0;
    uint8_t path = 0;
    uint8_t payload[maxFrameBytes];
    uint8_t redundant[maxFrameBytes];
};

// A time window over the shared delaySamples ring: tail is the oldest entry still counted and bins
// the histogram of the counted ones. The two views differ only in window length, 10 and 5 seconds.
struct JitterBuffer::DelayView
{
    int64_t window = 0;
    int32_t tail = 0, count = 0;
    int32_t bins[delayBins] {};
};

JitterBuffer::JitterBuffer()
    : rings (new Ring[2]), slots (new Slot[bufferSlots]), scratch (new float[2 * scratchFrames]()), driftHistory (new DriftPoint[driftPoints]),
      driftResiduals (new float[driftPoints]()), delaySamples (new DelaySample[delayRingSize]), views (new DelayView[2])
{
    views[0].window = 10000000;
    views[1].window = 5000000;
}

JitterBuffer::~JitterBuffer() = default;

void JitterBuffer::push (int path, const uint8_t* data, int length, uint64_t arrivalMicros)
{
    if (length < 1 || length > maxFrameBytes || (path != 0 && path != 1) || data == nullptr || data[0] != (uint8_t) MediaKind::audioFrame)
        return;
    // Time and traffic are counted before the overflow test, so a frame dropped for lack of room
    // still shows as having reached this path.
    lastPush.store (arrivalMicros, relaxed);
    bump (bytes[path], (uint64_t) length);
    bump (packets[path]);
    Ring& ring = rings[path];
    const uint32_t w = ring.writeCount.load (relaxed);
    // The acquire pairs with the pull's release of readCount, so a slot is not overwritten before
    // the pull has finished copying from it.
    if (w - ring.readCount.load (std::memory_order_acquire) >= (uint32_t) ringSlots)
    {
        bump (overflowDrops[path]);
        return;
    }
    // Decoded before the frame is visible to the pull, so the pull finds it decoded.
    ParsedAudioFrame frame;
    if (parseAudioFrame (data, length, frame))
        ahead.receive (frame);
    RingSlot& slot = ring.slots[w % ringSlots];
    slot.arrival = arrivalMicros;
    slot.length = (uint16_t) length;
    std::memcpy (slot.bytes, data, (size_t) length);
    ring.writeCount.store (w + 1, std::memory_order_release);
}

// Makes sequence the next frame to play and forgets everything measured on the stream before it.
// Playing is off afterwards, so pull gives silence until the target is filled again. count is
// false for a first start, which is not a reset.
void JitterBuffer::restart (uint16_t sequence, bool count)
{
    oldFrameTime = -1;
    for (int i = 0; i < bufferSlots; ++i)
    {
        slots[i].present = 0;
        slots[i].channels = 2;
    }
    head = sequence;
    highest = (uint16_t) (sequence - 1);
    haveHighest = 0;
    underrunRun = outOfWindow = 0;
    resync = playing = 0;
    skipCount = 0;
    fifo.reset();
    // Has to come before the reset: it lets go of the held frame and stops frames decoded from the
    // old state from being taken.
    ahead.beforeDirectUseRealTime (decoder);
    decoder.reset();
    haveBase = 0;
    clearHistograms();
    fastAdapt = spike = 0;
    firstLateTime = -1;
    beginSegment (1.0);
    missingRun = 0;
    if (count)
        bump (resets);
}

void JitterBuffer::applyPathPreference (int path, int64_t arrival)
{
    if (path == preferredPath)
    {
        otherPathCount = 0;
        return;
    }
    // The eighth frame running that comes first, or late, over the other path switches the
    // preference; one over the preferred path starts the count again.
    if (otherPathCount++ < 7)
        return;
    preferredPath = path;
    otherPathCount = 0;
    // Delays of the old path say nothing about the new one, so the target is learnt afresh. Late
    // frames are kept out of the measurement for the next second.
    clearHistograms();
    fastAdapt = 1;
    firstLateTime = -1;
    delayHoldOff = arrival + 1000000;
    bump (pathSwitches);
}

void JitterBuffer::pathLossUpdate (int path, uint16_t sequence, int64_t arrival)
{
    PathLoss& p = pathLoss[path];
    if (! p.valid)
    {
        p.valid = 1;
        p.base = p.max = sequence;
        p.count = 1;
        p.windowStart = arrival;
        return;
    }
    if (seqDiff (sequence, p.max) > 0)
        p.max = sequence;
    ++p.count;
    // Windows of two seconds close only when a packet arrives, so a silent path keeps its last
    // value. In a first window with base 100, max 199 and 95 packets, 100 were expected and the
    // loss is 5 percent. Duplicates can push the count above that, hence the floor at 0.
    if (arrival - p.windowStart >= 2000000)
    {
        float loss = 0.0f;
        const int span = seqDiff (p.max, p.base);
        if (span >= 0)
            loss = (float) std::max (0.0, (1.0 - (double) p.count / (double) (span + 1)) * 100.0);
        publishedPathLoss[path].store (loss, relaxed);
        p.base = p.max;
        p.count = 0;
        p.windowStart = arrival;
    }
}

void JitterBuffer::lateBurst (uint16_t sequence)
{
    bool counted = true;
    // A frame from 2 behind to 3 ahead of the last late one belongs to the same burst. The last
    // number moves on even when nothing is counted: 10, 12, 14, 20 make two bursts, at 10 and at
    // 20.
    if (lastLateBurstValid && seqDiff (sequence, lastLateBurst) > -3)
        counted = seqDiff (sequence, lastLateBurst) >= 4;
    lastLateBurst = sequence;
    lastLateBurstValid = 1;
    if (counted)
    {
        ++seconds[currentSecond % 60].lateBursts;
        ++minuteLateBursts;
    }
}

void JitterBuffer::insert (int path, const uint8_t* data, int length, int64_t arrival)
{
    ParsedAudioFrame f;
    if (! parseAudioFrame (data, length, f))
        return;
    // Two seconds of audio in frames, but at least 256: 960-sample frames would give 100 and use
    // 256, 120-sample frames give 800.
    const int W = std::max (256, (int) (96000 / std::max (frameSamples, 1)));
    // After stop, frames just behind the old position are stragglers of the stream that ended and
    // are dropped for 200 ms from the first one. Any other frame, or a straggler after that time,
    // begins a new start.
    if (resync)
    {
        const int behind = seqDiff (f.sequence, restartAnchor);
        if (anchorValid && behind <= -1 && behind >= -W + 1)
        {
            if (oldFrameTime < 0)
                oldFrameTime = arrival;
            if (arrival - oldFrameTime < 200000)
            {
                bump (late);
                return;
            }
        }
        restart (f.sequence, anchorValid != 0);
    }

    int d = seqDiff (f.sequence, head);
    // Two frames far outside the window are taken for strays; the third in a row means the
    // sender's numbering has moved, and playing restarts there. A frame inside the window sets the
    // count back.
    if (d >= 127 || d < -W)
    {
        if (++outOfWindow < 3)
            return;
        restart (f.sequence, true);
        d = 0;
    }
    else
        outOfWindow = 0;

    if (d < 0)
    {
        const int idx = f.sequence % 256;
        // A second copy of a frame that was already stored is a duplicate, not a late frame. The
        // full number is compared because the 256 marks are indexed by its low byte.
        if (d > -200 && storedMark[idx] && storedSeq[idx] == f.sequence)
        {
            bump (duplicates);
            pathLossUpdate (path, f.sequence, arrival);
            return;
        }
        bump (late);
        applyPathPreference (path, arrival);
        // The frame was replaced by concealment and turned up afterwards. Clearing the mark keeps
        // another copy from counting as a second such case.
        if (concealedMark[idx] && concealedSeq[idx] == f.sequence)
        {
            concealedMark[idx] = 0;
            bump (lateAfterConcealment);
            lateBurst (f.sequence);
        }
        if (arrival >= delayHoldOff)
        {
            frameSamples = f.samplesPerChannel;
            recordDelay (frameSamples, arrival, true, measureDelay (f.timestamp, arrival));
            // store sets firstLateTime back with every new frame in time, so this needs late
            // frames over 800 ms with none in time between them. The histograms then start again
            // from the present delays.
            if (firstLateTime < 0)
                firstLateTime = arrival;
            else if (! fastAdapt && arrival - firstLateTime >= 800000)
            {
                fastAdapt = 1;
                bump (fastAdapts);
                clearHistograms();
            }
        }
        pathLossUpdate (path, f.sequence, arrival);
        return;
    }
    pathLossUpdate (path, f.sequence, arrival);
    store (f, path, arrival, length);
}

void JitterBuffer::store (const ParsedAudioFrame& f, int path, int64_t arrival, int length)
{
    Slot& slot = slots[f.sequence % bufferSlots];
    const bool holds = slot.present && slot.sequence == f.sequence;
    if (! holds)
        applyPathPreference (path, arrival);
    // recomputeTarget reads this distance and the FEC countdown to decide whether waiting for a
    // recovery copy is worth extra delay. The countdown keeps FEC in mind for 50 further frames
    // and stops at 0.
    lastRedundancyDistance = f.redundantLength > 0 ? f.distance : 0;
    if (f.codecMode == Opus && packetHasFec (f.payload, f.payloadLength))
        fecCountdown = 50;
    else
        fecCountdown = std::max (fecCountdown, 1) - 1;
    if (f.redundantLength > 0)
    {
        const auto r = (uint16_t) (f.sequence - f.distance);
        const Slot& rs = slots[r % bufferSlots];
        if (seqDiff (r, head) < 0 || (rs.present && rs.sequence == r))
            bump (redundancyUnused);
    }
    if (holds)
    {
        bump (duplicates);
        // The copy from the other path may carry redundancy the first one lacked, and that can
        // still restore an earlier frame.
        if (f.redundantLength > 0 && slot.redundantLength == 0)
        {
            std::memcpy (slot.redundant, f.redundant, (size_t) f.redundantLength);
            slot.redundantLength = (uint16_t) f.redundantLength;
            slot.distance = f.distance;
        }
        return;
    }
    slot.present = 1;
    slot.sequence = f.sequence;
    slot.timestamp = f.timestamp;
    slot.codecMode = f.codecMode;
    slot.channels = f.channels;
    slot.samplesPerChannel = f.samplesPerChannel;
    slot.path = (uint8_t) path;
    std::memcpy (slot.payload, f.payload, (size_t) f.payloadLength);
    slot.payloadLength = (uint16_t) f.payloadLength;
    slot.distance = f.redundantLength > 0 ? f.distance : 0;
    slot.redundantLength = (uint16_t) std::max (f.redundantLength, 0);
    if (f.redundantLength > 0)
        std::memcpy (slot.redundant, f.redundant, (size_t) f.redundantLength);
    // These marks outlive the slot's present flag, which is how insert recognises a duplicate
    // after the frame was played.
    storedSeq[f.sequence % 256] = f.sequence;
    storedMark[f.sequence % 256] = 1;
    if (! haveHighest || seqDiff (f.sequence, highest) > 0)
    {
        highest = f.sequence;
        haveHighest = 1;
    }
    bump (received);
    bump (firstArrivals[path]);
    frameSamples = f.samplesPerChannel;
    firstLateTime = -1;
    (void) length;
    recordDelay (frameSamples, arrival, false, measureDelay (f.timestamp, arrival));
}

// Ends playing after a long underrun. The head is kept as restartAnchor, against which insert
// judges the next frames, and resync keeps pull silent until insert has restarted.
void JitterBuffer::stop()
{
    for (int i = 0; i < bufferSlots; ++i)
    {
        slots[i].present = 0;
        slots[i].channels = 2;
    }
    resync = 1;
    playing = 0;
    restartAnchor = head;
    anchorValid = 1;
    oldFrameTime = -1;
    haveHighest = 0;
    underrunRun = 0;
    fifo.reset();
    ahead.beforeDirectUseRealTime (decoder);
    decoder.reset();
    haveBase = 0;
    active.store (false, relaxed);
}

// Moves one frame from the slots to the fifo. Mode 0 plays it, 1 drops it, 2 drops it when quiet,
// 3 adds a concealed frame after it and 4 does so when it is quiet. The result is false only when
// stop has ended playing.
bool JitterBuffer::playFrame (int mode)
{
    ++decodesThisPull;
    // Each frame inserted during an underrun already filled time, so a head that proves missing is
    // skipped against it instead of being concealed as well. After two insertions with head 10 and
    // only 12 present, 10 and 11 are skipped and 12 is played.
    while (skipCount > 0)
    {
        const Slot& s = slots[head % bufferSlots];
        if ((s.present && s.sequence == head) || ! haveHighest || seqDiff (highest, head) <= 0)
            break;
        ++head;
        timeOffset += frameSamples / 48000.0;
        --skipCount;
        bump (missingAtPlay);
    }

    float* out = scratch.get();
    int n = frameSamples;
    bool concealed = false;
    bool underrunInsertion = false;
    Slot& hs = slots[head % bufferSlots];
    if (hs.present && hs.sequence == head)
    {
        n = hs.samplesPerChannel;
        // Tries the frame decoded ahead first. Only an Opus frame touches the Opus state, so other
        // codecs are decoded without bringing that state up to date.
        if (hs.codecMode != Opus || ! ahead.takeRealTime (head, hs.payload, hs.payloadLength, n, decoder, out))
        {
            if (hs.codecMode == Opus)
                ahead.beforeDirectUseRealTime (decoder);
            decoder.decode (hs.codecMode, hs.payload, hs.payloadLength, n, out, hs.channels);
        }
        hs.present = 0;
        underrunRun = skipCount = 0;
        fastAdapt = 0;
        bump (decoded);
        if (missingRun > longestMissingRun.load (relaxed))
            longestMissingRun.store (missingRun, relaxed);
        missingRun = 0;
    }
    else
    {
        // Looks up to three frames ahead for one whose redundancy covers exactly the head: frame
        // head + k has to carry distance k.
        const Slot* carrier = nullptr;
        for (int k = 1; k <= 3 && carrier == nullptr; ++k)
        {
            const auto seq = (uint16_t) (head + k);
            const Slot& s = slots[seq % bufferSlots];
            if (s.present && s.sequence == seq && s.redundantLength > 0 && s.distance == k)
                carrier = &s;
        }
        // A newer frame has arrived, so the head is a gap in the stream. Otherwise the sender's
        // next frame is simply not here yet, which is an underrun.
        const bool lost = haveHighest && seqDiff (highest, head) > 0;
        if (lost)
        {
            bump (missingAtPlay);
            ++missingRun;
            if (missingRun > longestMissingRun.load (relaxed))
                longestMissingRun.store (missingRun, relaxed);
        }
        // Recovery and concealment run on the decoder's own state.
        ahead.beforeDirectUseRealTime (decoder);
        // FEC describes the frame directly before its packet, so only head + 1 can help, and it is
        // tried after redundancy and before concealment.
        const auto nextSeq = (uint16_t) (head + 1);
        const Slot& next = slots[nextSeq % bufferSlots];
        const bool haveNext = next.present && next.sequence == nextSeq;
        if (carrier != nullptr)
        {
            n = carrier->samplesPerChannel;
            decoder.decode (carrier->codecMode, carrier->redundant, carrier->redundantLength, n, out, carrier->channels);
            bump (recovered);
            underrunRun = 0;
        }
        else if (haveNext && next.codecMode == Opus && decoder.decodeFec (next.payload, next.payloadLength, next.samplesPerChannel, out))
        {
            n = next.samplesPerChannel;
            bump (recovered);
            bump (recoveredByFec);
            underrunRun = 0;
        }
        else
        {
            n = haveNext ? next.samplesPerChannel : frameSamples;
            decoder.conceal (n, out);
            concealed = true;
            if (lost)
                underrunRun = 0;
            else
            {
                // A whole run counts as one underrun and as one late event for the spike detection
                // in recordDelay.
                if (underrunRun == 0)
                {
                    bump (underruns);
                    ++lateCount;
                    lastLateTime = latestArrival;
                    underrunRun = 1;
                }
                else
                    ++underrunRun;
                // In steady playing the concealment takes the head's place, and the mark lets
                // insert notice the frame if it comes later. During fast adaptation, a spike or
                // the first two seconds, the head waits instead, so the frame can still be played
                // and the delay grows.
                if (! fastAdapt && ! spike && pullClock >= noMarkBefore)
                {
                    bump (concealedInPlace);
                    concealedSeq[head % 256] = head;
                    concealedMark[head % 256] = 1;
                }
                else
                {
                    ++skipCount;
                    underrunInsertion = true;
                }
            }
        }
    }

    bool drop = false, doInsert = false;
    // Compares the frame's mean square with a quarter of the running average, or 1e-7 if that is
    // larger, to find places where a change of length is less audible. An underrun insertion has
    // already lengthened the audio, so it is not stretched again.
    if (! underrunInsertion)
    {
        double e = 0.0;
        for (int i = 0; i < 2 * n; ++i)
            e += (double) out[i] * out[i];
        e /= std::max (2 * n, 1);
        const bool quiet = e < std::max (0.25 * averageEnergy, 1e-7);
        drop = mode == 1 || (mode == 2 && ! concealed && quiet);
        doInsert = (mode == 3 && ! concealed) || (mode == 4 && ! concealed && quiet);
        if (! concealed && ! drop)
            averageEnergy += (e - averageEnergy) * 0.05;
    }

    if (drop)
    {
        ++head;
        frameSamples = n;
        fifo.crossfadeTail (out, std::min (n, 240));
        bump (droppedFrames);
        bump (droppedSamples, (uint64_t) n);
        // The smoothed levels move at once, or their lag would ask for further drops. timeOffset
        // rises by what the level loses, so the drift fit sees no step.
        fastLevel -= n;
        slowLevel -= n;
        timeOffset += n / 48000.0;
        above = aboveLong = 0;
        lastDropTime = pullClock;
    }
    else
    {
        ++windowFrames;
        windowSamples += (uint64_t) n;
        bump (playedSamples, (uint64_t) n);
        if (concealed)
        {
            bump (concealedFrames);
            ++windowConcealed;
            bump (concealedSamples, (uint64_t) n);
            if (! inConcealment)
                bump (concealEvents);
            inConcealment = 1;
            auto& bucket = seconds[currentSecond % 60];
            bucket.concealed += n;
            minuteConcealed += n;
            const int before = concealedRun;
            concealedRun += n;
            // Counts a hiccup once, when a concealed run reaches 480 samples or 10 ms: the first
            // concealed frame of 960 samples does, with 120 samples the fourth.
            if (before < 480 && concealedRun >= 480)
            {
                ++bucket.hiccups;
                ++minuteHiccups;
            }
        }
        else
        {
            inConcealment = 0;
            concealedRun = 0;
        }

        frameSamples = n;
        fifo.append (out, n);
        if (underrunInsertion)
            timeOffset -= n / 48000.0;
        else
        {
            ++head;
            if (doInsert)
            {
                // Concealing advances the decoder past what the receive side assumed, so the next
                // frames are decoded directly until the state is handed over at the end of the
                // pull.
                ahead.beforeDirectUseRealTime (decoder);
                decoder.conceal (n, out);
                fifo.append (out, n);
                bump (insertedSamples, (uint64_t) n);
                fastLevel += n;
                slowLevel += n;
                timeOffset -= n / 48000.0;
                below = belowLong = 0;
                lastInsertTime = pullClock;
            }
        }
    }

    // About one second of underrun frames, and at least four. With 20 ms frames the limit is 50
    // and the 51st ends playing.
    const int limit = std::max (4, (int) std::lround (1000.0 / framesMs (std::max (n, 1))));
    if (underrunRun > limit)
    {
        stop();
        return false;
    }
    return true;
}

int JitterBuffer::decodeMode() const
{
    if (above)
        return aboveLong ? 1 : 2;
    if (below)
        return belowLong ? 3 : 4;
    return 0;
}

// Counts the whole span from head to highest, gaps included, because gaps are filled when played.
// Head 10 and highest 13 with 960-sample frames give 3840 samples on top of the fifo.
double JitterBuffer::currentLevel() const
{
    const int buffered = haveHighest ? std::max (0, seqDiff (highest, head) + 1) : 0;
    return fifo.level() + (double) buffered * frameSamples;
}

bool JitterBuffer::pull (float* output, int frames)
{
    for (int path = 0; path < 2; ++path)
    {
        Ring& ring = rings[path];
        const uint32_t w = ring.writeCount.load (std::memory_order_acquire);
        for (uint32_t r = ring.readCount.load (relaxed); r != w; ++r)
        {
            const RingSlot& s = ring.slots[r % ringSlots];
            insert (path, s.bytes, s.length, (int64_t) s.arrival);
            // Released only after insert has copied the bytes, and slot by slot, so push gets room
            // back while the rest is still being worked through.
            ring.readCount.store (r + 1, std::memory_order_release);
        }
    }

    frames = std::max (frames, 0);
    const double rate = std::max (hostRate.load (relaxed), 8000.0);
    largestBlockMs = std::max (largestBlockMs, frames * 1000.0 / rate);
    // Time here is the audio asked for, not wall time, so the hold-offs and windows in this class
    // stand still while nobody pulls.
    pullClock += frames * 1000000.0 / rate;

    const auto second = (int64_t) (pullClock / 1000000.0);
    // Sixty one-second buckets form a sliding minute: a bucket's share leaves the totals before it
    // is used again. After 60 steps all are empty, so a longer jump needs no more.
    for (int passed = 0; currentSecond < second && passed < 60; ++passed)
    {
        ++currentSecond;
        auto& b = seconds[currentSecond % 60];
        minuteHiccups -= b.hiccups;
        minuteLateBursts -= b.lateBursts;
        minuteConcealed -= b.concealed;
        b = {};
    }
    currentSecond = std::max (currentSecond, second);
    hiccupsPerMinute.store ((int32_t) minuteHiccups, relaxed);
    lateBurstsPerMinute.store ((int32_t) minuteLateBursts, relaxed);
    concealedMsPerMinute.store ((float) (minuteConcealed / 48.0), relaxed);

    spikeHold = latestArrival < holdUntil;
    publishedSpikeHold.store (spikeHold, relaxed);
    if (targetSamples < 2.0 * frameSamples)
    {
        targetSamples = 2.0 * frameSamples;
        targetMs = targetSamples / 48.0;
    }

    const int buffered = haveHighest ? std::max (0, seqDiff (highest, head) + 1) : 0;
    if (! playing)
    {
        // Sound starts only when the buffered frames cover the target: 2880 samples take three
        // frames of 960. Until then the block is silent, but the state is still handed over so
        // that waiting frames can be decoded ahead.
        if (resync || ! haveHighest || seqDiff (highest, head) < 0 || (double) buffered * frameSamples < targetSamples)
        {
            std::fill (output, output + 2 * frames, 0.0f);
            active.store (false, relaxed);
            publishedLevel.store (0.0f, relaxed);
            ahead.endPullRealTime (decoder, head);
            return false;
        }
        playing = 1;
        noMarkBefore = pullClock + 2000000.0;
        fastLevel = slowLevel = currentLevel();
        beginSegment (1.0);
        active.store (true, relaxed);
    }

    double r = 0.0;
    adaptAtPull (frames, rate, r);
    // Source samples used per output frame, about 1.088 at 44.1 kHz. A positive r empties the
    // buffer faster.
    const double step = (48000.0 / rate) * (1.0 + r);

    const double hold = spikeHold ? std::trunc (0.25 * targetSamples) : 0.0;
    const double catchUp = std::max (1920.0, 6.0 * frameSamples);
    // Far above the target, frames are dropped whatever their loudness, up to twice the number
    // this block needs and at most 64. A block of 480 at 48 kHz with 960-sample frames allows two.
    const int maxDrops = std::min (2 * std::max (1, (int) std::ceil (step * frames / std::max (frameSamples, 1))), 64);
    for (int i = 0; i < maxDrops && playing; ++i)
    {
        if (! haveHighest || seqDiff (highest, head) < 0 || currentLevel() <= targetSamples + 2.0 * hold + catchUp)
            break;
        if (! playFrame (1))
            break;
    }

    // Decodes until the fifo holds what the resampler will use plus three samples. The bound of
    // 256 ends the loop even with very small frames.
    for (int i = 0; i < 256 && playing && fifo.level() < step * frames + 3.0; ++i)
        if (! playFrame (decodeMode()))
            break;

    int produced = 0;
    if (playing)
        produced = fifo.resample (output, frames, step);
    std::fill (output + 2 * produced, output + 2 * frames, 0.0f);

    if (playing)
    {
        const double levelMs = currentLevel() / 48.0;
        publishedLevel.store ((float) levelMs, relaxed);
        levelIntegral.store (levelIntegral.load (relaxed) + levelMs * frames, relaxed);
        bump (pulledFrames, (uint64_t) frames);
        publishedTarget.store ((float) (targetSamples / 48.0), relaxed);
        publishedDrift.store ((float) (r * 1000000.0), relaxed);
        publishedFrameSamples.store (frameSamples, relaxed);
        publishedHead.store (head, relaxed);
        // The percentage covers at least 96000 played samples, two seconds, and is counted in
        // frames.
        if (windowSamples >= 96000 && windowFrames >= 1)
        {
            concealedPercent.store ((float) ((double) windowConcealed * 100.0 / (double) windowFrames), relaxed);
            windowFrames = windowConcealed = windowSamples = 0;
            concealedPercentUpdates.fetch_add (1, relaxed);
        }
    }
    active.store (playing != 0, relaxed);
    ahead.endPullRealTime (decoder, head);
    // Muting comes last, so buffering, adaptation and counters go on and unmuting continues at the
    // current position.
    if (mute.load (relaxed))
        std::fill (output, output + 2 * frames, 0.0f);
    return playing != 0;
}

void JitterBuffer::adaptAtPull (int frames, double rate, double& r)
{
    const float minimum = minimumTargetMs.load (relaxed);
    // A raised minimum takes effect with this pull. Lowering it acts through recomputeTarget,
    // which lets the target sink in steps.
    if (std::isfinite (minimum) && minimum > targetMs)
    {
        targetMs = minimum;
        targetSamples = targetMs * 48.0;
    }
    targetSamples = std::max (targetSamples, 0.75 * frameSamples + largestBlockMs * 48.0);

    const double level = currentLevel();
    const double tau = spikeHold ? 2.0 : 0.5;
    // Smoothing over 0.5 s, or 2 s during a spike hold, and over 4 s for the slow level. The cap
    // of 1 keeps a very long block from overshooting the measured level.
    fastLevel += (level - fastLevel) * std::min (frames / (tau * rate), 1.0);
    slowLevel += (level - slowLevel) * std::min (frames / (4.0 * rate), 1.0);
    if (level >= targetSamples - 0.5 * frameSamples)
        spike = 0;

    r = 0.0;
    if (driftCorrection)
    {
        // A change in any of these counters means the delay or its target has jumped, so later
        // levels must not lie on the same line as earlier ones.
        const uint64_t sum = floorSteps.load (relaxed) + fastAdapts.load (relaxed) + pathSwitches.load (relaxed);
        if (sum != lastCounterSum)
        {
            lastCounterSum = sum;
            beginSegment (2.0);
        }
        if (frameSamples != lastFrameSamples)
        {
            lastFrameSamples = frameSamples;
            beginSegment (1.0);
        }
        if (spikeHold)
            wasInHold = 1;
        else
        {
            if (wasInHold)
            {
                wasInHold = 0;
                beginSegment (1.0);
            }
            sampleDrift (level);
        }
        double err = (slowLevel - targetSamples) / 48000.0;
        // Errors inside the dead zone are ignored and larger ones count only by the excess, so the
        // correction starts from zero. With 960-sample frames and no residual the zone is 10 ms;
        // an error of 10.5 ms gives 50 ppm.
        const double dead = std::max ({ 3.0 * residualRms, 0.5 * frameSamples / 48000.0, 0.0005 });
        err = err > dead ? err - dead : err < -dead ? err + dead
                                                    : 0.0;
        const double correction = spikeHold ? 0.0 : std::clamp (err * 0.1, -0.0001, 0.0001);
        r = std::clamp (correction + driftEstimate, -0.0005, 0.0005);
        // Remembers what the resampler took from the level. sampleDrift adds it back, or the
        // correction would hide the drift it answers.
        accumulatedCorrection += frames / rate * r;
        if (r > 0)
        {
            // Only whole samples are counted and the rest is carried over: at 100 ppm a block of
            // 480 adds 0.048, so the counter moves after 21 blocks.
            droppedFraction += r * frames;
            const double whole = std::floor (droppedFraction);
            bump (droppedSamples, (uint64_t) whole);
            droppedFraction -= whole;
        }
        else if (r < 0)
        {
            insertedFraction -= r * frames;
            const double whole = std::floor (insertedFraction);
            bump (insertedSamples, (uint64_t) whole);
            insertedFraction -= whole;
        }
    }

    updateStretchFlags (spikeHold ? std::trunc (0.25 * targetSamples) : 0.0);
}

void JitterBuffer::updateStretchFlags (double hold)
{
    const double now = pullClock;
    const double T = targetSamples, F = fastLevel;
    const double lowA = std::max (288.0, 2.0 * frameSamples), lowB = std::max (384.0, 2.0 * frameSamples);
    // above allows drops in quiet frames and needs a second without insertions; aboveLong allows
    // any frame, after two seconds above the wider limit and half a second since the last drop.
    // The waiting times keep the buffer from alternating between dropping and inserting.
    if (playing && F - T > lowA + hold)
    {
        if (now - lastInsertTime >= 1000000.0)
            above = 1;
        if (F - T > lowB + hold)
        {
            if (aboveSince < 0)
                aboveSince = now;
        }
        else
            aboveSince = -1;
        if (aboveSince >= 0 && now - aboveSince >= 2000000.0 && now - lastDropTime >= 500000.0)
            aboveLong = 1;
    }
    else
    {
        above = aboveLong = 0;
        aboveSince = -1;
    }

    if (playing && T - F > lowA + hold)
    {
        if (now - lastDropTime >= 1000000.0)
            below = 1;
        if (T - F > lowB + hold)
        {
            if (belowSince < 0)
                belowSince = now;
        }
        else
            belowSince = -1;
        // The shortfall side reacts sooner than the surplus side, after 250 ms instead of two
        // seconds, as an empty buffer is heard as a gap.
        if (belowSince >= 0 && now - belowSince >= 250000.0 && now - lastInsertTime >= 250000.0)
            belowLong = 1;
    }
    else
    {
        below = belowLong = 0;
        belowSince = -1;
    }

    // Catches a smaller shortfall that lasts: half a second sets below, a full second belowLong.
    // It has to follow the block above, which clears both flags when the shortfall is within its
    // limit.
    const double deep = std::max (3.0 * residualRms * 48000.0, 0.75 * frameSamples);
    if (playing && T - F > deep)
    {
        if (deepSince < 0 && now - lastDropTime >= 1000000.0 && now - lastInsertTime >= 1000000.0)
            deepSince = now;
        if (deepSince >= 0 && now - deepSince >= 500000.0)
            below = 1;
        if (deepSince >= 0 && now - deepSince >= 1000000.0)
            belowLong = 1;
    }
    else
        deepSince = -1;
}

// Returns how much later than the quickest recent packets this one came, in microseconds, or -1
// for the first packet, which only sets the reference.
double JitterBuffer::measureDelay (uint32_t timestamp, int64_t arrival)
{
    if (! haveBase)
    {
        lastRaw = timestamp;
        extended = firstExtended = (int64_t) timestamp;
        firstArrival = arrival;
    }
    // The signed difference carries timestamps across the 32-bit wrap and lets an older frame
    // count backwards without moving the reference.
    const auto diff = (int32_t) (timestamp - lastRaw);
    const int64_t ext = extended + diff;
    if (diff > 0)
    {
        extended = ext;
        lastRaw = timestamp;
    }
    double transit = (double) (arrival - firstArrival) - (double) (ext - firstExtended) * 1000000.0 / 48000.0;
    if (! haveBase)
    {
        haveBase = 1;
        burstTimestamp = ext;
        floorTransit = previousTransit = transit;
        lastArrival = arrival;
        return -1.0;
    }
    const int64_t gap = arrival - lastArrival;
    // Packets arriving almost together were held up together. Adding back the media time since the
    // burst began gives them its first packet's delay; without it, a second 20 ms frame arriving
    // at the same moment would look 20 ms quicker and pull the floor down.
    if (gap >= 0 && (double) gap < std::min (0.3 * frameSamples * 1000000.0 / 48000.0, 1000.0) && ext > burstTimestamp)
        transit += (double) (ext - burstTimestamp) * 1000000.0 / 48000.0;
    else
        burstTimestamp = ext;
    jitter += (std::abs (transit - previousTransit) - jitter) * 0.0625;
    previousTransit = transit;
    publishedJitter.store ((float) (jitter / 1000.0), relaxed);
    lastArrival = std::max (lastArrival, arrival);
    // The floor falls at once to a quicker packet but rises by only 300 µs per second, so it
    // follows clock drift without absorbing ordinary jitter.
    floorTransit = std::min (floorTransit + (double) std::max<int64_t> (gap, 0) * 0.0003, transit);
    return transit - floorTransit;
}

// The ring entries stay in place; moving each tail to the write position with a count of 0 takes
// them out of both views.
void JitterBuffer::clearHistograms()
{
    for (int v = 0; v < 2; ++v)
    {
        views[v].count = 0;
        views[v].tail = delayWrite;
        std::fill (views[v].bins, views[v].bins + delayBins, 0);
    }
    samplesSinceRecompute = 0;
}

void JitterBuffer::addDelaySample (int64_t arrival, double delay)
{
    // Bins are 0.5 ms wide and the last one takes everything longer. A delay of 7300 µs falls in
    // bin 14, which is later read as its upper edge, 7.5 ms.
    const auto bin = (uint16_t) std::clamp ((int64_t) (delay / 500.0), (int64_t) 0, (int64_t) delayBins - 1);
    for (int v = 0; v < 2; ++v)
    {
        DelayView& view = views[v];
        // In a full view the oldest entry has to leave before the ring overwrites it, or the wrong
        // bin would be reduced later.
        if (view.count >= delayRingSize)
        {
            --view.bins[delaySamples[view.tail].bin];
            view.tail = (view.tail + 1) % delayRingSize;
            --view.count;
        }
    }
    delaySamples[delayWrite] = { arrival, bin };
    delayWrite = (delayWrite + 1) % delayRingSize;
    for (int v = 0; v < 2; ++v)
    {
        DelayView& view = views[v];
        ++view.count;
        ++view.bins[bin];
        while (view.count > 0 && delaySamples[view.tail].arrival < arrival - view.window)
        {
            --view.bins[delaySamples[view.tail].bin];
            view.tail = (view.tail + 1) % delayRingSize;
            --view.count;
        }
    }
}

void JitterBuffer::recordDelay (int samples, int64_t arrival, bool wasLate, double delay)
{
    latestArrival = std::max (latestArrival, arrival);
    if (wasLate)
    {
        ++lateCount;
        lastLateTime = arrival;
    }
    if (spikeWindowStart < 0)
        spikeWindowStart = arrival;
    if (arrival - spikeWindowStart >= 2000000)
    {
        // Every two seconds, more than two late events, 15 ms of jitter or a p98 of 40 ms starts
        // or renews a hold. It lasts half the time the trouble has gone on, between 2 and 15
        // seconds: 10 seconds give 5. spikeStart stays put while a hold is running, so repeated
        // trouble lengthens it.
        if (lateCount > 2 || jitter >= 15000.0 || p98 >= 40.0)
        {
            if (! (arrival < holdUntil))
                spikeStart = arrival;
            const int64_t elapsed = arrival - spikeStart;
            const int64_t holdFor = elapsed < 4000000 ? 2000000 : elapsed <= 30000001 ? elapsed / 2
                                                                                      : 15000000;
            holdUntil = arrival + holdFor;
        }
        lateCount = 0;
        spikeWindowStart = arrival;
    }
    if (delay < 0)
        return;
    addDelaySample (arrival, delay);
    if (++samplesSinceRecompute < 32)
        return;
    samplesSinceRecompute = 0;
    recomputeTarget (samples, arrival);
}

void JitterBuffer::recomputeTarget (int samples, int64_t arrival)
{
    const auto percentile = [] (const DelayView& view, double q)
    {
        if (view.count == 0)
            return 0.0;
        // Counts up from the shortest delay until the wanted share is reached: for 40 samples and
        // 0.95 that is the 38th.
        const auto need = (int64_t) std::ceil (q * view.count);
        int64_t cumulative = 0;
        for (int i = 0; i < delayBins; ++i)
        {
            cumulative += view.bins[i];
            if (cumulative >= need)
                return (i * 500 + 500) / 1000.0;
        }
        return (delayBins * 500) / 1000.0;
    };
    p95 = percentile (views[0], 0.95);
    p98 = percentile (views[1], 0.98);
    publishedP95.store ((float) p95, relaxed);
    publishedP98.store ((float) p98, relaxed);
    publishedMaxBlock.store ((float) largestBlockMs, relaxed);

    const double frameMs = framesMs (samples);
    {
        // Walks from the newest sample back over two seconds. If even the quickest of them lies
        // well above the floor, the path itself has become slower, and the floor is raised in one
        // step instead of creeping up. metOld makes sure the view reaches back further than those
        // two seconds.
        int smallest = delayBins - 1;
        bool metOld = false;
        int index = delayWrite;
        for (int i = 0; i < views[1].count; ++i)
        {
            index = (index + delayRingSize - 1) % delayRingSize;
            if (delaySamples[index].arrival < arrival - 2000000)
            {
                metOld = true;
                break;
            }
            smallest = std::min (smallest, (int) delaySamples[index].bin);
        }
        const double stepMs = smallest * 500 / 1000.0;
        if (metOld && stepMs > std::max (2.0 * frameMs, 5.0))
        {
            floorTransit += stepMs * 1000.0;
            clearHistograms();
            bump (floorSteps);
            return;
        }
    }

    // Weighs waiting against late packets: each percent arriving later than the chosen delay costs
    // as much as 10 ms. With 99 samples at 7.5 ms and one at 50 ms, 7.5 costs 17.5 and 50 costs
    // 50, so 7.5 is chosen. Fewer than 32 samples give no answer.
    const auto optimal = [] (const DelayView& view)
    {
        if (view.count < 32)
            return -1.0;
        int64_t remaining = view.count;
        double bestCost = 1e300, bestDelay = -1.0;
        for (int i = 0; i < delayBins && remaining > 0; ++i)
        {
            remaining -= view.bins[i];
            const double delayMs = (i * 500 + 500) / 1000.0;
            const double cost = (double) remaining * 1000.0 / view.count + delayMs;
            if (cost < bestCost)
            {
                bestCost = cost;
                bestDelay = delayMs;
            }
        }
        return bestDelay;
    };
    const double a = optimal (views[0]), b = optimal (views[1]);
    if (a < 0 && b < 0)
        return;
    double want = std::max (a, b) + largestBlockMs + frameMs;
    const double loss = smoothedLoss.load (relaxed);
    const int d = lastRedundancyDistance;
    // Waiting long enough to use a recovery copy pays only at sufficient loss: at distance 1 with
    // 20 ms frames, from 2 percent on. The loss comes from makeReport.
    if (d >= 1 && d * frameMs <= loss * 1000.0)
        want += d * frameMs;
    else if (d == 0 && fecCountdown > 0 && frameMs <= loss * 1000.0)
        want += frameMs;

    const float minimum = minimumTargetMs.load (relaxed);
    const double lo = std::max (2.0 * frameMs, std::isfinite (minimum) ? (double) minimum : 2.0);
    const double hi = std::max ((double) maximumTargetMs, lo);
    double t = want < lo ? lo : std::min (want, hi);
    // A jump of more than a frame lets playFrame insert audio on underruns until adaptAtPull sees
    // the level within half a frame of the target.
    if (t > targetMs + frameMs)
        spike = 1;
    // The target rises at once but falls by a fifth of the difference or half a frame, whichever
    // is larger. From 100 ms towards 50 ms with 20 ms frames, the next value is 90.
    if (t < targetMs)
        t = std::max (targetMs - std::max ((targetMs - t) * 0.2, 0.5 * frameMs), t);
    targetMs = std::max (lo, t);
    targetSamples = targetMs * 48.0;
}

// Separates drift points measured before and after a jump in level. The unfinished window is
// discarded and the hold-off can only be extended, so a shorter request does not cut off a longer
// one.
void JitterBuffer::beginSegment (double holdOffSeconds)
{
    ++segment;
    windowCount = 0;
    windowStart = -1;
    samplingHoldOff = std::max (samplingHoldOff, pullClock + holdOffSeconds * 1000000.0);
}

void JitterBuffer::sampleDrift (double level)
{
    if (pullClock < samplingHoldOff)
    {
        windowCount = 0;
        windowStart = -1;
        return;
    }
    if (windowStart < 0)
    {
        windowStart = pullClock;
        windowCount = 1;
        windowTimeSum = windowLevelSum = 0.0;
    }
    else
        ++windowCount;
    windowTimeSum += pullClock * 1e-6;
    // Adds back what dropping, inserting and resampling did to the level, so the only steady trend
    // left is the difference between the two clocks.
    windowLevelSum += level / 48000.0 + timeOffset + accumulatedCorrection;
    if (pullClock - windowStart < 500000.0)
        return;
    driftHistory[driftWrite] = { windowTimeSum / windowCount, windowLevelSum / windowCount, segment };
    driftWrite = (driftWrite + 1) % driftPoints;
    driftCount = std::min (driftCount, driftPoints - 1) + 1;
    windowStart = -1;
    windowCount = 0;
    // Points older than 120 seconds no longer count, and a fit needs at least six.
    const double newest = driftHistory[(driftWrite + driftPoints - 1) % driftPoints].time;
    while (driftCount > 0 && driftHistory[(driftWrite - driftCount + driftPoints) % driftPoints].time < newest - 120.0)
        --driftCount;
    if (driftCount >= 6)
        estimateDrift();
}

void JitterBuffer::estimateDrift()
{
    // Fits one common slope through all segments while each keeps its own mean level, so jumps
    // between segments do not tilt the line. A second pass leaves out points far from the first
    // line.
    const int first = (driftWrite - driftCount + driftPoints) % driftPoints;
    const auto point = [&] (int i) -> const DriftPoint&
    { return driftHistory[(first + i) % driftPoints]; };
    const double t0 = point (0).time;

    struct Sums
    {
        double sxy = 0, sxx = 0, n = 0, q = 0;
    };
    // Sums over runs of one segment; include(i) leaves points out of the second pass.
    const auto accumulate = [&] (auto&& include)
    {
        Sums s;
        int i = 0;
        while (i < driftCount)
        {
            const int seg = point (i).segment;
            double n = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
            for (; i < driftCount && point (i).segment == seg; ++i)
            {
                if (! include (i))
                    continue;
                const double x = point (i).time - t0, y = point (i).level;
                n += 1;
                sx += x;
                sy += y;
                sxy += x * y;
                sxx += x * x;
            }
            if (n >= 2)
            {
                // Sums are centred on the segment's own mean before they are added up. A segment
                // with a single point says nothing about slope and is left out.
                s.sxy += sxy - sx * sy / n;
                s.sxx += sxx - sx * sx / n;
                s.n += n;
                s.q += n * n;
            }
        }
        return s;
    };

    const Sums all = accumulate ([] (int)
                                 { return true; });
    if (all.n < 6 || all.sxx <= 0)
        return;
    const double slope1 = all.sxy / all.sxx;
    double squares = 0;
    int counted = 0;
    for (int i = 0; i < driftCount;)
    {
        const int seg = point (i).segment;
        int j = i;
        double sx = 0, sy = 0;
        for (; j < driftCount && point (j).segment == seg; ++j)
        {
            sx += point (j).time - t0;
            sy += point (j).level;
        }
        const int n = j - i;
        for (int k = i; k < j; ++k)
        {
            float residual = 0.0f;
            if (n >= 2)
            {
                residual = (float) (point (k).level - ((point (k).time - t0 - sx / n) * slope1 + sy / n));
                squares += (double) residual * residual;
                ++counted;
            }
            driftResiduals[(first + k) % driftPoints] = residual;
        }
        i = j;
    }
    const double rms = counted > 0 ? std::sqrt (squares / counted) : 0.0;
    // Three times the typical deviation plus 10 µs, so that points lying exactly on the line still
    // pass when rms is 0.
    const double limit = 3.0 * rms + 0.00001;
    const Sums kept = accumulate ([&] (int i)
                                  { return std::abs (driftResiduals[(first + i) % driftPoints]) <= limit; });
    // With too little left, the earlier estimate and residual stay in force.
    if (kept.n < 6 || kept.sxx <= 0)
        return;
    residualRms = rms;
    const double slope = kept.sxy / kept.sxx;
    const double noise = std::max ({ rms, p95 * 0.0005, 0.0003 });
    // The length of time that evenly spaced points with this spread would cover. q makes many
    // short segments count as a shorter span than one long one.
    const double span = std::max (std::sqrt (12.0 * kept.sxx * kept.n / kept.q), 0.001);
    const double se = 2.0 * noise / span;
    // The less certain the slope, the less of it is used. Noise of 0.3 ms over 2 seconds gives an
    // uncertainty of 300 ppm and halves the slope; over 20 seconds about 99 percent of it remains.
    driftEstimate = std::clamp (slope * 9e-8 / (se * se + 9e-8), -0.0005, 0.0005);
}

bool JitterBuffer::timedPull (float* output, int frames)
{
    decodesThisPull = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool result = pull (output, frames);
    const auto end = std::chrono::steady_clock::now();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds> (end - start).count();
    const auto second = std::chrono::duration_cast<std::chrono::seconds> (end.time_since_epoch()).count();
    auto& bucket = timing[second % 16];
    // A bucket left from 16 or more seconds ago is cleared before it takes the new second. Plain
    // loads and stores are enough for the maxima as long as one thread does the pulling.
    if (bucket.second.load (relaxed) != second)
    {
        bucket.longestNs.store (0, relaxed);
        bucket.mostDecodes.store (0, relaxed);
        bucket.second.store (second, relaxed);
    }
    const auto pullNs = (uint32_t) std::min<int64_t> (ns, UINT32_MAX);
    bucket.longestNs.store (std::max (bucket.longestNs.load (relaxed), pullNs), relaxed);
    bucket.mostDecodes.store (std::max (bucket.mostDecodes.load (relaxed), decodesThisPull), relaxed);
    return result;
}

std::pair<int32_t, double> JitterBuffer::pullTiming (int secondsBack) const
{
    // At most 15 of the 16 buckets are read, the current second included. The time is returned in
    // microseconds.
    const int n = std::clamp (secondsBack, 1, 15);
    const auto now = std::chrono::duration_cast<std::chrono::seconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    int32_t decodes = 0;
    uint32_t longest = 0;
    for (const auto& b : timing)
    {
        const int64_t s = b.second.load (relaxed);
        if (s > now - n && s <= now)
        {
            decodes = std::max (decodes, b.mostDecodes.load (relaxed));
            longest = std::max (longest, b.longestNs.load (relaxed));
        }
    }
    return { decodes, longest / 1000.0 };
}

ReceiverStats JitterBuffer::snapshot() const
{
    ReceiverStats s;
    s.jitterMs = publishedJitter.load (relaxed);
    s.bufferMs = publishedLevel.load (relaxed);
    // Shows a raised minimum at once, even before the next pull has applied it to the target.
    s.targetMs = std::max (publishedTarget.load (relaxed), minimumTargetMs.load (relaxed));
    s.driftPpm = publishedDrift.load (relaxed);
    s.p95Ms = publishedP95.load (relaxed);
    s.p98Ms = publishedP98.load (relaxed);
    s.frameSamples = publishedFrameSamples.load (relaxed);
    s.frameMs = framesMs (s.frameSamples);
    s.maxBlockMs = publishedMaxBlock.load (relaxed);
    s.concealedPct = concealedPercent.load (relaxed);
    s.concealedPctUpdates = concealedPercentUpdates.load (relaxed);
    s.spikeHold = publishedSpikeHold.load (relaxed);
    s.pathSwitches = pathSwitches.load (relaxed);
    for (int p = 0; p < 2; ++p)
    {
        s.lossPct[p] = publishedPathLoss[p].load (relaxed);
        s.firstArrivals[p] = firstArrivals[p].load (relaxed);
        s.bytes[p] = bytes[p].load (relaxed);
        s.packets[p] = packets[p].load (relaxed);
    }
    s.received = received.load (relaxed);
    s.concealedFrames = concealedFrames.load (relaxed);
    s.recovered = recovered.load (relaxed);
    s.late = late.load (relaxed);
    s.duplicates = duplicates.load (relaxed);
    s.underruns = underruns.load (relaxed);
    s.overflowDrops = overflowDrops[0].load (relaxed) + overflowDrops[1].load (relaxed);
    s.droppedFrames = droppedFrames.load (relaxed);
    s.resets = resets.load (relaxed);
    // Frames that came late were counted as concealed or missing first, so they are taken off. The
    // counters are read one after another while others change them, hence the floor at 0.
    const auto missing = (int64_t) (concealedInPlace.load (relaxed) + missingAtPlay.load (relaxed));
    s.lost = (uint64_t) std::max<int64_t> (missing - (int64_t) s.late, 0);
    s.concealedSamples = concealedSamples.load (relaxed);
    s.playedSamples = playedSamples.load (relaxed);
    s.concealEvents = concealEvents.load (relaxed);
    s.pulledFrames = pulledFrames.load (relaxed);
    s.levelIntegral = levelIntegral.load (relaxed);
    s.insertedSamples = insertedSamples.load (relaxed);
    s.droppedSamples = droppedSamples.load (relaxed);
    s.redundancyUnused = redundancyUnused.load (relaxed);
    s.recoveredByFec = recoveredByFec.load (relaxed);
    s.adaptations = floorSteps.load (relaxed) + fastAdapts.load (relaxed);
    s.lateBurstsPerMin = lateBurstsPerMinute.load (relaxed);
    s.smoothedLossPct = smoothedLoss.load (relaxed) * 100.0;
    s.hiccupsPerMin = hiccupsPerMinute.load (relaxed);
    s.concealedMsPerMin = concealedMsPerMinute.load (relaxed);
    s.active = active.load (relaxed);
    return s;
}

ReceiverReport JitterBuffer::makeReport()
{
    ReportCounters now;
    now.decoded = decoded.load (relaxed);
    now.missingAtPlay = missingAtPlay.load (relaxed);
    now.late = late.load (relaxed);
    now.lateAfterConcealment = lateAfterConcealment.load (relaxed);
    now.concealedInPlace = concealedInPlace.load (relaxed);
    now.pathPackets[0] = packets[0].load (relaxed);
    now.pathPackets[1] = packets[1].load (relaxed);
    ReportReadings readings;
    readings.jitterMs = publishedJitter.load (relaxed);
    readings.head = publishedHead.load (relaxed);
    readings.pathLossPercent[0] = publishedPathLoss[0].load (relaxed);
    readings.pathLossPercent[1] = publishedPathLoss[1].load (relaxed);
    // Reading and clearing in one step gives each report the longest gap since the one before and
    // loses none that the pull records meanwhile.
    readings.longestMissingRun = longestMissingRun.exchange (0, relaxed);
    double loss = smoothedLoss.load (relaxed);
    const ReceiverReport report = makeReceiverReport (reportBaseline, now, readings, loss);
    smoothedLoss.store ((float) loss, relaxed);
    // The next report counts from here, so an extra call would shorten the interval the following
    // report covers.
    reportBaseline = now;
    return report;
}
} // namespace tamzo::orvixlink
