#include "engine/order/WorkerPool.h"

#include "platform/HostClock.h"
#include "platform/RealtimeThread.h"
#include "platform/ScopedFlushToZero.h"
#include "platform/ThreadStop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
inline void cpuPause() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

inline int64_t now() noexcept
{
    return (int64_t) platform::HostClock::nowTicks();
}

constexpr uint32_t sequenceOf (uint64_t word) noexcept
{
    return (uint32_t) (word >> 32);
}

constexpr uint32_t indexOf (uint64_t word) noexcept
{
    return (uint32_t) (word & 0xffffffffull);
}
} // namespace

int64_t WorkerPool::microsToTicks (double micros) noexcept
{
    return (int64_t) ((double) platform::HostClock::ticksPerSecond * micros * 1.0e-6);
}

//==============================================================================
class WorkerPool::Worker : public juce::Thread
{
public:
    Worker (WorkerPool& owner, int workerIndex)
        : juce::Thread ("ZantuMix audio worker " + juce::String (workerIndex)), pool (owner), index (workerIndex)
    {
    }

    ~Worker() override { platform::stopThreadWaiting (*this); }

    void run() override;

    WorkerPool& pool;
    const int index;
    platform::PreciseEvent wakeEvent;
    std::atomic<bool> sleeping { false };
    /** A publication has signalled this worker's event since it last woke: one signal wakes
        it, so later publications of a wake still on its way send no more. Set by the
        dispatcher, cleared by the worker once awake, before it looks for jobs again. */
    std::atomic<bool> signalPending { false };
    /** Its lane had jobs in the first publication of the latest callback that made one: the
        one a timed sleep would wake for. Written by the dispatcher. */
    std::atomic<bool> laneHadFirstJobs { false };
    /** Signals publications sent it, and sleeps it timed to end before an expected publication. */
    std::atomic<uint64_t> signals { 0 };
    std::atomic<uint64_t> timedSleeps { 0 };
};

