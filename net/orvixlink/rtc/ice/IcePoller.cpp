/*
 * Drives the registered clients from one background thread, in rounds: copy the client list, let
 * each client collect descriptors and its next timer, poll, then dispatch to those still listed.
 * The list and the running flag are guarded by lock, while dispatchLock is held around each
 * dispatch so that remove can wait for one in progress. The thread takes dispatchLock before lock;
 * other code here never takes dispatchLock while holding lock, and new code must keep to that
 * order.
 */
#include "net/orvixlink/rtc/ice/IcePoller.h"

#include "net/orvixlink/turn/TransportLog.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tamzo::orvixlink::ice
{
using turn::LogLevel;
using turn::transportLog;

namespace
{
constexpr int64_t longestSleepMs = 60000;
}

IcePoller& IcePoller::shared()
{
    static IcePoller poller;
    return poller;
}

IcePoller::~IcePoller()
{
    std::thread finished;
    {
        // The handle is moved out under the lock but joined after it is released, because run()
        // needs the same lock to see that running is false.
        const std::lock_guard<std::mutex> guard (lock);
        running = false;
        finished = std::move (thread);
    }
    wake();
    if (finished.joinable())
        finished.join();
    // The pipe is closed only after the join, since the thread polls and reads it until it ends.
    if (wakeRead >= 0)
        ::close (wakeRead);
    if (wakeWrite >= 0)
        ::close (wakeWrite);
}

void IcePoller::add (std::shared_ptr<PollClient> client)
{
    std::thread previous;
    {
        const std::lock_guard<std::mutex> guard (lock);
        clients.push_back (std::move (client));
        if (running)
            return;
        // A thread that ended on its own (its last client left from inside a callback)
        // is joined before a new one starts.
        previous = std::move (thread);
    }
    if (previous.joinable())
        previous.join();
    const std::lock_guard<std::mutex> guard (lock);
    // The lock was released for the join, so another add may have started the thread meanwhile;
    // assigning over a joinable std::thread would terminate the process.
    if (running)
        return;
    if (wakeRead < 0)
    {
        int fds[2];
        if (::pipe2 (fds, O_NONBLOCK | O_CLOEXEC) == 0)
        {
            wakeRead = fds[0];
            wakeWrite = fds[1];
        }
    }
    running = true;
    thread = std::thread ([this]
                          { run(); });
    // Stored while lock is still held. The first thing run() does is take that lock, so threadId
    // is set before a client can ask onPollThread.
    threadId.store (thread.get_id());
}

void IcePoller::remove (PollClient* client)
{
    // Holds a reference past the waits below, so the client is not destroyed in the middle of its
    // own dispatch or under a lock.
    std::shared_ptr<PollClient> removed;
    std::thread finished;
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = std::find_if (clients.begin(), clients.end(), [client] (const auto& c)
                                         { return c.get() == client; });
        if (found == clients.end())
            return;
        removed = *found;
        clients.erase (found);
        // The poll thread cannot join itself. When the last client leaves from inside a callback,
        // running stays true and run() ends by itself on finding the list empty.
        if (clients.empty() && ! onPollThread())
        {
            running = false;
            finished = std::move (thread);
        }
    }
    wake();
    if (finished.joinable())
        finished.join();
    else if (! onPollThread())
        const std::lock_guard<std::mutex> waitForDispatch (dispatchLock);
}

void IcePoller::wake()
{
    if (wakeWrite < 0)
        return;
    const char byte = 0;
    // EAGAIN means the pipe is full, so a wake-up is already pending and this byte is not needed.
    if (::write (wakeWrite, &byte, 1) < 0 && errno != EAGAIN)
        transportLog (LogLevel::warning, "Failed to interrupt poll by writing to pipe, errno=%d", errno);
}

IcePoller::Sleep IcePoller::lastSleep() const
{
    const std::lock_guard<std::mutex> guard (sleepLock);
    return lastSleepRecord;
}

bool IcePoller::onPollThread() const
{
    return std::this_thread::get_id() == threadId.load();
}

void IcePoller::run()
{
    std::vector<pollfd> fds;
    std::vector<std::pair<std::shared_ptr<PollClient>, size_t>> spans;
    for (;;)
    {
        std::vector<std::shared_ptr<PollClient>> current;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (! running || clients.empty())
            {
                running = false;
                return;
            }
            current = clients;
        }
        // Slot 0 is the wake pipe, so client descriptors start at index 1. Clients adding 2 and 1
        // descriptors own slots 1 to 2 and slot 3.
        fds.assign (1, pollfd { wakeRead, POLLIN, 0 });
        spans.clear();
        int64_t nextTimer = 0;
        for (auto& client : current)
        {
            const size_t before = fds.size();
            client->collect (fds, nextTimer);
            spans.emplace_back (client, fds.size() - before);
        }
        const int64_t now = turn::nowMs();
        // A timer at 5000 with the clock at 4700 sleeps 300 ms, and an overdue one gives 0, which
        // polls without blocking.
        int64_t sleepMs = nextTimer == 0 ? longestSleepMs : std::clamp<int64_t> (nextTimer - now, 0, longestSleepMs);
        {
            const std::lock_guard<std::mutex> guard (sleepLock);
            ++lastSleepRecord.count;
            lastSleepRecord.untilMs = now + sleepMs;
        }
        const int result = ::poll (fds.data(), (nfds_t) fds.size(), (int) sleepMs);
        if (result < 0 && errno != EINTR)
            transportLog (LogLevel::error, "poll failed, errno=%d", errno);
        if (fds[0].revents & POLLIN)
        {
            char drain[64];
            // Empties the non-blocking pipe, so several wakes cost one round; leftover bytes would
            // make the next poll return at once.
            while (::read (wakeRead, drain, sizeof (drain)) > 0)
            {
            }
        }
        size_t at = 1;
        for (auto& [client, count] : spans)
        {
            std::vector<pollfd> own (fds.begin() + (long) at, fds.begin() + (long) (at + count));
            at += count;
            const std::lock_guard<std::mutex> guard (dispatchLock);
            bool present;
            {
                const std::lock_guard<std::mutex> listGuard (lock);
                // Checked under dispatchLock: a client removed earlier is skipped, and a later
                // remove from another thread waits until this dispatch is over.
                present = std::find (clients.begin(), clients.end(), client) != clients.end();
            }
            if (present)
                client->dispatch (own);
        }
    }
}
} // namespace tamzo::orvixlink::ice
