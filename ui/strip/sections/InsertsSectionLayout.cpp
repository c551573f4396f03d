// Where the insert slots go in the band the strip's layout gives the section: the viewport
// under the caption, a row of chooser and bypass switch for each shown slot in the content it
// scrolls. Message thread.

#include "ui/strip/sections/InsertsSection.h"
#include "ui/strip/sections/SectionLayout.h"
#include "ui/strip/sections/SectionPaint.h"

// A given count is taken as it stands; without one the count comes from the boxes in use. layOut
// reads the stored number, so a new count shows only once layOut runs after this.
void InsertsSection::setVisibleRows (std::optional<int> mixerRows)
{
    visibleInsertRows = mixerRows.has_value() ? *mixerRows : SectionLayout::rowsInUse (insertBoxes);
}

void InsertsSection::layOut (juce::Rectangle<int> area, bool shown)
{
    using SectionLayout::slotRowPitch;
    const auto x = area.getX(), y = area.getY(), h = area.getHeight();
    const auto iw = SectionPaint::innerWidth (area);
    const auto cap = SectionPaint::captionOf (area);
    const auto rows = visibleInsertRows;
    insertViewport.setBounds (SectionPaint::box (x + 4, y + cap + 2, iw, SectionLayout::wholeRowsHeight (std::max (h - 4, 0) - cap, rows)));
    // Never shorter than the viewport, so a few rows in a tall band still fill it; with more rows
    // than fit, the content is the taller of the two and scrolls.
    insertContent.setSize (iw, std::max (slotRowPitch * rows - 2, insertViewport.getHeight()));
    const auto cw = insertContent.getWidth();
    // The boxes sit in the content's coordinates, while insertSlotAreas are in those the viewport
    // is placed in. A scrolled content has a negative y, so the areas hold for the scroll position
    // at this layout.
    const auto origin = insertViewport.getPosition() + insertContent.getPosition();
    for (int i = 0; i < 4; ++i)
    {
        if (i < rows)
        {
            insertBoxes[(size_t) i].setBounds (0, slotRowPitch * i, cw, 20);
            if (insertBoxes[(size_t) i].inUse())
                bypassButtons[(size_t) i].setBounds (cw - 38, slotRowPitch * i + 1, 20, 18);
            insertSlotAreas[(size_t) i] = juce::Rectangle<int> (0, slotRowPitch * i, cw, 20) + origin;
        }
        else
        {
            insertSlotAreas[(size_t) i] = {};
        }
    }
    outsButton.setVisible (false);

    for (int i = 0; i < 4; ++i)
    {
        const bool rowShown = i == 0 || i < visibleInsertRows;
        insertBoxes[(size_t) i].setVisible (rowShown);
        bypassButtons[(size_t) i].setVisible (rowShown && insertBoxes[(size_t) i].inUse());
        // Visible but fully transparent. Alpha alone would still let the button take the mouse, so
        // clicks are turned off too and reach what lies beneath.
        bypassButtons[(size_t) i].setAlpha (0.0f);
        bypassButtons[(size_t) i].setInterceptsMouseClicks (false, false);
    }
    insertViewport.setVisible (shown);
}

int InsertsSection::scrollHint() const
{
    return SectionLayout::scrollHint (insertViewport);
}
