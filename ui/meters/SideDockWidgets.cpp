// The side docks' small widgets: Heading, FoldArrow, ArrowButton, SmallButton
// and HSplitter. They hold no policy: they paint in the theme colours read at
// paint time and turn mouse and key input into their callbacks.

#include "ui/meters/SideDocks.h"

#include "platform/JuceCompat.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>

namespace SideDocks
{
namespace
{
// Turns mouse, keyboard and accessibility input into calls of the std::function fields an owner
// fills in, and draws the widgets from plain public fields. Heading and FoldArrow send all three
// kinds of input through the same onClick, using the shared helpers for key tests, null-checked
// calls and the accessible button role. Since fields such as folded or dim have no setters,
// whoever changes one must also call repaint. HSplitter keeps the state of one press between mouse
// down and mouse up, and reports offsets or steps without resizing anything itself.
constexpr float headingShade = 0.18f;
constexpr int headingInset = 6, arrowBox = 12, captionGap = 4;
constexpr float textHeight = 11.0f, buttonTextHeight = 12.0f;

juce::Colour themed (juce::uint32 argb) { return juce::Colour (argb); }

bool anyModifier (const juce::ModifierKeys& mods)
{
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
}

// A key with a modifier is refused, so combinations stay free for the parent or for shortcuts.
bool isActivateKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    return (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey) && ! anyModifier (key.getModifiers());
}

// Calling an empty std::function throws, and owners may leave any callback unset.
void run (const std::function<void()>& f)
{
    if (f != nullptr)
        f();
}

/** Role button, with press (and for the heading show-menu) routed to the callbacks. */
std::unique_ptr<juce::AccessibilityHandler> buttonHandler (juce::Component& c, std::function<void()> press, std::function<void()> menu)
{
    // The actions keep their own copies of press and menu. Callers therefore pass small lambdas
    // that look up onClick or onMenu when the action fires, so a callback assigned later still
    // works.
    juce::AccessibilityActions actions;
    actions.addAction (juce::AccessibilityActionType::press, [press]
                       { run (press); });
    // Without a menu the action is not offered to assistive technology at all.
    if (menu != nullptr)
        actions.addAction (juce::AccessibilityActionType::showMenu, [menu]
                           { run (menu); });
    return std::make_unique<juce::AccessibilityHandler> (c, juce::AccessibilityRole::button, std::move (actions));
}
} // namespace

// The triangle fits a 6 by 8 box, turned on its side when open. Its tip lies 3.5 from the centre
// and its base 2.5, which keeps it optically near the middle.
juce::Path foldTriangle (float cx, float cy, bool folded)
{
    juce::Path p;
    if (folded)
        p.addTriangle (cx - 2.5f, cy - 4.0f, cx - 2.5f, cy + 4.0f, cx + 3.5f, cy);
    else
        p.addTriangle (cx - 4.0f, cy - 2.5f, cx + 4.0f, cy - 2.5f, cx, cy + 3.5f);
    return p;
}

//==================================================================================================
Heading::Heading()
{
    // Reachable with the Tab key, but a click does not take the focus from elsewhere.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

// Acts on release. The menu opens even after a drag, while a click counts only if the mouse stayed
// put.
void Heading::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        run (onMenu);
    else if (! e.mouseWasDraggedSinceMouseDown())
        run (onClick);
}

// Returning false passes the key on to the parent component; true consumes it.
bool Heading::keyPressed (const juce::KeyPress& key)
{
    if (! isActivateKey (key))
        return false;
    run (onClick);
    return true;
}

// Divides the row from left to right into arrow, gap, caption, value text and the reserved space.
// With w = 200, rightReserve = 40 and a value text 50 pixels wide, R is 188 - 12 - 4 - 40 = 132, v
// is 56, the caption box starts at 22 with width 76 and the value box at 98.
void Heading::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (themed (sectionBg).darker (headingShade));
    g.setColour (themed (sectionBorder));
    g.fillRect (0, h - 1, w, 1);

    const int W = juce::jmax (0, w - 2 * headingInset);
    const int a = juce::jmin (arrowBox, W);
    g.setColour (themed (textDim));
    g.fillPath (foldTriangle ((float) headingInset + (float) a / 2.0f, (float) h / 2.0f, folded));

    const int gap = juce::jmin (captionGap, W - a);
    // Each part is limited to what the earlier ones left over, so R cannot go negative; a narrow
    // row loses its texts first and shows just the arrow.
    const int r = juce::jmin (rightReserve, W - a - gap);
    const int R = W - a - gap - r;
    // Cleared before the early return, so the boxes do not keep positions from an earlier paint.
    captionBox = valueBox = {};
    if (R <= 0)
        return;

    const juce::Font valueFont (juce::FontOptions (textHeight, juce::Font::plain));
    int v = 0;
    // The value text gets at most half of the room, so a long one cannot push out the caption; it
    // is then cut with an ellipsis.
    if (valueText.isNotEmpty())
        v = juce::jmin ((int) std::ceil (valueFont.getStringWidthFloat (valueText)) + 6, R / 2);
    v = juce::jmin (v, R);
    if (v > 0)
    {
        valueBox = { headingInset + a + gap + R - v, 0, v, h };
        // Still drawn in the dim colour set for the arrow.
        g.setFont (valueFont);
        g.drawText (valueText, valueBox, juce::Justification::centredRight, true);
    }
    captionBox = { headingInset + a + gap, 0, R - v, h };
    g.setColour (themed (textNormal));
    g.setFont (juce::Font (juce::FontOptions (textHeight, juce::Font::bold)));
    // Squeezes the caption to 80% of its width at most before shortening it.
    g.drawFittedText (readableTitle (caption), captionBox, juce::Justification::centredLeft, 1, 0.8f);
}

