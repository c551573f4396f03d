/*
 * Drives a recorder window by calling its own mouse, key, drag, paint and list-model handlers
 * directly, then checks its public state, the library behind it and the pixels it draws. Each test
 * builds its own SongRig and calls open first, because the rig's helpers read a window that is
 * null until then. Gestures follow the order press, drag, release, with positions in window
 * coordinates that tableEvent turns into row coordinates. Work that finishes later, such as a
 * dialog's result, is waited for by pumping messages. The interface language and the modifier
 * state are process-wide and outlive a rig, so code that changes them puts them back.
 */
#include "tests/media/window/SongRig.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

using songtest::SongRig;

namespace
{
/** Holds the left button down in the framework's modifier state for the life of the object. */
struct ButtonHeld
{
    // currentModifiers is a static of the framework, so code that asks for the current buttons,
    // and not for those of an event, sees the left one down too.
    ButtonHeld() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys::leftButtonModifier; }
    ~ButtonHeld() { juce::ModifierKeys::currentModifiers = {}; }
};
/** Equal colour channels within 4 (the outline is drawn antialiased), alpha ignored. */
bool near (juce::Colour a, juce::Colour b)
{
    // Channels are compared one by one, so a difference of 4 in all three still passes and 5 in a
    // single one fails.
    return std::abs (a.getRed() - b.getRed()) <= 4 && std::abs (a.getGreen() - b.getGreen()) <= 4 && std::abs (a.getBlue() - b.getBlue()) <= 4;
}
} // namespace

TEST (SongTableMouse, aPressThatMovesFivePixelsCuesOnReleaseAndOneThatMovesMoreDoesNot)
{
    // 5 and 6 sit on either side of the limit, which is inclusive; 0 is a plain click and 20 a
    // clear drag.
    for (const int moved : { 0, 5, 6, 20 })
    {
        SongRig rig;
        auto& c = rig.open();
        const int row = rig.rowOf ("Song B.wav");
        const auto down = rig.rowCentre (row);
        {
            // The selection has to change while the button reads as down: that makes the window
            // hold the cue back as pending. The scope ends before mouseUp, so the release is
            // handled with no button held, as after a real click.
            const ButtonHeld held;
            c.table.selectRow (row);
            EXPECT_TRUE (c.cuePending) << moved;
            c.mouseDown (rig.tableEvent (down, down));
            c.mouseDrag (rig.tableEvent (down + juce::Point<int> (moved, 0), down));
        }
        c.mouseUp (rig.tableEvent (down + juce::Point<int> (moved, 0), down));
        // The release settles the pending cue in both outcomes, so a cancelled one cannot fire on
        // a later click.
        EXPECT_FALSE (c.cuePending);
        if (moved <= 5)
        {
            EXPECT_EQ (c.selectedSong, rig.fileOf ("Song B.wav")) << moved;
            EXPECT_EQ (c.player.currentSong, rig.fileOf ("Song B.wav")) << moved;
        }
        else
            EXPECT_TRUE (c.selectedSong.isEmpty()) << moved;
    }
}

