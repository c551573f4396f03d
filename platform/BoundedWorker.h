#pragma once

// BoundedWorker: a background job that the main window stops on its way out
// (the account token's refresher, the lyrics engine's worker) without letting
// it hold the quit for longer than a bound. stop asks the job to end and waits
// at most the bound; a job that has not ended by then is left to finish on
// its own: it runs on a detached thread that shares its state with the worker
// through a shared pointer, so nothing it touches is freed under it, and it is
// never cancelled half-way through (a forced kill could leave a lock taken or
// a file half written). The process's exit watchdog ends it at the latest.
// start and stop on the message thread; the job on its own thread.

#include <atomic>
#include <functional>
#include <memory>

class BoundedWorker
{
public:
    BoundedWorker() = default;
    /** Asks a running job to end and leaves it without waiting. */
    ~BoundedWorker();

    /** Runs the job on a thread of its own; it should return soon after the flag turns true.
        A running job is stopped first (without waiting). */
    void start (std::function<void (const std::atomic<bool>& stopRequested)> job);

    /** Asks the job to end and waits at most timeoutMs for it; true when no job runs now. */
    bool stop (int timeoutMs);

    bool isRunning() const;

    BoundedWorker (const BoundedWorker&) = delete;
    BoundedWorker& operator= (const BoundedWorker&) = delete;

private:
    struct State;
    std::shared_ptr<State> state;
};
