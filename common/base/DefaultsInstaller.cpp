#include "common/base/DefaultsInstaller.h"

#include "common/base/ShellFiles.h"
#include "common/resources/BinaryData.h"
#include "platform/TextFiles.h"

#include <cstring>

juce::File defaultProjectFile;

namespace
{
struct Resource
{
    juce::String fileName;
    const char* data = nullptr;
    int size = 0;
};

juce::Array<Resource> resourcesInTableOrder()
{
    juce::Array<Resource> out;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        Resource r;
        r.fileName = juce::CharPointer_UTF8 (BinaryData::originalFilenames[i]);
        r.data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], r.size);
        out.add (r);
    }
    return out;
}

/** True when a factory file is there but was cut short by a write that failed (a full disk):
    empty, or the first bytes of the resource only. A file with other bytes is the user's and is
    never replaced. */
bool isCutShort (const juce::File& file, const Resource& r)
{
    if (! file.existsAsFile())
        return false;
    const auto size = file.getSize();
    if (size == 0)
        return true;
    if (size >= r.size)
        return false;
    juce::MemoryBlock data;
    return file.loadFileAsData (data) && (juce::int64) data.getSize() == size && std::memcmp (data.getData(), r.data, data.getSize()) == 0;
}

/** Writes a resource through the checked writer; a failed write leaves no partial file. */
bool writeResource (const juce::File& dest, const Resource& r)
{
    return platform::writeDataFile (dest, r.data, (size_t) r.size);
}

int countPresetFiles (const juce::File& folder)
{
    return folder.isDirectory() ? folder.getNumberOfChildFiles (juce::File::findFiles, "*.plist") : 0;
}

/** False when a preset could not be written. */
bool installEffectPresets (const juce::File& pluginPresets, const juce::Array<Resource>& resources)
{
    // The folder list is taken once, before anything is written: an effect
    // whose folder exists (even empty) gets none of its factory presets.
    juce::StringArray existing;
    if (pluginPresets.isDirectory())
        for (auto& f : pluginPresets.findChildFiles (juce::File::findDirectories, false))
            existing.add (f.getFileName());

    bool written = true;
    juce::Array<juce::File> failedNewFolders;
    for (auto& r : resources)
    {
        const auto& name = r.fileName;
        if (! name.startsWith ("FX_") || ! name.endsWithIgnoreCase (".zantufxpreset") || ! name.contains ("__"))
            continue;
        const auto body = name.substring (3, name.length() - (int) std::strlen (".zantufxpreset"));
        const auto effect = body.upToFirstOccurrenceOf ("__", false, false);
        const auto preset = body.fromFirstOccurrenceOf ("__", false, false);
        if (r.size < 1 || effect.isEmpty() || preset.isEmpty())
            continue;
        const auto folder = pluginPresets.getChildFile (effect);
        const auto dest = folder.getChildFile (preset + ".zantufxpreset");
        // In a folder that was there the user's choice stands, but a factory preset cut short
        // by a full disk is written again.
        if (existing.contains (effect) && ! isCutShort (dest, r))
            continue;
        if (! folder.createDirectory().wasOk() || ! writeResource (dest, r))
        {
            written = false;
            if (! existing.contains (effect))
                failedNewFolders.addIfNotAlreadyThere (folder);
        }
    }
    // A folder made here that did not get all its presets goes again: left behind, it would
    // read as the user's choice and keep the rest out at the next start.
    for (const auto& folder : failedNewFolders)
        (void) folder.deleteRecursively();
    return written;
}
} // namespace

void copyMissingPresets (const juce::File& source, const juce::File& target)
{
    if (! source.isDirectory())
        return;
    target.createDirectory();
    for (auto& f : source.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.plist"))
    {
        const auto dest = target.getChildFile (f.getFileName());
        if (! dest.existsAsFile())
            ShellFiles::copy (f, dest);
    }
}

void installDefaultsAndPresets()
{
    installDefaultsAndPresets (makeDataFolders());
}

void installDefaultsAndPresets (const DataFolders& folders)
{
    const auto resources = resourcesInTableOrder();
    const auto& music = folders.musicFolder;
    const auto presetFolder = music.getChildFile (DataFileNames::presets);
    const auto instrumentFolder = music.getChildFile (DataFileNames::instrumentPresets);

    bool allWritten = installEffectPresets (music.getChildFile (DataFileNames::pluginPresets), resources);

    for (auto& r : resources)
        if (r.fileName.endsWithIgnoreCase (".zantulite") && music.getChildFile (r.fileName).existsAsFile())
            defaultProjectFile = music.getChildFile (r.fileName);

    const auto marker = folders.libraryFolder.getChildFile (DataFileNames::defaultsInstalled);
    const bool healing = marker.existsAsFile();
    if (healing && countPresetFiles (presetFolder) > 0)
    {
        // Installed before: presets the user removed stay removed, but a factory file cut
        // short by a full disk is written again.
        for (auto& r : resources)
        {
            const auto dest = r.fileName.endsWithIgnoreCase (".plist")       ? presetFolder.getChildFile (r.fileName)
                              : r.fileName.endsWithIgnoreCase (".zantulite") ? music.getChildFile (r.fileName)
                                                                             : juce::File();
            if (r.size > 0 && dest != juce::File() && isCutShort (dest, r))
                (void) writeResource (dest, r);
        }
        return;
    }

    presetFolder.createDirectory();
    copyMissingPresets (folders.libraryFolder.getChildFile (DataFileNames::channelPresets), presetFolder);
    copyMissingPresets (folders.libraryFolder.getChildFile (DataFileNames::instrumentPresets), instrumentFolder);

    for (auto& r : resources)
    {
        if (r.size < 1)
            continue;
        if (r.fileName.endsWithIgnoreCase (".plist"))
        {
            const auto dest = presetFolder.getChildFile (r.fileName);
            if ((! dest.existsAsFile() || isCutShort (dest, r)) && ! writeResource (dest, r))
                allWritten = false;
        }
        else if (r.fileName.endsWithIgnoreCase (".zantulite"))
        {
            const auto dest = music.getChildFile (r.fileName);
            const bool missing = ! dest.existsAsFile() || isCutShort (dest, r);
            const bool written = missing && writeResource (dest, r);
            if (missing && ! written)
                allWritten = false;
            if (dest.existsAsFile() && (! healing || written))
                defaultProjectFile = dest;
        }
    }

    folders.libraryFolder.createDirectory();
    const int count = countPresetFiles (presetFolder);
    ShellFiles::writeLines (folders.libraryFolder.getChildFile (DataFileNames::defaultsInstallLog),
                            { "Music folder: " + music.getFullPathName(),
                              juce::String ("Presets folder exists: ") + (presetFolder.isDirectory() ? "yes" : "NO"),
                              "Presets now in the folder: " + juce::String (count),
                              juce::String ("Healing run: ") + (healing ? "yes" : "no") });
    // The marker says every factory file is in place: it waits for a run in which all were written.
    if (count > 0 && allWritten)
        ShellFiles::write (marker, "1");
}
