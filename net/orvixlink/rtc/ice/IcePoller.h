#pragma once

// The poll layer shared by every ICE agent of the process: one thread that polls the
// agents' UDP sockets and TURN streams with a wake pipe, sleeps until the earliest
// timer (at most 60000 ms ahead) or stream deadline, and lets each agent process its
// descriptors and timers. Every agent callback runs on this thread. The thread starts
// with the first client and is joined when the last one leaves.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>

namespace tamzo::orvixlink::ice
{
class PollClient
{
public:
    virtual ~PollClient() = default;
    /** Adds the client's descriptors and lowers nextTimerMs (monotonic, 0 = none) to its
        earliest timer or deadline. Poll thread. */
    virtual void collect (std::vector<pollfd>& fds, int64_t& nextTimerMs) = 0;
    /** Handles the returned events of the descriptors collect added (found by fd) and the
        timers that are due. Poll thread. */
    virtual void dispatch (const std::vector<pollfd>& fds) = 0;
};

class IcePoller
{
public:
    static IcePoller& shared();

    void add (std::shared_ptr<PollClient> client);
    /** Removes the client; off the poll thread it also waits for a dispatch of that client
        in progress, so nothing of the client runs after it returns. */
    void remove (PollClient* client);
    /** Makes the poll return at once (a byte on the wake pipe). Any thread. */
    void wake();
    bool onPollThread() const;

    /** The poll thread's last sleep: how many times it has gone to sleep, and the transport
        clock time it meant to wake at (its clients' earliest timer, or its longest sleep).
        Tests that move the transport clock by hand step it to these times, so that a timer
        a client left out of collect shows as a late timer. Any thread. */
    struct Sleep
    {
        uint64_t count = 0;
        int64_t untilMs = 0;
    };
    Sleep lastSleep() const;

    ~IcePoller();

private:
    IcePoller() = default;
    void run();

    std::mutex lock;
    std::mutex dispatchLock;
    std::vector<std::shared_ptr<PollClient>> clients;
    std::thread thread;
    std::atomic<std::thread::id> threadId {};
    mutable std::mutex sleepLock;
    Sleep lastSleepRecord;
    bool running = false;
    int wakeRead = -1;
    int wakeWrite = -1;
};
} // namespace tamzo::orvixlink::ice
