#pragma once

// The folder steps of the main application's start: a Music data folder left
// by an earlier version (visible content but no ".zantumix-data" marker file)
// is renamed to "<name> OLD" (or "OLD 2", "OLD 3" ...), a fresh folder with the
// marker takes its place, the defaults are installed into it and the old
// content is imported; "ImportLog.txt" in the old folder records it. Any
// failure before the import puts the user's folder back as it was. Message
// thread.

#include "common/base/DataFolders.h"

/** The numeric part of an application version: up to three dot-separated
    parts of digits ("2.5.4" gives "2.5.4", "2.5.4b1" gives "2.5.41", "2.x" gives "2"). */
juce::String dataVersionOf (const juce::String& applicationVersion);

/** The first free sibling "<name> OLD", "<name> OLD 2", "<name> OLD 3" ... */
juce::File chooseOldFolder (const juce::File& musicFolder);

/** Takes the Music folder over when it needs it; true when it was taken over.
    today names the day in the log's first line. */
bool takeOverMusicFolder (const DataFolders& folders, const juce::String& dataVersion, juce::Time today);

/** The start's folder steps in order: takeover, the defaults, the marker, and
    the "ZantuMix-Pro" folders. */
void prepareUserFolders (const DataFolders& folders, const juce::String& applicationVersion, juce::Time today);
