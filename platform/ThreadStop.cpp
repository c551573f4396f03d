#include "platform/ThreadStop.h"

namespace platform
{
void stopThreadWaiting (juce::Thread& thread, int slowMs)
{
    jassert (juce::Thread::getCurrentThread() != &thread);
    if (! thread.isThreadRunning())
        return;
    thread.signalThreadShouldExit();
    thread.notify();
    if (thread.waitForThreadToExit (std::max (1, slowMs)))
        return;
    juce::Logger::writeToLog ("\"" + thread.getThreadName() + "\" is still ending after " + juce::String (slowMs)
                              + " ms; waiting for it");
    // A notify that came before the thread went into its wait is not lost, but one more costs
    // nothing and covers a loop that waits more than once on its way out.
    while (! thread.waitForThreadToExit (1000))
        thread.notify();
}
} // namespace platform
