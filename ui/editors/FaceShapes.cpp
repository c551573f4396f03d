/*
 * Turns the keys of one skin layer into geometry in design units. A target rectangle is first
 * reduced to a scale and two stretch amounts, which then shift or widen the layer's rectangle or
 * path. The bounds and the outline call each other: for "path" and "line" the bounds come from the
 * outline, for the other shapes the outline is built in the bounds. No state is kept between
 * calls.
 */
#include "ui/editors/FaceShapes.h"

#include "ui/editors/FaceValues.h"

#include <cmath>

namespace
{
namespace Key
{
// The names live in their own namespace because the functions below use x, y, w, h and radius as
// local variables.
const juce::Identifier shape ("shape"), x ("x"), y ("y"), w ("w"), h ("h"), stretchX ("stretchX"), stretchY ("stretchY"),
    anchorRight ("anchorRight"), anchorBottom ("anchorBottom"), centreX ("centreX"), centreY ("centreY"), radius ("radius"),
    rTL ("rTL"), rTR ("rTR"), rBR ("rBR"), rBL ("rBL"), sides ("sides"), points ("points"), inner ("inner"),
    thickness ("thickness"), x1 ("x1"), y1 ("y1"), x2 ("x2"), y2 ("y2"), path ("path"), evenOdd ("evenOdd"), angle ("angle");
}

// Design units are bounded so that a path's arithmetic stays far inside float range.
constexpr float unitLimit = 1.0e5f;

float unit (const juce::var& layer, const juce::Identifier& key, float fallback)
{
    return FaceValues::real (layer, key, fallback, -unitLimit, unitLimit);
}

bool on (const juce::var& layer, const juce::Identifier& key) { return FaceValues::flag (layer, key, false); }

juce::Path svgPath (const juce::String& data)
{
    if (data.isEmpty())
        return {};
    return juce::Drawable::parseSVGPath (data);
}

// Scaling is about the origin and the shift is added afterwards, unscaled. With dw = 100,
// "stretchX" doubles x, so 50 becomes 100, and "centreX" alone adds 50.
juce::Path placedPath (const juce::var& layer, float dw, float dh)
{
    auto p = svgPath (FaceValues::text (layer, Key::path));
    p.setUsingNonZeroWinding (! on (layer, Key::evenOdd));
    const auto sx = on (layer, Key::stretchX) ? (100.0f + dw) / 100.0f : 1.0f;
    const auto sy = on (layer, Key::stretchY) ? (100.0f + dh) / 100.0f : 1.0f;
    // "anchorRight" wins over "centreX", so a path carrying both moves by dw and not 1.5 dw.
    const auto tx = on (layer, Key::anchorRight) ? dw : on (layer, Key::centreX) ? dw / 2.0f
                                                                                 : 0.0f;
    const auto ty = on (layer, Key::anchorBottom) ? dh : on (layer, Key::centreY) ? dh / 2.0f
                                                                                  : 0.0f;
    // An unplaced path skips the transform and keeps its coordinates exactly as written.
    if (sx != 1.0f || sy != 1.0f || tx != 0.0f || ty != 0.0f)
        p.applyTransform (juce::AffineTransform (sx, 0.0f, tx, 0.0f, sy, ty));
    return p;
}

// Draws clockwise from the end of the top left corner. A corner without its own key takes
// "radius", and each is held to half the shorter side so that neighbours cannot overlap: in a 40 x
// 20 rectangle a corner of 30 becomes 10.
void addCornerRect (juce::Path& p, const juce::var& layer, juce::Rectangle<float> r)
{
    // A negative size is turned round first; otherwise the corner limit below could be negative
    // and the edges would run backwards.
    r = juce::Rectangle<float> (std::min (r.getX(), r.getRight()), std::min (r.getY(), r.getBottom()), std::abs (r.getWidth()),
                                std::abs (r.getHeight()));
    const auto radius = unit (layer, Key::radius, 8.0f);
    const auto limit = std::min (r.getWidth(), r.getHeight()) / 2.0f;
    auto corner = [&] (const juce::Identifier& key)
    { return juce::jlimit (0.0f, limit, unit (layer, key, radius)); };
    const auto tl = corner (Key::rTL), tr = corner (Key::rTR), br = corner (Key::rBR), bl = corner (Key::rBL);
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    constexpr float k = 0.4477f; // control points on the edges: a close match to a quarter circle

    p.startNewSubPath (x + tl, y);
    p.lineTo (x + w - tr, y);
    // A square corner needs no curve, as the two edges already meet there. With a radius of 10 the
    // control points lie 4.477 from the corner.
    if (tr > 0.0f)
        p.cubicTo (x + w - k * tr, y, x + w, y + k * tr, x + w, y + tr);
    p.lineTo (x + w, y + h - br);
    if (br > 0.0f)
        p.cubicTo (x + w, y + h - k * br, x + w - k * br, y + h, x + w - br, y + h);
    p.lineTo (x + bl, y + h);
    if (bl > 0.0f)
        p.cubicTo (x + k * bl, y + h, x, y + h - k * bl, x, y + h - bl);
    p.lineTo (x, y + tl);
    if (tl > 0.0f)
        p.cubicTo (x, y + k * tl, x + k * tl, y, x + tl, y);
    p.closeSubPath();
}

// Odd vertices are pulled in by the factor, so a star passes twice its number of points, while a
// polygon passes 1 and keeps its vertices on the ellipse. Five points give 10 vertices 36 degrees
// apart, the first at the top because of the -90.
void addStar (juce::Path& p, juce::Rectangle<float> r, int vertices, float innerFactor)
{
    const auto cx = r.getX() + r.getWidth() / 2.0f, cy = r.getY() + r.getHeight() / 2.0f;
    for (int i = 0; i < vertices; ++i)
    {
        const auto a = juce::degreesToRadians ((float) i * 360.0f / (float) vertices - 90.0f);
        const auto f = (i % 2 == 1) ? innerFactor : 1.0f;
        const juce::Point<float> v (cx + r.getWidth() / 2.0f * f * std::cos (a), cy + r.getHeight() / 2.0f * f * std::sin (a));
        if (i == 0)
            p.startNewSubPath (v);
        else
            p.lineTo (v);
    }
    p.closeSubPath();
}
} // namespace

