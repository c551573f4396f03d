// The search popup of an insert slot under Xvfb: what it offers on an effect
// slot and on an Instrument strip's first slot, the mode each search entry
// starts in, the slot keeping its effect while the popup is open, and a pick
// reaching the slot (or nothing once the strip is gone).

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "effects/core/InsertEffect.h"
#include "plugins/PluginHost.h"
#include "plugins/ui/SearchPanel.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/GlassPopup.h"
#include "ui/strip/StripInternals.h"

namespace
{
constexpr int fakeEffect = 0x40000010, fakeInstrument = 0x40000020;
constexpr int searchAll = 0x3FFFFF00, searchDefault = 0x3FFFFF04, searchVst3 = 0x3FFFFF06;

struct InsertSearch : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        auto& host = PluginHost::instance();
        host.loadKnownPlugins();
        juce::PluginDescription verb;
        verb.name = "Fake Verb";
        verb.manufacturerName = "Acme";
        verb.pluginFormatName = "VST3";
        host.descriptions[fakeEffect] = verb;
        host.effectCodes.insert (fakeEffect);
        juce::PluginDescription synth;
        synth.name = "Fake Synth";
        synth.manufacturerName = "Acme";
        synth.pluginFormatName = "LV2";
        synth.isInstrument = true;
        host.descriptions[fakeInstrument] = synth;
        host.instrumentCodes.insert (fakeInstrument);
    }
    void TearDown() override
    {
        closePopup();
        auto& host = PluginHost::instance();
        host.descriptions.erase (fakeEffect);
        host.descriptions.erase (fakeInstrument);
        host.effectCodes.erase (fakeEffect);
        host.instrumentCodes.erase (fakeInstrument);
        StripFixture::TearDown();
    }

    static void closePopup()
    {
        if (auto* popup = GlassPopup::current())
            popup->exitModalState (0);
        testkit::pumpFor (20);
    }

    /** Chooses a menu entry of slot k as the user would, and returns the search popup it opened. */
    static PluginSearch::SearchPanel* search (ChannelStrip& s, int k, int command)
    {
        StripInternals::of (s).insertMenus.refreshInsertSlotMenu (k);
        StripControls::insertBox (s, k).setSelectedId (command, juce::sendNotificationSync);
        testkit::pumpFor (20);
        auto* popup = GlassPopup::current();
        return popup != nullptr ? dynamic_cast<PluginSearch::SearchPanel*> (popup->getContent()) : nullptr;
    }
};
} // namespace

TEST_F (InsertSearch, anEffectSlotOffersTheBuiltInsThenThePlugInsAndTheFirstInstrumentSlotOnlyInstruments)
{
    auto& audio = make (ChannelStrip::Audio, 1);
    auto& instrument = make (ChannelStrip::Instrument, 1);
    StripInternals::of (audio).insertMenus.refreshInsertSlotMenu (1);
    const auto builtIns = PluginHost::instance().searchEntries.size();
    ASSERT_GT (builtIns, 60u);

    const auto entries = StripInternals::of (audio).insertMenus.insertSearchEntries (1);
    ASSERT_EQ (entries.size(), builtIns + 1);
    EXPECT_EQ (entries.front().kind, 1);
    EXPECT_EQ (entries.back().id, fakeEffect);
    EXPECT_EQ (entries.back().name, "Fake Verb");
    EXPECT_EQ (entries.back().maker, "Acme");
    EXPECT_EQ (entries.back().kind, 3);

    const auto instruments = StripInternals::of (instrument).insertMenus.insertSearchEntries (0);
    ASSERT_EQ (instruments.size(), 1u);
    EXPECT_EQ (instruments[0].id, fakeInstrument);
    EXPECT_EQ (instruments[0].kind, 4); // LV2
    EXPECT_EQ (StripInternals::of (instrument).insertMenus.insertSearchEntries (1).size(), builtIns + 1); // its other slots take effects
}

TEST_F (InsertSearch, eachSearchEntryStartsInItsModeAndAPickReachesTheSlot)
{
    auto& s = make();
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (2, 4, {});
    StripInternals::of (s).insertsSection.setInsertSlotChoice (2, 4, false); // a Compressor
    // Without its editor: the X server's late configure events of a window with a title bar
    // close the open popups (as a title-bar drag does), so the popups here closed when they
    // came while one was open.
    StripInternals::of (s).insertsSection.suppressEditorOpen[2] = true;
    tickMixer();

    struct Case
    {
        int command, mode;
    };
    for (const auto c : { Case { searchAll, 0 }, Case { searchDefault, 1 }, Case { searchVst3, 3 } })
    {
        auto* panel = search (s, 2, c.command);
        ASSERT_NE (panel, nullptr) << c.command;
        EXPECT_EQ (panel->mode, c.mode) << c.command;
        EXPECT_EQ (StripControls::insertBox (s, 2).getSelectedId(), 4) << c.command; // the slot keeps its effect
        closePopup();
    }
    tickMixer();
    ASSERT_NE (s.channel().effects()[2], nullptr);
    EXPECT_EQ (s.channel().effects()[2]->typeCode(), 4);

    auto* panel = search (s, 2, searchDefault);
    ASSERT_NE (panel, nullptr);
    const auto pick = panel->onPick;
    closePopup();
    StripInternals::of (s).insertsSection.suppressEditorOpen[2] = true;
    pick (3); // as the popup calls it after it has closed
    EXPECT_EQ (StripControls::insertBox (s, 2).getSelectedId(), 3);
    tickMixer();
    ASSERT_NE (s.channel().effects()[2], nullptr);
    EXPECT_EQ (s.channel().effects()[2]->typeCode(), 3);

    // The first slot of an Instrument strip has no built-in part; its search starts on everything.
    auto& instrument = make (ChannelStrip::Instrument, 1);
    auto* instrumentPanel = search (instrument, 0, searchAll);
    ASSERT_NE (instrumentPanel, nullptr);
    EXPECT_EQ (instrumentPanel->mode, 0);
    EXPECT_EQ (instrumentPanel->entries.size(), 1u);
    closePopup();
    StripInternals::of (instrument).insertMenus.openInsertSearch (0, searchDefault);
    testkit::pumpFor (20);
    ASSERT_NE (GlassPopup::current(), nullptr);
    instrumentPanel = dynamic_cast<PluginSearch::SearchPanel*> (GlassPopup::current()->getContent());
    ASSERT_NE (instrumentPanel, nullptr);
    EXPECT_EQ (instrumentPanel->mode, 0);
    const auto late = instrumentPanel->onPick;
    closePopup();
    strips.pop_back();
    late (fakeInstrument); // the strip is gone: nothing happens
}
