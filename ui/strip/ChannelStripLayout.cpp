// The strip's layout. resized computes every section rectangle in two passes
// (heights first, in a fixed order; then placement in the section order) and
// then places each child inside its section. All rectangles are cut row by
// row with 3-pixel gaps, every width and height clamped at 0.

#include "platform/JuceCompat.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripParts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

// Each section takes this gap after it in both passes, so layoutLowerBlock adds the same 3 px when
// it sums the section heights.
constexpr int gapPx = 3;
constexpr int nameRowHeight = 24;
constexpr int latencyRowHeight = 22;
constexpr int controlHeight = 46;
constexpr int outputHeight = 36;
// The Base heights are what a section gets when its entry in sectionSizes is 0; the stored entry
// is a signed number of pixels added on top. The insert and send sections start from slotsBase in
// the same way.
constexpr int presetBase = 46;
constexpr int filterBase = 50;
constexpr int iconBase = 25;
// A slot box is 20 px high with 2 px below it, so n rows need 22 * n - 2 pixels: 4 rows take 86.
constexpr int slotRowPitch = 22;
constexpr int slotsBase = 106;
// The fader's travel the other sections give way to (inserts and sends scroll, pan and icon
// shrink): the track, the fader section's heading and its value row, and the cap at most a
// fifth of the track.
constexpr int minFaderTrack = 160;
// This comes to 210. layoutChildren takes off 8 px of padding, the 12 px heading and the 18 px
// value row, which leaves a fader 172 px long, and faderCapSize counts 12 less than that as track:
// 160.
constexpr int faderAreaTarget = minFaderTrack + 12 + 8 + 12 + 18;
// The floor for the insert and send sections, one each. The shortage step in resized relies on it
// as the literals 40 and 80, so change them together.
constexpr int slotsMinimum = 40;
// Below this the fader section of a low window takes the latency line's row as well.
constexpr int shortFaderArea = 96;

// Cuts a strip off the top of r and shrinks r to what is left, so the order of calls decides who
// gets space when it runs out. A negative n takes nothing and too large an n takes the whole rest.
// r must not have a negative height, because std::clamp needs its upper limit at or above 0.
Rect takeTop (Rect& r, int n)
{
    const auto m = std::clamp (n, 0, r.getHeight());
    Rect taken (r.getX(), r.getY(), r.getWidth(), m);
    r.setTop (r.getY() + m);
    return taken;
}

// The mirror of takeTop: r keeps its top edge and loses height at the bottom. The piece has to be
// built before r is shortened, since it is measured from the old bottom edge.
Rect takeBottom (Rect& r, int n)
{
    const auto m = std::clamp (n, 0, r.getHeight());
    Rect taken (r.getX(), r.getBottom() - m, r.getWidth(), m);
    r.setHeight (r.getHeight() - m);
    return taken;
}

void gapTop (Rect& r)
{
    takeTop (r, gapPx);
}

void gapBottom (Rect& r)
{
    takeBottom (r, gapPx);
}

// The width between the 4 px side margins that the sections' children keep.
int innerWidth (const Rect& a)
{
    return std::max (a.getWidth() - 8, 0);
}

// The heading's height: 14 px, or less once the section is under 18 px high.
int captionOf (const Rect& a)
{
    return std::min (std::max (a.getHeight() - 4, 0), 14);
}

bool present (const Rect& a)
{
    return a.getWidth() > 0 && a.getHeight() > 0;
}

Rect box (int x, int y, int w, int h)
{
    return { x, y, std::max (w, 0), std::max (h, 0) };
}

/** A slot list's view height: all of `space` when its rows fit, else only the rows that fit
    whole, so a row below is hidden entirely and the section's scroll hint tells of it. */
int wholeRowsHeight (int space, int rows)
{
    // The 2 px added to the space stand for the last row's missing gap. With 60 px and 4 rows, 62
    // / 22 gives 2 whole rows and a view of 42 px. With 87 px, 89 / 22 gives 4, all rows fit and
    // the full 87 px come back. When not even one row fits, the space is returned as it is, so
    // part of the first row still shows.
    const auto fitting = (std::max (space, 0) + 2) / slotRowPitch;
    if (rows <= fitting || fitting < 1)
        return space;
    return fitting * slotRowPitch - 2;
}

template <size_t N>
int rowsInUse (const std::array<ChannelStrip::InsertSlotBox, N>& boxes)
{
    // Counts up to the last slot in use, plus one free row to add to, with 4 as the limit. Gaps do
    // not matter: with only boxes[1] in use the answer is 3, and boxes[0] is shown empty.
    if (boxes[2].inUse() || boxes[3].inUse())
        return 4;
    if (boxes[1].inUse())
        return 3;
    if (boxes[0].inUse())
        return 2;
    return 1;
}
} // namespace

juce::Rectangle<int> ChannelStrip::sectionArea (int section) const
{
    // These numbers are the ids used in sectionShown and sectionOrder, not the indices of
    // sectionSizes, which counts pan as 0 and icon as 1. An unknown id gives an empty rectangle,
    // which callers can test with present.
    switch (section)
    {
        case 0:
            return inputArea;
        case 1:
            return presetArea;
        case 2:
            return filterArea;
        case 3:
            return insertArea;
        case 4:
            return sendsArea;
        case 5:
            return latencyArea;
        case 6:
            return outputArea;
        case 7:
            return panArea;
        case 8:
            return iconArea;
        case 9:
            return faderArea;
        case 10:
            return controlArea;
        case 100:
            return groupArea;
        default:
            return {};
    }
}

juce::Rectangle<int> ChannelStrip::foldGlyphArea() const
{
    // Three kinds of strip carry the chevron: a stack head, an outs group's first strip that has
    // extra outputs and is not in a stack, and a VCA head. It lives in the latency row, which is
    // why resized forces that row open for such strips.
    const bool shown = stackHead() || (outsGroupRole == 1 && stackOf() <= 0 && extraOutAuxCount > 0) || (vcaGroupRole > 0 && vcaHead());
    if (! shown || ! present (latencyArea))
        return {};
    // The chevron's strokes, 9 px across, centred 11 px into a box that starts 26 px from the row's end.
    const auto bx = latencyArea.getRight() - 26;
    // An 18 px box is centred in the row, then the glyph sits 4 px down in it. In a 22 px row by
    // is 2 px below the top, so the glyph starts 6 px down.
    const auto by = latencyArea.getY() + std::max ((latencyArea.getHeight() - 18) / 2, 0);
    return { bx + 6, by + 4, 11, 11 };
}

