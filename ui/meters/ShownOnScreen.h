#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** Whether a view is on screen, for the meter views' ticks: what Component::isShowing() answers,
    at a fraction of its cost. The visible flags up the parent chain are read each call (no window
    system involved); whether the top-level window is minimised, which on Linux is a round trip to
    the X server, is asked once per window within maxAgeMs and shared by every view in it. A
    window minimised or restored is seen at most maxAgeMs late, one tick at 30 Hz. Message thread. */
class ShownOnScreen
{
public:
    static constexpr juce::uint32 maxAgeMs = 30;

    /** The answer through the shared cache, timed by the millisecond counter. A view polled
        less often may take an older answer about the window (maxAge ms), so that its poll does
        not ask the window system every time. */
    static bool isShowing (const juce::Component& component, juce::uint32 maxAge = maxAgeMs);

    /** The same with the time given and a cache of one's own (tests). */
    bool isShowingAt (const juce::Component& component, juce::uint32 nowMs, juce::uint32 maxAge = maxAgeMs);

private:
    struct Entry
    {
        juce::uint32 peerId = 0, checkedMs = 0;
        bool minimised = false, used = false;
    };
    /** Windows that show meter views at once: a few; the oldest entry is reused. */
    std::array<Entry, 8> entries {};
};
