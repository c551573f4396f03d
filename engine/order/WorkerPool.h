#pragma once

// The audio worker pool: runs the input and insert stage of the channels of
// one wave on several cores inside one audio block.
//
// The audio device thread is the only dispatcher. publish() hands out the
// jobs of a wave as lanes (one range of job indices per thread, lane 0 the
// audio thread's own); workers and the dispatcher claim jobs with one
// compare-and-swap on a lane word whose upper half carries the publication's
// sequence number, so a late worker never claims from an older publication.
// The dispatcher then helps (helpAndWait, or helpInOrder, which also runs a
// callback for each finished position in position order) and returns only
// when every job is done.
//
// Workers rest when there is little to do. Under any load a worker spins up to
// 40 us after its last job when the callbacks have published more than this
// publication's number so far (another one of this callback is near), not after
// the last, so one callback wakes it once. The dispatcher measures, each
// callback, how much of the period the pooled jobs took on all threads
// together. While that load is light a worker then sleeps on its own event
// until the next publication that gives its lane jobs signals it: a light
// period costs it its jobs and one wake. Under a heavier load it sleeps until
// just before the first publication it expects: the
// callback's deadline plus the time the callback takes to reach its first wave,
// less a lead that follows how early the timed wakes turn out (it grows when a
// publication comes first, shrinks while they wait longer than 10 us; at most
// the adaptive ceiling of 60 to 600 us, and a third of the period). A worker
// woken by its own timer then waits for that publication (up to 60 us past its
// expected time) even though the callback that makes it has already moved the
// deadline on: it is awake when its jobs come, and the dispatcher signals no one.
// A worker whose lane had no job in the first publication of the latest callback
// does not time its sleep to the next one: it rests until a publication with jobs
// in its lane signals it. A publication signals only sleepers whose lane has jobs,
// and none whose wake from an earlier signal is still on its way.
//
// Threads: start()/stop() on the message thread while the engine does not
// dispatch (workersActive clear); noteCallbackStart, publish, helpAndWait and
// helpInOrder on the audio thread only; jobs on any worker or the audio
// thread. The job path takes no lock and allocates nothing.

#include "platform/AudioWorkgroup.h"
#include "platform/PreciseWait.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

class WorkerPool
{
public:
    static constexpr int maxWorkers = 255;
    static constexpr int maxLanes = maxWorkers + 1;

    /** Called as jobFunction (jobContext, job index, thread index); thread 0 is the audio thread. */
    using JobFunction = void (*) (void* jobContext, int job, int threadIndex);
    /** Called on the audio thread for each finished position, in position order. */
    using PositionDone = void (*) (void* context, int position);

    WorkerPool();
    ~WorkerPool();

    WorkerPool (const WorkerPool&) = delete;
    WorkerPool& operator= (const WorkerPool&) = delete;

    // ---- message thread ---------------------------------------------------------------------
    /** Replaces all workers by count (0..255) new ones, started as real-time
        threads (priority 9) or, when that is refused, at the highest ordinary priority. */
    void start (int count, double periodMilliseconds);
    /** Stops and deletes every worker (2 s each); stopping stays set until the next start. */
    void stop();
    int getNumWorkers() const noexcept { return (int) workers.size(); }
    /** Hands over the device's workgroup; workers join it at their next loop turn. */
    void setWorkgroup (const platform::AudioWorkgroup& newWorkgroup) noexcept;

    // ---- audio thread -----------------------------------------------------------------------
    /** Expected period and deadline of the next callback, for the workers' sleep. */
    void noteCallbackStart (int blockSize, double sampleRate) noexcept;
    /** Publishes jobCount jobs. boundaries holds getNumWorkers() + 2 entries,
        boundaries[0] = 0 and the last = jobCount, ascending: lane s serves
        [boundaries[s], boundaries[s + 1]). */
    void publish (JobFunction jobFunction, void* jobContext, int jobCount, const int32_t* boundaries) noexcept;
    /** Works on the lanes as thread 0, then waits until every job is done. */
    void helpAndWait() noexcept;
    /** Walks positions 0..jobCount - 1: runs onPositionDone for each as soon
        as doneFlags[position] is set (acquire), claiming jobs while it waits,
        then waits until every job is done. The jobs set the flags (release). */
    void helpInOrder (uint8_t* doneFlags, PositionDone onPositionDone, void* context) noexcept;

    // ---- statistics and inspection (any thread) ---------------------------------------------
    /** Ticks thread index i spent in work steps that ran at least one job. */
    uint64_t getBusyTicks (int threadIndex) const noexcept;
    /** Ticks all workers have spent asleep on their events up to now, a sleep still going
        on included: with their CPU clocks it tells the time a worker was off its processor
        from the time it had nothing to do. */
    int64_t getSleptTicks() const noexcept;
    int64_t getSpinTicks() const noexcept { return spinTicks.load (std::memory_order_relaxed); }
    int64_t getDeadlineTicks() const noexcept { return deadlineTicks.load (std::memory_order_relaxed); }
    int64_t getBudgetTicks() const noexcept { return budgetTicks.load (std::memory_order_relaxed); }
    float getSleepingWorkerRatio() const noexcept { return sleepingWorkerRatio.load (std::memory_order_relaxed); }
    /** The pooled jobs' time on all threads over the period, smoothed over the last callbacks. */
    float getPooledLoad() const noexcept { return pooledLoad.load (std::memory_order_relaxed); }
    /** Smoothed time from a publication to a sleeping worker running again. */
    int64_t getWakeLatencyTicks() const noexcept { return wakeLatencyTicks.load (std::memory_order_relaxed); }
    /** Signals publications have sent to sleeping workers, since the pool was made: a
        worker awake at its publication needs none. */
    uint64_t getWakeSignals() const noexcept { return wakeSignals.load (std::memory_order_relaxed); }
    /** Signals publications have sent worker workerIndex (1..getNumWorkers()), and the sleeps
        it timed to end just before a publication it expected; 0 for any other index. Read
        while the workers are not replaced (start and stop). */
    uint64_t getWakeSignalsOf (int workerIndex) const noexcept;
    uint64_t getTimedSleepsOf (int workerIndex) const noexcept;
    /** How long before the expected publication a worker's timed sleep now ends. */
    int64_t getTimedWakeLeadTicks() const noexcept { return timedWakeLeadTicks.load (std::memory_order_relaxed); }

