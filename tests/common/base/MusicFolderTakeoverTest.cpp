// Taking over an earlier version's Music folder and importing its content.

#include "common/base/MusicFolderTakeover.h"
#include "common/base/MusicFolderImport.h"
#include "common/base/ShellFiles.h"
#include "document/plist/Plist.h"
#include "tests/support/TempDataFolder.h"

#include "tests/common/base/ShellTestFiles.h"

#include <gtest/gtest.h>

namespace
{
using shelltest::lines;
using shelltest::put;

// Builds a scene whose state is a single gain, so two states are equal when their numbers are. The
// vars share ownership of the objects, so nothing is deleted by hand.
juce::var scene (const juce::String& name, int state)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("name", name);
    auto* s = new juce::DynamicObject();
    s->setProperty ("gain", state);
    o->setProperty ("state", juce::var (s));
    return juce::var (o);
}

// Writes no samplePads entry when pads is empty, so a test can have a file without one.
// ASSERT_TRUE needs a function returning void, and a failure leaves this helper, not the calling
// test.
void writeScenes (const juce::File& f, juce::Array<juce::var> scenes, int active, const juce::String& pads = {})
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("scenes", scenes);
    o->setProperty ("activeScene", active);
    if (pads.isNotEmpty())
        o->setProperty ("samplePads", pads);
    ASSERT_TRUE (writePlistFile (f, juce::var (o)));
}

juce::StringArray sceneNames (const juce::File& f)
{
    juce::StringArray names;
    const auto doc = readPlistFile (f);
    // Kept in a variable so that the array behind getArray() stays alive during the loop. Without
    // an array the list of names stays empty.
    const auto scenes = doc["scenes"];
    if (auto* a = scenes.getArray())
        for (auto& s : *a)
            names.add (sceneNameOf (s));
    return names;
}

// Month 11 is December, as JUCE counts from 0; the import log prints this date as 20 Dec 2026.
const juce::Time today (2026, 11, 20, 12, 0, 0, 0, true);

struct TakeoverRig
{
    testkit::TempDataFolder temp;
    DataFolders folders = makeDataFolders();
    juce::File music = folders.musicFolder;
    TakeoverRig() { music.createDirectory(); }
    // Puts back a write operation that a test replaced, also when an ASSERT ends the test early.
    ~TakeoverRig() { ShellFiles::resetOperations(); }
};
} // namespace

