#pragma once

// What the media library asks of the window that shows it: the Player folder,
// the status line, the song table and side list, the dialogs and choosers,
// and the neighbours it hands work to (lyrics, waveforms, tags, the player,
// the playlist files and the folder import). Every method has a default that
// means "not available here". Message thread.

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace PlayerLib
{
/** One song of an exported playlist. */
struct PlaylistEntry
{
    juce::String path;
    /** "artist - title", or the title alone. */
    juce::String text;
    int seconds = 0;
};

/** A file chooser to open: title (translated), patterns such as "*.xml", the
    folder or file it starts at, and whether it saves (warning before it
    overwrites) rather than opens one file. */
struct FileRequest
{
    juce::String title, patterns;
    juce::File start;
    bool save = false;
};

struct LibraryHost
{
    virtual ~LibraryHost() = default;

    /** The folder of "Library.json" and the copied songs; none when unknown. */
    virtual juce::File playerFolder() { return {}; }
    /** Shows text (translated) in the status line. */
    virtual void setStatus (const juce::String&) {}
    /** Shows text (translated) that reports lost or kept data: routine messages that follow do
        not put it out of view for long. */
    virtual void holdStatus (const juce::String& text) { setStatus (text); }
    /** The held text no longer holds (the file it said was not written has been): it goes. */
    virtual void releaseHeldStatus() {}

    /** Hands the "Karaoke" playlist to the lyrics engine; called after every save. */
    virtual void syncKaraoke() {}
    /** Asks for the waveform of a song file (queued at the back). */
    virtual void enqueueWaveform (const juce::File&) {}
    /** Starts reading the tags of the songs that need them. */
    virtual void startTagReading() {}
    /** Starts the player on a song file, playing when play is set. */
    virtual void startStream (const juce::String& /*path*/, bool /*play*/) {}
    /** True while takes of armed channels are being recorded. */
    virtual bool takesRecording() { return false; }

    /** The song rows changed: the table takes them and repaints. */
    virtual void songListChanged() {}
    /** The side rows or the shown view changed: the side list repaints. */
    virtual void sideListChanged() {}
    /** Selects table row alone and scrolls to it, without cueing its song. */
    virtual void selectSongRow (int /*row*/) {}
    /** The files of the selected rows, in row order. */
    virtual juce::StringArray selectedFiles() { return {}; }
    /** Selects every row whose file is in files, and no other, without cueing. */
    virtual void selectSongFiles (const juce::StringArray&) {}

    /** Asks for a playlist name with title and the message "Playlist name:"
        (both translated), starting with text; calls onOk with the typed text
        when the user confirms. Never blocks. */
    virtual void askName (const juce::String& /*title*/, const juce::String& /*message*/, const juce::String& /*text*/,
                          std::function<void (const juce::String&)> /*onOk*/)
    {
    }
    /** Opens a file chooser; onChosen gets the file, never called when none is chosen. */
    virtual void chooseFile (const FileRequest&, std::function<void (const juce::File&)> /*onChosen*/) {}
    /** Reads a chosen playlist file, or a music library XML when musicLibrary is set. */
    virtual void readListFile (const juce::File&, bool /*musicLibrary*/) {}
    /** Writes entries as a playlist file. */
    virtual void writePlaylistFile (const juce::File&, const std::vector<PlaylistEntry>&) {}
    /** Lets the user choose folders: added to the playlist named, or each
        imported as a new playlist when the name is empty. */
    virtual void chooseFolders (const juce::String& /*playlistName*/) {}
    /** The side list's "+ Import Folder". */
    virtual void importFolder() {}
};
} // namespace PlayerLib
