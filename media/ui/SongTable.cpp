// The song table and the side list of the Media window: cells, sorting,
// selection and cueing, the mouse and file drop callbacks (whose drags
// SongDrag follows), files dropped from the desktop and the column layout's
// saving. Message thread.

#include "engine/core/AudioEngine.h"
#include "media/lyrics/Engine.h"
#include "media/ui/LibraryMenus.h"
#include "media/ui/SideModel.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/TextHelpers.h"

namespace RecorderUi
{
namespace
{
bool isPopupClick (const juce::MouseEvent& e)
{
    return e.mods.isPopupMenu();
}

// The note is appended to the title, hence its leading spaces; a song in no listed state gets
// none. The engine's progress is a share, so 0.42 reads as 42 %.
juce::String lyricsNote (const juce::String& key)
{
    auto& engine = Karaoke::Engine::instance();
    switch (engine.stateOf (key))
    {
        case Karaoke::LyricsState::waiting:
            return tr ("  (lyrics: waiting)");
        case Karaoke::LyricsState::making:
            return tr ("  (lyrics: ") + juce::String (juce::roundToInt (engine.progressOf (key) * 100.0f)) + " %)";
        case Karaoke::LyricsState::ready:
            return tr ("  (lyrics ready)");
        case Karaoke::LyricsState::failed:
            return tr ("  (lyrics failed)");
        default:
            return {};
    }
}

/** The shares of the glass panel's height at a row's top and bottom (both in the window's
    coordinates). */
std::pair<float, float> rowShares (juce::Rectangle<int> panel, juce::Rectangle<int> row)
{
    // At least 1, so a panel that has no height yet does not divide by zero. For a panel at y 100
    // that is 400 high, a row from 200 to 220 gives 0.25 and 0.3.
    const auto height = (float) std::max (1, panel.getHeight());
    return { (float) (row.getY() - panel.getY()) / height, (float) (row.getBottom() - panel.getY()) / height };
}

/** The chosen row's tint: the selection colour over the panel, deepened towards black where the
    panel's band is so light under it that white text would stand near the middle grey, where
    neither white nor black reads well (the brushed panels shade a little lighter than their
    estimate, so the aim keeps a margin). */
juce::Colour chosenRowTint (juce::Rectangle<int> panel, juce::Rectangle<int> row)
{
    constexpr double whiteTextAim = bodyTextContrast + 0.6;
    const auto [top, bottom] = rowShares (panel, row);
    const auto tint = juce::Colour (selection).withAlpha ((juce::uint8) 0x59);
    // Only where the theme's text is light: a light theme's chosen row carries dark text and keeps its tint.
    if (juce::Colour (textNormal).getPerceivedBrightness() < 0.5f)
        return tint;
    // Tries black at rising strength, from 0 to 16/40 = 0.4, and takes the first that gives white
    // text enough contrast at both the top and the bottom of the row. The last step is taken even
    // if it falls short, so the tint never gets darker than that.
    for (int deepen = 0; deepen <= 16; ++deepen)
    {
        const auto shade = juce::Colours::black.withAlpha ((float) deepen / 40.0f);
        // The lightest streak of a textured panel lies under the row as well.
        const auto ground = [&] (float share)
        { return glassPanelColourAt (share).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 24)).overlaidWith (tint).overlaidWith (shade); };
        if (std::min (colourContrast (juce::Colours::white, ground (top)), colourContrast (juce::Colours::white, ground (bottom))) >= whiteTextAim
            || deepen == 16)
            return deepen == 0 ? tint : tint.overlaidWith (shade);
    }
    return tint;
}

/** A list row's text colour kept readable on the band of the glass panel behind the row (both
    in the window's coordinates), under the selection's tint when the row is the chosen one. */
