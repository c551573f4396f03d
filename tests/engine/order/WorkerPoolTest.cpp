#include "engine/order/WorkerPool.h"
#include "platform/RealtimeThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace
{
/** Jobs of one publication: job j stands for position perm[j]. */
struct StressJobs
{
    std::vector<int32_t> perm;
    std::vector<int> cost; // busy-loop iterations
    std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>> (64);
    std::vector<uint8_t> done = std::vector<uint8_t> (64, 0);
    std::atomic<int> wrongThread { 0 };
    int numThreads = 1;
    int nextPosition = 0;
    bool orderBroken = false;
    bool ranTwiceOrNever = false;

    static void job (void* context, int j, int threadIndex)
    {
        auto& s = *static_cast<StressJobs*> (context);
        if (threadIndex < 0 || threadIndex >= s.numThreads)
            s.wrongThread.fetch_add (1);
        volatile unsigned sink = 0; // unsigned: a long busy loop wraps instead of overflowing
        for (int i = 0; i < s.cost[(size_t) j]; ++i)
            sink = sink + (unsigned) i;
        s.runs[(size_t) j].fetch_add (1, std::memory_order_relaxed);
        std::atomic_ref<uint8_t> (s.done[(size_t) s.perm[(size_t) j]]).store (1, std::memory_order_release);
    }

    static void positionDone (void* context, int p)
    {
        auto& s = *static_cast<StressJobs*> (context);
        if (p != s.nextPosition)
            s.orderBroken = true;
        ++s.nextPosition;
    }
};

void runStress (int numWorkers, int publications, uint32_t seed)
{
    WorkerPool pool;
    pool.start (numWorkers, 0.67);
    ASSERT_EQ (pool.getNumWorkers(), numWorkers);

    std::mt19937 rng (seed);
    StressJobs s;
    s.numThreads = numWorkers + 1;
    std::vector<int32_t> boundaries ((size_t) numWorkers + 2);

    for (int pub = 0; pub < publications; ++pub)
    {
        const int count = 1 + (int) (rng() % 32);
        s.perm.resize ((size_t) count);
        std::iota (s.perm.begin(), s.perm.end(), 0);
        std::shuffle (s.perm.begin(), s.perm.end(), rng);
        s.cost.resize ((size_t) count);
        for (auto& c : s.cost)
            c = (rng() % 8 == 0) ? (int) (rng() % 800) : (int) (rng() % 40);
        for (int j = 0; j < count; ++j)
        {
            s.runs[(size_t) j].store (0, std::memory_order_relaxed);
            s.done[(size_t) j] = 0;
        }
        // Random lane split covering 0..count; lane 0 sometimes gets jobs too.
        boundaries[0] = 0;
        for (size_t b = 1; b + 1 < boundaries.size(); ++b)
            boundaries[b] = (int32_t) (rng() % (uint32_t) (count + 1));
        boundaries.back() = count;
        std::sort (boundaries.begin(), boundaries.end());

        if (pub % 64 == 0)
            pool.noteCallbackStart (64, 48000.0);
        pool.publish (&StressJobs::job, &s, count, boundaries.data());
        const bool ordered = (pub & 1) == 0;
        if (ordered)
        {
            s.nextPosition = 0;
            pool.helpInOrder (s.done.data(), &StressJobs::positionDone, &s);
            if (s.nextPosition != count)
                s.orderBroken = true;
        }
        else
        {
            pool.helpAndWait();
        }
        for (int j = 0; j < count; ++j)
            if (s.runs[(size_t) j].load (std::memory_order_relaxed) != 1)
                s.ranTwiceOrNever = true;
        if (s.orderBroken || s.ranTwiceOrNever)
            break;
    }
    EXPECT_FALSE (s.orderBroken) << numWorkers << " workers";
    EXPECT_FALSE (s.ranTwiceOrNever) << numWorkers << " workers";
    EXPECT_EQ (s.wrongThread.load(), 0);
}
} // namespace

