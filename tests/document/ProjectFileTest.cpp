// The project file: what is written and read back, damaged files, a write cut
// short, Save As and its extension, the recent files, the unsaved-changes
// prompt, New and the remote-help gate.

#include "document/RemoteHelpGate.h"
#include "document/SceneDocument.h"
#include "document/plist/Plist.h"
#include "platform/PlatformPaths.h"
#include "tests/document/FakeMixerHost.h"
#include "tests/document/FakeSceneHost.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
// Each test starts from one document over a live mixer with an audio strip and a master. The fakes
// stand in for the user and the audio side: a test scripts their replies, then reads back what the
// document told, asked or stored. Paths made with file() lie in a temporary folder.
struct ProjectFixture : ::testing::Test
{
    testkit::TempDataFolder home;
    FakeMixerHost mixerHost;
    // The declaration order matters: mixer holds on to mixerHost, and doc is built from mixer and
    // both hosts, so each must be constructed before its user and destroyed after it.
    MixerDocument mixer { mixerHost };
    FakeSceneHost host;
    SceneDocument doc { mixer, mixerHost, host };

    void SetUp() override
    {
        // The strips go in first, so that the undo baseline and the first scene both start from a
        // mixer that already has them.
        mixerHost.addStrip (0, 1, "Audio 1");
        mixerHost.addStrip (4, 1, "Master 1");
        mixer.resetUndoHistory();
        doc.startWithInitScene();
    }

    juce::File file (const char* name) const { return home.root().getChildFile (name); }

    /** A project file of the given scene elements (JSON) and root keys. */
    juce::File writeProject (const char* name, const juce::String& scenesJson, const juce::String& extraKeys = {})
    {
        // The JSON is spliced together as text, so scenesJson must be a complete array and
        // extraKeys a bare list of "key": value pairs with no braces and no leading comma.
        auto root = juce::JSON::parse ("{\"app\": \"Zantu Mix\", \"version\": 1, \"scenes\": " + scenesJson
                                       + (extraKeys.isEmpty() ? juce::String() : ", " + extraKeys) + "}");
        auto target = file (name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns a File.
        EXPECT_TRUE (writePlistFile (target, root));
        return target;
    }

    // Moves the live fader only for the capture, then puts it at 0 dB whatever it was before. A
    // later check that finds the requested level therefore proves that the level came from a file.
    juce::String stateJson (double fader)
    {
        mixerHost.strip (0).faderDb = fader;
        auto json = MixerDocument::toJson (mixer.captureMixerState (true));
        mixerHost.strip (0).faderDb = 0.0;
        return json;
    }
};
} // namespace

TEST_F (ProjectFixture, aSavedProjectOpensAsItWasWithTheLockedSceneStored)
{
    mixerHost.strip (0).faderDb = -6.0;
    // The scene goes straight into the list with its state captured at -6 dB, which is the value
    // the reopened project has to show.
    doc.scenes.push_back ({ "Locked", mixer.captureMixerState (true), true });
    doc.activeScene = 1;
    mixerHost.strip (0).faderDb = -30.0; // the live mixer moved on; the locked scene keeps -6
    mixer.currentFile = file ("show.zantulite");
    mixer.unsavedChanges = true;
    doc.saveFile();
    EXPECT_FALSE (mixer.unsavedChanges);
    EXPECT_EQ (mixerHost.title, "Zantu Mix Duvu - show");

    // The root keys in order, "locked" only on the locked scene.
    const auto text = file ("show.zantulite").loadFileAsString();
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    juce::StringArray keys;
    // The iterator visits direct children only, so the keys nested inside the scenes do not mix
    // with the root keys.
    for (auto* e : xml->getChildByName ("dict")->getChildWithTagNameIterator ("key"))
        keys.add (e->getAllSubText());
    EXPECT_EQ (keys.joinIntoString (","), "app,version,activeScene,scenes,samplePads");
    // Equal first and last positions mean one occurrence or none, since both searches give -1 when
    // nothing is found. The next check rules out none, and places the key after the locked scene's
    // name.
    EXPECT_EQ (text.indexOf ("<key>locked</key>"), text.lastIndexOf ("<key>locked</key>"));
    EXPECT_GT (text.indexOf ("<key>locked</key>"), text.indexOf ("<string>Locked</string>"));

    // The second mixer has no master strip and its own host, so the -6 dB, the second strip and
    // the settings checked below can only come from opening the file.
    FakeMixerHost otherMixerHost;
    otherMixerHost.addStrip (0, 1, "Audio 1");
    MixerDocument otherMixer { otherMixerHost };
    otherMixer.resetUndoHistory();
    FakeSceneHost otherHost;
    SceneDocument other { otherMixer, otherMixerHost, otherHost };
    other.startWithInitScene();
    ASSERT_TRUE (other.openFile (file ("show.zantulite")));
    ASSERT_EQ (other.scenes.size(), 2u);
    EXPECT_EQ (other.scenes[1].name, "Locked");
    EXPECT_TRUE (other.scenes[1].locked);
    EXPECT_FALSE (other.scenes[0].locked);
    EXPECT_EQ (other.activeScene, 1);
    EXPECT_EQ (otherMixerHost.strip (0).faderDb, -6.0);
    EXPECT_EQ (otherMixerHost.stripList.size(), 2u) << "the Master came with the scene";
    EXPECT_EQ (otherMixer.currentFile, file ("show.zantulite"));
    EXPECT_FALSE (otherMixer.unsavedChanges);
    EXPECT_EQ (otherMixer.undoSnapshots.size(), 1u) << "the history starts again";
    EXPECT_EQ (otherHost.settings["recentFiles"], file ("show.zantulite").getFullPathName());
}

