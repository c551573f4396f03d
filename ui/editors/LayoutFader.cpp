/*
 * Lays out and paints a linear parameter slider. The 13-pixel end margins are stated twice, in
 * getSliderLayout, which the slider uses to turn mouse positions into values, and in positionOf,
 * which painting uses; the two must change together or the cap drifts away from the mouse. paint
 * gets its positions along the axis from positionOf and those across it from trackCentre, so
 * track, fill, marks and cap stay in line. Whether marks is empty also matters to the geometry:
 * with marks the track moves aside and the cap gets narrower.
 */
#include "ui/editors/LayoutFader.h"

#include "ui/editors/FaceSkins.h"

#include <cmath>

juce::Slider::SliderLayout LayoutFader::Laf::getSliderLayout (juce::Slider& slider)
{
    const auto w = slider.getWidth(), h = slider.getHeight();
    juce::Slider::SliderLayout layout;
    // A fader 200 pixels high has its region from 13 to 187. The built-in cap is 22 long, so at
    // either end it stops 2 pixels short of the edge. Below 26 pixels the length is held to 0
    // rather than going negative.
    layout.sliderBounds = vertical ? juce::Rectangle<int> (0, 13, w, std::max (h - 26, 0)) : juce::Rectangle<int> (13, 0, w >= 27 ? w - 26 : 0, h);
    return layout;
}

