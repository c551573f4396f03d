#include "media/import/ImportSources.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

namespace
{
// The real path of a folder, so that a link back up the tree is seen as a folder already walked.
std::string realPathOf (const juce::File& f)
{
    char buffer[PATH_MAX];
    if (::realpath (f.getFullPathName().toRawUTF8(), buffer) == nullptr)
        return f.getFullPathName().toStdString();
    return buffer;
}

void walk (const juce::File& folder, std::set<std::string>& foldersSeen, std::set<std::string>& filesSeen,
           juce::StringArray& out)
{
    if (! foldersSeen.insert (realPathOf (folder)).second)
        return;
    juce::Array<juce::File> subfolders;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFilesAndDirectories))
    {
        const auto f = entry.getFile();
        if (entry.isDirectory())
            subfolders.add (f);
        else if (PlayerLib::isImportableName (f.getFileName()) && f.existsAsFile()
                 && filesSeen.insert (realPathOf (f)).second)
            out.add (f.getFullPathName());
    }
    for (const auto& sub : subfolders)
        walk (sub, foldersSeen, filesSeen, out);
}
} // namespace

bool PlayerLib::isImportableName (const juce::String& fileName)
{
    if (fileName.isEmpty() || fileName.startsWithChar ('.'))
        return false;
    const auto dot = fileName.lastIndexOfChar ('.');
    if (dot <= 0)
        return false;
    const auto extension = fileName.substring (dot + 1).toLowerCase();
    return juce::StringArray::fromTokens (importExtensions, ";", "").contains (extension);
}

bool PlayerLib::importPathBefore (const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer(), q = b.getCharPointer();
    for (;;)
    {
        const auto x = juce::CharacterFunctions::toUpperCase (p.getAndAdvance());
        const auto y = juce::CharacterFunctions::toUpperCase (q.getAndAdvance());
        if (x != y)
            return x < y;
        if (x == 0)
            return false;
    }
}

PlayerLib::ImportSources PlayerLib::collectImportSources (const juce::StringArray& paths)
{
    ImportSources sources;
    for (const auto& path : paths)
    {
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;
        const juce::File f (path);
        if (f.isDirectory())
        {
            std::set<std::string> foldersSeen, filesSeen;
            juce::StringArray files;
            walk (f, foldersSeen, filesSeen, files);
            std::stable_sort (files.begin(), files.end(), importPathBefore);
            if (! files.isEmpty())
                sources.folders.push_back ({ f.getFileName(), files });
        }
        else if (f.existsAsFile() && isImportableName (f.getFileName()))
            sources.files.add (f.getFullPathName());
    }
    return sources;
}

std::vector<PlayerLib::ImportTask> PlayerLib::importTasksFor (const ImportSources& sources, const juce::String& playlistName,
                                                              bool foldersAsPlaylists, const Library& library)
{
    std::vector<ImportTask> tasks;
    juce::StringArray picked;
    for (const auto& group : sources.folders)
    {
        juce::String playlist = playlistName;
        if (playlistName.isEmpty() && foldersAsPlaylists)
        {
            playlist = uniquePlaylistName (library, group.name, picked);
            picked.add (playlist);
        }
        for (const auto& file : group.files)
            tasks.push_back ({ file, playlist });
    }
    for (const auto& file : sources.files)
        tasks.push_back ({ file, playlistName });
    return tasks;
}
