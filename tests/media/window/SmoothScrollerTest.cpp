#include "media/ui/SmoothScroller.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Rows : juce::ListBoxModel
{
    int getNumRows() override { return 100; }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
};

/** A 100-row list of 24 px rows in a 200 x 300 box, served by a scroller. */
struct ScrollRig
{
    ScrollRig()
    {
        list.setRowHeight (24);
        list.setBounds (0, 0, 200, 300);
        list.updateContent();
        scroller.attach (&list);
    }
    juce::Viewport& view() { return *list.getViewport(); }
    void wheel (float deltaY, bool smooth, juce::ModifierKeys mods = {})
    {
        auto* inside = view().getViewedComponent();
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, inside,
                                  inside, now, { 10.0f, 10.0f }, now, 0, false);
        juce::MouseWheelDetails details { 0.0f, deltaY, false, smooth, false };
        scroller.mouseWheelMove (e, details);
    }

    Rows rows;
    juce::ListBox list { "rows", &rows };
    SmoothList::Scroller scroller;
};
} // namespace

TEST (SmoothScroller, aWheelGlidesThirtyPercentPerTickAndStopsOnTarget)
{
    ScrollRig rig;
    rig.wheel (-0.1f, false);
    ASSERT_TRUE (rig.scroller.animating);
    // Step -1 (the framework's own step, given back) and 24 x 14 x 0.1 = 33.6 pixels down.
    const double target = rig.scroller.target;
    EXPECT_NEAR (target, 32.6, 1.0e-4);
    // Each tick covers 30 % of what is left (rounded to whole pixels); the last lands on the target
    // even where rounding would leave the view standing 1.4 to 1.7 pixels short.
    int ticks = 0;
    while (rig.scroller.animating && ticks++ < 30)
    {
        const int before = rig.view().getViewPositionY();
        rig.scroller.timerCallback();
        const int after = rig.view().getViewPositionY();
        if (rig.scroller.animating)
        {
            EXPECT_EQ (after, juce::roundToInt (before + (target - before) * 0.3)) << ticks;
        }
        EXPECT_GT (after, before) << ticks;
    }
    EXPECT_FALSE (rig.scroller.animating);
    EXPECT_EQ (rig.view().getViewPositionY(), 33);
    EXPECT_GT (ticks, 3);

    // A second notch while gliding starts from the target, and the end of the list holds it.
    rig.wheel (-10.0f, false);
    rig.wheel (-10.0f, false);
    EXPECT_NEAR (rig.scroller.target, 100 * 24 - 300, 1.0e-9);
}

TEST (SmoothScroller, aTrackpadJumpsAndOtherMovesStopTheGlide)
{
    ScrollRig rig;
    rig.wheel (-0.1f, true);
    EXPECT_FALSE (rig.scroller.animating);
    EXPECT_EQ (rig.view().getViewPositionY(), 33);

    rig.wheel (-1.0f, true, juce::ModifierKeys::shiftModifier);
    rig.wheel (-1.0f, false, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (rig.view().getViewPositionY(), 33);
    EXPECT_FALSE (rig.scroller.animating);

    rig.wheel (-1.0f, false);
    rig.scroller.timerCallback();
    ASSERT_TRUE (rig.scroller.animating);
    rig.view().setViewPosition (0, 200);
    rig.scroller.timerCallback();
    EXPECT_FALSE (rig.scroller.animating);
    EXPECT_EQ (rig.view().getViewPositionY(), 200);
}

TEST (SmoothScroller, theThumbIsLightOnADarkSectionAndDarkOnALightOne)
{
    const struct
    {
        juce::uint32 background, thumb;
    } cases[] = { { 0xFF000000, 0xFF8B8F9B }, { 0xFF1A1D24, 0xFF8B8F9B }, { 0xFF7F7F7F, 0xFF8B8F9B }, { 0xFF818181, 0xFF20242E }, { 0xFFFFFFFF, 0xFF20242E }, { 0xFFF0F2F5, 0xFF20242E } };
    for (const auto& c : cases)
        EXPECT_EQ (SmoothList::thumbColourFor (juce::Colour (c.background)).getARGB(), c.thumb) << std::hex << c.background;
}
