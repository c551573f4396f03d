// The Media window's song menu and song actions (play, rename, info, copy and
// paste, playlists, removal, reveal, trash, undo), the seek and reset keys and
// the playlist files of the playlist menu. Every dialog, chooser and menu
// answer holds a SafePointer and does nothing once the window has gone; the
// library XML is read on a job thread and its result comes back the same way.
// Message thread.

#include "engine/core/AudioEngine.h"
#include "media/lyrics/Engine.h"
#include "media/player/RetroPlayer.h"
#include "media/player/WaveCache.h"
#include "media/ui/LibraryMenus.h"
#include "media/ui/RecorderContent.h"
#include "platform/TextFiles.h"
#include "platform/Trash.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"

namespace RecorderUi
{
namespace
{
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
bool Content::inPlayerFolder (const juce::String& file)
{
    return juce::File::isAbsolutePath (file) && juce::File (file).getParentDirectory() == playerFolder();
}

juce::PopupMenu Content::songMenu (const juce::String& clicked, const juce::StringArray& files) const
{
    auto& self = const_cast<Content&> (*this);
    const int n = files.size();
    const bool playlistShown = media.view == PlayerLib::playlistView && media.library.findPlaylist (media.viewKey) != nullptr;
    juce::PopupMenu menu;
    menu.addItem (playItem, tr ("Play"), n == 1);
    menu.addItem (infoItem, tr ("Get Info"), n == 1);
    menu.addItem (renameItem, tr ("Rename"), n == 1 && self.inPlayerFolder (clicked));
    juce::PopupMenu add;
    add.addItem (newPlaylistItem, tr ("New Playlist"));
    if (! media.library.playlists.empty())
        add.addSeparator();
    for (int i = 0; i < (int) media.library.playlists.size(); ++i)
        add.addItem (firstPlaylistItem + i, media.library.playlists[(size_t) i].name);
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
    menu.addItem (undoItem, tr ("Undo ") + (media.undoStack.empty() ? juce::String() : media.undoStack.back().label), ! media.undoStack.empty());
    menu.addItem (redoItem, tr ("Redo ") + (media.redoStack.empty() ? juce::String() : media.redoStack.back().label), ! media.redoStack.empty());
    return menu;
}

void Content::cellClicked (int row, int, const juce::MouseEvent& e)
{
    if (row < 0 || row >= (int) media.rows.size() || ! e.mods.isPopupMenu())
        return;
    if (! table.isRowSelected (row))
    {
        const juce::ScopedValueSetter<bool> guard (selectionGuard, true);
        table.selectRow (row);
    }
    cuePending = false;
    openSongMenu (media.rows[(size_t) row].file, selectedFiles(), nullptr);
}

bool Content::showSongMenuForSelection()
{
    const auto files = selectedFiles();
    const auto selected = table.getSelectedRows();
    if (files.isEmpty() || selected.isEmpty())
        return false;
    const int row = selected[0];
    table.scrollToEnsureRowIsOnscreen (row);
    openSongMenu (media.rows[(size_t) row].file, files, table.getComponentForRowNumber (row));
    return true;
}

void Content::openSongMenu (const juce::String& clicked, const juce::StringArray& files, juce::Component* anchor)
{
    auto menu = songMenu (clicked, files);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    auto options = juce::PopupMenu::Options().withStandardItemHeight (30);
    options = anchor != nullptr ? options.withTargetComponent (anchor) : options.withMousePosition();
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<Content> (this), clicked, files] (int id)
                        {
                            if (safe != nullptr)
                                safe->handleSongMenu (id, clicked, files); });
}

bool Content::SongKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key != juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
        return false;
    return content.showSongMenuForSelection();
}

