#pragma once

// Installation of the factory content compiled into the program: effect presets
// (completed at every start for effects without a preset folder), channel
// presets and the default project (once, and again when the user's channel
// preset folder has lost all its presets). A marker and a four-line log record
// the result. Every failed file operation is skipped. Message thread.

#include "common/base/DataFolders.h"

/** The installed default project; empty until the installer finds one. The main window reads it. */
extern juce::File defaultProjectFile;

/** Runs the installation into the folders of makeDataFolders(). */
void installDefaultsAndPresets();

/** The same, into the given folders. */
void installDefaultsAndPresets (const DataFolders& folders);

/** Copies each "*.plist" file of source (not recursive) into target unless a
    file of that name is there; a missing source does nothing. */
void copyMissingPresets (const juce::File& source, const juce::File& target);