TEST (SongTableMouse, rowsReorderOnlyInListOrderWithoutASearch)
{
    struct Case
    {
        int column;
        bool forwards;
        const char* search;
        bool reorders;
    };
    // The first case meets all three conditions: sorted by column 1, forwards, no search. Each
    // other case breaks exactly one of them, so a failure points at the condition that was
    // ignored.
    const Case cases[] = { { 1, true, "", true }, { 1, false, "", false }, { 2, true, "", false }, { 1, true, "Song", false } };
    for (const auto& k : cases)
    {
        SongRig rig;
        auto& c = rig.open();
        c.media.sortColumn = k.column;
        c.media.sortForwards = k.forwards;
        c.media.setSearchText (k.search, false);
        c.media.refreshSongList ({});
        // Taken after the sort and search are applied, since those decide the rows that the drag
        // starts from.
        const auto before = rig.rowNames();
        rig.select ({ 0 });
        const auto down = rig.rowCentre (0), over = rig.rowCentre (2);
        c.mouseDown (rig.tableEvent (down, down));
        c.mouseDrag (rig.tableEvent (over, down));
        // dropRow is the row the song would be put in front of, and -1 means that the list takes
        // no drop here.
        EXPECT_EQ (c.drag.dropRow, k.reorders ? 2 : -1) << k.column << k.search;
        c.mouseUp (rig.tableEvent (over, down));
        if (k.reorders)
        {
            // Dropping row 0 in front of row 2 moves it down by one place only: with rows X, Y, Z,
            // taking X out and putting it before Z gives Y, X, Z. The selection follows the song
            // to row 1.
            EXPECT_EQ (rig.rowNames(), juce::StringArray (before[1], before[0], before[2]));
            EXPECT_EQ (c.table.getSelectedRows().size(), 1);
            EXPECT_TRUE (c.table.isRowSelected (1));
            PlayerLib::Library saved;
            // Reading the library again from the folder shows that the release has already written
            // the new order to disk, with no separate save.
            PlayerLib::loadLibrary (saved, rig.folder);
            EXPECT_EQ (saved.order, c.media.library.order);
        }
        else
            EXPECT_EQ (rig.rowNames(), before) << k.column << k.search;
        // The drag state is cleared whether or not the rows moved, otherwise the next press would
        // start with an old drag.
        EXPECT_EQ (c.drag.dragRow, -1);
        EXPECT_FALSE (c.drag.songDrag);
    }
}

TEST (SongTableMouse, songsDraggedOntoAPlaylistRowAreAddedAndTheSelectionComesBack)
{
    SongRig rig;
    auto& c = rig.open();
    rig.addPlaylist ("Road");
    rig.select ({ 0, 2 });
    const int road = rig.sideRowOf ("Road");
    ASSERT_GE (road, 0);
    // The press lands on row 2, which belongs to the selection of 0 and 2, so both songs are
    // dragged and not just the one under the mouse.
    const auto down = rig.rowCentre (2), over = rig.sideRowCentre (road);
    c.mouseDown (rig.tableEvent (down, down));
    c.mouseDrag (rig.tableEvent (over, down));
    EXPECT_EQ (c.drag.dropSideRow, road);
    // The two targets exclude each other: over the side list there is no insertion row in the
    // table.
    EXPECT_EQ (c.drag.dropRow, -1);
    EXPECT_EQ (c.statusLabel.getText(), "Add the selected song(s) to Road");
    // Dragging off the list again forgets the candidate.
    c.mouseDrag (rig.tableEvent (rig.rowCentre (1), down));
    EXPECT_EQ (c.drag.dropSideRow, -1);
    c.mouseDrag (rig.tableEvent (over, down));
    c.mouseUp (rig.tableEvent (over, down));

    const auto* playlist = c.media.library.findPlaylist ("Road");
    ASSERT_NE (playlist, nullptr);
    // Songs inside the Player folder are stored in a playlist by file name alone, in row order.
    // Songs from elsewhere are stored by full path, as the import test expects.
    EXPECT_EQ (playlist->items, juce::StringArray (juce::File (c.media.rows[0].file).getFileName(), juce::File (c.media.rows[2].file).getFileName()));
    // Rows 0 and 2 are both selected again after the drop, although the press was on one of them.
    EXPECT_EQ (c.table.getSelectedRows().size(), 2);
    EXPECT_TRUE (c.table.isRowSelected (0) && c.table.isRowSelected (2));
    EXPECT_EQ (c.drag.dropSideRow, -1);
    EXPECT_EQ (c.statusLabel.getText(), "2 song(s) added to Road");

    // A press on a row outside the selection drags that row alone.
    const auto other = rig.rowCentre (1);
    c.mouseDown (rig.tableEvent (other, other));
    // Rows 0 and 2 are still selected and the press is on row 1, so the drag list holds only that
    // row's file. The release at the same point ends the gesture without a move.
    EXPECT_EQ (c.drag.dragFiles, juce::StringArray (c.media.rows[1].file));
    c.mouseUp (rig.tableEvent (other, other));
}

