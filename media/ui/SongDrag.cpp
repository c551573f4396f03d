// Song drags in the Media window (a new order within the table, songs onto a
// playlist) and the side list's drop target for files from the desktop.

#include "media/ui/SongDrag.h"
#include "media/ui/RecorderContent.h"

namespace RecorderUi
{
namespace
{
// In pixels: a press that wanders up to 5 stays a click, and from 6 on it is a drag.
constexpr int dragThreshold = 5;

bool isPopupClick (const juce::MouseEvent& e)
{
    return e.mods.isPopupMenu();
}

// The heading, "new playlist" and import rows can carry playlistView as well, so the view alone
// does not show that key names a playlist.
bool isPlaylistRow (const PlayerLib::SideRow& r)
{
    return r.view == PlayerLib::playlistView && ! r.header && ! r.newPlaylist && ! r.importFolder;
}
} // namespace

// Adds the scroll offset and takes off the viewport's top, which lies below the header. With rows
// 20 high, a header of 24 and the list scrolled by 100, y = 50 gives (50 + 100 - 24) / 20 = row 6.
int SongDrag::tableRowAt (juce::Point<int> p) const
{
    auto* view = content.table.getViewport();
    // The header is ruled out first, since a scrolled table has rows hidden behind it that the sum
    // below would find.
    if (view == nullptr || p.y <= content.table.getHeaderHeight() || p.x >= content.table.getWidth())
        return -1;
    const int row = (p.y + view->getViewPositionY() - view->getY()) / content.table.getRowHeight();
    return row >= 0 && row < (int) content.media.rows.size() ? row : -1;
}

void SongDrag::mouseDown (const juce::MouseEvent& e)
{
    dragRow = dropRow = -1;
    songDrag = dragMoved = false;
    // The press may already have changed the selection and left a cue pending; opening a menu must
    // not load a song.
    if (isPopupClick (e))
        content.cuePending = false;
    if (e.eventComponent == &content || ! content.table.isParentOf (e.eventComponent) || isPopupClick (e))
        return;
    const int row = tableRowAt (e.getEventRelativeTo (&content.table).getPosition());
    if (row < 0)
        return;
    songDrag = true;
    dragFiles = content.selectedFiles();
    const auto& pressed = content.media.rows[(size_t) row].file;
    // Pressing a row outside the selection drags that row alone; pressing inside it drags the
    // whole selection.
    if (! PlayerLib::containsIgnoreCase (dragFiles, pressed))
        dragFiles = juce::StringArray (pressed);
    // Rows stand in the stored order only when sorted upwards by number with no search. Otherwise
    // dragRow stays -1 and the songs can only go onto a playlist.
    if (content.media.sortColumn == 1 && content.media.sortForwards && PlayerLib::sharedSearchText().isEmpty())
        dragRow = row;
}

void SongDrag::mouseDrag (const juce::MouseEvent& e)
{
    const int distance = e.getDistanceFromDragStart();
    // Set for any drag, also one that carries no songs, because mouseUp reads it to drop a pending
    // cue. It stays set when the pointer comes back near the start.
    if (distance > dragThreshold)
        dragMoved = true;
    if (! songDrag || distance <= dragThreshold)
        return;
    const auto p = e.getEventRelativeTo (&content).getPosition();
    int candidate = -1;
    if (content.sideList.getBounds().contains (p))
    {
        const int row = content.sideList.getRowContainingPosition (p.x - content.sideList.getX(), p.y - content.sideList.getY());
        if (row >= 0 && row < (int) content.media.sideRows.size() && isPlaylistRow (content.media.sideRows[(size_t) row]))
            candidate = row;
    }
    // Mouse moves come in quick succession, so the side list is repainted only when the marked row
    // changes.
    if (candidate != dropSideRow)
    {
        dropSideRow = candidate;
        content.sideList.repaint();
    }
    if (candidate < 0)
    {
        if (dragRow < 0)
            return;
        const auto t = e.getEventRelativeTo (&content.table).getPosition();
        // The row count stands for the end of the list, which is what the empty space below the
        // last row gives.
        int target = (int) content.media.rows.size();
        if (t.x < content.table.getWidth())
            if (const int row = tableRowAt (t); row >= 0)
                target = row;
        if (target != dropRow)
        {
            dropRow = target;
            content.table.repaint();
        }
        return;
    }
    // Over a playlist the insertion line goes away, so only one drop place is marked at a time.
    if (dropRow != -1)
    {
        dropRow = -1;
        content.table.repaint();
    }
    content.setStatus (tr ("Add the selected song(s) to ") + content.media.sideRows[(size_t) candidate].key);
}

void SongDrag::mouseUp (const juce::MouseEvent& e)
{
    // selectedRowsChanged leaves the cue to this point, when it is known whether the press was a
    // click or a drag.
    if (content.cuePending)
    {
        if (dragMoved || isPopupClick (e))
            content.cuePending = false;
        else
            content.cueSelectedSong();
    }
    const bool moved = songDrag && dragMoved;
    const bool onPlaylist = songDrag && dropSideRow >= 0 && dropSideRow < (int) content.media.sideRows.size();
    const auto files = dragFiles;
    // A playlist under the pointer wins over a new order. Where neither applies, the selection is
    // still put back, since the table may change it on press or release.
    if (onPlaylist)
        content.addToPlaylist (content.media.sideRows[(size_t) dropSideRow].key, files);
    else if (dragRow >= 0 && dropRow >= 0 && dragRow != dropRow)
        moveSelection (files, dropRow);
    else if (moved)
        restoreSelection (files);
    if (moved && onPlaylist)
        restoreSelection (files);
    finishSongDrag();
}

void SongDrag::finishSongDrag()
{
    // mouseUp takes a leftover dropSideRow for a drop on that playlist, so it must not outlive the
    // drag.
    dragRow = dropRow = dropSideRow = -1;
    songDrag = false;
    dragFiles.clear();
    content.sideList.repaint();
    content.table.repaint();
}

void SongDrag::restoreSelection (const juce::StringArray& files)
{
    // Without the guard each selectRow would reach selectedRowsChanged and cue a song.
    const juce::ScopedValueSetter<bool> guard (content.selectionGuard, true);
    content.table.deselectAllRows();
    for (int r = 0; r < (int) content.media.rows.size(); ++r)
        if (files.contains (content.media.rows[(size_t) r].file))
        {
            content.table.selectRow (r, false, false);
            content.table.scrollToEnsureRowIsOnscreen (r);
        }
}

// Takes the songs out of the stored list and puts them back as one block before the anchor. With A
// B C D E, moving B and D to row 3 (D) makes E the anchor: A C is followed by B D, then E, and the
// status says position 3.
void SongDrag::moveSelection (const juce::StringArray& files, int to)
{
    auto* list = &content.media.library.order;
    if (content.media.view == PlayerLib::playlistView)
    {
        auto* playlist = content.media.library.findPlaylist (content.media.viewKey);
        if (playlist == nullptr)
            return;
        list = &playlist->items;
    }
    juce::StringArray keys;
    for (const auto& f : files)
        keys.addIfNotAlreadyThere (content.media.resolvePath (juce::File (f)));
    // The first row at or after the drop place that is not moved anchors the insertion.
    juce::String anchor;
    for (int r = juce::jmax (0, to); r < (int) content.media.rows.size() && anchor.isEmpty(); ++r)
        if (! keys.contains (content.media.resolvePath (juce::File (content.media.rows[(size_t) r].file))))
            anchor = content.media.resolvePath (juce::File (content.media.rows[(size_t) r].file));
    // The undo step is taken before the list changes.
    content.media.pushLibraryUndo (tr ("Move Songs"), 0);
    juce::StringArray moved;
    // Running backwards keeps the remaining indices valid, and inserting at 0 keeps the songs in
    // their list order, whatever the order of files.
    for (int i = list->size(); --i >= 0;)
        if (keys.contains ((*list)[i]))
        {
            moved.insert (0, (*list)[i]);
            list->remove (i);
        }
    // The index is looked up after the removal, which may have shifted it. With no anchor, or one
    // that is not in the list, the songs go to the end.
    int at = anchor.isEmpty() ? list->size() : list->indexOf (anchor);
    if (at < 0)
        at = list->size();
    const int position = at + 1;
    for (const auto& key : moved)
        list->insert (at++, key);
    content.media.save();
    content.media.refreshSongList ({});
    restoreSelection (files);
    content.setStatus (tr ("Moved to position ") + juce::String (position));
}

void SongDrag::updateDropTarget (int x, int y)
{
    int target = -1;
    bool newPlaylists = false;
    if (content.sideList.getBounds().contains (x, y))
    {
        newPlaylists = true;
        auto* view = content.sideList.getViewport();
        const int offset = view != nullptr ? view->getViewPositionY() : 0;
        const int top = content.sideList.getY() + (view != nullptr ? view->getY() : 0);
        const int row = (y + offset - top) / content.sideList.getRowHeight();
        // Below the last row a drop makes new playlists, as it does on the playlist heading, the
        // "new playlist" row and the import row. A playlist's row becomes the target itself; other
        // rows give neither.
        if (row >= (int) content.media.sideRows.size())
            newPlaylists = true;
        else if (row < 0 || row >= (int) content.media.sideRows.size())
            newPlaylists = false;
        else
        {
            const auto& r = content.media.sideRows[(size_t) row];
            if (isPlaylistRow (r))
            {
                target = row;
                newPlaylists = false;
            }
            else
                newPlaylists = r.newPlaylist || r.importFolder || (r.header && r.view == PlayerLib::playlistView);
        }
    }
    if (target != dropSideRow || newPlaylists != newPlaylistHover)
    {
        dropSideRow = target;
        newPlaylistHover = newPlaylists;
        content.sideList.repaint();
    }
}

} // namespace RecorderUi
