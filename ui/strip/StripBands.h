#pragma once

// ui/strip: where a channel strip's bands lie, as its layout last placed them,
// and the state only the layout reads and writes between and within its runs.
// The strip's resized (ChannelStripLayout.cpp) fills it. Message thread.

#include <juce_graphics/juce_graphics.h>

/** The strip's band rectangles, in the strip's coordinates (empty when a band is not shown),
    and the layout's own state. The filter section is handed hpfTextArea and lpfTextArea by
    reference, so they keep their storage for the strip's life. */
class StripBands
{
public:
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
};
