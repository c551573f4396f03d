// Layer geometry: the design box of a target, the placement keys, and the
// outline of each shape kind with its limits.

#include "ui/editors/FaceShapes.h"
#include "tests/ui/editors/FaceTestKit.h"

using namespace facetest;

namespace
{
// Counts start points and line ends, not closes or curves, so a closed triangle is one start plus
// two lines, 3. A path that drew a line back to its start before closing would count one too many.
int vertexCount (const juce::Path& p)
{
    int n = 0;
    for (juce::Path::Iterator it (p); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            ++n;
    return n;
}

/** The layer's pixel span on a target: design units times the box's scale. */
juce::Range<float> pixelsAcross (const char* layer, float w, float h)
{
    // The scale is the shorter side over 100, and dw and dh are the design units beyond 100: 600 x
    // 200 gives scale 2 and dw 200. The target sits at the origin, so the span needs no offset.
    const auto box = DesignBox::of ({ 0.0f, 0.0f, w, h });
    const auto r = layerBounds (json (layer), box.dw, box.dh);
    return { r.getX() * box.scale, r.getRight() * box.scale };
}
} // namespace

TEST (FaceShapes, placementKeysFollowTheLongerSide)
{
    struct Case
    {
        const char* layer;
        float w, h, from, to;
    };
    // At 300 x 100 the scale is 1 with 200 spare units. Stretching adds them to the width (10 + 80
    // + 200 = 290), the right anchor moves by 200 and centring by 100. A rect with both keys moves
    // by 300, but in a path the anchor wins and it moves by 200. The line's ends stay put despite
    // its keys, and the text "true" counts as true.
    const Case cases[] = {
        { R"({"shape":"rect","x":10,"w":80,"stretchX":true})", 300, 100, 10, 290 },
        { R"({"shape":"rect","x":10,"w":80,"anchorRight":true})", 300, 100, 210, 290 },
        { R"({"shape":"rect","x":10,"w":80,"centreX":true})", 300, 100, 110, 190 },
        { R"({"shape":"rect","x":10,"w":80,"anchorRight":true,"centreX":true})", 300, 100, 310, 390 },
        { R"({"shape":"rect","x":10,"w":80,"stretchX":true})", 100, 300, 10, 90 },
        { R"({"shape":"rect","x":10,"w":80,"stretchX":"true"})", 600, 200, 20, 580 },
        { R"({"shape":"line","x1":10,"x2":80,"y2":0,"stretchX":true,"anchorRight":true})", 300, 100, 10, 80 },
        { R"({"shape":"path","path":"M 0 0 L 100 0","stretchX":true})", 200, 100, 0, 200 },
        { R"({"shape":"path","path":"M 0 0 L 10 0","anchorRight":true,"centreX":true})", 300, 100, 200, 210 },
        { R"({"shape":"path","path":"M 0 0 L 10 0","centreX":true})", 300, 100, 100, 110 },
        { "{}", 300, 100, 0, 100 },
    };
    for (const auto& c : cases)
    {
        const auto span = pixelsAcross (c.layer, c.w, c.h);
        EXPECT_NEAR (span.getStart(), c.from, 0.01f) << c.layer << " on " << c.w << " x " << c.h;
        EXPECT_NEAR (span.getEnd(), c.to, 0.01f) << c.layer << " on " << c.w << " x " << c.h;
    }
    // A tall target stretches only through "stretchY".
    const auto tall = DesignBox::of ({ 0.0f, 0.0f, 100.0f, 300.0f });
    EXPECT_FLOAT_EQ (tall.dh, 200.0f);
    EXPECT_FLOAT_EQ (layerBounds (json (R"({"h":50,"stretchY":true})"), tall.dw, tall.dh).getHeight(), 250.0f);
}

TEST (FaceShapes, polygonsStarsAndRingsKeepToTheirLimits)
{
    struct Case
    {
        const char* layer;
        int vertices;
    };
    // Sides are held to 3 .. 64, also for a number far beyond the int range; a missing or
    // non-numeric count gives 6. A star has two vertices per point, outer and inner, so 9 points
    // make 18 and the default of 5 makes 10.
    const Case cases[] = {
        { R"({"shape":"polygon","sides":2})", 3 },
        { R"({"shape":"polygon","sides":100})", 64 },
        { R"({"shape":"polygon"})", 6 },
        { R"({"shape":"polygon","sides":1e300})", 64 },
        { R"({"shape":"polygon","sides":"nan"})", 6 },
        { R"({"shape":"star","points":9,"inner":0.9})", 18 },
        { R"({"shape":"star"})", 10 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vertexCount (layerPath (json (c.layer), 0, 0)), c.vertices) << c.layer;

    // Vertex 0 sits straight above the centre; the inner factor is limited to 0.05 .. 1.
    const auto star = [] (const char* inner)
    { return layerPath (json (juce::String (R"({"shape":"star","points":4,"inner":)") + inner + "}"), 0, 0); };
    EXPECT_NEAR (star ("0").getBounds().getHeight(), 100.0f, 0.01f);
    // The probe lies on the diagonal through an inner vertex, 1.4 * 1.414 = 1.98 units from the
    // centre. The next one is 3.54 units out, beyond the 2.5.
    EXPECT_TRUE (star ("0").contains (51.4f, 48.6f)); // the inner radius is 0.05 of 50: 2.5 units
    EXPECT_FALSE (star ("0").contains (52.5f, 47.5f));
    EXPECT_TRUE (star ("3").contains (50.0f + 45.0f * 0.7f, 50.0f - 45.0f * 0.7f)); // inner 1: a regular octagon
    // With a vertex at the top, (50, 1) is just inside the tip. Turned by 30 degrees, a flat edge
    // is on top at 50 - 50 * cos 30 = 6.7, which leaves the same point outside.
    EXPECT_TRUE (layerPath (json (R"({"shape":"polygon","sides":6})"), 0, 0).contains (50.0f, 1.0f));
    EXPECT_FALSE (layerPath (json (R"({"shape":"polygon","sides":6,"angle":30})"), 0, 0).contains (50.0f, 1.0f));

    // The ring's inset: thickness 80 in a 100 x 60 ellipse is limited to 30 (no hole left);
    // thickness 0 is at least 0.5.
    const auto thick = layerPath (json (R"({"shape":"ring","w":100,"h":60,"thickness":80})"), 0, 0);
    EXPECT_TRUE (thick.contains (50.0f, 20.0f));
    EXPECT_TRUE (thick.contains (80.0f, 30.0f));
    const auto thin = layerPath (json (R"({"shape":"ring","w":100,"h":60,"thickness":0})"), 0, 0);
    // The band on the left runs from x = 0 to 0.5: the centre and x = 1 are in the hole, x = 0.25
    // is in the band.
    EXPECT_FALSE (thin.contains (50.0f, 30.0f));
    EXPECT_FALSE (thin.contains (1.0f, 30.0f));
    EXPECT_TRUE (thin.contains (0.25f, 30.0f));
}

TEST (FaceShapes, roundedCornersAndUnknownShapes)
{
    // "rTL" alone: top-left limited to half the shorter side, the others take "radius" 8.
    const auto corners = layerPath (json (R"({"shape":"roundRect","w":100,"h":40,"rTL":90})"), 0, 0);
    // The top-left radius is 20, centred at (20, 20): (3, 3) is 24 away and (5, 5) is 21.2, both
    // outside, while (10, 10) is 14.1 and inside.
    EXPECT_FALSE (corners.contains (3.0f, 3.0f));
    EXPECT_TRUE (corners.contains (10.0f, 10.0f) && ! corners.contains (5.0f, 5.0f));
    // Radius 8 is centred at (92, 8), 7.1 from (97, 3). Had the limited 20 leaked to this corner,
    // that point would be outside.
    EXPECT_TRUE (corners.contains (97.0f, 3.0f) && ! corners.contains (99.5f, 0.5f));
    EXPECT_TRUE (corners.contains (99.0f, 20.0f));
    EXPECT_NEAR (corners.getBounds().getWidth(), 100.0f, 0.01f);

    for (const auto* layer : { R"({"shape":"text"})", R"({"shape":"label"})", R"({"shape":"image"})", R"({"shape":"blob"})",
                               R"({"shape":"path","path":"not a path"})", R"({"shape":"path"})" })
        EXPECT_FALSE (hasSegments (layerPath (json (layer), 0, 0))) << layer;
    // A ring stays even-odd whatever the layer asks, since its hole depends on that rule; a path
    // takes the key as given.
    EXPECT_TRUE (layerPath (json (R"({"shape":"ring","evenOdd":false})"), 0, 0).isUsingNonZeroWinding() == false);
    EXPECT_FALSE (layerPath (json (R"({"shape":"path","path":"M0 0 L 10 0 L 10 10 Z","evenOdd":true})"), 0, 0).isUsingNonZeroWinding());
}
