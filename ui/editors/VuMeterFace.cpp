/*
 * Draws one channel's needle meter and moves its needle. On each tick() the effect's reading is
 * clamped, mapped to an angle by the uneven VU scale and used as the target of a damped spring,
 * whose angle paint() then draws. The arcs, ticks, numbers and needle share the same pivot and the
 * same vuToAngle(), so the needle points at the printed marks. Screen readers get the clamped
 * reading itself and not the swinging needle. The owner sets the calibration and backlight and has
 * to call tick() 60 times a second, since the spring's time step is fixed.
 */
#include "ui/editors/VuMeterFace.h"

#include "ui/controls/A11yProxy.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
// NaN and both infinities count as the bottom of the range, so a bad reading cannot get into the
// spring, where a NaN would stay for good.
float clampedReading (float reading) { return std::isfinite (reading) ? juce::jlimit (-24.0f, 4.0f, reading) : -24.0f; }

// The sign is spoken as a word: -7 gives "minus 7 VU".
juce::String spokenVu (int n) { return (n < 0 ? tr ("minus ") + juce::String (-n) : juce::String (n)) + " VU"; }

// Pixels from the pivot. On a 250 pixel high face the pivot is at y = 266, so straight up the
// scale is at about y = 49, the needle's tip at 29 and the numbers' centres at 81.
constexpr float scaleRadius = 216.72f, tipRadius = 236.88f, labelRadius = 184.72f;

float radians (float degrees) { return degrees * juce::MathConstants<float>::pi / 180.0f; }

} // namespace

namespace VuMeterUi
{
float vuToAngle (float v)
{
    if (! std::isfinite (v) || v <= -20.0f)
        return -55.12f - std::min ((-20.0f - (std::isfinite (v) ? v : -100.0f)) * 0.2f, 3.0f);
    if (v >= 3.0f)
        return 48.76f + std::min ((v - 3.0f) * 0.5f, 3.0f);
    // Pairs of VU and degrees, ascending in VU as the search needs. Results are scaled by 1.06, so
    // the end angles -52 and 46 become the -55.12 and 48.76 used above; change them together or
    // the needle jumps at the ends.
    static constexpr float points[][2] = { { -20, -52 }, { -10, -31 }, { -7, -21 }, { -5, -12 }, { -3, -2 }, { 0, 24 }, { 1, 32 }, { 2, 39 }, { 3, 46 } };
    for (size_t i = 1; i < std::size (points); ++i)
        if (v <= points[i][0])
        {
            // Straight-line share of the segment: -1.5 lies halfway from -3 to 0, so u = 0.5, the
            // table gives 11 and the result is 11.66 degrees.
            const float u = (v - points[i - 1][0]) / (points[i][0] - points[i - 1][0]);
            return 1.06f * (points[i - 1][1] + u * (points[i][1] - points[i - 1][1]));
        }
    return 48.76f;
}

float needleTarget (float reading)
{
    return vuToAngle (clampedReading (reading));
}

// Without the backlight the brightness drops to 72 percent; hue and saturation stay.
juce::Colour dialTint (juce::uint32 argb, bool backlight)
{
    const juce::Colour c (argb);
    return backlight ? c : c.withBrightness (std::min (1.0f, c.getBrightness() * 0.72f));
}

int calibrationLevel (int index)
{
    static constexpr int levels[] = { -20, -18, -14, -12 };
    return levels[juce::jlimit (0, 3, index)];
}

Face::Face (VuMeterEffect& fx, int ch) : effect (fx), channel (ch)
{
    setTitle ((channel == 0 ? tr ("Left") : tr ("Right")) + tr (" VU meter"));
    setDescription (tr ("Needle reading in VU."));
    setAccessible (true);
}

// Centred 16 pixels below the bottom edge, outside the component, and worked out from the current
// size: (210, 266) for 420 x 250.
juce::Point<float> Face::pivot() const { return { (float) getWidth() / 2.0f, (float) getHeight() + 16.0f }; }

void Face::tick()
{
    const float reading = clampedReading (effect.needleDb (channel));
    const float target = needleTarget (reading);
    constexpr float dt = 1.0f / 60.0f;
    // A spring with a natural frequency of 5 Hz (986.96 is (10 pi) squared) and a damping ratio of
    // 0.82, so the needle overshoots very slightly. From rest and 10 degrees off target, one tick
    // gives about 164.5 degrees a second and a move of 2.74 degrees.
    needleVelocity += ((target - needleAngle) * 986.9605f - 51.52212f * needleVelocity) * dt;
    // Uses the velocity just updated; taking the old one would make the spring less stable at this
    // step size.
    needleAngle += needleVelocity * dt;
    peakLit = effect.peakLamp (channel);
    // The spoken text is looked at twice a second and set only when the whole number changes, so a
    // moving needle does not flood a screen reader.
    if (tickCount++ >= 29)
    {
        tickCount = 0;
        const int n = (int) std::lround (reading);
        if (n != lastSpokenVu)
        {
            lastSpokenVu = n;
            setDescription ((channel == 0 ? tr ("Left ") : tr ("Right ")) + spokenVu (n));
        }
    }
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Face::createAccessibilityHandler()
{
    A11y::ValueSpec spec;
    spec.getValue = [this]
    { return (double) clampedReading (effect.needleDb (channel)); };
    spec.getText = [this]
    { return spokenVu ((int) std::lround (clampedReading (effect.needleDb (channel)))); };
    // The same limits as clampedReading(), so the reported value stays inside the reported range.
    spec.minimum = -24.0;
    spec.maximum = 4.0;
    return A11y::valueHandler (*this, juce::AccessibilityRole::progressBar, std::move (spec));
}

void Face::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto p = pivot();
    // Turns an angle and a radius into a point. The cosine is negated because y grows downwards,
    // so 0 degrees is straight up.
    const auto at = [p] (float degrees, float radius)
    { return p + juce::Point<float> (std::sin (radians (degrees)), -std::cos (radians (degrees))) * radius; };

    g.setColour (juce::Colour (0xff0e0e10));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 14.0f);
    g.setColour (juce::Colour (0xff2a2a2e));
    g.fillRoundedRectangle (5.0f, 5.0f, std::max (0.0f, w - 10.0f), std::max (0.0f, h - 10.0f), 12.0f);

