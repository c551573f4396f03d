// StripInsertMenus: the effect menu of an insert slot (the slot menu and the
// editor's effect menu are StripSlotMenu.cpp, the search popup
// StripInsertSearch.cpp).
//
// A slot's item list is built the first time its chooser opens and rebuilt
// only when the selection differs from the one it was built for (so ticks
// follow it) or when the known plug-ins change. The built-in effects form a
// menu of their own, which the plug-in host places inside its part of the
// list; their codes, texts, order and categories come from the built-in
// effect table (effects/core/BuiltInEffects.h). Message thread.

#include "ui/strip/StripInsertMenus.h"
#include "effects/core/BuiltInEffects.h"
#include "mixer/InsertMenuChoices.h"
#include "plugins/PluginHost.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
constexpr int searchDefault = 0x3FFFFF04;
using BuiltInEffects::channelStripCode;
using BuiltInEffects::fxChainCode;

/** The built-in effects of the insert menu, in menu order. */
constexpr auto builtInEffects = BuiltInEffects::menuRows();

// Both multi-effects have rows (reading a missing row is no constant expression).
static_assert (BuiltInEffects::find (channelStripCode)->code == channelStripCode && BuiltInEffects::find (fxChainCode)->code == fxChainCode);

/** The translated display name of a multi-effect. */
juce::String multiEffectName (int code)
{
    return tr (BuiltInEffects::find (code)->name);
}

/** The host's search rows of the built-in effects: the two multi-effects, then the list. */
std::vector<PluginSearch::Entry> builtInSearchRows()
{
    std::vector<PluginSearch::Entry> rows;
    rows.push_back ({ channelStripCode, multiEffectName (channelStripCode), {}, "Multi Effects", 1 });
    rows.push_back ({ fxChainCode, multiEffectName (fxChainCode), {}, "Multi Effects", 1 });
    for (const auto* row : builtInEffects)
        rows.push_back ({ row->code, tr (BuiltInEffects::menuText (*row)), {}, row->category, 1 });
    return rows;
}

/** The built-in menu with the current effect ticked, grouped by category when the host asks. */
juce::PopupMenu builtInMenuFor (int currentId, bool grouped)
{
    juce::PopupMenu menu;
    menu.addItem (searchDefault, tr ("Search Default"));
    menu.addSeparator();
    menu.addItem (channelStripCode, multiEffectName (channelStripCode), true, currentId == channelStripCode);
    menu.addItem (fxChainCode, multiEffectName (fxChainCode), true, currentId == fxChainCode);
    menu.addSeparator();
    if (! grouped)
    {
        for (const auto* row : builtInEffects)
            menu.addItem (row->code, tr (BuiltInEffects::menuText (*row)), true, row->code == currentId);
        return menu;
    }
    for (const auto& category : EffectUi::menuCategories())
    {
        juce::PopupMenu sub;
        bool holdsCurrent = false;
        for (const auto* row : builtInEffects)
            if (category == row->category)
            {
                sub.addItem (row->code, tr (BuiltInEffects::menuText (*row)), true, row->code == currentId);
                holdsCurrent = holdsCurrent || row->code == currentId;
            }
        if (sub.getNumItems() > 0)
            menu.addSubMenu (tr (category), sub, true, nullptr, holdsCurrent);
    }
    return menu;
}
} // namespace

//==================================================================================================
void StripInsertMenus::refreshInsertSlotMenu (int slot)
{
    if (slot < 0 || slot >= 4)
        return;
    const auto k = (size_t) slot;
    auto& box = insertsSection.insertBoxes[k];
    const int id = box.getSelectedId();
    if (insertMenuBuilt[k] && insertMenuBuiltForId[k] == id)
        return;
    insertMenuBuilt[k] = true;
    insertMenuBuiltForId[k] = id;
    ++insertMenuBuilds[k];
    box.clear (juce::dontSendNotification);
    buildInsertMenu (box, slot, id);

    auto& host = PluginHost::instance();
    if (id >= BuiltInEffects::firstHostedCode && host.effectCodes.count (id) == 0 && host.instrumentCodes.count (id) == 0)
    {
        auto name = channel.heldInsertName ((int) k);
        if (name.isEmpty())
            name = "plug-in";
        box.addItem (host.nameForCode (id).isNotEmpty() ? name : tr ("(missing) ") + name, id);
    }
    box.setSelectedId (id, juce::dontSendNotification);
    // What the slot showed is its choice (none when it showed nothing).
    channel.runEdit (ChannelEdit::set ("insert", id, slot, ChannelEdit::Reach::alone));
}

void StripInsertMenus::buildInsertMenu (juce::ComboBox& box, int slot, int currentId)
{
    box.addItem (tr ("- Empty -"), 1);
    auto& host = PluginHost::instance();
    if (InsertMenuChoices::listsInstruments (channel.identity().type, slot))
    {
        host.addInsertMenuItems (*box.getRootMenu(), true, nullptr, currentId);
        return;
    }
    host.searchEntries = builtInSearchRows();
    const auto builtIn = builtInMenuFor (currentId, host.groupBuiltIn);
    host.addInsertMenuItems (*box.getRootMenu(), false, &builtIn, currentId);
}
