// The recording graphics context of contrastdump and fitdump (see DrawnText.h).

#include "tools/textcheck/DrawnText.h"

#include "ui/editors/DedicatedEditors.h"
#include "ui/look/LookVariables.h"

#include <cmath>
#include <iostream>
#include <map>
#include <optional>

void prepareX11ForShots();

namespace textcheck
{
namespace
{
/** The characters of a typeface by glyph number, read once per typeface from its own map of
    characters to glyphs (the framework draws one glyph per character, without shaping). */
class GlyphCharacters
{
public:
    juce::juce_wchar characterOf (juce::Typeface& typeface, int glyph)
    {
        auto& table = tables[&typeface];
        if (table.empty())
            fill (typeface, table);
        const auto found = table.find (glyph);
        return found != table.end() ? found->second : juce::juce_wchar ('?');
    }

    /** The glyph's outline bounds for a font of height 1 (horizontal scale 1). */
    juce::Rectangle<float> inkOf (juce::Typeface& typeface, int glyph)
    {
        auto& bounds = inks[{ &typeface, glyph }];
        if (! bounds)
        {
            juce::Path outline;
            typeface.getOutlineForGlyph (glyph, outline);
            bounds = outline.getBounds();
        }
        return *bounds;
    }

private:
    static void fill (juce::Typeface& typeface, std::map<int, juce::juce_wchar>& table)
    {
        juce::String characters;
        for (juce::juce_wchar c = 0x20; c < 0x3000; ++c)
            if (c < 0xd800 || c > 0xdfff)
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

    // The framework keeps typefaces alive in its cache while a font uses them.
    std::map<const juce::Typeface*, std::map<int, juce::juce_wchar>> tables;
    std::map<std::pair<const juce::Typeface*, int>, std::optional<juce::Rectangle<float>>> inks;
};

/** What drawText or drawFittedText was called with, while it draws. */
struct CallInfo
{
    int id = 0;
    TextCall call = TextCall::other;
    juce::String text;
    juce::Rectangle<float> box; // user coordinates of the context at the call
    bool ellipsis = false;
};

class RecordingContext;
RecordingContext* recording = nullptr;

/** Paints through the software renderer and records each run of glyphs. */
class RecordingContext final : public juce::LowLevelGraphicsContext
{
public:
    RecordingContext (juce::Image& picture, std::vector<DrawnRun>& out) : inner (picture), image (picture), runs (out) {}

    ~RecordingContext() override { endRun(); }

    /** Ends the run being gathered, so every run drawn so far is in the list. */
    void finishRuns() { endRun(); }

    void beginCall (TextCall call, const juce::String& text, juce::Rectangle<float> box, bool ellipsis)
    {
        if (callDepth++ > 0)
            return;
        endRun();
        current = { ++lastCallId, call, text, box.transformedBy (state.transform), ellipsis };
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
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        endRun();
        inner.fillRect (r, replace);
    }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        endRun();
        inner.fillRect (r);
    }
    void fillRectList (const juce::RectangleList<float>& r) override
    {
        endRun();
        inner.fillRectList (r);
    }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        endRun();
        inner.fillPath (p, t);
    }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        endRun();
        inner.drawImage (i, t);
    }
    void drawLine (const juce::Line<float>& l) override
    {
        endRun();
        inner.drawLine (l);
    }
    void setFont (const juce::Font& f) override { inner.setFont (f); }
    const juce::Font& getFont() override { return inner.getFont(); }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        record (glyph, t);
        inner.drawGlyph (glyph, t);
    }

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        /** The last clip rectangle asked for, in the picture's pixels (none: the picture's). */
        std::optional<juce::Rectangle<float>> asked;
    };

    void record (int glyph, const juce::AffineTransform& t)
    {
        const auto& font = inner.getFont();
        auto typeface = font.getTypefacePtr();
        if (typeface == nullptr)
            return;
        const auto character = characters.characterOf (*typeface, glyph);
        const auto toPicture = t.followedBy (state.transform);
        const auto height = font.getHeight();
        const auto advance = font.getStringWidthFloat (juce::String::charToString (character));
        const auto cell = juce::Rectangle<float> (0.0f, -font.getAscent(), std::max (advance, 1.0f), height).transformedBy (toPicture);
        const auto ink = characters.inkOf (*typeface, glyph)
                             .transformedBy (juce::AffineTransform::scale (height * font.getHorizontalScale(), height))
                             .transformedBy (toPicture);
        const auto clip = inner.getClipBounds().toFloat().transformedBy (state.transform);
        if (ink.isEmpty())
            return;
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
            return;
        }

        const auto colour = textColour();
        if (colour && colour->getFloatAlpha() < 0.05f)
            return; // faded out entirely: nothing to read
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
            run->ellipsis = current.ellipsis;
            run->box = current.box;
            run->ink = ink;
            run->clip = clip.getSmallestIntegerContainer();
            run->colourKnown = colour.has_value();
            run->heightPx = heightPx;
            run->bold = font.isBold();
            run->horizontalScale = font.getHorizontalScale();
            runFont = font;
            runColour = colour;
            runBaseline = baseline.y;
            sums = {};
        }
        else if (cell.getX() - runRight > heightPx * 0.2f)
            run->text << ' ';
        run->text << juce::String::charToString (character);
        run->ink = run->ink.getUnion (ink);
        const bool pastClip = ! clip.expanded (0.5f).contains (ink);
        const bool pastAsked = state.asked.has_value() ? ! state.asked->expanded (0.5f).contains (ink) : pastClip;
        run->cut = run->cut || (pastClip && pastAsked);
        run->hidden = run->hidden || (pastClip && ! pastAsked);
        runRight = cell.getRight();
        addBackground (cell.getIntersection (clip).getSmallestIntegerContainer());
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
        const juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::readOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                sums.r += c.getFloatRed();
                sums.g += c.getFloatGreen();
                sums.b += c.getFloatBlue();
                sums.n += 1.0;
            }
    }

    void endRun()
    {
        if (! run)
            return;
        if (sums.n > 0)
            run->background = juce::Colour::fromFloatRGBA ((float) (sums.r / sums.n), (float) (sums.g / sums.n), (float) (sums.b / sums.n), 1.0f);
        else
            run->background = juce::Colour (bodyBg);
        if (runColour)
            run->colour = run->background.interpolatedWith (runColour->withAlpha (1.0f), runColour->getFloatAlpha());
        // Text drawn into a transparency layer lands on the layer, not on the picture read here.
        if (layers == 0 || ! run->colourKnown)
            runs.push_back (*run);
        run.reset();
    }

    juce::LowLevelGraphicsSoftwareRenderer inner;
    juce::Image& image;
    std::vector<DrawnRun>& runs;
    State state;
    std::vector<State> saved;
    int layers = 0;
    GlyphCharacters characters;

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
        double r = 0, g = 0, b = 0, n = 0;
    } sums;
};

