/*
 * Draws a transport button from three pieces of state: the fixed kind, active and blinkOn.
 * setActive changes the state and, for the record kind, starts or stops the timer; timerCallback
 * then flips blinkOn, and paintButton reads the result on the next repaint. A popup click with a
 * handler set bypasses the normal press.
 */
#include "ui/controls/TransportButton.h"

#include "ui/controls/Mods.h"
#include "ui/look/LookVariables.h"

namespace
{
bool enabledWithParents (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return false;
    return true;
}

void fillTriangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path p;
    p.addTriangle (a, b, c);
    g.fillPath (p);
}
} // namespace

namespace RetroUi
{
TransportButton::TransportButton (int kindIn, const juce::String& name) : juce::Button (name), kind (kindIn)
{
    setTitle (name);
    setWantsKeyboardFocus (true);
    // A click leaves the keyboard focus where it was, while the button can still take focus by
    // keyboard.
    setMouseClickGrabsKeyboardFocus (false);
}

TransportButton::~TransportButton()
{
    stopTimer();
}

void TransportButton::setActive (bool on)
{
    // A repeated call with the same state must not restart the timer or reset the blink phase.
    if (on == active)
        return;

    active = on;
    // Lighting up starts with the bright half, and a stop during the dark half leaves no dark
    // phase behind for the next start.
    blinkOn = true;
    if (kind == record)
    {
        if (on)
            startTimer (blinkPeriodMs);
        else
            stopTimer();
    }
    repaint();
}

void TransportButton::mouseDown (const juce::MouseEvent& e)
{
    if (Mods::popupClick (e) && onPopupMenu != nullptr)
    {
        onPopupMenu();
        return;
    }
    juce::Button::mouseDown (e);
}

void TransportButton::timerCallback()
{
    blinkOn = ! blinkOn;
    repaint();
}

void TransportButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto enabled = enabledWithParents (*this);
    // The half-pixel inset centres the 1-pixel border on whole pixels; the lower limit of 0 keeps
    // the size from going negative on an empty button.
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (0.0f, getWidth() - 1.0f), std::max (0.0f, getHeight() - 1.0f));

    // The leading :: picks the global colour; inside this class the plain name would mean the
    // button state inherited from juce::Button.
    const auto face = juce::Colour (down ? ::buttonDown : (highlighted && enabled ? buttonHover : buttonBg));
    g.setColour (face);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colour (buttonBorder));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    const auto f = enabled ? 1.0 : 0.35;
    const auto cx = r.getCentreX();
    const auto cy = r.getCentreY();
    const auto s = 0.28f * std::min (r.getWidth(), r.getHeight());

    switch (kind)
    {
        case stop:
            g.setColour (readableOn (juce::Colour (textNormal), face, captionTextContrast + 0.2).withAlpha ((float) f));
            g.fillRect (cx - 0.9f * s, cy - 0.9f * s, 1.8f * s, 1.8f * s);
            break;

        case play:
            // Green while playing, moved by the readable rule where the face is light (3:1).
            g.setColour (readableOn (juce::Colour (active ? meterGreen : textNormal), face, captionTextContrast).withAlpha ((float) f));
            fillTriangle (g, { cx + 0.5f - s, cy - s }, { cx + 0.5f - s, cy + s }, { cx + 0.5f + s, cy });
            break;

        case forward:
        {
            // Opacity is applied after the contrast choice, so the colour is chosen as if opaque
            // and a disabled glyph then fades to 0.35.
            g.setColour (readableOn (juce::Colour (textNormal), face, captionTextContrast + 0.2).withAlpha ((float) f));
            const auto o = 0.8f * s;
            // The two triangles overlap slightly: the left one's tip reaches cx + 0.25 s and the
            // right one's base starts at cx - 0.25 s.
            for (const auto x : { cx - 0.55f * s, cx + 0.55f * s })
                fillTriangle (g, { x - o, cy - o }, { x - o, cy + o }, { x + o, cy });
            break;
        }

        case record:
        {
            // Enabled, the dot's opacity is 1 when lit, 0.18 in the dark half and 0.55 when idle,
            // so a running blink dips below the idle look; disabled, each is multiplied by 0.35.
            const auto dot = active ? (blinkOn ? f : 0.18 * f) : 0.55 * f;
            // The red reads on the face when lit (3:1); idle and in the blink's dark half it
            // stays the dimmed dot that says the recorder is not taking.
            const auto glow = juce::Colour (muteRed).withAlpha (static_cast<juce::uint8> (0x73));
            const auto around = active && blinkOn ? face.overlaidWith (glow) : face;
            g.setColour (readableOn (juce::Colour (muteRed), around, captionTextContrast + 0.2).withAlpha ((float) dot));
            g.fillEllipse (cx - s, cy - s, 2.0f * s, 2.0f * s);
            if (active && blinkOn)
            {
                g.setColour (glow);
                g.drawEllipse (cx - s - 2.0f, cy - s - 2.0f, 2.0f * s + 4.0f, 2.0f * s + 4.0f, 1.2f);
            }
            break;
        }

        default: // rewind, and any unknown kind
        {
            g.setColour (readableOn (juce::Colour (textNormal), face, captionTextContrast + 0.2).withAlpha ((float) f));
            const auto o = 0.8f * s;
            for (const auto x : { cx - 0.55f * s, cx + 0.55f * s })
                fillTriangle (g, { x + o, cy - o }, { x + o, cy + o }, { x - o, cy });
            break;
        }
    }
}
} // namespace RetroUi
