/*
 * Draws the player's transport keys and small LED toggles, and sorts a key's clicks into plain
 * presses and right clicks. mouseDown decides whether a press belongs to the key's own menu, the
 * learn menu or the base button, and leaves its decision in two flags that mouseUp reads and
 * clears. Painting works in two passes: the face is drawn first and notes the colours the glyph
 * will stand on, then the glyph's colour is chosen against those. The accessibility handler offers
 * the same press and menu actions, and is rebuilt when the menu action changes.
 */
#include "media/ui/ProKey.h"

#include "ui/controls/FaderMidi.h"
#include "ui/look/KeyFill.h"
#include "ui/look/LookVariables.h"
#include "ui/look/WindowSettle.h"

#include <array>
#include <cmath>
#include <utility>

namespace
{
// Walks from c up to its topmost parent; one disabled component on the way is enough. paintButton
// dims a key by this, so a key inside a disabled panel fades too.
bool enabledWithParents (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return false;
    return true;
}

juce::Path triangle (float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path p;
    p.addTriangle (x1, y1, x2, y2, x3, y3);
    return p;
}

// The actions hold k by reference, which is sound because a component owns its accessibility
// handler. The press goes through triggerClick, so it reaches the same onClick as a mouse click.
juce::AccessibilityActions keyActions (RecorderUi::ProKey& k, bool withMenu)
{
    auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&k]
                                                           { k.triggerClick(); });
    if (withMenu)
        actions.addAction (juce::AccessibilityActionType::showMenu, [&k]
                           {
                               // Asked again when the action runs, because onRightClick may have
                               // been emptied since the handler was built.
                               if (k.onRightClick)
                                   k.onRightClick(); });
    return actions;
}

// A key as a button: press, and show menu when it has its own menu; its title and toggle state.
class KeyHandler : public juce::AccessibilityHandler
{
public:
    // withMenu fixes the list of actions for this handler's lifetime, which is why setRightClick
    // has to invalidate the handler.
    KeyHandler (RecorderUi::ProKey& k, bool withMenu)
        : juce::AccessibilityHandler (k, juce::AccessibilityRole::button, keyActions (k, withMenu)), key (k)
    {
    }

    juce::String getTitle() const override
    {
        const auto title = key.getTitle();
        // An emptied title falls back to the text on the key, so the key is still announced by a
        // name.
        return title.isNotEmpty() ? title : key.getButtonText();
    }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState();
        // A key whose clicks do not toggle counts as checkable while it is on. PLAY is such a key:
        // its owner sets the toggle state while a song plays, so it then reads as checked, and as
        // a plain button once stopped.
        if (key.getClickingTogglesState() || key.getToggleState())
        {
            state = state.withCheckable();
            if (key.getToggleState())
                state = state.withChecked();
        }
        return state;
    }

private:
    RecorderUi::ProKey& key;
};
} // namespace

