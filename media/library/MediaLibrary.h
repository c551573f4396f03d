#pragma once

// PlayerLib::MediaLibrary: the Media window's library behaviour without its
// components: loading and saving "Library.json", the song-list refresh of the
// shown view, the undo history of library edits, the side list and the
// playlist and view menus' actions. The window owns one, answers its
// LibraryHost and forwards its own members to it.
//
// Every edit follows one pattern: push an undo step, change the library,
// save (which also hands the "Karaoke" playlist to the lyrics engine),
// rebuild the side list and refresh the song list as the action needs.
// Message thread only; dialog and chooser answers arrive through the host and
// are dropped once the library is gone.

#include "media/library/Library.h"
#include "media/library/LibraryHost.h"
#include "media/library/PlaylistMenu.h"
#include "media/library/SideList.h"
#include "media/library/SongList.h"

namespace PlayerLib
{
class MediaLibrary
{
public:
    explicit MediaLibrary (LibraryHost& host);
    ~MediaLibrary();

    /** Steps at most kept on the undo stack by pushLibraryUndo. */
    static constexpr int maxUndoSteps = 50;

    /** Reads "Library.json" from the Player folder, empties the undo history,
        adds an empty "Karaoke" playlist when none has that name (saving then),
        hands karaoke over, takes the last view and builds the side list. An
        unusable file is kept aside and reported in the status line. */
    void open();

    /** Saves a change the user made into the Player folder and hands karaoke
        over. False when the file could not be written. */
    bool save();
    /** save for what the program found by itself (the Player folder's files, tags and lengths,
        play counts, the view shown, the "Karaoke" playlist added at the start): after a damaged
        file was read in part, these stay in memory and the file is left as it was until the
        user's first change saves them all. */
    bool saveFoundChanges();

    /** The library key of file (bare name inside the Player folder). */
    juce::String resolvePath (const juce::File& file);
    /** The true length of a song learned while it played: stored in the library and shown in
        its rows when it differs from the length the library holds by more than a hundredth of
        a second (a song without one waits for its tags). True when something changed: the
        caller saves the library. */
    bool noteTrueLength (const juce::File& file, double seconds);
    /** One more play of the song: counted, saved and shown in its rows at once. False for a
        file the library does not hold. */
    bool countPlay (const juce::File& file);
    juce::File fileOf (const juce::String& key);
    /** Takes the song of key out of songs, order and every playlist, for a file the
        program itself moved away (to the Trash, or replaced by a converted take); the
        refresh never does this for a file it does not find. True when it was there.
        The caller saves. */
    bool forgetSong (const juce::String& key);

    /** Records the shown view, brings the library in step with the Player
        folder (saving when anything changed), asks for waveforms, rebuilds and
        sorts rows, starts tag reading and selects selectFile when a row has it. */
    void refreshSongList (const juce::String& selectFile);
    /** Stores the shared search text and refreshes; with announce, reports the song count. */
    void setSearchText (const juce::String& text, bool announce);

    void pushLibraryUndo (const juce::String& label, int restoreTags);
    void clearLibraryUndo();
    /** Put back the newest undo (redo) step; false when there is none or takes are recorded. */
    bool undo();
    bool redo();
    /** Puts snapshot back, keeping play counts, and tags unless it restores them. */
    void applyLibrarySnapshot (const LibrarySnapshot& snapshot);

    /** Asks for a new playlist's name (name empty; it starts with files) or a
        new name for the playlist called name; showNew shows a new playlist. */
    void askPlaylistName (const juce::String& name, const juce::Array<juce::File>& files, bool showNew);
    /** What the name dialog does with the typed text. */
    void applyPlaylistName (const juce::String& name, const juce::String& typed, const juce::StringArray& keys, bool showNew);

    void rebuildSidebar();
    /** A click on side row index: "+ New Playlist" asks for a name, "+ Import
        Folder" goes to the folder import, a header does nothing, any other row
        is shown. */
    void chooseSideRow (int index);
    /** The compact player's view menu chose id; rowIndices maps ids 1..n to side rows. */
    void handleViewMenuResult (int id, const std::vector<int>& rowIndices, const juce::String& shownPlaylist,
                               const std::function<void()>& onChosen);

    std::vector<MenuEntry> playlistMenu (const juce::String& name) const;
    void handlePlaylistMenu (int id, const juce::String& name);
    /** Adds the clipboard's library songs that the playlist lacks. */
    void pastePlaylistSongs (const juce::String& name);
    /** Chooses a playlist file, or the music library XML when musicLibrary is set, for the reader. */
    void chooseListFile (bool musicLibrary);
    /** Chooses where the playlist's file goes and hands its entries to the writer. */
    void exportPlaylist (const juce::String& name);

    Library library;
    /** The shown view (0..7) and its key. */
    int view = allSongs;
    juce::String viewKey;
    /** Sort column id (1..8) and direction of the song table. */
    int sortColumn = 1;
    bool sortForwards = true;
    std::vector<SongRow> rows;
    /** Changes whenever rows is built again (views of the rows cache by it). */
    int rowsVersion = 0;
    std::vector<SideRow> sideRows;
    /** Oldest first. */
    std::vector<LibrarySnapshot> undoStack, redoStack;

private:
    bool undoOrRedo (std::vector<LibrarySnapshot>& from, std::vector<LibrarySnapshot>& to, const juce::String& word);
    /** False (with the hook called) while remote help holds the file dialogs. */
    static bool fileDialogsAllowed();

    LibraryHost& host;
    /** Set while an unusable "Library.json" could not be kept aside: saving would destroy it. */
    bool saveBlocked = false;
    /** Set while "Library.json" was read in part only and the user has changed nothing yet. */
    bool heldUntilEdit = false;
    /** Set while the status line holds a report that says the file is not written until the
        user changes the library: it goes with the first write. */
    bool reportSaysUnwritten = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MediaLibrary)
};
} // namespace PlayerLib