std::unique_ptr<juce::AccessibilityHandler> Heading::createAccessibilityHandler()
{
    // The menu lambda is always passed, so showMenu is offered even while onMenu is empty; run
    // then does nothing.
    return buttonHandler (
        *this, [this]
        { run (onClick); },
        [this]
        { run (onMenu); });
}

//==================================================================================================
FoldArrow::FoldArrow()
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void FoldArrow::mouseUp (const juce::MouseEvent& e)
{
    // There is no menu here, so a right click is ignored instead of folding.
    if (! e.mods.isPopupMenu() && ! e.mouseWasDraggedSinceMouseDown())
        run (onClick);
}

bool FoldArrow::keyPressed (const juce::KeyPress& key)
{
    if (! isActivateKey (key))
        return false;
    run (onClick);
    return true;
}

void FoldArrow::paint (juce::Graphics& g)
{
    // The hover colour stays current because mouseEnter and mouseExit repaint.
    g.setColour (themed (isMouseOver() ? textNormal : textDim));
    g.fillPath (foldTriangle ((float) getWidth() / 2.0f, (float) getHeight() / 2.0f, folded));
}

std::unique_ptr<juce::AccessibilityHandler> FoldArrow::createAccessibilityHandler()
{
    return buttonHandler (
        *this, [this]
        { run (onClick); },
        nullptr);
}

//==================================================================================================
ArrowButton::ArrowButton (const juce::String& name) : juce::Button (name)
{
    setMouseClickGrabsKeyboardFocus (false);
}

void ArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool isDown)
{
    // dim changes the look only; the button still takes clicks. Hover and press each brighten the
    // base, and both add up.
    auto base = dim ? themed (sectionBg).darker (0.35f) : themed (sectionBg).brighter (0.06f);
    if (highlighted)
        base = base.brighter (0.08f);
    if (isDown)
        base = base.brighter (0.2f);

    // The half-pixel inset puts the 1-pixel outline on whole pixels, which keeps it sharp.
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) juce::jmax (0, getWidth() - 1), (float) juce::jmax (0, getHeight() - 1));
    g.setColour (base);
    g.fillRoundedRectangle (box, 3.0f);
    auto border = themed (sectionBorder);
    g.setColour (dim ? border.withAlpha ((juce::uint8) (border.getAlpha() / 2)) : border);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    // Relies on the constants running from down = 0 to right = 2.
    if (direction < down || direction > right)
        return;
    // The arrow scales with the shorter side within limits: a 16 by 16 button gives 15 * 0.22 =
    // 3.3, and a 24 by 24 one reaches the cap of 4.5.
    const float s = juce::jlimit (2.5f, 4.5f, juce::jmin (box.getWidth(), box.getHeight()) * 0.22f);
    const float cx = box.getWidth() / 2.0f + 0.5f, cy = box.getHeight() / 2.0f + 0.5f;
    juce::Path arrow;
    if (direction == down)
        arrow.addTriangle (cx - s, cy - 0.6f * s, cx + s, cy - 0.6f * s, cx, cy + 0.8f * s);
    else if (direction == left)
        arrow.addTriangle (cx + 0.6f * s, cy - s, cx + 0.6f * s, cy + s, cx - 0.8f * s, cy);
    else
        arrow.addTriangle (cx - 0.6f * s, cy - s, cx - 0.6f * s, cy + s, cx + 0.8f * s, cy);
    const auto ink = themed (textDim);
    g.setColour (dim ? ink.withAlpha ((juce::uint8) 0x52) : ink);
    g.fillPath (arrow);
}

//==================================================================================================
SmallButton::SmallButton (const juce::String& text, Icon i) : juce::TextButton (text), icon (i)
{
    setMouseClickGrabsKeyboardFocus (false);
}

