// The scene list: moves and deletes keep the active scene, duplicates, the
// store and replace flows with the padlock, the menus' ids, and the recall
// with its device decision and output fade.

#include "document/SceneDocument.h"
#include "document/plist/Plist.h"
#include "tests/document/FakeMixerHost.h"
#include "tests/document/FakeSceneHost.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
// Test bench that joins a real mixer document and a real scene document on one fake mixer host.
// The member order matters: C++ builds members from top to bottom, so both hosts exist before the
// documents that take them, and they outlive the documents on destruction. GoogleTest makes a new
// fixture for each test, so state carries over between the cases of a loop but not between tests.
struct SceneFixture : ::testing::Test
{
    testkit::TempDataFolder home;
    FakeMixerHost mixerHost;
    MixerDocument mixer { mixerHost };
    FakeSceneHost host;
    SceneDocument doc { mixer, mixerHost, host };

    // Audio 1 is added first, and the tests rely on that: they move its fader through strip (0)
    // and read it back as strips[0] in a captured state. The history is reset after the strips are
    // added, so it starts from a mixer that already has them, with one snapshot in it.
    void SetUp() override
    {
        mixerHost.addStrip (0, 1, "Audio 1");
        mixerHost.addStrip (4, 1, "Master 1");
        mixer.resetUndoHistory();
    }

    /** Scenes named as given, scene i holding Audio 1's fader at -i dB. */
    void makeScenes (std::initializer_list<const char*> names, int active)
    {
        doc.scenes.clear();
        int i = 0;
        for (auto* name : names)
        {
            // The post-increment gives the first scene -0.0, which compares equal to 0.0, then
            // -1.0, -2.0 and so on. Distinct levels let a test tell from the fader alone which
            // scene a state came from.
            mixerHost.strip (0).faderDb = -(double) i++;
            doc.scenes.push_back ({ name, mixer.captureMixerState (true), false });
        }
        // The live fader ends at 0 dB whichever scene is made active, so with an active index
        // other than 0 the live mix differs from the active scene's stored level.
        mixerHost.strip (0).faderDb = 0.0;
        // The index is written directly, without a recall, and may lie outside the list; the
        // refresh that follows pulls it back into range.
        doc.activeScene = active;
        doc.refreshSceneList();
    }

    juce::StringArray names() const
    {
        juce::StringArray list;
        for (auto& s : doc.scenes)
            list.add (s.name);
        return list;
    }

    // Returns a copy of a state with one key set. Copying a juce::var that holds an object shares
    // that object, so without the clone the new key would also show up in the caller's state and
    // in every case built from it. The state must hold an object, since getDynamicObject gives
    // null for anything else.
    static juce::var withKey (juce::var state, const char* key, const juce::var& value)
    {
        state = state.clone();
        state.getDynamicObject()->setProperty (key, value);
        return state;
    }
};
} // namespace

