// Scene templates (the file, its name, the replace prompt) and the requests
// that end the run: quit, restart and the processing precision.

#include "document/SceneDocument.h"
#include "document/plist/Plist.h"
#include "tests/document/FakeMixerHost.h"
#include "tests/document/FakeSceneHost.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
// Runs a scene document against fake hosts: scripted texts and answers stand in for the user, and
// counters on the fakes record what the document asked for. The members are declared in dependency
// order, since the scene document is built from the mixer document and both hosts, and the data
// folder outlives them all. SetUp gives the mixer something to save and then loads the init scene,
// so each test begins without unsaved changes. From there a test scripts its replies, makes a
// request and reads the records.
struct SessionFixture : ::testing::Test
{
    testkit::TempDataFolder home;
    FakeMixerHost mixerHost;
    MixerDocument mixer { mixerHost };
    FakeSceneHost host;
    SceneDocument doc { mixer, mixerHost, host };

    void SetUp() override
    {
        mixerHost.addStrip (0, 1, "Audio 1");
        // The device and the I/O names are set so that a template has something to leave out;
        // without them the checks for missing keys would pass for nothing.
        mixerHost.savedDevice = juce::parseXML ("<DEVICESETUP deviceType=\"offline\"/>");
        mixerHost.setup = { { { "Card", 2, 2 } }, "Card" };
        mixerHost.ioNames = "{\"im:1\": \"Vocal\"}";
        mixer.resetUndoHistory();
        doc.startWithInitScene();
    }

    juce::File templateFile (const char* name) const { return SceneDocument::sceneTemplateFolder().getChildFile (name); }
};
} // namespace

TEST_F (SessionFixture, aTemplateKeepsTheTypedNameAndTheHardwareButNotTheDevice)
{
    // The colon and the slash are dropped from the file name, not replaced, while the "name" key
    // keeps the text as typed.
    host.scriptedTexts = { "Live: Band/Choir" };
    doc.saveSceneAsTemplate();
    ASSERT_EQ (host.prompts.size(), 1u);
    EXPECT_EQ (host.prompts[0].initialText, "Init Scene");
    const auto file = templateFile ("Live BandChoir.zantulitetemplate");
    ASSERT_TRUE (file.existsAsFile());
    const auto root = readPlistFile (file);
    juce::StringArray keys;
    for (auto& p : root.getDynamicObject()->getProperties())
        keys.add (p.name.toString());
    EXPECT_EQ (keys.joinIntoString (","), "app,version,name,state");
    EXPECT_EQ (root["name"].toString(), "Live: Band/Choir");
    auto* state = root["state"].getDynamicObject();
    EXPECT_TRUE (state->hasProperty ("hardware"));
    EXPECT_FALSE (state->hasProperty ("audioDevice"));
    EXPECT_FALSE (state->hasProperty ("ioNames"));
    EXPECT_EQ (SceneDocument::sceneTemplateName (file), "Live: Band/Choir");

    // A file without "name" goes by its file name, and a name the file holds asks first.
    writePlistFile (templateFile ("Drums.zantulitetemplate"), juce::JSON::parse ("{\"app\": \"Zantu Mix\"}"));
    EXPECT_EQ (SceneDocument::sceneTemplateName (templateFile ("Drums.zantulitetemplate")), "Drums");
    const auto drums = templateFile ("Drums.zantulitetemplate").loadFileAsString();
    // The spaces around the name are trimmed before the lookup, so this meets the existing "Drums"
    // file and the question quotes the trimmed name.
    host.scriptedTexts = { "  Drums  " };
    host.scriptedAnswers = { 0 };
    doc.saveSceneAsTemplate();
    ASSERT_EQ (host.questions.size(), 1u);
    EXPECT_EQ (host.questions[0].box.title, "Replace Template");
    EXPECT_EQ (host.questions[0].box.message, "A template named \"Drums\" already exists.\nDo you want to replace it?");
    EXPECT_EQ (templateFile ("Drums.zantulitetemplate").loadFileAsString(), drums) << "Cancel keeps the file";

    // "A/B" after "AB" names the same file: asked as well. "::" names no file: nothing.
    host.scriptedTexts = { "AB", "A/B", "::", "   " };
    // One answer serves four saves, because only "A/B" meets an existing file; the question count
    // goes from 1 to 2.
    host.scriptedAnswers = { 1 };
    doc.saveSceneAsTemplate();
    doc.saveSceneAsTemplate();
    EXPECT_EQ (host.questions.size(), 2u);
    EXPECT_EQ (SceneDocument::sceneTemplateName (templateFile ("AB.zantulitetemplate")), "A/B") << "replaced";
    doc.saveSceneAsTemplate();
    doc.saveSceneAsTemplate();
    // The three are AB, Drums and Live BandChoir: replacing added no file, and neither did the two
    // names that come out empty.
    EXPECT_EQ (SceneDocument::listSceneTemplates().size(), 3);
    EXPECT_EQ (SceneDocument::listSceneTemplates()[0].getFileName(), "AB.zantulitetemplate");

    doc.scenes.clear();
    doc.saveSceneAsTemplate();
    EXPECT_EQ (host.prompts.back().initialText, "Template");
}