// A target of 300 x 50 gives scale 0.5, dw = 300 / 0.5 - 100 = 500 and dh = 0. For an empty or
// non-finite target the unusable scale is returned with no stretch, so a caller has to rule such
// targets out before using it.
DesignBox DesignBox::of (juce::Rectangle<float> target)
{
    DesignBox box;
    box.scale = std::min (target.getWidth(), target.getHeight()) / 100.0f;
    if (! (box.scale > 0.0f) || ! std::isfinite (box.scale))
        return box;
    // Rounding can leave the shorter side a hair under 100 units; the maximum keeps its stretch at
    // 0.
    box.dw = std::max (0.0f, target.getWidth() / box.scale - 100.0f);
    box.dh = std::max (0.0f, target.getHeight() / box.scale - 100.0f);
    return box;
}

bool hasSegments (const juce::Path& path)
{
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::quadraticTo
            || it.elementType == juce::Path::Iterator::cubicTo)
            return true;
    return false;
}

// For "path" and "line" the result includes the layer's "angle"; for the other shapes it is the
// unturned rectangle, which may have a negative size.
juce::Rectangle<float> layerBounds (const juce::var& layer, float dw, float dh)
{
    const auto shape = FaceValues::text (layer, Key::shape, "ellipse");
    // This does not recurse endlessly, because layerPath asks for the bounds only for other
    // shapes. A shape added to one of the two branches has to be added to the other.
    if (shape == "path" || shape == "line")
        return layerPath (layer, dw, dh).getBounds();

    auto x = unit (layer, Key::x, 0.0f), y = unit (layer, Key::y, 0.0f);
    auto w = unit (layer, Key::w, 100.0f), h = unit (layer, Key::h, 100.0f);
    if (on (layer, Key::stretchX))
        w += dw;
    if (on (layer, Key::stretchY))
        h += dh;
    if (on (layer, Key::anchorRight))
        x += dw;
    if (on (layer, Key::anchorBottom))
        y += dh;
    if (on (layer, Key::centreX))
        x += dw / 2.0f;
    if (on (layer, Key::centreY))
        y += dh / 2.0f;
    return { x, y, w, h };
}

juce::Path layerPath (const juce::var& layer, float dw, float dh)
{
    const auto shape = FaceValues::text (layer, Key::shape, "ellipse");
    juce::Path p;
    if (shape == "path")
        p = placedPath (layer, dw, dh);
    else if (shape == "line")
    {
        p.startNewSubPath (unit (layer, Key::x1, 0.0f), unit (layer, Key::y1, 0.0f));
        p.lineTo (unit (layer, Key::x2, 100.0f), unit (layer, Key::y2, 100.0f));
    }
    else
    {
        const auto r = layerBounds (layer, dw, dh);
        if (shape == "ellipse")
            p.addEllipse (r);
        else if (shape == "rect")
            p.addRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight()); // normalises a negative size
        else if (shape == "roundRect")
        {
            // The presence of one corner key is enough to choose the outline with separate
            // corners.
            if (FaceValues::has (layer, Key::rTL) || FaceValues::has (layer, Key::rTR) || FaceValues::has (layer, Key::rBR)
                || FaceValues::has (layer, Key::rBL))
                addCornerRect (p, layer, r);
            else
                p.addRoundedRectangle (r, unit (layer, Key::radius, 8.0f));
        }
        else if (shape == "polygon")
            addStar (p, r, FaceValues::integer (layer, Key::sides, 6, 3, 64), 1.0f);
        else if (shape == "star")
            addStar (p, r, 2 * FaceValues::integer (layer, Key::points, 5, 3, 64), FaceValues::real (layer, Key::inner, 0.45f, 0.05f, 1.0f));
        else if (shape == "ring")
        {
            // The thickness is held between 0.5 and half the shorter side. In a 100 x 100 layer 12
            // leaves a hole of 76 x 76, while 80 becomes 50 and closes the hole. Even-odd filling
            // is what keeps the hole open, since the inner ellipse lies wholly inside the outer
            // one.
            const auto thickness = unit (layer, Key::thickness, 12.0f);
            const auto half = std::min (std::abs (r.getWidth()), std::abs (r.getHeight())) / 2.0f;
            const auto t = thickness < 0.5f ? 0.5f : std::min (thickness, half);
            p.addEllipse (r);
            p.addEllipse (r.reduced (t));
            p.setUsingNonZeroWinding (false);
        }
    }

    // The turn is about the centre of the path's own bounds, not of the layer rectangle: a
    // three-sided polygon in a 100 x 100 box spans y from 0 to 75 and turns about y = 37.5. Shapes
    // without an outline here, such as "text", are left to the painter to turn.
    const auto angle = unit (layer, Key::angle, 0.0f);
    if (std::abs (angle) > 0.001f && hasSegments (p))
    {
        const auto c = p.getBounds().getCentre();
        p.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (angle), c.x, c.y));
    }
    return p;
}
