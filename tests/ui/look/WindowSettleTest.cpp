#include "ui/look/WindowSettle.h"

#include "platform/WindowManagerAnswer.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XDesktop.h"
#include "ui/look/WindowFront.h"

#include <gtest/gtest.h>

// After the framework's and the test's headers: Xlib's macros would clash with them.
#include <X11/Xlib.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace
{
/** A titled window holding the focus, with a key in it; under openbox when ZANTU_TEST_WM says
    so (the ctest ui_look_window_settle_openbox_under_x), else on the bare display. */
struct WindowSettleTest : ::testing::Test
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
        key = std::make_unique<juce::Component>();
        key->setBounds (20, 20, 60, 30);
        window.addAndMakeVisible (*key);
        window.setBounds (100, 100, 300, 200);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        // A loaded machine may keep the window manager from handing the focus over before the
        // program's own asks run out: the window asks again, for half a minute at most.
        bool focused = false;
        for (int ask = 0; ask < 6 && ! focused; ++ask)
        {
            WindowFront::bringForward (window);
            focused = testkit::pumpUntil ([this]
                                          { return window.getPeer() != nullptr && window.getPeer()->isFocused()
                                                   && juce::Process::isForegroundProcess(); },
                                          5000);
        }
        ASSERT_TRUE (focused) << "the window did not get the focus";
    }

    void TearDown() override
    {
        if (openbox != nullptr)
            openbox->resume();
        window.removeFromDesktop();
        testkit::pumpFor (20);
    }

    /** The framework's own X connection. */
    static void* programConnection() { return juce::XWindowSystem::getInstance()->getDisplay(); }

    /** What a press in the window asks of the window manager: a raise with the focus. */
    void press() { window.getPeer()->toFront (true); }

    /** The longest wait given where a test watches the answer path itself: long enough that a
        loaded machine never turns the wait into its fallback (which runs the action whatever the
        window manager did), as the program's own 2 s could. */
    static constexpr int patientMs = 20000;

    /** Asks the window manager on the window's behalf and waits for its answer: everything it
        had to do for the window so far (its framing, moves and focus on opening) is then done. */
    bool windowManagerCaughtUp()
    {
        platform::WindowManagerAnswer answer ((unsigned long) (juce::pointer_sized_uint) window.getWindowHandle(), programConnection());
        return testkit::pumpUntil ([&]
                                   { return answer.poll() == platform::WindowManagerAnswer::State::answered; },
                                   patientMs);
    }

    /** The action under test: counts its runs and notes whether a menu opened then would stay. */
    std::function<void()> counted (int& runs)
    {
        return [this, &runs]
        {
            ++runs;
            menuWouldStay = window.getPeer() != nullptr && window.getPeer()->isFocused() && juce::Process::isForegroundProcess();
        };
    }

    std::unique_ptr<xdesktop::Openbox> openbox;
    juce::Component window;
    std::unique_ptr<juce::Component> key;
    bool menuWouldStay = false;
};
} // namespace

// Without a window manager nothing answers a press: the menu opens at once, not after a wait.
TEST_F (WindowSettleTest, withoutAWindowManagerTheActionRunsOnTheNextTurnUnlessItsComponentWent)
{
    if (openbox != nullptr || xdesktop::windowManagerRunning())
        GTEST_SKIP() << "for a display without a window manager";
    int runs = 0;
    press();
    WindowSettle::afterWindowManager (*key, counted (runs));
    EXPECT_EQ (runs, 0) << "not from inside the press";
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (runs, 1);

    int runsAfterDeletion = 0;
    WindowSettle::afterWindowManager (*key, counted (runsAfterDeletion));
    key.reset();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (runsAfterDeletion, 0);
}

// Regression: REC's menu opened a fixed 250 ms after the press; a window manager that answered
// the press's raise later took the focus for a moment and the menu closed on its own. The
// window manager is stopped here, as a loaded machine may keep it from running.
TEST_F (WindowSettleTest, underAWindowManagerTheActionWaitsForItsAnswerThenRunsWithTheFocusHeld)
{
    if (openbox == nullptr)
        GTEST_SKIP() << "needs ZANTU_TEST_WM=openbox";
    int runs = 0;
    ASSERT_TRUE (openbox->pause());
    const auto askedAt = juce::Time::getMillisecondCounter();
    press();
    WindowSettle::afterWindowManager (*key, counted (runs), patientMs);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2 * WindowSettle::unaskedWaitMs);
    if (runs != 0 && juce::Time::getMillisecondCounter() - askedAt >= (juce::uint32) patientMs)
        GTEST_SKIP() << "the machine took longer than the longest wait to run the loop";
    EXPECT_EQ (runs, 0) << "ran before the window manager answered";
    ASSERT_TRUE (openbox->resume());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return runs > 0; },
                                     patientMs + 5000));
    EXPECT_TRUE (menuWouldStay) << "ran while the window did not hold the focus";
    ASSERT_TRUE (testkit::pumpPastTimers (WindowSettle::longestWaitMs));
    EXPECT_EQ (runs, 1);
}

