// The Media window's song menu and song actions (play, rename, info, copy and
// paste, playlists, removal, reveal, trash, undo). Every dialog and menu
// answer holds a SafePointer to the content and does nothing once the window
// has gone. Message thread.

#include "media/ui/SongActions.h"
#include "media/ui/RecorderContent.h"

#include "engine/core/AudioEngine.h"
#include "media/lyrics/Engine.h"
#include "media/player/RetroPlayer.h"
#include "media/player/WaveCache.h"
#include "platform/Trash.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"

namespace RecorderUi
{
namespace
{
// Ids of the song menu, shared by songMenu and handleSongMenu. Playlists take 101 and upwards
// without an upper limit, so a new fixed action needs an id below 100. 0 is left out because a
// dismissed menu answers with it.
enum SongMenuId
{
    playItem = 1,
    renameItem = 2,
    revealItem = 3,
    trashItem = 4,
    selectAllItem = 5,
    infoItem = 6,
    removeFromPlaylistItem = 7,
    removeFromLibraryItem = 8,
    copyItem = 20,
    pasteItem = 21,
    undoItem = 30,
    redoItem = 31,
    newPlaylistItem = 100,
    firstPlaylistItem = 101
};

const char* const emptyWaveText = "Select a song, press REC, or drop songs here";

/** A dialog without icon next to the mouse, modal, deleted when dismissed; onResult gets the
    button's result while the dialog still exists. The named text field, when given, has the
    keyboard focus from the start, its text selected. */
void showDialog (std::unique_ptr<juce::AlertWindow> owned, std::function<void (int, juce::AlertWindow&)> onResult,
                 const char* focusField = nullptr)
{
    // Ownership passes to the modal state, whose last argument makes it delete the dialog on
    // dismissal. After this release nothing else frees the window, so it has to be entered.
    auto* window = owned.release();
    DialogUtil::placeNearMouseSoon (*window);
    juce::Component::SafePointer<juce::AlertWindow> dialog (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([dialog, onResult = std::move (onResult)] (int result)
                                                                  {
                                                                      if (dialog != nullptr)
                                                                          onResult (result, *dialog); }),
                             true);
    if (focusField != nullptr)
        DialogUtil::focusTextField (*window, focusField);
}
} // namespace

//==================================================================================================
bool SongActions::inPlayerFolder (const juce::String& file)
{
    // True for files directly in the folder, not in a folder below it. The test for an absolute
    // path comes first because a juce::File must not be built from a relative one.
    return juce::File::isAbsolutePath (file) && juce::File (file).getParentDirectory() == content.playerFolder();
}

juce::PopupMenu SongActions::songMenu (const juce::String& clicked, const juce::StringArray& files) const
{
    // inPlayerFolder is not declared const although it changes nothing, hence the cast.
    auto& self = const_cast<SongActions&> (*this);
    const int n = files.size();
    // The view may still name a playlist that can no longer be found, so both the kind of view and
    // the playlist are checked.
    const bool playlistShown = content.media.view == PlayerLib::playlistView && content.media.library.findPlaylist (content.media.viewKey) != nullptr;
    juce::PopupMenu menu;
    menu.addItem (playItem, tr ("Play"), n == 1);
    menu.addItem (infoItem, tr ("Get Info"), n == 1);
    // Renaming changes the file on disk, so it is offered for a single song and just within the
    // Player folder.
    menu.addItem (renameItem, tr ("Rename"), n == 1 && self.inPlayerFolder (clicked));
    juce::PopupMenu add;
    add.addItem (newPlaylistItem, tr ("New Playlist"));
    if (! content.media.library.playlists.empty())
        add.addSeparator();
    // The index is coded into the id and taken out again in handleSongMenu: the third playlist has
    // index 2 and id 103.
    for (int i = 0; i < (int) content.media.library.playlists.size(); ++i)
        add.addItem (firstPlaylistItem + i, content.media.library.playlists[(size_t) i].name);
    menu.addSubMenu (tr ("Add to Playlist"), add);
    menu.addItem (copyItem, tr ("Copy"));
    menu.addItem (pasteItem, tr ("Paste"), playlistShown && ! PlayerLib::songClipboard().isEmpty());
    if (playlistShown)
        menu.addItem (removeFromPlaylistItem, tr ("Remove from this Playlist"));
    menu.addItem (revealItem, tr ("Show in File Manager"), n == 1);
    menu.addSeparator();
    menu.addItem (removeFromLibraryItem, n == 1 ? tr ("Remove from Library") : tr ("Remove ") + juce::String (n) + tr (" songs from Library"));
    menu.addItem (trashItem, n == 1 ? tr ("Move to Trash") : tr ("Move ") + juce::String (n) + tr (" takes to Trash"));
    menu.addItem (selectAllItem, tr ("Select All"));
    menu.addSeparator();
    // The last entry of the stack is the step that would be undone next, and its label completes
    // the item's text. An empty stack is tested before back() is called.
    menu.addItem (undoItem, tr ("Undo ") + (content.media.undoStack.empty() ? juce::String() : content.media.undoStack.back().label), ! content.media.undoStack.empty());
    menu.addItem (redoItem, tr ("Redo ") + (content.media.redoStack.empty() ? juce::String() : content.media.redoStack.back().label), ! content.media.redoStack.empty());
    return menu;
}

bool SongActions::showSongMenuForSelection()
{
    const auto files = content.selectedFiles();
    const auto selected = content.table.getSelectedRows();
    if (files.isEmpty() || selected.isEmpty())
        return false;
    // With several rows selected the menu opens at the first one, while its actions still get the
    // whole selection.
    const int row = selected[0];
    // A row has a component just while it is on screen, so the table scrolls before the component
    // is asked for. Without one, openSongMenu falls back to the mouse position.
    content.table.scrollToEnsureRowIsOnscreen (row);
    openSongMenu (content.media.rows[(size_t) row].file, files, content.table.getComponentForRowNumber (row));
    return true;
}

void SongActions::openSongMenu (const juce::String& clicked, const juce::StringArray& files, juce::Component* anchor)
{
    auto menu = songMenu (clicked, files);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    auto options = juce::PopupMenu::Options().withStandardItemHeight (30);
    options = anchor != nullptr ? options.withTargetComponent (anchor) : options.withMousePosition();
    // The answer carries copies of the clicked song and the files, so it acts on what was selected
    // when the menu opened, even if the selection has changed since.
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<Content> (&content), clicked, files] (int id)
                        {
                            if (safe != nullptr)
                                safe->songActions.handleSongMenu (id, clicked, files); });
}

