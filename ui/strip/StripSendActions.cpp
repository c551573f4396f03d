// Send row actions: a chosen target spread to the selection and reported to
// the main window when it is a bus, and send rows dragged onto another strip,
// pushing that strip's rows down. Message thread.

#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
constexpr int sendRowHeight = 22;

/** The Sum bus a send target id names (2..9: 1..8, 6009..6999: 9..999), or 0. */
int busOfSendTarget (int id)
{
    if (id >= 2 && id <= 9)
        return id - 1;
    if (id >= 6009 && id <= 6999)
        return id - 6000;
    return 0;
}
} // namespace

ChannelStrip::SendSlotDrag ChannelStrip::sendSlotDrag;

void ChannelStrip::sendTargetChosen (int s, bool option)
{
    applyRoutingToSelection (2, s, option);
    refreshSourceListsIfChanged (this);
    if (const int bus = busOfSendTarget (currentIdOf (sendBoxes[(size_t) s])); bus > 0 && onSendTargetChosen != nullptr)
        onSendTargetChosen (bus);
}

bool ChannelStrip::copySendFrom (ChannelStrip& source, int from, int to)
{
    if (from < 0 || from >= 4 || to < 0 || to >= 4)
        return false;
    auto& box = sendBoxes[(size_t) to];
    const int id = currentIdOf (source.sendBoxes[(size_t) from]);
    if (id <= 1 || box.indexOfItemId (id) < 0)
    {
        box.setSelectedId (1, juce::dontSendNotification);
        updateVisibleSendSlots (this);
        return false;
    }
    // Read everything first: the source may be this strip's own row.
    const auto& knob = source.sendKnobs[(size_t) from];
    const float level = knob.getLevel();
    const bool pre = source.sendPrePostButtons[(size_t) from].getToggleState();
    const bool muted = knob.dimmed;

    box.setSelectedId (id, juce::dontSendNotification);
    auto& target = sendKnobs[(size_t) to];
    target.setLevel (std::clamp (level, target.getMinimum(), target.getMaximum()));
    sendPrePostButtons[(size_t) to].setToggleState (pre, juce::dontSendNotification);
    target.dimmed = muted;
    sendMuteButtons[(size_t) to].setToggleState (muted, juce::dontSendNotification);
    target.repaint();
    updateVisibleSendSlots (this);
    return true;
}

std::vector<int> ChannelStrip::dropSendRows (ChannelStrip& source, int sourceRow, ChannelStrip& target, int targetRow, bool copy)
{
    std::vector<int> rows;
    if (source.slots.slotSelected[(size_t) (4 + sourceRow)])
        for (int j = 0; j < 4; ++j)
            if (source.slots.slotSelected[(size_t) (4 + j)] && currentIdOf (source.sendBoxes[(size_t) j]) > 1)
                rows.push_back (j);
    if (rows.empty())
        rows = { sourceRow };

    // Each carried row goes in at targetRow + f, pushing the target's rows below it down one;
    // the row pushed off the end is lost.
    std::vector<int> copied;
    const int d = std::clamp (targetRow, 0, 3);
    for (int f = 0; f < (int) rows.size() && f < 4 - d; ++f)
    {
        const int n = d + f;
        for (int j = 2; j >= n; --j)
            target.copySendFrom (target, j, j + 1);
        if (target.copySendFrom (source, rows[(size_t) f], n))
            copied.push_back (rows[(size_t) f]);
    }
    // A move empties only the rows that were copied; the others stay where they were. The rows
    // are emptied quietly: the change handler would carry them to the linked strips, the
    // target among them.
    if (! copy)
    {
        for (const int r : copied)
            source.clearSendRow (r);
        refreshSourceListsIfChanged (&source);
    }
    if (! copied.empty())
        A11y::announce (juce::String ((int) copied.size()) + (copy ? tr (" sends copied") : tr (" sends moved")));
    return copied;
}

void ChannelStrip::beginSendSlotDrag (int s)
{
    if (! slots.slotSelected[(size_t) (4 + s)])
        slots.clearSlotSelection();
    sendSlotDrag = { this, s };
}

void ChannelStrip::dropSendSlots (int, const juce::MouseEvent& e)
{
    const auto drag = sendSlotDrag;
    sendSlotDrag = {};
    if (drag.source.getComponent() != this || drag.row < 0)
        return;

    ChannelStrip* target = nullptr;
    int d = 0;
    const auto screen = e.getScreenPosition();
    if (auto* parent = getParentComponent())
        for (auto* child : parent->getChildren())
            if (auto* s = dynamic_cast<ChannelStrip*> (child);
                s != nullptr && s != this && s->isVisible() && s->sendViewport.getScreenBounds().contains (screen))
            {
                target = s;
                d = std::clamp (s->sendContent.getLocalPoint (nullptr, screen).y / sendRowHeight, 0, 3);
                break;
            }
    if (target == nullptr)
    {
        slots.clearSlotSelection();
        return;
    }
    const bool copy = Mods::option (e.mods) || Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime());
    dropSendRows (*this, drag.row, *target, d, copy);
    slots.clearSlotSelection();
    target->repaint();
    repaint();
}
