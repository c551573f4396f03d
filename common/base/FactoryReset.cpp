/*
 * Turns a bit mask into a series of file moves and one edit of the settings file.
 * performFactoryReset picks an unused backup folder, handles the settings first and then takes the
 * level's bits one by one, sending each selected file or folder through moveIntoBackup. All steps
 * append to the same log, which is written into the backup at the end. A step that fails is logged
 * and the next one still runs.
 */
#include "common/base/FactoryReset.h"

#include "common/base/ShellFiles.h"
#include "ui/look/text/XmlText.h"

#include <cerrno>
#include <cstdlib>

namespace FactoryReset
{
const char* const deviceKeys[7] = { "audioDeviceState", "hardwareSetup", "ioNames", "namesFollowHardware",
                                    "defaultMasterOut", "midiDisabledPorts", "clockPort" };
const char* const keyCommandKeys[2] = { "keyCommands", "faderKeyMap" };

// Sorts a key into the first group that matches; a key in no group belongs to the application
// settings, so a newly added setting is removed by bit 1 unless it is listed here. Level 1 keeps
// "audioDeviceState" but removes "recentFiles", while level 32 removes "recentFiles" and no other
// key.
bool levelSelectsKey (int level, const juce::String& key)
{
    for (auto* k : deviceKeys)
        if (key == k)
            return (level & audioSetup) != 0;
    for (auto* k : keyCommandKeys)
        if (key == k)
            return (level & shortcuts) != 0;
    if (key == "recentFiles")
        return (level & (applicationSettings | scenes)) != 0;
    if (key == "samplePads")
        return (level & (applicationSettings | samplePadKits)) != 0;
    return (level & applicationSettings) != 0;
}

int readRequestLevel (const juce::File& requestFile)
{
    const auto text = ShellFiles::readCapped (requestFile, 4096).trim().toStdString();
    // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol (text.c_str(), &end, 10);
    // An unmoved end pointer means no digits were found. Where long has 32 bits a too large number
    // shows up only as ERANGE; where it has 64 bits the upper limit catches it. "12 x" gives 12,
    // "x12" gives 0.
    if (end == text.c_str() || errno == ERANGE || value < 0 || value > 0x7fffffffL)
        return 0;
    return (int) value;
}
} // namespace FactoryReset

namespace
{
using namespace FactoryReset;

// The name is exact only to the second, so a second reset within the same second gets " 2"
// appended, then " 3", and never shares a folder with an earlier backup.
juce::File chooseBackupFolder (const DataFolders& folders, juce::int64 now)
{
    const auto base = folders.musicFolder.getParentDirectory().getChildFile (
        "ZantuMix Reset " + juce::Time (now).formatted ("%Y-%m-%d %H-%M-%S"));
    auto candidate = base;
    for (int n = 2; candidate.exists(); ++n)
        candidate = base.getSiblingFile (base.getFileName() + " " + juce::String (n));
    return candidate;
}

// Removes the selected keys from the settings file, or deletes an unreadable
// one with bit 0. Only called once a copy of the file is in the backup.
void editSettings (const juce::File& settingsFile, int level)
{
    auto xml = XmlText::parseStrict (ShellFiles::readCapped (settingsFile));
    if (xml == nullptr)
    {
        // Without readable XML no single key can be picked out, so the whole file goes, but only
        // if the application settings were selected; any other level leaves it as it is.
        if ((level & applicationSettings) != 0)
            settingsFile.deleteFile();
        return;
    }

    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        // The next element is fetched first because removeChildElement with true deletes the
        // child, and its link to the next one with it.
        auto* next = child->getNextElement();
        if (child->hasAttribute ("name") && levelSelectsKey (level, child->getStringAttribute ("name")))
            xml->removeChildElement (child, true);
        child = next;
    }
    ShellFiles::write (settingsFile, xml->toString());
}

void backUpSettings (const DataFolders& folders, const juce::File& backup, int level, juce::StringArray& log)
{
    const auto& settings = folders.settingsFile;
    // The mask holds just the bits levelSelectsKey can react to. With plug-in list, presets or
    // recordings alone no key would match, so the file is neither copied nor rewritten.
    if (! settings.existsAsFile() || (level & (applicationSettings | audioSetup | shortcuts | scenes | samplePadKits)) == 0)
        return;

    // The settings are edited (or deleted) only when a whole copy is in the backup.
    const auto copy = backup.getChildFile (settings.getFileName());
    // Comparing the sizes catches a copy that was cut short, for instance by a full disk; the
    // original then stays unedited.
    const bool copied = ShellFiles::copy (settings, copy) && copy.existsAsFile() && copy.getSize() == settings.getSize();
    log.add ((copied ? "copied " : "FAILED ") + settings.getFullPathName());
    if (copied)
        editSettings (settings, level);
}
} // namespace

