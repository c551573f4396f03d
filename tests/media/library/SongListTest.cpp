/*
 * Drives MediaLibrary::refreshSongList on a temporary folder with a fake host and checks what a
 * refresh leaves behind. The tests touch files, fill the songs, the order and the playlists by
 * hand, set the view, search and sort, refresh, and then read the rows, the library, the saved
 * file and what the host recorded. Fields set on the library reach the rows at the next refresh,
 * so setting comes first and refreshing after. The search text is shared by the whole process and
 * must not leak from one test into the next.
 */
#include "media/library/LibraryFile.h"
#include "tests/media/library/FakeLibraryHost.h"

#include <gtest/gtest.h>

using namespace PlayerLib;
using librarytest::FakeHost;
using librarytest::TempFolder;

namespace
{
struct Rig
{
    // The host must know the folder before the first refresh, as bare keys such as "a.mp3" are
    // resolved against it.
    Rig()
    {
        host.folder = temp.dir;
        sharedSearchText() = {};
    }
    ~Rig() { sharedSearchText() = {}; }

    // File names without their folders, in row order. Rows of different folders look alike here,
    // so tests that care about the folder read r.file instead.
    juce::StringArray rowNames() const
    {
        juce::StringArray names;
        for (const auto& r : media.rows)
            names.add (juce::File (r.file).getFileName());
        return names;
    }
    juce::int64 fileStamp() const { return temp.dir.getChildFile (libraryFileName).getLastModificationTime().toMilliseconds(); }

    // Members are built in this order and destroyed in reverse: media holds on to host, so host
    // has to come before it.
    TempFolder temp;
    FakeHost host;
    MediaLibrary media { host };
};
} // namespace

TEST (SongListRefresh, aNewFileGoesToTheFrontOfOrderWithItsModificationTime)
{
    Rig rig;
    // "old.wav" is known before the scan, so "new song.mp3" is the one new file and its place at
    // the front can be told from scan order.
    rig.media.library.order = { "old.wav" };
    rig.media.library.songs["old.wav"] = {};
    rig.temp.touch ("old.wav");
    // A fixed modification time in milliseconds, so that the added time below can be compared
    // exactly.
    rig.temp.touch ("new song.mp3", 1600000000000);
    rig.temp.touch ("notes.txt");
    rig.media.refreshSongList ({});

    EXPECT_EQ (rig.media.library.order, juce::StringArray ({ "new song.mp3", "old.wav" }));
    const auto& s = rig.media.library.songs["new song.mp3"];
    EXPECT_EQ (s.title, "new song");
    EXPECT_EQ (s.added, 1600000000000);
    EXPECT_EQ (rig.media.library.songs.count ("notes.txt"), 0u);
    EXPECT_EQ (rig.rowNames(), juce::StringArray ({ "new song.mp3", "old.wav" }));
    // Tag reading was started once for the whole refresh, while waveforms were asked for both
    // files.
    EXPECT_EQ (rig.host.tagStarts, 1);
    EXPECT_EQ (rig.host.waveforms.size(), 2);

    // A second library read from the folder proves the save; the one in memory would look right
    // without it.
    Library onDisk;
    loadLibrary (onDisk, rig.temp.dir);
    EXPECT_EQ (onDisk.order, rig.media.library.order) << "the change was saved";
}

TEST (SongListRefresh, scanSeesCaseAndDotFilesAsTheyAreAndSkipsRemovedOnes)
{
    Rig rig;
    // "a.mp3" and "A.mp3" differ in case alone and must give two rows, which needs a file system
    // that tells them apart.
    for (auto* name : { "SONG.MP3", "a.mp3", "A.mp3", ".hidden.wav", "~x.wav", "Cover.FLAC", "gone.mp3" })
        rig.temp.touch (name);
    // The file of "gone.mp3" is in the folder, yet its key is in removed: the scan must not bring
    // it back, and the old song and order entries must go.
    rig.media.library.removed = { "gone.mp3" };
    rig.media.library.songs["gone.mp3"] = {};
    rig.media.library.order = { "gone.mp3" };
    rig.media.refreshSongList ({});

    auto names = rig.rowNames();
    // The order of newly found files is not what this test checks, so both sides are compared
    // sorted by character code: ".", capitals, small letters, "~".
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ ".hidden.wav", "A.mp3", "Cover.FLAC", "SONG.MP3", "a.mp3", "~x.wav" }));
    EXPECT_EQ (rig.media.library.songs.count ("gone.mp3"), 0u);
    EXPECT_FALSE (rig.media.library.order.contains ("gone.mp3"));
    // "~x.wav" is a bare key in the Player folder, not a path in a home folder.
    for (const auto& r : rig.media.rows)
        EXPECT_EQ (juce::File (r.file).getParentDirectory(), rig.temp.dir) << r.file;
}

