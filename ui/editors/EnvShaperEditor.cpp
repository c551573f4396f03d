/*
 * Draws an effect's volume curve and lets the user edit it, beside the knobs and buttons for the
 * other parameters. The curve lives in two forms: 64 sampled levels, which are what the effect's
 * parameters receive, and a short list of nodes, which is what the mouse moves. Node edits are
 * sampled into levels, while edits of the whole curve (presets, shapes, free strokes, menu
 * commands) store levels first and then fit new nodes to them. In the other direction a 30 Hz
 * timer moves the playhead and, on every tenth tick, reads the parameters back, so that changes
 * made elsewhere reach the knobs and the curve. That read-back skips the curve while the mouse is
 * down, because a drag holds indices into the node list.
 */
#include "ui/editors/EnvShaperEditor.h"

#include "platform/A11y.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Index of the first of the consecutive curve parameters; point i is parameter firstPoint + i, in
// percent.
constexpr int firstPoint = EnvShaperEffect::firstPointParam;
// The resolution switch: above 0.5 the curve has 64 points, otherwise just the first 16 point
// parameters describe it.
constexpr int curveRes = EnvShaperEffect::curveResParam;
// How far, in level, a point may lie from the straight line between two nodes before buildNodes
// gives it a node: 1.2 percent of full level.
constexpr float tolerance = 0.012f;
// Nearest distance, as a fraction of the cycle, that a dragged inner node may come to the first or
// last node; other nodes within it are swallowed by the drag.
constexpr float nodeGap = 0.006f;

float clamp01 (float v)
{
    return juce::jlimit (0.0f, 1.0f, v);
}

// Replaces the alpha whatever it was before, so 0x24 gives about 14 percent opacity and 0x73 about
// 45 percent. The alpha must fit in one byte, as higher bits are shifted out.
juce::Colour withAlphaByte (juce::Colour c, juce::uint32 alpha)
{
    return juce::Colour ((c.getARGB() & 0x00ffffffu) | (alpha << 24));
}