juce::Rectangle<int> ChannelStrip::countBadgeArea() const
{
    // The badge stands for strips folded out of sight, so an unfolded group has none. When a strip
    // qualifies in both ways, the VCA count wins.
    int count = 0;
    if (vcaGroupRole > 0 && vcaHead() && vcaCollapsed())
        count = vcaMemberCount;
    else if (outsGroupRole == 1 && stackOf() <= 0 && extraOutAuxCount > 0 && vstiCollapsed())
        count = extraOutAuxCount;
    if (count <= 0)
        return {};
    const auto textW = (int) std::ceil (textWidth (juce::Font (juce::FontOptions (10.0f)), "+" + juce::String (count)));
    // The text gets 5 px on each side within limits of 20 and 28 px: a 14 px text gives 24. The
    // badge is fixed to the strip's top right corner whatever section lies there, so
    // headingTitleRoom has to steer titles around it.
    const auto w = std::clamp (textW + 10, 20, 28);
    return { getWidth() - 6 - w, 8, w, 14 };
}

void ChannelStrip::placeLatencyReadout()
{
    // The readout ends before the fold chevron when the row carries one.
    const auto glyph = foldGlyphArea();
    // Needs the final latencyArea, because the chevron's position is derived from it; resized
    // therefore calls this after the placement pass. With an empty row both sizes come out
    // negative and box turns them into 0.
    const auto right = present (glyph) ? glyph.getX() - 1 : latencyArea.getRight() - 3;
    latencyLabel.setBounds (box (latencyArea.getX() + 3, latencyArea.getY() + 1, right - latencyArea.getX() - 3, latencyArea.getHeight() - 2));
}

juce::Rectangle<int> ChannelStrip::vcaMemberTextArea() const
{
    // Ends at the chevron like the latency readout, but 1 px earlier and at the row's full height.
    const auto glyph = foldGlyphArea();
    const auto right = present (glyph) ? glyph.getX() - 2 : latencyArea.getRight() - 4;
    return box (latencyArea.getX() + 4, latencyArea.getY(), right - latencyArea.getX() - 4, latencyArea.getHeight());
}

juce::Rectangle<int> ChannelStrip::headingTitleRoom (int section) const
{
    const auto area = sectionArea (section);
    if (! present (area))
        return {};
    // The title band is the section's top 14 px. Each obstacle in the band narrows it from the
    // side its centre lies on. For a section at x 4 and 72 wide, the app button at 8 to 30 moves
    // left to 32 and the invert button at 52 to 72 moves right to 50, leaving 18 px.
    const Rect band (area.getX(), area.getY(), area.getWidth(), std::min (area.getHeight(), 14));
    auto left = band.getX(), right = band.getRight();
    const auto centre = band.getCentreX();
    auto keepClear = [&] (const Rect& obstacle)
    {
        if (! present (obstacle) || ! obstacle.intersects (band))
            return;
        if (obstacle.getCentreX() < centre)
            left = std::max (left, obstacle.getRight() + 2);
        else
            right = std::min (right, obstacle.getX() - 2);
    };
    // The buttons count with their current bounds and visibility, so the answer is right only
    // after layoutChildren has placed them.
    for (const auto* c : { &appButton, &invButton })
        if (c->isVisible())
            keepClear (c->getBounds());
    keepClear (countBadgeArea());
    // If obstacles from both sides meet, right falls below left and box returns a width of 0.
    return box (left, band.getY(), right - left, band.getHeight());
}

// Lays out inserts, sends, output, pan and icon below the fixed top sections and leaves the rest
// to the fader. It starts from the saved in.r0 each time, so resized can run it again with other
// numbers without results adding up. extra is the height to take from the slot sections for the
// fader; a negative value hands them height instead.
void ChannelStrip::layoutLowerBlock (int extra)
{
    auto& in = lowerBlock;
    auto r = in.r0;
    const bool insertShown = sectionShown[3], sendsShown = sectionShown[4];
    const bool outputShown = sectionShown[6], panShown = sectionShown[7];
    // The stored size changes of the other sections are paid for by inserts and sends, so growing
    // pan by 20 px shrinks the slots by 20 and leaves the fader alone. With neither of them shown
    // nobody can pay and the sum is 0.
    const auto g = in.g ? in.panGive + in.iconGive - extra - in.e3 - in.e4 - in.e5 - in.e0 - in.e1 : 0;
    spareHeight = g;
    const auto s = insertSendsSplit;
    // g - g / 2 and g / 2 add up to g even when it is odd or negative, so no pixel is lost. With g
    // -20 and a split of 10, inserts get -10 + 10 + 106 = 106 and sends get -10 - 10 + 106 = 86.
    // The split only moves height between the two until one reaches its floor.
    const auto insH = std::max ((g - g / 2) + s + slotsBase, slotsMinimum);
    const auto sendH = std::max (g / 2 - s + slotsBase, slotsMinimum);
    // When one of the two sections is hidden, the other takes both heights and the gap between
    // them, so the sections below stay where they were.
    const auto both = insH + sendH + gapPx;
    const auto panH = (panSlider2 ? 40 : 65) + in.e0 - in.panGive;
    const auto iconH = in.e1 - in.iconGive + iconBase;

    insertArea = sendsArea = outputArea = panArea = iconArea = {};
    if (insertShown)
    {
        insertArea = takeTop (r, sendsShown ? insH : both);
        gapTop (r);
    }
    if (sendsShown)
    {
        sendsArea = takeTop (r, insertShown ? sendH : both);
        gapTop (r);
    }
    if (outputShown)
    {
        outputArea = takeTop (r, outputHeight);
        gapTop (r);
    }
    if (panShown)
    {
        panArea = takeTop (r, panH);
        gapTop (r);
    }
    if (in.iconRow)
    {
        iconArea = takeTop (r, iconH);
        gapTop (r);
    }
    faderArea = r;

    // Adds up the requested heights, where the rectangles above hold what could really be cut. The
    // two differ when the block is too tall: with 300 px and a sum of 340, faderArea is empty but
    // faderLeft is -40, and resized needs that true shortage to know how much to reclaim.
    const auto d = (insertShown ? (sendsShown ? insH : both) + gapPx : 0) + (sendsShown ? (insertShown ? sendH : both) + gapPx : 0)
                   + (outputShown ? outputHeight + gapPx : 0) + (panShown ? panH + gapPx : 0) + (in.iconRow ? iconH + gapPx : 0);
    in.faderLeft = in.r0.getHeight() - d;
}

// Cuts a section and its gap from one end of r in one step. Near the end of the space both may
// come out smaller than asked.
juce::Rectangle<int> ChannelStrip::layoutRect (juce::Rectangle<int>& r, int n, bool fromTop)
{
    auto taken = fromTop ? takeTop (r, n) : takeBottom (r, n);
    if (fromTop)
        gapTop (r);
    else
        gapBottom (r);
    return taken;
}

