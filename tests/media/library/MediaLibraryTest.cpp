/*
 * Drives MediaLibrary against a fake host and a temporary folder: each test edits the library,
 * then reads back its public state, the library file on disk, or what the host recorded. Name
 * prompts and file choosers take two steps: a library call leaves a callback in the host (answer
 * or chosen), and the test plays the user by calling it. The search text and the song clipboard
 * live outside the library object, so a test has to build its Rig, which resets them, before it
 * sets either. Direct edits to library fields bypass the library's own methods, which is why such
 * tests go on to call a refresh or rebuild themselves.
 */
#include "document/RemoteHelpGate.h"
#include "media/library/LibraryFile.h"
#include "tests/media/library/FakeLibraryHost.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace PlayerLib;
using librarytest::FakeHost;
using librarytest::TempFolder;

namespace
{
// A library opened on a fresh folder holding three songs. Expected values all over the tests count
// on those three rows and on the "Karaoke" playlist that a new library starts with.
struct Rig
{
    Rig()
    {
        // The folder has to be set before open(), because the tests look for the library file and
        // the songs in it.
        host.folder = temp.dir;
        // Left over from an earlier test, a search text would hide rows and a filled clipboard
        // would switch on the Paste items.
        sharedSearchText() = {};
        songClipboard().clear();
        for (auto* name : { "a.mp3", "b.mp3", "c.mp3" })
            temp.touch (name);
        media.open();
        media.refreshSongList ({});
    }
    ~Rig() { songClipboard().clear(); }

    // Names come in stored order, so comparisons with this list also check where a playlist was
    // put.
    juce::StringArray playlistNames() const
    {
        juce::StringArray names;
        for (const auto& p : media.library.playlists)
            names.add (p.name);
        return names;
    }
    // The raw text of the saved file. Comparing two of these shows that a step really reached the
    // disk, or that a refused one left it alone.
    juce::String fileText() const { return temp.dir.getChildFile (libraryFileName).loadFileAsString(); }

    // The order of these members matters: media is built from host, and destruction runs
    // backwards, so the library goes before the host it refers to and the folder goes last.
    TempFolder temp;
    FakeHost host;
    MediaLibrary media { host };
};

// Asks for a name and answers at once. The function returns void because ASSERT_TRUE needs that,
// and a failed assertion leaves only this helper, not the test that called it. With show set, the
// new playlist also becomes the current view.
void newPlaylist (Rig& rig, const juce::String& name, bool show = false)
{
    rig.media.askPlaylistName ({}, {}, show);
    ASSERT_TRUE (rig.host.answer != nullptr);
    rig.host.answer (name);
}
} // namespace

TEST (LibraryUndo, keepsTheLast50StepsAndANewEditClearsRedo)
{
    Rig rig;
    // A step holds the library as it was before its edit, so step i has Karaoke plus i playlists.
    // After 60 edits with 50 steps kept, steps 0 to 9 are gone and the front is step 10, with 1 +
    // 10 = 11 playlists.
    for (int i = 0; i < 60; ++i)
        newPlaylist (rig, "P" + juce::String (i));
    ASSERT_EQ (rig.media.undoStack.size(), 50u);
    // The oldest kept step is the one taken before "P10" was added.
    EXPECT_EQ (rig.media.undoStack.front().playlists.size(), 11u);

    EXPECT_TRUE (rig.media.undo());
    EXPECT_TRUE (rig.media.undo());
    EXPECT_EQ (rig.media.redoStack.size(), 2u);
    EXPECT_EQ (rig.host.status[rig.host.status.size() - 1], "Undo New Playlist");
    // The two undone steps belong to a history that this edit replaces, so redo has to forget
    // them.
    newPlaylist (rig, "Later");
    EXPECT_TRUE (rig.media.redoStack.empty());
    EXPECT_FALSE (rig.media.redo());

    // There are still steps to undo at this point, so the refusal comes from the recording flag
    // and not from an empty stack.
    rig.host.recording = true;
    auto before = rig.fileText();
    EXPECT_FALSE (rig.media.undo()) << "refused while takes are recorded";
    EXPECT_EQ (rig.fileText(), before);
}

