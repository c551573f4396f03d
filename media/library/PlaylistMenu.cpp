/*
 * Builds the playlist menu from what can be done now: a known playlist gets its own actions,
 * otherwise a filled clipboard offers a new playlist, and the imports end the list either way. The
 * ids are the ones MediaLibrary::handlePlaylistMenu acts on.
 */
#include "media/library/PlaylistMenu.h"

#include "ui/look/text/Translation.h"

namespace PlayerLib
{
std::vector<MenuEntry> playlistMenuEntries (const Library& library, const juce::String& name, bool clipboardHasSongs)
{
    std::vector<MenuEntry> m;
    // An entry without id or text stands for a dividing line.
    auto separator = [&m]
    { m.push_back ({}); };
    if (library.findPlaylist (name) != nullptr)
    {
        m.push_back ({ playPlaylist, tr ("Play") });
        separator();
        m.push_back ({ copyPlaylist, tr ("Copy") });
        // Paste stays listed with an empty clipboard, its third value then being false, so the
        // menu keeps its shape.
        m.push_back ({ pastePlaylist, tr ("Paste"), clipboardHasSongs });
        m.push_back ({ duplicatePlaylist, tr ("Duplicate Playlist") });
        separator();
        m.push_back ({ renamePlaylist, tr ("Rename Playlist") });
        m.push_back ({ deletePlaylist, tr ("Delete Playlist") });
        separator();
        m.push_back ({ addFolderToPlaylist, tr ("Add Folder to This Playlist") });
        m.push_back ({ exportPlaylistItem, tr ("Export Playlist (.m3u8)") });
        separator();
    }
    else if (clipboardHasSongs)
    {
        m.push_back ({ pasteAsNewPlaylist, tr ("Paste as New Playlist") });
        separator();
    }
    m.push_back ({ importFolderAsPlaylist, tr ("Import Folder as Playlist") });
    m.push_back ({ importPlaylistFile, tr ("Import Playlist (.m3u8)") });
    m.push_back ({ importMusicLibrary, tr ("Import from a Music Library File (.xml)") });
    return m;
}
} // namespace PlayerLib
