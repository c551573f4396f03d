// A window the user opens is lifted into the on-top layer while another window of the program
// stays on top, and goes back when none does, unless its own ON TOP choice put it there.

#include "ui/look/WindowFront.h"

#include <gtest/gtest.h>

namespace
{
struct Window : juce::Component
{
    explicit Window (bool onTop, bool temporary = false)
    {
        setSize (200, 120);
        setAlwaysOnTop (onTop);
        addToDesktop (temporary ? juce::ComponentPeer::windowIsTemporary : 0);
    }
    ~Window() override { removeFromDesktop(); }
};
} // namespace

TEST (WindowFrontLayer, aWindowIsLiftedOnlyWhileAnotherStaysOnTopAndKeepsItsOwnChoice)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    Window pads (true), opened (false), menu (true, true);

    // Only a hidden window, or a menu, stays on top: nothing to lift over.
    menu.setVisible (true);
    EXPECT_FALSE (WindowFront::liftOverOnTopWindows (opened));
    EXPECT_FALSE (opened.isAlwaysOnTop());

    pads.setVisible (true);
    EXPECT_TRUE (WindowFront::liftOverOnTopWindows (opened));
    EXPECT_TRUE (opened.isAlwaysOnTop());
    // Opened again once the pads are gone: back in the normal layer.
    pads.setVisible (false);
    EXPECT_FALSE (WindowFront::liftOverOnTopWindows (opened));
    EXPECT_FALSE (opened.isAlwaysOnTop());

    // Lifted, then the user lights its own ON TOP: the choice stays after the pads went.
    pads.setVisible (true);
    EXPECT_TRUE (WindowFront::liftOverOnTopWindows (opened));
    WindowFront::applyOnTopChoice (opened, true);
    pads.setVisible (false);
    EXPECT_TRUE (WindowFront::liftOverOnTopWindows (opened));
    EXPECT_TRUE (opened.isAlwaysOnTop());
    // Its choice taken back, it is an ordinary window again.
    WindowFront::applyOnTopChoice (opened, false);
    EXPECT_FALSE (WindowFront::liftOverOnTopWindows (opened));
}