TEST (SongTableDrop, theTargetFollowsTheSideRowUnderTheFiles)
{
    SongRig rig;
    auto& c = rig.open();
    rig.addPlaylist ("Road");
    struct Case
    {
        juce::Point<int> at;
        int target;
        bool newPlaylists;
        const char* what;
    };
    const int road = rig.sideRowOf ("Road");
    // Row index size + 1 leaves one whole row height free below the last row. The assertion makes
    // sure that the point is still inside the list, otherwise the case would test a spot outside
    // it.
    const auto below = rig.sideRowCentre ((int) c.media.sideRows.size() + 1);
    ASSERT_LT (below.y, c.sideList.getBottom());
    // Only a playlist row gives a row index as target. The action rows, the heading and the empty
    // space give -1 and raise the new-playlist flag instead; the remaining places give neither.
    const Case cases[] = {
        { rig.sideRowCentre (road), road, false, "playlist row" },
        { rig.sideRowCentre (rig.sideRowOf ("+ New Playlist")), -1, true, "new playlist row" },
        { rig.sideRowCentre (rig.sideRowOf ("+ Import Folder")), -1, true, "import folder row" },
        { rig.sideRowCentre (rig.sideRowOf ("PLAYLISTS")), -1, true, "playlists heading" },
        { rig.sideRowCentre (rig.sideRowOf ("All Songs")), -1, false, "all songs" },
        { below, -1, true, "empty space below the rows" },
        { rig.rowCentre (0), -1, false, "the song table" },
        { { c.table.getX() + 10, c.table.getY() + 5 }, -1, false, "the table header" },
    };
    for (const auto& k : cases)
    {
        // The file list is the same for every case, so the position alone decides the target.
        c.fileDragEnter ({ "/x.wav" }, k.at.x, k.at.y);
        EXPECT_TRUE (c.drag.fileDragOver) << k.what;
        EXPECT_EQ (c.drag.dropSideRow, k.target) << k.what;
        EXPECT_EQ (c.drag.newPlaylistHover, k.newPlaylists) << k.what;
        // Leaving has to clear all three values, because the next case enters the same window.
        c.fileDragExit ({ "/x.wav" });
        EXPECT_FALSE (c.drag.fileDragOver || c.drag.newPlaylistHover);
        EXPECT_EQ (c.drag.dropSideRow, -1);
    }
}

TEST (SongTableDrop, aDroppedSongAndFolderAreImportedAndOtherFilesSkipped)
{
    SongRig rig;
    auto& c = rig.open();
    rig.addPlaylist ("Road");
    const auto outside = songtest::makeTempFolder ("zantu-drop");
    const auto song = songtest::writeWav (outside.getChildFile ("Dropped.wav"));
    const auto inFolder = songtest::writeWav (outside.getChildFile ("Box/Inner.wav"));
    const auto text = outside.getChildFile ("notes.txt");
    text.replaceWithText ("x");
    outside.getChildFile (".hidden.wav").replaceWithText ("x");

    // One usable entry is enough to accept a drag. An empty list, a text file, a hidden song and a
    // path that does not exist are not usable, while a folder is.
    EXPECT_FALSE (c.isInterestedInFileDrag ({}));
    EXPECT_FALSE (c.isInterestedInFileDrag ({ text.getFullPathName(), outside.getChildFile (".hidden.wav").getFullPathName(), "/no/such.wav" }));
    EXPECT_TRUE (c.isInterestedInFileDrag ({ text.getFullPathName(), outside.getChildFile ("Box").getFullPathName() }));
    EXPECT_TRUE (c.isInterestedInFileDrag ({ song.getFullPathName() }));

    const auto at = rig.sideRowCentre (rig.sideRowOf ("Road"));
    c.fileDragEnter ({ song.getFullPathName() }, at.x, at.y);
    // The text file is passed along with the song and the folder to show that it is skipped
    // without stopping the import of the others.
    c.filesDropped ({ song.getFullPathName(), outside.getChildFile ("Box").getFullPathName(), text.getFullPathName() }, at.x, at.y);
    EXPECT_FALSE (c.drag.fileDragOver);
    EXPECT_EQ (c.drag.dropSideRow, -1);

    auto* dialog = songtest::topDialog();
    ASSERT_NE (dialog, nullptr);
    // Picks the second entry of the mode box without a change callback; result 1 then accepts the
    // dialog. With this choice the songs are expected in the library under their full paths
    // outside the Player folder.
    dialog->getComboBoxComponent ("mode")->setSelectedItemIndex (1, juce::dontSendNotification);
    dialog->exitModalState (1);
    // The import goes on after the dialog has closed, so messages are pumped until both songs are
    // in the library. Inner.wav arrives through its folder and was never named in the drop.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return c.media.library.songs.count (song.getFullPathName()) == 1 && c.media.library.songs.count (inFolder.getFullPathName()) == 1; }));
    EXPECT_EQ (c.media.library.songs.count (text.getFullPathName()), 0u);
    const auto& items = c.media.library.findPlaylist ("Road")->items;
    EXPECT_EQ (items.size(), 2);
    EXPECT_TRUE (items.contains (song.getFullPathName()) && items.contains (inFolder.getFullPathName()));
    // Closes any dialog still open, so that none outlives the window when the rig is destroyed.
    songtest::dismissDialogs();
    outside.deleteRecursively();
}

