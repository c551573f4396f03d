#pragma once

// Rebuilds the choice lists of channel strips a few at a time. A burst of
// changes (channels added or renamed) queues each strip at most once, merging
// its requests in the strip's two flags; a 15 ms timer works through the queue
// and stops each tick after 8 ms, so the interface stays responsive. Strips are
// held by weak reference: one deleted while it waits is dropped untouched.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>

/** What a strip carries for the queue; the channel strip derives from it. */
class ListRebuildTarget : public juce::Component
{
public:
    bool rebuildPending = false;
    bool sendListsToo = false;
};

class ListRebuildQueue : public juce::DeletedAtShutdown, private juce::Timer
{
public:
    static constexpr int periodMs = 15;
    static constexpr double budgetMs = 8.0;

    /** The queue, made on first use and deleted at shutdown. */
    static ListRebuildQueue& instance();

    /** Queues a strip for a rebuild of its input lists, and of its send lists when asked.
        Requests for a strip already waiting are merged into its flags. */
    static void queue (ListRebuildTarget& strip, bool sendLists);

    /** Rebuilds the strip's input-source list (listInputSources with -1, -1). */
    std::function<void (ListRebuildTarget&)> rebuildInputs;
    /** Rebuilds the strip's send lists, keeping no ids. */
    std::function<void (ListRebuildTarget&)> rebuildSends;
    /** The high-resolution millisecond clock; tests set a fake one. */
    std::function<double()> clockMs = []
    { return juce::Time::getMillisecondCounterHiRes(); };

    size_t queuedCount() const { return waiting.size(); }
    bool isTicking() const { return isTimerRunning(); }

    /** One tick of the timer; public so tests can step it. */
    void timerCallback() override;

    ~ListRebuildQueue() override;

    JUCE_DECLARE_SINGLETON (ListRebuildQueue, false)

private:
    ListRebuildQueue() = default;

    std::deque<juce::Component::SafePointer<ListRebuildTarget>> waiting;
};