void WorkerPool::Worker::run()
{
    platform::ScopedFlushToZero flushToZero;
    // JUCE gives up on names longer than the system allows (15 bytes here); the system
    // then shows the name's start, "ZantuMix audio", so tools can tell the workers.
    platform::setCurrentThreadName (getThreadName().toRawUTF8());

    int64_t lastActive = now();
    if (pool.stopping.load())
        return;

    uint32_t seenGeneration = 0;
    uint32_t seenBlock = 0;
    uint32_t idleCount = 0;
    int64_t spinUntil = 0; // a timed wake waits for its expected publication up to here
    int64_t timedWake = 0; // when the last timed wake ended, until the next work step
    platform::AudioWorkgroup joined;
    platform::AudioWorkgroup::Token token;

    const int64_t spinAfterWork = microsToTicks (40.0);
    const int64_t recentHandout = microsToTicks (250000.0);
    const int64_t lateSpinCap = microsToTicks (60.0);
    const int64_t minimumLead = microsToTicks (30.0);
    const int64_t leadStep = microsToTicks (10.0);
    const int64_t leadMargin = microsToTicks (10.0);

    for (;;)
    {
        const uint32_t generation = pool.workgroupGeneration.load();
        if (generation != seenGeneration)
        {
            platform::AudioWorkgroup current;
            {
                const juce::SpinLock::ScopedLockType lock (pool.workgroupLock);
                current = pool.workgroup;
            }
            // The Linux workgroup carries no identity: a valid one is joined afresh.
            if (token.joined)
                joined.leave (token);
            token = {};
            if (current.isValid())
                token = current.join();
            joined = current;
            seenGeneration = generation;
        }

        const uint32_t block = sequenceOf (pool.jobWord.load());
        if (block == seenBlock)
        {
            // Idle step.
            ++idleCount;
            if ((idleCount & 15u) != 0)
            {
                cpuPause();
            }
            else
            {
                const int64_t t = now();
                const bool light = pool.pooledLoad.load (std::memory_order_relaxed) < lightLoad;
                const bool moreWaves = pool.morePublicationsNear.load (std::memory_order_relaxed);
                // No spin outlasts what resting costs: a signalled wake takes the measured wake
                // latency, so spinning longer than that for a publication saves no time and
                // costs the processor (the bound of spinning, then blocking). Until a wake has
                // been measured the fixed limits hold alone.
                const int64_t wakeLatency = pool.wakeLatencyTicks.load (std::memory_order_relaxed);
                const int64_t spinBound = wakeLatency > 0 ? std::max (leadMargin, wakeLatency) : std::numeric_limits<int64_t>::max();
                const int64_t lateSpin = std::min (lateSpinCap, spinBound);
                // Another publication of this callback is near: a sleep now would cost the
                // callback a second wake of this worker, light load or not.
                if (moreWaves && t - lastActive < std::min (spinAfterWork, spinBound))
                {
                    cpuPause();
                }
                else
                {
                    const int64_t handout = pool.handoutTicks.load (std::memory_order_relaxed);
                    const bool recent = t - handout <= recentHandout;
                    // A worker the engine has not given jobs for a while rests longest: a
                    // publication with jobs for it, or stopping, signals it, and each
                    // timed-out wait costs a wake for nothing.
                    double timeoutMs = ! recent ? 200.0 : (light ? 20.0 : 5.0);
                    bool spinThrough = t < spinUntil;
                    int64_t expected = 0, wakeAt = 0;
                    bool timedSleep = false; // a sleep that ends just before the expected publication
                    const int64_t deadline = pool.deadlineTicks.load (std::memory_order_relaxed);
                    const int64_t budget = pool.budgetTicks.load (std::memory_order_relaxed);
                    // A worker whose lane had no job in the callback's first publication
                    // rests until a publication gives it one and signals it: spinning for
                    // a wave it has no part in is CPU spent for nothing.
                    const bool expectsJobs = laneHadFirstJobs.load (std::memory_order_relaxed);
                    if (! expectsJobs)
                        timeoutMs = 200.0;
                    if (! spinThrough && ! light && expectsJobs && deadline > 0 && budget > 0 && recent)
                    {
                        // Wake just before the first publication expected after the next
                        // callback starts, by the lead the recent timed wakes have needed.
                        expected = deadline + std::clamp (pool.publishOffsetTicks.load (std::memory_order_relaxed), (int64_t) 0, budget / 2);
                        const int64_t lead = std::min ({ budget / 3, pool.spinTicks.load (std::memory_order_relaxed),
                                                         pool.timedWakeLeadTicks.load (std::memory_order_relaxed), spinBound });
                        wakeAt = expected - lead;
                        if (t < wakeAt)
                        {
                            timedSleep = true;
                            timedSleeps.fetch_add (1, std::memory_order_relaxed);
                            timeoutMs = std::clamp ((double) (wakeAt - t) * 1000.0 / (double) platform::HostClock::ticksPerSecond, 0.05, 5.0);
                        }
                        else if (t < expected + std::min (budget / 6, lateSpin))
                        {
                            spinUntil = expected + std::min (budget / 6, lateSpin);
                            spinThrough = true;
                        }
                        else
                            timeoutMs = 5.0;
                    }

                    if (spinThrough)
                    {
                        cpuPause();
                    }
                    else
                    {
                        // Announce the sleep, then look again: a publication made
                        // before this point is seen here, one made after it sees
                        // the flag and signals the event (which keeps the signal).
                        sleeping.store (true);
                        timedWake = 0; // a timed wake whose publication did not come in time
                        if (sequenceOf (pool.jobWord.load()) == seenBlock && ! pool.stopping.load())
                        {
                            auto& slept = pool.sleptTicks[(size_t) std::min (index, maxLanes - 1)];
                            const int64_t start = now();
                            slept.since.store (start);
                            const bool signalled = wakeEvent.wait (timeoutMs);
                            const int64_t woke = now();
                            // Woken by its own timeout for the publication it expects: wait
                            // for that one. The callback that makes it moves the deadline to
                            // the next period first, and must not send this worker back to sleep.
                            if (! signalled && timedSleep && woke >= wakeAt - minimumLead)
                            {
                                spinUntil = expected + std::min (budget / 6, lateSpin);
                                timedWake = woke;
                            }
                            else if (signalled && timedSleep && sequenceOf (pool.jobWord.load()) != seenBlock
                                     && pool.handoutTicks.load (std::memory_order_relaxed) >= wakeAt)
                            {
                                // Still asleep at a publication made after the timed wake was due:
                                // the timer came late, so wake earlier. A publication before that
                                // point (another wave of this callback, an early callback) or one
                                // after the wait for it gave up says nothing of the lead. A lead
                                // already at the spin bound is not raised: it would not be used.
                                if (pool.timedWakeLeadTicks.load (std::memory_order_relaxed) < spinBound)
                                    pool.adjustTimedWakeLead (leadStep);
                            }
                            // The sleep moves from "going on" to the total inside an odd
                            // sequence, so a reader counts it exactly once.
                            slept.sequence.fetch_add (1);
                            slept.since.store (0);
                            slept.total.fetch_add (woke - start);
                            slept.sequence.fetch_add (1);
                            // Woken by the signal of a publication made while asleep: how long the
                            // wake took. A sleep that timed out after a publication that did not
                            // signal it says nothing of the wake path.
                            const int64_t published = pool.handoutTicks.load (std::memory_order_relaxed);
                            if (signalled && sequenceOf (pool.jobWord.load()) != seenBlock && published > start && woke >= published
                                && budget > 0 && woke - published < budget)
                            {
                                const int64_t latency = pool.wakeLatencyTicks.load (std::memory_order_relaxed);
                                pool.wakeLatencyTicks.store (latency + (woke - published - latency) / 8, std::memory_order_relaxed);
                            }
                        }
                        sleeping.store (false);
                        signalPending.store (false);
                        lastActive = now();
                    }
                }
            }
        }
        else
        {
            // Work step: own lane first, then the others.
            const int n = std::max (1, pool.laneCount.load());
            int done = 0;
            const int64_t t0 = now();
            for (int k = 0; k < n; ++k)
                done += pool.serveLane ((index + k) % n, block, index);
            if (done > 0)
            {
                if (index < maxLanes)
                    pool.busyTicks[(size_t) index].ticks.fetch_add ((uint64_t) std::max<int64_t> (0, now() - t0), std::memory_order_relaxed);
                pool.jobsDone.fetch_add (done);
            }
            lastActive = now();
            seenBlock = block;
            if (timedWake > 0)
            {
                // Woken by its own timer and then waited for the publication: a wait longer
                // than the target margin is CPU spent for nothing, so wake a little later.
                const int64_t spare = pool.handoutTicks.load (std::memory_order_relaxed) - timedWake;
                if (spare > leadMargin)
                    pool.adjustTimedWakeLead (-std::max<int64_t> (1, (spare - leadMargin) / 16));
            }
            timedWake = 0;
            spinUntil = 0;
        }

        if (pool.stopping.load() || threadShouldExit())
        {
            if (token.joined)
                joined.leave (token);
            return;
        }
    }
}

