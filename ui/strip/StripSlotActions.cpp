// The insert slot actions of StripSlots: the menu commands a slot chooser
// reports (the plug-in menu's view switches and the search entries), the
// selection marks of the slots, copying, moving and removing inserts, and
// dragging inserts within a strip and onto another strip.
//
// A choice in a chooser is carried out by the channel's tick, which makes,
// loads and retires the effects (Channel::runTick); a copy, move or removal
// is the channel's too, which rearranges the slots' contents at once
// (Channel::copyInsertFrom, moveInsert, removeInsert). A command picked in a
// slot's menu is no choice: the chooser goes back to what the slot held, a
// plug-in that is still loading included, so the load is not dropped.
// Message thread.

#include "effects/core/BuiltInEffects.h"
#include "effects/core/InsertEffect.h"
#include "mixer/ChannelRowTransfer.h"
#include "platform/A11y.h"
#include "plugins/PluginHost.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/Mods.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

#include <cmath>

namespace
{
constexpr int searchAll = 0x3FFFFF00;
constexpr int viewByMaker = 0x3FFFFF01;
constexpr int viewByCategory = 0x3FFFFF02;
constexpr int flipGroupBuiltIn = 0x3FFFFF03;
constexpr int searchVst3 = 0x3FFFFF06;
/** Height of one insert row in the slot list. */
constexpr int slotRowHeight = 22;

} // namespace

StripSlots::SlotDrag StripSlots::slotDrag;

bool StripSlots::handleInsertMenuCommand (int k, int id)
{
    if (k < 0 || k >= 4 || id < searchAll || id > searchVst3)
        return false;
    const auto slot = (size_t) k;
    auto& box = insertsSection.insertBoxes[slot];
    // What the slot holds: its effect, a plug-in loading there, or one that did not load.
    const int held = channel.heldInsertCode (k);
    const int restore = held != 0 ? held : 1;
    if (box.indexOfItemId (restore) >= 0)
    {
        // A search or view entry chooses no effect: the slot keeps what it holds.
        channel.runEdit (ChannelEdit::set ("insert", restore, k, ChannelEdit::Reach::alone));
        box.setSelectedId (restore, juce::dontSendNotification);
    }

    if (id == viewByMaker || id == viewByCategory || id == flipGroupBuiltIn)
    {
        // After the popup has closed: the preference change rebuilds every insert menu.
        juce::MessageManager::callAsync ([id]
                                         {
                                             auto& host = PluginHost::instance();
                                             if (id == flipGroupBuiltIn)
                                                 host.setGroupBuiltIn (! host.groupBuiltIn);
                                             else
                                                 host.setMenuView (id == viewByMaker ? 0 : 1); });
    }
    else
    {
        menus.openInsertSearch (k, id);
    }
    return true;
}

//==================================================================================================
// Selection marks of the slots (0..3 inserts, 4..7 sends).

void StripSlots::toggleSlotSelected (bool sends, int slot)
{
    if (slot < 0 || slot >= 4)
        return;
    // Rows of one kind only: selecting a send clears the inserts' marks, and the other way.
    for (int j = 0; j < 4; ++j)
        slotSelected[(size_t) (j + (sends ? 0 : 4))] = false;
    auto& mark = slotSelected[(size_t) (slot + (sends ? 4 : 0))];
    mark = ! mark;
    refreshSlotSelectionMarks();
    A11y::announce ((sends ? tr ("Send ") : tr ("Insert ")) + juce::String (slot + 1) + (mark ? tr (" selected") : tr (" not selected")));
}

void StripSlots::clearSlotSelection()
{
    slotSelected.fill (false);
    refreshSlotSelectionMarks();
}

void StripSlots::refreshSlotSelectionMarks()
{
    for (int i = 0; i < 8; ++i)
    {
        auto& box = i < 4 ? insertsSection.insertBoxes[(size_t) i] : sends.sendBoxes[(size_t) (i - 4)];
        if ((bool) box.getProperties().getWithDefault ("slotSel", false) != slotSelected[(size_t) i])
        {
            box.getProperties().set ("slotSel", slotSelected[(size_t) i]);
            box.repaint();
        }
    }
}

