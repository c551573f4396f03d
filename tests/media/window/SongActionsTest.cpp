/*
 * Drives a Media window held by a SongRig through the calls its menus, keys and buttons make, then
 * compares library, rows, player, status line and files on disk. Work that the window posts or
 * runs in the background is awaited by pumping messages before it is checked. Several tests reload
 * the library from the rig's folder to prove that a change was written as well as made in memory.
 * The song clipboard, the Karaoke engine and the window memory are reached through functions
 * rather than through the window, so a test that depends on them sets or clears them itself.
 */
#include "media/lyrics/Engine.h"
#include "platform/Trash.h"
#include "tests/media/window/SongRig.h"

#include <gtest/gtest.h>

using songtest::SongRig;

namespace
{
// Holds copies of the text and state, because the menus passed to itemsOf are temporaries that end
// with the statement.
struct MenuItem
{
    juce::String text;
    bool enabled;
};

/** The items of a menu and its submenus by id. */
std::map<int, MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::map<int, MenuItem> items;
    // The second argument makes the iterator enter submenus, so the playlist items from 100 up are
    // found as well.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        // JUCE gives separators and section headers the id 0. Ids that are absent stay out of the
        // map, so at() throws on a missing item while count() can test for its absence.
        if (item.itemID != 0)
            items[item.itemID] = { item.text, item.isEnabled };
    }
    return items;
}

// Lists the keys in the map's own order, so snapshots taken before and after a refused action
// compare equal when no key has changed.
juce::StringArray keysOf (const PlayerLib::SongMap& songs)
{
    juce::StringArray keys;
    for (const auto& [key, song] : songs)
        keys.add (key);
    return keys;
}
} // namespace

TEST (SongMenu, itemsAndTheirStatesFollowTheSelectionAndTheView)
{
    SongRig rig;
    auto& c = rig.open();
    // The playlist items are numbered from 101 in list order. Karaoke is there already and takes
    // 101, so Road becomes 102.
    rig.addPlaylist ("Road", { "Song A.wav", "Song B.wav", "Song C.wav" });
    const auto outside = songtest::makeTempFolder ("zantu-menu");
    const auto away = songtest::writeWav (outside.getChildFile ("Away.wav"));
    // A song outside the Player folder is keyed by its full path; songs lying directly in the
    // folder are keyed by file name alone.
    c.media.library.songs[away.getFullPathName()] = {};
    c.media.library.order.add (away.getFullPathName());

    // One selection in one view with the expected menu. "single" is the state of items 1, 6, 2 and
    // 3, "paste" that of item 21, and "removeFromPlaylist" tells whether item 7 exists at all.
    struct Case
    {
        int view;
        const char* key;
        int selected;
        bool clipboard;
        const char* removeText;
        const char* trashText;
        bool single, paste, removeFromPlaylist;
    };
    // Paste needs both a playlist view and a filled clipboard. Row 1 has the clipboard without the
    // view, row 3 the view without the clipboard, and row 4 has both and is the one that expects
    // it enabled.
    const Case cases[] = {
        { PlayerLib::allSongs, "", 1, true, "Remove from Library", "Move to Trash", true, false, false },
        { PlayerLib::allSongs, "", 3, true, "Remove 3 songs from Library", "Move 3 takes to Trash", false, false, false },
        { PlayerLib::playlistView, "Road", 1, false, "Remove from Library", "Move to Trash", true, false, true },
        { PlayerLib::playlistView, "Road", 3, true, "Remove 3 songs from Library", "Move 3 takes to Trash", false, true, true },
        { PlayerLib::recordings, "", 1, true, "Remove from Library", "Move to Trash", true, false, false },
        { PlayerLib::recordings, "", 3, false, "Remove 3 songs from Library", "Move 3 takes to Trash", false, false, false },
    };
    for (const auto& k : cases)
    {
        // The clipboard is set in both directions on each round, since the value of the round
        // before would otherwise carry over.
        PlayerLib::songClipboard() = k.clipboard ? juce::StringArray ("Song A.wav") : juce::StringArray();
        c.media.view = k.view;
        c.media.viewKey = k.key;
        juce::StringArray files;
        // With three selected, i runs from 0 to 2 and gives Song A, Song B and Song C.
        for (int i = 0; i < k.selected; ++i)
            files.add (rig.fileOf (juce::String ("Song ") + juce::String::charToString ((juce::juce_wchar) ('A' + i)) + ".wav"));
        const auto items = itemsOf (c.songActions.songMenu (files[0], files));
        const auto what = juce::String (k.view) + " / " + juce::String (k.selected);
        for (int id : { 1, 6, 2, 3 })
            EXPECT_EQ (items.at (id).enabled, k.single) << id << " " << what;
        EXPECT_EQ (items.at (8).text, k.removeText) << what;
        EXPECT_EQ (items.at (4).text, k.trashText) << what;
        EXPECT_EQ (items.at (21).enabled, k.paste) << what;
        // Item 7 is left out of the menu outside a playlist view, not greyed, hence count()
        // instead of the enabled flag.
        EXPECT_EQ (items.count (7) == 1, k.removeFromPlaylist) << what;
        EXPECT_EQ (items.at (100).text, "New Playlist");
        EXPECT_EQ (items.at (101).text, "Karaoke");
        EXPECT_EQ (items.at (102).text, "Road");
        EXPECT_TRUE (items.at (20).enabled && items.at (5).enabled && items.at (4).enabled && items.at (8).enabled);
        // No undo step has been pushed yet, so the undo item 30 is disabled, and 31 with it.
        EXPECT_FALSE (items.at (30).enabled || items.at (31).enabled);
    }
    // Rename only for a file lying directly in the Player folder.
    EXPECT_FALSE (itemsOf (c.songActions.songMenu (away.getFullPathName(), { away.getFullPathName() })).at (2).enabled);
    // The two refused files break the rule in different ways: Away.wav lies outside the Player
    // folder, Deep.wav lies inside it but one folder too deep.
    const auto sub = songtest::writeWav (rig.folder.getChildFile ("sub/Deep.wav"));
    EXPECT_FALSE (itemsOf (c.songActions.songMenu (sub.getFullPathName(), { sub.getFullPathName() })).at (2).enabled);

    // The label given to the step reappears in the text of item 30.
    c.media.pushLibraryUndo ("Paste", 0);
    EXPECT_EQ (itemsOf (c.songActions.songMenu (rig.fileOf ("Song A.wav"), { rig.fileOf ("Song A.wav") })).at (30).text, "Undo Paste");
    outside.deleteRecursively();
}