TEST_F (SceneFixture, movesAndDeletesKeepTheActiveSceneOnItsScene)
{
    // The active indices count from 0, but from and to count from 1, and to is the place the scene
    // has after the move. Moving 1 to 3 turns A B C into B C A, so an active A goes from index 0
    // to 2. A move onto itself, from 0, or to 4 in a list of three leaves the list as it was.
    struct Move
    {
        int active, from, to;
        const char* order;
        int activeAfter;
    };
    for (const auto& m : { Move { 0, 1, 3, "B C A", 2 }, Move { 2, 3, 1, "C A B", 0 }, Move { 1, 1, 3, "B C A", 0 },
                           Move { 1, 3, 1, "C A B", 2 }, Move { 0, 2, 2, "A B C", 0 }, Move { 0, 0, 2, "A B C", 0 },
                           Move { 0, 1, 4, "A B C", 0 }, Move { 2, 1, 3, "B C A", 1 }, Move { 0, 3, 1, "C A B", 1 },
                           Move { 2, 2, 3, "A C B", 1 }, Move { 0, 1, 2, "B A C", 1 } })
    {
        makeScenes ({ "A", "B", "C" }, m.active);
        // Taken before the move, because the same index may point to another scene afterwards.
        const auto activeName = doc.scenes[(size_t) m.active].name;
        doc.moveScene (m.from, m.to);
        EXPECT_EQ (names().joinIntoString (" "), m.order) << m.from << " to " << m.to;
        EXPECT_EQ (doc.activeScene, m.activeAfter) << m.from << " to " << m.to;

        // The next Store writes the live mix into the scene that was active, and nowhere else.
        mixerHost.strip (0).faderDb = -50.0;
        // The scenes hold 0, -1 and -2 dB, so -50 can only come from this store. The comparison in
        // the loop must be true for the scene with the remembered name and false for the other
        // two.
        doc.storeCurrentScene();
        for (const auto& scene : doc.scenes)
            EXPECT_EQ ((double) scene.state["strips"][0]["settings"]["fader"] == -50.0, scene.name == activeName)
                << m.from << " to " << m.to << ", scene " << scene.name;
        mixerHost.strip (0).faderDb = 0.0;
    }

    // Here both indices count from 0. Deleting the active B lets C move into index 1 and recalls
    // it; deleting the active C at the end falls back to B at index 1. Deleting A ahead of an
    // active C just lowers the index from 2 to 1, with no recall, because the active scene itself
    // survives.
    struct Delete
    {
        int active, deleted;
        const char* order;
        int activeAfter;
        const char* recalled; // the announced recall, "" for none
    };
    for (const auto& d : { Delete { 1, 1, "A C", 1, "Scene C" }, Delete { 2, 2, "A B", 1, "Scene B" }, Delete { 2, 0, "B C", 1, "" } })
    {
        makeScenes ({ "A", "B", "C" }, d.active);
        host.announcements.clear();
        // A scripted answer settles the question during the call, so the deletion is finished when
        // confirmDeleteScene returns.
        host.scriptedAnswers = { 1 };
        doc.confirmDeleteScene (d.deleted);
        EXPECT_EQ (names().joinIntoString (" "), d.order);
        EXPECT_EQ (doc.activeScene, d.activeAfter);
        EXPECT_EQ (host.announcements.joinIntoString (","), d.recalled);
        EXPECT_EQ (host.questions.back().box.message, juce::String ("Delete scene \"") + (d.deleted == 0 ? "A" : d.deleted == 1 ? "B"
                                                                                                                                : "C")
                                                          + "\"?");
        EXPECT_TRUE (mixer.unsavedChanges);
    }

    // The last scene, a locked one and a dialog answered after the list changed delete nothing.
    makeScenes ({ "A" }, 0);
    // An unchanged question count shows that the deletion was refused before any dialog appeared,
    // not that it was asked and declined.
    const auto asked = host.questions.size();
    doc.confirmDeleteScene (0);
    EXPECT_EQ (host.questions.size(), asked);
    EXPECT_FALSE (doc.canDeleteSceneItem ("A"));
    makeScenes ({ "A", "B" }, 0);
    EXPECT_FALSE (doc.canDeleteSceneItem ("Import from other scene"));
    doc.scenes[1].locked = true;
    doc.confirmDeleteScene (1);
    EXPECT_EQ (host.questions.size(), asked);
    doc.scenes[1].locked = false;
    // With no scripted answer left, the question stays open. The scene is renamed before
    // host.answer confirms it, and the confirmed deletion must then not hit whatever now sits at
    // that index.
    doc.confirmDeleteScene (1);
    doc.scenes[1].name = "Renamed meanwhile";
    host.answer (1);
    EXPECT_EQ (names().joinIntoString (" "), "A Renamed meanwhile");
}

