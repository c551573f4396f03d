// The changes of an insert slot and of a filter's sidechain that reach the
// linked channels by rules of their own, over channels with no view: a
// slot's bypass goes where the same effect sits in that row, whether a
// gesture, the web remote or learning set it on any shown row, reaches the engine at once and
// gives a failed plug-in switched on again one more try; a slot choice goes
// where the slot does not hold it and the slot's menu lists it (with a view or
// without, its menu opened or not), and an Instrument's first slot is not
// taken by another type's choice; a sidechain source goes where it closes no
// loop.

#include "mixer/LinkedEdits.h"
#include "effects/core/BuiltInEffects.h"
#include "mixer/HostedPluginLoading.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace
{
constexpr int compressorCode = 4, reverbCode = 5;
constexpr int farSynth = 0x40000001, nearVerb = 0x40000002, unlisted = 0x40000009;

/** The plug-in host's answers: the effects it was told failed stay off until switched on. */
class FailingLoading final : public HostedPluginLoading
{
public:
    mutable std::set<const InsertEffect*> failed;

    juce::String nameForCode (int) const override { return {}; }
    /** Lists one hosted instrument and one hosted effect. */
    bool listsInInsertMenu (int code, bool asInstrument) const override { return code == (asInstrument ? farSynth : nearVerb); }
    void createEffectAsync (int, Done) const override {}
    bool isHosted (const InsertEffect&) const override { return true; }
    bool isHostedInstrument (const InsertEffect&) const override { return false; }
    bool hasFailed (const InsertEffect& effect) const override { return failed.count (&effect) > 0; }
    void switchOnAgain (InsertEffect& effect) const override { failed.erase (&effect); }
    juce::String stateText (InsertEffect&) const override { return {}; }
    void restoreState (InsertEffect&, const juce::String&) const override {}
};

/** A view of a channel's slots that notes what it was told. */
struct SlotsView final : InsertSlotsView
{
    std::vector<std::pair<int, int>> chosenByLink;

    void slotEffectLeaving (int) override {}
    void slotEffectPlaced (int) override {}
    void builtInMadeForChoice (int) override {}
    bool opensEditorOnArrival (int) const override { return false; }
    void pluginLoadStarted (int) override {}
    void pluginLoadEnded (int) override {}
    void openEditor (int) override {}
    void pluginLoadFailed (int, const juce::String&) override {}
    void hostedFailureChanged (int, bool, const juce::String&) override {}
    void slotChosenByLink (int k, int id) override { chosenByLink.emplace_back (k, id); }
};

struct Linked : ::testing::Test
{
    Channel& add (int type, int index, bool selected = true)
    {
        auto& channel = mixer[mixer.append (std::make_shared<Channel> (type, index))];
        channel.setPluginLoading (&loading);
        if (selected)
            mixer.selection().add (mixer.holder (mixer.size() - 1));
        return channel;
    }

    /** Slot k holds the built-in effect of code, as a tick would have made it. */
    InsertEffect& put (Channel& channel, int k, int code)
    {
        ChannelModelTestAccess::setInsertSlot (channel.model(), k, code, false);
        channel.setInsertEffect (k, Channel::effectCreator (code));
        channel.setPluginLoading (&loading);
        return *channel.effects()[(size_t) k];
    }

    FailingLoading loading;
    MixerModel mixer;
};
} // namespace

