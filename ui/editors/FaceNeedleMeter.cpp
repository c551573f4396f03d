/*
 * Moves and draws an analogue needle meter. A reading is mapped to a place between 0 and 1 on the
 * scale, a damped spring carries the needle one step towards it per call, and a repaint follows
 * that draws from the stored position. Ticks, numbers, legend and needle share one geometry: a
 * face inset by 11 pixels, a pivot below its lower edge and a sweep of 96 degrees. The formulas
 * for the face and the pivot are repeated in several functions, so a change to one has to be made
 * in the others too.
 */
#include "ui/editors/FaceNeedleMeter.h"

#include "ui/look/text/Translation.h"

#include <cmath>

namespace Face
{
namespace
{
constexpr float stiffness = 1421.223f; // (2 pi 6 Hz) squared
constexpr float damping = 60.31858f; // 2 x 0.8 x 2 pi 6 Hz
// The spring measures no time: one call is one step, so calls at another rate would change the
// needle's speed.
constexpr float ticksPerSecond = 60.0f;

// Angle 0 points straight up and positive angles lean right; the cosine is subtracted because y
// grows downwards. From pivot (100, 133) with radius 70, angle 0 gives (100, 63).
juce::Point<float> along (juce::Point<float> pivot, float radius, float angleDegrees)
{
    const auto a = juce::degreesToRadians (angleDegrees);
    return { pivot.x + radius * std::sin (a), pivot.y - radius * std::cos (a) };
}
} // namespace

float NeedleMeter::targetOf (Face f, float v)
{
    // NaN is caught first, since it would fail the comparisons below and could reach the needle's
    // position, where it would stay.
    if (std::isnan (v))
        return 0.0f;
    if (f == Face::gainReduction)
    {
        // Gain reduction arrives as negative dB and the scale runs backwards: -6 gives q = 0.3 and
        // a target of 0.7. A positive reading rests at 0 dB on the right.
        const auto q = v / -20.0f;
        return q < 0.0f ? 1.0f : 1.0f - std::min (q, 1.0f);
    }
    // 23 dB span the scale from -20 to +3, so 0 VU lands at 20 / 23 = 0.87.
    return juce::jlimit (0.0f, 1.0f, (v + 20.0f) / 23.0f);
}

void NeedleMeter::setValue (float v)
{
    const auto target = targetOf (face, v);
    // The position step uses the new velocity, so a changed reading moves the needle in the same
    // call. From rest at 1 with target 0, the velocity becomes -23.7 and the position 1 - 0.395 =
    // 0.605. The limits below leave 5 % of overshoot at either end.
    velocity += ((target - position) * stiffness - velocity * damping) / ticksPerSecond;
    position = juce::jlimit (-0.05f, 1.05f, position + velocity / ticksPerSecond);
    if (! std::isfinite (velocity))
        velocity = 0.0f;

    // The test sees the count before it is raised: 29 calls pass with 0 to 28, and the 30th sees
    // 29 and enters.
    if (readingTicks++ > 28)
    {
        readingTicks = 0;
        // A reading far outside any scale is held to it, so the rounding stays defined.
        const auto n = (int) std::nearbyint (std::isfinite (v) ? juce::jlimit (-1000.0f, 1000.0f, v) : -1000.0f);
        if (n != lastReading)
        {
            lastReading = n;
            if (face == Face::gainReduction)
                setDescription (tr ("Gain reduction ") + juce::String (-n) + tr (" decibels."));
            else
                setDescription (tr ("Output level ") + juce::String (n) + " VU.");
        }
    }
    repaint();
}

juce::Rectangle<float> NeedleMeter::numberBox (float w, float h, float p)
{
    const auto fh = std::max (h - 22.0f, 0.0f);
    const juce::Point<float> pivot (w / 2.0f, 11.0f + 1.22f * fh);
    const auto at = along (pivot, 0.98f * fh - 28.0f, 96.0f * p - 48.0f);
    // A whole-pixel centre gives the 26 x 14 box whole-pixel edges, so the conversion to integers
    // in paint moves nothing.
    return juce::Rectangle<float> (26.0f, 14.0f).withCentre (at.roundToInt().toFloat());
}

juce::Rectangle<float> NeedleMeter::legendBox (float w, float h, float textWidth)
{
    // Under every number whose box reaches into the legend's width (their glyphs take at most
    // 20 x 11 of the 26 x 14 box), or at 62 % of the face where that is lower; never out of the face.
    const auto fw = std::max (w - 22.0f, 0.0f), fh = std::max (h - 22.0f, 0.0f);
    auto top = 11.0f + std::trunc (0.62f * fh);
    // All 21 tick positions are tried instead of one face's numbers, so the result does not depend
    // on which face is shown. Numbers sink towards the ends of the arc, so a wider legend is
    // pushed lower.
    for (int i = 0; i <= 20; ++i)
    {
        const auto glyphs = numberBox (w, h, (float) i / 20.0f).withSizeKeepingCentre (20.0f, 11.0f);
        if (std::abs (glyphs.getCentreX() - w / 2.0f) < textWidth / 2.0f + 10.0f)
            top = std::max (top, std::ceil (glyphs.getBottom()) - 1.0f);
    }
    // This limit comes last, so on a low face it wins over the distance to the numbers.
    top = std::min (top, 11.0f + fh - 13.0f);
    return { 11.0f, top, std::round (fw), 14.0f };
}

void NeedleMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto fw = std::max (w - 22.0f, 0.0f), fh = std::max (h - 22.0f, 0.0f);
    const juce::Rectangle<float> faceArea (11.0f, 11.0f, fw, fh);
    const juce::Point<float> pivot (w / 2.0f, 11.0f + 1.22f * fh);
    const auto radius = 0.98f * fh;
    const auto isVu = face == Face::vu;