juce::Colour brightened (juce::Colour c)
{
    // Shrinks each channel's distance to 255 by a factor of 1.3, so dark channels gain most and
    // nothing overflows: 0 becomes 58, 255 stays 255.
    const auto lift = [] (juce::uint8 v)
    { return (juce::uint8) (255.0f - (255.0f - (float) v) / 1.3f); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

/** Rounds to the nearest integer, halves to the even neighbour. */
int roundHalfEven (double v)
{
    // Follows the floating-point rounding mode, which is nearest-even by default: 12.5 gives 12
    // and 13.5 gives 14.
    return (int) std::nearbyint (v);
}

// The index is the tool number that a button click stores in curveView.tool, so this order, that
// of toolHelp and the values of the tool constants have to match.
const char* const toolTexts[] = { "Select", "Line", "Curve", "Free", "Steps" };
const char* const toolHelp[] = {
    "Select: drag a node to move it, drag the round handle of a segment to bend it. Double-click the curve to add a node, double-click a node to remove it.",
    "Line: click to add a node with a straight segment to the one before it; drag to place it.",
    "Curve: drag a segment up or down to bend it, or use its round handle.",
    "Freehand: draw the curve with the mouse; it is turned into a few nodes you can edit.",
    "Steps: paint a staircase; each column takes the height where you press.",
};
// Entry i is offered under menu id 10 + i and must describe the same shape as that case in
// shapeLevels.
const char* const shapeNames[] = { "Sine", "Triangle", "Saw", "Square", "Exp" };
} // namespace

// ---- CurveView: model -------------------------------------------------------------------------

CurveView::CurveView (EnvShaperEffect& e)
    : effect (e), levels ((size_t) numLevels, 1.0f), syncedLevels ((size_t) numLevels, 1.0f)
{
    setTitle (tr ("Envelope curve"));
    setDescription (tr ("The curve of the volume over one cycle. Use the tool buttons to draw it."));
    setAccessible (true);
    // Screen readers get 16 sliders spread over the 64 points instead of one for each point.
    for (int i = 0; i < 16; ++i)
    {
        // Spreads the sliders so that the first and last sit exactly on the curve's ends: i = 1
        // gives 4.2 and so point 4, i = 3 gives 12.6 and so point 13, i = 15 gives point 63.
        const int p = (int) std::lround (i * 63.0 / 15.0);
        A11y::ValueSpec spec;
        spec.minimum = 0.0;
        spec.maximum = 100.0;
        spec.step = 1.0;
        spec.getValue = [this, p]
        { return (double) levels[(size_t) p] * 100.0; };
        spec.getText = [this, p]
        { return juce::String (roundHalfEven ((double) levels[(size_t) p] * 100.0)) + tr (" percent"); };
        // Changes one point in a copy and sends the whole curve through applyLevels, so that the
        // effect, the nodes and the drawing all follow. The neighbouring points keep their levels.
        spec.setValue = [this, p] (double v)
        {
            auto copy = levels;
            copy[(size_t) p] = (float) (v * 0.01);
            applyLevels (copy);
        };
        auto* proxy = proxies.add (new A11y::ValueProxy (tr ("Curve at ") + juce::String (i * 100 / 15) + tr (" percent of the cycle"),
                                                         tr ("Level of the curve here in percent"), std::move (spec)));
        addAndMakeVisible (proxy);
    }
    loadFromEffect();
    // A view opened on a 64-point curve has seen 64 points: a later switch back to 16 shows.
    was64 = effect.getParam (curveRes) > 0.5f;
}

CurveView::~CurveView() = default;

// Evaluates a node list at a cycle position. The nodes must be in rising x order; outside their
// range the nearest end's level holds.
float CurveView::valueAt (const std::vector<Node>& nodes, float x)
{
    // With no nodes the curve is flat at full level.
    if (nodes.empty())
        return 1.0f;
    // Written as a negation so that a NaN position also ends here and never reaches the search.
    if (! (x > nodes.front().x))
        return nodes.front().level;
    if (x >= nodes.back().x)
        return nodes.back().level;
    size_t i = 0;
    // Stops at the last segment at the latest, so i + 1 is a valid index below. A position exactly
    // on an inner node belongs to the segment on its left.
    while (i + 1 < nodes.size() - 1 && nodes[i + 1].x < x)
        ++i;
    const auto& a = nodes[i];
    const auto& b = nodes[i + 1];
    // A held segment is a flat step: it keeps its first node's level right up to the next node,
    // whatever that node's level.
    if (a.hold)
        return a.level;
    // The lower bound keeps two nodes at the same x from causing a division by zero.
    float t = (x - a.x) / std::max (b.x - a.x, 0.000001f);
    // The bend is an exponent on the way through the segment: 0.5 gives exp(-1) = 0.37, so halfway
    // along the level has covered 0.5^0.37, about 77 percent of the change. A bend of -0.5 gives
    // exponent 2.72 and about 15 percent. Both ends stay put, as 0 and 1 are unchanged by a power.
    if (std::abs (a.bend) > 0.001f)
        t = std::pow (t, std::exp (-2.0f * a.bend));
    return a.level + (b.level - a.level) * t;
}

float CurveView::screenX (float position) const
{
    return (position - viewStart) / viewSpan * std::max ((float) getWidth() - 2.0f * positionMargin, 0.0f) + positionMargin;
}

// Level 1 lies levelMargin below the top edge and level 0 the same distance above the bottom edge.
float CurveView::screenY (float level) const
{
    return ((float) getHeight() - 2.0f * levelMargin) * (1.0f - level) + levelMargin;
}

// The inverse of screenX. The result is not limited, so a pixel in a margin can give a position
// below 0 or above 1 and callers clamp it themselves. A view too narrow to have a plot answers
// with its left edge.
float CurveView::positionAt (float px) const
{
    const float span = (float) getWidth() - 2.0f * positionMargin;
    return span > 0.0f ? (px - positionMargin) / span * viewSpan + viewStart : viewStart;
}

// The inverse of screenY, also without limits; a view with no plot height gives the middle level.
float CurveView::levelAt (float py) const
{
    const float span = (float) getHeight() - 2.0f * levelMargin;
    return span > 0.0f ? 1.0f - (py - levelMargin) / span : 0.5f;
}

// The handle sits on the curve halfway between its two nodes in x, so it moves with the bend. The
// segment must have a node after it.
juce::Point<float> CurveView::handlePosition (int segment) const
{
    const float m = (nodes[(size_t) segment].x + nodes[(size_t) segment + 1].x) / 2.0f;
    return { screenX (m), screenY (valueAt (m)) };
}

// The single place where the view writes the curve to the effect. It cleans the levels, stores
// them as percent and switches the effect to 64 points, so any edit of a 16-point curve turns it
// into a 64-point one. The nodes are left to the caller.
void CurveView::storeLevels (const std::vector<float>& v)
{
    std::vector<float> next ((size_t) numLevels);
    for (size_t i = 0; i < next.size(); ++i)
    {
        // A list that is too short leaves the remaining points as they were, and a NaN is replaced
        // by the point's present level.
        const float x = i < v.size() ? v[i] : levels[i];
        next[i] = clamp01 (std::isnan (x) ? levels[i] : x);
    }
    levels = next;
    // The curve points first and the resolution last: a block that sees 64 points sees them all.
    syncedLevels.assign ((size_t) numLevels, 1.0f);
    for (int i = 0; i < numLevels; ++i)
    {
        const auto* info = effect.paramInfo (firstPoint + i);
        const float stored = juce::jlimit (info->min, info->max, next[(size_t) i] * 100.0f);
        effect.params[(size_t) (firstPoint + i)].store (stored, std::memory_order_relaxed);
        // Kept as the slow refresh reads it back, so the view's own write never reads as news.
        syncedLevels[(size_t) i] = stored * 0.01f;
    }
    const auto* res = effect.paramInfo (curveRes);
    effect.params[(size_t) curveRes].store (juce::jlimit (res->min, res->max, 1.0f), std::memory_order_relaxed);
    // Remembering 64 here is what lets syncFromEffect notice when the resolution is later set back
    // to 16.
    was64 = true;
}

void CurveView::commitNodes()
{
    std::vector<float> v ((size_t) numLevels);
    for (int i = 0; i < numLevels; ++i)
        v[(size_t) i] = clamp01 (valueAt ((float) i / 63.0f));
    storeLevels (v);
    repaint();
}

// Reduces sampled levels to few nodes: it draws a line between two kept points, keeps the point
// farthest from it in level if that exceeds the tolerance, and treats both halves alike. The
// levels 0, 0.5, 1 need two nodes; 0, 1, 0 need all three.
std::vector<CurveView::Node> CurveView::buildNodes (const std::vector<float>& v)
{
    const int n = (int) v.size();
    if (n == 0)
        return {};
    std::vector<bool> kept ((size_t) n, false);
    // The ends are kept in every case, so a curve of two or more points has nodes at 0 and 1.
    kept.front() = kept.back() = true;
    // Ranges still to be examined, used as a stack in place of recursion.
    std::vector<std::pair<int, int>> ranges { { 0, n - 1 } };
    while (! ranges.empty())
    {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        // Neighbouring points have nothing between them to keep.
        if (first + 1 >= last)
            continue;
        int worst = -1;
        float worstDistance = 0.0f;
        for (int i = first + 1; i < last; ++i)
        {
            const float straight = v[(size_t) first] + (v[(size_t) last] - v[(size_t) first]) * (float) (i - first) / (float) (last - first);
            const float d = std::abs (v[(size_t) i] - straight);
            if (worst < 0 || d > worstDistance)
            {
                worst = i;
                worstDistance = d;
            }
        }
        // The negated test also drops a range whose first distance is NaN instead of splitting it.
        if (worst < 0 || ! (worstDistance > tolerance))
            continue;
        kept[(size_t) worst] = true;
        ranges.push_back ({ worst, last });
        ranges.push_back ({ first, worst });
    }
    // Walking the marks in order gives the nodes in rising x, as valueAt needs. They carry no bend
    // or hold, so a refitted curve becomes several straight pieces and a jump becomes two nodes
    // 1/63 apart.
    std::vector<Node> result;
    for (int i = 0; i < n; ++i)
        if (kept[(size_t) i])
            result.push_back ({ n > 1 ? (float) i / (float) (n - 1) : 0.0f, v[(size_t) i], 0.0f, false });
    return result;
}

// Turns a 16-point curve into 64 points with a Catmull-Rom spline, which passes through the given
// points and is smooth between them.
std::vector<float> CurveView::upsample (const std::array<float, 16>& s)
{
    std::vector<float> v ((size_t) numLevels);
    for (int i = 0; i < numLevels; ++i)
    {
        const float t = std::min (1.0f, (float) i / 63.0f) * 15.0f;
        // The limit of 14 keeps k + 1 inside the array: the last point has t = 15 and is reached
        // as segment 14 with f = 1. Point 32 has t = 7.62, so k = 7 and f = 0.62.
        const int k = std::min ((int) std::floor (t), 14);
        const float f = t - (float) k;
        // Past either end the end point stands in for the missing neighbour.
        const float p0 = s[(size_t) std::max (k - 1, 0)], p1 = s[(size_t) k], p2 = s[(size_t) k + 1], p3 = s[(size_t) std::min (k + 2, 15)];
        const float value = 0.5f * (2.0f * p1 + (p2 - p0) * f + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * f * f + (3.0f * p1 - p0 - 3.0f * p2 + p3) * f * f * f);
        // The spline can overshoot its points: 0, 1, 1, 0 gives 1.125 halfway between the two
        // ones, which is cut to 1.
        v[(size_t) i] = clamp01 (value);
    }
    // Sets the ends to the given values directly, free of the rounding in the formula.
    v.front() = clamp01 (s.front());
    v.back() = clamp01 (s.back());
    return v;
}

// The route for edits that replace the curve as a whole. Nodes are fitted to the member levels
// rather than to v, because storeLevels may have clamped or replaced values. Earlier bends and
// steps are lost as such and live on only as levels.
void CurveView::applyLevels (const std::vector<float>& v)
{
    storeLevels (v);
    nodes = buildNodes (levels);
    repaint();
}

// Reads the curve without writing anything back, so showing a 16-point curve leaves it at 16
// points in the effect until an edit is made.
void CurveView::loadFromEffect()
{
    std::vector<float> v ((size_t) numLevels);
    if (effect.getParam (curveRes) > 0.5f)
    {
        for (int i = 0; i < numLevels; ++i)
            v[(size_t) i] = effect.getParam (firstPoint + i) * 0.01f;
        // Keeps the values as read, before they are cleaned below, because syncFromEffect compares
        // them with the raw parameters.
        syncedLevels = v;
    }
    else
    {
        // At this resolution point j stands at j/15 of the cycle. A value that is not finite is
        // replaced before the spline, where it would spread into the neighbouring segments.
        std::array<float, 16> s {};
        for (int j = 0; j < 16; ++j)
        {
            const float p = effect.getParam (firstPoint + j) * 0.01f;
            s[(size_t) j] = std::isfinite (p) ? p : 1.0f;
        }
        v = upsample (s);
        syncedLevels = v;
    }
    for (auto& x : v)
        x = std::isfinite (x) ? clamp01 (x) : 1.0f;
    levels = v;
    nodes = buildNodes (levels);
    repaint();
}

// Reloads the curve when the effect no longer holds what this view last read or wrote. At 64
// points every point is compared; at 16 points the switch down from 64 is what triggers a reload.
void CurveView::syncFromEffect()
{
    const bool is64 = effect.getParam (curveRes) > 0.5f;
    // Leaves before was64 is updated, so a change of resolution during a drag is still noticed
    // after the button is released.
    if (mouseIsDown)
        return;
    if (is64)
    {
        bool same = syncedLevels.size() == (size_t) numLevels;
        // Exact comparison works because both sides come from the same float multiplication by
        // 0.01.
        for (int i = 0; same && i < numLevels; ++i)
            same = effect.getParam (firstPoint + i) * 0.01f == syncedLevels[(size_t) i];
        if (same)
            return;
    }
    else if (! was64)
        return;
    was64 = is64;
    loadFromEffect();
}

// Presets hold 16 values in percent; they are scaled to 0..1, upsampled and stored like any other
// whole-curve edit.
void CurveView::loadPreset (const std::array<float, 16>& percent)
{
    std::array<float, 16> s {};
    for (size_t j = 0; j < s.size(); ++j)
        s[j] = percent[j] * 0.01f;
    applyLevels (upsample (s));
}

// Sets the level at a position, either on a node already there or on a new one, and keeps the list
// sorted. An insertion shifts the indices of all later nodes.
void CurveView::setNodeAt (float x, float level)
{
    // The first node that is not left of x, which is also where a new node has to be inserted.
    auto at = std::find_if (nodes.begin(), nodes.end(), [x] (const Node& n)
                            { return ! (n.x < x); });
    // The nearer of the nodes on either side, when it is within 0.003.
    auto near = at;
    if (at != nodes.begin() && (at == nodes.end() || x - std::prev (at)->x < at->x - x))
        near = std::prev (at);
    // A node this close is reused and keeps its own x and bend. With a node at 0.500, a request at
    // 0.502 changes its level, while one at 0.504 inserts a second node.
    if (near != nodes.end() && std::abs (near->x - x) <= 0.003f)
    {
        near->level = level;
        return;
    }
    nodes.insert (at, Node { x, level, 0.0f, false });
}

// Factors below 1 zoom in. The middle of the view stays in place unless that would push the view
// past the cycle's ends: from the full view, 0.625 gives a span of 0.625 starting at 0.1875.
void CurveView::zoomBy (float factor)
{
    if (! std::isfinite (factor) || factor <= 0.0f)
        return;
    // The view shows at least an eighth of the cycle and at most all of it.
    const float span = juce::jlimit (0.125f, 1.0f, viewSpan * factor);
    viewStart = juce::jlimit (0.0f, 1.0f - span, viewStart + viewSpan / 2.0f - span / 2.0f);
    viewSpan = span;
    repaint();
}

// Rounds to the nearest grid line: with grid 16, 0.30 becomes 4.8, then 5, and so 0.3125. A grid
// of 0 means no snapping.
float CurveView::snap (float x) const
{
    if (grid <= 0)
        return x;
    return std::round (x * (float) grid) / (float) grid;
}

// Sets the column under the pointer and rebuilds the whole node list from stepLevels, so whatever
// nodes were there before are gone.
void CurveView::setStepAt (juce::Point<float> p)
{
    const int n = std::max (1, stepCount);
    if ((int) stepLevels.size() != n)
        stepLevels.resize ((size_t) n, 1.0f);
    // Stopping just short of 1 puts the right edge into the last column: with 16 columns, 0.9999
    // gives 15.998 and so column 15.
    const int k = juce::jlimit (0, n - 1, (int) (juce::jlimit (0.0f, 0.9999f, positionAt (p.x)) * (float) n));
    stepLevels[(size_t) k] = clamp01 (levelAt (p.y));
    nodes.clear();
    // Each column is a held node at its left edge. Four columns give nodes at 0, 0.25, 0.5 and
    // 0.75, and the closing node at 1 repeats the last column's level.
    for (int c = 0; c < n; ++c)
        nodes.push_back ({ (float) c / (float) n, stepLevels[(size_t) c], 0.0f, true });
    nodes.push_back ({ 1.0f, stepLevels[(size_t) n - 1], 0.0f, false });
    commitNodes();
}

void CurveView::resized()
{
    // The accessibility sliders have no spot of their own on the curve; each covers the whole
    // view.
    for (auto* proxy : proxies)
        proxy->setBounds (getLocalBounds());
}

void CurveView::announce (const juce::String& text)
{
    if (onAnnounce)
        onAnnounce (text);
}

// ---- CurveView: drawing and editing ----------------------------------------------------------

void CurveView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Colour accent (EffectUi::categoryColour (effect.name()));
    const juce::Colour floor (0xff0d0d10); // the plot stays dark in every theme
    g.setColour (floor);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    // With snapping off the plot still shows sixteen divisions.
    const int n = grid > 0 ? grid : 16;
    for (int i = 1; n > 1 && i < n; ++i)
    {
        const float x = screenX ((float) i / (float) n);
        if (x < 0.0f || x > w)
            continue;
        // Every fourth line is brighter, which marks the quarters when the grid is 16.
        g.setColour (juce::Colour (i % 4 == 0 ? 0x1affffffu : 0x0affffffu));
        g.fillRect ((int) x, 0, 1, (int) h);
    }
    if (w > 0.0f)
    {
        g.setColour (juce::Colour (0x0fffffffu));
        for (float f : { 0.25f, 0.5f, 0.75f })
            g.fillRect (0, (int) (h * f), (int) w, 1);
    }

    juce::Path linePath, areaPath;
    areaPath.startNewSubPath (0.0f, h);
    for (int px = 0; px <= (int) w; px += 2)
    {
        // Clamping the position carries the end levels flat into the side margins.
        const float x = clamp01 (positionAt ((float) px));
        const float y = screenY (valueAt (x));
        if (px == 0)
            linePath.startNewSubPath ((float) px, y);
        else
            linePath.lineTo ((float) px, y);
        areaPath.lineTo ((float) px, y);
    }
    areaPath.lineTo (w, h);
    areaPath.closeSubPath();
    g.setColour (withAlphaByte (accent, 0x24));
    g.fillPath (areaPath);
    g.setColour (accent);
    g.strokePath (linePath, juce::PathStrokeType (2.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The nodes are drawn after the bend handles and so lie on top, in the same order of
    // preference as mouseDown tests them.
    if (tool == select || tool == line || tool == curve)
    {
        // The Line tool cannot grab handles, so none are shown for it.
        if (tool != line)
            for (int s = 0; s + 1 < (int) nodes.size(); ++s)
            {
                if (nodes[(size_t) s].hold)
                    continue;
                const auto c = handlePosition (s);
                g.setColour (juce::Colour (0xff1a1a1e));
                g.fillEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f);
                g.setColour (accent);
                g.drawEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f, 1.6f);
            }
        for (const auto& node : nodes)
        {
            const auto c = nodePosition (node);
            const juce::Rectangle<float> square (c.x - 5.5f, c.y - 5.5f, 11.0f, 11.0f);
            g.setColour (juce::Colour (0xff1a1a1e));
            g.fillRect (square);
            g.setColour (brightened (accent));
            g.drawRect (square, 1.8f);
        }
    }

    const float pos = std::isfinite (playPos) ? playPos : 0.0f;
    const float px = screenX (pos);
    g.setColour (juce::Colour (0xbfffffffu));
    if (h - 2.0f > 2.0f)
        g.fillRect ((int) px, 2, 1, (int) (h - 4.0f));
    // The dot rides on the curve at the playhead's position, so it shows the level the nodes give
    // there.
    const float dotY = screenY (valueAt (pos));
    g.fillEllipse (px - 3.5f, dotY - 3.5f, 7.0f, 7.0f);

    // A free stroke is just a trace of pixels until the button is released; the curve underneath
    // does not change before that.
    if (tool == freehand && stroke.size() >= 2)
    {
        juce::Path s;
        s.startNewSubPath (stroke.front());
        for (size_t i = 1; i < stroke.size(); ++i)
            s.lineTo (stroke[i]);
        g.setColour (juce::Colour (0x99ffffffu));
        g.strokePath (s, juce::PathStrokeType (1.5f));
    }

    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 4.0f, 1.0f);

    // The labels stand in the strips above level 1 and below level 0 where no node or curve can
    // go; the playhead, the grid and the tinted area still pass there, so each stands on a
    // backing of the plot's floor that lets only a trace of those through; the text reads on
    // that backing over the dark floor and over the white of the playhead, a fifth above the
    // body ratio as few pixels of an 11-pixel glyph are wholly covered.
    const juce::Colour backing = floor.withAlpha (plotLabelBacking);
    const juce::Colour grounds[] = { floor, juce::Colours::white.overlaidWith (backing) };
    const juce::Colour text = readableOnAll (juce::Colour (textDim), grounds, 1.2 * bodyTextContrast);
    const juce::Font font (11.0f);
    const auto label = [&] (const juce::String& s, juce::Rectangle<float> box, juce::Justification j)
    {
        // The backing follows the text's width, with 3 pixels to spare on each side, and is never
        // wider than the box plus that margin.
        const float width = std::min (font.getStringWidthFloat (s) + 6.0f, box.getWidth() + 6.0f);
        // Right-aligned text sits at the box's right end, so its backing is anchored there instead
        // of on the left.
        const auto back = box.withWidth (width).withX (j.testFlags (juce::Justification::right) ? box.getRight() + 3.0f - width : box.getX() - 3.0f);
        g.setColour (backing);
        g.fillRoundedRectangle (back.expanded (0.0f, 1.0f), 3.0f);
        g.setColour (text);
        g.drawText (s, box, j, true);
    };
    g.setFont (font);
    label ("100 %", { 8.0f, levelLabelInset, 50.0f, levelLabelHeight }, juce::Justification::centredLeft);
    label ("0 %", { 8.0f, h - levelLabelInset - levelLabelHeight, 50.0f, levelLabelHeight }, juce::Justification::centredLeft);
    if (viewSpan < 0.999f)
        label (zoomText(), { w - 80.0f, 3.0f, 72.0f, 12.0f }, juce::Justification::centredRight);
}

