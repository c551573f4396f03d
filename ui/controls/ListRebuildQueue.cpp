/*
 * Requests raise flags on the strip itself and rebuilding happens later from the timer, which
 * queue() starts and an emptied queue stops.
 */
#include "ui/controls/ListRebuildQueue.h"

JUCE_IMPLEMENT_SINGLETON (ListRebuildQueue)

ListRebuildQueue::~ListRebuildQueue()
{
    clearSingletonInstance();
}

ListRebuildQueue& ListRebuildQueue::instance()
{
    return *getInstance();
}

void ListRebuildQueue::queue (ListRebuildTarget& strip, bool sendLists)
{
    JUCE_ASSERT_MESSAGE_THREAD
    strip.sendListsToo = strip.sendListsToo || sendLists;
    if (strip.rebuildPending)
        return;

    strip.rebuildPending = true;
    auto& q = instance();
    q.waiting.emplace_back (&strip);
    if (! q.isTimerRunning())
        q.startTimer (periodMs);
}

void ListRebuildQueue::timerCallback()
{
    const auto startMs = clockMs();
    auto handled = 0;
    while (! waiting.empty())
    {
        // Testing handled first lets one strip through whatever the clock says, so a slow rebuild
        // cannot stall the queue.
        if (handled > 0 && clockMs() - startMs >= budgetMs)
            return; // the rest waits for the next tick

        auto strip = waiting.front();
        waiting.pop_front();

        if (strip == nullptr || ! strip->rebuildPending)
            continue;

        ++handled;
        // Both flags are read and cleared before the callbacks run, so a request made during a
        // rebuild queues the strip again.
        const auto sends = strip->sendListsToo;
        strip->rebuildPending = false;
        strip->sendListsToo = false;

        if (rebuildInputs)
            rebuildInputs (*strip);
        if (sends && strip != nullptr && rebuildSends)
            rebuildSends (*strip);
    }
    stopTimer();
}
