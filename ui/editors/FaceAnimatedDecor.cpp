// The animated decor of a face layout: a lamp that glows with the effect's
// input level, a round halo display following the effect's published values,
// tape reels and a rotor that turn with a speed choice. Each tick advances or
// smooths the item's shared state and asks for a repaint; paint only draws.

#include "ui/editors/FaceDecor.h"
#include "ui/editors/FaceValues.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <array>
#include <cmath>
#include <memory>

namespace FaceDecor
{
namespace
{
float real (const juce::var& e, const char* key, float fallback) { return FaceValues::real (e, key, fallback); }

// A negative radius becomes 0. Callers subtract margins from layout values, so with r = 5 the
// halo's clip circle asks for -3 and gets an empty ellipse instead of an inverted rectangle.
juce::Rectangle<float> circle (juce::Point<float> c, float radius)
{
    const auto r = std::max (radius, 0.0f);
    return { c.x - r, c.y - r, 2.0f * r, 2.0f * r };
}

// Angle 0 points up and growing angles turn clockwise, because y grows downward on screen: d = 10
// at 90 degrees lands at (c.x + 10, c.y), at 0 degrees at (c.x, c.y - 10).
juce::Point<float> along (juce::Point<float> c, float d, float angleDegrees)
{
    const auto a = juce::degreesToRadians (angleDegrees);
    return { c.x + d * std::sin (a), c.y - d * std::cos (a) };
}

// Divides the three colour channels, cuts off the fraction and keeps the alpha: 224 with divisor
// 1.5 becomes 149. The divisor must be at least 1, otherwise a channel could pass 255 and no
// longer fit the byte.
juce::Colour darkened (juce::Colour c, float divisor)
{
    auto channel = [divisor] (juce::uint8 v)
    { return (juce::uint8) ((float) v / divisor); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

// A relaxed load is enough, as each value is drawn on its own and orders no other data. Non-finite
// values become 0: an infinity stored by the smoothing in the halo's tick would make inf - inf
// there, and that display value could never recover.
float readout (const InsertEffect& fx, int i)
{
    const auto v = fx.readouts[(size_t) i].load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : 0.0f;
}

// The distance from `at` to `edge` is the gradient's radius; the direction of `edge` has no effect
// on a radial gradient.
juce::ColourGradient radial (juce::uint32 from, juce::Point<float> at, juce::uint32 to, juce::Point<float> edge)
{
    return juce::ColourGradient (juce::Colour (from), at, juce::Colour (to), edge, true);
}

// ---- led ----------------------------------------------------------------------------------

void addLed (LayoutEditor& editor, const juce::var& e)
{
    const juce::Point<float> c (real (e, "cx", 0.0f), real (e, "cy", 0.0f));
    const auto lit = juce::Colour (FaceValues::colour (e, "colour", 0xffffb347));
    const auto off = juce::Colour (FaceValues::colour (e, "off", 0xff2a1a0c));
    // The paint and tick functions are separate closures that capture by value. Copying this
    // pointer gives both the same brightness; a plain float would leave paint with its own copy,
    // for ever 0.
    auto brightness = std::make_shared<float> (0.0f);
    editor.decor.push_back ({ [=] (juce::Graphics& g)
                              {
                                  const auto b = *brightness;
                                  g.setColour (off);
                                  g.fillEllipse (circle (c, 6.0f));
                                  // The glow and the lit core are left out at 0.02 and below.
                                  // Above it both grow with b: at b = 0.5 the glow's opacity is
                                  // 0.175 and the core's 0.675, at b = 1 they are 0.35 and 1.
                                  if (b > 0.02f)
                                  {
                                      g.setColour (lit.withAlpha (alphaByte (0.35 * b)));
                                      g.fillEllipse (circle (c, 11.0f));
                                      // The white is given the lamp colour's own alpha because
                                      // JUCE mixes premultiplied colours; with equal alphas the
                                      // mix is a plain one per channel, at most 35 % white at full
                                      // brightness.
                                      g.setColour (lit.interpolatedWith (juce::Colours::white.withAlpha (lit.getFloatAlpha()), 0.35f * b)
                                                       .withAlpha (alphaByte (0.35 + 0.65 * b)));
                                      g.fillEllipse (circle (c, 5.0f));
                                  }
                                  g.setColour (juce::Colour (0xb2000000));
                                  g.drawEllipse (circle (c, 6.0f), 1.0f);
                              },
                              [=, &editor]
                              {
                                  // ledStep both advances the brightness and tells whether it
                                  // moved, so a steady lamp costs no repaint. The 26 px square
                                  // reaches 13 px from the truncated centre, which covers the 11
                                  // px glow and the fraction of a pixel cut off.
                                  if (ledStep (*brightness, editor.effect.inLevelDb.load (std::memory_order_relaxed)))
                                      editor.repaintDecor ({ (int) std::trunc (c.x) - 13, (int) std::trunc (c.y) - 13, 26, 26 });
                              },
                              false });
}

// ---- haloRings ----------------------------------------------------------------------------

void addHaloRings (LayoutEditor& editor, const juce::var& e)
{
    const juce::Point<float> c (real (e, "cx", 0.0f), real (e, "cy", 0.0f));
    // The limits keep the integer sizes computed from r in range: even at 1.0e5 the tick's repaint
    // square is 200020 px, which fits an int.
    const auto r = FaceValues::real (e, "r", 100.0f, 0.0f, 1.0e5f);
    const auto colour = juce::Colour (FaceValues::colour (e, "colour", 0xffe08aab));
    // Both parameters are optional. A negative index means none was resolved, and paint then uses
    // a fixed ring size of 0.6 or shows a bloom of 0.
    const auto sizeParam = editor.resolveParam (valueOf (e, "sizeParam"));
    const auto bloomParam = editor.resolveParam (valueOf (e, "bloomParam"));
    // The smoothed copies of readouts 0 to 2, written by tick and read by paint. The first dims
    // the rings, the second swells the core and its glow, the third brings up the freeze caption.
    auto held = std::make_shared<std::array<float, 3>> (std::array<float, 3> { 0.0f, 0.0f, 0.0f });

    auto paint = [=, &editor] (juce::Graphics& g)
    {
        const auto& h = *held;
        g.setColour (juce::Colour (0xff0c0c0e));
        g.fillEllipse (circle (c, r + 7.0f));
        g.setColour (juce::Colour (0xff34353a));
        g.drawEllipse (circle (c, r + 7.0f), 1.0f);
        g.setColour (juce::Colour (0xff050506));
        g.fillEllipse (circle (c, r));

        // The clip lasts until the end of this function, so the rings, the core, the captions and
        // the gloss all stay within r - 8, and the dark rim drawn before it is left untouched.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addEllipse (circle (c, r - 8.0f));
        g.reduceClipRegion (clip);

        g.setGradientFill (radial (0xff33222c, { c.x, c.y + 0.1f * r }, 0xff0a090c, { c.x, c.y - r }));
        g.fillEllipse (circle (c, r));

        // The size parameter counts in percent, hence the factor 0.01.
        const auto sz = sizeParam >= 0 ? 0.01f * paramOr0 (editor, sizeParam) : 0.6f;
        // Runs from 1 when the first readout is 0 down to 0.45 when it is 1, so the rings never
        // fade out completely within that range.
        const auto fade = 0.45f + 0.55f * (1.0f - h[0]);
        // The diameter of the outermost ring. With r = 100 and sz = 0.6 it is 176 * 0.74, about
        // 130, so ring 5 has a radius of 65 and ring 1 of 13. At sz = 1 ring 5 reaches r - 12,
        // still inside the clip at r - 8.
        const auto spread = 2.0f * (r - 12.0f) * (0.35f + 0.65f * sz);
        static const float ringOpacity[] = { 0.85f, 0.7f, 0.55f, 0.4f, 0.25f };
        for (int k = 1; k <= 5; ++k)
        {
            g.setColour (colour.withAlpha (alphaByte (fade * ringOpacity[k - 1])));
            g.drawEllipse (circle (c, (float) k * spread / 10.0f), 1.5f);
        }

        // The core's radius goes from 7 to 13 px as the second readout goes from 0 to 1. The glow
        // of twice that radius is laid over the core afterwards, so it tints the core as well.
        const auto rb = 7.0f + 6.0f * h[1];
        g.setGradientFill (juce::ColourGradient (colour.interpolatedWith (juce::Colours::white, 0.6f), c, darkened (colour, 1.5f), { c.x + rb, c.y }, true));
        g.fillEllipse (circle (c, rb));
        g.setColour (colour.withAlpha (alphaByte (0.18 + 0.3 * h[1])));
        g.fillEllipse (circle (c, 2.0f * rb));

        // The captions stand on the rings' dark inside; the small font and the alpha take some of
        // the contrast, hence the margin asked.
        g.setColour (readableOn (darkened (colour, 1.2f), juce::Colour (0xff33222c), bodyTextContrast + 2.5).withAlpha ((juce::uint8) 0xd9));
        g.setFont (juce::Font (8.5f));
        const auto cx = (int) std::trunc (c.x);
        g.drawText (tr ("SPACE"), juce::Rectangle<int> (cx - 50, (int) std::trunc (c.y - r + 22.0f) - 6, 100, 12), juce::Justification::centred, false);
        // The value is limited before rounding because a float beyond the int range has no defined
        // integer result.
        const auto bloom = bloomParam >= 0 ? juce::roundToInt (juce::jlimit (-1.0e6f, 1.0e6f, paramOr0 (editor, bloomParam))) : 0;
        g.drawText (tr ("BLOOM") + " " + juce::String (bloom) + " %", juce::Rectangle<int> (cx - 60, (int) std::trunc (c.y + r - 28.0f) - 6, 120, 12),
                    juce::Justification::centred, false);
        // The threshold is applied to the smoothed value, so the caption follows a switch with a
        // short delay: from 0 towards 1 the value goes 0.35, then 0.5775, and the caption appears
        // on the second tick.
        if (h[2] > 0.5f)
        {
            g.setColour (juce::Colour (0xffff7aa6));
            g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f ")) + tr ("FREEZE"),
                        juce::Rectangle<int> (cx - 50, (int) std::trunc (c.y + r - 15.0f) - 6, 100, 12), juce::Justification::centred, false);
        }

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x24ffffff), c.x - r, c.y - r, juce::Colour (0x00ffffff), c.x, c.y - 0.2f * r, false));
        g.fillEllipse (circle (c, r));
    };

