#include "media/library/Library.h"

#include <algorithm>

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
    return key.startsWithChar ('/');
}

juce::File fileForKey (const juce::String& key, const juce::File& playerFolder)
{
    if (isPathKey (key))
        return juce::File (key);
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
