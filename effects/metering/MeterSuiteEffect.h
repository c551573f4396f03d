#pragma once

// MeterSuiteEffect: the published measurements of the Meter Suite (type code
// 115), read by the suite's editor, the compact meter, the meter strip, the
// sidebar and the engine's monitor meter.
//
// Threads: the audio thread (or a worker) writes every value in process; the
// readers are message-thread timers. peakSinceRead is a true hand-over
// (compare-exchange maximum on the audio side, exchange with 0 by a reader;
// slot 0 belongs to the suite's editor, the others to the compact views, one a
// view, taken with claimPeakReader and given back with releasePeakReader, so
// two views of one suite each see every peak);
// resetRequest is exchanged on both sides; the history and the rings are
// published by their counts (loudnessHistoryCount, stereoWriteCount and the
// base's analyserPos, stored with release after the values; the ring slots are
// read and written as relaxed atomics, effects/core/SharedSamples.h);
// everything else is a single relaxed atomic store that readers load.
//
// meterSuiteInstances lists every live suite. It is touched only on the
// message thread (creation, destruction, the displays' timers) and has no
// lock; a reader that remembers a suite checks that it is still listed
// before each use.

#include "effects/core/InsertEffect.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class MeterSuiteEffect : public InsertEffect
{
public:
    static constexpr int historyLength = 600; // one value per second, 10 minutes
    static constexpr int stereoRingLength = 2048;
    /** Slot 0 the editor's, 1.. the compact views' (views past the last share it). */
    static constexpr int numReaders = 8;

    MeterSuiteEffect();
    /** Leaves meterSuiteInstances (message thread). */
    ~MeterSuiteEffect() override;

    /** A peakSinceRead slot of a view's own (1..numReaders - 1; the last is shared once all
        are taken). Its first read gives the peak since the slot was last read, as a view's
        first tick always did. Message thread. */
    int claimPeakReader();
    /** Gives back a slot claimPeakReader gave. Message thread. */
    void releasePeakReader (int slot);

    std::array<std::atomic<float>, 2> rmsDb { -100.0f, -100.0f };
    std::array<std::array<std::atomic<float>, 2>, numReaders> peakSinceRead {};
    std::atomic<float> correlation { 0.0f };
    std::atomic<float> shortTermLufs { -100.0f };
    std::atomic<float> integratedLufs { -100.0f };
    std::atomic<float> truePeakDb { -100.0f };
    std::array<std::atomic<float>, historyLength> loudnessHistory;
    /** Values ever written into the history; slot = count mod historyLength. */
    std::atomic<int> loudnessHistoryCount { 0 };
    std::atomic<float> loudnessRange { 0.0f };
    std::atomic<float> peakToLoudness { 0.0f };
    std::atomic<float> crestDb { 0.0f };
    /** Blocks of silence that found every filter and average at rest, their maths skipped
        (audio thread; a count for a look at what silence costs). */
    std::atomic<uint32_t> blocksAtRest { 0 };
    /** Set to 1 by an editor to restart integrated loudness, range and true peak. */
    std::atomic<uint8_t> resetRequest { 0 };

    /** Raw left and right samples; slot (stereoWriteCount + i) mod stereoRingLength. */
    std::array<std::vector<float>, 2> stereoRing;
    std::atomic<int> stereoWriteCount { 0 };

private:
    /** Which of the views' slots are taken, by bit (message thread). */
    uint32_t peakReadersTaken = 0;
};

/** Every live Meter Suite, in creation order. Message thread only. */
extern std::vector<MeterSuiteEffect*> meterSuiteInstances;
