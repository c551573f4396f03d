#pragma once

// PendingInstall: arming the install that the application shell carries out
// at quit. The record itself is the shell's (installOnQuitRecord); arming
// fills it with the staged copy, the install folder, a dated backup name
// under "previous" and the relaunch choice. Message thread.

#include "common/base/QuitScripts.h"

namespace PendingInstall
{
/** The backup name: "<update folder>/previous/<install folder name> %Y%m%d-%H%M%S". */
juce::File backupPath (const juce::File& updateFolder, const juce::File& currentApp, juce::Time localTime);

/** Creates "previous" (a failure is left to the install step, which then
    refuses) and arms the record; a later call replaces every field. */
void arm (const juce::File& newApp, const juce::File& currentApp, bool relaunch, const juce::File& updateFolder,
          juce::Time now = juce::Time::getCurrentTime());

/** Withdraws an armed install. */
void disarm();

bool isArmed();
const InstallOnQuitRecord& record();
} // namespace PendingInstall
