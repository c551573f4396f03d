/*
 * Checks the transport, undo/redo and clear-text buttons by three routes: calling their methods
 * directly, feeding mouse events into a window's peer, and painting into an image with render()
 * and reading pixels back. Blink steps are made by calling timerCallback, so no test waits for the
 * timer. The look colours are globals, so a test that changes them first creates a LookRig.
 * Painting needs no window, whereas the mouse events do.
 */
#include "ui/controls/ClearableText.h"
#include "ui/controls/TransportButton.h"
#include "ui/controls/UndoRedoButton.h"

#include "ui/look/LookVariables.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// The image starts out transparent, so a pixel's alpha is what the button itself painted. The
// button needs its bounds set beforehand, as they give the image size.
juce::Image render (juce::Button& button)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);
    return image;
}

/** Sets the look variables a test depends on, and puts them back. */
struct LookRig
{
    // Captures the current colours, so the rig must be declared ahead of the test's first
    // assignment; the destructor restores them on an early return too.
    LookRig() : saved (LookSnapshot::capture()) {}
    ~LookRig() { saved.restore(); }

    LookSnapshot saved;
};
} // namespace

TEST (TransportButton, settingActiveTwiceStartsOneBlinkAndKeepsItsPhase)
{
    RetroUi::TransportButton record (RetroUi::TransportButton::record, "Record");
    record.setActive (true);
    EXPECT_TRUE (record.isBlinking());
    record.timerCallback();
    EXPECT_FALSE (record.isBlinkOn());
    // The phase is dark after one manual tick, and switching on again must not restart it.
    // Switching off resets it to lit.
    record.setActive (true);
    EXPECT_FALSE (record.isBlinkOn());
    record.setActive (false);
    EXPECT_FALSE (record.isBlinking());
    EXPECT_TRUE (record.isBlinkOn());

    RetroUi::TransportButton play (RetroUi::TransportButton::play, "Play");
    play.setActive (true);
    EXPECT_FALSE (play.isBlinking());
}

TEST (TransportButton, aRightClickRunsThePopupActionOrPressesWithoutOne)
{
    // Clicks go through a real window, so the button sees the mouse as a user's click would.
    juce::Component window;
    window.setBounds (100, 100, 60, 60);
    RetroUi::TransportButton stop (RetroUi::TransportButton::stop, "Stop");
    stop.setBounds (10, 10, 28, 28);
    window.addAndMakeVisible (stop);
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    int popups = 0, clicks = 0;
    stop.onPopupMenu = [&]
    { ++popups; };
    stop.onClick = [&]
    { ++clicks; };
    // The lambda keeps its own running time, adding 500 ms before the press and 10 ms before the
    // release, which keeps two clicks apart. (24, 24) is relative to the window and is the centre
    // of the button: 10 + 28 / 2.
    auto rightClick = [peer, t = (juce::int64) juce::Time::getMillisecondCounter()]() mutable
    {
        const juce::Point<float> at (24.0f, 24.0f);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, (t += 500));
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f,
                                t += 10);
    };

    rightClick();
    EXPECT_EQ (popups, 1);
    EXPECT_EQ (clicks, 0);

    stop.onPopupMenu = nullptr;
    rightClick();
    // Runs the message loop for 20 ms, so a click that is posted rather than made at once still
    // arrives before the check.
    testkit::pumpFor (20);
    EXPECT_EQ (clicks, 1);
}

TEST (TransportButton, aDisabledLitRecordDotIsDimmedButItsRingIsNot)
{
    LookRig rig;
    buttonBg = buttonHover = ::buttonDown = buttonBorder = 0; // nothing under the glyph
    muteRed = 0xffff0000;

    juce::Component parent;
    RetroUi::TransportButton record (RetroUi::TransportButton::record, "Record");
    record.setBounds (0, 0, 41, 41);
    parent.addAndMakeVisible (record);
    parent.setEnabled (false);
    record.setActive (true);

    const auto centre = record.getLocalBounds().getCentre();
    const auto s = 0.28f * 40.0f;
    // 20.5 + 11.2 + 2 = 33.7, so pixel 33. The odd width of 41 puts the centre in the middle of
    // pixel 20.
    const auto ringX = static_cast<int> (20.5f + s + 2.0f); // the pixel the ring's stroke covers most

    // Lit, the dot has the disabled factor 0.35, about 89 of 255; in the dark phase a factor of
    // 0.18 comes on top, about 16.
    auto lit = render (record);
    EXPECT_NEAR (lit.getPixelAt (centre.x, centre.y).getAlpha(), 0.35 * 255, 1.5);
    EXPECT_GT (lit.getPixelAt (ringX, centre.y).getAlpha(), 0x40);

    record.timerCallback();
    auto dark = render (record);
    EXPECT_NEAR (dark.getPixelAt (centre.x, centre.y).getAlpha(), 0.18 * 0.35 * 255, 1.5);
    EXPECT_EQ (dark.getPixelAt (ringX, centre.y).getAlpha(), 0); // the ring shows in the full phase only
}

