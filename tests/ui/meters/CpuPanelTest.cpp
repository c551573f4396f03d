/*
 * Tests the load meter and its pop-up panel by feeding them made-up snapshots and checking
 * geometry, wording, colours and painted pixels. A snapshot provider is a plain function, so a
 * test drives the panel by changing what the provider returns and then calling refresh(), with no
 * audio running. Worker loads come from the difference between two snapshots, so tests that need
 * them move takenAt and busyTicks forward together. Button clicks and window closing finish on the
 * message loop, which is why those tests pump messages before checking the result.
 */
#include "ui/meters/CpuPanel.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/meters/MousePress.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

namespace
{
// The load of 0.25 is what the description tests read back as "Audio thread 25 percent". It is set
// directly, while helper loads have to be worked out from ticks.
CpuMeter::Snapshot withHelpers (int helpers)
{
    CpuMeter::Snapshot s;
    s.helpers = helpers;
    s.load = 0.25f;
    return s;
}

// The returned function owns its copy of the snapshot, so a temporary can be passed in. Each call
// gives the same values, which suits tests of layout but not of loads that need time to pass.
std::function<CpuMeter::Snapshot()> fixed (CpuMeter::Snapshot s)
{
    return [s]
    { return s; };
}
} // namespace

TEST (CpuPanel, widthAndBarsFollowTheWorkerCount)
{
    struct Case
    {
        int helpers, width, barWidth, barGap;
    };
    // Where the bars set the width, it is rows * (bar + gap) - gap + 100. For 8 helpers that is 9
    // * 23 - 9 + 100 = 298, and for 255 it is 256 * 6 - 2 + 100 = 1634. A single bar would give
    // only 126, so the first case pins the minimum of 224.
    for (const auto& c : { Case { 0, 224, 26, 9 }, Case { 8, 298, 14, 9 }, Case { 16, 17 * 12 - 4 + 100, 8, 4 }, Case { 255, 1634, 4, 2 } })
    {
        CpuPanel panel (fixed (withHelpers (c.helpers)), nullptr, false, nullptr);
        // The extra row is the audio thread, which has a bar even with no helpers.
        EXPECT_EQ (panel.getRowCount(), c.helpers + 1);
        EXPECT_EQ (panel.getWidth(), c.width) << c.helpers;
        EXPECT_EQ (panel.getBarWidth(), c.barWidth) << c.helpers;
        EXPECT_EQ (panel.getBarGap(), c.barGap) << c.helpers;
        EXPECT_EQ (panel.getHeight(), 352);
    }
}

TEST (CpuPanel, workerLoadsAreBusyTicksOverElapsedTicks)
{
    CpuMeter::Snapshot before, now;
    before.takenAt = 1000;
    now.takenAt = 2000;
    // Worker 1 gains 500 busy ticks while 1000 pass, hence 0.5.
    before.busyTicks[1] = 100;
    now.busyTicks[1] = 600;
    now.busyTicks[3] = 5000; // more than the elapsed time: a full load
    before.busyTicks[2] = 900; // went backwards (the pool restarted): 0, not a wrapped 100 %
    now.busyTicks[2] = 100;
    EXPECT_FLOAT_EQ (CpuPanel::workerLoad (before, now, 1), 0.5f);
    EXPECT_FLOAT_EQ (CpuPanel::workerLoad (before, now, 2), 0.0f);
    EXPECT_FLOAT_EQ (CpuPanel::workerLoad (before, now, 3), 1.0f);
    now.takenAt = before.takenAt; // no time passed: nothing to divide
    EXPECT_FLOAT_EQ (CpuPanel::workerLoad (before, now, 1), 0.0f);
    now.takenAt = before.takenAt - 5; // a clock that went back
    EXPECT_FLOAT_EQ (CpuPanel::workerLoad (before, now, 1), 0.0f);
}