TEST_F (Linked, aSlotsBypassReachesTheLinkedChannelsHoldingTheSameEffectByEveryEntryPoint)
{
    // Audio 1 to 3 selected, Audio 4 apart: the row holds a compressor but on Audio 3 (a reverb).
    // Each entry point switches Audio 1's row off and on again, on every shown row; the plug-ins
    // had failed. An edit of Audio 1 alone (a restore's or a tool's) reaches no other channel.
    struct Case
    {
        const char* what;
        std::function<void (MixerModel&, Channel&, int, bool)> set;
        bool reachesLinked = true;
    };
    const Case cases[] = {
        { "gesture", [] (MixerModel& m, Channel& c, int row, bool on)
          { LinkedEdits::setInsertBypass (&m, c, row, on); } },
        { "remote", [] (MixerModel& m, Channel& c, int row, bool on)
          { m.apply (c, ChannelEdit::remoteToggle ("bypass" + juce::String (row), on)); } },
        { "learned", [] (MixerModel& m, Channel& c, int row, bool)
          { m.apply (c, ChannelEdit::learned ("bypass" + juce::String (row), 127, true)); } },
        { "alone", [] (MixerModel& m, Channel& c, int row, bool on)
          { m.apply (c, ChannelEdit::set ("bypass", on ? 1.0 : 0.0, row, ChannelEdit::Reach::alone)); },
          false },
    };
    for (int row = 0; row < ChannelSettings::numShownSlots; ++row)
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("row " + juce::String (row));
            const auto k = (size_t) row;
            mixer.clear();
            mixer.selection().clear();
            auto& first = add (0, 1);
            auto& same = add (0, 2);
            auto& other = add (0, 3);
            auto& apart = add (0, 4, false);
            std::vector<InsertEffect*> effects { &put (first, row, compressorCode), &put (same, row, compressorCode),
                                                 &put (other, row, reverbCode), &put (apart, row, compressorCode) };

            c.set (mixer, first, row, true);
            for (auto [channel, bypassed] : { std::pair { &first, true }, { &same, c.reachesLinked }, { &other, false }, { &apart, false } })
            {
                EXPECT_EQ (channel->insertSlotBypassed (row), bypassed) << c.what << ", Audio " << channel->identity().index;
                EXPECT_EQ (channel->engine().insertBypassed[k].load(), bypassed)
                    << c.what << ", Audio " << channel->identity().index << "'s record, before any tick";
            }

            loading.failed = { effects.begin(), effects.end() };
            c.set (mixer, first, row, false);
            EXPECT_FALSE (first.insertSlotBypassed (row) || same.insertSlotBypassed (row)) << c.what;
            EXPECT_FALSE (same.engine().insertBypassed[k].load()) << c.what;
            const auto stayOff = c.reachesLinked ? std::set<const InsertEffect*> { effects[2], effects[3] }
                                                 : std::set<const InsertEffect*> { effects[1], effects[2], effects[3] };
            EXPECT_EQ (loading.failed, stayOff) << c.what << ": those switched on get one more try, the others stay off";
        }
}

TEST_F (Linked, aSlotChoiceGoesToTheLinkedSlotsThatCanTakeItAndEmptyingOneClearsWhatItKept)
{
    auto& user = add (0, 1);
    auto& plain = add (0, 2);
    auto& holding = add (0, 3);
    auto& instrument = add (1, 1);
    auto& viewed = add (0, 4);
    auto& alsoViewed = add (0, 5);
    add (0, 6, false);
    // Two channels a view shows, whose menus were never built: the model answers for them as
    // for the others (their views once decided, so a menu never opened took nothing).
    SlotsView view, otherView;
    viewed.setSlotsView (&view);
    alsoViewed.setSlotsView (&otherView);
    ChannelModelTestAccess::setInsertSlot (holding.model(), 0, compressorCode, true);
    ChannelModelTestAccess::setInsertSlot (instrument.model(), 0, farSynth, false);

    ChannelModelTestAccess::setInsertChoice (user.model(), 0, compressorCode);
    EXPECT_EQ (LinkedEdits::spreadSlotChoice (mixer, user, 0, compressorCode), (std::vector<Channel*> { &plain, &viewed, &alsoViewed }));
    EXPECT_EQ (plain.insertSlotId (0), compressorCode);
    EXPECT_TRUE (holding.insertSlotBypassed (0)) << "held it already: left as it is";
    EXPECT_EQ (instrument.insertSlotId (0), farSynth) << "an Instrument's first slot keeps its instrument";
    EXPECT_EQ (mixer[6].insertSlotId (0), 1) << "not linked";
    EXPECT_EQ (view.chosenByLink, (std::vector<std::pair<int, int>> { { 0, compressorCode } }));

    // Emptied: the slot forgets its bypass and editor size too. An Instrument's own choice
    // reaches another Instrument's first slot; slot 1 of an Instrument is a slot like any.
    // A linked slot holding a plug-in that is missing here (no host to load it) drops the
    // missing mark as well.
    plain.setInsertBypass (0, true);
    plain.model().setEditorSize (0, { 300, 200 });
    auto& missing = mixer[mixer.append (std::make_shared<Channel> (0, 8))];
    missing.restoreDocument (juce::JSON::parse (R"({"type":0,"index":8,"settings":{"insertId":[1073741833],"insertPluginName":["Gone"]}})"), 40);
    ASSERT_EQ (missing.inserts().absentPluginId (0), unlisted);
    mixer.selection().add (mixer.holder (mixer.indexOf (&missing)));
    ChannelModelTestAccess::setInsertChoice (user.model(), 0, 1);
    EXPECT_EQ (LinkedEdits::spreadSlotChoice (mixer, user, 0, 1), (std::vector<Channel*> { &plain, &holding, &viewed, &alsoViewed, &missing }));
    EXPECT_FALSE (plain.insertSlotBypassed (0) || holding.insertSlotBypassed (0));
    EXPECT_EQ (plain.model().extras().editorSizes[0], (std::pair { 0, 0 }));
    EXPECT_EQ (instrument.insertSlotId (0), farSynth);
    EXPECT_EQ (missing.insertSlotId (0), 1);
    EXPECT_EQ (missing.inserts().absentPluginId (0), 0) << "no missing plug-in is named for the emptied slot";
    mixer.selection().remove (missing);

    // A hosted effect goes where the effects are listed (an Instrument's second slot among
    // them), not to an Instrument's first slot; a code the host does not list goes nowhere.
    ChannelModelTestAccess::setInsertChoice (user.model(), 1, nearVerb);
    EXPECT_EQ (LinkedEdits::spreadSlotChoice (mixer, user, 1, nearVerb), (std::vector<Channel*> { &plain, &holding, &instrument, &viewed, &alsoViewed }));
    EXPECT_EQ (LinkedEdits::spreadSlotChoice (mixer, user, 1, unlisted), (std::vector<Channel*> {}));
    EXPECT_EQ (LinkedEdits::spreadSlotChoice (mixer, user, 2, 999), (std::vector<Channel*> {})) << "no built-in effect has that code";

    auto& second = add (1, 2);
    auto& audio = add (0, 7);
    mixer.selection().clear();
    for (auto* c : { &instrument, &second, &audio })
        mixer.selection().add (mixer.holder (mixer.indexOf (c)));
    EXPECT_EQ (LinkedEdits::spreadSlotChoice (mixer, instrument, 0, farSynth), (std::vector<Channel*> { &second }))
        << "an Audio channel's first slot lists no instrument";
    EXPECT_EQ (LinkedEdits::spreadSlotChoice (mixer, user, 1, compressorCode), (std::vector<Channel*> {}))
        << "Audio 1 is no longer selected";
    EXPECT_EQ (LinkedEdits::spreadSlotChoice (mixer, instrument, 4, compressorCode), (std::vector<Channel*> {}))
        << "a hidden slot is chosen in no chooser";
}

