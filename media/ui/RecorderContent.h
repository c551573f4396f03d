#pragma once

// RecorderUi::Content: the body of the Media window. It holds the song library
// (PlayerLib::MediaLibrary), the player (PlayerLib::Player), the import
// (PlayerLib::SongImport), the waveform maker and every control of the window:
// the top keys, the transport band (keys, display, meter, volume), the
// waveform, the side list, the search box and song table, and the status
// line. It answers the hosts of the library, the player and the import, and
// reaches the mixer only through its RecorderUi::Host record.
//
// The 20 Hz timer is the window's pulse: it keeps keys and displays in step
// with the engine, saves library changes reported by background jobs 10
// ticks after the last one, starts a song at a pending position and goes on
// to the next song (or loops) at a song's end, and runs the video window's
// follow step (RecorderVideo.cpp). Every asynchronous answer
// (menus, choosers, posted steps) holds a SafePointer and does nothing once
// the window has gone. Message thread only.

#include "media/import/PlaylistFiles.h"
#include "media/import/SongImport.h"
#include "media/library/MediaLibrary.h"
#include "media/player/Player.h"
#include "media/player/WaveMaker.h"
#include "media/recording/TakeConversion.h"
#include "media/recording/TakeRecorder.h"
#include "media/ui/FolderFieldTyping.h"
#include "media/ui/LyricsEditorWindow.h"
#include "media/ui/LyricsWindow.h"
#include "media/ui/ProKey.h"
#include "media/ui/RecorderHost.h"
#include "media/ui/SmoothScroller.h"
#include "media/ui/StatusLine.h"
#include "media/ui/StereoMeter.h"
#include "media/ui/TransportLcd.h"
#include "media/ui/VideoWindow.h"
#include "media/ui/VolumeKnob.h"
#include "media/ui/ZoomWave.h"
#include "platform/FileReveal.h"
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
                private PlayerLib::ImportHost,
                public Recording::TakeRecorder::Listener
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
    /** Moves files to just before row dropRow of the shown list (the row count: the end). */
    void moveSelection (const juce::StringArray& files, int dropRow);
    /** An existing file, not a folder, not hidden, with an importable extension. */
    static bool isMediaFile (const juce::File& file);
    /** Sets dropSideRow and newPlaylistHover for a file drag at (x, y), window coordinates. */
    void updateDropTarget (int x, int y);
    /** Adds files to the playlist named exactly name, as one undo step; reports the count. */
    void addToPlaylist (const juce::String& name, const juce::StringArray& files);

    /** Reads a chosen playlist file (or music library) on the reader thread; found playlists go to the import. */
    void readListFile (const juce::File& file, bool musicLibrary) override;
    /** Writes the export, making the name end in ".m3u8" unless it ends in ".m3u". */
    void writePlaylistFile (const juce::File& file, const std::vector<PlayerLib::PlaylistEntry>& entries) override;

    // ---- the song menu and its actions -------------------------------------------------------
    /** Opens the song menu for the selected rows at the first of them (Shift+F10 in the table);
        false when no row is selected. */
    bool showSongMenuForSelection();
    /** The song menu for the selected files; clicked is the right-clicked file. */
    juce::PopupMenu songMenu (const juce::String& clicked, const juce::StringArray& files) const;
    /** Runs song menu item id for the captured clicked file and files. */
    void handleSongMenu (int id, const juce::String& clicked, const juce::StringArray& files);
    void askRename (const juce::String& file);
    /** What the rename dialog does with the typed name. False when nothing was renamed. */
    bool renameSong (const juce::String& file, const juce::String& typed);
    void trashMany (const juce::StringArray& files);
    /** What the Trash dialog does on "Move to Trash". */
    void trashFiles (const juce::StringArray& files);
    void askInfo (const juce::String& file);
    /** What the info dialog does on OK: title, artist, album, genre. */
    void applyInfo (const juce::String& file, const juce::StringArray& fields);
    void removeFromPlaylist (const juce::StringArray& files);
    void removeFromLibrary (const juce::StringArray& files);
    /** Drops file as the cued song when it is not the loaded one. */
    void forgetCuedSong (const juce::String& file);
    /** True when file lies directly in the Player folder. */
    bool inPlayerFolder (const juce::String& file);

    // ---- window keys -------------------------------------------------------------------------
    /** Seeks the loaded song by seconds (clamped to its frames). */
    void seekBy (double seconds);
    /** 820 x 560 around the present centre, the first columns, the whole waveform. */
    void resetWindow();
    /** Saves the column layout once columnTicks reached a second of quiet. */
    void timerColumns();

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
    /** Runs a media action: 0 prev, 1 play, 2 stop, 3 rec, 4 next, 5 loop, 6 shuffle, 7 back, 8 forward. */
    void runMediaAction (int action);
    bool isCurrentSongLoaded() const { return player.isCurrentSongLoaded(); }
    /** The window's own keys (Space plays); true when used. */
    bool handleKey (const juce::KeyPress& key);

    // ---- status, outputs, sources, volume ----------------------------------------------------
    void setStatus (const juce::String& text) override;
    void holdStatus (const juce::String& text) override;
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

    // ---- takes and Retrospective Record (RecorderTakes.cpp) ---------------------------------------
    /** REC: starts a take of the armed channels (or of the retrospective ring's source). */
    void startTakes();
    /** Ends a running take: files closed, the take listed and cued, converted when chosen. */
    void finishTakes();
    /** Drains a running take into its files; the timer calls it on every tick. */
    void pumpTakes();
    bool isRecordingTakes() const { return takes != nullptr && takes->recording(); }
    /** The library's take format. */
    Recording::TakeFormat takeFormat() const;
    juce::String takeFormatLabel() const { return Recording::takeFormatLabel (takeFormat()); }
    /** Converts finished takes into the chosen format on a thread of its own. */
    void convertTakes (const std::vector<juce::File>& files);
    /** The REC key's menu: Retrospective Record, Save the Last 5 Minutes, Save Takes As, learn. */
    juce::PopupMenu retroMenu() const;
    void showRetroMenu();
    /** Runs a REC menu result; on is the Retrospective Record state when the menu opened. */
    void handleRetroMenu (int result, bool on);
    /** Shows the Retrospective Record state on the REC key. */
    void updateRetroKey();
    /** A finished recording: listed and selected, and cued when nothing plays. */
    void addRecording (const juce::File& file);
    /** Converter, prober and trash of take conversions; tests give their own. */
    Recording::ConversionTools conversionTools = Recording::ConversionTools::standard();
    /** The take recorder; null without a retrospective recorder in the host. */
    std::unique_ptr<Recording::TakeRecorder> takes;
    /** Free bytes of the take's volume (0 unknown); empty: the volume's own. A seam for tests. */
    std::function<int64_t (const juce::File&)> takeFreeBytes;
    /** The date and time a take is named after; empty: the clock's. A seam for tests. */
    std::function<juce::Time()> takeNow;
    /** Shows a message box next to the mouse; a seam for tests. */
    std::function<void (bool warning, const juce::String& title, const juce::String& text)> showBox;

    // ---- the video window (RecorderVideo.cpp) ------------------------------------------------
    /** Opens the video window for the loaded song (MP4, MOV or M4V only) or closes it. */
    void showVideo (bool show);
    /** Pins the video into the sidebar or back into its window; with save it stores the
        choice with the player options and says so in the status line. */
    void setVideoPinned (bool pin, bool save);
    /** The follow step, on every tick: opens the window for a video song, closes it for
        anything else, mirrors the player on it and keeps the picture on the player's clock. */
    void followVideo();

    // ---- the Lyrics window and the lyrics editor (RecorderLyrics.cpp) -------------------------
    /** Opens the Lyrics window (true) or closes it (false); the LYRICS toggles call it with their state. */
    void compactShowLyrics (bool show);
    /** Opens the lyrics editor for the loaded song's lyric file, or brings the open one to the front. */
    void showLyricsEditor();
    /** The loaded song as the lyric views read it; forEditor gives it the title without the
        loaded test and a seek. */
    Karaoke::Feed lyricsFeed (bool forEditor);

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
    juce::Label statusLabel;
    /** What statusLabel shows: the latest message and a held report of lost or kept data. */
    StatusLine statusLine;

    /** Set while the window is being destroyed: a take it finishes is not cued. */
    bool closing = false;
    juce::uint32 lastWaveRefreshMs = 0;
    bool libraryDirty = false;
    int libraryTicks = 0;
    /** The stream whose settled length was last given to the library. */
    std::weak_ptr<PlayerStream> lengthNotedFor;
    int lyricsSeen = 0;
    juce::String readErrorPath;
    /** Songs that no reader opened (the player's stream or the waveform maker found so): the
        waveform area says so, until the song opens again. */
    juce::StringArray unreadableSongs;
    /** Seconds to start the loaded song at once its length is known; negative for none. */
    double pendingSeek = -1.0;
    bool selectionGuard = false;

    /** The song selected and cued in the list, whose waveform the window shows. */
    juce::String selectedSong;
    /** Song dragging and file drops. */
    juce::StringArray dragFiles;
    bool songDrag = false, dragMoved = false, newPlaylistHover = false, fileDragOver = false, cuePending = false;
    int dragRow = -1, dropRow = -1, dropSideRow = -1;
    /** The column layout as first built, and its saving after a burst of changes. */
    juce::String defaultColumns;
    bool columnsDirty = false, columnsRestoring = false;
    int columnTicks = 0;
    static constexpr int columnSaveTicks = 20;

    /** Moves a file to the trash; a seam for tests. */
    std::function<bool (const juce::File&)> trashFile;
    /** Starts the file manager; a seam for tests. */
    /** What reveals a song's folder (tests put their own in); empty: xdg-open, watched. */
    platform::ProcessLauncher revealLauncher;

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

    /** Shift+F10 in the song table opens the song menu, so every song action has a key path. */
    class SongKeys : public juce::KeyListener
    {
    public:
        explicit SongKeys (Content& c) : content (c) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;

    private:
        Content& content;
    };
    SongKeys songKeys { *this };
    SmoothList::Scroller tableScroller, sideScroller;

    /** The video window, null while none is open. */
    std::unique_ptr<VideoWindow> videoWindow;
    /** The song whose video the user closed; the follow step does not reopen it. */
    juce::String closedVideoFile;
    /** The Lyrics window and the lyrics editor window, null while closed. */
    std::unique_ptr<Karaoke::LyricsWindow> lyricsWindow;
    std::unique_ptr<Karaoke::LyricsEditorWindow> lyricsEditorWindow;

    /** The five glass panels resized computes and paint draws. */
    juce::Rectangle<int> transportPanel, wavePanel, sidePanel, tablePanel, statusPanel;

    /** Whether the media input plays something loaded. */
    bool playerPlaying() const;
    /** Frames and rate of what the media input holds; zero when unknown. */
    std::pair<int64_t, double> loadedLength() const;

