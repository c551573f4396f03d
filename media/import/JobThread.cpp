/*
 * Hands jobs from the owner's thread to a single worker through a locked queue. The lock is held
 * only to touch the queue and the running flag, not while a job runs, so add and busy do not wait
 * for a job to end.
 */
#include "media/import/JobThread.h"

PlayerLib::JobThread::JobThread (const juce::String& name) : juce::Thread (name) {}

PlayerLib::JobThread::~JobThread()
{
    {
        // Released before the wait below, because run needs this lock to finish its job.
        const juce::ScopedLock l (lock);
        jobs.clear();
    }
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

void PlayerLib::JobThread::add (Job job)
{
    {
        const juce::ScopedLock l (lock);
        jobs.push_back (std::move (job));
    }
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);
    notify();
}

bool PlayerLib::JobThread::busy() const
{
    const juce::ScopedLock l (lock);
    return running || ! jobs.empty();
}

void PlayerLib::JobThread::run()
{
    const std::function<bool()> stopping = [this]
    { return threadShouldExit(); };
    while (! threadShouldExit())
    {
        Job job;
        {
            const juce::ScopedLock l (lock);
            if (! jobs.empty())
            {
                job = std::move (jobs.front());
                jobs.pop_front();
                // Set under the same lock as the removal, so busy sees no gap.
                running = true;
            }
        }
        if (! job)
        {
            wait (500);
            continue;
        }
        job (stopping);
        const juce::ScopedLock l (lock);
        running = false;
    }
}
