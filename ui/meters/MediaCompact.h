#pragma once

// SideDocks::MediaCompact: the Player pinned into the right column. It owns no
// player, library or song list: everything it shows and does goes through the
// Media window's content, which it asks for through getContent on every use
// and never keeps, so it goes on working when the Media window is closed and
// opened again, and it shows "No song loaded" while there is none.
//
// From top to bottom: a heading with the open and unpin keys, the volume row,
// the two-line display, the lyric line, the waveform, nine transport keys,
// Auto Gain with its target, VIDEO and LYRICS, the list heading with the list
// chooser, SORT and OPEN, a search box and the song list it paints itself
// (column strip, 30-pixel rows, two scroll bars). The list hit-tests its own
// rows and columns: a header click sorts, an edge drag resizes the column in
// the Media window's table, rows select in that table, a double-click plays,
// a right-click opens the song menu, selected rows drag to a new place, and
// dropped files are imported into the list shown.
//
// A 15 Hz timer polls the content (60 Hz while the list scrolls smoothly,
// doing the other work on every fourth tick). CompactPlayer holds the
// operations on the content the panel uses beyond the Media window's own.
// Message thread only.

#include "media/ui/ProKey.h"
#include "media/ui/RecorderContent.h"
#include "media/ui/SubtitleBar.h"
#include "media/ui/ZoomWave.h"
#include "ui/controls/FineSlider.h"
#include "ui/controls/ShiftWheelOnly.h"
#include "ui/controls/ValueEntry.h"
#include "ui/meters/SideDockWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace CompactPlayer
{
/** A column of the compact list: its id, x from the first column's start, and width. */
struct Column
{
    int id = 0, x = 0, width = 0;
};

/** The untranslated header name of column id 1..8 ("#", "Name", ... "Plays"); empty otherwise. */
juce::String columnName (int id);

/** A cell's text is drawn only where at least this much of it shows: a column the view's edge
    cuts to a letter or two shows nothing rather than a letter per row. */
constexpr int minCellTextWidth = 24;
/** The width a cell's (or a column name's) text gets when it starts at textX, may take textWidth
    and the view ends at viewRight: cut to the view with room for the ellipsis, 0 when too little shows. */
int cellTextWidth (int textX, int textWidth, int viewRight);

/** The text of a song's cell in columns 3..8 (artist, album, genre, length, date added as the
    Media list writes it, plays when any); empty for the others. */
juce::String cellText (const PlayerLib::SongRow& song, int id);

/** The song whose waveform the Media window shows: the cued one, else the loaded one. */
juce::String shownFile (const RecorderUi::Content& c);
/** True while the media input plays something (a take or a song). */
bool isPlaying (const RecorderUi::Content& c);
/** Frames and rate of what the media input holds; zeros when unknown. */
std::pair<juce::int64, double> loadedLength (const RecorderUi::Content& c);
/** The selected song files of the Media window's table, in row order. */
juce::StringArray selectedFiles (const RecorderUi::Content& c);
/** Loads path into the player as the Media window does (the cue follows it). */
void startSong (RecorderUi::Content& c, const juce::String& path, bool play);

/** Title, then " - " and the artist when there is one; the file name without its extension
    for a song the library does not hold; empty while the current song is not loaded. */
juce::String nowPlayingText (RecorderUi::Content& c);
/** Seeks the loaded song when it is the one shown; else loads the shown song to start at
    seconds (the start is kept only when the stream did start). */
void seekOrLoad (RecorderUi::Content& c, double seconds);
/** The playhead in seconds, or -1e9 when the shown song is not the one playing. */
double playheadSeconds (const RecorderUi::Content& c);

/** Selects row as a list does with mods on a press (or on the release that ends a plain click on
    a selected row, which keeps that row alone); a row outside the rows is ignored. */
void compactSelectRow (RecorderUi::Content& c, int row, juce::ModifierKeys mods, bool release = false);
/** Selects every row without cueing and says how many. */
void selectAll (RecorderUi::Content& c);
/** Sorts by column id: the same column again reverses, another starts ascending. */
void compactSortByColumn (RecorderUi::Content& c, int id);
/** "Sort by Name, ascending": the name of the id clamped to 1..8. */
juce::String sortStatus (int id, bool ascending);

/** The Player's key commands through the main window's key-to-command lookup: undo, redo,
    select all and play. False when the key is none of them or no lookup is installed. */
bool handleKey (RecorderUi::Content& c, const juce::KeyPress& key);
using KeyCommandLookup = juce::String (*) (const juce::KeyPress&);
/** The lookup the main window installs; null until then. */
KeyCommandLookup& keyCommandLookup();

/** The playlist OPEN and drops add to: the shown playlist when it still exists, else none. */
juce::String targetPlaylist (const RecorderUi::Content& c);
/** False (with the remote-help hook called) while remote help holds the file dialogs. */
bool fileDialogsAllowed();

/** The sort menu: "SORT BY", then the eight columns, the sorted one ticked with its arrow. */
juce::PopupMenu sortMenu (const RecorderUi::Content& c);
/** The list chooser: the lists, artist, album and genre submenus, "PLAYLISTS" once, and the
    three actions; rowIndices maps item ids 1..n to side rows. */
juce::PopupMenu viewMenu (const RecorderUi::Content& c, std::vector<int>& rowIndices, juce::String& shownPlaylist);
/** A result of the list chooser (the folder actions ask the remote-help gate first). */
void applyViewMenuResult (RecorderUi::Content& c, int id, const std::vector<int>& rowIndices, const juce::String& shownPlaylist,
                          const std::function<void()>& onChosen);
/** Columns 1..8 ticked when shown ("Name" always, and disabled), then 100 "Reset Columns". */
juce::PopupMenu columnMenu (const RecorderUi::Content& c);
void applyColumnMenuResult (RecorderUi::Content& c, int id);
} // namespace CompactPlayer

