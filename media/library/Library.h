#pragma once

// media/library (library zantu_media_library): the Media window's song
// library without a GUI: the library record and its undo snapshot (this
// header), the file "Library.json" (LibraryFile.h), the song list of a view
// (SongList.h), the side list (SideList.h), the playlist menu's items
// (PlaylistMenu.h) and the window's library behaviour behind a host interface
// (MediaLibrary.h, LibraryHost.h). Services layer: platform, the texts and the
// remote-help gate; no GUI. Message thread unless a function says otherwise.

#include <juce_core/juce_core.h>

#include <cstring>
#include <map>
#include <vector>

namespace PlayerLib
{
/** One song of the library; its key is held beside it in Library::songs. */
struct SongInfo
{
    juce::String title, artist, album, genre;
    /** Duration in seconds; 0 or below: not known yet. */
    double seconds = 0.0;
    /** When the song entered the library, milliseconds since 1970. */
    juce::int64 added = 0;
    int plays = 0;
    /** The user edited the tags; the tag reader leaves the song alone. */
    bool edited = false;

    bool operator== (const SongInfo& o) const
    {
        return title == o.title && artist == o.artist && album == o.album && genre == o.genre && seconds == o.seconds
               && added == o.added && plays == o.plays && edited == o.edited;
    }
};

struct Playlist
{
    juce::String name;
    /** Song keys in playlist order; a key may stand twice. */
    juce::StringArray items;

    bool operator== (const Playlist& o) const { return name == o.name && items == o.items; }
};

/** Orders keys by the bytes of their UTF-8 text (capitals before small letters). */
struct KeyOrder
{
    bool operator() (const juce::String& a, const juce::String& b) const { return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0; }
};

using SongMap = std::map<juce::String, SongInfo, KeyOrder>;

/** The Media window's library: songs, playlists, the manual order, the removed
    keys and the player and recorder options, as "Library.json" holds them. */
struct Library
{
    SongMap songs;
    std::vector<Playlist> playlists;
    juce::StringArray order, removed;
    juce::String columns;
    bool onTop = false, videoOnTop = false, videoPinned = false, loop = false, autoGain = false;
    /** Take format: 0 WAV, 1 AIFF 24-bit, 2 M4A, 3 MP3. */
    int recFormat = 0;
    int recKbps = 256;
    bool rec24 = false;
    double autoTarget = -14.0;
    /** The view shown last (0..7) and its artist, album, genre or playlist name. */
    int lastView = 0;
    juce::String lastViewKey;

    /** The first playlist named exactly name, or null. */
    Playlist* findPlaylist (const juce::String& name);
    const Playlist* findPlaylist (const juce::String& name) const;
};

/** One undo step of library edits. The options are not part of it. */
struct LibrarySnapshot
{
    LibrarySnapshot() = default;
    LibrarySnapshot (const Library& library, const juce::String& label, int restoreTags);

    SongMap songs;
    std::vector<Playlist> playlists;
    juce::StringArray order, removed;
    /** The translated name of the edit, shown after "Undo " and "Redo ". */
    juce::String label;
    /** 1 for a snapshot taken before a tag edit: putting it back restores the tags too. */
    int restoreTags = 0;
};

/** The view numbers of the song list and the side list. */
enum View
{
    allSongs = 0,
    recordings = 1,
    importedAudio = 2,
    artistView = 3,
    albumView = 4,
    genreView = 5,
    playlistView = 6,
    importedVideo = 7
};

/** True for a key that names a file by its full path: it begins with "/", or
    with "~" and holds a "/" ("~/Music/a.mp3", "~anna/a.mp3", a home folder's
    path) or is "~" alone. Every other key is a bare file name in the Player
    folder ("~x.mp3" among them). The tag reader, the song list, the song
    actions and the playlist export all read keys through this and fileForKey. */
bool isPathKey (const juce::String& key);
/** The file a key stands for: the path of a path key ("~" expanded to the home
    folder; no file for an unknown user), else the child of playerFolder of that
    name. A bare key holding "/" names no file. Any thread. */
juce::File fileForKey (const juce::String& key, const juce::File& playerFolder);
/** The file a path names by the same rule (a path beginning with "/", or with "~" and holding a
    "/"), or no file for any other text: what playlist files' lines are read with. */
juce::File fileForPath (const juce::String& path);
/** The key of file: its bare name when it lies directly in playerFolder (exact
    path comparison), else its full path. */
juce::String keyForFile (const juce::File& file, const juce::File& playerFolder);

/** True when a take: the file name begins with "Take " (exact case). */
bool isTakeName (const juce::String& fileName);
/** True for mp4, mov and m4v, in any case. */
bool isVideoName (const juce::String& fileName);
/** True for the extensions the Player folder scan takes, in any case. */
bool isSongName (const juce::String& fileName);

/** True when an entry of list equals text ignoring case. */
bool containsIgnoreCase (const juce::StringArray& list, const juce::String& text);

/** proposed, or proposed + " 2", " 3", ... : the first that no playlist of
    library and no name of taken is (exact comparison). */
juce::String uniquePlaylistName (const Library& library, const juce::String& proposed, const juce::StringArray& taken = {});

/** The process-wide song keys that Copy fills and Paste reads. */
juce::StringArray& songClipboard();
/** The process-wide search text of the song lists. */
juce::String& sharedSearchText();
} // namespace PlayerLib
