// Choice lists and rows: the rebuild queue serving each strip once, the
// source-list signature, the mixer-wide insert and send rows, the preset
// tooltip and the send target lists; plus the sidechain filter state.

#include "StripFixture.h"
#include "tests/support/StripControls.h"
#include "ui/strip/StripListQueue.h"

#include "effects/core/InsertEffect.h"
#include "mixer/RouteNames.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/HelpText.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Replaces the callbacks and clock of the shared ListRebuildQueue with recorders, so a test can
// run ticks by calling timerCallback itself and see which strips each tick served.
struct Lists : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        auto& q = ListRebuildQueue::instance();
        q.rebuildInputs = [this] (ListRebuildTarget& t)
        { inputRebuilds.push_back (dynamic_cast<ChannelStrip*> (&t)); };
        q.rebuildSends = [this] (ListRebuildTarget& t)
        { sendRebuilds.push_back (dynamic_cast<ChannelStrip*> (&t)); };
        q.clockMs = [this]
        { return nowMs; };
    }
    // The queue is a singleton that outlives the test, so nothing of this fixture may stay in it.
    // Waiting strips are drained while the recorders are still set, and the base fixture is torn
    // down last.
    void TearDown() override
    {
        auto& q = ListRebuildQueue::instance();
        while (q.queuedCount() > 0)
            q.timerCallback();
        // These lambdas capture this fixture and would dangle in the next test. The clock goes
        // back to the real one, not to null.
        q.rebuildInputs = nullptr;
        q.rebuildSends = nullptr;
        q.clockMs = []
        { return juce::Time::getMillisecondCounterHiRes(); };
        StripFixture::TearDown();
    }

    std::vector<juce::String> itemTexts (juce::ComboBox& box) const
    {
        std::vector<juce::String> texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.push_back (box.getItemText (i));
        return texts;
    }

    // Stands still unless a test advances it, so a tick does not run out of time by accident.
    double nowMs = 0.0;
    // Strips in the order they were rebuilt, not owned. Repeats are kept, so comparing with a
    // one-element list also proves that a strip was rebuilt just once.
    std::vector<ChannelStrip*> inputRebuilds, sendRebuilds;
};
} // namespace

TEST_F (Lists, aStripQueuedTwiceThenWithSendsIsRebuiltOnceWithSends)
{
    auto& a = make();
    // The later request with sends must widen the waiting one instead of adding a second entry,
    // and the null request must add nothing.
    StripListQueue::queueListRebuild (&a, false);
    StripListQueue::queueListRebuild (&a, true);
    StripListQueue::queueListRebuild (nullptr, true);
    ListRebuildQueue::instance().timerCallback();
    EXPECT_EQ (inputRebuilds, (std::vector<ChannelStrip*> { &a }));
    EXPECT_EQ (sendRebuilds, (std::vector<ChannelStrip*> { &a }));

    // A tick ends after 8 ms of work; the rest waits for the next one.
    inputRebuilds.clear();
    std::array<ChannelStrip*, 3> row {};
    juce::Component parent;
    placeRowOfThree (parent, row, RowPlacement::offDesktop);
    // Each rebuild now costs 5 ms. After the first, 5 ms have passed, which is under 8, so a
    // second one runs; at 10 ms the tick stops and the third strip is left for the next tick.
    ListRebuildQueue::instance().rebuildInputs = [this] (ListRebuildTarget& t)
    {
        inputRebuilds.push_back (dynamic_cast<ChannelStrip*> (&t));
        nowMs += 5.0;
    };
    for (auto* s : row)
        StripListQueue::queueListRebuild (s, false);
    ListRebuildQueue::instance().timerCallback();
    EXPECT_EQ (inputRebuilds.size(), 2u);
    ListRebuildQueue::instance().timerCallback();
    EXPECT_EQ (inputRebuilds.size(), 3u);
}