//==============================================================================
WorkerPool::WorkerPool()
{
    spinTicks.store (microsToTicks (250.0));
    timedWakeLeadTicks.store (microsToTicks (100.0));
}

WorkerPool::~WorkerPool()
{
    stopWorkers();
    const juce::SpinLock::ScopedLockType lock (workgroupLock);
    workgroup = {};
}

void WorkerPool::stopWorkers()
{
    workersRunning.store (0);
    stopping.store (true);
    for (auto& w : workers)
        w->wakeEvent.signal();
    for (auto& w : workers)
        platform::stopThreadWaiting (*w);
    workers.clear();
}

void WorkerPool::stop()
{
    stopWorkers();
}

void WorkerPool::start (int count, double periodMilliseconds)
{
    stopWorkers();

    count = std::clamp (count, 0, maxWorkers);
    stopping.store (false);
    jobWord.store (0);
    jobGeneration = 0;
    for (auto& lane : lanes)
    {
        lane.word.store (0);
        lane.end.store (0);
    }
    laneCount.store (1);
    spinTicks.store (microsToTicks (250.0));
    timedWakeLeadTicks.store (microsToTicks (100.0));
    handoutTicks.store (0);

    sleepCountersUsed.store (std::max (sleepCountersUsed.load(), std::min (count + 1, maxLanes)));
    workers.reserve ((size_t) count);
    for (int i = 1; i <= count; ++i)
        workers.push_back (std::make_unique<Worker> (*this, i));
    workersRunning.store ((int) workers.size());

    // JUCE 7 takes no period for a real-time thread on Linux; the period only
    // matters where the scheduler uses it, so it is accepted and not passed on.
    juce::ignoreUnused (std::max (0.5, periodMilliseconds));
    juce::Thread::RealtimeOptions options;
    options.priority = 9;
    options.workDurationMs = 0; // no processing-time hint
    for (auto& w : workers)
        if (! w->startRealtimeThread (options))
            w->startThread (juce::Thread::Priority::highest);
}

