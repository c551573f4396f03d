// The Channels list's strip sections: the toggles' press, hold, lift and drop,
// paint-drag and modifier clicks, driven by synthetic events and a controlled
// millisecond counter, against the strips' program-wide section statics.

#include "ui/meters/ChannelSidebar.h"

#include "tests/ui/meters/SideDocksFixture.h"

#include <gtest/gtest.h>

using namespace sidedockstest;
using ChannelSidebarUi::Panel;
using ChannelSidebarUi::SecToggle;

namespace
{
// Drives the section toggles of a real panel without a mouse or real time. The sections' flags and
// order are program-wide, so the tests read them from StripView and not from the panel.
struct Sections : Announcing
{
    void SetUp() override
    {
        Announcing::SetUp();
        panel = std::make_unique<Panel> (ChannelSidebarUi::Host {});
        panel->setSize (260, 900);
        // The toggles measure a hold with this counter, so time passes only when a test adds to
        // it.
        for (auto* t : panel->sectionToggles)
            t->now = [this]
            { return clock; };
    }
    void TearDown() override
    {
        panel.reset();
        Announcing::TearDown();
    }

    SecToggle& toggle (int section) { return *panel->sectionToggles[section]; }
    // 10 px left of the middle, away from the grabber that the tests press 4 px from the right
    // edge.
    juce::Point<int> centreOf (SecToggle& t) { return t.getLocalBounds().getCentre().translated (-10, 0); }
    /** A point of toggle t's own coordinates, as t sees a point of another toggle. */
    juce::Point<int> inToggle (SecToggle& t, SecToggle& other, juce::Point<int> at) { return t.getLocalPoint (&other, at); }

    // Keeps the point and the modifiers, since the drag and release that follow must carry the
    // same press. A gesture therefore has to begin here.
    void press (SecToggle& t, juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressAt = at;
        pressMods = mods;
        t.mouseDown (mouseAt (t, at, mods));
    }
    void dragTo (SecToggle& t, juce::Point<int> at) { t.mouseDrag (mouseAt (t, at, pressMods, 1, true, pressAt)); }
    void release (SecToggle& t, juce::Point<int> at) { t.mouseUp (mouseAt (t, at, pressMods, 1, at != pressAt, pressAt)); }

    std::unique_ptr<Panel> panel;
    int clock = 1000;
    juce::Point<int> pressAt;
    juce::ModifierKeys pressMods;
};
} // namespace

TEST_F (Sections, twoColumnsFrom187PixelsInSectionOrder)
{
    // The default order starts 1, 0, 2, 3: row by row.
    EXPECT_EQ (toggle (1).getBounds().getTopLeft(), juce::Point<int> (0, 0));
    EXPECT_EQ (toggle (0).getY(), 0);
    EXPECT_GT (toggle (0).getX(), 0);
    // Rows are 22 px apart, and section 2 is third in the order, so it opens the second row.
    EXPECT_EQ (toggle (2).getY(), 22);
    panel->setSize (186, 900);
    EXPECT_EQ (toggle (0).getX(), 0);
    // One pixel narrower there is a single column, and section 0, second in the order, drops to
    // the second row.
    EXPECT_EQ (toggle (0).getY(), 22);
    panel->setSize (187, 900);
    EXPECT_EQ (toggle (0).getY(), 0);
}

TEST_F (Sections, aGrabberPressLiftsAtOnceAndHoldingStillLiftsAfter500ms)
{
    auto& t = toggle (2);
    press (t, { t.getWidth() - 4, 10 });
    EXPECT_TRUE (t.lifted);
    EXPECT_EQ (lastAnnouncement(), "Section lifted: drag it, then release");
    release (t, { t.getWidth() - 4, 10 });
    EXPECT_FALSE (t.lifted);
    EXPECT_EQ (StripView::sectionOrder(), StripView::defaultSectionOrder()) << "dropped on itself";

    // Cleared because the next lift announces the same words; an old entry would otherwise satisfy
    // the check.
    sink.entries.clear();
    press (t, centreOf (t));
    EXPECT_FALSE (t.lifted);
    EXPECT_TRUE (t.holdTimer.isTimerRunning());
    // 460 ms is still too short. The next 40 bring it to exactly 500, which is enough.
    clock += 460;
    t.holdStep (true, t.localPointToGlobal (centreOf (t)));
    EXPECT_FALSE (t.lifted);
    clock += 40;
    // A shift of 4 and 3 px is 5 px in a straight line, and the hold still counts as still.
    t.holdStep (true, t.localPointToGlobal (centreOf (t).translated (4, 3)));
    EXPECT_TRUE (t.lifted);
    EXPECT_FALSE (t.holdTimer.isTimerRunning());
    EXPECT_EQ (lastAnnouncement(), "Section lifted: drag it, then release");
    release (t, centreOf (t));
    // The release ends the lift without also toggling the section.
    EXPECT_TRUE (StripView::sectionShown[2]) << "a lift is no click";
}

