#include "ui/look/WindowFrame.h"

#include "platform/WindowManagerAnswer.h"

// After the framework's headers: Xlib's macros (None, Bool, KeyPress...) would clash with them.
// Only for the framework's own connection, which the question hands on.
#include <X11/Xlib.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace WindowFrame
{
juce::BorderSize<int> bordersOf (const juce::Component& topLevel)
{
    if (auto* peer = topLevel.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;
    return {};
}

Watch::Watch() = default;
Watch::~Watch() = default;

void Watch::start (std::function<const juce::Component*()> window, std::function<void()> action)
{
    windowOf = std::move (window);
    whenFramed = std::move (action);
    startMs = juce::Time::getMillisecondCounterHiRes();
    ranUnframed = false;
    answer.reset();
    startTimer (50);
}

bool Watch::windowManagerAnswered (const juce::Component& window)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (answer == nullptr)
    {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return true;
        framedMs = now;
        answer = std::make_unique<platform::WindowManagerAnswer> ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                                                  juce::XWindowSystem::getInstance()->getDisplay());
    }
    return answer->poll() != platform::WindowManagerAnswer::State::waiting || now - framedMs >= answerWaitMs;
}

void Watch::timerCallback()
{
    const auto* window = windowOf ? windowOf() : nullptr;
    const bool framed = window != nullptr && bordersOf (*window).getTop() > 0;
    const auto waited = juce::Time::getMillisecondCounterHiRes() - startMs;
    if (! framed)
    {
        if (ranUnframed && waited >= lateMs)
            stopTimer();
        if (ranUnframed || waited < waitMs)
            return;
        // No frame yet: acted on as it is, and watched a while longer at a slower pace.
        ranUnframed = true;
        startTimer (250);
        run();
        return;
    }
    if (! windowManagerAnswered (*window))
        return;
    stopTimer();
    answer.reset();
    run();
}

void Watch::run()
{
    // The action may start the watch again.
    if (auto action = whenFramed)
        action();
}
} // namespace WindowFrame
