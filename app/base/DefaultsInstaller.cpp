/*
 * Puts the presets and default project embedded in the program into the user's music folder,
 * adding what is missing and leaving existing presets and projects as they are. Each run first
 * installs presets for effects that have no folder yet and looks for a project file already there.
 * The rest is skipped when the marker exists and at least one preset is present; a marker without
 * presets starts a healing run. The project found or written ends up in the global
 * defaultProjectFile.
 */
#include "app/base/DefaultsInstaller.h"

#include "app/base/ShellFiles.h"
#include "app/resources/BinaryData.h"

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

int countPresetFiles (const juce::File& folder)
{
    return folder.isDirectory() ? folder.getNumberOfChildFiles (juce::File::findFiles, "*.plist") : 0;
}

void installEffectPresets (const juce::File& pluginPresets, const juce::Array<Resource>& resources)
{
    // The folder list is taken once, before anything is written: an effect
    // whose folder exists (even empty) gets none of its factory presets.
    juce::StringArray existing;
    if (pluginPresets.isDirectory())
        for (auto& f : pluginPresets.findChildFiles (juce::File::findDirectories, false))
            existing.add (f.getFileName());

    for (auto& r : resources)
    {
        const auto& name = r.fileName;
        if (! name.startsWith ("FX_") || ! name.endsWithIgnoreCase (".zantufxpreset") || ! name.contains ("__"))
            continue;
        // For FX_Reverb__Large Hall.zantufxpreset the body is Reverb__Large Hall, giving the
        // effect Reverb and the preset Large Hall. The split is at the first double underscore;
        // later ones stay in the preset name.
        const auto body = name.substring (3, name.length() - (int) std::strlen (".zantufxpreset"));
        const auto effect = body.upToFirstOccurrenceOf ("__", false, false);
        const auto preset = body.fromFirstOccurrenceOf ("__", false, false);
        if (r.size < 1 || effect.isEmpty() || preset.isEmpty() || existing.contains (effect))
            continue;
        // Several presets of one new effect all get here, because the folder made for the first is
        // not in the list taken at the start.
        const auto folder = pluginPresets.getChildFile (effect);
        if (folder.createDirectory().wasOk())
            folder.getChildFile (preset + ".zantufxpreset").replaceWithData (r.data, (size_t) r.size);
    }
}
} // namespace

void copyMissingPresets (const juce::File& source, const juce::File& target)
{
    if (! source.isDirectory())
        return;
    target.createDirectory();
    for (auto& f : source.findChildFiles (juce::File::findFiles, false, "*.plist"))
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

    installEffectPresets (music.getChildFile (DataFileNames::pluginPresets), resources);

    // Done before the early return below, so that a normal start also knows its project; with
    // several present, the last in the table wins.
    for (auto& r : resources)
        if (r.fileName.endsWithIgnoreCase (".zantulite") && music.getChildFile (r.fileName).existsAsFile())
            defaultProjectFile = music.getChildFile (r.fileName);

    const auto marker = folders.libraryFolder.getChildFile (DataFileNames::defaultsInstalled);
    const bool healing = marker.existsAsFile();
    if (healing && countPresetFiles (presetFolder) > 0)
        return;

    presetFolder.createDirectory();
    // The files from the library folder go in before the embedded ones, so for a name that both
    // have, the library's copy stays.
    copyMissingPresets (folders.libraryFolder.getChildFile (DataFileNames::channelPresets), presetFolder);
    copyMissingPresets (folders.libraryFolder.getChildFile (DataFileNames::instrumentPresets), instrumentFolder);

    for (auto& r : resources)
    {
        if (r.size < 1)
            continue;
        if (r.fileName.endsWithIgnoreCase (".plist"))
        {
            const auto dest = presetFolder.getChildFile (r.fileName);
            if (! dest.existsAsFile())
                dest.replaceWithData (r.data, (size_t) r.size);
        }
        else if (r.fileName.endsWithIgnoreCase (".zantulite"))
        {
            const auto dest = music.getChildFile (r.fileName);
            const bool written = ! dest.existsAsFile() && dest.replaceWithData (r.data, (size_t) r.size);
            // On a first install any project file now present counts. A healing run changes the
            // default only for one it has just written, since files already there were picked up
            // by the loop above.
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
    // With no preset in place the marker is not written, so an install that failed is tried again
    // at the next run.
    if (count > 0)
        ShellFiles::write (marker, "1");
}
