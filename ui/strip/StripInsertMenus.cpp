// StripInsertMenus: the effect menu of an insert slot (the slot menu and the
// editor's effect menu are StripSlotMenu.cpp, the search popup
// StripInsertSearch.cpp).
//
// A slot's item list is built the first time its chooser opens and rebuilt
// only when the selection differs from the one it was built for (so ticks
// follow it) or when the known plug-ins change. The built-in effects form a
// menu of their own, which the plug-in host places inside its part of the
// list. Message thread.

#include "ui/strip/StripInsertMenus.h"
#include "effects/registry/EffectRegistry.h"
#include "plugins/PluginHost.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
constexpr int firstHostedCode = 0x40000000;
constexpr int searchDefault = 0x3FFFFF04;
constexpr int channelStripCode = 42;
constexpr int fxChainCode = 37;

/** The built-in effects of the insert menu, in menu order (type code, English name). */
constexpr std::pair<int, const char*> builtInEffects[] = {
    { 3, "EQ" },
    { 33, "EQ 32" },
    { 2, "Gate" },
    { 16, "Expander" },
    { 10, "Compander" },
    { 4, "Compressor" },
    { 47, "Opto Comp" },
    { 48, "FET Comp" },
    { 44, "Vizera Div-a" },
    { 28, "Multiband Compressor" },
    { 29, "Ducking" },
    { 30, "Voice Denoise" },
    { 11, "De-esser" },
    { 9, "Limiter" },
    { 49, "Utility" },
    { 60, "Sample Delay" },
    { 72, "Console EQ" },
    { 73, "Plate Reverb" },
    { 121, "Studio Preamp" },
    { 74, "Bass Contour" },
    { 81, "Digital Hall" },
    { 79, "Sibilance Control" },
    { 66, "Auto Wah" },
    { 67, "Bitcrusher" },
    { 106, "Halo" },
    { 80, "Dimension Chorus" },
    { 68, "Sub Booster" },
    { 69, "Megaphone" },
    { 51, "Hum Remover" },
    { 52, "Loudness Target" },
    { 54, "Feedback Killer" },
    { 55, "Voice Changer" },
    { 56, "Pitch Corrector" },
    { 53, "De-plosive + De-click" },
    { 57, "Passive EQ" },
    { 58, "Tape Machine" },
    { 59, "Tube Comp" },
    { 7, "Chorus" },
    { 21, "Phaser" },
    { 22, "Flanger" },
    { 23, "Distortion" },
    { 24, "Saturator" },
    { 25, "Analog Warmer" },
    { 17, "Harmonizer" },
    { 32, "Transposer" },
    { 6, "Delay" },
    { 18, "Auto Pan" },
    { 26, "Tremolo" },
    { 20, "Env Shaper" },
    { 5, "Reverb" },
    { 38, "Gate Reverb" },
    { 39, "Non-Lin Reverb" },
    { 40, "Vocal Reverb" },
    { 41, "Studio Vocal Reverb" },
    { 12, "Tempo Detector" },
    { 13, "Meter" },
    { 43, "VU Meter" },
    { 45, "Vinyl Noise" },
    { 46, "Tape Stop" },
    { 14, "Spectrum" },
    { 31, "Output Router" },
    { 27, "Test Tone" },
    { 114, "Vazad Ozovi" },
    { 115, "Meter Suite" },
    { 116, "DJ FX" },
};

/** The host's search rows of the built-in effects: the two multi-effects, then the list. */
std::vector<PluginSearch::Entry> builtInSearchRows()
{
    std::vector<PluginSearch::Entry> rows;
    rows.push_back ({ channelStripCode, tr ("Channel Strip"), {}, "Multi Effects", 1 });
    rows.push_back ({ fxChainCode, tr ("FX Chain"), {}, "Multi Effects", 1 });
    for (const auto& [code, name] : builtInEffects)
        rows.push_back ({ code, tr (name), {}, EffectUi::categoryOfDetailed (tr (name)), 1 });
    return rows;
}

/** The built-in menu with the current effect ticked, grouped by category when the host asks. */
juce::PopupMenu builtInMenuFor (int currentId, bool grouped)
{
    juce::PopupMenu menu;
    menu.addItem (searchDefault, tr ("Search Default"));
    menu.addSeparator();
    menu.addItem (channelStripCode, tr ("Channel Strip"), true, currentId == channelStripCode);
    menu.addItem (fxChainCode, tr ("FX Chain"), true, currentId == fxChainCode);
    menu.addSeparator();
    if (! grouped)
    {
        for (const auto& [code, name] : builtInEffects)
            menu.addItem (code, tr (name), true, code == currentId);
        return menu;
    }
    for (const auto& category : EffectUi::menuCategories())
    {
        juce::PopupMenu sub;
        bool holdsCurrent = false;
        for (const auto& [code, name] : builtInEffects)
            if (EffectUi::categoryOfDetailed (tr (name)) == category)
            {
                sub.addItem (code, tr (name), true, code == currentId);
                holdsCurrent = holdsCurrent || code == currentId;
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
    auto& box = strip.insertsSection.insertBoxes[k];
    const int id = box.getSelectedId();
    if (insertMenuBuilt[k] && insertMenuBuiltForId[k] == id)
        return;
    insertMenuBuilt[k] = true;
    insertMenuBuiltForId[k] = id;
    ++insertMenuBuilds[k];
    box.clear (juce::dontSendNotification);
    buildInsertMenu (box, slot, id);

    auto& host = PluginHost::instance();
    if (id >= firstHostedCode && host.effectCodes.count (id) == 0 && host.instrumentCodes.count (id) == 0)
    {
        auto name = strip.channel().effects()[k] != nullptr ? strip.channel().effects()[k]->name() : strip.channel().inserts().absentPluginName[k];
        if (name.isEmpty())
            name = "plug-in";
        box.addItem (host.nameForCode (id).isNotEmpty() ? name : tr ("(missing) ") + name, id);
    }
    box.setSelectedId (id, juce::dontSendNotification);
}

void StripInsertMenus::buildInsertMenu (juce::ComboBox& box, int slot, int currentId)
{
    box.addItem (tr ("- Empty -"), 1);
    auto& host = PluginHost::instance();
    if (slot == 0 && strip.channel().identity().type == ChannelStrip::Instrument)
    {
        host.addInsertMenuItems (*box.getRootMenu(), true, nullptr, currentId);
        return;
    }
    host.searchEntries = builtInSearchRows();
    const auto builtIn = builtInMenuFor (currentId, host.groupBuiltIn);
    host.addInsertMenuItems (*box.getRootMenu(), false, &builtIn, currentId);
}
