// Reordering strips by dragging: the drop slot, where the block lands, what a
// drag carries, folder membership after a drop, and a strip deleted mid-drag.

#include "ChannelsFixture.h"

#include "ui/look/LookVariables.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

using StripDrag = ChannelsFixture;

namespace
{
/** A screen point over the strip container at content x. */
juce::Point<int> overStrips (MainComponent& main, int x)
{
    return main.stripContainer.localPointToGlobal (juce::Point<int> (x, 20));
}
} // namespace

TEST (StripDragMaths, theSlotIsTheFirstStripWhoseRunningWidthPassesX)
{
    const std::vector<int> widths { 52, 100, 180 }; // ends at 52, 152, 332
    const struct
    {
        int x, slot;
    } rows[] = { { -30, 0 }, { 0, 0 }, { 51, 0 }, { 52, 1 }, { 151, 1 }, { 152, 2 }, { 331, 2 }, { 332, 3 }, { 5000, 3 } };
    for (auto& row : rows)
        EXPECT_EQ (StripsController::slotForX (widths, row.x), row.slot) << row.x;
    EXPECT_EQ (StripsController::slotForX ({}, 10), 0);
}

TEST (StripDragMaths, theBlockLandsAtThePositionLessTheDraggedStripsBeforeIt)
{
    const struct
    {
        int position;
        std::vector<int> dragged;
        int length, q;
    } rows[] = {
        { 5, { 1 }, 8, 4 }, // moving right: one dragged strip before the gap
        { 0, { 3 }, 8, 0 }, // to the front
        { 8, { 2, 3 }, 8, 6 }, // to the end
        { 2, { 2, 3 }, 8, 2 }, // onto its own place
        { 3, { 2, 3 }, 8, 2 }, // between its own strips
        { 9, { 0 }, 8, 7 }, // beyond the list is kept inside
    };
    for (auto& row : rows)
        EXPECT_EQ (StripsController::insertionFor (row.position, row.dragged, row.length), row.q) << row.position;
}

TEST_F (StripDrag, theSlotOnScreenSkipsFoldedStripsAndUsesEachWidth)
{
    // Aux 1 heads a folded stack holding Audio 2; Audio 3 is 52 px and Audio 4 180 px wide.
    stack (at (5), 257, { &at (1) });
    at (5).channel().setLink (&ChannelModel::Links::stackCollapsed, true);
    at (2).place.focusWidth = 52;
    at (3).place.focusWidth = 180;
    main->layoutStrips (true);
    ASSERT_FALSE (at (1).isVisible());
    const struct
    {
        int x, slot;
    } rows[] = { { 99, 0 }, { 100, 1 }, { 151, 1 }, { 152, 2 }, { 331, 2 }, { 332, 3 } };
    for (auto& row : rows)
        EXPECT_EQ (main->stripsControl.dropSlotAt (overStrips (*main, row.x)), row.slot) << row.x;
}

TEST_F (StripDrag, aDropOnItsOwnPlaceKeepsTheOrderAndAnnouncesThePosition)
{
    auto& s = at (2);
    StripInternals::of (s).hooks.onStripDragStart (&s);
    StripInternals::of (s).hooks.onStripDragMove (&s, overStrips (*main, 250));
    EXPECT_EQ (main->stripsControl.stripDropSlot, 2);
    StripInternals::of (at (4)).hooks.onStripDrop (&at (4), overStrips (*main, 650)); // not the dragged strip: ignored
    EXPECT_EQ (main->stripsControl.stripDropSlot, 2);
    StripInternals::of (s).hooks.onStripDrop (&s, overStrips (*main, 250));
    EXPECT_EQ (names()[2], "Audio 3");
    EXPECT_TRUE (heard ("Channel moved to position 3"));
    EXPECT_EQ (main->stripsControl.stripDragSource, nullptr);
    EXPECT_EQ (main->stripsControl.stripDropSlot, -1);

    // Dropped right of all strips, the selected pair moves to the end as one block.
    selectOnly ({ &at (0), &at (1) });
    StripInternals::of (at (0)).hooks.onStripDragStart (&at (0));
    StripInternals::of (at (0)).hooks.onStripDrop (&at (0), overStrips (*main, 5000));
    EXPECT_EQ (names(), juce::StringArray ({ "Audio 3", "Audio 4", "Inst 1", "Aux 1", "Group 1", "Master", "Audio 1", "Audio 2" }));
    EXPECT_TRUE (heard ("Channel moved to position 7"));
}

