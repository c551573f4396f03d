#include "net/orvixlink/core/SerialWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using tamzo::orvixlink::SerialWorker;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace
{
/** Times of a repeating task's runs, in ms after a start mark. */
struct Runs
{
    std::mutex lock;
    std::vector<double> ms;
    Clock::time_point start = Clock::now();

    void mark()
    {
        const std::lock_guard<std::mutex> guard (lock);
        ms.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }
    std::vector<double> copy()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return ms;
    }
};

void waitIdle (SerialWorker& w)
{
    std::promise<void> done;
    w.post ([&]
            { done.set_value(); });
    done.get_future().wait();
}
} // namespace

TEST (SerialWorker, tasksRunInPostedOrderOnTheWorkerThread)
{
    SerialWorker worker;
    std::vector<int> order;
    std::vector<std::thread::id> ids;
    std::mutex lock;
    auto task = [&] (int n)
    {
        return [&, n]
        {
            const std::lock_guard<std::mutex> guard (lock);
            order.push_back (n);
            ids.push_back (std::this_thread::get_id());
        };
    };
    std::vector<std::thread::id> posters;
    for (int n = 0; n < 3; ++n)
    {
        std::thread t ([&, n]
                       { worker.post (task (n)); });
        posters.push_back (t.get_id());
        t.join();
    }
    // Held at a gate, so that the task below cannot start before task 4 is queued behind it.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    worker.post ([opened]
                 { opened.wait(); });
    worker.post ([&]
                 {
                     worker.post (task (5)); // from inside a task: after what is queued already
                     task (3)(); });
    worker.post (task (4));
    gate.set_value();
    waitIdle (worker);
    waitIdle (worker);
    const std::lock_guard<std::mutex> guard (lock);
    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    for (const auto& id : ids)
    {
        EXPECT_EQ (id, ids.front());
        EXPECT_NE (id, std::this_thread::get_id());
        for (const auto& p : posters)
            EXPECT_NE (id, p);
    }
}

TEST (SerialWorker, stopDiscardsQueuedTasksAndWaitsForTheRunningOne)
{
    SerialWorker worker;
    std::atomic<bool> started { false }, finished { false }, queuedRan { false }, lateRan { false };
    worker.post ([&]
                 {
                     started = true;
                     std::this_thread::sleep_for (100ms);
                     finished = true; });
    worker.post ([&]
                 { queuedRan = true; });
    while (! started)
        std::this_thread::yield();
    worker.stop();
    EXPECT_TRUE (finished); // the running task ended before stop returned
    worker.post ([&]
                 { lateRan = true; });
    worker.stop(); // a second stop does nothing
    std::this_thread::sleep_for (50ms);
    EXPECT_FALSE (queuedRan);
    EXPECT_FALSE (lateRan);
}

TEST (SerialWorker, stopFromInsideATaskReturnsAtOnce)
{
    SerialWorker worker;
    std::atomic<int> after { 0 };
    std::promise<void> stopped;
    worker.post ([&]
                 {
                     worker.stop();
                     worker.post ([&] { ++after; });
                     stopped.set_value(); });
    worker.post ([&]
                 { ++after; });
    ASSERT_EQ (stopped.get_future().wait_for (2s), std::future_status::ready);
    std::this_thread::sleep_for (50ms);
    EXPECT_EQ (after.load(), 0);
}

TEST (SerialWorker, repeatingTaskKeepsItsInterval)
{
    SerialWorker worker;
    Runs runs;
    worker.postAfter (50, [&]
                      { runs.mark(); });
    // Due at 50, 100, 150, ...: it keeps coming and is never early. A loaded machine may make
    // each run late, so the test waits for three rather than counting them in a fixed time.
    const auto waitFor = [] (auto&& done)
    {
        const auto giveUp = Clock::now() + 10s;
        while (! done() && Clock::now() < giveUp)
            std::this_thread::sleep_for (5ms);
        return done();
    };
    ASSERT_TRUE (waitFor ([&]
                          { return runs.copy().size() >= 3; }));
    const auto first = runs.copy();
    for (size_t k = 0; k < first.size(); ++k)
        EXPECT_GE (first[k], 50.0 * (double) (k + 1) - 2.0) << "run " << k;

    // Replacing it stops the first; interval 0 stops repeating altogether.
    std::atomic<int> second { 0 };
    worker.postAfter (50, [&]
                      { ++second; });
    waitIdle (worker);
    const size_t before = runs.copy().size();
    ASSERT_TRUE (waitFor ([&]
                          { return second.load() >= 2; }));
    EXPECT_EQ (runs.copy().size(), before); // a run under way ended before the idle mark
    worker.postAfter (0, [&]
                      { ++second; });
    waitIdle (worker);
    const int stoppedAt = second.load();
    std::this_thread::sleep_for (150ms);
    EXPECT_EQ (second.load(), stoppedAt);
}

namespace
{
/** Runs of a 50 ms repeating task whose first due run (at 50 ms) is held up by delayMs of posted
    work; empty when the hold-up did not begin before the due time (a loaded machine), so that the
    caller tries again. */
std::vector<double> runsAfterADelay (int delayMs)
{
    SerialWorker worker;
    Runs runs;
    std::promise<double> blockerStarted;
    worker.postAfter (50, [&]
                      { runs.mark(); });
    std::this_thread::sleep_for (20ms);
    worker.post ([&]
                 {
                     blockerStarted.set_value (std::chrono::duration<double, std::milli> (Clock::now() - runs.start).count());
                     std::this_thread::sleep_until (runs.start + std::chrono::milliseconds (50 + delayMs)); });
    const double startedMs = blockerStarted.get_future().get();
    std::this_thread::sleep_for (std::chrono::milliseconds (50 + delayMs + 150));
    worker.stop();
    if (startedMs >= 45.0)
        return {};
    return runs.copy();
}

/** runsAfterADelay tried until its premise holds and the runs came when they should (at most
    five times): a loaded machine may hold up one attempt's thread, a scheduling fault shows in
    every attempt. */
template <typename Timely>
std::vector<double> heldUpRuns (int delayMs, Timely&& timely)
{
    std::vector<double> ms;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        ms = runsAfterADelay (delayMs);
        if (ms.size() >= 2 && timely (ms))
            break;
    }
    return ms;
}
} // namespace

TEST (SerialWorker, shortDelayKeepsThePhase)
{
    // Held up by half an interval, the missed run comes once the queue empties (about 75 ms) and
    // the next stays due at 100 ms.
    const auto ms = heldUpRuns (25, [] (const std::vector<double>& m)
                                { return m[0] < 95.0 && m[1] - m[0] < 45.0; });
    ASSERT_GE (ms.size(), 2u);
    ASSERT_LT (ms[0], 95.0);
    EXPECT_GE (ms[0], 73.0);
    EXPECT_GE (ms[1], 98.0);
    EXPECT_LT (ms[1] - ms[0], 45.0); // not restarted from the late run (that would be 50)
}

TEST (SerialWorker, longDelayRestartsFromTheLateRun)
{
    // Held up by nearly two intervals (90 ms): one run when the queue empties, then a full
    // interval after it, with no catch-up burst.
    const auto ms = heldUpRuns (90, [] (const std::vector<double>& m)
                                { return m[1] - m[0] < 150.0; });
    ASSERT_GE (ms.size(), 2u);
    EXPECT_GE (ms[0], 138.0);
    EXPECT_GE (ms[1] - ms[0], 48.0);
    EXPECT_LT (ms[1] - ms[0], 150.0);
}