    auto tick = [=, &editor]
    {
        // Collects whether any of the three values moved, so that one tick asks for at most one
        // repaint.
        bool stored = false;
        for (int i = 0; i < 3; ++i)
        {
            auto& h = (*held)[(size_t) i];
            // Covers 35 % of the remaining distance on each tick. The speed of the movement
            // therefore depends on the tick rate, and changing the timer changes the look.
            const auto n = h + (readout (editor.effect, i) - h) * 0.35f;
            // Steps of 0.004 or less are dropped, which ends the repaints once a value has
            // settled. It then rests up to about 0.011 from its target, since 0.35 * 0.0114 is
            // about 0.004.
            if (std::abs (n - h) > 0.004f)
            {
                h = n;
                stored = true;
            }
        }
        if (stored)
        {
            // The square must cover the rim of radius r + 7 and half its 1 px outline: r = 100
            // gives 220 px, so 110 on each side against 107.5 needed.
            const auto s = (int) std::trunc (2.0f * r + 20.0f);
            editor.repaintDecor ({ (int) std::trunc (c.x) - s / 2, (int) std::trunc (c.y) - s / 2, s, s });
        }
    };
    editor.decor.push_back ({ paint, tick, false });
}

// ---- tapeReels ----------------------------------------------------------------------------