// A span of 0.625 reads as 1.6x; the full view gives an empty text.
juce::String CurveView::zoomText() const
{
    if (! (viewSpan < 0.999f))
        return {};
    return tr ("zoom ") + juce::String (1.0f / viewSpan, 1) + "x";
}

// Distances are in pixels, so zooming in separates nodes that overlap. Where several are within
// reach, the one with the lowest index wins.
int CurveView::nodeHit (juce::Point<float> p) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodePosition (nodes[i]).getDistanceFrom (p) < 10.0f)
            return (int) i;
    return -1;
}

// Decides what the coming drag will move. Steps and Freehand take any press; otherwise a node
// comes before a bend handle, and only then does the tool's own action on the empty plot follow.
void CurveView::mouseDown (const juce::MouseEvent& e)
{
    // Keeps syncFromEffect from replacing the nodes while dragNode or dragSegment points into
    // them.
    mouseIsDown = true;
    dragNode = dragSegment = -1;
    const auto p = e.position;
    if (tool == steps)
    {
        const int n = std::max (1, stepCount);
        stepLevels.assign ((size_t) n, 1.0f);
        // Starts the staircase from the present curve, read at the middle of each column (0.125,
        // 0.375, 0.625 and 0.875 for four), so painting one column leaves the others near their
        // old height. This has to happen before setStepAt clears the nodes.
        for (int k = 0; k < n; ++k)
            stepLevels[(size_t) k] = nodes.empty() ? 1.0f : valueAt (((float) k + 0.5f) / (float) n);
        setStepAt (p);
        return;
    }
    if (tool == freehand)
    {
        stroke.assign (1, p);
        return;
    }
    if (const int hit = nodeHit (p); hit >= 0)
    {
        dragNode = hit;
        return;
    }
    if (tool != line && nodes.size() >= 2)
        for (int s = 0; s + 1 < (int) nodes.size(); ++s)
            if (! nodes[(size_t) s].hold && handlePosition (s).getDistanceFrom (p) < 9.0f)
            {
                dragSegment = s;
                // The drag works from the bend and height at the press, so a segment does not jump
                // when it is grabbed.
                bendAtDragStart = nodes[(size_t) s].bend;
                dragStartY = p.y;
                return;
            }
    if (tool == curve)
    {
        if (nodes.size() < 2)
            return;
        const float cx = positionAt (p.x);
        // The Curve tool takes the segment above or below the pointer at any height. The loop runs
        // on after a match, so on a shared node the right-hand segment is taken.
        for (int s = 0; s + 1 < (int) nodes.size(); ++s)
            if (! nodes[(size_t) s].hold && nodes[(size_t) s].x <= cx && cx <= nodes[(size_t) s + 1].x)
            {
                dragSegment = s;
                bendAtDragStart = nodes[(size_t) s].bend;
                dragStartY = p.y;
            }
        return;
    }
    if (tool == line)
    {
        const float x = clamp01 (snap (positionAt (p.x)));
        const float onCurve = valueAt (x);
        // A press within 10 pixels of the curve takes the curve's own level, so the new node does
        // not shift it by a small aiming error.
        const float level = std::abs (screenY (onCurve) - p.y) < 10.0f ? onCurve : clamp01 (levelAt (p.y));
        setNodeAt (x, level);
        // setNodeAt may have reused a node or inserted one, so the node to drag is looked up again
        // by its distance from x.
        int nearest = -1;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nearest < 0 || std::abs (nodes[i].x - x) < std::abs (nodes[(size_t) nearest].x - x))
                nearest = (int) i;
        dragNode = nearest;
        commitNodes();
    }
}