TEST_F (Lists, aRenamedStackHeadQueuesEveryStripAndTheSameNameNothing)
{
    std::array<ChannelStrip*, 3> row {};
    juce::Component parent;
    placeRowOfThree (parent, row, RowPlacement::offDesktop);
    names.busOwners = { { 257, "Drums" } };
    // Sets the baseline for "Drums". Whatever this queues is drained and the records are cleared,
    // so the counts below come only from the later calls.
    StripListQueue::refreshSourceListsIfChanged (row[0]);
    while (ListRebuildQueue::instance().queuedCount() > 0)
        ListRebuildQueue::instance().timerCallback();
    inputRebuilds.clear();
    sendRebuilds.clear();

    // Asked through another strip than the baseline was, yet nothing is queued: the remembered
    // names are shared by the strips, not kept for each one.
    StripListQueue::refreshSourceListsIfChanged (row[1]);
    EXPECT_EQ (ListRebuildQueue::instance().queuedCount(), 0u);
    // Same key, new name. One strip notices the change, but all three are queued, and their send
    // lists are rebuilt along with the input lists.
    names.busOwners = { { 257, "Kit" } };
    StripListQueue::refreshSourceListsIfChanged (row[1]);
    EXPECT_EQ (ListRebuildQueue::instance().queuedCount(), 3u);
    ListRebuildQueue::instance().timerCallback();
    EXPECT_EQ (inputRebuilds.size(), 3u);
    EXPECT_EQ (sendRebuilds.size(), 3u);
}

TEST_F (Lists, everyStripShowsTheRowsTheMixerUses)
{
    std::array<ChannelStrip*, 3> row {};
    juce::Component parent;
    placeRowOfThree (parent, row, RowPlacement::offDesktop);
    // The row count is the highest used slot plus one spare row, up to 4: slot 1 gives 3 rows even
    // with slot 0 empty, and slot 3 still gives 4. Slot -1 leaves every box empty.
    const struct
    {
        int slot;
        int rows;
    } cases[] = { { -1, 1 }, { 0, 2 }, { 1, 3 }, { 2, 4 }, { 3, 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        // Id 1 counts as an empty slot. Clearing first leaves at most one used box in each case.
        for (auto* box : StripControls::insertBoxes (*row[1]))
            box->setSelectedId (1, juce::dontSendNotification);
        if (c.slot >= 0)
        {
            // The item must exist before it is selected, as a ComboBox reads back 0 for an id it
            // has no item for.
            StripInternals::of (*row[1]).insertsSection.ensureInsertSlotItem (c.slot, 4, {});
            StripControls::insertBox (*row[1], c.slot).setSelectedId (4, juce::dontSendNotification);
        }
        StripListQueue::updateVisibleInsertSlots (row[1]);
        // Only the middle strip has an insert, but its neighbours must show the same number of
        // rows.
        for (auto* s : row)
            EXPECT_EQ (StripInternals::of (*s).insertsSection.visibleInsertRows, c.rows);
    }
    // Alone, a strip counts its own boxes.
    auto& alone = make();
    StripInternals::of (alone).insertsSection.ensureInsertSlotItem (0, 4, {});
    StripControls::insertBox (alone, 0).setSelectedId (4, juce::dontSendNotification);
    StripListQueue::updateVisibleInsertSlots (&alone);
    EXPECT_EQ (StripInternals::of (alone).insertsSection.visibleInsertRows, 2);
}

TEST_F (Lists, thePresetTooltipNamesThePresetBeforeTheHelpText)
{
    auto& s = make();
    // With no preset selected, the tooltip is the help text alone, without a leading blank line.
    StripInternals::of (s).presetBox.clear (juce::dontSendNotification);
    StripPresets::refreshPresetTooltip (&s);
    EXPECT_EQ (StripInternals::of (s).presetBox.getTooltip(), helpText ("h.s.preset"));
    StripInternals::of (s).presetBox.addItem ("Warm", 1);
    StripInternals::of (s).presetBox.setSelectedId (1, juce::dontSendNotification);
    StripPresets::refreshPresetTooltip (&s);
    EXPECT_EQ (StripInternals::of (s).presetBox.getTooltip(), "Warm\n" + helpText ("h.s.preset"));
}

TEST_F (Lists, sendListsFollowTheStripTypeTheBusesAndTheDevice)
{
    // Ids in list order, so the comparisons below check the order of the items as well as which
    // ones are offered.
    auto ids = [] (juce::ComboBox& box)
    {
        std::vector<int> out;
        for (int i = 0; i < box.getNumItems(); ++i)
            out.push_back (box.getItemId (i));
        return out;
    };
    deviceOutputCount = 6;
    auto& audio = make();
    // One target id for each of the four sends; id 1 means no target.
    const int bus12[] = { 6012, 1, 1, 1 };
    StripInternals::of (audio).sends.refreshSendChoices (bus12, false);
    auto list = ids (StripControls::sendBox (audio, 0));
    // Buses 1 to 8 have ids 2 to 9, and from bus 9 on the id is 6000 plus the number, since 10 and
    // 11 belong to other targets. The list reaches as far as the current target, bus 12.
    EXPECT_EQ (list, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 6009, 6010, 6011, 6012, 10, 11, 8003 }));
    EXPECT_EQ (StripControls::sendBox (audio, 0).getSelectedId(), 6012);
    // Send 2 has no target, so its list stops at bus 4: a far target lengthens only its own send's
    // list.
    EXPECT_EQ (ids (StripControls::sendBox (audio, 1)), (std::vector<int> { 1, 2, 3, 4, 5, 10, 11, 8003 }));

    auto& master = make (ChannelStrip::Master, 1);
    const int toBus[] = { 3, 10, 1, 1 };
    StripInternals::of (master).sends.refreshSendChoices (toBus, false);
    EXPECT_EQ (StripControls::sendBox (master, 0).getSelectedId(), 1); // a Master sends to no bus
    EXPECT_EQ (ids (StripControls::sendBox (master, 1)), (std::vector<int> { 1, 10, 11, 8003 }));

    auto& group = make (ChannelStrip::Group, 1);
    // A Group is not offered buses, but one it already sends to keeps an item. Id 4 is therefore
    // in the first list and absent from the second, whereas the Master above drops its bus.
    const int groupSends[] = { 4, 1, 1, 1 };
    StripInternals::of (group).sends.refreshSendChoices (groupSends, false);
    EXPECT_EQ (ids (StripControls::sendBox (group, 0)), (std::vector<int> { 1, 4, 10, 11, 8003 }));
    EXPECT_EQ (ids (StripControls::sendBox (group, 1)), (std::vector<int> { 1, 10, 11, 8003 }));
}

