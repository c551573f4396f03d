// What strips ask of the main window: VCA and folder membership, folds, the
// channels a strip's routing makes, duplicates and the folder-list hook.

#include "ChannelsFixture.h"
#include "tests/support/StripControls.h"

#include "mainwindow/LearnedKeys.h"
#include "mixer/IoNames.h"
#include "mixer/RouteNames.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

using StripCallbacks = ChannelsFixture;

TEST_F (StripCallbacks, removingAVcaHeadMovesItsMembersUpAndDeletesItAfterItsCallback)
{
    // Aux 1 is VCA 3; Audio 1 is VCA 5 following VCA 3 (or none) with Audio 2 and 3; Audio 4
    // follows VCA 3 directly and must keep it.
    for (int parent : { 3, 0 })
    {
        SCOPED_TRACE (parent);
        // Each round removes strip 0 and changes links, so the second parent needs a fresh set of
        // strips, and the references below are taken only after it.
        rebuild();
        auto& vca3 = at (5);
        vca3.channel().setLink (&ChannelModel::Links::vcaHead, true);
        vca3.channel().setLink (&ChannelModel::Links::vcaNum, 3);
        auto& head = at (0);
        head.channel().setLink (&ChannelModel::Links::vcaHead, true);
        head.channel().setLink (&ChannelModel::Links::vcaNum, 5);
        head.channel().setLink (&ChannelModel::Links::vcaOf, parent);
        at (1).channel().setLink (&ChannelModel::Links::vcaOf, 5);
        at (2).channel().setLink (&ChannelModel::Links::vcaOf, 5);
        at (3).channel().setLink (&ChannelModel::Links::vcaOf, 3);
        main->mixer.relinkVcas();
        at (4).setChannelName ("Keys"); // an unrecorded edit: the undo step must hold it
        // The safe pointer turns null when the strip is deleted, which lets the test tell a strip
        // taken off the list from one already destroyed.
        juce::Component::SafePointer<ChannelStrip> removed (&head);

        // The hook belongs to the strip being removed. Deleting the strip here would destroy the
        // function while it runs, so it only leaves the list and is hidden, and the deletion waits
        // for the message loop.
        StripInternals::of (head).hooks.onRemoveFromVca();

        EXPECT_EQ (main->mixer.strips.indexOf (removed.getComponent()), -1);
        EXPECT_NE (removed, nullptr) << "deleted inside its own callback";
        EXPECT_FALSE (removed->isVisible());
        // The members inherit the link of the removed head: 3 in the first round, and 0, no VCA at
        // all, in the second.
        EXPECT_EQ (find ("Audio 2")->channel().links().vcaOf, parent);
        EXPECT_EQ (find ("Audio 3")->channel().links().vcaOf, parent);
        EXPECT_EQ (find ("Audio 4")->channel().links().vcaOf, 3);
        // The resolved pointer has to agree with the number: vca3 for parent 3, null for parent 0.
        EXPECT_EQ (find ("Audio 2")->place.vcaMaster.getComponent(), parent == 3 ? &vca3 : nullptr);
        EXPECT_TRUE (heard ("Audio 1 removed"));
        EXPECT_TRUE (undoStrip ("Keys").isObject());
        // The undo step dates from before the removal, so it still holds the head with its own VCA
        // number.
        EXPECT_EQ ((int) undoStrip ("Audio 1")["vcaNum"], 5);
        // Running the message loop carries out the postponed deletion.
        runMessages (20);
        EXPECT_EQ (removed, nullptr);
    }
}

TEST_F (StripCallbacks, removeFromFolderLeavesThePlainVcaAndKeepsTheNearestFolder)
{
    // Folder 2 (Aux 1) holds plain VCA 4 (Group 1) and Audio 3; Audio 1 follows VCA 4.
    auto& folder = at (5);
    folder.channel().setLink (&ChannelModel::Links::vcaHead, true);
    folder.channel().setLink (&ChannelModel::Links::vcaFolder, true);
    folder.channel().setLink (&ChannelModel::Links::vcaNum, 2);
    auto& vca = at (6);
    vca.channel().setLink (&ChannelModel::Links::vcaHead, true);
    vca.channel().setLink (&ChannelModel::Links::vcaNum, 4);
    vca.channel().setLink (&ChannelModel::Links::vcaOf, 2);
    at (0).channel().setLink (&ChannelModel::Links::vcaOf, 4);
    at (2).channel().setLink (&ChannelModel::Links::vcaOf, 2);
    at (3).channel().setLink (&ChannelModel::Links::vcaOf, 9); // follows a VCA that does not exist
    main->mixer.relinkVcas();
    main->document->resetUndoHistory();
    const auto before = main->document->undoSnapshots.size();

    // Audio 1 follows VCA 4, which itself sits in folder 2. Leaving the plain VCA must not also
    // take the strip out of the folder, so its link goes from 4 to 2.
    StripInternals::of (at (0)).hooks.onRemoveFromFolderOrVca();
    EXPECT_EQ (at (0).channel().links().vcaOf, 2);
    EXPECT_TRUE (heard ("Removed from the VCA"));

    // Audio 3 hangs directly on folder 2 with nothing above it, so its link ends at 0 and the
    // message speaks of a folder.
    StripInternals::of (at (2)).hooks.onRemoveFromFolderOrVca();
    EXPECT_EQ (at (2).channel().links().vcaOf, 0);
    EXPECT_TRUE (heard ("Removed from the folder"));
    EXPECT_GT (main->document->undoSnapshots.size(), before) << "the second edit recorded the first";

    // No head can be looked up for number 9; the stale link is simply cleared.
    StripInternals::of (at (3)).hooks.onRemoveFromFolderOrVca();
    EXPECT_EQ (at (3).channel().links().vcaOf, 0);
}

