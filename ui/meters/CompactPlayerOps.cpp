/*
 * Reads and drives the player's shared content object, so the compact view works on the same
 * library, table, selection and engine. The selected song and the loaded one may differ, and
 * seeking and the playhead compare the two before they use the engine's position. Columns are
 * known by ids 1 to 8 throughout, in cells, sorting and menus. The view and column menus come as a
 * builder and a function that applies the chosen id, and both must agree on the numbers. Keys do
 * nothing until a lookup is installed through keyCommandLookup.
 */
#include "ui/meters/MediaCompact.h"

#include "document/RemoteHelpGate.h"
#include "engine/core/AudioEngine.h"
#include "media/player/SongStream.h"
#include "media/ui/TransportLcd.h"
#include "platform/A11y.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/TextHelpers.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace CompactPlayer
{
namespace
{
// The position is the column id less one, so reordering the names would relabel the columns.
const char* const columnNames[] = { "#", "Name", "Artist", "Album", "Genre", "Duration", "Date Added", "Plays" };

juce::String translatedColumn (int id)
{
    const auto name = columnName (id);
    // The first column's sign is the same in each language and isn't looked up.
    return id == 1 ? name : tr (name);
}
} // namespace

juce::String columnName (int id)
{
    return id >= 1 && id <= 8 ? juce::String (columnNames[id - 1]) : juce::String();
}

// Cuts the text at the right edge of the view and gives 0 when less than minCellTextWidth is left.
// Text 80 wide at x = 100 in a view ending at 150 has 50 left.
int cellTextWidth (int textX, int textWidth, int viewRight)
{
    const int shown = std::min (textWidth, viewRight - textX);
    return shown >= minCellTextWidth ? shown : 0;
}

juce::String cellText (const PlayerLib::SongRow& song, int id)
{
    switch (id)
    {
        case 3:
            return song.artist;
        case 4:
            return song.album;
        case 5:
            return song.genre;
        case 6:
            return RecorderUi::formatMinSec (song.seconds);
        case 7:
            return formatListDate (juce::Time (song.added), false);
        case 8:
            // A song not yet played gets an empty cell rather than a zero.
            return song.plays >= 1 ? juce::String (song.plays) : juce::String();
        default:
            return {};
    }
}

// The selection wins over the loaded song, so the result may be a song the player hasn't loaded.
juce::String shownFile (const RecorderUi::Content& c)
{
    return c.selectedSong.isNotEmpty() ? c.selectedSong : c.player.currentSong;
}

bool isPlaying (const RecorderUi::Content& c) { return c.playerPlaying(); }

std::pair<juce::int64, double> loadedLength (const RecorderUi::Content& c)
{
    const auto [frames, rate] = c.loadedLength();
    return { (juce::int64) frames, rate };
}

juce::StringArray selectedFiles (const RecorderUi::Content& c)
{
    juce::StringArray files;
    const auto selected = c.table.getSelectedRows();
    for (int k = 0; k < selected.size(); ++k)
        if (selected[k] >= 0 && selected[k] < (int) c.media.rows.size())
            files.add (c.media.rows[(size_t) selected[k]].file);
    return files;
}

void startSong (RecorderUi::Content& c, const juce::String& path, bool play)
{
    c.readErrorPath = {};
    // Set before the stream starts, so shownFile already names the new song; with play false it is
    // loaded without playing.
    c.selectedSong = path;
    c.player.startStream (path, play);
}

// Gives "title - artist" for the loaded song, the title alone when no artist is known, and the
// file name when the library has no entry or no title. With no song loaded the text is empty.
juce::String nowPlayingText (RecorderUi::Content& c)
{
    if (! c.isCurrentSongLoaded())
        return {};
    const juce::File song (c.player.currentSong);
    // The library is searched by the resolved path, not by the player's path as it stands.
    const auto it = c.media.library.songs.find (c.media.resolvePath (song));
    if (it == c.media.library.songs.end())
        return song.getFileNameWithoutExtension();
    const auto& info = it->second;
    const auto title = info.title.isNotEmpty() ? info.title : song.getFileNameWithoutExtension();
    return info.artist.isNotEmpty() ? title + " - " + info.artist : title;
}

// Seeks at once when the shown song is the loaded one; otherwise it loads the shown song without
// playing and leaves the position in pendingSeek. A missing engine or a time that isn't finite
// does nothing.
void seekOrLoad (RecorderUi::Content& c, double seconds)
{
    auto* engine = c.host.mediaInput;
    if (engine == nullptr || ! std::isfinite (seconds))
        return;
    const auto shown = shownFile (c);
    if (shown == c.player.currentSong && c.isCurrentSongLoaded())
    {
        const auto [frames, rate] = loadedLength (c);
        // Written as a negated test so that a rate that is not a number is refused too.
        if (frames <= 0 || ! (rate > 0.0))
            return;
        const double at = seconds * rate;
        // The limit is applied while the value is still a double, since converting one too large
        // for the integer is undefined. With 1000 frames at rate 100, 12 seconds asks for frame
        // 1200 and gets 999.
        const auto frame = at <= 0.0 ? (juce::int64) 0 : (juce::int64) std::min ((double) (frames - 1), at);
        engine->seekRequest.store (frame);
        // playheadSeconds reads this value, so the playhead shows the new place without waiting
        // for the engine to act on the request.
        engine->mediaPosition.store (frame);
        return;
    }
    const juce::File file (shown);
    if (shown.isEmpty() || ! juce::File::isAbsolutePath (shown) || ! file.existsAsFile())
        return;
    startSong (c, shown, false);
    // A refused start (the Retrospective window holds the player) leaves no start for the next song.
    if (c.player.currentSong == shown && c.isCurrentSongLoaded())
        c.pendingSeek = std::max (0.0, seconds);
}

// A position far below zero means that the shown song isn't the loaded one and has no playhead; 0
// means that it is loaded but its length or rate isn't usable yet.
double playheadSeconds (const RecorderUi::Content& c)
{
    if (shownFile (c) != c.player.currentSong || ! c.isCurrentSongLoaded())
        return -1.0e9;
    const auto [frames, rate] = loadedLength (c);
    return rate > 0.0 && frames > 0 ? (double) c.host.mediaInput->mediaPosition.load() / rate : 0.0;
}

void compactSelectRow (RecorderUi::Content& c, int row, juce::ModifierKeys mods, bool release)
{
    if (row < 0 || row >= (int) c.media.rows.size())
        return;
    c.table.selectRowsBasedOnModifierKeys (row, mods, release);
}

void selectAll (RecorderUi::Content& c)
{
    const int n = (int) c.media.rows.size();
    if (n == 0)
        return;
    // Marks the selection change as the program's own until the function returns, then restores
    // the earlier value.
    const juce::ScopedValueSetter<bool> guard (c.selectionGuard, true);
    // The range includes its last row: 3 songs select rows 0 to 2.
    c.table.selectRangeOfRows (0, n - 1);
    c.cuePending = false;
    c.setStatus (juce::String (n) + tr (" songs selected"));
}

juce::String sortStatus (int id, bool ascending)
{
    return tr ("Sort by") + " " + translatedColumn (juce::jlimit (1, 8, id)) + ", " + (ascending ? tr ("ascending") : tr ("descending"));
}

void compactSortByColumn (RecorderUi::Content& c, int id)
{
    // Choosing the current sort column turns its direction round; another column starts ascending.
    const bool ascending = id == c.media.sortColumn ? ! c.media.sortForwards : true;
    c.table.getHeader().setSortColumnId (id, ascending);
    c.setStatus (sortStatus (id, ascending));
}

// Returns a reference to one shared variable, so assigning to the result installs the lookup.
KeyCommandLookup& keyCommandLookup()
{
    static KeyCommandLookup lookup = nullptr;
    return lookup;
}

// True means the key is used up. Undo and redo use it up even with nothing to undo or redo, and
// announce that instead of letting the key go on to another handler.
bool handleKey (RecorderUi::Content& c, const juce::KeyPress& key)
{
    auto lookup = keyCommandLookup();
    if (lookup == nullptr)
        return false;
    const auto id = lookup (key);
    if (id == "edit.undo")
    {
        if (! c.media.undo())
            A11y::announce (tr ("Nothing to undo in the Player"));
        return true;
    }
    if (id == "edit.redo" || id == "edit.redo2")
    {
        if (! c.media.redo())
            A11y::announce (tr ("Nothing to redo in the Player"));
        return true;
    }
    if (id == "edit.selectAll")
    {
        selectAll (c);
        return true;
    }
    if (id == "media.play")
    {
        c.playKey.triggerClick();
        return true;
    }
    return false;
}

juce::String targetPlaylist (const RecorderUi::Content& c)
{
    // A view key whose playlist is no longer in the library counts as no playlist.
    if (c.media.view == PlayerLib::playlistView && c.media.library.findPlaylist (c.media.viewKey) != nullptr)
        return c.media.viewKey;
    return {};
}

bool fileDialogsAllowed()
{
    return ! OrvixLinkHelp::gate().stopsFileDialog();
}

juce::PopupMenu sortMenu (const RecorderUi::Content& c)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("SORT BY"));
    for (int id = 1; id <= 8; ++id)
    {
        const bool current = id == c.media.sortColumn;
        auto text = translatedColumn (id);
        if (current)
            text += juce::String (juce::CharPointer_UTF8 (c.media.sortForwards ? "  \xe2\x96\xb2" : "  \xe2\x96\xbc"));
        // The item id is the column id, so the menu's result can be used directly as the column to
        // sort by.
        menu.addItem (id, text, true, current);
    }
    return menu;
}

