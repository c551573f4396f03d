#pragma once

// The rows of the Media window's side list: the library views, the artist,
// album and genre groups worked out from the songs, the playlists and the two
// action rows. Labels of fixed rows are translated when the list is built.

#include "media/library/Library.h"

#include <functional>

namespace PlayerLib
{
struct SideRow
{
    juce::String label;
    int view = allSongs;
    /** The artist, album, genre or playlist name of views 3 to 6; empty otherwise. */
    juce::String key;
    bool header = false;
    /** "+ New Playlist" */
    bool newPlaylist = false;
    /** "+ Import Folder" */
    bool importFolder = false;
};

/** Appends header and one row per distinct trimmed non-empty value of the
    songs (natural order ignoring case); nothing when no song has one. */
void addSideGroup (std::vector<SideRow>& rows, const Library& library, const juce::String& header, int view,
                   const std::function<juce::String (const SongInfo&)>& valueOf);

/** The whole side list for library. */
std::vector<SideRow> sideRowsFor (const Library& library);
} // namespace PlayerLib
