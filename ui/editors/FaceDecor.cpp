/*
 * Holds the helpers that read values from a layout entry, the dispatcher that offers an entry to
 * the groups of kinds, and the builders of the static kinds. A builder reads and limits its entry
 * once and returns an item whose paint lambda owns copies, so painting does not go back to the
 * entry. The ellipse also reads a live parameter at paint time, through an editor reference that
 * must stay valid as long as the item. addStatic appends the items to the editor's decor list in
 * call order, without tick functions.
 */
#include "ui/editors/FaceDecor.h"

#include "ui/editors/FaceSkins.h"
#include "ui/editors/FaceValues.h"

#include <cmath>

namespace FaceDecor
{
juce::var valueOf (const juce::var& entry, const char* key)
{
    if (auto* o = entry.getDynamicObject())
        return o->getProperty (juce::Identifier (key));
    return {};
}

juce::uint8 alphaByte (double opacity)
{
    // The negated test sends NaN to 0 along with zero and negative values.
    if (! (opacity > 0.0))
        return 0;
    if (opacity >= 1.0)
        return 255;
    return (juce::uint8) juce::roundToInt (opacity * 255.0);
}

juce::uint32 colourWithAlpha (const juce::var& entry, const char* colourKey, const char* alphaKey, juce::uint32 fallback)
{
    auto argb = FaceValues::colour (entry, colourKey, fallback);
    // NaN as the fallback marks a missing alpha, and the colour then keeps its own. With an alpha
    // of 0.2, 0xffffb347 becomes 0x33ffb347.
    const auto alpha = FaceValues::number (entry, alphaKey, std::nan (""), -1.0e9, 1.0e9);
    if (std::isfinite (alpha))
        argb = (argb & 0x00ffffffu) | ((juce::uint32) alphaByte (alpha) << 24);
    return argb;
}

juce::Rectangle<int> repaintArea (const juce::var& entry, juce::Rectangle<int> fallback)
{
    // The var returned by valueOf is gone after this line; the array stays alive through the
    // reference that entry itself holds.
    const auto* values = valueOf (entry, "repaint").getArray();
    if (values == nullptr || values->size() != 4)
        return fallback;
    int n[4] {};
    for (int i = 0; i < 4; ++i)
    {
        const auto d = (double) values->getReference (i);
        // Limits before the cast because converting an out-of-range double to int is undefined.
        // 12.9 becomes 12, and a value that is not finite becomes 0.
        n[i] = std::isfinite (d) ? (int) std::trunc (juce::jlimit (-1.0e6, 1.0e6, d)) : 0;
    }
    return { n[0], n[1], n[2], n[3] };
}

float paramOr0 (const FaceEditor& editor, int param)
{
    // paramValue already gives 0 for an index outside the effect's parameters, so this adds the
    // check for a value that is not finite.
    const auto v = editor.paramValue (param);
    return std::isfinite (v) ? v : 0.0f;
}

int choiceIndex (float value, int highest)
{
    if (! std::isfinite (value))
        return 0;
    // The inner limit keeps the int conversion in range, the outer one picks a valid choice: with
    // highest 3, 2.5 gives 3 and 1.0e12 also ends at 3.
    return juce::jlimit (0, highest, (int) std::round (juce::jlimit (-1.0e6f, 1.0e6f, value)));
}

bool add (LayoutEditor& editor, const juce::var& entry, const juce::String& type)
{
    // Stops at the first group that knows the type, so a type name must belong to a single group.
    return addStatic (editor, entry, type) || addCurve (editor, entry, type) || addAnimated (editor, entry, type);
}

namespace
{
float real (const juce::var& e, const char* key, float fallback) { return FaceValues::real (e, key, fallback); }
int integer (const juce::var& e, const char* key, int fallback) { return FaceValues::integer (e, key, fallback); }

DecorItem text (const juce::var& e)
{
    // Translated while the item is built, so the caption keeps the language in force at that
    // moment.
    const auto caption = LayoutEditor::translateBraced (FaceValues::text (e, "text"));
    const juce::Rectangle<int> box (integer (e, "x", 0), integer (e, "y", 0), integer (e, "w", 100), integer (e, "h", 14));
    const auto size = FaceValues::real (e, "size", 11.0f, 0.1f, 1000.0f);
    const auto kerning = FaceValues::real (e, "kerning", 0.0f, -10.0f, 10.0f);
    const auto bold = FaceValues::flag (e, "bold", false);
    const auto style = FaceValues::text (e, "style");
    const auto colour = colourWithAlpha (e, "colour", "alpha");
    const auto align = FaceValues::text (e, "align", "left");
    const auto justification = align == "centre"  ? juce::Justification::centred
                               : align == "right" ? juce::Justification::centredRight
                                                  : juce::Justification::centredLeft;
    return { [=] (juce::Graphics& g)
             {
                 juce::Font font (size);
                 // A named style takes precedence; bold is looked at when no style is given.
                 if (style.isNotEmpty())
                     font.setTypefaceStyle (style);
                 else if (bold)
                     font.setBold (true);
                 if (kerning != 0.0f)
                     font.setExtraKerningFactor (kerning);
                 g.setColour (juce::Colour (colour));
                 g.setFont (font);
                 g.drawText (caption, box, justification, true);
             },
             {},
             false };
}

DecorItem rules (const juce::var& e, bool horizontal)
{
    const auto at = integer (e, "at", 0), dAt = integer (e, "dAt", 0);
    const auto n = juce::jlimit (1, LayoutEditor::maxCount, integer (e, "n", 1));
    const auto from = real (e, "from", 0.0f), to = real (e, "to", 0.0f);
    const auto colour = colourWithAlpha (e, "colour", "alpha");
    return { [=] (juce::Graphics& g)
             {
                 // An empty, reversed or NaN span draws nothing, and that includes an entry that
                 // leaves out both from and to.
                 if (! (from < to))
                     return;
                 g.setColour (juce::Colour (colour));
                 for (int i = 0; i < n; ++i)
                 {
                     // at 100, dAt 20 and n 3 give lines at 100, 120 and 140. The product is
                     // formed in float, so large entries cannot overflow an int.
                     const auto p = (float) at + (float) i * (float) dAt;
                     if (horizontal)
                         g.fillRect (from, p, to - from, 1.0f);
                     else
                         g.fillRect (p, from, 1.0f, to - from);
                 }
             },
             {},
             false };
}

DecorItem rect (const juce::var& e)
{
    const juce::Rectangle<int> area (integer (e, "x", 0), integer (e, "y", 0), integer (e, "w", 10), integer (e, "h", 10));
    const auto colour = colourWithAlpha (e, "colour", "alpha");
    return { [=] (juce::Graphics& g)
             {
                 g.setColour (juce::Colour (colour));
                 g.fillRect (area);
             },
             {},
             false };
}

DecorItem line (const juce::var& e)
{
    const juce::Line<float> segment (real (e, "x1", 0.0f), real (e, "y1", 0.0f), real (e, "x2", 0.0f), real (e, "y2", 0.0f));
    const auto thickness = FaceValues::real (e, "thickness", 1.0f, 0.0f, 1000.0f);
    const auto colour = colourWithAlpha (e, "colour", "alpha");
    return { [=] (juce::Graphics& g)
             {
                 g.setColour (juce::Colour (colour));
                 g.drawLine (segment, thickness);
             },
             {},
             false };
}

DecorItem roundRect (const juce::var& e)
{
    const juce::Rectangle<float> area (real (e, "x", 0.0f), real (e, "y", 0.0f), real (e, "w", 10.0f), real (e, "h", 10.0f));
    const auto radius = FaceValues::real (e, "radius", 0.0f, 0.0f, 1.0e6f);
    const auto hasFill = FaceValues::has (e, "fill");
    const auto fill = colourWithAlpha (e, "fill", "fillAlpha");
    const auto gradValue = valueOf (e, "grad");
    // The colours and points are read by key, so a plain array is refused.
    const auto hasGrad = gradValue.isObject() && ! gradValue.isArray();
    juce::ColourGradient grad;
    // The gradient's points are in the same coordinates as the rectangle, not relative to its
    // corner.
    if (hasGrad)
        grad = juce::ColourGradient (juce::Colour (FaceValues::colour (gradValue, "c1", 0)), real (gradValue, "x1", 0.0f), real (gradValue, "y1", 0.0f),
                                     juce::Colour (FaceValues::colour (gradValue, "c2", 0)), real (gradValue, "x2", 0.0f), real (gradValue, "y2", 0.0f),
                                     false);
    const auto hasTop = FaceValues::has (e, "fillTop");
    const auto fillTop = FaceValues::colour (e, "fillTop", 0xff000000);
    // Without fillBottom both ends are fillTop, which gives a flat fill.
    const auto fillBottom = FaceValues::colour (e, "fillBottom", fillTop);
    const auto hasStroke = FaceValues::has (e, "stroke");
    const auto stroke = colourWithAlpha (e, "stroke", "strokeAlpha");
    const auto strokeWidth = FaceValues::real (e, "strokeWidth", 1.0f, 0.0f, 1000.0f);
    return { [=] (juce::Graphics& g)
             {
                 // The layers are independent and later ones cover earlier ones: flat fill, free
                 // gradient, top-to-bottom gradient, then the stroke. An entry may combine them,
                 // for example a translucent gradient over a fill.
                 if (hasFill)
                 {
                     g.setColour (juce::Colour (fill));
                     g.fillRoundedRectangle (area, radius);
                 }
                 if (hasGrad)
                 {
                     g.setGradientFill (grad);
                     g.fillRoundedRectangle (area, radius);
                 }
                 if (hasTop)
                 {
                     g.setGradientFill (juce::ColourGradient (juce::Colour (fillTop), 0.0f, area.getY(), juce::Colour (fillBottom), 0.0f, area.getBottom(), false));
                     g.fillRoundedRectangle (area, radius);
                 }
                 if (hasStroke)
                 {
                     g.setColour (juce::Colour (stroke));
                     g.drawRoundedRectangle (area, radius, strokeWidth);
                 }
             },
             {},
             false };
}

DecorItem ellipse (LayoutEditor& editor, const juce::var& e)
{
    const juce::Rectangle<float> area (real (e, "x", 0.0f), real (e, "y", 0.0f), real (e, "w", 10.0f), real (e, "h", 10.0f));
    const auto colour = colourWithAlpha (e, "colour", "alpha");
    // An index below 0 means no alphaParam is bound, and the colour keeps its fixed alpha.
    const auto param = editor.resolveParam (valueOf (e, "alphaParam"));
    const auto base = real (e, "alphaBase", 0.0f), scale = real (e, "alphaScale", 0.0f);
    return { [=, &editor] (juce::Graphics& g)
             {
                 auto c = juce::Colour (colour);
                 // The parameter counts as a percentage and replaces the colour's alpha: base 0.2,
                 // scale 0.8 and a value of 50 give 0.6, which is alpha 153.
                 if (param >= 0)
                     c = c.withAlpha (alphaByte ((double) base + (double) scale * (double) paramOr0 (editor, param) / 100.0));
                 g.setColour (c);
                 g.fillEllipse (area);
             },
             {},
             false };
}

DecorItem skinPlate (LayoutEditor& editor, const juce::var& e)
{
    // The skin is looked up once here; if the result is no object, the plate paints nothing.
    const auto skin = skinFor (editor, e);
    const juce::Rectangle<float> area (real (e, "x", 0.0f), real (e, "y", 0.0f), real (e, "w", 100.0f), real (e, "h", 100.0f));
    return { [=] (juce::Graphics& g)
             {
                 if (skin.isObject())
                     paintSkin (g, skin, {}, {}, area, 0.0f);
             },
             {},
             false };
}
} // namespace

bool addStatic (LayoutEditor& editor, const juce::var& entry, const juce::String& type)
{
    // A match appends one item. hline and vline share rules, which swaps the axes by its flag.
    if (type == "text")
        editor.decor.push_back (text (entry));
    else if (type == "hline" || type == "vline")
        editor.decor.push_back (rules (entry, type == "hline"));
    else if (type == "roundRect")
        editor.decor.push_back (roundRect (entry));
    else if (type == "skinPlate")
        editor.decor.push_back (skinPlate (editor, entry));
    else if (type == "rect")
        editor.decor.push_back (rect (entry));
    else if (type == "line")
        editor.decor.push_back (line (entry));
    else if (type == "ellipse")
        editor.decor.push_back (ellipse (editor, entry));
    else
        return false;
    return true;
}
} // namespace FaceDecor
