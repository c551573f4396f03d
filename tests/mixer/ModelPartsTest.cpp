// The model's parts are changed through its operations: the channel and its model hand
// out a const view of the insert slots and the channel keeps its made-or-gone count to itself,
// the model's setters of the controls an edit carries are mixer/'s alone, the
// slots' bookkeeping has no open fields, the operations that fill a slot, start
// a plug-in load and end it keep the slot's other state as they promise, and the
// mixer's group operations change only the group they name.

#include "mixer/Channel.h"
#include "mixer/ChannelInserts.h"
#include "mixer/MixerModel.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/mixer/StandInEffect.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/** Whether the channel hands out its slots' effects to be replaced. */
template <typename C>
concept HandsOutSlotsToWrite = requires (C& c)
{
    c.effects()[0] = std::unique_ptr<InsertEffect> {};
};
/** Whether the channel hands out its slots' bookkeeping to be changed. */
template <typename C>
concept HandsOutBookkeepingToWrite = requires (C& c)
{
    c.inserts().exchangeEffect (0, nullptr);
};
/** Whether the channel's model hands out its slots' bookkeeping to be changed: only the channel
    and the mixer write it. */
template <typename C>
concept ModelHandsOutBookkeepingToWrite = requires (C& c)
{
    c.model().inserts().exchangeEffect (0, nullptr);
};
/** Whether the slots' bookkeeping is open fields. */
template <typename I>
concept OpenBookkeeping = requires (I& i)
{
    i.pluginLoadId[0] = 1;
    i.absentPluginName[0] = juce::String();
    i.effects[0] = std::unique_ptr<InsertEffect> {};
};

/** Whether the count of channels made or gone is open to writing. */
template <typename C>
concept OpenMadeOrGoneCount = requires
{
    C::channelsMadeOrGone = 0u;
};

static_assert (! HandsOutSlotsToWrite<Channel>);
static_assert (! OpenMadeOrGoneCount<Channel>);
static_assert (! HandsOutBookkeepingToWrite<Channel>);
static_assert (! HandsOutBookkeepingToWrite<ChannelModel>);
static_assert (! ModelHandsOutBookkeepingToWrite<Channel>);
static_assert (! OpenBookkeeping<ChannelInserts>);

// The setters of the controls an edit carries, and the whole-record setters that would reach
// round them: no reference to a model outside mixer/ reaches them, so a view's change of a
// control is an edit the mixer model spreads (MixerModel::apply). One concept a setter: a
// requires-expression is false as soon as any one of its calls is refused.
template <typename M>
concept SetsFader = requires (M& m)
{
    m.setFader (0.0);
};
template <typename M>
concept SetsPan = requires (M& m)
{
    m.setPan (0.0);
};
template <typename M>
concept SetsPanWidth = requires (M& m)
{
    m.setPanWidth (0.0);
};
template <typename M>
concept SetsPanMode = requires (M& m)
{
    m.setPanMode (true);
};
template <typename M>
concept SetsInputGain = requires (M& m)
{
    m.setInputGain (0.0);
};
template <typename M>
concept SetsSendLevel = requires (M& m)
{
    m.setSendLevel (0, 0.0);
};
template <typename M>
concept SetsFilter = requires (M& m)
{
    m.setFilter (0, 100.0);
};
template <typename M>
concept SetsFilters = requires (M& m)
{
    m.setFilters (100.0, 1000.0);
};
template <typename M>
concept SetsSwitch = requires (M& m)
{
    m.setSwitch (&ChannelModel::Switches::mute, true);
};
template <typename M>
concept SetsPhase = requires (M& m)
{
    m.setPhase (true);
};
template <typename M>
concept SetsArm = requires (M& m)
{
    m.setArm (true);
};
template <typename M>
concept SetsSendMuted = requires (M& m)
{
    m.setSendMuted (0, true);
};
template <typename M>
concept SetsSendPre = requires (M& m)
{
    m.setSendPre (0, true);
};
template <typename M>
concept SetsInsertBypassed = requires (M& m)
{
    m.setInsertBypassed (0, true);
};
template <typename M>
concept SetsMeterSource = requires (M& m)
{
    m.setMeterSource (0);
};
template <typename M>
concept SetsLive = requires (M& m)
{
    m.setLive (ChannelModel::Live::fader, 0, 0.0);
};
template <typename M>
concept SetsInputChoice = requires (M& m)
{
    m.setInputChoice (1);
};
template <typename M>
concept SetsOutputChoice = requires (M& m)
{
    m.setOutputChoice (1);
};
template <typename M>
concept SetsInsertChoice = requires (M& m)
{
    m.setInsertChoice (0, 1);
};
template <typename M>
concept SetsSendChoice = requires (M& m)
{
    m.setSendChoice (0, 1);
};
template <typename M>
concept SetsSettings = requires (M& m, const ChannelSettings& s)
{
    m.setSettings (s);
};
template <typename M>
concept SetsSwitches = requires (M& m, const ChannelModel::Switches& s)
{
    m.setSwitches (s);
};
template <typename M>
concept SetsState = requires (M& m, const ChannelModel& from)
{
    m.setState (from.identity(), from.links(), from.switches(), from.settings(), from.extras());
};
template <typename M>
concept SetsSend = requires (M& m, const ChannelModel::Send& s)
{
    m.setSend (0, s);
};
template <typename M>
concept SetsInsertSlot = requires (M& m)
{
    m.setInsertSlot (0, 1, false);
};
// What no control of the table carries stays open, and the form above finds an open setter.
template <typename M>
concept SetsPresetName = requires (M& m)
{
    m.setPresetName (juce::String());
};

