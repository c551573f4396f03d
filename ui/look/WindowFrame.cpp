#include "ui/look/WindowFrame.h"

namespace WindowFrame
{
juce::BorderSize<int> bordersOf (const juce::Component& topLevel)
{
    if (auto* peer = topLevel.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;
    return {};
}

void Watch::start (std::function<const juce::Component*()> window, std::function<void()> action)
{
    windowOf = std::move (window);
    whenFramed = std::move (action);
    startMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (50);
}

void Watch::timerCallback()
{
    const auto* window = windowOf ? windowOf() : nullptr;
    const bool framed = window != nullptr && bordersOf (*window).getTop() > 0;
    if (! framed && juce::Time::getMillisecondCounterHiRes() - startMs < waitMs)
        return;
    stopTimer();
    if (whenFramed)
        whenFramed();
}
} // namespace WindowFrame
