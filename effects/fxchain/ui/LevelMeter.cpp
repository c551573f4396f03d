/*
 * Paints a level bar and separates clicks, drags and menu requests on a slot's button. The meter
 * asks its level function for a value on each paint, bends it through fillFraction and fills that
 * share of its length. The chip withholds mouse events from the base button once a press has
 * become a drag, so a drop does not also count as a click.
 */
#include "effects/fxchain/ui/LevelMeter.h"

#include "ui/look/Cursors.h"
#include <array>
#include <cmath>

namespace ChannelStrip
{
LevelMeter::LevelMeter (std::function<float()> levelDb) : level (std::move (levelDb))
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

// Interpolates linearly between neighbouring scale points: -12 dB lies 3/5 of the way from -15 to
// -10, giving 0.54 + 0.6 * 0.11 = 0.606.
float LevelMeter::fillFraction (float db)
{
    struct Point
    {
        float db, u;
    };
    static constexpr std::array<Point, 10> scale { { { -60.0f, 0.0f },
                                                     { -50.0f, 0.05f },
                                                     { -40.0f, 0.11f },
                                                     { -30.0f, 0.22f },
                                                     { -20.0f, 0.42f },
                                                     { -15.0f, 0.54f },
                                                     { -10.0f, 0.65f },
                                                     { -6.0f, 0.77f },
                                                     { -3.0f, 0.88f },
                                                     { 0.0f, 1.0f } } };
    // NaN would pass the clamp and fail each comparison, ending as a full bar; non-finite levels
    // show as empty instead.
    if (! std::isfinite (db))
        db = -60.0f;
    db = juce::jlimit (-60.0f, 0.0f, db);
    for (size_t i = 1; i < scale.size(); ++i)
        if (db <= scale[i].db)
        {
            const auto& a = scale[i - 1];
            const auto& b = scale[i];
            const float u = a.u + (db - a.db) / (b.db - a.db) * (b.u - a.u);
            return juce::jlimit (0.0f, 1.0f, u);
        }
    return 1.0f;
}

void LevelMeter::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0xff101014));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 3.0f);
    const float u = fillFraction (level ? level() : -100.0f);
    const juce::Colour green (0xff40c040), amber (0xffe0c040), red (0xffe04040);
    if (w > 2 * h)
    {
        // The gradient spans the whole meter, not the filled part, so a colour keeps its place on
        // the scale whatever the level.
        juce::ColourGradient grad (green, 1.0f, 0.0f, red, (float) (w - 1), 0.0f, false);
        grad.addColour (0.7, green);
        grad.addColour (0.86, amber);
        const float len = std::round ((float) (w - 2) * u);
        if (len <= 0.0f)
            return;
        g.setGradientFill (grad);
        g.fillRoundedRectangle (1.0f, 1.0f, len, (float) (h - 2), 2.0f);
    }
    else
    {
        // At 100 px height red reaches down to about y = 5, amber sits near y = 10, and from y =
        // 35 downwards the bar is green.
        juce::ColourGradient grad (red, 0.0f, 1.0f, green, 0.0f, 0.35f * (float) h, false);
        grad.addColour (0.12, red);
        grad.addColour (0.26, amber);
        const float b = std::round ((float) (h - 2) * u);
        if (b <= 0.0f)
            return;
        g.setGradientFill (grad);
        g.fillRoundedRectangle (1.0f, (float) (h - 1) - b, (float) (w - 2), b, 2.0f);
    }
}

void SlotChip::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    if (e.mods.isPopupMenu())
    {
        // Returns without the base call, so the button is not pressed by a menu click.
        if (onMenu)
            onMenu();
        return;
    }
    juce::TextButton::mouseDown (e);
}

void SlotChip::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || dragging)
        return;
    // The distance is rounded first, so 6.4 px is still a click. Once set, dragging lasts until
    // the release, even if the pointer returns.
    if (juce::roundToInt (e.getPosition().toFloat().getDistanceFrom (e.getMouseDownPosition().toFloat())) > 6)
    {
        dragging = true;
        setMouseCursor (ZantuLook::draggingHandCursor());
        return;
    }
    juce::TextButton::mouseDrag (e);
}

void SlotChip::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    if (! dragging)
    {
        juce::TextButton::mouseUp (e);
        return;
    }
    dragging = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // The base class saw the press but not the release, so the pressed look is cleared by hand.
    setState (juce::Button::buttonNormal);
    if (onDrop)
        onDrop (e.getScreenPosition());
}
} // namespace ChannelStrip
