#pragma once

// ui/strip: the preset box's dialogs of one channel strip: save (with the
// parts to keep and the replace question), rename and delete, and the refresh
// of the preset lists of the strips beside it. Built over the strip's channel
// (its name), its presets (the shown preset, folder and files) and a Host the
// strip answers (SectionHosts): the strip the dialogs belong to and the preset
// lists of its row. The strip holds one. Message thread.

#include "ui/strip/StripPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Channel;

class StripPresetDialogs
{
public:
    /** What the dialogs ask of the strip that holds them. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip: the dialogs' associated component, and what a dialog's answer needs to
            still exist to reach this (it owns this). */
        virtual juce::Component& stripComponent() = 0;
        /** The preset lists of the strips in the strip's row (StripPresets::Host). */
        virtual std::vector<StripPresets*> presetListsInRow() = 0;
    };

    /** Over channel and presets, which outlive this, as host does. */
    StripPresetDialogs (Channel& channel, StripPresets& presets, Host& host) : channel (channel), presets (presets), host (host) {}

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
    Channel& channel;
    StripPresets& presets;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripPresetDialogs)
};