TEST (CpuPanel, describeLoadForEachForm)
{
    // Shared by the providers of all four panels below and captured by reference, so it has to
    // outlive them. Each snapshot taken moves it on by 1000.
    uint64_t at = 0;
    const auto source = [&at] (int helpers, float budget)
    {
        return [&at, helpers, budget]
        {
            auto s = withHelpers (helpers);
            at += 1000;
            s.takenAt = at;
            // Busy ticks stay proportional to the clock, so two successive snapshots differ by 10
            // percent of the elapsed time, or 90 percent for helper 3, however many were taken
            // before.
            for (int k = 1; k <= helpers; ++k)
                s.busyTicks[(size_t) k] = (uint64_t) (at * (k == 3 ? 0.9 : 0.1));
            s.xruns = 2;
            s.worstBlock = 0.5f;
            s.blockMs = 1.5f;
            s.parallelMs = 1.0f;
            s.budgetMs = budget;
            s.serialText = helpers > 0 ? "Serial channels: 1, 0.20 ms" : "";
            return s;
        };
    };
    {
        CpuPanel panel (source (0, 10.67f), nullptr, false, nullptr);
        panel.refresh();
        // With no helpers the block time is not split into parallel and serial, although the
        // snapshot carries a parallel time.
        EXPECT_EQ (panel.describeLoad(), "Audio thread 25 percent. Block 1.50 of 10.67 ms. XR 2 overruns and skipped blocks. Worst block 50 percent of the budget.");
    }
    {
        CpuPanel panel (source (8, 10.67f), nullptr, false, nullptr);
        panel.refresh();
        const auto text = panel.describeLoad();
        EXPECT_TRUE (text.startsWith ("Audio thread 25 percent, helper 1 10 percent, helper 2 10 percent, helper 3 90 percent")) << text;
        // The serial share is the remainder of the block: 1.50 - 1.00 = 0.50 ms.
        EXPECT_TRUE (text.contains (". Block 1.50 of 10.67 ms: 1.00 parallel + 0.50 serial. Serial channels: 1, 0.20 ms. XR 2")) << text;
    }
    {
        CpuPanel panel (source (16, 10.67f), nullptr, false, nullptr);
        panel.refresh();
        const auto text = panel.describeLoad();
        // With 16 helpers the text sums them up instead of listing them. The average is (15 * 10 +
        // 90) / 16 = 15 percent.
        EXPECT_TRUE (text.startsWith ("Audio thread 25 percent, 16 helpers, average 15 percent, busiest helper 3 90 percent")) << text;
    }
    {
        // A budget of zero drops the block timing and the serial text with it, even though the
        // provider still supplies both.
        CpuPanel panel (source (8, 0.0f), nullptr, false, nullptr);
        panel.refresh();
        const auto text = panel.describeLoad();
        EXPECT_FALSE (text.contains ("Block")) << text;
        EXPECT_FALSE (text.contains ("Serial")) << text;
    }
}

TEST (CpuPanel, resetAndDetailsReachTheirCallbacks)
{
    int resets = 0;
    std::vector<bool> details;
    CpuPanel panel (
        fixed (withHelpers (2)), [&resets]
        { ++resets; },
        true, [&details] (bool shown)
        { details.push_back (shown); });
    EXPECT_EQ (panel.getHeight(), 412) << "opens with the remembered Details";
    panel.resetButton.triggerClick();
    // triggerClick() only posts the click, so the callback runs once the message loop does.
    testkit::pumpUntil ([&resets]
                        { return resets > 0; });
    EXPECT_EQ (resets, 1);
    panel.detailsButton.triggerClick();
    testkit::pumpUntil ([&details]
                        { return ! details.empty(); });
    // The panel opened with details shown, so the first click reports false and takes the height
    // from 412 back to 352.
    EXPECT_EQ (details, (std::vector<bool> { false }));
    EXPECT_EQ (panel.getHeight(), 352);
    EXPECT_EQ (panel.detailsButton.getButtonText(), juce::String::fromUTF8 ("Details \xe2\x96\xbe"));
}

TEST (CpuMeter, fillColourAndHeightFollowTheLoad)
{
    // Both thresholds are inclusive: 0.6 is already yellow and 0.85 already red.
    EXPECT_EQ (CpuMeter::loadColour (0.59f), juce::Colour (meterGreen));
    EXPECT_EQ (CpuMeter::loadColour (0.6f), juce::Colour (soloYellow));
    EXPECT_EQ (CpuMeter::loadColour (0.85f), juce::Colour (muteRed));
    // In proportion, 0.001 of 19 would be about 0.02 pixels and invisible, so a load above zero
    // gets at least 1.5. Zero itself draws no bar.
    EXPECT_FLOAT_EQ (CpuMeter::fillHeight (0.001f, 19.0f), 1.5f);
    EXPECT_FLOAT_EQ (CpuMeter::fillHeight (0.0f, 19.0f), 0.0f);

    // The painted bar: a probe in the middle of the fill has the load's colour family.
    CpuMeter meter;
    meter.setSize (76, 30);
    for (const auto& [load, colour] : { std::pair<float, juce::uint32> { 0.6f, soloYellow }, { 0.85f, muteRed } })
    {
        meter.shownLoad = load;
        juce::Image image (juce::Image::RGB, 76, 30, true);
        juce::Graphics g (image);
        meter.paint (g);
        const auto probe = image.getPixelAt (11, 20);
        const auto expected = juce::Colour (colour);
        EXPECT_NEAR (probe.getHue(), expected.getHue(), 0.04f) << load;
        // A grey pixel reports hue 0, which could pass for a red, so the hue check needs this one
        // beside it.
        EXPECT_GT (probe.getSaturation(), 0.4f) << load;
    }
    meter.shownLoad = 0.001f;
    juce::Image image (juce::Image::RGB, 76, 30, true);
    juce::Graphics g (image);
    meter.paint (g);
    EXPECT_GT (image.getPixelAt (11, 24).getGreen(), 60) << "a thin bar at the bottom";
}

