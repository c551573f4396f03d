/*
 * Brings songs into the Player folder without a half-written file ever carrying a song's name.
 * runCopyBatch hands each new source to copyIntoFolder, which reuses a match or picks a free name,
 * has copyInChunks fill a part file and then moves it to that name. The stop flags are read before
 * each task and each chunk, and a copy that fails or is stopped has its part file removed.
 */
#include "media/import/CopyJob.h"

#include "platform/RegularFile.h"

#include <set>
#include <vector>

bool PlayerLib::copyInChunks (const juce::File& source, const juce::File& target, const ImportFlags& flags)
{
    // Opened before the target is deleted, so a source that cannot be opened leaves an existing
    // target as it was.
    const auto stream = platform::openRegularFileStream (source);
    if (stream == nullptr)
        return false;
    auto& in = *stream;
    target.deleteFile();
    bool ok = true;
    {
        // The inner block closes the output before a failed target is deleted below.
        juce::FileOutputStream out (target, copyChunkBytes);
        if (! out.openedOk())
            return false;
        std::vector<char> chunk ((size_t) copyChunkBytes);
        for (;;)
        {
            if (flags.stopRequested())
            {
                ok = false;
                break;
            }
            const int got = in.read (chunk.data(), copyChunkBytes);
            if (got < 0)
            {
                ok = false;
                break;
            }
            if (got == 0)
                break;
            if (! out.write (chunk.data(), (size_t) got))
            {
                ok = false;
                break;
            }
        }
        out.flush();
        // Buffered bytes may fail to reach the disk only at the flush, so the status is asked
        // after it.
        ok = ok && ! out.getStatus().failed();
    }
    if (! ok)
        target.deleteFile();
    return ok;
}

juce::File PlayerLib::freeSiblingFor (const juce::File& plain)
{
    const auto folder = plain.getParentDirectory();
    // Folders count as taken too. Names are lower-cased on both sides, so "song.MP3" blocks
    // "Song.mp3".
    std::set<juce::String> taken;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        taken.insert (entry.getFile().getFileName().toLowerCase());
    if (taken.count (plain.getFileName().toLowerCase()) == 0)
        return plain;

    auto stem = plain.getFileNameWithoutExtension();
    const auto extension = plain.getFileExtension();
    int number = 2;
    // "Song(4).mp3" goes on with Song(5).mp3.
    if (stem.endsWithChar (')'))
    {
        const int open = stem.lastIndexOfChar ('(');
        const auto inner = stem.substring (open + 1, stem.length() - 1);
        // Something must stand before the bracket: "(4).mp3" goes on as "(4)(2).mp3". Fewer than
        // nine digits keep the number within int.
        if (open > 0 && inner.isNotEmpty() && inner.containsOnly ("0123456789") && inner.length() < 9)
        {
            number = inner.getIntValue() + 1;
            stem = stem.substring (0, open);
        }
    }
    for (;; ++number)
    {
        const auto name = stem + "(" + juce::String (number) + ")" + extension;
        if (taken.count (name.toLowerCase()) == 0)
            return folder.getChildFile (name);
    }
}

juce::File PlayerLib::partFileFor (const juce::File& target)
{
    // Being in the same folder, the finished part needs only a rename. The leading dot also makes
    // isImportableName refuse it.
    return target.getSiblingFile ("." + target.getFileName() + ".part");
}

void PlayerLib::deleteLeftoverParts (const juce::File& playerFolder)
{
    if (! playerFolder.isDirectory())
        return;
    // Matches the part of a running copy as well, so this must not run during one.
    for (const auto& entry : juce::RangedDirectoryIterator (playerFolder, false, ".*.part", juce::File::findFiles))
        entry.getFile().deleteFile();
}

PlayerLib::CopyOutcome PlayerLib::copyIntoFolder (const juce::File& source, const juce::File& playerFolder,
                                                  const ImportFlags& flags)
{
    const auto plain = playerFolder.getChildFile (source.getFileName());
    if (source.getParentDirectory() == playerFolder)
        return { source.getFullPathName(), true };
    // The same name (exactly, as the file system sees it) and size counts as the same song.
    if (plain.existsAsFile() && source.existsAsFile() && plain.getSize() == source.getSize())
        return { plain.getFullPathName(), true };

    const auto target = freeSiblingFor (plain);
    const auto part = partFileFor (target);
    part.deleteFile();
    // The size check catches a source that grew or shrank during the copy.
    const bool copied = copyInChunks (source, part, flags) && part.getSize() == source.getSize();
    // freeSiblingFor reserves nothing, so the name is checked again after what may have been a
    // long copy.
    if (copied && ! target.exists() && part.moveFileTo (target))
    {
        target.setLastModificationTime (juce::Time::getCurrentTime());
        return { target.getFullPathName(), true };
    }
    part.deleteFile();
    return { plain.getFullPathName(), false };
}

void PlayerLib::runCopyBatch (const juce::File& playerFolder, const std::vector<ImportTask>& tasks,
                              const ImportFlags& flags,
                              const std::function<void (const CopyOutcome&, const juce::String& playlist)>& onResult)
{
    // Keyed by the path text. A song listed in two playlists is copied once and reported twice,
    // and a failure is remembered too, not tried again.
    std::map<juce::String, CopyOutcome> memo;
    for (const auto& task : tasks)
    {
        if (flags.stopRequested())
            break;
        auto found = memo.find (task.file);
        if (found == memo.end())
        {
            auto outcome = copyIntoFolder (juce::File (task.file), playerFolder, flags);
            // A copy cut short by a stop request is no outcome to remember or report.
            if (! outcome.ok && flags.stopRequested())
                break;
            found = memo.emplace (task.file, outcome).first;
        }
        onResult (found->second, task.playlist);
    }
}
