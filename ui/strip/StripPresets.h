#pragma once

// ui/strip: the preset bar's state and the channel preset files of one
// strip: the chooser's list of the strip's preset folder (its count and the
// chosen item), loading, saving (limited to the parts ticked for the save)
// and stepping through them, and the folders themselves. The chooser is the
// strip's child; this fills it. The strip holds one; it reaches back to the
// strip it was made for. Message thread.

#include <juce_core/juce_core.h>

class ChannelStrip;

class StripPresets
{
public:
    explicit StripPresets (ChannelStrip& owner) : strip (owner) {}

    /** Lists the preset folder's files in the chooser (after a built-in "Default" unless a
        "Default.plist" replaces it) and selects nameToSelect, or the first item. */
    void refreshPresetList (const juce::String& nameToSelect);
    /** Loads a preset (the built-in defaults for "Default" without its file); false when this
        strip has no such preset and nothing changed. */
    bool loadPresetFile (const juce::String& presetName);
    /** Saves the settings (limited to presetPartsMask) as a preset; false, with a warning, when it failed. */
    bool savePresetFile (const juce::String& presetName);
    void selectAdjacentPreset (int delta);
    /** The strip's preset folder: an instrument's is its own. */
    juce::File presetFolder() const;
    static juce::File presetFolder (bool instrument);
    /** The chooser's tooltip: the preset shown over the help text. */
    static void refreshPresetTooltip (ChannelStrip* strip);

    /** The parts the next save keeps (one bit per PresetParts part); the save resets it. */
    int presetPartsMask = 63;
    int presetCount = 0, presetSelectedId = 1;

private:
    ChannelStrip& strip;

    JUCE_DECLARE_NON_COPYABLE (StripPresets)
};