TEST (CpuMeter, clicksOpenOneWindowUnderTheMeter)
{
    juce::Component holder;
    holder.setBounds (100, 100, 400, 200);
    holder.addToDesktop (0);
    holder.setVisible (true);
    CpuMeter meter;
    meter.setBounds (10, 10, 76, 30);
    holder.addAndMakeVisible (meter);

    meter.openPanel();
    EXPECT_EQ (meter.window, nullptr) << "no provider, no window";

    int helpers = 0;
    meter.getSnapshot = [&helpers]
    { return withHelpers (helpers); };
    meter.detailsShown = true;
    const auto press = [&meter] (juce::ModifierKeys mods)
    { meterstest::press (meter, { 5.0f, 5.0f }, mods); };
    press (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (meter.window, nullptr) << "a right-click opens nothing";
    press (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    // An assert, because the lines below dereference the window.
    ASSERT_NE (meter.window, nullptr);
    auto* first = meter.window.get();
    const auto meterOnScreen = meter.getScreenBounds();
    // 38 is half the meter's width of 76: the window is centred on the meter.
    EXPECT_EQ (first->getScreenBounds().getCentreX(), meterOnScreen.getX() + 38);
    EXPECT_EQ (first->getContentComponent()->getHeight(), 412) << "Details come back through the meter";
    press (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (meter.window.get(), first) << "the second click raises the same window";

    // More workers: the panel widens at its next refresh and the window follows it.
    auto* panel = dynamic_cast<CpuPanel*> (first->getContentComponent());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getWidth(), 224);
    // The provider reads this variable by reference, so the next refresh sees nine rows instead of
    // one.
    helpers = 8;
    panel->refresh();
    EXPECT_EQ (panel->getWidth(), 298);
    EXPECT_EQ (first->getContentComponent()->getWidth(), 298);
    EXPECT_GE (first->getWidth(), 298);

    first->closeButtonPressed();
    EXPECT_NE (meter.window, nullptr) << "not deleted inside its own close button";
    // The close button only schedules the deletion, since the window's own method is still on the
    // stack. The meter's pointer becomes null once the loop has run.
    testkit::pumpUntil ([&meter]
                        { return meter.window == nullptr; });
    EXPECT_EQ (meter.window, nullptr);
}

TEST (CpuPanel, repaintingOnlyWhatMovedLeavesTheSamePictureAsAFullPaint)
{
    // A refresh repaints only the bars whose height or colour moved and the lines of figures
    // when one of them did: whatever that misses stays stale on the screen. The screen is one
    // image repainted through each refresh's areas as a window would, checked against a fresh
    // paint of the whole panel, with and without the details.
    for (const bool details : { false, true })
    {
        SCOPED_TRACE (details ? "details shown" : "details hidden");
        auto s = withHelpers (3);
        s.budgetMs = 1.33f;
        // The provider returns the current state of s, so the changes made in the loop reach the
        // panel at its next refresh().
        CpuPanel panel ([&s]
                        { return s; },
                        nullptr, details, nullptr);
        const auto paintWhole = [&panel]
        {
            juce::Image whole (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
            juce::Graphics g (whole);
            panel.paint (g);
            return whole;
        };
        // The starting screen has to be a full paint, because the refreshes add only what changed
        // since.
        juce::Image screen = paintWhole();
        int partial = 0;
        for (int i = 0; i < 12; ++i)
        {
            // The audio thread climbs through every bar colour; helper 1 holds still, helper 2
            // steps, helper 3 goes on and off; the XR count and the timing change once.
            s.takenAt += 1000;
            // Goes from 0.10 to 0.87. By the thresholds of CpuMeter::loadColour it is green up to
            // 0.59 at i = 7, yellow from 0.66 and red only in the last round.
            s.load = 0.1f + 0.07f * (float) i;
            s.busyTicks[1] += 300;
            // Per 1000 elapsed ticks this gives 0, 40 and 80 percent in turn.
            s.busyTicks[2] += (uint64_t) (i % 3) * 400;
            s.busyTicks[3] += i % 2 == 1 ? 900 : 0;
            if (i == 6)
            {
                s.xruns = 2;
                s.worstBlock = 0.93f;
                s.blockMs = 0.41f;
            }
            panel.refresh();
            const auto& region = panel.lastRepaintRegion;
            {
                juce::Graphics g (screen);
                // The clip makes paint() leave pixels outside the region alone, so a change the
                // region misses stays stale and shows up in the comparison.
                g.reduceClipRegion (region);
                for (const auto& area : region)
                    screen.clear (area);
                panel.paint (g);
            }
            int pixels = 0;
            for (const auto& area : region)
                pixels += area.getWidth() * area.getHeight();
            partial += pixels < panel.getWidth() * panel.getHeight() ? 1 : 0;

            const auto whole = paintWhole();
            int differing = 0;
            juce::Point<int> first;
            for (int y = 0; y < whole.getHeight(); ++y)
                for (int x = 0; x < whole.getWidth(); ++x)
                    if (screen.getPixelAt (x, y) != whole.getPixelAt (x, y) && differing++ == 0)
                        first = { x, y };
            ASSERT_EQ (differing, 0) << "refresh " << i << ", first at " << first.toString();
        }
        // Without this a panel that repainted itself whole each time would pass the pixel
        // comparison. At least 7 of the 12 refreshes have to be partial.
        EXPECT_GT (partial, 6) << "most refreshes repaint less than the whole panel";
    }
}