TEST (SongTableHeader, everyColumnOpensWideEnoughForItsNameAndSortArrowInBothLanguages)
{
    // "Tanggal Ditambahkan" ran past its 130 pixels into "Diputar".
    for (const int lang : { 0, 1 })
    {
        const int saved = uiLanguage.load();
        // The language is set before the window is built and restored straight after, so the
        // column names and widths measured below have to be the ones fixed during construction.
        uiLanguage.store (lang);
        SongRig rig;
        auto& c = rig.open();
        uiLanguage.store (saved);
        auto& header = c.table.getHeader();
        const int h = c.table.getHeaderHeight();
        for (int id = 1; id <= 8; ++id)
        {
            // The header draws the name in bold at half its height, 4 pixels in, the arrow at the right.
            const auto name = header.getColumnName (id);
            // The 8 pixels are the 4 on the left and as many on the right, and the arrow takes
            // half the header height. A 24-pixel header would thus draw 12-pixel text and need the
            // text width plus 20.
            const float needed = juce::Font ((float) h * 0.5f, juce::Font::bold).getStringWidthFloat (name) + 8.0f + (float) h / 2.0f;
            EXPECT_LE (needed, (float) header.getColumnWidth (id)) << name << " in language " << lang;
        }
    }
}

TEST (SongTableCells, textsMarkersAndBackgroundsFollowTheRow)
{
    SongRig rig;
    auto& c = rig.open();
    const int row = rig.rowOf ("Song A.wav");
    // The reference is used again after later refreshes, so refreshSongList must leave this entry
    // in place.
    auto& song = c.media.library.songs["Song A.wav"];
    song.plays = 0;
    // Months count from 0 in juce::Time, so 2 is March, and the 11 used further down is December.
    song.added = juce::Time (2025, 2, 7, 9, 5).toMilliseconds();
    song.artist = "Ann";
    c.media.refreshSongList ({});

    const auto cellImage = [&] (int column, bool fill = false)
    {
        // The image starts fully transparent, so any pixel with alpha above 0 was drawn by
        // paintCell.
        juce::Image image (juce::Image::ARGB, 300, 24, true);
        juce::Graphics g (image);
        if (fill)
            g.fillAll (juce::Colours::black);
        c.paintCell (g, row, column, 300, 24, false);
        return image;
    };
    const auto inked = [] (const juce::Image& image, int x0, int x1)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    };
    // Plays at 0 is an empty cell; numbers sit right, texts left.
    EXPECT_FALSE (inked (cellImage (8), 0, 300));
    // The short artist name must leave ink in the first 60 pixels and none from 150 on. The number
    // column is checked the other way round, with ink in the last 50 pixels only.
    EXPECT_TRUE (inked (cellImage (3), 0, 60));
    EXPECT_FALSE (inked (cellImage (3), 150, 300));
    EXPECT_TRUE (inked (cellImage (1), 250, 300));
    EXPECT_FALSE (inked (cellImage (1), 0, 200));
    EXPECT_EQ (c.cellText (row, 7), "07 Mar 2025  09:05");
    {
        // The month is named in the interface language.
        song.added = juce::Time (2026, 11, 29, 14, 5).toMilliseconds();
        c.media.refreshSongList ({});
        const int moved = rig.rowOf ("Song A.wav");
        EXPECT_EQ (c.cellText (moved, 7), "29 Dec 2026  14:05");
        // The text changes with no refresh in between, so cellText has to read the language at
        // each call and not keep a finished string.
        const auto previous = uiLanguage.exchange (1);
        EXPECT_EQ (c.cellText (moved, 7), "29 Des 2026  14:05");
        uiLanguage.store (previous);
    }
    EXPECT_EQ (c.cellText (row, 8), "");
    EXPECT_EQ (c.cellText (row, 2), "Song A");
    // position counts from 0, while the column shows it from 1.
    EXPECT_EQ (c.cellText (row, 1), juce::String (c.media.rows[(size_t) row].position + 1));
    // The table has three rows; a row past the end gives an empty text and not an access outside
    // the list.
    EXPECT_EQ (c.cellText (99, 2), "");
    song.plays = 3;
    c.media.refreshSongList ({});
    EXPECT_EQ (c.cellText (row, 8), "3");

    // The playing song shows the green marker in place of its number.
    c.player.startStream (rig.fileOf ("Song A.wav"), false);
    ASSERT_TRUE (c.isCurrentSongLoaded());
    const auto marker = cellImage (1);
    // The sampled pixel lies 12 from the right edge and halfway down the 24-pixel cell. Alpha is
    // set to 1 on both sides, so only the colour counts. The next check finds nothing left of 280.
    EXPECT_EQ (marker.getPixelAt (300 - 12, 12).withAlpha (1.0f), juce::Colour (meterGreen).withAlpha (1.0f));
    EXPECT_FALSE (inked (marker, 0, 280));

    // Rows: selected, odd and the drop line.
    juce::Image bg (juce::Image::ARGB, 100, 24, true);
    {
        juce::Graphics g (bg);
        // With three songs, row 3 is the place after the last one, where a drop at the end shows
        // its line.
        c.drag.dropRow = 3;
        c.paintRowBackground (g, 3, 100, 24, false);
    }
    // The drop line runs along the top of the row, so y 1 has its colour. At y 12 only the faint
    // stripe of an odd row remains, seen as bare alpha on the transparent image.
    EXPECT_EQ (bg.getPixelAt (50, 1).withAlpha (1.0f), juce::Colour (selection).withAlpha (1.0f));
    EXPECT_EQ (bg.getPixelAt (50, 12).getAlpha(), 0x09);
    c.drag.dropRow = -1;

    // A song whose file went away keeps its row, saying so, in both languages.
    ASSERT_TRUE (juce::File (rig.fileOf ("Song B.wav")).deleteFile());
    c.media.refreshSongList ({});
    // The missing file must still have a row after the refresh; -1 here would mean that the song
    // was dropped from the list.
    const int gone = rig.rowOf ("Song B.wav");
    ASSERT_GE (gone, 0);
    EXPECT_EQ (c.cellText (gone, 2), "Song B  (file missing)");
    const auto previous = uiLanguage.exchange (1);
    EXPECT_EQ (c.cellText (gone, 2), "Song B  (file hilang)");
    uiLanguage.store (previous);
}

