// The recording graphics context of contrastdump and fitdump (see DrawnText.h).

#include "tools/textcheck/DrawnText.h"

#include "ui/look/LookVariables.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <set>

void prepareX11ForShots();

namespace textcheck
{
namespace
{
/** The characters of a typeface by glyph number (the framework draws one glyph per character,
    without shaping). A custom typeface (the framework's FreeType ones among them) numbers each
    glyph by its character, and so does the fallback it borrows a missing character from; any
    other is read once from its own map of characters to glyphs. One table serves every
    recording of the process (sharedGlyphCharacters): reading a map asks the typeface for every
    character, which costs more than drawing a shot. The typefaces met are held, so an address
    never names another typeface later. */
class GlyphCharacters
{
public:
    juce::juce_wchar characterOf (juce::Typeface& typeface, int glyph)
    {
        hold (typeface);
        if (dynamic_cast<juce::CustomTypeface*> (&typeface) != nullptr)
            return glyph > 0 && isMapped ((juce::juce_wchar) glyph) ? (juce::juce_wchar) glyph : juce::juce_wchar ('?');
        auto& table = tables[&typeface];
        if (table.empty())
            fill (typeface, table);
        const auto found = table.find (glyph);
        return found != table.end() ? found->second : juce::juce_wchar ('?');
    }

    /** The glyph's outline for a font of height 1 (horizontal scale 1). */
    const juce::Path& outlineOf (juce::Typeface& typeface, int glyph)
    {
        hold (typeface);
        auto& outline = outlines[{ &typeface, glyph }];
        if (! outline)
        {
            outline.emplace();
            typeface.getOutlineForGlyph (glyph, *outline);
        }
        return *outline;
    }

private:
    /** The characters a text may be read as: the printable ones up to the CJK symbols. */
    static bool isMapped (juce::juce_wchar c) { return c >= 0x20 && c < 0x3000 && (c < 0xd800 || c > 0xdfff); }

    void hold (juce::Typeface& typeface)
    {
        if (met.insert (&typeface).second)
            held.emplace_back (&typeface);
    }

    static void fill (juce::Typeface& typeface, std::map<int, juce::juce_wchar>& table)
    {
        juce::String characters;
        for (juce::juce_wchar c = 0x20; c < 0x3000; ++c)
            if (isMapped (c))
                characters += juce::String::charToString (c);
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions (characters, glyphs, offsets);
        auto pointer = characters.getCharPointer();
        for (int i = 0; i < glyphs.size() && ! pointer.isEmpty(); ++i)
        {
            const auto c = pointer.getAndAdvance();
            if (glyphs[i] > 0)
                table.emplace (glyphs[i], c); // the first character of a shared glyph wins
        }
        table.emplace (-1, juce::juce_wchar ('?')); // never empty, so it is filled once
    }

    std::set<const juce::Typeface*> met;
    std::vector<juce::Typeface::Ptr> held;
    std::map<const juce::Typeface*, std::map<int, juce::juce_wchar>> tables;
    std::map<std::pair<const juce::Typeface*, int>, std::optional<juce::Path>> outlines;
};

/** A text painted at an alpha under this cannot be seen on any ground. */
constexpr float invisibleAlpha = 0.05f;

/** How much wider than high the transform draws a square: its x axis's length over its y
    axis's, so a rotation or a zoom leaves it at 1 and a squeeze of the width lowers it. */
float widthOverHeightOf (const juce::AffineTransform& t)
{
    const auto across = std::hypot (t.mat00, t.mat10), up = std::hypot (t.mat01, t.mat11);
    return up > 0.0f ? across / up : 1.0f;
}

GlyphCharacters& sharedGlyphCharacters()
{
    static GlyphCharacters characters;
    return characters;
}

/** What drawText or drawFittedText was called with, while it draws. */
struct CallInfo
{
    int id = 0;
    TextCall call = TextCall::other;
    juce::String text;
    juce::Rectangle<float> box; // user coordinates of the context at the call
    bool ellipsis = false;
    bool forScreenReaders = false;
};

/** Whether the text is what an alert window's hidden label shows: the framework gives every
    alert a label of its title and message, painted transparent, for screen readers. */
bool isAnAlertsScreenReaderText (const juce::String& text)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            for (auto* child : alert->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child);
                    label != nullptr && label->findColour (juce::Label::textColourId).getAlpha() == 0 && label->getText() == text)
                    return true;
    return false;
}

/** A run's coverage, read in an image, as it lands where the image is drawn through the
    transform: painted as an alpha picture and drawn by the same renderer the image went
    through, with its resampling. */
std::vector<DrawnRun::Covered> coverageDrawnThrough (const std::vector<DrawnRun::Covered>& coverage, const juce::AffineTransform& t,
                                                     juce::Graphics::ResamplingQuality quality)
{
    if (coverage.empty())
        return {};
    juce::Rectangle<int> from { coverage.front().x, coverage.front().y, 1, 1 };
    for (const auto& c : coverage)
        from = from.getUnion ({ c.x, c.y, 1, 1 });
    from = from.expanded (1);
    juce::Image source (juce::Image::ARGB, from.getWidth(), from.getHeight(), true);
    {
        juce::Image::BitmapData write (source, juce::Image::BitmapData::writeOnly);
        for (const auto& c : coverage)
            write.setPixelColour (c.x - from.getX(), c.y - from.getY(), juce::Colours::white.withAlpha (c.share));
    }
    const auto to = from.toFloat().transformedBy (t).expanded (2.0f).getSmallestIntegerContainer();
    if (to.isEmpty() || to.getWidth() > 8192 || to.getHeight() > 8192)
        return {};
    juce::Image landed (juce::Image::ARGB, to.getWidth(), to.getHeight(), true);
    {
        juce::LowLevelGraphicsSoftwareRenderer renderer (landed);
        renderer.setInterpolationQuality (quality);
        renderer.setFill (juce::Colours::black);
        renderer.drawImage (source, juce::AffineTransform::translation ((float) from.getX(), (float) from.getY())
                                        .followedBy (t)
                                        .translated ((float) -to.getX(), (float) -to.getY()));
    }
    std::vector<DrawnRun::Covered> moved;
    const juce::Image::BitmapData read (landed, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < to.getHeight(); ++y)
        for (int x = 0; x < to.getWidth(); ++x)
            if (const auto share = read.getPixelColour (x, y).getFloatAlpha(); share > 0.0f)
                moved.push_back ({ to.getX() + x, to.getY() + y, share });
    return moved;
}

class RecordingContext;
RecordingContext* recording = nullptr;