TEST_F (SceneFixture, aLockedSceneDuplicatesLockedAndActiveAndRefusesChanges)
{
    makeScenes ({ "Live", "Other" }, 0);
    doc.scenes[0].locked = true;
    doc.duplicateActiveScene();
    // Going back to the original makes the second duplicate come from it too. A copy goes directly
    // after its source and gets the same name even when that name is taken, so the newest copy is
    // at index 1 and the earlier one moves to index 2.
    doc.activeScene = 0;
    doc.duplicateActiveScene();
    EXPECT_EQ (names().joinIntoString ("|"), "Live|Live copy|Live copy|Other");
    EXPECT_EQ (doc.activeScene, 1);
    EXPECT_TRUE (doc.scenes[1].locked);
    EXPECT_EQ (MixerDocument::toJson (doc.scenes[1].state), MixerDocument::toJson (doc.scenes[0].state));

    // "scene.store" and rename leave a locked scene alone and show nothing.
    doc.activeScene = 0;
    // The live mix has to differ from the stored 0 dB, or a store that wrongly went through would
    // leave the state looking the same.
    mixerHost.strip (0).faderDb = -30.0;
    const auto before = MixerDocument::toJson (doc.scenes[0].state);
    doc.storeCurrentScene();
    doc.showRenameSceneDialog (0);
    EXPECT_EQ (MixerDocument::toJson (doc.scenes[0].state), before);
    EXPECT_TRUE (host.prompts.empty());
    EXPECT_TRUE (host.told.empty());

    // The box's lock and rename requests act on the first scene of a name.
    doc.toggleSceneLock ("Live copy");
    // Two scenes are called "Live copy" at this point. The toggle unlocks index 1 and must leave
    // the lock at index 2 alone.
    EXPECT_FALSE (doc.scenes[1].locked);
    EXPECT_TRUE (doc.scenes[2].locked);
    EXPECT_TRUE (doc.isSceneLocked ("Live copy") == false && doc.isSceneLocked ("Live") && ! doc.isSceneLocked ("None"));
    // The spaces around the typed name are trimmed before it becomes the scene's name.
    host.scriptedTexts = { "  Encore  " };
    doc.renameSceneItem ("Live copy");
    // The request leaves work queued with the host, so the queue is run before the new name is
    // checked.
    host.runPosted();
    EXPECT_EQ (doc.scenes[1].name, "Encore");
}

TEST_F (SceneFixture, storeReplaceAndPadlockFlows)
{
    makeScenes ({ "Intro", "Verse" }, 1);
    mixerHost.strip (0).faderDb = -12.0;

    // Store, then Return: the active scene's own name asks to replace it.
    host.scriptedTexts = { "Verse" };
    doc.showStoreSceneDialog();
    ASSERT_EQ (host.prompts.size(), 1u);
    EXPECT_EQ (host.prompts[0].initialText, "Verse");
    ASSERT_EQ (host.questions.size(), 1u);
    EXPECT_EQ (host.questions[0].box.title, "Replace Scene");
    EXPECT_EQ (host.questions[0].box.message, "A scene named \"Verse\" already exists.\nDo you want to replace it?");
    // Nothing was scripted for this question, so it was still open above and its text could be
    // read; answer 1 agrees to the replacement.
    host.answer (1);
    EXPECT_EQ ((double) doc.scenes[1].state["strips"][0]["settings"]["fader"], -12.0);
    ASSERT_EQ (host.choosers.size(), 1u) << "an untitled project asks where to save";
    EXPECT_TRUE (host.choosers[0].save);
    EXPECT_EQ (host.storeText, "Saved");
    // Stops one millisecond short of the end: the button still reads "Saved" after 999 ms and goes
    // back to "Store" at 1000 ms.
    mixerHost.advance (999);
    EXPECT_EQ (host.storeText, "Saved");
    mixerHost.advance (1);
    EXPECT_EQ (host.storeText, "Store");

    // A new name appends a scene and makes it active; a blank one ends the command.
    host.scriptedTexts = { "Chorus", "   " };
    doc.showStoreSceneDialog();
    doc.showStoreSceneDialog();
    EXPECT_EQ (names().joinIntoString (" "), "Intro Verse Chorus");
    EXPECT_EQ (doc.activeScene, 2);

    // Replacing a locked scene shows "Scene locked" and keeps its state.
    doc.scenes[0].locked = true;
    const auto before = MixerDocument::toJson (doc.scenes[0].state);
    // The replacement is agreed to in advance, so it is the padlock that keeps the state unchanged
    // and not a declined question.
    host.scriptedAnswers = { 1 };
    doc.confirmAndStoreScene ("Intro");
    ASSERT_EQ (host.told.size(), 1u);
    EXPECT_EQ (host.told[0].first, "Scene locked");
    EXPECT_EQ (MixerDocument::toJson (doc.scenes[0].state), before);

    // "scene.store" writes the active scene without asking or saving.
    doc.activeScene = 2;
    // The project still has no file, so a save would open another chooser. An unchanged count
    // therefore shows that nothing tried to save.
    const auto choosers = host.choosers.size();
    mixerHost.strip (0).faderDb = -20.0;
    doc.storeCurrentScene();
    EXPECT_EQ ((double) doc.scenes[2].state["strips"][0]["settings"]["fader"], -20.0);
    EXPECT_EQ (host.choosers.size(), choosers);
}