LayoutFader::LayoutFader (const ParamInfo& info, bool isVertical) : EffectKnob (info), vertical (isVertical)
{
    // Set before setLookAndFeel, so that a layout asked of laf already uses this fader's axis.
    laf.vertical = vertical;
    setSliderStyle (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setLookAndFeel (&laf);
}

// laf is a member and is destroyed before the slider base, which must not be left pointing at it.
LayoutFader::~LayoutFader() { setLookAndFeel (nullptr); }

bool LayoutFader::held() const { return dragging || isMouseButtonDown(); }

float LayoutFader::trackCentre() const
{
    const auto across = (float) (vertical ? getWidth() : getHeight());
    // Marks need room for their texts beside the track: in a vertical fader 60 pixels wide the
    // line moves from 30 to 19.2.
    return (marks.empty() ? 0.5f : 0.32f) * across;
}

float LayoutFader::positionOf (double value) const
{
    // Goes through the slider's own mapping, so a skewed range paints where the mouse finds it.
    // JUCE declares that call non-const, hence the cast.
    const auto p = (float) const_cast<LayoutFader*> (this)->valueToProportionOfLength (value);
    if (vertical)
    {
        const auto top = 13.0f, length = (float) std::max (getHeight() - 26, 0);
        // Pixels grow downwards while values grow upwards: at height 226 the length is 200, and a
        // proportion of 0.25 lands at 13 + 150 = 163.
        return top + length * (1.0f - p);
    }
    const auto length = (float) (getWidth() >= 27 ? getWidth() - 26 : 0);
    return 13.0f + length * p;
}

juce::Rectangle<float> LayoutFader::capBounds() const
{
    const auto k = marks.empty() ? 0.9f : 0.62f;
    const auto w = (float) getWidth(), h = (float) getHeight();
    auto capSize = vertical ? juce::Point<float> (std::min (k * w, 34.0f), 22.0f) : juce::Point<float> (22.0f, std::min (k * h, 34.0f));
    // A positive capW or capH replaces its own dimension only and is not bound by the 34-pixel
    // limit.
    if (capW > 0.0f)
        capSize.x = std::min (capW, 10000.0f);
    if (capH > 0.0f)
        capSize.y = std::min (capH, 10000.0f);
    const auto m = trackCentre(), at = positionOf (getValue());
    const auto centre = vertical ? juce::Point<float> (m, at) : juce::Point<float> (at, m);
    return juce::Rectangle<float> (capSize.x, capSize.y).withCentre (centre);
}

void LayoutFader::paint (juce::Graphics& g)
{
    const auto tw = juce::jlimit (1.0f, 40.0f, trackWidth);
    const auto m = trackCentre();
    const auto low = positionOf (getMinimum()), high = positionOf (getMaximum()), now = positionOf (getValue());

    // Track from the minimum's position to the maximum's, 3 pixels longer at both ends.
    const auto from = std::min (low, high) - 3.0f, to = std::max (low, high) + 3.0f;
    const auto track = vertical ? juce::Rectangle<float> (m - tw / 2.0f, from, tw, to - from) : juce::Rectangle<float> (from, m - tw / 2.0f, to - from, tw);
    const auto corner = std::min (tw / 2.0f, 3.5f);
    g.setColour (trackColour);
    g.fillRoundedRectangle (track, corner);
    g.setColour (juce::Colour (0xcc000000));
    g.drawRoundedRectangle (track, corner, 1.0f);

    // With a 7-pixel track the inset is 1.5, which leaves a fill 4 wide. The fill starts at the
    // track's end, so 3 pixels of it show even at the minimum.
    const auto j = std::min (tw / 4.0f, 1.5f);
    const auto fill = vertical ? juce::Rectangle<float> (track.getX() + j, now, tw - 2.0f * j, std::max (track.getBottom() - now, 0.0f))
                               : juce::Rectangle<float> (track.getX(), track.getY() + j, std::max (now - track.getX(), 0.0f), tw - 2.0f * j);
    g.setColour (accent.withAlpha ((juce::uint8) 0xd9));
    g.fillRoundedRectangle (fill, std::min ({ 2.0f, fill.getWidth() / 2.0f, fill.getHeight() / 2.0f }));

    if (! marks.empty())
    {
        const auto q = m + tw / 2.0f;
        g.setColour (tickColour);
        g.setFont (juce::Font (10.0f));
        for (const auto& mark : marks)
        {
            const auto at = positionOf (mark.pos);
            if (vertical)
            {
                // Truncated to a whole pixel so that the one-pixel tick stays sharp.
                g.fillRect (q + 8.0f, std::trunc (at), 6.0f, 1.0f);
                g.drawText (mark.text, juce::Rectangle<float> (q + 16.0f, at - 7.0f, std::max ((float) getWidth() - (q + 16.0f), 0.0f), 14.0f),
                            juce::Justification::centredLeft, true);
            }
            else
            {
                g.fillRect (std::trunc (at), q + 8.0f, 1.0f, 6.0f);
                g.drawText (mark.text, juce::Rectangle<float> (at - 24.0f, q + 16.0f, 48.0f, 12.0f), juce::Justification::centred, true);
            }
        }
    }

    const auto cap = capBounds();
    if (skin.isObject())
    {
        paintSkin (g, skin, { false, held(), isMouseOver() }, {}, cap, 0.0f);
        return;
    }
    g.setColour (juce::Colour (0x80000000));
    g.fillRoundedRectangle (cap.translated (1.5f, 3.0f), 4.0f);
    // Lightening shrinks a channel's distance to white, darkening scales the channel itself: 220
    // becomes about 230 and 141. Alpha is kept.
    auto shade = [this] (float factor, bool lighten)
    {
        auto channel = [&] (juce::uint8 c)
        { return (juce::uint8) (lighten ? 255.0f - (255.0f - (float) c) * factor : (float) c * factor); };
        return juce::Colour (channel (capColour.getRed()), channel (capColour.getGreen()), channel (capColour.getBlue()), capColour.getAlpha());
    };
    g.setGradientFill (juce::ColourGradient (shade (0.71428573f, true), cap.getTopLeft(), shade (0.64516133f, false), cap.getBottomRight(), false));
    g.fillRoundedRectangle (cap, 4.0f);
    g.setColour (juce::Colour (0xb2000000));
    g.drawRoundedRectangle (cap, 4.0f, 1.0f);
    g.setColour (juce::Colour (0xe6ffffff));
    if (vertical)
        g.fillRect (cap.getX() + 4.0f, cap.getCentreY() - 1.0f, cap.getWidth() - 8.0f, 2.0f);
    else
        g.fillRect (cap.getCentreX() - 1.0f, cap.getY() + 4.0f, 2.0f, cap.getHeight() - 8.0f);
}