/** The runs drawn into one image other than the picture, kept while the image may be drawn. */
struct ImageRuns
{
    juce::Image image; // held, so its pixel data (the key) is not reused while recorded
    std::vector<DrawnRun> runs;
    std::vector<DrawnShape> shapes;
    int surface = 0;
};

/** One shot's recording, from before its component is made (a shot takes the snapshots of its
    menus and windows while it is made) until its picture is judged. */
struct Session
{
    std::map<const juce::ImagePixelData*, ImageRuns> images;
    RecordingStats stats;
    int lastOrder = 0, lastSurface = 0;
    // The texts the look shortened itself to fit a width, each with the text it was given.
    std::map<juce::String, juce::String> shortened;
};
Session* session = nullptr;

int nextOrder()
{
    return session != nullptr ? ++session->lastOrder : 0;
}

/** Paints through the software renderer and records each run of glyphs. */
class RecordingContext final : public juce::LowLevelGraphicsContext
{
public:
    RecordingContext (juce::Image& picture, std::vector<DrawnRun>& out, std::vector<DrawnShape>& outShapes, DrawnOn target, int surfaceId)
        : inner (picture), image (picture), runs (out), shapes (outShapes), drawnOn (target), surface (surfaceId)
    {
    }

    ~RecordingContext() override { endRun(); }

    /** Ends the run being gathered, so every run drawn so far is in the list. */
    void finishRuns() { endRun(); }

    void beginCall (TextCall call, const juce::String& text, juce::Rectangle<float> box, bool ellipsis)
    {
        if (callDepth++ > 0)
            return;
        endRun();
        current = { ++lastCallId, call, text, box.transformedBy (state.transform), ellipsis, isAnAlertsScreenReaderText (text) };
    }

    void endCall()
    {
        if (--callDepth > 0)
            return;
        endRun();
        current = {};
    }

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override
    {
        inner.setOrigin (o);
        state.transform = juce::AffineTransform::translation ((float) o.x, (float) o.y).followedBy (state.transform);
    }
    void addTransform (const juce::AffineTransform& t) override
    {
        inner.addTransform (t);
        state.transform = t.followedBy (state.transform);
    }
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    // The framework asks for each component's bounds as a clip before it paints it, and a paint
    // for its own areas: the last rectangle asked tells a text cut by its own box from one only
    // partly in view in a scrolled or covered component.
    bool clipToRectangle (const juce::Rectangle<int>& r) override
    {
        state.asked = r.toFloat().transformedBy (state.transform);
        return inner.clipToRectangle (r);
    }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override
    {
        state.asked = r.getBounds().toFloat().transformedBy (state.transform);
        return inner.clipToRectangleList (r);
    }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { inner.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }
    void saveState() override
    {
        inner.saveState();
        saved.push_back (state);
    }
    void restoreState() override
    {
        inner.restoreState();
        if (! saved.empty())
        {
            state = saved.back();
            saved.pop_back();
        }
    }
    void beginTransparencyLayer (float opacity) override
    {
        endRun();
        inner.beginTransparencyLayer (opacity);
        saved.push_back (state);
        ++layers;
    }
    void endTransparencyLayer() override
    {
        endRun();
        inner.endTransparencyLayer();
        if (! saved.empty())
        {
            state = saved.back();
            saved.pop_back();
        }
        --layers;
    }
    void setFill (const juce::FillType& f) override
    {
        inner.setFill (f);
        state.fill = f;
    }
    void setOpacity (float o) override
    {
        // As the renderers do: the opacity replaces the fill's own alpha.
        inner.setOpacity (o);
        state.fill.setOpacity (o);
    }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override
    {
        inner.setInterpolationQuality (q);
        state.quality = q;
    }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        endRun();
        inner.fillRect (r, replace);
        // A buffer cleared for a repaint: the texts drawn there before are gone.
        if (replace && drawnOn == DrawnOn::image)
        {
            const auto cleared = r.toFloat().transformedBy (state.transform).getIntersection (inner.getClipBounds().toFloat().transformedBy (state.transform));
            runs.erase (std::remove_if (runs.begin(), runs.end(), [&cleared] (const DrawnRun& run)
                                        { return cleared.contains (run.ink); }),
                        runs.end());
            shapes.erase (std::remove_if (shapes.begin(), shapes.end(), [&cleared] (const DrawnShape& shape)
                                          { return cleared.contains (shape.bounds); }),
                          shapes.end());
        }
        juce::Path outline;
        outline.addRectangle (r);
        recordShape (outline, {}, {});
    }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        endRun();
        inner.fillRect (r);
        juce::Path outline;
        outline.addRectangle (r);
        recordShape (outline, {}, {});
    }
    void fillRectList (const juce::RectangleList<float>& r) override
    {
        endRun();
        inner.fillRectList (r);
        juce::Path outline;
        for (const auto& rect : r)
            outline.addRectangle (rect);
        recordShape (outline, {}, {});
    }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        endRun();
        inner.fillPath (p, t);
        recordShape (p, t, {});
    }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        endRun();
        inner.drawImage (i, t);
        if (! takeRunsOf (i, t))
            recordShape ({}, t, i);
    }
    void drawLine (const juce::Line<float>& l) override
    {
        endRun();
        inner.drawLine (l);
        juce::Path outline;
        outline.addLineSegment (l, 1.0f);
        recordShape (outline, {}, {});
    }
    void setFont (const juce::Font& f) override { inner.setFont (f); }
    const juce::Font& getFont() override { return inner.getFont(); }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        const auto area = record (glyph, t);
        if (area.isEmpty())
        {
            inner.drawGlyph (glyph, t);
            return;
        }
        // The glyph's coverage as the renderer paints it: what it changed in its cell, as a share
        // of the change its colour would make at full coverage.
        const auto before = pixelsOf (area);
        inner.drawGlyph (glyph, t);
        const auto after = pixelsOf (area);
        const auto fill = textColour();
        if (! fill || fill->getFloatAlpha() <= 0.0f)
            return;
        const float ink[3] { fill->getFloatRed(), fill->getFloatGreen(), fill->getFloatBlue() };
        for (size_t i = 0; i < before.size(); ++i)
        {
            const float was[3] { before[i].getFloatRed(), before[i].getFloatGreen(), before[i].getFloatBlue() };
            const float now[3] { after[i].getFloatRed(), after[i].getFloatGreen(), after[i].getFloatBlue() };
            float along = 0, span = 0;
            for (int ch = 0; ch < 3; ++ch)
            {
                along += (now[ch] - was[ch]) * (ink[ch] - was[ch]);
                span += (ink[ch] - was[ch]) * (ink[ch] - was[ch]);
            }
            float coverage = 0;
            if (const auto wasAlpha = before[i].getFloatAlpha(); wasAlpha < 0.99f)
                coverage = (after[i].getFloatAlpha() - wasAlpha) / ((1.0f - wasAlpha) * fill->getFloatAlpha()); // a see-through buffer
            else if (span < 0.01f)
                continue; // the ink on its own colour: no coverage can be read
            else
                coverage = along / span / fill->getFloatAlpha();
            coverage = juce::jlimit (0.0f, 1.0f, coverage);
            if (coverage > 0.0f)
                run->coverage.push_back ({ area.getX() + (int) i % area.getWidth(), area.getY() + (int) i / area.getWidth(), coverage });
        }
    }