// The built-in choices a slot's menu lists: the first and last rows of the effect list and both
// multi-effects reach a linked slot; an effect the menu does not list (the Stereo Image, the chain's
// own) and a code no effect has reach none.
TEST_F (Linked, aBuiltInChoiceReachesALinkedSlotOnlyWhereTheMenuListsIt)
{
    constexpr auto rows = BuiltInEffects::menuRows();
    const struct
    {
        const char* what;
        int id;
        bool listed;
    } cases[] = {
        { "the list's first row", rows.front()->code, true },
        { "the list's last row", rows.back()->code, true },
        { "Channel Strip", 42, true },
        { "FX Chain", 37, true },
        { "Stereo Image, the chain's only", 36, false },
        { "no effect's code", 999, false },
    };
    for (const auto& c : cases)
    {
        mixer.clear();
        mixer.selection().clear();
        auto& user = add (0, 1);
        auto& linked = add (0, 2);
        ChannelModelTestAccess::setInsertChoice (user.model(), 2, c.id);
        EXPECT_EQ (LinkedEdits::spreadSlotChoice (mixer, user, 2, c.id).size(), c.listed ? 1u : 0u) << c.what;
        EXPECT_EQ (linked.insertSlotId (2), c.listed ? c.id : 1) << c.what;
    }
}

TEST_F (Linked, aSidechainSourceReachesTheLinkedChannelsItClosesNoLoopFor)
{
    using namespace RouteIds;
    auto& user = add (0, 1);
    auto& apart = add (0, 2);
    auto& intoGroup = add (0, 3);
    add (3, 1, false);
    auto s = intoGroup.settings();
    s.outputId = outGroupId (1);
    ChannelModelTestAccess::setSettings (intoGroup.model(), s);

    ChannelSettings::FilterSc keyed;
    keyed.src = channelCode (3, 1);
    keyed.amount = 50.0;
    user.setFilterSidechain (1, keyed);
    LinkedEdits::spreadFilterSidechain (mixer, user, 1, keyed);
    EXPECT_EQ (apart.filterSc (1).src, keyed.src);
    EXPECT_EQ (apart.engine().lpfSc.src.load(), keyed.src) << "the record at once";
    EXPECT_EQ (intoGroup.filterSc (1).src, 0) << "Group 1 keying Audio 3, which plays into it, is a loop";

    ChannelSettings::FilterSc off;
    LinkedEdits::spreadFilterSidechain (mixer, user, 1, off);
    EXPECT_EQ (apart.filterSc (1).src, 0);
    intoGroup.setFilterSidechain (1, keyed); // as a file might hold it
    LinkedEdits::spreadFilterSidechain (mixer, user, 1, off);
    EXPECT_EQ (intoGroup.filterSc (1).src, 0) << "no source closes no loop";
}