void beginTextCall (const juce::Graphics& g, TextCall call, const juce::String& text, juce::Rectangle<float> box, bool ellipsis)
{
    if (recording != nullptr && &g.getInternalContext() == recording)
        recording->beginCall (call, text, box, ellipsis);
}

void endTextCall (const juce::Graphics& g)
{
    if (recording != nullptr && &g.getInternalContext() == recording)
        recording->endCall();
}

/** The deepest visible component whose bounds hold the point (in component's coordinates),
    whether or not it takes mouse clicks: a key's caption drawn by a child that lets clicks
    through still belongs to that child. */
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
} // namespace

std::vector<DrawnRun> recordShot (const uishot::Shot& shot, float scale)
{
    std::vector<DrawnRun> runs;
    const auto markDisabled = [&runs] (juce::Component& component, const juce::AffineTransform& toPicture)
    {
        if (recording != nullptr)
            recording->finishRuns();
        const auto fromPicture = toPicture.inverted();
        for (auto& run : runs)
            run.disabled = ! deepestAt (component, run.ink.getCentre().transformedBy (fromPicture)).isEnabled();
    };
    uishot::renderShot (
        shot, shot.defaultSize, true, scale, [&runs] (juce::Image& image)
        {
            auto context = std::make_unique<RecordingContext> (image, runs);
            recording = context.get();
            return context; },
        markDisabled);
    recording = nullptr;
    return runs;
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

ExceptionList::ExceptionList (const juce::File& file)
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
        if (fields.size() != 3 || fields[0].isEmpty() || fields[1].isEmpty() || fields[2].trim().isEmpty())
        {
            std::cerr << file.getFileName() << ":" << (i + 1) << ": needs shot, text and reason, tab-separated\n";
            ok = false;
            continue;
        }
        entries.emplace_back (fields[0], fields[1]);
    }
}

bool ExceptionList::covers (const juce::String& shot, const juce::String& text) const
{
    for (const auto& [s, t] : entries)
        if ((s == shot || (s.endsWithChar ('*') && shot.startsWith (s.dropLastCharacters (1)))) && t == text)
            return true;
    return false;
}

int runWithShots (const std::function<int (ZantuMixLookAndFeel&)>& body)
{
    prepareX11ForShots();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        installDedicatedEffectEditors(); // as the program does at start-up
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
    if (narrowest < leastWidthScale)
        return "squeezed";
    const auto whole = withoutSpaces (first.callText);
    const auto shown = withoutSpaces (drawn);
    const bool lostCharacters = first.call != TextCall::other && ! partlyHidden && shown.length() < whole.length()
                                && ! shown.contains ("...") && ! shown.containsChar (0x2026);
    if (lostCharacters || cutByClip)
        return "cut";
    return nullptr;
}
} // namespace textcheck

// The framework's text calls, wrapped by the linker (--wrap=SYMBOL sends every call of SYMBOL
// from another object to __wrap_SYMBOL; __real_SYMBOL is the framework's own). Each tells the
// recorder which text and box the glyphs drawn inside it belong to.
extern "C"
{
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