private:
    /** Records a shape as painted now: a path (or an image, its alpha) under the transform, in
        the fill set now, where it meets the clip. */
    void recordShape (const juce::Path& path, const juce::AffineTransform& t, const juce::Image& drawnImage)
    {
        // Recorded in every recording: what is painted over a text decides whether it is seen.
        if (session == nullptr || inner.isClipEmpty())
            return;
        const auto fill = textColour();
        if (fill && fill->getFloatAlpha() < 0.05f)
            return;
        DrawnShape shape;
        shape.toPicture = t.followedBy (state.transform);
        const auto local = drawnImage.isValid() ? drawnImage.getBounds().toFloat() : path.getBounds();
        const auto clip = inner.getClipBounds().toFloat().transformedBy (state.transform);
        shape.bounds = local.transformedBy (shape.toPicture).getIntersection (clip);
        if (shape.bounds.isEmpty())
            return;
        shape.path = path;
        shape.image = drawnImage;
        shape.clip = clip.getSmallestIntegerContainer();
        shape.colourKnown = fill.has_value() && ! drawnImage.isValid();
        if (fill)
            shape.colour = *fill;
        shape.order = nextOrder();
        shape.surface = surface;
        shape.drawnOn = layers > 0 ? DrawnOn::layer : drawnOn;
        shapes.push_back (std::move (shape));
    }

    /** Brings the runs and shapes recorded in an image onto this context's target as the image
        lands there: moved by the drawing's transform, limited to the clip, a run partly outside
        it hidden (the image is scrolled or cut by its holder), one wholly outside dropped.
        False for an image no recording painted into. */
    bool takeRunsOf (const juce::Image& drawn, const juce::AffineTransform& t)
    {
        if (session == nullptr || drawn.getPixelData() == nullptr)
            return false;
        const auto found = session->images.find (drawn.getPixelData());
        if (found == session->images.end())
            return false;
        const auto toTarget = t.followedBy (state.transform);
        const auto clip = inner.getClipBounds().toFloat().transformedBy (state.transform);
        // A window's picture laid over texts drawn before (a menu over the main window): those
        // texts are covered by it, shadow and all, not veiled.
        const auto landed = drawn.getBounds().toFloat().transformedBy (toTarget).getIntersection (clip);
        for (auto& earlier : runs)
            if (earlier.ink.intersects (landed))
                earlier.underImage = true;
        for (auto& earlier : shapes)
            if (earlier.bounds.intersects (landed))
                earlier.underImage = true;
        // Copied first: an image drawn into itself would grow the list being read.
        const auto takenShapes = found->second.shapes;
        for (auto shape : takenShapes)
        {
            shape.toPicture = shape.toPicture.followedBy (toTarget);
            shape.bounds = shape.bounds.transformedBy (toTarget).getIntersection (clip);
            if (inner.isClipEmpty() || shape.bounds.isEmpty())
                continue;
            shape.clip = shape.clip.toFloat().transformedBy (toTarget).getIntersection (clip).getSmallestIntegerContainer();
            shape.drawnOn = DrawnOn::image;
            shapes.push_back (std::move (shape));
        }
        const auto taken = found->second.runs;
        const int landedAt = nextOrder();
        for (auto run : taken)
        {
            run.ink = run.ink.transformedBy (toTarget);
            if (inner.isClipEmpty() || ! run.ink.intersects (clip))
                continue;
            if (! run.box.isEmpty())
                run.box = run.box.transformedBy (toTarget);
            run.clip = run.clip.toFloat().transformedBy (toTarget).getIntersection (clip).getSmallestIntegerContainer();
            for (auto& g : run.glyphs)
                g.toPicture = g.toPicture.followedBy (toTarget);
            // Coverage read pixel by pixel follows an image drawn at its own size; drawn scaled
            // (a cache or snapshot made at the display's scale and drawn back at 1 / scale), it
            // is resampled as the image was, so that it lies where the image's glyphs landed
            // and is as soft as they are.
            if (toTarget.isOnlyTranslation() && toTarget.getTranslationX() == std::round (toTarget.getTranslationX())
                && toTarget.getTranslationY() == std::round (toTarget.getTranslationY()))
                for (auto& c : run.coverage)
                {
                    c.x += (int) toTarget.getTranslationX();
                    c.y += (int) toTarget.getTranslationY();
                }
            else
                run.coverage = coverageDrawnThrough (run.coverage, toTarget, state.quality);
            run.heightPx *= std::sqrt (std::abs (toTarget.getDeterminant()));
            run.hidden = run.hidden || ! clip.expanded (0.5f).contains (run.ink);
            run.drawnOn = DrawnOn::image;
            run.landings.push_back ({ surface, landedAt });
            runs.push_back (std::move (run));
        }
        return true;
    }

    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        /** The last clip rectangle asked for, in the picture's pixels (none: the picture's). */
        std::optional<juce::Rectangle<float>> asked;
        juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality;
    };

    std::vector<juce::Colour> pixelsOf (juce::Rectangle<int> area)
    {
        std::vector<juce::Colour> pixels;
        pixels.reserve ((size_t) area.getWidth() * (size_t) area.getHeight());
        const juce::Image::BitmapData data (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::readOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                pixels.push_back (data.getPixelColour (x, y));
        return pixels;
    }

    /** Records the glyph into the run it continues or a new one; returns the pixels of the
        target the glyph may change where they can be read (none inside a layer). */
    juce::Rectangle<int> record (int glyph, const juce::AffineTransform& t)
    {
        const auto& font = inner.getFont();
        auto typeface = font.getTypefacePtr();
        if (typeface == nullptr)
            return {};
        const auto character = characters.characterOf (*typeface, glyph);
        const auto toPicture = t.followedBy (state.transform);
        const auto height = font.getHeight();
        const auto advance = font.getStringWidthFloat (juce::String::charToString (character));
        const auto cell = juce::Rectangle<float> (0.0f, -font.getAscent(), std::max (advance, 1.0f), height).transformedBy (toPicture);
        const auto glyphToPicture = juce::AffineTransform::scale (height * font.getHorizontalScale(), height).followedBy (toPicture);
        const auto& outline = characters.outlineOf (*typeface, glyph);
        const auto ink = outline.getBounds().transformedBy (glyphToPicture);
        const auto clip = inner.getClipBounds().toFloat().transformedBy (state.transform);
        if (ink.isEmpty())
            return {};
        if (! ink.intersects (clip) || inner.isClipEmpty())
        {
            // Out of view but inside what its own component asked for: the text is whole, only
            // not all of it is shown (its component is scrolled or covered).
            if (current.id != 0 && state.asked.has_value() && state.asked->expanded (0.5f).contains (ink))
            {
                hiddenInCall = current.id;
                if (run.has_value() && run->callId == current.id)
                    run->hidden = true;
            }
            return {};
        }

        // A text painted at an alpha under this is shown to nobody: recorded all the same (the
        // program asked for it), as invisible.
        const auto colour = textColour();
        const bool invisible = colour && colour->getFloatAlpha() < invisibleAlpha;
        const auto heightPx = cell.getHeight();
        const auto baseline = juce::Point<float>().transformedBy (toPicture);

        const bool continues = run.has_value() && run->callId == current.id && std::abs (baseline.y - runBaseline) < 0.75f
                               && sameFont (font) && colour == runColour && cell.getX() >= run->ink.getX()
                               && cell.getX() - runRight < heightPx * 1.5f;
        if (! continues)
        {
            endRun();
            run.emplace();
            run->callId = current.id;
            run->hidden = current.id != 0 && hiddenInCall == current.id;
            run->call = current.call;
            run->callText = current.text;
            if (session != nullptr)
                if (const auto found = session->shortened.find (current.text); found != session->shortened.end())
                    run->shortenedFrom = found->second;
            run->ellipsis = current.ellipsis;
            run->box = current.box;
            run->ink = ink;
            run->clip = clip.getSmallestIntegerContainer();
            run->colourKnown = colour.has_value();
            run->invisible = invisible;
            run->forScreenReaders = invisible && current.forScreenReaders;
            run->alpha = colour ? colour->getFloatAlpha() : 1.0f;
            run->heightPx = heightPx;
            run->bold = font.isBold();
            run->drawnOn = layers > 0 ? DrawnOn::layer : drawnOn;
            run->order = nextOrder();
            run->surface = surface;
            runFont = font;
            runColour = colour;
            runBaseline = baseline.y;
            sums = {};
        }
        else if (cell.getX() - runRight > heightPx * 0.2f)
            run->text << ' ';
        run->text << juce::String::charToString (character);
        run->ink = run->ink.getUnion (ink);
        run->glyphs.push_back ({ glyph, font, toPicture });
        // Narrowed by the font's own horizontal scale and by a transform that scales its width
        // more than its height (a squeeze the paint asked for); a zoom scales both alike.
        run->horizontalScale = std::min (run->horizontalScale, font.getHorizontalScale() * widthOverHeightOf (toPicture));
        const bool pastClip = ! clip.expanded (0.5f).contains (ink);
        const bool pastAsked = state.asked.has_value() ? ! state.asked->expanded (0.5f).contains (ink) : pastClip;
        run->cut = run->cut || (pastClip && pastAsked);
        run->hidden = run->hidden || (pastClip && ! pastAsked);
        runRight = cell.getRight();
        addBackground (cell.getIntersection (clip).getSmallestIntegerContainer());
        if (layers > 0 || invisible)
            return {};
        return ink.expanded (1.0f).getSmallestIntegerContainer().getIntersection (clip.getSmallestIntegerContainer()).getIntersection (image.getBounds());
    }

    bool sameFont (const juce::Font& f) const
    {
        return f.getTypefaceName() == runFont.getTypefaceName() && f.getTypefaceStyle() == runFont.getTypefaceStyle()
               && std::abs (f.getHeight() - runFont.getHeight()) < 0.01f && std::abs (f.getHorizontalScale() - runFont.getHorizontalScale()) < 0.001f;
    }

    /** The fill's colour with the opacity, or none for an image fill (a gradient counts as the
        mean of its stops). A colour fill's alpha is its opacity already; a gradient's opacity
        is held apart from its stops. */
    std::optional<juce::Colour> textColour() const
    {
        juce::Colour c;
        if (state.fill.isColour())
            return state.fill.colour;
        else if (state.fill.isGradient() && state.fill.gradient->getNumColours() > 0)
        {
            const auto& gradient = *state.fill.gradient;
            float r = 0, g = 0, b = 0, a = 0;
            for (int i = 0; i < gradient.getNumColours(); ++i)
            {
                const auto stop = gradient.getColour (i);
                r += stop.getFloatRed();
                g += stop.getFloatGreen();
                b += stop.getFloatBlue();
                a += stop.getFloatAlpha();
            }
            const auto n = (float) gradient.getNumColours();
            c = juce::Colour::fromFloatRGBA (r / n, g / n, b / n, a / n);
        }
        else
            return std::nullopt;
        return c.withMultipliedAlpha (state.fill.getOpacity());
    }

    void addBackground (juce::Rectangle<int> area)
    {
        area = area.getIntersection (image.getBounds());
        if (area.isEmpty())
            return;
        // The ground is what lies under the text: the ink of a text drawn before, whose glyphs
        // reach into this one's cell (a line of larger text above a small one), is not.
        std::vector<bool> inked ((size_t) area.getWidth() * (size_t) area.getHeight(), false);
        const auto markInk = [&] (const DrawnRun& other)
        {
            if (other.ink.intersects (area.toFloat()))
                for (const auto& c : other.coverage)
                    if (c.share >= 0.1f && area.contains (c.x, c.y))
                        inked[(size_t) (c.y - area.getY()) * (size_t) area.getWidth() + (size_t) (c.x - area.getX())] = true;
        };
        for (const auto& other : runs)
            markInk (other);
        if (run.has_value())
            markInk (*run);
        const juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::readOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                if (inked[(size_t) y * (size_t) area.getWidth() + (size_t) x])
                    continue;
                const auto c = pixels.getPixelColour (x, y);
                sums.r += c.getFloatRed();
                sums.g += c.getFloatGreen();
                sums.b += c.getFloatBlue();
                sums.a += c.getFloatAlpha();
                sums.n += 1.0;
            }
    }

    void endRun()
    {
        if (! run)
            return;
        if (sums.n > 0)
        {
            run->background = juce::Colour::fromFloatRGBA ((float) (sums.r / sums.n), (float) (sums.g / sums.n), (float) (sums.b / sums.n), 1.0f);
            run->groundOpaque = sums.a / sums.n > 0.99;
        }
        else
            run->background = juce::Colour (bodyBg);
        if (runColour)
            run->colour = run->background.interpolatedWith (runColour->withAlpha (1.0f), runColour->getFloatAlpha());
        // Text drawn into a transparency layer lands on the layer, not on the picture read here:
        // its colour as drawn is unknown, and the finished picture alone tells.
        runs.push_back (*run);
        run.reset();
    }

    juce::LowLevelGraphicsSoftwareRenderer inner;
    juce::Image image;
    std::vector<DrawnRun>& runs;
    std::vector<DrawnShape>& shapes;
    const DrawnOn drawnOn;
    const int surface;
    State state;
    std::vector<State> saved;
    int layers = 0;
    GlyphCharacters& characters = sharedGlyphCharacters();

    CallInfo current;
    int callDepth = 0;
    int lastCallId = 0;
    /** The call some of whose glyphs lay out of view inside their component's own clip. */
    int hiddenInCall = 0;

    std::optional<DrawnRun> run;
    juce::Font runFont;
    std::optional<juce::Colour> runColour;
    float runBaseline = 0, runRight = 0;
    struct
    {
        double r = 0, g = 0, b = 0, a = 0, n = 0;
    } sums;
};

