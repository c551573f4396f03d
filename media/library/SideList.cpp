/*
 * Flattens a library into the rows of the side list, top to bottom: fixed views, a group each for
 * artists, albums and genres, the playlists, then the action rows. sideRowsFor sets the order by
 * appending to one vector, and addSideGroup adds to the same vector, so the order of the calls is
 * the order on screen.
 */
#include "media/library/SideList.h"

#include "ui/look/text/Translation.h"

#include <algorithm>
#include <set>

namespace PlayerLib
{
void addSideGroup (std::vector<SideRow>& rows, const Library& library, const juce::String& header, int view,
                   const std::function<juce::String (const SongInfo&)>& valueOf)
{
    // The set decides what is distinct, while the vector keeps the first spelling met. Songs with
    // " Abba ", "Abba" and "" give the single value "Abba".
    std::set<juce::String, KeyOrder> seen;
    std::vector<juce::String> values;
    for (const auto& entry : library.songs)
        if (auto v = valueOf (entry.second).trim(); v.isNotEmpty() && seen.insert (v).second)
            values.push_back (v);
    if (values.empty())
        return;
    // Values that compare equal here, such as two differing in case, keep the order the songs gave
    // them.
    std::stable_sort (values.begin(), values.end(), [] (const juce::String& a, const juce::String& b)
                      { return a.compareNatural (b, false) < 0; });
    rows.push_back ({ header, view, {}, true, false, false });
    for (const auto& v : values)
        rows.push_back ({ v, view, v, false, false, false });
}

std::vector<SideRow> sideRowsFor (const Library& library)
{
    std::vector<SideRow> rows;
    rows.push_back ({ tr ("LIBRARY"), allSongs, {}, true, false, false });
    rows.push_back ({ tr ("All Songs"), allSongs, {}, false, false, false });
    rows.push_back ({ tr ("Recordings"), recordings, {}, false, false, false });
    rows.push_back ({ tr ("Imported Audio"), importedAudio, {}, false, false, false });
    rows.push_back ({ tr ("Imported Video"), importedVideo, {}, false, false, false });
    addSideGroup (rows, library, tr ("ARTISTS"), artistView, [] (const SongInfo& s)
                  { return s.artist; });
    addSideGroup (rows, library, tr ("ALBUMS"), albumView, [] (const SongInfo& s)
                  { return s.album; });
    addSideGroup (rows, library, tr ("GENRES"), genreView, [] (const SongInfo& s)
                  { return s.genre; });
    rows.push_back ({ tr ("PLAYLISTS"), playlistView, {}, true, false, false });
    for (const auto& p : library.playlists)
        rows.push_back ({ p.name, playlistView, p.name, false, false, false });
    // The action rows share playlistView and an empty key with the PLAYLISTS header, so a reader
    // must test the flags before the view.
    rows.push_back ({ tr ("+ New Playlist"), playlistView, {}, false, true, false });
    rows.push_back ({ tr ("+ Import Folder"), playlistView, {}, false, false, true });
    return rows;
}
} // namespace PlayerLib