TEST (SongSideList, clicksShowViewsOrRunTheActionRowsAndTheDropTargetIsPaintedGreen)
{
    SongRig rig;
    auto& c = rig.open();
    rig.addPlaylist ("Road");
    auto* model = c.sideList.getModel();
    ASSERT_NE (model, nullptr);
    // Calls the list model as the list box would, so the test needs no real mouse input or visible
    // window.
    const auto click = [&] (int row, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto now = juce::Time::getCurrentTime();
        model->listBoxItemClicked (row, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                          &c.sideList, &c.sideList, now, {}, now, 1, false));
    };
    click (rig.sideRowOf ("Recordings"));
    EXPECT_EQ (c.media.view, PlayerLib::recordings);
    // A heading is not a view: clicking it leaves the Recordings view showing.
    click (rig.sideRowOf ("PLAYLISTS"));
    EXPECT_EQ (c.media.view, PlayerLib::recordings);
    click (rig.sideRowOf ("Road"));
    EXPECT_EQ (c.media.view, PlayerLib::playlistView);
    EXPECT_EQ (c.media.viewKey, "Road");
    EXPECT_EQ (model->getNameForRow (rig.sideRowOf ("Road")), "Road");
    EXPECT_EQ (model->getNameForRow (999), "");
    click (rig.sideRowOf ("+ New Playlist"));
    auto* dialog = songtest::topDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Sea");
    dialog->exitModalState (1);
    // The playlist is created when the dialog's result is delivered through the message loop, not
    // inside exitModalState.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return c.media.library.findPlaylist ("Sea") != nullptr; }));
    songtest::dismissDialogs();

    // The drop target and the new-playlist row under a file drag are filled and outlined in green.
    const auto paintRow = [&] (int row)
    {
        juce::Image image (juce::Image::ARGB, 180, 24, true);
        juce::Graphics g (image);
        model->paintListBoxItem (row, g, 180, 24, false);
        return image;
    };
    // Looked up again because adding the second playlist may have moved the row.
    const int road = rig.sideRowOf ("Road");
    // An ordinary row paints nothing at this height, so the green found below can only come from
    // the drag state.
    EXPECT_EQ (paintRow (road).getPixelAt (90, 2).getAlpha(), 0);
    c.drag.dropSideRow = road;
    EXPECT_TRUE (near (paintRow (road).getPixelAt (100, 2), juce::Colour (meterGreen)));
    c.drag.dropSideRow = -1;
    c.drag.newPlaylistHover = true;
    EXPECT_TRUE (near (paintRow (rig.sideRowOf ("+ New Playlist")).getPixelAt (100, 2), juce::Colour (meterGreen)));
    c.drag.newPlaylistHover = false;

    // A file drag over the window tints it and draws its outline.
    juce::Image whole (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        juce::Graphics g (whole);
        c.drag.fileDragOver = true;
        c.paintOverChildren (g);
        c.drag.fileDragOver = false;
    }
    // x 1 is on the outline at the left edge, while 500, 400 is well inside the window. There only
    // the tint is drawn, and its alpha of 0x2E, or 46 of 255, can be read directly from the
    // transparent image.
    EXPECT_EQ (whole.getPixelAt (1, 400).withAlpha (1.0f), juce::Colour (selection).withAlpha (1.0f));
    EXPECT_EQ (whole.getPixelAt (500, 400).getAlpha(), 0x2E);
}