void WorkerPool::setWorkgroup (const platform::AudioWorkgroup& newWorkgroup) noexcept
{
    {
        const juce::SpinLock::ScopedLockType lock (workgroupLock);
        workgroup = newWorkgroup;
    }
    workgroupGeneration.fetch_add (1);
}

void WorkerPool::adjustTimedWakeLead (int64_t deltaTicks) noexcept
{
    // Workers adjust it from several threads; a lost update only delays the adaptation.
    const int64_t lead = timedWakeLeadTicks.load (std::memory_order_relaxed);
    timedWakeLeadTicks.store (std::clamp (lead + deltaTicks, microsToTicks (5.0), microsToTicks (600.0)), std::memory_order_relaxed);
}

int64_t WorkerPool::getSleptTicks() const noexcept
{
    const int64_t t = now();
    int64_t sum = 0;
    const int used = std::clamp (sleepCountersUsed.load (std::memory_order_relaxed), 0, maxLanes);
    for (int i = 0; i < used; ++i)
    {
        const auto& c = sleptTicks[(size_t) i];
        // Read again while a sleep is being moved to the total. A worker taken off its
        // processor in those few instructions makes the last attempt count its finished
        // sleeps only.
        int64_t total = 0, since = 0;
        for (int attempt = 0; attempt < 64; ++attempt)
        {
            const uint32_t before = c.sequence.load();
            total = c.total.load();
            since = c.since.load();
            if ((before & 1u) == 0 && c.sequence.load() == before)
                break;
            since = 0;
        }
        sum += total + (since > 0 && t > since ? t - since : 0);
    }
    return sum;
}

uint64_t WorkerPool::getWakeSignalsOf (int workerIndex) const noexcept
{
    return workerIndex >= 1 && workerIndex <= (int) workers.size() ? workers[(size_t) workerIndex - 1]->signals.load (std::memory_order_relaxed) : 0;
}

uint64_t WorkerPool::getTimedSleepsOf (int workerIndex) const noexcept
{
    return workerIndex >= 1 && workerIndex <= (int) workers.size() ? workers[(size_t) workerIndex - 1]->timedSleeps.load (std::memory_order_relaxed) : 0;
}

uint64_t WorkerPool::getBusyTicks (int threadIndex) const noexcept
{
    if (threadIndex < 0 || threadIndex >= maxLanes)
        return 0;
    return busyTicks[(size_t) threadIndex].ticks.load (std::memory_order_relaxed);
}

//==============================================================================
void WorkerPool::noteCallbackStart (int blockSize, double sampleRate) noexcept
{
    noteCallbackStartAt (blockSize, sampleRate, now());
}

