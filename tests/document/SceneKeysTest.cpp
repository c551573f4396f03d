// Which scene is active after Store, Duplicate, a deletion and steps through the
// undo history, with the scene list refreshed the way the main window refreshes
// it after every undo and redo: Save and Store then write into the scene the
// user is on and no other, and every scene keeps its own levels.

#include "document/SceneDocument.h"
#include "document/plist/Plist.h"
#include "tests/document/FakeMixerHost.h"
#include "tests/document/FakeSceneHost.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
/** A mixer host whose scene-list refresh runs the scene document's own, as the window's does. */
struct RefreshingMixerHost : FakeMixerHost
{
    std::function<void()> refreshScenes;
    void refreshSceneList() override
    {
        FakeMixerHost::refreshSceneList();
        if (refreshScenes)
            refreshScenes();
    }
};

struct SceneKeys : ::testing::Test
{
    testkit::TempDataFolder home;
    RefreshingMixerHost mixerHost;
    MixerDocument mixer { mixerHost };
    FakeSceneHost host;
    SceneDocument doc { mixer, mixerHost, host };

    void SetUp() override
    {
        mixerHost.addStrip (0, 1, "Audio 1");
        mixerHost.addStrip (4, 1, "Master 1");
        mixerHost.refreshScenes = [this]
        { doc.refreshSceneList(); };
    }

    void TearDown() override { mixerHost.refreshScenes = nullptr; }

    /** A fresh start on a saved show: Init, Music, C and D active on Init, one step of history. */
    void start()
    {
        // Init, Music, C and D hold Audio 1 at 0, -1, -2 and -3 dB; Init is active.
        doc.scenes.clear();
        for (auto [name, db] : { std::pair { "Init", 0.0 }, { "Music", -1.0 }, { "C", -2.0 }, { "D", -3.0 } })
        {
            mixerHost.strip (0).faderDb = db;
            doc.scenes.push_back ({ name, mixer.captureMixerState (true), false });
        }
        mixerHost.strip (0).faderDb = 0.0;
        doc.activeScene = 0;
        doc.refreshSceneList();
        mixer.resetUndoHistory();
        mixer.currentFile = home.root().getChildFile ("show.zantulite");
    }

    int indexOf (const juce::String& name) const
    {
        for (size_t i = 0; i < doc.scenes.size(); ++i)
            if (doc.scenes[i].name == name)
                return (int) i;
        return -1;
    }

    /** A fader move the user makes, left to rest until the change check takes it as a step. */
    void editAndRest (double db)
    {
        mixerHost.strip (0).faderDb = db;
        mixer.noteUserInput();
        for (int tick = 0; tick < 60; ++tick)
        {
            mixerHost.advance (100);
            mixer.timerTick();
        }
    }
};
} // namespace

TEST_F (SceneKeys, saveAndStoreWriteIntoTheSceneTheUserIsOnAfterEveryStep)
{
    struct Case
    {
        const char* what;
        std::function<void()> steps;
        const char* activeAfter; // "" for none
        bool store; // "scene.store" in place of Save
        std::map<juce::String, double> levels; // each scene's Audio 1 afterwards
    };
    const auto deleteScene = [this] (const char* name)
    {
        host.scriptedAnswers = { 1 };
        doc.confirmDeleteScene (indexOf (name));
    };
    const Case cases[] = {
        { "recall, an edit, Store as a new scene, an edit, undo",
          [&]
          {
              doc.recallScene (indexOf ("Music"));
              mixerHost.strip (0).faderDb = -7.0;
              doc.confirmAndStoreScene ("New");
              mixerHost.strip (0).faderDb = -9.0;
              mixer.undo();
          },
          "New",
          false,
          { { "Init", 0.0 }, { "Music", -1.0 }, { "C", -2.0 }, { "D", -3.0 }, { "New", -7.0 } } },
        { "recall, undo, an edit that becomes a step, undo, redo",
          [&]
          {
              doc.recallScene (indexOf ("Music"));
              mixer.undo();
              editAndRest (-5.0);
              mixer.undo();
              mixer.redo();
          },
          "Init",
          false,
          { { "Init", -5.0 }, { "Music", -1.0 }, { "C", -2.0 }, { "D", -3.0 } } },
        { "recall, the scene of the earlier mix deleted, undo",
          [&]
          {
              doc.recallScene (indexOf ("Music"));
              deleteScene ("Init");
              mixer.undo();
          },
          "",
          false,
          { { "Music", -1.0 }, { "C", -2.0 }, { "D", -3.0 } } },
        { "recall, the scene of the earlier mix deleted, undo, stored",
          [&]
          {
              doc.recallScene (indexOf ("Music"));
              deleteScene ("Init");
              mixer.undo();
          },
          "",
          true,
          { { "Music", -1.0 }, { "C", -2.0 }, { "D", -3.0 } } },
        { "Duplicate, recall the original, undo, redo, an edit stored",
          [&]
          {
              doc.recallScene (indexOf ("Music"));
              doc.duplicateActiveScene();
              doc.recallScene (indexOf ("Music"));
              mixer.undo();
              mixer.redo();
              mixerHost.strip (0).faderDb = -8.0;
          },
          "Music",
          true,
          { { "Init", 0.0 }, { "Music", -8.0 }, { "Music copy", -1.0 }, { "C", -2.0 }, { "D", -3.0 } } },
        { "Duplicate, recall another, undo, an edit stored",
          [&]
          {
              doc.recallScene (indexOf ("Music"));
              doc.duplicateActiveScene();
              doc.recallScene (indexOf ("D"));
              mixer.undo();
              mixerHost.strip (0).faderDb = -6.0;
          },
          "Music copy",
          true,
          { { "Init", 0.0 }, { "Music", -1.0 }, { "Music copy", -6.0 }, { "C", -2.0 }, { "D", -3.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        start();
        c.steps();
        const auto active = doc.activeScene >= 0 ? doc.scenes[(size_t) doc.activeScene].name : juce::String();
        EXPECT_EQ (active, c.activeAfter);
        EXPECT_EQ (host.box.selectedId, doc.activeScene + 1) << "the box shows the scene that is active";
        if (c.store)
            doc.storeCurrentScene();
        else
            doc.saveFile();

        // Saved now (a Store saves at once): each scene's own level in the file, then on recall.
        doc.saveFile();
        const auto saved = readPlistFile (mixer.currentFile);
        ASSERT_EQ ((int) doc.scenes.size(), (int) c.levels.size());
        for (int i = 0; i < (int) doc.scenes.size(); ++i)
        {
            const auto name = saved["scenes"][i]["name"].toString();
            ASSERT_EQ (name, doc.scenes[(size_t) i].name);
            EXPECT_EQ ((double) saved["scenes"][i]["state"]["strips"][0]["settings"]["fader"], c.levels.at (name)) << name << " in the file";
        }
        for (int i = 0; i < (int) doc.scenes.size(); ++i)
        {
            doc.recallScene (i);
            EXPECT_EQ (mixerHost.strip (0).faderDb, c.levels.at (doc.scenes[(size_t) i].name)) << doc.scenes[(size_t) i].name << " recalled";
        }
    }
}