// Pins the refresh that erased a song (tags, plays, playlist places) whose file it did not find.
TEST (SongListRefresh, aSongWhoseFileIsNotFoundStaysAndShowsMissing)
{
    Rig rig;
    // This folder lies inside the Player folder, but its songs are keyed by full path. The five
    // rows expected below also show that "kept.mp3" did not get a second entry from the scan.
    auto outside = rig.temp.dir.getChildFile ("outside");
    outside.createDirectory();
    auto kept = outside.getChildFile ("kept.mp3");
    kept.replaceWithText ("x");
    auto missing = outside.getChildFile ("missing.mp3").getFullPathName();
    rig.temp.touch ("here.mp3");

    auto& lib = rig.media.library;
    // One key of each kind: a file that is there, a lost bare name, a lost bare name starting with
    // "~", and full paths with and without a file.
    const juce::StringArray keys { "here.mp3", "vanished.mp3", "~vanished.mp3", kept.getFullPathName(), missing };
    for (const auto& key : keys)
    {
        // A count of 3 tells a kept song from one that was erased and made anew with default
        // values.
        lib.songs[key].plays = 3;
        lib.order.add (key);
    }
    // "vanished.mp3" is listed twice on purpose: playlist places are kept one by one, duplicates
    // included.
    lib.playlists.push_back ({ "P", { "vanished.mp3", missing, "here.mp3", "vanished.mp3" } });
    rig.media.refreshSongList ({});

    EXPECT_EQ (lib.order, keys) << "nothing left the list order";
    for (const auto& key : keys)
        EXPECT_EQ (lib.songs[key].plays, 3) << key;
    EXPECT_EQ (lib.playlists[0].items, juce::StringArray ("vanished.mp3", missing, "here.mp3", "vanished.mp3"));
    ASSERT_EQ (rig.media.rows.size(), 5u);
    for (const auto& r : rig.media.rows)
    {
        const bool there = r.file.endsWith ("here.mp3") || r.file == kept.getFullPathName();
        EXPECT_EQ (r.missing, ! there) << r.file;
    }
    // No waveform is asked for a file that is not there.
    EXPECT_FALSE (rig.host.waveforms.contains (missing));
    EXPECT_FALSE (rig.host.waveforms.contains (rig.temp.dir.getChildFile ("vanished.mp3").getFullPathName()));

    rig.media.view = playlistView;
    rig.media.viewKey = "P";
    rig.media.refreshSongList ({});
    EXPECT_EQ (rig.rowNames(), juce::StringArray ({ "vanished.mp3", "missing.mp3", "here.mp3", "vanished.mp3" }));

    // The file coming back (a disk mounted late) makes the row whole again.
    rig.temp.touch ("vanished.mp3");
    rig.media.refreshSongList ({});
    EXPECT_FALSE (rig.media.rows[0].missing);

    // Without a Player folder bare keys name no file: no rows, but the songs stay.
    rig.host.folder = juce::File();
    rig.media.refreshSongList ({});
    EXPECT_EQ (lib.songs.count ("here.mp3"), 1u);
    EXPECT_EQ (rig.rowNames(), juce::StringArray ({ "missing.mp3" }));
}

// Pins the list that hid a song of an unknown home, or one the order lacked: it could be neither
// seen nor removed.
TEST (SongListRefresh, aSongOfAnUnknownHomeOrOutsideTheOrderGetsAMissingRowThatReadsBackAsItsKey)
{
    Rig rig;
    rig.temp.touch ("here.mp3");
    auto& lib = rig.media.library;
    for (auto* key : { "here.mp3", "~nosuchuser-zantu/a.mp3", "unordered.mp3", "/nowhere/b.mp3" })
        lib.songs[key].title = key;
    lib.order = { "here.mp3", "~nosuchuser-zantu/a.mp3" };
    rig.media.refreshSongList ({});

    // The two added keys are expected in sorted order, "/" before "u", although the loop above put
    // "unordered.mp3" in first.
    EXPECT_EQ (lib.order, juce::StringArray ({ "here.mp3", "~nosuchuser-zantu/a.mp3", "/nowhere/b.mp3", "unordered.mp3" }))
        << "songs the order lacked go to its end";
    ASSERT_EQ (rig.media.rows.size(), 4u);
    for (const auto& r : rig.media.rows)
    {
        EXPECT_EQ (r.missing, r.title != "here.mp3") << r.title;
        // What the song actions do with a selected row: its file back to the key.
        EXPECT_EQ (rig.media.resolvePath (juce::File (r.file)), r.title) << r.file;
    }
    // A home that cannot be resolved leaves the key itself as the row's file, so the row can still
    // be led back to its song.
    EXPECT_EQ (rig.media.rows[1].file, "~nosuchuser-zantu/a.mp3");
    EXPECT_FALSE (rig.host.waveforms.contains ("~nosuchuser-zantu/a.mp3"));

    // Goes the way of a user action: row to file, file to key, key to forgetSong. The next refresh
    // must not bring the song back, so four rows become three.
    EXPECT_TRUE (rig.media.forgetSong (rig.media.resolvePath (juce::File (rig.media.rows[1].file))));
    rig.media.refreshSongList ({});
    EXPECT_EQ (rig.media.rows.size(), 3u);
}

