#pragma once

// RecorderUi::Content: the body of the Media window. It holds the song library
// (PlayerLib::MediaLibrary), the player (PlayerLib::Player), the import
// (PlayerLib::SongImport), the waveform maker and every control of the window:
// the top keys, the transport band (keys, display, meter, volume), the
// waveform, the side list, the search box and song table, and the status
// line. It answers the hosts of the library, the player and the import, and
// reaches the mixer only through its RecorderUi::Host record. Its sections
// hold the rest: the takes and Retrospective Record (TakesSection), the song
// menu and its actions (SongActions), song drags and the drop target
// (SongDrag), the video window (VideoSection) and the Lyrics and lyrics
// editor windows (LyricsSection). The controls they work on stay children of
// the content, so its layout, painting and focus order are its own.
//
// RecorderContent.cpp holds the construction, the layout, the timer, the
// transport, the status line, the volume and Auto Gain, the host answers, the
// choosers and the playlist files; SongTable.cpp the song table, the side
// list, the mouse and file drop callbacks and the column layout.
//
// The 20 Hz timer is the window's pulse: it keeps keys and displays in step
// with the engine, saves library changes reported by background jobs 10
// ticks after the last one, starts a song at a pending position and goes on
// to the next song (or loops) at a song's end, and runs the video window's
// follow step (VideoSection). Every asynchronous answer
// (menus, choosers, posted steps) holds a SafePointer and does nothing once
// the window has gone. Message thread only.

