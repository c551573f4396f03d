// The factory presets and default project reach the user's folders once, and
// again when the channel presets are all gone.

#include "common/base/DefaultsInstaller.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDataFolder.h"

#include "tests/common/base/ShellTestFiles.h"

#include <gtest/gtest.h>

namespace
{
using shelltest::lines;
using shelltest::put;

// Gives each test empty user folders and the paths the installer fills. The temporary folder comes
// first because makeDataFolders has to see it in place.
struct DefaultsRig
{
    testkit::TempDataFolder temp;
    DataFolders folders = makeDataFolders();
    juce::File presets = folders.musicFolder.getChildFile ("Presets");
    juce::File fx = folders.musicFolder.getChildFile ("Plug-In Presets");
    juce::File marker = folders.libraryFolder.getChildFile ("defaults_installed");
    // defaultProjectFile is a global that the installer sets. Clearing it before and after each
    // test keeps one test's project from reaching the next.
    DefaultsRig() { defaultProjectFile = juce::File(); }
    ~DefaultsRig() { defaultProjectFile = juce::File(); }

    // Returns the log as lines, after checking that it ends in CR LF. The end is trimmed because
    // the last line break would otherwise add an empty line.
    juce::StringArray log() const
    {
        const auto raw = folders.libraryFolder.getChildFile ("defaults_install_log.txt").loadFileAsString();
        EXPECT_TRUE (raw.endsWith ("\r\n"));
        return juce::StringArray::fromLines (raw.trimEnd());
    }
};
} // namespace