TEST (SongTableMouse, aPlaylistIsReorderedInItsOwnItems)
{
    SongRig rig;
    auto& c = rig.open();
    rig.addPlaylist ("Road", { "Song C.wav", "Song A.wav", "Song B.wav" });
    rig.showView (PlayerLib::playlistView, "Road");
    // A copy, to show that moving a song inside a playlist leaves the order of the whole library
    // alone.
    const auto order = c.media.library.order;
    rig.select ({ 2 });
    const auto down = rig.rowCentre (2), over = rig.rowCentre (0);
    c.mouseDown (rig.tableEvent (down, down));
    c.mouseDrag (rig.tableEvent (over, down));
    c.mouseUp (rig.tableEvent (over, down));
    // Row 2 is Song B; put in front of row 0 it turns C, A, B into B, C, A. The status text counts
    // positions from 1.
    EXPECT_EQ (c.media.library.findPlaylist ("Road")->items, juce::StringArray ("Song B.wav", "Song C.wav", "Song A.wav"));
    EXPECT_EQ (c.media.library.order, order);
    EXPECT_EQ (c.statusLabel.getText(), "Moved to position 1");
    EXPECT_TRUE (c.table.isRowSelected (0));
    c.media.undo();
    EXPECT_EQ (c.media.library.findPlaylist ("Road")->items, juce::StringArray ("Song C.wav", "Song A.wav", "Song B.wav"));

    // Dropped past the last row, the song goes to the end.
    rig.select ({ 0 });
    // Row 6 does not exist, so the point lies below the three rows.
    const auto top = rig.rowCentre (0), end = rig.rowCentre (6);
    c.mouseDown (rig.tableEvent (top, top));
    c.mouseDrag (rig.tableEvent (end, top));
    // The drop row is limited to the number of rows, here 3, which means after the last one. C, A,
    // B then becomes A, B, C.
    EXPECT_EQ (c.drag.dropRow, 3);
    c.mouseUp (rig.tableEvent (end, top));
    EXPECT_EQ (c.media.library.findPlaylist ("Road")->items, juce::StringArray ("Song A.wav", "Song B.wav", "Song C.wav"));
}