TEST_F (Sections, movingFivePixelsPaintDragsUnlessShiftIsHeldThenAHoldStillLifts)
{
    auto& t = toggle (2);
    press (t, centreOf (t));
    dragTo (t, centreOf (t).translated (0, 5));
    EXPECT_TRUE (t.dragging);
    // Moving this far settles the gesture as a paint-drag, so the hold can no longer turn it into
    // a lift.
    EXPECT_FALSE (t.holdTimer.isTimerRunning());
    EXPECT_FALSE (StripView::sectionShown[2]) << "the starting toggle is painted at once";
    release (t, centreOf (t).translated (0, 5));
    EXPECT_EQ (lastAnnouncement(), "1 sections hidden");

    press (t, centreOf (t), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    dragTo (t, centreOf (t).translated (0, 5));
    EXPECT_FALSE (t.dragging);
    // Shift kept the move from becoming a paint-drag, so the hold goes on and lifts at the point
    // the pointer has reached.
    clock += 500;
    t.holdStep (true, t.localPointToGlobal (centreOf (t).translated (0, 5)));
    EXPECT_TRUE (t.lifted);
}

TEST_F (Sections, aPaintDragHidesEveryToggleItsPathCrosses)
{
    // Column 0 holds 1, 2, 4, 6, 7 (row by row over 1 0 / 2 3 / 4 8 / 6 10 / 7 9).
    auto& start = toggle (1);
    const auto from = centreOf (start);
    press (start, from);
    dragTo (start, from.translated (0, 30));
    // The first drag ends in row 1 (11 + 30 = 41, rows being 22 px). This one jumps to row 3 (11 +
    // 66 = 77), so no event lands on section 4 in row 2; it is hidden because the path between the
    // two points is followed.
    dragTo (start, from.translated (0, 3 * 22));
    release (start, from.translated (0, 3 * 22));
    for (int s : { 1, 2, 4, 6 })
        EXPECT_FALSE (StripView::sectionShown[(size_t) s]) << s;
    for (int s : { 0, 3, 8, 7 })
        EXPECT_TRUE (StripView::sectionShown[(size_t) s]) << s;
    EXPECT_EQ (lastAnnouncement(), "4 sections hidden");
    EXPECT_FALSE (toggle (4).getToggleState());
}

TEST_F (Sections, droppingBelowTheTogglesMovesToTheEndAndBesideThemNothing)
{
    auto& lifted = toggle (1);
    const auto grab = juce::Point<int> (lifted.getWidth() - 4, 10);
    auto& lowest = toggle (5); // last in the default order
    // Events are in the lifted toggle's own coordinates, so its top is taken off to reach a point
    // 2 px below the last row.
    const int below = lowest.getBottom() + 2 - lifted.getY();
    press (lifted, grab);
    dragTo (lifted, inToggle (lifted, toggle (3), { 10, 10 }));
    EXPECT_TRUE (toggle (3).dropMarker);
    EXPECT_FALSE (toggle (0).dropMarker);
    dragTo (lifted, { 10, below });
    EXPECT_FALSE (toggle (3).dropMarker);
    release (lifted, { 10, below });
    EXPECT_EQ (StripView::sectionOrder().back(), 1);

    const auto order = StripView::sectionOrder();
    auto& other = toggle (2);
    press (other, { other.getWidth() - 4, 10 });
    release (other, inToggle (other, toggle (0), { toggle (0).getWidth() + 30, 10 }));
    EXPECT_EQ (StripView::sectionOrder(), order);
    // No drop marker may outlive the drag that set it.
    for (auto* t : panel->sectionToggles)
        EXPECT_FALSE (t->dropMarker);
}

TEST_F (Sections, modifierClicks)
{
    // Shift without an anchor flips the clicked section only.
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    press (toggle (3), centreOf (toggle (3)), shift);
    // The change comes with the release, and section 3 becomes the anchor for the next
    // Shift+click.
    release (toggle (3), centreOf (toggle (3)));
    EXPECT_FALSE (StripView::sectionShown[3]);
    EXPECT_EQ (std::count (StripView::sectionShown.begin(), StripView::sectionShown.end(), false), 1);
    EXPECT_EQ (lastAnnouncement(), "Range hidden");
    EXPECT_FALSE (toggle (3).getToggleState());

    // Shift from that anchor to section 4 (next in the order): both take the opposite of 4's flag.
    press (toggle (4), centreOf (toggle (4)), shift);
    release (toggle (4), centreOf (toggle (4)));
    EXPECT_FALSE (StripView::sectionShown[3]);
    EXPECT_FALSE (StripView::sectionShown[4]);
    EXPECT_EQ (lastAnnouncement(), "Range hidden");

    // Option: all shown.
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    press (toggle (0), centreOf (toggle (0)), alt);
    release (toggle (0), centreOf (toggle (0)));
    EXPECT_EQ (lastAnnouncement(), "All sections shown");
    // There are 11 sections, so none is left hidden.
    EXPECT_EQ (std::count (StripView::sectionShown.begin(), StripView::sectionShown.end(), true), 11);

    // A Ctrl+click is left to the button (a plain click), never to the modifier handler.
    int handled = 0;
    auto& six = toggle (6);
    // Kept so that the counting handler can be swapped out again before the real one is needed
    // below.
    const auto handler = six.onModifierClick;
    six.onModifierClick = [&] (SecToggle&, juce::ModifierKeys)
    { ++handled; };
    press (six, centreOf (six), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    release (six, centreOf (six));
    EXPECT_EQ (handled, 0);
    six.onModifierClick = handler;
    // A button flips its state before its click handler runs, and this copies that order: the
    // handler takes the new state, off, as the section's flag.
    six.setToggleState (false, juce::dontSendNotification);
    six.onClick();
    EXPECT_FALSE (StripView::sectionShown[6]);
    EXPECT_EQ (lastAnnouncement(), "Output hidden");
    // A plain click moves the anchor too, not only a Shift+click.
    EXPECT_EQ (panel->sectionAnchor, 6);

    // The handler's Cmd / Ctrl shows that section only.
    toggle (3).onModifierClick (toggle (3), juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    EXPECT_EQ (lastAnnouncement(), "Insert only");
    for (int s = 0; s < 11; ++s)
        EXPECT_EQ (StripView::sectionShown[(size_t) s], s == 3) << s;
    EXPECT_TRUE (toggle (3).getToggleState());
    EXPECT_FALSE (toggle (0).getToggleState());
    EXPECT_EQ (panel->sectionAnchor, 3);
}

TEST_F (Sections, optionArrowsMoveTheSectionAndAreAlwaysConsumed)
{
    const auto altDown = juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0);
    const auto altUp = juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0);
    const auto last = StripView::sectionOrder().back();
    // The last section cannot move down, yet the key is still consumed.
    EXPECT_TRUE (toggle (last).keyPressed (altDown));
    EXPECT_EQ (StripView::sectionOrder(), StripView::defaultSectionOrder());
    // Section 0 is second in the default order, so one step up puts it first and one step down
    // restores the default.
    EXPECT_TRUE (toggle (0).keyPressed (altUp));
    EXPECT_EQ (StripView::sectionOrder().front(), 0);
    EXPECT_TRUE (toggle (0).keyPressed (altDown));
    EXPECT_EQ (StripView::sectionOrder(), StripView::defaultSectionOrder());
    // Without Option the arrow is not consumed and stays free for other handlers.
    EXPECT_FALSE (toggle (0).keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
}