TEST (SongMenu, copyFillsTheClipboardAndPlaylistItemsAdd)
{
    SongRig rig;
    auto& c = rig.open();
    rig.addPlaylist ("Road", { "Song A.wav" });
    const juce::StringArray files (rig.fileOf ("Song A.wav"), rig.fileOf ("Song B.wav"));
    c.songActions.handleSongMenu (20, files[0], files);
    // The menu is handed full paths, but the clipboard holds library keys.
    EXPECT_EQ (PlayerLib::songClipboard(), juce::StringArray ("Song A.wav", "Song B.wav"));
    EXPECT_EQ (c.statusLabel.getText(), "2 song(s) copied.");

    // Starts the undo count from zero: the menu item below makes step one and the repeated
    // addToPlaylist makes step two.
    c.media.clearLibraryUndo();
    c.songActions.handleSongMenu (102, files[0], files);
    // Song A was in the playlist already and is skipped, so two files go in and one is counted as
    // added.
    EXPECT_EQ (c.media.library.findPlaylist ("Road")->items, juce::StringArray ("Song A.wav", "Song B.wav"));
    EXPECT_EQ (c.statusLabel.getText(), "1 song(s) added to Road");
    // Adding what is there already still makes its undo step, and undo gives the same library back.
    const auto before = c.media.library.playlists;
    c.addToPlaylist ("Road", files);
    EXPECT_EQ (c.statusLabel.getText(), "0 song(s) added to Road");
    EXPECT_EQ (c.media.undoStack.size(), 2u);
    EXPECT_EQ (c.media.undoStack.back().label, "Add to Playlist");
    c.media.undo();
    EXPECT_EQ (c.media.library.playlists, before);
    // An unknown playlist name must not leave an undo step. Undo has just taken the stack from two
    // to one, and it stays at one.
    c.addToPlaylist ("Nowhere", files);
    EXPECT_EQ (c.media.undoStack.size(), 1u);
}

