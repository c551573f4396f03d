// The strip's layout (StripBands). layOut, run by the strip's resized, computes
// every section rectangle in two passes (heights first, in a fixed order; then
// placement in the section order) and then hands each section its band, in
// which the section places its own controls (the preset row, the handles and
// the proxies are placed here). All rectangles are cut row by row with 3-pixel
// gaps, every width and height clamped at 0. The strip's resized and
// parentHierarchyChanged overrides are defined at the end.

#include "platform/JuceCompat.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripParts.h"
#include "ui/strip/sections/SectionLayout.h"
#include "ui/strip/sections/SectionPaint.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

constexpr int gapPx = 3;
constexpr int nameRowHeight = 24;
constexpr int latencyRowHeight = 22;
constexpr int controlHeight = 46;
constexpr int outputHeight = 36;
constexpr int presetBase = 46;
constexpr int filterBase = 50;
constexpr int iconBase = 25;
constexpr int slotsBase = 106;
// The fader's travel the other sections give way to (inserts and sends scroll, pan and icon
// shrink): the track, the fader section's heading and its value row, and the cap at most a
// fifth of the track.
constexpr int minFaderTrack = 160;
constexpr int faderAreaTarget = minFaderTrack + 12 + 8 + 12 + 18;
// The least layoutLowerBlock asks for each slot section; layOut counts on the same value when it
// reserves 80 px for both or 40 for one.
constexpr int slotsMinimum = 40;
// Below this the fader section of a low window takes the latency line's row as well.
constexpr int shortFaderArea = 96;

// Cuts up to n pixels from the top of r and returns them; r keeps the rest. A request beyond the
// height gets what is there: 50 from a 30 px rectangle returns 30 and leaves r empty, and later
// cuts return height 0 instead of going negative.
Rect takeTop (Rect& r, int n)
{
    const auto m = std::clamp (n, 0, r.getHeight());
    Rect taken (r.getX(), r.getY(), r.getWidth(), m);
    r.setTop (r.getY() + m);
    return taken;
}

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

using SectionPaint::box;
using SectionPaint::innerWidth;
using SectionPaint::present;

} // namespace

