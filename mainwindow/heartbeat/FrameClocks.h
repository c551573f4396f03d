#pragma once

// mainwindow: the clocks and the pointer the main window's timed work reads:
// the heartbeat's tick, the strip area's eased scroll and drag, the tempo's
// tap. The window holds one set, made ahead of every controller that reads it;
// tests put their own functions in. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct FrameClocks
{
    std::function<juce::uint32()> msCounter;
    std::function<double()> hiResMs;
    std::function<juce::int64()> wallMs;
    /** Wall-clock time of the main pointer's last button press. */
    std::function<juce::int64()> lastPressWallMs;
    std::function<juce::Point<int>()> pointerScreen;

    /** The system's clocks and the main pointer. */
    static FrameClocks system()
    {
        FrameClocks c;
        c.msCounter = []
        { return juce::Time::getMillisecondCounter(); };
        c.hiResMs = []
        { return juce::Time::getMillisecondCounterHiRes(); };
        c.wallMs = []
        { return juce::Time::currentTimeMillis(); };
        c.lastPressWallMs = []
        { return juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime().toMilliseconds(); };
        c.pointerScreen = []
        { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt(); };
        return c;
    }
};
