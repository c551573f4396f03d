// Channel preset files (StripPresets). A preset is a property-list file in
// the strip's preset folder holding a settings object (reduced to some parts
// and marked "partial" when the save was limited); the chooser lists the
// folder's files sorted by name, after a built-in "Default" unless a
// "Default.plist" replaces it, and its tooltip names the preset shown. Files
// are written to a temporary name and moved over the old one; a failed save
// says so and leaves the lists.
// Message thread.

#include "document/plist/Plist.h"
#include "mixer/ChannelPreset.h"
#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelDocument.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"

#include <algorithm>

void StripPresets::refreshPresetList (const juce::String& nameToSelect)
{
    fillPresetList (nameToSelect);
    host.writePresetToModel();
}

void StripPresets::fillPresetList (const juce::String& nameToSelect)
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

    box.clear (juce::dontSendNotification);
    int id = 1, selectId = 0;
    if (! hasDefaultFile)
        box.addItem ("Default", id++);
    for (const auto& fileName : names)
    {
        const auto text = juce::File (folder.getChildFile (juce::String::fromUTF8 (fileName.c_str()))).getFileNameWithoutExtension();
        if (selectId == 0 && text == nameToSelect)
            selectId = id;
        box.addItem (text, id++);
    }
    if (selectId == 0)
        selectId = 1;
    presetCount = box.getNumItems();
    presetSelectedId = selectId;
    box.setSelectedId (selectId, juce::dontSendNotification);
    refreshPresetTooltip();
}

bool StripPresets::loadPresetFile (const juce::String& presetName)
{
    const auto settings = ChannelPreset::read (channel, presetName);
    if (! settings)
        return false;
    host.applyPreset (*settings);
    return true;
}

bool StripPresets::savePresetFile (const juce::String& presetName)
{
    const auto mask = (unsigned) presetPartsMask;
    presetPartsMask = 63;
    const auto folder = presetFolder();
    const auto file = ChannelPreset::file (folder, presetName);
    bool written = folder.createDirectory().wasOk();
    if (written)
    {
        const auto object = PresetParts::applyMask (Channel::writeSettings (channel.captureSettings()), mask);
        written = writePlistFile (file, object);
    }
    if (! written)
    {
        if (InsertsSection::warningBox)
            InsertsSection::warningBox (tr ("Preset"), tr ("Could not save the preset."));
        return false;
    }

    const auto savedName = file.getFileNameWithoutExtension();
    for (auto* list : host.presetListsInRow())
        list->refreshPresetList (list == this ? savedName : list->shownPreset());
    return true;
}

void StripPresets::selectAdjacentPreset (int delta)
{
    const int n = presetCount;
    if (n <= 0)
        return;
    const int current = std::max (0, box.getSelectedItemIndex());
    const int target = (delta % n + n + current) % n;
    // The model names the preset before the chooser's change loads it.
    const int id = target >= 0 && target < box.getNumItems() ? box.getItemId (target) : 0;
    box.showTaken (id, juce::sendNotificationSync, [this, id]
                   { channel.editExtras ([name = host.presetNameOf (id)] (ChannelModel::Extras& x)
                                         { x.presetName = name; }); });
}

juce::File StripPresets::presetFolder (bool instrument)
{
    return ChannelPreset::folder (instrument);
}

juce::File StripPresets::presetFolder() const
{
    return presetFolder (channel.identity().type == ChannelStrip::Instrument);
}

juce::String StripPresets::shownPreset() const
{
    return box.getText();
}

int StripPresets::shownIndex() const
{
    return box.getSelectedItemIndex();
}

void StripPresets::refreshPresetTooltip()
{
    const auto shown = box.getText();
    const auto tip = (shown.isNotEmpty() ? shown + "\n" : juce::String()) + helpText ("h.s.preset");
    box.setTooltip (tip);
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setTooltip (tip);
}

void StripPresets::refreshPresetTooltip (ChannelStrip* strip)
{
    if (strip != nullptr)
        StripInternals::of (*strip).presets.refreshPresetTooltip();
}