namespace SideDocks
{
/** Whole minutes and seconds, each at least two digits: "00:00", "01:05", "100:00". */
juce::String formatMinSecPadded (double seconds);

class MediaCompact : public juce::Component,
                     public juce::FileDragAndDropTarget,
                     public juce::Timer,
                     public juce::ScrollBar::Listener
{
public:
    static constexpr int rowHeight = 30, headingHeight = 22, timerHz = 15, smoothHz = 60;
    /** The lyric line and the waveform share one row of 52 pixels while lyrics show. */
    static constexpr int waveRowHeight = 52, lyricLineHeight = 24;
    /** Below this panel width the four toggles stand in two rows. */
    static constexpr int twoToggleRowsBelow = 272;
    static constexpr juce::uint32 stripColour = 0xff1a1a1d;

    MediaCompact();
    ~MediaCompact() override;

    std::function<RecorderUi::Content*()> getContent;
    std::function<void()> onOpenMediaWindow;
    std::function<void()> onUnpin;
    std::function<void()> onLayoutChanged;
    bool folded = false;
    Heading heading;
    SmallButton openButton { {}, SmallButton::Icon::expand };
    SmallButton unpinButton { juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) };
    juce::OwnedArray<RecorderUi::ProKey> transportKeys;
    RecorderUi::ShiftWheelOnly<ValueEntry::TypeInOnDoubleClick<FineSlider>> volumeSlider;
    juce::Rectangle<int> volLabelArea, volValueArea, lcdArea, waveArea, listArea;
    Karaoke::SubtitleBar subtitleBar;
    juce::Rectangle<int> headerArea;
    juce::ScrollBar columnScrollBar { false };
    float columnScroll = 0.0f;
    int resizingColumn = 0;
    int resizeStartWidth = 0, resizeStartX = 0;
    juce::ScrollBar rowScrollBar { true };
    RecorderUi::ProToggle autoGainToggle;
    juce::TextButton autoTargetButton;
    juce::TextButton playlistHeading;
    juce::TextButton listChooser;
    juce::TextButton addButton;
    juce::TextButton sortButton;
    RecorderUi::ProToggle videoToggle;
    RecorderUi::ProToggle lyricsToggle;
    bool fileDragOver = false;
    juce::TextEditor searchBox;
    PlayerLib::ZoomWave zoomWave;
    int shownWaveStamp = -1;
    std::vector<int> rowSongs;
    int rowCount = 0;
    int playingRow = -1;
    int pressedRow = -1;
    int dropRow = -1;
    int tickCount = 0;
    bool draggingRows = false;
    bool scrollAnimating = false;
    float scrollOffset = 0.0f;
    float scrollTarget = 0.0f;

    /** The one song-list fold of every compact player. */
    static inline bool playlistCollapsed = false;

    /** The transport keys: kind, untranslated label, action, learn target. */
    struct KeySpec
    {
        int kind;
        const char* label;
        int action;
        const char* learnId;
    };
    static const KeySpec keySpecs[9];

    RecorderUi::Content* content() const { return getContent != nullptr ? getContent() : nullptr; }

    /** The heading's click: folds or opens the panel. */
    void toggleFold();
    /** The list heading's click: collapses or expands the song list. */
    void toggleList();

    void rebuildRows();
    void syncRowScrollBar();
    void updateColumnScroll();
    std::vector<CompactPlayer::Column> visibleColumns() const;
    void refreshLabels();
    void scrollToRow (int row);
    void addDroppedFiles (RecorderUi::Content& c, const juce::StringArray& files);
    void applyScrollBarColours();

    /** The transport key width at panel width w. */
    static int keyWidthFor (int w);
    /** The two display lines as painted (line 2 with its times and the waveform note). */
    std::pair<juce::String, juce::String> lcdLines() const;
    /** The gain column's text for a song: "+6.0 dB", "0.0 dB", "-" when not measured. */
    static juce::String gainText (double target, bool known, double lufs, double peak);
    /** The derived colours: the faint separator and the bright selection. */
    static juce::Colour faintSeparator (juce::Colour border);
    static juce::Colour brightSelection (juce::Colour selection);
    /** The scroll thumb for a section background when the theme sets none. */
    static juce::Colour autoThumb (juce::Colour sectionBackground);
    /** The visible width of the columns for panel width w. */
    int columnViewWidth() const;
    int columnsTotal() const;
    int maxScroll() const;
    /** The column whose right edge lies within 4 pixels of panel x, or 0. */
    int columnEdgeAt (int x) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;
    void timerCallback() override;
    /** One pass of the timer's work (the timer runs it only while the panel is on screen). */
    void tick();

private:
    void stopSmooth();
    void clampScroll();
    void setRowScrollRange();
    void searchChanged();
    void searchReturn();
    void chooseFiles (const juce::String& playlist);
    void paintRows (juce::Graphics& g, RecorderUi::Content& c);
    void paintStrip (juce::Graphics& g, RecorderUi::Content& c);

    std::unique_ptr<juce::FileChooser> chooser;
    juce::Point<int> pressPoint;
    /** What rowSongs was last built from: the content's rows version and the search text. */
    int builtRowsVersion = -1;
    juce::String builtSearch;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MediaCompact)
};
} // namespace SideDocks