TEST_F (SessionFixture, quitAndRestartPassTheGuardAndThePrompt)
{
    // Clean: the loop stops at once, after the device state was saved.
    doc.requestQuit();
    EXPECT_EQ (host.deviceStateSaves, 1);
    EXPECT_EQ (host.loopStops, 1);
    EXPECT_FALSE (host.restartRequested);
    EXPECT_TRUE (host.questions.empty());

    // Remote help blocks both.
    host.quitBlocked = true;
    doc.requestQuit();
    // The block is tested before the device state is saved, so neither counter moves.
    doc.requestRestart();
    EXPECT_EQ (host.loopStops, 1);
    EXPECT_EQ (host.deviceStateSaves, 1);
    host.quitBlocked = false;

    // Unsaved: "Cancel" keeps running (with the device state saved), "Don't Save" restarts.
    mixerHost.strip (0).faderDb = -5.0;
    // The cancelled restart leaves the fader change unsaved, so the second request asks again and
    // takes the second answer.
    host.scriptedAnswers = { 0, 2 };
    doc.requestRestart();
    EXPECT_EQ (host.loopStops, 1);
    // The save comes before the question, so even a cancelled request counts one.
    EXPECT_EQ (host.deviceStateSaves, 2);
    doc.requestRestart();
    EXPECT_EQ (host.questions.back().box.title, "Unsaved Changes");
    EXPECT_EQ (host.loopStops, 2);
    EXPECT_TRUE (host.restartRequested);
}

TEST_F (SessionFixture, theProcessingPrecisionIsStoredAndAnnounced)
{
    // Choosing the running precision still stores and announces it; only the restart question is
    // left out.
    doc.chooseProcessing (true); // already running
    EXPECT_TRUE (host.questions.empty());
    EXPECT_EQ (host.settings["processing64"], "1");
    EXPECT_EQ (host.announcements.joinIntoString ("|"), "Processing: 64-bit (best quality)");

    struct Case
    {
        int answer;
        const char* stored; // "" for unchanged
        bool restarts;
    };
    for (const auto& c : { Case { 0, "1", false }, Case { 2, "0", false }, Case { 1, "0", true } })
    {
        // Each case starts from "1" again, so a cancel that stored "0" would show.
        host.settings["processing64"] = "1";
        host.announcements.clear();
        host.scriptedAnswers = { c.answer };
        const auto stops = host.loopStops;
        doc.chooseProcessing (false);
        EXPECT_EQ (host.questions.back().box.message, "32-bit processing starts after a restart. Restart now?");
        EXPECT_EQ (host.settings["processing64"], c.stored) << c.answer;
        EXPECT_EQ (host.announcements.joinIntoString ("|"), c.answer == 0 ? "" : "Processing: 32-bit (light CPU) - after restart");
        EXPECT_EQ (host.loopStops - stops, c.restarts ? 1 : 0);
        // Nothing in the loop clears this flag, so the case that restarts has to come last.
        EXPECT_EQ (host.restartRequested, c.restarts);
    }
}
