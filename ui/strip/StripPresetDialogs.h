#pragma once

// ui/strip: the preset box's dialogs of one channel strip: save (with the
// parts to keep and the replace question), rename and delete, and the refresh
// of the preset lists of the strips beside it. The strip holds one; it reaches
// back to the strip it was made for (its preset box, folder and files).
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class ChannelStrip;

class StripPresetDialogs
{
public:
    explicit StripPresetDialogs (ChannelStrip& owner) : strip (owner) {}

    void showSavePresetDialog();
    /** The save dialog's confirmation: the typed name in its file-name form (none usable: nothing
        is saved), the parts to keep; asks "Replace Preset" when the preset exists. */
    void finishSavePreset (const juce::String& typed, unsigned mask);
    void confirmAndSavePreset (const juce::String& presetName);
    void showRenamePresetDialog (const juce::String& oldName);
    /** Renames a stored preset; onto an existing one it says so and moves nothing. */
    void renamePreset (const juce::String& oldName, const juce::String& typed);
    void confirmAndDeletePreset (const juce::String& presetName);
    /** Moves the preset to the Trash (deletes it when that fails) and refreshes the lists beside. */
    void deletePreset (const juce::String& presetName);
    /** Refreshes the preset lists of the strips beside this one, each keeping what it shows (or
        newName where it showed oldName). */
    void refreshPresetListsBeside (const juce::String& oldName, const juce::String& newName);
    /** The last save or rename dialog opened (tests look at it). */
    static inline juce::Component::SafePointer<juce::AlertWindow> lastPresetDialog;

private:
    ChannelStrip& strip;

    JUCE_DECLARE_NON_COPYABLE (StripPresetDialogs)
};