TEST_F (ProjectFixture, openReadsWhatItCanAndClampsTheActiveScene)
{
    // Three different levels, so that the live fader shows which scene was applied and not just
    // which index was set.
    const auto a = stateJson (-1.0), b = stateJson (-2.0), c = stateJson (-3.0);
    const auto threeScenes = "[{\"name\": \"A\", \"state\": " + a + "}, {\"name\": \"B\", \"state\": " + b + ", \"locked\": false}, {\"name\": \"C\", \"state\": "
                             + c + "}]";
    struct Case
    {
        const char* what;
        juce::String scenes, extra;
        const char* names;
        int active;
        double fader;
    };
    // With three scenes the valid range is 0 to 2: 7 becomes 2 and applies C at -3 dB, while -1
    // and a missing key both give 0 and apply A at -1 dB. In the last row the string and the scene
    // whose state is a number are dropped, and the nameless one is kept as "Scene".
    const Case cases[] = {
        { "activeScene past the end", threeScenes, "\"activeScene\": 7", "A|B|C", 2, -3.0 },
        { "a negative activeScene", threeScenes, "\"activeScene\": -1", "A|B|C", 0, -1.0 },
        { "no activeScene", threeScenes, {}, "A|B|C", 0, -1.0 },
        { "a string element and no name", "[\"junk\", {\"state\": " + b + "}, {\"name\": \"X\", \"state\": 5}]", {}, "Scene", 0, -2.0 },
    };
    for (const auto& k : cases)
    {
        ASSERT_TRUE (doc.openFile (writeProject ("case.zantulite", k.scenes, k.extra))) << k.what;
        juce::StringArray names;
        for (auto& s : doc.scenes)
            names.add (s.name);
        EXPECT_EQ (names.joinIntoString ("|"), k.names) << k.what;
        EXPECT_EQ (doc.activeScene, k.active) << k.what;
        EXPECT_EQ (mixerHost.strip (0).faderDb, k.fader) << k.what;
        // None of the first scenes has a "locked" key, so this checks that a missing key reads as
        // unlocked.
        EXPECT_FALSE (doc.scenes[0].locked);
    }

    // The file's pad kit wins over the one inside the state.
    mixerHost.padLoads = 0;
    ASSERT_TRUE (doc.openFile (writeProject ("pads.zantulite", threeScenes, "\"samplePads\": {\"kit\": \"file\"}")));
    EXPECT_EQ (mixerHost.pads["kit"].toString(), "file");
}

