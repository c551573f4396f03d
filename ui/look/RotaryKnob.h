#pragma once

// The knob painter shared by the look and feel's rotary sliders and the
// program's own knob components: a track arc, a value arc from the start (or
// from an anchor), end dots on larger knobs, a shaded body and a pointer.
// Angles are radians clockwise from twelve o'clock. Message thread only.

#include <juce_graphics/juce_graphics.h>

/** Paints a knob. anchor < 0: the value arc runs from the start; else from that proportion to the value. */
void drawRotaryKnob (juce::Graphics& g, juce::Colour arcColour, bool enabled, bool hover, bool dimmed, juce::Point<float> centre, float radius, float startAngle, float endAngle, float position, float anchor);

/** The geometry and alpha factor of the knob being drawn, shared by its arcs. */
struct KnobArc
{
    juce::Point<float> centre;
    float arcRadius = 0.0f;
    float alphaFactor = 1.0f;
    float arcWidth = 2.0f;
};

/** Strokes one arc of the knob (nothing when shorter than 0.001 rad). */
void strokeKnobArc (juce::Graphics& g, const KnobArc& knob, juce::Colour colour, float fromAngle, float toAngle);

/** A colour with its alpha scaled by a factor, rounded and limited to 255. */
juce::Colour scaledAlpha (juce::Colour colour, float factor);
