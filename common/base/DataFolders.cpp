#include "common/base/DataFolders.h"

#include "common/base/SettingsFile.h"
#include "platform/PlatformPaths.h"
#include "platform/RegularFile.h"
#include "platform/TextFiles.h"
#include "ui/look/text/TextBytes.h"
#include "ui/look/text/XmlText.h"

#include <mutex>

namespace
{
using platform::PlatformPaths;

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

std::mutex setAsideLock;
juce::Array<juce::File> setAsideFiles;

/** True when the file holds a settings document that reads whole (or nothing at all). Every
    byte counts: a NUL anywhere (the first one included) or an invalid sequence makes the file
    damaged, since the text read past it would be a shorter or an empty document, which the
    framework would then save over the file. */
bool readsWhole (const juce::File& file)
{
    const auto bytes = platform::readRegularFile (file, maxSettingsFileBytes);
    if (! bytes.has_value())
        return false;
    const auto text = TextBytes::documentText (bytes->getData(), bytes->getSize());
    if (! text.has_value())
        return false;
    if (text->trim().isEmpty())
        return true;
    const auto root = XmlText::parseStrict (*text);
    if (root == nullptr || ! root->hasTagName ("PROPERTIES"))
        return false;
    // The framework writes nothing but VALUE elements under the root: text there is a tag
    // whose "<" was damaged.
    for (auto* child : root->getChildIterator())
        if (child->isTextElement() || ! child->hasTagName ("VALUE"))
            return false;
    return true;
}

/** "<name>.damaged-<date>-<time>" beside the file, with a number after it when that is taken:
    an earlier copy is never replaced. */
juce::File asideNameFor (const juce::File& file)
{
    const auto base = file.getFileName() + ".damaged-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto candidate = file.getSiblingFile (base);
    for (int n = 2; candidate.exists() || candidate.isSymbolicLink(); ++n)
        candidate = file.getSiblingFile (base + "-" + juce::String (n));
    return candidate;
}

// The file an options value names, under the application-support root.
juce::File settingsFileFor (const char* appName, const char* folderName)
{
    return PlatformPaths::applicationSupport (folderName).getChildFile (juce::String (appName) + settingsSuffix);
}
} // namespace

DataFolders makeDataFolders()
{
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

std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options)
{
    // The framework reads the file with a lenient, recursive parser and saves over it what it
    // made of it; a file that does not read whole is set aside first, so the user's settings
    // are kept for them rather than replaced by defaults at the first save.
    if ((file.exists() || file.isSymbolicLink()) && ! readsWhole (file))
    {
        if (! setAsideDamaged (file))
        {
            // It stays where it is, unread and never saved over: the settings start empty.
            auto unsaved = options;
            unsaved.doNotSave = true;
            return std::make_unique<SettingsFile> (juce::File(), unsaved);
        }
    }
    if (! options.doNotSave)
        removeLeftoverSettingsTemporaries (file);
    return std::make_unique<SettingsFile> (file, options);
}

int removeLeftoverSettingsTemporaries (const juce::File& file, juce::int64 minAgeMs)
{
    // The framework's save named its temporary file "<name>_temp<hex><suffix>", visible and
    // unknown to the writers' clean-up; a kill during such a save left it for good.
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory())
        return 0;
    const auto stem = file.getFileNameWithoutExtension() + "_temp";
    const auto suffix = file.getFileExtension();
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (minAgeMs);
    int removed = platform::removeLeftoverTemporaries (folder, minAgeMs);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*_temp*", juce::File::findFiles))
    {
        const auto& leftover = entry.getFile();
        const auto name = leftover.getFileName();
        if (! name.startsWith (stem) || ! name.endsWith (suffix) || name.length() <= stem.length() + suffix.length())
            continue;
        const auto id = name.substring (stem.length(), name.length() - suffix.length());
        if (id.length() <= 12 && id.containsOnly ("0123456789abcdef") && ! leftover.isSymbolicLink()
            && leftover.getLastModificationTime() < before && leftover.deleteFile())
            ++removed;
    }
    return removed;
}

bool setAsideDamaged (const juce::File& file)
{
    const auto aside = asideNameFor (file);
    const bool moved = file.moveFileTo (aside);
    const std::lock_guard<std::mutex> guard (setAsideLock);
    setAsideFiles.addIfNotAlreadyThere (moved ? aside : file);
    return moved;
}

juce::Array<juce::File> takeSetAsideSettings()
{
    const std::lock_guard<std::mutex> guard (setAsideLock);
    auto files = setAsideFiles;
    setAsideFiles.clear();
    return files;
}

std::unique_ptr<juce::PropertiesFile> openLanguageSettings()
{
    return openSettingsFile (languageSettingsFile(), makeSettingsOptions());
}

std::unique_ptr<juce::PropertiesFile> openMainSettings (bool saves)
{
    auto options = makeMainSettingsOptions();
    options.doNotSave = ! saves;
    return openSettingsFile (makeDataFolders().settingsFile, options);
}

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
