#pragma once

// Factory reset, carried out at start-up before any setting is read. The reset
// window only writes the chosen level into "reset_request.txt"; this moves
// everything the level selects into a new dated backup folder beside the Music
// data folder, removes the selected keys from the main settings file (after a
// copy of it is safely in the backup) and writes "ResetLog.txt". Nothing is
// deleted but settings values, the defaults marker and, with bit 0, an
// unreadable settings file whose copy is in the backup.
//
// Application settings (bit 1) take the language file and the web remote's
// files with them, so the next start asks the language and the remote is off
// with a new PIN and no paired phone.
//
// Level bits (only the low byte counts): 1 application settings, 2 audio
// devices, 4 shortcuts, 8 plug-in list, 16 presets, 32 scenes, 64 sample pad
// kits, 128 recordings. Message thread.

#include "common/base/DataFolders.h"

namespace FactoryReset
{
inline constexpr int applicationSettings = 1, audioSetup = 2, shortcuts = 4, pluginList = 8, presets = 16, scenes = 32,
                     samplePadKits = 64, recordings = 128;

/** The settings keys of the audio setup (bit 2) and of the shortcuts (bit 4). */
extern const char* const deviceKeys[7];
extern const char* const keyCommandKeys[2];

/** Whether the level removes this settings key. */
bool levelSelectsKey (int level, const juce::String& key);

/** The level written in a request file: its trimmed text read as a decimal
    number from its start; a text that does not begin with a number, a number
    outside 0..2^31-1 or a file that cannot be read (or is larger than 4 KB)
    gives 0. */
int readRequestLevel (const juce::File& requestFile);
} // namespace FactoryReset

/** Carries out the reset; now is the wall-clock time in ms since 1970 that
    names the backup folder. Returns the backup folder, or an empty file when
    the level's low byte is 0. */
juce::File performFactoryReset (const DataFolders& folders, int level, juce::int64 now);

/** Moves source (a file or folder) to backup/relativeName, creating the parent
    folders; when a rename is impossible, copies and then deletes. Logs "moved  "
    or "FAILED " with the source's path; a missing source logs nothing. */
void moveIntoBackup (const juce::File& source, const juce::File& backup, const juce::String& relativeName, juce::StringArray& log);
