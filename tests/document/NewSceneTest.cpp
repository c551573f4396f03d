// New scenes: what the wizard is offered, what each start gives, where the
// scene goes and what undo holds afterwards, the request's hardware, Master
// output, port names, tempo and pads, the port check 500 ms later, the saved
// templates' deletion, and silence on the engine while the mixer is rebuilt.

#include "document/SceneDocument.h"
#include "document/plist/Plist.h"
#include "tests/document/FakeMixerHost.h"
#include "tests/document/FakeSceneHost.h"
#include "tests/engine/core/EngineTestSupport.h"
#include "tests/support/Analysis.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
constexpr int audio = 0, instrument = 1, aux = 2, group = 3, master = 4;

// Members are built from top to bottom and destroyed the other way round, so each document stands
// below the hosts it is given.
struct NewSceneFixture : ::testing::Test
{
    testkit::TempDataFolder home;
    FakeMixerHost mixerHost;
    MixerDocument mixer { mixerHost };
    FakeSceneHost host;
    SceneDocument doc { mixer, mixerHost, host };

    void SetUp() override
    {
        mixerHost.addStrip (audio, 1, "Audio 1").input = 1;
        mixerHost.addStrip (master, 1, "Master 1").output = 10;
        mixerHost.strip (0).output = 1;
        // The window's strip replacement, as the main window does it.
        host.onReplaceChannels = [this] (bool defaults)
        {
            // The selection holds strip addresses, so it is emptied before the strips behind it
            // are destroyed.
            mixerHost.selected.clear();
            mixerHost.stripList.clear();
            if (defaults)
            {
                for (int n = 1; n <= 4; ++n)
                    mixerHost.addStrip (audio, n, "Audio " + juce::String (n));
                mixerHost.addStrip (instrument, 1, "Instrument 1");
                mixerHost.addStrip (aux, 1, "Aux 1");
                mixerHost.addStrip (group, 1, "Group 1");
            }
            mixerHost.addStrip (master, 1, "Master 1").output = 10;
        };
        mixerHost.nowMs = 60000.0; // well past the window's first 20 s
        // Starts the history from the mixer set up above, so the tests count from one snapshot.
        mixer.resetUndoHistory();
        doc.scenes = { { "Intro", mixer.captureMixerState (true), false }, { "Verse", mixer.captureMixerState (true), false }, { "Outro", mixer.captureMixerState (true), false } };
        // Verse is on display, so a new scene lands at index 2, before Outro, unless the request
        // puts it at the end.
        doc.activeScene = 1;
    }

    /** "New Scene", answered with the request. */
    void create (const NewSceneRequest& request)
    {
        doc.newScene();
        // If this fails it leaves only this helper; the calling test goes on.
        ASSERT_TRUE (host.wizardDone);
        auto done = std::move (host.wizardDone);
        done (request);
    }

    static NewSceneRequest named (const char* name, int start = NewSceneRequest::fresh)
    {
        NewSceneRequest r;
        r.name = name;
        r.start = start;
        return r;
    }

    // Strips whose removal is still pending are listed too, so a test that applies a stored state
    // calls settle first.
    juce::StringArray stripNames()
    {
        juce::StringArray list;
        for (auto& s : mixerHost.stripList)
            list.add (s->name);
        return list;
    }

    juce::StringArray sceneNames() const
    {
        juce::StringArray list;
        for (auto& s : doc.scenes)
            list.add (s.name);
        return list;
    }

    /** Lets the strips that an apply took out go (their removal follows their fade). */
    void settle() { mixerHost.advance (FakeMixerHost::removalDelayMs + 1); }

    // Uses the working form, which is what mixer.undoJson is compared with.
    juce::String liveJson() { return MixerDocument::toJson (mixer.captureMixerState (false)); }

