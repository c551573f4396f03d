#pragma once

// Playlist files in and out of the Media window's library: the extended M3U
// text an exported playlist is written as, the reader of ".m3u8" and ".m3u"
// files, and the reader of a music application's library export (an XML
// property list) for its playlists. Readers never add songs: they collect
// named lists of existing importable files, and the window hands them to the
// common import road as tasks.
//
// Files from outside are read as size-capped text; the library XML is parsed
// from memory and refused when its document type declares entities. Any
// thread (the readers touch only the file system); a large library is read on
// a job thread.

#include "media/import/ImportSources.h"
#include "media/library/LibraryHost.h"

#include <functional>
#include <vector>

namespace juce
{
class XmlElement;
}

namespace PlayerLib
{
/** The largest playlist file read. */
constexpr juce::int64 maxPlaylistFileBytes = 16 * 1024 * 1024;
/** The largest music-library XML read. */
constexpr juce::int64 maxLibraryXmlBytes = 256 * 1024 * 1024;

/** A playlist found in a file: its name and its importable files, each once. */
struct CollectedPlaylist
{
    juce::String name;
    juce::StringArray files;

    bool operator== (const CollectedPlaylist& o) const { return name == o.name && files == o.files; }
};

/** "#EXTM3U", then "#EXTINF:seconds,text" and the path for each entry; every line ends with "\n". */
juce::String playlistFileText (const std::vector<PlaylistEntry>& entries);

/** The file an export really writes: chosen itself for ".m3u8" or ".m3u", else with ".m3u8". */
juce::File playlistExportTarget (const juce::File& chosen);

/** An existing file, not a folder, whose name does not begin with "." and has an importable extension. */
bool isImportableFile (const juce::File& file);

/** The playlist of a playlist file's text; listFile names it and anchors relative lines. */
CollectedPlaylist playlistFromText (const juce::String& text, const juce::File& listFile);

/** The playlist of a playlist file; empty files when it cannot be read or names no importable file. */
CollectedPlaylist readPlaylistFile (const juce::File& listFile);

/** The key and value elements of a property-list dict, in order: each "key" child with the
    element after it; a "key" with nothing after it ends the pairs. */
std::vector<std::pair<juce::String, const juce::XmlElement*>> plistDictPairs (const juce::XmlElement& dict);

/** The playlists of a music-library XML text that hold importable files, in document order.
    Empty for text that does not parse or whose document type declares entities. */
std::vector<CollectedPlaylist> playlistsFromLibraryXml (const juce::String& text);

/** Reads file (at most maxLibraryXmlBytes) for its playlists; empty when it cannot be read. */
std::vector<CollectedPlaylist> readMusicLibraryXml (const juce::File& file);

/** One import task per file of every playlist, in order, each playlist named uniquely against
    library and the names given before it. */
std::vector<ImportTask> importTasksForPlaylists (const Library& library, const std::vector<CollectedPlaylist>& playlists);
} // namespace PlayerLib
