/*
 * Reads playlists from list files and from music library XML into CollectedPlaylist values, and
 * writes list text for export. Both readers turn each entry into an absolute file and pass it
 * through addImportable, so only existing regular files with importable names remain, in their
 * first order. importTasksForPlaylists then turns the collected lists into the same tasks a folder
 * import uses.
 */
#include "media/import/PlaylistFiles.h"

#include "platform/TextFiles.h"

#include <sys/stat.h>

namespace PlayerLib
{
namespace
{
/** Adds file to files when it is importable and not there yet (paths compared ignoring case). */
void addImportable (juce::StringArray& files, const juce::File& file)
{
    // The first mention keeps its place; a later one that differs only in case is dropped.
    if (isImportableFile (file) && ! files.contains (file.getFullPathName(), true))
        files.add (file.getFullPathName());
}

/** The file a decoded path names, by the library keys' rule; relative paths, which juce::File
    cannot hold, name nothing. */
juce::File absoluteFile (const juce::String& path)
{
    return fileForPath (path);
}

/** True when the text's document type declares entities: such a document could expand into
    anything, so it is not parsed at all. */
bool declaresEntities (const juce::String& text)
{
    // Nested entities can grow a small text enormously when expanded, so this has to be asked
    // before the text reaches the parser. Any "<!ENTITY" after the document type is enough to
    // refuse it.
    const int doctype = text.indexOfIgnoreCase ("<!DOCTYPE");
    return doctype >= 0 && text.indexOfIgnoreCase (doctype, "<!ENTITY") >= 0;
}

const juce::XmlElement* firstChildTagged (const juce::XmlElement& parent, const char* tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->hasTagName (tag))
            return child;
    return nullptr;
}

juce::String locationPath (juce::String text)
{
    text = text.trim();
    if (text.startsWith ("file://localhost"))
        text = text.substring (16);
    else if (text.startsWith ("file://"))
        text = text.substring (7);
    return juce::URL::removeEscapeChars (text);
}

std::map<juce::String, juce::String> trackMap (const juce::XmlElement& library)
{
    // Maps a track's id to its decoded path. Tracks without a location get no entry, and
    // collectPlaylist passes over their ids.
    std::map<juce::String, juce::String> tracks;
    for (const auto& [key, value] : plistDictPairs (library))
    {
        if (key != "Tracks" || ! value->hasTagName ("dict"))
            continue;
        for (const auto& [id, track] : plistDictPairs (*value))
        {
            if (! track->hasTagName ("dict"))
                continue;
            for (const auto& [field, location] : plistDictPairs (*track))
                if (field == "Location")
                    tracks[id] = locationPath (location->getAllSubText());
        }
    }
    return tracks;
}

/** The playlist of one playlist dict, or an empty name when it is skipped. */
CollectedPlaylist collectPlaylist (const juce::XmlElement& dict, const std::map<juce::String, juce::String>& tracks)
{
    CollectedPlaylist playlist;
    // Remembered until the whole dict has been read, because a key that rules the playlist out, or
    // its name, may come after the items.
    const juce::XmlElement* items = nullptr;
    for (const auto& [key, value] : plistDictPairs (dict))
    {
        if (key == "Name")
            playlist.name = value->getAllSubText().trim();
        else if (key == "Master" || key == "Distinguished Kind" || (key == "Folder" && value->hasTagName ("true")))
            return {};
        else if (key == "Playlist Items" && value->hasTagName ("array"))
            items = value;
    }
    if (items == nullptr || playlist.name.isEmpty())
        return {};
    for (auto* item : items->getChildIterator())
    {
        if (! item->hasTagName ("dict"))
            continue;
        // Ids are compared as text, just as the keys of the track dict were stored, with no
        // conversion to numbers.
        for (const auto& [key, value] : plistDictPairs (*item))
            if (key == "Track ID")
                if (auto it = tracks.find (value->getAllSubText().trim()); it != tracks.end())
                    addImportable (playlist.files, absoluteFile (it->second));
    }
    return playlist;
}
} // namespace

juce::String playlistFileText (const std::vector<PlaylistEntry>& entries)
{
    juce::String text ("#EXTM3U\n");
    // Each entry takes two lines, such as "#EXTINF:215,Title" and then the path.
    for (const auto& e : entries)
        text << "#EXTINF:" << e.seconds << "," << e.text << "\n"
             << e.path << "\n";
    return text;
}

juce::File playlistExportTarget (const juce::File& chosen)
{
    // "mix.m3u" is kept, while "mix" and "mix.txt" both become "mix.m3u8".
    return chosen.hasFileExtension ("m3u8;m3u") ? chosen : chosen.withFileExtension ("m3u8");
}

