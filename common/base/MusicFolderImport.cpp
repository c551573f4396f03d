/*
 * Merges one folder tree into another without overwriting files that differ, apart from scene
 * files, which are rewritten with the scenes of both sides. importFolderTree walks the source and
 * gives each file to importDataFile, which copies it, counts it as identical, merges it through
 * mergeSceneFiles or keeps it under the name from oldCopyOf. The statistics and the log are passed
 * by reference through the whole walk and collect the results of all levels.
 */
#include "common/base/MusicFolderImport.h"

#include "common/base/ShellFiles.h"
#include "document/plist/Plist.h"

#include <cmath>
#include <cstring>

namespace
{
bool isSceneFile (const juce::File& f)
{
    return f.hasFileExtension (".zantumix") || f.hasFileExtension (".zantulite");
}

// Block-wise comparison of two regular files of the same size; a file that
// cannot be opened counts as different.
bool sameContent (const juce::File& a, const juce::File& b)
{
    juce::FileInputStream ina (a), inb (b);
    if (! ina.openedOk() || ! inb.openedOk())
        return false;
    char bufA[4096], bufB[4096];
    for (;;)
    {
        const int na = ina.read (bufA, sizeof (bufA));
        const int nb = inb.read (bufB, sizeof (bufB));
        if (na != nb || na < 0)
            return false;
        // Both reads returned 0 here, so the two files ended together with no difference found.
        if (na == 0)
            return true;
        if (std::memcmp (bufA, bufB, (size_t) na) != 0)
            return false;
    }
}

juce::var deepCopyWithName (const juce::var& scene, const juce::String& name)
{
    // A var holding an object shares it when copied. The clone keeps the new name from also
    // appearing in the scene of the old document.
    auto copy = scene.clone();
    if (auto* o = copy.getDynamicObject())
        o->setProperty ("name", name);
    return copy;
}

bool copyFileTo (const juce::File& source, const juce::File& target)
{
    return ShellFiles::copy (source, target);
}
} // namespace

bool hasVisibleEntries (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;
    // The flag leaves out what the system marks as hidden; the test for the leading dot also
    // covers systems where such names are not hidden.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        if (! entry.getFile().getFileName().startsWithChar ('.'))
            return true;
    return false;
}

juce::String sceneNameOf (const juce::var& scene)
{
    return scene.getProperty ("name", {}).toString();
}

int findSceneByName (const juce::Array<juce::var>& scenes, const juce::String& name)
{
    for (int i = 0; i < scenes.size(); ++i)
        if (sceneNameOf (scenes.getReference (i)) == name)
            return i;
    return -1;
}

juce::File oldCopyOf (const juce::File& target)
{
    return target.getSiblingFile (target.getFileNameWithoutExtension() + " (old)" + target.getFileExtension());
}

// Keeps the new file's scenes at their places and appends what the old file adds. With old scenes
// A and B, B active, and a new file holding only a different A, the result is A, "A (old)", B: two
// are added and the active index becomes 2.
int mergeSceneFiles (const juce::File& oldFile, const juce::File& newFile)
{
    auto oldDoc = readPlistFile (oldFile);
    auto newDoc = readPlistFile (newFile);
    // Points into newDoc, so the properties set through it below are what writePlistFile stores.
    auto* target = newDoc.getDynamicObject();
    if (oldDoc.getDynamicObject() == nullptr || target == nullptr)
        return -1;

    juce::Array<juce::var> merged;
    if (auto* scenes = newDoc["scenes"].getArray())
        merged = *scenes;

    // The old file's active index, read defensively: any number, finite and in int range.
    int oldActive = 0;
    const auto activeValue = oldDoc["activeScene"];
    // Converting a double outside the int range is undefined, hence the limit before the cast.
    // Text, a missing value or NaN leaves the index at 0.
    if ((activeValue.isInt() || activeValue.isInt64() || activeValue.isDouble()) && std::isfinite ((double) activeValue)
        && std::abs ((double) activeValue) < 2.0e9)
        oldActive = (int) activeValue;

    int newActive = -1, added = 0;
    if (auto* oldScenes = oldDoc["scenes"].getArray())
    {
        for (int i = 0; i < oldScenes->size(); ++i)
        {
            const auto& scene = oldScenes->getReference (i);
            const auto name = sceneNameOf (scene);
            int index = findSceneByName (merged, name);
            if (index < 0)
            {
                merged.add (scene);
                index = merged.size() - 1;
                ++added;
            }
            else if (juce::JSON::toString (merged[index]["state"], true) != juce::JSON::toString (scene["state"], true))
            {
                // Same name but different state: the old scene is added under a second name so
                // neither is lost. A scene that already has the twin name is used as it stands,
                // and nothing is added.
                const auto twinName = name + " (old)";
                index = findSceneByName (merged, twinName);
                if (index < 0)
                {
                    merged.add (deepCopyWithName (scene, twinName));
                    index = merged.size() - 1;
                    ++added;
                }
            }
            // Scenes can sit at other positions in the merged list, so the active index is
            // translated to where this scene ended up. An old index beyond the list never matches,
            // and the new file's own choice remains.
            if (i == oldActive)
                newActive = index;
        }
    }

    target->setProperty ("scenes", merged);
    if (newActive != -1)
        target->setProperty ("activeScene", newActive);
    // The old file's sample pads replace those of the new file as a whole; they are not merged.
    if (oldDoc.getDynamicObject()->hasProperty ("samplePads"))
        target->setProperty ("samplePads", oldDoc["samplePads"]);

    return writePlistFile (newFile, newDoc) ? added : -1;
}

