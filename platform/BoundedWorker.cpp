/*
 * Each start creates a State owned jointly by the worker and its detached thread. The stop request
 * reaches the job through the atomic flag; the end comes back as done, set under the lock and
 * signalled to a waiting stop.
 */
#include "platform/BoundedWorker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct BoundedWorker::State
{
    std::atomic<bool> stopRequested { false };
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

BoundedWorker::~BoundedWorker()
{
    if (state != nullptr)
        state->stopRequested.store (true);
}

void BoundedWorker::start (std::function<void (const std::atomic<bool>&)> job)
{
    if (state != nullptr)
        state->stopRequested.store (true);
    // A new State, not a cleared one: an earlier job may still be running and must keep seeing its
    // own flag as true.
    state = std::make_shared<State>();
    std::thread ([shared = state, job = std::move (job)]
                 {
                     if (job != nullptr)
                         job (shared->stopRequested);
                     const std::lock_guard<std::mutex> guard (shared->lock);
                     shared->done = true;
                     shared->ended.notify_all(); })
        .detach();
}

bool BoundedWorker::stop (int timeoutMs)
{
    if (state == nullptr)
        return true;
    state->stopRequested.store (true);
    std::unique_lock<std::mutex> guard (state->lock);
    // The predicate catches a job that ended before the wait began; a timeout of -5 becomes 0 and
    // merely polls.
    const bool ended = state->ended.wait_for (guard, std::chrono::milliseconds (std::max (0, timeoutMs)), [this]
                                              { return state->done; });
    // Unlock first: the reset may destroy the mutex.
    guard.unlock();
    // After a timeout the state stays, so isRunning remains true until the job ends and stop can
    // be called again.
    if (ended)
        state.reset();
    return ended;
}

bool BoundedWorker::isRunning() const
{
    if (state == nullptr)
        return false;
    const std::lock_guard<std::mutex> guard (state->lock);
    return ! state->done;
}