static_assert (! SetsFader<ChannelModel>);
static_assert (! SetsPan<ChannelModel>);
static_assert (! SetsPanWidth<ChannelModel>);
static_assert (! SetsPanMode<ChannelModel>);
static_assert (! SetsInputGain<ChannelModel>);
static_assert (! SetsSendLevel<ChannelModel>);
static_assert (! SetsFilter<ChannelModel>);
static_assert (! SetsFilters<ChannelModel>);
static_assert (! SetsSwitch<ChannelModel>);
static_assert (! SetsPhase<ChannelModel>);
static_assert (! SetsArm<ChannelModel>);
static_assert (! SetsSendMuted<ChannelModel>);
static_assert (! SetsSendPre<ChannelModel>);
static_assert (! SetsInsertBypassed<ChannelModel>);
static_assert (! SetsMeterSource<ChannelModel>);
static_assert (! SetsLive<ChannelModel>);
static_assert (! SetsInputChoice<ChannelModel>);
static_assert (! SetsOutputChoice<ChannelModel>);
static_assert (! SetsInsertChoice<ChannelModel>);
static_assert (! SetsSendChoice<ChannelModel>);
static_assert (! SetsSettings<ChannelModel>);
static_assert (! SetsSwitches<ChannelModel>);
static_assert (! SetsState<ChannelModel>);
static_assert (! SetsSend<ChannelModel>);
static_assert (! SetsInsertSlot<ChannelModel>);
static_assert (SetsPresetName<ChannelModel>);

/** Whether an edit can be written into a model past the channel's edit path (with no spread). */
template <typename E>
concept WritesPastTheEditPath = requires (const E& e, ChannelModel& m)
{
    e.writeTo (m);
};
static_assert (! WritesPastTheEditPath<ChannelEdit>);

constexpr int standInCode = 7;
} // namespace

TEST (ChannelSlotOperations, anEmptySlotIsFilledAndPlayedWithoutTouchingTheModelAndAFullOneKeepsItsEffect)
{
    // A duplicate fills the slots its restore left empty: the record plays the effect, and the
    // slot's id, bypass and editor size stay as the restore left them.
    Channel channel (0, 1);
    ChannelModelTestAccess::setInsertSlot (channel.model(), 1, standInCode, true);
    channel.model().setEditorSize (1, { 320, 240 });
    const auto changesBefore = channel.model().changeCount();

    auto first = std::make_unique<StandInEffect> (standInCode);
    auto* placed = first.get();
    EXPECT_TRUE (channel.fillEmptyInsert (1, std::move (first)));
    EXPECT_EQ (channel.effects()[1].get(), placed);
    EXPECT_EQ (channel.engine().inserts[1].load(), placed);
    EXPECT_EQ (channel.model().extras().editorSizes[1], std::make_pair (320, 240));
    EXPECT_EQ (channel.insertSlotId (1), standInCode);
    EXPECT_TRUE (channel.insertSlotBypassed (1));
    EXPECT_EQ (channel.model().changeCount(), changesBefore);

    for (const int k : { 1, -1, ChannelInserts::numSlots })
    {
        EXPECT_FALSE (channel.fillEmptyInsert (k, std::make_unique<StandInEffect> (standInCode))) << "slot " << k;
        EXPECT_EQ (channel.effects()[1].get(), placed) << "slot " << k;
        EXPECT_EQ (channel.engine().inserts[1].load(), placed) << "slot " << k;
    }
}