TEST (SongListRefresh, onlyAKeyTheUserRemovedLeavesTheLibrary)
{
    Rig rig;
    auto& lib = rig.media.library;
    // Neither key has a file on disk. What separates them is the removed list, so a missing file
    // alone is shown not to be a reason to drop a song.
    for (auto* key : { "kept.mp3", "removed.mp3" })
    {
        lib.songs[key] = {};
        lib.order.add (key);
    }
    lib.playlists.push_back ({ "P", { "removed.mp3", "kept.mp3" } });
    lib.removed = { "removed.mp3" };
    rig.media.refreshSongList ({});
    EXPECT_EQ (lib.order, juce::StringArray ({ "kept.mp3" }));
    EXPECT_EQ (lib.songs.count ("removed.mp3"), 0u);
    EXPECT_EQ (lib.playlists[0].items, juce::StringArray ({ "kept.mp3" }));

    // forgetSong is the program's own way out, for a file it moved to the Trash.
    EXPECT_TRUE (rig.media.forgetSong ("kept.mp3"));
    EXPECT_TRUE (lib.order.isEmpty() && lib.songs.empty() && lib.playlists[0].items.isEmpty());
    // The song is already gone, so the second call reports that it forgot nothing.
    EXPECT_FALSE (rig.media.forgetSong ("kept.mp3"));
}

TEST (SongListRefresh, savesOnlyWhenSomethingChanged)
{
    Rig rig;
    rig.temp.touch ("a.mp3");
    rig.media.refreshSongList ({});
    auto file = rig.temp.dir.getChildFile (libraryFileName);
    ASSERT_TRUE (file.existsAsFile());
    // Any save would overwrite this text, so finding it again proves that nothing was written. The
    // library in memory is not touched by it.
    file.replaceWithText ("marker");
    auto syncs = rig.host.karaokeSyncs;

    rig.media.refreshSongList ({});
    EXPECT_EQ (file.loadFileAsString(), "marker") << "nothing changed, nothing written";
    EXPECT_EQ (rig.host.karaokeSyncs, syncs);

    // The view is stored as lastView, so changing it counts as a change even though no song did.
    rig.media.view = recordings;
    rig.media.refreshSongList ({});
    EXPECT_NE (file.loadFileAsString(), "marker") << "a new view is saved";
    Library onDisk;
    loadLibrary (onDisk, rig.temp.dir);
    EXPECT_EQ (onDisk.lastView, (int) recordings);
}

TEST (SongListRefresh, viewsAndSearchPickTheirSongs)
{
    Rig rig;
    auto& lib = rig.media.library;
    struct Song
    {
        const char* file;
        const char* title;
        const char* artist;
        const char* album;
        const char* genre;
    };
    // " Ann" and "Blue " carry stray spaces: the artist view "Ann" and the album view "Blue" must
    // find them along with the clean spellings.
    const Song songs[] = {
        { "Take 1.wav", "Live", "", "", "" },
        { "take 2.wav", "Quiet", " Ann", "Blue", "Jazz" },
        { "clip.MP4", "Clip", "Ann", "", "" },
        { "Take 3.mov", "Video take", "", "", "" },
        { "tune.mp3", "Tune", "Bob", "Blue ", "Rock" },
        { "Marigold.flac", "Field", "", "", "" },
    };
    for (const auto& s : songs)
    {
        rig.temp.touch (s.file);
        lib.songs[s.file] = { s.title, s.artist, s.album, s.genre, 1.0, 0, 0, false };
        lib.order.add (s.file);
    }
    // "tune.mp3" stands twice and gives two rows; "absent.mp3" is not a song of the library and
    // gives none, so four places make three rows.
    lib.playlists.push_back ({ "Mix", { "tune.mp3", "Take 1.wav", "tune.mp3", "absent.mp3" } });

    struct Case
    {
        int view;
        const char* key;
        const char* search;
        juce::StringArray rows;
    };
    // The prefix "Take" is matched by case: "Take 1.wav" is a recording, "take 2.wav" imported
    // audio. Playlist names are matched by case too, so "mix" finds nothing. The search is trimmed
    // and ignores case, and looks beyond the title: "  JAZZ " hits a genre, "gold" the file name
    // "Marigold.flac", whose title is "Field". It narrows the chosen view, so "live" in "Mix"
    // leaves one row.
    const Case cases[] = {
        { allSongs, "", "", { "Take 1.wav", "take 2.wav", "clip.MP4", "Take 3.mov", "tune.mp3", "Marigold.flac" } },
        { recordings, "", "", { "Take 1.wav", "Take 3.mov" } },
        { importedAudio, "", "", { "take 2.wav", "tune.mp3", "Marigold.flac" } },
        { importedVideo, "", "", { "clip.MP4" } },
        { artistView, "Ann", "", { "take 2.wav", "clip.MP4" } },
        { albumView, "Blue", "", { "take 2.wav", "tune.mp3" } },
        { genreView, "Rock", "", { "tune.mp3" } },
        { playlistView, "Mix", "", { "tune.mp3", "Take 1.wav", "tune.mp3" } },
        { playlistView, "mix", "", {} },
        { allSongs, "", "  JAZZ ", { "take 2.wav" } },
        { allSongs, "", "gold", { "Marigold.flac" } },
        { allSongs, "", "ann", { "take 2.wav", "clip.MP4" } },
        { allSongs, "", "blue", { "take 2.wav", "tune.mp3" } },
        { recordings, "", "video", { "Take 3.mov" } },
        { playlistView, "Mix", "live", { "Take 1.wav" } },
    };
    for (const auto& c : cases)
    {
        // Each case sets the view, its key and the search, so nothing carries over from the case
        // before.
        rig.media.view = c.view;
        rig.media.viewKey = c.key;
        sharedSearchText() = c.search;
        rig.media.refreshSongList ({});
        EXPECT_EQ (rig.rowNames(), c.rows) << "view " << c.view << " key '" << c.key << "' search '" << c.search << "'";
    }
}