struct Reel
{
    juce::Point<float> c;
    float radius = 50.0f, pack = 30.0f;
};

// Draws from back to front: shadow, flange, pack, hub, three holes, cap and spindle. Only the
// holes use the angle a, in degrees; the light on the metal stays where it is while the reel
// turns.
void paintReel (juce::Graphics& g, const Reel& reel, float a, bool machine)
{
    const auto c = reel.c;
    const auto R = reel.radius, P = reel.pack;
    g.setColour (juce::Colour (machine ? 0x80000000 : 0x8c000000));
    g.fillEllipse (circle (c + juce::Point<float> (2.0f, machine ? 5.0f : 6.0f), R));

    if (machine)
    {
        g.setColour (juce::Colour (0xff2a1d14));
        g.fillEllipse (circle (c, R));
    }
    else
    {
        g.setGradientFill (radial (0xffd9dade, { c.x - 0.6f * R, c.y - 0.7f * R }, 0xff5e6168, { c.x + 0.7f * R, c.y + 0.8f * R }));
        g.fillEllipse (circle (c, R));
        g.setColour (juce::Colour (0xff2b2d31));
        g.drawEllipse (circle (c, R), 2.0f);
    }

    g.setGradientFill (radial (0xff5a4028, { c.x - 0.5f * P, c.y - 0.6f * P }, machine ? 0xff2a1d14 : 0xff261a11, { c.x + P, c.y + P }));
    g.fillEllipse (circle (c, P));
    g.setColour (juce::Colour (machine ? 0xff1a110b : 0xff120c08));
    g.drawEllipse (circle (c, P), 2.0f);

    // The hub is sized from the reel's radius and not from the pack. With R = 50 it is 28 px for
    // the machine and 25 otherwise, so a pack of 30 shows as a narrow ring, and a pack smaller
    // than the hub disappears beneath it.
    const auto hub = machine ? 0.56f * R : 0.5f * R;
    g.setGradientFill (machine ? radial (0xfff7f7f9, { c.x - 0.3f * R, c.y - 0.3f * R }, 0xff6f727a, { c.x + 0.5f * R, c.y + 0.5f * R })
                               : radial (0xffe9eaee, { c.x - 0.4f * R, c.y - 0.4f * R }, 0xff6a6d75, { c.x + 0.5f * R, c.y + 0.5f * R }));
    g.fillEllipse (circle (c, hub));
    g.setColour (juce::Colour (machine ? 0xff555555 : 0xff3a3c42));
    g.drawEllipse (circle (c, hub), 1.5f);

    g.setColour (juce::Colour (machine ? 0xff17181b : 0xff15171a));
    // The holes fit between cap and hub: for the machine they span 0.22 R to 0.46 R, with the cap
    // ending at 0.17 R and the hub at 0.56 R. Change these factors together.
    for (const auto turn : { 0.0f, 120.0f, 240.0f })
        g.fillEllipse (circle (along (c, (machine ? 0.34f : 0.32f) * R, a + turn), (machine ? 0.12f : 0.11f) * R));

    const auto capR = machine ? 0.17f * R : 0.16f * R;
    g.setGradientFill (machine ? radial (0xfff7f7f9, { c.x - 0.1f * R, c.y - 0.1f * R }, 0xff6f727a, { c.x + 0.15f * R, c.y + 0.15f * R })
                               : radial (0xfff2f2f5, { c.x - 0.1f * R, c.y - 0.1f * R }, 0xff6a6d75, { c.x + 0.16f * R, c.y + 0.16f * R }));
    g.fillEllipse (circle (c, capR));
    g.setColour (juce::Colour (machine ? 0xff111111 : 0xff101010));
    g.fillEllipse (circle (c, 0.05f * R));
}