TEST (ChannelSlotOperations, aChannelMadeOrGoneAndAViewSayingSoRaiseTheCount)
{
    const auto before = Channel::madeOrGone();
    {
        Channel channel (0, 1);
        EXPECT_EQ (Channel::madeOrGone(), before + 1);
        Channel::noteMadeOrGone();
        EXPECT_EQ (Channel::madeOrGone(), before + 2);
    }
    EXPECT_EQ (Channel::madeOrGone(), before + 3);
}

TEST (ChannelInsertsOperations, aLoadKeepsItsTextsUntilItArrivesAndAnOlderOneLandsNowhere)
{
    ChannelInserts inserts;
    inserts.rememberAbsent (2, 0x40000001, "Old Synth", "Old Preset", juce::String ("b2xk"));
    const int first = inserts.startLoad (2, 0x40000002, "Far Synth", "c3RhdGU=", { 0.5 });
    EXPECT_EQ (inserts.pluginLoadId (2), 0x40000002);
    EXPECT_EQ (inserts.absentPluginId (2), 0) << "a load forgets the code that did not load";
    EXPECT_EQ (inserts.absentPluginName (2), "Far Synth");
    EXPECT_EQ (inserts.absentPluginState (2), "c3RhdGU=");
    EXPECT_TRUE (inserts.absentPresetName (2).isEmpty());
    EXPECT_EQ (inserts.queuedPluginState (2), "c3RhdGU=");
    EXPECT_EQ (inserts.queuedPluginParams (2), std::vector<double> { 0.5 });

    // A restore while it runs gives it a preset name and values, and a state only when it has one.
    inserts.queueForLoad (2, std::nullopt, { 0.25 }, "Warm");
    EXPECT_EQ (inserts.queuedPluginState (2), "c3RhdGU=");
    EXPECT_EQ (inserts.queuedPluginParams (2), std::vector<double> { 0.25 });
    EXPECT_EQ (inserts.absentPresetName (2), "Warm");

    const int second = inserts.startLoad (2, 0x40000002, "Far Synth", {}, {});
    EXPECT_NE (second, first);
    EXPECT_FALSE (inserts.endLoad (2, first)) << "the older load's result lands nowhere";
    EXPECT_EQ (inserts.pluginLoadId (2), 0x40000002);
    EXPECT_TRUE (inserts.endLoad (2, second));
    EXPECT_EQ (inserts.pluginLoadId (2), 0);

    inserts.dropLoad (2);
    EXPECT_NE (inserts.pluginLoadGeneration (2), second) << "what the slot held moved";
    EXPECT_FALSE (inserts.endLoad (2, second));
    EXPECT_EQ (inserts.pluginLoadId (6), 0) << "other slots untouched";
}

TEST (MixerModelGroups, theGroupOperationsChangeOnlyTheGroupTheyNameAndANewOneTakesTheNextIdAndItsColour)
{
    MixerModel mixer;
    mixer.setGroups ({ { 2, "Drums", 0xff000001, false }, { 5, "Keys", 0xff000002, true } });
    EXPECT_EQ (mixer.addGroup ("Vocals"), 6);
    const auto& groups = mixer.groupList().all();
    ASSERT_EQ (groups.size(), 3u);
    EXPECT_EQ (groups[2].name, "Vocals");
    EXPECT_EQ (groups[2].colour, ChannelGroupList::colourOf (6));
    EXPECT_FALSE (groups[2].disabled);

    mixer.renameGroup (5, "Pads");
    mixer.setGroupDisabled (2, true);
    mixer.setGroupDisabled (5, false);
    for (const int missing : { 0, 3, -1 })
    {
        mixer.renameGroup (missing, "Nobody");
        mixer.setGroupDisabled (missing, true);
    }
    const std::vector<TrackGroup> expected { { 2, "Drums", 0xff000001, true }, { 5, "Pads", 0xff000002, false }, { 6, "Vocals", ChannelGroupList::colourOf (6), false } };
    ASSERT_EQ (groups.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (groups[i].id, expected[i].id) << i;
        EXPECT_EQ (groups[i].name, expected[i].name) << i;
        EXPECT_EQ (groups[i].colour, expected[i].colour) << i;
        EXPECT_EQ (groups[i].disabled, expected[i].disabled) << i;
    }
    EXPECT_TRUE (mixer.groupList().links (5));
    EXPECT_FALSE (mixer.groupList().links (2));
}