/** Reaches into the pool for the deterministic interleaving below. */
struct WorkerPoolTestAccess
{
    static void setLaneEndStoredHook (WorkerPool& pool, void (*hook) (WorkerPool&, int)) { pool.laneEndStoredHook = hook; }
    static uint32_t sequence (const WorkerPool& pool) { return pool.jobGeneration; }
    /** A claim as a worker makes it: the lane's word as it is now, checked against the lane's end. */
    static int serveLaneAs (WorkerPool& pool, int lane, uint32_t sequence) { return pool.serveLane (lane, sequence, 1); }
    static bool morePublicationsNear (const WorkerPool& pool) { return pool.morePublicationsNear.load(); }
    /** A callback's start at a scripted time, in host ticks. */
    static void callbackAt (WorkerPool& pool, int64_t ticks) { pool.noteCallbackStartAt (64, 48000.0, ticks); }
    /** Job time as thread `thread` would have counted it. */
    static void addBusyTicks (WorkerPool& pool, int thread, uint64_t ticks) { pool.busyTicks[(size_t) thread].ticks.fetch_add (ticks); }
    /** Sleeps lane `lane`'s thread has ended (each moves its counter's sequence on by two). */
    static uint64_t sleepsOf (const WorkerPool& pool, int lane) { return pool.sleptTicks[(size_t) lane].sequence.load() / 2; }
};

namespace
{
struct LateClaim
{
    static inline uint32_t oldSequence = 0;
    static inline int claimed = -1;
    static void claim (WorkerPool& pool, int lane)
    {
        if (lane == 0)
            claimed = WorkerPoolTestAccess::serveLaneAs (pool, 0, oldSequence);
    }
};

struct CountedJobs
{
    std::array<int, 8> runs {};
    static void job (void* context, int j, int) { ++static_cast<CountedJobs*> (context)->runs[(size_t) j]; }
};
} // namespace

// Regression: a lane's end carries the publication's sequence. With a bare end, a worker
// still holding the exhausted word of the previous publication, which reads the end after
// publish() stored the new, longer one and before it stored the new word, passed the check
// and claimed an index of the new publication that its owner then ran again. The stress
// test below caught it in most runs only; here the late claim is made in exactly that window.
TEST (WorkerPool, aLateClaimBetweenALanesEndAndWordStoresGetsNothing)
{
    WorkerPool pool; // no workers: lane 0 only, every job on this thread
    const int32_t first[] = { 0, 2 };
    CountedJobs before;
    pool.publish (&CountedJobs::job, &before, 2, first);
    pool.helpAndWait();
    ASSERT_EQ (before.runs[0], 1);
    ASSERT_EQ (before.runs[1], 1);

    LateClaim::oldSequence = WorkerPoolTestAccess::sequence (pool);
    LateClaim::claimed = -1;
    WorkerPoolTestAccess::setLaneEndStoredHook (pool, &LateClaim::claim);
    const int32_t second[] = { 0, 4 };
    CountedJobs after;
    pool.publish (&CountedJobs::job, &after, 4, second);
    WorkerPoolTestAccess::setLaneEndStoredHook (pool, nullptr);
    EXPECT_EQ (LateClaim::claimed, 0) << "a claim of the previous publication took a job of the new one";
    pool.helpAndWait();
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (after.runs[(size_t) j], 1) << "job " << j;
    EXPECT_EQ (before.runs[0] + before.runs[1], 2);
}

// 10^5 publications in all, spread over pools of 1 to 15 workers.
class WorkerPoolStress : public ::testing::TestWithParam<int>
{
};

TEST_P (WorkerPoolStress, everyJobRunsExactlyOnceAndPositionsFinishInOrder)
{
    runStress (GetParam(), 100000 / 7 + 1, 17u + (uint32_t) GetParam());
}

INSTANTIATE_TEST_SUITE_P (Workers, WorkerPoolStress, ::testing::Values (1, 2, 3, 5, 8, 11, 15));

