// The effect menu of an insert slot (built-in effects once each, grouped by
// category, the instrument slot, a missing plug-in, lazy rebuilds), a choice
// in it reaching the slot, and the slot's editor window.

#include "MenuDump.h"
#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "effects/core/InsertEffect.h"
#include "plugins/PluginHost.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripInternals.h"

#include <map>

namespace
{
// Builds a strip's insert-slot menus, reads them back from the slot's combo box, and follows a
// choice through to the channel's effect and its editor window. Tests work through StripInternals:
// a choice is set, refreshInsertSlotMenu brings the box's menu up to date, and the static helpers
// walk the result. The choice becomes an effect in the channel at the next tickMixer. The host's
// grouping flag and the interface language outlive a test, so their old values have to come back
// afterwards.
struct InsertMenus : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        groupedBefore = PluginHost::instance().groupBuiltIn;
    }
    void TearDown() override
    {
        PluginHost::instance().groupBuiltIn = groupedBefore;
        StripFixture::TearDown();
    }

    /** Every item id of the slot's menu, submenus included, with how often it appears. */
    static std::map<int, int> idCounts (ChannelStrip& s, int k)
    {
        std::map<int, int> counts;
        // The recursive walk also yields separators and the parents of submenus; skipping id 0 and
        // parents leaves the rows that stand for a choice.
        for (juce::PopupMenu::MenuItemIterator it (*StripControls::insertBox (s, k).getRootMenu(), true); it.next();)
            if (it.getItem().itemID != 0 && it.getItem().subMenu == nullptr)
                ++counts[it.getItem().itemID];
        return counts;
    }

    /** The "Default Plug-In" submenu of the slot's menu, in the interface language (empty when there is none). */
    static juce::PopupMenu builtInOf (ChannelStrip& s, int k)
    {
        // The submenu is returned by value, so the result survives a later rebuild of the box's
        // menu. The iterator keeps a pointer to the menu it walks, which is why callers that
        // iterate first store the result in a local.
        for (juce::PopupMenu::MenuItemIterator it (*StripControls::insertBox (s, k).getRootMenu(), true); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text == tr ("Default Plug-In"))
                return *it.getItem().subMenu;
        return {};
    }

    bool groupedBefore = true;
};

// Codes expected inside the category submenus, 65 in all; 1, 37 and 42 are checked apart from
// these. An added effect needs its code here and its category's total raised in the first test, or
// the two no longer agree.
constexpr int builtInCodes[] = { 3, 33, 2, 16, 10, 4, 47, 48, 44, 28, 29, 30, 11, 9, 49, 60, 72,
                                 73, 121, 74, 81, 79, 66, 67, 106, 80, 68, 69, 51, 52, 54, 55, 56, 53,
                                 57, 58, 59, 7, 21, 22, 23, 24, 25, 17, 32, 6, 18, 26, 20, 5, 38,
                                 39, 40, 41, 12, 13, 43, 45, 46, 14, 31, 27, 114, 115, 116 };
} // namespace

TEST_F (InsertMenus, everyBuiltInEffectAppearsOnceGroupedByCategory)
{
    PluginHost::instance().groupBuiltIn = true;
    auto& s = make();
    StripInternals::of (s).insertMenus.refreshInsertSlotMenu (1);
    const auto counts = idCounts (s, 1);
    for (const int code : builtInCodes)
        EXPECT_EQ (counts.count (code) ? counts.at (code) : 0, 1) << code;
    EXPECT_EQ (counts.at (1), 1);
    EXPECT_EQ (counts.at (42), 1);
    EXPECT_EQ (counts.at (37), 1);

    std::map<juce::String, int> sizes;
    const auto builtIn = builtInOf (s, 1);
    for (juce::PopupMenu::MenuItemIterator it (builtIn); it.next();)
        if (it.getItem().subMenu != nullptr)
            sizes[it.getItem().text] = it.getItem().subMenu->getNumItems();
    // The totals add up to 13 + 5 + 4 + 10 + 9 + 4 + 12 + 5 + 3 = 65, the length of builtInCodes;
    // getNumItems leaves separators out. Comparing whole maps also catches a category that is
    // extra or empty.
    const std::map<juce::String, int> expected { { "Dynamics", 13 }, { "Cleanup", 5 }, { "Equaliser", 4 }, { "Time and space", 10 }, { "Modulation", 9 }, { "Pitch", 4 }, { "Colour", 12 }, { "Metering", 5 }, { "Utility", 3 } };
    EXPECT_EQ (sizes, expected); // no Imaging
}