TEST_F (SceneFixture, theBoxAndTheMenusAddressEveryScene)
{
    // Index 5 is past the end of three scenes and becomes 2. The nameless scene is left out of the
    // box, yet ids still follow the place in the list: C is the third scene and keeps id 3, one
    // more than its index, although it is the second scene shown.
    makeScenes ({ "A", "", "C" }, 5);
    EXPECT_EQ (doc.activeScene, 2) << "clamped into the list";
    EXPECT_EQ (host.boxTexts().joinIntoString ("|"), "Import from other scene|A|C");
    EXPECT_EQ (host.box.items[2].first, 3);
    EXPECT_EQ (host.box.selectedId, 3);
    EXPECT_EQ (host.box.tooltip, "C");
    EXPECT_TRUE (host.box.previous);
    EXPECT_FALSE (host.box.next);

    // The box's first item is shown translated and, in either language, is no scene to delete.
    mixerHost.marksTranslations = true;
    doc.refreshSceneList();
    EXPECT_EQ (host.boxTexts()[0], "[Import from other scene]");
    EXPECT_FALSE (doc.canDeleteSceneItem ("[Import from other scene]"));
    EXPECT_FALSE (doc.canDeleteSceneItem ("Import from other scene"));
    mixerHost.marksTranslations = false;

    // The empty name is in the menu as its number; the active scene is ticked.
    const auto items = doc.sceneMenuItems();
    EXPECT_EQ (items[1].text, "2  ");
    EXPECT_TRUE (items[2].ticked);

    // 150 scenes in the File menu: distinct ids, all in the offset range, clear of the File
    // menu's own items and recent files.
    doc.scenes.resize (150, doc.scenes[0]);
    // The set finds clashes, since insert reports false for an id it already holds. Entries with
    // id 0 are passed over, as they are not choices that need an id of their own.
    std::set<int> ids;
    for (const auto& item : doc.sceneMenuItems (SceneDocument::fileMenuSceneOffset))
        if (item.id != 0)
        {
            EXPECT_TRUE (ids.insert (item.id).second) << item.id;
            EXPECT_GT (item.id, SceneDocument::fileMenuSceneOffset);
        }
    // Scene ids run on from the base by index, so the last of 150 scenes has base + 149, plus the
    // offset in the File menu. The handler below is given the id without that offset.
    EXPECT_EQ (ids.count (SceneDocument::fileMenuSceneOffset + SceneDocument::sceneMenuBase + 149), 1u) << "every scene";
    doc.handleSceneMenu (SceneDocument::sceneMenuBase + 149);
    EXPECT_EQ (doc.activeScene, 149);

    // Choosing "Import from other scene" keeps the active scene and asks later.
    int importAsks = 0;
    doc.onChooseSceneToImportFrom = [&]
    { ++importAsks; };
    // The import entry shares the box with the scenes, so choosing it must put the selection back
    // to the active scene: index 149 has id 150. The callback waits in the host's queue until
    // runPosted.
    doc.sceneBoxChanged (SceneDocument::importFromOtherSceneId);
    EXPECT_EQ (host.box.selectedId, 150);
    EXPECT_EQ (importAsks, 0);
    host.runPosted();
    EXPECT_EQ (importAsks, 1);
}

