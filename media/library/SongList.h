#pragma once

// The song list of one view: the Player-folder scan that keeps the library in
// step with the files, the rows of a view under a search text, and their
// stable sort by a song-table column. Message thread (touches the library).

#include "media/library/Library.h"

namespace PlayerLib
{
/** One row of the song table, copied from the song when the list is built. */
struct SongRow
{
    /** Full path of the song file. */
    juce::String file;
    double seconds = 0.0;
    juce::int64 added = 0;
    juce::String title, artist, album, genre;
    int plays = 0;
    /** Index of the row in the view's list order, before sorting (column 1). */
    int position = 0;
    /** The file was not found (or is a folder) when the rows were built. */
    bool missing = false;
};

/** Adds the song files lying directly in playerFolder that the library lacks
    (at the front of order, dated by their modification time), skips removed
    ones and prunes the bare keys in removed from songs, order and the
    playlists. A song whose file is not found stays (its row shows it
    missing); a song the order lacks is added at its end. True when the
    library changed. */
bool syncWithPlayerFolder (Library& library, const juce::File& playerFolder);

/** The rows of view (0..7) with viewKey, keeping songs whose title, artist,
    album, genre or file name holds searchText (ignoring case; trimmed; empty
    keeps all), in list order. A song whose file is not found gets a row
    marked missing, and so does a path from a home this machine does not
    know ("~nosuchuser/a.mp3", its file the key itself); any other key that
    names no file (a bare key without a Player folder, or one holding "/")
    gets none. */
std::vector<SongRow> buildRows (const Library& library, const juce::File& playerFolder, int view,
                                const juce::String& viewKey, const juce::String& searchText);

/** The song table's comparison of a with b for column id 1..8: negative, 0 or
    positive. 2-5 compare texts naturally ignoring case; 6-8 the numbers; any
    other column the position. */
int compareRows (const SongRow& a, const SongRow& b, int column);

/** Sorts rows stably by column, ascending when forwards; column 1 ascending
    keeps the list order untouched. */
void sortRows (std::vector<SongRow>& rows, int column, bool forwards);
} // namespace PlayerLib
