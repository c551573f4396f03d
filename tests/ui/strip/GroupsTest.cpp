// Channel groups: a new group from three strips (its id taken on confirm),
// the palette, pruning when the last member leaves, enabling and disabling a
// mixed set with one announcement, and the group menu.

#include "MenuDump.h"
#include "RoutingFixture.h"

#include "tests/support/MessagePump.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Starts and leaves the shared group list empty. New ids and proposed names follow from what the
// list holds, so a group left by another test would change "Group 1" and id 1.
struct Groups : RoutingFixture
{
    void SetUp() override
    {
        RoutingFixture::SetUp();
        mixerModel.groups.list.clear();
    }
    void TearDown() override
    {
        // A test that stopped early may leave its dialog open. Result 0 dismisses it without
        // making a group, and the pumping below lets that finish before the base fixture takes its
        // things down.
        if (auto* d = ChannelGroups::lastGroupDialog.getComponent())
            d->exitModalState (0);
        testkit::pumpFor (20);
        mixerModel.groups.list.clear();
        RoutingFixture::TearDown();
    }

    std::vector<ChannelStrip*> three()
    {
        std::vector<ChannelStrip*> strips;
        for (int i = 1; i <= 3; ++i)
            strips.push_back (&add (mixer, ChannelStrip::Audio, i, 17, 1));
        return strips;
    }

    /** Confirms the open group dialog with its text. */
    static void confirm (const juce::String& text = {})
    {
        // An ASSERT returns from this helper only; the calling test goes on and meets its own
        // checks.
        auto* d = ChannelGroups::lastGroupDialog.getComponent();
        ASSERT_NE (d, nullptr);
        // Empty text keeps the name the dialog proposes. To try a blank name a test must pass
        // spaces, which count as not empty here.
        if (text.isNotEmpty())
            d->getTextEditor ("name")->setText (text);
        d->exitModalState (1);
        // The dialog's result is handled on a later turn of the message loop, and the dialog may
        // be deleted by then. The pointer turns null in that case, so both outcomes end the wait.
        testkit::pumpUntil ([]
                            { return ChannelGroups::lastGroupDialog == nullptr || ! ChannelGroups::lastGroupDialog->isCurrentlyModal(); });
        testkit::pumpFor (20);
    }

    juce::Component mixer;
};
} // namespace

TEST_F (Groups, aNewGroupTakesItsIdWhenConfirmed)
{
    auto strips = three();
    ChannelGroups::promptNewTrackGroup (strips);
    ASSERT_NE (ChannelGroups::lastGroupDialog, nullptr);
    EXPECT_EQ (ChannelGroups::lastGroupDialog->getTextEditorContents ("name"), "Group 1");
    EXPECT_EQ (ChannelGroups::lastGroupDialog->getName(), "New Channel Group");
    confirm();
    ASSERT_EQ (mixerModel.groups.list.size(), 1u);
    EXPECT_EQ (mixerModel.groups.list[0].id, 1);
    EXPECT_EQ (mixerModel.groups.list[0].name, "Group 1");
    EXPECT_EQ (mixerModel.groups.list[0].colour, 0xFF4A90E2u);
    for (auto* s : strips)
        EXPECT_EQ (s->channel().identity().group, 1);

    // A group made while the dialog is open keeps its id: the new one gets the next.
    ChannelGroups::promptNewTrackGroup ({ strips[0] });
    // When the dialog opened, 2 was the next free id. Taking it now proves that the id is chosen
    // on confirm; chosen earlier, two groups would share it.
    mixerModel.groups.list.push_back ({ 2, "Restored", ChannelGroups::groupColour (2), false });
    // Written straight to the channel, which gives group 2 a member; a group without one would be
    // pruned.
    strips[2]->channel().setIdentityField (&ChannelModel::Identity::group, 2);
    confirm ("  Drums  ");
    // All three survive because each still has a strip: strips[1] in group 1, strips[2] in group 2
    // and strips[0] in the new group 3.
    ASSERT_EQ (mixerModel.groups.list.size(), 3u);
    EXPECT_EQ (mixerModel.groups.list[2].id, 3);
    EXPECT_EQ (mixerModel.groups.list[2].name, "Drums") << "trimmed";
    EXPECT_EQ (mixerModel.groups.list[2].colour, 0xFFF5A623u);
    // The palette comes round again, so id 9 has the colour of id 1: a colour does not identify a
    // group.
    EXPECT_EQ (ChannelGroups::groupColour (9), 0xFF4A90E2u);

    ChannelGroups::promptNewTrackGroup ({ strips[1] });
    confirm ("   ");
    EXPECT_EQ (mixerModel.groups.list.size(), 3u) << "a blank name makes nothing";
}

