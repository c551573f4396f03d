// The INSERT menu over real plug-ins scanned through the scanner child: the zam
// VST3s, the project's test VST3 and five mda LV2s.

#include "tests/plugins/ui/MenuDump.h"
#include "tests/plugins/ui/PluginUiTestSupport.h"

namespace
{
/** The titles of a submenu's direct items and submenus, separators as "-". */
juce::String titles (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        out.add (items.getItem().isSeparator ? juce::String ("-") : items.getItem().text);
    return out.joinIntoString (" | ");
}

const juce::PopupMenu* submenu (const juce::PopupMenu& menu, const juce::String& title)
{
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().text == title)
            return items.getItem().subMenu.get();
    return nullptr;
}

std::vector<int> hostedIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (items.getItem().itemID >= PluginHost::firstHostedCode && items.getItem().subMenu == nullptr)
            ids.push_back (items.getItem().itemID);
    std::sort (ids.begin(), ids.end());
    ids.erase (std::unique (ids.begin(), ids.end()), ids.end());
    return ids;
}
} // namespace

TEST (RealPluginMenu, scannedPluginsAppearByFormatAndCategoryAndEveryListedIdMakesAnEffect)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "zam VST3 plug-ins are not scanned in sanitizer builds";
#endif
    testkit::TempDataFolder temp;
    PluginHost host (pluginui::hostOptions (temp.root().getChildFile ("ZantuMix"), true));
    host.loadKnownPlugins();
    if (! pluginui::scanRealPlugins (host).complete())
        GTEST_SKIP() << "zam-plugins, mda-lv2 or the test plug-in is missing";

    juce::PopupMenu effects;
    const auto builtIn = pluginui::builtInMenu (true);
    host.addInsertMenuItems (effects, false, &builtIn, 0);
    const auto* vst3 = submenu (effects, "VST3 Plug-In");
    const auto* lv2 = submenu (effects, "LV2 Plug-In");
    ASSERT_NE (vst3, nullptr) << pluginui::dumpMenu (effects);
    ASSERT_NE (lv2, nullptr) << pluginui::dumpMenu (effects);
    // Every zam "...|Mono" plug-in is a utility (the delays among them); LV2 has no search item.
    EXPECT_EQ (titles (*vst3), "Search VST3 | - | Dynamics | EQ | Reverb | Utility | - | By manufacturer");
    EXPECT_EQ (titles (*lv2), "Distortion | Dynamics | Imaging | Utility | - | By manufacturer");
    EXPECT_EQ (submenu (effects, "Audio Unit Plug-In"), nullptr);

    juce::PopupMenu instruments;
    host.addInsertMenuItems (instruments, true, nullptr, 0);
    const auto* lv2Instruments = submenu (instruments, "LV2 Instrument");
    ASSERT_NE (lv2Instruments, nullptr) << pluginui::dumpMenu (instruments);
    EXPECT_EQ (submenu (instruments, "VST3 Instrument"), nullptr);
    const auto instrumentIds = hostedIds (instruments);
    for (const auto code : instrumentIds)
        EXPECT_TRUE (host.nameForCode (code).startsWith ("MDA ")) << host.nameForCode (code);
    // The drum generator is described as an effect (it takes audio in); were it an
    // instrument it would come first, under Drums.
    EXPECT_EQ (titles (*lv2Instruments), "Other | - | By manufacturer");

    auto ids = hostedIds (effects);
    ids.insert (ids.end(), instrumentIds.begin(), instrumentIds.end());
    EXPECT_EQ (ids.size(), host.effectCodes.size() + host.instrumentCodes.size());
    for (const auto code : ids)
    {
        juce::String error;
        EXPECT_NE (host.createEffect (code, error), nullptr) << host.nameForCode (code) << ": " << error;
    }
    host.knownList.setCustomScanner (nullptr);
}