TEST_F (InsertMenus, eachBuiltInEffectKeepsItsCategoryInBothLanguages)
{
    // The Tempo Detector fell under Utility in Indonesian: its category was looked up by its translated name.
    PluginHost::instance().groupBuiltIn = true;
    // Each call takes a new strip, whose menu has not been built yet, so the refresh builds it in
    // the language just stored.
    auto categoriesIn = [this] (int language)
    {
        uiLanguage.store (language);
        auto& s = make();
        StripInternals::of (s).insertMenus.refreshInsertSlotMenu (1);
        std::map<int, juce::String> menu, search;
        const auto builtIn = builtInOf (s, 1);
        // Submenu titles are translated, so each one is matched by translating the known
        // categories, and the untranslated name is stored. That makes the maps of two languages
        // comparable.
        for (juce::PopupMenu::MenuItemIterator it (builtIn); it.next();)
            if (it.getItem().subMenu != nullptr)
                for (const auto& category : EffectUi::menuCategories())
                    if (tr (category) == it.getItem().text)
                        for (juce::PopupMenu::MenuItemIterator inner (*it.getItem().subMenu); inner.next();)
                            menu[inner.getItem().itemID] = category;
        for (const auto& entry : StripInternals::of (s).insertMenus.insertSearchEntries (1))
            search[entry.id] = entry.category;
        uiLanguage.store (0);
        return std::pair { menu, search };
    };
    const auto english = categoriesIn (0), indonesian = categoriesIn (1);
    EXPECT_EQ (english.first.at (12), "Metering");
    // A title that matched no category would leave its effects out: losing Utility with its 3
    // would give 62 instead of 65. Without this check two equally incomplete maps would still
    // compare equal.
    EXPECT_EQ (english.first.size(), std::size (builtInCodes));
    EXPECT_EQ (indonesian.first, english.first);
    EXPECT_EQ (indonesian.second, english.second);
}

TEST_F (InsertMenus, theCurrentEffectIsTickedAndItsCategoryToo)
{
    PluginHost::instance().groupBuiltIn = true;
    auto& s = make();
    // No refresh has filled this box yet, so the item is ensured before it is chosen. The switch
    // to 6 below goes without, as the menu is built by then.
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (0, 37, {});
    StripInternals::of (s).insertsSection.setInsertSlotChoice (0, 37, false);
    StripInternals::of (s).insertMenus.refreshInsertSlotMenu (0);
    EXPECT_TRUE (dumpMenu (builtInOf (s, 0)).contains ("37|FX Chain|on|ticked"));

    StripInternals::of (s).insertsSection.setInsertSlotChoice (0, 6, false); // Delay
    StripInternals::of (s).insertMenus.refreshInsertSlotMenu (0);
    const auto lines = dumpMenu (builtInOf (s, 0));
    EXPECT_TRUE (lines.contains ("37|FX Chain|on|"));
    EXPECT_TRUE (lines.contains ("  6|Delay|on|ticked"));
    EXPECT_EQ (StripControls::insertBox (s, 0).getSelectedId(), 6);

    PluginHost::instance().groupBuiltIn = false;
    // A refresh with an unchanged choice keeps the menu it has, so a new grouping flag alone would
    // not show; clearing the built mark forces the flat menu to be made.
    StripInternals::of (s).insertMenus.insertMenuBuilt[0] = false;
    StripInternals::of (s).insertMenus.refreshInsertSlotMenu (0);
    EXPECT_TRUE (dumpMenu (builtInOf (s, 0)).contains ("6|Delay|on|ticked")); // flat, no submenus
}

TEST_F (InsertMenus, anInstrumentsFirstSlotOffersNoBuiltInEffects)
{
    auto& s = make (ChannelStrip::Instrument);
    StripInternals::of (s).insertMenus.refreshInsertSlotMenu (0);
    StripInternals::of (s).insertMenus.refreshInsertSlotMenu (1);
    const auto first = idCounts (s, 0), second = idCounts (s, 1);
    EXPECT_EQ (first.count (4), 0u);
    EXPECT_EQ (first.count (42), 0u);
    EXPECT_EQ (first.count (1), 1u);
    EXPECT_EQ (second.count (4), 1u);
}

