// fuzz_settings_files: the readers of the program's settings and preference files on any
// bytes. The first byte picks the reader: the settings file (set aside or opened, then its
// values read as numbers and switches, as the start-up reads them), a theme file, or the plug-in
// host's preferences and known list. No input may crash, hang or recurse without limit.

#include "common/base/DataFolders.h"
#include "platform/TextFiles.h"
#include "plugins/PluginHost.h"
#include "ui/look/Themes.h"

#include <cstdint>
#include <cstdlib>

namespace
{
const juce::File& folder()
{
    static const juce::File dir = []
    {
        auto d = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zantu-fuzz-settings", "");
        (void) d.createDirectory();
        // The data folders, should a reader look for them, lie under this folder too.
        setenv ("HOME", d.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", d.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", d.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        (void) juce::MessageManager::getInstance();
        return d;
    }();
    return dir;
}

void readSettings (const juce::MemoryBlock& bytes)
{
    const auto file = folder().getChildFile ("fuzz.settings");
    (void) file.replaceWithData (bytes.getData(), bytes.getSize());
    auto options = makeSettingsOptions();
    options.doNotSave = true;
    {
        auto settings = openSettingsFile (file, options);
        const auto& all = settings->getAllProperties();
        for (int i = 0; i < all.size(); ++i)
        {
            const auto& key = all.getAllKeys()[i];
            (void) settings->getIntValue (key);
            (void) settings->getDoubleValue (key);
            (void) settings->getBoolValue (key, false);
        }
    }
    for (const auto& aside : takeSetAsideSettings())
        (void) aside.deleteFile();
    (void) file.deleteFile();
}

void readPluginFiles (const juce::MemoryBlock& bytes)
{
    const auto dir = folder().getChildFile ("plugins");
    (void) dir.createDirectory();
    (void) dir.getChildFile (PluginHost::prefsFileName).replaceWithData (bytes.getData(), bytes.getSize());
    (void) dir.getChildFile (PluginHost::knownPluginsFileName).replaceWithData (bytes.getData(), bytes.getSize());
    PluginHost::Options options;
    options.dataFolder = dir;
    options.addFormats = [] (juce::AudioPluginFormatManager&) {};
    PluginHost host (options);
    host.loadKnownPlugins();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    (void) folder();
    // Copied first: the text reader takes a UTF-16 byte-order mark as leave to read aligned
    // 16-bit units, which the fuzzer's buffer after its first byte is not.
    const juce::MemoryBlock bytes (data + 1, size - 1);
    switch (data[0] % 3)
    {
        case 0:
            readSettings (bytes);
            break;
        case 1:
        {
            ThemeValues values;
            juce::String name;
            readThemeLook (values, platform::textFromBytes (bytes.getData(), bytes.getSize()), &name);
            break;
        }
        default:
            readPluginFiles (bytes);
            break;
    }
    return 0;
}
