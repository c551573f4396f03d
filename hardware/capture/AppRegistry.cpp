/*
 * Keeps one process-wide map from the hash of an application's key to its names and whether it
 * plays now. Running lists and the saved text both enter it through appKeyHash, so an application
 * restored from the settings and later seen playing lands in the same record. refresh replaces
 * what a listed application's record says, restore fills records in as not running, and storedText
 * writes the map back out.
 */
#include "hardware/capture/AppRegistry.h"

#include "ui/look/text/JsonText.h"

namespace
{
constexpr int padsHash = 0x0FFFFFF1, mediaHash = 0x0FFFFFF2, replacementHash = 0x0FFFFFF0;
// Application input ids are 0x50000000 + hash; 0x58000000..0x58000010 are the room members.
constexpr int firstRoomHash = 0x8000000, lastRoomHash = 0x8000010;
/** Far above any real registry (each entry is two short texts). */
constexpr int maxStoredChars = 1024 * 1024;
} // namespace

int appKeyHash (const juce::String& key)
{
    const int hash = (int) ((juce::uint64) key.hashCode64() & 0x0FFFFFFFu);
    // A zero is moved to 1 because 0 stands for no application in the capture pass.
    if (hash == 0)
        return 1;
    if (hash == padsHash || hash == mediaHash || (hash >= firstRoomHash && hash <= lastRoomHash))
        return replacementHash;
    return hash;
}

std::map<int, AppRegistry::Record>& AppRegistry::records()
{
    static std::map<int, Record> map;
    return map;
}

void AppRegistry::refresh (const std::vector<ListedApp>& listed)
{
    // Clearing first leaves an application that has dropped off the list known but not running.
    for (auto& [hash, record] : records())
        record.running = false;
    for (const auto& app : listed)
    {
        const auto& key = app.identifier.isNotEmpty() ? app.identifier : app.displayName;
        records()[appKeyHash (key)] = { app.identifier, app.displayName, true };
    }
}

juce::String AppRegistry::storedText()
{
    auto* root = new juce::DynamicObject();
    for (const auto& [hash, record] : records())
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("key", record.identifier);
        entry->setProperty ("name", record.displayName);
        root->setProperty (juce::String (hash), juce::var (entry));
    }
    return juce::JSON::toString (juce::var (root), true);
}

void AppRegistry::restore (const juce::String& text)
{
    if (text.length() > maxStoredChars)
        return;
    // Through the shared guards: the framework's parser recurses once per nesting level.
    const auto parsed = JsonText::parseShallow (text);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return;
    for (const auto& property : object->getProperties())
    {
        if (! property.value.isObject())
            continue;
        const auto key = property.value.getProperty ("key", {}).toString();
        if (key.isEmpty())
            continue;
        // The hash is worked out again from the key; the decimal name of the property is not read.
        auto& record = records()[appKeyHash (key)];
        record.identifier = key;
        record.displayName = property.value.getProperty ("name", {}).toString();
        record.running = false;
    }
}