TEST (WorkerPool, busyTicksCountTheDispatchersOwnJobs)
{
    WorkerPool pool;
    StressJobs s;
    s.numThreads = 1;
    s.perm = { 0, 1, 2, 3 };
    s.cost = { 20000, 20000, 20000, 20000 };
    const int32_t boundaries[] = { 0, 4 }; // no workers: the dispatcher runs everything
    pool.publish (&StressJobs::job, &s, 4, boundaries);
    pool.helpAndWait();
    EXPECT_GT (pool.getBusyTicks (0), 0u);
    EXPECT_EQ (pool.getBusyTicks (300), 0u);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (s.runs[(size_t) j].load(), 1);
}

TEST (WorkerPool, startClampsTheWorkerCountAndStopLeavesNone)
{
    WorkerPool pool;
    pool.start (-3, 1.0);
    EXPECT_EQ (pool.getNumWorkers(), 0);
    pool.start (4, 1.0);
    EXPECT_EQ (pool.getNumWorkers(), 4);
    pool.stop();
    EXPECT_EQ (pool.getNumWorkers(), 0);

    // Without workers every job runs on the dispatcher.
    StressJobs s;
    s.numThreads = 1;
    s.perm = { 1, 0 };
    s.cost = { 1, 1 };
    const int32_t boundaries[] = { 0, 2 };
    pool.publish (&StressJobs::job, &s, 2, boundaries);
    s.nextPosition = 0;
    pool.helpInOrder (s.done.data(), &StressJobs::positionDone, &s);
    EXPECT_EQ (s.nextPosition, 2);
    EXPECT_EQ (s.runs[0].load() + s.runs[1].load(), 2);
}

// Idle workers sleep; their sleep, the one going on included, is what tells a worker
// with nothing to do from one the machine took the processor from.
TEST (WorkerPool, sleptTicksCountIdleWorkersAndNeverRunAheadOfTheClock)
{
    WorkerPool pool;
    EXPECT_EQ (pool.getSleptTicks(), 0);
    pool.start (3, 1.0);
    const auto t0 = std::chrono::steady_clock::now();
    const int64_t slept0 = pool.getSleptTicks();
    int64_t previous = slept0;
    for (int i = 0; i < 20; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        const int64_t now = pool.getSleptTicks();
        EXPECT_GE (now, previous) << "a sleep going on is counted as it grows, and not twice when it ends";
        previous = now;
    }
    // The sleep is read before the clock, so the span it covers lies inside the one measured.
    const int64_t slept = pool.getSleptTicks() - slept0;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - t0).count();
    EXPECT_LE (slept, 3 * (int64_t) elapsed * WorkerPool::microsToTicks (1000.0) / 1000000) << "no more than three workers' time";
    EXPECT_GE (slept, 3 * (int64_t) elapsed * WorkerPool::microsToTicks (1000.0) / 2000000) << "idle workers sleep most of it";
    pool.stop();
    const int64_t stopped = pool.getSleptTicks();
    std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_EQ (pool.getSleptTicks(), stopped) << "stopped workers sleep no more";
}

TEST (WorkerPool, wakeLeadStaysBetween60And600Microseconds)
{
    const int64_t lo = WorkerPool::microsToTicks (60.0), hi = WorkerPool::microsToTicks (600.0);
    StressJobs s;
    s.perm = { 0 };
    s.cost = { 1 };
    {
        // No sleeper ever needs waking: the lead shrinks to its floor.
        WorkerPool pool;
        pool.start (0, 1.0);
        s.numThreads = 1;
        const int32_t boundaries[] = { 0, 1 };
        for (int i = 0; i < 2000; ++i)
        {
            s.done[0] = 0;
            pool.noteCallbackStart (64, 48000.0);
            pool.publish (&StressJobs::job, &s, 1, boundaries);
            pool.helpAndWait();
            ASSERT_GE (pool.getSpinTicks(), lo);
            ASSERT_LE (pool.getSpinTicks(), hi);
        }
        EXPECT_EQ (pool.getSpinTicks(), lo);
    }
    {
        // A worker asleep at every publication: the lead grows to its ceiling.
        WorkerPool pool;
        pool.start (1, 1.0);
        s.numThreads = 2;
        const int32_t boundaries[] = { 0, 0, 1 };
        for (int i = 0; i < 60; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
            s.done[0] = 0;
            pool.noteCallbackStart (64, 48000.0);
            pool.publish (&StressJobs::job, &s, 1, boundaries);
            pool.helpAndWait();
            ASSERT_GE (pool.getSpinTicks(), lo);
            ASSERT_LE (pool.getSpinTicks(), hi);
        }
        EXPECT_EQ (pool.getSpinTicks(), hi);
    }
}