void ChannelStrip::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    // The lambda captures nothing, so sectionShown is not a per-strip member: one set of switches
    // serves all strips.
    const auto shown = [] (int id)
    { return sectionShown[(size_t) id]; };

    // 1. Row counts: the mixer-wide counts in a strip container, this strip's own boxes alone.
    const bool inContainer = getParentComponent() != nullptr;
    visibleInsertRows = inContainer ? mixerInsertRows : rowsInUse (insertBoxes);
    visibleSendRows = inContainer ? mixerSendRows : rowsInUse (sendBoxes);

    // 2. Heights pass, outer rows.
    const bool g = shown (3) || shown (4);
    Rect r (4, 4, std::max (W - 8, 0), std::max (H - 8, 0));
    // In this pass the rectangles matter for their heights and for being empty or not; the
    // placement pass sets their final positions.
    nameArea = layoutRect (r, nameRowHeight, false);
    groupArea = {};
    // A second gap next to the name row. The placement pass cuts one gap there, so a fader between
    // sections that all fit ends up 3 px taller than the height measured here.
    gapBottom (r);
    // These strips need the row for their fold chevron or member text, so it stays even on a strip
    // under 72 px, with the section switched off, or in a low window. The readout itself still
    // obeys the section switch.
    const bool latencyNeeded = stackHead() || extraOutAuxCount > 0 || vcaHead();
    if ((stripWidth >= 72 && shown (5) && ! latencyFolded) || latencyNeeded)
    {
        latencyArea = layoutRect (r, latencyRowHeight, false);
        latencyLabel.setVisible (shown (5) && ! vcaHead());
    }
    else
    {
        latencyArea = {};
        latencyLabel.setVisible (false);
    }
    controlArea = shown (10) ? layoutRect (r, controlHeight, false) : Rect();

    auto& in = lowerBlock;
    in = {};
    // Stored section sizes are used only while inserts or sends are shown, because those two
    // sections supply the height.
    in.g = g;
    in.e3 = g && shown (1) ? sectionSizes[3] : 0;
    presetArea = shown (1) ? layoutRect (r, presetBase + in.e3, true) : Rect();
    // A narrow strip needs two rows in the input section, with the badge and gain knob under the
    // box; layoutChildren uses the same two numbers.
    const auto inputBase = stripWidth < 72 ? 62 : 40;
    // Keeps the input section at least 16 px high: with a base of 40, a stored -30 is limited to
    // -24.
    in.e4 = g && shown (0) ? std::max (sectionSizes[4], 16 - inputBase) : 0;
    inputArea = shown (0) ? layoutRect (r, inputBase + in.e4, true) : Rect();
    in.e5 = g && shown (2) ? sectionSizes[5] : 0;
    filterArea = shown (2) ? layoutRect (r, filterBase + in.e5, true) : Rect();
    // Everything cut so far is final for the height pass. layoutLowerBlock begins each run from
    // this remainder.
    in.r0 = r;
    in.iconRow = shown (8) && stripWidth >= 58;
    in.e0 = g && shown (7) ? sectionSizes[0] : 0;
    in.e1 = g && in.iconRow ? sectionSizes[1] : 0;

    // 3 and 4. The lower block, run once to three times.
    layoutLowerBlock (0);
    if (shown (9))
    {
        // The first run used no extra height, so faderArea now holds the height the fader would
        // get by itself. The steps below correct from that measurement.
        int e2 = 0;
        if (fadersAsKnobs && g)
        {
            // As a knob the fader section aims at 96 px. If 150 px were left for it, e2 is -54 and
            // the slot sections grow by 54.
            e2 = 96 - faderArea.getHeight();
            layoutLowerBlock (e2);
        }
        else if (g && sectionSizes[2] != 0)
        {
            // A positive stored size lengthens the fader at the slots' cost. A negative one may
            // shrink it only down to the target: with 250 px measured, a stored -60 becomes -40
            // and leaves 210, and with 180 px measured it has no effect.
            e2 = std::max (sectionSizes[2], std::min (faderAreaTarget - faderArea.getHeight(), 0));
            layoutLowerBlock (e2);
        }
        if (g)
        {
            // Measured from faderLeft, which can be negative, because faderArea stops at 0 and
            // would hide part of the shortage.
            auto need = (fadersAsKnobs ? 96 : faderAreaTarget) - in.faderLeft;
            if (need > 0)
            {
                const bool bothShown = shown (3) && shown (4);
                // Inserts and sends give first, down to 40 px each. At 106 px each they can spare
                // 212 - 80 = 132, so a shortage of 50 is met here and pan and icon keep their
                // size.
                const auto taken = std::clamp (insertArea.getHeight() + sendsArea.getHeight() - (bothShown ? 80 : 40), 0, need);
                need -= taken;
                if (shown (7))
                {
                    // Pan gives up its stored enlargement, and a knob 9 px more, so it ends no
                    // lower than 56 px as a knob or 40 as a slider because of this step. A pan
                    // section already made smaller than that gives nothing.
                    in.panGive = std::clamp (in.e0 + (panSlider2 ? 0 : 9), 0, need);
                    need -= in.panGive;
                }
                if (in.iconRow)
                    in.iconGive = std::clamp (std::max (in.e1, -5) + 5, 0, need);
                // Both gives are passed in extra as well, because layoutLowerBlock adds them to
                // the slots' spare height. The two cancel out there, so the height goes to the
                // fader and not back to the slots.
                layoutLowerBlock (e2 + taken + in.panGive + in.iconGive);
                // Still short: the icon row folds away, as on a narrow strip.
                if (in.iconRow && faderArea.getHeight() < (fadersAsKnobs ? 96 : faderAreaTarget))
                {
                    // All three values must be cleared before the next run: a leftover iconGive or
                    // e1 would still count in the slots' spare height although the row is gone.
                    in.iconRow = false;
                    in.iconGive = 0;
                    in.e1 = 0;
                    layoutLowerBlock (e2 + taken + in.panGive);
                }
            }
        }
    }
    else
    {
        // With the fader hidden, the slot sections take over the height it would have had. If they
        // are hidden too, that height stays empty.
        if (g)
            layoutLowerBlock (-faderArea.getHeight());
        faderArea = {};
    }

    // Still short (a low window): the latency line folds away and the layout runs again.
    if (! latencyFolded && ! latencyNeeded && present (latencyArea) && present (faderArea) && ! fadersAsKnobs
        && faderArea.getHeight() < shortFaderArea)
    {
        // The flag makes the nested call skip the latency row, which frees 25 px with its gap, and
        // also stops it from nesting again. The nested call does the placement and the children,
        // hence the return. Clearing the flag lets the next resize judge the row afresh.
        latencyFolded = true;
        resized();
        latencyFolded = false;
        return;
    }

    // 5. Placement pass in the section order.
    r = Rect (4, 4, std::max (W - 8, 0), std::max (H - 8, 0));
    // Starts over from the full strip, because the height pass cut the sections in its own order,
    // not in the order the user sees.
    nameArea = takeBottom (r, nameRowHeight);
    gapBottom (r);
    const auto& order = sectionOrder();
    // The fader divides the order: sections before it stack down from the top, those after it
    // stack up from the bottom, and the fader fills what is between. If the order lacks id 9, fpos
    // equals its size and the first loop places all sections.
    const auto fpos = (int) (std::find (order.begin(), order.end(), 9) - order.begin());
    const bool faderPresent = present (faderArea);
    auto rectOf = [this] (int id) -> Rect*
    {
        switch (id)
        {
            case 0:
                return &inputArea;
            case 1:
                return &presetArea;
            case 2:
                return &filterArea;
            case 3:
                return &insertArea;
            case 4:
                return &sendsArea;
            case 5:
                return &latencyArea;
            case 6:
                return &outputArea;
            case 7:
                return &panArea;
            case 8:
                return &iconArea;
            case 10:
                return &controlArea;
            case 100:
                return &groupArea;
            default:
                return nullptr;
        }
    };
    // Sections that are empty are skipped together with their gap, so a hidden section leaves no
    // double space.
    for (int i = 0; i < fpos; ++i)
    {
        auto* a = rectOf (order[(size_t) i]);
        if (a == nullptr || ! present (*a))
            continue;
        // The height from the first pass is limited to what is left. A section that gets 0 here
        // counts as not present, and its children are hidden later.
        const auto h = std::min (a->getHeight(), r.getHeight());
        *a = Rect (4, r.getY(), r.getWidth(), h);
        r.setTop (r.getY() + h);
        gapTop (r);
    }
    // Runs from the end of the order, so the last section lies next to the name row.
    for (int i = (int) order.size() - 1; i > fpos; --i)
    {
        auto* a = rectOf (order[(size_t) i]);
        if (a == nullptr || ! present (*a))
            continue;
        const auto h = std::min (a->getHeight(), r.getHeight());
        // r is shortened first, so its new bottom edge is the section's top in the next statement.
        // The other way round the section would start below the free space.
        r.setHeight (r.getHeight() - h);
        *a = Rect (4, r.getBottom(), r.getWidth(), h);
        gapBottom (r);
    }
    // The fader takes the remainder instead of its measured height, so rounding and saved gaps end
    // up here. It stays empty if the first pass gave it nothing.
    faderArea = faderPresent ? Rect (4, r.getY(), r.getWidth(), r.getHeight()) : Rect();
    placeLatencyReadout();
    // A VCA head drops these sections only after placement, so its fader, name and button rows
    // keep the places they were given with those sections counted in.
    if (vcaHead())
        presetArea = inputArea = filterArea = insertArea = sendsArea = outputArea = panArea = {};

    // 6. The children (the fader's cap is sized with the fader).
    layoutChildren();
}

