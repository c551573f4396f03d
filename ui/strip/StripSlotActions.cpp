// The insert slot actions of StripSlots: the menu commands a slot chooser
// reports (the plug-in menu's view switches and the search entries), the
// selection marks of the slots, copying, moving and removing inserts, and
// dragging inserts within a strip and onto another strip.
//
// A choice in a chooser is carried out by the channel's tick, which makes,
// loads and retires the effects (Channel::runTick); a copy, move or removal
// rearranges the slots' contents at once (the slot records below), the
// channel placing, making and retiring the effects. A command picked in a
// slot's menu is no choice: the chooser goes back to what the slot held, a
// plug-in that is still loading included, so the load is not dropped.
// Message thread.

#include "effects/core/BuiltInEffects.h"
#include "effects/core/InsertEffect.h"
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
constexpr int firstPluginTypeCode = BuiltInEffects::firstHostedCode;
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
    int restore = 1;
    if (auto* effect = channel.effects()[slot].get())
        restore = effect->typeCode();
    else if (channel.inserts().pluginLoadId[slot] != 0)
        restore = channel.inserts().pluginLoadId[slot];
    else if (channel.inserts().absentPluginId[slot] != 0)
        restore = channel.inserts().absentPluginId[slot];
    if (restore != 0 && box.indexOfItemId (restore) >= 0)
    {
        // A search or view entry chooses no effect: the slot keeps what it holds.
        channel.model().setInsertChoice (k, restore);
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
// Slot records: copying, moving and removing insertsSection.
//
// An operation gathers the four slots' contents, rearranges them and publishes them again; an
// effect that leaves the strip is retired only once no slot points at it. A plug-in that is
// loading or failed to load travels with its record (state text, name, failed mark), so a move
// loses nothing: a load under way in a moved slot is started again where the record lands.

int StripSlots::usedInsertSpan()
{
    for (int n = 3; n >= 0; --n)
        if (currentIdOf (insertsSection.insertBoxes[(size_t) n]) >= 2)
            return n + 1;
    return 0;
}

StripSlots::InsertSlotRecords StripSlots::gatherInsertSlots()
{
    InsertSlotRecords records;
    for (int n = 0; n < 4; ++n)
    {
        const auto k = (size_t) n;
        auto& r = records[k];
        r.id = std::max (1, currentIdOf (insertsSection.insertBoxes[k]));
        r.bypassed = insertsSection.bypassButtons[k].getToggleState();
        r.effect = std::move (channel.effects()[k]);
        r.origin = n;
        r.loadingCode = channel.inserts().pluginLoadId[k];
        r.failedCode = channel.inserts().absentPluginId[k];
        r.loadState = channel.inserts().queuedPluginState[k];
        r.keptState = channel.inserts().absentPluginState[k];
        r.pluginName = channel.inserts().absentPluginName[k];
        r.presetName = channel.inserts().absentPresetName[k];
        r.loadParams = channel.inserts().queuedPluginParams[k];
        r.editorSize = insertsSection.insertEditorSize ((int) k);
    }
    return records;
}

void StripSlots::applyInsertSlots (InsertSlotRecords records, std::unique_ptr<InsertEffect> retired, bool retiredBypassed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<int> restartLoads;
    for (int n = 0; n < 4; ++n)
    {
        const auto k = (size_t) n;
        auto& r = records[k];
        insertsSection.closeInsertEditor (n);
        const int id = r.id >= 2 ? r.id : 1;
        if (id > 1 && insertsSection.insertBoxes[k].indexOfItemId (id) < 0)
            insertsSection.ensureInsertSlotItem (n, id, r.effect != nullptr ? r.effect->name() : r.pluginName);
        insertsSection.setInsertSlotChoice (n, id, id > 1 && r.bypassed);

        // The slot's entry is empty since the gathering; the engine still runs the old pointer
        // until this publishes the record's effect.
        auto* previous = channel.engine().inserts[k].load();
        const bool sameEffect = previous != nullptr && previous == r.effect.get();
        insertsSection.setInsertEffect (n, std::move (r.effect));
        if (sameEffect)
            channel.model().setEditorSize (n, r.editorSize);

        const bool stays = r.origin == n;
        if (! stays)
            ++channel.inserts().pluginLoadGeneration[k]; // a load of what the slot held before lands nowhere
        channel.inserts().pluginLoadId[k] = stays && id > 1 ? r.loadingCode : 0;
        channel.inserts().absentPluginId[k] = id > 1 ? r.failedCode : 0;
        channel.inserts().queuedPluginState[k] = id > 1 ? r.loadState : juce::String();
        channel.inserts().queuedPluginParams[k] = id > 1 ? r.loadParams : std::vector<double>();
        channel.inserts().absentPluginState[k] = id > 1 ? r.keptState : juce::String();
        channel.inserts().absentPluginName[k] = id > 1 ? r.pluginName : juce::String();
        channel.inserts().absentPresetName[k] = id > 1 ? r.presetName : juce::String();
        if (! stays && id > 1 && r.loadingCode == id)
            restartLoads.push_back (n);
        if (channel.inserts().pluginLoadId[k] == 0 && insertsSection.insertBoxes[k].getAlpha() != 1.0f)
        {
            insertsSection.insertBoxes[k].setAlpha (1.0f); // no load under way here any more
            insertsSection.insertBoxes[k].setTooltip (helpText ("h.s.insert"));
        }
        // A built-in record without an effect object gets a fresh one on the next tick, unseen.
        if (id > 1 && id < firstPluginTypeCode && channel.effects()[k] == nullptr)
            insertsSection.suppressEditorOpen[k] = true;
    }
    insertsSection.lastSeenInserts.fill (nullptr);
    host.updateInsertRows();
    channel.retireInsertEffect (std::move (retired), retiredBypassed);
    for (const int n : restartLoads)
    {
        const auto k = (size_t) n;
        const auto presetName = channel.inserts().absentPresetName[k];
        insertsSection.startPluginLoad (n, currentIdOf (insertsSection.insertBoxes[k]), channel.inserts().absentPluginName[k], channel.inserts().queuedPluginState[k], channel.inserts().queuedPluginParams[k], false);
        channel.inserts().absentPresetName[k] = presetName;
    }
}

void StripSlots::copyInsertFrom (ChannelStrip& source, int from, int to, bool exact)
{
    copyInsertFrom (StripInternals::of (source).slots, from, to, exact);
}

void StripSlots::copyInsertFrom (const StripSlots& source, int from, int to, bool exact)
{
    if (from < 0 || from > 3 || to < 0 || to > 3)
        return;
    const auto a = (size_t) from;
    const int c = currentIdOf (source.insertsSection.insertBoxes[a]);
    if (c < 2)
        return;
    const bool bypassed = source.insertsSection.bypassButtons[a].getToggleState();
    auto* e = source.channel.effects()[a].get();

    // Everything is read from the source before this strip's slots are gathered: source may
    // be this strip.
    std::unique_ptr<InsertEffect> copy;
    juce::String state, pluginName;
    if (c < firstPluginTypeCode)
    {
        // An effect object that does not match the chooser yet (the tick has not made it) is not
        // copied: the next tick makes a fresh one for the id.
        if (e != nullptr && e->typeCode() == c)
            copy = channel.copyBuiltInEffect (*e);
    }
    else if (auto hostedState = source.channel.hostedStateText (from))
    {
        state = *hostedState;
        pluginName = e->name();
    }
    else
    {
        state = source.channel.inserts().queuedPluginState[a].isNotEmpty() ? source.channel.inserts().queuedPluginState[a] : source.channel.inserts().absentPluginState[a];
        pluginName = source.channel.inserts().absentPluginName[a];
    }

    auto records = gatherInsertSlots();
    const int t = exact ? to : std::min (to, usedInsertSpan());
    // Slot 3's content is replaced or pushed out: it leaves the strip.
    auto retired = std::move (records[3].effect);
    const bool retiredBypassed = records[3].bypassed;
    for (int j = 3; j > t; --j)
        records[(size_t) j] = std::move (records[(size_t) (j - 1)]);
    auto& placed = records[(size_t) t];
    placed = {};
    placed.id = c;
    placed.bypassed = bypassed;
    placed.effect = std::move (copy);
    placed.pluginName = pluginName;
    placed.keptState = state;
    applyInsertSlots (std::move (records), std::move (retired), retiredBypassed);

    if (c >= firstPluginTypeCode)
        insertsSection.startPluginLoad (t, c, pluginName, state, {}, false);
}

void StripSlots::moveInsert (int from, int to)
{
    if (from < 0 || from > 3 || to < 0 || to > 3 || from == to)
        return;
    auto records = gatherInsertSlots();
    int last = -1;
    for (int n = 0; n < 4; ++n)
        if (records[(size_t) n].id >= 2)
            last = n;
    auto moved = std::move (records[(size_t) from]);
    for (int j = from; j < 3; ++j)
        records[(size_t) j] = std::move (records[(size_t) (j + 1)]);
    records[3] = {};
    int span = 0;
    for (int n = 0; n < 3; ++n)
        if (records[(size_t) n].id >= 2)
            span = n + 1;
    int t = std::min (to, span);
    // The last insert moved one slot down may leave a gap; an empty slot goes where it is put.
    if ((from == last && to == last + 1) || moved.id < 2)
        t = to;
    for (int j = 3; j > t; --j)
        records[(size_t) j] = std::move (records[(size_t) (j - 1)]);
    records[(size_t) t] = std::move (moved);
    applyInsertSlots (std::move (records));
}

void StripSlots::removeInsert (int n)
{
    if (n < 0 || n > 3)
        return;
    auto records = gatherInsertSlots();
    auto retired = std::move (records[(size_t) n].effect);
    const bool retiredBypassed = records[(size_t) n].bypassed;
    for (int j = n; j < 3; ++j)
        records[(size_t) j] = std::move (records[(size_t) (j + 1)]);
    records[3] = {};
    applyInsertSlots (std::move (records), std::move (retired), retiredBypassed);
}

std::vector<int> StripSlots::dropInsertRows (ChannelStrip& source, int sourceSlot, ChannelStrip& target, int targetSlot, bool copy)
{
    std::vector<int> rows;
    const auto from = StripInternals::of (source);
    if (from.slots.slotSelected[(size_t) sourceSlot])
        for (int j = 0; j < 4; ++j)
            if (from.slots.slotSelected[(size_t) j] && currentIdOf (from.insertsSection.insertBoxes[(size_t) j]) > 1)
                rows.push_back (j);
    if (rows.empty())
        rows = { sourceSlot };

    // Rows keep their spacing; rows past the last slot are clamped only into a slot that no
    // carried row took (one that would land on another is not carried).
    std::vector<int> placed;
    std::array<bool, 4> taken {};
    for (const int row : rows)
    {
        const int to = std::min (targetSlot + row - rows.front(), 3);
        if (taken[(size_t) to])
            continue;
        taken[(size_t) to] = true;
        StripInternals::of (target).slots.copyInsertFrom (source, row, to, rows.size() > 1);
        placed.push_back (row);
    }
    if (! copy)
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            from.slots.removeInsert (*it);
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
            if (currentIdOf (theirs.insertBoxes[(size_t) j]) > 1)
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
    if (currentIdOf (insertsSection.insertBoxes[(size_t) k]) < 2)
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
            theirs.copyInsertFrom (*source, from, to, false);
        else
            theirs.moveInsert (from, to);
    }
    else
    {
        dropInsertRows (*source, from, *target, to, copy);
        target->repaint();
    }
    theirs.clearSlotSelection();
    source->repaint();
}
