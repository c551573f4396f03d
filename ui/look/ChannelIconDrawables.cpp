/*
 * Builds JUCE drawables from SVG text for channel icons, and evens out how large the icons look
 * when drawn. A draw request fetches the drawable in the wanted colour, then the icon's fit, which
 * is found by rendering the icon once into a small image and scanning its alpha. Two
 * function-local caches, one for drawables by icon and colour and one for fits by icon, fill on
 * demand and take no lock, so callers have to stay on one thread.
 */
#include "ui/look/ChannelIconDrawables.h"

#include "ui/look/ChannelIcons.h"
#include "ui/look/LookVariables.h"

#include <cmath>
#include <map>
#include <memory>

namespace
{
constexpr int fitImageSize = 96;
// Pixels with alpha below 41 of 255 don't count as ink, so faint antialiased edges don't widen the
// measured bounds.
constexpr int inkAlphaMin = 41;

// Owns the drawables behind the raw pointers svgIcon returns; erasing an entry would leave callers
// with a dangling pointer.
std::map<std::pair<int, juce::uint32>, std::unique_ptr<juce::Drawable>>& drawableCache()
{
    static std::map<std::pair<int, juce::uint32>, std::unique_ptr<juce::Drawable>> cache;
    return cache;
}

std::map<int, IconFit>& fitCache()
{
    static std::map<int, IconFit> cache;
    return cache;
}

juce::String svgDocument (int icon, juce::uint32 colour)
{
    // Masks off alpha and pads to six digits, since the hex conversion drops leading zeros:
    // 0xff00ff80 becomes "#00FF80".
    const auto hex = "#" + juce::String::toHexString ((int) (colour & 0xffffffu)).paddedLeft ('0', 6).toUpperCase();
    const auto body = juce::String::fromUTF8 (channelIconDrawing (icon)).replace ("currentColor", hex);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
           "<g fill=\"none\" stroke=\""
           + hex + "\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" + body + "</g></svg>";
}

/** The frame an icon is measured and placed by: the 24 x 24 view box of the drawing (the
    framework's drawable bounds are those of the ink, which would make every icon fill its box
    and leave nothing to even out), else the drawable's bounds through its own transform. */
juce::Rectangle<float> iconFrame (const juce::Drawable& drawable)
{
    if (auto* composite = dynamic_cast<const juce::DrawableComposite*> (&drawable))
        if (const auto area = composite->getContentArea(); ! area.isEmpty())
            return area;

    const auto b = drawable.getDrawableBounds();
    const auto t = drawable.getTransform();
    juce::Point<float> corners[] = { b.getTopLeft(), b.getTopRight(), b.getBottomLeft(), b.getBottomRight() };
    for (auto& c : corners)
        c = c.transformedBy (t);
    return juce::Rectangle<float>::findAreaContainingPoints (corners, 4);
}
} // namespace

juce::Drawable* svgIcon (int icon, juce::uint32 colour)
{
    auto& cache = drawableCache();
    const auto key = std::make_pair (icon, colour);
    if (auto found = cache.find (key); found != cache.end())
        return found->second.get();

    std::unique_ptr<juce::Drawable> drawable;
    if (auto xml = juce::XmlDocument::parse (svgDocument (icon, colour)))
        drawable = juce::Drawable::createFromSVG (*xml);

    // Taken before the move, which empties the unique_ptr. A null result is cached too, so an icon
    // that failed isn't parsed again.
    auto* result = drawable.get();
    cache.emplace (key, std::move (drawable));
    return result;
}

IconFit measureIconFit (const juce::Drawable* drawable)
{
    if (drawable == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, fitImageSize, fitImageSize, true);
    {
        // The inner block ends the Graphics before the pixels are read.
        juce::Graphics g (image);
        const auto box = iconFrame (*drawable);
        if (box.isEmpty())
        {
            drawable->draw (g, 1.0f);
        }
        else
        {
            const auto size = (float) fitImageSize;
            const auto s = juce::jmin (size / box.getWidth(), size / box.getHeight());
            // Scaling comes first, so the frame's scaled origin is subtracted: a 24 x 24 frame at
            // 0,0 gives s = 4 and no shift.
            const auto dx = (size - box.getWidth() * s) / 2.0f - box.getX() * s;
            const auto dy = (size - box.getHeight() * s) / 2.0f - box.getY() * s;
            drawable->draw (g, 1.0f, juce::AffineTransform::scale (s).translated (dx, dy));
        }
    }

    // Bounds start inverted; right stays -1 if no pixel counts as ink.
    int left = fitImageSize, right = -1, top = fitImageSize, bottom = -1;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < fitImageSize; ++y)
        for (int x = 0; x < fitImageSize; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() >= inkAlphaMin)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    if (right < 0)
        return {};

    const auto size = (double) fitImageSize;
    const auto w = (right - left + 1) / size;
    const auto h = (bottom - top + 1) / size;
    // The tighter of two limits wins, longest side or ink area: ink of 72 x 48 pixels gives w 0.75
    // and h 0.5, so min(1.28, 1.21) = 1.21.
    const auto scale = juce::jlimit (0.7, 1.5, juce::jmin (0.96 / juce::jmax (w, h), 0.74 / std::sqrt (w * h)));
    IconFit fit;
    fit.scale = (float) scale;
    // The + 1 takes the right pixel's far edge: columns 10 to 69 centre on 40, an offset of about
    // -0.083.
    fit.offsetX = (float) (((left + right + 1) / 2.0) / size - 0.5);
    fit.offsetY = (float) (((top + bottom + 1) / 2.0) / size - 0.5);
    return fit;
}

IconFit iconOpticalFit (int icon)
{
    auto& cache = fitCache();
    if (auto found = cache.find (icon); found != cache.end())
        return found->second;

    IconFit fit;
    if (icon >= 1 && icon <= numChannelIcons)
        fit = measureIconFit (svgIcon (icon, iconGlyph));

    cache.emplace (icon, fit);
    return fit;
}

void drawChannelIcon (juce::Graphics& g, int icon, juce::Rectangle<float> box, juce::Colour colour)
{
    auto* drawable = svgIcon (icon, colour.getARGB());
    if (drawable == nullptr)
        return;

    const auto fit = iconOpticalFit (icon);
    const auto side = box.getWidth() * fit.scale;
    // Offsets are fractions of the enlarged side, not of the box: side 28.8 with offsetX 0.1 moves
    // the target 2.88 left.
    const auto centre = box.getCentre() - juce::Point<float> (fit.offsetX * side, fit.offsetY * side);
    const auto target = juce::Rectangle<float> (side, side).withCentre (centre);
    const auto frame = iconFrame (*drawable);
    if (frame.isEmpty())
        drawable->draw (g, 1.0f);
    else
        drawable->draw (g, 1.0f, juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (frame, target));
}