// Builds the menu and the table that decodes its result: item id n stands for side row
// rowIndices[n - 1]. If the third item added comes from side row 4, its id is 3 and rowIndices[2]
// is 4. Header rows and the two action rows take no number, so the ids have no gaps.
juce::PopupMenu viewMenu (const RecorderUi::Content& c, std::vector<int>& rowIndices, juce::String& shownPlaylist)
{
    juce::PopupMenu menu, pending;
    juce::String pendingName;
    rowIndices.clear();
    bool lastWasPlaylist = false, anyAdded = false;
    menu.addSectionHeader (tr ("LIBRARY"));
    // Artist to genre rows gather in pending and become one submenu at the next header, the next
    // plain row or the end. An empty group adds nothing.
    const auto flush = [&]
    {
        if (pending.getNumItems() > 0)
            menu.addSubMenu (pendingName, pending);
        pending = {};
        pendingName = {};
    };
    const auto& rows = c.media.sideRows;
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto& r = rows[(size_t) i];
        if (r.header)
        {
            flush();
            if (r.view >= PlayerLib::artistView && r.view <= PlayerLib::genreView)
                pendingName = r.label;
            continue;
        }
        // These two actions are added at the end of the menu with fixed ids of their own.
        if (r.newPlaylist || r.importFolder)
            continue;
        const bool ticked = r.view == c.media.view && r.key == c.media.viewKey;
        rowIndices.push_back (i);
        const int id = (int) rowIndices.size();
        if (r.view >= PlayerLib::artistView && r.view <= PlayerLib::genreView)
        {
            pending.addItem (id, r.label, true, ticked);
            lastWasPlaylist = false;
            anyAdded = true;
            continue;
        }
        flush();
        const bool isPlaylist = r.view == PlayerLib::playlistView;
        if (isPlaylist && (! anyAdded || ! lastWasPlaylist))
            menu.addSectionHeader (tr ("PLAYLISTS"));
        menu.addItem (id, r.label, true, ticked);
        lastWasPlaylist = isPlaylist;
        anyAdded = true;
    }
    flush();
    // The fixed playlist items need the heading even when no playlist came last; after a playlist
    // row it is already there.
    if (! anyAdded || ! lastWasPlaylist)
        menu.addSectionHeader (tr ("PLAYLISTS"));
    // Handed back with the menu, so the choice is applied to the playlist shown when the menu was
    // built, even if the view changes meanwhile.
    shownPlaylist = targetPlaylist (c);
    menu.addItem (PlayerLib::viewMenuNewPlaylist, tr ("+ New Playlist"));
    menu.addItem (PlayerLib::viewMenuImportFolder, tr ("Import Folder as Playlist"));
    menu.addItem (PlayerLib::viewMenuAddFolder, tr ("Add Folder to This Playlist"), shownPlaylist.isNotEmpty());
    return menu;
}