TEST_F (SceneFixture, recallFadesTheOutputOnlyWhenTheDeviceChanges)
{
    makeScenes ({ "A", "B" }, 0);
    mixerHost.savedDevice = juce::parseXML ("<DEVICESETUP deviceType=\"offline\" audioDeviceRate=\"48000\" audioDeviceBufferSize=\"512\"/>");
    mixerHost.setup = { { { "Card", 2, 2 } }, "Card" };
    mixerHost.layer.devices = { { "Card", "Card", 2, 2 }, { "Other", "Other", 8, 8 } };
    // Builds the hardware part of a state for a named device, with 2 channels each way for "Card"
    // and 8 for "Other", matching the devices the fake layer offers.
    const auto hardware = [] (const char* device)
    {
        const int channels = device == juce::String ("Card") ? 2 : 8;
        return hardwareSetupToJson ({ { { device, channels, channels } }, device });
    };
    const auto base = doc.scenes[1].state;
    struct Case
    {
        const char* what;
        juce::var state;
        bool fades;
    };
    // The live device is "Card" at 48000 Hz with a buffer of 512. A difference in hardware, rate,
    // buffer or device type fades. 48000.4 Hz is 0.4 Hz off and counts as the same rate, the same
    // attributes in another order count as the same setup, and XML that cannot be parsed causes no
    // fade.
    const Case cases[] = {
        { "other hardware", withKey (base, "hardware", hardware ("Other")), true },
        { "44.1 kHz under the same hardware",
          withKey (withKey (base, "hardware", hardware ("Card")), "audioDevice", "<DEVICESETUP audioDeviceRate=\"44100\"/>"), true },
        { "within 0.5 Hz", withKey (withKey (base, "hardware", hardware ("Card")), "audioDevice", "<DEVICESETUP audioDeviceRate=\"48000.4\"/>"),
          false },
        { "another buffer",
          withKey (withKey (base, "hardware", hardware ("Card")), "audioDevice", "<DEVICESETUP audioDeviceBufferSize=\"256\"/>"), true },
        { "another DEVICESETUP", withKey (base, "audioDevice", "<DEVICESETUP deviceType=\"alsa\"/>"), true },
        { "the same DEVICESETUP",
          withKey (base, "audioDevice", "<DEVICESETUP audioDeviceBufferSize=\"512\" audioDeviceRate=\"48000\" deviceType=\"offline\"/>"), false },
        { "bad XML", withKey (base, "audioDevice", "<DEVICESETUP audioDeviceRate=\"44100\""), false },
        { "neither", base, false },
    };
    for (const auto& c : cases)
    {
        // A recall can leave another device, rate or buffer in place, so the live setup is put
        // back for every case; otherwise a result would depend on the case before it.
        doc.scenes[1].state = c.state;
        mixerHost.setup = { { { "Card", 2, 2 } }, "Card" };
        mixerHost.rate = 48000.0;
        mixerHost.bufferSize = 512;
        mixerHost.savedDevice = juce::parseXML ("<DEVICESETUP deviceType=\"offline\" audioDeviceRate=\"48000\" audioDeviceBufferSize=\"512\"/>");
        host.fades.clear();
        // A recall adds one undo snapshot whether or not it fades, until the history is full and
        // its size stays at the maximum.
        const auto snapshots = mixer.undoSnapshots.size();
        doc.recallScene (1);
        // Long enough for the delayed fade-in to arrive, so a faded recall has logged two fades:
        // down, then up.
        mixerHost.advance (200);
        EXPECT_EQ (host.fades.size(), c.fades ? 2u : 0u) << c.what;
        EXPECT_EQ (mixer.undoSnapshots.size(), std::min<size_t> (snapshots + 1, MixerDocument::maxUndoSnapshots)) << c.what;
        EXPECT_EQ (doc.activeScene, 1);
        EXPECT_EQ (host.announcements[host.announcements.size() - 1], "Scene B");
    }

    // 5 ms down and 25 ms up at 48 kHz, the same steps without a running device; of two faded
    // recalls within 75 ms only the second fades in.
    doc.scenes[1].state = cases[0].state;
    // The step is one divided by the fade's length in samples: 5 ms at 48000 Hz is 240 samples and
    // 25 ms is 1200. A rate of 0 must give the same numbers, so it cannot be used as a divisor or
    // as a length.
    for (double rate : { 48000.0, 0.0 })
    {
        host.rate = rate;
        host.fades.clear();
        mixerHost.setup = { { { "Card", 2, 2 } }, "Card" };
        doc.recallScene (1);
        // The first recall is at 0 ms and the second at 40 ms. The first fade-in falls due at 75
        // ms, inside the 74 ms wait that ends at 114 ms, and has to be skipped because a newer
        // recall is under way. The second is due at 115 ms, which the last single millisecond
        // reaches.
        mixerHost.advance (40);
        mixerHost.setup = { { { "Card", 2, 2 } }, "Card" }; // the recall opened "Other"
        doc.recallScene (1);
        mixerHost.advance (74);
        ASSERT_EQ (host.fades.size(), 2u);
        EXPECT_FLOAT_EQ (host.fades[0].first, 1.0f / 240.0f);
        EXPECT_EQ (host.fades[0].second, 0.0f);
        EXPECT_EQ (host.fades[1].second, 0.0f) << "the first fade-in did nothing";
        mixerHost.advance (1);
        ASSERT_EQ (host.fades.size(), 3u);
        EXPECT_FLOAT_EQ (host.fades[2].first, 1.0f / 1200.0f);
        EXPECT_EQ (host.fades[2].second, 1.0f);
    }

    // Indices outside the list do nothing.
    const auto snapshots = mixer.undoSnapshots.size();
    // The list has two scenes, so -1 and 2 are the nearest indices outside it on either side.
    doc.recallScene (-1);
    doc.recallScene (2);
    EXPECT_EQ (mixer.undoSnapshots.size(), snapshots);
}