// A worker spins after its jobs only while another publication of the same callback is
// near: spinning after the callback's last one costs it CPU until the next callback.
TEST (WorkerPool, workersExpectAnotherPublicationOnlyBeforeTheCallbacksLast)
{
    WorkerPool pool;
    pool.start (2, 1.33);
    CountedJobs jobs;
    const std::vector<int32_t> boundaries { 0, 1, 2, 3 };
    auto callbacks = [&] (int count, int publications)
    {
        std::vector<bool> near;
        for (int c = 0; c < count; ++c)
        {
            near.clear();
            pool.noteCallbackStart (64, 48000.0);
            for (int k = 0; k < publications; ++k)
            {
                pool.publish (&CountedJobs::job, &jobs, 3, boundaries.data());
                near.push_back (WorkerPoolTestAccess::morePublicationsNear (pool));
                pool.helpAndWait();
            }
        }
        return near;
    };
    EXPECT_EQ (callbacks (40, 1), std::vector<bool> { false }) << "one wave a callback";
    EXPECT_EQ (callbacks (40, 3), (std::vector<bool> { true, true, false }));
    EXPECT_EQ (callbacks (60, 2), (std::vector<bool> { true, false }));
    EXPECT_EQ (callbacks (60, 1), std::vector<bool> { false });
    pool.stop();
}

// Regression: under a light load a worker went to sleep as soon as its jobs were done, also
// between two publications of one callback, so each callback signalled it once for each.
// Now it waits a moment while another publication of the callback is near: one callback,
// one wake. Callbacks 1.33 ms apart, each a block-routing-like publication and a wave.
TEST (WorkerPool, aLightCallbackOfTwoPublicationsSignalsEachWorkerOnce)
{
    WorkerPool pool;
    pool.start (2, 1.33);
    CountedJobs jobs;
    const int32_t boundaries[] = { 0, 1, 2, 3 };
    const auto period = std::chrono::microseconds (1333);
    const auto runCallbacks = [&] (int count)
    {
        auto next = std::chrono::steady_clock::now();
        for (int c = 0; c < count; ++c)
        {
            next += period;
            std::this_thread::sleep_until (next);
            pool.noteCallbackStart (64, 48000.0);
            for (int k = 0; k < 2; ++k)
            {
                pool.publish (&CountedJobs::job, &jobs, 3, boundaries);
                pool.helpAndWait();
            }
        }
    };
    constexpr int measured = 200;
    uint64_t fewest = std::numeric_limits<uint64_t>::max();
    bool realtime = false;
    float load = 1.0f;
    // The dispatcher runs at a device thread's real-time priority: an ordinary thread loses
    // its processor to the worker it just woke, between its two publications.
    std::thread dispatcher (
        [&]
        {
            realtime = platform::trySetRealtimePriority (80);
            runCallbacks (100);
            load = pool.getPooledLoad();
            // A busy machine can still take a processor between the two publications: the
            // best of a few rounds tells the fault (two signals a worker and callback) from it.
            for (int round = 0; round < 5 && fewest > (uint64_t) measured * 2 * 5 / 4; ++round)
            {
                const uint64_t before = pool.getWakeSignalsOf (1) + pool.getWakeSignalsOf (2);
                runCallbacks (measured);
                fewest = std::min (fewest, pool.getWakeSignalsOf (1) + pool.getWakeSignalsOf (2) - before);
            }
        });
    dispatcher.join();
    pool.stop();
    ASSERT_LT (load, WorkerPool::lightLoad);
    if (! realtime)
        GTEST_SKIP() << "no real-time priority for the dispatcher here";
#if ! defined(__SANITIZE_THREAD__)
    EXPECT_LE (fewest, (uint64_t) measured * 2 * 5 / 4) << "signals to two workers in " << measured << " callbacks, best round";
#else
    juce::ignoreUnused (fewest); // the sanitizer keeps no callback on time
#endif
}

