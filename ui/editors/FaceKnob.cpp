/*
 * Draws the rotary knobs and maps their values to pointer angles. A repaint turns the current
 * value into an angle with angleOf, then hands the bounds to the skin function if one is set,
 * otherwise to paintBuiltInKnob, which chooses between a skirted and a flat painter. Those
 * painters depend only on centre, radius, angle and a look flag, so the built-in looks can also be
 * drawn without a Knob. They paint back to front, so the order of their steps matters.
 */
#include "ui/editors/FaceKnob.h"

#include "ui/controls/A11yProxy.h"

#include <cmath>

namespace Face
{
namespace
{
// The point at a distance from c, with 0 degrees straight up and angles growing clockwise; y is
// subtracted because it grows downwards. From (50, 50) with radius 10, 90 degrees gives (60, 50).
juce::Point<float> along (juce::Point<float> c, float radius, float angleDegrees)
{
    const auto a = juce::degreesToRadians (angleDegrees);
    return { c.x + radius * std::sin (a), c.y - radius * std::cos (a) };
}

juce::Rectangle<float> circle (juce::Point<float> c, float radius) { return { c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius }; }

// The distance from the first point to the second sets the gradient's radius, so an off-centre
// start reads as light from one side.
juce::ColourGradient radial (juce::uint32 from, juce::Point<float> at, juce::uint32 to, juce::Point<float> edge)
{
    return juce::ColourGradient (juce::Colour (from), at, juce::Colour (to), edge, true);
}

void paintSkirted (juce::Graphics& g, bool silver, juce::Point<float> c, float r, float a)
{
    g.setColour (juce::Colour (0x80000000));
    g.fillEllipse (circle (c + juce::Point<float> (2.0f, 5.0f), r));

    g.setGradientFill (radial (silver ? 0xfff4f4f6 : 0xff48484d, c + juce::Point<float> (-0.6f * r, -0.8f * r), silver ? 0xff5c5f66 : 0xff040405,
                               c + juce::Point<float> (0.7f * r, 0.9f * r)));
    g.fillEllipse (circle (c, r));
    g.setColour (juce::Colour (silver ? 0x8cffffff : 0x33ffffff));
    g.drawEllipse (circle (c, r - 1.0f), 1.2f);

    if (silver)
    {
        g.setColour (juce::Colour (0xff444444));
        // 48 ridges of 7.5 degrees make the full turn. They start at 0.94 r, outside the cap of
        // 0.8 r painted next.
        for (int i = 0; i < 48; ++i)
            g.drawLine ({ along (c, 0.94f * r, 7.5f * (float) i), along (c, r, 7.5f * (float) i) }, 1.2f);
    }

    const auto capR = 0.8f * r;
    g.setGradientFill (radial (silver ? 0xfffbfbfc : 0xff3a3a3f, c + juce::Point<float> (-0.5f, -0.7f) * capR, silver ? 0xff85888f : 0xff09090b,
                               c + juce::Point<float> (0.6f, 0.8f) * capR));
    g.fillEllipse (circle (c, capR));
    g.setColour (juce::Colour (silver ? 0x59000000 : 0xb2000000));
    g.drawEllipse (circle (c, capR), 1.0f);

    // The highlight ignores the angle: it stays at the upper left while the knob turns, as a
    // reflection would.
    g.setColour (juce::Colour (silver ? 0x59ffffff : 0x17ffffff));
    g.fillEllipse (c.x - 0.576f * r, c.y - 0.64f * r, 0.8f * r, 0.36f * r);

    // A bar that tapers from the centre to the tip, its corners set off at right angles to the
    // pointer. With r = 40 it is 13.6 pixels wide at the centre and 8 at the tip.
    juce::Path bar;
    const auto tip = 0.98f * r;
    bar.startNewSubPath (along (c, 0.17f * r, a - 90.0f));
    bar.lineTo (along (along (c, tip, a), 0.1f * r, a - 90.0f));
    bar.lineTo (along (along (c, tip, a), 0.1f * r, a + 90.0f));
    bar.lineTo (along (c, 0.17f * r, a + 90.0f));
    bar.closeSubPath();
    g.setColour (juce::Colour (0x73000000));
    g.fillPath (bar, juce::AffineTransform::translation (2.0f, 3.0f));
    // Runs across the bar from side to side, so this shading turns with the pointer.
    g.setGradientFill (juce::ColourGradient (juce::Colour (silver ? 0xffe4e5e8 : 0xff3b3b40), along (c, 0.17f * r, a - 90.0f),
                                             juce::Colour (silver ? 0xff9a9da4 : 0xff141416), along (c, 0.17f * r, a + 90.0f), false));
    g.fillPath (bar);
    g.setColour (juce::Colour (0x99000000));
    g.strokePath (bar, juce::PathStrokeType (1.0f));

    g.setColour (juce::Colour (silver ? 0xff141414 : 0xfff6f6f6));
    // The 2 pixel minimum takes over below a radius of about 36, keeping the line readable on
    // small knobs.
    g.drawLine ({ along (c, 0.22f * r, a), along (c, 0.96f * r, a) }, std::max (0.055f * r, 2.0f));
}

void paintFlat (juce::Graphics& g, bool brushed, juce::Point<float> c, float r, float a)
{
    g.setColour (juce::Colour (0x8c000000));
    g.fillEllipse (circle (c + juce::Point<float> (1.0f, 4.0f), r));
    g.setGradientFill (radial (0xff4a4b4f, c + juce::Point<float> (-0.3f * r, -0.45f * r), 0xff060607, c + juce::Point<float> (0.9f * r, 0.9f * r)));
    g.fillEllipse (circle (c, r));
    g.setColour (juce::Colour (0x1fffffff));
    g.drawEllipse (circle (c, r - 1.0f), 1.0f);

    if (brushed)
    {
        const auto capR = 0.6f * r;
        for (int i = 0; i < 48; ++i)
        {
            const auto from = 7.5f * (float) i;
            // Brightness runs between 150 and 235 and repeats every 180 degrees, which gives the
            // two opposite bright sectors of turned metal. Wedge 0 has grey 197.99, so its
            // channels become 167, 169 and 173, slightly blue.
            const auto grey = std::abs (std::sin (juce::degreesToRadians (from) + 0.6f)) * 85.0f + 150.0f;
            auto channel = [grey] (float less)
            { return (juce::uint8) juce::jlimit (0, 255, (int) (grey - less)); };
            juce::Path wedge;
            // Each wedge spans 7.6 degrees in steps of 7.5; the overlap hides antialiasing seams
            // between neighbours.
            wedge.addPieSegment (circle (c, capR), juce::degreesToRadians (from), juce::degreesToRadians (from + 7.6f), 0.0f);
            g.setColour (juce::Colour (channel (30.0f), channel (28.0f), channel (24.0f)));
            g.fillPath (wedge);
        }
        g.setColour (juce::Colour (0x8c000000));
        g.drawEllipse (circle (c, capR), 1.2f);
    }
    else
    {
        g.setColour (juce::Colour (0x1affffff));
        g.drawEllipse (circle (c, 0.62f * r), 1.0f);
    }

    juce::Path pointer;
    pointer.startNewSubPath (along (c, (brushed ? 0.27f : 0.12f) * r, a));
    pointer.lineTo (along (c, brushed ? r - 1.0f : 0.9f * r, a));
    g.setColour (juce::Colour (0xfff4f4f4));
    g.strokePath (pointer, juce::PathStrokeType (std::max (0.09f * r, 2.0f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

// The match is exact and case-sensitive. Callers must handle -1 themselves, since paintBuiltInKnob
// would draw it as the plain flat look.
int knobKindOf (const juce::String& name)
{
    if (name == "bakelite")
        return Knob::bakelite;
    if (name == "silver")
        return Knob::silver;
    if (name == "smooth")
        return Knob::smooth;
    if (name == "black")
        return Knob::black;
    return -1;
}

void paintBuiltInKnob (juce::Graphics& g, int kind, juce::Rectangle<float> bounds, float angleDegrees)
{
    // The shorter side decides, less a 3 pixel margin: 68 x 68 bounds give r = 31. At 6 pixels or
    // less nothing is drawn.
    const auto r = std::min (bounds.getWidth(), bounds.getHeight()) / 2.0f - 3.0f;
    if (r <= 0.0f)
        return;
    const auto c = bounds.getCentre();
    if (kind == Knob::bakelite || kind == Knob::silver)
        paintSkirted (g, kind == Knob::silver, c, r, angleDegrees);
    else
        paintFlat (g, kind == Knob::smooth, c, r, angleDegrees);
}

Knob::Knob (const ParamInfo& info, int kindNumber) : EffectKnob (info), kind (kindNumber) {}

Knob::~Knob() { skinPainter = nullptr; }

// Linear in the slider's proportion, not in the value, so a skewed range still sweeps evenly. A
// proportion of 0.25 gives 300 * 0.25 - 150 = -75 degrees.
float Knob::angleOf (double value) const
{
    // The framework asks for a mutable slider here, though the mapping reads only.
    return 300.0f * (float) const_cast<Knob*> (this)->valueToProportionOfLength (value) - 150.0f;
}

void Knob::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto angle = angleOf (getValue());
    if (skinPainter)
        skinPainter (g, bounds, angle);
    else
        paintBuiltInKnob (g, kind, bounds, angle);
}
} // namespace Face

namespace Face
{
// The functions capture this knob and read it live, so they must not outlive it. The range and
// step are copied once, when the handler is created.
std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    A11y::ValueSpec spec;
    spec.getValue = [this]
    { return getValue(); };
    spec.getText = [this]
    { return getTextFromValue (getValue()); };
    // Synchronous notification runs the slider's listeners before this returns, so a change made
    // through a screen reader reaches them like a user's drag.
    spec.setValue = [this] (double v)
    { setValue (v, juce::sendNotificationSync); };
    spec.minimum = getMinimum();
    spec.maximum = getMaximum();
    spec.step = step;
    return A11y::valueHandler (*this, juce::AccessibilityRole::slider, std::move (spec));
}
} // namespace Face