TEST_F (StripCallbacks, foldingAFolderHidesItsMembersAndAnnouncesTheState)
{
    auto& folder = at (5);
    folder.channel().setLink (&ChannelModel::Links::vcaHead, true);
    folder.channel().setLink (&ChannelModel::Links::vcaFolder, true);
    folder.channel().setLink (&ChannelModel::Links::vcaNum, 1);
    at (6).channel().setLink (&ChannelModel::Links::vcaOf, 1);
    // The full layout resolves the member's link to its folder before the fold is tried.
    main->layoutStrips (true);

    StripInternals::of (folder).hooks.onToggleVcaCollapsed();
    EXPECT_TRUE (heard ("Aux 1, collapsed"));
    EXPECT_FALSE (at (6).isVisible());
    EXPECT_TRUE (at (7).isVisible());
    // The hidden Group 1 takes up no width, so the Master, strip 7, moves left from 7 to 6 strip
    // widths.
    EXPECT_EQ (at (7).getX(), 6 * stripWidth);

    StripInternals::of (folder).hooks.onToggleVcaCollapsed();
    EXPECT_TRUE (heard ("Aux 1, expanded"));
    EXPECT_TRUE (at (6).isVisible());

    // Drops the earlier announcements, so the check for silence below covers only the next call.
    sink.entries.clear();
    StripInternals::of (at (0)).hooks.onToggleVcaCollapsed(); // not a VCA head
    EXPECT_FALSE (at (0).channel().links().vcaCollapsed);
    EXPECT_TRUE (sink.entries.empty());
}

TEST_F (StripCallbacks, aSendToASumBusMakesOneAuxChannelBeforeTheLastMaster)
{
    main->mixer.addChannel (ChannelStrip::Master); // Masters 1 and 2 end the list
    // A name given to bus 7 takes the place of the default "Aux 7". The map is shared by the whole
    // program, so it is cleared again after the loop.
    IoNames::names()["b:7"] = "Drums";
    const struct
    {
        int bus, input;
        const char* name;
    } rows[] = { { 3, 15, "Aux 3" }, { 5, 5005, "Aux 5" }, { 7, 5007, "Drums" } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.bus);
        // The new channel takes the place of the last Master. With 9 strips before the call, the
        // Aux lands at 8 and Master 2 moves to 9.
        const int count = main->mixer.strips.size();
        StripInternals::of (at (0)).hooks.onCreateAux (row.bus);
        // The second request finds the channel that already plays this bus, so the list grows by
        // one and not by two.
        StripInternals::of (at (1)).hooks.onCreateAux (row.bus); // a second send to the same bus
        ASSERT_EQ (main->mixer.strips.size(), count + 1);
        auto& aux = at (count - 1);
        EXPECT_EQ (aux.channel().identity().type, ChannelStrip::Aux);
        EXPECT_EQ (aux.channel().identity().name, row.name);
        EXPECT_EQ (aux.channel().engine().inputId.load(), row.input);
        EXPECT_EQ (at (count).channel().identity().type, ChannelStrip::Master);
        EXPECT_EQ (at (count).channel().identity().index, 2);
    }
    IoNames::names().clear();
    const int count = main->mixer.strips.size();
    // Neither 257 nor 0 gets an Aux channel from this hook; the list must keep its length.
    StripInternals::of (at (0)).hooks.onCreateAux (257);
    StripInternals::of (at (0)).hooks.onCreateAux (0);
    EXPECT_EQ (main->mixer.strips.size(), count);
}

TEST_F (StripCallbacks, aGroupOutputMakesItsGroupChannelOnceBeforeTheFirstMaster)
{
    main->mixer.addChannel (ChannelStrip::Master);
    StripInternals::of (at (0)).hooks.onCreateGroup (6);
    // The eight strips of the fixture, the second Master and the new group make 10. The group goes
    // in at 7, so both Masters move one place right.
    ASSERT_EQ (main->mixer.strips.size(), 10);
    EXPECT_EQ (at (7).channel().identity().type, ChannelStrip::Group);
    // The index is the number asked for, 6, although Group 1 is the only other group and 2 would
    // be free.
    EXPECT_EQ (at (7).channel().identity().index, 6);
    EXPECT_EQ (at (7).channel().identity().name, "Group 6");
    EXPECT_EQ (at (8).channel().identity().type, ChannelStrip::Master);
    EXPECT_TRUE (heard ("Group 6 channel made"));

    // Group 6 exists by now, and 0 and 17 are not accepted as group numbers, so none of the three
    // adds a strip.
    for (int g : { 6, 0, 17 })
        StripInternals::of (at (0)).hooks.onCreateGroup (g);
    EXPECT_EQ (main->mixer.strips.size(), 10);
}