TEST (LibraryUndo, redoAfterUndoGivesBackTheSameFile)
{
    Rig rig;
    // Three edits, of which the last two are undone. Redo replays them in their first order,
    // duplicate and then delete, so the last status names the delete.
    newPlaylist (rig, "Road");
    rig.media.handlePlaylistMenu (duplicatePlaylist, "Road");
    rig.media.handlePlaylistMenu (deletePlaylist, "Karaoke");
    auto after = rig.fileText();
    ASSERT_TRUE (rig.media.undo());
    ASSERT_TRUE (rig.media.undo());
    EXPECT_NE (rig.fileText(), after);
    ASSERT_TRUE (rig.media.redo());
    ASSERT_TRUE (rig.media.redo());
    EXPECT_EQ (rig.fileText(), after);
    EXPECT_EQ (rig.host.status[rig.host.status.size() - 1], "Redo Delete Playlist");
}

TEST (LibraryUndo, puttingBackKeepsPlayCountsAndTagsUnlessTheStepRestoresTags)
{
    for (int restoreTags : { 0, 1 })
    {
        Rig rig;
        // A reference stays good across undo, since the old state is put back into the same
        // library object.
        auto& lib = rig.media.library;
        lib.songs["a.mp3"].title = "Old";
        lib.songs["a.mp3"].plays = 1;
        // The step is taken before the changes below, so it holds title "Old", one play and no
        // added song.
        rig.media.pushLibraryUndo ("Song Info", restoreTags);
        lib.songs["a.mp3"].title = "New";
        lib.songs["a.mp3"].edited = true;
        lib.songs["a.mp3"].plays = 9;
        // A song is held both in the songs map and in the order list. Both are filled here so the
        // test can see that undo clears both.
        lib.songs["/elsewhere/added.mp3"] = {};
        lib.order.add ("/elsewhere/added.mp3");

        ASSERT_TRUE (rig.media.undo());
        EXPECT_EQ (lib.songs["a.mp3"].plays, 9) << "play counts are never undone";
        // With restoreTags 1 the title and the edited mark return to the step's values, "Old" and
        // false. With 0 the later "New" and true stay. The play count is 9 either way.
        EXPECT_EQ (lib.songs["a.mp3"].title, restoreTags != 0 ? "Old" : "New");
        EXPECT_EQ (lib.songs["a.mp3"].edited, restoreTags == 0);
        EXPECT_EQ (lib.songs.count ("/elsewhere/added.mp3"), 0u) << "songs added after the step go";
        EXPECT_FALSE (lib.order.contains ("/elsewhere/added.mp3"));
    }
}

TEST (LibraryUndo, aViewWhosePlaylistIsUndoneFallsBackToAllSongs)
{
    Rig rig;
    newPlaylist (rig, "Shown", true);
    ASSERT_EQ (rig.media.view, (int) playlistView);
    // The selection is held as full paths, not row numbers, so it can be found again after the
    // rows are rebuilt for another view.
    rig.host.selection = { rig.temp.dir.getChildFile ("b.mp3").getFullPathName() };
    ASSERT_TRUE (rig.media.undo());
    EXPECT_EQ (rig.media.view, (int) allSongs);
    EXPECT_TRUE (rig.media.viewKey.isEmpty());
    EXPECT_EQ (rig.media.rows.size(), 3u);
    EXPECT_EQ (rig.host.selection, juce::StringArray ({ rig.temp.dir.getChildFile ("b.mp3").getFullPathName() }))
        << "the selection is given back";
}