// Applies the pointer's new position to what mouseDown picked. Every branch except Freehand also
// writes the changed curve to the effect at once, so the drag can be heard.
void CurveView::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (tool == steps)
    {
        setStepAt (p);
        return;
    }
    if (tool == freehand)
    {
        stroke.push_back (p);
        repaint();
        return;
    }
    if (dragNode >= 0 && dragNode < (int) nodes.size())
    {
        nodes[(size_t) dragNode].level = clamp01 (levelAt (p.y));
        const int last = (int) nodes.size() - 1;
        // The first and last node move in level but never in position, so the nodes keep spanning
        // the whole cycle.
        if (dragNode > 0 && dragNode < last)
        {
            const float oldX = nodes[(size_t) dragNode].x;
            float newX = snap (positionAt (p.x));
            newX = std::min (std::max (newX, nodes.front().x + nodeGap), nodes.back().x - nodeGap);
            // The stretch swept by this move, widened by nodeGap. Inner nodes inside it are
            // removed, which keeps the order intact: moving from 0.30 to 0.50 removes nodes
            // between 0.294 and 0.506.
            const float from = std::min (newX, oldX) - nodeGap, to = std::max (newX, oldX) + nodeGap;
            // Runs backwards so that an erased node does not shift those still to be checked.
            // Erasing one before the dragged node moves that node down an index, hence the
            // decrement.
            for (int i = last - 1; i >= 1; --i)
            {
                if (i == dragNode)
                    continue;
                const float x = nodes[(size_t) i].x;
                if (x >= from && x <= to)
                {
                    nodes.erase (nodes.begin() + i);
                    if (i < dragNode)
                        --dragNode;
                }
            }
            nodes[(size_t) dragNode].x = newX;
        }
        commitNodes();
        return;
    }
    if (dragSegment >= 0 && dragSegment < (int) nodes.size())
    {
        // 70 pixels of upward movement add a full bend of 1; from a straight segment, 35 pixels
        // give 0.5.
        nodes[(size_t) dragSegment].bend = juce::jlimit (-1.0f, 1.0f, (dragStartY - p.y) / 70.0f + bendAtDragStart);
        commitNodes();
    }
}