    g.setColour (juce::Colour (0x80000000));
    g.fillRoundedRectangle (2.5f, 5.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f), 9.0f);

    const juce::Rectangle<float> bezel (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f));
    g.setGradientFill (blackBezel ? juce::ColourGradient (juce::Colour (0xff2a2a2c), 0.0f, 0.0f, juce::Colour (0xff060607), 0.0f, h, false)
                                  : juce::ColourGradient (juce::Colour (0xff8a8e96), 0.0f, 0.0f, juce::Colour (0xff3b3d43), 0.0f, h, false));
    g.fillRoundedRectangle (bezel, 9.0f);
    g.setColour (juce::Colour (blackBezel ? 0xff000000 : 0xff2a2b2f));
    g.drawRoundedRectangle (bezel, 9.0f, 1.5f);

    g.setColour (juce::Colour (0x33ffffff));
    g.drawLine (8.0f, 2.0f, w - 8.0f, 2.0f, 1.2f);
    g.setColour (juce::Colour (0x59000000));
    g.fillRoundedRectangle (8.0f, 8.0f, fw + 6.0f, fh + 6.0f, 5.0f);

    // The bezel is finished by now; from here the rounded face cuts off what is drawn, including
    // the needle's lower part, whose pivot lies below the face.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (faceArea, 6.0f);
    g.reduceClipRegion (clip);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffff6d2), w / 2.0f, 11.0f + 1.2f * fh, juce::Colour (0xffcdb069), 11.0f, 11.0f, true));
    g.fillRect (faceArea);

    const juce::Colour red (0xffc4342b), dark (0xff1d1a17);
    for (int i = 0; i <= 20; ++i)
    {
        const auto p = (float) i / 20.0f;
        const auto a = 96.0f * p - 48.0f;
        const auto major = i % 4 == 0;
        const auto length = major ? 14.0f : 7.0f;
        g.setColour ((isVu && p >= 0.8f) || (! isVu && p <= 0.2f) ? red : dark);
        g.drawLine ({ along (pivot, radius - length, a), along (pivot, radius, a) }, major ? 2.4f : 1.2f);
    }

    struct Number
    {
        const char* text;
        float p;
        bool red;
    };
    // The positions repeat the mapping of targetOf: (dB + 20) / 23 here and 1 - dB / 20 in the
    // table below. A changed scale has to be changed in both places, or the needle points beside
    // its number.
    static const Number vuNumbers[] = { { "-20", 0.0f, false }, { "-10", 10.0f / 23.0f, false }, { "-5", 15.0f / 23.0f, false }, { "-2", 18.0f / 23.0f, false }, { "0", 20.0f / 23.0f, true }, { "+3", 1.0f, true } };
    static const Number grNumbers[] = { { "0", 1.0f, false }, { "4", 0.8f, false }, { "8", 0.6f, false }, { "12", 0.4f, false }, { "16", 0.2f, true }, { "20", 0.0f, true } };
    // The red numbers are a deeper red than their ticks: small and bold, they read as small text
    // on the cream face, under the glass's sheen.
    const juce::Colour numberRed (0xff8f261f);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    // Both tables must have the same length: arrays of different sizes would decay to pointers
    // here and the loop would not compile.
    for (const auto& number : isVu ? vuNumbers : grNumbers)
    {
        g.setColour (number.red ? numberRed : dark);
        g.drawText (number.text, numberBox (w, h, number.p).toNearestInt(), juce::Justification::centred, false);
    }

    g.setColour (juce::Colour (0xff3a332a));
    const auto legend = isVu ? juce::String ("VU") : tr ("GAIN REDUCTION");
    const juce::Font legendFont (isVu ? 11.0f : 9.5f, juce::Font::bold);
    g.setFont (legendFont);
    g.drawText (legend, legendBox (w, h, legendFont.getStringWidthFloat (legend)), juce::Justification::centred, false);

    // The position may run from -0.05 to 1.05, so the needle can swing to 52.8 degrees, slightly
    // past the last tick.
    const auto tip = along (pivot, radius - 6.0f, 96.0f * position - 48.0f);
    g.setColour (juce::Colour (0x40000000));
    g.drawLine ({ pivot + juce::Point<float> (3.0f, 2.0f), tip + juce::Point<float> (3.0f, 2.0f) }, 2.4f);
    g.setColour (juce::Colour (0xff101010));
    g.drawLine ({ pivot, tip }, 2.2f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x4cffffff), 11.0f, 11.0f, juce::Colour (0x00ffffff), w / 2.0f, 11.0f + fh / 2.0f, false));
    g.fillRect (faceArea);
}
} // namespace Face