void Content::handleSongMenu (int id, const juce::String& clicked, const juce::StringArray& files)
{
    switch (id)
    {
        case playItem:
            playOrPause();
            break;
        case renameItem:
            askRename (clicked);
            break;
        case revealItem:
            if (juce::File::isAbsolutePath (clicked))
                platform::revealInFileManager (juce::File (clicked), revealLauncher,
                                               [safe = juce::Component::SafePointer<Content> (this)] (const juce::File& folder)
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
            const juce::ScopedValueSetter<bool> guard (selectionGuard, true);
            table.selectRangeOfRows (0, (int) media.rows.size() - 1);
            setStatus (juce::String (table.getNumSelectedRows()) + tr (" song(s) selected"));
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
            auto& clipboard = PlayerLib::songClipboard();
            clipboard.clear();
            for (const auto& f : files)
                clipboard.add (media.resolvePath (juce::File (f)));
            setStatus (juce::String (files.size()) + tr (" song(s) copied."));
            break;
        }
        case pasteItem:
            if (media.view == PlayerLib::playlistView)
                media.pastePlaylistSongs (media.viewKey);
            break;
        case undoItem:
            media.undo();
            break;
        case redoItem:
            media.redo();
            break;
        case newPlaylistItem:
        {
            juce::Array<juce::File> chosen;
            for (const auto& f : files)
                chosen.add (juce::File (f));
            media.askPlaylistName ({}, chosen, false);
            break;
        }
        default:
            if (id >= firstPlaylistItem && id < firstPlaylistItem + (int) media.library.playlists.size())
                addToPlaylist (media.library.playlists[(size_t) (id - firstPlaylistItem)].name, files);
            break;
    }
}

//==================================================================================================
void Content::askRename (const juce::String& file)
{
    if (! juce::File::isAbsolutePath (file))
        return;
    auto dialog = std::make_unique<juce::AlertWindow> (tr ("Rename take"), tr ("Take name:"), juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", juce::File (file).getFileNameWithoutExtension(), tr ("Name:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Rename"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    showDialog (
        std::move (dialog), [safe = juce::Component::SafePointer<Content> (this), file] (int result, juce::AlertWindow& window)
        {
                    if (result == 1 && safe != nullptr)
                        safe->renameSong (file, window.getTextEditorContents ("name")); },
        "name");
}

bool Content::renameSong (const juce::String& path, const juce::String& typed)
{
    if (! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    const auto oldName = file.getFileNameWithoutExtension();
    const auto name = juce::File::createLegalFileName (typed.trim()).trim();
    if (name.isEmpty() || name == oldName)
        return false;
    const auto target = file.getParentDirectory().getChildFile (name + file.getFileExtension());
    if (target.exists() || ! file.moveFileTo (target))
    {
        setStatus (tr ("Cannot rename: ") + "\"" + name + "\"" + tr (" exists or the file is in use."));
        return false;
    }
    const auto oldKey = media.resolvePath (file), newKey = media.resolvePath (target);
    auto& library = media.library;
    if (auto it = library.songs.find (oldKey); it != library.songs.end())
    {
        media.clearLibraryUndo();
        auto song = it->second;
        library.songs.erase (it);
        if (! song.edited && song.title == oldName)
            song.title = name;
        library.songs[newKey] = song;
    }
    if (const int at = library.order.indexOf (oldKey); at >= 0)
        library.order.set (at, newKey);
    for (auto& playlist : library.playlists)
        for (int i = 0; i < playlist.items.size(); ++i)
            if (playlist.items[i] == oldKey)
                playlist.items.set (i, newKey);
    if (player.currentSong == path)
        player.currentSong = target.getFullPathName();
    if (selectedSong == path)
        selectedSong = target.getFullPathName();
    // The lyrics follow the song before the karaoke hand-off of the save sees the new key.
    Karaoke::Engine::instance().moveSong (oldKey, newKey);
    media.save();
    media.refreshSongList (target.getFullPathName());
    return true;
}

//==================================================================================================
void Content::trashMany (const juce::StringArray& files)
{
    if (files.isEmpty())
        return;
    bool outside = false;
    for (const auto& f : files)
        outside = outside || ! inPlayerFolder (f);
    const auto subject = files.size() == 1 ? "\"" + juce::File (files[0]).getFileName() + "\"" : juce::String (files.size()) + tr (" songs");
    auto message = tr ("Move ") + subject + tr (" to the Trash?");
    if (outside)
        message += "\n" + tr ("The original file(s) outside the Player folder are moved.");
    auto dialog = std::make_unique<juce::AlertWindow> (tr ("Move to Trash"), message, juce::MessageBoxIconType::NoIcon, this);
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Move to Trash"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    showDialog (std::move (dialog), [safe = juce::Component::SafePointer<Content> (this), files] (int result, juce::AlertWindow&)
                {
                    if (result == 1 && safe != nullptr)
                        safe->trashFiles (files); });
}