TEST (SongRename, theKeyOrderPlaylistsPlayerAndLyricsFollowTheNewName)
{
    SongRig rig;
    auto& c = rig.open();
    // Song A stands in the playlist twice, so a rename that replaced just the first occurrence
    // would be caught.
    rig.addPlaylist ("Road", { "Song B.wav", "Song A.wav", "Song A.wav" });
    auto& library = c.media.library;
    // The title equals the file name without its extension and is not marked as edited, so it is
    // expected to follow the rename.
    library.songs["Song A.wav"].title = "Song A";
    library.songs["Song A.wav"].plays = 4;
    c.player.startStream (rig.fileOf ("Song A.wav"), false);
    c.selectedSong = rig.fileOf ("Song A.wav");
    // Gives the rename an undo step to discard. Steps taken before a rename date from when the key
    // was "Song A.wav", and no file has that name afterwards.
    c.media.pushLibraryUndo ("Paste", 0);
    // The engine is a single instance that outlives this rig, so the language set here has to be
    // cleared again at the end of the test.
    Karaoke::Engine::instance().setSongLanguage ("Song A.wav", "id");

    // The outer spaces are trimmed, the slash is dropped and the extension is kept: "  Song B/2 "
    // becomes "Song B2.wav".
    EXPECT_TRUE (c.songActions.renameSong (rig.fileOf ("Song A.wav"), "  Song B/2 "));
    const auto renamed = rig.fileOf ("Song B2.wav");
    EXPECT_TRUE (juce::File (renamed).existsAsFile());
    EXPECT_FALSE (juce::File (rig.fileOf ("Song A.wav")).exists());
    EXPECT_EQ (library.songs.count ("Song A.wav"), 0u);
    ASSERT_EQ (library.songs.count ("Song B2.wav"), 1u);
    EXPECT_EQ (library.songs["Song B2.wav"].title, "Song B2");
    EXPECT_EQ (library.songs["Song B2.wav"].plays, 4);
    EXPECT_TRUE (library.order.contains ("Song B2.wav") && ! library.order.contains ("Song A.wav"));
    EXPECT_EQ (library.findPlaylist ("Road")->items, juce::StringArray ("Song B.wav", "Song B2.wav", "Song B2.wav"));
    EXPECT_EQ (c.player.currentSong, renamed);
    EXPECT_EQ (c.selectedSong, renamed);
    EXPECT_TRUE (c.media.undoStack.empty() && c.media.redoStack.empty());
    EXPECT_EQ (Karaoke::Engine::instance().languageOf ("Song B2.wav"), "id");
    EXPECT_TRUE (Karaoke::Engine::instance().languageOf ("Song A.wav").isEmpty());
    // Reads the library afresh from disk, which shows that the rename saved it.
    PlayerLib::Library saved;
    PlayerLib::loadLibrary (saved, rig.folder);
    EXPECT_EQ (saved.songs.count ("Song B2.wav"), 1u);

    // An edited title stays; an existing target and an illegal-only name change nothing.
    library.songs["Song B2.wav"].edited = true;
    // With the edited flag set, the file and its key become Song D.wav while the title stays "Song
    // B2".
    EXPECT_TRUE (c.songActions.renameSong (renamed, "Song D"));
    EXPECT_EQ (library.songs["Song D.wav"].title, "Song B2");
    // Taken before three refusals: a name that another file has, a name with nothing left once
    // illegal characters are removed, and the name the song already has. The same keys must be
    // there afterwards.
    const auto keys = keysOf (library.songs);
    EXPECT_FALSE (c.songActions.renameSong (rig.fileOf ("Song D.wav"), "Song C"));
    EXPECT_EQ (c.statusLabel.getText(), "Cannot rename: \"Song C\" exists or the file is in use.");
    EXPECT_FALSE (c.songActions.renameSong (rig.fileOf ("Song D.wav"), "/?*"));
    EXPECT_FALSE (c.songActions.renameSong (rig.fileOf ("Song D.wav"), "Song D"));
    EXPECT_EQ (keysOf (library.songs), keys);
    EXPECT_TRUE (juce::File (rig.fileOf ("Song D.wav")).existsAsFile());
    // The language entry moved along with both renames, so it is cleared under the last key, Song
    // D.wav.
    Karaoke::Engine::instance().setSongLanguage ("Song D.wav", {});
}

TEST (SongTrash, eachFileIsTrashedInTurnAndAFailureKeepsItsEntry)
{
    SongRig rig;
    auto& c = rig.open();
    const auto outside = songtest::makeTempFolder ("zantu-trash");
    const auto away = songtest::writeWav (outside.getChildFile ("Away.wav"));
    auto& library = c.media.library;
    library.songs[away.getFullPathName()] = {};
    library.order.add (away.getFullPathName());
    // Road holds one file that will be trashed and one that will fail, so both outcomes show in
    // the same list.
    rig.addPlaylist ("Road", { away.getFullPathName(), "Song B.wav" });
    c.media.refreshSongList ({});

    c.player.startStream (rig.fileOf ("Song A.wav"), true);
    ASSERT_TRUE (c.isCurrentSongLoaded());
    // The wave maker has to be idle before the cache file is planted; a job still running for Song
    // A could disturb the check that trashing removes that file.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return c.waveMaker.idle(); },
                                     10000));
    const auto cache = PlayerLib::cacheFileFor (rig.fileOf ("Song A.wav"));
    cache.getParentDirectory().createDirectory();
    // The content does not matter, because the test looks at nothing but whether the file is gone.
    cache.replaceWithText ("x");
    c.media.pushLibraryUndo ("Paste", 0);

    juce::StringArray asked;
    // Stands in for the move to the Trash. True means the file is gone. For Song B the && stops
    // before deleteFile, so that file stays on disk and false is returned.
    c.songActions.trashFile = [&asked] (const juce::File& f)
    {
        asked.add (f.getFileName());
        // The second file cannot be moved; the others really go.
        return f.getFileName() != "Song B.wav" && f.deleteFile();
    };
    c.songActions.trashFiles ({ rig.fileOf ("Song A.wav"), rig.fileOf ("Song B.wav"), away.getFullPathName() });

    EXPECT_EQ (asked, juce::StringArray ("Song A.wav", "Song B.wav", "Away.wav"));
    // Song A was loaded in the player, so trashing it also has to release the stream, stop
    // playback and clear the current song.
    EXPECT_EQ (rig.engine.streamHolder, nullptr);
    EXPECT_FALSE (rig.engine.mediaPlaying.load());
    EXPECT_TRUE (c.player.currentSong.isEmpty());
    EXPECT_FALSE (cache.exists());
    // The failure is still reported although Away.wav, handled after it, succeeded.
    EXPECT_EQ (c.statusLabel.getText(), "Cannot move \"Song B.wav\" to the Trash.");
    // The history is emptied even though one file failed, as undoing a library step cannot bring
    // back the files that went.
    EXPECT_TRUE (c.media.undoStack.empty());
    EXPECT_EQ (library.songs.count ("Song A.wav"), 0u);
    EXPECT_EQ (library.songs.count ("Song B.wav"), 1u);
    EXPECT_EQ (library.songs.count (away.getFullPathName()), 0u);
    EXPECT_EQ (library.findPlaylist ("Road")->items, juce::StringArray ("Song B.wav"));
    EXPECT_EQ (rig.rowNames(), juce::StringArray ("Song B.wav", "Song C.wav"));
    EXPECT_EQ (c.waveform.emptyText, "Select a song, press REC, or drop songs here");
    outside.deleteRecursively();
}