TEST_F (StripDrag, aDragCarriesStackMembersAndAnInstrumentsOutputAuxChannels)
{
    // Aux 1 heads a stack holding Audio 4; Aux 2 plays output 3 of Inst 1.
    auto& head = at (5);
    stack (head, 300, { &at (3) });
    StripSelection::clearSelection (main->mixer.channels);
    auto* outputAux = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Aux));
    listInputSources (*outputAux, 0x60000000 + 128 + 3, -1);
    main->layoutStrips (true);
    ASSERT_EQ (outputAux->place.outsGroupOwner, 1);
    ASSERT_EQ (at (4).place.extraOutAuxCount, 1);

    selectOnly ({ &at (0) }); // another strip is selected: the grabbed one moves alone
    StripInternals::of (head).hooks.onStripDragStart (&head);
    ASSERT_EQ (main->stripsControl.stripDragList.size(), 2u);
    StripInternals::of (head).hooks.onStripDrop (&head, overStrips (*main, 10));
    EXPECT_EQ (names(), juce::StringArray ({ "Audio 4", "Aux 1", "Audio 1", "Audio 2", "Audio 3", "Inst 1", "Group 1", "Aux 2", "Master" }));

    auto& inst = at (5);
    StripInternals::of (inst).hooks.onStripDragStart (&inst);
    StripInternals::of (inst).hooks.onStripDrop (&inst, overStrips (*main, 10));
    EXPECT_EQ (names(), juce::StringArray ({ "Inst 1", "Aux 2", "Audio 4", "Aux 1", "Audio 1", "Audio 2", "Audio 3", "Group 1", "Master" }));
}

TEST_F (StripDrag, aDropAfterAnOpenFolderHeadJoinsItAndAfterAFoldedOneDoesNot)
{
    for (bool folded : { false, true })
    {
        SCOPED_TRACE (folded);
        rebuild();
        // Audio 1 is folder 7 holding Audio 2; Audio 4 is dropped right after the head.
        auto& folder = at (0);
        folder.channel().setLink (&ChannelModel::Links::vcaHead, true);
        folder.channel().setLink (&ChannelModel::Links::vcaFolder, true);
        folder.channel().setLink (&ChannelModel::Links::vcaNum, 7);
        folder.channel().setLink (&ChannelModel::Links::vcaCollapsed, folded);
        at (1).channel().setLink (&ChannelModel::Links::vcaOf, 7);
        main->layoutStrips (true);
        auto* moved = &at (3);
        StripInternals::of (*moved).hooks.onStripDragStart (moved);
        StripInternals::of (*moved).hooks.onStripDrop (moved, overStrips (*main, 150));
        ASSERT_EQ (positionOf (*moved), folded ? 2 : 1);
        EXPECT_EQ (moved->channel().links().vcaOf, folded ? 0 : 7);
        EXPECT_EQ (heard ("Audio 4 moved into Audio 1"), ! folded);
    }
}

TEST_F (StripDrag, aStripDraggedOutOfItsFolderLeavesIt)
{
    auto& folder = at (0);
    folder.channel().setLink (&ChannelModel::Links::vcaHead, true);
    folder.channel().setLink (&ChannelModel::Links::vcaFolder, true);
    folder.channel().setLink (&ChannelModel::Links::vcaNum, 7);
    at (1).channel().setLink (&ChannelModel::Links::vcaOf, 7);
    main->layoutStrips (true);
    auto* moved = &at (1);
    StripInternals::of (*moved).hooks.onStripDragStart (moved);
    StripInternals::of (*moved).hooks.onStripDrop (moved, overStrips (*main, 450)); // between Audio 4 and Inst 1
    EXPECT_EQ (positionOf (*moved), 3);
    EXPECT_EQ (moved->channel().links().vcaOf, 0);
    EXPECT_TRUE (heard ("Audio 2 moved out of Audio 1"));
}

