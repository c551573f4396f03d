#pragma once

// common/base (library zantu_common_base): the shell without a window: the data
// folders and settings (this header), the shell's files, the framework's
// Indonesian texts, the quit scripts and exit watchdog, the factory reset, the
// Music folder takeover and import, the defaults installer, the device status
// and the skeleton callback. Model layer: platform, the texts, the plist codec
// and the embedded resources; no GUI, so its tests need no display.
//
// Where the program keeps the user's data: the main settings file, the
// library folder (markers, logs, themes, application-side presets), the data
// folder in Music and the plug-in data folder, plus the language settings
// file read at start-up. Every path is built from PlatformPaths, so tests
// that point HOME and the XDG variables elsewhere move all of them:
//
//   language file      $XDG_CONFIG_HOME/ZantuMix/Zantu Mix.settings
//   settingsFile       $XDG_CONFIG_HOME/ZantuMixDuvu/Zantu Mix Duvu.settings
//   libraryFolder      $XDG_DATA_HOME/ZantuMixDuvu
//   pluginDataFolder   $XDG_DATA_HOME/ZantuMix
//   musicFolder        <music root>/ZantuMix-Duvu
//   proMusicFolder     <music root>/ZantuMix-Pro
//
// The framework's own default-file rule is not used: on Linux it puts
// settings files in a dot-less folder of the home directory. The functions
// here only build paths and create nothing, apart from the openers, which
// create a settings file's folder when they save.
//
// Any thread (paths only); the openers on the message thread.

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

struct DataFolders
{
    juce::File settingsFile; // the mixer's main settings file
    juce::File libraryFolder; // markers, logs, themes, application-side presets
    juce::File musicFolder; // the user's presets, scenes, pad kits and recordings
    juce::File pluginDataFolder; // "KnownPlugins.xml" and "PluginPrefs.xml"
};

/** The four paths; creates nothing and touches no file. */
DataFolders makeDataFolders();

/** Options of the language settings file ("Zantu Mix", XML). openSettingsFile writes each change at
    once; the framework alone would save 3 s after a change. */
juce::PropertiesFile::Options makeSettingsOptions();

/** Options of the main settings file ("Zantu Mix Duvu"); the main window opens its settings with these. */
juce::PropertiesFile::Options makeMainSettingsOptions();

/** The language settings file, which holds "langChosen" and "helpLang". */
juce::File languageSettingsFile();

/** Opens the language settings file with makeSettingsOptions. */
std::unique_ptr<juce::PropertiesFile> openLanguageSettings();

/** Opens the main settings file (DataFolders::settingsFile) with makeMainSettingsOptions; with
    saves false it is read and never written (another program holds the folder). */
std::unique_ptr<juce::PropertiesFile> openMainSettings (bool saves = true);

/** Opens a settings file. A file that does not read whole (damaged XML, nested too deep, larger
    than maxSettingsFileBytes, not a regular file) is not parsed: it is renamed aside, kept as
    "<name>.damaged-<date>-<time>", and the settings start empty. When it cannot be renamed it
    stays as it was and the settings start empty and are never saved. The file is a
    SettingsFile: every change is written at once, whole or not at all. */
std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options);

/** Removes what a kill during a save of the settings file left beside it, when older than
    minAgeMs: the writers' hidden temporary files in its folder and the framework's visible
    "<name>_temp<hex>.settings" of that file. Returns how many went. openSettingsFile calls it
    for a file it may save. */
int removeLeftoverSettingsTemporaries (const juce::File& file, juce::int64 minAgeMs = 60 * 1000);

/** Renames a file that did not read whole aside, as "<name>.damaged-<date>-<time>" beside it,
    and records it for takeSetAsideSettings (the file itself when it could not be renamed).
    True when it was moved. Any thread. */
bool setAsideDamaged (const juce::File& file);

/** The settings files set aside (or left unread) since the last call, for telling the user
    once; any thread. */
juce::Array<juce::File> takeSetAsideSettings();

inline constexpr juce::int64 maxSettingsFileBytes = 8 * 1024 * 1024;

/** The fixed folder "ZantuMix-Pro" beside musicFolder, and its two subfolders. Not created. */
juce::File proMusicFolder();
juce::File recordingFolder();
juce::File samplePadsFolder();

/** Names of the files and folders kept in the folders above. */
namespace DataFileNames
{
// in libraryFolder
inline constexpr const char* resetRequest = "reset_request.txt";
inline constexpr const char* defaultsInstalled = "defaults_installed";
inline constexpr const char* defaultsInstallLog = "defaults_install_log.txt";
inline constexpr const char* startupSoundOff = "startup_sound_off";
inline constexpr const char* donationShown = "donation_shown";
inline constexpr const char* themes = "Themes";
inline constexpr const char* channelPresets = "ChannelPresets";
inline constexpr const char* instrumentPresets = "InstrumentPresets";
inline constexpr const char* sceneTemplates = "SceneTemplates";

// beside settingsFile, written by the web remote (its switch, port, PIN and paired phones)
inline constexpr const char* webRemoteSettings = "webremote.json";
inline constexpr const char* webRemoteLayout = "webremote-layout.json";

// in musicFolder
inline constexpr const char* dataVersion = ".zantumix-data";
inline constexpr const char* presets = "Presets";
// "InstrumentPresets" as above
inline constexpr const char* pluginPresets = "Plug-In Presets";
inline constexpr const char* samplePads = "Sample Pads";
inline constexpr const char* recording = "Recording";
inline constexpr const char* sceneFilePattern = "*.zantumix";
inline constexpr const char* liteSceneFilePattern = "*.zantulite";

// in pluginDataFolder
inline constexpr const char* knownPlugins = "KnownPlugins.xml";
inline constexpr const char* pluginPrefs = "PluginPrefs.xml";
} // namespace DataFileNames