TEST (SongTrash, theRealTrashLeavesAnInfoFileInTheDataHome)
{
    SongRig rig;
    auto& c = rig.open();
    const auto data = songtest::makeTempFolder ("zantu-xdg-data");
    const char* old = std::getenv ("XDG_DATA_HOME");
    // The value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable changes.
    const juce::String previous = old != nullptr ? old : "";
    setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    c.songActions.trashFiles ({ rig.fileOf ("Song C.wav") });
    // The XDG rules treat an empty value like an unset one, so both are put back by unsetting.
    // This is done before the checks, so the temporary data home applies to the trashing alone.
    if (previous.isEmpty())
        unsetenv ("XDG_DATA_HOME");
    else
        setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
    EXPECT_FALSE (juce::File (rig.fileOf ("Song C.wav")).exists());
    // The freedesktop Trash keeps the file itself under files and a record of the same name plus
    // .trashinfo under info.
    EXPECT_TRUE (data.getChildFile ("Trash/files/Song C.wav").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("Trash/info/Song C.wav.trashinfo").existsAsFile());
    EXPECT_EQ (rig.rowOf ("Song C.wav"), -1);
    data.deleteRecursively();
}

TEST (SongInfo, editsAreOneUndoStepThatRestoresTheTags)
{
    SongRig rig;
    auto& c = rig.open();
    auto& song = c.media.library.songs["Song A.wav"];
    song.title = "Old";
    // The title arrives with spaces around it and is stored as "New".
    c.songActions.applyInfo (rig.fileOf ("Song A.wav"), { "  New ", "Ann", "Blue", "" });
    const auto& edited = c.media.library.songs["Song A.wav"];
    EXPECT_EQ (edited.title, "New");
    EXPECT_EQ (edited.artist, "Ann");
    EXPECT_EQ (edited.album, "Blue");
    EXPECT_TRUE (edited.edited);
    ASSERT_EQ (c.media.undoStack.size(), 1u);
    EXPECT_EQ (c.media.undoStack.back().label, "Song Info");
    // This step carries the mark that its undo restores the tags; the undo below proves it by
    // bringing back the title "Old".
    EXPECT_EQ (c.media.undoStack.back().restoreTags, 1);
    c.media.undo();
    EXPECT_EQ (c.media.library.songs["Song A.wav"].title, "Old");
    // A file that is not in the library must not create a step. The earlier one was used up by the
    // undo, so the stack has to be empty.
    c.songActions.applyInfo (rig.fileOf ("Gone.wav"), { "x", "", "", "" });
    EXPECT_TRUE (c.media.undoStack.empty());
}