/** The recording context a graphics draws through, or null. */
RecordingContext* recorderOf (const juce::Graphics& g)
{
    if (session == nullptr)
        return nullptr;
    return dynamic_cast<RecordingContext*> (&g.getInternalContext());
}

void beginTextCall (const juce::Graphics& g, TextCall call, const juce::String& text, juce::Rectangle<float> box, bool ellipsis)
{
    // Counted where the shot's picture is painted: through a recording context (the picture,
    // its caches and snapshots), or through another software context while the picture is
    // being painted (one the framework made itself, which the recorder does not see). A desktop
    // window's own repaint while the shot is made, and an OpenGL frame's texts, are not the
    // picture's.
    const auto* context = &g.getInternalContext();
    const bool recorded = dynamic_cast<const RecordingContext*> (context) != nullptr;
    const bool software = dynamic_cast<const juce::LowLevelGraphicsSoftwareRenderer*> (context) != nullptr;
    if (session != nullptr && (recorded || (software && recording != nullptr)) && juce::MessageManager::existsAndIsCurrentThread()
        && text.containsNonWhitespaceChars())
        ++session->stats.textCalls;
    if (auto* r = recorderOf (g))
        r->beginCall (call, text, box, ellipsis);
}

void endTextCall (const juce::Graphics& g)
{
    if (auto* r = recorderOf (g))
        r->endCall();
}