void moveIntoBackup (const juce::File& source, const juce::File& backup, const juce::String& relativeName, juce::StringArray& log)
{
    if (! source.exists())
        return;
    // relativeName may contain folders, as in "Music/Recording", so the parent of the target has
    // to exist before the move.
    const auto target = backup.getChildFile (relativeName);
    target.getParentDirectory().createDirectory();

    bool ok = source.moveFileTo (target);
    if (! ok)
    {
        // The source is deleted only after the copy succeeded. If that deletion fails, the log
        // says "FAILED " although the backup holds a copy.
        if (ShellFiles::copy (source, target))
            ok = source.isDirectory() ? source.deleteRecursively() : source.deleteFile();
    }
    log.add ((ok ? "moved  " : "FAILED ") + source.getFullPathName());
}

juce::File performFactoryReset (const DataFolders& folders, int level, juce::int64 now)
{
    // Higher bits are dropped before the test for 0: 256 becomes 0 and does nothing, 257 acts like
    // 1.
    level &= 0xff;
    if (level == 0)
        return {};

    const auto backup = chooseBackupFolder (folders, now);
    backup.createDirectory();
    juce::StringArray log;

    // Runs before the moves below, so its line is the first in the log.
    backUpSettings (folders, backup, level, log);

    const auto& lib = folders.libraryFolder;
    const auto& music = folders.musicFolder;
    if ((level & applicationSettings) != 0)
    {
        moveIntoBackup (lib.getChildFile (DataFileNames::themes), backup, "Themes", log);
        moveIntoBackup (lib.getChildFile (DataFileNames::startupSoundOff), backup, DataFileNames::startupSoundOff, log);
        // As if just installed: the language question comes back, and the web remote starts off
        // with a new PIN and no paired phone (a phone paired before keeps no way in).
        const auto language = languageSettingsFile();
        moveIntoBackup (language, backup, language.getFileName(), log);
        for (auto* name : { DataFileNames::webRemoteSettings, DataFileNames::webRemoteLayout })
            moveIntoBackup (folders.settingsFile.getSiblingFile (name), backup, name, log);
    }
    if ((level & pluginList) != 0)
    {
        moveIntoBackup (folders.pluginDataFolder.getChildFile (DataFileNames::knownPlugins), backup, DataFileNames::knownPlugins, log);
        moveIntoBackup (folders.pluginDataFolder.getChildFile (DataFileNames::pluginPrefs), backup, DataFileNames::pluginPrefs, log);
    }
    if ((level & presets) != 0)
    {
        // Instrument presets exist under both the Music and the library folder. The "Music/" and
        // "App/" prefixes keep the two from landing on the same backup path.
        for (auto* name : { DataFileNames::presets, DataFileNames::instrumentPresets, DataFileNames::pluginPresets })
            moveIntoBackup (music.getChildFile (name), backup, juce::String ("Music/") + name, log);
        for (auto* name : { DataFileNames::channelPresets, DataFileNames::instrumentPresets })
            moveIntoBackup (lib.getChildFile (name), backup, juce::String ("App/") + name, log);
    }
    if ((level & scenes) != 0)
    {
        if (music.isDirectory())
            for (auto& f : music.findChildFiles (juce::File::findFiles, false, "*.zantumix;*.zantulite"))
                moveIntoBackup (f, backup, "Music/" + f.getFileName(), log);
        moveIntoBackup (lib.getChildFile (DataFileNames::sceneTemplates), backup, DataFileNames::sceneTemplates, log);
    }
    // The recorders and pads write into the fixed "ZantuMix-Pro" folders as well
    // as the data folder's own: both are moved.
    if ((level & samplePadKits) != 0)
    {
        moveIntoBackup (music.getChildFile (DataFileNames::samplePads), backup, "Music/Sample Pads", log);
        moveIntoBackup (samplePadsFolder(), backup, "Music/ZantuMix-Pro/Sample Pads", log);
    }
    if ((level & recordings) != 0)
    {
        moveIntoBackup (music.getChildFile (DataFileNames::recording), backup, "Music/Recording", log);
        moveIntoBackup (recordingFolder(), backup, "Music/ZantuMix-Pro/Recording", log);
    }

    // The marker tells the installer that the defaults are already in place; without it the next
    // start installs them again in place of what was moved away.
    if ((level & (presets | scenes)) != 0)
        lib.getChildFile (DataFileNames::defaultsInstalled).deleteFile();

    ShellFiles::writeLines (backup.getChildFile ("ResetLog.txt"), log);
    return backup;
}