TEST (SideList, groupsAreTrimmedDistinctNaturallyOrderedAndAbsentWhenEmpty)
{
    Rig rig;
    auto& lib = rig.media.library;
    // Trimming turns " Band 2 " into "Band 2", but "band 2" stays a row of its own because case
    // counts. Numbers inside names sort by value, so 2 comes before 10.
    lib.songs["a.mp3"].artist = "Band 10";
    lib.songs["b.mp3"].artist = " Band 2 ";
    lib.songs["c.mp3"].artist = "band 2";
    lib.songs["c.mp3"].genre = "Folk";
    rig.media.rebuildSidebar();

    juce::StringArray labels;
    // Flattens each row to one string, "# " for a header and " =" before a key, so a single
    // comparison covers order, headers, labels and keys.
    for (const auto& r : rig.media.sideRows)
        labels.add ((r.header ? "# " : "") + r.label + (r.key.isNotEmpty() ? " =" + r.key : ""));
    EXPECT_EQ (labels, juce::StringArray ({ "# LIBRARY", "All Songs", "Recordings", "Imported Audio", "Imported Video", "# ARTISTS",
                                            "Band 2 =Band 2", "band 2 =band 2", "Band 10 =Band 10", "# GENRES", "Folk =Folk",
                                            "# PLAYLISTS", "Karaoke =Karaoke", "+ New Playlist", "+ Import Folder" }));
    EXPECT_TRUE (rig.media.sideRows.back().importFolder);
    EXPECT_TRUE (rig.media.sideRows[rig.media.sideRows.size() - 2].newPlaylist);

    // The trimmed row lists the song whose artist has the spaces.
    rig.media.view = artistView;
    // The key is the trimmed text while the stored artist still has its spaces, so the filter has
    // to trim as well. It must also respect case, or c.mp3 with "band 2" would make a second row.
    rig.media.viewKey = "Band 2";
    rig.media.refreshSongList ({});
    ASSERT_EQ (rig.media.rows.size(), 1u);
    EXPECT_TRUE (rig.media.rows[0].file.endsWith ("/b.mp3"));
}

TEST (PlaylistMenu, enablesAndLabelsItsItemsByPlaylistAndClipboard)
{
    Rig rig;
    // Writes each item as id, state and text, with "-" for the separators, which have id 0. The
    // ids are spelled out as numbers, so renumbering the menu constants shows up here.
    auto describe = [&rig] (const juce::String& name)
    {
        juce::StringArray out;
        for (const auto& e : rig.media.playlistMenu (name))
            out.add (e.id == 0 ? juce::String ("-") : juce::String (e.id) + (e.enabled ? " " : " (off) ") + e.text);
        return out;
    };
    EXPECT_EQ (describe ("Karaoke"),
               juce::StringArray ({ "1 Play", "-", "2 Copy", "3 (off) Paste", "4 Duplicate Playlist", "-", "5 Rename Playlist",
                                    "6 Delete Playlist", "-", "12 Add Folder to This Playlist", "7 Export Playlist (.m3u8)", "-",
                                    "11 Import Folder as Playlist", "8 Import Playlist (.m3u8)",
                                    "9 Import from a Music Library File (.xml)" }));
    // Playlist names are matched with case, so "karaoke" is no playlist and gets the short menu
    // made of imports only.
    EXPECT_EQ (describe ("karaoke"), juce::StringArray ({ "11 Import Folder as Playlist", "8 Import Playlist (.m3u8)",
                                                          "9 Import from a Music Library File (.xml)" }));
    // A filled clipboard has two effects: Paste is enabled for a playlist, and the menu without a
    // playlist gains a paste item and a separator at its top.
    songClipboard() = { "a.mp3" };
    EXPECT_EQ (describe ("Karaoke")[3], "3 Paste");
    EXPECT_EQ (describe ("")[0], "10 Paste as New Playlist");
    EXPECT_EQ (describe ("")[1], "-");
}

TEST (PlaylistMenu, deletingTheShownPlaylistShowsAllSongs)
{
    Rig rig;
    newPlaylist (rig, "Gig", true);
    ASSERT_EQ (rig.media.viewKey, "Gig");
    rig.media.handlePlaylistMenu (deletePlaylist, "Gig");
    EXPECT_EQ (rig.media.view, (int) allSongs);
    EXPECT_EQ (rig.playlistNames(), juce::StringArray ({ "Karaoke" }));
    // Loaded into a separate Library, so the checks see what the delete saved and not what is in
    // memory. The saved view must have moved to all songs too, or the next start would ask for a
    // playlist that is gone.
    Library onDisk;
    loadLibrary (onDisk, rig.temp.dir);
    EXPECT_EQ (onDisk.playlists.size(), 1u);
    EXPECT_EQ (onDisk.lastView, (int) allSongs);
}

