// The installed window host: the desktop's displays while none is installed,
// and an uninstall that only removes the host it names.

#include "FakeWindowHost.h"

#include <gtest/gtest.h>

#include <memory>

TEST (WindowHost, withNoHostTheDisplaysAreTheDesktops)
{
    // With nothing installed, current() still returns a usable host, whose provider reads the
    // desktop's displays.
    auto& host = WindowHost::current();
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    const auto screens = host.provider();
    // Equal sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ (screens.size(), (size_t) displays.size()) << "the desktop's displays";
    for (size_t i = 0; i < screens.size(); ++i)
    {
        EXPECT_EQ (screens[i].total, displays[(int) i].totalArea);
        EXPECT_EQ (screens[i].user, displays[(int) i].userArea);
    }
}

TEST (WindowHost, uninstallRemovesOnlyTheHostItNames)
{
    auto& fallback = WindowHost::current();
    auto first = std::make_unique<FakeWindowHost>();
    {
        // Constructing a FakeWindowHost installs it, so no explicit install call is needed.
        FakeWindowHost second;
        EXPECT_EQ (&WindowHost::current(), &second) << "a later install replaces the earlier one";
        WindowHost::uninstall (first.get());
        EXPECT_EQ (&WindowHost::current(), &second) << "removing a host that is not installed changes nothing";
    }
    // Hosts are not stacked: when second goes, current() returns the fallback although first is
    // still alive.
    EXPECT_EQ (&WindowHost::current(), &fallback);
    first.reset();
    EXPECT_EQ (&WindowHost::current(), &fallback);
}
