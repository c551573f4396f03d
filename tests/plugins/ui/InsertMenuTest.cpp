// The INSERT menu's plug-in part as golden text dumps (see MenuDump.h for the
// format and how to regenerate the files) over a host with fake descriptions.

#include "tests/plugins/ui/MenuDump.h"
#include "tests/plugins/ui/PluginUiTestSupport.h"

namespace
{
using pluginui::addDescription;
using pluginui::fakeDescription;

// Builds the insert menu over one prepared host and compares it, as text, with stored dumps. The
// constructor fills the host with descriptions picked for their sorting and naming cases, and each
// golden test changes a few settings before it dumps the menu. The last tests go further: they
// check the names of recent entries directly, and operate the menu's switch rows to see the effect
// on the host, its listeners and the saved preferences.
class InsertMenu : public ::testing::Test
{
protected:
    InsertMenu()
    {
        // A maker and name in both formats; no maker; a user category "Other";
        // makers that differ only in letter case; names in both letter cases.
        bigVerbAu = addDescription (host, fakeDescription ("Big Verb", "Acme", "AudioUnit", "Effect"));
        bigVerbVst3 = addDescription (host, fakeDescription ("Big Verb", "Acme", "VST3", "Fx|Reverb|Stereo"));
        addDescription (host, fakeDescription ("Lonely Gate", "", "VST3", "Fx|Dynamics"));
        const auto odd = fakeDescription ("Odd Thing", "zeta labs", "VST3", "Fx");
        // The category is keyed by the identifier string and set before the description is added,
        // so it is in place when the host takes the plug-in in.
        host.userCategories[odd.createIdentifierString()] = "Other";
        addDescription (host, odd);
        addDescription (host, fakeDescription ("beta Comp", "Zeta Labs", "VST3", "Fx|Dynamics|Stereo"));
        addDescription (host, fakeDescription ("Alpha Comp", "Zeta Labs", "VST3", "Fx"));
        addDescription (host, fakeDescription ("Wide Pan", "Acme", "AudioUnit", "Panner"));
        const auto hidden = fakeDescription ("Hidden Hum", "Acme", "VST3", "Fx|Tools");
        // Disabled before it is added. Its code is still kept, so that the recent list below can
        // refer to a plug-in the user has hidden.
        host.disabled.insert (hidden.createIdentifierString());
        hiddenCode = addDescription (host, hidden);
        piano = addDescription (host, fakeDescription ("Piano Synth", "Acme", "VST3", "Instrument|Synth", true));
        addDescription (host, fakeDescription ("Kit", "Acme", "AudioUnit", "Synth", true));
        addDescription (host, fakeDescription ("Boom Box", "Acme", "VST3", "Instrument", true));

        // Mixes hosted plug-ins, a disabled one and built-in effects. A built-in entry is "b:"
        // followed by its menu item id, so "b:4" refers to item 4.
        host.recent = { host.insertIdFor (bigVerbAu), "b:9", host.insertIdFor (hiddenCode), host.insertIdFor (bigVerbVst3), "b:4" };
    }

    // currentCode is what the slot holds now, with 0 for an empty slot. Without built-ins the host
    // gets a null menu.
    juce::String dump (bool forInstruments, int currentCode, bool withBuiltIn = true)
    {
        juce::PopupMenu menu;
        menu.addItem (InsertMenuIds::empty, "- Empty -");
        const auto builtIn = pluginui::builtInMenu (host.groupBuiltIn);
        host.addInsertMenuItems (menu, forInstruments, withBuiltIn ? &builtIn : nullptr, currentCode);
        return pluginui::dumpMenu (menu);
    }

    // Declared before host, whose initialiser uses the folder. Members are destroyed in reverse
    // order, so the folder also outlasts the host.
    testkit::TempDataFolder temp;
    PluginHost host { pluginui::hostOptions (temp.root().getChildFile ("ZantuMix"), false) };
    int bigVerbAu = 0, bigVerbVst3 = 0, hiddenCode = 0, piano = 0;
};
} // namespace

TEST_F (InsertMenu, effectSlotByCategoryWithAHostedPluginInTheSlot)
{
    pluginui::expectGolden (dump (false, bigVerbAu), "effect-by-category.txt");
}

TEST_F (InsertMenu, effectSlotByManufacturerWithAnEmptySlot)
{
    // 0 arranges by manufacturer and 1 by category.
    host.menuView = 0;
    host.groupBuiltIn = false;
    pluginui::expectGolden (dump (false, 0), "effect-by-manufacturer.txt");
}

TEST_F (InsertMenu, anUnknownMenuViewArrangesByManufacturerAndTicksNoArrangementRow)
{
    // Neither of the two known views, so no arrangement row can match it. The current code 4 is a
    // built-in effect.
    host.menuView = 2;
    pluginui::expectGolden (dump (false, 4), "effect-view-2-builtin-current.txt");
}

TEST_F (InsertMenu, withTheAudioUnitsFilteredOutTheirRecentEntryGoesAndTheVst3TwinLosesItsSuffix)
{
    host.formatFilter = 2;
    // The filter is a plain field, so the lists have to be rebuilt before the menu reflects it.
    host.rebuildLists();
    pluginui::expectGolden (dump (false, bigVerbVst3), "effect-vst3-only.txt");
}