void addTapeReels (LayoutEditor& editor, const juce::var& e)
{
    const auto speed = editor.resolveParam (valueOf (e, "speed"));
    // Without a speed the item is reported and nothing is added to the decor, so the tick below
    // can rely on a valid index.
    if (speed < 0)
    {
        editor.problems.add ("tapeReels needs the parameter speed");
        return;
    }
    const auto transport = editor.resolveParam (valueOf (e, "in"));
    const auto machine = FaceValues::text (e, "style", "reel") == "machine";
    // Degrees per tick: base is the increment at choice 0 and step is added for each further
    // choice, so by default choice 1 turns by 1.2 + 1.3 = 2.5 degrees.
    const auto base = real (e, "base", 1.2f), step = real (e, "step", 1.3f);
    std::vector<Reel> reels;
    if (const auto* entries = valueOf (e, "reels").getArray())
        for (const auto& entry : *entries)
        {
            // Limits how many reels a layout can ask for; entries past the limit are ignored
            // without a report.
            if ((int) reels.size() >= LayoutEditor::maxCount)
                break;
            reels.push_back ({ { real (entry, "cx", 0.0f), real (entry, "cy", 0.0f) },
                               FaceValues::real (entry, "radius", 50.0f, 0.0f, 1.0e5f),
                               FaceValues::real (entry, "pack", 30.0f, 0.0f, 1.0e5f) });
        }
    const auto area = repaintArea (e, { 0, 40, editor.width, 250 });
    auto angle = std::make_shared<float> (0.0f);

    editor.decor.push_back ({ [=] (juce::Graphics& g)
                              {
                                  // All reels share one angle. The first turns clockwise for a
                                  // positive increment and the others mirror it.
                                  for (size_t i = 0; i < reels.size(); ++i)
                                      paintReel (g, reels[i], i == 0 ? *angle : -*angle, machine);
                              },
                              [=, &editor]
                              {
                                  const auto sp = choiceIndex (editor.paramValue (speed), 2);
                                  // The sum is wrapped with fmod, so 359 + 2.5 becomes 1.5. Left
                                  // to grow, a float angle would lose precision until small
                                  // increments had no effect.
                                  auto increment = base + (float) sp * step;
                                  // Only the machine style listens to the transport, and only if
                                  // that parameter was resolved. The negated comparison also
                                  // counts a NaN as stopped. A stopped reel keeps its angle and
                                  // goes on from there.
                                  if (machine && transport >= 0 && ! (editor.paramValue (transport) > 0.5f))
                                      increment = 0.0f;
                                  *angle = std::fmod (*angle + increment, 360.0f);
                                  editor.repaintDecor (area);
                              },
                              false });
}

