#pragma once

// One remote member's receive buffer. The relay thread pushes that member's
// audio frames into two lock-free rings (one per relay path); the host's audio
// thread pulls one stereo block at a time, and the pull does all the work: it
// moves the frames into a buffer indexed by sequence number, starts playing
// once enough audio is held, decodes one frame at a time, recovers lost frames
// from redundancy or Opus FEC or conceals them, drops or inserts whole frames
// to follow a delay target measured from the arrivals, and resamples to the
// host's rate with a small correction for the sender's clock drift.
// Everything is allocated at construction; the pull neither allocates nor
// locks. Counters and published values are relaxed atomics read by the
// statistics thread.
//
// Opus frames are decoded as they are pushed, on the receive thread
// (DecodedAhead); the pull takes a decoded frame where it was decoded from the
// state the pull's own decoding would have had, and decodes any other frame
// itself, so what it plays never depends on how far the receive thread got.

#include "net/orvixlink/room/AudioDecoder.h"
#include "net/orvixlink/room/AudioFrame.h"
#include "net/orvixlink/room/ControlMessages.h"
#include "net/orvixlink/room/DecodedAhead.h"
#include "net/orvixlink/room/OutputFifo.h"
#include "net/orvixlink/room/PeerStats.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace tamzo::orvixlink
{
class JitterBuffer
{
public:
    static constexpr int ringSlots = 256;
    static constexpr int maxFrameBytes = 1400;
    static constexpr int bufferSlots = 128;
    static constexpr int scratchFrames = 2880;
    static constexpr int delayRingSize = 8192;
    static constexpr int delayBins = 1024;
    static constexpr int driftPoints = 256;

    JitterBuffer();
    ~JitterBuffer();
    JitterBuffer (const JitterBuffer&) = delete;
    JitterBuffer& operator= (const JitterBuffer&) = delete;

    /** Producer side: one media message ('0' audio frame) on path 0 or 1; never blocks. It
        decodes an Opus frame ahead of the pull when it can. */
    void push (int path, const uint8_t* bytes, int length, uint64_t arrivalMicros);
    /** Consumer side: fills frames stereo frames; true while playing. */
    bool pull (float* output, int frames);
    /** pull with the per-second timing bookkeeping of pullTiming. */
    bool timedPull (float* output, int frames);
    /** (most decodes in one pull, longest pull in µs) over the last seconds (1..15). */
    std::pair<int32_t, double> pullTiming (int seconds) const;

    ReceiverStats snapshot() const;
    /** The receiver report since the last one; moves the smoothed loss fraction. Statistics thread. */
    ReceiverReport makeReport();

    // Settings written by the transport while pulls may run.
    void setHostRate (double rate) { hostRate.store (rate, std::memory_order_relaxed); }
    void setMute (bool shouldMute) { mute.store (shouldMute, std::memory_order_relaxed); }
    void setMinimumTargetMs (float ms) { minimumTargetMs.store (ms, std::memory_order_relaxed); }
    void setSmoothedLossFraction (float f) { smoothedLoss.store (f, std::memory_order_relaxed); }
    /** Tests: holds the decoding ahead of push off, as a late receive thread would. */
    void holdDecodingAheadForTest (bool held) { ahead.holdForTest (held); }
    /** Frames the pull took decoded ahead, and Opus frames decoded ahead on push. */
    uint64_t framesTakenDecoded() const { return ahead.taken.load (std::memory_order_relaxed); }
    uint64_t framesDecodedAhead() const { return ahead.decodedOnReceive.load (std::memory_order_relaxed); }

    // Counters.
    std::atomic<uint64_t> received { 0 }, concealedFrames { 0 }, recovered { 0 }, late { 0 }, duplicates { 0 }, underruns { 0 };
    std::atomic<uint64_t> droppedFrames { 0 }, resets { 0 }, missingAtPlay { 0 }, decoded { 0 }, concealedSamples { 0 };
    std::atomic<uint64_t> playedSamples { 0 }, concealEvents { 0 }, pulledFrames { 0 }, insertedSamples { 0 }, droppedSamples { 0 };
    std::atomic<double> levelIntegral { 0.0 };
    std::atomic<uint64_t> redundancyUnused { 0 }, floorSteps { 0 }, recoveredByFec { 0 }, fastAdapts { 0 }, concealedInPlace { 0 };
    std::atomic<uint64_t> lateAfterConcealment { 0 }, pathSwitches { 0 };
    std::atomic<uint64_t> firstArrivals[2] {}, bytes[2] {}, packets[2] {}, overflowDrops[2] {};
    std::atomic<uint64_t> lastPush { 0 };

    // Published values, written by the pull.
    std::atomic<float> publishedP95 { 0 }, publishedP98 { 0 }, publishedMaxBlock { 0 }, publishedJitter { 0 };
    std::atomic<float> publishedLevel { 0 }, publishedTarget { 0 }, publishedDrift { 0 }, concealedPercent { 0 };
    std::atomic<uint64_t> concealedPercentUpdates { 0 };
    std::atomic<bool> publishedSpikeHold { false };
    std::atomic<float> publishedPathLoss[2] {};
    std::atomic<int32_t> hiccupsPerMinute { 0 }, lateBurstsPerMinute { 0 };
    std::atomic<float> concealedMsPerMinute { 0 };
    std::atomic<int32_t> longestMissingRun { 0 };
    std::atomic<bool> active { false };
    std::atomic<int32_t> publishedFrameSamples { 120 };
    std::atomic<uint16_t> publishedHead { 0 };

    // Read-only views for tests and tools (audio thread state, read between pulls).
    double targetSamplesNow() const { return targetSamples; }
    double driftEstimateNow() const { return driftEstimate; }
    bool isPlaying() const { return playing != 0; }
    uint16_t headNow() const { return head; }

    /** Delay of a frame above the arrival floor, µs; −1 for the first after the base was forgotten. */
    double measureDelay (uint32_t timestamp, int64_t arrival);

private:
    struct RingSlot;
    struct Ring;
    struct Slot;
    struct DelayView;

    void insert (int path, const uint8_t* data, int length, int64_t arrival);
    void restart (uint16_t sequence, bool count);
    void store (const ParsedAudioFrame& f, int path, int64_t arrival, int length);
    void applyPathPreference (int path, int64_t arrival);
    void pathLossUpdate (int path, uint16_t sequence, int64_t arrival);
    void lateBurst (uint16_t sequence);
    bool playFrame (int mode);
    void stop();
    int decodeMode() const;

    void recordDelay (int frameSamples, int64_t arrival, bool wasLate, double delay);
    void addDelaySample (int64_t arrival, double delay);
    void clearHistograms();
    void recomputeTarget (int frameSamples, int64_t arrival);
    void beginSegment (double holdOffSeconds);
    void sampleDrift (double level);
    void estimateDrift();
    void adaptAtPull (int frames, double rate, double& r);
    void updateStretchFlags (double hold);
    double currentLevel() const;

    std::unique_ptr<Ring[]> rings;
    std::unique_ptr<Slot[]> slots;
    OutputFifo fifo;
    AudioDecoder decoder;
    DecodedAhead ahead;
    std::unique_ptr<float[]> scratch;

    // Playout state.
    uint8_t resync = 1, playing = 0;
    uint16_t head = 0, highest = 0;
    uint8_t haveHighest = 0;
    int32_t frameSamples = 120, underrunRun = 0, outOfWindow = 0, skipCount = 0;

    // Adaptation state.
    double fastLevel = 0, slowLevel = 0, driftEstimate = 0;
    struct DriftPoint
    {
        double time = 0, level = 0;
        int32_t segment = 0;
    };
    std::unique_ptr<DriftPoint[]> driftHistory;
    std::unique_ptr<float[]> driftResiduals;
    int32_t driftWrite = 0, driftCount = 0;
    double windowStart = -1, windowTimeSum = 0, windowLevelSum = 0;
    int32_t windowCount = 0;
    double samplingHoldOff = 0;
    int32_t segment = 0;
    double accumulatedCorrection = 0, timeOffset = 0, residualRms = 0;
    int32_t lastFrameSamples = 120;
    uint8_t wasInHold = 0;
    uint64_t lastCounterSum = 0;
    double droppedFraction = 0, insertedFraction = 0;
    int32_t missingRun = 0, lastRedundancyDistance = 0, fecCountdown = 0;
    uint8_t inConcealment = 0;
    double targetSamples = 96;
    uint8_t fastAdapt = 0, spike = 0;
    double noMarkBefore = 0;
    int64_t firstLateTime = -1;
    int32_t concealedRun = 0;

    // Delay measurement.
    uint8_t haveBase = 0;
    int64_t extended = 0;
    uint32_t lastRaw = 0;
    int64_t firstExtended = 0, firstArrival = 0, burstTimestamp = 0;
    double previousTransit = 0, jitter = 0, floorTransit = 0;
    int64_t lastArrival = 0;

    // Delay samples and views.
    struct DelaySample
    {
        int64_t arrival = 0;
        uint16_t bin = 0;
    };
    std::unique_ptr<DelaySample[]> delaySamples;
    int32_t delayWrite = 0;
    std::unique_ptr<DelayView[]> views;
    int32_t samplesSinceRecompute = 0;

    // Spike state.
    int64_t latestArrival = 0, holdUntil = 0, spikeWindowStart = -1;
    int32_t lateCount = 0;
    int64_t lastLateTime = 0, spikeStart = 0;
    double p95 = 0, p98 = 0;
    bool spikeHold = false;

    double averageEnergy = 0, pullClock = 0;
    uint8_t above = 0, aboveLong = 0, below = 0, belowLong = 0;
    double aboveSince = -1, belowSince = -1, deepSince = -1;
    double lastDropTime = -1e12, lastInsertTime = -1e12;
    int32_t preferredPath = 0, otherPathCount = 0;
    uint16_t restartAnchor = 0;
    uint8_t anchorValid = 0;
    int64_t oldFrameTime = -1, delayHoldOff = 0;
    double largestBlockMs = 0, targetMs = 2.0;

    struct PathLoss
    {
        uint8_t valid = 0;
        uint16_t base = 0, max = 0;
        int32_t count = 0;
        int64_t windowStart = 0;
    } pathLoss[2];

    std::atomic<double> hostRate { 48000.0 };
    std::atomic<bool> mute { false };
    uint8_t driftCorrection = 1;
    std::atomic<float> minimumTargetMs { 2.0f };
    float maximumTargetMs = 150.0f;
    std::atomic<float> smoothedLoss { 0.0f };

    // Sequence tables.
    uint16_t concealedSeq[256] {};
    uint8_t concealedMark[256] {};
    uint16_t storedSeq[256] {};
    uint8_t storedMark[256] {};
    uint16_t lastLateBurst = 0;
    uint8_t lastLateBurstValid = 0;

    // Minute windows: one bucket per second.
    struct SecondBucket
    {
        int32_t hiccups = 0, lateBursts = 0;
        int64_t concealed = 0;
    } seconds[60];
    int64_t currentSecond = 0;
    int64_t minuteHiccups = 0, minuteLateBursts = 0, minuteConcealed = 0;

    ReportCounters reportBaseline;
    uint64_t windowFrames = 0, windowConcealed = 0, windowSamples = 0;

    int32_t decodesThisPull = 0;
    struct TimingBucket
    {
        std::atomic<int64_t> second { -1 };
        std::atomic<uint32_t> longestNs { 0 };
        std::atomic<int32_t> mostDecodes { 0 };
    } timing[16];
};
} // namespace tamzo::orvixlink
