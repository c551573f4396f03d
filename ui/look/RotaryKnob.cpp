/*
 * Paints a knob in layers, from the track arc through the value arc, end dots and shaded body to
 * the pointer. drawRotaryKnob works out one KnobArc from the radius and state, and both arcs are
 * stroked from it so that they share radius, width and fading. Later layers cover earlier ones, so
 * the order of the drawing calls matters.
 */
#include "ui/look/RotaryKnob.h"

#include "ui/look/LookVariables.h"

#include <cmath>

namespace
{
juce::Point<float> onCircle (juce::Point<float> c, float distance, float angle)
{
    // Sine gives x and negated cosine gives y because screen y grows downwards: angle 0 lies
    // straight above the centre, and a quarter turn lies to its right.
    return { c.x + distance * std::sin (angle), c.y - distance * std::cos (angle) };
}
} // namespace

juce::Colour scaledAlpha (juce::Colour colour, float factor)
{
    const auto a = std::lround ((double) colour.getAlpha() * (double) factor);
    // Limited before narrowing to a byte, since alpha 200 scaled by 1.5 is 300 and would otherwise
    // wrap to 44.
    return colour.withAlpha ((juce::uint8) std::clamp<long> (a, 0, 255));
}

void strokeKnobArc (juce::Graphics& g, const KnobArc& knob, juce::Colour colour, float fromAngle, float toAngle)
{
    if (std::abs (toAngle - fromAngle) < 0.001f)
        return;
    juce::Path arc;
    arc.addCentredArc (knob.centre.x, knob.centre.y, knob.arcRadius, knob.arcRadius, 0.0f, fromAngle, toAngle, true);
    g.setColour (scaledAlpha (colour, knob.alphaFactor));
    g.strokePath (arc, juce::PathStrokeType (knob.arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawRotaryKnob (juce::Graphics& g, juce::Colour arcColour, bool enabled, bool hover, bool dimmed, juce::Point<float> centre, float radius, float startAngle, float endAngle, float position, float anchor)
{
    KnobArc knob;
    knob.centre = centre;
    // The two factors multiply, so a disabled and dimmed knob is drawn at 0.22.
    knob.alphaFactor = (enabled ? 1.0f : 0.4f) * (dimmed ? 0.55f : 1.0f);
    knob.arcWidth = std::max (0.12f * radius, 2.0f);
    // Half the stroke lies outside the arc's radius, so it is taken off along with a half-pixel
    // margin. Radius 20 gives width 2.4 and arc radius 18.3, with the outer edge at 19.5.
    knob.arcRadius = radius - 0.5f - knob.arcWidth / 2.0f;
    const auto f = knob.alphaFactor;
    const auto value = startAngle + position * (endAngle - startAngle);

    strokeKnobArc (g, knob, juce::Colour (knobTrack), startAngle, endAngle);

    if (anchor >= 0.0f)
    {
        const auto a0 = startAngle + anchor * (endAngle - startAngle);
        // The value may lie on either side of the anchor: with anchor 0.5 and position 0.25 the
        // arc runs from 0.25 to 0.5.
        strokeKnobArc (g, knob, arcColour, std::min (value, a0), std::max (value, a0));
    }
    else
    {
        strokeKnobArc (g, knob, arcColour, startAngle, value);
    }

    const bool large = radius >= 14.0f;
    if (large)
    {
        const auto dotRadius = std::max (0.06f * radius, 1.2f);
        g.setColour (juce::Colours::white.withAlpha (alphaByte (0.9 * f)));
        for (const auto angle : { startAngle, endAngle })
        {
            const auto p = onCircle (centre, knob.arcRadius, angle);
            g.fillEllipse (p.x - dotRadius, p.y - dotRadius, dotRadius * 2.0f, dotRadius * 2.0f);
        }
    }

    const auto body = 0.86f * knob.arcRadius;
    auto k = scaledAlpha (juce::Colour (knobFlat), f);
    if (hover)
        k = k.brighter (0.06f);
    const juce::Rectangle<float> bodyArea (centre.x - body, centre.y - body, body * 2.0f, body * 2.0f);
    // Both gradient points have x = 0, so the shading runs straight down the body.
    g.setGradientFill (juce::ColourGradient (k.brighter (0.06f), 0.0f, centre.y - body, k.darker (0.08f), 0.0f, centre.y + body, false));
    g.fillEllipse (bodyArea);
    g.setColour (scaledAlpha (juce::Colour (buttonBorder), f));
    g.drawEllipse (bodyArea, 1.0f);

    g.setColour (scaledAlpha (juce::Colour (knobIndicator), f));
    g.drawLine (juce::Line<float> (onCircle (centre, 0.3f * body, value), onCircle (centre, 0.78f * body, value)), large ? 2.0f : 1.6f);
}