TEST_F (ProjectFixture, damagedFilesAreRefusedAndChangeNothing)
{
    // A two-scene file cut inside a closing tag of its second scene: the first scene is whole.
    const auto twoText = writeProject ("two.zantulite", "[{\"name\": \"A\", \"state\": {}}, {\"name\": \"B\", \"state\": " + stateJson (-2.0) + "}]")
                             .loadFileAsString();
    // The offset 18 is the length of "<string>B</string>", so the search finds the first closing
    // tag after B's name. Adding 3 keeps "</" and one letter of the tag, which leaves the text
    // ending in the middle of it.
    const auto cutInTag = twoText.substring (0, twoText.indexOf (twoText.indexOf ("<string>B</string>") + 18, "</") + 3);
    const auto good = writeProject ("good.zantulite", "[{\"name\": \"Kept\", \"state\": " + stateJson (-4.0) + "}]");
    // Opening a good file first sets known values for the scene, fader, current file and recent
    // list. Each refused file must leave all four as they are.
    ASSERT_TRUE (doc.openFile (good));
    const auto recent = host.settings["recentFiles"];
    const auto goodText = good.loadFileAsString();

    juce::MemoryBlock noise;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random seeded (1234);
    for (int i = 0; i < 4000; ++i)
        noise.append (std::array<char, 1> { (char) seeded.nextInt (256) }.data(), 1);

    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> write;
    };
    // The writers run one by one in the loop below, all on the same path, and capture the texts
    // above by reference. The missing-file case therefore has to delete what the case before it
    // left behind.
    const Case cases[] = {
        { "truncated at half", [&] (const juce::File& f)
          { f.replaceWithText (goodText.substring (0, goodText.length() / 2)); } },
        { "cut inside a closing tag after a whole scene", [&] (const juce::File& f)
          { f.replaceWithText (cutInTag); } },
        { "an undefined entity in a scene's name", [&] (const juce::File& f)
          {
              // The scene is otherwise well formed, with a name and a dictionary as its state, so
              // the entities are the only reason to refuse it.
              f.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY z SYSTEM \"/dev/zero\">]>\n"
                                 "<plist version=\"1.0\"><dict><key>scenes</key><array><dict><key>name</key>"
                                 "<string>&z;&undefined;</string><key>state</key><dict/></dict></array></dict></plist>\n");
          } },
        { "random bytes", [&] (const juce::File& f)
          { f.replaceWithData (noise.getData(), noise.getSize()); } },
        { "scenes all strings", [&] (const juce::File& f)
          { writePlistFile (f, juce::JSON::parse ("{\"scenes\": [\"a\", \"b\"]}")); } },
        { "scenes empty", [&] (const juce::File& f)
          { writePlistFile (f, juce::JSON::parse ("{\"scenes\": []}")); } },
        { "an entity from /dev/zero", [&] (const juce::File& f)
          {
              // /dev/zero has no end, so a reader that followed the external entity would not
              // finish. The time limit in the loop below covers this too.
              f.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY z SYSTEM \"/dev/zero\">]>\n"
                                 "<plist version=\"1.0\"><dict><key>scenes</key><array><string>&z;&undefined;</string></array></dict></plist>\n");
          } },
        // One damaged byte ("<key>" to "?key>"): the framework's parser closes the open
        // elements at the next closing tag and would read a shorter project without a word.
        { "a flipped byte in a tag", [&] (const juce::File& f)
          {
              writePlistFile (f, juce::JSON::parse ("{\"scenes\": [{\"name\": \"A\", \"state\": {\"strips\": []}}, "
                                                    "{\"name\": \"B\", \"state\": {\"strips\": []}}]}"));
              auto text = f.loadFileAsString();
              // The last name key belongs to scene B, so scene A stays intact in front of the
              // damage and a lenient reader would have something to return.
              const int at = text.lastIndexOf ("<key>name</key>");
              // The null line ending keeps the line breaks as they are. With the default they
              // would be rewritten and more than the one byte would change.
              f.replaceWithText (text.replaceSection (at, 1, "?"), false, false, nullptr);
          } },
        { "missing", [] (const juce::File& f)
          { f.deleteFile(); } },
    };
    for (const auto& c : cases)
    {
        const auto damaged = file ("x.zantulite");
        c.write (damaged);
        juce::MemoryBlock before;
        // False for the missing file, which has no bytes to compare; the size bound keeps the
        // comparison to small files.
        const bool present = damaged.existsAsFile() && damaged.getSize() < (1 << 20) && damaged.loadFileAsData (before);
        // Cleared for each case, so that the count of one below means exactly one message for this
        // file.
        host.told.clear();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (doc.openFile (damaged)) << c.what;
        if (present)
        {
            juce::MemoryBlock after;
            EXPECT_TRUE (damaged.loadFileAsData (after) && after == before) << c.what << ": the file is left byte for byte";
        }
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0) << c.what;
        ASSERT_EQ (host.told.size(), 1u) << c.what;
        EXPECT_EQ (host.told[0].first, "Open Failed");
        EXPECT_EQ (host.told[0].second, "\"x.zantulite\" is not a valid Zantu Mix file.");
        ASSERT_EQ (doc.scenes.size(), 1u);
        EXPECT_EQ (doc.scenes[0].name, "Kept") << c.what;
        EXPECT_EQ (mixer.currentFile, good);
        EXPECT_EQ (mixerHost.strip (0).faderDb, -4.0);
        EXPECT_EQ (host.settings["recentFiles"], recent);
    }
}