void WorkerPool::noteCallbackStartAt (int blockSize, double sampleRate, int64_t t) noexcept
{
    if (blockSize <= 0 || ! (sampleRate > 0.0))
        return;
    const auto expected = (int64_t) ((double) blockSize / sampleRate * (double) platform::HostClock::ticksPerSecond);
    if (poolCallbackTicks > 0)
    {
        const int64_t interval = std::min (t - poolCallbackTicks, 2 * expected);
        expectedIntervalTicks += (int64_t) ((double) (interval - expectedIntervalTicks) * 0.25);
    }
    else
    {
        expectedIntervalTicks = expected;
    }
    const int64_t period = std::max (expected / 10, std::min (expected, expectedIntervalTicks));

    // The pooled load of the callback that just ended: every thread's job time over its
    // interval. It rises within two callbacks and falls over a dozen, so one light block
    // after heavy ones does not send the workers to sleep, nor one slow block wake them all.
    uint64_t busy = 0;
    const int lanesUsed = std::min (workersRunning.load (std::memory_order_relaxed) + 1, maxLanes);
    for (int i = 0; i < lanesUsed; ++i)
        busy += busyTicks[(size_t) i].ticks.load (std::memory_order_relaxed);
    if (poolCallbackTicks > 0 && t > poolCallbackTicks)
    {
        const float load = (float) ((double) (busy - busyTicksSeen) / (double) (t - poolCallbackTicks));
        const float smoothed = pooledLoad.load (std::memory_order_relaxed);
        pooledLoad.store (smoothed + (load - smoothed) * (load > smoothed ? 0.5f : 0.1f), std::memory_order_relaxed);
    }
    busyTicksSeen = busy;
    if (poolCallbackTicks > 0)
    {
        const float waves = publicationsPerCallback.load (std::memory_order_relaxed);
        publicationsPerCallback.store (waves + ((float) publicationsThisCallback - waves) * 0.1f, std::memory_order_relaxed);
    }
    publicationsThisCallback = 0;
    firstPublicationPending = true;
    poolCallbackTicks = t;
    spinAdaptPending = true;
    budgetTicks.store (period, std::memory_order_relaxed);
    deadlineTicks.store (t + period, std::memory_order_relaxed);
}

void WorkerPool::publish (JobFunction function, void* context, int count, const int32_t* boundaries) noexcept
{
    const int64_t t = now();
    handoutTicks.store (t, std::memory_order_relaxed);
    ++publicationsThisCallback;
    if (firstPublicationPending && poolCallbackTicks > 0)
    {
        // Follows a shorter way to the first wave at once and a longer one slowly, so the
        // workers rather wake early than late.
        firstPublicationPending = false;
        const int64_t offset = t - poolCallbackTicks;
        const int64_t smoothed = publishOffsetTicks.load (std::memory_order_relaxed);
        publishOffsetTicks.store (offset < smoothed ? offset : smoothed + (offset - smoothed) / 16, std::memory_order_relaxed);
    }
    jobFunction.store (function, std::memory_order_relaxed);
    jobContext.store (context, std::memory_order_relaxed);
    jobCount.store (std::max (0, count), std::memory_order_relaxed);
    jobsDone.store (0);
    morePublicationsNear.store ((float) publicationsThisCallback + 0.5f < publicationsPerCallback.load (std::memory_order_relaxed),
                                std::memory_order_relaxed);
    const int numLanes = std::min (workersRunning.load (std::memory_order_relaxed) + 1, maxLanes);
    laneCount.store (numLanes);
    const bool firstOfCallback = publicationsThisCallback == 1;

    ++jobGeneration;
    const uint64_t sequence = (uint64_t) jobGeneration << 32;
    for (int s = 0; s < numLanes; ++s)
    {
        const auto begin = (uint32_t) std::clamp (boundaries[s], 0, count);
        const auto end = (uint32_t) std::clamp (boundaries[s + 1], (int32_t) begin, count);
        lanes[(size_t) s].end.store (sequence | end);
        if (laneEndStoredHook != nullptr)
            laneEndStoredHook (*this, s);
        lanes[(size_t) s].word.store (sequence | begin);
    }
    jobWord.exchange (sequence);

    // A sleeper whose own lane is empty is left asleep: the others and the dispatcher
    // take every job, and a light wave planned onto a few workers wakes only those.
    bool woken = false;
    for (auto& w : workers)
    {
        const int own = w->index;
        const bool hasJobs = own < numLanes && boundaries[own] < boundaries[own + 1];
        if (firstOfCallback)
            w->laneHadFirstJobs.store (hasJobs, std::memory_order_relaxed);
        if (hasJobs && w->sleeping.load())
        {
            woken = true;
            if (! w->signalPending.exchange (true))
            {
                w->signals.fetch_add (1, std::memory_order_relaxed);
                w->wakeEvent.signal();
                wakeSignals.fetch_add (1, std::memory_order_relaxed);
            }
        }
    }

    if (spinAdaptPending)
    {
        spinAdaptPending = false;
        float ratio = sleepingWorkerRatio.load (std::memory_order_relaxed);
        ratio += ((woken ? 1.0f : 0.0f) - ratio) * 0.1f;
        const int64_t step = microsToTicks (40.0);
        const int64_t spin = spinTicks.load (std::memory_order_relaxed);
        if (ratio > 0.2f)
        {
            spinTicks.store (std::min (spin + step, microsToTicks (600.0)), std::memory_order_relaxed);
            ratio = 0.1f;
        }
        else if (ratio < 0.03f)
        {
            spinTicks.store (std::max (spin - step / 10, microsToTicks (60.0)), std::memory_order_relaxed);
        }
        sleepingWorkerRatio.store (ratio, std::memory_order_relaxed);
    }
}

