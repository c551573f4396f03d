// The bypass switches of the insert rows and the mute switches of the send
// rows: the single-row setters every gesture goes through (the buttons, the
// editor window's bypass, the slot menu, the key commands), the all-rows
// setter, and the toggle swipe: a Command-click on a used row flips it, a
// drag paints that state down or up the rows of the strip (rows it leaves get
// their earlier state back) and across the strips it passes sideways.
//
// The insert bypass setter and the failed plug-in's follower are the insert
// section's (ui/strip/sections/InsertsSection.cpp); the row setter of either kind, the all-rows setter and the swipe
// are StripSlotSwitches'. Rows are 0..3 here and 1..4 in what is announced.
// A row is used when its id is 2 or more (an insert row's as its channel holds it,
// a send row's chooser's); an unused row keeps its
// switch; a strip the swipe passes sideways has its row's switch set on its
// channel (RowSwitches), which spreads it as the row's button would, and
// shows what its channel then holds. The engine reads the switches on the next sync tick; the bypass is
// also stored at once.
// Message thread.

#include "mixer/RowSwitches.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

namespace
{
constexpr int slotRowHeight = 22;

bool rowInRange (int row)
{
    return row >= 0 && row <= 3;
}
} // namespace

const Channel& StripSlotSwitches::channel() const noexcept
{
    return insertsSection.shownChannel();
}

bool StripSlotSwitches::slotSwitchState (bool isSend, int row) const
{
    if (! rowInRange (row))
        return false;
    return isSend ? sends.sendMuted (row) : channel().insertSlotBypassed (row);
}

void StripSlotSwitches::setRowSwitch (bool isSend, int row, bool state)
{
    if (! rowInRange (row))
        return;
    const auto r = (size_t) row;
    if ((isSend ? currentIdOf (sends.sendBoxes[r]) : channel().insertSlotId (row)) < 2 || slotSwitchState (isSend, row) == state)
        return;
    if (! isSend)
    {
        insertsSection.setInsertBypass (row, state);
        return;
    }
    sends.flipSendMute (row);
    sends.sendMuteButtons[r].setToggleState (sends.sendKnobs[r].dimmed, juce::dontSendNotification);
}

void StripSlotSwitches::setAllSlotSwitches (bool isSend, bool state)
{
    for (int row = 0; row < 4; ++row)
        setRowSwitch (isSend, row, state);
    if (isSend)
        A11y::announce (tr ("All sends ") + (state ? tr ("muted") : tr ("unmuted")));
    else
        A11y::announce (tr ("All inserts ") + (state ? tr ("bypassed") : tr ("active")));
}

//==================================================================================================
// The toggle swipe.

int StripSlotSwitches::slotRowAt (bool isSend, juce::Point<int> screenPos) const
{
    const auto& rows = isSend ? sends.sendContent : insertsSection.insertContent;
    const int y = rows.getLocalPoint (nullptr, screenPos).y;
    return std::clamp (std::max (y, 0) / slotRowHeight, 0, 3);
}

void StripSlotSwitches::beginToggleSwipe (bool isSend, int row, const juce::MouseEvent& e)
{
    if (! rowInRange (row) || (isSend ? currentIdOf (sends.sendBoxes[(size_t) row]) : channel().insertSlotId (row)) < 2)
        return;
    const bool s = slotSwitchState (isSend, row);
    if (e.getNumberOfClicks() >= 2)
    {
        // The first click of the double-click has flipped the row already: all four follow it.
        resetToggleSwipe();
        setAllSlotSwitches (isSend, s);
        return;
    }
    resetToggleSwipe();
    auto& swipe = toggleSwipe;
    swipe.active = true;
    swipe.isSend = isSend;
    swipe.state = ! s;
    swipe.row = swipe.startRow = row;
    swipe.lastX = e.getScreenX();
    swipe.touched[(size_t) row] = true;
    swipe.saved[(size_t) row] = s;
    setRowSwitch (isSend, row, ! s);
    const auto what = isSend ? (! s ? tr (" muted") : tr (" unmuted")) : (! s ? tr (" bypassed") : tr (" active"));
    A11y::announce ((isSend ? tr ("Send ") : tr ("Insert ")) + juce::String (row + 1) + what);
}

void StripSlotSwitches::continueToggleSwipe (juce::Point<int> screenPos)
{
    auto& swipe = toggleSwipe;
    if (! swipe.active)
        return;
    const bool isSend = swipe.isSend;

    // Down or up this strip's rows.
    const int now = slotRowAt (isSend, screenPos);
    if (now != swipe.row)
    {
        const int lo = std::min (swipe.startRow, now), hi = std::max (swipe.startRow, now);
        for (int r = 0; r < 4; ++r)
        {
            const auto i = (size_t) r;
            if (r >= lo && r <= hi)
            {
                if (! swipe.touched[i])
                {
                    swipe.saved[i] = slotSwitchState (isSend, r);
                    swipe.touched[i] = true;
                }
                setRowSwitch (isSend, r, swipe.state);
            }
            else if (swipe.touched[i])
            {
                setRowSwitch (isSend, r, swipe.saved[i]);
                swipe.touched[i] = false;
            }
        }
        swipe.row = now;
    }

    // Across the strips the pointer passed since the last move.
    const int x0 = std::min (swipe.lastX, screenPos.x), x1 = std::max (swipe.lastX, screenPos.x);
    swipe.lastX = screenPos.x;
    for (auto* other : host.stripsInRow())
    {
        auto& theirs = StripInternals::of (*other).switches;
        if (&theirs == this || ! other->isVisible())
            continue;
        const auto bounds = other->getScreenBounds();
        if (bounds.getRight() <= x0 || bounds.getX() > x1)
            continue;
        // The row under the pointer is the passed strip's; its switch is its channel's.
        const int r = theirs.rowsShownAt (isSend, screenPos) ? theirs.slotRowAt (isSend, screenPos) : swipe.startRow;
        if (RowSwitches::setRowSwitch (other->place.mixer, other->channel(), isSend, r, swipe.state))
            other->repaint();
    }
}

bool StripSlotSwitches::rowsShownAt (bool isSend, juce::Point<int> screenPos) const
{
    const auto& rows = isSend ? sends.sendViewport : insertsSection.insertViewport;
    return rows.getScreenBounds().contains (screenPos);
}