TEST_F (ProjectFixture, aSaveCutShortKeepsTheOldFileAndTheUnsavedFlag)
{
    const auto target = file ("p.zantulite");
    mixer.currentFile = target;
    doc.saveFile();
    const auto before = target.loadFileAsString();
    ASSERT_TRUE (before.isNotEmpty());

    // A much larger document, written under a file-size limit below its size.
    for (int i = 0; i < 200; ++i)
        doc.scenes.push_back ({ "Scene " + juce::String (i), mixer.captureMixerState (true), true });
    mixer.unsavedChanges = true;
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write fail with an error
    // that saveFile can report.
    auto* previous = std::signal (SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit (RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard
    // limit again. The old text plus 100 bytes would still fit, but 200 more scenes do not.
    limited.rlim_cur = (rlim_t) before.getNumBytesAsUTF8() + 100;
    setrlimit (RLIMIT_FSIZE, &limited);
    doc.saveFile();
    // The limit applies to the whole process, so it is lifted right after the save. It goes before
    // the signal handler is restored, so that no write can meet the limit while the signal is
    // fatal again.
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, previous);

    ASSERT_EQ (host.told.size(), 1u);
    EXPECT_EQ (host.told[0].first, "Save Failed");
    EXPECT_EQ (host.told[0].second, "Could not write \"p.zantulite\".");
    // The old text must survive whole, which a save that truncated the target before writing would
    // fail.
    EXPECT_EQ (target.loadFileAsString(), before);
    EXPECT_TRUE (mixer.unsavedChanges);
}

TEST_F (ProjectFixture, saveAsGivesTheExtensionAndAsksBeforeReplacingAnotherFile)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // A foreign extension is replaced, a missing one is added, and the right one in other letter
    // case is kept as typed. None of the three targets exists yet, so no replace question is
    // expected.
    for (const auto& c : { Case { "Show.txt", "Show.zantulite" }, Case { "Gig.ZANTULITE", "Gig.ZANTULITE" }, Case { "Plain", "Plain.zantulite" } })
    {
        host.scriptedFiles = { file (c.chosen) };
        mixer.unsavedChanges = true;
        doc.saveFileAs();
        EXPECT_TRUE (file (c.written).existsAsFile()) << c.chosen;
        EXPECT_EQ (mixer.currentFile, file (c.written));
        EXPECT_FALSE (mixer.unsavedChanges);
    }
    EXPECT_EQ (host.choosers[0].title, "Save Zantu Mix Duvu file");
    EXPECT_EQ (host.choosers[0].initial, platform::PlatformPaths::documentsRoot().getChildFile ("Untitled.zantulite"));
    // The first save made Show.zantulite the current file, so the second chooser starts from it
    // instead of the documents folder.
    EXPECT_EQ (host.choosers[1].initial, file ("Show.zantulite")) << "then the current file";
    EXPECT_TRUE (host.questions.empty());

    // "Show.txt" again: Show.zantulite exists now and is another file than the one chosen.
    const auto old = file ("Show.zantulite").loadFileAsString();
    // The new name makes the next save differ from the text on disk, so the comparisons before and
    // after the answer can tell whether the file was written.
    doc.scenes[0].name = "Changed";
    host.scriptedFiles = { file ("Show.txt") };
    doc.saveFileAs();
    ASSERT_EQ (host.questions.size(), 1u);
    EXPECT_EQ (host.questions[0].box.title, "Replace File");
    EXPECT_EQ (host.questions[0].box.message, "\"Show.zantulite\" already exists.\nDo you want to replace it?");
    // The question is still open here, and nothing may be written until it is answered. Answer 1
    // then replaces the file, and the current file changes from Plain.zantulite to it.
    EXPECT_EQ (file ("Show.zantulite").loadFileAsString(), old);
    host.answer (1);
    EXPECT_NE (file ("Show.zantulite").loadFileAsString(), old);
    EXPECT_EQ (mixer.currentFile, file ("Show.zantulite"));

    // Cancelled chooser: nothing.
    const auto written = host.settingWrites;
    doc.saveFileAs();
    EXPECT_EQ (host.settingWrites, written);
}

