#pragma once

// RecorderUi::SongActions: the Media window's song menu and what its items do
// (play, rename, info, copy and paste, playlists, removal, reveal, trash,
// undo), and Shift+F10 in the song table, which opens the menu from the keys.
// It works on the library, the player and the table of its Content. Every
// dialog and menu answer holds a SafePointer to the content and does nothing
// once the window has gone. Message thread.

#include "platform/FileReveal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace RecorderUi
{
class Content;

class SongActions
{
public:
    explicit SongActions (Content& c) : content (c) {}

    /** Opens the song menu for the selected rows at the first of them (Shift+F10 in the table);
        false when no row is selected. */
    bool showSongMenuForSelection();
    /** Shows the song menu with its captured context; anchor null: at the mouse. */
    void openSongMenu (const juce::String& clicked, const juce::StringArray& files, juce::Component* anchor);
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

    /** Moves a file to the trash; a seam for tests. */
    std::function<bool (const juce::File&)> trashFile;
    /** What reveals a song's folder (tests put their own in); empty: xdg-open, watched. */
    platform::ProcessLauncher revealLauncher;

    /** Shift+F10 in the song table opens the song menu, so every song action has a key path. */
    class SongKeys : public juce::KeyListener
    {
    public:
        explicit SongKeys (SongActions& a) : actions (a) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;

    private:
        SongActions& actions;
    };
    SongKeys songKeys { *this };

private:
    /** Empties the media input and shows the empty waveform (the loaded song went away). */
    void unloadSong();

    Content& content;
};
} // namespace RecorderUi
