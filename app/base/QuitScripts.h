#pragma once

// The two jobs that cannot be done by the running process: replacing the
// installed program folder with a staged update, and starting the program
// again. At shutdown the shell hands them to a /bin/sh script that waits for
// this process to end and then acts. Scripts are constant texts; every path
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

/** Owned by the software update; only tests arm it until that exists. */
extern InstallOnQuitRecord installOnQuitRecord;

/** Set by the main window's restart command just before it asks to quit. */
extern bool restartRequested;

namespace QuitScripts
{
/** Polls for the pid to end; checks the staged folder and a free backup path;
    moves the installed folder aside, copies the staged one in its place with
    "cp -a" and rolls back when the copy fails; with relaunch "1" executes $6. */
extern const char* const installScript;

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