TEST_F (Lists, aCurrentTargetWithoutAnItemIsKeptThroughRebuildsAndSaves)
{
    // Regression: a current target the list does not offer (a pair beyond the device,
    // a Group's stack bus) got no item, read back as 0 and was lost at the next save.
    deviceOutputCount = 4;
    auto& audio = make();
    const int pair5[] = { 8005, 1, 1, 1 };
    StripInternals::of (audio).sends.refreshSendChoices (pair5, false);
    // A null target list means rebuilding around the current choices, so the selection has to
    // survive both calls.
    StripInternals::of (audio).sends.refreshSendChoices (nullptr, false);
    StripInternals::of (audio).sends.refreshSendChoices (nullptr, true);
    EXPECT_EQ (StripControls::sendBox (audio, 0).getSelectedId(), 8005);
    EXPECT_EQ (audio.channel().captureSettings().sendId[0], 8005);

    auto& group = make (ChannelStrip::Group, 1);
    const int stackBus[] = { 6300, 1, 1, 1 };
    StripInternals::of (group).sends.refreshSendChoices (stackBus, false);
    StripInternals::of (group).sends.refreshSendChoices (nullptr, false);
    EXPECT_EQ (StripControls::sendBox (group, 0).getSelectedId(), 6300);
    // The kept target gets an item of its own, marked "(n/a)". getItemText takes an index, hence
    // the lookup by id.
    EXPECT_EQ (StripControls::sendBox (group, 0).getItemText (StripControls::sendBox (group, 0).indexOfItemId (6300)), "Sum 44 (n/a)");
    // The id must also survive being written out and read back, not just being captured.
    EXPECT_EQ (ChannelSettings::read (ChannelSettings::write (group.channel().captureSettings())).sendId[0], 6300);
}