TEST (PlaylistMenu, duplicateNewAndRenamePickFreeNames)
{
    Rig rig;
    // Traced in order: "Set", its copies "Set copy" and "Set copy 2", then a new "Set" that
    // becomes "Set 2". "  Set " is trimmed first and becomes "Set 3", and a blank name adds
    // nothing.
    newPlaylist (rig, "Set");
    rig.media.handlePlaylistMenu (duplicatePlaylist, "Set");
    rig.media.handlePlaylistMenu (duplicatePlaylist, "Set");
    newPlaylist (rig, "Set");
    newPlaylist (rig, "  Set ");
    newPlaylist (rig, "   ");
    EXPECT_EQ (rig.playlistNames(), juce::StringArray ({ "Karaoke", "Set", "Set copy", "Set copy 2", "Set 2", "Set 3" }));

    newPlaylist (rig, "Shown", true);
    rig.media.handlePlaylistMenu (renamePlaylist, "Shown");
    EXPECT_EQ (rig.host.askedTitle, "Rename Playlist");
    EXPECT_EQ (rig.host.askedText, "Shown");
    rig.host.answer ("Renamed");
    EXPECT_EQ (rig.media.viewKey, "Renamed") << "the shown playlist stays shown";
    // Unlike a new playlist, a rename to a taken name gets no number added; it is dropped.
    rig.media.handlePlaylistMenu (renamePlaylist, "Renamed");
    rig.host.answer ("Set");
    EXPECT_TRUE (rig.playlistNames().contains ("Renamed")) << "a taken name renames nothing";
}

TEST (PlaylistMenu, pasteSkipsDuplicatesAndPasteAsNewKeepsThem)
{
    Rig rig;
    newPlaylist (rig, "Mine");
    // Mine already has a.mp3, the second b.mp3 repeats the first, and gone.mp3 is no song of the
    // library. That leaves one b.mp3 to add, and the status counts what was added, not the four
    // that were on the clipboard.
    songClipboard() = { "b.mp3", "b.mp3", "gone.mp3", "a.mp3" };
    rig.media.library.findPlaylist ("Mine")->items = { "a.mp3" };
    rig.media.pastePlaylistSongs ("Mine");
    EXPECT_EQ (rig.media.library.findPlaylist ("Mine")->items, juce::StringArray ({ "a.mp3", "b.mp3" }));
    EXPECT_EQ (rig.host.status[rig.host.status.size() - 1], "1 song(s) pasted into Mine");

    // Pasting did not empty the clipboard, so the same four keys are used again. Only gone.mp3 is
    // dropped this time, which leaves three.
    rig.media.handlePlaylistMenu (pasteAsNewPlaylist, {});
    ASSERT_NE (rig.media.library.findPlaylist ("New Playlist"), nullptr);
    EXPECT_EQ (rig.media.library.findPlaylist ("New Playlist")->items, juce::StringArray ({ "b.mp3", "b.mp3", "a.mp3" }));
    EXPECT_EQ (rig.host.status[rig.host.status.size() - 1], "3 song(s) pasted into New Playlist");

    // Copy replaces the clipboard's content instead of adding to it.
    rig.media.handlePlaylistMenu (copyPlaylist, "Mine");
    EXPECT_EQ (songClipboard(), juce::StringArray ({ "a.mp3", "b.mp3" }));
    EXPECT_EQ (rig.host.status[rig.host.status.size() - 1], "2 song(s) copied.");
}

TEST (PlaylistMenu, playShowsThePlaylistAndStartsItsFirstSong)
{
    Rig rig;
    newPlaylist (rig, "Go");
    // c.mp3 stands before a.mp3 on purpose: if the view sorted by name, a.mp3 would be started
    // instead.
    rig.media.library.findPlaylist ("Go")->items = { "c.mp3", "a.mp3" };
    rig.media.handlePlaylistMenu (playPlaylist, "Go");
    EXPECT_EQ (rig.media.viewKey, "Go");
    EXPECT_EQ (rig.host.selectedRow, 0);
    EXPECT_EQ (rig.host.streams, juce::StringArray ({ rig.temp.dir.getChildFile ("c.mp3").getFullPathName() + " play" }));
}

