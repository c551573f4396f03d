// Where the send rows go in the band the strip's layout gives the section: the viewport under
// the caption, and in the content it scrolls a row of target, level knob and mute for each
// shown send. Message thread.

#include "ui/strip/sections/SectionLayout.h"
#include "ui/strip/sections/SectionPaint.h"
#include "ui/strip/sections/SendsSection.h"

// Stores the row count that layOut then reads for the viewport height, the content height and
// which rows show, so a new count moves nothing until layOut runs again. A count from the mixer
// wins; without one, the boxes in use decide.
void SendsSection::setVisibleRows (std::optional<int> mixerRows)
{
    visibleSendRows = mixerRows.has_value() ? *mixerRows : SectionLayout::rowsInUse (sendBoxes);
}

void SendsSection::layOut (juce::Rectangle<int> area, int stripW, bool shown)
{
    using SectionLayout::slotRowPitch;
    const auto x = area.getX(), y = area.getY(), h = area.getHeight();
    const auto iw = SectionPaint::innerWidth (area);
    const auto cap = SectionPaint::captionOf (area);
    const auto rows = visibleSendRows;
    sendViewport.setBounds (SectionPaint::box (x + 4, y + cap + 2, iw + 2, SectionLayout::wholeRowsHeight (std::max (h - 4, 0) - cap, rows)));
    // The last row needs no gap below it, hence the 2 off.
    const auto contentH = slotRowPitch * rows - 2;
    // Rows taller than the viewport give up the scroll bar's width, so the knobs at the right edge
    // stay clear of it.
    const auto scrollBar = contentH > sendViewport.getHeight() ? sendViewport.getScrollBarThickness() : 0;
    sendContent.setSize (std::max (iw + 2 - scrollBar, 0), std::max (contentH, sendViewport.getHeight()));
    const auto cw = sendContent.getWidth();
    const auto k = stripW >= 72 ? 20 : 16;
    // The knob keeps its size in narrower content and overhangs equally: cw 10 and k 16 give kw 10
    // and x -3.
    const auto kw = std::min (cw, k);
    for (int i = 0; i < 4; ++i)
    {
        if (i < rows)
        {
            sendKnobs[(size_t) i].setBounds (cw - kw + (kw - k) / 2, slotRowPitch * i + (k == 16 ? 2 : 0), k, k);
            sendBoxes[(size_t) i].setBounds (SectionPaint::box (0, slotRowPitch * i, cw - kw, 20));
            if (sendBoxes[(size_t) i].inUse())
                sendMuteButtons[(size_t) i].setBounds (cw - kw - 36, slotRowPitch * i + 1, 18, 18);
        }
        // Row 0 stays visible even when the count is 0.
        const bool rowShown = i == 0 || i < rows;
        sendBoxes[(size_t) i].setVisible (rowShown);
        sendKnobs[(size_t) i].setVisible (rowShown);
        sendPrePostButtons[(size_t) i].setVisible (false);
        sendMuteButtons[(size_t) i].setVisible (rowShown && sendBoxes[(size_t) i].inUse());
        // Each layout leaves the mute button transparent and lets clicks through to what lies
        // beneath.
        sendMuteButtons[(size_t) i].setAlpha (0.0f);
        sendMuteButtons[(size_t) i].setInterceptsMouseClicks (false, false);
    }
    sendViewport.setVisible (shown);
}

int SendsSection::scrollHint() const
{
    return SectionLayout::scrollHint (sendViewport);
}