    /** A saved template file with its own hardware, device and port names in its state. */
    juce::File writeTemplate (const juce::String& fileName, const juce::String& name)
    {
        // A deep copy, so the keys added below stay out of any object the capture might share.
        auto state = mixer.captureMixerState (true).clone();
        auto* object = state.getDynamicObject();
        // These three values differ from the mixer's own, so a test can tell if applying the
        // template let one of them through.
        object->setProperty ("hardware", hardwareSetupToJson ({ { { "Template Card", 4, 4 } }, "Template Card" }));
        object->setProperty ("audioDevice", "<DEVICESETUP deviceType=\"Template\"/>");
        object->setProperty ("ioNames", "{\"im:1\": \"Template Vocal\"}");
        auto* root = new juce::DynamicObject();
        root->setProperty ("app", "Zantu Mix");
        // Without a name the key is left out, which is the case where the file's name has to
        // serve.
        if (name.isNotEmpty())
            root->setProperty ("name", name);
        root->setProperty ("state", state);
        const auto file = SceneDocument::sceneTemplateFolder().getChildFile (fileName + SceneDocument::templateExtension);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (writePlistFile (file, juce::var (root)));
        return file;
    }
};
} // namespace

TEST_F (NewSceneFixture, theWizardIsOfferedTheScenesTheHardwareAndTheTemplates)
{
    // Card B stands twice, once with inputs only and once with outputs only, so its two entries
    // need a mark; Card A does both and keeps its plain name.
    mixerHost.layer.devices = { { "Card A", {}, 2, 2 }, { "Card B", {}, 8, 0 }, { "Card B", {}, 0, 8 } };
    mixerHost.setup = { { { "Card A", 2, 2 }, { "Card C", 2, 2 } }, "Card A" };
    mixerHost.deviceIns = 3;
    mixerHost.deviceOuts = 10;
    writeTemplate ("b", "Band");
    writeTemplate ("a", ""); // no name: the file's name

    // The scene menu's "New Scene" (after the scenes and a separator) commits the edits first.
    const auto items = doc.sceneMenuItems();
    // Index 4 follows the three scenes and the separator at index 3.
    EXPECT_EQ (items[4].id, 1);
    EXPECT_EQ (items[4].text, "New Scene");
    // This edit is what makes the second snapshot expected below.
    mixerHost.strip (0).faderDb = -3.0;
    doc.handleSceneMenu (1);
    ASSERT_EQ (host.wizardsShown, 1);
    EXPECT_EQ (mixer.undoSnapshots.size(), 2u);
    const auto& info = host.wizardInfo;
    EXPECT_EQ (info.defaultName, "Scene 4");
    EXPECT_EQ (info.sceneNames, juce::StringArray ({ "Intro", "Verse", "Outro" }));
    EXPECT_EQ (info.currentScene, 1);
    EXPECT_EQ (info.deviceNames, juce::StringArray ({ "Card A", "Card B (In)", "Card B (Out)" }));
    // Joined from the setup in use, so Card C appears though it is not among the devices the layer
    // lists.
    EXPECT_EQ (info.currentDevice, "Card A + Card C");
    EXPECT_EQ (info.monoInLabels, juce::StringArray ({ "In 1", "In 2", "In 3" }));
    // Three inputs make one pair; the third has no partner.
    EXPECT_EQ (info.stereoInLabels, juce::StringArray ("In 1-2"));
    EXPECT_EQ (info.monoOutLabels.size(), 10);
    // Index 4 is the fifth pair, so it starts at twice 4 plus 1, which is 9.
    EXPECT_EQ (info.stereoOutLabels[4], "Out 9-10");
    EXPECT_EQ (info.monoOutNames.size(), 10);
    EXPECT_TRUE (info.stereoOutNames.joinIntoString ("").isEmpty());
    EXPECT_EQ (info.sampleRates, juce::StringArray ({ "44100 Hz", "48000 Hz", "96000 Hz" }));
    EXPECT_EQ (info.bufferSizes, juce::StringArray ({ "128", "256", "512" }));
    EXPECT_EQ (info.currentSampleRate, "48000 Hz");
    // Comes from the formats of the open device, 256, and not from the host's bufferSize, which is
    // 512.
    EXPECT_EQ (info.currentBufferSize, "256");
    EXPECT_EQ (info.builtinTemplates, juce::StringArray ({ "Live stream", "Band recording", "Podcast (4 mics)" }));
    EXPECT_EQ (info.userTemplates, juce::StringArray ({ "a", "Band" })) << "by path, each by its template name";
    EXPECT_DOUBLE_EQ (info.tempo, 120.0);
    EXPECT_EQ (info.masterOutputName, "Out 1-2");

    // The first free number counts up from the number of scenes + 1; without a device open there
    // are no rates or sizes; a device with one output has no pairs.
    doc.scenes = { { "Scene 2", {}, false }, { "Scene 3", {}, false } };
    mixerHost.formats = {};
    mixerHost.deviceOuts = 1;
    const auto other = doc.newSceneInfo();
    // Two scenes start the count at 3; Scene 3 is taken, so 4 is next.
    EXPECT_EQ (other.defaultName, "Scene 4");
    EXPECT_TRUE (other.sampleRates.isEmpty() && other.currentSampleRate.isEmpty() && other.currentBufferSize.isEmpty());
    EXPECT_TRUE (other.stereoOutLabels.isEmpty());
    doc.scenes = { { "A", {}, false }, { "B", {}, false } };
    EXPECT_EQ (doc.newSceneInfo().defaultName, "Scene 3");
}

