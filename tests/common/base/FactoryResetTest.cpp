// The factory reset moves what a level selects into a dated backup folder,
// edits the settings only once their copy is safe, and logs every item.

#include "common/base/FactoryReset.h"
#include "common/base/ShellFiles.h"
#include "tests/support/TempDataFolder.h"

#include "tests/common/base/ShellTestFiles.h"

#include <gtest/gtest.h>

namespace
{
using shelltest::lines;
using shelltest::put;

// The 13 keys that ResetRig writes, in the order keysLeft() reads them back. The order matters
// because the tests compare whole lists. The first seven are the device keys that level 2 removes.
const char* const allKeys[] = { "audioDeviceState", "hardwareSetup", "ioNames", "namesFollowHardware", "defaultMasterOut",
                                "midiDisabledPorts", "clockPort", "keyCommands", "faderKeyMap", "recentFiles",
                                "samplePads", "theme", "menuStyle" };

// A filled data folder for one test. temp is declared first, so it exists before makeDataFolders()
// runs and is destroyed after the other members.
struct ResetRig
{
    testkit::TempDataFolder temp;
    DataFolders folders = makeDataFolders();
    // JUCE counts months from 0, so 11 is December, and the last argument asks for local time:
    // 2026-12-20 06:30:05. A fixed time makes the name of the backup folder predictable.
    juce::Time when { 2026, 11, 20, 6, 30, 5, 0, true };

    ResetRig()
    {
        juce::XmlElement props ("PROPERTIES");
        for (auto* key : allKeys)
        {
            auto* v = props.createNewChildElement ("VALUE");
            v->setAttribute ("name", key);
            v->setAttribute ("val", "x");
        }
        folders.settingsFile.getParentDirectory().createDirectory();
        props.writeTo (folders.settingsFile);

        const auto& lib = folders.libraryFolder;
        const auto& music = folders.musicFolder;
        for (auto f : { lib.getChildFile ("Themes/Mine.zantumixtheme"), lib.getChildFile ("startup_sound_off"),
                        lib.getChildFile ("defaults_installed"), lib.getChildFile ("SceneTemplates/T.zantumix"),
                        music.getChildFile ("Presets/Vocal.plist"), music.getChildFile ("Live.zantumix"),
                        music.getChildFile ("My Preset.zantulite"), music.getChildFile ("Recording/take.wav"),
                        music.getChildFile ("Sample Pads/kit.wav"), recordingFolder().getChildFile ("pro take.wav"),
                        samplePadsFolder().getChildFile ("pro kit.wav"), folders.pluginDataFolder.getChildFile ("KnownPlugins.xml") })
        {
            f.getParentDirectory().createDirectory();
            put (f, "data");
        }
    }

    // The operations are shared state that a test may replace. Restoring them here also works when
    // an ASSERT leaves the test early, so a failing copy cannot leak into the next test.
    ~ResetRig() { ShellFiles::resetOperations(); }

    juce::File reset (int level) { return performFactoryReset (folders, level, when.toMilliseconds()); }

    // Reads the names from disk in file order, so it sees what a reset really wrote. Settings that
    // do not parse give an empty list.
    juce::StringArray keysLeft() const
    {
        juce::StringArray keys;
        if (auto xml = juce::parseXML (folders.settingsFile.loadFileAsString()))
            for (auto* v : xml->getChildIterator())
                keys.add (v->getStringAttribute ("name"));
        return keys;
    }

    // trimEnd() drops the last line break first, so a log of two lines gives two entries and no
    // empty third one. A backup without a log gives an empty list.
    static juce::StringArray logOf (const juce::File& backup)
    {
        return juce::StringArray::fromLines (backup.getChildFile ("ResetLog.txt").loadFileAsString().trimEnd());
    }
};
} // namespace