TEST_F (SceneFixture, importedScenesAreNumberedOnAClashAndKeepTheActiveSceneActive)
{
    const auto state = MixerDocument::toJson (mixer.captureMixerState (true)); // two strips
    const auto file = home.root().getChildFile ("other.zantulite");
    // Wraps a JSON list of scenes in a small show file. A second call overwrites the same file,
    // which the last part of the test uses.
    const auto write = [&] (const juce::String& scenesJson)
    {
        writePlistFile (file, juce::JSON::parse ("{\"activeScene\": 1, \"scenes\": " + scenesJson + "}"));
    };
    // Of the five entries three can be imported: the two called "Intro" and the nameless one,
    // which is offered as "Scene". The entry without a state and the plain string are dropped,
    // which is why the answer below has three ticks.
    write ("[{\"name\": \"Intro\", \"state\": " + state + ", \"locked\": true}, {\"name\": \"Intro\", \"state\": {\"strips\": [{}]}},"
                                                          "{\"state\": {\"strips\": []}}, {\"name\": \"No state\"}, \"junk\"]");

    makeScenes ({ "Intro", "intro", "Verse", "Outro" }, 2);
    host.scriptedFiles = { file };
    // One tick for each scene offered, then the insert position, counted from 1, so 1 means ahead
    // of the whole list.
    host.importAnswer = std::make_pair (std::vector<bool> { true, true, true }, 1);
    doc.importScenes();
    ASSERT_EQ (host.imports.size(), 1u);
    const auto& request = host.imports[0];
    EXPECT_EQ (request.message, "Choose the scenes to import from \"other.zantulite\":");
    EXPECT_EQ (request.labels.joinIntoString ("|"), "Intro   (2 channels)|Intro   (1 channel)|Scene   (0 channels)");
    ASSERT_EQ (request.positions.size(), 6u);
    EXPECT_EQ (request.positions[2].second, "After \"intro\"");
    EXPECT_EQ (request.selectedPosition, 6) << "the end of the list";

    // Names are settled one after another. The first "Intro" clashes with the existing one and
    // becomes "Intro 2"; the next also finds that name taken and becomes "Intro 3". "Scene" is
    // free and stays. Three scenes ahead of Verse move its index from 2 to 5.
    EXPECT_EQ (names().joinIntoString ("|"), "Intro 2|Intro 3|Scene|Intro|intro|Verse|Outro");
    EXPECT_EQ (doc.activeScene, 5) << "Verse stays active";
    // This scene is locked in the file, but the padlock is not brought along.
    EXPECT_FALSE (doc.scenes[0].locked);
    EXPECT_TRUE (mixer.unsavedChanges);
    ASSERT_EQ (host.told.size(), 1u);
    EXPECT_EQ (host.told[0].second, "3 scenes imported:\n- Intro 2\n- Intro 3\n- Scene\n\nThe mixer does not change until you recall the scene.");
    EXPECT_EQ (mixer.undoSnapshots.size(), 1u) << "the mixer is not touched";

    // At the end the active scene keeps its index; nothing ticked changes nothing.
    EXPECT_EQ (doc.insertImportedScenes (SceneDocument::readImportableScenes (file), { false, true, false }, 99), 1);
    EXPECT_EQ (doc.scenes.back().name, "Intro 4");
    EXPECT_EQ (doc.activeScene, 5);
    EXPECT_EQ (doc.insertImportedScenes (SceneDocument::readImportableScenes (file), { false, false, false }, 1), 0);
    EXPECT_EQ (doc.scenes.size(), 8u);

    // A file without usable scenes warns.
    write ("[]");
    host.scriptedFiles = { file };
    doc.importScenes();
    EXPECT_EQ (host.told.back().second, "\"other.zantulite\" has no scenes to import.");
    EXPECT_EQ (host.imports.size(), 1u);
}