TEST_F (NewSceneFixture, deletingATemplateTakesEveryFileOfThatNameAndOnlyThose)
{
    const auto first = writeTemplate ("one", "Band");
    const auto second = writeTemplate ("two", "Band");
    const auto other = writeTemplate ("three", "band");
    // The info itself carries the delete function, so no wizard has to be open.
    doc.newSceneInfo().deleteTemplate ("Band");
    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (second.exists());
    EXPECT_TRUE (other.exists()) << "letter case counts";
}

TEST_F (NewSceneFixture, eachStartGivesItsMixer)
{
    // A fresh scene is one Master channel.
    create (named ("Fresh"));
    EXPECT_EQ (stripNames(), juce::StringArray ("Master 1"));
    EXPECT_EQ (host.masterChannelResets, 1);

    // Every built-in template is the default channel set.
    for (int builtin : { 0, 1, 2 })
    {
        auto r = named ("Built-in", NewSceneRequest::fromTemplate);
        r.builtinTemplate = builtin;
        create (r);
        EXPECT_EQ (stripNames().joinIntoString (","), "Audio 1,Audio 2,Audio 3,Audio 4,Instrument 1,Aux 1,Group 1,Master 1") << builtin;
    }

    // A saved template brings its strips, not its hardware, device or port names, and its ports
    // are remapped onto the hardware in use.
    mixerHost.stripList.clear();
    // Neither the fresh nor the default set has this strip, so finding it later shows that the
    // template was applied.
    mixerHost.addStrip (audio, 7, "Template Audio");
    writeTemplate ("t", "Choir");
    // Puts the plain Master back after the template was written, so the mixer does not already
    // hold what the test looks for.
    host.onReplaceChannels (false);
    const auto setupBefore = mixerHost.setup;
    auto r = named ("From template", NewSceneRequest::fromTemplate);
    r.templateName = "Choir";
    create (r);
    settle();
    EXPECT_EQ (stripNames(), juce::StringArray ("Template Audio"));
    EXPECT_EQ (mixerHost.remapCalls, 1);
    EXPECT_FALSE (mixerHost.remapNames) << "a template's port names are not the user's";
    EXPECT_EQ (mixerHost.openHardwareCalls, 0);
    EXPECT_TRUE (mixerHost.setup == setupBefore);
    EXPECT_EQ (mixerHost.initialiseCalls, 0);
    EXPECT_EQ (mixerHost.ioNames, "{}");

    // A template gone from the folder leaves the mixer as it is.
    const auto before = stripNames();
    r.templateName = "Gone";
    // The scene is still added, which is why "From template" stands twice in the names below.
    create (r);
    EXPECT_EQ (stripNames(), before);
    EXPECT_EQ (sceneNames().joinIntoString (","), "Intro,Verse,Fresh,Built-in,Built-in,Built-in,From template,From template,Outro")
        << "each after the one before, which it became";
}

