#include "net/orvixlink/core/SerialWorker.h"

namespace tamzo::orvixlink
{
SerialWorker::SerialWorker() : thread ([this]
                                       { run(); }) {}

SerialWorker::~SerialWorker()
{
    stop();
    // A stop called from a task did not wait: the thread may still be finishing that task.
    if (thread.joinable())
    {
        if (thread.get_id() != std::this_thread::get_id())
            thread.join();
        else
            thread.detach(); // destroyed from its own task: a misuse, but no abort
    }
}

void SerialWorker::post (Task task)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (stopped)
            return;
        queue.push_back (std::move (task));
    }
    wake.notify_one();
}

void SerialWorker::postAfter (int interval, Task task)
{
    Task previous;
    {
        const std::lock_guard<std::mutex> guard (lock);
        previous = std::move (repeating);
        repeating = std::move (task);
        intervalMs = interval;
        nextDue = Clock::now() + std::chrono::milliseconds (interval >= 1 ? interval : 0);
    }
    wake.notify_one();
    // previous is destroyed here, outside the lock: its captures may post to this worker.
}

void SerialWorker::stop()
{
    std::deque<Task> discarded;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (stopped)
            return;
        stopped = true;
        discarded.swap (queue);
    }
    wake.notify_all();
    discarded.clear();
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

void SerialWorker::run()
{
    std::unique_lock<std::mutex> guard (lock);
    while (! stopped)
    {
        if (! queue.empty())
        {
            Task task = std::move (queue.front());
            queue.pop_front();
            guard.unlock();
            task();
            task = nullptr;
            guard.lock();
            continue;
        }
        if (intervalMs < 1)
        {
            wake.wait (guard);
            continue;
        }
        const auto now = Clock::now();
        if (now < nextDue)
        {
            wake.wait_until (guard, nextDue);
            continue;
        }
        const auto interval = std::chrono::milliseconds (intervalMs);
        nextDue += interval;
        if (nextDue < now)
            nextDue = now + interval; // fell more than one interval behind: restart from now
        Task copy = repeating;
        guard.unlock();
        if (copy)
            copy();
        copy = nullptr;
        guard.lock();
    }
}
} // namespace tamzo::orvixlink