void importDataFile (const juce::File& source, const juce::File& target, ImportStats& stats, juce::StringArray& log)
{
    if (! target.exists() || target.isDirectory())
    {
        target.getParentDirectory().createDirectory();
        if (copyFileTo (source, target))
        {
            ++stats.copied;
            log.add ("copied    " + target.getFullPathName());
        }
        else
        {
            log.add ("FAILED to copy " + source.getFullPathName());
        }
        return;
    }

    // A file compared with itself would count as a conflict if it could not be opened, so the same
    // path is settled first.
    if (source == target)
    {
        ++stats.same;
        return;
    }

    // The sizes are compared first because that is cheap; the contents are read only when they
    // agree.
    if (source.getSize() == target.getSize() && source.existsAsFile() && target.existsAsFile() && sameContent (source, target))
    {
        ++stats.same;
        return;
    }

    const auto old = oldCopyOf (target);
    if (isSceneFile (target))
    {
        const int n = mergeSceneFiles (source, target);
        if (n >= 0)
        {
            stats.scenesAdded += n;
            log.add ("scenes merged into " + target.getFullPathName() + " (" + juce::String (n) + " added)");
        }
        else
        {
            // Reached when either file could not be read as a scene document or the merged one
            // could not be written. An "(old)" file already there is not overwritten.
            if (! old.exists() && copyFileTo (source, old))
                ++stats.oldCopies;
            log.add ("scene file kept apart as " + old.getFullPathName());
        }
        return;
    }

    // An "(old)" copy from before is left alone, and in that case nothing is counted or logged.
    if (! old.existsAsFile() && copyFileTo (source, old))
    {
        ++stats.oldCopies;
        log.add ("kept old as " + old.getFullPathName());
    }
}

void importFolderTree (const juce::File& source, const juce::File& target, ImportStats& stats, juce::StringArray& log, bool topLevel)
{
    juce::Array<juce::File> entries;
    // The entries are collected before the work starts because the loop can move folders out of
    // source, which would disturb a running directory iteration.
    for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findFilesAndDirectories))
        entries.add (entry.getFile());

    for (const auto& entry : entries)
    {
        const auto name = entry.getFileName();
        if (name.startsWithChar ('.'))
            continue;
        const auto dest = target.getChildFile (name);

        if (entry.isDirectory())
        {
            // A linked folder is never entered: a link loop would make the walk endless.
            if (entry.isSymbolicLink())
                continue;

            // Recordings and samples can be large, so a rename replaces the copy as long as the
            // new folder shows no content. This takes the folder out of source. A missing
            // destination counts as empty too.
            if (topLevel && (name == "Recording" || name == "Sample Pads") && ! hasVisibleEntries (dest))
            {
                // Only entries hidden from hasVisibleEntries can be left in here; the folder has
                // to go so that the old one can take its name.
                dest.deleteRecursively();
                dest.getParentDirectory().createDirectory();
                if (entry.moveFileTo (dest))
                {
                    ++stats.moved;
                    log.add ("moved     " + dest.getFullPathName());
                    continue;
                }
                // There is no continue after this, so the folder is created again below and its
                // files are copied one by one.
                log.add ("FAILED to move " + entry.getFullPathName() + " (copied instead)");
            }
            dest.createDirectory();
            // Passing false limits the move to the first level: a "Recording" folder deeper down
            // is imported file by file.
            importFolderTree (entry, dest, stats, log, false);
        }
        else
        {
            importDataFile (entry, dest, stats, log);
        }
    }
}