TEST (FactoryReset, levelsMoveOnlyWhatTheySelect)
{
    {
        ResetRig rig;
        // 256 is the next bit above the eight levels 1 to 128, so it selects nothing: the result
        // is an empty File, and no backup folder appears beside the music folder.
        EXPECT_EQ (rig.reset (256), juce::File());
        EXPECT_EQ (rig.folders.musicFolder.getParentDirectory().getNumberOfChildFiles (juce::File::findDirectories, "ZantuMix Reset*"), 0);
        EXPECT_EQ (rig.keysLeft().size(), 13);
    }
    {
        // 128: both Recording folders, nothing else; the settings are not touched.
        ResetRig rig;
        const auto settingsBefore = rig.folders.settingsFile.loadFileAsString();
        const auto backup = rig.reset (128);
        EXPECT_EQ (backup.getFileName(), "ZantuMix Reset 2026-12-20 06-30-05");
        EXPECT_TRUE (backup.getChildFile ("Music/Recording/take.wav").existsAsFile());
        EXPECT_TRUE (backup.getChildFile ("Music/ZantuMix-Pro/Recording/pro take.wav").existsAsFile());
        EXPECT_FALSE (rig.folders.musicFolder.getChildFile ("Recording").exists());
        EXPECT_FALSE (recordingFolder().exists());
        EXPECT_TRUE (samplePadsFolder().getChildFile ("pro kit.wav").existsAsFile());
        EXPECT_FALSE (backup.getChildFile ("Zantu Mix Duvu.settings").exists());
        EXPECT_EQ (rig.folders.settingsFile.loadFileAsString(), settingsBefore);
        EXPECT_TRUE (rig.folders.libraryFolder.getChildFile ("defaults_installed").existsAsFile());
        // The log names the folders, not the files in them. "moved" is padded to seven characters,
        // the width of "copied " and "FAILED ", so the paths line up.
        EXPECT_EQ (ResetRig::logOf (backup),
                   lines ({ "moved  " + rig.folders.musicFolder.getChildFile ("Recording").getFullPathName(),
                            "moved  " + recordingFolder().getFullPathName() }));
        // Taking out the CR LF pairs shortens the text by two characters a pair, so 4 means
        // exactly two pairs. logOf() cannot show this, as it accepts other line ends and trims the
        // last one.
        const auto raw = backup.getChildFile ("ResetLog.txt").loadFileAsString();
        EXPECT_EQ (raw.length(), raw.replace ("\r\n", "").length() + 4) << "two lines, both ending in CR LF";

        // The same second again: the name takes " 2".
        put (rig.folders.musicFolder.getChildFile ("Recording/b.wav"), "b");
        // The first reset took the Recording folder away, so b.wav gives this one something to
        // move. It gets a folder of its own and does not mix with the earlier backup.
        EXPECT_EQ (rig.reset (128).getFileName(), "ZantuMix Reset 2026-12-20 06-30-05 2");
    }
    {
        // 2: the copy, and the seven device keys gone; nothing moves.
        ResetRig rig;
        const auto backup = rig.reset (2);
        EXPECT_TRUE (backup.getChildFile ("Zantu Mix Duvu.settings").existsAsFile());
        // 13 keys less the seven device keys leaves these six, still in their first order.
        EXPECT_EQ (rig.keysLeft(), lines ({ "keyCommands", "faderKeyMap", "recentFiles", "samplePads", "theme", "menuStyle" }));
        // A single line: the copy is logged, the removal of keys is not.
        EXPECT_EQ (ResetRig::logOf (backup), lines ({ "copied " + rig.folders.settingsFile.getFullPathName() }));
        EXPECT_TRUE (rig.folders.settingsFile.loadFileAsString().startsWith ("<?xml"));
    }
    {
        // 32: scene files, templates, "recentFiles" and the defaults marker.
        ResetRig rig;
        const auto backup = rig.reset (32);
        EXPECT_TRUE (backup.getChildFile ("Music/Live.zantumix").existsAsFile());
        EXPECT_TRUE (backup.getChildFile ("Music/My Preset.zantulite").existsAsFile());
        EXPECT_TRUE (backup.getChildFile ("SceneTemplates/T.zantumix").existsAsFile());
        EXPECT_FALSE (rig.keysLeft().contains ("recentFiles"));
        EXPECT_EQ (rig.keysLeft().size(), 12);
        EXPECT_FALSE (rig.folders.libraryFolder.getChildFile ("defaults_installed").exists());
        EXPECT_TRUE (rig.folders.musicFolder.getChildFile ("Presets/Vocal.plist").existsAsFile());
    }
    {
        // 64: both pad folders.
        ResetRig rig;
        const auto backup = rig.reset (64);
        EXPECT_TRUE (backup.getChildFile ("Music/Sample Pads/kit.wav").existsAsFile());
        EXPECT_TRUE (backup.getChildFile ("Music/ZantuMix-Pro/Sample Pads/pro kit.wav").existsAsFile());
        EXPECT_FALSE (rig.keysLeft().contains ("samplePads"));
    }
}