// For 28 by 28 the side is 0.74 * 28 = 20.72, which leaves (28 - 20.72) / 2 = 3.64 at the edges.
// For 40 by 24 the height decides: 0.74 * 24 = 17.76.
TEST (UndoRedoButton, glyphBoxIsSeventyFourPercentOfTheSmallerSideCentred)
{
    const auto square = UndoRedoButton::glyphBox (28, 28);
    EXPECT_NEAR (square.getWidth(), 20.72f, 1.0e-4f);
    EXPECT_NEAR (square.getX(), 3.64f, 1.0e-4f);
    EXPECT_NEAR (square.getY(), 3.64f, 1.0e-4f);

    const auto wide = UndoRedoButton::glyphBox (40, 24);
    EXPECT_NEAR (wide.getWidth(), 17.76f, 1.0e-4f);
    EXPECT_NEAR (wide.getCentreX(), 20.0f, 1.0e-4f);
    EXPECT_NEAR (wide.getCentreY(), 12.0f, 1.0e-4f);
}

// Mirrored means x becomes 100 - x, so undo's left edge of 15 is matched by redo's right edge of
// 85. The painted buttons are compared the same way, pixel x against 27 - x, with an alpha
// difference of 12 allowed.
TEST (UndoRedoButton, redoIsTheMirrorImageOfUndo)
{
    const juce::Rectangle<float> box (0.0f, 0.0f, 100.0f, 100.0f);
    const auto undo = UndoRedoButton::glyphPath (box, false).getBounds();
    const auto redo = UndoRedoButton::glyphPath (box, true).getBounds();
    EXPECT_NEAR (redo.getRight(), 100.0f - undo.getX(), 0.05f);
    EXPECT_NEAR (redo.getX(), 100.0f - undo.getRight(), 0.05f);
    EXPECT_NEAR (redo.getY(), undo.getY(), 0.05f);
    // The head's tip stands at 0.20 of the box for undo and 0.80 for redo (plus half the stroke).
    EXPECT_NEAR (undo.getX(), 20.0f - 5.0f, 0.05f);
    EXPECT_NEAR (redo.getRight(), 80.0f + 5.0f, 0.05f);

    UndoRedoButton undoButton (false), redoButton (true);
    undoButton.setBounds (0, 0, 28, 28);
    redoButton.setBounds (0, 0, 28, 28);
    const auto a = render (undoButton), b = render (redoButton);
    int worst = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x)
            worst = std::max (worst, std::abs (a.getPixelAt (x, y).getAlpha() - b.getPixelAt (27 - x, y).getAlpha()));
    EXPECT_LE (worst, 12);
}

TEST (UndoRedoButton, aDisabledArrowIsDimmed)
{
    LookRig rig;
    textNormal = 0xffffffff;
    textDim = 0xff00ff00;

    juce::Component parent;
    UndoRedoButton undo (false);
    undo.setBounds (0, 0, 100, 100);
    parent.addAndMakeVisible (undo);

    // A point on the body's upper line, away from its ends: (0.45, 0.36) of the box.
    const auto box = UndoRedoButton::glyphBox (100, 100);
    // The box is 74 wide and starts at 13, so the point is pixel (46, 40).
    const auto px = juce::roundToInt (box.getX() + 0.45f * box.getWidth());
    const auto py = juce::roundToInt (box.getY() + 0.36f * box.getHeight());
    // Samples the middle of the image, which the arrow must leave free. This test does not set the
    // background colour, so the expected colour is blended over what was painted; 0x73 is about 45
    // % opacity.
    const auto backgroundAt = [] (const juce::Image& img)
    { return img.getPixelAt (50, 50); };

    auto enabled = render (undo);
    EXPECT_GT (enabled.getPixelAt (px, py).getBrightness(), 0.95f);

    parent.setEnabled (false);
    auto disabled = render (undo);
    const auto expected = backgroundAt (disabled).overlaidWith (juce::Colour (textDim).withAlpha ((juce::uint8) 0x73));
    const auto got = disabled.getPixelAt (px, py);
    EXPECT_NEAR (got.getGreen(), expected.getGreen(), 6);
    EXPECT_NEAR (got.getRed(), expected.getRed(), 6);
}

