/*
 * Turns the paths a user gives into sorted, duplicate-free groups of files, and those into import
 * tasks. collectImportSources sorts each path by kindOf; a folder goes through walk, which calls
 * itself for subfolders and shares its sets of real paths all the way down. Whatever is left out
 * but worth telling is added to one SkippedFiles, which the text functions turn into sentences.
 * importTasksFor then pairs each file with its playlist.
 */
#include "media/import/ImportSources.h"

#include "ui/look/text/Translation.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{
enum class Kind
{
    regular,
    folder,
    special,
    missing
};

/** What a path is, links followed. The framework's own test takes any mode with the folder bit
    for a folder, and sockets and block devices have it. */
Kind kindOf (const juce::File& f)
{
    struct stat info
    {
    };
    // stat follows links, so a link whose target is gone is reported as missing, and leftOut can
    // then tell it by isSymbolicLink.
    if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
        return Kind::missing;
    if (S_ISREG (info.st_mode))
        return Kind::regular;
    return S_ISDIR (info.st_mode) ? Kind::folder : Kind::special;
}

/** Counts a special file by its kind. */
void countSkipped (const juce::File& f, PlayerLib::SkippedFiles& skipped)
{
    // Asks again because Kind::special does not say which kind it is. A file that has vanished in
    // between is not counted.
    struct stat info
    {
    };
    if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
        return;
    if (S_ISFIFO (info.st_mode))
        ++skipped.pipes;
    else if (S_ISSOCK (info.st_mode))
        ++skipped.sockets;
    else if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
        ++skipped.devices;
    else
        ++skipped.others;
}

/** True (and noted) for what an import leaves out by its name with a word: a link with a song's
    name whose target is gone, a sound file of a format the import does not take. */
bool leftOut (const juce::File& f, Kind kind, PlayerLib::SkippedFiles& skipped)
{
    const auto name = f.getFileName();
    if (kind == Kind::missing && f.isSymbolicLink() && PlayerLib::isImportableName (name))
    {
        ++skipped.brokenLinks;
        return true;
    }
    if (kind == Kind::regular && ! name.startsWithChar ('.') && f.hasFileExtension (PlayerLib::notImportedSoundExtensions))
    {
        skipped.notImported.add (f.getFullPathName());
        return true;
    }
    return false;
}

// The real path of a folder, so that a link back up the tree is seen as a folder already walked.
std::string realPathOf (const juce::File& f)
{
    char buffer[PATH_MAX];
    // When the path cannot be resolved, the path as given still serves as a key for the sets.
    if (::realpath (f.getFullPathName().toRawUTF8(), buffer) == nullptr)
        return f.getFullPathName().toStdString();
    return buffer;
}

/** The folders of one walk: those walked, and the chain from the walk's top down to the folder
    being walked now, so that a folder leading back up the chain is told from one met twice. */
struct WalkedFolders
{
    std::set<std::string> seen;
    std::vector<std::string> chain;
};

void walk (const juce::File& folder, WalkedFolders& folders, std::set<std::string>& filesSeen,
           juce::StringArray& out, PlayerLib::SkippedFiles& skipped)
{
    const auto real = realPathOf (folder);
    // Must come before the test of seen, which holds the chain's folders too and would hide every
    // loop. With /music/a/up linking to /music, the chain is /music, /music/a when up resolves to
    // /music, so one loop is counted. A link to a folder already finished is not in the chain and
    // is passed over silently.
    if (std::find (folders.chain.begin(), folders.chain.end(), real) != folders.chain.end())
    {
        ++skipped.loops;
        return;
    }
    if (! folders.seen.insert (real).second)
        return;
    folders.chain.push_back (real);
    // Walked only after this folder's own entries, so no directory stays open during the
    // recursion, and a file here is kept in preference to a link to it further down.
    juce::Array<juce::File> subfolders;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFilesAndDirectories))
    {
        const auto f = entry.getFile();
        const auto kind = kindOf (f);
        if (kind == Kind::folder)
            subfolders.add (f);
        else if (leftOut (f, kind, skipped))
            continue;
        else if (kind == Kind::missing || ! PlayerLib::isImportableName (f.getFileName()) || ! filesSeen.insert (realPathOf (f)).second)
            continue;
        else if (kind == Kind::regular)
            out.add (f.getFullPathName());
        else
            countSkipped (f, skipped);
    }
    for (const auto& sub : subfolders)
        walk (sub, folders, filesSeen, out, skipped);
    // Takes this folder off the chain but leaves it in seen, so its siblings do not take it for a
    // folder above them.
    folders.chain.pop_back();
}
} // namespace