//==================================================================================================
// Copying, moving and removing inserts: the channel's (Channel::copyInsertFrom, moveInsert,
// removeInsert), which tells the insert section of each slot it rearranges.

void StripSlots::copyInsertFrom (ChannelStrip& source, int from, int to, bool exact)
{
    channel.copyInsertFrom (source.channel(), from, to, exact);
}

void StripSlots::moveInsert (int from, int to)
{
    channel.moveInsert (from, to);
}

void StripSlots::removeInsert (int n)
{
    channel.removeInsert (n);
}

std::vector<int> StripSlots::dropInsertRows (ChannelStrip& source, int sourceSlot, ChannelStrip& target, int targetSlot, bool copy)
{
    // Which rows travel is the source strip's selection; the rows travel in the channels.
    std::vector<int> rows;
    const auto& marks = StripInternals::of (source).slots.slotSelected;
    if (marks[(size_t) sourceSlot])
        for (int j = 0; j < 4; ++j)
            if (marks[(size_t) j] && source.channel().insertSlotId (j) > 1)
                rows.push_back (j);
    if (rows.empty())
        rows = { sourceSlot };

    const auto placed = ChannelRowTransfer::placeInserts (source.channel(), rows, target.channel(), targetSlot, copy);
    if (placed.size() >= 2)
        A11y::announce (juce::String ((int) placed.size()) + (copy ? tr (" inserts copied") : tr (" inserts moved")));
    return placed;
}

//==================================================================================================
// The drag gestures.

std::pair<ChannelStrip*, int> StripSlots::slotTargetAt (juce::Point<int> screenPos) const
{
    for (auto* s : host.stripsInRow())
    {
        auto& theirs = StripInternals::of (*s).insertsSection;
        if (! s->isVisible() || ! theirs.insertViewport.getScreenBounds().contains (screenPos))
            continue;
        int lastFilled = -1;
        for (int j = 0; j < 4; ++j)
            if (s->channel().insertSlotId (j) > 1)
                lastFilled = j;
        const int y = theirs.insertContent.getLocalPoint (nullptr, screenPos).y;
        return { s, std::clamp (y / slotRowHeight, 0, std::min (3, lastFilled + 1)) };
    }
    return { nullptr, -1 };
}

void StripSlots::beginInsertSlotDrag (int k, const juce::MouseEvent& e)
{
    if (! slotSelected[(size_t) k])
        clearSlotSelection();
    if (channel.insertSlotId (k) < 2)
        return;
    auto& self = host.thisStrip();
    slotDrag = { true, &self, &self, k, k };
    trackInsertSlotDrag (k, e);
}

void StripSlots::trackInsertSlotDrag (int, const juce::MouseEvent& e)
{
    if (! slotDrag.active)
        return;
    const auto [over, row] = slotTargetAt (e.getScreenPosition());
    if (over == slotDrag.target.getComponent() && row == slotDrag.targetSlot)
        return;
    for (auto* s : { slotDrag.target.getComponent(), over, slotDrag.source.getComponent() })
        if (s != nullptr)
            s->repaint();
    slotDrag.target = over;
    slotDrag.targetSlot = row;
}

void StripSlots::dropInsertSlots (int k, const juce::MouseEvent& e)
{
    if (! slotDrag.active)
        return;
    trackInsertSlotDrag (k, e);
    auto* source = slotDrag.source.getComponent();
    auto* target = slotDrag.target.getComponent();
    const int from = slotDrag.sourceSlot, to = slotDrag.targetSlot;
    slotDrag = {};
    if (source == nullptr)
        return;
    if (target == nullptr || to < 0)
    {
        source->repaint();
        return;
    }
    const bool copy = Mods::option (e.mods) || Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime());
    auto& theirs = StripInternals::of (*source).slots;
    if (target == source)
    {
        if (copy)
            source->channel().copyInsertFrom (source->channel(), from, to, false);
        else
            source->channel().moveInsert (from, to);
    }
    else
    {
        dropInsertRows (*source, from, *target, to, copy);
        target->repaint();
    }
    theirs.clearSlotSelection();
    source->repaint();
}