TEST (ViewMenu, resultsMapToTheirActions)
{
    Rig rig;
    // Holds side row indices for the menu. A menu result is a position in this list counted from
    // 1, and since Recordings comes above Karaoke in the side list, 1 means Recordings and 2 means
    // Karaoke.
    std::vector<int> indices;
    for (int i = 0; i < (int) rig.media.sideRows.size(); ++i)
        if (rig.media.sideRows[(size_t) i].label == "Recordings" || rig.media.sideRows[(size_t) i].label == "Karaoke")
            indices.push_back (i);
    int chosen = 0;
    auto onChosen = [&chosen]
    { ++chosen; };

    rig.media.handleViewMenuResult (2, indices, {}, onChosen);
    EXPECT_EQ (rig.media.view, (int) playlistView);
    EXPECT_EQ (rig.media.viewKey, "Karaoke");
    EXPECT_EQ (rig.host.status[rig.host.status.size() - 1], "Karaoke");
    rig.media.handleViewMenuResult (1, indices, {}, onChosen);
    EXPECT_EQ (rig.media.view, (int) recordings);
    EXPECT_EQ (chosen, 2);

    // Importing a folder passes on no playlist name even though "Karaoke" is given, while adding a
    // folder passes it on as the target.
    rig.media.handleViewMenuResult (viewMenuImportFolder, indices, "Karaoke", onChosen);
    rig.media.handleViewMenuResult (viewMenuAddFolder, indices, "Karaoke", onChosen);
    EXPECT_EQ (rig.host.folderChoices, juce::StringArray ({ "", "Karaoke" }));
    rig.media.handleViewMenuResult (viewMenuNewPlaylist, indices, {}, onChosen);
    ASSERT_TRUE (rig.host.answer != nullptr);
    rig.host.answer ("From Menu");
    EXPECT_EQ (rig.media.viewKey, "From Menu") << "the new playlist is shown";
    // Result 3 lies past the two entries, and 0 is what a popup menu reports when it is closed
    // without a choice. Neither may change the view. The count is still 2, so the folder and new
    // playlist items did not run onChosen either.
    rig.media.handleViewMenuResult (3, indices, {}, onChosen);
    rig.media.handleViewMenuResult (0, indices, {}, onChosen);
    EXPECT_EQ (chosen, 2);
    EXPECT_EQ (rig.media.viewKey, "From Menu");
}