juce::Rectangle<double> ChannelStrip::faderCapSize (int stripW, int faderH)
{
    const auto w = stripW < 58 ? 14.0 : stripW < 72 ? 20.0
                                                    : 30.0;
    const auto h = stripW < 58 ? 22.0 : stripW < 72 ? 30.0
                                                    : 46.0;
    // The track is the fader's height less 12; a cap longer than a fifth of it hides the scale.
    const auto track = std::max (faderH - 12, 0);
    // The division is in whole pixels. A fader of 172 px on a wide strip has a track of 160 and a
    // cap of 32; one of 30 px has a track of 18, which gives 3 and is raised to 6.
    return { 0.0, 0.0, w, std::clamp ((double) (track / 5), 6.0, h) };
}

// Chooses which scale labels to draw so that none overlap. It goes through them by importance and
// keeps each one that is at least labelHeight away from all kept so far. For centres 0, 8, 20, 30
// with zeroIndex 1 and height 10, it keeps 30 and 8, drops 0 for being 8 from 8, and keeps 20, as
// a distance of exactly 10 is allowed.
std::vector<bool> ChannelStrip::scaleLabelsShown (const std::vector<float>& centres, int zeroIndex, float labelHeight)
{
    std::vector<bool> shown (centres.size(), false);
    // Must come before centres.size() - 1 below, which would wrap round to a huge index on an
    // empty list.
    if (centres.empty())
        return shown;
    std::vector<size_t> order;
    order.push_back (centres.size() - 1); // "-inf"
    // The check leaves out a missing zero (-1) and a zero that is the last entry, which is in the
    // list already.
    if (zeroIndex >= 0 && (size_t) zeroIndex + 1 < centres.size())
        order.push_back ((size_t) zeroIndex);
    for (size_t k = 0; k + 1 < centres.size(); ++k)
        if ((int) k != zeroIndex)
            order.push_back (k);
    std::vector<float> kept;
    for (auto k : order)
    {
        const auto y = centres[k];
        // A label without a usable position stays hidden and does not block others.
        if (! std::isfinite (y))
            continue;
        const bool touches = std::any_of (kept.begin(), kept.end(), [y, labelHeight] (float other)
                                          { return std::abs (other - y) < labelHeight; });
        if (touches)
            continue;
        kept.push_back (y);
        shown[k] = true;
    }
    return shown;
}

void ChannelStrip::layoutInsertSlots()
{
    const auto x = insertArea.getX(), y = insertArea.getY(), h = insertArea.getHeight();
    const auto iw = innerWidth (insertArea);
    const auto cap = captionOf (insertArea);
    const auto rows = visibleInsertRows;
    insertViewport.setBounds (box (x + 4, y + cap + 2, iw, wholeRowsHeight (std::max (h - 4, 0) - cap, rows)));
    // The content is at least as high as the view, so it also covers the part below the last row.
    insertContent.setSize (iw, std::max (slotRowPitch * rows - 2, insertViewport.getHeight()));
    const auto cw = insertContent.getWidth();
    // The boxes are placed in the content's coordinates, while insertSlotAreas is in the strip's.
    // The content's position includes the scroll offset, so the stored areas hold for the scroll
    // position at the time of this call.
    const auto origin = insertViewport.getPosition() + insertContent.getPosition();
    for (int i = 0; i < 4; ++i)
    {
        if (i < rows)
        {
            insertBoxes[(size_t) i].setBounds (0, slotRowPitch * i, cw, 20);
            // Only a box in use gets its bypass button placed; layoutChildren hides the button of
            // an empty one.
            if (insertBoxes[(size_t) i].inUse())
                bypassButtons[(size_t) i].setBounds (cw - 38, slotRowPitch * i + 1, 20, 18);
            insertSlotAreas[(size_t) i] = Rect (0, slotRowPitch * i, cw, 20) + origin;
        }
        else
        {
            insertSlotAreas[(size_t) i] = {};
        }
    }
    outsButton.setVisible (false);
}