TEST_F (ProjectFixture, recentFilesMoveExactPathsToTheFrontAndKeepTen)
{
    // Twelve files leave p11 down to p2 in the list. Adding p5 again moves it to the front without
    // growing the list, then P5, which differs only in case, counts as a new path and pushes out
    // p2.
    for (int i = 0; i < 12; ++i)
        doc.addRecentFile (file (("p" + juce::String (i) + ".zantulite").toRawUTF8()));
    doc.addRecentFile (file ("p5.zantulite"));
    doc.addRecentFile (file ("P5.zantulite"));
    ASSERT_EQ (doc.recentFiles.size(), 10);
    EXPECT_EQ (doc.recentFiles[0], file ("P5.zantulite").getFullPathName());
    EXPECT_EQ (doc.recentFiles[1], file ("p5.zantulite").getFullPathName());
    EXPECT_EQ (doc.recentFiles[2], file ("p11.zantulite").getFullPathName());
    int fives = 0;
    for (const auto& path : doc.recentFiles)
        fives += path == file ("p5.zantulite").getFullPathName() ? 1 : 0;
    EXPECT_EQ (fives, 1);
    EXPECT_FALSE (doc.recentFiles.contains (file ("p2.zantulite").getFullPathName()));
    EXPECT_EQ (host.settings["recentFiles"], doc.recentFiles.joinIntoString ("\n"));
    EXPECT_FALSE (host.settings["recentFiles"].endsWith ("\n"));

    // A second document on the same host has no list of its own, so what it loads comes from the
    // stored setting.
    SceneDocument reader { mixer, mixerHost, host };
    reader.loadRecentFiles();
    EXPECT_EQ (reader.recentFiles, doc.recentFiles);
}

TEST_F (ProjectFixture, theUnsavedPromptRunsTheCommandOnlyWhenNothingIsLost)
{
    struct Case
    {
        const char* what;
        bool unsaved, titled, writable;
        std::optional<int> answer;
        bool runs, asksWhereToSave;
    };
    // The answers are 0 for Cancel, 1 for Save and 2 for Don't Save; the clean row scripts none
    // because no question may appear. Saving while untitled leads to the chooser, and the command
    // does not run even though a file is scripted for it.
    const Case cases[] = {
        { "clean", false, true, true, std::nullopt, true, false },
        { "Don't Save", true, true, true, 2, true, false },
        { "Save with a file", true, true, true, 1, true, false },
        { "Save that fails", true, true, false, 1, false, false },
        { "Save while untitled", true, false, true, 1, false, true },
        { "Cancel", true, true, true, 0, false, false },
    };
    for (const auto& c : cases)
    {
        const auto folder = file (c.what);
        folder.createDirectory();
        // The unwritable path runs through p.zantulite, which the next step creates as a plain
        // file. No folder can be made beneath it, so the save fails even for a user whom
        // permissions would not stop.
        mixer.currentFile = c.titled ? (c.writable ? folder.getChildFile ("p.zantulite") : folder.getChildFile ("p.zantulite/in/a/file")) : juce::File();
        if (! c.writable)
            folder.getChildFile ("p.zantulite").replaceWithText ("a file, not a folder");
        mixer.unsavedChanges = c.unsaved;
        host.questions.clear();
        host.choosers.clear();
        host.scriptedAnswers.clear();
        if (c.answer)
            host.scriptedAnswers.push_back (*c.answer);
        host.scriptedFiles = { folder.getChildFile ("chosen.zantulite") };
        int runs = 0;
        doc.confirmUnsaved ([&]
                            { ++runs; });
        // Counting the calls, rather than setting a flag, also catches a command that runs twice.
        EXPECT_EQ (runs, c.runs ? 1 : 0) << c.what;
        EXPECT_EQ (host.questions.size(), c.unsaved ? 1u : 0u) << c.what;
        EXPECT_EQ (host.choosers.size(), c.asksWhereToSave ? 1u : 0u) << c.what;
        if (c.unsaved)
        {
            EXPECT_EQ (host.questions[0].box.message, "Do you want to save the changes to this mixer?");
        }
    }
}

