// A window the user opens comes to the front with the focus even when the window manager's first
// answer is undone, and it is lifted into the on-top layer while another window of the program
// stays on top, and goes back when none does, unless its own ON TOP choice put it there.

#include "ui/look/WindowFront.h"

#include "tests/support/MessagePump.h"
#include "tests/support/XDesktopWindows.h"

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

// Regression: the watch never asked the window manager again, so a window whose first raise (and
// focus) the window manager undid, as with its late raise of the window the press was in, stayed
// under that window. Under openbox only (the ctest ui_look_window_front_openbox_under_x starts it
// on a display of its own); the test itself undoes the first answer, once.
TEST (WindowFrontUnderAWindowManager, aWindowWhoseFirstRaiseIsUndoneIsAskedForAgainAndEndsOnTopWithTheFocus)
{
    if (juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_WM", {}) != "openbox")
        GTEST_SKIP() << "for a display with openbox";
    xdesktop::Openbox openbox;
    ASSERT_TRUE (openbox.isRunning());

    struct TitledWindow : juce::Component
    {
        explicit TitledWindow (int x)
        {
            setBounds (x, 100, 300, 200);
            setWantsKeyboardFocus (true);
            addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        }
        ~TitledWindow() override { removeFromDesktop(); }
    };
    struct Undo
    {
        const char* what;
        bool (*undo) (unsigned long fromWindow);
        /** Whether the opened window keeps the X focus, stacked under the other. */
        bool keepsFocus;
    };
    const Undo undos[] = {
        { "the window it was opened from raised again with the focus", xdesktop::activate, false },
        { "the window it was opened from raised again, the focus left", xdesktop::raise, true },
    };
    for (const auto& u : undos)
    {
        SCOPED_TRACE (u.what);
        TitledWindow from (100), opened (200);

        // The window the user opens the other from holds the focus.
        WindowFront::bringForward (from);
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return xdesktop::isUp (from, true) && WindowFront::holdsFocus (from); },
                                         20000))
            << "the first window did not get the focus";

        WindowFront::bringForward (opened);
        // The window manager grants the first ask...
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return xdesktop::isUp (opened, true) && xdesktop::onTopOf (opened, from, true)
                                                  && xdesktop::holdsInputFocus (xdesktop::windowOf (opened)); },
                                         20000))
            << "the window manager never raised the opened window";
        // ...and at once the window it was opened from is put back over it, before the watch
        // (which holds on for a while after the focus came) has ended.
        ASSERT_TRUE (u.undo (xdesktop::windowOf (from)));
        // Waited for without running the message loop, so the watch cannot answer the undo
        // before it is seen.
        const auto undoneBy = juce::Time::getMillisecondCounter() + 10000;
        while (! xdesktop::onTopOf (from, opened, true) && juce::Time::getMillisecondCounter() < undoneBy)
            juce::Thread::sleep (5);
        ASSERT_TRUE (xdesktop::onTopOf (from, opened, true)) << "the first answer was not undone";
        ASSERT_EQ (xdesktop::holdsInputFocus (xdesktop::windowOf (opened)), u.keepsFocus);

        // Only asking again brings it back; the watch asks for longer than this.
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return xdesktop::onTopOf (opened, from, true) && WindowFront::holdsFocus (opened); },
                                         8000))
            << "the opened window stayed under the one it was opened from"
            << (WindowFront::holdsFocus (opened) ? "" : ", without the focus");
    }
}