// ---- rotor --------------------------------------------------------------------------------

void addRotor (LayoutEditor& editor, const juce::var& e)
{
    const auto speed = editor.resolveParam (valueOf (e, "speed"));
    if (speed < 0)
    {
        editor.problems.add ("rotor needs the parameter speed");
        return;
    }
    const juce::Point<float> c (real (e, "cx", 0.0f), real (e, "cy", 0.0f));
    const auto R = FaceValues::real (e, "radius", 90.0f, 0.0f, 1.0e5f);
    const auto horn = FaceValues::text (e, "style", "horn") == "horn";
    // The rates are read once, when the item is built; the tick only picks one of the three by the
    // speed choice.
    const auto rates = rotorRates (e);
    const auto area = repaintArea (e, { 40, 80, 330, 340 });
    auto angle = std::make_shared<float> (0.0f);

    editor.decor.push_back ({ [=] (juce::Graphics& g)
                              {
                                  const auto a = *angle;
                                  g.setColour (juce::Colour (0x80000000));
                                  g.fillEllipse (circle (c + juce::Point<float> (3.0f, 6.0f), R));
                                  g.setGradientFill (radial (0xff3d2a1a, { c.x - 0.5f * R, c.y - 0.6f * R }, 0xff120a05, { c.x + R, c.y + R }));
                                  g.fillEllipse (circle (c, R));
                                  g.setColour (juce::Colour (0xffb8923c));
                                  g.drawEllipse (circle (c, R), 3.0f);

                                  const int arms = horn ? 2 : 3;
                                  for (int i = 0; i < arms; ++i)
                                  {
                                      // Spreads the arms evenly over the circle: two lie 180
                                      // degrees apart, three 120.
                                      const auto armAngle = a + (float) i * 360.0f / (float) arms;
                                      // The arm starts at a tenth of the radius, and the 12 px cap
                                      // drawn last hides that inner end: at the default radius of
                                      // 90 it lies 9 px from the centre. From a radius of 120
                                      // upwards it no longer does.
                                      const juce::Line<float> arm (along (c, 0.1f * R, armAngle), along (c, 0.85f * R, armAngle));
                                      if (horn)
                                      {
                                          g.setColour (juce::Colour (0xffe9c46a));
                                          g.drawLine (arm, 14.0f);
                                          g.setColour (juce::Colour (0xff3a2a12));
                                          g.drawLine (arm, 4.0f);
                                      }
                                      else
                                      {
                                          g.setColour (juce::Colour (0xffd9d3c3));
                                          g.drawLine (arm, 8.0f);
                                      }
                                  }
                                  g.setGradientFill (radial (0xfff3dfa0, { c.x - 6.0f, c.y - 6.0f }, 0xff6e5420, { c.x + 8.0f, c.y + 8.0f }));
                                  g.fillEllipse (circle (c, 12.0f));
                              },
                              [=, &editor]
                              {
                                  *angle = std::fmod (*angle + rates[(size_t) choiceIndex (editor.paramValue (speed), 2)], 360.0f);
                                  editor.repaintDecor (area);
                              },
                              false });
}
} // namespace