    /** Below this pooled load (fraction of the period) the workers rest between publications. */
    static constexpr float lightLoad = 0.6f;

    static int64_t microsToTicks (double micros) noexcept;

private:
    class Worker;

    struct alignas (128) BusyCounter
    {
        std::atomic<uint64_t> ticks { 0 };
    };

    struct alignas (128) Lane
    {
        std::atomic<uint64_t> word { 0 }; // sequence << 32 | next unclaimed job
        /** sequence << 32 | end (exclusive). A claim checks both sequences, so a
            worker that read an old word never pairs it with a newer end. */
        std::atomic<uint64_t> end { 0 };
    };

    /** noteCallbackStart with the callback's start given in host ticks (tests script it). */
    void noteCallbackStartAt (int blockSize, double sampleRate, int64_t startTicks) noexcept;
    static bool claimable (const Lane& lane, uint64_t word, uint32_t sequence) noexcept;
    /** Claims and runs jobs of one lane of publication sequence; returns how many ran. */
    int serveLane (int lane, uint32_t sequence, int threadIndex) noexcept;
    /** Claims and runs one job from the first lane that has one; false when none is left. */
    bool runOneJob (uint32_t sequence) noexcept;
    void waitForAllJobs() noexcept;
    void stopWorkers();

    struct alignas (128) SleepCounter
    {
        std::atomic<int64_t> total { 0 }; // ticks of finished sleeps
        std::atomic<int64_t> since { 0 }; // start of the sleep going on, 0 while awake
        std::atomic<uint32_t> sequence { 0 }; // odd while a finished sleep moves to total
    };

    std::array<BusyCounter, maxLanes> busyTicks;
    std::array<SleepCounter, maxLanes> sleptTicks;
    std::atomic<int> sleepCountersUsed { 0 }; // worker indices started so far, plus one
    juce::SpinLock workgroupLock;
    platform::AudioWorkgroup workgroup;
    std::atomic<uint32_t> workgroupGeneration { 0 };
    std::vector<std::unique_ptr<Worker>> workers;
    /** How many workers run, for the audio thread: it reads this, never the list, which the
        message thread empties while a callback may still note its start. */
    std::atomic<int> workersRunning { 0 };

    std::atomic<uint64_t> jobWord { 0 };
    std::atomic<int32_t> jobsDone { 0 };
    std::atomic<bool> stopping { false };
    uint32_t jobGeneration = 0;
    std::atomic<JobFunction> jobFunction { nullptr };
    std::atomic<void*> jobContext { nullptr };
    std::atomic<int32_t> jobCount { 0 };
    std::array<Lane, maxLanes> lanes;
    std::atomic<int32_t> laneCount { 1 };

    std::atomic<int64_t> deadlineTicks { 0 };
    std::atomic<int64_t> budgetTicks { 0 };
    std::atomic<int64_t> spinTicks { 0 };
    std::atomic<int64_t> handoutTicks { 0 };
    bool spinAdaptPending = false;
    /** Written by the dispatcher, read by diagnostics on any thread. */
    std::atomic<float> sleepingWorkerRatio { 0.0f };
    int64_t poolCallbackTicks = 0; // audio thread
    int64_t expectedIntervalTicks = 0; // audio thread
    uint64_t busyTicksSeen = 0; // audio thread: all threads' busy ticks at the last callback start
    bool firstPublicationPending = false; // audio thread
    int publicationsThisCallback = 0; // audio thread
    /** Publications a callback makes, smoothed: with one wave a block, nothing follows a
        worker's last job until the next callback and it does not spin after it. */
    std::atomic<float> publicationsPerCallback { 1.0f };
    /** Set by each publication: the callbacks have made more publications than this one
        is into its callback (smoothed), so another is near once its jobs are done. */
    std::atomic<bool> morePublicationsNear { false };
    std::atomic<float> pooledLoad { 0.0f };
    std::atomic<int64_t> wakeLatencyTicks { 0 };
    /** How long before the expected publication a worker's timed sleep ends. It grows when
        a worker is still asleep at a publication made after its timed wake was due, and
        shrinks while timed wakes wait longer than a small margin for theirs, so a worker
        spins about a timer's jitter before its jobs. */
    std::atomic<int64_t> timedWakeLeadTicks { 0 };
    std::atomic<uint64_t> wakeSignals { 0 };
    void adjustTimedWakeLead (int64_t deltaTicks) noexcept;
    /** Smoothed time from the callback's start to its first publication. */
    std::atomic<int64_t> publishOffsetTicks { 0 };

    /** Null in the program. Tests set it to act, on the dispatcher thread, in the window
        publish() leaves between storing a lane's end and its word, where a late worker
        may still hold the lane's previous word. */
    void (*laneEndStoredHook) (WorkerPool&, int lane) = nullptr;
    friend struct WorkerPoolTestAccess;
};
