#pragma once

// ui/strip: the preset bar's state and the channel preset files of one
// strip: the chooser's list of the strip's preset folder (its count and the
// chosen item), loading, saving (limited to the parts ticked for the save)
// and stepping through them, and the folders themselves. The chooser is the
// strip's child, handed in; this fills it. Built over the strip's channel and
// a Host the strip answers (SectionHosts) for what lies beyond them: the
// restore a load runs, the preset name the model keeps and the preset lists
// of the strips in the row. The strip holds one. Message thread.

#include <juce_core/juce_core.h>

#include <vector>

class Channel;
class ChannelStrip;
class PresetComboBox;
struct ChannelSettings;

class StripPresets
{
public:
    /** What the presets ask of the strip that holds them. */
    struct Host
    {
        virtual ~Host() = default;
        /** Restores a preset's settings into the strip (its document's restore). */
        virtual void applyPreset (const ChannelSettings& settings) = 0;
        /** The model takes the preset the chooser shows as its preset name. */
        virtual void writePresetToModel() = 0;
        /** The text of the chooser's item id (empty for none), as the model names it. */
        virtual juce::String presetNameOf (int id) const = 0;
        /** The preset lists of the strips in this strip's row, this one's among them; only this
            one's while the strip stands in no parent. */
        virtual std::vector<StripPresets*> presetListsInRow() = 0;
    };

    /** Over channel and its strip's chooser; both and host outlive this. */
    StripPresets (Channel& channel, PresetComboBox& box, Host& host) : channel (channel), box (box), host (host) {}

    /** Lists the preset folder's files in the chooser (after a built-in "Default" unless a
        "Default.plist" replaces it) and selects nameToSelect, or the first item. */
    void refreshPresetList (const juce::String& nameToSelect);
    /** The same list and choice, the model left as it is. */
    void fillPresetList (const juce::String& nameToSelect);
    /** Loads a preset (the built-in defaults for "Default" without its file); false when this
        strip has no such preset and nothing changed. */
    bool loadPresetFile (const juce::String& presetName);
    /** Saves the settings (limited to presetPartsMask) as a preset; false, with a warning, when it failed. */
    bool savePresetFile (const juce::String& presetName);
    void selectAdjacentPreset (int delta);
    /** The strip's preset folder: an instrument's is its own. */
    juce::File presetFolder() const;
    static juce::File presetFolder (bool instrument);
    /** The preset the chooser shows (its text) and the index of its item (-1 for none). */
    juce::String shownPreset() const;
    int shownIndex() const;
    /** The chooser's tooltip: the preset shown over the help text. */
    void refreshPresetTooltip();
    /** The same for a strip (nothing for null): the restore's and the titles' entry point. */
    static void refreshPresetTooltip (ChannelStrip* strip);

    /** The parts the next save keeps (one bit per PresetParts part); the save resets it. */
    int presetPartsMask = 63;
    int presetCount = 0, presetSelectedId = 1;

private:
    Channel& channel;
    PresetComboBox& box;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripPresets)
};
