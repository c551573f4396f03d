/*
 * Paints a skin: an array of layers drawn in order, later ones over earlier ones, each in its own
 * saved graphics state. The target gives a design box, and a transform maps design units to
 * pixels, so the layer code works in units throughout. A layer that fits the control's state is
 * clipped first and then painted as text, image or shape. Decoded images are kept in one cache
 * shared by all skins; it has no lock, so painting has to stay on one thread.
 */
#include "ui/editors/FaceSkins.h"

#include "ui/editors/FaceImageDecoder.h"
#include "ui/editors/FaceShapes.h"
#include "ui/editors/FaceValues.h"
#include "ui/strip/StripParts.h"

#include <cmath>
#include <map>

namespace
{
namespace Key
{
const juce::Identifier layers ("layers"), when ("when"), rotate ("rotate"), alpha ("alpha"), shape ("shape"), clips ("clips"),
    cuts ("cuts"), angle ("angle"), text ("text"), textSize ("textSize"), bold ("bold"), textColour ("textColour"), png ("png"),
    fillType ("fillType"), fill1 ("fill1"), fill2 ("fill2"), fillAngle ("fillAngle"), fillCx ("fillCx"), fillCy ("fillCy"),
    fillR ("fillR"), shadowColour ("shadowColour"), shadowBlur ("shadowBlur"), shadowDx ("shadowDx"), shadowDy ("shadowDy"),
    innerColour ("innerColour"), innerBlur ("innerBlur"), innerDx ("innerDx"), innerDy ("innerDy"), strokeColour ("strokeColour"),
    strokeWidth ("strokeWidth");
}

// Images beyond these are not decoded: the text alone could be most of a layout file, and a
// small file can declare a picture of gigabytes.
constexpr int maxImageTextChars = 8 * 1024 * 1024;
constexpr int maxImageSide = 4096;
// Blur radii and offsets in design units; a larger blur costs time and shows nothing new.
constexpr int maxBlur = 200, maxOffset = 1000;
// The longest design box painted: a target at most 200 times as long as it is high.
constexpr float maxStretchUnits = 19900.0f;

// A misspelt condition therefore shows the layer in every state instead of hiding it.
bool shownIn (const juce::String& when, SkinState state)
{
    if (when == "on")
        return state.on;
    if (when == "off")
        return ! state.on;
    if (when == "pressed")
        return state.pressed;
    if (when == "notPressed")
        return ! state.pressed;
    if (when == "hover")
        return state.hover;
    return true; // "always" and anything unrecognised
}

juce::Colour colourOf (const juce::var& layer, const juce::Identifier& key, juce::uint32 fallback)
{
    return juce::Colour (FaceValues::colour (layer, key, fallback));
}

juce::Path parsed (const juce::var& value)
{
    const auto text = value.toString();
    return text.isEmpty() ? juce::Path() : juce::Drawable::parseSVGPath (text);
}

// Returns a null image when a step fails. The length is tested before anything is converted, so an
// oversized text costs no memory; the limit of 8388608 characters corresponds to about 6 MB of
// image data.
juce::Image decode (const juce::String& base64)
{
    if (base64.length() > maxImageTextChars)
        return {};
    juce::MemoryOutputStream bytes;
    if (! juce::Base64::convertFromBase64 (bytes, base64.trim()))
        return {};
    return FaceImageDecoder::decode (bytes.getData(), bytes.getDataSize(), maxImageSide);
}

// A null image is stored for a text that failed to decode, so a hit can be an invalid image.
struct ImageCache
{
    std::map<juce::String, juce::Image> images; // keyed by the whole text: equal hashes never share
    int decodes = 0;
};

ImageCache& imageCache()
{
    static ImageCache cache;
    return cache;
}

// The caller passes the default for each key, as outer and inner shadows differ in them. The blur
// is at least 1 because juce::DropShadow expects a radius above zero.
juce::DropShadow shadowOf (const juce::var& layer, const juce::Identifier& colourKey, juce::uint32 colour, const juce::Identifier& blurKey,
                           int blur, const juce::Identifier& dxKey, int dx, const juce::Identifier& dyKey, int dy)
{
    return juce::DropShadow (colourOf (layer, colourKey, colour), FaceValues::integer (layer, blurKey, blur, 1, maxBlur),
                             { FaceValues::integer (layer, dxKey, dx, -maxOffset, maxOffset),
                               FaceValues::integer (layer, dyKey, dy, -maxOffset, maxOffset) });
}

void setFill (juce::Graphics& g, const juce::var& layer, const juce::String& fillType, juce::Rectangle<float> b)
{
    const auto c1 = colourOf (layer, Key::fill1, 0xffffffff);
    if (fillType == "solid")
        g.setColour (c1);
    else if (fillType == "linear")
    {
        // Angle 0 runs to the right and 90 downwards, as y grows downwards. The half length is the
        // box's extent along that direction, so the end colours fall on its edges: for 100 x 40 it
        // is 50 at angle 0 and 20 at angle 90.
        const auto a = juce::degreesToRadians (FaceValues::real (layer, Key::fillAngle, 90.0f, -1.0e5f, 1.0e5f));
        const auto c = b.getCentre();
        const auto half = (std::abs (b.getWidth() * std::cos (a)) + std::abs (b.getHeight() * std::sin (a))) / 2.0f;
        const juce::Point<float> along (half * std::cos (a), half * std::sin (a));
        g.setGradientFill (juce::ColourGradient (c1, c - along, colourOf (layer, Key::fill2, 0xff000000), c + along, false));
    }
    else if (fillType == "radial")
    {
        // The centre is given in percent of the bounds: with x = 10 and a width of 200, the
        // default 40 gives 10 + 80 = 90.
        const juce::Point<float> p (b.getX() + FaceValues::real (layer, Key::fillCx, 40.0f) / 100.0f * b.getWidth(),
                                    b.getY() + FaceValues::real (layer, Key::fillCy, 35.0f) / 100.0f * b.getHeight());
        // "fillR" is a multiple of half the longer side, so 1.1 on a 100 x 60 box gives 55. The
        // minimum of 0.001 below keeps the gradient's two points apart when the radius is 0.
        const auto r = std::max (b.getWidth(), b.getHeight()) / 2.0f * FaceValues::real (layer, Key::fillR, 1.1f, 0.0f, 1000.0f);
        g.setGradientFill (juce::ColourGradient (c1, p, colourOf (layer, Key::fill2, 0xff000000), p.translated (std::max (r, 0.001f), 0.0f), true));
    }
    // Any other fill type sets no colour: the shape takes whatever the context holds.
}

void paintText (juce::Graphics& g, const juce::var& layer, const juce::String& text, juce::Rectangle<float> r)
{
    auto font = juce::Font (FaceValues::real (layer, Key::textSize, 20.0f, 0.0f, 1000.0f),
                            FaceValues::flag (layer, Key::bold, false) ? juce::Font::bold : juce::Font::plain);
    // Only the width is fitted, and text is shrunk but not enlarged. Text 120 wide in a box of 100
    // gets 0.98 x 100 / 120 = 0.817 of its height, so 20 becomes 16.3; the 2 % leave some room. A
    // box without a positive width is skipped, as it would give a zero or negative font height.
    if (r.getWidth() > 0.0f && text.isNotEmpty())
    {
        const auto width = textWidth (font, text);
        if (width > r.getWidth())
            font.setHeight (font.getHeight() * 0.98f * r.getWidth() / width);
    }
    g.setColour (colourOf (layer, Key::textColour, 0xffffffff));
    g.setFont (font);
    g.drawText (text, r, juce::Justification::centred, false);
}

// The transform stays on the context until the caller's saved state is restored. It is added after
// the clips and cuts, so those do not turn with the layer's "angle".
void turnAboutCentre (juce::Graphics& g, const juce::var& layer, juce::Rectangle<float> r)
{
    const auto angle = FaceValues::real (layer, Key::angle, 0.0f, -1.0e5f, 1.0e5f);
    if (std::abs (angle) > 0.001f)
        g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (angle), r.getCentreX(), r.getCentreY()));
}

