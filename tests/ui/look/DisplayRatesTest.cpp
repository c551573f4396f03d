/*
 * Checks that displays without a usable refresh rate are given a fallback, and that windows then
 * repaint no faster than it allows. The first test feeds hand-made display records to fillMissing
 * and needs no screen. The second fills in the real desktop's displays, which has to happen before
 * its window is shown, then counts the window's vertical blank callbacks over about a second.
 */
#include "ui/look/DisplayRates.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace
{
TEST (DisplayRates, onlyDisplaysWithoutAUsableRateGetTheFallback)
{
    const std::optional<double> none;
    const struct
    {
        std::optional<double> reported;
        double expected;
        const char* what;
    } cases[] = {
        { none, DisplayRates::fallbackHz, "no rate" },
        { 0.0, DisplayRates::fallbackHz, "zero, as some remote desktops say" },
        { std::numeric_limits<double>::quiet_NaN(), DisplayRates::fallbackHz, "a mode with no timings" },
        { std::numeric_limits<double>::infinity(), DisplayRates::fallbackHz, "infinite" },
        { 0.4, DisplayRates::fallbackHz, "under 1 Hz" },
        { 59.94, 59.94, "a real display's rate" },
        { 144.0, 144.0, "a fast display keeps its rate" },
    };
    for (const auto& c : cases)
    {
        juce::Array<juce::Displays::Display> displays;
        juce::Displays::Display display {};
        display.verticalFrequencyHz = c.reported;
        displays.add (display);
        const bool changed = DisplayRates::fillMissing (displays);
        ASSERT_TRUE (displays[0].verticalFrequencyHz.has_value()) << c.what;
        EXPECT_DOUBLE_EQ (*displays[0].verticalFrequencyHz, c.expected) << c.what;
        // fillMissing must report a change exactly when the stored rate differs from the reported
        // one. A missing rate is stood in for by -1, which no expected value equals. NaN compares
        // unequal to everything, so that case also expects a change, while 59.94 does not.
        EXPECT_EQ (changed, c.expected != (c.reported.has_value() ? *c.reported : -1.0)) << c.what;
        EXPECT_FALSE (DisplayRates::fillMissing (displays)) << c.what << ": a second call changes nothing";
    }
}

struct VBlankCounter : juce::ComponentPeer::VBlankListener
{
    int count = 0;
    void onVBlank() override { ++count; }
};

// The framework dispatches a window's repaints on a timer at its display's rate, 100 Hz where
// the display gives none (as a virtual X server): filled in, a window shown afterwards wakes the
// message thread at most at the fallback rate.
TEST (DisplayRates, aWindowOnADisplayWithoutARateRepaintsAtTheFallbackRate)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "no display";
    // Without a filled-in rate there is nothing to measure, so the test is skipped instead of
    // passing emptily.
    if (! DisplayRates::fillMissingOnDesktop())
        GTEST_SKIP() << "every display reports its refresh rate";
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        EXPECT_DOUBLE_EQ (display.verticalFrequencyHz.value_or (0.0), DisplayRates::fallbackHz);

    juce::Component window;
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // The rate is read when the window is configured.
    window.setBounds (120, 110, 320, 210);
    testkit::pumpFor (300);

    VBlankCounter counter;
    peer->addVBlankListener (&counter);
    const double start = juce::Time::getMillisecondCounterHiRes();
    testkit::pumpFor (1000);
    // The real elapsed time is used, since pumping may overrun the requested second on a busy
    // machine.
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    // The listener goes first, because removeFromDesktop destroys the peer it is registered with.
    peer->removeVBlankListener (&counter);
    window.removeFromDesktop();

    // Guards the next check, which a timer that never fires would pass with a rate of zero.
    EXPECT_GT (counter.count, 0) << "the window's repaint timer runs";
    // The 25 % slack allows for timer jitter. It separates the fallback from 100 Hz just as long
    // as fallbackHz stays below 80.
    EXPECT_LE (counter.count / seconds, DisplayRates::fallbackHz * 1.25) << "the framework's 100 Hz would show here";
}
} // namespace