bool SongActions::SongKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys other than Shift+F10 return false and so pass on to the next handler. The same happens
    // when nothing is selected.
    if (key != juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
        return false;
    return actions.showSongMenuForSelection();
}

void SongActions::handleSongMenu (int id, const juce::String& clicked, const juce::StringArray& files)
{
    switch (id)
    {
        case playItem:
            content.playOrPause();
            break;
        case renameItem:
            askRename (clicked);
            break;
        case revealItem:
            if (juce::File::isAbsolutePath (clicked))
                platform::revealInFileManager (juce::File (clicked), revealLauncher,
                                               [safe = juce::Component::SafePointer<Content> (&content)] (const juce::File& folder)
                                               {
                                                   if (safe != nullptr)
                                                       safe->setStatus (WindowHost::noFileManagerText (folder));
                                               });
            break;
        case trashItem:
            trashMany (files);
            break;
        case selectAllItem:
        {
            // Holds the guard for the length of this block, so it is set while the selection
            // changes and gets its former value back on leaving.
            const juce::ScopedValueSetter<bool> guard (content.selectionGuard, true);
            content.table.selectRangeOfRows (0, (int) content.media.rows.size() - 1);
            content.setStatus (juce::String (content.table.getNumSelectedRows()) + tr (" song(s) selected"));
            break;
        }
        case infoItem:
            askInfo (clicked);
            break;
        case removeFromPlaylistItem:
            removeFromPlaylist (files);
            break;
        case removeFromLibraryItem:
            removeFromLibrary (files);
            break;
        case copyItem:
        {
            // The clipboard takes library keys, not the paths of the rows, and its former content
            // is dropped first.
            auto& clipboard = PlayerLib::songClipboard();
            clipboard.clear();
            for (const auto& f : files)
                clipboard.add (content.media.resolvePath (juce::File (f)));
            content.setStatus (juce::String (files.size()) + tr (" song(s) copied."));
            break;
        }
        case pasteItem:
            // Checked again because the view can have changed while the menu was open.
            if (content.media.view == PlayerLib::playlistView)
                content.media.pastePlaylistSongs (content.media.viewKey);
            break;
        case undoItem:
            content.media.undo();
            break;
        case redoItem:
            content.media.redo();
            break;
        case newPlaylistItem:
        {
            juce::Array<juce::File> chosen;
            for (const auto& f : files)
                chosen.add (juce::File (f));
            content.media.askPlaylistName ({}, chosen, false);
            break;
        }
        default:
            // An id beyond the present number of playlists does nothing, and a dismissed menu with
            // its 0 ends here as well.
            if (id >= firstPlaylistItem && id < firstPlaylistItem + (int) content.media.library.playlists.size())
                content.addToPlaylist (content.media.library.playlists[(size_t) (id - firstPlaylistItem)].name, files);
            break;
    }
}