// Runs the eight levels one at a time against one table of files, so a level that takes too much
// fails just as one that takes too little. Each level gets a fresh rig, because a reset changes
// the folders and settings.
TEST (FactoryReset, eachLevelTouchesExactlyItsOwnKeysItemsAndMarker)
{
    struct Item
    {
        // The one level that moves this file, or 0 for a file that must stay at all eight.
        int bit;
        juce::File source;
        juce::String inBackup;
    };
    const juce::StringArray deviceKeys { "audioDeviceState", "hardwareSetup", "ioNames", "namesFollowHardware", "defaultMasterOut",
                                         "midiDisabledPorts", "clockPort" };
    struct Level
    {
        int level;
        juce::StringArray keysRemoved;
        // settingsCopied is true for just those levels that remove keys, because the copy is there
        // to protect an edit. markerDeleted refers to defaults_installed.
        bool settingsCopied, markerDeleted;
    };
    // Levels overlap: recentFiles goes with 1 and 32, samplePads with 1 and 64, and the marker
    // with 16 and 32. Level 16 deletes the marker without touching the settings.
    const Level levels[] = {
        { 1, { "recentFiles", "samplePads", "theme", "menuStyle" }, true, false },
        { 2, deviceKeys, true, false },
        { 4, { "keyCommands", "faderKeyMap" }, true, false },
        { 8, {}, false, false },
        { 16, {}, false, true },
        { 32, { "recentFiles" }, true, true },
        { 64, { "samplePads" }, true, false },
        { 128, {}, false, false },
    };
    for (const auto& l : levels)
    {
        ResetRig rig;
        const auto& lib = rig.folders.libraryFolder;
        const auto& music = rig.folders.musicFolder;
        const auto& plugins = rig.folders.pluginDataFolder;
        // In the backup, files from the music folder lie under Music and the library folder's
        // channel and instrument presets under App. This keeps the two InstrumentPresets folders
        // apart.
        const Item items[] = {
            { 1, lib.getChildFile ("Themes/Mine.zantumixtheme"), "Themes/Mine.zantumixtheme" },
            { 1, lib.getChildFile ("startup_sound_off"), "startup_sound_off" },
            { 1, languageSettingsFile(), "Zantu Mix.settings" },
            { 1, rig.folders.settingsFile.getSiblingFile ("webremote.json"), "webremote.json" },
            { 1, rig.folders.settingsFile.getSiblingFile ("webremote-layout.json"), "webremote-layout.json" },
            { 8, plugins.getChildFile ("KnownPlugins.xml"), "KnownPlugins.xml" },
            { 8, plugins.getChildFile ("PluginPrefs.xml"), "PluginPrefs.xml" },
            { 16, music.getChildFile ("Presets/Vocal.plist"), "Music/Presets/Vocal.plist" },
            { 16, music.getChildFile ("InstrumentPresets/Keys.plist"), "Music/InstrumentPresets/Keys.plist" },
            { 16, music.getChildFile ("Plug-In Presets/Comp.xml"), "Music/Plug-In Presets/Comp.xml" },
            { 16, lib.getChildFile ("ChannelPresets/Old.plist"), "App/ChannelPresets/Old.plist" },
            { 16, lib.getChildFile ("InstrumentPresets/Old Keys.plist"), "App/InstrumentPresets/Old Keys.plist" },
            { 32, music.getChildFile ("Live.zantumix"), "Music/Live.zantumix" },
            { 32, music.getChildFile ("My Preset.zantulite"), "Music/My Preset.zantulite" },
            { 32, lib.getChildFile ("SceneTemplates/T.zantumix"), "SceneTemplates/T.zantumix" },
            { 64, music.getChildFile ("Sample Pads/kit.wav"), "Music/Sample Pads/kit.wav" },
            { 64, samplePadsFolder().getChildFile ("pro kit.wav"), "Music/ZantuMix-Pro/Sample Pads/pro kit.wav" },
            { 128, music.getChildFile ("Recording/take.wav"), "Music/Recording/take.wav" },
            { 128, recordingFolder().getChildFile ("pro take.wav"), "Music/ZantuMix-Pro/Recording/pro take.wav" },
            { 0, lib.getChildFile ("donation_shown"), "donation_shown" },
            { 0, music.getChildFile ("Notes/set list.txt"), "Music/Notes/set list.txt" },
        };
        for (const auto& item : items)
            if (! item.source.existsAsFile())
                put (item.source, "data");

        const auto backup = rig.reset (l.level);
        for (const auto& item : items)
        {
            // The levels in the table are single bits, so plain equality is enough. For an item
            // with bit 0 this is false in all eight rounds.
            const bool moved = item.bit == l.level;
            // EXPECT_NE on two bools asks for opposites: a moved file must be gone from its
            // source, and one that was not moved must still be there.
            EXPECT_NE (item.source.existsAsFile(), moved) << "level " << l.level << ": " << item.inBackup;
            EXPECT_EQ (backup.getChildFile (item.inBackup).existsAsFile(), moved) << "level " << l.level << ": " << item.inBackup;
        }

        // Built by leaving keys out of allKeys, so the comparison also catches a changed order or
        // an extra key.
        juce::StringArray expectedKeys;
        for (auto* k : allKeys)
            if (! l.keysRemoved.contains (k))
                expectedKeys.add (k);
        EXPECT_EQ (rig.keysLeft(), expectedKeys) << "level " << l.level;
        EXPECT_EQ (backup.getChildFile (rig.folders.settingsFile.getFileName()).existsAsFile(), l.settingsCopied) << "level " << l.level;
        EXPECT_NE (lib.getChildFile ("defaults_installed").existsAsFile(), l.markerDeleted) << "level " << l.level;
    }
}