juce::Colour readableOnRow (juce::Colour colour, juce::Rectangle<int> panel, juce::Rectangle<int> row, bool chosen)
{
    const auto [top, bottom] = rowShares (panel, row);
    if (! chosen)
        return readableOnGlassBand (colour, bodyTextContrast, top, bottom);
    // The same function gives the tint that is painted behind the row, so the text is measured
    // against what is really drawn there.
    const auto tint = chosenRowTint (panel, row);
    // Adjusting the colour for the bottom of the row can spoil it for the top, so both are gone
    // through a second time.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto share : { top, bottom })
            colour = readableOn (colour, glassPanelColourAt (share).overlaidWith (tint), bodyTextContrast + 0.2);
    return colour;
}
} // namespace

//==================================================================================================
int Content::SideModel::getNumRows()
{
    return (int) content.media.sideRows.size();
}

void Content::SideModel::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool)
{
    // The list box may ask for rows past the end to fill its empty space.
    if (row < 0 || row >= getNumRows())
        return;
    const auto& r = content.media.sideRows[(size_t) row];
    const auto box = juce::Rectangle<float> (2.0f, 1.0f, (float) w - 4.0f, (float) h - 2.0f);
    // The marked row follows from the view and key being shown; the list box's own selection, the
    // last parameter, is not used.
    const bool chosen = ! r.header && ! r.newPlaylist && ! r.importFolder && r.view == content.media.view && r.key == content.media.viewKey;
    const auto& list = content.sideList;
    // Row positions are relative to the list, while sidePanel is in window coordinates; the two
    // must match for the shares of the panel's height to be right.
    const auto rowArea = list.getRowPosition (row, true).translated (list.getX(), list.getY());
    if (chosen)
    {
        g.setColour (chosenRowTint (content.sidePanel, rowArea));
        g.fillRoundedRectangle (box, 4.0f);
    }
    // Song drags and file drags share dropSideRow. The "new playlist" row also lights up when
    // files hover over the heading, the import row or the space below, since a drop there has the
    // same result.
    if (row == content.drag.dropSideRow || (r.newPlaylist && content.drag.newPlaylistHover))
    {
        g.setColour (juce::Colour (meterGreen).withAlpha ((juce::uint8) 0x38));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (juce::Colour (meterGreen));
        g.drawRoundedRectangle (2.5f, 1.5f, (float) w - 5.0f, (float) h - 3.0f, 4.0f, 1.5f);
    }
    const int x = r.header ? 6 : 14;
    g.setColour (readableOnRow (juce::Colour (r.header ? textDim : textNormal), content.sidePanel, rowArea, chosen));
    g.setFont (r.header ? juce::Font (10.5f, juce::Font::bold) : juce::Font (13.0f));
    g.drawText (r.label, x, 0, w - 16, h, juce::Justification::centredLeft, true);
}

juce::String Content::SideModel::getNameForRow (int row)
{
    return row >= 0 && row < getNumRows() ? content.media.sideRows[(size_t) row].label : juce::String();
}

void Content::SideModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (row < 0 || row >= getNumRows())
        return;
    // A copy, so the row stays valid should one of the calls below rebuild sideRows.
    const auto r = content.media.sideRows[(size_t) row];
    // Rows that stand for no single playlist pass an empty name. A right click on a row of another
    // view goes on below like a plain click.
    if (isPopupClick (e) && r.view == PlayerLib::playlistView)
    {
        showPlaylistMenu (content.media, r.header || r.newPlaylist || r.importFolder ? juce::String() : r.key);
        return;
    }
    if (r.header)
        return;
    if (r.newPlaylist)
        content.media.askPlaylistName ({}, {}, true);
    else if (r.importFolder)
        content.songImport.chooseFolders ({});
    else
    {
        // Both are set before the refresh, so the table is filled for the new view; the repaint
        // moves the tint, which depends on them.
        content.media.view = r.view;
        content.media.viewKey = r.key;
        content.sideList.repaint();
        content.media.refreshSongList ({});
    }
}

void Content::SideModel::backgroundClicked (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
        showPlaylistMenu (content.media, {});
}

