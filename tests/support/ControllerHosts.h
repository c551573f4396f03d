#pragma once

// What the tests of the main window's controllers give a controller of the
// window around it: a plain window component and a settings file of their own,
// so that a controller runs without a main window.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace testkit
{
/** A settings file at path, stored as the program stores its own (XML). */
inline std::unique_ptr<juce::PropertiesFile> settingsFileAt (const juce::File& path)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return std::make_unique<juce::PropertiesFile> (path, options);
}

/** Where a settings file named name.settings lives in folder (below the test's home folder). */
inline juce::PropertiesFile::Options settingsOptions (const char* name, const char* folder)
{
    juce::PropertiesFile::Options options;
    options.applicationName = name;
    options.filenameSuffix = ".settings";
    options.folderName = folder;
    return options;
}

/** A controller's Host (one with window() and settings()) over a plain window and a settings
    file at path; the test's host derives from it and answers the rest. */
template <typename Host>
struct WindowAndSettingsHost : Host
{
    explicit WindowAndSettingsHost (const juce::File& path) : file (settingsFileAt (path)) {}

    juce::Component& window() override { return windowComponent; }
    juce::PropertiesFile* settings() const override { return file.get(); }

    juce::Component windowComponent;
    std::unique_ptr<juce::PropertiesFile> file;
};
} // namespace testkit