TEST_F (NewSceneFixture, theSwitchDecidesWhatTheMixerShowsAndWhatUndoHolds)
{
    // A host step that commits the mixer as it goes (as applying a hardware setup may): no
    // half-built mixer reaches the history.
    auto replace = host.onReplaceChannels;
    host.onReplaceChannels = [&] (bool defaults)
    {
        replace (defaults);
        mixer.pushUndoIfChanged();
    };

    const auto old = liveJson();
    auto r = named ("Off", NewSceneRequest::fromTemplate);
    r.builtinTemplate = 0;
    r.switchTo = false;
    create (r);
    settle();
    EXPECT_EQ (liveJson(), old) << "back to the scene on display";
    EXPECT_EQ (doc.activeScene, 1);
    EXPECT_EQ (sceneNames().joinIntoString (","), "Intro,Verse,Off,Outro");
    // Four audio strips, an instrument, an aux, a group and the Master make 8.
    EXPECT_EQ (doc.scenes[2].state["strips"].size(), 8) << "the scene holds the new mixer";
    ASSERT_EQ (mixer.undoSnapshots.size(), 1u);
    EXPECT_EQ (mixer.undoJson, old);
    // The mixer is back as it was, but the scene list has grown, and that counts as unsaved.
    EXPECT_TRUE (mixer.unsavedChanges);

    // At the end of the list and shown: the last scene, the active one, one snapshot more.
    r = named ("On");
    r.appendAtEnd = true;
    create (r);
    EXPECT_EQ (sceneNames().joinIntoString (","), "Intro,Verse,Off,Outro,On");
    EXPECT_EQ (doc.activeScene, 4);
    ASSERT_EQ (mixer.undoSnapshots.size(), 2u);
    // The snapshot before the new one is still the old mixer, so one undo step leads back to it
    // and not to a state in between.
    EXPECT_EQ (MixerDocument::toJson (mixer.undoSnapshots[0]), old);
    EXPECT_EQ (mixer.undoJson, liveJson());
    EXPECT_EQ (mixer.undoIndex, 1);
    EXPECT_FALSE (mixer.holdUndoPushes);
    // Ids in the box are one above the scene's index: index 4 has id 5.
    EXPECT_EQ (host.box.selectedId, 5) << "the scene box shows it";
}

TEST_F (NewSceneFixture, aCopyIsTheLiveMixerOrTheSceneItNames)
{
    mixerHost.strip (0).faderDb = -6.0; // an edit not stored yet
    auto r = named ("Copy", NewSceneRequest::copy);
    // Scene 1 is the one on display, so the copy takes the live mixer with its -6 dB and not the
    // stored state.
    r.sourceScene = 1;
    // The device and the tempo are set only to show that a copy ignores them.
    r.device = "Ignored";
    r.tempo = 60.0;
    create (r);
    EXPECT_EQ ((double) doc.scenes[2].state["strips"][0]["settings"]["fader"], -6.0) << "the live mixer of the scene on display";
    EXPECT_EQ (mixerHost.openHardwareCalls, 0);
    EXPECT_EQ (mixerHost.tempoSets, 0);
    EXPECT_EQ (doc.activeScene, 2);

    // Another scene's copy: its stored state, and the mixer shows it when it switches to it.
    doc.scenes[0].state = [&]
    {
        // The fader is at -30 only while this state is captured and then goes to 0, so the mixer
        // can show -30 later only by applying the scene.
        mixerHost.strip (0).faderDb = -30.0;
        auto s = mixer.captureMixerState (true);
        mixerHost.strip (0).faderDb = 0.0;
        return s;
    }();
    r.sourceScene = 0;
    create (r);
    EXPECT_EQ ((double) doc.scenes[3].state["strips"][0]["settings"]["fader"], -30.0);
    EXPECT_EQ (mixerHost.strip (0).faderDb, -30.0);
    EXPECT_EQ (doc.activeScene, 3);
}

