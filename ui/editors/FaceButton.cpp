/*
 * Draws the face buttons and presents them to the screen reader as checkable toggles. The button's
 * toggle state is its lit state: painting and accessibility only read it, and a click leaves it
 * alone, so whoever handles the click has to set it. A skin painter, if one is set, replaces the
 * built-in drawing; otherwise the kind number selects one of four painters. Those are plain
 * functions of size, state and text and keep nothing between calls.
 */
#include "ui/editors/FaceButton.h"

#include <cmath>

namespace Face
{
namespace
{
// The radius is not clamped; the callers here pass fixed positive ones.
juce::Rectangle<float> circle (juce::Point<float> c, float radius) { return { c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius }; }

void paintLever (juce::Graphics& g, float w, float h, bool lit)
{
    const juce::Point<float> c (w / 2.0f, h / 2.0f);
    g.setColour (juce::Colour (0x73000000));
    g.fillEllipse (c.x - 15.0f, c.y - 12.0f, 30.0f, 30.0f);
    g.setColour (juce::Colour (0xff06070a));
    g.fillEllipse (circle (c, 16.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe9eaee), c.x - 9.0f, c.y - 10.0f, juce::Colour (0xff6c6f77), c.x + 10.0f, c.y + 12.0f,
                                             true));
    g.fillEllipse (circle (c, 12.0f));
    g.setColour (juce::Colour (0xff3b3d43));
    g.drawEllipse (circle (c, 12.0f), 1.0f);
    g.setColour (juce::Colour (0xff25272b));
    g.fillEllipse (circle (c, 6.0f));

    // The 7 px kept free hold the tip's radius of 5.5 and half its outline, which leaves 1 px to
    // the edge: h = 40 gives a stem of 13. Below a height of 34 the minimum of 10 applies, from 62
    // the maximum of 24.
    const auto length = juce::jlimit (10.0f, 24.0f, h / 2.0f - 7.0f);
    // The lever points up when lit and down when not.
    const juce::Point<float> tip (c.x, lit ? c.y - length : c.y + length);
    juce::Path stem;
    stem.startNewSubPath (c);
    stem.lineTo (tip);
    const juce::PathStrokeType stroke (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (juce::Colour (0x66000000));
    // The same stem is stroked twice, first shifted as a shadow, so the shadow follows the lever
    // in both positions.
    g.strokePath (stem, stroke, juce::AffineTransform::translation (1.5f, 2.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffafafc), c.x - 4.0f, 0.0f, juce::Colour (0xff8e9199), c.x + 4.0f, 0.0f, false));
    g.strokePath (stem, stroke);

    g.setColour (juce::Colour (0xffe6e6ea));
    g.fillEllipse (circle (tip, 5.5f));
    g.setColour (juce::Colour (0xff777a82));
    g.drawEllipse (circle (tip, 5.5f), 1.0f);
}

void paintChip (juce::Graphics& g, float w, float h, bool lit, bool active, const juce::String& text)
{
    // The 1 px inset keeps the outline, which is stroked centred on this edge, inside the button's
    // bounds.
    const juce::Rectangle<float> body (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    // Lit outranks active: hovering or pressing brightens only an unlit chip.
    g.setColour (juce::Colour (lit ? 0xff5a4326 : active ? 0xff3e3e46
                                                         : 0xff34343b));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (juce::Colour (lit ? 0xffe8963a : 0xff4a4a52));
    g.drawRoundedRectangle (body, 4.0f, 1.0f);
    g.setColour (juce::Colour (lit ? 0xffffd9a8 : 0xffd7d9de));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (text, body, juce::Justification::centred, true);
}

void paintKey (juce::Graphics& g, float w, float h, bool lit, const juce::String& text)
{
    if (lit)
    {
        // A lit key looks pushed in: its top drops from 1 to 4 while the bottom stays at h - 1, so
        // at h = 30 the cap is 25 px high instead of 28. The max keeps the height from going
        // negative on a very low button.
        const juce::Rectangle<float> cap (1.0f, 4.0f, w - 2.0f, std::max (h - 5.0f, 0.0f));
        g.setColour (juce::Colour (0xff1c1e22));
        g.fillRoundedRectangle (cap, 3.0f);
        g.setColour (juce::Colour (0xffe8963a));
        g.drawRoundedRectangle (cap, 3.0f, 1.4f);
        // Left set for the text drawn after the branches; the other branch ends with its own text
        // colour in the same way.
        g.setColour (juce::Colour (0xffffd9a8));
    }
    else
    {
        const juce::Rectangle<float> cap (1.0f, 1.0f, w - 2.0f, h - 2.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4f4f6), 0.0f, 1.0f, juce::Colour (0xff8d9097), 0.0f, h - 1.0f, false));
        g.fillRoundedRectangle (cap, 3.0f);
        g.setColour (juce::Colour (0xff222222));
        g.drawRoundedRectangle (cap, 3.0f, 1.0f);
        g.setColour (juce::Colour (0xff16171a));
    }
    g.setFont (juce::Font (text.length() < 3 ? 15.0f : 12.0f, juce::Font::bold));
    // The text box moves down by the same 3 px as the cap's top, so the caption sinks with the
    // key.
    g.drawText (text, juce::Rectangle<float> (1.0f, lit ? 4.0f : 1.0f, w - 2.0f, h - 2.0f), juce::Justification::centred, true);
}