// Writes the stroke into a copy of the levels, so points the mouse did not pass keep theirs, and
// then fits nodes to the result.
void CurveView::endFreeStroke()
{
    auto copy = levels;
    int previous = -1;
    float previousLevel = lastFreeLevel;
    for (const auto& point : stroke)
    {
        const int k = juce::jlimit (0, 63, (int) std::round (positionAt (point.x) * 63.0f));
        const float level = clamp01 (levelAt (point.y));
        // The first point, and further points on the same curve index, just set that level; the
        // last one wins. This also avoids dividing by zero in the other branch.
        if (previous < 0 || k == previous)
            copy[(size_t) k] = level;
        else
            for (int m = std::min (previous, k); m <= std::max (previous, k); ++m)
                copy[(size_t) m] = previousLevel + (level - previousLevel) * (float) (m - previous) / (float) (k - previous);
        previous = k;
        previousLevel = level;
    }
    lastFreeLevel = previousLevel;
    stroke.clear();
    applyLevels (copy);
}

// Finishes the gesture and announces its result once, not on every drag step. The drag indices and
// the stroke are cleared last because the branches above still need them.
void CurveView::mouseUp (const juce::MouseEvent&)
{
    if (tool == steps)
        announce (tr ("Steps drawn"));
    else if (tool == freehand && stroke.size() >= 2)
        endFreeStroke();
    else if (dragNode >= 0 && dragNode < (int) nodes.size())
    {
        const auto& node = nodes[(size_t) dragNode];
        // Nodes are counted from 1 for the listener, so the first node is announced as node 1.
        announce (tr ("Node ") + juce::String (dragNode + 1) + " at " + juce::String (roundHalfEven (node.x * 100.0))
                  + tr (" percent of the cycle, level ") + juce::String (roundHalfEven (node.level * 100.0)) + tr (" percent"));
    }
    else if (dragSegment >= 0 && dragSegment < (int) nodes.size())
        announce (tr ("Segment bend ") + juce::String (nodes[(size_t) dragSegment].bend, 2));
    stroke.clear();
    mouseIsDown = false;
    dragNode = dragSegment = -1;
    repaint();
}

