// The links between a mixer's channels made, left and mended on the channels
// alone: putting the selection under a new VCA head or folder, leaving one,
// summing the selection into a stack, folding, and the repair the model runs
// when a channel goes.

#include "mixer/ChannelLinkEdits.h"
#include "mixer/InstrumentOutputs.h"
#include "mixer/MixerModel.h"

#include <gtest/gtest.h>

namespace
{
constexpr int audio = 0, instrument = 1, aux = 2, master = 4;

struct LinkEdits : ::testing::Test
{
    MixerModel mixer;

    Channel& add (int type, int index) { return mixer[mixer.append (std::make_shared<Channel> (type, index))]; }

    void select (std::initializer_list<Channel*> channels)
    {
        mixer.selection().clear();
        for (auto* c : channels)
            mixer.selection().add (mixer.holder (mixer.indexOf (c)));
    }

    static void makeVcaHead (Channel& c, int number, bool folder = false, int follows = 0)
    {
        c.setLink (&ChannelModel::Links::vcaHead, true);
        c.setLink (&ChannelModel::Links::vcaNum, number);
        c.setLink (&ChannelModel::Links::vcaFolder, folder);
        c.setLink (&ChannelModel::Links::vcaOf, follows);
    }

    static void makeStackHead (Channel& c, int bus)
    {
        c.setInput (ChannelStacks::sumBusInput (bus));
        c.setLink (&ChannelModel::Links::stackHead, true);
        c.setLink (&ChannelModel::Links::stackOf, bus);
    }
};
} // namespace

TEST_F (LinkEdits, aVcaOrFolderTakesTheSelectionThatNoSelectedHeadAlreadyHolds)
{
    auto& a1 = add (audio, 1);
    auto& a2 = add (audio, 2);
    auto& a3 = add (audio, 3);
    auto& vca = add (aux, 1);
    auto& m = add (master, 1);
    makeVcaHead (vca, 4);
    a3.setLink (&ChannelModel::Links::vcaOf, 4);

    // The head and its member selected: the member stays under its head; the Master never joins.
    select ({ &a1, &vca, &a3, &m });
    auto plan = ChannelLinkEdits::planVca (mixer, false);
    EXPECT_EQ (plan.members, (std::vector<Channel*> { &a1, &vca }));
    EXPECT_EQ (plan.number, 5) << "one above the highest head";
    EXPECT_EQ (plan.ordinal, 2) << "the second plain VCA";
    EXPECT_EQ (plan.outer, 0);
    EXPECT_FALSE (plan.followsDifferentVcas);

    auto& head = add (aux, 2);
    ChannelLinkEdits::makeVcaHead (head, plan, false);
    EXPECT_TRUE (head.links().vcaHead);
    EXPECT_EQ (head.links().vcaNum, 5);
    EXPECT_EQ (a1.links().vcaOf, 5);
    EXPECT_EQ (vca.links().vcaOf, 5);
    EXPECT_EQ (a3.links().vcaOf, 4) << "follows its own head, under the new one";
    EXPECT_EQ (ChannelLinkEdits::vcaBlock (mixer, head, plan.members), (std::vector<Channel*> { &a1, &a3, &vca })) << "in list order";

    // A folder of channels that follow one VCA follows that VCA itself; of channels that follow
    // different ones it is refused.
    select ({ &a1, &vca });
    plan = ChannelLinkEdits::planVca (mixer, true);
    EXPECT_EQ (plan.outer, 5);
    EXPECT_EQ (plan.ordinal, 1);
    select ({ &a2, &a3 });
    EXPECT_TRUE (ChannelLinkEdits::planVca (mixer, true).followsDifferentVcas);
    EXPECT_FALSE (ChannelLinkEdits::planVca (mixer, false).followsDifferentVcas);
    select ({});
    EXPECT_TRUE (ChannelLinkEdits::planVca (mixer, false).members.empty());
}

TEST_F (LinkEdits, leavingAVcaOrAFolderGoesToWhatItFollowed)
{
    auto& outer = add (aux, 1);
    auto& folder = add (aux, 2);
    auto& member = add (audio, 1);
    auto& plain = add (audio, 2);
    makeVcaHead (outer, 1);
    makeVcaHead (folder, 2, true, 1);
    member.setLink (&ChannelModel::Links::vcaOf, 2);
    plain.setLink (&ChannelModel::Links::vcaOf, 1);

    // Out of the folder: the member follows what the folder followed.
    EXPECT_TRUE (ChannelLinkEdits::leaveFolder (mixer, member));
    EXPECT_EQ (member.links().vcaOf, 1);
    // Out of a plain VCA with no folder above: none.
    EXPECT_FALSE (ChannelLinkEdits::leaveFolder (mixer, plain));
    EXPECT_EQ (plain.links().vcaOf, 0);

    // A head that goes hands its members what it followed; a member that leaves follows none.
    member.setLink (&ChannelModel::Links::vcaOf, 2);
    ChannelLinkEdits::leaveVca (mixer, folder);
    EXPECT_EQ (member.links().vcaOf, 1);
    ChannelLinkEdits::leaveVca (mixer, member);
    EXPECT_EQ (member.links().vcaOf, 0);

    // Folding: a head folds, a channel that heads nothing does not; an instrument always may.
    EXPECT_TRUE (ChannelLinkEdits::toggleFold (outer, ChannelLinkEdits::Fold::vca));
    EXPECT_TRUE (outer.links().vcaCollapsed);
    EXPECT_FALSE (ChannelLinkEdits::toggleFold (plain, ChannelLinkEdits::Fold::vca));
    EXPECT_FALSE (ChannelLinkEdits::toggleFold (outer, ChannelLinkEdits::Fold::stack));
    EXPECT_FALSE (outer.links().stackCollapsed);
    auto& keys = add (instrument, 1);
    EXPECT_TRUE (ChannelLinkEdits::toggleFold (keys, ChannelLinkEdits::Fold::instrumentOutputs));
    EXPECT_TRUE (keys.links().vstiCollapsed);
}

