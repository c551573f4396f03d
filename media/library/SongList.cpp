#include "media/library/SongList.h"

#include <algorithm>
#include <set>

namespace PlayerLib
{
namespace
{
template <typename T>
int compareNumbers (T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool matchesSearch (const SongInfo& s, const juce::File& file, const juce::String& search)
{
    return s.title.containsIgnoreCase (search) || s.artist.containsIgnoreCase (search) || s.album.containsIgnoreCase (search)
           || s.genre.containsIgnoreCase (search) || file.getFileNameWithoutExtension().containsIgnoreCase (search);
}

bool inView (const SongInfo& s, const juce::File& file, int view, const juce::String& viewKey)
{
    auto name = file.getFileName();
    auto take = isTakeName (name);
    auto video = isVideoName (name);
    switch (view)
    {
        case recordings:
            return take;
        case importedAudio:
            return ! take && ! video;
        case importedVideo:
            return ! take && video;
        // The side list shows these values trimmed, so they are compared trimmed.
        case artistView:
            return s.artist.trim() == viewKey.trim();
        case albumView:
            return s.album.trim() == viewKey.trim();
        case genreView:
            return s.genre.trim() == viewKey.trim();
        default:
            return true;
    }
}
} // namespace

bool syncWithPlayerFolder (Library& library, const juce::File& playerFolder)
{
    bool changed = false;
    // Sets, not the lists' own searches: a scan of n files against n keys stays n log n.
    const std::set<juce::String, KeyOrder> removed (library.removed.begin(), library.removed.end());

    if (playerFolder != juce::File() && playerFolder.isDirectory())
    {
        std::set<juce::String, KeyOrder> ordered (library.order.begin(), library.order.end());
        // Every file is listed and the extension tested ignoring case: a wildcard
        // would miss "SONG.MP3" on a case-sensitive file system. Dot-files count.
        for (const auto& file : playerFolder.findChildFiles (juce::File::findFiles, false, "*"))
        {
            auto key = file.getFileName();
            if (! isSongName (key) || removed.count (key) != 0)
                continue;
            if (library.songs.find (key) == library.songs.end())
            {
                SongInfo s;
                s.title = file.getFileNameWithoutExtension();
                s.added = std::max<juce::int64> (0, file.getLastModificationTime().toMilliseconds());
                library.songs.emplace (key, s);
                changed = true;
            }
            if (ordered.insert (key).second)
            {
                library.order.insert (0, key);
                changed = true;
            }
        }
    }

    // A song leaves the library only by the user's hand (a key in removed), never because
    // its file was not found: a file on a disk not mounted yet, or a folder renamed for a
    // moment, would otherwise take its tags, plays and playlist places with it.
    auto gone = [&removed] (const juce::String& key)
    { return ! isPathKey (key) && removed.count (key) != 0; };
    for (auto it = library.songs.begin(); it != library.songs.end();)
    {
        if (gone (it->first))
        {
            it = library.songs.erase (it);
            changed = true;
        }
        else
            ++it;
    }
    auto prune = [&] (juce::StringArray& list)
    {
        for (int i = list.size(); --i >= 0;)
            if (gone (list[i]))
            {
                list.remove (i);
                changed = true;
            }
    };
    prune (library.order);
    for (auto& p : library.playlists)
        prune (p.items);

    // A song the order does not hold (from a file cut short, or edited by hand) would have no
    // row in any list but a playlist's: it goes to the end of the order, so it can be seen and
    // removed.
    const std::set<juce::String, KeyOrder> ordered (library.order.begin(), library.order.end());
    for (const auto& entry : library.songs)
        if (ordered.count (entry.first) == 0)
        {
            library.order.add (entry.first);
            changed = true;
        }
    return changed;
}

std::vector<SongRow> buildRows (const Library& library, const juce::File& playerFolder, int view,
                                const juce::String& viewKey, const juce::String& searchText)
{
    const juce::StringArray* keys = &library.order;
    static const juce::StringArray none;
    if (view == playlistView)
    {
        auto* p = library.findPlaylist (viewKey);
        keys = p != nullptr ? &p->items : &none;
    }
    auto search = searchText.trim();

    std::vector<SongRow> rows;
    for (const auto& key : *keys)
    {
        auto it = library.songs.find (key);
        if (it == library.songs.end())
            continue;
        auto file = fileForKey (key, playerFolder);
        // A path from a home this machine does not know names no file, but its row is shown
        // (missing) under the key itself, which the framework keeps as it is and which reads
        // back as the same key.
        const bool unknownHome = file == juce::File() && key.startsWithChar ('~') && isPathKey (key);
        if (unknownHome)
            file = juce::File (key);
        if (file == juce::File())
            continue;
        const auto& s = it->second;
        if (! inView (s, file, view, viewKey))
            continue;
        if (search.isNotEmpty() && ! matchesSearch (s, file, search))
            continue;
        SongRow r;
        r.file = file.getFullPathName();
        r.seconds = s.seconds;
        r.added = s.added;
        r.title = s.title;
        r.artist = s.artist;
        r.album = s.album;
        r.genre = s.genre;
        r.plays = s.plays;
        r.position = (int) rows.size();
        r.missing = unknownHome || ! file.existsAsFile();
        rows.push_back (std::move (r));
    }
    return rows;
}

int compareRows (const SongRow& a, const SongRow& b, int column)
{
    switch (column)
    {
        case 2:
            return a.title.compareNatural (b.title, false);
        case 3:
            return a.artist.compareNatural (b.artist, false);
        case 4:
            return a.album.compareNatural (b.album, false);
        case 5:
            return a.genre.compareNatural (b.genre, false);
        case 6:
            return compareNumbers (a.seconds, b.seconds);
        case 7:
            return compareNumbers (a.added, b.added);
        case 8:
            return compareNumbers (a.plays, b.plays);
        default:
            return compareNumbers (a.position, b.position);
    }
}

void sortRows (std::vector<SongRow>& rows, int column, bool forwards)
{
    if (column == 1 && forwards)
        return;
    std::stable_sort (rows.begin(), rows.end(),
                      [column, forwards] (const SongRow& a, const SongRow& b)
                      {
                          auto c = compareRows (a, b, column);
                          return forwards ? c < 0 : c > 0;
                      });
}
} // namespace PlayerLib