//==================================================================================================
void SongActions::askRename (const juce::String& file)
{
    if (! juce::File::isAbsolutePath (file))
        return;
    auto dialog = std::make_unique<juce::AlertWindow> (tr ("Rename take"), tr ("Take name:"), juce::MessageBoxIconType::NoIcon, &content);
    // The extension is not shown for editing; renameSong puts it back.
    dialog->addTextEditor ("name", juce::File (file).getFileNameWithoutExtension(), tr ("Name:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Rename"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    showDialog (
        std::move (dialog), [safe = juce::Component::SafePointer<Content> (&content), file] (int result, juce::AlertWindow& window)
        {
                    if (result == 1 && safe != nullptr)
                        safe->songActions.renameSong (file, window.getTextEditorContents ("name")); },
        "name");
}

bool SongActions::renameSong (const juce::String& path, const juce::String& typed)
{
    if (! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    const auto oldName = file.getFileNameWithoutExtension();
    // Trimmed a second time because removing forbidden characters can leave a space at the end:
    // "Take 3 ?" becomes "Take 3 " and then "Take 3". A result that is empty or equals the old
    // name ends the rename without a message.
    const auto name = juce::File::createLegalFileName (typed.trim()).trim();
    if (name.isEmpty() || name == oldName)
        return false;
    const auto target = file.getParentDirectory().getChildFile (name + file.getFileExtension());
    // The existence test has to come first, because moveFileTo would replace a file that is
    // already there. From here on the file has its new name and the library must follow.
    if (target.exists() || ! file.moveFileTo (target))
    {
        content.setStatus (tr ("Cannot rename: ") + "\"" + name + "\"" + tr (" exists or the file is in use."));
        return false;
    }
    const auto oldKey = content.media.resolvePath (file), newKey = content.media.resolvePath (target);
    auto& library = content.media.library;
    if (auto it = library.songs.find (oldKey); it != library.songs.end())
    {
        // The undo steps date from before the rename and could bring back a key whose file has
        // moved.
        content.media.clearLibraryUndo();
        // Copied before the erase, which ends the life of the entry the iterator points to.
        auto song = it->second;
        library.songs.erase (it);
        // The title follows the file name just as long as it still equals the old one and was not
        // edited in Song Info. A song titled by hand keeps its title.
        if (! song.edited && song.title == oldName)
            song.title = name;
        library.songs[newKey] = song;
    }
    // Replaced in place, so the song keeps its position in the order.
    if (const int at = library.order.indexOf (oldKey); at >= 0)
        library.order.set (at, newKey);
    // A playlist can hold the same song more than once, so the search does not stop at the first
    // match.
    for (auto& playlist : library.playlists)
        for (int i = 0; i < playlist.items.size(); ++i)
            if (playlist.items[i] == oldKey)
                playlist.items.set (i, newKey);
    // The player and the selection hold the path as given, not the library key, and are therefore
    // compared with path.
    if (content.player.currentSong == path)
        content.player.currentSong = target.getFullPathName();
    if (content.selectedSong == path)
        content.selectedSong = target.getFullPathName();
    // The lyrics follow the song before the karaoke hand-off of the save sees the new key.
    Karaoke::Engine::instance().moveSong (oldKey, newKey);
    content.media.save();
    content.media.refreshSongList (target.getFullPathName());
    return true;
}

//==================================================================================================
void SongActions::trashMany (const juce::StringArray& files)
{
    if (files.isEmpty())
        return;
    // One file outside the Player folder is enough for the extra warning, since its original would
    // be moved and not a copy.
    bool outside = false;
    for (const auto& f : files)
        outside = outside || ! inPlayerFolder (f);
    const auto subject = files.size() == 1 ? "\"" + juce::File (files[0]).getFileName() + "\"" : juce::String (files.size()) + tr (" songs");
    auto message = tr ("Move ") + subject + tr (" to the Trash?");
    if (outside)
        message += "\n" + tr ("The original file(s) outside the Player folder are moved.");
    auto dialog = std::make_unique<juce::AlertWindow> (tr ("Move to Trash"), message, juce::MessageBoxIconType::NoIcon, &content);
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Move to Trash"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    showDialog (std::move (dialog), [safe = juce::Component::SafePointer<Content> (&content), files] (int result, juce::AlertWindow&)
                {
                    if (result == 1 && safe != nullptr)
                        safe->songActions.trashFiles (files); });
}

void SongActions::trashFiles (const juce::StringArray& files)
{
    // The files are handled one by one, so a refusal by the Trash leaves the others unaffected. A
    // path that is not absolute is skipped.
    for (const auto& f : files)
    {
        if (! juce::File::isAbsolutePath (f))
            continue;
        const juce::File file (f);
        forgetCuedSong (f);
        // The player lets go of the song before its file is moved.
        if (content.isCurrentSongLoaded() && f == content.player.currentSong)
            unloadSong();
        PlayerLib::cacheFileFor (f).deleteFile();
        PlayerLib::loudnessFileFor (f).deleteFile();
        content.loudnessCache.erase (f);
        // A missing song has nothing to trash: it only leaves the library.
        const bool moved = ! file.exists() || (trashFile != nullptr ? trashFile (file) : platform::moveToTrash (file));
        // After a move the earlier undo steps are dropped, as they could restore an entry whose
        // file is no longer in place. A refused move keeps them and reports the file.
        if (moved)
            content.media.clearLibraryUndo();
        else
            content.setStatus (tr ("Cannot move ") + "\"" + file.getFileName() + "\"" + tr (" to the Trash."));
        // The list refresh keeps songs whose file it does not find, so a trashed one leaves here.
        if (! file.existsAsFile() && content.media.forgetSong (content.media.resolvePath (file)))
            content.media.save();
    }
    // One refresh after the loop serves the whole batch.
    content.media.refreshSongList ({});
    content.repaint();
}

//==================================================================================================
void SongActions::askInfo (const juce::String& file)
{
    if (! juce::File::isAbsolutePath (file))
        return;
    const auto it = content.media.library.songs.find (content.media.resolvePath (juce::File (file)));
    if (it == content.media.library.songs.end())
        return;
    // This reference is used just to fill the fields. The answer comes later, when the entry may
    // have gone, so applyInfo looks it up again by file.
    const auto& song = it->second;
    auto dialog = std::make_unique<juce::AlertWindow> (tr ("Song Info"), juce::File (file).getFileName(), juce::MessageBoxIconType::NoIcon, &content);
    dialog->addTextEditor ("title", song.title, tr ("Name:"));
    dialog->addTextEditor ("artist", song.artist, tr ("Artist:"));
    dialog->addTextEditor ("album", song.album, tr ("Album:"));
    dialog->addTextEditor ("genre", song.genre, tr ("Genre:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    showDialog (
        std::move (dialog), [safe = juce::Component::SafePointer<Content> (&content), file] (int result, juce::AlertWindow& window)
        {
                    if (result != 1 || safe == nullptr)
                        return;
                    juce::StringArray fields;
                    // The order counts: applyInfo reads the fields by index as title, artist,
                    // album and genre.
                    for (const auto* name : { "title", "artist", "album", "genre" })
                        fields.add (window.getTextEditorContents (name));
                    safe->songActions.applyInfo (file, fields); },
        "title");
}

void SongActions::applyInfo (const juce::String& file, const juce::StringArray& fields)
{
    const auto key = content.media.resolvePath (juce::File (file));
    // Tested first because operator[] below would create an empty entry for an unknown key.
    if (content.media.library.songs.count (key) == 0)
        return;
    // Pushed before the fields change, so that the step holds the old values.
    content.media.pushLibraryUndo (tr ("Song Info"), 1);
    auto& song = content.media.library.songs[key];
    song.title = fields[0].trim();
    song.artist = fields[1].trim();
    song.album = fields[2].trim();
    song.genre = fields[3].trim();
    // Makes a later renameSong leave the title alone, even where it happens to equal the file
    // name.
    song.edited = true;
    content.media.save();
    content.media.rebuildSidebar();
    content.media.refreshSongList (file);
}

//==================================================================================================
void SongActions::removeFromPlaylist (const juce::StringArray& files)
{
    if (content.media.view != PlayerLib::playlistView || files.isEmpty() || content.media.library.findPlaylist (content.media.viewKey) == nullptr)
        return;
    content.media.pushLibraryUndo (tr ("Remove from Playlist"), 0);
    // Looked up after the undo step has been pushed, so the pointer used below is a fresh one.
    auto* playlist = content.media.library.findPlaylist (content.media.viewKey);
    for (const auto& f : files)
    {
        const auto key = content.media.resolvePath (juce::File (f));
        // Runs backwards because a removal shifts the items behind it, which have been visited by
        // then. Removing A from A, B, A takes index 2, then 0, and leaves B.
        for (int i = playlist->items.size(); --i >= 0;)
            if (playlist->items[i] == key)
                playlist->items.remove (i);
    }
    content.media.save();
    content.media.refreshSongList ({});
}

void SongActions::removeFromLibrary (const juce::StringArray& files)
{
    if (files.isEmpty())
        return;
    // Pushed once for the whole batch, so a single undo brings back the songs together.
    content.media.pushLibraryUndo (tr ("Remove from Library"), 0);
    auto& library = content.media.library;
    for (const auto& f : files)
    {
        const auto key = content.media.resolvePath (juce::File (f));
        // Comes before the check of the current song: a song that is merely cued is not the
        // current one and would be missed there.
        forgetCuedSong (f);
        if (f == content.player.currentSong)
        {
            if (content.isCurrentSongLoaded())
                unloadSong();
            // unloadSong clears these names too, but it runs just for a loaded song. This covers a
            // current song that is named without being loaded.
            content.player.currentSong = content.player.streamSong = content.selectedSong = {};
            content.waveform.showText (tr (emptyWaveText));
        }
        library.songs.erase (key);
        library.order.removeString (key);
        // The file stays on disk, so its key is noted as removed, once at most, along with leaving
        // the songs, the order and the playlists.
        library.removed.addIfNotAlreadyThere (key);
        for (auto& playlist : library.playlists)
            playlist.items.removeString (key);
    }
    content.media.save();
    content.media.rebuildSidebar();
    content.media.refreshSongList ({});
    content.setStatus (juce::String (files.size()) + tr (" song(s) removed from the library (the files are still in the Player folder). Undo brings them back."));
}

void SongActions::forgetCuedSong (const juce::String& file)
{
    // Acts on a song that is selected but is not the player's current one; the current one is left
    // to the callers.
    if (file != content.selectedSong || file == content.player.currentSong)
        return;
    content.selectedSong = {};
    // A negative value means that no seek is waiting, so a position chosen for the cued song is
    // not applied to another.
    content.pendingSeek = -1.0;
    // The overview goes back to the song the player still holds, or to the hint text if there is
    // none.
    if (content.isCurrentSongLoaded())
        content.loadWaveform (content.player.currentSong);
    else
        content.waveform.showText (tr (emptyWaveText));
}

void SongActions::unloadSong()
{
    if (auto* engine = content.host.mediaInput)
    {
        // Playback is stopped before the sources are taken away, and a waiting seek is cancelled
        // so that it cannot hit the next song.
        engine->mediaPlaying.exchange (false);
        engine->seekRequest.exchange (-1);
        engine->mediaPosition.exchange (0);
        // The holders move into locals first, so the objects stay alive while the raw source
        // pointers are still set.
        auto oldTake = std::move (engine->takeHolder);
        auto oldStream = std::move (engine->streamHolder);
        engine->takeHolder = nullptr;
        engine->streamHolder = nullptr;
        engine->streamSource.store (nullptr, std::memory_order_release);
        engine->takeSource.store (nullptr, std::memory_order_release);
        // A thread that loaded a source pointer just before the stores may still be reading
        // through it, so the old objects are handed on here and not released at the end of this
        // block.
        RetroPlayer::keepAlive (std::move (oldTake), std::move (oldStream));
    }
    // Done even without an engine, so the player's names and the overview do not keep showing a
    // song that has been let go.
    content.player.currentSong = content.player.streamSong = content.selectedSong = {};
    content.player.wasPlaying = false;
    content.waveform.showText (tr (emptyWaveText));
}

} // namespace RecorderUi