// The question itself, without the wait's longest time: no answer while the window manager is
// stopped, one once it runs again; a menu's window (one it leaves alone) needs none.
TEST_F (WindowSettleTest, theWindowManagerAnswersOnlyOnceItHasRunAndNeverForAMenusWindow)
{
    if (openbox == nullptr)
        GTEST_SKIP() << "needs ZANTU_TEST_WM=openbox";
    using State = platform::WindowManagerAnswer::State;
    const auto id = [] (juce::Component& c)
    { return (unsigned long) (juce::pointer_sized_uint) c.getWindowHandle(); };
    // Regression: the question was a configure request of the program's window, whose answer
    // reached the program too, and the framework closes any open menu on such an event.
    Display* observer = nullptr;
    // An X server on a loaded machine can refuse a new connection for a moment.
    testkit::pumpUntil ([&]
                        { return (observer = XOpenDisplay (nullptr)) != nullptr; },
                        5000);
    ASSERT_NE (observer, nullptr);
    XSelectInput (observer, id (window), StructureNotifyMask);
    XSync (observer, False);
    XEvent event;
    const auto drained = [&]
    {
        XSync (observer, False);
        int count = 0;
        while (XCheckTypedWindowEvent (observer, id (window), ConfigureNotify, &event))
            ++count;
        return count;
    };
    // What the window manager still had to say about the window's opening.
    ASSERT_TRUE (windowManagerCaughtUp());
    testkit::pumpFor (100);
    const auto before = drained();
    ASSERT_TRUE (openbox->pause());
    platform::WindowManagerAnswer answer (id (window), programConnection());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (answer.poll(), State::waiting);
    ASSERT_TRUE (openbox->resume());
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return answer.poll() == State::answered; },
                                     patientMs));
    EXPECT_EQ (drained(), 0) << "the question configured the window (" << before << " before it)";
    XCloseDisplay (observer);

    juce::Component menu;
    menu.setBounds (500, 500, 100, 50);
    menu.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    menu.setVisible (true);
    EXPECT_EQ (platform::WindowManagerAnswer (id (menu), programConnection()).poll(), State::noWindowManager);
    menu.removeFromDesktop();
}

// A second right click while the first waits replaces it (one menu opens), and a key deleted
// while it waits opens none.
TEST_F (WindowSettleTest, underAWindowManagerANewWaitReplacesTheLastAndADeletedComponentRunsNothing)
{
    if (openbox == nullptr)
        GTEST_SKIP() << "needs ZANTU_TEST_WM=openbox";
    int firstRuns = 0, secondRuns = 0;
    ASSERT_TRUE (openbox->pause());
    press();
    WindowSettle::afterWindowManager (*key, counted (firstRuns), patientMs);
    press();
    WindowSettle::afterWindowManager (*key, counted (secondRuns), patientMs);
    ASSERT_TRUE (openbox->resume());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return secondRuns > 0; },
                                     patientMs + 5000));
    ASSERT_TRUE (testkit::pumpPastTimers (WindowSettle::longestWaitMs));
    EXPECT_EQ (firstRuns, 0);
    EXPECT_EQ (secondRuns, 1);

    int runsAfterDeletion = 0;
    ASSERT_TRUE (openbox->pause());
    press();
    WindowSettle::afterWindowManager (*key, counted (runsAfterDeletion));
    key.reset();
    ASSERT_TRUE (openbox->resume());
    ASSERT_TRUE (testkit::pumpPastTimers (WindowSettle::longestWaitMs));
    EXPECT_EQ (runsAfterDeletion, 0);
}

// The window manager's answer alone is not enough: a window of the program that holds the focus
// when the menu is asked for (or took it before the framework read the press's focus-in) would
// close the menu at once. The wait runs its action only once the window holds the focus again.
TEST_F (WindowSettleTest, underAWindowManagerTheActionWaitsWhileAnotherWindowHoldsTheFocus)
{
    if (openbox == nullptr)
        GTEST_SKIP() << "needs ZANTU_TEST_WM=openbox";
    juce::Component other;
    other.setBounds (500, 150, 300, 200);
    other.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    other.setVisible (true);
    const auto holdsFocus = [] (juce::Component& c)
    { return c.getPeer() != nullptr && c.getPeer()->isFocused() && juce::Process::isForegroundProcess(); };
    bool otherFocused = false;
    for (int ask = 0; ask < 6 && ! otherFocused; ++ask)
    {
        WindowFront::bringForward (other);
        otherFocused = testkit::pumpUntil ([&]
                                           { return holdsFocus (other); },
                                           5000);
    }
    ASSERT_TRUE (otherFocused) << "the second window did not get the focus";
    ASSERT_TRUE (windowManagerCaughtUp());

    int runs = 0;
    WindowSettle::afterWindowManager (*key, counted (runs), patientMs);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2 * WindowSettle::unaskedWaitMs);
    EXPECT_EQ (runs, 0) << "ran while another window held the focus";
    ASSERT_TRUE (holdsFocus (other)) << "the focus moved by itself";

    WindowFront::bringForward (window);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return runs > 0; },
                                     patientMs + 5000));
    EXPECT_TRUE (menuWouldStay) << "ran while the window did not hold the focus";
    ASSERT_TRUE (testkit::pumpPastTimers (WindowSettle::longestWaitMs));
    EXPECT_EQ (runs, 1);
    other.removeFromDesktop();
}
