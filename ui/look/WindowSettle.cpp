#include "ui/look/WindowSettle.h"

#include "platform/WindowManagerAnswer.h"
#include "ui/look/UnseenMenu.h"

// After the framework's headers: Xlib's macros (None, Bool, KeyPress...) would clash with them.
// Only for the framework's own connection, which the wait hands on.
#include <X11/Xlib.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace
{
/** The one wait alive: a new right click replaces the menu the last one asked for. */
WindowSettle* current = nullptr;

juce::uint32 since (juce::uint32 then)
{
    return juce::Time::getMillisecondCounter() - then;
}

void runOnNextTurn (juce::Component& c, std::function<void()> action)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (&c), action = std::move (action)]
                                     {
                                         if (safe == nullptr || ! action)
                                         {
                                             UnseenMenu::dropped();
                                             return;
                                         }
                                         action();
                                         UnseenMenu::ran(); });
}
} // namespace

void WindowSettle::afterWindowManager (juce::Component& c, std::function<void()> action, int longestMs, std::function<void()> dropped)
{
    JUCE_ASSERT_MESSAGE_THREAD

    dropWaiting();
    UnseenMenu::asked();
    auto* peer = c.getPeer();
    if (peer == nullptr)
    {
        runOnNextTurn (c, std::move (action));
        return;
    }
    auto answer = std::make_unique<platform::WindowManagerAnswer> ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                                                   juce::XWindowSystem::getInstance()->getDisplay());
    switch (answer->poll())
    {
        case platform::WindowManagerAnswer::State::noWindowManager:
            runOnNextTurn (c, std::move (action));
            return;
        case platform::WindowManagerAnswer::State::cannotAsk:
            answer.reset();
            break;
        case platform::WindowManagerAnswer::State::waiting:
        case platform::WindowManagerAnswer::State::answered:
            break;
    }
    // The wait owns itself: it deletes itself once it ran its action, or its component went.
    new WindowSettle (c, std::move (action), std::move (dropped), std::move (answer), longestMs);
}

void WindowSettle::dropWaiting()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (current == nullptr)
        return;
    auto replaced = current->component != nullptr ? std::move (current->dropped) : std::function<void()>();
    delete current;
    UnseenMenu::dropped();
    if (replaced)
        replaced();
}

WindowSettle::WindowSettle (juce::Component& c, std::function<void()> a, std::function<void()> d,
                            std::unique_ptr<platform::WindowManagerAnswer> wm, int longest)
    : component (&c), action (std::move (a)), dropped (std::move (d)), answer (std::move (wm)), startedAt (juce::Time::getMillisecondCounter()),
      longestMs ((juce::uint32) juce::jmax (unaskedWaitMs, longest)),
      askedByPressAt (juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime())
{
    current = this;
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    startTimer (checkMs);
}

WindowSettle::~WindowSettle()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    if (current == this)
        current = nullptr;
}

void WindowSettle::mouseDown (const juce::MouseEvent& e)
{
    // The press that asked for the wait from its own mouseDown (the menu bar's) reaches the
    // program's listeners after that: only a later press drops it. The framework's dispatch
    // touches nothing of the listener after the call, so the wait may go here.
    if (current == this && e.mouseDownTime != askedByPressAt)
        dropWaiting();
}

bool WindowSettle::windowManagerDone()
{
    if (answer != nullptr ? answer->poll() != platform::WindowManagerAnswer::State::answered
                          : since (startedAt) < (juce::uint32) unaskedWaitMs)
        return false;
    // Once the window manager has answered and the framework read what came before, the X
    // server holds the focus where the press left it; the framework takes the program for
    // inactive from a focus-out it read until it reads the focus-in.
    auto* peer = component->getPeer();
    return peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess();
}

void WindowSettle::timerCallback()
{
    if (component == nullptr)
        finish (false);
    else if (windowManagerDone() || since (startedAt) >= longestMs)
        finish (true);
}

void WindowSettle::finish (bool run)
{
    // Called from the timer callback only, after which nothing of the wait is touched.
    auto toRun = run ? std::move (action) : std::function<void()>();
    delete this;
    if (! toRun)
    {
        UnseenMenu::dropped();
        return;
    }
    toRun();
    UnseenMenu::ran();
}
