// Slot and toggle actions across strips: menu commands that keep what a slot
// holds, choices and toggles spreading to linked strips, and inserts dragged
// onto another strip keeping their spacing.

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "effects/core/InsertEffect.h"
#include "plugins/PluginHost.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/StripInternals.h"

namespace
{
struct SlotActions : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        savedCreator = Channel::pluginCreator;
        Channel::pluginCreator = [this] (int code, std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done)
        { pending.push_back ({ code, std::move (done) }); };
        placeRowOfThree (parent, row, RowPlacement::offDesktop);
    }

    void TearDown() override
    {
        pending.clear();
        strips.clear();
        Channel::pluginCreator = savedCreator;
        StripFixture::TearDown();
    }

    /** A built-in effect chosen in slot k and made by the sync. */
    InsertEffect& put (ChannelStrip& s, int k, int code)
    {
        StripInternals::of (s).insertsSection.ensureInsertSlotItem (k, code, {});
        StripInternals::of (s).insertsSection.setInsertSlotChoice (k, code, false);
        tickMixer();
        return *s.channel().effects()[(size_t) k];
    }

    static int idIn (ChannelStrip& s, int k) { return StripControls::insertBox (s, k).getSelectedId(); }

    struct PendingLoad
    {
        int code = 0;
        std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done;
    };
    std::vector<PendingLoad> pending;
    decltype (Channel::pluginCreator) savedCreator;
    juce::Component parent;
    std::array<ChannelStrip*, 3> row {};
};

constexpr int compressor = 4, utility = 49, testTone = 27;
} // namespace

TEST_F (SlotActions, aViewCommandKeepsTheEffectAndAPluginStillLoading)
{
    // Regression: the command put the chooser back to "- Empty -", so the next tick dropped
    // a loading plug-in.
    testkit::TempDataFolder folder; // the view preference is saved
    auto& s = *row[0];
    auto* effect = &put (s, 0, compressor);
    auto& box = StripControls::insertBox (s, 0);
    box.addItem ("Group built-in effects by category", 0x3FFFFF03);
    box.addItem ("By category", 0x3FFFFF02);
    const bool groupedBefore = PluginHost::instance().groupBuiltIn;
    box.setSelectedId (0x3FFFFF03, juce::sendNotificationSync);
    EXPECT_EQ (idIn (s, 0), compressor);
    tickMixer();
    EXPECT_EQ (s.channel().effects()[0].get(), effect);
    testkit::pumpFor (20);
    EXPECT_NE (PluginHost::instance().groupBuiltIn, groupedBefore); // after the popup closed
    PluginHost::instance().setGroupBuiltIn (groupedBefore);

    const int code = 0x40000456;
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (1, code, "Loader");
    StripInternals::of (s).insertsSection.setInsertSlotChoice (1, code, false);
    tickMixer();
    ASSERT_EQ (pending.size(), 1u);
    auto& second = StripControls::insertBox (s, 1);
    second.addItem ("By category", 0x3FFFFF02);
    second.setSelectedId (0x3FFFFF02, juce::sendNotificationSync);
    EXPECT_EQ (idIn (s, 1), code);
    tickMixer();
    EXPECT_EQ (pending.size(), 1u); // the load under way goes on
    EXPECT_EQ (s.channel().inserts().pluginLoadId (1), code);
    testkit::pumpFor (20);
}

