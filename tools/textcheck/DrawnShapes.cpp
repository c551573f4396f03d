// The shapes a shot paints, judged against its texts and as icons (see DrawnText.h): which
// shapes are a key's icon, how an icon reads on the finished picture, and which texts another
// text or a line runs through.
//
// Every judgement paints the shapes and glyphs again, white on nothing, through the same
// software renderer the picture was painted with: the alpha of that mask is how much of each
// pixel the shape or glyph covers.

#include "tools/textcheck/DrawnText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace textcheck
{
namespace
{
/** How much of a key's width and height an icon may take: a shape larger than this is the
    key's face, rim or highlight. */
constexpr float iconShareOfKey = 0.8f;
/** Below this many square pixels a shape is a speck (an antialiasing dot), not an icon. */
constexpr float leastIconAreaPx = 4.0f;
/** A fill fainter than this is a sheen, a shadow or a highlight on the face, not an icon. */
constexpr float leastIconAlpha = 0.5f;
/** A shape covering this share of a text's box is its ground (or a veil over it). */
constexpr float groundShare = 0.9f;
/** A mask pixel counts as covered from this alpha on. */
constexpr float coveredAlpha = 0.5f;
/** The room a part of a key must leave around another part to hold it (a track around its
    knob) rather than be a piece of the same icon beside it. */
constexpr float holderRoomPx = 2.0f;
/** Pixels where a line or another text meets the glyphs before they cross them. */
constexpr int leastCrossedPixels = 3;
/** A fill at least this opaque hides what lies under it. */
constexpr float opaqueAlpha = 0.99f;

bool isKey (const juce::Component& c)
{
    return dynamic_cast<const juce::Button*> (&c) != nullptr || dynamic_cast<const juce::ComboBox*> (&c) != nullptr;
}

juce::String nameOfKey (const juce::Component& key)
{
    if (key.getTitle().isNotEmpty())
        return key.getTitle();
    if (const auto* button = dynamic_cast<const juce::Button*> (&key); button != nullptr && button->getButtonText().isNotEmpty())
        return button->getButtonText();
    if (key.getName().isNotEmpty())
        return key.getName();
    if (auto* tip = dynamic_cast<juce::TooltipClient*> (const_cast<juce::Component*> (&key)); tip != nullptr && tip->getTooltip().isNotEmpty())
        return tip->getTooltip();
    return dynamic_cast<const juce::ComboBox*> (&key) != nullptr ? "combo box" : "key";
}

/** The shape's coverage of area (picture pixels) as an alpha mask of area's size. */
juce::Image maskOf (const DrawnShape& shape, juce::Rectangle<int> area)
{
    juce::Image mask (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::LowLevelGraphicsSoftwareRenderer painter (mask);
    const auto shift = juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY());
    if (! painter.clipToRectangle (shape.clip.translated (-area.getX(), -area.getY())))
        return mask;
    painter.setFill (juce::Colours::white);
    if (shape.image.isValid())
        painter.drawImage (shape.image, shape.toPicture.followedBy (shift));
    else
        painter.fillPath (shape.path, shape.toPicture.followedBy (shift));
    return mask;
}

/** The run's glyphs' coverage of area as an alpha mask of area's size. */
juce::Image maskOf (const DrawnRun& run, juce::Rectangle<int> area)
{
    juce::Image mask (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::LowLevelGraphicsSoftwareRenderer painter (mask);
    if (! painter.clipToRectangle (run.clip.translated (-area.getX(), -area.getY())))
        return mask;
    painter.setFill (juce::Colours::white);
    const auto shift = juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY());
    for (const auto& glyph : run.glyphs)
    {
        painter.setFont (glyph.font);
        painter.drawGlyph (glyph.number, glyph.toPicture.followedBy (shift));
    }
    return mask;
}

/** Where a run's glyphs can be seen: their outlines within the clip they were painted in. */
juce::Rectangle<int> inViewOf (const DrawnRun& run)
{
    return run.ink.getSmallestIntegerContainer().getIntersection (run.clip);
}

float alphaAt (const juce::Image::BitmapData& data, int x, int y)
{
    return data.getPixelColour (x, y).getFloatAlpha();
}

int median (std::vector<int> values)
{
    if (values.empty())
        return 0;
    std::nth_element (values.begin(), values.begin() + (long) values.size() / 2, values.end());
    return values[values.size() / 2];
}

/** How a shape lies over a text's box. */
enum class OverText
{
    apart, // it meets none of the glyphs (or only a speck of them)
    ground, // it covers the whole box: the text's ground, or a veil over it
    crossing, // a thin band (a line, a curve, an outline), or a bar with glyphs on both sides of it
    edge // a wider area ending inside the box: a ground that stops there, not a line
};

struct ShapeOverText
{
    OverText kind = OverText::apart;
    int hiddenPixels = 0; // glyph pixels the shape covers fully, hiding them if painted after the text
};

/** glyphs: the run's mask over around, which holds box (the text's glyphs in view) with a
    margin of the text's height: a shape's thickness is read there, so a ground whose edge only
    enters the box is not taken for a thin line. */
ShapeOverText howShapeLies (const DrawnShape& shape, const DrawnRun& run, juce::Rectangle<int> box, juce::Rectangle<int> around, const juce::Image& glyphs)
{
    const auto mask = maskOf (shape, around);
    const juce::Image::BitmapData covered (mask, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData ink (glyphs, juce::Image::BitmapData::readOnly);
    std::vector<int> columns ((size_t) around.getWidth()), rows ((size_t) around.getHeight());
    int total = 0, hits = 0, glyphPixels = 0;
    ShapeOverText found;
    // The shape's extent inside the box, and where its glyphs lie beside it.
    int top = box.getBottom(), bottom = box.getY() - 1, left = box.getRight(), right = box.getX() - 1;
    for (int y = box.getY() - around.getY(); y < box.getBottom() - around.getY(); ++y)
        for (int x = box.getX() - around.getX(); x < box.getRight() - around.getX(); ++x)
            glyphPixels += alphaAt (ink, x, y) >= coveredAlpha ? 1 : 0;
    for (int y = 0; y < around.getHeight(); ++y)
        for (int x = 0; x < around.getWidth(); ++x)
            if (const auto alpha = alphaAt (covered, x, y); alpha >= coveredAlpha)
            {
                ++columns[(size_t) x];
                ++rows[(size_t) y];
                const int px = around.getX() + x, py = around.getY() + y;
                if (! box.contains (px, py))
                    continue;
                ++total;
                top = std::min (top, py);
                bottom = std::max (bottom, py);
                left = std::min (left, px);
                right = std::max (right, px);
                if (alphaAt (ink, x, y) >= coveredAlpha)
                {
                    ++hits;
                    found.hiddenPixels += alpha >= opaqueAlpha ? 1 : 0;
                }
            }
    // A ground covers the box, or at least the glyphs themselves: a plate cut to a small
    // text's figures leaves the half pixels at the box's rim uncovered.
    if ((float) total >= groundShare * (float) (box.getWidth() * box.getHeight()) || (glyphPixels > 0 && (float) hits >= groundShare * (float) glyphPixels))
    {
        found.kind = OverText::ground;
        return found;
    }
    if (hits < leastCrossedPixels)
    {
        found.kind = OverText::apart;
        return found;
    }
    // A line is thin across its run: few pixels in each column it crosses (lying flat) or in
    // each row (standing up); a ground ending inside the box fills whole columns or rows.
    const auto nonZero = [] (const std::vector<int>& counts)
    {
        std::vector<int> found;
        for (const auto c : counts)
            if (c > 0)
                found.push_back (c);
        return found;
    };
    const auto thickness = std::min (median (nonZero (columns)), median (nonZero (rows)));
    const auto thinPx = std::max (2.0f, 0.3f * run.heightPx);
    if ((float) thickness <= thinPx)
    {
        found.kind = OverText::crossing;
        return found;
    }
    // A bar of any thickness runs through the text where the glyphs stand on both sides of it,
    // above and below it (lying flat) or left and right of it (standing up), where it lies; a
    // ground that ends inside the box reaches past one side of the glyphs.
    bool above = false, below = false, before = false, after = false;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            if (alphaAt (ink, x - around.getX(), y - around.getY()) < coveredAlpha || alphaAt (covered, x - around.getX(), y - around.getY()) >= coveredAlpha)
                continue;
            if (x >= left && x <= right)
            {
                above = above || y < top;
                below = below || y > bottom;
            }
            if (y >= top && y <= bottom)
            {
                before = before || x < left;
                after = after || x > right;
            }
        }
    found.kind = (above && below) || (before && after) ? OverText::crossing : OverText::edge;
    return found;
}

/** A shape in the colour of the text's own ground cannot be seen crossing it. */
bool standsOut (const DrawnShape& shape, const DrawnRun& run)
{
    if (! shape.colourKnown)
        return true;
    const auto painted = run.background.interpolatedWith (shape.colour.withAlpha (1.0f), shape.colour.getFloatAlpha());
    return contrastRatio (painted, run.background) >= 1.2;
}

/** When the run's glyphs are on a surface, for what that surface paints later: the run's own
    surface from when it was painted, one its image was drawn onto from when it landed there;
    none for a surface it never reached. */
std::optional<int> startOn (const DrawnRun& run, int surface)
{
    if (surface == run.surface)
        return run.order;
    for (const auto& landing : run.landings)
        if (landing.surface == surface)
            return landing.order;
    return std::nullopt;
}

bool hidesWhatIsUnder (const DrawnShape& shape)
{
    return (shape.colourKnown || shape.image.isValid()) && shape.colour.getFloatAlpha() >= opaqueAlpha;
}

/** Something opaque painted later covers the box whole, where start says when the glyphs
    reached each surface (a value bubble over a chooser's name or arrow). */
bool coveredLater (juce::Rectangle<int> box, const std::function<std::optional<int> (int)>& start, const std::vector<DrawnShape>& shapes)
{
    if (box.isEmpty())
        return false;
    for (const auto& shape : shapes)
    {
        if (! hidesWhatIsUnder (shape) || ! shape.bounds.expanded (1.0f).contains (box.toFloat()))
            continue;
        if (const auto from = start (shape.surface); ! from || shape.order <= *from)
            continue;
        const auto mask = maskOf (shape, box);
        const juce::Image::BitmapData covered (mask, juce::Image::BitmapData::readOnly);
        int total = 0;
        for (int y = 0; y < box.getHeight(); ++y)
            for (int x = 0; x < box.getWidth(); ++x)
                total += alphaAt (covered, x, y) >= coveredAlpha ? 1 : 0;
        if ((float) total >= groundShare * (float) (box.getWidth() * box.getHeight()))
            return true;
    }
    return false;
}

bool coveredLater (const DrawnRun& run, const std::vector<DrawnShape>& shapes)
{
    return coveredLater (
        inViewOf (run), [&run] (int surface)
        { return startOn (run, surface); },
        shapes);
}

enum class LineOver
{
    none,
    crossing,
    coveredInPart
};

LineOver crossedByLine (const DrawnRun& run, const std::vector<DrawnShape>& shapes)
{
    const auto box = inViewOf (run);
    if (box.isEmpty())
        return LineOver::none;
    // A row scrolled partly out of its view meets the view's own edge (a frame, a rule) where
    // it is cut off: that is where the view ends, not a line through the text.
    if (run.ink.getY() < (float) run.clip.getY() - 1.0f || run.ink.getBottom() > (float) run.clip.getBottom() + 1.0f)
        return LineOver::none;
    const auto around = box.expanded ((int) std::ceil (run.heightPx));
    const auto glyphs = maskOf (run, around);
    int lastGround = 0, lastCrossing = -1;
    bool hiddenInPart = false;
    for (const auto& shape : shapes)
    {
        if (shape.underImage || ! shape.bounds.intersects (box.toFloat()))
            continue;
        // On the text's own surface everything counts, under it or over it; on a surface its
        // image was drawn onto, only what was painted after it landed there (what lay there
        // before is under the image).
        const auto from = startOn (run, shape.surface);
        if (! from || (shape.surface != run.surface && shape.order < *from))
            continue;
        const bool after = shape.order > *from;
        const auto lies = howShapeLies (shape, run, box, around, glyphs);
        switch (lies.kind)
        {
            case OverText::ground:
                if (! after)
                    lastGround = std::max (lastGround, shape.order);
                else if (hidesWhatIsUnder (shape))
                    return LineOver::none; // painted over: the text is not seen at all
                break;
            case OverText::crossing:
                if (standsOut (shape, run))
                    lastCrossing = std::max (lastCrossing, shape.order);
                else if (after && hidesWhatIsUnder (shape) && lies.hiddenPixels >= leastCrossedPixels)
                    hiddenInPart = true;
                break;
            case OverText::edge:
                // A ground that ends inside the text under it is its ground; painted over it,
                // opaque, it hides the glyphs it reaches (a patch over half a caption).
                if (after && hidesWhatIsUnder (shape) && lies.hiddenPixels >= leastCrossedPixels)
                    hiddenInPart = true;
                break;
            case OverText::apart:
                break;
        }
    }
    // A line painted before the text's last ground lies under that ground.
    if (lastCrossing > lastGround)
        return LineOver::crossing;
    return hiddenInPart ? LineOver::coveredInPart : LineOver::none;
}

bool sameTextNearby (const DrawnRun& a, const DrawnRun& b)
{
    // A text drawn in parts in one box, each clipped to its own ground, meets itself at the seam.
    if (a.call != TextCall::other && a.callText == b.callText && ! a.box.isEmpty() && a.box == b.box)
        return true;
    return a.text == b.text && std::abs (a.ink.getX() - b.ink.getX()) <= 2.0f && std::abs (a.ink.getY() - b.ink.getY()) <= 2.0f;
}

bool glyphsMeet (const DrawnRun& a, const DrawnRun& b)
{
    const auto area = inViewOf (a).getIntersection (inViewOf (b));
    if (area.isEmpty())
        return false;
    const auto first = maskOf (a, area), second = maskOf (b, area);
    const juce::Image::BitmapData one (first, juce::Image::BitmapData::readOnly), other (second, juce::Image::BitmapData::readOnly);
    int both = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            if (alphaAt (one, x, y) >= coveredAlpha && alphaAt (other, x, y) >= coveredAlpha)
                ++both;
    return both >= leastCrossedPixels;
}
} // namespace

void findKeysOf (std::vector<DrawnShape>& shapes, const juce::Component& root, const juce::AffineTransform& toPicture)
{
    const auto fromPicture = toPicture.inverted();
    const auto keyAt = [&] (const DrawnShape& shape) -> const juce::Component*
    {
        const auto* c = &deepestAt (root, shape.bounds.getCentre().transformedBy (fromPicture));
        while (c != nullptr && ! isKey (*c))
            c = c == &root ? nullptr : c->getParentComponent();
        return c;
    };
    const auto boxOf = [&] (const juce::Component& key)
    { return root.getLocalArea (&key, key.getLocalBounds()).toFloat().transformedBy (toPicture); };

    // A key paints its face first: what was painted on its surface before the face (a rule of
    // the panel running under the key) is its holder's, not the key's icon.
    std::map<std::pair<const juce::Component*, int>, int> faceOrder;
    for (const auto& shape : shapes)
        if (const auto* c = keyAt (shape))
        {
            const auto keyBox = boxOf (*c);
            if (shape.bounds.getWidth() > iconShareOfKey * keyBox.getWidth() && shape.bounds.getHeight() > iconShareOfKey * keyBox.getHeight())
            {
                const auto found = faceOrder.emplace (std::make_pair (c, shape.surface), shape.order).first;
                found->second = std::min (found->second, shape.order);
            }
        }

    std::map<const juce::Component*, int> keys;
    for (auto& shape : shapes)
    {
        if (shape.bounds.getWidth() * shape.bounds.getHeight() < leastIconAreaPx
            || (shape.colourKnown && shape.colour.getFloatAlpha() < leastIconAlpha))
            continue;
        const auto* c = keyAt (shape);
        if (c == nullptr)
            continue;
        const auto keyBox = boxOf (*c);
        if (! keyBox.expanded (0.5f).contains (shape.bounds) || shape.bounds.getWidth() > iconShareOfKey * keyBox.getWidth()
            || shape.bounds.getHeight() > iconShareOfKey * keyBox.getHeight())
            continue;
        if (const auto face = faceOrder.find ({ c, shape.surface }); face != faceOrder.end() && shape.order < face->second)
            continue;
        const auto found = keys.emplace (c, (int) keys.size()).first;
        shape.keyIndex = found->second;
        shape.key = nameOfKey (*c);
        shape.disabled = ! c->isEnabled();
    }
}

std::vector<DrawnIcon> iconsOf (const std::vector<DrawnShape>& shapes, juce::Image& picture)
{
    // One icon per key and colour: its parts (the two bars of a pause) are read together, so
    // each part's ground is not taken from the other.
    std::map<std::pair<int, juce::uint32>, std::vector<const DrawnShape*>> groups;
    std::map<int, std::vector<const DrawnShape*>> ofKey;
    for (const auto& shape : shapes)
        if (shape.keyIndex >= 0 && ! shape.underImage)
        {
            groups[{ shape.keyIndex, shape.colourKnown ? shape.colour.getARGB() : 0u }].push_back (&shape);
            ofKey[shape.keyIndex].push_back (&shape);
        }

    std::map<int, DrawnIcon> icons;
    const auto keep = [&icons] (int key, const DrawnIcon& icon)
    {
        // A key's icon reads by its part that stands out most (a lamp by its rim, a symbol over
        // its own shadow).
        const auto found = icons.find (key);
        if (found == icons.end() || judgedContrastOf (icon).value_or (0.0) > judgedContrastOf (found->second).value_or (0.0))
            icons[key] = icon;
    };
    for (const auto& [id, parts] : groups)
    {
        // An icon that something opaque covers whole later (a value bubble over a chooser) is
        // not seen, and not judged.
        const auto last = std::max_element (parts.begin(), parts.end(), [] (const DrawnShape* a, const DrawnShape* b)
                                            { return a->order < b->order; });
        juce::Rectangle<float> partsBounds;
        for (const auto* part : parts)
            partsBounds = partsBounds.isEmpty() ? part->bounds : partsBounds.getUnion (part->bounds);
        const auto lastOrder = (*last)->order, lastSurface = (*last)->surface;
        if (coveredLater (
                partsBounds.getSmallestIntegerContainer().getIntersection ((*last)->clip), [lastOrder, lastSurface] (int surface)
                { return surface == lastSurface || surface == 0 ? std::optional<int> (lastOrder) : std::nullopt; },
                shapes))
            continue;
        DrawnIcon icon;
        icon.key = parts.front()->key;
        icon.disabled = parts.front()->disabled;
        icon.colourKnown = parts.front()->colourKnown;
        icon.colour = parts.front()->colour;
        juce::Rectangle<int> clip;
        for (const auto* part : parts)
        {
            icon.bounds = icon.bounds.isEmpty() ? part->bounds : icon.bounds.getUnion (part->bounds);
            clip = clip.isEmpty() ? part->clip : clip.getUnion (part->clip);
        }
        const auto area = icon.bounds.expanded (2.0f).getSmallestIntegerContainer().getIntersection (clip).getIntersection (picture.getBounds());
        if (area.isEmpty())
        {
            keep (id.first, icon);
            continue;
        }
        // The ground is what lies around the whole icon, not the icon's other parts (a lamp's
        // rim is judged against the face, not against the lamp inside it), except a part painted
        // before it that holds it with room around (a switch's track under its knob): that is
        // what it lies on.
        const auto firstOrder = (*std::min_element (parts.begin(), parts.end(), [] (const DrawnShape* a, const DrawnShape* b)
                                                    { return a->order < b->order; }))
                                    ->order;
        const auto holds = [&] (const DrawnShape& other)
        { return other.order < firstOrder && other.bounds.contains (icon.bounds.expanded (holderRoomPx)); };
        juce::Image cover (juce::Image::ARGB, area.getWidth(), area.getHeight(), true), whole (cover.createCopy());
        {
            juce::Graphics g (cover);
            for (const auto* part : parts)
                g.drawImageAt (maskOf (*part, area), 0, 0);
            juce::Graphics all (whole);
            for (const auto* part : ofKey[id.first])
                if (! holds (*part))
                    all.drawImageAt (maskOf (*part, area), 0, 0);
        }
        // picture = ground + coverage x (ink - ground), as for a text's glyphs.
        const juce::Image::BitmapData shown (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData covered (cover, juce::Image::BitmapData::readOnly), anyPart (whole, juce::Image::BitmapData::readOnly);
        double ground[3] {};
        if (! meanGroundOutside (shown, anyPart, ground))
        {
            keep (id.first, icon);
            continue;
        }
        double sum[3] {}, weight = 0;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const double c = alphaAt (covered, x, y);
                if (c < 0.25)
                    continue;
                const auto p = shown.getPixelColour (x, y);
                sum[0] += c * (p.getFloatRed() - ground[0]);
                sum[1] += c * (p.getFloatGreen() - ground[1]);
                sum[2] += c * (p.getFloatBlue() - ground[2]);
                weight += c * c;
            }
        if (weight > 0)
        {
            const auto channel = [&] (int i)
            { return (float) juce::jlimit (0.0, 1.0, ground[i] + sum[i] / weight); };
            icon.shown = true;
            icon.shownColour = juce::Colour::fromFloatRGBA (channel (0), channel (1), channel (2), 1.0f);
            icon.shownBackground = juce::Colour::fromFloatRGBA ((float) ground[0], (float) ground[1], (float) ground[2], 1.0f);
        }
        keep (id.first, icon);
    }
    std::vector<DrawnIcon> all;
    for (const auto& [key, icon] : icons)
        all.push_back (icon);
    return all;
}

std::optional<double> judgedContrastOf (const DrawnIcon& icon)
{
    if (! icon.shown)
        return std::nullopt;
    return contrastRatio (icon.shownColour, icon.shownBackground);
}

std::vector<Crossing> crossingsOf (const std::vector<DrawnRun>& runs, const std::vector<DrawnShape>& shapes)
{
    std::vector<Crossing> found;
    // A text painted over by something opaque (a readout over a chooser's name), or painted
    // invisible, is not seen, so it neither is crossed nor crosses another. One a veil hides is
    // there, and is judged.
    std::vector<bool> seen (runs.size());
    for (size_t i = 0; i < runs.size(); ++i)
    {
        const auto& run = runs[i];
        seen[i] = ! run.underImage && ! run.paintedOver && ! run.invisible && ! run.glyphs.empty() && run.text.containsNonWhitespaceChars() && ! inViewOf (run).isEmpty()
                  && ! coveredLater (run, shapes);
    }
    for (size_t i = 0; i < runs.size(); ++i)
    {
        const auto& run = runs[i];
        if (! seen[i])
            continue;
        std::optional<size_t> byRun;
        for (size_t j = i + 1; j < runs.size() && ! byRun; ++j)
        {
            const auto& other = runs[j];
            // The lines of one call stand apart by its own line spacing; a text drawn again on
            // itself is a shadow or an outline.
            if (! seen[j] || (run.callId != 0 && other.callId == run.callId) || sameTextNearby (run, other)
                || ! inViewOf (run).intersects (inViewOf (other)))
                continue;
            if (glyphsMeet (run, other))
                byRun = j;
        }
        if (byRun)
            found.push_back ({ i, byRun });
        else if (const auto line = crossedByLine (run, shapes); line != LineOver::none)
            found.push_back ({ i, std::nullopt, line == LineOver::coveredInPart });
    }
    return found;
}

void markPaintedOver (std::vector<DrawnRun>& runs, const std::vector<DrawnShape>& shapes)
{
    for (auto& run : runs)
        run.paintedOver = run.shown && contrastRatio (run.shownColour, run.shownBackground) <= 1.1 && coveredLater (run, shapes);
}
} // namespace textcheck