TEST (PlaylistFiles, choosersAskTheGateAndHandOverTheirFiles)
{
    Rig rig;
    // The length 61.9 is there to show that export cuts to whole seconds, giving 61, and does not
    // round.
    rig.media.library.songs["a.mp3"] = { "Song", "Singer", "", "", 61.9, 0, 0, false };
    rig.media.library.songs["b.mp3"].title = "Bare";
    newPlaylist (rig, "Out");
    // gone.mp3 is not in the library, so two entries are exported. b.mp3 has a title but no
    // artist, so its text is the bare title without a " - ".
    rig.media.library.findPlaylist ("Out")->items = { "a.mp3", "gone.mp3", "b.mp3" };

    rig.media.exportPlaylist ("Out");
    EXPECT_TRUE (rig.host.request.save);
    EXPECT_EQ (rig.host.request.start.getFileName(), "Out.m3u8");
    ASSERT_TRUE (rig.host.chosen != nullptr);
    rig.host.chosen (juce::File ("/tmp/out.m3u8"));
    ASSERT_EQ (rig.host.entries.size(), 2u);
    EXPECT_EQ (rig.host.entries[0].text, "Singer - Song");
    EXPECT_EQ (rig.host.entries[0].seconds, 61);
    EXPECT_EQ (rig.host.entries[0].path, rig.temp.dir.getChildFile ("a.mp3").getFullPathName());
    EXPECT_EQ (rig.host.entries[1].text, "Bare");

    rig.media.handlePlaylistMenu (importMusicLibrary, {});
    EXPECT_EQ (rig.host.request.title, "Choose the music library XML file");
    EXPECT_EQ (rig.host.request.patterns, "*.xml");
    rig.host.chosen (juce::File ("/tmp/lib.xml"));
    EXPECT_EQ (rig.host.readFiles, juce::StringArray ({ "lib.xml xml" }));

    auto& gate = OrvixLinkHelp::gate();
    int hooked = 0;
    // With both flags set and remote input stamped as just now, the gate counts the supporter as
    // driving. Each request for a chooser then runs the hook and leaves no callback in the host.
    gate.on = gate.control = true;
    gate.lastRemoteInputMs = OrvixLinkHelp::Gate::nowMs();
    gate.fileDialogHook = [&hooked]
    { ++hooked; };
    // Cleared because the earlier import left a callback here, which would hide whether a new
    // chooser was opened.
    rig.host.chosen = nullptr;
    rig.media.handlePlaylistMenu (importPlaylistFile, {});
    rig.media.exportPlaylist ("Out");
    // The gate is shared beyond this test, and its hook refers to the local counter, so it is
    // reset before that counter goes out of scope.
    gate = {};
    EXPECT_EQ (hooked, 2);
    EXPECT_TRUE (rig.host.chosen == nullptr) << "no chooser while the supporter drives";

    // An answer that arrives after the library went is dropped.
    std::function<void (const juce::File&)> late;
    {
        FakeHost other;
        MediaLibrary gone (other);
        gone.chooseListFile (false);
        // Copied out because the host goes at the end of the block too. The callback has to find
        // out by itself that its library no longer exists.
        late = other.chosen;
    }
    late (juce::File ("/tmp/x.m3u"));
}

TEST (SongKeys, bareInsideThePlayerFolderAndExactEverywhere)
{
    Rig rig;
    auto dir = rig.temp.dir;
    // Only a file directly in the folder gets a bare name as its key; one in a subfolder keeps its
    // full path. The files need not exist for this.
    EXPECT_EQ (rig.media.resolvePath (dir.getChildFile ("Song.mp3")), "Song.mp3");
    EXPECT_EQ (rig.media.resolvePath (dir.getChildFile ("sub/Song.mp3")), dir.getFullPathName() + "/sub/Song.mp3");
    auto upper = juce::File (dir.getParentDirectory().getFullPathName() + "/" + dir.getFileName().toUpperCase() + "/a.mp3");
    EXPECT_TRUE (rig.media.resolvePath (upper).startsWith ("/")) << "a folder of other case is another folder";
    EXPECT_EQ (rig.media.fileOf ("/abs/y.wav").getFullPathName(), "/abs/y.wav");
    // A relative key that climbs out of the folder yields an empty File, not a file beside the
    // folder.
    EXPECT_EQ (rig.media.fileOf ("../up.wav"), juce::File());
}

