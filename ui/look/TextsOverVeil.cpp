#include "ui/look/TextsOverVeil.h"

#include "ui/look/KeyFaces.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"

namespace
{
/** Well above the rule for body text: the veiled copy of each glyph under it darkens its edges. */
constexpr double textsOverVeilContrast = bodyTextContrast + 1.0;
/** A chooser's arrow is an icon (3:1), with the same margin for its edges. */
constexpr double arrowsOverVeilContrast = captionTextContrast + 1.0;

/** Forwards the clip, the transform and the glyphs to out and drops everything else. */
class GlyphsOnly : public juce::LowLevelGraphicsContext
{
public:
    GlyphsOnly (juce::LowLevelGraphicsContext& target, juce::Colour veilColour) : out (target), veil (veilColour) {}

    bool isVectorDevice() const override { return out.isVectorDevice(); }
    void setOrigin (juce::Point<int> o) override { out.setOrigin (o); }
    void addTransform (const juce::AffineTransform& t) override { out.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return out.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return out.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return out.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { out.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { out.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { out.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return out.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return out.getClipBounds(); }
    bool isClipEmpty() const override { return out.isClipEmpty(); }
    void saveState() override { out.saveState(); }
    void restoreState() override { out.restoreState(); }
    void beginTransparencyLayer (float opacity) override { out.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { out.endTransparencyLayer(); }
    void setFill (const juce::FillType& fill) override
    {
        // The text's colour as the veil dims it, moved until it reads on white under the veil.
        const auto colour = fill.isGradient() && fill.gradient->getNumColours() > 0 ? fill.gradient->getColour (0) : fill.colour;
        out.setFill (readableOn (colour.withAlpha (1.0f).overlaidWith (veil), juce::Colours::white.overlaidWith (veil), textsOverVeilContrast));
    }
    void setOpacity (float opacity) override { out.setOpacity (opacity); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { out.setInterpolationQuality (q); }
    void fillRect (const juce::Rectangle<int>&, bool) override {}
    void fillRect (const juce::Rectangle<float>&) override {}
    void fillRectList (const juce::RectangleList<float>&) override {}
    void fillPath (const juce::Path&, const juce::AffineTransform&) override {}
    void drawImage (const juce::Image&, const juce::AffineTransform&) override {}
    void drawLine (const juce::Line<float>&) override {}
    void setFont (const juce::Font& f) override { out.setFont (f); }
    const juce::Font& getFont() override { return out.getFont(); }
    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override { out.drawGlyph (glyphNumber, t); }

private:
    juce::LowLevelGraphicsContext& out;
    const juce::Colour veil;
};

/** Puts the drop arrow of each chooser showing inside component back over the veil: it is the
    chooser's icon, and the veil dims it below what can be seen as it dims the texts. */
void paintArrowsOverVeil (juce::Graphics& g, juce::Component& component, juce::Point<int> at, juce::Colour veil)
{
    const auto ground = juce::Colours::white.overlaidWith (veil);
    const auto colour = readableOn (juce::Colour (textNormal).overlaidWith (veil), ground, arrowsOverVeilContrast);
    // Each child is painted where its parent paints it: at its position, through its own
    // transform (an editor scaled into its panel).
    std::function<void (juce::Component&, const juce::AffineTransform&)> visit = [&] (juce::Component& c, const juce::AffineTransform& toComponent)
    {
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible())
                continue;
            const auto toChild = juce::AffineTransform::translation (child->getPosition().toFloat()).followedBy (child->getTransform()).followedBy (toComponent);
            if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && ZantuLook::isEnabledWithParents (*box))
            {
                juce::Graphics::ScopedSaveState state (g);
                g.addTransform (toChild.followedBy (juce::AffineTransform::translation (at.toFloat())));
                g.reduceClipRegion (box->getLocalBounds());
                ZantuLook::fillComboArrow (g, box->getWidth(), box->getHeight(), colour);
                continue;
            }
            visit (*child, toChild);
        }
    };
    visit (component, {});
}
} // namespace

void paintTextsOverVeil (juce::Graphics& g, juce::Component& component, juce::Point<int> at, juce::Colour veil)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (component.getLocalBounds() + at);
    if (g.isClipEmpty())
        return;
    // The glyphs' context moves the origin of g's own context underneath g, which g's deferred
    // state saving does not see: the context's state is saved and put back directly.
    auto& context = g.getInternalContext();
    context.saveState();
    {
        GlyphsOnly glyphs (context, veil);
        juce::Graphics overVeil (glyphs);
        overVeil.setOrigin (at);
        component.paintEntireComponent (overVeil, true);
    }
    context.restoreState();
    paintArrowsOverVeil (g, component, at, veil);
}