TEST_F (Groups, theLastMemberLeavingPrunesTheGroup)
{
    auto strips = three();
    mixerModel.groups.list = { { 1, "A", ChannelGroups::groupColour (1), false }, { 2, "B", ChannelGroups::groupColour (2), false } };
    ChannelGroups::assignGroup ({ strips[0], strips[1] }, 1);
    ChannelGroups::assignGroup ({ strips[2] }, 2);
    // Moving the only member of group 2 is what empties it; no separate call removes the group.
    ChannelGroups::assignGroup ({ strips[2] }, 1);
    ASSERT_EQ (mixerModel.groups.list.size(), 1u);
    EXPECT_EQ (mixerModel.groups.list[0].id, 1);
    // Ids are reused, so an id kept after its group has gone may later mean a different group.
    EXPECT_EQ (mixerModel.groups.nextId(), 2) << "the emptied group's id is free again";
}

TEST_F (Groups, aMixedSetIsDisabledThenEnabledWithOneAnnouncementEach)
{
    auto strips = three();
    mixerModel.groups.list = { { 1, "A", ChannelGroups::groupColour (1), false }, { 2, "B", ChannelGroups::groupColour (2), true } };
    strips[0]->channel().setIdentityField (&ChannelModel::Identity::group, 1);
    strips[1]->channel().setIdentityField (&ChannelModel::Identity::group, 2);
    // One enabled group is enough for the whole set to be disabled; only when all are disabled
    // does the next call enable them. strips[2] has no group and is passed over.
    ChannelGroups::toggleGroupsEnabled (strips);
    EXPECT_TRUE (mixerModel.groups.list[0].disabled && mixerModel.groups.list[1].disabled);
    EXPECT_EQ (announced(), (std::vector<juce::String> { "Group disabled" }));
    ChannelGroups::toggleGroupsEnabled (strips);
    EXPECT_FALSE (mixerModel.groups.list[0].disabled || mixerModel.groups.list[1].disabled);
    EXPECT_EQ (announced().size(), 2u);
    EXPECT_EQ (announced().back(), "Group enabled");
    ChannelGroups::toggleGroupsEnabled ({ strips[2] });
    EXPECT_EQ (announced().size(), 2u) << "no group: no announcement";
}

TEST_F (Groups, theGroupMenuActsOnTheSelectionOrTheStrip)
{
    auto strips = three();
    auto lines = dumpMenu (StripInternals::of (*strips[0]).groups.groupMenu());
    EXPECT_EQ (lines[0], "# Channel Group");
    EXPECT_EQ (lines[1], "1|New Group|on|");
    // The list holds no group yet, so there is nothing to add to.
    EXPECT_EQ (lines[2], "> Add Channel to Group (disabled)");
    EXPECT_FALSE (lines.contains ("4|Delete Group|on|"));

    for (auto* s : strips)
        s->setSelected (true);
    EXPECT_EQ (dumpMenu (StripInternals::of (*strips[0]).groups.groupMenu())[1], "1|New Group from Selection|on|");
    EXPECT_EQ (StripInternals::of (*strips[0]).groups.groupMenuStrips().size(), 3u);

    mixerModel.groups.list = { { 4, "A", ChannelGroups::groupColour (4), false }, { 7, "B", ChannelGroups::groupColour (7), false } };
    strips[2]->channel().setIdentityField (&ChannelModel::Identity::group, 7);
    // Results from 100 up stand for places in the group list: 101 is the second entry, B. The last
    // argument is the id that entry had when the menu was made. Group 4 has no member, so it is
    // pruned on the way.
    StripInternals::of (*strips[0]).groups.handleGroupMenuResult (101, strips, 7);
    for (auto* s : strips)
        EXPECT_EQ (s->channel().identity().group, 7);
    lines = dumpMenu (StripInternals::of (*strips[0]).groups.groupMenu());
    // With A gone, B moves up to the first place and its item becomes 100.
    EXPECT_TRUE (lines.contains ("  100|B|on|ticked")) << "group A was pruned";
    EXPECT_TRUE (lines.contains ("5|Disable Group|on|"));

    // "Add to" acts on the group captured when the menu opened, not on whatever sits there now.
    StripInternals::of (*strips[0]).groups.handleGroupMenuResult (100, { strips[0] }, 4);
    // Item 100 now points at B, but the captured id 4 no longer exists, so the strip must not end
    // up in a missing group.
    EXPECT_EQ (strips[0]->channel().identity().group, 7) << "group 4 is gone";
    // No strips and no captured id are passed: the group comes from the strip whose menu it is.
    // All three strips were in group 7, and clearing them prunes it.
    StripInternals::of (*strips[0]).groups.handleGroupMenuResult (4, {}, 0);
    EXPECT_TRUE (mixerModel.groups.list.empty()) << "Delete Group empties and prunes it";
}