//==================================================================================================
void Content::ColumnWatch::changed()
{
    // A layout that the window is restoring is no change by the user and must not start the wait
    // for a save.
    if (content.columnsRestoring)
        return;
    content.columnsDirty = true;
    // Each change starts the count again, so dragging a column's edge leads to one save after it
    // comes to rest, not to one for each step.
    content.columnTicks = 0;
}

void Content::timerColumns()
{
    if (! columnsDirty)
        return;
    // The save comes on call number columnSaveTicks after the last change. With 3, the calls see 0
    // and 1 and return, and the third sees 2 and goes on.
    if (columnTicks++ < columnSaveTicks - 1)
        return;
    columnsDirty = false;
    // The header tells its listeners later, so a layout applied by the window itself (at
    // construction or by the reset key) arrives here too: what is stored already is not saved again.
    const auto layout = table.getHeader().toString();
    // An empty stored layout stands for the default one, so the defaults are not written out as a
    // change.
    if (layout == (media.library.columns.isEmpty() ? defaultColumns : media.library.columns))
        return;
    media.library.columns = layout;
    media.save();
}

//==================================================================================================
int Content::getNumRows()
{
    return (int) media.rows.size();
}

void Content::paintRowBackground (juce::Graphics& g, int row, int w, int, bool selected)
{
    if (selected)
        g.fillAll (chosenRowTint (tablePanel, table.getRowPosition (row, true).translated (table.getX(), table.getY())));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (0x09FFFFFFu));
    // There is no range check here, because a drop at the end has dropRow equal to the row count
    // and its line belongs on the blank row after the last song. With no drop place dropRow is -1,
    // which matches no row.
    if (row == drag.dropRow)
    {
        g.setColour (juce::Colour (selection));
        g.fillRect (0, 0, w, 2);
    }
}