void ChannelStrip::layoutChildren()
{
    const auto W = getWidth();
    const auto shown = [] (int id)
    { return sectionShown[(size_t) id]; };
    const bool g = shown (3) || shown (4);

    // 1. Preset, laid out at its base height.
    {
        // The children are set out for the full 46 px even if the section was made lower. The
        // overflow check near the end then hides those that stick out, rather than squeezing them.
        const auto x = presetArea.getX(), y = presetArea.getY();
        const auto iw = innerWidth (presetArea);
        const auto s = W >= 58 ? 1 : 0;
        const auto b = W >= 72 ? 16 : W >= 58 ? 12
                                              : 0;
        // The first arrow takes its width and the second what remains, so they never exceed the
        // room. With 64 px and 16 px arrows the box gets 64 - 32 - 4 = 28, with 2 px on either
        // side; under 58 px there are no arrows and the box takes the full width.
        const auto p = std::min (iw, b);
        const auto n = std::min (iw - p, b);
        presetPrevButton.setBounds (box (x + 4, y + 17, p, 18));
        presetNextButton.setBounds (box (x + iw + 4 - n, y + 17, n, 18));
        presetBox.setBounds (box (x + 4 + p + 2 * s, y + 16, iw - p - n - 4 * s, 20));
        const bool visible = shown (1) && ! vcaHead();
        presetBox.setVisible (visible);
        presetPrevButton.setVisible (visible && W >= 58);
        presetNextButton.setVisible (visible && W >= 58);
    }

    // 2. Input, laid out at its base height.
    monoStereoArea = {};
    {
        const auto x = inputArea.getX(), y = inputArea.getY();
        const auto iw = innerWidth (inputArea);
        // As with the preset, positions follow the base height, not the section's real one. A base
        // of 40 gives one 20 px row starting 16 px down; 62 leaves room for a second row that
        // starts 38 px down.
        const auto base = stripWidth < 72 ? 62 : 40;
        const auto cap = std::min (std::max (base - 4, 0), 14);
        const auto top = y + cap + 2;
        const auto row = std::min (base - 4 - cap, 20);
        const bool instrument = type() == Instrument, groupOrMaster = type() == Group || type() == Master;
        const bool audioLike = ! instrument && ! groupOrMaster;
        inputBox.setVisible (audioLike);
        gainKnob.setVisible (audioLike);
        invButton.setVisible (audioLike);
        midiPortBox.setVisible (instrument);
        midiChannelBox.setVisible (instrument);
        monoButton.setVisible (type() == Master);
        if (audioLike)
        {
            invButton.setBounds (box (x + iw + 4 - std::min (iw, 20), y + 3, std::min (iw, 20), cap - 2));
            appButton.setBounds (box (x + 4, y + 3, std::min (iw - 20, 22), cap - 2));
            if (W <= 71)
            {
                inputBox.setBounds (box (x + 4, top + (row - 18) / 2, iw, 18));
                auto left = (y + base - 2) - (top + row);
                const auto gap = std::clamp (left, 0, 2);
                left -= gap;
                const auto row2 = std::clamp (left, 0, 20);
                const auto y2 = top + row + gap - (20 - row2) / 2;
                monoStereoArea = Rect (x + 4 + (std::min (iw, 26) - 20) / 2, y2, 20, 20);
                const auto lastW = std::min (iw - std::min (iw, 26), 26);
                gainKnob.setBounds (x + 4 + iw - lastW + (lastW - 20) / 2, y2, 20, 20);
            }
            else
            {
                // Without a mono/stereo badge the box takes the badge's room.
                const auto ky = top - (20 - row) / 2;
                // With 64 px of inner width the knob starts at x + 50 and the badge at x + 30, and
                // the box ends at x + 27. Without a badge it reaches x + 48.
                gainKnob.setBounds (x + iw - 14, ky, 20, 20);
                inputBadgeRoom = inputBadge() != 0;
                if (inputBadgeRoom)
                    monoStereoArea = Rect (x + iw - 34, ky, 20, 20);
                inputBox.setBounds (box (x + 4, top + (row - 18) / 2, inputBadgeRoom ? iw - 41 : iw - 20, 18));
            }
        }
        else if (instrument)
        {
            // The channel box is 38 px at every width: with the compact chooser's text room both
            // boxes read whole in either language from the default width on.
            const auto channelW = 38;
            midiChannelBox.setBounds (box (x + iw + 4 - channelW, top + (row - 18) / 2, channelW, 18));
            midiPortBox.setBounds (box (x + 4, top + (row - 18) / 2, iw - channelW - 2, 18));
        }
        else
        {
            monoButton.setBounds (box (x + 8, y + 16 + (std::max (base - 4, 14) - 36) / 2, iw - 8, 22));
        }
        refreshExtraApps();
        // The badge is a painted rectangle, not a component, so the overflow check cannot hide it.
        // Emptying the rectangle does that job, and monoProxy follows it.
        if (! shown (0) || vcaHead() || monoStereoArea.getBottom() > inputArea.getBottom())
            monoStereoArea = {};
    }

    // 3. Filter.
    {
        const auto x = filterArea.getX(), y = filterArea.getY(), h = filterArea.getHeight();
        const auto iw = innerWidth (filterArea);
        const auto cap = captionOf (filterArea);
        // The room under the heading picks the layout: under 12 px no knobs, from 24 a text row of
        // 10 px above them, from 43 on a wide strip also a chip row below. At the base height of
        // 50 it is 46 - 14 = 32, so text and knobs show.
        const auto below = std::max (h - 4, 0) - cap;
        const bool wide = W >= 58 && iw >= 60;
        int top = y + cap + 2, cellH = below;
        Rect chipRow;
        hpfTextArea = lpfTextArea = {};
        if (below >= 24)
        {
            const auto m = std::max (iw, 4) - 4;
            hpfTextArea = Rect (x + 6, y + cap + 2, m / 2, 10);
            lpfTextArea = Rect (x + 6 + m / 2, y + cap + 2, m - m / 2, 10);
            top = y + cap + 12;
            if (below >= 43 && wide)
            {
                chipRow = Rect (x + 4, y + h - 17, iw, 15);
                cellH = below - 25;
            }
            else
            {
                cellH = below - 10;
            }
        }
        hpfCell = box (x + 4, top, iw / 2, cellH);
        lpfCell = box (x + 4 + iw / 2, top, iw - iw / 2, cellH);
        // A spot just below the section. Anything parked here has its bottom past the section's
        // edge, so the overflow check hides it without a special case.
        const Rect parked (x, y + h + 2, 10, 10);
        hpfLabel.setBounds (present (hpfTextArea) ? hpfTextArea : parked);
        lpfLabel.setBounds (present (lpfTextArea) ? lpfTextArea : parked);
        for (auto* l : { &hpfLabel, &lpfLabel })
        {
            l->setInterceptsMouseClicks (false, false);
            l->toFront (false);
        }
        std::array<Rect, 2> chipColumns;
        if (below < 12)
        {
            hpfKnob.setBounds (parked);
            lpfKnob.setBounds (parked);
        }
        else if (below < 43)
        {
            for (int f = 0; f < 2; ++f)
            {
                const auto& cell = f == 0 ? hpfCell : lpfCell;
                auto& knob = f == 0 ? hpfKnob : lpfKnob;
                const auto cw = cell.getWidth(), ch = cell.getHeight();
                const auto side = std::min (cw - 4, ch);
                int avail = cw - 4;
                // Without a chip row, a chip goes beside its knob, provided 24 px remain next to
                // the square knob. The knob is then centred in the narrower rest.
                if (wide && cw - 4 - side >= 24)
                {
                    chipColumns[(size_t) f] = Rect (cell.getRight() - 26, top, 24, ch);
                    avail = cw - 28;
                }
                const auto kw = std::min (avail, side);
                knob.setBounds (box (cell.getX() + 2 + (avail - kw) / 2, top + (ch - side) / 2, kw, side));
            }
        }
        else
        {
            hpfKnob.setBounds (box (hpfCell.getX() + 2, top, hpfCell.getWidth() - 4, hpfCell.getHeight()));
            lpfKnob.setBounds (box (lpfCell.getX() + 2, top, lpfCell.getWidth() - 4, lpfCell.getHeight()));
            if (wide)
            {
                chipColumns[0] = Rect (x + 4, chipRow.getY(), iw / 2, 15);
                chipColumns[1] = Rect (x + 4 + iw / 2, chipRow.getY(), iw - iw / 2, 15);
            }
        }
        const bool filterOn = shown (2) && ! vcaHead();
        for (int f = 0; f < 2; ++f)
        {
            auto& chip = f == 0 ? hpfScChip : lpfScChip;
            const auto& c = chipColumns[(size_t) f];
            // Columns left empty above mean there is no room for a chip. The filter switch alone
            // must not show it, so it is hidden before that is looked at.
            if (below < 12 || ! present (c))
            {
                chip.setBounds ({});
                chip.setVisible (false);
                continue;
            }
            const auto s = c.getWidth() < 32 ? c.getWidth() - 2 : 30;
            chip.setBounds (box (c.getX() + (c.getWidth() - s) / 2, c.getY() + (c.getHeight() - 13) / 2, s, 13));
            chip.setVisible (filterOn);
            chip.toFront (false);
        }
        hpfKnob.setVisible (filterOn);
        lpfKnob.setVisible (filterOn);
        // The text areas are also used apart from the labels, so they are emptied when the section
        // is off or too low for them.
        if (! filterOn || hpfTextArea.getBottom() > filterArea.getBottom())
            hpfTextArea = lpfTextArea = {};
        hpfLabel.setVisible (filterOn && filterLive[0] && present (hpfTextArea));
        lpfLabel.setVisible (filterOn && filterLive[1] && present (lpfTextArea));
    }

    // 4. Insert slots.
    layoutInsertSlots();
    for (int i = 0; i < 4; ++i)
    {
        const bool rowShown = i == 0 || i < visibleInsertRows;
        insertBoxes[(size_t) i].setVisible (rowShown);
        bypassButtons[(size_t) i].setVisible (rowShown && insertBoxes[(size_t) i].inUse());
        // Every layout resets the button to fully transparent and lets clicks through, so it holds
        // its place in the row without being seen or getting in the way of the slot below it.
        bypassButtons[(size_t) i].setAlpha (0.0f);
        bypassButtons[(size_t) i].setInterceptsMouseClicks (false, false);
    }

    // 5. Send slots.
    {
        const auto x = sendsArea.getX(), y = sendsArea.getY(), h = sendsArea.getHeight();
        const auto iw = innerWidth (sendsArea);
        const auto cap = captionOf (sendsArea);
        const auto rows = visibleSendRows;
        sendViewport.setBounds (box (x + 4, y + cap + 2, iw + 2, wholeRowsHeight (std::max (h - 4, 0) - cap, rows)));
        const auto contentH = slotRowPitch * rows - 2;
        // When the rows are higher than the view, the content gives up the scroll bar's width so
        // that the knobs at its right edge stay uncovered.
        const auto scrollBar = contentH > sendViewport.getHeight() ? sendViewport.getScrollBarThickness() : 0;
        sendContent.setSize (std::max (iw + 2 - scrollBar, 0), std::max (contentH, sendViewport.getHeight()));
        const auto cw = sendContent.getWidth();
        const auto k = W >= 72 ? 20 : 16;
        const auto kw = std::min (cw, k);
        for (int i = 0; i < 4; ++i)
        {
            if (i < rows)
            {
                // The knob keeps its size k even if the content is narrower; the negative offset
                // then centres the excess. A 16 px knob is moved down 2 px to sit in the middle of
                // the 20 px row.
                sendKnobs[(size_t) i].setBounds (cw - kw + (kw - k) / 2, slotRowPitch * i + (k == 16 ? 2 : 0), k, k);
                sendBoxes[(size_t) i].setBounds (box (0, slotRowPitch * i, cw - kw, 20));
                if (sendBoxes[(size_t) i].inUse())
                    sendMuteButtons[(size_t) i].setBounds (cw - kw - 36, slotRowPitch * i + 1, 18, 18);
            }
            const bool rowShown = i == 0 || i < rows;
            sendBoxes[(size_t) i].setVisible (rowShown);
            sendKnobs[(size_t) i].setVisible (rowShown);
            sendPrePostButtons[(size_t) i].setVisible (false);
            sendMuteButtons[(size_t) i].setVisible (rowShown && sendBoxes[(size_t) i].inUse());
            sendMuteButtons[(size_t) i].setAlpha (0.0f);
            sendMuteButtons[(size_t) i].setInterceptsMouseClicks (false, false);
        }
    }

    // 6. The insert/sends divider and the viewports.
    insertSendsSplitHandle->setBounds (box (insertArea.getX(), insertArea.getBottom() - 3, insertArea.getWidth(), 9));
    insertSendsSplitHandle->toFront (false);
    insertSendsSplitHandle->setVisible (shown (3) && shown (4) && ! vcaHead());
    insertViewport.setVisible (shown (3) && ! vcaHead());
    sendViewport.setVisible (shown (4) && ! vcaHead());

    // 7. The section size handles.
    {
        // This order has to match the indices of sectionSizes: pan 0, icon 1, fader 2, preset 3,
        // input 4, filter 5.
        const Rect* sections[6] = { &panArea, &iconArea, &faderArea, &presetArea, &inputArea, &filterArea };
        for (int k = 0; k < 6; ++k)
        {
            auto& handle = *sectionSplitHandles[(size_t) k];
            const auto& section = *sections[k];
            Rect ref;
            // Preset, input and filter are sized by their own bottom edge. Pan, icon and fader are
            // sized by their top edge, so their handle sits on the bottom of the section above.
            if (k >= 3)
            {
                ref = section;
            }
            else
            {
                const Rect* candidates[] = { &presetArea, &inputArea, &filterArea, &insertArea, &sendsArea, &outputArea,
                                             &panArea, &iconArea, &latencyArea, &controlArea, &groupArea, &faderArea };
                int best = -1;
                for (int c = 0; c < (int) std::size (candidates); ++c)
                {
                    const auto& a = *candidates[c];
                    if (! present (a) || a.getBottom() > section.getY() || &a == &section)
                        continue;
                    // Of the sections that end at or above this one's top, the one with the lowest
                    // bottom edge is its neighbour. The search goes by position because the
                    // section order can vary. With nothing above, ref stays empty and there is no
                    // handle.
                    if (best < 0 || a.getBottom() > candidates[best]->getBottom())
                        best = c;
                }
                if (best >= 0)
                    ref = *candidates[best];
            }
            bool visible = g && ! vcaHead() && present (section) && present (ref);
            if (k == 4 && ! shown (0))
                visible = false;
            // As a knob the fader section has a set height of 96 px, so there is nothing to drag.
            if (k == 2 && fadersAsKnobs)
                visible = false;
            handle.setVisible (visible);
            if (visible)
            {
                handle.setBounds (section.getX(), ref.getBottom() - 3, section.getWidth(), 9);
                handle.toFront (false);
            }
        }
    }

    // 8. Output.
    {
        const auto cap = captionOf (outputArea);
        outputBox.setBounds (box (outputArea.getX() + 4, outputArea.getY() + cap + 2, innerWidth (outputArea),
                                  std::min (std::max (outputArea.getHeight() - 4, 0) - cap, 20)));
        outputBox.setVisible (present (outputArea));
    }

    // 9. Pan.
    {
        const auto x = panArea.getX(), y = panArea.getY(), h = panArea.getHeight();
        const auto iw = innerWidth (panArea);
        const auto pw = std::max (std::min (iw, 100) - 4, 0);
        const auto px = x + 4 + (iw - pw) / 2;
        int areaHeight = 0, knobTop = 0;
        if (panSlider2)
        {
            const auto rest = std::max (h - 4, 0) - captionOf (panArea);
            const auto ph = std::max (rest, 32) - 2;
            panKnob.setBounds (px, y + captionOf (panArea) + 2 + (rest - ph) / 2, pw, ph);
        }
        else
        {
            const auto cap = std::min (h, 14);
            const auto ph = std::max (h - cap, 31);
            panKnob.setBounds (px, y + cap, pw, ph);
            areaHeight = ph - 17;
            knobTop = 5;
        }
        // setBounds knows nothing of these two values, and they can change while the bounds stay
        // the same, as when the pan style switches. Hence the separate repaint, skipped when
        // nothing changed.
        if (panKnob.knobAreaHeight != areaHeight || panKnob.knobTop != knobTop)
        {
            panKnob.knobAreaHeight = areaHeight;
            panKnob.knobTop = knobTop;
            panKnob.repaint();
        }
        panKnob.setVisible (present (panArea));
    }

    // 10. Fader.
    {
        // A VCA folder has no level of its own to set here, so its fader, value box and step
        // buttons are hidden while the meter area is still worked out.
        const bool folder = vcaHead() && vcaFolder();
        if (! present (faderArea))
        {
            meterArea = peakArea = {};
            for (juce::Component* c : { (juce::Component*) &faderDownButton, (juce::Component*) &faderUpButton,
                                        (juce::Component*) &fader, (juce::Component*) &faderValueBox })
                c->setVisible (false);
        }
        else
        {
            const auto x = faderArea.getX(), y = faderArea.getY(), w = faderArea.getWidth(), h = faderArea.getHeight();
            const auto iw = std::max (w - 8, 0);
            const auto ih = std::max (h - 8, 0);
            const auto cap = std::min (ih, 12);
            // For a section of 210 px, ih is 202 and fh is 202 - 12 - 18 = 172. In a low section
            // the value row shrinks before fh drops below 0. meterColumn repeats this sum, so both
            // must change together.
            const auto fh = ih - cap - std::min (ih - cap, 18);
            const auto ft = y + 4 + cap;
            const auto bw = std::min (iw, 44);
            const Rect valueBox (x + 4 + (iw - bw) / 2, y + cap + fh + 4 + (std::min (ih - cap, 18) - 16) / 2, bw, 16);
            faderValueBox.setBounds (valueBox);
            // The step buttons need 14 px on each side of the 44 px value box, that is 72 px
            // inside. Each is then 12 px wide with 2 px of space.
            const bool steps = iw - bw >= 28 && ! folder;
            faderDownButton.setVisible (steps);
            faderUpButton.setVisible (steps);
            if (steps)
            {
                const auto b = std::min ((iw - 44) / 2, 20);
                faderDownButton.setBounds (box (valueBox.getX() - b, valueBox.getY(), b - 2, 16));
                faderUpButton.setBounds (box (valueBox.getX() + 44 + 2, valueBox.getY(), b - 2, 16));
            }
            // The fader's width from the free room: 16 px below 22, then the room less 6, up to
            // 24. A section 84 px wide has 76 - 50 = 26 px of room and a fader of 20.
            auto f = [] (int v)
            { return v < 22 ? 16 : std::min (v, 30) - 6; };
            int margin = 0, meterW = 14, faderW = 12;
            if (w >= 84)
            {
                margin = 24;
                meterW = 26;
                faderW = f (iw - 50);
            }
            else if (w >= 62)
            {
                margin = 18;
                meterW = 20;
                faderW = f (iw - 38);
            }
            else if (w >= 50)
            {
                margin = 10;
                meterW = 16;
                faderW = 16;
            }
            margin = std::min (margin, iw);
            // The margin is served first and the meter gets what is left, so on a very narrow
            // section neither width goes negative.
            meterW = std::min (meterW, iw - margin);
            meterArea = box (x + 4 + iw - meterW, ft, meterW, fh);
            peakArea = box (x + 4 + iw - meterW, ft, meterW, std::min (fh, 14));
            if (! folder)
            {
                if (fadersAsKnobs)
                {
                    auto room = iw - margin - meterW > 0 && fh > 0 ? iw - meterW : margin;
                    room = std::max (room - 4, 0);
                    // The knob is square, sized by the smaller of height and room. In a 96 px
                    // high, 76 px wide section there are 58 px of height and 68 - 20 - 4 = 44 of
                    // room, so the side is 44.
                    const auto side = std::clamp (std::min (std::max (fh, 0), room), 16, 72);
                    fader.setBounds (x + 4 + (room - side) / 2 + 2, ft + (fh - side) / 2, side, side);
                }
                else
                {
                    const auto cap = faderCapSize (getWidth(), fh);
                    // The cap size is stored as properties on the fader in the same step as its
                    // bounds, from the same fh, so the two stay in line.
                    fader.getProperties().set ("faderHandleW", cap.getWidth());
                    fader.getProperties().set ("faderHandleH", cap.getHeight());
                    fader.setBounds (box (x + 4 + margin + (iw - margin - meterW - faderW) / 2, ft, faderW, fh));
                }
            }
            fader.setVisible (! folder);
            faderValueBox.setVisible (! folder);
        }
    }

    // 11. Control.
    safeButton.setVisible (false);
    if (! present (controlArea))
    {
        muteButton.setVisible (false);
        soloButton.setVisible (false);
        armButton.setVisible (false);
    }
    else
    {
        const auto x = controlArea.getX(), y = controlArea.getY(), h = controlArea.getHeight();
        const auto iw = innerWidth (controlArea);
        const auto n = W >= 72 && type() >= 0 && type() <= 4 && ! (vcaHead() && vcaFolder()) ? 3 : 2;
        const auto cap = std::min (h, 16);
        // The button side is the smallest of the height under the heading, the share of the width
        // with 6 px gaps, and 26. With three buttons in 64 px the share is (64 - 18 + 6) / 3 = 17,
        // so they span 63 px.
        const auto s = std::max (0, std::min ({ h - cap - std::min (h - cap, 4), (iw - 6 * n + 6) / n, 26 }));
        const auto fx = x + 4 + (iw - n * (s + 6) + 6) / 2;
        muteButton.setBounds (fx, y + cap, s, s);
        soloButton.setBounds (fx + s + 6, y + cap, s, s);
        muteButton.setVisible (true);
        soloButton.setVisible (true);
        armButton.setVisible (n == 3);
        if (n == 3)
            armButton.setBounds (fx + 2 * s + 12, y + cap, s, s);
    }

    // 12. Input visibility.
    if (shown (0) && ! vcaHead())
    {
        refreshExtraApps();
    }
    else
    {
        // Step 2 shows the input children by strip type alone, so a hidden section or a VCA head
        // has to undo that here. monoButton is caught by the overflow check, since inputArea is
        // empty in both cases.
        for (juce::Component* c : { (juce::Component*) &inputBox, (juce::Component*) &gainKnob, (juce::Component*) &invButton,
                                    (juce::Component*) &appButton, (juce::Component*) &midiPortBox, (juce::Component*) &midiChannelBox })
            c->setVisible (false);
        monoStereoArea = {};
    }

    // 13. Children that no longer fit their section are hidden.
    auto overflow = [] (const Rect& section, std::initializer_list<juce::Component*> children)
    {
        // This can hide a child but not show one, so it must run after all steps that set
        // visibility. In a preset section cut to 30 px, the box ends at 36 and the arrows at 35,
        // and all three disappear.
        for (auto* c : children)
            if (c->isVisible() && (! present (section) || c->getBottom() > section.getBottom()))
                c->setVisible (false);
    };
    overflow (presetArea, { &presetPrevButton, &presetNextButton, &presetBox });
    overflow (inputArea, { &inputBox, &gainKnob, &invButton, &appButton, &midiPortBox, &midiChannelBox, &monoButton });
    overflow (filterArea, { &hpfKnob, &lpfKnob, &hpfLabel, &lpfLabel, &hpfScChip, &lpfScChip });

    // 14. The name editor while renaming.
    if (editors.nameEditor != nullptr)
        editors.nameEditor->setBounds (box (nameArea.getX() + 2, nameArea.getY() + 2, nameArea.getWidth() - 4, nameArea.getHeight() - 4));

    // 15. Accessibility proxies.
    nameProxy->setBounds (nameArea);
    iconProxy->setBounds (iconArea);
    groupProxy->setBounds (groupArea);
    groupProxy->setVisible (present (groupArea));
    monoProxy->setBounds (monoStereoArea);
    monoProxy->setVisible (present (monoStereoArea) && type() != Instrument && type() != Group && type() != Master);
    peakProxy->setBounds (peakArea);
    // Covers the right half of the latency row, where the chevron is. The subtraction gives it the
    // odd pixel: a row of 73 starts it at 36 with a width of 37.
    stackProxy->setBounds (latencyArea.getX() + latencyArea.getWidth() / 2, latencyArea.getY(),
                           latencyArea.getWidth() - latencyArea.getWidth() / 2, latencyArea.getHeight());
    {
        // Key k opens section menu k: Fader, Pan, Output, Sends, Insert, Input, Filter. The Fader's
        // key covers the fader's top band, the others their section's heading.
        const Rect fp = box (faderArea.getX() + 4, faderArea.getY() + 4, faderArea.getWidth() - 8,
                             std::min (std::max (faderArea.getHeight() - 8, 0), 12));
        sectionProxies[0]->setBounds (fp);
        sectionProxies[0]->setVisible (present (fp));
        const Rect* areas[7] = { nullptr, &panArea, &outputArea, &sendsArea, &insertArea, &inputArea, &filterArea };
        // Starts at 1 because the first entry is null; the fader's key was handled above. Group
        // and master strips have no input choice, so key 5 is hidden for them.
        for (int k = 1; k < 7; ++k)
        {
            const auto& a = *areas[k];
            sectionProxies[(size_t) k]->setBounds (a.getX(), a.getY(), a.getWidth(), 16);
            sectionProxies[(size_t) k]->setVisible (a.getWidth() > 0 && (k != 5 || (type() != Group && type() != Master)));
        }
    }

    // The meter overlay, a sibling in the parent, follows the fader's meter column.
    placeMeterOverlay();
}

