/*
 * Decides at start-up whether the Music folder comes from an earlier version and, if so, swaps it
 * for a fresh one and imports the old content. The marker file carries that decision:
 * takeOverMusicFolder acts only while it is absent, and prepareUserFolders writes it afterwards,
 * so the takeover has to run first.
 */
#include "common/base/MusicFolderTakeover.h"

#include "common/base/DefaultsInstaller.h"
#include "common/base/MusicFolderImport.h"
#include "common/base/ShellFiles.h"

juce::String dataVersionOf (const juce::String& applicationVersion)
{
    juce::StringArray parts;
    for (auto& token : juce::StringArray::fromTokens (applicationVersion, ".", ""))
    {
        const auto digits = token.retainCharacters ("0123456789");
        if (digits.isEmpty() || parts.size() == 3)
            break;
        parts.add (digits);
        // A part with other characters still counts but is the last one: "2b.5" gives "2".
        if (digits != token)
            break;
    }
    return parts.joinIntoString (".");
}

juce::File chooseOldFolder (const juce::File& musicFolder)
{
    auto candidate = musicFolder.getSiblingFile (musicFolder.getFileName() + " OLD");
    for (int n = 2; candidate.exists(); ++n)
        candidate = musicFolder.getSiblingFile (musicFolder.getFileName() + " OLD " + juce::String (n));
    return candidate;
}

bool takeOverMusicFolder (const DataFolders& folders, const juce::String& dataVersion, juce::Time today)
{
    const auto& music = folders.musicFolder;
    const auto marker = music.getChildFile (DataFileNames::dataVersion);
    if (marker.existsAsFile() || ! hasVisibleEntries (music))
        return false;

    const auto old = chooseOldFolder (music);
    if (! music.moveFileTo (old))
        return false;

    if (music.createDirectory().wasOk() && music.isDirectory())
        ShellFiles::write (marker, dataVersion);
    // Checks for the file itself, which covers both a folder that could not be created and a
    // marker that could not be written.
    if (! marker.existsAsFile())
    {
        // The fresh folder cannot be marked: put the user's folder back.
        music.deleteRecursively();
        old.moveFileTo (music);
        return false;
    }

    // The defaults go in before the import, so old files meet them as existing targets and are
    // compared, merged or kept as "(old)".
    installDefaultsAndPresets (folders);
    juce::StringArray log { "Zantu Mix " + dataVersion + ": the earlier Music folder was taken over " + today.formatted ("%d %b %Y"),
                            "old folder (kept): " + old.getFullPathName() };
    ImportStats stats;
    importFolderTree (old, music, stats, log, true);
    log.add ("copied " + juce::String (stats.copied) + ", same " + juce::String (stats.same) + ", old copies "
             + juce::String (stats.oldCopies) + ", moved " + juce::String (stats.moved) + ", scenes added "
             + juce::String (stats.scenesAdded));
    ShellFiles::writeLines (old.getChildFile ("ImportLog.txt"), log);
    return true;
}

void prepareUserFolders (const DataFolders& folders, const juce::String& applicationVersion, juce::Time today)
{
    const auto version = dataVersionOf (applicationVersion);
    takeOverMusicFolder (folders, version, today);
    // Also needed when no takeover took place, for example on a first start with no Music folder.
    installDefaultsAndPresets (folders);
    // Written at each start, so the marker follows the version of the running program.
    if (folders.musicFolder.isDirectory())
        ShellFiles::write (folders.musicFolder.getChildFile (DataFileNames::dataVersion), version);
    proMusicFolder().createDirectory();
    recordingFolder().createDirectory();
    samplePadsFolder().createDirectory();
}