juce::Rectangle<int> StripBands::sectionArea (int section) const
{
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
            return strip.iconArea;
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

juce::Rectangle<int> StripBands::foldGlyphArea() const
{
    const bool shown = strip.channel().links().stackHead || (strip.place.outsGroupRole == 1 && strip.channel().links().stackOf <= 0 && strip.place.extraOutAuxCount > 0) || (strip.place.vcaGroupRole > 0 && strip.channel().links().vcaHead);
    if (! shown || ! present (latencyArea))
        return {};
    // The chevron's strokes, 9 px across, centred 11 px into a box that starts 26 px from the row's end.
    const auto bx = latencyArea.getRight() - 26;
    const auto by = latencyArea.getY() + std::max ((latencyArea.getHeight() - 18) / 2, 0);
    return { bx + 6, by + 4, 11, 11 };
}

// A badge appears for a collapsed group alone, and the vcaHead count is tried before
// extraOutAuxCount. A text 8 px wide would give 18 and is raised to 20; one of 25 px would give 35
// and is cut back to 28. The position hangs on the strip's top right corner, not on a section.
juce::Rectangle<int> StripBands::countBadgeArea() const
{
    int count = 0;
    if (strip.place.vcaGroupRole > 0 && strip.channel().links().vcaHead && strip.channel().links().vcaCollapsed)
        count = strip.place.vcaMemberCount;
    else if (strip.place.outsGroupRole == 1 && strip.channel().links().stackOf <= 0 && strip.place.extraOutAuxCount > 0 && strip.channel().links().vstiCollapsed)
        count = strip.place.extraOutAuxCount;
    if (count <= 0)
        return {};
    const auto textW = (int) std::ceil (textWidth (juce::Font (juce::FontOptions (10.0f)), "+" + juce::String (count)));
    const auto w = std::clamp (textW + 10, 20, 28);
    return { strip.getWidth() - 6 - w, 8, w, 14 };
}

void StripBands::placeLatencyReadout()
{
    // The readout ends before the fold chevron when the row carries one.
    const auto glyph = foldGlyphArea();
    const auto right = present (glyph) ? glyph.getX() - 1 : latencyArea.getRight() - 3;
    strip.latencyLabel.setBounds (box (latencyArea.getX() + 3, latencyArea.getY() + 1, right - latencyArea.getX() - 3, latencyArea.getHeight() - 2));
}

juce::Rectangle<int> StripBands::vcaMemberTextArea() const
{
    const auto glyph = foldGlyphArea();
    const auto right = present (glyph) ? glyph.getX() - 2 : latencyArea.getRight() - 4;
    return box (latencyArea.getX() + 4, latencyArea.getY(), right - latencyArea.getX() - 4, latencyArea.getHeight());
}

// Starts with the section's full width in its top 14 px and moves in one edge per obstacle,
// depending on which side of the centre the obstacle's own centre lies. In a band from 4 to 96, a
// button from 80 to 94 pulls the right edge to 78. Obstacles outside the band change nothing, so
// the count badge matters to a section near the strip's top.
juce::Rectangle<int> StripBands::headingTitleRoom (int section) const
{
    const auto area = sectionArea (section);
    if (! present (area))
        return {};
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
    for (const auto& button : strip.inputSection.headingButtons())
        keepClear (button);
    keepClear (countBadgeArea());
    return box (left, band.getY(), right - left, band.getHeight());
}

// Computes the sections from the inserts down to the fader out of lowerBlock. It starts from a
// copy of r0 and clears the earlier areas, so layOut can call it again with a new extra, the
// height the slot sections give up to the fader. A negative extra hands them height instead.
void StripBands::layoutLowerBlock (int extra)
{
    auto& in = lowerBlock;
    auto r = in.r0;
    const bool insertShown = StripView::sectionShown[3], sendsShown = StripView::sectionShown[4];
    const bool outputShown = StripView::sectionShown[6], panShown = StripView::sectionShown[7];
    // The size offsets of the other sections are charged to the slots: a pan enlarged by 10 px
    // (e0) takes 10 from g, and the fader keeps its height. panGive and iconGive enter with a
    // plus, so a caller that wants them to reach the fader must add them to extra as well.
    const auto g = in.g ? in.panGive + in.iconGive - extra - in.e3 - in.e4 - in.e5 - in.e0 - in.e1 : 0;
    spareHeight = g;
    const auto s = StripView::insertSendsSplit;
    // The split moves height between the two, and no odd pixel is lost: g = -51 and s = 10 give 90
    // for the inserts and 71 for the sends, together 212 - 51. The minimum can push the sum above
    // that.
    const auto insH = std::max ((g - g / 2) + s + slotsBase, slotsMinimum);
    const auto sendH = std::max (g / 2 - s + slotsBase, slotsMinimum);
    const auto both = insH + sendH + gapPx;
    const auto panH = (panSlider2 ? 40 : 65) + in.e0 - in.panGive;
    const auto iconH = in.e1 - in.iconGive + iconBase;

    insertArea = sendsArea = outputArea = panArea = strip.iconArea = {};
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
        strip.iconArea = takeTop (r, iconH);
        gapTop (r);
    }
    faderArea = r;

    // Adds up the requested heights, not the ones cut, since cutting stops at 0. With 400 px in r0
    // and 420 requested, faderArea has height 0 but faderLeft is -20, and layOut needs that true
    // shortfall.
    const auto d = (insertShown ? (sendsShown ? insH : both) + gapPx : 0) + (sendsShown ? (insertShown ? sendH : both) + gapPx : 0)
                   + (outputShown ? outputHeight + gapPx : 0) + (panShown ? panH + gapPx : 0) + (in.iconRow ? iconH + gapPx : 0);
    in.faderLeft = in.r0.getHeight() - d;
}

juce::Rectangle<int> StripBands::layoutRect (juce::Rectangle<int>& r, int n, bool fromTop)
{
    auto taken = fromTop ? takeTop (r, n) : takeBottom (r, n);
    if (fromTop)
        gapTop (r);
    else
        gapBottom (r);
    return taken;
}