void SmallButton::paintButton (juce::Graphics& g, bool highlighted, bool isDown)
{
    const int w = getWidth(), h = getHeight();
    // At rest there is no background, so the key looks like plain text on its row.
    if (highlighted || isDown)
    {
        g.setColour (themed (textNormal).withAlpha ((juce::uint8) (isDown ? 0x24 : 0x14)));
        g.fillRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, (float) juce::jmax (0, w - 2), (float) juce::jmax (0, h - 2)), 3.0f);
    }
    g.setColour (themed (textDim));
    // The icon replaces the drawn text, but the button text itself stays set.
    if (icon == Icon::expand)
    {
        // A diagonal from the lower left to the upper right corner of a 10-pixel square, with an
        // arrow head at each end.
        const auto box = juce::Rectangle<float> (10.0f, 10.0f).withCentre (getLocalBounds().toFloat().getCentre());
        juce::Path p;
        // The diagonal stops 1.5 pixels short of the corners so that its square ends do not poke
        // out past the arrow heads.
        p.startNewSubPath (box.getX() + 1.5f, box.getBottom() - 1.5f);
        p.lineTo (box.getRight() - 1.5f, box.getY() + 1.5f);
        p.startNewSubPath (box.getRight() - 5.0f, box.getY());
        p.lineTo (box.getRight(), box.getY());
        p.lineTo (box.getRight(), box.getY() + 5.0f);
        p.startNewSubPath (box.getX(), box.getBottom() - 5.0f);
        p.lineTo (box.getX(), box.getBottom());
        p.lineTo (box.getX() + 5.0f, box.getBottom());
        g.strokePath (p, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
        return;
    }
    g.setFont (juce::Font (juce::FontOptions (buttonTextHeight, juce::Font::plain)));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}

//==================================================================================================
HSplitter::HSplitter()
{
    setTitle (tr ("Meter height"));
    setDescription (tr ("Drag up or down, or use the Up and Down arrow keys, to share the height between the panel and the meters"));
    setTooltip (tr ("Drag to share the height between the panel and the meters"));
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void HSplitter::mouseDown (const juce::MouseEvent& e)
{
    // Screen coordinates are needed because the owner moves the splitter during the drag; a
    // position relative to the component would shift along with it.
    downScreenY = e.getScreenY();
    moved = false;
    run (onDragStart);
}

void HSplitter::mouseDrag (const juce::MouseEvent& e)
{
    const int d = e.getScreenY() - downScreenY;
    // Once set, moved stays set until the next press. In folded mode an offset of 3 reports
    // nothing, 5 calls onDrag (5), and going back to 2 still calls onDrag (2). Unfolded, even the
    // first pixel is reported.
    if (std::abs (d) >= 4)
        moved = true;
    if ((! folded || moved) && onDrag != nullptr)
        onDrag (d);
}

void HSplitter::mouseUp (const juce::MouseEvent&)
{
    // In folded mode a press that never became a drag is a click. onDragEnd follows in both cases,
    // so each onDragStart gets its counterpart.
    if (folded && ! moved)
        run (onFold);
    run (onDragEnd);
}

void HSplitter::mouseDoubleClick (const juce::MouseEvent&)
{
    // Folded mode is left out because mouseUp already handles its clicks; a double-click would
    // otherwise run onFold once more.
    if (! folded)
        run (onFold);
}

bool HSplitter::keyPressed (const juce::KeyPress& key)
{
    if (anyModifier (key.getModifiers()))
        return false;
    const auto code = key.getKeyCode();
    // Folded, the bar acts like a button: Enter, Space and Up run onFold, and Down asks for a
    // step. Unfolded, only the two arrow keys are used.
    if (folded)
    {
        if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey || code == juce::KeyPress::upKey)
        {
            run (onFold);
            return true;
        }
        if (code == juce::KeyPress::downKey)
        {
            // Tested by hand, as run takes only callbacks without arguments. The key is consumed
            // even if no callback is set.
            if (onStep != nullptr)
                onStep (20);
            return true;
        }
        return false;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // Same sign as a drag offset: negative is up, positive is down.
        if (onStep != nullptr)
            onStep (code == juce::KeyPress::upKey ? -20 : 20);
        return true;
    }
    return false;
}

void HSplitter::paint (juce::Graphics& g)
{
    // The brighter selection colour marks keyboard focus; focusGained and focusLost repaint so
    // that it follows.
    g.setColour (hasKeyboardFocus (false) ? themed (selection).brighter (0.6f) : themed (sectionBorder).brighter (0.3f));
    const float cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;
    if (! folded)
    {
        g.fillRoundedRectangle (cx - 23.0f, cy - 1.5f, 46.0f, 3.0f, 1.5f);
        return;
    }
    // Folded, an upward triangle sits between two 24-pixel bars that reach from 16 to 40 pixels on
    // either side of the centre.
    juce::Path up;
    up.addTriangle (cx - 6.0f, cy + 3.0f, cx + 6.0f, cy + 3.0f, cx, cy - 3.0f);
    g.fillPath (up);
    g.fillRoundedRectangle (cx - 40.0f, cy - 1.0f, 24.0f, 2.0f, 1.0f);
    g.fillRoundedRectangle (cx + 16.0f, cy - 1.0f, 24.0f, 2.0f, 1.0f);
}
} // namespace SideDocks