TEST_F (SceneFixture, undoAndRedoOfARecallPutBackTheSceneThatWasActive)
{
    // Scene i holds Audio 1's fader at -i dB (imported ones D's level). Each case starts on
    // Init with a fresh history, recalls, edits the list, steps through the history, then saves
    // (or stores); every scene must still give its own level when recalled, and the one kept
    // active is named.
    const auto levelOf = [] (const juce::String& name)
    { return name == "Init" ? 0.0 : name == "Music" ? -1.0
                                : name == "C"       ? -2.0
                                                    : -3.0; };
    // Looks the scene up by name at the moment of the call, because earlier steps may have moved
    // it to another index.
    const auto deleteScene = [this] (const char* name)
    {
        host.scriptedAnswers = { 1 };
        doc.confirmDeleteScene (names().indexOf (name));
    };
    struct Case
    {
        const char* what;
        std::function<void()> steps;
        const char* activeAfter; // "" for none
        bool store; // "scene.store" in place of Save
    };
    const Case cases[] = {
        { "recall, undo", [&]
          { doc.recallScene (1); mixer.undo(); },
          "Init", false },
        { "two recalls, two undos, a redo",
          [&]
          {
              // The history goes Init, Music, C. Two undos lead back to Init and the redo goes one
              // step forward, to Music.
              doc.recallScene (1);
              doc.recallScene (2);
              mixer.undo();
              mixer.undo();
              mixer.redo();
          },
          "Music", false },
        { "two recalls, two undos, a redo, stored",
          [&]
          {
              doc.recallScene (1);
              doc.recallScene (2);
              mixer.undo();
              mixer.undo();
              mixer.redo();
          },
          "Music", true },
        { "Init moved to the end and C deleted before the undo",
          [&]
          {
              doc.recallScene (1);
              // Positions count from 1, so Init goes from index 0 to the end: Music, C, D, Init.
              // With C deleted it is at index 2, so an undo that put back the old index 0 would
              // wrongly make Music active.
              doc.moveScene (1, 4);
              deleteScene ("C");
              mixer.undo();
          },
          "Init", false },
        { "two scenes imported at the top before the undo",
          [&]
          {
              doc.recallScene (1);
              // Both newcomers carry D's state, the level levelOf gives for a name it does not
              // list. Inserted at the top, they push Init from index 0 to 2.
              const std::vector<Scene> incoming { { "X", doc.scenes[3].state }, { "Y", doc.scenes[3].state } };
              EXPECT_EQ (doc.insertImportedScenes (incoming, { true, true }, 1), 2);
              mixer.undo();
          },
          "Init", false },
        { "Init deleted before the undo",
          [&]
          {
              doc.recallScene (1);
              // The undo still brings back Init's mix, but its scene is gone, so no scene may
              // become active. A save or store after that must not write the mix into Music or any
              // other remaining scene.
              deleteScene ("Init");
              mixer.undo();
          },
          "", false },
        { "Init deleted before the undo, stored",
          [&]
          {
              doc.recallScene (1);
              deleteScene ("Init");
              mixer.undo();
          },
          "", true },
        { "a deleted scene's mix redone after its undo",
          [&]
          {
              // The history is Init, C, Music. The first undo makes C active, and Init is then
              // deleted. The second undo reaches a mix without a scene, and the redo must find C
              // again although it moved from index 2 to 1.
              doc.recallScene (2);
              doc.recallScene (1);
              mixer.undo();
              deleteScene ("Init");
              mixer.undo();
              mixer.redo();
          },
          "C", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeScenes ({ "Init", "Music", "C", "D" }, 0);
        // Must come after makeScenes, so the first history entry is the 0 dB mix with Init active;
        // the undos in the cases lead back to that entry.
        mixer.resetUndoHistory();
        // With a file set, saveFile has somewhere to write and the saved levels can be read back
        // below.
        mixer.currentFile = home.root().getChildFile ("show.zantulite");
        c.steps();
        const auto active = doc.activeScene >= 0 ? doc.scenes[(size_t) doc.activeScene].name : juce::String();
        EXPECT_EQ (active, c.activeAfter);
        // Read before the save or store and before the recalls below, which move the fader
        // themselves.
        const double live = mixerHost.strip (0).faderDb;
        if (active.isNotEmpty())
        {
            EXPECT_EQ (live, levelOf (active)) << "the mix is the active scene's";
        }
        if (c.store)
            doc.storeCurrentScene();
        else
            doc.saveFile();

        // Read before the recalls, so it shows what the save wrote. The stored cases are compared
        // through the recalls alone, because their steps do not include a save.
        const auto saved = readPlistFile (mixer.currentFile);
        for (int i = 0; i < (int) doc.scenes.size(); ++i)
        {
            const auto name = doc.scenes[(size_t) i].name;
            doc.recallScene (i);
            EXPECT_EQ (mixerHost.strip (0).faderDb, levelOf (name)) << name;
            if (! c.store)
            {
                EXPECT_EQ ((double) saved["scenes"][i]["state"]["strips"][0]["settings"]["fader"], levelOf (name)) << name << " in the file";
            }
        }
        mixer.currentFile = juce::File();
    }
}