TEST_F (InsertMenus, aMissingPluginKeepsItsNameAndStaysSelected)
{
    auto& s = make();
    struct Case
    {
        int slot;
        int code;
        juce::String remembered;
        juce::String shown;
    };
    for (const auto& c : { Case { 1, 0x40000777, "Old Verb", "(missing) Old Verb" }, Case { 2, 0x40000778, "", "(missing) plug-in" } })
    {
        auto& held = ChannelModelTestAccess::inserts (s.channel().model());
        const auto slot = (size_t) c.slot;
        // rememberAbsent takes several fields of the slot at once, so the present id and preset
        // name are passed back and the name is what changes.
        held.rememberAbsent (slot, held.absentPluginId (slot), c.remembered, held.absentPresetName (slot), std::nullopt);
        StripInternals::of (s).insertsSection.ensureInsertSlotItem (c.slot, c.code, c.remembered);
        StripInternals::of (s).insertsSection.setInsertSlotChoice (c.slot, c.code, false);
        // The rebuilt menu has to carry an item for this missing plug-in: a combo box reports id 0
        // when none of its items has the selected id.
        StripInternals::of (s).insertMenus.refreshInsertSlotMenu (c.slot);
        auto& box = StripControls::insertBox (s, c.slot);
        EXPECT_EQ (box.getSelectedId(), c.code);
        EXPECT_EQ (box.getText(), c.shown);
    }
}

// insertMenuBuilds counts real builds: two refreshes with one choice give 1, and a changed choice
// raises it to 2 on the next refresh.
TEST_F (InsertMenus, reopeningWithTheSameChoiceBuildsNothing)
{
    auto& s = make();
    StripInternals::of (s).insertMenus.refreshInsertSlotMenu (2);
    StripInternals::of (s).insertMenus.refreshInsertSlotMenu (2);
    EXPECT_EQ (StripInternals::of (s).insertMenus.insertMenuBuilds[2], 1);
    StripInternals::of (s).insertsSection.setInsertSlotChoice (2, 4, false);
    StripInternals::of (s).insertMenus.refreshInsertSlotMenu (2);
    EXPECT_EQ (StripInternals::of (s).insertMenus.insertMenuBuilds[2], 2);
    StripInternals::of (s).insertMenus.refreshInsertSlotMenu (7); // no such slot
}

TEST_F (InsertMenus, aChoiceMakesTheEffectAndOpensItsEditorOnce)
{
    auto& s = make();
    s.setName ("Vocals");
    s.setChannelName ("Vocals");
    auto& box = StripControls::insertBox (s, 1);
    EXPECT_FALSE (StripInternals::of (s).insertsSection.openInsertEditor (1)); // empty slot: the menu shows instead
    box.showPopup(); // builds the menu first
    // The wait is an ASSERT because the next step dereferences the modal component, which is null
    // if no popup opened.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return box.isPopupActive(); },
                                     300));
    juce::ModalComponentManager::getInstance()->getModalComponent (0)->exitModalState (4); // Compressor, clicked in the menu
    // The modal result is delivered by a later message, so the pump has to run before the tick
    // that turns the choice into an effect.
    testkit::pumpFor (20);
    tickMixer();
    ASSERT_NE (s.channel().effects()[1], nullptr);
    EXPECT_EQ (s.channel().effects()[1]->typeCode(), 4);

    auto* window = dynamic_cast<juce::DocumentWindow*> (StripInternals::of (s).insertsSection.insertWindows[1].get());
    ASSERT_NE (window, nullptr); // the sync opened it for the new choice
    EXPECT_EQ (window->getName(), "Vocals - Compressor");
    EXPECT_TRUE ((bool) box.getProperties()["fxOpen"]);
    EXPECT_TRUE (StripInternals::of (s).insertsSection.openInsertEditor (1));
    EXPECT_EQ (StripInternals::of (s).insertsSection.insertWindows[1].get(), window); // brought to front, no second window

    window->closeButtonPressed();
    EXPECT_NE (StripInternals::of (s).insertsSection.insertWindows[1], nullptr); // not deleted inside its own handler
    // Runs the deferred close; from here on window points to a deleted object and must not be
    // used.
    testkit::pumpFor (20);
    EXPECT_EQ (StripInternals::of (s).insertsSection.insertWindows[1], nullptr);
    EXPECT_FALSE ((bool) box.getProperties()["fxOpen"]);
}

TEST_F (InsertMenus, aStripDeletedWithItsEditorOpenIsClean)
{
    auto& s = make();
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (0, 3, {});
    StripInternals::of (s).insertsSection.setInsertSlotChoice (0, 3, false);
    tickMixer();
    ASSERT_TRUE (StripInternals::of (s).insertsSection.openInsertEditor (0));
    auto* window = dynamic_cast<juce::DocumentWindow*> (StripInternals::of (s).insertsSection.insertWindows[0].get());
    ASSERT_NE (window, nullptr);
    window->closeButtonPressed(); // the deferred close finds the strip gone
    // Destroying the strip before the pump makes the pending close arrive after its owner has
    // ended. No expectation follows: getting through the pump without a crash is the result.
    strips.clear();
    testkit::pumpFor (20);
}