namespace RecorderUi
{
ProKey::ProKey (const juce::String& name, int k) : juce::Button (name), kind (k)
{
    setButtonText (name);
    setTitle (name);
}

void ProKey::setRightClick (std::function<void()> action)
{
    onRightClick = std::move (action);
    // The handler learns at construction whether there is a menu. Without this, a handler built
    // earlier would go on offering the old set of actions.
    invalidateAccessibilityHandler();
}

void ProKey::mouseDown (const juce::MouseEvent& e)
{
    // Both flags start afresh at each press, so a press whose release never arrived cannot swallow
    // the next one.
    swallowRelease = false;
    menuOnRelease = false;
    if (e.mods.isPopupMenu())
    {
        // The key's own menu wins over the learn menu. The PLAY key has both a menu and a
        // learnTarget, and puts the learn items into its own menu.
        if (onRightClick)
        {
            // The key's own menu opens once the click is over and the window manager's answer
            // to the raise every press asks for has been read: it comes as a configure event
            // of the window, which closes any menu open by then (WindowSettle).
            swallowRelease = true;
            menuOnRelease = true;
            return;
        }
        if (learnTarget.isNotEmpty())
        {
            // The learn menu opens at the press, so the release is merely swallowed; menuOnRelease
            // stays false. The base class never sees this press and therefore reports no click.
            swallowRelease = true;
            FaderMidi::showMenuAtMouse (learnTarget);
            return;
        }
    }
    // A right click on a key with neither menu also comes here and is handled as an ordinary
    // press.
    juce::Button::mouseDown (e);
}

void ProKey::mouseUp (const juce::MouseEvent& e)
{
    if (swallowRelease)
    {
        swallowRelease = false;
        // Reads the flag and clears it in one step, so one press opens the menu at most once.
        if (std::exchange (menuOnRelease, false))
        {
            // The callback runs later, when the key may have been deleted or lost its action; both
            // are tested before the call.
            WindowSettle::afterWindowManager (*this, [safe = juce::Component::SafePointer<ProKey> (this)]
                                              {
                                                  if (safe != nullptr && safe->onRightClick)
                                                      safe->onRightClick(); });
        }
        return;
    }
    juce::Button::mouseUp (e);
}

std::unique_ptr<juce::AccessibilityHandler> ProKey::createAccessibilityHandler()
{
    return std::make_unique<KeyHandler> (*this, (bool) onRightClick);
}

void ProKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool on = getToggleState();
    const float fade = enabledWithParents (*this) ? 1.0f : 0.4f;
    // One pixel is left free around the face for its outline and ring; jmax keeps a tiny key from
    // getting a negative size.
    const juce::Rectangle<float> area (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));

    juce::Colour base = kind == record ? juce::Colour (muteRed)
                        : kind == play ? juce::Colour (meterGreen).darker (0.15f)
                                       : juce::Colour (buttonBg).brighter (0.1f);
    juce::Colour face = base;
    juce::Rectangle<float> f = area;
    // The colours of the face the icon stands on, from its top rows to its bottom ones.
    std::array<juce::Colour, 4> iconGrounds {};

    if (down || on)
    {
        const auto c = base.darker (down ? 0.25f : 0.12f);
        face = c;
        g.setColour (juce::Colours::black.withAlpha (0.45f * fade));
        g.fillRoundedRectangle (area, 7.0f);
        // The pressed face starts 1.5 pixels lower than the raised one but ends at the same edge.
        // At h = 34, innerH is 30.5, so it runs from 2.5 to 33 while area runs from 1 to 33; the
        // strip of area left above it looks like the shaded rim of a hollow.
        const float innerH = juce::jmax (h - 3.5f, 0.0f);
        f = { 1.0f, 2.5f, w - 2.0f, innerH };
        juce::ColourGradient fill (c.darker (0.35f), 0.0f, 2.5f, c.brighter (0.08f), 0.0f, 2.5f + innerH, false);
        fill.addColour (0.5, c);
        g.setGradientFill (fill);
        // Opacity belongs to the current fill, so it has to be set after setGradientFill; set
        // before, it would be lost with the replaced fill.
        g.setOpacity (fade);
        g.fillRoundedRectangle (f, 7.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f * fade), 0.0f, 2.5f,
                                                 juce::Colours::transparentBlack, 0.0f, 2.5f + 0.35f * innerH, false));
        g.fillRoundedRectangle (f, 7.0f);
        g.setColour (juce::Colours::black.withAlpha (0.7f * fade));
        g.drawRoundedRectangle (f, 7.0f, 1.2f);
        g.setColour (juce::Colours::white.withAlpha (0.12f * fade));
        g.drawLine (7.0f, innerH + 2.0f, w - 7.0f, innerH + 2.0f, 1.0f);
        iconGrounds = { c.darker (0.35f).interpolatedWith (c, 0.6f), c, c, c.brighter (0.08f).interpolatedWith (c, 0.4f) };
    }
    else
    {
        const auto o = highlighted ? base.brighter (0.1f) : base;
        juce::ColourGradient fill (o.brighter (0.35f), 0.0f, 1.0f, o.darker (0.3f), 0.0f, h - 1.0f, false);
        fill.addColour (0.48, o);
        fill.addColour (0.52, o.darker (0.12f));
        g.setGradientFill (fill);
        g.setOpacity (fade);
        g.fillRoundedRectangle (area, 7.0f);
        g.setColour (juce::Colour (buttonBorder));
        g.drawRoundedRectangle (area, 7.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.15f * fade));
        // The sheen covers the upper half. At h = 34 it ends near y = 16.4, just where the
        // gradient steps at 0.48 of the face, so the first two icon grounds include the sheen and
        // the last two do not.
        g.fillRoundedRectangle ({ 4.0f, 3.0f, w - 8.0f, 0.42f * (h - 2.0f) }, 5.0f);
        const auto sheen = juce::Colours::white.withAlpha (0.15f);
        // These are the gradient's colours at the rows the icon spans, about 0.2 to 0.8 of the
        // face. 0.4 of the way back from o to the top colour's end gives 0.19, and 0.6 of the way
        // from 0.52 to the bottom gives 0.81. Change them together with the gradient stops.
        iconGrounds = { o.brighter (0.35f).interpolatedWith (o, 0.4f).overlaidWith (sheen), o.overlaidWith (sheen), o.darker (0.12f),
                        o.darker (0.12f).interpolatedWith (o.darker (0.3f), 0.6f) };
    }

    if (on && (kind == play || kind == record))
    {
        const auto now = clockMs ? clockMs() : juce::Time::getMillisecondCounter();
        // The play ring is steady; the record ring is lit for 500 ms and dark for 500 ms. At 1200
        // ms, 1200 / 500 is 2, which is even, so it is lit.
        if (kind == play || (now / 500) % 2 == 0)
        {
            // The cast picks the 0 to 255 overload of withAlpha, so 0x80 is about half opaque.
            g.setColour (face.withAlpha ((juce::uint8) 0x80).withMultipliedAlpha (fade));
            g.drawRoundedRectangle (f.expanded (1.0f), 8.0f, 2.0f);
        }
    }

    // u is the unit the glyphs are measured in, so they scale with the key's shorter side. A 40 by
    // 34 key that is up has a face of 38 by 32, hence u = 9.6.
    const float u = 0.3f * juce::jmin (f.getWidth(), f.getHeight());
    const float cx = f.getCentreX(), cy = f.getCentreY();
    // White where it reads on the face, else moved by the readable rule (an icon asks 3:1).
    const auto iconColour = [&iconGrounds] (juce::Colour preferred, double margin = 0.0)
    { return readableOnAll (preferred, iconGrounds, captionTextContrast + margin); };
    g.setColour (iconColour (juce::Colours::white).withAlpha (fade));
    switch (kind)
    {
        case previous:
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (cx - 1.3f * u, cy - u, cx - 0.95f * u, cy + u));
            g.fillPath (triangle (cx + 0.8f * u, cy - u, cx + 0.8f * u, cy + u, cx - 0.7f * u, cy));
            break;
        case back5:
            g.fillPath (triangle (cx - 0.3f * u, cy - 0.8f * u, cx - 0.3f * u, cy + 0.8f * u, cx - 1.5f * u, cy));
            g.fillPath (triangle (cx + 0.9f * u, cy - 0.8f * u, cx + 0.9f * u, cy + 0.8f * u, cx - 0.3f * u, cy));
            break;
        case stop:
            g.fillRoundedRectangle (juce::Rectangle<float> (1.7f * u, 1.7f * u).withCentre ({ cx, cy }), 1.5f);
            break;
        case play:
            g.fillPath (triangle (cx - 0.7f * u, cy - 1.1f * u, cx - 0.7f * u, cy + 1.1f * u, cx + 0.95f * u, cy));
            break;
        case record:
            g.fillEllipse (juce::Rectangle<float> (1.9f * u, 1.9f * u).withCentre ({ cx, cy }));
            break;
        case forward5:
            g.fillPath (triangle (cx - 1.2f * u, cy - 0.8f * u, cx - 1.2f * u, cy + 0.8f * u, cx, cy));
            g.fillPath (triangle (cx, cy - 0.8f * u, cx, cy + 0.8f * u, cx + 1.2f * u, cy));
            break;
        case next:
            g.fillPath (triangle (cx - 0.9f * u, cy - u, cx - 0.9f * u, cy + u, cx + 0.6f * u, cy));
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (cx + 0.95f * u, cy - u, cx + 1.3f * u, cy + u));
            break;
        case loop:
        case shuffle:
        {
            // Thin strokes, whose edges blend into the face: set with a margin past the rule.
            g.setColour (iconColour (on ? juce::Colour (meterGreen).brighter (0.5f) : juce::Colours::white, 0.5).withMultipliedAlpha (fade));
            const juce::PathStrokeType stroke (juce::jmax (0.28f * u, 1.4f), juce::PathStrokeType::curved, juce::PathStrokeType::butt);
            const float a = 0.55f * u, yT = cy - 0.75f * u, yB = cy + 0.75f * u;
            juce::Path lines;
            if (kind == loop)
            {
                lines.addRoundedRectangle (cx - 1.25f * u, yT, 2.5f * u, 1.5f * u, 0.5f * u);
                g.strokePath (lines, stroke);
                // The upper arrowhead points right and the lower one left, so the loop reads as
                // running clockwise.
                g.fillPath (triangle (cx + 0.05f * u, yT - a, cx + 0.05f * u, yT + a, cx + 0.05f * u + 1.4f * a, yT));
                g.fillPath (triangle (cx - 0.05f * u, yB - a, cx - 0.05f * u, yB + a, cx - 0.05f * u - 1.4f * a, yB));
            }
            else
            {
                // Two separate sub-paths, one falling and one rising, cross at the centre; each
                // ends at the right, where it gets its arrowhead.
                lines.startNewSubPath (cx - 1.3f * u, yT);
                lines.lineTo (cx - 0.85f * u, yT);
                lines.lineTo (cx + 0.4f * u, yB);
                lines.lineTo (cx + 0.85f * u, yB);
                lines.startNewSubPath (cx - 1.3f * u, yB);
                lines.lineTo (cx - 0.85f * u, yB);
                lines.lineTo (cx + 0.4f * u, yT);
                lines.lineTo (cx + 0.85f * u, yT);
                g.strokePath (lines, stroke);
                for (const float y : { yT, yB })
                    g.fillPath (triangle (cx + 0.85f * u, y - a, cx + 0.85f * u, y + a, cx + 0.85f * u + 1.4f * a, y));
            }
            break;
        }
        // kind is a plain int, so a value outside the enum paints a bare face.
        default:
            break;
    }

    // A property that was not set reads as false. The halo and the dot share a centre, 7 pixels in
    // from the right and from the top of the face: 12.5 - 5.5 and 10.5 - 3.5.
    if (kind == record && (bool) getProperties()[retroProperty])
    {
        const juce::Colour amber (0xffffcf5a);
        g.setColour (amber.withAlpha (0.35f * fade));
        g.fillEllipse (f.getRight() - 12.5f, f.getY() + 1.5f, 11.0f, 11.0f);
        g.setColour (amber.withAlpha (fade));
        g.fillEllipse (f.getRight() - 10.5f, f.getY() + 3.5f, 7.0f, 7.0f);
    }
}