bool isImportableFile (const juce::File& file)
{
    // A regular file, links followed: a named pipe or a device with a song's name is no song.
    struct stat info
    {
    };
    // The name is tested first, so the file system is asked only about files that could be songs.
    return file != juce::File() && isImportableName (file.getFileName())
           && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

CollectedPlaylist playlistFromText (const juce::String& text, const juce::File& listFile)
{
    CollectedPlaylist playlist { listFile.getFileNameWithoutExtension(), {} };
    juce::StringArray lines;
    lines.addLines (text);
    for (auto line : lines)
    {
        line = line.trim();
        // Lines with "#" include the #EXTINF ones, so titles and lengths in the list are not used.
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        // Escapes are decoded for file URLs only. In a plain path "%20" stays as it is, since it
        // may be part of the real name.
        if (line.startsWithIgnoreCase ("file://"))
            line = juce::URL::removeEscapeChars (line.substring (7).replace ("localhost/", "/"));
        if (line.isEmpty())
            continue;
        // "~/a.mp3" is in a home folder, "~a.mp3" beside the list, as for library keys (joined by
        // hand: getChildFile would take "~a.mp3" for a home folder too).
        const auto folder = listFile.getParentDirectory();
        // In a list at /Music/l.m3u, "sub/a.mp3" means /Music/sub/a.mp3.
        const auto file = isPathKey (line)            ? fileForPath (line)
                          : line.startsWithChar ('~') ? juce::File (folder.getFullPathName() + "/" + line)
                                                      : folder.getChildFile (line);
        addImportable (playlist.files, file);
    }
    return playlist;
}

CollectedPlaylist readPlaylistFile (const juce::File& listFile)
{
    const auto text = platform::readTextFile (listFile, maxPlaylistFileBytes);
    // A list that cannot be read looks the same to the caller as an empty one: its name and no
    // files.
    if (! text.has_value())
        return { listFile.getFileNameWithoutExtension(), {} };
    return playlistFromText (*text, listFile);
}

// Pairs each key with the element right after it. The pointers lead into the tree of dict, so they
// must not be used once the document's root is gone.
std::vector<std::pair<juce::String, const juce::XmlElement*>> plistDictPairs (const juce::XmlElement& dict)
{
    std::vector<std::pair<juce::String, const juce::XmlElement*>> pairs;
    for (auto* child = dict.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (! child->hasTagName ("key"))
            continue;
        auto* value = child->getNextElement();
        // A last key with nothing after it ends the list without a pair.
        if (value == nullptr)
            break;
        pairs.emplace_back (child->getAllSubText().trim(), value);
        // Moves onto the value so that the loop's own step goes past it; a value is therefore not
        // read as a key.
        child = value;
    }
    return pairs;
}

std::vector<CollectedPlaylist> playlistsFromLibraryXml (const juce::String& text)
{
    if (declaresEntities (text))
        return {};
    juce::XmlDocument document (text);
    const auto root = document.getDocumentElement();
    // The parse error is checked as well as the root, so a damaged document yields nothing instead
    // of a part of its playlists.
    if (root == nullptr || document.getLastParseError().isNotEmpty())
        return {};
    const auto* library = firstChildTagged (*root, "dict");
    if (library == nullptr)
        return {};
    // Built before any playlist is read, so the order of the two keys in the file does not matter.
    // It holds copies of the text, not pointers.
    const auto tracks = trackMap (*library);
    const juce::XmlElement* array = nullptr;
    for (const auto& [key, value] : plistDictPairs (*library))
        if (key == "Playlists" && value->hasTagName ("array"))
            array = value;
    std::vector<CollectedPlaylist> playlists;
    if (array == nullptr)
        return playlists;
    // Skipped playlists come back without files, so this one test drops them together with those
    // that have no importable song.
    for (auto* child : array->getChildIterator())
        if (child->hasTagName ("dict"))
            if (auto playlist = collectPlaylist (*child, tracks); ! playlist.files.isEmpty())
                playlists.push_back (std::move (playlist));
    return playlists;
}

std::vector<CollectedPlaylist> readMusicLibraryXml (const juce::File& file)
{
    const auto text = platform::readTextFile (file, maxLibraryXmlBytes);
    return text.has_value() ? playlistsFromLibraryXml (*text) : std::vector<CollectedPlaylist> {};
}

std::vector<ImportTask> importTasksForPlaylists (const Library& library, const std::vector<CollectedPlaylist>& playlists)
{
    std::vector<ImportTask> tasks;
    // Holds the names handed out in this call, which library does not have yet, so that each new
    // name is chosen with the earlier ones in view.
    juce::StringArray given;
    for (const auto& playlist : playlists)
    {
        const auto name = uniquePlaylistName (library, playlist.name, given);
        given.add (name);
        for (const auto& file : playlist.files)
            tasks.push_back ({ file, name });
    }
    return tasks;
}
} // namespace PlayerLib