TEST (SongTableKeys, doubleClickAndReturnPlayAndARightClickSelectsItsRowAlone)
{
    SongRig rig;
    auto& c = rig.open();
    rig.select ({ 0, 1 });
    // Return plays the row it is given, even one outside the selection, and leaves the selection
    // as it was.
    c.returnKeyPressed (2);
    EXPECT_EQ (c.player.currentSong, c.media.rows[2].file);
    EXPECT_TRUE (c.table.isRowSelected (0) && c.table.isRowSelected (1) && ! c.table.isRowSelected (2));
    // Set by hand to stand for the cue left pending by the first click; the double click has to
    // clear it as it starts the song.
    c.cuePending = true;
    c.cellDoubleClicked (1, 2, rig.tableEvent (rig.rowCentre (1), rig.rowCentre (1)));
    EXPECT_EQ (c.player.currentSong, c.media.rows[1].file);
    EXPECT_EQ (c.table.getNumSelectedRows(), 1);
    EXPECT_FALSE (c.cuePending);
    // Rows 7 and -1 do not exist. Both calls must be ignored and leave the current song in place.
    c.returnKeyPressed (7);
    c.cellDoubleClicked (-1, 2, rig.tableEvent (rig.rowCentre (1), rig.rowCentre (1)));
    EXPECT_EQ (c.player.currentSong, c.media.rows[1].file);

    // The window is put on the desktop and shown before the clicks that open a popup menu.
    c.addToDesktop (0);
    c.setVisible (true);
    rig.select ({ 0, 1 });
    c.cellClicked (2, 2, rig.tableEvent (rig.rowCentre (2), rig.rowCentre (2)));
    // dismissAllActiveMenus returns whether a menu was open, so it both checks for the menu and
    // closes it before the next click.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    // Row 1 is part of the selection, so the menu opens for both selected songs. The later right
    // click on row 2 is outside it and first selects that row alone.
    c.cellClicked (1, 2, rig.tableEvent (rig.rowCentre (1), rig.rowCentre (1), juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (c.table.getNumSelectedRows(), 2);
    c.cuePending = true;
    c.cellClicked (2, 2, rig.tableEvent (rig.rowCentre (2), rig.rowCentre (2), juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (c.table.getNumSelectedRows(), 1);
    EXPECT_TRUE (c.table.isRowSelected (2));
    EXPECT_FALSE (c.cuePending);
    // A right click selects without cueing or playing, so the song from the double click is still
    // current.
    EXPECT_EQ (c.player.currentSong, c.media.rows[1].file);
    // Lets calls posted by the closed menus run while the window is still on the desktop.
    testkit::pumpPostedCalls();
    c.removeFromDesktop();
}

TEST (SongTableSort, eachColumnSortsByItsValueAndTiesKeepTheListOrder)
{
    SongRig rig;
    auto& c = rig.open();
    auto& songs = c.media.library.songs;
    const auto set = [&] (const char* key, const char* title, const char* artist, double seconds, juce::int64 added, int plays)
    {
        auto& s = songs[key];
        s.title = title;
        s.artist = artist;
        s.album = "Same";
        // The genre is the last character of the title: 0, 2 and 9 for A, B and C, an order that
        // differs from the title order.
        s.genre = juce::String (title).getLastCharacters (1);
        s.seconds = seconds;
        s.added = added;
        s.plays = plays;
    };
    set ("Song A.wav", "track 10", "bob", 200.0, 3000, 1);
    set ("Song B.wav", "Track 2", "Ann", 95.5, 1000, 7);
    set ("Song C.wav", "track 9", "carl", 95.0, 2000, 1);
    c.media.refreshSongList ({});
    // The list order is read from the table and not assumed, and the tie cases below are built
    // from it.
    const auto inListOrder = rig.rowNames();
    // A and C share their play count: sorted by plays they stay in list order.
    const bool aFirst = inListOrder.indexOf ("Song A.wav") < inListOrder.indexOf ("Song C.wav");
    const juce::String tieFirst = aFirst ? "Song A.wav" : "Song C.wav", tieSecond = aFirst ? "Song C.wav" : "Song A.wav";

    struct Case
    {
        int column;
        bool forwards;
        juce::StringArray names;
    };
    // Titles compare numbers by value, so track 9 comes before track 10. Lengths of 95.0 and 95.5
    // seconds must not count as equal. All albums are the same, so column 4 keeps the list order
    // in both directions; sorting downwards must not turn ties round.
    const Case cases[] = {
        { 2, true, juce::StringArray ("Song B.wav", "Song C.wav", "Song A.wav") },
        { 2, false, juce::StringArray ("Song A.wav", "Song C.wav", "Song B.wav") },
        { 3, true, juce::StringArray ("Song B.wav", "Song A.wav", "Song C.wav") },
        { 4, true, inListOrder },
        { 4, false, inListOrder },
        { 5, true, juce::StringArray ("Song A.wav", "Song B.wav", "Song C.wav") },
        { 6, true, juce::StringArray ("Song C.wav", "Song B.wav", "Song A.wav") },
        { 7, true, juce::StringArray ("Song B.wav", "Song C.wav", "Song A.wav") },
        { 8, false, juce::StringArray ("Song B.wav", tieFirst, tieSecond) },
        { 1, false, juce::StringArray (inListOrder[2], inListOrder[1], inListOrder[0]) },
        { 1, true, inListOrder },
    };
    // The cases share one window, so each sort starts from the rows left by the one before. Ties
    // therefore have to fall back on the list order, not on the order last shown.
    for (const auto& k : cases)
    {
        c.sortOrderChanged (k.column, k.forwards);
        EXPECT_EQ (c.media.sortColumn, k.column);
        EXPECT_EQ (rig.rowNames(), k.names) << k.column << (k.forwards ? " up" : " down");
    }
}

// The table keeps its selection by row number, so a song imported above the selected one (or a
// sort) left the selection on the song that took its row: the selection stays on its songs.
TEST (SongTableSelection, theSelectedSongsStaySelectedWhenTheRowsMove)
{
    SongRig rig;
    auto& c = rig.open();
    // Turns the selected row numbers into file names, since the numbers are expected to change
    // while the songs stay the same.
    const auto selectedNames = [&]
    {
        juce::StringArray names;
        const auto rows = c.table.getSelectedRows();
        for (int k = 0; k < rows.size(); ++k)
            names.add (juce::File (c.media.rows[(size_t) rows[k]].file).getFileName());
        return names;
    };
    rig.select ({ rig.rowOf ("Song C.wav") });
    ASSERT_EQ (selectedNames().joinIntoString (", "), "Song C.wav");

    songtest::writeWav (rig.folder.getChildFile ("New Song.wav")); // the newest: listed first
    c.media.refreshSongList ({});
    // With the new song at row 0 every other song moves down by one. A selection kept by number
    // would now point at the song that used to be above Song C.
    ASSERT_EQ (rig.rowOf ("New Song.wav"), 0) << rig.rowNames().joinIntoString (", ");
    EXPECT_EQ (selectedNames().joinIntoString (", "), "Song C.wav") << "after a song was added above it";

    rig.select ({ rig.rowOf ("Song A.wav"), rig.rowOf ("Song C.wav") });
    // Sorting by title downwards puts New Song last, so A and C move from rows 1 and 3 to rows 2
    // and 0.
    c.sortOrderChanged (2, false);
    EXPECT_EQ (c.table.getSelectedRows().size(), 2);
    auto names = selectedNames();
    // The names come in row order, which the sort has reversed; sorting them makes the check
    // depend only on which songs are selected.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (", "), "Song A.wav, Song C.wav") << "after a sort";
}
