#pragma once

// ui/strip: a channel strip's layout: where its bands lie, as the layout last
// placed them, the state only the layout reads and writes, and the layout
// passes (StripBands.cpp) the strip's resized runs. Message thread.

#include <juce_graphics/juce_graphics.h>

class ChannelStrip;

/** The strip's band rectangles, in the strip's coordinates (empty when a band is not shown),
    and the layout's own state. The filter section is handed hpfTextArea and lpfTextArea by
    reference, so they keep their storage for the strip's life. */
class StripBands
{
public:
    explicit StripBands (ChannelStrip& stripIn) : strip (stripIn) {}

    /** Lays the strip out: the heights pass, the placement pass, then the children. */
    void layOut();
    /** Places the latency readout clear of the fold chevron; run again when a strip gains or loses its chevron. */
    void placeLatencyReadout();
    juce::Rectangle<int> sectionArea (int section) const;
    /** Where a section's heading title may be drawn: its heading band less the buttons and the
        count badge that share the band (empty when the section has no heading). */
    juce::Rectangle<int> headingTitleRoom (int section) const;
    /** The fold chevron at the latency row's right end, and the hidden-strip count badge (empty when not drawn). */
    juce::Rectangle<int> foldGlyphArea() const;
    juce::Rectangle<int> countBadgeArea() const;
    /** Where a VCA master's member count is written in its latency row. */
    juce::Rectangle<int> vcaMemberTextArea() const;

    juce::Rectangle<int> presetArea, inputArea, filterArea, hpfCell, lpfCell, hpfTextArea, lpfTextArea, insertArea,
        sendsArea, outputArea, panArea, faderArea, controlArea, latencyArea, nameArea, groupArea;
    // iconArea and iconPreviewId (the icon under the mouse in the picker) are IconStripSide's.
    juce::Rectangle<int> monoStereoArea;

    int spareHeight = 0;
    /** Set while resized lays the strip out again without its latency line (a low window). */
    bool latencyFolded = false;

    /** What the heights pass hands to each run of layoutLowerBlock. */
    struct LowerBlockInputs
    {
        juce::Rectangle<int> r0;
        bool g = false, iconRow = false;
        int e0 = 0, e1 = 0, e3 = 0, e4 = 0, e5 = 0;
        int panGive = 0, iconGive = 0;
        int faderLeft = 0;
    } lowerBlock;

private:
    void layoutLowerBlock (int extra);
    /** The placement pass of layOut: the sections' heights stacked in the section order, from
        the top down to the fader and from the foot up to it; the fader takes what is left. */
    void placeInSectionOrder();
    void layoutChildren();
    // Parts of layoutChildren: the preset bar, the section size handles, and the accessibility
    // proxies over the painted parts.
    void layoutPresetRow();
    void layoutSizeHandles();
    void placeProxies();
    juce::Rectangle<int> layoutRect (juce::Rectangle<int>& r, int n, bool fromTop);

    ChannelStrip& strip;
};
