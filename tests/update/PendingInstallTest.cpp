#include "update/PendingInstall.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TEST (PendingInstall, ArmingFillsTheRecordWithADatedBackupAndReplacesIt)
{
    const auto folder = juce::File::createTempFile ("pending");
    const juce::File installed ("/opt/ZantuMix"), staged ("/opt/.ZantuMix.update-2.6.0");
    const juce::Time at (2026, 0, 5, 9, 3, 7, 0, true); // 5 January 2026, local time

    PendingInstall::arm (staged, installed, false, folder, at);
    EXPECT_TRUE (folder.getChildFile ("previous").isDirectory());
    const auto& r = PendingInstall::record();
    EXPECT_TRUE (r.armed);
    EXPECT_FALSE (r.relaunch);
    EXPECT_EQ (r.newBundlePath, staged.getFullPathName());
    EXPECT_EQ (r.installedBundlePath, installed.getFullPathName());
    EXPECT_EQ (r.backupPath, folder.getChildFile ("previous/ZantuMix 20260105-090307").getFullPathName());

    PendingInstall::arm (staged, installed, true, folder, at + juce::RelativeTime::seconds (1));
    EXPECT_TRUE (r.relaunch);
    EXPECT_TRUE (r.backupPath.endsWith ("ZantuMix 20260105-090308"));

    PendingInstall::disarm();
    EXPECT_FALSE (PendingInstall::isArmed());
    installOnQuitRecord = {};
    folder.deleteRecursively();
}

TEST (PendingInstall, AnArmedInstallLandsAtQuitAndRelaunchesTheNewProgramOnce)
{
    // An install folder in a temporary prefix whose program records each start
    // with its own version; the staged copy holds the next version.
    const auto prefix = juce::File::createTempFile ("installed");
    const auto install = prefix.getChildFile ("opt/ZantuMix"), staged = prefix.getChildFile ("opt/.ZantuMix.update-2.6.0");
    const auto updates = prefix.getChildFile ("data/Updates/Duvu"), runs = prefix.getChildFile ("runs.txt");
    for (const auto& [folder, version] : { std::pair { install, "2.5.4" }, std::pair { staged, "2.6.0" } })
    {
        folder.createDirectory();
        folder.getChildFile ("release.json").replaceWithText (juce::String (R"({"app": "zantumix", "version": ")") + version + "\"}");
        const auto program = folder.getChildFile ("zantumix");
        program.replaceWithText (juce::String ("#!/bin/sh\necho ") + version + " >> \"" + runs.getFullPathName() + "\"\n", false, false, nullptr);
        program.setExecutePermission (true);
    }
    const juce::Time armedAt (2026, 0, 5, 9, 3, 7, 0, true);
    PendingInstall::arm (staged, install, true, updates, armedAt);

    // The quitting process: a short sleep, reaped as soon as it ends.
    const pid_t quitting = fork();
    ASSERT_GE (quitting, 0);
    if (quitting == 0)
    {
        execl ("/bin/sleep", "sleep", "0.3", (char*) nullptr);
        _exit (127);
    }
    std::thread reaper ([quitting]
                        { waitpid (quitting, nullptr, 0); });
    const auto& r = PendingInstall::record();
    ASSERT_TRUE (QuitScripts::swapInstall (r));
    EXPECT_TRUE (install.getChildFile ("release.json").loadFileAsString().contains ("2.6.0")); // at once, before the script
    ASSERT_TRUE (QuitScripts::startDetached (
        QuitScripts::installArguments ((int) quitting, r, install.getChildFile ("zantumix").getFullPathName())));
    reaper.join();

    const auto backup = updates.getChildFile ("previous/ZantuMix 20260105-090307");
    // The relaunched program's line is whole once it ends in a newline (the file is made by
    // the shell before the line is written).
    for (int i = 0; i < 500 && ! (runs.loadFileAsString().endsWithChar ('\n') && backup.isDirectory()); ++i)
        juce::Thread::sleep (20);
    EXPECT_EQ (runs.loadFileAsString().trim(), "2.6.0");
    EXPECT_TRUE (backup.getChildFile ("release.json").loadFileAsString().contains ("2.5.4"));
    EXPECT_FALSE (staged.exists());
    installOnQuitRecord = {};
    prefix.deleteRecursively();
}