private:
    // LibraryHost, PlayerHost, ImportHost
    juce::File playerFolder() override;
    void syncKaraoke() override;
    void enqueueWaveform (const juce::File& file) override;
    void startTagReading() override;
    void startStream (const juce::String& path, bool play) override;
    bool takesRecording() override { return takes != nullptr && takes->recording(); }
    // TakeRecorder::Listener
    void takeStatus (const juce::String& text, bool announce) override;
    void takeBox (bool warning, const juce::String& title, const juce::String& text) override;
    void takeRunning (bool on) override;
    void takeWave (bool reset) override;
    void takeFinished (const juce::File& first, const std::vector<juce::File>& files) override;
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
    /** Takes a pinned video out of the sidebar, then destroys the window. */
    void destroyVideoWindow();
    void createVideoWindow();
    /** The Video window is always on top when its ON TOP says so, and while the Media window is:
        an always-on-top Media window would cover the window opened from it. */
    void applyVideoOnTop();
    void updateVideoToggle();
    double songLengthSeconds() const;
    /** Empties the media input and shows the empty waveform (the loaded song went away). */
    void unloadSong();
    /** Deselects all and selects the rows of files, each scrolled into view. */
    void restoreSelection (const juce::StringArray& files);
    /** The row of the table under a point in table coordinates, or -1 (the header, outside). */
    int tableRowAt (juce::Point<int> p) const;
    void finishSongDrag();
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
    /** Shows the song menu with its captured context; anchor null: at the mouse. */
    void openSongMenu (const juce::String& clicked, const juce::StringArray& files, juce::Component* anchor);
};
} // namespace RecorderUi