//==================================================================================================
TEST_F (Lists, sidechainSettingsAreClampedAndReachTheEngineAtOnce)
{
    auto& s = make();
    // Every value after the source is out of range and lands on its nearest limit: 150 becomes
    // 100, 0.2 becomes 0.5, 3 becomes 0, 0.5 becomes 1 and 5 becomes 10.
    s.setFilterScSettings (0, { 5003, 150.0, 0.2, 3.0, 0.5, 5.0 });
    EXPECT_EQ (s.channel().filterSc (0), (ChannelStrip::FilterScSettings { 5003, 100.0, 0.5, 0.0, 1.0, 10.0 }));
    EXPECT_EQ (s.channel().engine().hpfSc.src.load(), 5003);
    // The settings hold the amount in percent and the engine holds it as a fraction, so 100
    // arrives as 1.0.
    EXPECT_EQ (s.channel().engine().hpfSc.amount.load(), 1.0f);
    EXPECT_EQ (s.channel().engine().hpfSc.release.load(), 10.0f);
    // NaN compares false with both limits, so a plain clamp can let it through; it has to end up
    // as 0.
    s.setFilterScSettings (1, { 5001, std::numeric_limits<double>::quiet_NaN(), 2.0, -20.0, 10.0, 100.0 });
    EXPECT_EQ (s.channel().filterSc (1).amount, 0.0);
}

TEST_F (Lists, theFilterDescriptionAndMarkerFollowTheLiveCutoff)
{
    auto& s = make();
    const auto prefix = tr ("Right-click: MIDI Learn. The SC button under the knob opens the sidechain. Sidechain: ");
    // Source 0 turns the sidechain off, so despite an amount of 50 there is no live marker.
    s.setFilterScSettings (0, { 0, 50.0, 3.0, -34.0, 15.0, 400.0 });
    EXPECT_EQ (StripControls::hpfKnob (s).getDescription(), prefix + "off");
    EXPECT_FALSE (StripControls::hpfKnob (s).getProperties().contains ("liveProp"));

    s.setFilterScSettings (0, { 5003, 37.5, 3.0, -34.0, 15.0, 400.0 });
    // The test plays the engine's part by storing the cutoff, then refreshFilterScLive carries it
    // to the knob. The text shows whole numbers: 37.5 percent reads as 38 and 1234.5 as 1235.
    s.channel().engine().hpfSc.liveCutoff.store (1234.5f);
    StripInternals::of (s).follow.refreshFilterScLive();
    EXPECT_EQ (StripControls::hpfKnob (s).getDescription(), prefix + "Bus 3, amount 38 percent, cutoff now 1235 hertz");
    EXPECT_TRUE (StripControls::hpfKnob (s).getProperties().contains ("liveProp"));

    s.channel().engine().hpfSc.liveCutoff.store (1000.0f);
    StripInternals::of (s).follow.refreshFilterScLive();
    // Copied as a number, because later refreshes may overwrite the property. A move to 1000.4
    // must leave it exactly equal, while 1000.6 must change it.
    const auto marker = (double) StripControls::hpfKnob (s).getProperties()["liveProp"];
    s.channel().engine().hpfSc.liveCutoff.store (1000.4f);
    StripInternals::of (s).follow.refreshFilterScLive();
    EXPECT_EQ ((double) StripControls::hpfKnob (s).getProperties()["liveProp"], marker);
    s.channel().engine().hpfSc.liveCutoff.store (1000.6f);
    StripInternals::of (s).follow.refreshFilterScLive();
    EXPECT_NE ((double) StripControls::hpfKnob (s).getProperties()["liveProp"], marker);

    // At amount 0 the source is still named, but the cutoff text and the marker go. The setter
    // does this itself, with no refresh call.
    s.setFilterScSettings (0, { 5003, 0.0, 3.0, -34.0, 15.0, 400.0 });
    EXPECT_EQ (StripControls::hpfKnob (s).getDescription(), prefix + "Bus 3, amount 0 percent");
    EXPECT_FALSE (StripControls::hpfKnob (s).getProperties().contains ("liveProp"));
}