void noteShortened (const juce::String& whole, const juce::String& shown)
{
    if (session != nullptr && shown != whole && juce::MessageManager::existsAndIsCurrentThread())
        session->shortened[shown] = whole;
}

/** The recording context for a graphics made on an image while a shot is recorded, or null
    (off the message thread, or outside a recording). */
std::unique_ptr<RecordingContext> recorderForImage (const juce::Image& image)
{
    if (session == nullptr || ! image.isValid() || ! juce::MessageManager::existsAndIsCurrentThread())
        return {};
    auto& entry = session->images[image.getPixelData()];
    entry.image = image;
    if (entry.surface == 0)
        entry.surface = ++session->lastSurface;
    auto copy = image;
    return std::make_unique<RecordingContext> (copy, entry.runs, entry.shapes, DrawnOn::image, entry.surface);
}

/** Reads the finished picture where a run's glyphs lie: the ground as the mean of the pixels
    near the glyphs that no glyph touches, the ink by least squares over the covered pixels
    (picture = ground + coverage x (ink - ground)). */
void readAsShown (DrawnRun& run, juce::Image& picture)
{
    const auto area = run.ink.expanded (2.0f).getSmallestIntegerContainer().getIntersection (picture.getBounds()).getIntersection (run.clip);
    if (area.isEmpty() || run.glyphs.empty())
        return;
    // The coverage read as the glyphs were painted, or (inside a layer, or for an image drawn
    // scaled) the glyphs painted again by the same renderer, white on nothing: its alpha.
    juce::Image coverage (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    if (! run.coverage.empty())
    {
        juce::Image::BitmapData write (coverage, juce::Image::BitmapData::writeOnly);
        for (const auto& c : run.coverage)
            if (area.contains (c.x, c.y))
            {
                const auto old = write.getPixelColour (c.x - area.getX(), c.y - area.getY()).getFloatAlpha();
                write.setPixelColour (c.x - area.getX(), c.y - area.getY(), juce::Colours::white.withAlpha (std::max (old, c.share)));
            }
    }
    else
    {
        juce::LowLevelGraphicsSoftwareRenderer mask (coverage);
        mask.setFill (juce::Colours::white);
        const auto shift = juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY());
        for (const auto& glyph : run.glyphs)
        {
            mask.setFont (glyph.font);
            mask.drawGlyph (glyph.number, glyph.toPicture.followedBy (shift));
        }
    }
    const juce::Image::BitmapData shown (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData cover (coverage, juce::Image::BitmapData::readOnly);
    double ground[3] {};
    if (! meanGroundOutside (shown, cover, ground))
    {
        ground[0] = run.background.getFloatRed();
        ground[1] = run.background.getFloatGreen();
        ground[2] = run.background.getFloatBlue();
    }
    double sum[3] {}, weight = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const double c = cover.getPixelColour (x, y).getFloatAlpha();
            if (c < 0.25)
                continue;
            const auto p = shown.getPixelColour (x, y);
            sum[0] += c * (p.getFloatRed() - ground[0]);
            sum[1] += c * (p.getFloatGreen() - ground[1]);
            sum[2] += c * (p.getFloatBlue() - ground[2]);
            weight += c * c;
        }
    if (weight <= 0)
        return;
    const auto channel = [&] (int i)
    { return (float) juce::jlimit (0.0, 1.0, ground[i] + sum[i] / weight); };
    run.shown = true;
    run.shownColour = juce::Colour::fromFloatRGBA (channel (0), channel (1), channel (2), 1.0f);
    run.shownBackground = juce::Colour::fromFloatRGBA ((float) ground[0], (float) ground[1], (float) ground[2], 1.0f);
}

/** Marks each run that a later run of the same surface lies over: the later one's box (the
    ground a drawText call was given) holds the earlier glyphs and its own glyphs meet them. What
    the finished picture shows there is the later text and its plate (a value bubble drawn over
    a chooser's name), not the earlier text: it is read as it was drawn. Two texts both seen
    over each other are a crossing, which fitdump reports. */
