// Channel preset files. A preset is a property-list
// file in the strip's preset folder holding a settings object (reduced to
// some parts and marked "partial" when the save was limited); the chooser
// lists the folder's files sorted by name, after a built-in "Default" unless
// a "Default.plist" replaces it. Files are written to a temporary name and
// moved over the old one; a failed save says so and leaves the lists.
// Message thread.

#include "document/plist/Plist.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelDocument.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

namespace
{
juce::File presetFile (const juce::File& folder, const juce::String& presetName)
{
    return folder.getChildFile (juce::File::createLegalFileName (presetName) + ".plist");
}
} // namespace

void ChannelStrip::refreshPresetList (const juce::String& nameToSelect)
{
    const auto folder = presetFolder();
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.plist");
    std::vector<std::string> names;
    bool hasDefaultFile = false;
    for (const auto& f : files)
    {
        names.push_back (f.getFileName().toStdString());
        hasDefaultFile = hasDefaultFile || f.getFileName() == "Default.plist";
    }
    std::sort (names.begin(), names.end()); // byte order of the UTF-8 names: capitals first

    presetBox.clear (juce::dontSendNotification);
    int id = 1, selectId = 0;
    if (! hasDefaultFile)
        presetBox.addItem ("Default", id++);
    for (const auto& fileName : names)
    {
        const auto text = juce::File (folder.getChildFile (juce::String::fromUTF8 (fileName.c_str()))).getFileNameWithoutExtension();
        if (selectId == 0 && text == nameToSelect)
            selectId = id;
        presetBox.addItem (text, id++);
    }
    if (selectId == 0)
        selectId = 1;
    presetCount = presetBox.getNumItems();
    presetSelectedId = selectId;
    presetBox.setSelectedId (selectId, juce::dontSendNotification);
    refreshPresetTooltip (this);
}

bool ChannelStrip::loadPresetFile (const juce::String& presetName)
{
    if (presetName.isEmpty())
        return false;
    const auto file = presetFile (presetFolder(), presetName);
    if (file.existsAsFile())
    {
        const auto object = readPlistFile (file);
        if (! object.isObject())
            return false;
        applySettings (channel().readSettingsOverCapture (object));
        return true;
    }
    if (presetName != "Default")
        return false;
    ChannelSettings defaults;
    defaults.inputId = channel().identity().type >= Instrument && channel().identity().type <= Master ? 17 : 1;
    applySettings (defaults);
    return true;
}

bool ChannelStrip::savePresetFile (const juce::String& presetName)
{
    const auto mask = (unsigned) presetPartsMask;
    presetPartsMask = 63;
    const auto folder = presetFolder();
    const auto file = presetFile (folder, presetName);
    bool written = folder.createDirectory().wasOk();
    if (written)
    {
        const auto object = PresetParts::applyMask (writeSettings (captureSettings()), mask);
        written = writePlistFile (file, object);
    }
    if (! written)
    {
        if (warningBox)
            warningBox (tr ("Preset"), tr ("Could not save the preset."));
        return false;
    }

    const auto savedName = file.getFileNameWithoutExtension();
    if (auto* parent = getParentComponent())
    {
        for (auto* child : parent->getChildren())
            if (auto* s = dynamic_cast<ChannelStrip*> (child))
                s->refreshPresetList (s == this ? savedName : s->presetBox.getText());
    }
    else
    {
        refreshPresetList (savedName);
    }
    return true;
}

void ChannelStrip::selectAdjacentPreset (int delta)
{
    const int n = presetCount;
    if (n <= 0)
        return;
    const int current = std::max (0, presetBox.getSelectedItemIndex());
    const int target = (delta % n + n + current) % n;
    if (target >= 0 && target < presetBox.getNumItems())
        presetBox.setSelectedItemIndex (target, juce::sendNotificationSync);
    else
        presetBox.setSelectedId (0, juce::sendNotificationSync);
}
