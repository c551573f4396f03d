// Channel groups: a new group from three strips (its id taken on confirm),
// the palette, pruning when the last member leaves, enabling and disabling a
// mixed set with one announcement, and the group menu.

#include "MenuDump.h"
#include "RoutingFixture.h"

#include "tests/support/MessagePump.h"

namespace
{
struct Groups : RoutingFixture
{
    void SetUp() override
    {
        RoutingFixture::SetUp();
        ChannelStrip::groupList.clear();
    }
    void TearDown() override
    {
        if (auto* d = ChannelStrip::lastGroupDialog.getComponent())
            d->exitModalState (0);
        testkit::pumpFor (20);
        ChannelStrip::groupList.clear();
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
        auto* d = ChannelStrip::lastGroupDialog.getComponent();
        ASSERT_NE (d, nullptr);
        if (text.isNotEmpty())
            d->getTextEditor ("name")->setText (text);
        d->exitModalState (1);
        testkit::pumpUntil ([]
                            { return ChannelStrip::lastGroupDialog == nullptr || ! ChannelStrip::lastGroupDialog->isCurrentlyModal(); });
        testkit::pumpFor (20);
    }

    juce::Component mixer;
};
} // namespace

TEST_F (Groups, aNewGroupTakesItsIdWhenConfirmed)
{
    auto strips = three();
    ChannelStrip::promptNewTrackGroup (strips);
    ASSERT_NE (ChannelStrip::lastGroupDialog, nullptr);
    EXPECT_EQ (ChannelStrip::lastGroupDialog->getTextEditorContents ("name"), "Group 1");
    EXPECT_EQ (ChannelStrip::lastGroupDialog->getName(), "New Channel Group");
    confirm();
    ASSERT_EQ (ChannelStrip::groupList.size(), 1u);
    EXPECT_EQ (ChannelStrip::groupList[0].id, 1);
    EXPECT_EQ (ChannelStrip::groupList[0].name, "Group 1");
    EXPECT_EQ (ChannelStrip::groupList[0].colour, 0xFF4A90E2u);
    for (auto* s : strips)
        EXPECT_EQ (s->channel().identity().group, 1);

    // A group made while the dialog is open keeps its id: the new one gets the next.
    ChannelStrip::promptNewTrackGroup ({ strips[0] });
    ChannelStrip::groupList.push_back ({ 2, "Restored", ChannelStrip::groupColour (2), false });
    strips[2]->channel().setIdentityField (&ChannelModel::Identity::group, 2);
    confirm ("  Drums  ");
    ASSERT_EQ (ChannelStrip::groupList.size(), 3u);
    EXPECT_EQ (ChannelStrip::groupList[2].id, 3);
    EXPECT_EQ (ChannelStrip::groupList[2].name, "Drums") << "trimmed";
    EXPECT_EQ (ChannelStrip::groupList[2].colour, 0xFFF5A623u);
    EXPECT_EQ (ChannelStrip::groupColour (9), 0xFF4A90E2u);

    ChannelStrip::promptNewTrackGroup ({ strips[1] });
    confirm ("   ");
    EXPECT_EQ (ChannelStrip::groupList.size(), 3u) << "a blank name makes nothing";
}

TEST_F (Groups, theLastMemberLeavingPrunesTheGroup)
{
    auto strips = three();
    ChannelStrip::groupList = { { 1, "A", ChannelStrip::groupColour (1), false }, { 2, "B", ChannelStrip::groupColour (2), false } };
    ChannelStrip::assignGroup ({ strips[0], strips[1] }, 1);
    ChannelStrip::assignGroup ({ strips[2] }, 2);
    ChannelStrip::assignGroup ({ strips[2] }, 1);
    ASSERT_EQ (ChannelStrip::groupList.size(), 1u);
    EXPECT_EQ (ChannelStrip::groupList[0].id, 1);
    EXPECT_EQ (ChannelStrip::nextGroupId(), 2) << "the emptied group's id is free again";
}

TEST_F (Groups, aMixedSetIsDisabledThenEnabledWithOneAnnouncementEach)
{
    auto strips = three();
    ChannelStrip::groupList = { { 1, "A", ChannelStrip::groupColour (1), false }, { 2, "B", ChannelStrip::groupColour (2), true } };
    strips[0]->channel().setIdentityField (&ChannelModel::Identity::group, 1);
    strips[1]->channel().setIdentityField (&ChannelModel::Identity::group, 2);
    ChannelStrip::toggleGroupsEnabled (strips);
    EXPECT_TRUE (ChannelStrip::groupList[0].disabled && ChannelStrip::groupList[1].disabled);
    EXPECT_EQ (announced(), (std::vector<juce::String> { "Group disabled" }));
    ChannelStrip::toggleGroupsEnabled (strips);
    EXPECT_FALSE (ChannelStrip::groupList[0].disabled || ChannelStrip::groupList[1].disabled);
    EXPECT_EQ (announced().size(), 2u);
    EXPECT_EQ (announced().back(), "Group enabled");
    ChannelStrip::toggleGroupsEnabled ({ strips[2] });
    EXPECT_EQ (announced().size(), 2u) << "no group: no announcement";
}

TEST_F (Groups, theGroupMenuActsOnTheSelectionOrTheStrip)
{
    auto strips = three();
    auto lines = dumpMenu (strips[0]->groupMenu());
    EXPECT_EQ (lines[0], "# Channel Group");
    EXPECT_EQ (lines[1], "1|New Group|on|");
    EXPECT_EQ (lines[2], "> Add Channel to Group (disabled)");
    EXPECT_FALSE (lines.contains ("4|Delete Group|on|"));

    for (auto* s : strips)
        s->setSelected (true);
    EXPECT_EQ (dumpMenu (strips[0]->groupMenu())[1], "1|New Group from Selection|on|");
    EXPECT_EQ (strips[0]->groupMenuStrips().size(), 3u);

    ChannelStrip::groupList = { { 4, "A", ChannelStrip::groupColour (4), false }, { 7, "B", ChannelStrip::groupColour (7), false } };
    strips[2]->channel().setIdentityField (&ChannelModel::Identity::group, 7);
    strips[0]->handleGroupMenuResult (101, strips, 7);
    for (auto* s : strips)
        EXPECT_EQ (s->channel().identity().group, 7);
    lines = dumpMenu (strips[0]->groupMenu());
    EXPECT_TRUE (lines.contains ("  100|B|on|ticked")) << "group A was pruned";
    EXPECT_TRUE (lines.contains ("5|Disable Group|on|"));

    // "Add to" acts on the group captured when the menu opened, not on whatever sits there now.
    strips[0]->handleGroupMenuResult (100, { strips[0] }, 4);
    EXPECT_EQ (strips[0]->channel().identity().group, 7) << "group 4 is gone";
    strips[0]->handleGroupMenuResult (4, {}, 0);
    EXPECT_TRUE (ChannelStrip::groupList.empty()) << "Delete Group empties and prunes it";
}
