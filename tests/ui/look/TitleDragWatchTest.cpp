#include "ui/look/TitleDragWatch.h"

#include "tests/support/MessagePump.h"
#include "tests/support/XDesktop.h"
#include "ui/look/WindowFront.h"

#include <gtest/gtest.h>

#include <functional>

// A menu open over a titled window stays open through the configure events the window gets
// while it stands still, and closes when the window is moved from outside (a drag of its title
// bar). On the bare display, and under openbox when ZANTU_TEST_WM says so (the ctest
// ui_look_title_drag_watch_openbox_under_x).
namespace
{
struct TitleDragWatchTest : ::testing::Test
{
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display";
        if (juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_WM", {}) == "openbox")
        {
            openbox = std::make_unique<xdesktop::Openbox>();
            ASSERT_TRUE (openbox->isRunning());
        }
        TitleDragWatch::install();
        ASSERT_TRUE (TitleDragWatch::isInstalled());
        window.setBounds (100, 100, 400, 300);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        window.setVisible (true);
        WindowFront::bringForward (window);
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return xdesktop::isViewable (id()); },
                                         20000));
        // Another window of the program over part of it, for a raise that changes the stacking.
        other.setBounds (300, 200, 300, 200);
        other.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        other.setVisible (true);
        WindowFront::bringForward (other);
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return xdesktop::isViewable ((unsigned long) (juce::pointer_sized_uint) other.getWindowHandle()); },
                                         20000));
        // The window manager's own moves and answers on opening are over.
        testkit::pumpFor (500);
        // Away from the menu, which the framework keeps open while the pointer is over it.
        ASSERT_TRUE (xdesktop::movePointer (1, 1));
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        testkit::pumpUntil ([]
                            { return juce::Component::getCurrentlyModalComponent() == nullptr; },
                            5000);
        other.removeFromDesktop();
        window.removeFromDesktop();
        testkit::pumpFor (20);
    }

    unsigned long id() { return (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle(); }

    static bool menuOpen()
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && modal->isShowing();
    }

    /** A menu beside the window, as a right click in it opens one. */
    static bool openMenu()
    {
        juce::PopupMenu menu;
        menu.addItem (1, "One");
        menu.addItem (2, "Two");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 700, 200, 1, 1 }));
        return testkit::pumpUntil (menuOpen, 5000);
    }

    std::unique_ptr<xdesktop::Openbox> openbox;
    juce::Component window, other;
};
} // namespace

// Regression: the framework closed the menu on every configure event of a titled window. A
// window left unpainted for three seconds drops its picture; its next repaint makes a new one
// and places the window again where it stands, and the configure event that answers that closed
// any menu open over it (REC's menu right after a take, 1 in 10 under openbox at load 20).
TEST_F (TitleDragWatchTest, aMenuStaysThroughConfigureEventsOfAWindowThatStandsStillAndClosesOnAMove)
{
    struct Case
    {
        const char* what;
        std::function<bool()> disturb;
        bool closes;
    };
    const Case cases[] = {
        { "the window manager's configure event with the window's place (ICCCM's synthetic one)",
          [this]
          { return xdesktop::announcePosition (id()); },
          false },
        { "a raise from outside the program over another of its windows (of the window's frame, under a window manager)",
          [this]
          { return xdesktop::raise (id()); },
          false },
        { "a repaint after three seconds unpainted",
          [this]
          {
              testkit::pumpFor (3500);
              window.repaint();
              return true;
          },
          false },
        { "a move from outside the program, as a drag of the title bar",
          [this]
          {
              const auto before = xdesktop::originOf (id());
              const auto moved = [&]
              {
                  const auto now = xdesktop::originOf (id());
                  return now.x != before.x || now.y != before.y;
              };
              return xdesktop::moveWindow (id(), 160, 140) && testkit::pumpUntil (moved, 20000);
          },
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (openMenu());
        ASSERT_TRUE (c.disturb());
        testkit::pumpFor (800);
        EXPECT_EQ (menuOpen(), ! c.closes);
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (testkit::pumpUntil ([]
                                         { return ! menuOpen(); },
                                         5000));
    }
}