void applyViewMenuResult (RecorderUi::Content& c, int id, const std::vector<int>& rowIndices, const juce::String& shownPlaylist,
                          const std::function<void()>& onChosen)
{
    // A menu closed without a choice returns 0.
    if (id <= 0)
        return;
    // Every chooser of the player asks the remote-help gate first.
    if ((id == PlayerLib::viewMenuImportFolder || id == PlayerLib::viewMenuAddFolder) && ! fileDialogsAllowed())
        return;
    c.media.handleViewMenuResult (id, rowIndices, shownPlaylist, onChosen);
}

juce::PopupMenu columnMenu (const RecorderUi::Content& c)
{
    juce::PopupMenu menu;
    auto& header = const_cast<RecorderUi::Content&> (c).table.getHeader();
    for (int id = 1; id <= 8; ++id)
        menu.addItem (id, translatedColumn (id), id != 2, id == 2 || header.isColumnVisible (id));
    menu.addSeparator();
    menu.addItem (100, tr ("Reset Columns"));
    return menu;
}

void applyColumnMenuResult (RecorderUi::Content& c, int id)
{
    auto& header = c.table.getHeader();
    if (id == 100)
    {
        header.restoreFromString (c.defaultColumns);
        // Comes after the restore, because the restored header text carries a sort column of its
        // own.
        header.setSortColumnId (1, true);
    }
    else if (id >= 1 && id <= 8 && id != 2)
        header.setColumnVisible (id, ! header.isColumnVisible (id));
}
} // namespace CompactPlayer
