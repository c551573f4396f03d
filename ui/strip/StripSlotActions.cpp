// Insert slot actions: the menu commands a slot chooser reports (the plug-in
// menu's view switches and the search entries), the selection marks of the
// slots, and dragging inserts within a strip and onto another strip.
//
// The handlers change choosers and bookkeeping; the sync makes, loads and
// retires the effects (StripSync.cpp). A command picked in a slot's menu is
// no choice: the chooser goes back to what the slot held, a plug-in that is
// still loading included, so the load is not dropped. Message thread.

#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/AudioEngine.h"
#include "platform/A11y.h"
#include "plugins/HostedPluginEffect.h"
#include "plugins/PluginHost.h"
#include "ui/controls/Mods.h"
#include "ui/look/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
constexpr int searchAll = 0x3FFFFF00;
constexpr int viewByMaker = 0x3FFFFF01;
constexpr int viewByCategory = 0x3FFFFF02;
constexpr int flipGroupBuiltIn = 0x3FFFFF03;
constexpr int searchVst3 = 0x3FFFFF06;
/** Height of one insert row in the slot list. */
constexpr int slotRowHeight = 22;

juce::String fullStateOf (InsertEffect& effect)
{
    auto* hosted = dynamic_cast<HostedPluginEffect*> (&effect);
    if (hosted == nullptr || hosted->instance == nullptr)
        return {};
    juce::MemoryBlock block;
    hosted->instance->getStateInformation (block);
    return block.isEmpty() ? juce::String() : block.toBase64Encoding();
}
} // namespace

bool ChannelStrip::handleInsertMenuCommand (int k, int id)
{
    if (k < 0 || k >= 4 || id < searchAll || id > searchVst3)
        return false;
    const auto slot = (size_t) k;
    auto& box = insertBoxes[slot];
    int restore = 1;
    if (auto* effect = insertEffects[slot].get())
        restore = effect->typeCode();
    else if (pluginLoadId[slot] != 0)
        restore = pluginLoadId[slot];
    else if (absentPluginId[slot] != 0)
        restore = absentPluginId[slot];
    if (restore != 0 && box.indexOfItemId (restore) >= 0)
        box.setSelectedId (restore, juce::dontSendNotification);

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
    // The search entries open the plug-in browser's search popup, which the strip does not
    // carry yet: the slot keeps what it held.
    return true;
}

//==================================================================================================
// Selection marks of the slots (0..3 inserts, 4..7 sends).

void ChannelStrip::toggleSlotSelected (bool sends, int slot)
{
    if (slot < 0 || slot >= 4)
        return;
    auto& mark = slotSelected[(size_t) (slot + (sends ? 4 : 0))];
    mark = ! mark;
    refreshSlotSelectionMarks();
}

void ChannelStrip::clearSlotSelection()
{
    slotSelected.fill (false);
    refreshSlotSelectionMarks();
}

void ChannelStrip::refreshSlotSelectionMarks()
{
    for (int i = 0; i < 8; ++i)
    {
        auto& box = i < 4 ? insertBoxes[(size_t) i] : sendBoxes[(size_t) (i - 4)];
        if ((bool) box.getProperties().getWithDefault ("slotSel", false) != slotSelected[(size_t) i])
        {
            box.getProperties().set ("slotSel", slotSelected[(size_t) i]);
            box.repaint();
        }
    }
}

//==================================================================================================
// Copying, moving and removing inserts.

void ChannelStrip::copyInsertFrom (ChannelStrip& source, int from, int to, bool)
{
    if (from < 0 || from >= 4 || to < 0 || to >= 4)
        return;
    const int id = currentIdOf (source.insertBoxes[(size_t) from]);
    const bool bypassed = source.bypassButtons[(size_t) from].getToggleState();
    auto* effect = source.insertEffects[(size_t) from].get();
    if (id < 2)
    {
        removeInsert (to);
        return;
    }
    ensureInsertSlotItem (to, id, source.insertBoxes[(size_t) from].getText());
    setInsertSlotChoice (to, id, bypassed);
    bypassButtons[(size_t) to].setToggleState (bypassed, juce::dontSendNotification);
    engineChannel.insertBypassed[(size_t) to].store (bypassed);
    suppressEditorOpen[(size_t) to] = true; // a copy opens no editor

    if (id >= firstPluginTypeCode)
    {
        const auto state = effect != nullptr ? fullStateOf (*effect) : source.absentPluginState[(size_t) from];
        startPluginLoad (to, id, source.absentPluginName[(size_t) from], state, {}, false);
        return;
    }
    auto copy = effectCreator (id);
    if (copy != nullptr && effect != nullptr)
    {
        for (int i = 0; i < std::min (effect->numParams(), copy->numParams()); ++i)
            copy->setParamClamped (i, effect->getParam (i));
        for (int e = 0; e < std::min (effect->stateValueCount(), copy->stateValueCount()); ++e)
            copy->setStateValue (e, effect->stateValue (e));
    }
    if (copy != nullptr && programEngine != nullptr)
        copy->prepare (programEngine->currentRate.load(), programEngine->currentBlockMax.load());
    setInsertEffect (to, std::move (copy));
}