// Moves the brightness one tick on and returns true if it was stored, which is the caller's cue to
// repaint. A new value that is not stored is discarded, so the next tick starts from the old one.
bool ledStep (float& brightness, float level)
{
    if (! std::isfinite (level))
        level = -100.0f;
    // Maps -50 dB to 0 and -10 dB to 1 in a straight line, so -30 dB gives 0.5. The -100 put in
    // for a non-finite level lands on 0.
    const auto target = juce::jlimit (0.0f, 1.0f, (level + 50.0f) / 40.0f);
    // Rises at once and falls by 14 % per tick at most: after a peak of 1 followed by silence come
    // 0.86 and about 0.74.
    const auto next = std::max (0.86f * brightness, target);
    // Small changes are ignored to save repaints, but a first step away from exactly 0 is stored
    // however small it is.
    if (std::abs (next - brightness) > 0.02f || ((next == 0.0f) != (brightness == 0.0f)))
    {
        brightness = next;
        return true;
    }
    return false;
}

// Degrees per tick for the three speed choices. The defaults are kept unless "rates" is an array
// of exactly three entries; a list of two is ignored as a whole.
std::array<float, 3> rotorRates (const juce::var& e)
{
    std::array<float, 3> rates { 0.0f, 1.0f, 7.0f };
    if (const auto* values = valueOf (e, "rates").getArray(); values != nullptr && values->size() == 3)
        for (int i = 0; i < 3; ++i)
        {
            // Read and limited as a double before narrowing to float. A non-finite rate becomes 0,
            // because once added to the angle it would stay there through every fmod. Negative
            // rates are allowed and turn the rotor anticlockwise.
            const auto d = (double) values->getReference (i);
            rates[(size_t) i] = std::isfinite (d) ? (float) juce::jlimit (-1.0e6, 1.0e6, d) : 0.0f;
        }
    return rates;
}

// The result tells whether the type is one of these four, not whether something was added: a rotor
// without a speed leaves a problem in the editor and still returns true.
bool addAnimated (LayoutEditor& editor, const juce::var& entry, const juce::String& type)
{
    if (type == "led")
        addLed (editor, entry);
    else if (type == "haloRings")
        addHaloRings (editor, entry);
    else if (type == "tapeReels")
        addTapeReels (editor, entry);
    else if (type == "rotor")
        addRotor (editor, entry);
    else
        return false;
    return true;
}
} // namespace FaceDecor
