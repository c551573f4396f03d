// Windows the user opens come to the front of the program's windows, as the window manager
// stacks them: the Reset window over the always-on-top Audio Hardware window it is opened from,
// every time. Under openbox, started by the test on a display of its own (ZANTU_TEST_WM=openbox),
// the order is the manager's _NET_CLIENT_LIST_STACKING; without one, the flag that asks for it.

#include "MainFixture.h"

#include "hardware/ui/HardwareSetupWindow.h"
#include "hardware/ui/ResetWindow.h"
#include "tests/support/XDesktop.h"

#include <algorithm>

namespace
{
using WindowStacking = MainFixture;

unsigned long xidOf (const juce::Component& c)
{
    return (unsigned long) (juce::pointer_sized_uint) c.getWindowHandle();
}

/** Whether the window manager stacks upper above lower (both managed). */
bool stackedAbove (const juce::Component& upper, const juce::Component& lower)
{
    const auto order = xdesktop::stackingOrder();
    const auto u = std::find (order.begin(), order.end(), xidOf (upper));
    const auto l = std::find (order.begin(), order.end(), xidOf (lower));
    return u != order.end() && l != order.end() && u > l;
}
} // namespace

// Regression: the Reset window opened behind the always-on-top Audio Hardware window.
TEST_F (WindowStacking, theResetWindowOpensOverTheHardwareWindowEveryTime)
{
    const bool withManager = juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_WM", {}) == "openbox";
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    std::unique_ptr<xdesktop::Openbox> openbox;
    if (withManager)
    {
        openbox = std::make_unique<xdesktop::Openbox>();
        ASSERT_TRUE (openbox->isRunning());
    }
    main = std::make_unique<MainComponent>();
    showInFront();
    for (int round = 0; round < 2; ++round)
    {
        // The user has the hardware window in front, then opens Reset.
        main->showHardwareSetup();
        ASSERT_NE (main->hardwareWindow, nullptr);
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return main->hardwareWindow->isActiveWindow(); },
                                         10000));
        main->showResetWindow();
        ASSERT_NE (main->resetWindow, nullptr);
        auto& hardware = *main->hardwareWindow;
        auto& reset = *main->resetWindow;
        EXPECT_TRUE (reset.isAlwaysOnTop()) << "round " << round << ": under an always-on-top window it would stay below it";
        if (withManager)
        {
            EXPECT_TRUE (testkit::pumpUntil ([&]
                                             { return stackedAbove (reset, hardware); },
                                             10000))
                << "round " << round;
        }
        // The first open takes the focus; whether openbox hands it to a window shown again is
        // its focus-stealing rule's choice, so only the first open is held to it.
        if (round == 0)
        {
            EXPECT_TRUE (testkit::pumpUntil ([&]
                                             { return reset.isActiveWindow() || reset.hasKeyboardFocus (true); },
                                             10000))
                << "the focus";
        }
        reset.setVisible (false);
        hardware.closeButtonPressed();
    }
    main.reset();
}