void markTextsUnderTexts (std::vector<DrawnRun>& runs)
{
    for (auto& under : runs)
        for (const auto& over : runs)
            if (over.order > under.order && ! over.invisible && over.surface == under.surface && (over.callId == 0 || over.callId != under.callId)
                && over.text.trim() != under.text.trim()
                && ! over.box.isEmpty() && over.box.expanded (0.5f).contains (under.ink) && over.ink.intersects (under.ink))
            {
                under.underText = true;
                break;
            }
}

} // namespace

bool meanGroundOutside (const juce::Image::BitmapData& shown, const juce::Image::BitmapData& mask, double (&ground)[3])
{
    double sum[3] {}, count = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.getPixelColour (x, y).getAlpha() == 0)
            {
                const auto c = shown.getPixelColour (x, y);
                sum[0] += c.getFloatRed();
                sum[1] += c.getFloatGreen();
                sum[2] += c.getFloatBlue();
                count += 1;
            }
    if (count <= 0)
        return false;
    for (int i = 0; i < 3; ++i)
        ground[i] = sum[i] / count;
    return true;
}

const juce::Component& deepestAt (const juce::Component& component, juce::Point<float> point)
{
    for (int i = component.getNumChildComponents(); --i >= 0;)
    {
        const auto& child = *component.getChildComponent (i);
        if (! child.isVisible())
            continue;
        const auto inChild = child.getLocalPoint (&component, point);
        if (child.getLocalBounds().toFloat().contains (inChild))
            return deepestAt (child, inChild);
    }
    return component;
}

std::vector<DrawnRun> recordShot (const uishot::Shot& shot, float scale, RecordingStats* stats)
{
    Session thisShot;
    thisShot.stats.withShapes = stats != nullptr && stats->withShapes;
    session = &thisShot;
    // A shot that cannot be drawn throws out of here: nothing may point at this shot's
    // recording afterwards.
    const juce::ScopeGuard forgetThisShot { []
                                            {
                                                recording = nullptr;
                                                session = nullptr;
                                            } };
    std::vector<DrawnRun> runs;
    auto& shapes = thisShot.stats.shapes;
    const auto markDisabled = [&runs, &shapes, &thisShot] (juce::Component& component, const juce::AffineTransform& toPicture)
    {
        if (recording != nullptr)
            recording->finishRuns();
        const auto fromPicture = toPicture.inverted();
        for (auto& run : runs)
            run.disabled = ! deepestAt (component, run.ink.getCentre().transformedBy (fromPicture)).isEnabled();
        if (thisShot.stats.withShapes && ! shapes.empty())
            findKeysOf (shapes, component, toPicture);
    };
    auto picture = uishot::renderShot (
        shot, shot.defaultSize, true, scale, [&runs, &shapes] (juce::Image& image)
        {
            auto context = std::make_unique<RecordingContext> (image, runs, shapes, DrawnOn::picture, 0);
            recording = context.get();
            return context; },
        markDisabled);
    recording = nullptr;
    session = nullptr;
    for (auto& run : runs)
        readAsShown (run, picture);
    markTextsUnderTexts (runs);
    markPaintedOver (runs, shapes);
    if (thisShot.stats.withShapes)
        thisShot.stats.icons = iconsOf (shapes, picture);
    else
        shapes.clear();
    if (stats != nullptr)
        *stats = thisShot.stats;
    return runs;
}

std::optional<double> judgedContrastOf (const DrawnRun& run, Judging judging)
{
    const auto drawn = contrastRatio (run.colour, run.background);
    if (! run.colourKnown)
        return std::nullopt;
    const auto shown = run.shown ? contrastRatio (run.shownColour, run.shownBackground) : drawn;
    // Painted over by something opaque, or by another window's picture: judged as drawn. A text
    // the picture shows at 1.1:1 or less under nothing opaque (a veil as dense as its ground) is
    // there and cannot be read: judged as shown.
    const bool covered = run.underImage || run.underText || run.paintedOver;
    switch (run.drawnOn)
    {
        case DrawnOn::picture:
            return judging == Judging::asDrawn || covered ? drawn : std::min (drawn, shown);
        case DrawnOn::layer:
            if (judging == Judging::asDrawn)
                return std::nullopt; // its colour as drawn lies on a layer this recorder cannot read
            return covered ? drawn : shown;
        case DrawnOn::image:
            // As drawn, where its ground in the image was opaque (a strip's cached picture, a
            // window's snapshot): what lies under it there is what the picture shows.
            if (judging == Judging::asDrawn)
                return run.groundOpaque ? std::optional<double> (drawn) : std::nullopt;
            // Its colour as drawn was read in the image, whose ground may be see-through: the
            // picture tells, unless something covered it.
            return covered || ! run.shown ? drawn : shown;
    }
    return drawn;
}

bool isDrawnInvisible (const std::vector<DrawnRun>& runs, size_t index)
{
    constexpr float twinOffsetPx = 2.0f;
    const auto& run = runs[index];
    if (! run.invisible || run.forScreenReaders || ! run.text.containsNonWhitespaceChars())
        return false;
    for (size_t j = 0; j < runs.size(); ++j)
        if (j != index && ! runs[j].invisible && runs[j].text == run.text && std::abs (runs[j].ink.getX() - run.ink.getX()) <= twinOffsetPx
            && std::abs (runs[j].ink.getY() - run.ink.getY()) <= twinOffsetPx)
            return false;
    return true;
}

double neededContrastOf (const DrawnRun& run)
{
    constexpr float largePx = 24.0f, largeBoldPx = 18.66f;
    constexpr double bodyRatio = 4.5, largeRatio = 3.0;
    return run.heightPx >= largePx || (run.bold && run.heightPx >= largeBoldPx) ? largeRatio : bodyRatio;
}

bool belowOnlyByItsStrokes (const DrawnRun& run, double needed)
{
    // Its ground as the picture shows it is its ground as drawn (no veil, no opacity), and its
    // colour on that ground passes: what falls short is the ink the strokes leave.
    // A text the picture hides (1.1:1 or less) lies under something, whatever its ground; one in
    // a layer is faded by its component's opacity; strokes lose some of their colour's contrast,
    // never most of it.
    if (! run.colourKnown || ! run.shown || run.drawnOn == DrawnOn::layer || contrastRatio (run.background, run.shownBackground) > 1.05)
        return false;
    const auto shown = contrastRatio (run.shownColour, run.shownBackground), asColours = contrastRatio (run.colour, run.background);
    return shown > 1.1 && shown >= 0.6 * asColours && asColours >= needed && contrastRatio (run.colour, run.shownBackground) >= needed && shown < needed;
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

std::string oneLine (const juce::String& text)
{
    return text.replace ("\\", "\\\\").replace ("\n", "\\n").replace ("\r", "\\r").replace ("\t", "\\t").toStdString();
}

ExceptionList::ExceptionList (const juce::File& file) : fileName (file.getFileName())
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trimEnd();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        juce::StringArray fields;
        fields.addTokens (line, "\t", "");
        const bool complete = (fields.size() == 3 || fields.size() == 4) && fields[0].isNotEmpty() && fields[1].isNotEmpty()
                              && fields[fields.size() - 1].trim().isNotEmpty() && fields[fields.size() - 2].trim().isNotEmpty();
        if (! complete)
        {
            std::cerr << file.getFileName() << ":" << (i + 1) << ": needs shot, text, where (if any) and reason, tab-separated\n";
            ok = false;
            continue;
        }
        Entry entry { fields[0], fields[1], {}, line, i + 1 };
        if (fields.size() == 4)
        {
            entry.places.addTokens (fields[2], ",", "");
            entry.places.trim();
            entry.places.removeEmptyStrings();
        }
        entries.push_back (std::move (entry));
    }
}