// Regression: a worker with no jobs woke from its rest every 20 ms to find none, 50 wakes
// a second each for nothing; with seven idle workers beside a small mix that the engine
// runs on the audio thread alone, those wakes cost it a tenth more CPU. Now a worker the
// engine gives no jobs rests until a publication with jobs for it signals it (or 200 ms).
TEST (WorkerPool, workersWithoutJobsRestWithoutWakingForNothing)
{
    WorkerPool pool;
    pool.start (3, 1.33);
    CountedJobs jobs;
    const int32_t boundaries[] = { 0, 0, 2, 2, 2 }; // jobs for worker 1 only
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    const auto sleeps = [&pool] (int worker)
    { return WorkerPoolTestAccess::sleepsOf (pool, worker); };

    // No publication at all for 600 ms.
    const uint64_t idleBefore = sleeps (2) + sleeps (3);
    std::this_thread::sleep_for (std::chrono::milliseconds (600));
    EXPECT_LE (sleeps (2) + sleeps (3) - idleBefore, 12u) << "two idle workers' wakes in 600 ms";

    // Callbacks 1.33 ms apart for 600 ms, their jobs all in worker 1's lane.
    const uint64_t before = sleeps (2) + sleeps (3);
    auto next = std::chrono::steady_clock::now();
    for (int c = 0; c < 450; ++c)
    {
        next += std::chrono::microseconds (1333);
        std::this_thread::sleep_until (next);
        pool.noteCallbackStart (64, 48000.0);
        pool.publish (&CountedJobs::job, &jobs, 2, boundaries);
        pool.helpAndWait();
    }
    EXPECT_LE (sleeps (2) + sleeps (3) - before, 12u) << "wakes of the two workers without jobs while worker 1 had them";
    pool.stop();
}

// Workers that had jobs keep waking within a few milliseconds while the engine hands out work
// now and then (the next callback may come at any moment), and rest 200 ms at a time once it
// has handed out nothing for 250 ms (the device stopped, or the engine went serial).
TEST (WorkerPool, workersThatHadJobsRestOnceNothingWasHandedOutFor250Ms)
{
    WorkerPool pool;
    pool.start (2, 1.33);
    CountedJobs jobs;
    const int32_t boundaries[] = { 0, 0, 1, 2 }; // a job for each worker
    const auto sleeps = [&pool]
    { return WorkerPoolTestAccess::sleepsOf (pool, 1) + WorkerPoolTestAccess::sleepsOf (pool, 2); };
    auto next = std::chrono::steady_clock::now();
    for (int c = 0; c < 150; ++c)
    {
        next += std::chrono::microseconds (1333);
        std::this_thread::sleep_until (next);
        pool.noteCallbackStart (64, 48000.0);
        pool.publish (&CountedJobs::job, &jobs, 2, boundaries);
        pool.helpAndWait();
    }
    const auto lastHandout = std::chrono::steady_clock::now();
    ASSERT_GT (jobs.runs[0] + jobs.runs[1], 0);
    const auto at = [lastHandout] (int ms)
    { std::this_thread::sleep_until (lastHandout + std::chrono::milliseconds (ms)); };

    at (30);
    const uint64_t early = sleeps();
    at (200);
    EXPECT_GE (sleeps() - early, 6u) << "the two workers' wakes 30 to 200 ms after the last handout";

    at (300);
    const uint64_t resting = sleeps();
    at (900);
    EXPECT_LE (sleeps() - resting, 10u) << "the two workers' wakes 300 to 900 ms after the last handout";
    pool.stop();
}