TEST (SongRemove, fromThePlaylistOrFromTheLibraryWithUndo)
{
    SongRig rig;
    auto& c = rig.open();
    // Song A is listed twice. Removing the one selected row takes out both entries and leaves Song
    // B.
    rig.addPlaylist ("Road", { "Song A.wav", "Song B.wav", "Song A.wav" });
    rig.showView (PlayerLib::playlistView, "Road");
    // Delete in a playlist view takes the selected songs out of the playlist only.
    rig.select ({ 0 });
    ASSERT_EQ (juce::File (c.media.rows[0].file).getFileName(), "Song A.wav");
    c.deleteKeyPressed (0);
    EXPECT_EQ (c.media.library.findPlaylist ("Road")->items, juce::StringArray ("Song B.wav"));
    EXPECT_EQ (c.media.library.songs.count ("Song A.wav"), 1u);
    EXPECT_EQ (c.media.undoStack.back().label, "Remove from Playlist");

    rig.showView (PlayerLib::allSongs);
    // Song B is made the current song so that removing it from the library also has to release its
    // stream.
    c.player.startStream (rig.fileOf ("Song B.wav"), false);
    rig.select ({ rig.rowOf ("Song B.wav") });
    c.deleteKeyPressed (rig.rowOf ("Song B.wav"));
    EXPECT_EQ (c.media.library.songs.count ("Song B.wav"), 0u);
    // The file remains in the Player folder, where a refresh could list it again. The key in
    // "removed" records that the user took it out, and undo deletes that record.
    EXPECT_TRUE (c.media.library.removed.contains ("Song B.wav"));
    EXPECT_TRUE (c.media.library.findPlaylist ("Road")->items.isEmpty());
    EXPECT_TRUE (juce::File (rig.fileOf ("Song B.wav")).existsAsFile());
    EXPECT_EQ (rig.engine.streamHolder, nullptr);
    EXPECT_EQ (rig.rowOf ("Song B.wav"), -1);
    EXPECT_EQ (c.statusLabel.getText(), "1 song(s) removed from the library (the files are still in the Player folder). Undo brings them back.");
    c.media.undo();
    EXPECT_EQ (c.media.library.songs.count ("Song B.wav"), 1u);
    EXPECT_FALSE (c.media.library.removed.contains ("Song B.wav"));
}

TEST (SongReveal, theFolderGoesToTheLauncherAsOneArgument)
{
    SongRig rig;
    auto& c = rig.open();
    // The folder name contains shell syntax. If the path went through a shell, "touch x" would run
    // and leave a file named x, which is looked for below in both the working directory and this
    // folder.
    const auto odd = rig.folder.getChildFile ("a$(touch x)b");
    const auto song = songtest::writeWav (odd.getChildFile ("s.wav"));
    std::vector<juce::StringArray> launched;
    // Records the argument list instead of starting a program; true reports a successful launch.
    c.songActions.revealLauncher = [&launched] (const juce::StringArray& argv)
    {
        launched.push_back (argv);
        return true;
    };
    // Linux has no Finder: the item names the file manager.
    EXPECT_EQ (itemsOf (c.songActions.songMenu (song.getFullPathName(), { song.getFullPathName() })).at (3).text, "Show in File Manager");
    c.songActions.handleSongMenu (3, song.getFullPathName(), { song.getFullPathName() });
    ASSERT_EQ (launched.size(), 1u);
    // The launcher gets the folder that holds the song, not the song itself, as a single unquoted
    // argument.
    EXPECT_EQ (launched[0], juce::StringArray ("xdg-open", odd.getFullPathName()));
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("x").exists());
    EXPECT_FALSE (odd.getChildFile ("x").exists());

    // Nothing to show the folder with: the status line says so, naming the folder.
    c.songActions.revealLauncher = [] (const juce::StringArray&)
    { return false; };
    c.songActions.handleSongMenu (3, song.getFullPathName(), { song.getFullPathName() });
    EXPECT_EQ (c.statusLabel.getText(), "No file manager is installed to show the folder \"" + odd.getFullPathName() + "\".");
}

TEST (MediaWindowKeys, seekNeighboursShuffleSearchAndReset)
{
    SongRig rig;
    auto& c = rig.open();
    c.player.startStream (rig.fileOf ("Song A.wav"), false);
    // The stream's length is filled in some time after the start, and the seek limits below are
    // computed from it.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.engine.streamHolder != nullptr && rig.engine.streamHolder->length.load() > 0; },
                                     10000));
    const double rate = rig.engine.streamHolder->rate.load();
    const auto frames = rig.engine.streamHolder->length.load();
    // At 0.3 s both steps run past an end of this short song: back is held at frame 0 and forward
    // at the last frame, frames - 1.
    rig.engine.mediaPosition.store ((int64_t) (0.3 * rate));
    c.backKey.onClick();
    EXPECT_EQ (rig.engine.seekRequest.load(), 0);
    c.forwardKey.onClick();
    EXPECT_EQ (rig.engine.seekRequest.load(), frames - 1);

    // Next and previous stop at the ends; without a loaded song Next starts at the top.
    const int last = (int) c.media.rows.size() - 1;
    c.player.startStream (c.media.rows[(size_t) last].file, false);
    c.playNeighbour (1);
    EXPECT_EQ (c.player.currentSong, c.media.rows[(size_t) last].file);
    c.playNeighbour (-1);
    EXPECT_EQ (c.player.currentSong, c.media.rows[(size_t) last - 1].file);
    // Clearing the name by hand gives the state with no current song, where Previous does nothing
    // and Next plays row 0.
    c.player.currentSong = {};
    c.playNeighbour (-1);
    EXPECT_TRUE (c.player.currentSong.isEmpty());
    c.playNeighbour (1);
    EXPECT_EQ (c.player.currentSong, c.media.rows[0].file);

    c.shuffleKey.setToggleState (true, juce::dontSendNotification);
    // With three rows, a shuffle that could pick the current song again would pass one round with
    // a chance of 2/3, and all 40 with less than one in ten million.
    for (int i = 0; i < 40; ++i)
    {
        const auto before = c.player.currentSong;
        c.playNeighbour (1);
        EXPECT_NE (c.player.currentSong, before);
    }
    c.shuffleKey.setToggleState (false, juce::dontSendNotification);

    // Return plays the first match and shows its title; Escape clears.
    c.searchBox.setText ("Song C", false);
    c.searchBox.onTextChange();
    ASSERT_EQ (c.media.rows.size(), 1u);
    c.searchBox.onReturnKey();
    EXPECT_EQ (c.player.currentSong, rig.fileOf ("Song C.wav"));
    EXPECT_TRUE (c.table.isRowSelected (0));
    EXPECT_EQ (c.statusLabel.getText(), c.media.rows[0].title);
    c.searchBox.onEscapeKey();
    EXPECT_TRUE (c.searchBox.getText().isEmpty());
    EXPECT_EQ (c.media.rows.size(), 3u);
    // With no match, Return has nothing to play and the current song stays Song C.
    c.searchBox.setText ("nothing matches", false);
    c.searchBox.onTextChange();
    c.searchBox.onReturnKey();
    EXPECT_EQ (c.player.currentSong, rig.fileOf ("Song C.wav"));
    c.searchBox.onEscapeKey();
}