TEST_F (NewSceneFixture, theRequestsHardwareMasterOutputNamesTempoAndPadsReachTheMixer)
{
    mixerHost.deviceOuts = 10;
    auto r = named ("Show");
    r.device = "Card B";
    r.sampleRate = "96000 Hz";
    r.masterOutput = 4005;
    // The blank second name is passed on as an empty name for position 2 instead of being skipped.
    r.monoInNames = { "Vocal", "" };
    r.monoOutNames = { "" };
    r.stereoInNames = { "Band" };
    r.stereoOutNames = { "Main" };
    r.tempo = 500.0;
    r.keepPads = false;
    create (r);

    EXPECT_EQ (mixerHost.openHardwareCalls, 1);
    EXPECT_TRUE (mixerHost.setup == HardwareSetup ({ { { "Card B", 0, 0 } }, "Card B" })) << "one device, as list and master";
    EXPECT_EQ (mixerHost.formatCalls, 1);
    EXPECT_DOUBLE_EQ (mixerHost.rate, 96000.0);
    EXPECT_EQ (mixerHost.bufferSize, 512) << "an empty size keeps the current one";
    EXPECT_EQ (mixerHost.syncCalls, 1);

    // Looked up after create, because the rebuild destroyed the earlier strips.
    auto* newMaster = mixerHost.find (master, 1);
    ASSERT_NE (newMaster, nullptr);
    EXPECT_EQ (newMaster->output, 4005);
    EXPECT_EQ (newMaster->input, 17) << "the input is kept";

    ASSERT_EQ (mixerHost.portNameCalls.size(), 1u) << "all names in one call, the change callback run once";
    std::vector<std::tuple<int, int, juce::String>> set;
    for (const auto& p : mixerHost.portNameCalls[0])
        set.emplace_back (p.kind, p.position, p.name);
    // The first number is the kind: 0 mono in, 1 stereo in, 2 mono out, 3 stereo out; positions
    // count from 1 in each kind. The mono names come first in the call.
    EXPECT_EQ (set, (std::vector<std::tuple<int, int, juce::String>> { { 0, 1, "Vocal" }, { 0, 2, "" }, { 2, 1, "" }, { 1, 1, "Band" }, { 3, 1, "Main" } }));

    // The requested 500 is held at the upper limit of 300.
    EXPECT_DOUBLE_EQ (mixerHost.tempoBpm, 300.0);
    EXPECT_TRUE (mixerHost.pads.isVoid()) << "the kit is emptied";

    // With nothing named and the kit kept, neither is touched.
    const auto padLoads = mixerHost.padLoads;
    create (named ("Plain"));
    EXPECT_EQ (mixerHost.portNameCalls.size(), 1u);
    EXPECT_EQ (mixerHost.padLoads, padLoads);
}