namespace
{
/** Jobs that keep their thread busy for a set time each. */
struct TimedJobs
{
    std::chrono::microseconds each { 0 };
    static void job (void* context, int, int)
    {
        const auto until = std::chrono::steady_clock::now() + static_cast<TimedJobs*> (context)->each;
        while (std::chrono::steady_clock::now() < until)
        {
        }
    }
};
} // namespace

// Regression: a worker woken by its own timer just before the publication it expected was
// sent back to sleep by the callback's start, which moves the deadline a period on a few
// microseconds before that publication; every publication then had to signal it (a system
// call on the audio thread) and wait for its wake-up. Callbacks 1.33 ms apart, on time (the
// dispatcher spins to each start), with work for three quarters of the period.
TEST (WorkerPool, aWorkerWokenByItsTimerIsAwakeWhenItsJobsArePublished)
{
    WorkerPool pool;
    pool.start (1, 1.33);
    TimedJobs jobs;
    jobs.each = std::chrono::microseconds (500);
    const int32_t boundaries[] = { 0, 1, 2 };
    const auto period = std::chrono::microseconds (1333);
    constexpr int warmUp = 150, measured = 300, maxRounds = 5;
    auto next = std::chrono::steady_clock::now() + period;
    // Returns how many of the callbacks published late (this thread lost its processor between
    // the callback's time and its publication, as a loaded machine makes a thread at ordinary
    // priority do): the worker woke for a publication that had not come yet.
    const auto runCallbacks = [&] (int count)
    {
        int late = 0;
        for (int c = 0; c < count; ++c)
        {
            while (std::chrono::steady_clock::now() < next)
            {
            }
            pool.noteCallbackStart (64, 48000.0);
            // The callback's work before its first wave.
            const auto firstWave = std::chrono::steady_clock::now() + std::chrono::microseconds (10);
            while (std::chrono::steady_clock::now() < firstWave)
            {
            }
            if (std::chrono::steady_clock::now() > next + std::chrono::microseconds (60))
                ++late;
            pool.publish (&TimedJobs::job, &jobs, 2, boundaries);
            pool.helpAndWait();
            next += period;
        }
        return late;
    };
    runCallbacks (warmUp);
    // Before the mend every publication of every round signalled. A busy machine can leave a
    // round's timed wakes late (the worker did not get its processor in time), so the fault is
    // told apart from the machine by the best of a few rounds, not by one.
    uint64_t fewest = measured;
    int lateInBestRound = 0;
    uint64_t sleepsInBestRound = 0;
    for (int round = 0; round < maxRounds && fewest >= (uint64_t) measured * 9 / 10; ++round)
    {
        const auto before = pool.getWakeSignals();
        const auto sleptBefore = WorkerPoolTestAccess::sleepsOf (pool, 1);
        const int late = runCallbacks (measured);
        if (const auto signals = pool.getWakeSignals() - before; signals <= fewest)
        {
            fewest = signals;
            lateInBestRound = late;
            sleepsInBestRound = WorkerPoolTestAccess::sleepsOf (pool, 1) - sleptBefore;
        }
    }
    EXPECT_GT (pool.getPooledLoad(), WorkerPool::lightLoad);
    // Under the thread sanitizer the callbacks cannot keep their times: it runs for the races.
#if ! defined(__SANITIZE_THREAD__)
    if (fewest >= (uint64_t) measured * 9 / 10 && lateInBestRound > measured / 10)
        GTEST_SKIP() << "the machine kept this thread from publishing on time (" << lateInBestRound << " of " << measured << " late)";
    // The fault sends a worker its timer woke back to sleep, so it sleeps twice a callback;
    // a worker whose timer only fires after the publication (a busy machine's timer slack, or
    // a processor it did not get in time) is signalled from its one sleep, which is the machine.
    if (fewest >= (uint64_t) measured * 9 / 10 && sleepsInBestRound < (uint64_t) measured * 4 / 3)
        GTEST_SKIP() << "the worker's timed wakes came after the publications (" << sleepsInBestRound << " sleeps in " << measured
                     << " callbacks, " << fewest << " signalled)";
    EXPECT_LT (fewest, (uint64_t) measured * 9 / 10) << "publications that had to wake the worker in the best round, of " << measured << " ("
                                                     << lateInBestRound << " published late)";
#else
    juce::ignoreUnused (fewest, lateInBestRound, sleepsInBestRound);
#endif
    pool.stop();
}