// Finds the meter's rectangle from faderArea alone, so it also works when layoutChildren has not
// run. The widths 14, 16, 20 and 26 and their limits repeat those of the fader step: at 72 px both
// give a 20 px column starting at x + 48.
juce::Rectangle<int> ChannelStrip::meterColumn() const
{
    Rect column;
    const auto x = faderArea.getX(), y = faderArea.getY(), w = faderArea.getWidth(), h = faderArea.getHeight();
    if (w > 0 && h > 0)
    {
        const auto innerW = w >= 9 ? w - 8 : 0;
        const auto innerH = std::max (0, h - 8);
        const auto headH = std::min (innerH, 12);
        const auto rest = innerH - headH - std::min (innerH - headH, 18);
        const auto a = std::min (w < 50 ? 14 : w < 62 ? 16
                                           : w < 84   ? 20
                                                      : 26,
                                 innerW);
        column = Rect (x + std::max (w, 8) - 4 - a, y + 4 + headH, a, rest);
    }
    return column;
}

void ChannelStrip::placeMeterOverlay()
{
    const auto column = meterColumn();
    // The overlay belongs to the strip's parent, so the column is shifted by the strip's own
    // position. A strip that moves without changing size gets no resized call, and the overlay
    // needs this one to follow it.
    meterOverlay.setBounds (column + getPosition());
    meterOverlay.setVisible (isVisible() && column.getWidth() > 0 && column.getHeight() > 0 && meterOverlay.getParentComponent() != nullptr);
}

void ChannelStrip::parentHierarchyChanged()
{
    // Also called when something further up the tree changes, so the parent is compared first and
    // an overlay already in the right place keeps its position among its siblings.
    auto* parent = getParentComponent();
    if (meterOverlay.getParentComponent() != parent)
    {
        // Leaving the old parent comes first, so a removed strip does not leave its meter behind
        // there.
        if (auto* old = meterOverlay.getParentComponent())
            old->removeChildComponent (&meterOverlay);
        // Index -1 puts the overlay in front of the parent's present children. It is added without
        // being shown; placeMeterOverlay decides that once it has bounds.
        if (parent != nullptr)
            parent->addChildComponent (meterOverlay, -1);
    }
    placeMeterOverlay();
}