namespace
{
bool patternNames (const juce::String& pattern, const juce::String& shot)
{
    return pattern == shot || (pattern.endsWithChar ('*') && shot.startsWith (pattern.dropLastCharacters (1)));
}

/** A language ("en", "id"), a zoom ("125") or both ("id 125"); any other place is a theme. */
bool isLanguageOrZoom (const juce::String& place)
{
    juce::StringArray words;
    words.addTokens (place, " ", "");
    words.removeEmptyStrings();
    return ! words.isEmpty() && std::all_of (words.begin(), words.end(), [] (const juce::String& word)
                                             { return word == "en" || word == "id" || word.containsOnly ("0123456789"); });
}
} // namespace

bool ExceptionList::holdsIn (const Entry& entry, const juce::StringArray& places)
{
    bool anyTheme = false, anyLanguageOrZoom = false, themeHolds = false, languageOrZoomHolds = false;
    for (const auto& listed : entry.places)
    {
        const bool languageOrZoom = isLanguageOrZoom (listed);
        (languageOrZoom ? anyLanguageOrZoom : anyTheme) = true;
        if (places.contains (listed))
            (languageOrZoom ? languageOrZoomHolds : themeHolds) = true;
    }
    return (themeHolds || ! anyTheme) && (languageOrZoomHolds || ! anyLanguageOrZoom);
}

bool ExceptionList::covers (const juce::String& shot, const juce::String& text, const juce::StringArray& places, const Translator& translated) const
{
    bool found = false;
    for (const auto& entry : entries)
        if (patternNames (entry.shot, shot) && (entry.text == text || (translated && translated (entry.text).trim() == text)) && holdsIn (entry, places))
            found = entry.used = true;
    return found;
}

int ExceptionList::reportUnused (std::ostream& out, const std::vector<juce::String>& drawnShots, const juce::StringArray& drawnPlaces) const
{
    return reportUnusedOver (out, drawnShots, { drawnPlaces });
}

int ExceptionList::reportUnusedOver (std::ostream& out, const std::vector<juce::String>& drawnShots, const std::vector<juce::StringArray>& drawings) const
{
    int unused = 0;
    for (const auto& entry : entries)
    {
        const bool drawn = std::any_of (drawnShots.begin(), drawnShots.end(), [&entry] (const juce::String& shot)
                                        { return patternNames (entry.shot, shot); })
                           && std::any_of (drawings.begin(), drawings.end(), [&entry] (const juce::StringArray& places)
                                           { return holdsIn (entry, places); });
        if (! entry.used && drawn)
        {
            out << fileName << ":" << entry.lineNumber << ": matches nothing\t" << oneLine (entry.line) << "\n";
            ++unused;
        }
    }
    return unused;
}

int runWithShots (const std::function<int (ZantuMixLookAndFeel&)>& body)
{
    prepareX11ForShots();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        uishot::prepareShotProcess(); // as uishot does: the editors, the moving pictures' clock
        ZantuMixLookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        result = body (lookAndFeel);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
namespace
{
constexpr float leastWidthScale = 0.8f;
constexpr float slackPx = 1.0f;

juce::String withoutSpaces (const juce::String& text)
{
    return text.removeCharacters (" \t\r\n");
}

int ellipsesIn (const juce::String& text)
{
    int count = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (p.compareUpTo (juce::CharPointer_ASCII ("..."), 3) == 0)
        {
            ++count;
            p += 3;
        }
        else if (p.getAndAdvance() == 0x2026)
            ++count;
    }
    return count;
}
} // namespace

const char* fitFindingOf (const std::vector<const DrawnRun*>& runs)
{
    const auto& first = *runs.front();
    juce::String drawn;
    bool cutByClip = false, partlyHidden = false, severalCalls = false;
    float narrowest = 1.0f;
    juce::Rectangle<float> ink;
    juce::Rectangle<int> inView;
    for (const auto* run : runs)
    {
        // A text drawn in parts shows its characters over its calls together.
        severalCalls = severalCalls || run->callId != first.callId;
        drawn << run->text;
        cutByClip = cutByClip || run->cut;
        partlyHidden = partlyHidden || run->hidden;
        narrowest = std::min (narrowest, run->horizontalScale);
        ink = ink.isEmpty() ? run->ink : ink.getUnion (run->ink);
        inView = inView.isEmpty() ? run->clip : inView.getUnion (run->clip);
    }
    // A text drawn more than once in its box, each time clipped to a part of it (to read on two
    // grounds, say), is cut only where no drawing of it shows its letters.
    if (cutByClip && severalCalls && inView.toFloat().expanded (0.5f).contains (ink))
        cutByClip = false;
    if (first.call != TextCall::other && ! first.box.isEmpty()
        && (ink.getX() < first.box.getX() - slackPx || ink.getRight() > first.box.getRight() + slackPx))
        return "wider";
    const auto whole = withoutSpaces (first.callText);
    const auto shown = withoutSpaces (drawn);
    // The framework ends a text it cut with "..." (or its one-character form), which may stand
    // for as many characters as it has: the characters are lost all the same, so the text does
    // not fit. It cuts to the box it was given, never to what is in view, so a row partly
    // covered or scrolled away is shortened all the same. Lost words outweigh a narrowed font.
    // The look's own shorter form of a text (the short form the table gives, an empty choice's
    // word without its dashes, a name cut to its numbers before its mark) reads as the text;
    // the look's cut with "..." in place of what it lost does not.
    const bool endedShort = first.call != TextCall::other && ellipsesIn (shown) > ellipsesIn (whole);
    const bool lookCut = first.shortenedFrom.isNotEmpty() && ellipsesIn (withoutSpaces (first.callText)) > ellipsesIn (withoutSpaces (first.shortenedFrom));
    if (lookCut || endedShort)
        return "shortened";
    const bool lostCharacters = first.call != TextCall::other && shown.length() < whole.length();
    if (narrowest < leastWidthScale)
        return "squeezed";
    if ((lostCharacters && ! partlyHidden) || cutByClip)
        return "cut";
    return nullptr;
}
} // namespace textcheck