TEST (MediaWindowKeys, resetBringsBackTheFirstSizeAroundTheCentreAndTheFirstColumns)
{
    SongRig rig;
    rig.open();
    juce::DocumentWindow window ("Media", juce::Colours::black, 0);
    // The rig keeps ownership of the content; the window just shows it and lets go of it at the
    // end of the test.
    window.setContentNonOwned (rig.content.get(), true);
    window.setBounds (300, 200, 1200, 800);
    auto& c = *rig.content;
    const auto centre = window.getBounds().getCentre();
    auto& header = c.table.getHeader();
    // Changes a width, the column order and the sorting, so that each of the three has something
    // to be reset.
    header.setColumnWidth (2, 400);
    header.moveColumn (3, 0);
    header.setSortColumnId (4, false);
    c.resetKey.onClick();
    // The old bounds have their centre at 900, 600. Half of 820 x 560 is 410 x 280, so the window
    // lands at 490, 320 around the same centre.
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (centre.x - 410, centre.y - 280, 820, 560));
    EXPECT_EQ (header.toString(), c.defaultColumns);
    EXPECT_EQ (c.media.sortColumn, 1);
    EXPECT_TRUE (c.media.sortForwards);
    EXPECT_TRUE (c.media.library.columns.isEmpty());
    EXPECT_FALSE (c.columnsDirty);
    EXPECT_EQ (c.statusLabel.getText(), "Window reset: size, columns and their order.");
    // The header's late notice of the reset does not store the first layout as a saved one.
    testkit::pumpPostedCalls();
    // 25 ticks are more than the 20 after which a changed layout is saved, so a wrongly marked
    // change would have been stored by now.
    for (int tick = 0; tick < 25; ++tick)
        c.timerColumns();
    EXPECT_TRUE (c.media.library.columns.isEmpty());
    window.clearContentComponent();
}

TEST (MediaWindowColumns, aBurstOfChangesIsSavedOnceASecondAfterTheLastAndARestoreSavesNothing)
{
    SongRig rig;
    auto& c = rig.open();
    auto& header = c.table.getHeader();
    header.setColumnWidth (2, 300);
    // The header reports changes through a posted call. It has to be delivered before the ticks,
    // or they would run without a change being noted.
    testkit::pumpPostedCalls();
    for (int tick = 0; tick < 10; ++tick)
        c.timerColumns();
    // A second change restarts the wait. 10 + 19 ticks have passed since the first change but 19
    // since this one, so nothing is saved until the next tick makes it 20.
    header.setColumnWidth (2, 320);
    testkit::pumpPostedCalls();
    for (int tick = 0; tick < 19; ++tick)
        c.timerColumns();
    EXPECT_TRUE (c.columnsDirty);
    EXPECT_TRUE (c.media.library.columns.isEmpty());
    c.timerColumns();
    EXPECT_FALSE (c.columnsDirty);
    EXPECT_EQ (c.media.library.columns, header.toString());
    PlayerLib::Library saved;
    PlayerLib::loadLibrary (saved, rig.folder);
    EXPECT_EQ (saved.columns, header.toString());

    rig.content.reset();
    // A new window on the same folder has to take its layout from the saved library. Its own timer
    // is stopped so that the calls below are the ticks that count.
    rig.content = std::make_unique<RecorderUi::Content> (rig.host());
    rig.content->stopTimer();
    EXPECT_EQ (rig.content->table.getHeader().getColumnWidth (2), 320);
    // Read once the window is built. An unchanged time after 25 ticks shows that restoring the
    // layout was not taken for a user's change and saved again.
    const auto modified = rig.folder.getChildFile ("Library.json").getLastModificationTime();
    testkit::pumpPostedCalls();
    for (int tick = 0; tick < 25; ++tick)
        rig.content->timerColumns();
    EXPECT_FALSE (rig.content->columnsDirty);
    EXPECT_EQ (rig.folder.getChildFile ("Library.json").getLastModificationTime(), modified);
}

