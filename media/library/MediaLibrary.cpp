/*
 * Carries out the views, edits and menu actions of the media library on one Library in memory and
 * tells the host what to show. Loading decides whether the file may be written: user edits then go
 * through save, the program's own findings through saveFoundChanges, and both obey the flags set
 * in open. refreshSongList turns the chosen view into sorted rows, so a side row or menu choice
 * sets view and viewKey before calling it. Name and file choosers answer later, through callbacks
 * that hold a weak reference.
 */
#include "media/library/MediaLibrary.h"

#include "document/RemoteHelpGate.h"
#include "media/library/LibraryFile.h"
#include "platform/PlatformPaths.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <limits>

namespace PlayerLib
{
MediaLibrary::MediaLibrary (LibraryHost& h) : host (h) {}

MediaLibrary::~MediaLibrary() = default;

void MediaLibrary::open()
{
    auto report = loadLibrary (library, host.playerFolder());
    // Both flags must stand before the "Karaoke" step below, which may save. saveBlocked lasts
    // until the next open; heldUntilEdit ends with the first call of save.
    saveBlocked = report.originalAtRisk;
    heldUntilEdit = report.recovered;
    reportSaysUnwritten = false;
    if (! report.ok)
    {
        if (report.keptAs != juce::File())
            host.holdStatus (tr ("The media library file could not be read; it was kept as ") + report.keptAs.getFileName() + ".");
        else
            host.holdStatus (tr ("The media library file could not be read; it is left as it was and not overwritten."));
    }
    else if (report.recovered)
    {
        const auto readBack = tr ("Library.json was damaged: ") + juce::String ((int) library.songs.size()) + tr (" song(s) and ")
                              + juce::String ((int) library.playlists.size());
        // The copy's name, not its path: the line is read whole, and the copy lies beside the file.
        if (report.damagedCopy != juce::File())
        {
            host.holdStatus (readBack + tr (" playlist(s) read back. The damaged file is kept as \"") + report.damagedCopy.getFileName()
                             + tr ("\" in the Player folder; nothing is written until you change the library."));
            // Only this text says that a change by the user starts the writing again, so only this
            // one is taken back after the first successful write.
            reportSaysUnwritten = true;
        }
        else
            host.holdStatus (readBack + tr (" playlist(s) read back. The damaged file could not be copied; it is left as it was and not overwritten."));
    }
    else if (report.damagedCopy != juce::File())
        host.holdStatus (tr ("The media library file could not be read whole and was kept as \"") + report.damagedCopy.getFullPathName()
                         + tr ("\". What could be read is kept."));
    else if (report.originalAtRisk)
        host.holdStatus (tr ("The media library file could not be read whole; it is left as it was and not overwritten."));
    // Snapshots hold whole song and playlist lists, so a step from before the load would put the
    // former library over the one just read.
    clearLibraryUndo();

    bool hasKaraoke = false;
    // Case does not count: a playlist named "karaoke" is enough, and no second one is added.
    for (const auto& p : library.playlists)
        hasKaraoke = hasKaraoke || p.name.equalsIgnoreCase ("Karaoke");
    if (! hasKaraoke)
    {
        library.playlists.push_back ({ "Karaoke", {} });
        // The user has changed nothing yet, so a file read in part must stay as it is. This call
        // also hands karaoke over, which is why only the other branch does so itself.
        saveFoundChanges();
    }
    else
        host.syncKaraoke();

    // Once both equal the stored pair, the first refreshSongList sees no change of view and does
    // not save on that account. The song rows themselves are not built here.
    view = library.lastView;
    viewKey = library.lastViewKey;
    rebuildSidebar();
}

bool MediaLibrary::save()
{
    // Lifting the hold first lets this write go through, and it takes along everything that had
    // been kept in memory until now. saveBlocked is not lifted, so a file at risk still gives
    // false here.
    heldUntilEdit = false;
    return saveFoundChanges();
}

bool MediaLibrary::saveFoundChanges()
{
    // The flags are tested first, so saveLibrary does not run at all while either is set. False
    // therefore means held back as well as failed.
    bool written = ! saveBlocked && ! heldUntilEdit && saveLibrary (library, host.playerFolder());
    if (written && reportSaysUnwritten)
    {
        reportSaysUnwritten = false;
        host.releaseHeldStatus();
    }
    // Runs even when nothing was written: the lyrics follow the playlist in memory, whatever
    // became of the file.
    host.syncKaraoke();
    return written;
}

juce::String MediaLibrary::resolvePath (const juce::File& file)
{
    return keyForFile (file, host.playerFolder());
}

bool MediaLibrary::noteTrueLength (const juce::File& file, double seconds)
{
    if (! std::isfinite (seconds) || seconds <= 0.0 || seconds > 1.0e9)
        return false;
    // A song without a length has not had its tags read yet: the tag reader takes it then.
    auto found = library.songs.find (resolvePath (file));
    // The negated test turns away NaN as well as zero. With 200.0 stored, a measured 200.005 is
    // ignored and 200.5 is taken.
    if (found == library.songs.end() || ! (found->second.seconds > 0.0) || std::abs (found->second.seconds - seconds) <= 0.01)
        return false;
    found->second.seconds = seconds;
    // Songs are found by library key but rows by full path, so both forms of the file are needed.
    const auto path = file.getFullPathName();
    for (auto& row : rows)
        if (row.file == path)
            row.seconds = seconds;
    return true;
}

bool MediaLibrary::countPlay (const juce::File& file)
{
    auto found = library.songs.find (resolvePath (file));
    if (found == library.songs.end())
        return false;
    auto& plays = found->second.plays;
    // Stays at the largest int, since adding one to it would overflow.
    plays = plays < std::numeric_limits<int>::max() ? plays + 1 : plays;
    const auto path = file.getFullPathName();
    for (auto& row : rows)
        if (row.file == path)
            row.plays = plays;
    // A play is not an edit by the user, so it does not end the hold on a partly read file. The
    // true below says that the song was found, not that the file was written.
    saveFoundChanges();
    return true;
}

bool MediaLibrary::forgetSong (const juce::String& key)
{
    bool held = library.songs.erase (key) != 0;
    auto take = [&key, &held] (juce::StringArray& list)
    {
        // Asked before the removal, because removeString does not tell whether it took anything. A
        // key left in a list without a song still counts as held, and the removal runs even when
        // held is already true.
        held = held || list.contains (key);
        list.removeString (key);
    };
    take (library.order);
    for (auto& playlist : library.playlists)
        take (playlist.items);
    return held;
}

juce::File MediaLibrary::fileOf (const juce::String& key)
{
    return fileForKey (key, host.playerFolder());
}

void MediaLibrary::refreshSongList (const juce::String& selectFile)
{
    auto folder = host.playerFolder();
    bool changed = false;
    // The view is recorded before the folder is compared, so one save covers both changes.
    if (view != library.lastView || viewKey != library.lastViewKey)
    {
        library.lastView = view;
        library.lastViewKey = viewKey;
        changed = true;
    }
    // The call stands on the left of the "or" so that it runs even when the view has already set
    // changed.
    changed = syncWithPlayerFolder (library, folder) || changed;
    if (changed)
        saveFoundChanges();

    // Goes through the whole library and not just the shown view. A song whose file is not there
    // now is passed over but stays in the library.
    for (const auto& [key, song] : library.songs)
    {
        auto file = fileForKey (key, folder);
        if (file == juce::File() || ! file.existsAsFile())
            continue;
        host.enqueueWaveform (file);
    }

    // The table keeps its selection by row number: once a song is added above the selected one,
    // or the rows are sorted, those rows hold other songs, so the selected songs are selected
    // again where they now are (unless a song of its own is to be selected).
    const auto selected = selectFile.isEmpty() ? host.selectedFiles() : juce::StringArray();
    rows = buildRows (library, folder, view, viewKey, sharedSearchText());
    // Sorting comes before the table and the selection are told, since both work with the final
    // row numbers.
    sortRows (rows, sortColumn, sortForwards);
    // Unique across libraries, so a list built from another window's rows never matches.
    static int rowsBuilt = 0;
    rowsVersion = ++rowsBuilt;
    host.songListChanged();
    if (selectFile.isEmpty())
        host.selectSongFiles (selected);
    host.startTagReading();

    // Searched after sorting; a file that the view or the search text leaves out selects no row.
    if (selectFile.isNotEmpty())
        for (int i = 0; i < (int) rows.size(); ++i)
            if (rows[(size_t) i].file == selectFile)
            {
                host.selectSongRow (i);
                break;
            }
}

void MediaLibrary::setSearchText (const juce::String& text, bool announce)
{
    // The same text again does nothing: no refresh, and no count in the status line even with
    // announce.
    if (text == sharedSearchText())
        return;
    sharedSearchText() = text;
    refreshSongList ({});
    if (announce)
        host.setStatus (juce::String ((int) rows.size()) + tr (" songs shown"));
}

void MediaLibrary::pushLibraryUndo (const juce::String& label, int restoreTags)
{
    // Copies the library as it stands, so this must be called before the edit. restoreTags is kept
    // with the step and decides in applyLibrarySnapshot whether tags go back too.
    undoStack.emplace_back (library, label, restoreTags);
    // A new edit starts from the present state, and the steps undone before it no longer follow
    // from that.
    redoStack.clear();
    // With 51 steps the range from begin to end - 50 holds one element, the oldest.
    if ((int) undoStack.size() > maxUndoSteps)
        undoStack.erase (undoStack.begin(), undoStack.end() - maxUndoSteps);
}

void MediaLibrary::clearLibraryUndo()
{
    undoStack.clear();
    redoStack.clear();
}

bool MediaLibrary::undo()
{
    return undoOrRedo (undoStack, redoStack, tr ("Undo "));
}

bool MediaLibrary::redo()
{
    return undoOrRedo (redoStack, undoStack, tr ("Redo "));
}

// Undo and redo are the same move with the stacks exchanged: the newest step leaves one, and the
// present state goes onto the other.
bool MediaLibrary::undoOrRedo (std::vector<LibrarySnapshot>& from, std::vector<LibrarySnapshot>& to, const juce::String& word)
{
    // While takes are recorded the step stays on its stack and can be used afterwards.
    if (from.empty() || host.takesRecording())
        return false;
    auto step = std::move (from.back());
    from.pop_back();
    // Taken before the snapshot is applied, with the step's own label and restoreTags, so that the
    // way back is named the same and treats tags the same.
    LibrarySnapshot current (library, step.label, step.restoreTags);
    auto selected = host.selectedFiles();
    applyLibrarySnapshot (step);
    // Moved back without the 50-step limit: redo after undo gives every step back.
    to.push_back (std::move (current));
    host.selectSongFiles (selected);
    host.setStatus (word + step.label);
    return true;
}

void MediaLibrary::applyLibrarySnapshot (const LibrarySnapshot& snapshot)
{
    // Works on a copy, because the snapshot is const and the values of today are merged into it.
    auto songs = snapshot.songs;
    for (auto& [key, song] : songs)
        if (auto now = library.songs.find (key); now != library.songs.end())
        {
            const auto& current = now->second;
            // Plays made since the edit are kept: a song with 3 plays in the snapshot and 5 now
            // still has 5 after the undo. A song that is no longer in the library comes back with
            // its snapshot values unchanged.
            song.plays = current.plays;
            if (snapshot.restoreTags == 0)
            {
                song.title = current.title;
                song.artist = current.artist;
                song.album = current.album;
                song.genre = current.genre;
                song.seconds = current.seconds;
                song.edited = current.edited;
            }
        }
    // Replaced only after the loop, which reads the present values from library.songs.
    library.songs = std::move (songs);
    library.playlists = snapshot.playlists;
    library.order = snapshot.order;
    library.removed = snapshot.removed;
    // Undoing the creation or renaming of the shown playlist leaves viewKey naming nothing, so the
    // view falls back to all songs.
    if (view == playlistView && library.findPlaylist (viewKey) == nullptr)
    {
        view = allSongs;
        viewKey = {};
    }
    // Undo and redo are changes by the user, so they use save and end the hold on a partly read
    // file.
    save();
    rebuildSidebar();
    refreshSongList ({});
}

void MediaLibrary::askPlaylistName (const juce::String& name, const juce::Array<juce::File>& files, bool showNew)
{
    // Files become keys before the dialog opens, so the callback carries plain texts and needs
    // nothing from the caller when it runs.
    juce::StringArray keys;
    for (const auto& f : files)
        keys.add (resolvePath (f));
    auto title = name.isNotEmpty() ? tr ("Rename Playlist") : tr ("New Playlist");
    host.askName (title, tr ("Playlist name:"), name.isNotEmpty() ? name : tr ("New Playlist"),
                  [weak = juce::WeakReference<MediaLibrary> (this), name, keys, showNew] (const juce::String& typed)
                  {
                      if (weak != nullptr)
                          weak->applyPlaylistName (name, typed, keys, showNew);
                  });
}

void MediaLibrary::applyPlaylistName (const juce::String& name, const juce::String& typed, const juce::StringArray& keys,
                                      bool showNew)
{
    // A name of blanks only counts as no name, and nothing is changed or pushed.
    auto text = typed.trim();
    if (text.isEmpty())
        return;
    pushLibraryUndo (name.isNotEmpty() ? tr ("Rename Playlist") : tr ("New Playlist"), 0);
    if (name.isNotEmpty())
    {
        auto* p = library.findPlaylist (name);
        if (p != nullptr && library.findPlaylist (text) == nullptr)
        {
            p->name = text;
            // The shown playlist is known by its name alone, so viewKey has to follow the rename
            // or the view would point to a name that is gone.
            if (view == playlistView && viewKey == name)
                viewKey = text;
        }
    }
    else
    {
        // The name that comes back can differ from the typed one, so viewKey below takes newName
        // and not text.
        auto newName = uniquePlaylistName (library, text);
        library.playlists.push_back ({ newName, keys });
        if (showNew)
        {
            view = playlistView;
            viewKey = newName;
        }
    }
    save();
    rebuildSidebar();
    refreshSongList ({});
}

void MediaLibrary::rebuildSidebar()
{
    sideRows = sideRowsFor (library);
    host.sideListChanged();
}

void MediaLibrary::chooseSideRow (int index)
{
    if (index < 0 || index >= (int) sideRows.size())
        return;
    // A copy, so the choice does not depend on sideRows staying unchanged during the calls to the
    // host.
    auto row = sideRows[(size_t) index];
    if (row.newPlaylist)
        askPlaylistName ({}, {}, true);
    else if (row.importFolder)
        host.importFolder();
    else if (! row.header)
    {
        view = row.view;
        viewKey = row.key;
        host.sideListChanged();
        refreshSongList ({});
    }
}

void MediaLibrary::handleViewMenuResult (int id, const std::vector<int>& rowIndices, const juce::String& shownPlaylist,
                                         const std::function<void()>& onChosen)
{
    if (id == viewMenuNewPlaylist)
        askPlaylistName ({}, {}, true);
    else if (id == viewMenuImportFolder)
        host.chooseFolders ({});
    else if (id == viewMenuAddFolder)
        host.chooseFolders (shownPlaylist);
    else if (id >= 1 && id <= (int) rowIndices.size())
    {
        // Ids count from 1 and the vector from 0: with rowIndices { 3, 5 }, id 2 reads 5 and shows
        // side row 5. An id of 0 matches no branch and does nothing.
        auto index = rowIndices[(size_t) id - 1];
        if (index < 0 || index >= (int) sideRows.size())
            return;
        auto row = sideRows[(size_t) index];
        view = row.view;
        viewKey = row.key;
        host.sideListChanged();
        refreshSongList ({});
        host.setStatus (row.label);
        // Called only after a side row was shown, not for the new playlist and folder entries.
        if (onChosen)
            onChosen();
    }
}

std::vector<MenuEntry> MediaLibrary::playlistMenu (const juce::String& name) const
{
    return playlistMenuEntries (library, name, ! songClipboard().isEmpty());
}

void MediaLibrary::handlePlaylistMenu (int id, const juce::String& name)
{
    // Null when no playlist has the name, which the cases below allow for. It points into
    // library.playlists, so it must not be used after that list grows or shrinks.
    auto* playlist = library.findPlaylist (name);
    switch (id)
    {
        case playPlaylist:
            view = playlistView;
            viewKey = name;
            host.sideListChanged();
            refreshSongList ({});
            // The refresh has applied sort order and search text, so the first row is the first
            // song shown, not necessarily the playlist's first item. With no rows nothing starts.
            if (! rows.empty() && ! host.takesRecording())
            {
                host.selectSongRow (0);
                host.startStream (rows.front().file, true);
            }
            break;
        case copyPlaylist:
            if (playlist != nullptr)
            {
                songClipboard() = playlist->items;
                host.setStatus (juce::String (playlist->items.size()) + tr (" song(s) copied."));
            }
            break;
        case pastePlaylist:
            pastePlaylistSongs (name);
            break;
        case duplicatePlaylist:
            if (playlist != nullptr)
            {
                pushLibraryUndo (tr ("Duplicate Playlist"), 0);
                auto items = playlist->items; // copied before the list grows
                library.playlists.push_back ({ uniquePlaylistName (library, name + tr (" copy")), items });
                save();
                rebuildSidebar();
            }
            break;
        case renamePlaylist:
            askPlaylistName (name, {}, false);
            break;
        case deletePlaylist:
            if (playlist != nullptr)
            {
                pushLibraryUndo (tr ("Delete Playlist"), 0);
                // The pointer's distance from the start of the vector is the index: for the third
                // playlist it is 2, and begin() + 2 is erased.
                library.playlists.erase (library.playlists.begin() + (playlist - library.playlists.data()));
            }
            if (view == playlistView && viewKey == name)
            {
                view = allSongs;
                viewKey = {};
            }
            save();
            rebuildSidebar();
            refreshSongList ({});
            break;
        case exportPlaylistItem:
            exportPlaylist (name);
            break;
        case importPlaylistFile:
            chooseListFile (false);
            break;
        case importMusicLibrary:
            chooseListFile (true);
            break;
        case pasteAsNewPlaylist:
        {
            pushLibraryUndo (tr ("Paste"), 0);
            Playlist p { uniquePlaylistName (library, tr ("New Playlist")), {} };
            // Keys whose song has left the library since the copy are dropped: of 5 copied keys
            // with 2 gone, 3 are pasted.
            for (const auto& key : songClipboard())
                if (library.songs.count (key) != 0)
                    p.items.add (key);
            library.playlists.push_back (p);
            save();
            rebuildSidebar();
            host.setStatus (juce::String (p.items.size()) + tr (" song(s) pasted into ") + p.name);
            break;
        }
        case importFolderAsPlaylist:
            host.chooseFolders ({});
            break;
        case addFolderToPlaylist:
            host.chooseFolders (name);
            break;
        default:
            break;
    }
}

void MediaLibrary::pastePlaylistSongs (const juce::String& name)
{
    if (library.findPlaylist (name) == nullptr)
        return;
    pushLibraryUndo (tr ("Paste"), 0);
    auto* playlist = library.findPlaylist (name);
    int added = 0;
    // The list is checked as it grows, so repeats on the clipboard go in once: pasting b, c, c
    // into a, b adds a single c, and the status line reports 1.
    for (const auto& key : songClipboard())
        if (library.songs.count (key) != 0 && ! playlist->items.contains (key))
        {
            playlist->items.add (key);
            ++added;
        }
    save();
    rebuildSidebar();
    host.setStatus (juce::String (added) + tr (" song(s) pasted into ") + name);
    if (view == playlistView && viewKey == name)
        refreshSongList ({});
}

bool MediaLibrary::fileDialogsAllowed()
{
    return ! OrvixLinkHelp::gate().stopsFileDialog();
}

void MediaLibrary::chooseListFile (bool musicLibrary)
{
    if (! fileDialogsAllowed())
        return;
    FileRequest request { musicLibrary ? tr ("Choose the music library XML file") : tr ("Import playlist"),
                          musicLibrary ? "*.xml" : "*.m3u8;*.m3u", platform::PlatformPaths::musicRoot(), false };
    host.chooseFile (request, [weak = juce::WeakReference<MediaLibrary> (this), musicLibrary] (const juce::File& file)
                     {
                         if (weak != nullptr)
                             weak->host.readListFile (file, musicLibrary); });
}

void MediaLibrary::exportPlaylist (const juce::String& name)
{
    const auto* playlist = library.findPlaylist (name);
    if (playlist == nullptr)
        return;
    // Collected before the chooser opens, so the file gets the playlist as it was when the export
    // was asked for, whatever changes until the answer.
    std::vector<PlaylistEntry> entries;
    // Items without a song in the library have no title or length to write and are left out.
    for (const auto& key : playlist->items)
        if (auto it = library.songs.find (key); it != library.songs.end())
        {
            const auto& s = it->second;
            auto text = s.artist.isNotEmpty() ? s.artist + " - " + s.title : s.title;
            // Converting a double outside the range of int is undefined, so the value is limited
            // first. NaN and infinity become 0, and 215.9 is written as 215.
            auto seconds = std::isfinite (s.seconds) ? juce::jlimit (0.0, 2147483647.0, s.seconds) : 0.0;
            entries.push_back ({ fileOf (key).getFullPathName(), text, (int) seconds });
        }
    if (! fileDialogsAllowed())
        return;
    // A playlist name may hold characters that a file name cannot, such as a slash; these are
    // taken out for the suggested name.
    auto start = platform::PlatformPaths::musicRoot().getChildFile (juce::File::createLegalFileName (name) + ".m3u8");
    host.chooseFile ({ tr ("Export playlist"), "*.m3u8", start, true },
                     [weak = juce::WeakReference<MediaLibrary> (this), entries] (const juce::File& file)
                     {
                         if (weak != nullptr)
                             weak->host.writePlaylistFile (file, entries);
                     });
}
} // namespace PlayerLib