// Paints from back to front: shadow, fill, inner shadow, stroke. The shadow has to come first, so
// that the body covers the part beneath it.
void paintShape (juce::Graphics& g, const juce::var& layer, const juce::String& shape, const juce::Path& outline)
{
    if (! hasSegments (outline))
        return;
    const bool line = shape == "line";
    auto fillOutline = outline;
    // A line has no area, so it is replaced by the outline of its stroke, at least 0.5 units wide.
    // Shadow, fill and inner shadow then treat it like any other shape.
    if (line)
    {
        fillOutline.clear();
        juce::PathStrokeType (std::max (FaceValues::real (layer, Key::strokeWidth, 0.0f, 0.0f, 1.0e4f), 0.5f), juce::PathStrokeType::curved,
                              juce::PathStrokeType::rounded)
            .createStrokedPath (fillOutline, outline);
    }

    // Either key alone switches the shadow on; the other takes its default.
    if (FaceValues::has (layer, Key::shadowBlur) || FaceValues::has (layer, Key::shadowColour))
        shadowOf (layer, Key::shadowColour, 0x88000000, Key::shadowBlur, 6, Key::shadowDx, 0, Key::shadowDy, 3).drawForPath (g, fillOutline);

    const auto bounds = fillOutline.getBounds();
    const auto fillType = FaceValues::text (layer, Key::fillType, line ? "none" : "solid");
    if (fillType != "none")
    {
        setFill (g, layer, fillType, bounds);
        g.fillPath (fillOutline);
    }

    if (FaceValues::has (layer, Key::innerBlur) || FaceValues::has (layer, Key::innerColour))
    {
        // The inner shadow is cast by the surroundings of the shape: a rectangle 60 units larger
        // on each side, with the shape cut out by even-odd filling. Its shadow falls inwards and
        // the clip keeps just that part. The scope ends the clip before the stroke, whose outer
        // half lies outside the outline.
        juce::Graphics::ScopedSaveState inside (g);
        g.reduceClipRegion (fillOutline);
        juce::Path ring;
        ring.addRectangle (bounds.expanded (60.0f));
        ring.addPath (fillOutline);
        ring.setUsingNonZeroWinding (false);
        shadowOf (layer, Key::innerColour, 0x99000000, Key::innerBlur, 4, Key::innerDx, 0, Key::innerDy, 2).drawForPath (g, ring);
    }

    // A line is left out because its stroke width already went into the outline above.
    const auto strokeWidth = FaceValues::real (layer, Key::strokeWidth, 0.0f, 0.0f, 1.0e4f);
    if (! line && strokeWidth > 0.0f)
    {
        g.setColour (colourOf (layer, Key::strokeColour, 0xff000000));
        g.strokePath (outline, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

void paintLayer (juce::Graphics& g, const juce::var& layer, const juce::String& label, const DesignBox& box)
{
    const auto bounds = layerBounds (layer, box.dw, box.dh);
    const auto outline = layerPath (layer, box.dw, box.dh);

    // Each clip narrows the region left by the one before, so what remains is their intersection.
    // Clip and cut paths are used as written, in design units, without the layer's stretch or
    // anchor keys.
    if (const auto* clips = layer[Key::clips].getArray())
        for (const auto& clip : *clips)
            g.reduceClipRegion (parsed (clip));
    if (const auto* cuts = layer[Key::cuts].getArray())
        for (const auto& cutText : *cuts)
        {
            // The frame around a cut covers the design box, the layer and the cut with room for
            // shadows, so nothing of a long plate beyond a fixed square is lost.
            const auto cut = parsed (cutText);
            juce::Path keep;
            keep.addRectangle (juce::Rectangle<float> (0.0f, 0.0f, 100.0f + box.dw, 100.0f + box.dh)
                                   .getUnion (bounds)
                                   .getUnion (cut.getBounds())
                                   .expanded (100.0f));
            keep.addPath (cut);
            // Even-odd filling makes the cut a hole in the frame. Cuts are applied one at a time,
            // because two overlapping cuts in a single even-odd path would leave their overlap
            // visible.
            keep.setUsingNonZeroWinding (false);
            g.reduceClipRegion (keep);
        }

    const auto shape = FaceValues::text (layer, Key::shape, "ellipse");
    if (shape == "text" || shape == "label")
    {
        turnAboutCentre (g, layer, bounds);
        paintText (g, layer, shape == "label" ? label : FaceValues::text (layer, Key::text), bounds);
    }
    else if (shape == "image")
    {
        turnAboutCentre (g, layer, bounds);
        const auto image = skinImage (FaceValues::text (layer, Key::png));
        if (image.isValid())
        {
            // Images are drawn with the context's current opacity, so it is reset here; the
            // layer's own "alpha" is applied around the whole layer by paintSkin. The picture is
            // stretched to the bounds without keeping its proportions.
            g.setOpacity (1.0f);
            g.drawImage (image, bounds);
        }
    }
    else
        paintShape (g, layer, shape, outline);
}
} // namespace

// Copies of a juce::Image share their pixels, so a hit costs only the lookup.
juce::Image skinImage (const juce::String& base64)
{
    if (base64.isEmpty())
        return {};
    auto& cache = imageCache();
    if (const auto found = cache.images.find (base64); found != cache.images.end())
        return found->second;
    // Attempts are counted, including failed ones. The result is stored either way, so a broken
    // image is not decoded again at each repaint.
    ++cache.decodes;
    auto image = decode (base64);
    cache.images.emplace (base64, image);
    return image;
}

int skinImageDecodes() { return imageCache().decodes; }

void paintSkin (juce::Graphics& g, const juce::var& skin, SkinState state, const juce::String& label, juce::Rectangle<float> target,
                float angleDegrees)
{
    const auto* layers = skin[Key::layers].getArray();
    // The negated comparisons also turn away NaN. This must precede DesignBox::of, which hands
    // back an unusable scale for an empty target.
    if (layers == nullptr || ! (target.getWidth() > 0.0f) || ! (target.getHeight() > 0.0f) || ! target.isFinite()
        || ! std::isfinite (angleDegrees))
        return;

    // Shadows are rendered in design units over the whole layer, so a sliver of a target (a
    // 1 x 8000 plate is 800000 units long) would cost an image of many megabytes per layer.
    const auto box = DesignBox::of (target);
    if (box.dw > maxStretchUnits || box.dh > maxStretchUnits)
        return;
    // Scaling comes before the shift, so the target's corner stays in pixels.
    const auto base = juce::AffineTransform::scale (box.scale).translated (target.getX(), target.getY());
    // A rotating layer turns about the middle of the design box and only then is scaled, which
    // keeps the centre in place. For a 300 x 50 target dw is 500, so the centre lies at 300 units,
    // or 150 pixels from the left edge. The layer's clips and cuts turn too.
    const auto turning = juce::AffineTransform::rotation (juce::degreesToRadians (angleDegrees), 50.0f + box.dw / 2.0f, 50.0f + box.dh / 2.0f)
                             .followedBy (base);
    // Stands in for an element that is not an object, so that each key takes its default: such an
    // element is painted as a white ellipse of 100 x 100 units.
    const juce::var noKeys (new juce::DynamicObject());

    for (const auto& element : *layers)
    {
        const auto& layer = element.isObject() ? element : noKeys;
        if (! shownIn (FaceValues::text (layer, Key::when, "always"), state))
            continue;
        // Transform and clips are undone at the end of each pass; without this they would pile up
        // from layer to layer.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (FaceValues::flag (layer, Key::rotate, false) ? turning : base);
        const auto alpha = FaceValues::real (layer, Key::alpha, 1.0f, 0.0f, 1.0f);
        // The transparency layer fades shadow, fill and stroke as one picture, so overlapping
        // parts do not show through each other. It is skipped when alpha is practically 1, which
        // saves the extra buffer, and the same flag decides the closing call so that the two stay
        // paired.
        const bool faded = FaceValues::has (layer, Key::alpha) && alpha < 0.999f;
        if (faded)
            g.beginTransparencyLayer (alpha);
        paintLayer (g, layer, label, box);
        if (faded)
            g.endTransparencyLayer();
    }
}