TEST (MediaWindowLifecycle, closingDuringACopyAndATagRunEndsPromptlyAndNoJobTouchesTheWindow)
{
    SongRig rig;
    auto& c = rig.open();
    const auto outside = songtest::makeTempFolder ("zantu-close");
    juce::StringArray paths;
    // Six files of 20 seconds each give the copy enough work to be still under way when the window
    // closes.
    for (int i = 0; i < 6; ++i)
        paths.add (songtest::writeWav (outside.getChildFile ("Long " + juce::String (i) + ".wav"), 20.0).getFullPathName());
    c.songImport.startImport ({ { paths[0], {} }, { paths[1], {} }, { paths[2], {} }, { paths[3], {} }, { paths[4], {} }, { paths[5], {} } }, false);
    // A length of zero marks the songs as still to be read, which gives the tag run work to do.
    for (auto& [key, song] : c.media.library.songs)
        song.seconds = 0.0;
    c.songImport.startTagReading();
    const auto started = std::chrono::steady_clock::now();
    rig.content.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (8));
    // Delivers whatever the jobs posted before they ended. The window is gone by now, so these
    // calls must not reach into it.
    testkit::pumpPostedCalls();

    // Once stopped, the import queues nothing more.
    auto& again = rig.open ({});
    // Stopping is final for this window: both starts that follow are ignored, and neither a tag
    // run nor a copy becomes active.
    again.songImport.stopJobs();
    again.songImport.startImport ({ { paths[0], {} } }, false);
    again.songImport.startTagReading();
    EXPECT_FALSE (again.songImport.tagReadingBusy());
    EXPECT_FALSE (again.songImport.copying());
    rig.content.reset();
    testkit::pumpPostedCalls();
    outside.deleteRecursively();
}

TEST (MediaWindowPlaylists, aPlaylistFileGoesToTheImportAndNothingFoundSaysSo)
{
    SongRig rig;
    auto& c = rig.open();
    // An empty playlist with the same name as the list file makes the two possible outcomes
    // differ: filling Road or creating a new one.
    rig.addPlaylist ("Road");
    const auto outside = songtest::makeTempFolder ("zantu-lists");
    const auto song = songtest::writeWav (outside.getChildFile ("x.wav"));
    const auto list = outside.getChildFile ("Road.m3u8");
    // The entry is a relative path and is resolved against the list file's own folder, which gives
    // the full path of x.wav checked below.
    list.replaceWithText ("#EXTM3U\nx.wav\n");
    c.readListFile (list, false);
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return songtest::topDialog() != nullptr; },
                                     5000));
    auto* dialog = songtest::topDialog();
    // The second choice makes a new playlist. Since the name is taken, it becomes "Road 2" and the
    // old Road stays empty.
    dialog->getComboBoxComponent ("mode")->setSelectedItemIndex (1, juce::dontSendNotification);
    dialog->exitModalState (1);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return c.media.library.findPlaylist ("Road 2") != nullptr; }));
    EXPECT_EQ (c.media.library.findPlaylist ("Road 2")->items, juce::StringArray (song.getFullPathName()));
    EXPECT_TRUE (c.media.library.findPlaylist ("Road")->items.isEmpty());
    songtest::dismissDialogs();

    const auto bad = outside.getChildFile ("Library.xml");
    // The XML breaks off inside its elements, so no playlist can be read from it. The result is a
    // status message, with no dialog and no change to the library.
    bad.replaceWithText ("<?xml version=\"1.0\"?><plist><dict><key>Tracks</key>");
    const auto before = c.media.library.playlists;
    c.readListFile (bad, true);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return c.statusLabel.getText() == "No playlist with songs that exist on this computer was found in that file."; },
                                     5000));
    EXPECT_EQ (c.media.library.playlists, before);
    EXPECT_EQ (songtest::topDialog(), nullptr);

    // The extension given is replaced, so mix.txt is written as mix.m3u8. The 215 becomes the
    // seconds in the EXTINF line, followed by the title and, on the next line, the path.
    c.writePlaylistFile (outside.getChildFile ("mix.txt"), { { song.getFullPathName(), "Ann - Blue", 215 } });
    EXPECT_EQ (outside.getChildFile ("mix.m3u8").loadFileAsString(), "#EXTM3U\n#EXTINF:215,Ann - Blue\n" + song.getFullPathName() + "\n");
    EXPECT_FALSE (outside.getChildFile ("mix.txt").exists());
    EXPECT_EQ (c.statusLabel.getText(), "Playlist exported: mix.m3u8");
    // The parent folder does not exist, so the write fails and the status line has to say so.
    c.writePlaylistFile (outside.getChildFile ("no/such/folder/mix.m3u8"), {});
    EXPECT_EQ (c.statusLabel.getText(), "The playlist could not be saved.");

    // A reader still busy when the window closes posts nothing to it.
    c.readListFile (list, false);
    rig.content.reset();
    testkit::pumpPostedCalls();
    EXPECT_EQ (songtest::topDialog(), nullptr);
    outside.deleteRecursively();
}