TEST_F (LinkEdits, aStackTakesTheOuterSelectionInsideTheStackTheyShare)
{
    auto& band = add (aux, 1);
    auto& a1 = add (audio, 1);
    auto& a2 = add (audio, 2);
    auto& inner = add (aux, 2);
    auto& a3 = add (audio, 3);
    auto& m = add (master, 1);
    makeStackHead (band, 257);
    makeStackHead (inner, 258);
    inner.setLink (&ChannelModel::Links::stackParent, 257);
    inner.setOutput (ChannelStacks::sumBusOutput (257));
    for (auto* c : { &a1, &a2 })
    {
        c->setLink (&ChannelModel::Links::stackOf, 257);
        c->setOutput (ChannelStacks::sumBusOutput (257));
    }
    a3.setLink (&ChannelModel::Links::stackOf, 258);
    a3.setOutput (ChannelStacks::sumBusOutput (258));

    // The inner head's member goes with its head; the Master cannot be summed.
    select ({ &a1, &a2, &inner, &a3, &m });
    const auto members = ChannelLinkEdits::stackMembers (mixer);
    EXPECT_EQ (members, (std::vector<Channel*> { &a1, &a2, &inner }));
    EXPECT_EQ (ChannelLinkEdits::commonStack (mixer, members), &band);
    EXPECT_EQ (ChannelLinkEdits::stackBlock (mixer, members), (std::vector<Channel*> { &a1, &a2, &inner, &a3 }));
    EXPECT_EQ (ChannelLinkEdits::commonStack (mixer, { &a1, &a3 }), nullptr) << "in different stacks";

    auto& head = add (aux, 3);
    ChannelLinkEdits::makeStackHead (head, 259, &band);
    ChannelLinkEdits::rememberOutputs (members);
    EXPECT_EQ (a1.links().stackPrevOut, ChannelStacks::sumBusOutput (257));
    for (auto* c : members)
        c->setOutput (ChannelStacks::sumBusOutput (259));
    ChannelLinkEdits::joinStack (members, 259);
    head.setInput (ChannelStacks::sumBusInput (259));
    head.setOutput (ChannelStacks::sumBusOutput (257));
    EXPECT_EQ (head.links().stackParent, 257);
    EXPECT_EQ (a1.links().stackOf, 259);
    EXPECT_EQ (inner.links().stackParent, 259) << "a head joins as its parent stack";
    EXPECT_EQ (inner.links().stackOf, 258);
    EXPECT_FALSE (mixer.repairLinks()) << "the stack made is whole";
    EXPECT_EQ (mixer.stacks().stackDepth (a3), 3);
}

TEST_F (LinkEdits, aChannelThatGoesTakesTheLinksToItWith)
{
    auto& vca = add (aux, 1);
    auto& follower = add (audio, 1);
    auto& sum = add (aux, 2);
    auto& member = add (audio, 2);
    auto& keys = add (instrument, 1);
    auto& keysOut = add (aux, 3);
    makeVcaHead (vca, 3);
    follower.setLink (&ChannelModel::Links::vcaOf, 3);
    makeStackHead (sum, 257);
    member.setLink (&ChannelModel::Links::stackOf, 257);
    member.setLink (&ChannelModel::Links::stackPrevOut, 1);
    member.setOutput (ChannelStacks::sumBusOutput (257));
    keysOut.setInput (InstrumentOutputs::outputId (1, 3, false));
    keys.setLink (&ChannelModel::Links::vstiCollapsed, true);
    EXPECT_FALSE (mixer.repairLinks()) << "whole as made";

    mixer.remove (vca);
    EXPECT_EQ (follower.links().vcaOf, 0);
    mixer.remove (sum);
    EXPECT_EQ (member.links().stackOf, 0);
    EXPECT_EQ (member.links().stackPrevOut, 0);
    EXPECT_EQ (member.settings().outputId, ChannelStacks::sumBusOutput (257)) << "the output is the user's";
    EXPECT_TRUE (keys.links().vstiCollapsed);
    mixer.remove (keysOut);
    EXPECT_FALSE (keys.links().vstiCollapsed) << "nothing left folded under it";
}
