/*
 * Keeps one shared quit-time record up to date: arm writes all its fields in one assignment,
 * disarm lowers just the flag, and isArmed and record read it back.
 */
#include "update/PendingInstall.h"

namespace PendingInstall
{
juce::File backupPath (const juce::File& updateFolder, const juce::File& currentApp, juce::Time localTime)
{
    return updateFolder.getChildFile ("previous").getChildFile (currentApp.getFileName() + " " + localTime.formatted ("%Y%m%d-%H%M%S"));
}

void arm (const juce::File& newApp, const juce::File& currentApp, bool relaunch, const juce::File& updateFolder, juce::Time now)
{
    updateFolder.getChildFile ("previous").createDirectory();
    installOnQuitRecord = { newApp.getFullPathName(), currentApp.getFullPathName(),
                            backupPath (updateFolder, currentApp, now).getFullPathName(), relaunch, true };
}

// The paths stay in the record, so a reader of record() has to look at armed first.
void disarm() { installOnQuitRecord.armed = false; }

bool isArmed() { return installOnQuitRecord.armed; }

const InstallOnQuitRecord& record() { return installOnQuitRecord; }
} // namespace PendingInstall
