#include "ui/look/TextsOverVeil.h"

#include "ui/look/LookVariables.h"

#include <optional>
#include <vector>

namespace
{
/** Well above the rule for body text: a ground is read at a few pixels, not everywhere, and the
    veiled copy of each glyph under it darkens its edges. */
constexpr double textsOverVeilContrast = bodyTextContrast + 1.0;

/** Forwards the clip, the transform and the glyphs to out and drops everything else. It keeps
    the transform itself too, so each glyph's box can be found in the picture. */
class GlyphsOnly : public juce::LowLevelGraphicsContext
{
public:
    GlyphsOnly (juce::LowLevelGraphicsContext& target, juce::Colour veilColour, const juce::Image& before, juce::Point<int> componentAt)
        : out (target), veil (veilColour), picture (before), at (componentAt)
    {
    }

    bool isVectorDevice() const override { return out.isVectorDevice(); }
    void setOrigin (juce::Point<int> o) override
    {
        transform = juce::AffineTransform::translation ((float) o.x, (float) o.y).followedBy (transform);
        out.setOrigin (o);
    }
    void addTransform (const juce::AffineTransform& t) override
    {
        transform = t.followedBy (transform);
        out.addTransform (t);
    }
    float getPhysicalPixelScaleFactor() override { return out.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return out.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return out.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { out.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { out.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { out.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return out.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return out.getClipBounds(); }
    bool isClipEmpty() const override { return out.isClipEmpty(); }
    void saveState() override
    {
        saved.push_back (transform);
        out.saveState();
    }
    void restoreState() override
    {
        if (! saved.empty())
        {
            transform = saved.back();
            saved.pop_back();
        }
        out.restoreState();
    }
    void beginTransparencyLayer (float opacity) override { out.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { out.endTransparencyLayer(); }
    void setFill (const juce::FillType& fill) override
    {
        text = fill.isGradient() && fill.gradient->getNumColours() > 0 ? fill.gradient->getColour (0) : fill.colour;
        text = text.withAlpha (1.0f);
        shown.reset();
    }
    void setOpacity (float opacity) override { out.setOpacity (opacity); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { out.setInterpolationQuality (q); }
    void fillRect (const juce::Rectangle<int>&, bool) override {}
    void fillRect (const juce::Rectangle<float>&) override {}
    void fillRectList (const juce::RectangleList<float>&) override {}
    void fillPath (const juce::Path&, const juce::AffineTransform&) override {}
    void drawImage (const juce::Image&, const juce::AffineTransform&) override {}
    void drawLine (const juce::Line<float>&) override {}
    void setFont (const juce::Font& f) override
    {
        font = f;
        shown.reset();
        out.setFont (f);
    }
    const juce::Font& getFont() override { return font; }
    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        // One colour for the glyphs of one fill and font (a text's run), judged at its first glyph.
        if (! shown)
        {
            shown = readableOn (text.overlaidWith (veil), groundUnder (glyphNumber, t).overlaidWith (veil), textsOverVeilContrast);
            out.setFill (*shown);
        }
        out.drawGlyph (glyphNumber, t);
    }

private:
    /** The colour under the glyph before the veil: of the pixels in its box, the one standing
        furthest from the text (the others are its own ink); white without a picture. */
    juce::Colour groundUnder (int glyphNumber, const juce::AffineTransform& t) const
    {
        if (! picture.isValid())
            return juce::Colours::white;
        juce::Path outline;
        font.getTypefacePtr()->getOutlineForGlyph (glyphNumber, outline);
        const auto toPicture = juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                                   .followedBy (t)
                                   .followedBy (transform)
                                   .translated ((float) -at.x, (float) -at.y);
        const auto box = outline.getBoundsTransformed (toPicture).getSmallestIntegerContainer().expanded (1).getIntersection (picture.getBounds());
        juce::Colour ground = juce::Colours::white;
        double furthest = -1.0;
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto pixel = pixels.getPixelColour (x, y);
                const auto contrast = colourContrast (pixel, text);
                if (contrast > furthest)
                {
                    furthest = contrast;
                    ground = pixel.withAlpha (1.0f);
                }
            }
        return ground;
    }

    juce::LowLevelGraphicsContext& out;
    const juce::Colour veil;
    const juce::Image& picture;
    const juce::Point<int> at;
    juce::AffineTransform transform;
    std::vector<juce::AffineTransform> saved;
    juce::Colour text { juce::Colours::black };
    std::optional<juce::Colour> shown;
    juce::Font font;
};
} // namespace

void paintTextsOverVeil (juce::Graphics& g, juce::Component& component, juce::Point<int> at, juce::Colour veil, const juce::Image& picture)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (component.getLocalBounds() + at);
    if (g.isClipEmpty())
        return;
    GlyphsOnly glyphs (g.getInternalContext(), veil, picture, at);
    juce::Graphics overVeil (glyphs);
    overVeil.setOrigin (at);
    component.paintEntireComponent (overVeil, true);
}
