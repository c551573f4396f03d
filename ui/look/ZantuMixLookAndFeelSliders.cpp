// Sliders of ZantuMixLookAndFeel: vertical faders with a grooved handle,
// small horizontal faders, and knobs (RotaryKnob.h).

#include "ui/look/ZantuMixLookAndFeel.h"

#include "ui/look/LookVariables.h"
#include "ui/look/RotaryKnob.h"

#include <cmath>

namespace
{
// The size a vertical handle takes when its slider carries no usable faderHandleW or faderHandleH.
// Drawing and getSliderThumbRadius both fall back on the same height, so the thumb radius matches
// the handle on screen.
constexpr double defaultHandleW = 30.0;
constexpr double defaultHandleH = 46.0;
constexpr float handleRadius = 4.0f;
constexpr float smallHandleRadius = 3.0f;
// Alpha comes first in these colours: 0x80 makes the black about half transparent.
constexpr juce::uint32 shadow = 0x80000000;
constexpr juce::uint32 liveDot = 0xFFFF9F1C;
constexpr juce::uint32 liveDotEdge = 0x99000000;

// Properties a slider may carry to change how it is drawn. Building an Identifier looks its text
// up in a shared pool, so they are made once here and not at each repaint.
const juce::Identifier faderHandleW ("faderHandleW");
const juce::Identifier faderHandleH ("faderHandleH");
const juce::Identifier arcFromEnd ("arcFromEnd");
const juce::Identifier liveProp ("liveProp");

// A numeric property; a missing or non-finite one takes the default.
double number (const juce::Component& c, const juce::Identifier& name, double fallback)
{
    const auto* v = c.getProperties().getVarPointer (name);
    // Asking for a pointer tells a property that was never set from one set to 0: zero is finite
    // and is returned as it stands.
    if (v == nullptr)
        return fallback;
    const auto d = (double) *v;
    return std::isfinite (d) ? d : fallback;
}

void line (juce::Graphics& g, float x1, float y1, float x2, float y2, float width)
{
    g.drawLine (x1, y1, x2, y2, width);
}

void drawVerticalFader (juce::Graphics& g, int x, int y, int w, int h, float p, const juce::Slider& slider)
{
    // p is the y of the handle's centre in pixels. A NaN or infinite one would spread into the
    // handle's coordinates, so nothing is drawn at all.
    if (w <= 0 || h <= 0 || ! std::isfinite (p))
        return;
    const auto cx = (float) x + (float) w / 2.0f;
    // The track stops 6 pixels short at both ends; a height below 13 leaves less than one pixel of
    // it, and the fader is skipped.
    const auto t = (float) h - 12.0f;
    if (t < 1.0f)
        return;

    g.setColour (juce::Colour (faderTrack));
    g.fillRoundedRectangle (cx - 3.0f, (float) y + 6.0f, 6.0f, t, 3.0f);
    // A stroke is centred on its path, so the outline sits half a pixel inside the fill and its
    // outer edge falls on the fill's edge.
    g.setColour (juce::Colour (separator));
    g.drawRoundedRectangle (cx - 2.5f, (float) y + 6.5f, 5.0f, std::max (t - 1.0f, 0.0f), 3.0f, 1.0f);

    const auto hw = (float) number (slider, faderHandleW, defaultHandleW);
    const auto hh = (float) number (slider, faderHandleH, defaultHandleH);
    const auto hx = cx - hw / 2.0f + 0.5f;
    // The half pixel and the size less one keep the 1 pixel border within the handle's nominal
    // size. With the default height 46 and p = 100, hy is 77.5, HH is 45 and my comes back to 100,
    // so the middle line marks the value.
    const auto hy = p - hh / 2.0f + 0.5f;
    const auto W = std::max (hw - 1.0f, 0.0f);
    const auto HH = std::max (hh - 1.0f, 0.0f);
    const auto my = hy + HH / 2.0f;
    const auto x1 = hx + 4.0f;
    const auto x2 = hx + W - 4.0f;

    // Painted back to front: the shadow lies 1.5 pixels lower, and the cap drawn over it leaves
    // just a strip showing at the bottom.
    g.setColour (juce::Colour (shadow));
    g.fillRoundedRectangle (hx, hy + 1.5f, W, HH, handleRadius);
    g.setColour (juce::Colour (faderCap));
    g.fillRoundedRectangle (hx, hy, W, HH, handleRadius);

    g.setColour (juce::Colour (faderGroove));
    // The grooves are fixed distances from the middle line and don't scale with the handle. At the
    // default height the outermost pair, 22 away, still lies inside the half height of 22.5.
    if (hh < 40.0f)
    {
        for (const auto dy : { -6.0f, 6.0f, -10.5f, 10.5f })
            line (g, x1, my + dy, x2, my + dy, 1.4f);
    }
    else
    {
        for (const auto dy : { -10.0f, 10.0f, -16.0f, 16.0f, -22.0f, 22.0f })
            line (g, x1, my + dy, x2, my + dy, 1.8f);
    }

    g.setColour (juce::Colour (faderLine));
    line (g, x1 - 1.0f, my, x2 + 1.0f, my, 1.4f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
    line (g, x1, hy + 1.0f, x2, hy + 1.0f, 1.0f);
    // The edge goes last so that the grooves and the highlight don't paint over it.
    g.setColour (juce::Colour (faderEdge));
    g.drawRoundedRectangle (hx, hy, W, HH, handleRadius, 1.0f);
}

void drawHorizontalFader (juce::Graphics& g, int x, int y, int w, int h, float p)
{
    if (w <= 0 || h <= 0 || ! std::isfinite (p))
        return;
    // The handle grows with the slider up to 26 pixels: a height of 20 gives 18, a height of 40
    // gives 26.
    const auto kh = (float) std::min (h - 2, 26);
    const auto cy = (float) y + (float) h / 2.0f;

    g.setColour (juce::Colour (faderTrack));
    g.fillRoundedRectangle ((float) x, cy - 2.5f, (float) w, 5.0f, 2.5f);
    g.setColour (juce::Colour (separator));
    g.drawRoundedRectangle ((float) x + 0.5f, cy - 2.0f, (float) std::max (w - 1, 0), 4.0f, 2.5f, 1.0f);

    // Here p is an x. The handle is a fixed 21 pixels wide, so stepping back 10.5 centres it on
    // the value.
    const auto hx = p - 10.5f;
    const auto hy = cy - kh / 2.0f + 0.5f;
    const auto K = std::max (kh - 1.0f, 0.0f);
    const auto y1 = hy + 4.0f;
    const auto y2 = hy + K - 4.0f;

    g.setColour (juce::Colour (shadow));
    g.fillRoundedRectangle (hx, hy + 1.5f, 21.0f, K, smallHandleRadius);
    g.setColour (juce::Colour (faderCap));
    g.fillRoundedRectangle (hx, hy, 21.0f, K, smallHandleRadius);

    g.setColour (juce::Colour (faderGroove));
    for (const auto dx : { -5.5f, 5.5f, -9.0f, 9.0f })
        line (g, p + dx, y1, p + dx, y2, 1.2f);

    g.setColour (juce::Colour (faderLine));
    line (g, p, y1 - 1.0f, p, y2 + 1.0f, 1.4f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
    line (g, hx + 3.0f, hy + 1.0f, hx + 18.0f, hy + 1.0f, 1.0f);
    g.setColour (juce::Colour (faderEdge));
    g.drawRoundedRectangle (hx, hy, 21.0f, K, smallHandleRadius, 1.0f);
}
} // namespace

void ZantuMixLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // sliderPos is a pixel position along the travel, a y for the vertical style and an x for the
    // horizontal one. The vertical fader also needs the slider itself, for the handle size in its
    // properties.
    if (style == juce::Slider::LinearVertical)
        drawVerticalFader (g, x, y, width, height, sliderPos, slider);
    else if (style == juce::Slider::LinearHorizontal)
        drawHorizontalFader (g, x, y, width, height, sliderPos);
    else
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, 0.0f, 0.0f, style, slider);
    juce::ignoreUnused (minSliderPos, maxSliderPos);
}

int ZantuMixLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    const auto style = slider.getSliderStyle();
    // Half of the 21 pixel handle that drawHorizontalFader paints, rounded up.
    if (style == juce::Slider::LinearHorizontal)
        return 11;
    // Half the handle height: 46 gives 23. The clamp keeps a negative or huge property within what
    // the cast to int can hold.
    if (style == juce::Slider::LinearVertical)
        return (int) std::clamp (number (slider, faderHandleH, defaultHandleH) * 0.5, 0.0, 10000.0);
    const auto side = slider.isHorizontal() ? slider.getHeight() : slider.getWidth();
    // Half the slider's thickness, at most 12: 20 pixels give 10, 40 give 12.
    return std::min (12, side / 2);
}

void ZantuMixLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto rw = (float) std::max (width - 2, 0);
    const auto rh = (float) std::max (height - 2, 0);
    const juce::Point<float> c ((float) x + 1.0f + rw / 2.0f, (float) y + 1.0f + rh / 2.0f);
    // The knob is the largest circle that fits with one pixel free on every side: 42 by 50 gives a
    // radius of 20.
    const auto r = std::min (rw, rh) / 2.0f;

    float anchor = -1.0f;
    // A range that crosses zero puts the anchor at zero and takes precedence over arcFromEnd: -12
    // to 12 without skew gives 0.5. A range that merely starts or ends at zero does not count as
    // crossing, and -1 stays when neither case applies.
    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        anchor = (float) slider.valueToProportionOfLength (0.0);
    else if (ZantuLook::flag (slider, arcFromEnd))
        anchor = 1.0f;

    drawRotaryKnob (g, juce::Colour (knobArc), ZantuLook::isEnabledWithParents (slider), slider.isMouseOverOrDragging(), false, c, r, rotaryStartAngle, rotaryEndAngle, sliderPosProportional, anchor);

    if (const auto* live = slider.getProperties().getVarPointer (liveProp))
    {
        // A live value that is not a number has no place on the arc: no dot.
        const auto raw = (double) *live;
        if (! std::isfinite (raw))
            return;
        const auto v = std::clamp (raw, 0.0, 1.0);
        // The live value is a proportion of the sweep, not a value in the slider's range. Angles
        // run clockwise from the top, hence sine for x and minus cosine for y in the dot's centre.
        const auto a = rotaryStartAngle + (float) v * (rotaryEndAngle - rotaryStartAngle);
        // Dot radius and distance from the centre follow the knob, with floors that keep the dot
        // visible on small ones. A radius of 20 gives a dot radius of 2.6 at a distance of 18.3.
        const auto e = std::max (0.13f * r, 2.2f);
        const auto d = r - 0.5f - std::max (0.12f * r, 2.0f) / 2.0f;
        const juce::Rectangle<float> dot (c.x + d * std::sin (a) - e, c.y - d * std::cos (a) - e, e * 2.0f, e * 2.0f);
        g.setColour (juce::Colour (liveDot));
        g.fillEllipse (dot);
        g.setColour (juce::Colour (liveDotEdge));
        g.drawEllipse (dot, 0.8f);
    }
}

juce::Label* ZantuMixLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The framework builds the label and the slider takes ownership of what is returned; just the
    // font and the centring are adjusted here.
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    const auto wanted = ZantuLook::font (10.0f, "Semibold");
    if (label->getFont() != wanted)
        label->setFont (wanted);
    if (label->getJustificationType() != juce::Justification::centred)
        label->setJustificationType (juce::Justification::centred);
    return label;
}