TEST_F (SlotActions, aChoiceReachesTheLinkedStripsWhichOpenNoEditor)
{
    auto& a = *row[0];
    for (auto* s : row)
    {
        put (*s, 2, compressor);
        s->setSelected (true);
    }
    StripInternals::of (a).insertsSection.insertChosenByUser[2] = true;
    StripControls::insertBox (a, 2).setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (announced().back(), "Slot also cleared in 2 other channels");
    for (auto* s : row)
        EXPECT_EQ (idIn (*s, 2), 1);

    for (auto* s : row)
        StripInternals::of (*s).insertsSection.ensureInsertSlotItem (2, testTone, {});
    StripInternals::of (a).insertsSection.insertChosenByUser[2] = true;
    StripControls::insertBox (a, 2).setSelectedId (testTone, juce::sendNotificationSync);
    EXPECT_FALSE (StripInternals::of (a).insertsSection.suppressEditorOpen[2]);
    EXPECT_TRUE (StripInternals::of (*row[1]).insertsSection.suppressEditorOpen[2] && StripInternals::of (*row[2]).insertsSection.suppressEditorOpen[2]);
    tickMixer();
    EXPECT_FALSE (StripInternals::of (*row[1]).insertsSection.suppressEditorOpen[2]); // cleared once the effect is made
}

TEST_F (SlotActions, aChoiceReachesALinkedChannelWithNoStripAsItReachesTheLinkedStrips)
{
    // Regression: a choice reached only the linked channels with a strip.
    auto& alone = mixerModel[mixerModel.append (std::make_shared<Channel> (ChannelStrip::Audio, 9))];
    for (auto* s : row)
        s->setSelected (true);
    mixerModel.selection().add (mixerModel.holder (mixerModel.indexOf (&alone)));
    for (auto* s : row)
        StripInternals::of (*s).insertsSection.ensureInsertSlotItem (1, compressor, {});

    StripInternals::of (*row[0]).insertsSection.insertChosenByUser[1] = true;
    StripControls::insertBox (*row[0], 1).setSelectedId (compressor, juce::sendNotificationSync);
    EXPECT_EQ (announced().back(), "Plug-in also put in 3 other channels");
    EXPECT_EQ (alone.insertSlotId (1), compressor);
    EXPECT_EQ (idIn (*row[2], 1), compressor);
    EXPECT_TRUE (StripInternals::of (*row[2]).insertsSection.suppressEditorOpen[1]);
}

TEST_F (SlotActions, aToggleReachesTheSelectedStripsAndAnEnabledGroupWithoutTheirHandlers)
{
    int otherClicks = 0;
    for (auto* s : { row[1], row[2] })
        StripControls::muteButton (*s).onClick = [&otherClicks]
        { ++otherClicks; };
    for (auto* s : row)
        s->setSelected (true);
    StripControls::muteButton (*row[0]).triggerClick();
    testkit::pumpFor (10);
    for (auto* s : row)
        EXPECT_TRUE (StripControls::muteButton (*s).getToggleState());
    EXPECT_EQ (otherClicks, 0);

    // A group links while it is enabled, not once disabled.
    StripSelection::clearSelection (mixerModel);
    mixerModel.groups.list = { { 3, "Vox", 0, false } };
    row[0]->channel().setIdentityField (&ChannelModel::Identity::group, 3);
    row[2]->channel().setIdentityField (&ChannelModel::Identity::group, 3);
    StripControls::soloButton (*row[0]).triggerClick();
    testkit::pumpFor (10);
    EXPECT_TRUE (StripControls::soloButton (*row[2]).getToggleState());
    EXPECT_FALSE (StripControls::soloButton (*row[1]).getToggleState());
    mixerModel.groups.list[0].disabled = true;
    StripControls::soloButton (*row[0]).triggerClick();
    testkit::pumpFor (10);
    EXPECT_FALSE (StripControls::soloButton (*row[0]).getToggleState());
    EXPECT_TRUE (StripControls::soloButton (*row[2]).getToggleState());
    mixerModel.groups.list.clear();
}