TEST (FactoryReset, aFailedSettingsCopyLogsFailedAndLeavesTheSettingsAlone)
{
    ResetRig rig;
    const auto before = rig.folders.settingsFile.loadFileAsString();
    // The backup cannot take the copy (a read-only backup; tests run as root,
    // so the copy itself is made to fail).
    ShellFiles::operations().copy = [] (const juce::File&, const juce::File&)
    { return false; };
    // 1 | 2 is 3. Both levels remove keys, so an edit made without a good copy would show up as
    // changed text.
    const auto backup = rig.reset (1 | 2);
    EXPECT_EQ (rig.folders.settingsFile.loadFileAsString(), before);
    ASSERT_FALSE (ResetRig::logOf (backup).isEmpty());
    // The failure is the first line of the log, so the settings are handled before any file that
    // level 1 moves is logged.
    EXPECT_EQ (ResetRig::logOf (backup)[0], "FAILED " + rig.folders.settingsFile.getFullPathName());

    // A truncated copy counts as failed too.
    ShellFiles::operations().copy = [] (const juce::File&, const juce::File& target)
    { return target.replaceWithText ("<PROP"); };
    // This copy reports success but leaves five characters in the target. The return value alone
    // is therefore not enough: the reset must look at the copy before it edits the settings.
    rig.reset (1);
    EXPECT_EQ (rig.folders.settingsFile.loadFileAsString(), before);
}

TEST (FactoryReset, unreadableSettingsAreDeletedOnlyWithBitZero)
{
    ResetRig rig;
    put (rig.folders.settingsFile, "not xml <<<");
    // Level 2 cannot take keys out of text that does not parse, so the file stays. The backup made
    // by the next reset shows that its text was not changed either.
    rig.reset (2);
    EXPECT_TRUE (rig.folders.settingsFile.existsAsFile());
    const auto backup = rig.reset (1);
    // The original is gone, but the backup holds its text unchanged, so the deletion loses
    // nothing.
    EXPECT_FALSE (rig.folders.settingsFile.exists());
    EXPECT_EQ (backup.getChildFile ("Zantu Mix Duvu.settings").loadFileAsString(), "not xml <<<");
}

TEST (FactoryReset, requestLevelIsReadBounded)
{
    testkit::TempDataFolder temp;
    const auto f = temp.root().getChildFile ("reset_request.txt");
    // Leading blanks are skipped and reading stops at the first character that is not a digit, so
    // "12ab" gives 12. No digits, a minus sign or a number too large for an int give 0; 2147483648
    // is one above the largest 32-bit int. 34 is 32 + 2, two levels in one request.
    const std::pair<const char*, int> cases[] = { { " 34\n", 34 }, { "128", 128 }, { "abc", 0 }, { "", 0 }, { "-5", 0 }, { "99999999999999999999", 0 }, { "12ab", 12 }, { "2147483648", 0 } };
    for (auto& [text, level] : cases)
    {
        put (f, text);
        EXPECT_EQ (FactoryReset::readRequestLevel (f), level) << text;
    }
    // A missing file gives the same 0 as unusable text, so the caller cannot tell them apart.
    EXPECT_EQ (FactoryReset::readRequestLevel (temp.root().getChildFile ("missing")), 0);
}
