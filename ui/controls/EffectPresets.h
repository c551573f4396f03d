#pragma once

// EffectPresets: user presets of single effects, one ".zantufxpreset" file per
// preset (one-line JSON: "type", then "values" for a built-in effect or
// "state" for a hosted plug-in), one folder per effect under
// presetRoot / "Plug-In Presets". Files are outside input: they are read from
// size-capped text, refused when they nest deeply, and every number is
// checked before it is used. Writes go to a temporary file that replaces the
// preset. Knows nothing of windows. Message thread.

#include <juce_core/juce_core.h>

#include <vector>

/** One preset in memory; its type code travels beside it. */
struct EffectPreset
{
    std::vector<float> values;
    juce::String state;
};

namespace EffectPresets
{
inline constexpr const char* extension = ".zantufxpreset";

/** Large enough for hosted plug-in states of tens of megabytes. */
inline constexpr size_t maxPresetFileBytes = (size_t) 128 * 1024 * 1024;

/** The preset root, set by every preset user before first use (the effect frame does). */
extern juce::File presetRoot;

/** The default root: "ZantuMix-Duvu" in the user's music folder. */
juce::File defaultRoot();

/** A name trimmed, made file-safe and trimmed again (empty when nothing usable is left). */
juce::String safeName (const juce::String& name);

/** presetRoot / "Plug-In Presets" / the safe effect name. A name that is empty, "." or ".."
    once made safe gets the folder "_" followed by the type code, so it stays inside. */
juce::File folderFor (const juce::String& effectName, int typeCode = 0);

/** The preset's file in the effect's folder. */
juce::File fileFor (const juce::String& effectName, const juce::String& presetName, int typeCode = 0);

/** Preset names (file names without extension) in natural order; no folder is created. For
    "FX Chain" the old folders are migrated first, once per process and root. */
juce::StringArray listNames (const juce::String& effectName, int typeCode = 0);

/** Reads a preset; false for a missing, damaged, empty or foreign-type file. */
bool load (const juce::String& effectName, int typeCode, const juce::String& presetName, EffectPreset& preset);

/** Writes a preset; empty on success, else the message to show. */
juce::String save (const juce::String& effectName, int typeCode, const juce::String& presetName, const EffectPreset& preset);

/** The one-line JSON text of a preset. */
juce::String toJson (int typeCode, const EffectPreset& preset);

/** Moves presets from folders of former effect names into the current ones, never over a file. */
void migrateFolders();
} // namespace EffectPresets