// Pins the "~" key that the list took as a Player-folder name while the song actions took it as a path.
TEST (SongKeys, aTildeKeyIsAHomePathOnlyWhenItHoldsASlash)
{
    Rig rig;
    // A home of the test's own, so nothing is written into the real one.
    const auto home = rig.temp.dir.getChildFile ("home").getFullPathName();
    juce::File (home).createDirectory();
    const juce::String oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    // JUCE reads HOME when it expands "~" and "~/", so changing the variable moves those paths
    // into the test's folder.
    setenv ("HOME", home.toRawUTF8(), 1);
    // A scope guard: the deleter puts HOME back even when a failed ASSERT leaves the test early. A
    // unique_ptr runs its deleter only for a non-null pointer, so it is given the address of rig,
    // which it does not free.
    const std::unique_ptr<void, std::function<void (void*)>> restoreHome (&rig, [oldHome] (void*)
                                                                          { setenv ("HOME", oldHome.toRawUTF8(), 1); });
    // The login name of the user running the test, or empty when the password database has no
    // entry; the named-home case is then left out.
    const juce::String root = getpwuid (getuid()) != nullptr ? juce::String (getpwuid (getuid())->pw_name) : juce::String();
    struct Case
    {
        juce::String key;
        bool path;
        juce::String file;
    };
    // Each case gives a key, whether it counts as a path, and the file it leads to, with an empty
    // text for none. "~x.wav" has no slash and is a plain name in the folder, while a lone "~" is
    // a path all the same. A home of an unknown user is still a path key but leads to no file.
    std::vector<Case> cases = {
        { "~x.wav", false, rig.temp.dir.getFullPathName() + "/~x.wav" },
        { "~/Music/a.mp3", true, home + "/Music/a.mp3" },
        { "~", true, home },
        { "~no-such-user-zantu/a.mp3", true, {} },
        { "/abs/y.wav", true, "/abs/y.wav" },
    };
    // "~name/" is looked up in the password database and not in HOME, so the expected folder is
    // pw_dir even though HOME was changed above.
    if (root.isNotEmpty() && getpwuid (getuid())->pw_dir != nullptr)
        cases.push_back ({ "~" + root + "/b.mp3", true, juce::String (getpwuid (getuid())->pw_dir).trimCharactersAtEnd ("/") + "/b.mp3" });
    for (const auto& c : cases)
    {
        EXPECT_EQ (isPathKey (c.key), c.path) << c.key;
        const auto file = rig.media.fileOf (c.key);
        EXPECT_EQ (file == juce::File() ? juce::String() : file.getFullPathName(), c.file) << c.key;
    }

    // A home-path song is read, listed and kept like any path key.
    auto song = juce::File (home).getChildFile ("tilde key.mp3");
    // The file has to exist for the row to be listed as not missing.
    ASSERT_TRUE (song.replaceWithText ("x"));
    // The library keeps the short "~/" form as the key, while the row carries the expanded full
    // path.
    const auto key = "~/" + song.getFileName();
    rig.media.library.songs[key].title = "Home song";
    rig.media.library.order.add (key);
    rig.media.refreshSongList ({});
    const auto row = std::find_if (rig.media.rows.begin(), rig.media.rows.end(), [] (const SongRow& r)
                                   { return r.title == "Home song"; });
    ASSERT_NE (row, rig.media.rows.end());
    EXPECT_EQ (row->file, song.getFullPathName());
    EXPECT_FALSE (row->missing);
    song.deleteFile();
    // A refresh with the file gone must not drop the song's record, or its tags would be lost.
    rig.media.refreshSongList ({});
    EXPECT_EQ (rig.media.library.songs.count (key), 1u);
}

TEST (SideList, aClickShowsItsViewOrRunsItsAction)
{
    Rig rig;
    // Looks the row up anew for each click, because adding a playlist shifts the rows below it.
    auto indexOf = [&rig] (const juce::String& label)
    {
        for (int i = 0; i < (int) rig.media.sideRows.size(); ++i)
            if (rig.media.sideRows[(size_t) i].label == label)
                return i;
        return -1;
    };
    rig.media.chooseSideRow (indexOf ("Karaoke"));
    EXPECT_EQ (rig.media.view, (int) playlistView);
    EXPECT_EQ (rig.media.viewKey, "Karaoke");
    rig.media.chooseSideRow (indexOf ("LIBRARY"));
    EXPECT_EQ (rig.media.viewKey, "Karaoke") << "a header shows nothing";
    rig.media.chooseSideRow (indexOf ("+ Import Folder"));
    EXPECT_EQ (rig.host.folderImports, 1);
    rig.media.chooseSideRow (indexOf ("+ New Playlist"));
    ASSERT_TRUE (rig.host.answer != nullptr);
    EXPECT_EQ (rig.host.askedTitle, "New Playlist");
    rig.host.answer ("Fresh");
    EXPECT_EQ (rig.media.viewKey, "Fresh");
    rig.media.chooseSideRow (indexOf ("All Songs"));
    EXPECT_EQ (rig.media.view, (int) allSongs);
    EXPECT_TRUE (rig.media.viewKey.isEmpty());
    // An index past the end is ignored; reaching the end of the test without a crash is the check.
    rig.media.chooseSideRow (999);
}