void Content::paintCell (juce::Graphics& g, int row, int column, int w, int h, bool selected)
{
    if (row < 0 || row >= (int) media.rows.size())
        return;
    const auto& r = media.rows[(size_t) row];
    // The loaded song shows a green triangle in place of its number, unless loading it failed. In
    // a cell 40 wide and 20 high it runs from x 24 to 33 and from y 5 to 15.
    if (column == 1 && r.file == player.currentSong && isCurrentSongLoaded() && ! currentSongFailed())
    {
        juce::Path marker;
        marker.addTriangle ((float) w - 16.0f, (float) h / 2.0f - 5.0f, (float) w - 16.0f, (float) h / 2.0f + 5.0f, (float) w - 7.0f, (float) h / 2.0f);
        g.setColour (juce::Colour (meterGreen));
        g.fillPath (marker);
        return;
    }
    const auto text = cellText (row, column);
    // Number, length and play count are set to the right, so their digits line up.
    const bool right = column == 1 || column == 6 || column == 8;
    // The rows lie on the table's glass panel, a chosen one under the selection's tint.
    // A missing song's title is dimmed like the other columns, beside its "(file missing)" note.
    g.setColour (readableOnRow (juce::Colour (column == 2 && ! r.missing ? textNormal : textDim), tablePanel,
                                table.getRowPosition (row, true).translated (table.getX(), table.getY()), selected));
    g.setFont (juce::Font (13.0f));
    g.drawText (text, 6, 0, w - 10, h, right ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
}

juce::String Content::cellText (int row, int column)
{
    if (row < 0 || row >= (int) media.rows.size())
        return {};
    const auto& r = media.rows[(size_t) row];
    switch (column)
    {
        case 1:
            // Positions count from 0, the shown numbers from 1.
            return juce::String (r.position + 1);
        case 2:
        {
            auto text = r.title.isNotEmpty() ? r.title : juce::File (r.file).getFileNameWithoutExtension();
            text += lyricsNote (media.resolvePath (juce::File (r.file)));
            // A missing file returns here, so its title never carries the waveform note.
            if (r.missing)
                return text + tr ("  (file missing)");
            // One copy of the waveform work lists serves every cell painted within 200 ms.
            const auto now = juce::Time::getMillisecondCounter();
            // The difference is unsigned, so it stays right when the millisecond counter wraps:
            // taken 100 ms before the wrap and read 50 ms after it, the copy is 150 ms old and
            // still used.
            if (now - waveWorkTaken > 200 || waveWorkTaken == 0)
            {
                waveWork = waveMaker.previewQueueCopy();
                waveWork.addArray (waveMaker.fullQueueCopy());
                // 0 means that no copy has been taken yet, so a counter that reads 0 is stored as
                // 1.
                waveWorkTaken = juce::jmax (1u, now);
            }
            if (PlayerLib::containsIgnoreCase (waveWork, r.file))
                text += tr ("  (making the waveform)");
            return text;
        }
        case 3:
            return r.artist;
        case 4:
            return r.album;
        case 5:
            return r.genre;
        case 6:
            // A song the tag reader found no audio in shows 0:00, as the import's summary says;
            // one not read yet shows nothing.
            if (r.seconds > 0.0 || songImport.foundUnreadable (media.resolvePath (juce::File (r.file))))
                return formatMinSec (std::max (0.0, r.seconds));
            return {};
        case 7:
            // Milliseconds since 1970; 0 means no date is known, and the cell stays empty rather
            // than showing a date in 1970.
            return r.added > 0 ? formatListDate (juce::Time (r.added), true) : juce::String();
        case 8:
            return r.plays > 0 ? juce::String (r.plays) : juce::String();
        default:
            return {};
    }
}

void Content::sortOrderChanged (int column, bool forwards)
{
    // SongDrag::mouseDown reads these two as well, to decide whether the rows may be dragged into
    // a new order.
    media.sortColumn = column;
    media.sortForwards = forwards;
    media.refreshSongList ({});
}

void Content::selectedRowsChanged (int)
{
    // Selections made by the code itself, and changes the table makes while songs are being
    // dragged, must not load anything.
    if (selectionGuard || (drag.songDrag && drag.dragMoved))
        return;
    // With a button down the press may yet become a drag, so the cue waits for mouseUp. A change
    // from the keys cues at once.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        cuePending = true;
    else
        cueSelectedSong();
}

void Content::cellClicked (int row, int, const juce::MouseEvent& e)
{
    if (row < 0 || row >= (int) media.rows.size() || ! e.mods.isPopupMenu())
        return;
    // A right click inside the selection keeps it, so the menu works on all selected files;
    // outside, the clicked row becomes the selection first, without cueing it.
    if (! table.isRowSelected (row))
    {
        const juce::ScopedValueSetter<bool> guard (selectionGuard, true);
        table.selectRow (row);
    }
    cuePending = false;
    songActions.openSongMenu (media.rows[(size_t) row].file, selectedFiles(), nullptr);
}

void Content::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    if (row < 0 || row >= (int) media.rows.size())
        return;
    {
        const juce::ScopedValueSetter<bool> guard (selectionGuard, true);
        table.selectRow (row);
    }
    // The song is started here, so a cue still waiting for mouseUp would load it a second time
    // without playing it.
    cuePending = false;
    startStream (media.rows[(size_t) row].file, true);
}

void Content::returnKeyPressed (int row)
{
    if (row >= 0 && row < (int) media.rows.size())
        startStream (media.rows[(size_t) row].file, true);
}

void Content::deleteKeyPressed (int row)
{
    if (row < 0 || row >= (int) media.rows.size())
        return;
    // In a playlist the songs leave only that playlist; in every other view they leave the
    // library.
    if (media.view == PlayerLib::playlistView)
        songActions.removeFromPlaylist (selectedFiles());
    else
        songActions.removeFromLibrary (selectedFiles());
}

void Content::cueSelectedSong()
{
    cuePending = false;
    const auto files = selectedFiles();
    if (files.isEmpty())
        return;
    // With several rows selected, the first file is the one that counts.
    selectedSong = files[0];
    // A playing song is not interrupted: the newly selected one only shows its waveform and a
    // hint. Selecting the playing song itself changes nothing on screen.
    if (playerPlaying())
    {
        if (selectedSong != player.currentSong)
        {
            loadWaveform (selectedSong);
            setStatus (juce::File (selectedSong).getFileNameWithoutExtension() + tr (". The playing song goes on; Enter or Play plays this one."));
        }
        return;
    }
    startStream (selectedSong, false);
}

