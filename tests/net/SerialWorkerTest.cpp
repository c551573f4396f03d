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
    worker.post ([&]
                 {
                     worker.post (task (5)); // from inside a task: after what is queued already
                     task (3)(); });
    worker.post (task (4));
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
    std::this_thread::sleep_for (290ms);
    auto first = runs.copy();
    ASSERT_GE (first.size(), 3u);
    EXPECT_GE (first[0], 45.0);
    EXPECT_LT (first[0], 150.0);
    // Scheduled from the first due time: the fifth run comes about 200 ms after the first.
    if (first.size() >= 5)
    {
        EXPECT_GE (first[4] - first[0], 195.0);
        EXPECT_LT (first[4] - first[0], 300.0);
    }

    // Replacing it stops the first; interval 0 stops repeating altogether.
    std::atomic<int> second { 0 };
    worker.postAfter (50, [&]
                      { ++second; });
    const size_t before = runs.copy().size();
    std::this_thread::sleep_for (180ms);
    EXPECT_LE (runs.copy().size(), before + 1); // at most one run already under way
    EXPECT_GE (second.load(), 2);
    worker.postAfter (0, [&]
                      { ++second; });
    std::this_thread::sleep_for (20ms);
    const int stoppedAt = second.load();
    std::this_thread::sleep_for (150ms);
    EXPECT_EQ (second.load(), stoppedAt);
}

TEST (SerialWorker, shortDelayKeepsThePhaseLongDelayRestartsFromTheRun)
{
    for (const int delayMs : { 25, 90 }) // half and nearly two intervals of 50 ms
    {
        SCOPED_TRACE (delayMs);
        SerialWorker worker;
        Runs runs;
        std::promise<void> blockerStarted;
        worker.postAfter (50, [&]
                          { runs.mark(); });
        // Block the worker across the first due time (50 ms) by delayMs.
        std::this_thread::sleep_for (20ms);
        worker.post ([&]
                     {
                         blockerStarted.set_value();
                         std::this_thread::sleep_until (runs.start + std::chrono::milliseconds (50 + delayMs)); });
        blockerStarted.get_future().wait();
        std::this_thread::sleep_for (std::chrono::milliseconds (50 + delayMs + 150));
        const auto ms = runs.copy();
        ASSERT_GE (ms.size(), 2u);
        EXPECT_GE (ms[0], 50.0 + delayMs - 5.0); // the missed run comes once the queue empties
        EXPECT_LT (ms[0], 50.0 + delayMs + 40.0);
        const double gap = ms[1] - ms[0];
        if (delayMs < 50)
        {
            EXPECT_GE (ms[1], 95.0); // phase kept: the next run is due at 100 ms
            EXPECT_LT (ms[1], 140.0);
            EXPECT_LT (gap, 50.0 - 5.0);
        }
        else
        {
            EXPECT_GE (gap, 45.0); // restarted: one full interval after the late run
            EXPECT_LT (gap, 90.0);
        }
        worker.stop();
    }
}