// A new counter has to be added here as well as in total and skippedKindsText.
PlayerLib::SkippedFiles& PlayerLib::SkippedFiles::operator+= (const SkippedFiles& o)
{
    pipes += o.pipes;
    sockets += o.sockets;
    devices += o.devices;
    others += o.others;
    brokenLinks += o.brokenLinks;
    loops += o.loops;
    notImported.addArray (o.notImported);
    return *this;
}

juce::String PlayerLib::skippedKindsText (const SkippedFiles& skipped)
{
    juce::StringArray parts;
    const auto add = [&parts] (int n, const char* kind)
    {
        // The translated text brings its own leading space: 2 and " socket(s)" give "2 socket(s)".
        if (n > 0)
            parts.add (juce::String (n) + tr (kind));
    };
    add (skipped.pipes, " named pipe(s)");
    add (skipped.sockets, " socket(s)");
    add (skipped.devices, " device(s)");
    add (skipped.others, " other special file(s)");
    add (skipped.brokenLinks, " broken link(s)");
    add (skipped.loops, " folder loop(s)");
    return parts.joinIntoString (", ");
}

juce::String PlayerLib::firstFewNames (const juce::StringArray& names)
{
    constexpr int named = 3;
    juce::StringArray quoted;
    for (int i = 0; i < std::min (named, names.size()); ++i)
        quoted.add ("\"" + names[i] + "\"");
    auto text = quoted.joinIntoString (", ");
    // Five names give three in quotes followed by " and 2 more".
    if (names.size() > named)
        text << tr (" and ") << juce::String (names.size() - named) << tr (" more");
    return text;
}

juce::String PlayerLib::skippedFilesText (const SkippedFiles& skipped)
{
    juce::StringArray sentences;
    if (const auto kinds = skippedKindsText (skipped); kinds.isNotEmpty())
        sentences.add (tr ("Skipped, not songs: ") + kinds + ".");
    if (! skipped.notImported.isEmpty())
    {
        juce::StringArray names;
        for (const auto& path : skipped.notImported)
            names.add (juce::File (path).getFileName());
        sentences.add (tr ("Not a format Media imports: ") + firstFewNames (names) + ".");
    }
    return sentences.joinIntoString (" ");
}

bool PlayerLib::isImportableName (const juce::String& fileName)
{
    if (fileName.isEmpty() || fileName.startsWithChar ('.'))
        return false;
    const auto dot = fileName.lastIndexOfChar ('.');
    if (dot <= 0)
        return false;
    // Only the last extension counts: "a.mp3" passes, "a.mp3.txt" does not. Lower-casing is needed
    // because contains compares exactly here.
    const auto extension = fileName.substring (dot + 1).toLowerCase();
    return juce::StringArray::fromTokens (importExtensions, ";", "").contains (extension);
}

bool PlayerLib::importPathBefore (const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer(), q = b.getCharPointer();
    for (;;)
    {
        // The end of a string reads as 0, so a path sorts before a longer one that begins with it,
        // and the loop returns before either pointer passes its end. Paths differing only in case
        // compare as equal, which is why the callers use a stable sort.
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
        // juce::File needs an absolute path.
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;
        const juce::File f (path);
        const auto kind = kindOf (f);
        if (kind == Kind::folder)
        {
            // Both sets start afresh for each given path, so a file below two given folders
            // appears in both groups.
            WalkedFolders folders;
            std::set<std::string> filesSeen;
            juce::StringArray files;
            // Marks where this folder's left-out files begin, so the sort below leaves the entries
            // of earlier paths in place.
            const int leftOutBefore = sources.skipped.notImported.size();
            walk (f, folders, filesSeen, files, sources.skipped);
            std::stable_sort (files.begin(), files.end(), importPathBefore);
            // The files left out are named in the order the songs are, not the directory's.
            auto& leftOutFiles = sources.skipped.notImported;
            std::stable_sort (leftOutFiles.begin() + leftOutBefore, leftOutFiles.end(), importPathBefore);
            // A folder without songs makes no group, and so no empty playlist later.
            if (! files.isEmpty())
                sources.folders.push_back ({ f.getFileName(), files });
        }
        else if (kind == Kind::regular && isImportableName (f.getFileName()))
            sources.files.add (f.getFullPathName());
        else if (kind == Kind::special && isImportableName (f.getFileName()))
            countSkipped (f, sources.skipped);
        else
            leftOut (f, kind, sources.skipped);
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
        // A given playlistName wins over foldersAsPlaylists. With neither, the playlist stays
        // empty and the songs join none.
        if (playlistName.isEmpty() && foldersAsPlaylists)
        {
            // The library is not changed here, so picked passes on the names already given to
            // earlier folders.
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
