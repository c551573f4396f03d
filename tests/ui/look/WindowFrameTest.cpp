#include "ui/look/WindowFrame.h"

#include "tests/support/MessagePump.h"
#include "tests/support/XDesktop.h"

#include <gtest/gtest.h>

namespace
{
// A window manager that is kept from running frames a new window only when it runs again,
// which on a loaded machine can be after the watch has given up waiting: the action then runs
// on the window as it is, and once more when the frame comes. Under openbox only (the ctest
// ui_look_frame_watch_openbox_under_x starts it on a display of its own).
TEST (WindowFrameWatch, aFrameThatComesAfterTheWaitRunsTheActionOnceMore)
{
    if (juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_WM", {}) != "openbox")
        GTEST_SKIP() << "for a display with openbox";
    xdesktop::Openbox openbox;
    ASSERT_TRUE (openbox.isRunning());
    ASSERT_TRUE (openbox.pause());

    juce::Component window;
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    std::vector<int> framedAtRun;
    WindowFrame::Watch watch;
    watch.start ([&window]
                 { return &window; },
                 [&]
                 { framedAtRun.push_back (WindowFrame::bordersOf (window).getTop()); });

    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return ! framedAtRun.empty(); },
                                     WindowFrame::Watch::waitMs + 5000));
    ASSERT_EQ (framedAtRun.size(), 1u);
    EXPECT_EQ (framedAtRun[0], 0) << "the first run is on the window without its frame";

    ASSERT_TRUE (openbox.resume());
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return framedAtRun.size() >= 2; },
                                     WindowFrame::Watch::lateMs));
    ASSERT_EQ (framedAtRun.size(), 2u);
    EXPECT_GT (framedAtRun[1], 0) << "the second run sees the frame";
    testkit::pumpFor (600);
    EXPECT_EQ (framedAtRun.size(), 2u) << "and the watch has ended";
    window.removeFromDesktop();
}
} // namespace