TEST_F (NewSceneFixture, thePortCheckSetsMissingPortsToNoneHalfASecondLaterAndReportsThem)
{
    struct Case
    {
        const char* what;
        int masterOutput, audioInput, audioOutput;
        juce::uint32 windowAgeMs;
        // Counts ports, not strips: one strip with a missing input and a missing output gives 2.
        int expectedN;
        const char* message;
    };
    const Case cases[] = {
        { "a Master on pair 5-6 with 4 outputs", 12, 1, 1, 60000, 1, "1 channel used a port this hardware does not have. It was set to None." },
        { "an input and an output beyond the hardware count twice", 10, 1009, 3005, 60000, 2,
          "2 channel ports were this hardware does not have. They were set to None." },
        { "pairs within the hardware and ids of no device port stay", 11, 12, 9302, 60000, 0, nullptr },
        { "within 20 s of the window's start: set, not reported", 12, 9001, 1, 19000, 1, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Drops timers left from the row before, so only this row's check can run.
        mixerHost.timers.clear();
        host.told.clear();
        mixerHost.deviceIns = 8;
        mixerHost.deviceOuts = 4;
        // A fresh scene is built through this hook, so the row's ports are in place before the
        // check runs.
        host.onReplaceChannels = [&] (bool)
        {
            mixerHost.stripList.clear();
            auto& a = mixerHost.addStrip (audio, 1, "Audio 1");
            a.input = c.audioInput;
            a.output = c.audioOutput;
            mixerHost.addStrip (master, 1, "Master 1").output = c.masterOutput;
        };
        // Puts the window's start back by the row's age. In the last row the age is 19000 ms at
        // the request and 19500 at the check, still under 20 s.
        mixerHost.createdMs = (juce::uint32) mixerHost.nowMs - c.windowAgeMs;
        auto r = named ("Check");
        r.sampleRate = "44100 Hz";
        create (r);
        const auto masterBefore = mixerHost.find (master, 1)->output;
        mixerHost.advance (499);
        EXPECT_EQ (mixerHost.find (master, 1)->output, masterBefore) << "not before 500 ms";
        mixerHost.advance (1);

        const auto& a = *mixerHost.find (audio, 1);
        // None is 17 for an input and 26 for an output. An input that began at 17 is not counted,
        // since nothing was changed there.
        const int n = (mixerHost.find (master, 1)->output == 26 ? 1 : 0) + (a.input == 17 && c.audioInput != 17 ? 1 : 0)
                      + (a.output == 26 ? 1 : 0);
        EXPECT_EQ (n, c.expectedN);
        if (c.message != nullptr)
        {
            // Ends the test on a wrong count, so told[0] is not read from an empty list.
            ASSERT_EQ (host.told.size(), 1u);
            EXPECT_EQ (host.told[0].first, "Audio hardware changed");
            EXPECT_EQ (host.told[0].second, c.message);
        }
        else
            EXPECT_TRUE (host.told.empty());
    }

    // A device alone runs no check.
    mixerHost.timers.clear();
    const int formatCalls = mixerHost.formatCalls;
    auto r = named ("Device only");
    r.device = "Card B";
    create (r);
    EXPECT_EQ (mixerHost.formatCalls, formatCalls);
    // Port 12 is the one the check took away in the first row with the same 4 outputs, so it would
    // not survive a check here.
    mixerHost.find (master, 1)->output = 12;
    const int routingBefore = mixerHost.routingSets;
    mixerHost.advance (1000);
    EXPECT_EQ (mixerHost.find (master, 1)->output, 12);
    EXPECT_EQ (mixerHost.routingSets, routingBefore);
}

TEST_F (NewSceneFixture, theOutputIsSilentOnAnEngineRenderWhileTheMixerIsRebuilt)
{
    enginetest::EngineRig rig (48000.0, 256);
    rig.start();
    rig.fillInput (0, 1.0f, 8192);
    rig.add (0, 1, 1, 10); // device input 1 to device pair 1
    // A few blocks run before the level is measured; the assertion then shows full signal, so the
    // silence later is a real change.
    for (int i = 0; i < 4; ++i)
        rig.render (256);
    ASSERT_NEAR (rig.outputs[0][100], 1.0f, 1e-6f);

    // The engine runs one block per 256 samples of the fake clock, also while the message thread
    // waits for the fade.
    mixerHost.blockMs = 256.0 / 48.0;
    // One block is 256 samples at 48 per millisecond, about 5.33 ms, so a sleep of 20 ms renders
    // three or four.
    mixerHost.onEngineCallback = [&]
    { rig.render (256); };
    // Hands the fade to the real engine, so the silence measured below comes from its output and
    // not from the fake.
    host.onFade = [&] (float step, float target)
    {
        rig.engine.sceneFadeStep.store (step);
        rig.engine.sceneFadeTarget.store (target);
    };
    auto replace = host.onReplaceChannels;
    // Starts at -1, which no peak can be, so the test fails if the replacement does not run.
    double peakWhileRebuilt = -1.0;
    host.onReplaceChannels = [&] (bool defaults)
    {
        // Renders one block just before the strips are replaced, when the fade out has to be
        // complete.
        rig.render (256);
        peakWhileRebuilt = testkit::peak (rig.out (0, 256));
        replace (defaults);
    };

    create (named ("Quiet"));
    EXPECT_EQ (peakWhileRebuilt, 0.0);
    mixerHost.advance (74);
    EXPECT_EQ (testkit::peak (rig.out (0, 256)), 0.0) << "still out until 75 ms after";
    // Together 74 and 40 make 114 ms, past the 75 ms wait and the 25 ms ramp with 14 to spare; the
    // last sample of the block is read.
    mixerHost.advance (40);
    EXPECT_NEAR (rig.outputs[0][255], 1.0f, 1e-6f) << "back in over 25 ms";
}