TEST (SongListSearch, aNewSearchTextRefreshesKeepsTheSelectionAndCountsTheRows)
{
    Rig rig;
    rig.media.library.songs["b.mp3"].title = "Blue Moon";
    rig.host.selection = { rig.temp.dir.getChildFile ("b.mp3").getFullPathName() };
    // "moon" finds "Blue Moon", so the search ignores case, and the other two songs drop out of
    // the rows.
    rig.media.setSearchText ("moon", true);
    EXPECT_EQ (sharedSearchText(), "moon");
    ASSERT_EQ (rig.media.rows.size(), 1u);
    EXPECT_EQ (rig.host.status[rig.host.status.size() - 1], "1 songs shown");
    EXPECT_EQ (rig.host.selection.size(), 1);
    // Counting the list updates shows that setting the same text again does no work, which the
    // unchanged rows alone could not tell.
    auto updates = rig.host.songListUpdates;
    rig.media.setSearchText ("moon", true);
    EXPECT_EQ (rig.host.songListUpdates, updates) << "the same text does nothing";
    rig.media.setSearchText ({}, false);
    EXPECT_EQ (rig.media.rows.size(), 3u);
    // Reset here because the Rig's destructor clears only the clipboard.
    sharedSearchText() = {};
}

TEST (SongLengths, aLengthLearnedWhilePlayingIsShownAndStored)
{
    Rig rig;
    const auto song = rig.temp.dir.getChildFile ("b.mp3");
    // A positive length marks the song as already read; with 0 the new length would be refused, as
    // the end of this test shows.
    rig.media.library.songs[rig.media.resolvePath (song)].seconds = 7.634;
    rig.media.refreshSongList ({});

    EXPECT_TRUE (rig.media.noteTrueLength (song, 30.02));
    const auto row = std::find_if (rig.media.rows.begin(), rig.media.rows.end(), [&] (const SongRow& r)
                                   { return r.file == song.getFullPathName(); });
    ASSERT_NE (row, rig.media.rows.end());
    EXPECT_DOUBLE_EQ (row->seconds, 30.02) << "the row shows it without a refresh";
    EXPECT_DOUBLE_EQ (rig.media.library.songs[rig.media.resolvePath (song)].seconds, 30.02);

    // The same length again, or one that is no length, changes nothing.
    for (const double seconds : { 30.025, 0.0, -1.0, std::nan ("") })
        EXPECT_FALSE (rig.media.noteTrueLength (song, seconds)) << seconds;
    EXPECT_FALSE (rig.media.noteTrueLength (rig.temp.dir.getChildFile ("unknown.mp3"), 12.0));
    const auto untagged = rig.temp.dir.getChildFile ("a.mp3");
    rig.media.library.songs[rig.media.resolvePath (untagged)].seconds = 0.0;
    EXPECT_FALSE (rig.media.noteTrueLength (untagged, 12.0)) << "a song whose tags were not read yet waits for them";
}

TEST (SongLengths, aCountedPlayShowsInTheRowsAtOnce)
{
    Rig rig;
    const auto song = rig.temp.dir.getChildFile ("c.mp3");
    EXPECT_TRUE (rig.media.countPlay (song));
    EXPECT_TRUE (rig.media.countPlay (song));
    // No refresh comes between the counting and this lookup, so the count must have been written
    // into the existing row as well as into the library.
    const auto row = std::find_if (rig.media.rows.begin(), rig.media.rows.end(), [&] (const SongRow& r)
                                   { return r.file == song.getFullPathName(); });
    ASSERT_NE (row, rig.media.rows.end());
    EXPECT_EQ (row->plays, 2);
    // Read back from disk to show that counting a play also saves the library.
    Library stored;
    ASSERT_TRUE (loadLibrary (stored, rig.temp.dir).ok);
    EXPECT_EQ (stored.songs[rig.media.resolvePath (song)].plays, 2);
    EXPECT_FALSE (rig.media.countPlay (rig.temp.dir.getChildFile ("unknown.mp3")));
}
