#pragma once

// What the section views' layouts share beyond SectionPaint's band measures: the pitch of a
// slot list's rows, how many of them a list shows and how high its view is, and the hiding of
// controls a band has no room for. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace SectionLayout
{
/** A slot list's row pitch: a 20 px row and a 2 px gap. */
constexpr int slotRowPitch = 22;

/** A slot list's view height: all of `space` when its rows fit, else only the rows that fit
    whole, so a row below is hidden entirely and the section's scroll hint tells of it. */
inline int wholeRowsHeight (int space, int rows)
{
    const auto fitting = (std::max (space, 0) + 2) / slotRowPitch;
    if (rows <= fitting || fitting < 1)
        return space;
    return fitting * slotRowPitch - 2;
}

/** The rows a strip's own four slot boxes show: one past the last slot in use, so an empty
    row is there to choose in, and at most four. */
template <typename SlotBox>
int rowsInUse (const std::array<SlotBox, 4>& boxes)
{
    if (boxes[2].inUse() || boxes[3].inUse())
        return 4;
    if (boxes[1].inUse())
        return 3;
    if (boxes[0].inUse())
        return 2;
    return 1;
}

/** Whether a scrolling view hides part of its content: 1 above, 2 below, 3 both, 0 none. */
inline int scrollHint (const juce::Viewport& viewport)
{
    const auto* content = viewport.getViewedComponent();
    if (content == nullptr || content->getHeight() <= viewport.getHeight())
        return 0;
    int hint = viewport.getViewPositionY() > 0 ? 1 : 0;
    if (viewport.getViewPositionY() + viewport.getHeight() < content->getHeight() - 1)
        hint += 2;
    return hint;
}

/** Hides each shown control that reaches below the band, or every shown one when the band has
    no room at all. */
inline void hideOverflowing (const juce::Rectangle<int>& band, std::initializer_list<juce::Component*> controls)
{
    for (auto* c : controls)
        if (c->isVisible() && (band.getWidth() <= 0 || band.getHeight() <= 0 || c->getBottom() > band.getBottom()))
            c->setVisible (false);
}
} // namespace SectionLayout