TEST_F (SlotActions, selectedInsertsDroppedOnAnotherStripKeepTheirSpacingAndOnlyPlacedRowsLeave)
{
    auto& a = *row[0];
    auto& b = *row[1];
    put (a, 1, compressor).setParamClamped (0, -30.0f);
    put (a, 3, utility);
    StripInternals::of (a).slots.toggleSlotSelected (false, 1);
    StripInternals::of (a).slots.toggleSlotSelected (false, 3);
    EXPECT_TRUE ((bool) StripControls::insertBox (a, 3).getProperties()["slotSel"]);

    const auto placed = StripSlots::dropInsertRows (a, 1, b, 2, false);
    EXPECT_EQ (placed, (std::vector<int> { 1, 3 }));
    EXPECT_EQ (idIn (b, 2), compressor);
    EXPECT_EQ (idIn (b, 3), utility);
    ASSERT_NE (b.channel().effects()[2], nullptr);
    EXPECT_FLOAT_EQ (b.channel().effects()[2]->getParam (0), -30.0f);
    EXPECT_EQ (idIn (a, 1), 1);
    EXPECT_EQ (idIn (a, 3), 1);
    EXPECT_EQ (announced().back(), "2 inserts moved");

    // Regression: rows past the last slot all landed in slot 3, overwriting one another, and a
    // move emptied every carried row. Now a row with no free slot stays where it was.
    auto& c = *row[2];
    for (int k = 1; k <= 3; ++k)
    {
        put (a, k, k == 3 ? utility : compressor);
        StripInternals::of (a).slots.slotSelected[(size_t) k] = true;
    }
    EXPECT_EQ (StripSlots::dropInsertRows (a, 1, c, 2, false), (std::vector<int> { 1, 2 }));
    EXPECT_EQ (idIn (c, 2), compressor);
    EXPECT_EQ (idIn (c, 3), compressor);
    EXPECT_EQ (idIn (a, 1), utility); // stays on its strip; the rows above it left
    EXPECT_EQ (idIn (a, 2), 1);

    // A copy leaves the source as it was; an unselected row travels alone and goes in at the
    // top, pushing the target's inserts down.
    StripInternals::of (a).slots.clearSlotSelection();
    EXPECT_EQ (StripSlots::dropInsertRows (a, 1, c, 0, true), (std::vector<int> { 1 }));
    EXPECT_EQ (idIn (c, 0), utility);
    EXPECT_EQ (idIn (c, 1), 1);
    EXPECT_EQ (idIn (c, 3), compressor);
    EXPECT_EQ (idIn (a, 1), utility);
}

TEST_F (SlotActions, aDragFindsTheRowUnderThePointerAndAMoveWithinAStripReordersIt)
{
    auto& a = *row[0];
    auto& b = *row[1];
    StripView::mixerInsertRows = 4; // all four rows in view
    b.resized();
    put (b, 0, compressor);
    ASSERT_FALSE (StripControls::insertViewport (b).getScreenBounds().isEmpty());
    const auto rowOne = StripControls::insertContent (b).localPointToGlobal (juce::Point<int> (10, 22 + 5));
    EXPECT_EQ (StripInternals::of (a).slots.slotTargetAt (rowOne), std::make_pair (&b, 1)); // one past the last filled slot
    const auto rowFour = StripControls::insertContent (b).localPointToGlobal (juce::Point<int> (10, 3 * 22 + 5));
    EXPECT_EQ (StripInternals::of (a).slots.slotTargetAt (rowFour).second, 1);
    EXPECT_EQ (StripInternals::of (a).slots.slotTargetAt ({ -50, -50 }).first, nullptr);

    put (a, 0, utility);
    auto* moved = a.channel().effects()[0].get();
    StripInternals::of (a).slots.moveInsert (0, 2); // no lower than the inserts in use: it stays first
    EXPECT_EQ (a.channel().effects()[0].get(), moved);
    put (a, 1, compressor);
    StripInternals::of (a).slots.moveInsert (0, 2);
    EXPECT_EQ (idIn (a, 0), compressor);
    EXPECT_EQ (idIn (a, 1), utility);
    EXPECT_EQ (a.channel().effects()[1].get(), moved); // the same object, not a copy
}