//==================================================================================================
void Content::mouseDown (const juce::MouseEvent& e)
{
    drag.mouseDown (e);
}

void Content::mouseDrag (const juce::MouseEvent& e)
{
    drag.mouseDrag (e);
}

void Content::mouseUp (const juce::MouseEvent& e)
{
    drag.mouseUp (e);
}

//==================================================================================================
void Content::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, so the tint and frame lie over the table and side list too.
    if (! drag.fileDragOver)
        return;
    g.fillAll (juce::Colour (selection).withAlpha ((juce::uint8) 0x2E));
    g.setColour (juce::Colour (selection));
    g.drawRect (getLocalBounds(), 3);
}

bool Content::isMediaFile (const juce::File& file)
{
    return PlayerLib::isImportableFile (file);
}

bool Content::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One usable file or folder is enough to accept the whole drag. The path is checked first
    // because juce::File expects an absolute one.
    for (const auto& f : files)
        if (juce::File::isAbsolutePath (f) && (juce::File (f).isDirectory() || isMediaFile (juce::File (f))))
            return true;
    return false;
}

void Content::fileDragEnter (const juce::StringArray&, int x, int y)
{
    drag.fileDragOver = true;
    drag.updateDropTarget (x, y);
    // updateDropTarget repaints at most the side list; the tint over the whole window needs this
    // repaint as well.
    repaint();
}

void Content::fileDragMove (const juce::StringArray&, int x, int y)
{
    drag.updateDropTarget (x, y);
}

void Content::fileDragExit (const juce::StringArray&)
{
    drag.fileDragOver = false;
    // Left set, this row would stay lit, and the next plain click on a song would count in
    // SongDrag::mouseUp as a drop on that playlist.
    drag.dropSideRow = -1;
    drag.newPlaylistHover = false;
    sideList.repaint();
    repaint();
}

void Content::filesDropped (const juce::StringArray& files, int x, int y)
{
    drag.fileDragOver = false;
    // Worked out again for the point of the drop, then copied out before the marks are cleared.
    // Over a playlist the import gets its name; elsewhere the name is empty and newPlaylists tells
    // whether to make playlists.
    drag.updateDropTarget (x, y);
    const auto playlist = drag.dropSideRow >= 0 ? media.sideRows[(size_t) drag.dropSideRow].key : juce::String();
    const bool newPlaylists = drag.newPlaylistHover;
    drag.dropSideRow = -1;
    drag.newPlaylistHover = false;
    sideList.repaint();
    repaint();
    songImport.importFiles (files, playlist, newPlaylists);
}

void Content::addToPlaylist (const juce::String& name, const juce::StringArray& files)
{
    // Checked before the undo step is taken, so an unknown name leaves no step behind.
    if (media.library.findPlaylist (name) == nullptr)
        return;
    media.pushLibraryUndo (tr ("Add to Playlist"), 0);
    // Looked up again, so the pointer comes from the library as it stands after the undo step was
    // taken.
    auto* playlist = media.library.findPlaylist (name);
    int added = 0;
    for (const auto& f : files)
    {
        const auto key = media.resolvePath (juce::File (f));
        // Songs already in the playlist are skipped, as are repeats within files, since the first
        // one is in the list by then. Three files of which one is there already give "2 song(s)
        // added".
        if (! playlist->items.contains (key))
        {
            playlist->items.add (key);
            ++added;
        }
    }
    media.save();
    setStatus (juce::String (added) + tr (" song(s) added to ") + name);
    // Only when this playlist is the one shown do the table's rows need to change.
    if (media.view == PlayerLib::playlistView && media.viewKey == name)
        media.refreshSongList ({});
}
} // namespace RecorderUi
