#pragma once

// Import of an earlier version's Music data folder into the fresh one: missing
// files are copied, identical ones recognised, scene files merged scene by
// scene, other conflicting files kept beside the new ones as "(old)" copies,
// and empty media folders replaced by a move of the old ones. Nothing stops the
// import; every action is counted and logged. Symbolic links to folders are
// never followed, so a link loop cannot make the walk endless. Message thread.

#include <juce_core/juce_core.h>

/** What one takeover's import did; only what succeeded is counted. */
struct ImportStats
{
    int copied = 0;
    int same = 0;
    int oldCopies = 0;
    int moved = 0;
    int scenesAdded = 0;
};

/** True when folder is a folder holding at least one entry whose name does not begin with ".". */
bool hasVisibleEntries (const juce::File& folder);

/** Imports the direct entries of source into target and, recursively, its subfolders. */
void importFolderTree (const juce::File& source, const juce::File& target, ImportStats& stats, juce::StringArray& log, bool topLevel);

/** Imports one file. */
void importDataFile (const juce::File& source, const juce::File& target, ImportStats& stats, juce::StringArray& log);

/** The scene's "name" as text (empty when missing). */
juce::String sceneNameOf (const juce::var& scene);

/** Index of the first scene named exactly name, or -1. */
int findSceneByName (const juce::Array<juce::var>& scenes, const juce::String& name);

/** The sibling of target named "<name without extension> (old)<extension>". */
juce::File oldCopyOf (const juce::File& target);

/** Merges the scenes of the old scene file into the new one (added count), or -1 when it fails. */
int mergeSceneFiles (const juce::File& oldFile, const juce::File& newFile);
