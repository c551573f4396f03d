// The strip's divider handles: the insert and sends divider's spoken slot
// counts, drags in both directions, Option-click to the default without a
// bubble, the arrow keys with and without modifiers, and where the bubble
// sits beside a handle near the top of its parent and further down.

#include "StripFixture.h"

#include "tests/ui/controls/ControlEvents.h"
#include "ui/strip/StripInternals.h"

using namespace controltest;

namespace
{
juce::MouseEvent dragTo (juce::Component& c, juce::Point<float> down, juce::Point<float> now, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto t = juce::Time::getCurrentTime();
    return { source, now, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, t, down, t, 1, false };
}

/** Drags the handle from its middle by dy pixels and releases it. */
void drag (SplitHandle& h, float dy)
{
    const juce::Point<float> down (5.0f, 4.0f);
    h.mouseDown (mouseAt (h, down, left));
    h.mouseDrag (dragTo (h, down, down.translated (0.0f, dy), left));
    h.mouseUp (dragTo (h, down, down.translated (0.0f, dy), {}));
}

using Dividers = StripFixture;
} // namespace

TEST_F (Dividers, theInsertAndSendsDividerSaysHowManySlotsEachSideShows)
{
    auto& s = make();
    auto& divider = *StripInternals::of (s).insertSendsSplitHandle;
    EXPECT_EQ (divider.getTitle(), "Insert and sends divider");
    struct Case
    {
        int split;
        const char* said;
    };
    const Case cases[] = {
        { 10, "Insert shows 4 slots, sends 3 slots" },
        { 32, "Insert shows 5 slots, sends 2 slots" },
        { -100, "Insert shows 0 slots, sends 8 slots" }, // -10 / 22 is 0, not -1
    };
    for (const auto& c : cases)
    {
        StripView::insertSendsSplit = c.split;
        EXPECT_EQ (divider.describeValue(), c.said) << c.split;
    }
}

TEST_F (Dividers, dragsMoveEachSectionItsWayAndOptionClickSetsTheDefaultWithoutABubble)
{
    auto& s = make();
    auto& pan = *StripInternals::of (s).sectionSplitHandles[0];
    auto& preset = *StripInternals::of (s).sectionSplitHandles[3];
    StripView::setSectionSize (0, 20);
    StripView::setSectionSize (3, -10);
    drag (pan, 6.4f); // downwards: a smaller PAN section
    EXPECT_EQ (StripView::sectionSizes[0], 14);
    drag (preset, 6.4f); // downwards: a taller Preset section
    EXPECT_EQ (StripView::sectionSizes[3], -4);

    auto& split = *StripInternals::of (s).insertSendsSplitHandle;
    StripView::setInsertSendsSplit (30);
    split.mouseDown (mouseAt (split, { 5.0f, 4.0f }, leftOption));
    EXPECT_EQ (StripView::insertSendsSplit, 10);
    EXPECT_EQ (split.getBubble(), nullptr);
    split.mouseDrag (dragTo (split, { 5.0f, 4.0f }, { 5.0f, 40.0f }, leftOption)); // the press was Option's
    EXPECT_EQ (StripView::insertSendsSplit, 10);
    pan.mouseDown (mouseAt (pan, { 5.0f, 4.0f }, leftOption));
    EXPECT_EQ (StripView::sectionSizes[0], 0);
}

TEST_F (Dividers, arrowKeysStepAndSpeakOnlyWithoutModifiers)
{
    auto& s = make();
    auto& split = *StripInternals::of (s).insertSendsSplitHandle;
    StripView::setInsertSendsSplit (10);
    EXPECT_TRUE (split.keyPressed (key (juce::KeyPress::downKey)));
    EXPECT_EQ (StripView::insertSendsSplit, 32);
    EXPECT_EQ (announced().back(), "Insert shows 5 slots, sends 2 slots");
    for (const int mods : { shift, command, option })
        EXPECT_FALSE (split.keyPressed (key (juce::KeyPress::downKey, mods))) << mods;
    EXPECT_FALSE (split.keyPressed (key (juce::KeyPress::leftKey)));
    EXPECT_EQ (StripView::insertSendsSplit, 32);

    // A PAN divider's Up grows the PAN section by its step.
    StripView::setSectionSize (0, 20);
    EXPECT_TRUE (StripInternals::of (s).sectionSplitHandles[0]->keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_EQ (StripView::sectionSizes[0], 24);
}

TEST_F (Dividers, theBubbleSitsAboveTheHandleFrom22PxDownElseBelowAndGoesOnRelease)
{
    juce::Component parent;
    parent.setSize (200, 300);
    int value = 0;
    SplitHandle h ([&]
                   { return value; },
                   [&] (int v)
                   { value = v; },
                   nullptr, {}, {}, 0, 1, 4);
    h.bubbleText = [&]
    { return "SIZE " + juce::String (value) + " px"; };
    parent.addAndMakeVisible (h);

    struct Case
    {
        int handleY, bubbleY;
    };
    for (const auto c : { Case { 10, 10 + 9 + 2 }, Case { 21, 21 + 9 + 2 }, Case { 22, 0 }, Case { 100, 78 } })
    {
        h.setBounds (20, c.handleY, 160, 9);
        h.mouseDown (mouseAt (h, { 80.0f, 4.0f }, left));
        auto* bubble = h.getBubble();
        ASSERT_NE (bubble, nullptr);
        EXPECT_EQ (bubble->getParentComponent(), &parent);
        EXPECT_EQ (bubble->getY(), c.bubbleY) << c.handleY;
        EXPECT_EQ (bubble->getHeight(), 20);
        EXPECT_EQ (bubble->getBounds().getCentreX(), h.getBounds().getCentreX());
        EXPECT_EQ (bubble->getWidth(), (int) std::ceil (textWidth (bubble->getFont(), "SIZE 0 px")) + 14);
        h.mouseDrag (dragTo (h, { 80.0f, 4.0f }, { 80.0f, 16.0f }, left));
        EXPECT_EQ (bubble->getText(), "SIZE 12 px");
        h.mouseUp (dragTo (h, { 80.0f, 4.0f }, { 80.0f, 16.0f }, {}));
        EXPECT_EQ (h.getBubble(), nullptr);
        EXPECT_EQ (parent.getNumChildComponents(), 1);
        value = 0;
    }

    // Kept inside a narrow parent, 2 px from its edges.
    parent.setSize (60, 300);
    h.setBounds (0, 100, 20, 9);
    h.refreshBubble();
    EXPECT_EQ (h.getBubble()->getX(), 2);
    EXPECT_EQ (h.getBubble()->getWidth(), 56);
    h.removeBubble();

    // Leading and trailing spaces count in a text's width.
    const juce::Font font (11.0f, juce::Font::bold);
    EXPECT_GT (textWidth (font, " ab "), textWidth (font, "ab") + 1.0f);
    EXPECT_EQ (textWidth (font, {}), 0.0f);
}