TEST_F (InsertMenu, instrumentSlotListsInstrumentsWithoutBuiltInsOrTheGroupingRow)
{
    pluginui::expectGolden (dump (true, piano, false), "instrument.txt");
}

TEST_F (InsertMenu, withoutPluginsOfTheKindOnlyTheNoticeFollowsTheBuiltIns)
{
    // A second folder keeps this empty host apart from the fixture's host and its data.
    testkit::TempDataFolder otherTemp;
    PluginHost empty (pluginui::hostOptions (otherTemp.root().getChildFile ("ZantuMix"), false));
    empty.recent = { "b:4" };
    juce::String both;
    for (const bool instruments : { false, true })
    {
        juce::PopupMenu menu;
        menu.addItem (InsertMenuIds::empty, "- Empty -");
        const auto builtIn = pluginui::builtInMenu (true);
        empty.addInsertMenuItems (menu, instruments, instruments ? nullptr : &builtIn, 4);
        // Both dumps go into one golden file, and the heading lines tell them apart.
        both << (instruments ? "# instrument slot\n" : "# effect slot\n") << pluginui::dumpMenu (menu);
    }
    pluginui::expectGolden (both, "no-plugins.txt");
}

TEST_F (InsertMenu, aRecentBuiltInEffectIsNamedAsTheMenuNamesIt)
{
    // A recent Opto Comp (47, which only the FX Chain's catalogue makes) was listed as "- Empty -".
    host.recent = { "b:47", "b:4" };
    // A small built-in menu made by hand, so the expected names can come only from these two
    // items.
    juce::PopupMenu builtIn, menu;
    builtIn.addItem (47, "Opto Comp");
    builtIn.addItem (4, "Compressor");
    host.addInsertMenuItems (menu, false, &builtIn, 0);
    const auto lines = pluginui::dumpMenu (menu);
    EXPECT_TRUE (lines.contains ("header \"Recent\"\nitem 47 \"Opto Comp\"\nitem 4 \"Compressor\"\n")) << lines;
}

TEST_F (InsertMenu, switchRowsWriteThePreferencesAndBroadcastOnce)
{
    juce::PopupMenu menu;
    const auto builtIn = pluginui::builtInMenu (true);
    host.addInsertMenuItems (menu, false, &builtIn, 0);
    std::map<int, SwitchRow*> rows;
    // true makes the iterator enter submenus as well, so a switch row is found wherever it sits.
    juce::PopupMenu::MenuItemIterator items (menu, true);
    while (items.next())
        if (auto* row = dynamic_cast<SwitchRow*> (items.getItem().customComponent.get()))
            rows[items.getItem().itemID] = row;
    // With all three rows present, the lookups by id below do not insert null pointers.
    ASSERT_EQ (rows.size(), 3u);

    struct Counter : juce::ChangeListener
    {
        int calls = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    } counter;
    host.addChangeListener (&counter);
    const auto prefs = host.dataFolder().getChildFile (PluginHost::prefsFileName);

    // The steps build on each other: each expected pair includes what earlier steps left behind.
    // The last step, for example, still expects groupBuiltIn to be false from the step before.
    const struct
    {
        int id;
        int menuView;
        bool groupBuiltIn;
    } steps[] = {
        { InsertMenuIds::byManufacturer, 0, true },
        { InsertMenuIds::byManufacturer, 0, true }, // already so: still saved and broadcast
        { InsertMenuIds::groupBuiltIn, 0, false },
        { InsertMenuIds::byCategory, 1, false },
    };
    for (const auto& step : steps)
    {
        (void) prefs.deleteFile();
        // The preferences file has just been deleted and the count starts at zero, so whatever is
        // found afterwards comes from this one toggle.
        counter.calls = 0;
        rows[step.id]->toggle();
        // Change messages are delivered through the message loop, so it has to run before the
        // calls are counted.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        EXPECT_EQ (host.menuView, step.menuView);
        EXPECT_EQ (host.groupBuiltIn, step.groupBuiltIn);
        EXPECT_EQ (counter.calls, 1);
        const auto xml = juce::parseXML (prefs.loadFileAsString());
        ASSERT_NE (xml, nullptr);
        // -1 matches no expected value, so a missing attribute fails instead of passing for 0.
        EXPECT_EQ (xml->getIntAttribute ("menuView", -1), step.menuView);
        EXPECT_EQ (xml->getIntAttribute ("groupBuiltIn", -1), step.groupBuiltIn ? 1 : 0);
        // Both arrangement rows are checked after every step, because switching one on has to show
        // in the other without building the menu again.
        EXPECT_EQ (rows[InsertMenuIds::byCategory]->isOn(), step.menuView == 1);
        EXPECT_EQ (rows[InsertMenuIds::byManufacturer]->isOn(), step.menuView == 0);
    }
    // counter is a local and the host outlives it, so it must be removed before the test returns.
    host.removeChangeListener (&counter);
}