void StripBands::layOut()
{
    const auto W = strip.getWidth();
    const auto H = strip.getHeight();
    const auto shown = [] (int id)
    { return StripView::sectionShown[(size_t) id]; };

    // 1. Row counts: the mixer-wide counts in a strip container, this strip's own boxes alone.
    const bool inContainer = strip.getParentComponent() != nullptr;
    strip.insertsSection.setVisibleRows (inContainer ? std::optional<int> (StripView::mixerInsertRows) : std::nullopt);
    strip.sends.setVisibleRows (inContainer ? std::optional<int> (StripView::mixerSendRows) : std::nullopt);

    // 2. Heights pass, outer rows.
    const bool g = shown (3) || shown (4);
    Rect r (4, 4, std::max (W - 8, 0), std::max (H - 8, 0));
    nameArea = layoutRect (r, nameRowHeight, false);
    groupArea = {};
    gapBottom (r);
    // Such a strip keeps the row even when it is narrow or section 5 is hidden, because the fold
    // chevron has its place there. The label still follows section 5.
    const bool latencyNeeded = strip.channel().links().stackHead || strip.place.extraOutAuxCount > 0 || strip.channel().links().vcaHead;
    if ((stripWidth >= 72 && shown (5) && ! latencyFolded) || latencyNeeded)
    {
        latencyArea = layoutRect (r, latencyRowHeight, false);
        strip.latencyLabel.setVisible (shown (5) && ! strip.channel().links().vcaHead);
    }
    else
    {
        latencyArea = {};
        strip.latencyLabel.setVisible (false);
    }
    controlArea = shown (10) ? layoutRect (r, controlHeight, false) : Rect();

    // Cleared in full so that panGive and iconGive of the previous layout do not distort the first
    // run.
    auto& in = lowerBlock;
    in = {};
    in.g = g;
    // Size offsets count while inserts or sends are shown, as those two pay for them; with both
    // hidden the sections keep their base heights.
    in.e3 = g && shown (1) ? StripView::sectionSizes[3] : 0;
    presetArea = shown (1) ? layoutRect (r, presetBase + in.e3, true) : Rect();
    const auto inputBase = stripWidth < 72 ? 62 : 40;
    // Keeps at least 16 px for the input: with a base of 40 the offset stops at -24.
    in.e4 = g && shown (0) ? std::max (StripView::sectionSizes[4], 16 - inputBase) : 0;
    inputArea = shown (0) ? layoutRect (r, inputBase + in.e4, true) : Rect();
    in.e5 = g && shown (2) ? StripView::sectionSizes[5] : 0;
    filterArea = shown (2) ? layoutRect (r, filterBase + in.e5, true) : Rect();
    in.r0 = r;
    in.iconRow = shown (8) && stripWidth >= 58;
    in.e0 = g && shown (7) ? StripView::sectionSizes[0] : 0;
    in.e1 = g && in.iconRow ? StripView::sectionSizes[1] : 0;

    // 3 and 4. The lower block, run once to three times.
    layoutLowerBlock (0);
    if (shown (9))
    {
        int e2 = 0;
        if (StripView::fadersAsKnobs && g)
        {
            // Knobs fix the fader area at 96 px. If 300 were left, e2 is -204 and the slots gain
            // those 204.
            e2 = 96 - faderArea.getHeight();
            layoutLowerBlock (e2);
        }
        else if (g && StripView::sectionSizes[2] != 0)
        {
            // A positive size lengthens the fader. A negative one stops at the target: with 250 px
            // left and a size of -60, e2 is -40 and the fader keeps 210; with 200 px left, e2 is
            // 0.
            e2 = std::max (StripView::sectionSizes[2], std::min (faderAreaTarget - faderArea.getHeight(), 0));
            layoutLowerBlock (e2);
        }
        if (g)
        {
            // The shortfall is covered in a fixed sequence: slots down to their minimum, then pan,
            // then the icon row. If 150 px are missing and two slot sections have 180 together,
            // they give 100 and leave 50 for the others.
            auto need = (StripView::fadersAsKnobs ? 96 : faderAreaTarget) - in.faderLeft;
            if (need > 0)
            {
                const bool bothShown = shown (3) && shown (4);
                const auto taken = std::clamp (insertArea.getHeight() + sendsArea.getHeight() - (bothShown ? 80 : 40), 0, need);
                need -= taken;
                if (shown (7))
                {
                    // Pan gives back its enlargement and, without the slider, 9 px of its base of
                    // 65, so it can fall to 56, or to 40 with the slider.
                    in.panGive = std::clamp (in.e0 + (panSlider2 ? 0 : 9), 0, need);
                    need -= in.panGive;
                }
                if (in.iconRow)
                    in.iconGive = std::clamp (std::max (in.e1, -5) + 5, 0, need);
                layoutLowerBlock (e2 + taken + in.panGive + in.iconGive);
                // Still short: the icon row folds away, as on a narrow strip.
                if (in.iconRow && faderArea.getHeight() < (StripView::fadersAsKnobs ? 96 : faderAreaTarget))
                {
                    // iconGive and e1 must be zeroed with the row, or g would still count a row
                    // that is gone.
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
        // A hidden fader's height goes to the slots. With both of those hidden it stays empty.
        if (g)
            layoutLowerBlock (-faderArea.getHeight());
        faderArea = {};
    }

    // Still short (a low window): the latency line folds away and the layout runs again.
    if (! latencyFolded && ! latencyNeeded && present (latencyArea) && present (faderArea) && ! StripView::fadersAsKnobs
        && faderArea.getHeight() < shortFaderArea)
    {
        // resized calls layOut again with the row dropped, which frees 25 px; the flag keeps that
        // inner run from recursing. The inner run places the children too, hence the return, and
        // the reset lets the next layout try the row afresh.
        latencyFolded = true;
        strip.resized();
        latencyFolded = false;
        return;
    }

    // 5. Placement pass in the section order.
    placeInSectionOrder();
    placeLatencyReadout();
    // Cleared after the placement, so the fader of such a strip keeps the position and height it
    // would have with those sections in view.
    if (strip.channel().links().vcaHead)
        presetArea = inputArea = filterArea = insertArea = sendsArea = outputArea = panArea = {};

    // 6. The children (the fader's cap is sized with the fader).
    layoutChildren();
}

// Keeps the heights of the first pass and recomputes the positions, as StripView's order may
// differ from the order of cutting. Sections before the fader (9) are stacked from the top, those
// after it from the bottom, and the fader gets what lies between. With the order 3, 9, 6, 10,
// section 10 lies just above the name row and 6 above that.
void StripBands::placeInSectionOrder()
{
    const auto W = strip.getWidth();
    const auto H = strip.getHeight();
    Rect r (4, 4, std::max (W - 8, 0), std::max (H - 8, 0));
    nameArea = takeBottom (r, nameRowHeight);
    gapBottom (r);
    const auto& order = StripView::sectionOrder();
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
                return &strip.iconArea;
            case 10:
                return &controlArea;
            case 100:
                return &groupArea;
            default:
                return nullptr;
        }
    };
    for (int i = 0; i < fpos; ++i)
    {
        auto* a = rectOf (order[(size_t) i]);
        if (a == nullptr || ! present (*a))
            continue;
        const auto h = std::min (a->getHeight(), r.getHeight());
        *a = Rect (4, r.getY(), r.getWidth(), h);
        r.setTop (r.getY() + h);
        gapTop (r);
    }
    for (int i = (int) order.size() - 1; i > fpos; --i)
    {
        auto* a = rectOf (order[(size_t) i]);
        if (a == nullptr || ! present (*a))
            continue;
        const auto h = std::min (a->getHeight(), r.getHeight());
        r.setHeight (r.getHeight() - h);
        *a = Rect (4, r.getBottom(), r.getWidth(), h);
        gapBottom (r);
    }
    faderArea = faderPresent ? Rect (4, r.getY(), r.getWidth(), r.getHeight()) : Rect();
}

void StripBands::layoutChildren()
{
    const auto W = strip.getWidth();
    const auto shown = [] (int id)
    { return StripView::sectionShown[(size_t) id]; };

    // 1. Preset, laid out at its base height.
    layoutPresetRow();

    // 2. Input, laid out at its base height.
    strip.inputSection.layOut (inputArea, W, stripWidth, monoStereoArea);
    strip.routingLists.refreshExtraApps();
    // monoStereoArea is dropped when it would end below a shrunken input section; its proxy then
    // hides too, as placeProxies tests this rectangle.
    if (! shown (0) || strip.channel().links().vcaHead || monoStereoArea.getBottom() > inputArea.getBottom())
        monoStereoArea = {};

    // 3. Filter.
    strip.filterSection.layOut (filterArea, W, shown (2) && ! strip.channel().links().vcaHead, hpfCell, lpfCell, hpfTextArea, lpfTextArea);

    // 4 and 5. Insert and send slots.
    strip.insertsSection.layOut (insertArea, shown (3) && ! strip.channel().links().vcaHead);
    strip.sends.layOut (sendsArea, W, shown (4) && ! strip.channel().links().vcaHead);

    // 6. The insert/sends divider.
    strip.insertSendsSplitHandle->setBounds (box (insertArea.getX(), insertArea.getBottom() - 3, insertArea.getWidth(), 9));
    // The handle is 9 px high: 3 on the inserts, 3 on the gap and 3 on the section below, so it
    // must lie in front to get the mouse there.
    strip.insertSendsSplitHandle->toFront (false);
    strip.insertSendsSplitHandle->setVisible (shown (3) && shown (4) && ! strip.channel().links().vcaHead);

    // 7. The section size handles.
    layoutSizeHandles();

    // 8. Output.
    strip.outputSection.layOut (outputArea, W);

    // Pan, fader and control: the fader section's controls.
    strip.faderSection.layout ({ .pan = panArea,
                                 .fader = faderArea,
                                 .control = controlArea,
                                 .stripWidth = W,
                                 .channelType = strip.channel().identity().type,
                                 .folder = strip.channel().links().vcaHead && strip.channel().links().vcaFolder,
                                 .panSlider = panSlider2,
                                 .knobs = StripView::fadersAsKnobs });

    // 12. Input visibility.
    if (shown (0) && ! strip.channel().links().vcaHead)
    {
        strip.routingLists.refreshExtraApps();
    }
    else
    {
        strip.inputSection.hideControls();
        monoStereoArea = {};
    }

    // 13. Children that no longer fit their section are hidden.
    SectionLayout::hideOverflowing (presetArea, { &strip.presetPrevButton, &strip.presetNextButton, &strip.presetBox });
    // Sections made smaller still have their controls laid out at the base height, so this has to
    // follow the layout calls that place and show them.
    strip.inputSection.hideOverflowing();
    strip.filterSection.hideOverflowing();

    // 14. The name editor while renaming.
    if (strip.editors.nameEditor != nullptr)
        strip.editors.nameEditor->setBounds (box (nameArea.getX() + 2, nameArea.getY() + 2, nameArea.getWidth() - 4, nameArea.getHeight() - 4));

    // 15. Accessibility proxies.
    placeProxies();

    // The meter overlay, a sibling in the parent, follows the fader's meter column.
    strip.faderSection.placeMeterOverlay (strip, faderArea);
}

// The box lies between two step buttons that get their width first. With iw = 64 and b = 16 the
// buttons take 16 px at either end and the box 28 between them, 2 px clear of both. With iw = 10
// and b = 12, p is 10 and n is 0 instead of negative. Below 58 px the box has the row to itself.
void StripBands::layoutPresetRow()
{
    const auto W = strip.getWidth();
    const auto shown = [] (int id)
    { return StripView::sectionShown[(size_t) id]; };
    const auto x = presetArea.getX(), y = presetArea.getY();
    const auto iw = innerWidth (presetArea);
    const auto s = W >= 58 ? 1 : 0;
    const auto b = W >= 72 ? 16 : W >= 58 ? 12
                                          : 0;
    const auto p = std::min (iw, b);
    const auto n = std::min (iw - p, b);
    strip.presetPrevButton.setBounds (box (x + 4, y + 17, p, 18));
    strip.presetNextButton.setBounds (box (x + iw + 4 - n, y + 17, n, 18));
    strip.presetBox.setBounds (box (x + 4 + p + 2 * s, y + 16, iw - p - n - 4 * s, 20));
    const bool visible = shown (1) && ! strip.channel().links().vcaHead;
    strip.presetBox.setVisible (visible);
    strip.presetPrevButton.setVisible (visible && W >= 58);
    strip.presetNextButton.setVisible (visible && W >= 58);
}

// The order of sections matches the indices of StripView::sectionSizes. Handles 3 to 5 lie on
// their own section's lower edge; 0 to 2 lie on the lower edge of the nearest section above, the
// one with the greatest bottom not below the section's top. For a fader at y 400 and bottoms at
// 340 and 397, 397 wins and the handle covers 394 to 403. With nothing above, the handle is
// hidden.
void StripBands::layoutSizeHandles()
{
    const auto shown = [] (int id)
    { return StripView::sectionShown[(size_t) id]; };
    const bool g = shown (3) || shown (4);
    const Rect* sections[6] = { &panArea, &strip.iconArea, &faderArea, &presetArea, &inputArea, &filterArea };
    for (int k = 0; k < 6; ++k)
    {
        auto& handle = *strip.sectionSplitHandles[(size_t) k];
        const auto& section = *sections[k];
        Rect ref;
        if (k >= 3)
        {
            ref = section;
        }
        else
        {
            const Rect* candidates[] = { &presetArea, &inputArea, &filterArea, &insertArea, &sendsArea, &outputArea,
                                         &panArea, &strip.iconArea, &latencyArea, &controlArea, &groupArea, &faderArea };
            int best = -1;
            for (int c = 0; c < (int) std::size (candidates); ++c)
            {
                const auto& a = *candidates[c];
                if (! present (a) || a.getBottom() > section.getY() || &a == &section)
                    continue;
                if (best < 0 || a.getBottom() > candidates[best]->getBottom())
                    best = c;
            }
            if (best >= 0)
                ref = *candidates[best];
        }
        bool visible = g && ! strip.channel().links().vcaHead && present (section) && present (ref);
        if (k == 4 && ! shown (0))
            visible = false;
        if (k == 2 && StripView::fadersAsKnobs)
            visible = false;
        handle.setVisible (visible);
        if (visible)
        {
            handle.setBounds (section.getX(), ref.getBottom() - 3, section.getWidth(), 9);
            handle.toFront (false);
        }
    }
}

void StripBands::placeProxies()
{
    strip.identity.nameProxy->setBounds (nameArea);
    strip.identity.iconProxy->setBounds (strip.iconArea);
    strip.identity.groupProxy->setBounds (groupArea);
    strip.identity.groupProxy->setVisible (present (groupArea));
    // Subtracting the section's position turns strip coordinates into those of inputSection.
    strip.identity.monoProxy->setBounds (present (monoStereoArea) ? monoStereoArea - strip.inputSection.getPosition() : Rect());
    strip.identity.monoProxy->setVisible (present (monoStereoArea) && strip.channel().identity().type != ChannelStrip::Instrument && strip.channel().identity().type != ChannelStrip::Group && strip.channel().identity().type != ChannelStrip::Master);
    strip.identity.peakProxy->setBounds (strip.faderSection.peakArea);
    // The right half of the row, towards the chevron. The width is what remains after the half: 71
    // px splits into 35 and 36, with no pixel lost.
    strip.identity.stackProxy->setBounds (latencyArea.getX() + latencyArea.getWidth() / 2, latencyArea.getY(),
                                          latencyArea.getWidth() - latencyArea.getWidth() / 2, latencyArea.getHeight());
    {
        // Key k opens section menu k: Fader, Pan, Output, Sends, Insert, Input, Filter. The Fader's
        // key covers the fader's top band, the others their section's heading.
        const Rect fp = box (faderArea.getX() + 4, faderArea.getY() + 4, faderArea.getWidth() - 8,
                             std::min (std::max (faderArea.getHeight() - 8, 0), 12));
        strip.identity.sectionProxies[0]->setBounds (fp);
        strip.identity.sectionProxies[0]->setVisible (present (fp));
        // The order follows menuSections in StripAreaMenus; changing one without the other would
        // open the wrong menu. Entry 0 is null because the fader's key was placed above.
        const Rect* areas[7] = { nullptr, &panArea, &outputArea, &sendsArea, &insertArea, &inputArea, &filterArea };
        for (int k = 1; k < 7; ++k)
        {
            const auto& a = *areas[k];
            strip.identity.sectionProxies[(size_t) k]->setBounds (a.getX(), a.getY(), a.getWidth(), 16);
            strip.identity.sectionProxies[(size_t) k]->setVisible (a.getWidth() > 0 && (k != 5 || (strip.channel().identity().type != ChannelStrip::Group && strip.channel().identity().type != ChannelStrip::Master)));
        }
    }
}

// layOut calls this again when it folds the latency row, so code added here can run twice for one
// resize.
void ChannelStrip::resized()
{
    bands.layOut();
}

void ChannelStrip::parentHierarchyChanged()
{
    // A change of parent need not bring a resize, so the overlay is placed here as well, from the
    // faderArea of the last layout.
    faderSection.followStripParent (getParentComponent());
    faderSection.placeMeterOverlay (*this, bands.faderArea);
}
