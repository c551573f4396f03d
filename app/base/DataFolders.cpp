/*
 * Builds the paths and options of the program's per-user files from one set of fixed names, joined
 * to the roots that PlatformPaths gives. There are two settings files, the main one and a separate
 * one for the language. Both are opened through openSettingsFile(), which sets an oversized file
 * aside before the framework can parse it.
 */
#include "app/base/DataFolders.h"

#include "platform/PlatformPaths.h"

namespace
{
using platform::PlatformPaths;

// These names are the places of the users' files on disk: a changed one makes the program look
// elsewhere and leaves the existing settings and folders behind.
constexpr const char* mainAppName = "Zantu Mix Duvu";
constexpr const char* mainFolderName = "ZantuMixDuvu";
constexpr const char* languageAppName = "Zantu Mix";
constexpr const char* languageFolderName = "ZantuMix";
constexpr const char* settingsSuffix = ".settings";
constexpr const char* musicFolderName = "ZantuMix-Duvu";
constexpr const char* proFolderName = "ZantuMix-Pro";
constexpr const char* pluginFolderName = "ZantuMix";

juce::PropertiesFile::Options optionsFor (const char* appName, const char* folderName)
{
    juce::PropertiesFile::Options o;
    o.applicationName = appName;
    o.filenameSuffix = settingsSuffix;
    o.folderName = folderName;
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

// The file an options value names, under the application-support root.
juce::File settingsFileFor (const char* appName, const char* folderName)
{
    return PlatformPaths::applicationSupport (folderName).getChildFile (juce::String (appName) + settingsSuffix);
}
} // namespace

DataFolders makeDataFolders()
{
    // Filled by position, so the order must stay that of the members of DataFolders.
    return { settingsFileFor (mainAppName, mainFolderName),
             PlatformPaths::library (mainFolderName),
             PlatformPaths::music (musicFolderName),
             PlatformPaths::library (pluginFolderName) };
}

juce::PropertiesFile::Options makeSettingsOptions()
{
    return optionsFor (languageAppName, languageFolderName);
}

juce::PropertiesFile::Options makeMainSettingsOptions()
{
    return optionsFor (mainAppName, mainFolderName);
}

juce::File languageSettingsFile()
{
    return settingsFileFor (languageAppName, languageFolderName);
}

// A file of exactly maxSettingsFileBytes is still loaded. Once a larger one has been moved away,
// the settings start out empty and the next save writes a fresh file under the old name; an
// earlier .too-large file is replaced.
std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options)
{
    // The framework parses the whole file when it opens it; a file far larger
    // than any settings file is set aside unread instead of being loaded.
    if (file.existsAsFile() && file.getSize() > maxSettingsFileBytes)
        file.moveFileTo (file.getSiblingFile (file.getFileName() + ".too-large"));

    return std::make_unique<juce::PropertiesFile> (file, options);
}

std::unique_ptr<juce::PropertiesFile> openLanguageSettings()
{
    return openSettingsFile (languageSettingsFile(), makeSettingsOptions());
}

std::unique_ptr<juce::PropertiesFile> openMainSettings()
{
    return openSettingsFile (makeDataFolders().settingsFile, makeMainSettingsOptions());
}

// Recordings and sample pads lie below this folder, not below the music folder that
// makeDataFolders() gives.
juce::File proMusicFolder()
{
    return PlatformPaths::music (proFolderName);
}

juce::File recordingFolder()
{
    return proMusicFolder().getChildFile (DataFileNames::recording);
}

juce::File samplePadsFolder()
{
    return proMusicFolder().getChildFile (DataFileNames::samplePads);
}
