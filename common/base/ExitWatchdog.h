#pragma once

// Makes sure the process ends soon after its shutdown began, whatever the rest
// of the shutdown does (a device that blocks while closing, a stuck plug-in or
// network thread). Started once by the application's shutdown, before the main
// window is torn down.

/** The watchdog thread's body: sleeps 6 s, then ends the process at once with
    exit code 0 (_Exit: no exit handlers, no static destructors, no flushing).
    Never returns. */
[[noreturn]] void exitWatchdog();

/** Runs exitWatchdog on a detached thread. */
void startExitWatchdog();