// On a node it removes the node, elsewhere it adds one. Freehand and Steps ignore it, as there
// each press already draws.
void CurveView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (tool == freehand || tool == steps)
        return;
    if (const int hit = nodeHit (e.position); hit >= 0)
    {
        // The end nodes cannot be removed, since the curve is defined between them.
        if (hit == 0 || hit == (int) nodes.size() - 1)
            return;
        nodes.erase (nodes.begin() + hit);
        commitNodes();
        announce (tr ("Node removed"));
        return;
    }
    const float x = clamp01 (snap (positionAt (e.position.x)));
    // The new node goes onto the curve, whatever height was clicked. If it splits a bent segment,
    // the left part keeps the bend and the right part starts straight.
    setNodeAt (x, valueAt (x));
    commitNodes();
    announce (tr ("Node added"));
}

void CurveView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const bool zoomKey = e.mods.isCtrlDown() || e.mods.isCommandDown();
    // Inside a parent that carries this property the plain wheel belongs to that parent and is
    // passed up; the curve then reacts only with Shift or a zoom key held.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (parent->getProperties().contains ("fxChainShiftWheel"))
        {
            if (! e.mods.isShiftDown() && ! zoomKey)
            {
                juce::Component::mouseWheelMove (e, wheel);
                return;
            }
            break;
        }
    if (zoomKey)
        zoomBy (wheel.deltaY > 0.0f ? 0.8f : 1.25f);
    else if (viewSpan < 0.999f)
    {
        // Takes the axis that moved more, so horizontal wheels and trackpads pan too.
        const float d = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
        if (std::isfinite (d))
            viewStart = juce::jlimit (0.0f, 1.0f - viewSpan, viewStart - d * viewSpan * 0.5f);
    }
    repaint();
}

// ---- EnvShaperEditor -------------------------------------------------------------------------

EnvShaperEditor::EnvShaperEditor (EnvShaperEffect& e)
    : effect (e), accent (EffectUi::categoryColour (e.name())), curveView (e), outMeter (e), keySource (e, 9)
{
    setSize (780, 520);
    outMeter.setBounds (meterArea);
    addAndMakeVisible (outMeter);

    curveView.onAnnounce = [this] (const juce::String& text)
    { announce (text); };
    curveView.setBounds (curveArea.getX() + 78, curveArea.getY() + 22, curveArea.getWidth() - 86, 250);
    addAndMakeVisible (curveView);

    const auto onColour = withAlphaByte (accent, 0x73);
    for (int i = 0; i < 5; ++i)
    {
        auto& b = toolButtons[(size_t) i];
        b.setButtonText (tr (toolTexts[i]));
        b.setTitle (tr ("Tool ") + tr (toolTexts[i]));
        b.setDescription (tr (toolHelp[i]));
        b.setTooltip (tr (toolHelp[i]));
        // The shared group id makes the five buttons exclusive: switching one on switches the
        // others off.
        b.setRadioGroupId (8801);
        b.setClickingTogglesState (true);
        b.setColour (juce::TextButton::buttonOnColourId, onColour);
        b.setColour (juce::TextButton::textColourOnId, juce::Colour (textBright));
        b.setBounds (curveArea.getX() + 8, curveArea.getY() + 22 + 40 * i, 62, 36);
        b.onClick = [this, i]
        {
            curveView.tool = i;
            curveView.repaint();
            announce (tr ("Tool ") + tr (toolTexts[i]));
        };
        addAndMakeVisible (b);
    }
    // Shows the first tool as chosen without a notification, so opening the editor announces
    // nothing.
    toolButtons[0].setToggleState (true, juce::dontSendNotification);

    snapButton.setBounds (curveArea.getX() + 8, curveArea.getY() + 224, 62, 42);
    snapButton.setTitle (tr ("Snap"));
    snapButton.setDescription (tr ("Moves nodes in whole steps of a note value. Click to change: off, 1/4, 1/8, 1/16, 1/32."));
    snapButton.setTooltip (tr ("Snap the nodes to a note grid. Click to change."));
    // The grid and the button's text are set directly here, so both have to agree with the
    // starting value of snapIndex; a click merely advances from that index.
    curveView.grid = 16;
    curveView.repaint();
    snapButton.setButtonText (snapTable[3].text);
    snapButton.onClick = [this]
    {
        snapIndex = (snapIndex + 1) % (int) snapTable.size();
        curveView.grid = snapTable[(size_t) snapIndex].divisions;
        curveView.repaint();
        snapButton.setButtonText (snapTable[(size_t) snapIndex].text);
        announce (snapTable[(size_t) snapIndex].text);
    };
    addAndMakeVisible (snapButton);

    // The width of one of seven columns, with 212 pixels kept for the Edit and zoom buttons. The
    // loop follows the preset table's size, while this divisor and x7 assume seven.
    const int pw = (curveArea.getWidth() - 212) / 7;
    for (int i = 0; i < (int) EnvShaperEffect::presetCurves.size(); ++i)
    {
        const auto& preset = EnvShaperEffect::presetCurves[(size_t) i];
        auto* b = presetButtons.add (new juce::TextButton (preset.name));
        b->setBounds (curveArea.getX() + 8 + (pw + 4) * i, curveArea.getY() + 280, pw, 26);
        b->setTooltip ("Load the '" + juce::String (preset.name) + tr ("' curve shape"));
        b->setTitle (tr ("Preset curve ") + preset.name);
        b->onClick = [this, i]
        {
            const auto& p = EnvShaperEffect::presetCurves[(size_t) i];
            curveView.loadPreset (p.levels);
            announce (tr ("Curve ") + p.name);
        };
        addAndMakeVisible (b);
    }

    const int x7 = curveArea.getX() + 8 + 7 * (pw + 4);
    editButton.setButtonText (tr ("Edit"));
    editButton.setTitle (tr ("Edit curve"));
    editButton.setDescription (tr ("A menu: shapes (Sine, Triangle, Saw, Square, Exp), Invert, Reverse, Smooth and the number of Steps."));
    editButton.setBounds (x7 + 8, 290, 84, 26);
    editButton.onClick = [this]
    { showEditMenu(); };
    addAndMakeVisible (editButton);

    zoomOutButton.setButtonText ("-");
    zoomOutButton.setTitle (tr ("Zoom out"));
    zoomOutButton.setDescription (tr ("Shows more of the curve. Mouse wheel with Cmd or Ctrl also zooms."));
    zoomOutButton.setBounds (x7 + 96, 290, 34, 26);
    // The reciprocal of the zoom-in button's 0.625, so one click undoes the other unless a zoom
    // limit was reached.
    zoomOutButton.onClick = [this]
    { curveView.zoomBy (1.6f); };
    addAndMakeVisible (zoomOutButton);
    zoomInButton.setButtonText ("+");
    zoomInButton.setTitle (tr ("Zoom in"));
    zoomInButton.setDescription (tr ("Shows less of the curve, larger. Mouse wheel with Cmd or Ctrl also zooms; the wheel moves the view."));
    zoomInButton.setBounds (x7 + 134, 290, 34, 26);
    zoomInButton.onClick = [this]
    { curveView.zoomBy (0.625f); };
    addAndMakeVisible (zoomInButton);

    tempoButton.setButtonText (tr ("Tempo"));
    keyButton.setButtonText (tr ("Key"));
    tempoButton.setTitle (tr ("Trigger Tempo"));
    keyButton.setTitle (tr ("Trigger Key"));
    tempoButton.setTooltip (tr ("Curve follows the global tempo beat grid (Tap Tempo aligns it)."));
    keyButton.setTooltip (tr ("Curve restarts on every kick hit in the key / side chain signal."));
    const int w = timingArea.getWidth() - 16;
    // Splits the width into two buttons with a gap of 4: a width of 100 gives 48, 4 and 48.
    const int tw = std::min (w, w / 2 - 2);
    const int gap = std::min (w - tw, 4);
    tempoButton.setBounds (timingArea.getX() + 8, timingArea.getY() + 22, tw, 28);
    keyButton.setBounds (timingArea.getX() + 8 + tw + gap, timingArea.getY() + 22, w - tw - gap, 28);
    for (auto* b : { &tempoButton, &keyButton })
    {
        b->setDescription (b->getTooltip());
        // A click does not toggle the button by itself; refreshFromEffect sets both buttons from
        // the parameter, so they cannot disagree with it.
        b->setClickingTogglesState (false);
        b->setColour (juce::TextButton::buttonOnColourId, onColour);
        b->setColour (juce::TextButton::textColourOnId, juce::Colour (textBright));
        const bool key = b == &keyButton;
        b->onClick = [this, key]
        {
            write (0, key ? 1.0 : 0.0);
            announce (key ? tr ("Trigger Key") : tr ("Trigger Tempo"));
            // Updates the buttons and the dimmed knobs at once instead of on the next slow
            // refresh.
            refreshFromEffect();
        };
        addAndMakeVisible (b);
    }

    // Parameters 1 to 5 go to the timing section and 6 to 8 to the key section. addKnob reads just
    // the x and y of the cell, so its size can be 0.
    for (int k = 0; k < 5; ++k)
        addKnob (1 + k, { timingArea.getX() + 8 + 66 * k, timingArea.getY() + 60, 0, 0 });
    for (int k = 0; k < 3; ++k)
        addKnob (6 + k, { keyArea.getX() + 8 + 66 * k, keyArea.getY() + 22, 0, 0 });

    keySource.setBounds (keyArea.getX() + 12, keyArea.getY() + 119, keyArea.getWidth() - 24, 26);
    addAndMakeVisible (keySource);

    refreshFromEffect();
    startTimerHz (30);
}

