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
/** One show of a window while openbox is kept from running, then let go: what the watch ran
    and when openbox framed the window, as the X server tells (0 if it never did). */
struct LateFrame
{
    std::vector<int> framedAtRun;
    double startMs = 0.0, framedMs = 0.0;
};

LateFrame showWhileOpenboxIsStopped (xdesktop::Openbox& openbox)
{
    LateFrame seen;
    EXPECT_TRUE (openbox.pause());

    juce::Component window;
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    const auto handle = (unsigned long) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    WindowFrame::Watch watch;
    seen.startMs = juce::Time::getMillisecondCounterHiRes();
    watch.start ([&window]
                 { return &window; },
                 [&]
                 { seen.framedAtRun.push_back (WindowFrame::bordersOf (window).getTop()); });

    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return ! seen.framedAtRun.empty(); },
                                     WindowFrame::Watch::waitMs + 5000));
    EXPECT_TRUE (openbox.resume());
    // The X server is asked a few times a second whether openbox has put the window in a frame.
    double askedMs = 0.0;
    testkit::pumpUntil (
        [&]
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (seen.framedMs == 0.0 && now - askedMs >= 100.0)
            {
                askedMs = now;
                if (xdesktop::topLevelOf (handle) != handle)
                    seen.framedMs = now;
            }
            return seen.framedAtRun.size() >= 2;
        },
        WindowFrame::Watch::lateMs);
    testkit::pumpFor (600);
    window.removeFromDesktop();
    return seen;
}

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

    // The watch is judged on a frame that came while it watched (a second to spare for its
    // quarter-second pace). A machine so loaded that openbox framed the window only after that
    // says nothing of the watch: the show is tried again, three times at most.
    LateFrame seen;
    for (int tries = 0; tries < 3; ++tries)
    {
        seen = showWhileOpenboxIsStopped (openbox);
        if (seen.framedMs > 0.0 && seen.framedMs - seen.startMs < WindowFrame::Watch::lateMs - 1000.0)
            break;
    }
    ASSERT_GT (seen.framedMs, 0.0) << "openbox framed the window";
    ASSERT_FALSE (seen.framedAtRun.empty());
    EXPECT_EQ (seen.framedAtRun[0], 0) << "the first run is on the window without its frame";
    ASSERT_EQ (seen.framedAtRun.size(), 2u) << "openbox framed it " << (seen.framedMs - seen.startMs) << " ms after the watch started";
    EXPECT_GT (seen.framedAtRun[1], 0) << "the second run sees the frame";
}
} // namespace
