#include "ui/look/UnseenMenu.h"

#include "ui/look/WindowSettle.h"

namespace
{
enum class Phase
{
    none,
    /** Asked for, waiting to open. */
    waiting,
    /** Open in front. */
    open,
    /** Dropped before it opened, or closed before the user saw it. */
    unseen
};

/** The one menu followed; its moment is that of its asking, opening or going unseen. */
struct Record : private juce::ComponentListener
{
    void enter (Phase next)
    {
        phase = next;
        atMs = juce::Time::getMillisecondCounter();
        pressBefore = lastPress();
    }

    /** The time of the last press, as the framework stamped it: it changes only with a new
        press (the stamps follow the X server's clock, which the system's may not match). */
    static juce::int64 lastPress()
    {
        return juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime().toMilliseconds();
    }

    void follow (juce::Component& window)
    {
        stopFollowing();
        menu = &window;
        window.addComponentListener (this);
        focusedAtOpen = juce::Process::isForegroundProcess();
        enter (Phase::open);
    }

    void stopFollowing()
    {
        if (menu != nullptr)
            menu->removeComponentListener (this);
        menu = nullptr;
    }

    /** Fresh: within the grace, and no press since (a press is the user's next intent). */
    bool fresh() const
    {
        return juce::Time::getMillisecondCounter() - atMs < (juce::uint32) UnseenMenu::escapeGraceMs && lastPress() == pressBefore;
    }

    void componentBeingDeleted (juce::Component& c) override { ended (c); }

    void componentVisibilityChanged (juce::Component& c) override
    {
        if (! c.isVisible())
            ended (c);
    }

    void ended (juce::Component& c)
    {
        if (&c != menu)
            return;
        stopFollowing();
        // The framework closes the menu in front once the program has lost the focus it had
        // when the menu opened, and the user closed nothing then. A menu that opened without
        // the focus (no window of the program focused, as in a test without a window manager)
        // says nothing of what the user saw.
        enter (focusedAtOpen && ! juce::Process::isForegroundProcess() ? Phase::unseen : Phase::none);
    }

    Phase phase = Phase::none;
    juce::uint32 atMs = 0;
    juce::int64 pressBefore = 0;
    bool focusedAtOpen = false;
    /** Compared only, never read through: the window may be being deleted. */
    juce::Component* menu = nullptr;
};

Record& record()
{
    // Never destroyed: the menu windows it listens to may outlive static destruction's order.
    static auto* r = new Record();
    return *r;
}
} // namespace

void UnseenMenu::asked()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& r = record();
    r.stopFollowing();
    r.enter (Phase::waiting);
}

void UnseenMenu::dropped()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (auto& r = record(); r.phase == Phase::waiting)
        r.enter (Phase::unseen);
}

void UnseenMenu::ran()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The action opened its menu (now followed) or chose to open none.
    if (auto& r = record(); r.phase == Phase::waiting)
        r.enter (Phase::none);
}

void UnseenMenu::opened (juce::Component& menuWindow)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (auto& r = record(); r.phase != Phase::open)
        r.follow (menuWindow);
}

bool UnseenMenu::takesEscape()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& r = record();
    const auto phase = r.phase;
    if (phase != Phase::waiting && phase != Phase::unseen)
        return false;
    const bool fresh = r.fresh();
    r.enter (Phase::none);
    if (fresh && phase == Phase::waiting)
        WindowSettle::dropWaiting();
    return fresh;
}