void paintStack (juce::Graphics& g, float w, float h, bool lit, bool active, const juce::String& text)
{
    // The switch box takes up to 26 px at the right edge, and the caption gets the rest less a 6
    // px gap: w = 100 puts the box at 74 and leaves 68 px of text. At 32 px or less no room for
    // text remains.
    const auto e = std::min (w, 26.0f);
    const juce::Rectangle<float> box (w - e, 2.0f, e, h - 4.0f);
    g.setColour (juce::Colour (0xff0d0d0f));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (box, 2.0f, 1.0f);
    if (lit)
    {
        g.setColour (juce::Colour (0xfff0a030));
        g.fillRect (w - e + 2.0f, h - 8.0f, e - 4.0f, 3.0f);
    }
    else
    {
        g.setColour (juce::Colour (active ? 0x17ffffff : 0x0dffffff));
        g.fillRoundedRectangle (w - e + 2.0f, 4.0f, e - 4.0f, (h - 4.0f) / 2.0f, 2.0f);
    }
    g.setColour (juce::Colour (0xffd8d8da));
    g.setFont (juce::Font (13.0f, lit ? juce::Font::bold : juce::Font::plain));
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, std::max (w - e - 6.0f, 0.0f), h), juce::Justification::centredRight, true);
}
class LitHandler : public juce::AccessibilityHandler
{
public:
    // Press and toggle both go through triggerClick, so the screen reader runs the same click
    // handling as the mouse and does not change the lit state by itself.
    explicit LitHandler (juce::Button& b)
        : juce::AccessibilityHandler (b, juce::AccessibilityRole::toggleButton,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, [&b]
                                                      { b.triggerClick(); })
                                          .addAction (juce::AccessibilityActionType::toggle, [&b]
                                                      { b.triggerClick(); })),
          button (b)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        // Checkable is reported in both states, so an unlit button is announced as off and not as
        // a button without a state.
        auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        return button.getToggleState() ? state.withChecked() : state;
    }

    // An explicitly set title wins; otherwise the caption on the button is read out.
    juce::String getTitle() const override { return button.getTitle().isNotEmpty() ? button.getTitle() : button.getButtonText(); }

private:
    // A plain reference is enough, as the button creates this handler for itself and JUCE keeps it
    // in the component.
    juce::Button& button;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Button::createAccessibilityHandler() { return std::make_unique<LitHandler> (*this); }

// Turns a kind's name into its number, matching case exactly. An unknown name gives -1, which the
// caller can test; passed on as a kind, it would be painted as a chip.
int buttonKindOf (const juce::String& name)
{
    if (name == "key")
        return Button::key;
    if (name == "chip")
        return Button::chip;
    if (name == "lever")
        return Button::lever;
    if (name == "toggle")
        return Button::toggle;
    if (name == "stack")
        return Button::stack;
    return -1;
}

Button::Button (const juce::String& title, int kindNumber) : juce::Button (title), kind (kindNumber)
{
    // Toggleable so that the screen reader hears the lit state; clicks never toggle it.
    setToggleable (true);
    setClickingTogglesState (false);
}

// Drops the painter and whatever it captured while the button's members and base are still intact.
Button::~Button() { skinPainter = nullptr; }

void Button::paintButton (juce::Graphics& g, bool hovered, bool pressed)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto lit = getToggleState();
    if (skinPainter)
    {
        // Mind the order: the skin takes pressed before hovered, the reverse of this method's own
        // parameters. Both are bools, so a swap would compile unnoticed.
        skinPainter (g, { 0.0f, 0.0f, w, h }, lit, pressed, hovered, getButtonText());
        return;
    }
    switch (kind)
    {
        case lever:
        // A toggle looks the same as a lever, and neither shows hovering or pressing.
        case toggle:
            paintLever (g, w, h, lit);
            break;
        case key:
            paintKey (g, w, h, lit, getButtonText());
            break;
        case stack:
            paintStack (g, w, h, lit, hovered || pressed, getButtonText());
            break;
        // Serves the chip and any number without a case of its own, so a button is never left
        // blank.
        default:
            paintChip (g, w, h, lit, hovered || pressed, getButtonText());
            break;
    }
}
} // namespace Face