ProToggle::ProToggle (const juce::String& name) : juce::Button (name)
{
    setButtonText (name);
    setTitle (name);
    // The base class flips the state before it calls onClick, so a toggle's onClick reads the new
    // state.
    setClickingTogglesState (true);
}

juce::Colour toggleTextOn (juce::Colour face)
{
    const double r = face.getFloatRed(), gr = face.getFloatGreen(), b = face.getFloatBlue();
    // A weighted brightness whose weights add up to 1. Pure green gives 0.83 and takes dark text;
    // pure red gives 0.49 and takes white; a mid grey of 0.5 gives 0.5 and takes white.
    const double brightness = std::sqrt (0.241 * r * r + 0.691 * gr * gr + 0.068 * b * b);
    return brightness > 0.62 ? juce::Colour (0xff15161a) : juce::Colours::white;
}

namespace
{
// Shared by toggleWidthFor and paintButton, so the measured width matches where the text is drawn.
constexpr float toggleTextX = 20.0f;
juce::Font toggleFont() { return juce::Font (10.0f, juce::Font::bold); }
} // namespace

int toggleWidthFor (const ProToggle& toggle, int minWidth)
{
    // With a word 30.2 pixels wide the sum is 50.2, rounded up to 51, plus 4 makes 55. Rounding
    // down could cut the last letter.
    return std::max (minWidth, (int) std::ceil (toggleTextX + toggleFont().getStringWidthFloat (toggle.getButtonText())) + 4);
}