bool WorkerPool::claimable (const Lane& lane, uint64_t word, uint32_t sequence) noexcept
{
    if (sequenceOf (word) != sequence)
        return false;
    const uint64_t end = lane.end.load();
    return sequenceOf (end) == sequence && indexOf (word) < indexOf (end);
}

int WorkerPool::serveLane (int laneIndex, uint32_t sequence, int threadIndex) noexcept
{
    auto& lane = lanes[(size_t) laneIndex];
    int done = 0;
    uint64_t word = lane.word.load();
    while (claimable (lane, word, sequence))
    {
        if (lane.word.compare_exchange_weak (word, word + 1))
        {
            jobFunction.load (std::memory_order_relaxed) (jobContext.load (std::memory_order_relaxed), (int) indexOf (word), threadIndex);
            ++done;
            word = lane.word.load();
        }
    }
    return done;
}

bool WorkerPool::runOneJob (uint32_t sequence) noexcept
{
    const int n = std::max (1, laneCount.load());
    for (int s = 0; s < n; ++s)
    {
        auto& lane = lanes[(size_t) s];
        uint64_t word = lane.word.load();
        while (claimable (lane, word, sequence))
        {
            if (lane.word.compare_exchange_weak (word, word + 1))
            {
                const int64_t t0 = now();
                jobFunction.load (std::memory_order_relaxed) (jobContext.load (std::memory_order_relaxed), (int) indexOf (word), 0);
                busyTicks[0].ticks.fetch_add ((uint64_t) std::max<int64_t> (0, now() - t0), std::memory_order_relaxed);
                jobsDone.fetch_add (1);
                return true;
            }
        }
    }
    return false;
}

void WorkerPool::waitForAllJobs() noexcept
{
    const int32_t count = jobCount.load (std::memory_order_relaxed);
    int pauses = 0;
    while (jobsDone.load() < count)
    {
        cpuPause();
        if (++pauses >= 4000)
        {
            pauses = 0;
            std::this_thread::yield();
        }
    }
}

void WorkerPool::helpAndWait() noexcept
{
    const int n = std::max (1, laneCount.load());
    int done = 0;
    const int64_t t0 = now();
    for (int s = 0; s < n; ++s)
        done += serveLane (s, jobGeneration, 0);
    if (done > 0)
    {
        busyTicks[0].ticks.fetch_add ((uint64_t) std::max<int64_t> (0, now() - t0), std::memory_order_relaxed);
        jobsDone.fetch_add (done);
    }
    waitForAllJobs();
}

void WorkerPool::helpInOrder (uint8_t* doneFlags, PositionDone onPositionDone, void* context) noexcept
{
    const int32_t count = jobCount.load (std::memory_order_relaxed);
    int pauses = 0;
    for (int32_t p = 0; p < count;)
    {
        if (std::atomic_ref<uint8_t> (doneFlags[p]).load (std::memory_order_acquire) != 0)
        {
            onPositionDone (context, p);
            ++p;
            pauses = 0;
            continue;
        }
        if (runOneJob (jobGeneration))
            continue;
        cpuPause();
        if (++pauses >= 4000)
        {
            pauses = 0;
            std::this_thread::yield();
        }
    }
    waitForAllJobs();
}
