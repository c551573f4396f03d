#pragma once

// SerialWorker runs one owner's work on one private thread: posted tasks one at
// a time in the order posted, and, whenever the queue is empty, one repeating
// task at a fixed interval. Everything that touches the owner's state is posted
// to it, so that state lives on one thread. post, postAfter and stop may be
// called from any thread, the worker's own included; the owner calls stop
// before it destroys the worker and never destroys it from the worker thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tamzo::orvixlink
{
class SerialWorker
{
public:
    using Task = std::function<void()>;

    /** Starts the thread (a failure to start it throws). */
    SerialWorker();
    /** Stops the worker (as stop) and releases it. */
    ~SerialWorker();

    SerialWorker (const SerialWorker&) = delete;
    SerialWorker& operator= (const SerialWorker&) = delete;

    /** Queues task after everything already queued; dropped unrun once stopped. */
    void post (Task task);
    /** Installs the repeating task (replacing any earlier one), first due intervalMs from now;
        an interval below 1 installs it switched off. Accepted after stop too. */
    void postAfter (int intervalMs, Task task);
    /** Discards the queued tasks and ends the thread after the running task; waits for that unless
        called from a task. A second call does nothing. */
    void stop();

private:
    using Clock = std::chrono::steady_clock;

    std::mutex lock;
    std::condition_variable wake;
    std::deque<Task> queue;
    Task repeating;
    int intervalMs = 0;
    Clock::time_point nextDue {};
    bool stopped = false;
    std::thread thread;

    void run();
};
} // namespace tamzo::orvixlink