TEST (MusicFolderTakeover, takesOverOnlyAFolderWithVisibleContentAndNoMarkerFile)
{
    {
        TakeoverRig rig;
        put (rig.music.getChildFile (".DS_Store"), "x");
        rig.music.getChildFile (".cache").createDirectory();
        EXPECT_FALSE (hasVisibleEntries (rig.music));
        // Hidden entries do not count as content, so the folder stays where it is and gets a
        // marker file holding the version.
        prepareUserFolders (rig.folders, "2.5.4", today);
        EXPECT_FALSE (rig.music.getSiblingFile ("ZantuMix-Duvu OLD").exists());
        EXPECT_EQ (rig.music.getChildFile (".zantumix-data").loadFileAsString(), "2.5.4");
        EXPECT_TRUE (rig.music.getChildFile (".DS_Store").existsAsFile());
        EXPECT_TRUE (recordingFolder().isDirectory());
        EXPECT_TRUE (samplePadsFolder().isDirectory());
    }
    {
        // A marker that is a folder does not count; OLD and OLD 2 exist, so OLD 3.
        TakeoverRig rig;
        rig.music.getChildFile (".zantumix-data").createDirectory();
        put (rig.music.getChildFile ("notes.txt"), "mine");
        rig.music.getSiblingFile ("ZantuMix-Duvu OLD").createDirectory();
        rig.music.getSiblingFile ("ZantuMix-Duvu OLD 2").createDirectory();
        ASSERT_TRUE (takeOverMusicFolder (rig.folders, "2.5.4", today));
        const auto old = rig.music.getSiblingFile ("ZantuMix-Duvu OLD 3");
        EXPECT_TRUE (old.getChildFile ("notes.txt").existsAsFile());
        // In the new folder the same name is now a file, which is what counts as a marker.
        EXPECT_TRUE (rig.music.getChildFile (".zantumix-data").existsAsFile());
        // notes.txt is now in both places: the old folder is kept, and its content is copied into
        // the new one.
        EXPECT_EQ (rig.music.getChildFile ("notes.txt").loadFileAsString(), "mine");

        const auto raw = old.getChildFile ("ImportLog.txt").loadFileAsString();
        const auto lines = juce::StringArray::fromLines (raw.trimEnd());
        // Once the CR LF pairs are taken out, a line feed that remains would be one without its
        // CR.
        EXPECT_EQ (raw.replace ("\r\n", "").containsChar ('\n'), false) << "every line ends in CR LF";
        EXPECT_TRUE (raw.endsWith ("\r\n"));
        ASSERT_GE (lines.size(), 4);
        EXPECT_EQ (lines[0], "Zantu Mix 2.5.4: the earlier Music folder was taken over 20 Dec 2026");
        EXPECT_EQ (lines[1], "old folder (kept): " + old.getFullPathName());
        EXPECT_TRUE (lines.contains ("copied    " + rig.music.getChildFile ("notes.txt").getFullPathName()));
        EXPECT_TRUE (lines[lines.size() - 1].startsWith ("copied ")) << lines[lines.size() - 1];
        // Lines for single files start with "copied " as well, so it is this second check that
        // identifies the summary.
        EXPECT_TRUE (lines[lines.size() - 1].contains (", same ")) << "the summary line";
    }
    {
        // A marker that cannot be written puts the user's folder back.
        TakeoverRig rig;
        put (rig.music.getChildFile ("notes.txt"), "mine");
        ShellFiles::operations().write = [] (const juce::File&, const juce::String&)
        { return false; };
        EXPECT_FALSE (takeOverMusicFolder (rig.folders, "2.5.4", today));
        EXPECT_EQ (rig.music.getChildFile ("notes.txt").loadFileAsString(), "mine");
        EXPECT_FALSE (rig.music.getSiblingFile ("ZantuMix-Duvu OLD").exists());
        // notes.txt alone: the failed attempt leaves no marker and no new folder inside the music
        // folder.
        EXPECT_EQ (rig.music.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
}

TEST (MusicFolderTakeover, dataVersionKeepsTheDigitsOfUpToThreeParts)
{
    // Letters are dropped inside a part, so "4b1" becomes "41". A part without digits goes
    // together with its dot, so "2.x" gives "2", and a fourth part is cut off.
    const std::pair<const char*, const char*> cases[] = { { "2.5.4", "2.5.4" }, { "2.5.4b1", "2.5.41" }, { "2.x", "2" }, { "1.2.3.4", "1.2.3" }, { "10", "10" }, { "", "" } };
    for (auto& [version, data] : cases)
        EXPECT_EQ (dataVersionOf (version), data) << version;
}

TEST (MusicFolderImport, scenesMergeByNameAndStateOnce)
{
    testkit::TempDataFolder temp;
    const auto oldFile = temp.root().getChildFile ("old/Live.zantumix");
    const auto newFile = temp.root().getChildFile ("new/Live.zantumix");
    writeScenes (newFile, { scene ("A", 1), scene ("B", 2) }, 0);
    // A is equal in both files and is skipped, B has another state and is added as "B (old)", and
    // C is new: two scenes added. The old active index 1 is B, whose twin lands at index 2.
    writeScenes (oldFile, { scene ("A", 1), scene ("B", 9), scene ("C", 3) }, 1, "old kit");

    ImportStats stats;
    juce::StringArray log;
    importDataFile (oldFile, newFile, stats, log);
    EXPECT_EQ (sceneNames (newFile), lines ({ "A", "B", "B (old)", "C" }));
    EXPECT_EQ (stats.scenesAdded, 2);
    EXPECT_EQ ((int) readPlistFile (newFile)["activeScene"], 2) << "the old active scene B became its twin";
    // The new file had no samplePads entry, so it takes the old file's.
    EXPECT_EQ (readPlistFile (newFile)["samplePads"].toString(), "old kit");
    EXPECT_EQ (log[0], "scenes merged into " + newFile.getFullPathName() + " (2 added)");

    // Importing again adds nothing: the twin is found by name.
    importDataFile (oldFile, newFile, stats, log);
    EXPECT_EQ (sceneNames (newFile).size(), 4);
    // stats still holds the 2 from the first import, so an unchanged total means that this one
    // added nothing.
    EXPECT_EQ (stats.scenesAdded, 2);
    EXPECT_TRUE (log[1].endsWith ("(0 added)"));

    // Equal states add nothing and the file is still written back.
    const auto same = temp.root().getChildFile ("same.zantulite");
    writeScenes (same, { scene ("A", 1) }, 0);
    const auto sameOld = temp.root().getChildFile ("o/same.zantulite");
    writeScenes (sameOld, { scene ("A", 1), scene ("A", 1) }, 0, "k");
    importDataFile (sameOld, same, stats, log);
    // The old file holds A twice, but both equal the A already here, so neither is added.
    EXPECT_EQ (sceneNames (same), lines ({ "A" }));
    EXPECT_TRUE (log[2].endsWith ("(0 added)"));
}

TEST (MusicFolderImport, filesAreCopiedRecognisedOrKeptApart)
{
    testkit::TempDataFolder temp;
    const auto from = temp.root().getChildFile ("from"), to = temp.root().getChildFile ("to");
    put (from.getChildFile ("new.txt"), "n");
    put (from.getChildFile ("same.txt"), "s");
    put (to.getChildFile ("same.txt"), "s");
    put (from.getChildFile ("diff.txt"), "old");
    put (to.getChildFile ("diff.txt"), "new");
    put (from.getChildFile ("kept.txt"), "old");
    put (to.getChildFile ("kept.txt"), "new");
    put (to.getChildFile ("kept (old).txt"), "earlier");
    put (from.getChildFile ("Broken.zantumix"), "not a property list");
    put (to.getChildFile ("Broken.zantumix"), "also not");
    put (from.getChildFile (".hidden"), "h");
    put (from.getChildFile ("sub/deep.txt"), "d");

    ImportStats stats;
    juce::StringArray log;
    importFolderTree (from, to, stats, log, true);

    EXPECT_EQ (to.getChildFile ("new.txt").loadFileAsString(), "n");
    EXPECT_EQ (to.getChildFile ("sub/deep.txt").loadFileAsString(), "d");
    EXPECT_EQ (to.getChildFile ("diff (old).txt").loadFileAsString(), "old");
    EXPECT_EQ (to.getChildFile ("diff.txt").loadFileAsString(), "new");
    // An (old) copy from before is not overwritten, so it keeps its own text and not that of the
    // file being imported.
    EXPECT_EQ (to.getChildFile ("kept (old).txt").loadFileAsString(), "earlier");
    // Neither file can be read as a property list, so there are no scenes to merge and the old
    // file is kept under another name. The "(old)" goes before the extension, so the file type
    // stays the same.
    EXPECT_EQ (to.getChildFile ("Broken (old).zantumix").loadFileAsString(), "not a property list");
    EXPECT_FALSE (to.getChildFile (".hidden").exists());
    EXPECT_EQ (stats.copied, 2);
    EXPECT_EQ (stats.same, 1);
    EXPECT_EQ (stats.oldCopies, 2);
    EXPECT_TRUE (log.contains ("scene file kept apart as " + to.getChildFile ("Broken (old).zantumix").getFullPathName()));
    EXPECT_FALSE (log.joinIntoString ("\n").contains ("kept (old)")) << "an existing (old) copy logs nothing";
}

TEST (MusicFolderImport, mediaFoldersMoveWholeAndLinkLoopsEnd)
{
    testkit::TempDataFolder temp;
    const auto from = temp.root().getChildFile ("from"), to = temp.root().getChildFile ("to");
    put (from.getChildFile ("Sample Pads/kit.wav"), "k");
    // A folder holding just a hidden file counts as empty, so the whole old folder can take its
    // place, and .keep goes with it.
    put (to.getChildFile ("Sample Pads/.keep"), "hidden only");
    put (from.getChildFile ("Recording/take.wav"), "t");
    put (to.getChildFile ("Recording/mine.wav"), "m");
    // A link loop: from/loop/back points at from itself.
    from.getChildFile ("loop").createDirectory();
    ASSERT_TRUE (from.createSymbolicLink (from.getChildFile ("loop/back"), true));

    ImportStats stats;
    juce::StringArray log;
    importFolderTree (from, to, stats, log, true);

    // This counts folders, not files: Sample Pads moved as one, while Recording was merged and is
    // not counted here.
    EXPECT_EQ (stats.moved, 1);
    EXPECT_TRUE (to.getChildFile ("Sample Pads/kit.wav").existsAsFile());
    EXPECT_FALSE (to.getChildFile ("Sample Pads/.keep").exists());
    EXPECT_FALSE (from.getChildFile ("Sample Pads").exists());
    EXPECT_TRUE (log.contains ("moved     " + to.getChildFile ("Sample Pads").getFullPathName()));
    // A Recording folder with content of its own is merged item by item.
    EXPECT_TRUE (to.getChildFile ("Recording/take.wav").existsAsFile());
    EXPECT_TRUE (to.getChildFile ("Recording/mine.wav").existsAsFile());
    EXPECT_TRUE (to.getChildFile ("loop").isDirectory());
    // The link is not carried over. Following it would lead through from/loop/back/loop/back and
    // so on without end.
    EXPECT_FALSE (to.getChildFile ("loop/back").exists());
}