void ProToggle::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool on = getToggleState();
    const juce::Rectangle<float> area (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    // The lit face is moved, no more than needed, until its text reads as small text asks (a
    // mid-grey lit face holds white at 3.4:1).
    const auto litFace = juce::Colour (buttonBg).brighter (0.55f);
    const auto lit = keyFillUnder (litFace, toggleTextOn (litFace));
    juce::Colour led, text;
    std::array<juce::Colour, 2> lampFace;
    if (on)
    {
        g.setColour (lit);
        g.fillRoundedRectangle (area, 3.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.5f), 0.0f, 0.5f, juce::Colours::transparentBlack,
                                                 0.0f, 0.5f + 0.45f * (h - 1.0f), false));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawRoundedRectangle (area, 3.0f, 1.2f);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.drawLine (3.5f, h - 1.0f, w - 3.5f, h - 1.0f, 1.0f);
        led = juce::Colour (meterGreen);
        lampFace = { lit, lit };
        // Asked of litFace and not of lit: the fill was fitted to this very text colour, and
        // asking again with the moved face might turn the answer round.
        text = toggleTextOn (litFace);
    }
    else
    {
        const auto base = juce::Colour (highlighted ? buttonHover : buttonBg);
        g.setGradientFill (juce::ColourGradient (base.brighter (0.12f), 0.0f, 0.5f, base.darker (0.15f), 0.0f, h - 0.5f, false));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (juce::Colour (buttonBorder));
        g.drawRoundedRectangle (area, 3.0f, 1.0f);
        led = juce::Colour (knobTrack);
        lampFace = { base.brighter (0.12f), base.darker (0.15f) };
        // The theme's dim text, kept readable on both ends of the key's gradient as small text
        // asks (a steel key holds a light dim text at 2.6:1).
        text = readableOn (readableOn (juce::Colour (textDim), base.brighter (0.12f)), base.darker (0.15f));
    }
    // A lit toggle looks pressed in, so its lamp and its text move down by one pixel.
    const float d = on ? 1.0f : 0.0f;
    const juce::Rectangle<float> lamp (8.5f, (h - 1.0f) / 2.0f + 0.5f - 3.5f + d, 7.0f, 7.0f);
    g.setColour (led);
    g.fillEllipse (lamp);
    // The lamp keeps its lit and unlit colours; its rim stands out from the face (3:1, as an
    // icon asks, with a margin: the rim's inner edge shares its pixels with the lamp), so the
    // lamp is seen on every theme's key, lit or not.
    g.setColour (readableOnAll (led, lampFace, captionTextContrast + 1.0));
    // Reduced by half the line's width, so the rim stays inside the lamp's circle.
    g.drawEllipse (lamp.reduced (0.7f), 1.4f);
    g.setColour (text);
    g.setFont (toggleFont());
    g.drawText (getButtonText(), juce::Rectangle<float> (toggleTextX, d, juce::jmax (w - toggleTextX, 0.0f), h), juce::Justification::centredLeft, true);
}
} // namespace RecorderUi