EnvShaperEditor::~EnvShaperEditor()
{
    // No timer callback may arrive once the members start to go away.
    stopTimer();
}

// Stores a value limited to the parameter's range; a NaN or an index without parameter info
// changes nothing.
void EnvShaperEditor::write (int paramIndex, double value)
{
    if (std::isnan (value))
        return;
    if (const auto* info = effect.paramInfo (paramIndex))
        effect.params[(size_t) paramIndex].store (juce::jlimit (info->min, info->max, (float) value), std::memory_order_relaxed);
}

void EnvShaperEditor::announce (const juce::String& text)
{
    A11y::announce (text, 50);
}

void EnvShaperEditor::addKnob (int paramIndex, juce::Rectangle<int> cell)
{
    const ParamInfo& info = *effect.paramInfo (paramIndex);
    auto* c = knobs.add (new KnobBank::Cell (info, paramIndex));
    // Set before onValueChange is attached and without notification, so creating a knob never
    // writes to the effect.
    c->knob.setValue (effect.getParam (paramIndex), juce::dontSendNotification);
    c->knob.setTitle (info.name);
    c->knob.onValueChange = [this, c]
    {
        const double v = c->knob.getValue();
        write (c->param, v);
        c->valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (c->param), v), juce::dontSendNotification);
    };
    addAndMakeVisible (c->knob);

    c->valueLabel.setText (EffectUi::formatParamValue (info, effect.getParam (paramIndex)), juce::dontSendNotification);
    c->valueLabel.setFont (juce::Font (10.0f).withTypefaceStyle ("Semibold"));
    c->valueLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    c->nameLabel.setText (juce::String (info.name).toUpperCase(), juce::dontSendNotification);
    c->nameLabel.setFont (juce::Font (9.0f).withTypefaceStyle ("Bold"));
    c->nameLabel.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
    for (auto* label : { &c->valueLabel, &c->nameLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        // Clicks on the captions pass through to what lies beneath.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    const int x = cell.getX(), y = cell.getY();
    c->knob.setBounds (x + 9, y, 44, 44);
    c->valueLabel.setBounds (x, y + 46, 62, 13);
    c->nameLabel.setBounds (x, y + 59, 62, 12);
}

// Brings every control into line with the parameters, including changes made outside this editor.
// All values are set without notification, since a notified knob would write its value straight
// back.
void EnvShaperEditor::refreshFromEffect()
{
    const bool keyMode = effect.getParam (0) > 0.5f;
    tempoButton.setToggleState (! keyMode, juce::dontSendNotification);
    keyButton.setToggleState (keyMode, juce::dontSendNotification);
    for (auto* c : knobs)
    {
        const double v = effect.getParam (c->param);
        c->knob.setValue (v, juce::dontSendNotification);
        c->valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (c->param), v), juce::dontSendNotification);
        // Parameter 4 has no use in Key mode and 6 to 8 have none in Tempo mode.
        const bool dimmed = keyMode ? c->param == 4 : (c->param >= 6 && c->param <= 8);
        const float alpha = dimmed ? 0.35f : 1.0f;
        // The captions of a knob that does nothing in this mode are disabled with it.
        for (juce::Component* part : { (juce::Component*) &c->knob, (juce::Component*) &c->valueLabel, (juce::Component*) &c->nameLabel })
        {
            part->setEnabled (! dimmed);
            // Compares with a tolerance because the alpha read back can differ slightly from the
            // one set; an exact test could set it again on every refresh.
            if (std::abs (part->getAlpha() - alpha) > 0.01f)
                part->setAlpha (alpha);
        }
    }
    keySource.setEnabled (keyMode);
    keySource.setAlpha (keyMode ? 1.0f : 0.35f);
    curveView.syncFromEffect();
}