// The pooled load rises within two callbacks and falls over a dozen: heavy work has every
// worker wait for its jobs at once, and a few light blocks after heavy ones do not send
// them to rest. The load is scripted: callbacks a period apart on a scripted clock, each
// with its share of the period as the dispatcher's job time.
TEST (WorkerPool, theLoadEstimateRisesWithinTwoCallbacksAndFallsOverADozen)
{
    WorkerPool pool;
    const int64_t period = WorkerPool::microsToTicks (1333.0);
    int64_t t = period;
    WorkerPoolTestAccess::callbackAt (pool, t);
    const auto callbacks = [&] (int count, double load)
    {
        std::vector<float> estimates;
        for (int c = 0; c < count; ++c)
        {
            WorkerPoolTestAccess::addBusyTicks (pool, 0, (uint64_t) (load * (double) period));
            t += period;
            WorkerPoolTestAccess::callbackAt (pool, t);
            estimates.push_back (pool.getPooledLoad());
        }
        return estimates;
    };

    EXPECT_LT (callbacks (20, 0.05).back(), 0.1f);
    const auto rising = callbacks (10, 0.9);
    EXPECT_GT (rising[1], WorkerPool::lightLoad) << "two heavy callbacks after light ones";
    EXPECT_NEAR (rising.back(), 0.9f, 0.01f);
    const auto falling = callbacks (12, 0.1);
    for (int c = 0; c < 3; ++c)
        EXPECT_GT (falling[(size_t) c], WorkerPool::lightLoad) << "light callback " << c + 1 << " after heavy ones";
    EXPECT_LT (falling.back(), WorkerPool::lightLoad) << "a dozen light callbacks";
    EXPECT_GT (falling.back(), 0.2f) << "a dozen light callbacks: the estimate fell as fast as it rises";
    EXPECT_NEAR (callbacks (60, 0.1).back(), 0.1f, 0.01f);
}

// Regression: under a heavy load every worker timed its sleep to end just before the
// next callback's first publication and then spun for it, also the workers the plan had
// left out, whose lanes had no job; the pool's own loop took a fifth of the pooled CPU.
// Now only workers with jobs in a publication are signalled, and only those with jobs in
// the callback's first publication wait for the next one. Workers 1 and 2 have jobs,
// 3 and 4 none, in callbacks 1.33 ms apart whose load is light and then (scripted) heavy.
TEST (WorkerPool, workersWithoutJobsAreNeitherSignalledNorWaitingForTheNextWave)
{
    WorkerPool pool;
    pool.start (4, 1.33);
    CountedJobs jobs;
    const int32_t boundaries[] = { 0, 0, 2, 4, 4, 4 };
    const auto period = std::chrono::microseconds (1333);
    const auto periodTicks = (uint64_t) WorkerPool::microsToTicks (1333.0);
    struct Counts
    {
        std::array<uint64_t, 5> signals {}, timedSleeps {};
    };
    const auto counts = [&pool]
    {
        Counts c;
        for (int w = 1; w <= 4; ++w)
        {
            c.signals[(size_t) w] = pool.getWakeSignalsOf (w);
            c.timedSleeps[(size_t) w] = pool.getTimedSleepsOf (w);
        }
        return c;
    };
    const auto callbacks = [&] (int count, bool heavy)
    {
        const Counts before = counts();
        auto next = std::chrono::steady_clock::now();
        for (int c = 0; c < count; ++c)
        {
            next += period;
            std::this_thread::sleep_until (next);
            if (heavy)
                WorkerPoolTestAccess::addBusyTicks (pool, 0, periodTicks);
            pool.noteCallbackStart (64, 48000.0);
            jobs.runs = {};
            pool.publish (&CountedJobs::job, &jobs, 4, boundaries);
            pool.helpAndWait();
            EXPECT_EQ (jobs.runs, (std::array<int, 8> { 1, 1, 1, 1, 0, 0, 0, 0 }));
        }
        Counts delta = counts();
        for (int w = 1; w <= 4; ++w)
        {
            delta.signals[(size_t) w] -= before.signals[(size_t) w];
            delta.timedSleeps[(size_t) w] -= before.timedSleeps[(size_t) w];
        }
        return delta;
    };

    const Counts light = callbacks (100, false);
    EXPECT_LT (pool.getPooledLoad(), WorkerPool::lightLoad);
    const Counts heavy = callbacks (200, true);
    EXPECT_GT (pool.getPooledLoad(), WorkerPool::lightLoad);
    pool.stop();

    for (int w = 3; w <= 4; ++w)
    {
        EXPECT_EQ (light.signals[(size_t) w], 0u) << "worker " << w << ", light";
        EXPECT_EQ (heavy.signals[(size_t) w], 0u) << "worker " << w << ", heavy";
        EXPECT_EQ (heavy.timedSleeps[(size_t) w], 0u) << "worker " << w << " waited for waves without its jobs";
    }
    // The rules above are about something: light waves signal the resting workers with
    // jobs, and heavy ones have them wait for their next jobs instead.
    EXPECT_GT (light.signals[1] + light.signals[2], 0u);
    EXPECT_GT (heavy.timedSleeps[1] + heavy.timedSleeps[2], 0u);
}