#include "media/import/PlaylistFiles.h"
#include "media/import/SongImport.h"
#include "media/library/MediaLibrary.h"
#include "media/player/Player.h"
#include "media/player/WaveMaker.h"
#include "media/ui/FolderFieldTyping.h"
#include "media/ui/LyricsSection.h"
#include "media/ui/ProKey.h"
#include "media/ui/RecorderHost.h"
#include "media/ui/SmoothScroller.h"
#include "media/ui/SongActions.h"
#include "media/ui/SongDrag.h"
#include "media/ui/StatusLine.h"
#include "media/ui/StatusText.h"
#include "media/ui/StereoMeter.h"
#include "media/ui/TakesSection.h"
#include "media/ui/TransportLcd.h"
#include "media/ui/VideoSection.h"
#include "media/ui/VolumeKnob.h"
#include "media/ui/ZoomWave.h"
#include "ui/controls/PopOutWindow.h"
#include "ui/look/text/Translation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace RecorderUi
{
/** The width a song-table column needs to show its (translated) name whole, sort arrow included;
    the columns open at least this wide, up to their largest width. */
int headerNameWidth (const juce::String& name, int headerHeight);

/** What one Media window hands the next within a run. */
struct MediaWindowMemory
{
    int view = 0;
    juce::String viewKey;
    int sortColumn = 1;
    bool sortForwards = true;
    bool shuffle = false;
    /** The song the window held when it closed. */
    juce::String song;
    /** Set by the first window of the run once it took the library's last view. */
    bool restored = false;
};
MediaWindowMemory& mediaWindowMemory();

class Content : public juce::Component,
                public juce::Timer,
                public juce::TableListBoxModel,
                public juce::FileDragAndDropTarget,
                private PlayerLib::LibraryHost,
                private PlayerLib::PlayerHost,
                private PlayerLib::ImportHost
{
public:
    static constexpr int defaultWidth = 1000, defaultHeight = 640;
    static constexpr int timerHz = 20;
    /** Ticks after the last background library change before it is saved. */
    static constexpr int librarySaveTicks = 10;

    explicit Content (Host host);
    ~Content() override;

    // ---- component, timer, table model, file drop --------------------------------------------
    void resized() override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int w, int h, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int w, int h, bool selected) override;
    void cellClicked (int row, int column, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int column, const juce::MouseEvent&) override;
    void sortOrderChanged (int column, bool forwards) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The text of a table cell (column 1 shows the number even for the playing song). */
    juce::String cellText (int row, int column);

    // ---- songs: cueing, dragging, dropping ---------------------------------------------------
    /** Prepares the first selected song (loads it when nothing plays, else shows its waveform). */
    void cueSelectedSong();
    /** An existing file, not a folder, not hidden, with an importable extension. */
    static bool isMediaFile (const juce::File& file);
    /** Adds files to the playlist named exactly name, as one undo step; reports the count. */
    void addToPlaylist (const juce::String& name, const juce::StringArray& files);

    /** Reads a chosen playlist file (or music library) on the reader thread; found playlists go to the import. */
    void readListFile (const juce::File& file, bool musicLibrary) override;
    /** Writes the export, making the name end in ".m3u8" unless it ends in ".m3u". */
    void writePlaylistFile (const juce::File& file, const std::vector<PlayerLib::PlaylistEntry>& entries) override;

    // ---- window keys -------------------------------------------------------------------------
    /** Seeks the loaded song by seconds (clamped to its frames). */
    void seekBy (double seconds);
    /** 820 x 560 around the present centre, the first columns, the whole waveform. */
    void resetWindow();
    /** Saves the column layout once columnTicks reached a second of quiet. */
    void timerColumns();
    /** Hands the transport display what plays or records now: every timer tick, and at once
        when a take starts or ends, so the display never shows a take that is over. */
    void showTransportState();

    // ---- transport ---------------------------------------------------------------------------
    void playOrPause();
    void stopPressed();
    void setLoop (bool on);
    void showPlayMenu (juce::Component* anchor);
    /** Item 1 "Loop playback" (ticked while loop is on), then the learn items of "app/mediaPlay" from 100. */
    juce::PopupMenu playMenu() const;
    /** Plays the song step rows from the current one (+1 next, -1 previous); with Shuffle a
        random other row. The list does not wrap. */
    void playNeighbour (int step);
    /** The end of a song reached with Loop off: the next row plays, and a song that then cannot
        be read is skipped as the list goes on (a song the user picks stops with the message). */
    void advanceAfterEnd();
    /** Runs a media action: 0 prev, 1 play, 2 stop, 3 rec, 4 next, 5 loop, 6 shuffle, 7 back, 8 forward. */
    void runMediaAction (int action);
    bool isCurrentSongLoaded() const { return player.isCurrentSongLoaded(); }
    /** The window's own keys (Space plays); true when used. */
    bool handleKey (const juce::KeyPress& key);

    // ---- status, outputs, sources, volume ----------------------------------------------------
    void setStatus (const juce::String& text) override;
    void holdStatus (const juce::String& text) override;
    void releaseHeldStatus() override;
    /** Puts text in the status label, laying the window out again when it takes another number
        of lines. */
    void showStatusText (const juce::String& text);
    /** Writes the outputs key's caption; true when it changed (and the key was repainted). */
    bool updateOutputsKey();
    void rebuildSourceBox();
    void refreshVolumeDisplay();
    void applyAutoGain() override;
    void setAutoGain (bool on);
    void showAutoTargetMenu (juce::Component* anchor);
    /** The target menu: its header, then -14, -16, -18 and -23 LUFS (ids 14, 16, 18, 23), the
        one nearest the stored target ticked. */
    juce::PopupMenu autoTargetMenu() const;
    /** A choice of the target menu (0: none): stored, applied, saved and said in the status line. */
    void chooseAutoTarget (int id);
    /** Loads the cached waveform of path into the view, or shows that it is being made. */
    void loadWaveform (const juce::String& path);
    /** Notes that no reader opens path; the waveform area says so when it shows that song. */
    void noteUnreadable (const juce::String& path);
    /** True when the loaded song's stream could not open it. */
    bool currentSongFailed() const;
    /** The chooser "Open audio or video files"; the chosen files go to the import. */
    void chooseFiles();
    /** The player position in seconds; 0 without a length. */
    double positionSeconds() const;

    // ---- takes and Retrospective Record -----------------------------------------------------
    /** REC: starts a take of the armed channels (or of the retrospective ring's source). */
    void startTakes();
    /** Ends a running take: files closed, the take listed and cued, converted when chosen. */
    void finishTakes();
    /** The takes and Retrospective Record: the take recorder, its menu and its messages. */
    TakesSection recorder { *this };

    // ---- members -----------------------------------------------------------------------------
    Host host;
    PlayerLib::MediaLibrary media { static_cast<PlayerLib::LibraryHost&> (*this) };
    PlayerLib::Player player { static_cast<PlayerLib::PlayerHost&> (*this) };
    PlayerLib::WaveMaker waveMaker;
    PlayerLib::SongImport songImport { static_cast<PlayerLib::ImportHost&> (*this), media };
    PlayerLib::LoudnessMemo loudnessCache;
    std::vector<SourceOption> sources;

    juce::Label volumeLabel;
    juce::ComboBox sourceBox;
    juce::TextButton outputsKey;
    VolumeKnobControl volumeKnob;
    ProToggle pinKey { tr ("PIN") }, lyricsKey { tr ("LYRICS") }, videoKey { tr ("VIDEO") }, autoGainKey { tr ("AUTO GAIN") };
    juce::TextButton autoTargetKey;
    ProKey recKey { tr ("Record"), ProKey::record }, stopKey { tr ("Stop"), ProKey::stop }, playKey { tr ("Play"), ProKey::play },
        loopKey { tr ("Loop"), ProKey::loop }, backKey { tr ("Back 5 seconds"), ProKey::back5 },
        forwardKey { tr ("Forward 5 seconds"), ProKey::forward5 };
    TransportLcd lcd;
    StereoMeter meter;
    juce::TextButton resetKey, cancelImportKey;
    ProToggle onTopKey { tr ("ON TOP") };
    juce::TextButton openKey;
    juce::TableListBox table { "songs", this };
    juce::ListBox sideList { "library" };
    juce::TextEditor searchBox;
    PlayerLib::ZoomWave waveform;
    ProKey prevKey { tr ("Previous song"), ProKey::previous }, nextKey { tr ("Next song"), ProKey::next },
        shuffleKey { tr ("Shuffle"), ProKey::shuffle };
    StatusText statusLabel;
    /** What statusLabel shows: the latest message and a held report of lost or kept data. */
    StatusLine statusLine;
    /** The lines the status band is laid out for. */
    int statusLines = 1;

    /** Set while the window is being destroyed: a take it finishes is not cued. */
    bool closing = false;
    bool libraryDirty = false;
    int libraryTicks = 0;
    /** The stream whose settled length was last given to the library. */
    std::weak_ptr<PlayerStream> lengthNotedFor;
    int lyricsSeen = 0;
    juce::String readErrorPath;
    /** The song the list went on to by itself at the end of the one before; empty once the
        user starts one. */
    juce::String advancedInto;
    /** The songs the list skipped since a song last played, for the status line. */
    juce::StringArray skippedSongs;
    /** Songs that no reader opened (the player's stream or the waveform maker found so): the
        waveform area says so, until the song opens again. */
    juce::StringArray unreadableSongs;
    /** Seconds to start the loaded song at once its length is known; negative for none. */
    double pendingSeek = -1.0;
    bool selectionGuard = false;

    /** The song selected and cued in the list, whose waveform the window shows. */
    juce::String selectedSong;
    /** Song dragging and file drops. */
    SongDrag drag { *this };
    /** A click changed the selection: the song is cued on release, unless the click became a
        drag or a menu. */
    bool cuePending = false;
    /** The column layout as first built, and its saving after a burst of changes. */
    juce::String defaultColumns;
    bool columnsDirty = false, columnsRestoring = false;
    int columnTicks = 0;
    static constexpr int columnSaveTicks = 20;

    /** The song menu and its actions. */
    SongActions songActions { *this };

    /** Saves the column layout when the user changes it. */
    class ColumnWatch : public juce::TableHeaderComponent::Listener
    {
    public:
        explicit ColumnWatch (Content& c) : content (c) {}
        void tableColumnsChanged (juce::TableHeaderComponent*) override { changed(); }
        void tableColumnsResized (juce::TableHeaderComponent*) override { changed(); }
        void tableSortOrderChanged (juce::TableHeaderComponent*) override {}

    private:
        void changed();
        Content& content;
    };
    ColumnWatch columnWatch { *this };

    SmoothList::Scroller tableScroller, sideScroller;

    /** The video window (VideoSection.cpp). */
    VideoSection video { *this };
    /** The Lyrics window and the lyrics editor window (LyricsSection.cpp). */
    LyricsSection lyrics { *this };

    /** The five glass panels resized computes and paint draws. */
    juce::Rectangle<int> transportPanel, wavePanel, sidePanel, tablePanel, statusPanel;

    /** Whether the media input plays something loaded. */
    bool playerPlaying() const;
    /** Frames and rate of what the media input holds; zero when unknown. */
    std::pair<int64_t, double> loadedLength() const;

private:
    // The sections are parts of this window: they reach its host answers and private steps.
    friend class TakesSection;
    friend class VideoSection;
    friend class LyricsSection;
    friend class SongActions;
    friend class SongDrag;

    // LibraryHost, PlayerHost, ImportHost
    juce::File playerFolder() override;
    void syncKaraoke() override;
    void enqueueWaveform (const juce::File& file) override;
    void startTagReading() override;
    void startStream (const juce::String& path, bool play) override;
    bool takesRecording() override { return recorder.isRecordingTakes(); }
    void songListChanged() override;
    void sideListChanged() override;
    void selectSongRow (int row) override;
    juce::StringArray selectedFiles() override;
    void selectSongFiles (const juce::StringArray& files) override;
    AudioEngine* mediaInput() override { return host.mediaInput; }
    bool retroUsesPlayer() override { return host.retroUsesPlayer != nullptr && host.retroUsesPlayer(); }
    void songLoaded (const juce::String& path) override;
    void repaintSongs() override { table.repaint(); }
    void countPlay (const juce::String& path) override;
    /** Gives the library the loaded stream's length (seconds) once the decoder has settled it. */
    void noteSettledLength (double seconds);
    void showCancelImport (bool shown) override;
    void showNoAudioFolders (const juce::String& message) override;
    void askImport (const juce::String& message, int preselected, std::function<void (int)> onAdd) override;
    void askName (const juce::String& title, const juce::String& message, const juce::String& text,
                  std::function<void (const juce::String&)> onOk) override;
    void chooseFolders (const juce::String& playlistName) override { songImport.chooseFolders (playlistName); }
    void importFolder() override { songImport.chooseFolders ({}); }
    void chooseFile (const PlayerLib::FileRequest& request, std::function<void (const juce::File&)> onChosen) override;
    void chooseFolderPaths (const juce::String& title, std::function<void (const juce::StringArray&)> onChosen) override;

    void seekToFrame (int64_t frame);
    void saveLibraryNow();
    void timerEndOfSong();
    void rememberState();
    /** Collected playlists of a read file go to the import, or a status says none was found. */
    void importCollected (const std::vector<PlayerLib::CollectedPlaylist>& playlists);

    std::unique_ptr<juce::FileChooser> chooser;
    /** Typing in the folder chooser's file field, while that chooser is open. */
    std::unique_ptr<FolderFieldTyping> folderTyping;

    class SideModel;
    std::unique_ptr<SideModel> sideModel;
    /** Reads large playlist files and music libraries away from the message thread. */
    std::unique_ptr<PlayerLib::JobThread> listReader;
    /** The waveform maker's work lists as the cells last read them, and when (ms counter, 0 never). */
    juce::StringArray waveWork;
    juce::uint32 waveWorkTaken = 0;
};
} // namespace RecorderUi