// The framework's text calls, wrapped by the linker (--wrap=SYMBOL sends every call of SYMBOL
// from another object to __wrap_SYMBOL; __real_SYMBOL is the framework's own). Each tells the
// recorder which text and box the glyphs drawn inside it belong to.
extern "C"
{
    void __real__ZN4juce8GraphicsC1ERKNS_5ImageE (juce::Graphics*, const juce::Image&);

    // Graphics (const Image&): while a shot is recorded, the graphics draws through a recording
    // context of its own (owned by the graphics, as the context it would have made is), so the
    // texts drawn into the image are known where the image is later drawn.
    void __wrap__ZN4juce8GraphicsC1ERKNS_5ImageE (juce::Graphics* g, const juce::Image& image)
    {
        auto context = textcheck::recorderForImage (image);
        if (context == nullptr)
        {
            __real__ZN4juce8GraphicsC1ERKNS_5ImageE (g, image);
            return;
        }
        new (g) juce::Graphics (*context);
        // The framework's graphics holds the context it owns first, as a unique_ptr, and leaves
        // it empty when handed one: give it this one to own, checked against that layout.
        auto& holder = *reinterpret_cast<std::unique_ptr<juce::LowLevelGraphicsContext>*> (g);
        if (holder != nullptr || &g->getInternalContext() != context.get())
        {
            std::cerr << "textcheck: the framework's Graphics is not laid out as expected\n";
            std::abort();
        }
        holder.reset (context.release());
    }

    juce::String __real__ZN9ZantuLook12fitAtWordEndERKN4juce6StringERKNS0_4FontEf (const juce::String&, const juce::Font&, float);

    // ZantuLook::fitAtWordEnd: the look's own shortening of a label's or a key's text to its
    // width. What it returns is drawn as given, so the recorder learns here that it is cut.
    juce::String __wrap__ZN9ZantuLook12fitAtWordEndERKN4juce6StringERKNS0_4FontEf (const juce::String& text, const juce::Font& font, float width)
    {
        auto shown = __real__ZN9ZantuLook12fitAtWordEndERKN4juce6StringERKNS0_4FontEf (text, font, width);
        textcheck::noteShortened (text, shown);
        return shown;
    }

    void __real__ZNK4juce8Graphics8drawTextERKNS_6StringENS_9RectangleIfEENS_13JustificationEb (const juce::Graphics*, const juce::String&, juce::Rectangle<float>, juce::Justification, bool);
    void __real__ZNK4juce8Graphics8drawTextERKNS_6StringENS_9RectangleIiEENS_13JustificationEb (const juce::Graphics*, const juce::String&, juce::Rectangle<int>, juce::Justification, bool);
    void __real__ZNK4juce8Graphics8drawTextERKNS_6StringEiiiiNS_13JustificationEb (const juce::Graphics*, const juce::String&, int, int, int, int, juce::Justification, bool);
    void __real__ZNK4juce8Graphics14drawFittedTextERKNS_6StringENS_9RectangleIiEENS_13JustificationEif (const juce::Graphics*, const juce::String&, juce::Rectangle<int>, juce::Justification, int, float);
    void __real__ZNK4juce8Graphics14drawFittedTextERKNS_6StringEiiiiNS_13JustificationEif (const juce::Graphics*, const juce::String&, int, int, int, int, juce::Justification, int, float);

    void __wrap__ZNK4juce8Graphics8drawTextERKNS_6StringENS_9RectangleIfEENS_13JustificationEb (const juce::Graphics* g, const juce::String& text, juce::Rectangle<float> box, juce::Justification j, bool ellipsis)
    {
        textcheck::beginTextCall (*g, textcheck::TextCall::text, text, box, ellipsis);
        __real__ZNK4juce8Graphics8drawTextERKNS_6StringENS_9RectangleIfEENS_13JustificationEb (g, text, box, j, ellipsis);
        textcheck::endTextCall (*g);
    }
    void __wrap__ZNK4juce8Graphics8drawTextERKNS_6StringENS_9RectangleIiEENS_13JustificationEb (const juce::Graphics* g, const juce::String& text, juce::Rectangle<int> box, juce::Justification j, bool ellipsis)
    {
        textcheck::beginTextCall (*g, textcheck::TextCall::text, text, box.toFloat(), ellipsis);
        __real__ZNK4juce8Graphics8drawTextERKNS_6StringENS_9RectangleIiEENS_13JustificationEb (g, text, box, j, ellipsis);
        textcheck::endTextCall (*g);
    }
    void __wrap__ZNK4juce8Graphics8drawTextERKNS_6StringEiiiiNS_13JustificationEb (const juce::Graphics* g, const juce::String& text, int x, int y, int w, int h, juce::Justification j, bool ellipsis)
    {
        textcheck::beginTextCall (*g, textcheck::TextCall::text, text, juce::Rectangle<int> (x, y, w, h).toFloat(), ellipsis);
        __real__ZNK4juce8Graphics8drawTextERKNS_6StringEiiiiNS_13JustificationEb (g, text, x, y, w, h, j, ellipsis);
        textcheck::endTextCall (*g);
    }
    void __wrap__ZNK4juce8Graphics14drawFittedTextERKNS_6StringENS_9RectangleIiEENS_13JustificationEif (const juce::Graphics* g, const juce::String& text, juce::Rectangle<int> box, juce::Justification j, int lines, float minimumScale)
    {
        textcheck::beginTextCall (*g, textcheck::TextCall::fittedText, text, box.toFloat(), true);
        __real__ZNK4juce8Graphics14drawFittedTextERKNS_6StringENS_9RectangleIiEENS_13JustificationEif (g, text, box, j, lines, minimumScale);
        textcheck::endTextCall (*g);
    }
    void __wrap__ZNK4juce8Graphics14drawFittedTextERKNS_6StringEiiiiNS_13JustificationEif (const juce::Graphics* g, const juce::String& text, int x, int y, int w, int h, juce::Justification j, int lines, float minimumScale)
    {
        textcheck::beginTextCall (*g, textcheck::TextCall::fittedText, text, juce::Rectangle<int> (x, y, w, h).toFloat(), true);
        __real__ZNK4juce8Graphics14drawFittedTextERKNS_6StringEiiiiNS_13JustificationEif (g, text, x, y, w, h, j, lines, minimumScale);
        textcheck::endTextCall (*g);
    }
}
