#pragma once

// The items of a playlist's context menu and of the compact player's view
// menu, as a table the menu is built from (the view builds the PopupMenu).

#include "media/library/Library.h"

namespace PlayerLib
{
/** Item ids of the playlist menu. */
enum PlaylistMenuId
{
    playPlaylist = 1,
    copyPlaylist = 2,
    pastePlaylist = 3,
    duplicatePlaylist = 4,
    renamePlaylist = 5,
    deletePlaylist = 6,
    exportPlaylistItem = 7,
    importPlaylistFile = 8,
    importMusicLibrary = 9,
    pasteAsNewPlaylist = 10,
    importFolderAsPlaylist = 11,
    addFolderToPlaylist = 12
};

/** Item ids of the view menu beside those of its rows (1 to n). */
enum ViewMenuId
{
    viewMenuNewPlaylist = 100000,
    viewMenuImportFolder = 100001,
    viewMenuAddFolder = 100002
};

struct MenuEntry
{
    /** 0 for a separator. */
    int id = 0;
    /** Translated. */
    juce::String text;
    bool enabled = true;
};

/** The playlist menu for the playlist named name (exactly), or the menu of
    the empty side list when no playlist has that name. */
std::vector<MenuEntry> playlistMenuEntries (const Library& library, const juce::String& name, bool clipboardHasSongs);
} // namespace PlayerLib