TEST_F (SlotActions, aChosenBusIsToldToTheMainWindowAndSendsDroppedPushTheRowsDown)
{
    auto& a = *row[0];
    auto& b = *row[1];
    std::vector<int> buses;
    StripInternals::of (a).sends.onSendTargetChosen = [&buses] (int bus)
    { buses.push_back (bus); };
    for (auto* s : row)
        StripInternals::of (*s).sends.refreshSendChoices (nullptr, false);
    StripControls::sendBox (a, 0).addItem ("Bus 5", 6);
    StripControls::sendBox (a, 0).setSelectedId (6, juce::sendNotificationSync);
    StripControls::sendBox (a, 1).setSelectedId (10, juce::sendNotificationSync); // an output pair is no bus
    testkit::pumpFor (20);
    EXPECT_EQ (buses, (std::vector<int> { 5 }));

    auto target = [] (ChannelStrip& s, int r)
    { return StripControls::sendBox (s, r).getSelectedId(); };
    ChannelModelTestAccess::setSendChoice (a.channel().model(), 0, 2);
    ChannelModelTestAccess::setSendChoice (a.channel().model(), 1, 3);
    StripInternals::of (a).sends.setSendLevel (1, -7.0f);
    ChannelModelTestAccess::setSendMuted (a.channel().model(), 1, true);
    ChannelModelTestAccess::setSendChoice (b.channel().model(), 0, 4);
    ChannelModelTestAccess::setSendChoice (b.channel().model(), 1, 5);
    StripInternals::of (a).slots.slotSelected[4] = StripInternals::of (a).slots.slotSelected[5] = true;
    // Regression: the moved rows were emptied with a notification, which carried the empty rows
    // to the linked strips: b, selected with a, lost what it had just received.
    a.setSelected (true);
    b.setSelected (true);
    EXPECT_EQ (SendsSection::dropSendRows (a, 0, b, 0, false), (std::vector<int> { 0, 1 }));
    testkit::pumpFor (20);
    StripSelection::clearSelection (mixerModel);
    EXPECT_EQ (target (b, 0), 2);
    EXPECT_EQ (target (b, 1), 3);
    EXPECT_EQ (target (b, 2), 4);
    EXPECT_EQ (target (b, 3), 5);
    EXPECT_FLOAT_EQ (StripControls::sendKnob (b, 1).getLevel(), -7.0f);
    EXPECT_TRUE (StripControls::sendKnob (b, 1).dimmed && StripControls::sendMuteButton (b, 1).getToggleState());
    EXPECT_EQ (target (a, 0), 1);
    EXPECT_EQ (target (a, 1), 1);
    EXPECT_EQ (announced().back(), "2 sends moved");

    // Regression: a move emptied every carried row, also those that found no room. Three rows
    // dropped on row 2 fill rows 2 and 3; the third stays on its strip.
    auto& c = *row[2];
    for (int r = 0; r < 3; ++r)
    {
        ChannelModelTestAccess::setSendChoice (a.channel().model(), r, 2 + r);
        StripInternals::of (a).slots.slotSelected[(size_t) (4 + r)] = true;
    }
    EXPECT_EQ (SendsSection::dropSendRows (a, 0, c, 2, false), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (target (c, 2), 2);
    EXPECT_EQ (target (c, 3), 3);
    EXPECT_EQ (target (a, 2), 4);
    EXPECT_EQ (target (a, 0), 1);
}

TEST_F (SlotActions, anAudioStripsFirstSlotChoiceSkipsALinkedInstrumentStrip)
{
    auto& audio = *row[0];
    auto& inst = make (ChannelStrip::Instrument, 1);
    parent.addAndMakeVisible (inst);
    for (auto* s : { &audio, row[1], &inst })
    {
        StripInternals::of (*s).insertsSection.ensureInsertSlotItem (0, compressor, {});
        s->setSelected (true);
    }
    StripInternals::of (audio).insertsSection.insertChosenByUser[0] = true;
    StripControls::insertBox (audio, 0).setSelectedId (compressor, juce::sendNotificationSync);
    EXPECT_EQ (idIn (*row[1], 0), compressor);
    EXPECT_EQ (idIn (inst, 0), 1);
    EXPECT_EQ (announced().back(), "Plug-in also put in 1 other channel");
}