void Content::trashFiles (const juce::StringArray& files)
{
    for (const auto& f : files)
    {
        if (! juce::File::isAbsolutePath (f))
            continue;
        const juce::File file (f);
        forgetCuedSong (f);
        if (isCurrentSongLoaded() && f == player.currentSong)
            unloadSong();
        PlayerLib::cacheFileFor (f).deleteFile();
        PlayerLib::loudnessFileFor (f).deleteFile();
        loudnessCache.erase (f);
        // A missing song has nothing to trash: it only leaves the library.
        const bool moved = ! file.exists() || (trashFile != nullptr ? trashFile (file) : platform::moveToTrash (file));
        if (moved)
            media.clearLibraryUndo();
        else
            setStatus (tr ("Cannot move ") + "\"" + file.getFileName() + "\"" + tr (" to the Trash."));
        // The list refresh keeps songs whose file it does not find, so a trashed one leaves here.
        if (! file.existsAsFile() && media.forgetSong (media.resolvePath (file)))
            media.save();
    }
    media.refreshSongList ({});
    repaint();
}

//==================================================================================================
void Content::askInfo (const juce::String& file)
{
    if (! juce::File::isAbsolutePath (file))
        return;
    const auto it = media.library.songs.find (media.resolvePath (juce::File (file)));
    if (it == media.library.songs.end())
        return;
    const auto& song = it->second;
    auto dialog = std::make_unique<juce::AlertWindow> (tr ("Song Info"), juce::File (file).getFileName(), juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("title", song.title, tr ("Name:"));
    dialog->addTextEditor ("artist", song.artist, tr ("Artist:"));
    dialog->addTextEditor ("album", song.album, tr ("Album:"));
    dialog->addTextEditor ("genre", song.genre, tr ("Genre:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    showDialog (
        std::move (dialog), [safe = juce::Component::SafePointer<Content> (this), file] (int result, juce::AlertWindow& window)
        {
                    if (result != 1 || safe == nullptr)
                        return;
                    juce::StringArray fields;
                    for (const auto* name : { "title", "artist", "album", "genre" })
                        fields.add (window.getTextEditorContents (name));
                    safe->applyInfo (file, fields); },
        "title");
}

void Content::applyInfo (const juce::String& file, const juce::StringArray& fields)
{
    const auto key = media.resolvePath (juce::File (file));
    if (media.library.songs.count (key) == 0)
        return;
    media.pushLibraryUndo (tr ("Song Info"), 1);
    auto& song = media.library.songs[key];
    song.title = fields[0].trim();
    song.artist = fields[1].trim();
    song.album = fields[2].trim();
    song.genre = fields[3].trim();
    song.edited = true;
    media.save();
    media.rebuildSidebar();
    media.refreshSongList (file);
}

//==================================================================================================
void Content::removeFromPlaylist (const juce::StringArray& files)
{
    if (media.view != PlayerLib::playlistView || files.isEmpty() || media.library.findPlaylist (media.viewKey) == nullptr)
        return;
    media.pushLibraryUndo (tr ("Remove from Playlist"), 0);
    auto* playlist = media.library.findPlaylist (media.viewKey);
    for (const auto& f : files)
    {
        const auto key = media.resolvePath (juce::File (f));
        for (int i = playlist->items.size(); --i >= 0;)
            if (playlist->items[i] == key)
                playlist->items.remove (i);
    }
    media.save();
    media.refreshSongList ({});
}

void Content::removeFromLibrary (const juce::StringArray& files)
{
    if (files.isEmpty())
        return;
    media.pushLibraryUndo (tr ("Remove from Library"), 0);
    auto& library = media.library;
    for (const auto& f : files)
    {
        const auto key = media.resolvePath (juce::File (f));
        forgetCuedSong (f);
        if (f == player.currentSong)
        {
            if (isCurrentSongLoaded())
                unloadSong();
            player.currentSong = player.streamSong = selectedSong = {};
            waveform.showText (tr (emptyWaveText));
        }
        library.songs.erase (key);
        library.order.removeString (key);
        library.removed.addIfNotAlreadyThere (key);
        for (auto& playlist : library.playlists)
            playlist.items.removeString (key);
    }
    media.save();
    media.rebuildSidebar();
    media.refreshSongList ({});
    setStatus (juce::String (files.size()) + tr (" song(s) removed from the library (the files are still in the Player folder). Undo brings them back."));
}

void Content::forgetCuedSong (const juce::String& file)
{
    if (file != selectedSong || file == player.currentSong)
        return;
    selectedSong = {};
    pendingSeek = -1.0;
    if (isCurrentSongLoaded())
        loadWaveform (player.currentSong);
    else
        waveform.showText (tr (emptyWaveText));
}

void Content::unloadSong()
{
    if (auto* engine = host.mediaInput)
    {
        engine->mediaPlaying.exchange (false);
        engine->seekRequest.exchange (-1);
        engine->mediaPosition.exchange (0);
        auto oldTake = std::move (engine->takeHolder);
        auto oldStream = std::move (engine->streamHolder);
        engine->takeHolder = nullptr;
        engine->streamHolder = nullptr;
        engine->streamSource.store (nullptr, std::memory_order_release);
        engine->takeSource.store (nullptr, std::memory_order_release);
        RetroPlayer::keepAlive (std::move (oldTake), std::move (oldStream));
    }
    player.currentSong = player.streamSong = selectedSong = {};
    player.wasPlaying = false;
    waveform.showText (tr (emptyWaveText));
}

//==================================================================================================
void Content::seekBy (double seconds)
{
    if (! isCurrentSongLoaded())
        return;
    const auto [frames, rate] = loadedLength();
    if (frames <= 0 || rate <= 0.0)
        return;
    const double t = (double) host.mediaInput->mediaPosition.load() / rate + seconds;
    seekToFrame ((int64_t) juce::jlimit (0.0, (double) (frames - 1), t * rate));
}

void Content::resetWindow()
{
    {
        const juce::ScopedValueSetter<bool> restoring (columnsRestoring, true);
        auto& header = table.getHeader();
        header.restoreFromString (defaultColumns);
        media.sortColumn = 1;
        media.sortForwards = true;
        header.setSortColumnId (1, true);
    }
    media.library.columns = {};
    columnsDirty = false;
    media.save();
    if (waveform.peakCount() > 0)
    {
        waveform.viewStart = 0.0;
        waveform.viewLength = waveform.peakCount();
        waveform.cacheDirty = true;
        waveform.repaint();
    }
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
    {
        const auto centre = window->getBounds().getCentre();
        window->setBounds (centre.x - 410, centre.y - 280, 820, 560);
    }
    media.refreshSongList ({});
    setStatus (tr ("Window reset: size, columns and their order."));
}

//==================================================================================================
void Content::askName (const juce::String& title, const juce::String& message, const juce::String& text,
                       std::function<void (const juce::String&)> onOk)
{
    showPlaylistNameDialog (title, message, text, this, [safe = juce::Component::SafePointer<Content> (this), onOk = std::move (onOk)] (const juce::String& typed)
                            {
                                if (safe != nullptr && onOk != nullptr)
                                    onOk (typed); });
}

void Content::writePlaylistFile (const juce::File& chosen, const std::vector<PlayerLib::PlaylistEntry>& entries)
{
    const auto file = PlayerLib::playlistExportTarget (chosen);
    if (platform::writeTextFile (file, PlayerLib::playlistFileText (entries)))
        setStatus (tr ("Playlist exported: ") + file.getFileName());
    else
        setStatus (tr ("The playlist could not be saved."));
}

void Content::readListFile (const juce::File& file, bool musicLibrary)
{
    if (listReader == nullptr)
        listReader = std::make_unique<PlayerLib::JobThread> ("Zantu Mix playlist reader");
    listReader->add ([safe = juce::Component::SafePointer<Content> (this), file, musicLibrary] (const std::function<bool()>& stopping)
                     {
                         auto playlists = musicLibrary ? PlayerLib::readMusicLibraryXml (file)
                                                       : std::vector<PlayerLib::CollectedPlaylist> { PlayerLib::readPlaylistFile (file) };
                         if (stopping())
                             return;
                         juce::MessageManager::callAsync ([safe, playlists = std::move (playlists)]
                                                          {
                                                              if (safe != nullptr)
                                                                  safe->importCollected (playlists); }); });
}

void Content::importCollected (const std::vector<PlayerLib::CollectedPlaylist>& found)
{
    std::vector<PlayerLib::CollectedPlaylist> playlists;
    for (const auto& p : found)
        if (! p.files.isEmpty())
            playlists.push_back (p);
    if (playlists.empty())
    {
        setStatus (tr ("No playlist with songs that exist on this computer was found in that file."));
        return;
    }
    songImport.askImport (PlayerLib::importTasksForPlaylists (media.library, playlists));
}
} // namespace RecorderUi
