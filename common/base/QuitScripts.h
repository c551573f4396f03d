#pragma once

// The two jobs that finish after the running process: installing a staged
// update, and starting the program again. The install itself is one
// renameat2(RENAME_EXCHANGE) at the very end of shutdown, which swaps the
// staged folder and the install folder (Linux lets a running program's folder
// be renamed), so the install path always names one whole version. What is
// left is handed to a /bin/sh script that waits for this process to end: it
// moves the old tree, now at the staged path, to its backup name and starts
// the program when asked. Scripts are constant texts; every path
// reaches them as a positional argument, so nothing in a path is ever read as
// shell syntax. They are started detached (own session, stdio on /dev/null)
// and never waited for.
//
// Message thread (the record and the flag are plain values of that thread).

#include <juce_core/juce_core.h>

/** The armed install of the software update: the staged copy, the installed
    folder it replaces, where the installed folder is moved first (must not
    exist yet), whether to start the program afterwards, whether it is armed. */
struct InstallOnQuitRecord
{
    juce::String newBundlePath;
    juce::String installedBundlePath;
    juce::String backupPath;
    bool relaunch = false;
    bool armed = false;
};

/** Armed by the software update's install question; carried out at quit. */
extern InstallOnQuitRecord installOnQuitRecord;

/** Set by the main window's restart command just before it asks to quit. */
extern bool restartRequested;

namespace QuitScripts
{
/** Run after swapInstall: polls for the pid to end; when $2 (the staged path,
    now holding the old tree) is a folder and the backup path $4 is free, moves
    it there; with relaunch "1" executes $6. */
extern const char* const installScript;

/** The install: when the staged folder and the install folder are folders and
    the backup name is free, exchanges the two in one rename. False (nothing
    changed) when a check or the exchange is refused. */
bool swapInstall (const InstallOnQuitRecord& record);

/** Exchanges two paths atomically (renameat2 with RENAME_EXCHANGE). */
bool exchangePaths (const juce::String& a, const juce::String& b);

/** Polls for the pid to end, then executes $2. */
extern const char* const restartScript;

/** "/bin/sh", "-c", the install script, "zantuupdate", pid, new, installed,
    backup, "1" or "0", the program to start afterwards. */
juce::StringArray installArguments (int pid, const InstallOnQuitRecord& record, const juce::String& relaunchProgram);

/** "/bin/sh", "-c", the restart script, "restart", pid, the program. */
juce::StringArray restartArguments (int pid, const juce::String& program);

/** The program in the installed folder that takes the running program's place:
    the running executable's path relative to the installed folder when it lies
    inside it, else the executable's name directly in that folder. */
juce::String installedProgramPath (const juce::String& installedBundlePath, const juce::File& runningExecutable);

/** Starts argv detached: own session, stdin/stdout/stderr on /dev/null, not
    waited for and not stopped when this process ends. False when it could not
    be started. */
bool startDetached (const juce::StringArray& argv);
} // namespace QuitScripts