// The ids are the contract with applyEditMenuResult: 10 to 14 for shapes, 20 to 22 for commands
// and 100 plus the count for steps. Id 0 must stay unused, as a dismissed menu reports it.
juce::PopupMenu EnvShaperEditor::buildEditMenu() const
{
    juce::PopupMenu shapes;
    for (int i = 0; i < 5; ++i)
        shapes.addItem (10 + i, shapeNames[i]);
    juce::PopupMenu stepsMenu;
    for (int n : { 4, 8, 16, 32 })
        stepsMenu.addItem (100 + n, juce::String (n) + tr (" steps"), true, curveView.stepCount == n);
    juce::PopupMenu menu;
    menu.addSubMenu (tr ("Shape"), shapes);
    menu.addItem (20, tr ("Invert"));
    menu.addItem (21, tr ("Reverse"));
    menu.addItem (22, tr ("Smooth"));
    menu.addSeparator();
    menu.addSubMenu (tr ("Steps tool"), stepsMenu);
    return menu;
}

void EnvShaperEditor::showEditMenu()
{
    auto menu = buildEditMenu();
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editButton).withStandardItemHeight (30),
                        editMenuHandler (juce::Component::SafePointer<EnvShaperEditor> (this)));
}

// The menu is asynchronous and can outlive the editor, so the handler holds a SafePointer, which
// turns null when the editor is deleted.
std::function<void (int)> EnvShaperEditor::editMenuHandler (juce::Component::SafePointer<EnvShaperEditor> editor)
{
    return [editor] (int result)
    {
        if (auto* self = editor.getComponent(); self != nullptr && result != 0)
            self->applyEditMenuResult (result);
    };
}

// Computes the 64 levels of a menu shape over one cycle; an unknown id gives a flat curve at full
// level.
std::vector<float> EnvShaperEditor::shapeLevels (int id)
{
    std::vector<float> v ((size_t) CurveView::numLevels);
    for (int i = 0; i < CurveView::numLevels; ++i)
    {
        const double x = i / 63.0;
        double level = 1.0;
        switch (id)
        {
            case 10:
                // A raised cosine: 0 at both ends and close to 1 in the middle.
                level = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * x);
                break;
            case 11:
                // With an even number of points the peak is shared by points 31 and 32, both at
                // 62/63, or about 0.98.
                level = 2.0 * std::min (i, 63 - i) / 63.0;
                break;
            case 12:
                level = x;
                break;
            case 13:
                // The first 32 points are silent and the last 32 at full level.
                level = i < 32 ? 0.0 : 1.0;
                break;
            case 14:
                // The divisor is 1 - exp(-5), which brings the last point to 1.
                level = (1.0 - std::exp (-5.0 * x)) / 0.99326205;
                break;
            default:
                break;
        }
        v[(size_t) i] = (float) level;
    }
    return v;
}

// Carries out a menu choice. The commands work on a copy of the levels and go through applyLevels,
// so the nodes are refitted afterwards; an unknown id does nothing.
void EnvShaperEditor::applyEditMenuResult (int result)
{
    if (result >= 10 && result <= 14)
    {
        curveView.applyLevels (shapeLevels (result));
        announce (juce::String ("Shape ") + shapeNames[result - 10]);
    }
    else if (result == 20)
    {
        auto v = curveView.levels;
        for (auto& x : v)
            x = 1.0f - x;
        curveView.applyLevels (v);
        announce (tr ("Curve inverted"));
    }
    else if (result == 21)
    {
        auto v = curveView.levels;
        std::reverse (v.begin(), v.end());
        curveView.applyLevels (v);
        announce (tr ("Curve reversed"));
    }
    else if (result == 22)
    {
        auto v = curveView.levels;
        // Three passes of a three-point average. A lone point at 1 among zeros is spread over
        // three points at 1/3 by the first pass; the two end points keep their levels.
        for (int pass = 0; pass < 3; ++pass)
        {
            // Each pass reads from this copy, as averaging in place would mix in neighbours
            // already smoothed.
            const auto c = v;
            for (size_t i = 1; i + 1 < v.size(); ++i)
                v[i] = (c[i - 1] + c[i] + c[i + 1]) / 3.0f;
        }
        curveView.applyLevels (v);
        announce (tr ("Curve smoothed"));
    }
    else if (result == 104 || result == 108 || result == 116 || result == 132)
    {
        // Changes the column count for the next press with the Steps tool; the present curve stays
        // as it is.
        curveView.stepCount = result - 100;
        announce (juce::String (result - 100) + tr (" steps"));
    }
}

void EnvShaperEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, curveArea, tr ("CURVE  (tools on the left; double-click adds / removes a node)"), false);
    EffectUi::drawSection (g, timingArea, tr ("TIMING"), false);
    EffectUi::drawSection (g, keyArea, tr ("KEY (Key trigger)"), false);
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (9.0f).withTypefaceStyle ("Bold"));
    g.drawText (tr ("SOURCE"), juce::Rectangle<int> (keyArea.getX() + 12, keySource.getY() - 13, 80, 12), juce::Justification::centredLeft, true);
}

void EnvShaperEditor::timerCallback()
{
    const float pos = effect.envelopePosition();
    // Tests for a finite value before limiting it, so a bad position shows the playhead at the
    // start.
    curveView.playPos = std::isfinite (pos) ? juce::jlimit (0.0f, 1.0f, pos) : 0.0f;
    curveView.repaint();
    // True on every tenth tick, so the parameters are read about three times a second while the
    // playhead moves at the full rate.
    if (tickCount++ > 8)
    {
        tickCount = 0;
        keySource.refresh (false);
        refreshFromEffect();
    }
}

// An effect of another type gets the generic editor, so the caller receives a component in either
// case.
std::unique_ptr<juce::Component> createEnvShaperEditor (InsertEffect& effect)
{
    if (auto* shaper = dynamic_cast<EnvShaperEffect*> (&effect))
        return std::make_unique<EnvShaperEditor> (*shaper);
    return std::make_unique<GenericEffectEditor> (effect);
}