namespace
{
std::unique_ptr<juce::TextEditor> field (int width, int height)
{
    auto editor = std::make_unique<juce::TextEditor>();
    editor->setBounds (0, 0, width, height);
    return editor;
}
} // namespace

// With the second argument true, a width of 90 passes and 89 does not; with false the narrow field
// passes too. The refused fields further down are 200 wide, so their width cannot be the reason.
TEST (ClearableText, fieldsThatMustNotHaveAButtonGetNone)
{
    auto plain = field (90, 22);
    EXPECT_TRUE (ClearableText::shouldAttach (*plain, true));

    auto narrow = field (89, 22);
    EXPECT_FALSE (ClearableText::shouldAttach (*narrow, true));
    EXPECT_TRUE (ClearableText::shouldAttach (*narrow, false));

    auto readOnly = field (200, 22);
    readOnly->setReadOnly (true);
    auto multi = field (200, 22);
    multi->setMultiLine (true);
    auto password = field (200, 22);
    password->setPasswordCharacter ((juce::juce_wchar) 0x2022);
    auto optedOut = field (200, 22);
    optedOut->getProperties().set ("noClearButton", true);
    juce::Component disabledParent;
    auto inDisabled = field (200, 22);
    disabledParent.addAndMakeVisible (*inDisabled);
    disabledParent.setEnabled (false);
    for (auto* e : { readOnly.get(), multi.get(), password.get(), optedOut.get(), inDisabled.get() })
        EXPECT_FALSE (ClearableText::shouldAttach (*e, true));

    auto attached = field (200, 22);
    // No pointer is kept because the button is deleted along with the field, as the last test
    // shows; a second one is then refused.
    new ClearableText::ClearButton (*attached);
    EXPECT_FALSE (ClearableText::shouldAttach (*attached, true));
    EXPECT_EQ (attached->getNumChildComponents() > 0, true);
}

// The results fit a side of height minus 6, kept between 8 and 16, with 4 left free at the right
// edge and centred vertically. Height 10 gives 4, raised to 8: x = 200 - 8 - 4 = 188, y = 1.
// Height 30 gives 24, lowered to 16.
TEST (ClearableText, buttonSizeFollowsTheFieldHeight)
{
    EXPECT_EQ (ClearableText::ClearButton::boundsFor (200, 10), juce::Rectangle<int> (188, 1, 8, 8));
    EXPECT_EQ (ClearableText::ClearButton::boundsFor (200, 20), juce::Rectangle<int> (182, 3, 14, 14));
    EXPECT_EQ (ClearableText::ClearButton::boundsFor (200, 30), juce::Rectangle<int> (180, 7, 16, 16));
}

TEST (ClearableText, aClickEmptiesTheFieldOnceAndHidesTheButtonWhichDiesWithTheField)
{
    juce::Component window;
    window.setBounds (0, 0, 300, 100);
    auto editor = field (200, 24);
    window.addAndMakeVisible (*editor);
    // Set before the button exists and without a notification, so the button starts visible and
    // the change count starts at 0.
    editor->setText ("Vocal", false);

    int changes = 0;
    editor->onTextChange = [&]
    { ++changes; };
    auto* button = new ClearableText::ClearButton (*editor);
    EXPECT_TRUE (button->isVisible());
    EXPECT_EQ (button->getBounds(), ClearableText::ClearButton::boundsFor (200, 24));

    button->clicked();
    // TextEditor posts its change notification, so onTextChange runs when the message loop does.
    testkit::pumpFor (30);
    EXPECT_TRUE (editor->getText().isEmpty());
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (button->isVisible());

    editor->setBounds (0, 0, 150, 24);
    EXPECT_EQ (button->getBounds(), ClearableText::ClearButton::boundsFor (150, 24));

    // A SafePointer becomes null when its component is deleted, so it can be read after the field
    // has gone.
    juce::Component::SafePointer<juce::Component> weak (button);
    editor.reset();
    EXPECT_EQ (weak.getComponent(), nullptr);
}