TEST (SongListRefresh, aStableSortGivesBackTheListOrder)
{
    Rig rig;
    auto& lib = rig.media.library;
    // Equal values show whether the sort is stable. Backwards, the 30s are songs 0, 2 and 5, then
    // 20 is song 3, then the 10s are songs 1 and 4. Reversing a forward sort would give 5, 2, 0
    // instead.
    const double seconds[] = { 30, 10, 30, 20, 10, 30 };
    for (int i = 0; i < 6; ++i)
    {
        auto name = "song" + juce::String (i) + ".mp3";
        rig.temp.touch (name);
        // Titles run down from "Title 10" to "Title 0" in steps of two, the reverse of the list
        // order.
        lib.songs[name] = { "Title " + juce::String (10 - i * 2), "", "", "", seconds[i], 0, 0, false };
        lib.order.add (name);
    }
    rig.media.refreshSongList ({});
    auto listOrder = rig.rowNames();

    rig.media.sortColumn = 6;
    rig.media.sortForwards = false;
    rig.media.refreshSongList ({});
    EXPECT_EQ (rig.rowNames(), juce::StringArray ({ "song0.mp3", "song2.mp3", "song5.mp3", "song3.mp3", "song1.mp3", "song4.mp3" }))
        << "equal durations keep their list order";

    rig.media.sortColumn = 2;
    rig.media.sortForwards = true;
    rig.media.refreshSongList ({});
    EXPECT_EQ (rig.rowNames()[0], "song5.mp3") << "natural order: Title 0 first, Title 2 before Title 10";
    // The fifth title by number is "Title 8", which is song1. Compared as plain text, "Title 10"
    // would move up to second place and push "Title 6" here.
    EXPECT_EQ (rig.rowNames()[4], "song1.mp3");

    // Column 1 sorts by position, which undoes the sorts before it: the list order itself was
    // never changed by them.
    rig.media.sortColumn = 1;
    rig.media.sortForwards = true;
    rig.media.refreshSongList ({});
    EXPECT_EQ (rig.rowNames(), listOrder);
    for (int i = 0; i < (int) rig.media.rows.size(); ++i)
        EXPECT_EQ (rig.media.rows[(size_t) i].position, i);
}

TEST (SongListRefresh, reselectsOnlyAFileTheViewShows)
{
    Rig rig;
    auto take = rig.temp.touch ("Take 1.wav");
    auto song = rig.temp.touch ("b.mp3");
    rig.media.refreshSongList (song.getFullPathName());
    ASSERT_GE (rig.host.selectedRow, 0);
    EXPECT_EQ (rig.media.rows[(size_t) rig.host.selectedRow].file, song.getFullPathName());

    // Cleared by hand, so that a selection left from the first refresh cannot be taken for a new
    // one.
    rig.host.selectedRow = -1;
    rig.media.view = recordings;
    rig.media.refreshSongList (song.getFullPathName());
    EXPECT_EQ (rig.host.selectedRow, -1);
    // "Take 1.wav" is in this view, so the capitals alone keep it from being selected.
    rig.media.refreshSongList (take.getFullPathName().toUpperCase());
    EXPECT_EQ (rig.host.selectedRow, -1) << "paths compare exactly";
}