TEST_F (ProjectFixture, newStartsAnUntitledMixerAndTheGateStopsTheChoosers)
{
    doc.scenes.push_back ({ "Second", mixer.captureMixerState (true), false });
    doc.activeScene = 1;
    mixer.currentFile = file ("old.zantulite");
    doc.addRecentFile (mixer.currentFile);
    mixer.unsavedChanges = false;
    mixerHost.pads = juce::JSON::parse ("{\"kit\": \"old\"}");
    host.scriptedAnswers = { 2 }; // the kit changed since the last snapshot: "Don't Save"
    doc.newFile();
    EXPECT_EQ (host.defaultChannelResets, 1);
    ASSERT_EQ (doc.scenes.size(), 1u);
    EXPECT_EQ (doc.scenes[0].name, "Init Scene");
    EXPECT_EQ (doc.activeScene, 0);
    EXPECT_EQ (mixer.currentFile, juce::File());
    EXPECT_TRUE (mixerHost.pads.isVoid());
    // New forgets the current file but keeps the recent list.
    EXPECT_EQ (doc.recentFiles.size(), 1);

    host.gateClosed = true;
    doc.saveFileAs();
    doc.openFileDialog();
    // Save As and Open are each stopped once, before any chooser is shown.
    EXPECT_EQ (host.gateStops, 2);
    EXPECT_TRUE (host.choosers.empty());
    host.gateClosed = false;
    doc.openFileDialog();
    ASSERT_EQ (host.choosers.size(), 1u);
    EXPECT_FALSE (host.choosers[0].save);
    EXPECT_EQ (host.choosers[0].title, "Open Zantu Mix Duvu file");
    // With no current file the chooser starts in the documents folder, although the recent list
    // still has an entry.
    EXPECT_EQ (host.choosers[0].initial, platform::PlatformPaths::documentsRoot());
}

TEST (RemoteHelpGate, stopsAChooserOnlyWhileASupporterActedInTheLastThreeSeconds)
{
    // Millisecond-counter values; the last two rows straddle the counter's wrap.
    struct Case
    {
        bool on, control;
        int32_t now, allowedUntil, lastInput;
        bool stops;
    };
    constexpr int32_t now = 500000;
    // Input 2999 ms old still stops the chooser and 3000 ms does not. Permission ends at its own
    // millisecond: allowedUntil equal to now stops, now + 1 lets it through. In the wrap rows, now
    // 5 and input at -20 are 25 ms apart; read as unsigned, -20 would be a huge value and look
    // like the future.
    const Case cases[] = {
        { true, true, now, 0, now - 2999, true },
        { true, true, now, now, now - 10, true },
        { true, true, now, now + 1, now - 10, false },
        { true, true, now, 0, now - 3000, false },
        { true, false, now, 0, now - 10, false },
        { false, true, now, 0, now - 10, false },
        { true, true, 5, 0, -20, true },
        { true, true, 5, -20, -30, true },
        { true, true, -5, 20, -30, false },
    };
    for (const auto& c : cases)
    {
        OrvixLinkHelp::Gate gate;
        int notices = 0;
        gate.on = c.on;
        gate.control = c.control;
        gate.fileDialogAllowedUntilMs = c.allowedUntil;
        gate.lastRemoteInputMs = c.lastInput;
        gate.fileDialogHook = [&]
        { ++notices; };
        EXPECT_EQ (gate.stopsFileDialog (c.now), c.stops) << c.now << " " << c.allowedUntil << " " << c.lastInput;
        // The hook must fire once for a stopped chooser and stay silent for one that is let
        // through.
        EXPECT_EQ (notices, c.stops ? 1 : 0);
    }
}