    {
        // The clip holds for this block and cuts off the parts of the needle and hub that lie
        // below the dial; the screws and the lamp are drawn after it is restored.
        juce::Graphics::ScopedSaveState clipped (g);
        const juce::Rectangle<float> dial (8.0f, 8.0f, std::max (0.0f, w - 16.0f), std::max (0.0f, h - 16.0f));
        juce::Path clip;
        clip.addRoundedRectangle (dial, 10.0f);
        g.reduceClipRegion (clip);

        juce::ColourGradient face (dialTint (0xfffff6d2, backlight), 0.5f * w, 0.95f * h, dialTint (0xffcdb069, backlight), 0.0f, 0.0f, true);
        face.addColour (0.55, dialTint (0xfff2de9f, backlight));
        g.setGradientFill (face);
        g.fillRect (dial);

        const auto arc = [p] (float fromDeg, float toDeg)
        {
            juce::Path path;
            path.addCentredArc (p.x, p.y, scaleRadius, scaleRadius, 0.0f, radians (fromDeg), radians (toDeg), true);
            return path;
        };
        g.setColour (juce::Colour (0xffc4342b));
        // The angles are those of 0 and 3 VU, and the dark arc runs from -20 to 0. They are
        // written out here, so a change to the scale table has to be repeated in both. Butt ends
        // let the two arcs meet at 0 without overlap.
        g.strokePath (arc (25.44f, 48.76f), juce::PathStrokeType (9.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.setColour (juce::Colour (0xff1d1a17));
        g.strokePath (arc (-55.12f, 25.44f), juce::PathStrokeType (2.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        struct Mark
        {
            float vu;
            const char* label;
        };
        static constexpr Mark marks[] = { { -20, "20" }, { -10, "10" }, { -7, "7" }, { -5, "5" }, { -3, "3" }, { 0, "0" }, { 1, "1" }, { 2, "2" }, { 3, "3" } };
        g.setFont (juce::Font (17.0f, juce::Font::bold));
        for (const auto& mark : marks)
        {
            const juce::String label (mark.label);
            // Picks 20, 10, 5, 3 and 0 for a number and a 15 pixel tick. 7, 1 and 2 get a 9 pixel
            // tick and no number. The labels carry no sign, so "3" matches at both -3 and 3.
            const bool major = label.containsChar ('0') || label == "5" || label == "3";
            const float angle = vuToAngle (mark.vu);
            g.setColour (juce::Colour (mark.vu >= 0.0f ? 0xffc4342b : 0xff1d1a17));
            g.drawLine ({ at (angle, major ? 201.72f : 207.72f), at (angle, scaleRadius) }, major ? 3.0f : 1.8f);
            if (major)
            {
                // The red numbers are a deeper red than their ticks: at 17 px and bold they read
                // as small text on the cream face, under the glass's sheen.
                if (mark.vu >= 0.0f)
                    g.setColour (juce::Colour (0xff8f261f));
                const auto q = at (angle, labelRadius);
                g.drawText (label, (int) q.x - 14, (int) q.y - 10, 28, 20, juce::Justification::centred);
            }
        }
        g.setColour (juce::Colour (0xff1d1a17));
        for (int vu : { -19, -18, -17, -16, -15, -14, -13, -12, -11, -9, -8, -6, -4, -2 })
            g.drawLine ({ at (vuToAngle ((float) vu), 210.72f), at (vuToAngle ((float) vu), scaleRadius) }, 1.0f);

        g.setFont (juce::Font (46.0f, juce::Font::bold));
        // The fixed y and the fixed radii suit a face 250 pixels high; a different height would
        // shift the lettering against the scale.
        g.drawText ("VU", (int) (0.5f * w) - 60, 150, 120, 50, juce::Justification::centred);

        // The shadow goes down before the needle, and both come after the print so that they cross
        // over it.
        const auto tip = at (needleAngle, tipRadius);
        g.setColour (juce::Colour (0x35000000));
        g.drawLine ({ p + juce::Point<float> (3.0f, 3.0f), tip + juce::Point<float> (3.0f, 4.0f) }, 4.0f);
        g.setColour (juce::Colour (0xff14110f));
        g.drawLine ({ p, tip }, 2.6f);

        // A half disc of radius 42 around the pivot, drawn after the needle to hide its root. Its
        // top reaches h - 26, so 18 pixels show above the dial's lower edge.
        juce::Path cover;
        cover.addPieSegment (juce::Rectangle<float> (84.0f, 84.0f).withCentre (p), -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, 0.0f);
        g.setColour (juce::Colour (0xff1a1816));
        g.fillPath (cover);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x57ffffff), 0.0f, 0.0f, juce::Colour (0x00ffffff), 0.45f * w, 0.5f * h, false));
        g.fillRect (dial);
        if (backlight)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x30ffb347), 0.5f * w, h, juce::Colour (0x00ffb347), 0.5f * w, 0.0f, false));
            g.fillRect (dial);
        }
        // The calibration caption is printed over the glass's glare and backlight, which
        // brightened its small letters to under 4:1 on the cream.
        g.setColour (juce::Colour (0xff5a5348));
        g.setFont (juce::Font (10.0f));
        g.drawText ((channel == 0 ? "L" : "R") + juce::String ("   0 VU = ") + juce::String (calibrationLevel (calibration)) + tr (" dBFS"), 34, (int) h - 30, 200,
                    14, juce::Justification::centredLeft);
    }

    g.setColour (juce::Colour (0xff111111));
    // The right and lower screws start at 26 from the edge because they are 8 wide, which leaves
    // the same 18 pixel margin on all sides.
    for (auto corner : { juce::Point<float> (18.0f, 18.0f), { w - 26.0f, 18.0f }, { 18.0f, h - 26.0f }, { w - 26.0f, h - 26.0f } })
        g.fillEllipse (corner.x, corner.y, 8.0f, 8.0f);

    g.setColour (juce::Colour (peakLit ? 0xffff4a3a : 0xff5a1f1a));
    g.fillEllipse (w - 51.0f, 29.0f, 14.0f, 14.0f);
    if (peakLit)
    {
        g.setColour (juce::Colour (0x66ff4a3a));
        // The translucent halo shares the lamp's centre, (w - 44, 36), and is 26 pixels wide
        // against 14.
        g.fillEllipse (w - 57.0f, 23.0f, 26.0f, 26.0f);
    }
    g.setColour (juce::Colour (0xff7a2a22));
    g.setFont (juce::Font (8.0f, juce::Font::bold));
    g.drawText (tr ("PEAK"), (int) w - 74, 44, 56, 10, juce::Justification::centredRight);
}
} // namespace VuMeterUi