TEST (DefaultsInstaller, firstRunInstallsEverythingAndLogsFourLines)
{
    DefaultsRig rig;
    rig.fx.getChildFile ("Reverb").createDirectory(); // an empty folder stops the three Reverb presets only
    put (rig.folders.musicFolder.getChildFile ("My Preset.zantulite"), "the user's own");
    installDefaultsAndPresets (rig.folders);

    EXPECT_EQ (rig.presets.getNumberOfChildFiles (juce::File::findFiles, "*.plist"), 15);
    EXPECT_EQ (rig.fx.getChildFile ("Reverb").getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_EQ (rig.fx.getChildFile ("Compressor").getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_TRUE (rig.fx.getChildFile ("Vocal Reverb/Vocal Verb.zantufxpreset").existsAsFile());
    EXPECT_TRUE (rig.fx.getChildFile ("FX Chain/Master Bus.zantufxpreset").existsAsFile());
    int written = 0;
    // Counts the files directly inside each effect folder, so the empty Reverb folder adds
    // nothing.
    for (auto& d : rig.fx.findChildFiles (juce::File::findDirectories, false))
        written += d.getNumberOfChildFiles (juce::File::findFiles);
    // Of the 26 effect presets, the three for Reverb are skipped because their folder already
    // exists, which leaves 23.
    EXPECT_EQ (written, 26 - 3);

    const auto project = rig.folders.musicFolder.getChildFile ("My Preset.zantulite");
    EXPECT_EQ (project.loadFileAsString(), "the user's own");
    // The user's file of the same name is kept as it is and still becomes the default project.
    EXPECT_EQ (defaultProjectFile, project);
    EXPECT_EQ (rig.marker.loadFileAsString(), "1");

    EXPECT_EQ (rig.log(), lines ({ "Music folder: " + rig.folders.musicFolder.getFullPathName(), "Presets folder exists: yes",
                                   "Presets now in the folder: 15", "Healing run: no" }));
}

TEST (DefaultsInstaller, healingRunStopsAtAnExistingPresetAndRefillsAnEmptyFolder)
{
    DefaultsRig rig;
    installDefaultsAndPresets (rig.folders);
    // With the first log gone, a log found later can only come from a later run.
    rig.folders.libraryFolder.getChildFile ("defaults_install_log.txt").deleteFile();

    // Only the user's own preset is left: the run stops before the channel presets.
    for (auto& f : rig.presets.findChildFiles (juce::File::findFiles, false))
        f.deleteFile();
    // A single preset that is not a factory one is enough to stop the refill, so factory presets
    // the user deleted do not come back.
    put (rig.presets.getChildFile ("Mine.plist"), "mine");
    installDefaultsAndPresets (rig.folders);
    EXPECT_EQ (rig.presets.getNumberOfChildFiles (juce::File::findFiles), 1);
    // No log means that the run ended before it reached the logging step.
    EXPECT_FALSE (rig.folders.libraryFolder.getChildFile ("defaults_install_log.txt").exists());

    // All gone: a healing run writes them again.
    rig.presets.getChildFile ("Mine.plist").deleteFile();
    installDefaultsAndPresets (rig.folders);
    EXPECT_EQ (rig.presets.getNumberOfChildFiles (juce::File::findFiles, "*.plist"), 15);
    // Index 3 is the fourth line, the one that read "no" on the first run.
    EXPECT_EQ (rig.log()[3], "Healing run: yes");
}

TEST (DefaultsInstaller, olderApplicationPresetsAreCopiedWhenMissing)
{
    DefaultsRig rig;
    // Creates the file together with its missing parent folders; the next line gives it content to
    // recognise in the copy.
    rig.folders.libraryFolder.getChildFile ("ChannelPresets/Old.plist").create();
    put (rig.folders.libraryFolder.getChildFile ("ChannelPresets/Old.plist"), "old");
    rig.folders.libraryFolder.getChildFile ("InstrumentPresets/Synth.plist").create();
    installDefaultsAndPresets (rig.folders);
    EXPECT_EQ (rig.presets.getChildFile ("Old.plist").loadFileAsString(), "old");
    EXPECT_TRUE (rig.folders.musicFolder.getChildFile ("InstrumentPresets/Synth.plist").existsAsFile());
}

namespace
{
/** Every file under the folder that is empty. */
juce::StringArray emptyFilesUnder (const juce::File& folder)
{
    juce::StringArray out;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
        if (f.getSize() == 0)
            out.add (f.getRelativePathFrom (folder));
    return out;
}
} // namespace

TEST (DefaultsInstaller, aFullDiskLeavesNoEmptyFactoryFileAndTheNextStartCompletesTheInstall)
{
    DefaultsRig rig;
    {
        // Makes larger files fail as on a full disk, but only within this block; the second
        // install runs without the limit.
        const testkit::FileSizeLimit limit (400);
        installDefaultsAndPresets (rig.folders);
    }
    EXPECT_TRUE (emptyFilesUnder (rig.folders.musicFolder).isEmpty()) << emptyFilesUnder (rig.folders.musicFolder).joinIntoString (", ");
    // The marker's whole text is "1", far below the limit, so it is missing because the installer
    // held it back. Written too early, it would mark an incomplete install as done.
    EXPECT_FALSE (rig.marker.existsAsFile()) << "not everything was written";

    // The next start with room writes what is missing.
    installDefaultsAndPresets (rig.folders);
    EXPECT_TRUE (rig.marker.existsAsFile());
    EXPECT_EQ (rig.presets.getNumberOfChildFiles (juce::File::findFiles, "*.plist"), 15);
    // This preset is larger than 400 bytes, so it could not have been completed under the limit
    // and must come from the second run.
    EXPECT_TRUE (rig.fx.getChildFile ("FX Chain/Master Bus.zantufxpreset").getSize() > 400);
    EXPECT_TRUE (emptyFilesUnder (rig.folders.musicFolder).isEmpty());
}

TEST (DefaultsInstaller, aHealingRunRestoresFactoryFilesCutShortAndKeepsTheUsersOwn)
{
    DefaultsRig rig;
    installDefaultsAndPresets (rig.folders);
    // The marker makes the next call a healing run, which is the one that repairs damaged files.
    ASSERT_TRUE (rig.marker.existsAsFile());

    // What an older install left on a full disk: an empty preset and one cut in half, beside a
    // factory preset the user saved over.
    const auto chat = rig.presets.getChildFile ("Chat.plist");
    const auto delay = rig.presets.getChildFile ("Delay.plist");
    const auto guest = rig.presets.getChildFile ("Guest.plist");
    const auto master = rig.fx.getChildFile ("FX Chain/Master Bus.zantufxpreset");
    // The factory contents are read before any damage is done, as they are what the repaired files
    // are compared with.
    const auto chatBytes = chat.loadFileAsString(), delayBytes = delay.loadFileAsString(), masterBytes = master.loadFileAsString();
    ASSERT_TRUE (chat.replaceWithText (""));
    // Keeps the first half of the file: 900 bytes, for example, would become 450. Such a file is
    // not empty, so checking for size zero alone would miss it.
    ASSERT_TRUE (delay.replaceWithData (delayBytes.toRawUTF8(), (size_t) delayBytes.length() / 2));
    ASSERT_TRUE (master.replaceWithText (""));
    ASSERT_TRUE (guest.replaceWithText ("the user's own guest preset"));

    // Intact presets are still in the folder, yet the damaged ones must be repaired. Existing
    // presets stop the refilling of missing files, not the repair of broken ones.
    installDefaultsAndPresets (rig.folders);
    EXPECT_EQ (chat.loadFileAsString(), chatBytes);
    EXPECT_EQ (delay.loadFileAsString(), delayBytes);
    EXPECT_EQ (master.loadFileAsString(), masterBytes);
    // This text differs from the factory preset but is neither empty nor a cut-off piece of it, so
    // it counts as the user's work and stays.
    EXPECT_EQ (guest.loadFileAsString(), "the user's own guest preset");
}