void ChannelStrip::moveInsert (int from, int to)
{
    if (from == to || from < 0 || from >= 4 || to < 0 || to >= 4)
        return;
    copyInsertFrom (*this, from, to, false);
    removeInsert (from);
}

void ChannelStrip::removeInsert (int k)
{
    if (k < 0 || k >= 4)
        return;
    setInsertSlotChoice (k, 1, false);
    bypassButtons[(size_t) k].setToggleState (false, juce::dontSendNotification);
    setInsertEffect (k, nullptr);
    absentPluginId[(size_t) k] = 0;
    pluginLoadId[(size_t) k] = 0;
    ++pluginLoadGeneration[(size_t) k]; // a load under way lands nowhere
    updateVisibleInsertSlots (this);
}

std::vector<int> ChannelStrip::dropInsertRows (ChannelStrip& source, int sourceSlot, ChannelStrip& target, int targetSlot, bool copy)
{
    std::vector<int> rows;
    if (source.slotSelected[(size_t) sourceSlot])
        for (int j = 0; j < 4; ++j)
            if (source.slotSelected[(size_t) j] && currentIdOf (source.insertBoxes[(size_t) j]) > 1)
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
        target.copyInsertFrom (source, row, to, rows.size() > 1);
        placed.push_back (row);
    }
    if (! copy)
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            source.removeInsert (*it);
    if (placed.size() >= 2)
        A11y::announce (juce::String ((int) placed.size()) + (copy ? tr (" inserts copied") : tr (" inserts moved")));
    return placed;
}

//==================================================================================================
// The drag gestures.

std::pair<ChannelStrip*, int> ChannelStrip::slotTargetAt (juce::Point<int> screenPos) const
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return { nullptr, -1 };
    for (auto* child : parent->getChildren())
    {
        auto* s = dynamic_cast<ChannelStrip*> (child);
        if (s == nullptr || ! s->isVisible() || ! s->insertViewport.getScreenBounds().contains (screenPos))
            continue;
        int lastFilled = -1;
        for (int j = 0; j < 4; ++j)
            if (currentIdOf (s->insertBoxes[(size_t) j]) > 1)
                lastFilled = j;
        const int y = s->insertContent.getLocalPoint (nullptr, screenPos).y;
        return { s, std::clamp (y / slotRowHeight, 0, std::min (3, lastFilled + 1)) };
    }
    return { nullptr, -1 };
}

void ChannelStrip::beginInsertSlotDrag (int k, const juce::MouseEvent& e)
{
    if (! slotSelected[(size_t) k])
        clearSlotSelection();
    if (currentIdOf (insertBoxes[(size_t) k]) < 2)
        return;
    slotDrag = { true, this, this, k, k };
    trackInsertSlotDrag (k, e);
}

void ChannelStrip::trackInsertSlotDrag (int, const juce::MouseEvent& e)
{
    if (! slotDrag.active)
        return;
    const auto [strip, row] = slotTargetAt (e.getScreenPosition());
    if (strip == slotDrag.target.getComponent() && row == slotDrag.targetSlot)
        return;
    for (auto* s : { slotDrag.target.getComponent(), strip, slotDrag.source.getComponent() })
        if (s != nullptr)
            s->repaint();
    slotDrag.target = strip;
    slotDrag.targetSlot = row;
}

void ChannelStrip::dropInsertSlots (int k, const juce::MouseEvent& e)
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
    if (target == source)
    {
        if (copy)
            source->copyInsertFrom (*source, from, to, false);
        else
            source->moveInsert (from, to);
    }
    else
    {
        dropInsertRows (*source, from, *target, to, copy);
        target->repaint();
    }
    source->clearSlotSelection();
    source->repaint();
}
