// The pad views' icon buttons and fold arrow: where each icon puts its ink,
// the hover background of an unknown kind, and the right-click hook.

#include "pads/ui/PadIconButton.h"
#include "tests/pads/ui/PadUiFixture.h"
#include "ui/look/LookVariables.h"

namespace
{
struct PadIconButtonTest : PadUiFixture
{
    static juce::Image paintIcon (juce::Button& b, bool highlighted = false)
    {
        juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g (image);
        if (auto* icon = dynamic_cast<PadIconButton*> (&b))
            icon->paintButton (g, highlighted, false);
        else if (auto* arrow = dynamic_cast<FoldArrow*> (&b))
            arrow->paintButton (g, highlighted, false);
        return image;
    }
};
} // namespace

TEST_F (PadIconButtonTest, eachKindInksItsOwnMarkAndNoOther)
{
    // 30 x 28 buttons: the centre is (15, 14). For each kind a pixel its geometry covers and one it leaves.
    struct Case
    {
        int kind;
        juce::Point<int> inked, clean;
    };
    const Case cases[] = {
        { PadIcon::Stop, { 15, 14 }, { 15, 6 } }, // filled square 10 x 10
        { PadIcon::Pin, { 15, 19 }, { 10, 9 } }, // the stem below the head; no strike
        { PadIcon::Unpin, { 10, 9 }, { 25, 5 } }, // the strike through the pin
        { PadIcon::Close, { 12, 11 }, { 15, 7 } }, // the X's arm
        { PadIcon::More, { 10, 14 }, { 15, 10 } }, // the left dot
        { PadIcon::Grid, { 9, 10 }, { 15, 5 } }, // the upper-left square's edge; above the squares
        { PadIcon::ChevronDown, { 13, 14 }, { 15, 10 } },
        { PadIcon::Undo, { 20, 16 }, { 10, 16 } }, // the arrow's tail on the right
        { PadIcon::Redo, { 10, 16 }, { 20, 16 } }, // mirrored
        { PadIcon::List, { 12, 10 }, { 15, 12 } }, // the top line; between two lines
    };
    for (const auto& c : cases)
    {
        PadIconButton button ("icon", c.kind);
        button.setSize (30, 28);
        const auto image = paintIcon (button);
        SCOPED_TRACE (c.kind);
        EXPECT_GT (image.getPixelAt (c.inked.x, c.inked.y).getAlpha(), 100);
        EXPECT_EQ (image.getPixelAt (c.clean.x, c.clean.y).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0); // no background without hover
        EXPECT_NEAR (image.getPixelAt (c.inked.x, c.inked.y).getRed(), juce::Colour (textDim).getRed(), 4);
    }
}

TEST_F (PadIconButtonTest, anUnknownKindDrawsOnlyTheHoverBackground)
{
    for (int kind : { 10, 42, -1 })
    {
        PadIconButton button ("icon", kind);
        button.setSize (30, 28);
        const auto image = paintIcon (button, true);
        SCOPED_TRACE (kind);
        EXPECT_EQ (image.getPixelAt (15, 14), image.getPixelAt (5, 5)); // centre = plain background
        EXPECT_NEAR (image.getPixelAt (15, 14).getAlpha(), 0x17, 2);
    }
    // The hovered colour of a known kind is the normal text colour.
    PadIconButton stop ("stop", PadIcon::Stop);
    stop.setSize (30, 28);
    EXPECT_GT (paintIcon (stop, true).getPixelAt (15, 14).getPerceivedBrightness(), paintIcon (stop, false).getPixelAt (15, 14).getPerceivedBrightness());
}

TEST_F (PadIconButtonTest, foldArrowPointsRightWhenCollapsedAndDownWhenShown)
{
    FoldArrow arrow;
    arrow.setSize (22, 22);
    // Shown: the triangle's wide side is on top (y 8), its tip at (11, 15).
    auto image = paintIcon (arrow);
    EXPECT_GT (image.getPixelAt (7, 8).getAlpha(), 100);
    EXPECT_EQ (image.getPixelAt (7, 14).getAlpha(), 0);
    arrow.collapsed = true;
    image = paintIcon (arrow);
    EXPECT_GT (image.getPixelAt (8, 14).getAlpha(), 100); // the left side runs down at x 8
    EXPECT_EQ (image.getPixelAt (14, 8).getAlpha(), 0);
}

TEST_F (PadIconButtonTest, aRightClickRunsTheHookInsteadOfAPress)
{
    PadIconButton button ("stop", PadIcon::Stop);
    button.setBounds (0, 0, 30, 28);
    parent->addAndMakeVisible (button);
    int clicks = 0, rightClicks = 0;
    button.onClick = [&]
    { ++clicks; };

    // Without a hook the right button presses like the left one.
    button.mouseDown (mouseAt (button, { 15, 14 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (button.isDown());
    static_cast<juce::Component&> (button).mouseUp (mouseAt (button, { 15, 14 }, {}));

    button.onRightClick = [&]
    { ++rightClicks; };
    button.mouseDown (mouseAt (button, { 15, 14 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_FALSE (button.isDown());
    // Ctrl with the left button is Command here, not a context click: it presses.
    button.mouseDown (mouseAt (button, { 15, 14 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_TRUE (button.isDown());
    static_cast<juce::Component&> (button).mouseUp (mouseAt (button, { 15, 14 }, {}));
    EXPECT_EQ (button.getTitle(), "stop");
}
