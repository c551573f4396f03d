// The meter views' cheap on-screen check: the same answer as Component::isShowing() for the
// visible flags and the window, the window's state kept per window for one tick.

#include "ui/meters/ShownOnScreen.h"

#include <gtest/gtest.h>

TEST (ShownOnScreen, answersAsIsShowingAndKeepsEachWindowsStateApart)
{
    juce::Component windowA, windowB, parent, view, other;
    for (auto* w : { &windowA, &windowB })
    {
        w->setBounds (10, 10, 200, 100);
        w->setVisible (true);
    }
    parent.setBounds (0, 0, 100, 100);
    view.setBounds (0, 0, 50, 50);
    other.setBounds (0, 0, 50, 50);
    parent.addAndMakeVisible (view);
    windowA.addAndMakeVisible (parent);
    windowB.addAndMakeVisible (other);

    ShownOnScreen cache;
    // Without a window nothing shows.
    EXPECT_FALSE (cache.isShowingAt (view, 1000));
    windowA.addToDesktop (0);
    EXPECT_TRUE (cache.isShowingAt (view, 1000));
    EXPECT_EQ (cache.isShowingAt (view, 1000), view.isShowing());

    // A hidden parent hides the view at once, within the same tick.
    parent.setVisible (false);
    EXPECT_FALSE (cache.isShowingAt (view, 1001));
    parent.setVisible (true);
    EXPECT_TRUE (cache.isShowingAt (view, 1002));

    // Another window has its own entry: off the desktop it does not show, whatever window A answered.
    EXPECT_FALSE (cache.isShowingAt (other, 1002));
    windowB.addToDesktop (0);
    EXPECT_TRUE (cache.isShowingAt (other, 1003));

    // A window taken off the desktop and put back is a new window: the answer is its own,
    // also within the age of the old entry, and across the millisecond counter's wrap.
    windowA.removeFromDesktop();
    EXPECT_FALSE (cache.isShowingAt (view, 1004));
    windowA.addToDesktop (0);
    EXPECT_TRUE (cache.isShowingAt (view, 1005));
    EXPECT_TRUE (cache.isShowingAt (view, 0xffffffffu));
    EXPECT_TRUE (cache.isShowingAt (view, 20));
    windowA.removeFromDesktop();
    windowB.removeFromDesktop();
}
