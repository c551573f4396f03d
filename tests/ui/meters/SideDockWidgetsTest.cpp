// The side dock widgets: the heading's text boxes and narrow painting, its
// clicks and keys, the splitter's two modes, and the arrow key's drawing.

#include "ui/meters/SideDocks.h"

#include "tests/ui/meters/SideDocksFixture.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

using namespace sidedockstest;
using SideDocks::ArrowButton;
using SideDocks::Heading;
using SideDocks::HSplitter;

namespace
{
// The heading works out captionBox and valueBox while painting, so tests read them after this
// call. The first three width cases share the width 200, so setSize changes nothing for the second
// and third and the new boxes can come only from paint.
juce::Image paintHeading (Heading& h, int w, int height = 22)
{
    h.setSize (w, height);
    juce::Image image (juce::Image::ARGB, w, height, true);
    juce::Graphics g (image);
    h.paint (g);
    return image;
}

// Compares red, green and blue one by one and ignores alpha. The callers pass a wider tolerance
// for arrow and triangle pixels, where edge smoothing can mix the ink with the background.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

TEST (SideDockHeading, textBoxesShareTheWidthLeftBesideArrowAndReserve)
{
    Heading h;
    h.caption = "HIDE METER SUITE";
    struct Case
    {
        int width, reserve;
        juce::String value;
        // The caption's width is exact, the value's only an upper limit. With width 200 and
        // reserve 44, 200 - 28 - 44 leaves 128 for the caption. The long value caps at half of
        // 172, which is 86. With width 60 only 32 remain, less than the reserve of 1000, so both
        // boxes end at 0.
        int captionWidth, valueMaxWidth;
    } cases[] = {
        // W = w - 12, arrow 12, gap 4: R = w - 28 - reserve.
        { 200, 0, "", 172, 0 },
        { 200, 44, "", 128, 0 },
        { 200, 0, "a very long value text that cannot fit in half of the row", 86, 86 },
        { 60, 1000, "-23.0 LUFS", 0, 0 }, // the reserve takes only what remains
    };
    for (const auto& c : cases)
    {
        h.rightReserve = c.reserve;
        h.valueText = c.value;
        paintHeading (h, c.width);
        EXPECT_EQ (h.captionBox.getWidth(), c.captionWidth) << c.width << " " << c.reserve;
        EXPECT_LE (h.valueBox.getWidth(), c.valueMaxWidth);
        // Skipped where no room is left: the last case would expect a right edge of 60 - 6 - 1000,
        // far outside the heading. For the long value the edge is 200 - 6 - 0 = 194.
        if (c.value.isNotEmpty() && c.captionWidth > 0)
        {
            EXPECT_EQ (h.valueBox.getRight(), c.width - 6 - c.reserve) << "just left of the reserve";
        }
    }
}

TEST (SideDockHeading, underTwelvePixelsDrawsOnlyBackgroundLineAndTriangle)
{
    Heading h;
    h.caption = "CAPTION";
    h.valueText = "1.0";
    const auto image = paintHeading (h, 10, 22);
    EXPECT_TRUE (h.captionBox.isEmpty() && h.valueBox.isEmpty());
    EXPECT_TRUE (near (image.getPixelAt (1, 3), juce::Colour (sectionBg).darker (0.18f)));
    // Row 21 is the last of the 22, so this pixel belongs to the line along the bottom edge.
    EXPECT_TRUE (near (image.getPixelAt (5, 21), juce::Colour (sectionBorder)));
    // The open triangle points down about (6, 11): its upper middle is ink.
    EXPECT_TRUE (near (image.getPixelAt (6, 10), juce::Colour (textDim), 30));
}

TEST (SideDockHeading, rightClickOpensTheMenuDragNeverClicksReturnClicks)
{
    Heading h;
    h.setSize (100, 22);
    int clicks = 0, menus = 0;
    h.onClick = [&]
    { ++clicks; };
    h.onMenu = [&]
    { ++menus; };
    // No mouseDown is sent first: the heading decides on release, from what the event itself
    // carries.
    h.mouseUp (mouseAt (h, { 20, 10 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (menus, 1);
    EXPECT_EQ (clicks, 0);
    // The release at x 40 names a press at x 20 and is flagged as dragged, so it must not count as
    // a click.
    h.mouseUp (mouseAt (h, { 40, 10 }, juce::ModifierKeys::leftButtonModifier, 1, true, { 20, 10 }));
    EXPECT_EQ (clicks, 0) << "dragged since the press";
    h.mouseUp (mouseAt (h, { 20, 10 }));
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (h.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (h.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    // One click came from the plain release and one from the return key. Return with shift is
    // refused, so it can still reach another handler.
    EXPECT_EQ (clicks, 2);
}

TEST (SideDockSplitter, foldedModeFoldsOnAStillClickAndDragsOnlyPastFourPixels)
{
    HSplitter s;
    s.setBounds (0, 100, 200, 10);
    std::vector<juce::String> calls;
    s.onDragStart = [&]
    { calls.push_back ("start"); };
    s.onDrag = [&] (int d)
    { calls.push_back ("drag " + juce::String (d)); };
    s.onDragEnd = [&]
    { calls.push_back ("end"); };
    s.onFold = [&]
    { calls.push_back ("fold"); };

    // Folded, the 3 pixels from y 5 to y 8 stay below the threshold: no drag is reported, and the
    // release folds before it sends the end.
    s.folded = true;
    s.mouseDown (mouseAt (s, { 50, 5 }));
    s.mouseDrag (mouseAt (s, { 50, 8 }));
    s.mouseUp (mouseAt (s, { 50, 8 }));
    EXPECT_EQ (juce::StringArray (calls.data(), (int) calls.size()).joinIntoString (","), "start,fold,end");

    calls.clear();
    s.mouseDown (mouseAt (s, { 50, 5 }));
    // From y 5 to y 9 is 4 pixels, which already counts as a drag, and the whole distance is
    // reported, not just the part beyond the threshold.
    s.mouseDrag (mouseAt (s, { 50, 9 }));
    s.mouseUp (mouseAt (s, { 50, 9 }));
    s.mouseDoubleClick (mouseAt (s, { 50, 9 }));
    EXPECT_EQ (juce::StringArray (calls.data(), (int) calls.size()).joinIntoString (","), "start,drag 4,end") << "no fold after a move, none on double-click";

    calls.clear();
    // Unfolded there is no threshold, so 1 pixel drags, and the fold comes from the double-click
    // instead of the release.
    s.folded = false;
    s.mouseDown (mouseAt (s, { 50, 5 }));
    s.mouseDrag (mouseAt (s, { 50, 6 }));
    s.mouseUp (mouseAt (s, { 50, 6 }));
    s.mouseDoubleClick (mouseAt (s, { 50, 6 }));
    EXPECT_EQ (juce::StringArray (calls.data(), (int) calls.size()).joinIntoString (","), "start,drag 1,end,fold");
}

TEST (SideDockSplitter, arrowKeysStepAndModifiedKeysPassThrough)
{
    HSplitter s;
    std::vector<int> steps;
    int folds = 0;
    EXPECT_TRUE (s.keyPressed (juce::KeyPress (juce::KeyPress::upKey))) << "consumed without a callback";
    s.onStep = [&] (int step)
    { steps.push_back (step); };
    s.onFold = [&]
    { ++folds; };
    EXPECT_TRUE (s.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (s.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_FALSE (s.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (s.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Folded, the up key no longer sends -20: these three keys together give two folds and one
    // step of 20.
    s.folded = true;
    EXPECT_TRUE (s.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (s.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (s.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (steps, (std::vector<int> { -20, 20, 20 }));
    EXPECT_EQ (folds, 2);
}

TEST (SideDockArrowButton, anUnknownDirectionDrawsTheBoxWithoutAnArrow)
{
    // Paints a new button per call, neither hovered nor pressed, and samples the middle of its 24
    // by 22 area, a point that the arrows of directions 0, 1 and 2 all cover.
    const auto centreOf = [] (int direction, bool dim)
    {
        ArrowButton b;
        b.direction = direction;
        b.dim = dim;
        b.setSize (24, 22);
        juce::Image image (juce::Image::ARGB, 24, 22, true);
        juce::Graphics g (image);
        b.paintButton (g, false, false);
        return image.getPixelAt (12, 11);
    };
    // With no arrow drawn, the middle pixel shows the plain box fill, so this colour tells "no
    // arrow" from a wrong one.
    const auto box = juce::Colour (sectionBg).brighter (0.06f);
    EXPECT_TRUE (near (centreOf (3, false), box));
    EXPECT_TRUE (near (centreOf (-1, false), box));
    for (int direction : { 0, 1, 2 })
        EXPECT_TRUE (near (centreOf (direction, false), juce::Colour (textDim), 24)) << direction;
    EXPECT_FALSE (near (centreOf (0, true), juce::Colour (textDim), 24)) << "a dim arrow is faint";
}