TEST_F (StripDrag, aDraggedStripDeletedMidDragCancelsTheDrag)
{
    selectOnly ({ &at (1), &at (2) });
    auto& s = at (1);
    StripInternals::of (s).hooks.onStripDragStart (&s);
    StripInternals::of (s).hooks.onStripDragMove (&s, overStrips (*main, 650));
    ASSERT_EQ (main->stripsControl.stripDragList.size(), 2u);
    juce::Image picture (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g (picture);
        main->paintOverChildren (g);
    }

    main->mixer.channels.remove (main->mixer.channels[2]); // Audio 3 goes while the drag runs
    {
        juce::Graphics g (picture);
        main->paintOverChildren (g);
    }
    StripInternals::of (s).hooks.onStripDragMove (&s, overStrips (*main, 700));
    EXPECT_EQ (main->stripsControl.stripDragSource, nullptr);
    EXPECT_TRUE (main->stripsControl.stripDragList.empty());
    const auto before = names();
    StripInternals::of (s).hooks.onStripDrop (&s, overStrips (*main, 700));
    EXPECT_EQ (names(), before);
}

TEST_F (StripDrag, theMarkerStandsAtTheDropSlotOverTheViewport)
{
    main->setBounds (0, 0, 1400, 800);
    auto& s = at (0);
    StripInternals::of (s).hooks.onStripDragStart (&s);
    StripInternals::of (s).hooks.onStripDragMove (&s, overStrips (*main, 350)); // slot 3, at x 300 of the content
    ASSERT_EQ (main->stripsControl.stripDropSlot, 3);
    // The grab point comes from wherever the display's pointer happened to be at the start; the
    // strip is taken as grabbed at its left edge, so its picture hangs right of the pointer and
    // clear of the marker.
    main->stripsControl.stripDragGrabX = 0;
    juce::Image image (juce::Image::RGB, main->getWidth(), main->getHeight(), true);
    {
        juce::Graphics g (image);
        main->paintOverChildren (g);
    }
    const auto view = main->stripViewport.getBounds();
    const int markerX = main->getLocalPoint (&main->stripContainer, juce::Point<int> (300, 0)).x - 2;
    // Above the picture, which hangs 6 px below the viewport's top.
    EXPECT_EQ (image.getPixelAt (markerX + 1, view.getY() + 2), juce::Colour (accentBlue));
    EXPECT_NE (image.getPixelAt (markerX + 12, view.getY() + 2), juce::Colour (accentBlue));
}

// At a UI zoom the dragged strips' picture is taken at the zoom's scale and drawn back at the
// strips' size, so its texts are as sharp as the strips'. (It was taken at 1x and drawn
// enlarged, every text in it blurred at 125 %.)
TEST_F (StripDrag, atAUiZoomThePictureIsTakenAtTheZoomsScaleAndDrawnAtTheStripsSize)
{
    main->setBounds (0, 0, 1400, 800);
    auto& s = at (0);
    juce::Desktop::getInstance().setGlobalScaleFactor (1.25f);
    StripInternals::of (s).hooks.onStripDragStart (&s);
    StripInternals::of (s).hooks.onStripDragMove (&s, overStrips (*main, 350));
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    ASSERT_TRUE (main->stripsControl.stripDragImage.isValid());
    EXPECT_FLOAT_EQ (main->stripsControl.stripDragScale, 1.25f);
    EXPECT_EQ (main->stripsControl.stripDragImage.getHeight(), juce::roundToInt ((float) s.getHeight() * 1.25f));

    // Drawn at the strips' size: the picture (white here) ends at the strip's height.
    main->stripsControl.stripDragGrabX = 0;
    main->stripsControl.stripDragImage.clear (main->stripsControl.stripDragImage.getBounds(), juce::Colours::white);
    juce::Image image (juce::Image::RGB, main->getWidth(), main->getHeight() + 400, true);
    {
        juce::Graphics g (image);
        main->paintOverChildren (g);
    }
    const auto top = main->stripViewport.getY() + 6;
    const auto x = main->stripsControl.stripDragPointerX + 10;
    EXPECT_GT (image.getPixelAt (x, top + s.getHeight() - 4).getBrightness(), 0.7f);
    EXPECT_LT (image.getPixelAt (x, top + s.getHeight() + 30).getBrightness(), 0.7f);
}