TEST (SongMenu, shiftF10InTheTableOpensTheMenuForTheSelection)
{
    SongRig rig;
    auto& c = rig.open();
    c.addToDesktop (0);
    c.setVisible (true);
    // Without a selected row the key is not consumed, so it returns false even with Shift held.
    EXPECT_FALSE (c.songActions.songKeys.keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0), &c.table));
    rig.select ({ 1 });
    EXPECT_FALSE (c.songActions.songKeys.keyPressed (juce::KeyPress (juce::KeyPress::F10Key), &c.table));
    // dismissAllActiveMenus returns whether a menu was open. Here it proves that the refused keys
    // opened none; after the accepted key it both confirms the menu and closes it.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (c.songActions.songKeys.keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0), &c.table));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    testkit::pumpPostedCalls();
    c.removeFromDesktop();
}

TEST (MediaWindowKeys, onTopIsSavedPinAndCancelReport)
{
    SongRig rig;
    auto& c = rig.open();
    juce::DocumentWindow window ("Media", juce::Colours::black, 0);
    window.setContentNonOwned (&c, true);
    // Setting the state silently and then calling onClick does what a click does, with the handler
    // run once.
    c.onTopKey.setToggleState (true, juce::dontSendNotification);
    c.onTopKey.onClick();
    EXPECT_TRUE (window.isAlwaysOnTop());
    PlayerLib::Library saved;
    PlayerLib::loadLibrary (saved, rig.folder);
    EXPECT_TRUE (saved.onTop);
    c.onTopKey.setToggleState (false, juce::dontSendNotification);
    c.onTopKey.onClick();
    EXPECT_FALSE (window.isAlwaysOnTop());

    c.pinKey.setToggleState (true, juce::dontSendNotification);
    c.pinKey.onClick();
    EXPECT_EQ (c.statusLabel.getText(), "Player pinned to the sidebar");
    c.pinKey.setToggleState (false, juce::dontSendNotification);
    c.pinKey.onClick();
    EXPECT_EQ (c.statusLabel.getText(), "Player unpinned");

    // No import is running here, yet the key still sets the cancel flag and reports it.
    c.cancelImportKey.onClick();
    EXPECT_TRUE (c.songImport.flags->cancel.load());
    EXPECT_EQ (c.statusLabel.getText(), "Import cancelled.");
    c.shuffleKey.setToggleState (true, juce::dontSendNotification);
    c.shuffleKey.onClick();
    EXPECT_EQ (c.statusLabel.getText(), "Shuffle on");
    // Shuffle is kept in the window memory, which exists apart from this window, so another one
    // can pick it up.
    EXPECT_TRUE (RecorderUi::mediaWindowMemory().shuffle);
    window.clearContentComponent();
}

// Regression: the Rename dialog opened without the keyboard focus, so typing went nowhere.
// The Media window is in front; the letters are real X key events.
TEST (SongRename, theDialogTakesTheTypingAtOnce)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    SongRig rig;
    auto& c = rig.open();
    c.addToDesktop (0);
    c.setVisible (true);
    c.toFront (true);
    // The Media window must hold the focus first; otherwise the dialog would not have to take it
    // from anything.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return c.hasKeyboardFocus (true); },
                                     5000));

    c.songActions.askRename (rig.fileOf ("Song A.wav"));
    juce::AlertWindow* dialog = nullptr;
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     {
                                         dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
                                         // The letters go to whichever window X has focused, so
                                         // typing waits until the dialog's own peer reports the
                                         // focus.
                                         return dialog != nullptr && dialog->getPeer() != nullptr && dialog->getPeer()->isFocused(); },
                                     5000));
    juce::ChildProcess p;
    // Waiting for xdotool blocks the message thread, so the key events pile up and are handled by
    // the pump below. The comparison there is exact: any old text left in the field would fail it.
    ASSERT_TRUE (p.start (juce::StringArray { "xdotool", "type", "--delay", "30", "Encore" }) && p.waitForProcessToFinish (10000));
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return dialog->getTextEditorContents ("name") == "Encore"; },
                                     5000))
        << "the field holds \"" << dialog->getTextEditorContents ("name") << "\"";
    // Closes with 0, the result JUCE uses for a cancelled dialog, and pumps so that the closing is
    // finished while the rig still exists.
    dialog->exitModalState (0);
    testkit::pumpPostedCalls();
}
