/*
 * Drives a SmoothViewport by hand and checks where it aims, where it is and what it passes on. The
 * view is 100 high over content 1000 high and starts at 500, so it can move both ways, with 900 as
 * its last position. Wheel events go in through wheel(), which also moves the fake gesture clock
 * on, and a glide advances only when a test calls tick() or glide(). The parent counts the wheel
 * events the viewport did not keep.
 */
#include "ui/strip/SmoothViewport.h"
#include "tests/ui/controls/ControlEvents.h"
#include "ui/controls/KnobFlags.h"
#include "ui/controls/SendLevelKnob.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace
{
double now = 0.0;
double fakeClock()
{
    return now;
}

struct SmoothViewportTest : ::testing::Test
{
    struct Scroller : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    };

    // The content is a member of the fixture, so the viewport is told not to delete it (the
    // false).
    SmoothViewportTest()
    {
        setWheelGestureClock (fakeClock);
        parent.setSize (200, 200);
        parent.addAndMakeVisible (viewport);
        viewport.setBounds (0, 0, 100, 100);
        content.setSize (100, 1000);
        viewport.setViewedComponent (&content, false);
        viewport.allowVerticalWithoutScrollbar = true;
        viewport.passHorizontalGestures = true;
        viewport.setViewPosition (0, 500);
    }
    // The gesture clock and reverseWheel outlive the fixture: left set, they would change how
    // later tests scroll.
    ~SmoothViewportTest() override
    {
        setWheelGestureClock (nullptr);
        reverseWheel = false;
    }

    void wheel (juce::MouseWheelDetails w, int mods = 0)
    {
        now += 1000.0; // a new gesture each time
        viewport.mouseWheelMove (mouseAt (viewport, { 50.0f, 50.0f }, juce::ModifierKeys (mods)), w);
    }

    // Ticks until the glide ends and returns how many ticks it took. The cap of 1000 turns a glide
    // that never settles into a failed check, not a hang.
    int glide()
    {
        int ticks = 0;
        while (viewport.isAnimating() && ticks < 1000)
        {
            viewport.tick();
            ++ticks;
        }
        return ticks;
    }

    Scroller parent;
    SmoothViewport viewport;
    juce::Component content;
};
} // namespace

TEST_F (SmoothViewportTest, aNotchGlidesToItsTargetAndNotchesAddUp)
{
    wheel (notch (0.1f));
    EXPECT_NEAR (viewport.getTarget().y, 500.0 - 31.36, 1e-5);
    EXPECT_EQ (viewport.getViewPosition().y, 500); // nothing moves before the first tick
    viewport.tick();
    EXPECT_LT (viewport.getViewPosition().y, 500);
    EXPECT_GT (viewport.getViewPosition().y, 469);
    wheel (notch (0.1f)); // while gliding: adds to the target
    EXPECT_NEAR (viewport.getTarget().y, 500.0 - 2.0 * 31.36, 1e-5);
    // More than three ticks shows an eased glide, not a jump. It ends at 437.28, shown as 437.
    EXPECT_GT (glide(), 3);
    EXPECT_EQ (viewport.getViewPosition().y, 437);

    // A tiny notch still moves a pixel; downwards stops at the end of the content.
    wheel (notch (0.001f));
    // 0.001 of a notch is worth about 0.31 pixels and is raised to 1. It is taken from the exact
    // target 437.28, not from the shown 437.
    EXPECT_NEAR (viewport.getTarget().y, 500.0 - 2.0 * 31.36 - 1.0, 1e-5);
    glide();
    // Forty full notches ask for far more than the 400 or so pixels left. The target must stop at
    // 900 too: the next check counts back from 900, with no overshoot to use up first.
    for (int i = 0; i < 40; ++i)
        wheel (notch (-1.0f));
    glide();
    EXPECT_EQ (viewport.getViewPosition().y, 900);

    reverseWheel = true;
    wheel (notch (-0.1f));
    EXPECT_NEAR (viewport.getTarget().y, 900.0 - 31.36, 1e-5);
    glide();
}

TEST_F (SmoothViewportTest, aSmoothDeltaMovesAtOnceAndKeepsItsFraction)
{
    // A smooth delta of 0.01 is worth 5.12 pixels: 494.88 is kept and 495 shown. The second goes
    // on from 494.88 to 489.76; from the rounded 495 it would reach 489.88.
    wheel (smooth (0.01f));
    EXPECT_FALSE (viewport.isAnimating());
    EXPECT_NEAR (viewport.getCurrent().y, 500.0 - 5.12, 1e-6);
    EXPECT_EQ (viewport.getViewPosition().y, 495);
    wheel (smooth (0.01f));
    EXPECT_NEAR (viewport.getCurrent().y, 500.0 - 10.24, 1e-6); // the fraction carried over
    EXPECT_EQ (viewport.getViewPosition().y, 490);

    // A scroll by other means is followed.
    viewport.setViewPosition (0, 100);
    wheel (smooth (0.01f));
    EXPECT_NEAR (viewport.getCurrent().y, 100.0 - 5.12, 1e-6);
}

TEST_F (SmoothViewportTest, horizontalSwipesModifiersAndUnscrollableContentGoToTheParent)
{
    wheel (notch (0.0f, 0.3f));
    EXPECT_EQ (parent.wheels, 1);
    wheel (notch (0.1f), command);
    wheel (notch (0.1f), option);
    EXPECT_EQ (parent.wheels, 3);
    EXPECT_EQ (viewport.getTarget().y, 500.0); // never moved

    viewport.allowVerticalWithoutScrollbar = false; // hidden scroll bar, nothing may scroll
    wheel (notch (0.1f));
    EXPECT_EQ (parent.wheels, 4);
    EXPECT_EQ (viewport.getViewPosition().y, 500);

    // False leaves the arrow keys for other components to handle.
    EXPECT_FALSE (viewport.keyPressed (key (juce::KeyPress::leftKey)));
    EXPECT_FALSE (viewport.keyPressed (key (juce::KeyPress::rightKey)));
}

TEST_F (SmoothViewportTest, scrollingToAnAreaInViewDoesNothingAndASecondAreaRetargetsWithoutAJump)
{
    // The area spans 520 to 542, inside the shown 500 to 600.
    viewport.scrollSmoothlyTo ({ 0, 520, 100, 22 });
    EXPECT_FALSE (viewport.isAnimating());
    EXPECT_EQ (viewport.getViewPosition().y, 500);

    viewport.scrollSmoothlyTo ({ 0, 700, 100, 22 }); // below: its bottom meets the view's
    // The bottom edge is at 722, and 722 less the view's height of 100 is 622.
    EXPECT_EQ (viewport.getTarget().y, 622.0);
    viewport.tick();
    viewport.tick();
    const auto shown = viewport.getViewPosition().y;
    EXPECT_GT (shown, 500);
    EXPECT_LT (shown, 622);
    viewport.scrollSmoothlyTo ({ 0, 100, 100, 22 }); // above, while gliding
    EXPECT_EQ (viewport.getTarget().y, 100.0);
    EXPECT_EQ (viewport.getViewPosition().y, shown); // no jump
    viewport.tick();
    EXPECT_LT (viewport.getViewPosition().y, shown);
    glide();
    EXPECT_EQ (viewport.getViewPosition().y, 100);
    viewport.scrollSmoothlyTo ({ 0, 5000, 100, 22 }); // past the end: kept at the last position
    EXPECT_EQ (viewport.getTarget().y, 900.0);
    glide();
}
