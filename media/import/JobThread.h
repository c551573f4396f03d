#pragma once

// JobThread: one background thread that runs queued jobs one after another,
// in the order queued. Its destructor drops the jobs not started, asks the
// running one to stop (through the check a job is given) and waits for it
// without a time limit: jobs check often, and a thread is never killed.

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>

namespace PlayerLib
{
class JobThread : private juce::Thread
{
public:
    /** A job gets a check that turns true once the thread is going away. */
    using Job = std::function<void (const std::function<bool()>& stopping)>;

    explicit JobThread (const juce::String& name);
    ~JobThread() override;

    /** Queues job; the thread starts on the first one. From the owner's thread. */
    void add (Job job);
    /** True while a job runs or waits. */
    bool busy() const;

private:
    void run() override;

    juce::CriticalSection lock;
    std::deque<Job> jobs;
    bool running = false;
};
} // namespace PlayerLib