TEST (WorkerPool, callbackStartSetsTheDeadlineOneExpectedPeriodAhead)
{
    WorkerPool pool;
    pool.noteCallbackStart (480, 48000.0); // 10 ms
    EXPECT_EQ (pool.getBudgetTicks(), WorkerPool::microsToTicks (10000.0));
    EXPECT_GT (pool.getDeadlineTicks(), 0);
    // A second callback at once: the smoothed interval drops, the period stays >= expected / 10.
    pool.noteCallbackStart (480, 48000.0);
    EXPECT_GE (pool.getBudgetTicks(), WorkerPool::microsToTicks (1000.0));
    EXPECT_LE (pool.getBudgetTicks(), WorkerPool::microsToTicks (10000.0));
}

// Regression (a data race, seen under TSan): the sleeping-worker ratio was a
// plain float written by the dispatcher and read by diagnostics elsewhere.
TEST (WorkerPool, statisticsAreReadableFromAnotherThreadWhileDispatching)
{
    WorkerPool pool;
    pool.start (2, 1.0);
    StressJobs s;
    s.perm = { 0, 1, 2 };
    s.cost = { 10, 10, 10 };
    s.numThreads = 3;
    const int32_t boundaries[] = { 0, 1, 2, 3 };

    std::atomic<bool> go { false }, finished { false };
    std::atomic<bool> outOfRange { false };
    std::thread reader ([&]
                        {
                            while (! go.load())
                                std::this_thread::yield();
                            while (! finished.load())
                            {
                                const float ratio = pool.getSleepingWorkerRatio();
                                if (! (ratio >= 0.0f && ratio <= 1.0f))
                                    outOfRange.store (true);
                                if (pool.getSpinTicks() < WorkerPool::microsToTicks (60.0) || pool.getBudgetTicks() < 0)
                                    outOfRange.store (true);
                                juce::ignoreUnused (pool.getBusyTicks (1), pool.getDeadlineTicks());
                            } });
    go.store (true);
    for (int i = 0; i < 300; ++i)
    {
        if (i % 20 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (2)); // let the workers fall asleep
        std::fill (s.done.begin(), s.done.end(), (uint8_t) 0);
        pool.noteCallbackStart (64, 48000.0);
        pool.publish (&StressJobs::job, &s, 3, boundaries);
        pool.helpAndWait();
    }
    finished.store (true);
    reader.join();
    EXPECT_FALSE (outOfRange.load());
    pool.stop();
}
