#pragma once

// RecorderUi::SongDrag: dragging songs in the Media window, within the song
// table (a new order, shown while sorted by number and not searching) and
// onto a playlist of the side list, and the side list's drop target for
// files dropped from the desktop. It keeps the drag's state, which the table
// and the side list paint; the content's mouse and file drop callbacks hand
// their events to it. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace RecorderUi
{
class Content;

class SongDrag
{
public:
    explicit SongDrag (Content& c) : content (c) {}

    /** The content's mouse events, its own and those of the song table and its rows. */
    void mouseDown (const juce::MouseEvent&);
    void mouseDrag (const juce::MouseEvent&);
    void mouseUp (const juce::MouseEvent&);
    /** Ends a song drag: no drop place, nothing dragged, both lists repainted. */
    void finishSongDrag();
    /** Deselects all and selects the rows of files, each scrolled into view. */
    void restoreSelection (const juce::StringArray& files);
    /** Moves files to just before row dropRow of the shown list (the row count: the end). */
    void moveSelection (const juce::StringArray& files, int dropRow);
    /** Sets dropSideRow and newPlaylistHover for a file drag at (x, y), window coordinates. */
    void updateDropTarget (int x, int y);
    /** The row of the table under a point in table coordinates, or -1 (the header, outside). */
    int tableRowAt (juce::Point<int> p) const;

    /** The songs a drag carries. */
    juce::StringArray dragFiles;
    bool songDrag = false, dragMoved = false, newPlaylistHover = false, fileDragOver = false;
    int dragRow = -1, dropRow = -1, dropSideRow = -1;

private:
    Content& content;
};
} // namespace RecorderUi