TEST_F (StripCallbacks, aDuplicateCopiesTheChannelAfterItWithoutGroupSoloOrMarks)
{
    auto& original = at (1);
    // The group, the pads link and the solo state are set on the original so that their absence
    // from the copy proves something.
    original.channel().setIdentityField (&ChannelModel::Identity::group, 3);
    original.channel().setLink (&ChannelModel::Links::padsChannel, true);
    StripControls::soloButton (original).setToggleState (true, juce::dontSendNotification);
    ChannelModelTestAccess::setFader (original.channel().model(), -12.0);
    original.setHiddenSend (6, { 6012, -6.0, true, false }); // send slot 7 to Sum bus 12
    original.setExtraOutputs ({ 10, 0, 0, 0, 0, 0, 0 }); // device pair 1 (a Master 2 would be cleared: there is none)
    // A rename that no undo step holds yet. Finding it in the snapshot at the end shows that the
    // state was saved just before copying.
    at (4).setChannelName ("Piano");
    selectOnly ({ &original, &at (4) });

    // Called on one strip, the hook copies the whole selection, and each copy stands right after
    // its own original.
    StripInternals::of (original).hooks.onDuplicateChannel();

    EXPECT_EQ (names(), juce::StringArray ({ "Audio 1", "Audio 2", "Audio 2 copy", "Audio 3", "Audio 4", "Piano", "Piano copy", "Aux 1", "Group 1", "Master" }));
    auto& copy = at (2);
    // Audio 1 to 4 are taken, so the copy is numbered 5, while its name is built from the
    // original's name.
    EXPECT_EQ (copy.channel().identity().index, 5);
    EXPECT_EQ (copy.channel().identity().group, 0);
    EXPECT_FALSE (StripControls::soloButton (copy).getToggleState());
    EXPECT_FALSE (copy.channel().links().padsChannel);
    EXPECT_DOUBLE_EQ (StripControls::fader (copy).getValue(), -12.0);
    EXPECT_EQ (copy.channelSend (6).target, 6012);
    EXPECT_DOUBLE_EQ (copy.channelSend (6).levelDb, -6.0);
    EXPECT_TRUE (copy.channelSend (6).pre);
    // Entry 0 is the main output, so the first extra output set above appears at 1.
    EXPECT_EQ (copy.outputIds()[1], 10);
    // The selection moves from the originals to the copies. Piano was strip 4; the first copy
    // pushed it to 5, which puts its own copy at 6.
    EXPECT_EQ (main->mixer.selectionStrips(), (std::vector<ChannelStrip*> { &copy, &at (6) }));
    EXPECT_EQ (main->mixer.anchorStrip(), &copy);
    EXPECT_TRUE (undoStrip ("Piano").isObject()) << "the undo step was taken before the copies";
    EXPECT_TRUE (undoStrip ("Audio 2 copy").isVoid());
}

TEST_F (StripCallbacks, aMasterDuplicateKeepsItsOwnOutputAndNumberedName)
{
    auto& master = at (7);
    master.setOutputId (12); // device pair 3
    selectOnly ({ &master });
    StripInternals::of (master).hooks.onDuplicateChannel();
    ASSERT_EQ (main->mixer.strips.size(), 9);
    auto& copy = at (8);
    EXPECT_EQ (copy.channel().identity().type, ChannelStrip::Master);
    EXPECT_EQ (copy.channel().identity().index, 2);
    // Unlike other channels, a Master is named by its number and gets no "copy" ending.
    EXPECT_EQ (copy.channel().identity().name, "Master 2");
    EXPECT_EQ (copy.outputIds()[0], 13) << "the free pair it was made with, after the original's pair 3";
}

TEST_F (StripCallbacks, theFolderListNamesStackHeadsInDisplayOrder)
{
    auto& names = RouteNameSource::current();
    ASSERT_EQ (&names, &main->routeNames);
    at (5).channel().setLink (&ChannelModel::Links::stackHead, true);
    at (5).channel().setLink (&ChannelModel::Links::stackOf, 260);
    at (2).channel().setLink (&ChannelModel::Links::stackHead, true);
    at (2).channel().setLink (&ChannelModel::Links::stackOf, 258);
    at (3).channel().setLink (&ChannelModel::Links::stackHead, true); // a head without a folder number is left out
    at (0).channel().setLink (&ChannelModel::Links::stackOf, 260); // a member is no folder
    // Two of the four marked strips qualify: a folder needs both the head flag and a stack number.
    const auto list = names.folderListHook();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0], (std::pair<int, juce::String> { 258, "Audio 3" }));
    EXPECT_EQ (list[1], (std::pair<int, juce::String> { 260, "Aux 1" }));
    // The name source outlives the window. Once the window is gone, its hook must no longer reach
    // the destroyed strips, yet calling it must still work and give an empty list.
    main.reset();
    EXPECT_TRUE (RouteNameSource::current().folderListHook().empty());
}
