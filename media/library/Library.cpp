#include "media/library/Library.h"

#include <algorithm>
#include <vector>

#include <pwd.h>

namespace PlayerLib
{
namespace
{
template <typename Lists>
auto* firstNamed (Lists& playlists, const juce::String& name)
{
    auto it = std::find_if (playlists.begin(), playlists.end(), [&name] (const Playlist& p)
                            { return p.name == name; });
    return it != playlists.end() ? &*it : nullptr;
}
/** The file of a key "~/..." or "~user/...": the home folder's path joined by hand, and
    no file for a user this machine does not know (juce::File would then take the key as
    relative to the working folder). getpwnam_r, since the tag reader asks from its thread. */
juce::File homePathFile (const juce::String& key)
{
    const auto user = key.substring (1).upToFirstOccurrenceOf ("/", false, false);
    const auto rest = key.fromFirstOccurrenceOf ("/", true, false);
    juce::String home;
    if (user.isEmpty())
        home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    else
    {
        std::vector<char> buffer (16384);
        passwd entry {};
        passwd* found = nullptr;
        if (getpwnam_r (user.toRawUTF8(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
            && found->pw_dir != nullptr)
            home = juce::String::fromUTF8 (found->pw_dir);
    }
    if (! home.startsWithChar ('/'))
        return {};
    return juce::File (home.trimCharactersAtEnd ("/") + rest);
}
} // namespace

Playlist* Library::findPlaylist (const juce::String& name)
{
    return firstNamed (playlists, name);
}

const Playlist* Library::findPlaylist (const juce::String& name) const
{
    return firstNamed (playlists, name);
}

LibrarySnapshot::LibrarySnapshot (const Library& library, const juce::String& l, int tags)
    : songs (library.songs), playlists (library.playlists), order (library.order), removed (library.removed), label (l),
      restoreTags (tags)
{
}

bool isPathKey (const juce::String& key)
{
    // A file name holds no "/", so "~x.mp3" stays a bare name while "~/x.mp3"
    // and "~anna/x.mp3" are paths from a home folder.
    return key.startsWithChar ('/') || (key.startsWithChar ('~') && (key == "~" || key.containsChar ('/')));
}

juce::File fileForPath (const juce::String& path)
{
    if (path.startsWithChar ('/'))
        return juce::File (path);
    return isPathKey (path) ? homePathFile (path) : juce::File();
}

juce::File fileForKey (const juce::String& key, const juce::File& playerFolder)
{
    if (isPathKey (key))
        return fileForPath (key);
    // getChildFile would read "~name" as a home folder; the name is joined by hand.
    if (key.isEmpty() || key.containsChar ('/') || key == "." || key == ".." || playerFolder == juce::File())
        return {};
    return juce::File (playerFolder.getFullPathName() + "/" + key);
}

juce::String keyForFile (const juce::File& file, const juce::File& playerFolder)
{
    if (playerFolder != juce::File() && file.getParentDirectory() == playerFolder)
        return file.getFileName();
    return file.getFullPathName();
}

bool isTakeName (const juce::String& fileName)
{
    return fileName.startsWith ("Take ");
}

bool isVideoName (const juce::String& fileName)
{
    return juce::File::createFileWithoutCheckingPath (fileName).hasFileExtension ("mp4;mov;m4v");
}

bool isSongName (const juce::String& fileName)
{
    // hasFileExtension ignores case, so "SONG.MP3" is a song too.
    return juce::File::createFileWithoutCheckingPath (fileName).hasFileExtension (
        "wav;wave;aif;aiff;flac;mp3;m4a;aac;caf;mp4;mov;m4v");
}

bool containsIgnoreCase (const juce::StringArray& list, const juce::String& text)
{
    for (const auto& s : list)
        if (s.equalsIgnoreCase (text))
            return true;
    return false;
}

juce::String uniquePlaylistName (const Library& library, const juce::String& proposed, const juce::StringArray& taken)
{
    auto candidate = proposed;
    for (int n = 2; library.findPlaylist (candidate) != nullptr || taken.contains (candidate); ++n)
        candidate = proposed + " " + juce::String (n);
    return candidate;
}

juce::StringArray& songClipboard()
{
    static juce::StringArray keys;
    return keys;
}

juce::String& sharedSearchText()
{
    static juce::String text;
    return text;
}
} // namespace PlayerLib
