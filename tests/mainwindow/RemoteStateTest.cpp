// The real main window on the offline device as the web remote sees it: the
// state line, the control list, the commands with their edge cases and bad
// input, the learned application values, and a learn from a strip's menu to a
// moved fader.

#include "MainFixture.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/StripControls.h"
#include "tests/ui/controls/FakeEffect.h"
#include "tests/ui/strip/MenuDump.h"

#include "control/LearnActions.h"
#include "control/MidiRouter.h"
#include "engine/core/ProgramFlags.h"
#include "platform/A11y.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/controls/FaderMidi.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripInternals.h"

#include <functional>

namespace
{
// Drives one real main window by hand. Commands enter as JSON through send() and results are read
// back from the built state, the strips' controls or the channel models, without a network in
// between. The maps, flags and sink pointer it touches are shared by the whole process, so SetUp
// puts them in a known condition and TearDown undoes that for the next test.
struct RemoteState : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        // With the timer stopped no tick comes by itself; the tests about learned controllers call
        // timerCallback() themselves, one call for one tick.
        main->heartbeat.stopTimer();
        // The state carries the beat, which a running engine moves on every block: these tests
        // read a still mixer, so no device runs and the beat clock is stopped.
        main->deviceManager.closeAudioDevice();
        // A stopped clock makes the state report "bt" as -1; padsTempoAndBeat turns it on again to
        // look at beat numbers.
        ProgramFlags::beatClockRunning.store (false);
        ProgramFlags::beatPosition.store (0.0);
        A11y::setSink (&sink);
        previousQuery = A11y::setForegroundQuery ([]
                                                  { return true; });
        // The tempo is a program-wide value that several tests overwrite, so it is kept here and
        // put back in TearDown.
        savedTempo = ProgramFlags::programTempo.load();
        FaderMidi::ccMap().clear();
        FaderMidi::keyMap().clear();
        // The learn table is one shared instance that tests write controller values into. Starting
        // from its present contents keeps a value left there earlier from counting as a movement
        // on the first tick.
        main->heartbeat.copySeenLearnTable();
    }

    void TearDown() override
    {
        // Both pointers are checked because SetUp may have stopped early and a test may have
        // dropped the window. Only everyCommandRepublishes starts the server.
        if (main != nullptr && main->webRemoteControl.server() != nullptr)
            main->webRemoteControl.server()->stop();
        FaderMidi::ccMap().clear();
        FaderMidi::keyMap().clear();
        KeyCommands::keyOverrides.clear();
        ProgramFlags::programTempo.store (savedTempo);
        ProgramFlags::beatClockRunning.store (false);
        MainFixture::TearDown();
        A11y::setForegroundQuery (previousQuery);
        // The sink is a member of this fixture, so the global pointer to it must be cleared before
        // the fixture is destroyed. Doing it after the base teardown lets whatever is announced
        // during that teardown still reach a live sink.
        A11y::setSink (nullptr);
    }

    void emptyMixer()
    {
        // The loop ends only because retireStrip() takes the strip out of the list at once; it
        // works from the last strip so that no index has to be kept.
        while (! main->mixer.strips.isEmpty())
            main->mixer.retireStrip (main->mixer.strips.getLast());
        main->sceneDocument->scenes.clear();
        // Gives work posted by the removals a chance to run before a test looks at the state.
        runMessages (20);
    }

    // Returns the audio strip with this number, adding audio strips until it exists. A strip that
    // is already there comes back as it is, so repeated calls with one index give the same strip.
    // The limit of 12 additions keeps a number that never turns up from looping for ever.
    ChannelStrip& audio (int index)
    {
        // Audio strips are numbered from 1.
        for (int added = 0; added < 12 && findStrip (*main, ChannelStrip::Audio, index) == nullptr; ++added)
            main->mixer.addChannel (ChannelStrip::Audio);
        auto* s = findStrip (*main, ChannelStrip::Audio, index);
        EXPECT_NE (s, nullptr);
        return *s;
    }

    // Hands the parsed command straight to the controller on the calling thread, so its direct
    // effects can be checked on the next line. Text that is no valid JSON arrives as a void value.
    void send (const juce::String& json) { main->webRemoteControl.handleCommand (juce::JSON::parse (json)); }
    // Builds the state afresh at each call. A missing member reads as void, which casts to 0, so
    // tests for absence ask hasProperty() rather than compare a number.
    juce::var state() const { return juce::JSON::parse (main->webRemoteControl.buildState()); }

    /** An effect in slot k of the strip under the selector id, as a user's choice puts it there. */
    static InsertEffect& place (ChannelStrip& s, int k, int selectorId, std::unique_ptr<InsertEffect> effect)
    {
        // The selector gets an item for the id before that item can be chosen, and the effect
        // itself goes in last. The selector id is separate from the effect's own id: a fake effect
        // with id 4 placed under 0x40000001 is treated as a hosted plug-in.
        StripInternals::of (s).insertsSection.ensureInsertSlotItem (k, selectorId, "Effect");
        StripInternals::of (s).insertsSection.setInsertSlotChoice (k, selectorId, false);
        s.channel().setInsertEffect (k, std::move (effect));
        return *s.channel().effects()[(size_t) k];
    }

    // Makes an effect with the given number of identical "Level" knobs, for tests where the count
    // matters, such as the limit of 90 listed parameters, or where one known parameter name is
    // enough.
    static std::unique_ptr<InsertEffect> fakeWith (int params)
    {
        std::vector<ParamInfo> table ((size_t) params, controltest::knobParam ("Level", -10.0f, 10.0f));
        return std::make_unique<controltest::FakeEffect> (4, "Fake", table);
    }

    // Tries the 20 ports from 38947 to 38966 in turn, so that a port already taken on the machine
    // does not fail the test. False means that none of them could be opened.
    bool startServer()
    {
        auto& remote = *main->webRemoteControl.server();
        for (int port = 38947; port < 38967; ++port)
        {
            remote.port = port;
            if (remote.start())
                return true;
        }
        return false;
    }

    juce::String publishedState()
    {
        // The lock is held until the returned copy has been made, so the text cannot be replaced
        // halfway through the read.
        const std::lock_guard<std::mutex> lock (main->webRemoteControl.server()->stateLock);
        return main->webRemoteControl.server()->stateText;
    }

    A11y::RecordingSink sink;
    A11y::ForegroundQuery previousQuery = nullptr;
    // A placeholder until SetUp stores the tempo really in use.
    float savedTempo = 120.0f;
};

// Compares the whole text rather than parsed values, so the order of the members, the spacing and
// the number formats are pinned as well.
TEST_F (RemoteState, anEmptyMixerGivesTheGoldenLine)
{
    emptyMixer();
    // A tempo halfway between two whole numbers goes to the even one, which is why 120.5 is
    // expected as 120.
    ProgramFlags::programTempo.store (120.5f);
    ProgramFlags::beatClockRunning.store (false);
    // The two buttons get opposite conditions, so "ud" and "rd" swapped by mistake would show in
    // the line.
    main->widgets.undoButton.setEnabled (false);
    main->widgets.redoButton.setEnabled (true);

    juce::StringArray pads;
    // The second row of eight holds the same colours as the first in another order, so the pattern
    // repeats after 16 pads, not after 8.
    const char* const defaults[] = { "C0392B", "E67E22", "D4AC0D", "27AE60", "16A085", "2980B9", "8E44AD", "C2185B",
                                     "C0392B", "D4AC0D", "16A085", "8E44AD", "E67E22", "27AE60", "2980B9", "C2185B" };
    // Pad 17, for example, takes entry 17 % 16 = 1, "E67E22".
    for (int p = 0; p < 64; ++p)
        pads.add (juce::String ("{\"n\": \"\", \"k\": \"\", \"c\": \"#") + defaults[p % 16] + "\", \"p\": 0, \"e\": 1}");
    EXPECT_EQ (main->webRemoteControl.buildState(),
               "{\"ch\": [], \"scenes\": [], \"scene\": -1, \"sp\": [" + pads.joinIntoString (", ") + "], \"bpm\": 120, \"bt\": -1, \"ud\": 0, \"rd\": 1}");
}

// The first failed write puts up the notice, later failures stay quiet, and a successful write
// arms it again. Settings and layout share this one notice.
TEST_F (RemoteState, aSettingsFolderThatTakesNoFileIsToldOnceOnTheStatusLine)
{
    // Pins pairings and layouts lost without a word on the computer. The writes below run on
    // this thread, which the object stops as the folder's mode says.
    testkit::ReadOnlyFolder readOnly;
    auto* remote = main->webRemoteControl.server();
    ASSERT_NE (remote, nullptr);
    const auto folder = remote->settingsFile().getParentDirectory();
    // The folder has to exist before its mode can be changed.
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (readOnly.setReadOnly (folder, true));
    // On an account that may write regardless of the folder's mode the saves would succeed, so the
    // test stops here instead of failing further down for a misleading reason.
    ASSERT_FALSE (testkit::ReadOnlyFolder::takesNewFiles (folder));
    auto& status = main->widgets.statusLabel;

    EXPECT_FALSE (remote->saveSettings());
    // The save reports its failure by its return value at once, while the status line is written
    // from the message loop.
    runMessages (20);
    const auto notice = WebRemoteController::unwritableNotice (folder);
    EXPECT_TRUE (notice.contains ("\"" + folder.getFullPathName() + "\"")) << notice;
    EXPECT_EQ (status.getText(), notice);

    // Not at every write: what the line shows next stays.
    main->stripHost.showStatusNotice ("Another notice");
    // A different kind of write is tried first, to show that the silence covers the layout as well
    // as the settings.
    EXPECT_FALSE (remote->saveLayout (R"({"buttons": []})"));
    EXPECT_FALSE (remote->saveSettings());
    runMessages (20);
    EXPECT_EQ (status.getText(), "Another notice");

    // Told again only after a write went through.
    readOnly.setReadOnly (folder, false);
    // This successful save is what arms the notice again; changing the folder's mode alone would
    // not.
    EXPECT_TRUE (remote->saveSettings());
    readOnly.setReadOnly (folder, true);
    EXPECT_FALSE (remote->saveSettings());
    runMessages (20);
    EXPECT_EQ (status.getText(), notice);
}

TEST_F (RemoteState, padsTempoAndBeat)
{
    // Colour 9 is no palette index: pad 10 takes D[10] = 4, pad 25 D[9] = 2.
    EXPECT_EQ (WebRemoteController::padColourText (9, 10), "#16A085");
    // 25 % 16 = 9 gives the default entry, and that entry names palette colour 2.
    EXPECT_EQ (WebRemoteController::padColourText (9, 25), "#D4AC0D");
    // 0 is a valid palette index, so the pad's own default plays no part; -1 on the next line is
    // none, and pad 63 falls back to entry 63 % 16 = 15.
    EXPECT_EQ (WebRemoteController::padColourText (0, 25), "#C0392B");
    EXPECT_EQ (WebRemoteController::padColourText (-1, 63), "#C2185B");

    auto& pad = main->engine.pads.pads[5];
    pad.key = 'Q';
    pad.name = "Kick";
    // The running engine ends a voice without a sample at its next block, so "playing" is set
    // again before each look: a state that never reports it fails every try.
    juce::var s;
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        pad.playing.store (1);
        s = state();
        if ((int) s["sp"][5]["p"] == 1)
            break;
    }
    // These read the last state taken in the loop, not a new one, because the engine may have
    // ended the voice since.
    EXPECT_EQ (s["sp"][5]["k"].toString(), "Q");
    EXPECT_EQ ((int) s["sp"][5]["p"], 1);
    EXPECT_EQ (s["sp"][5]["n"].toString(), "") << "no sample: no name";

    // Halves go to the even neighbour: 120.5 gives 120 but 121.5 gives 122. Plain rounding up
    // would show 121 for the first.
    const std::pair<float, int> tempos[] = { { 120.5f, 120 }, { 121.5f, 122 }, { 99.4f, 99 } };
    for (const auto& [bpm, shown] : tempos)
    {
        ProgramFlags::programTempo.store (bpm);
        EXPECT_EQ ((int) state()["bpm"], shown) << bpm;
    }
    ProgramFlags::beatClockRunning.store (true);
    // The beat is the position rounded down, then wrapped into 0 to 3. 5.7 becomes 5 and then 1;
    // -0.5 becomes -1 and then 3. Cutting off the fraction instead would give 0 for -0.5.
    const std::pair<double, int> beats[] = { { 5.7, 1 }, { 0.0, 0 }, { 3.99, 3 }, { -0.5, 3 }, { -4.0, 0 }, { -5.0, 3 } };
    for (const auto& [position, beat] : beats)
    {
        ProgramFlags::beatPosition.store (position);
        EXPECT_EQ ((int) state()["bt"], beat) << position;
    }
}

TEST_F (RemoteState, theWatchedInsertListsItsParametersOrOnlyWhereItIs)
{
    auto& s = audio (2);
    std::vector<ParamInfo> table { controltest::knobParam ("Drive", 0.0f, 10.0f), controltest::choiceParam ("Mode", 0.0f, 2.0f, "A|B|C"),
                                   controltest::knobParam ("Toolbar", 0.0f, 1.0f) };
    // A centre is set for "Drive" alone, which is why the "c" member is expected there and must be
    // missing from "Mode".
    table[0].centre = 2.0f;
    table[0].unit = "dB";
    place (s, 1, 4, std::make_unique<controltest::FakeEffect> (4, "Fake", table));
    s.channel().effects()[1]->setParamClamped (0, 3.5f);
    place (s, 2, 0x40000001, fakeWith (2));
    // 91 is one more than the state will list; the 90 set further down is the largest count that
    // still is.
    place (s, 3, 4, fakeWith (91));

    send ("{\"c\":\"watchfx\",\"t\":0,\"i\":2,\"s\":1}");
    auto w = state()["fxw"];
    EXPECT_EQ (w["n"].toString(), "Fake");
    EXPECT_EQ ((int) w["id"], 4);
    // An assertion, since the lines below index into this list.
    ASSERT_EQ (w["ps"].size(), 2) << "\"Toolbar\" is left out";
    EXPECT_EQ (juce::JSON::toString (w["ps"][0], true), "{\"i\": 0, \"n\": \"Drive\", \"lo\": 0.0, \"hi\": 10.0, \"u\": \"dB\", \"dc\": 0, \"st\": 0.0, \"v\": 3.5, \"c\": 2.0}");
    EXPECT_EQ (w["ps"][1]["ch"].toString(), "A|B|C");
    EXPECT_FALSE (w["ps"][1].hasProperty ("c"));

    // A hosted plug-in, an empty slot and a slot past 3 say only where the watch is.
    for (const char* slot : { "2", "0", "7" })
    {
        send (juce::String ("{\"c\":\"watchfx\",\"t\":0,\"i\":2,\"s\":") + slot + "}");
        EXPECT_EQ (juce::JSON::toString (state()["fxw"], true), juce::String ("{\"t\": 0, \"i\": 2, \"s\": ") + slot + "}") << slot;
    }

    // Over the limit the state carries "big" in place of the parameter list.
    send ("{\"c\":\"watchfx\",\"t\":0,\"i\":2,\"s\":3}");
    EXPECT_TRUE ((bool) state()["fxw"]["big"]) << "91 parameters are not listed";
    EXPECT_FALSE (state()["fxw"].hasProperty ("ps"));
    // No new watch command is sent: the watch names a strip and a slot, not an effect object, so
    // the replacement is picked up by the next state.
    s.channel().setInsertEffect (3, fakeWith (90));
    EXPECT_EQ (state()["fxw"]["ps"].size(), 90);

    // The strip must not be used after this line. The watch itself is still set and simply finds
    // no strip any more.
    main->mixer.retireStrip (&s);
    EXPECT_FALSE (state().hasProperty ("fxw")) << "a deleted strip drops the watch from the state";
    // -1 in all three members is how a phone ends its watch.
    send ("{\"c\":\"watchfx\",\"t\":-1,\"i\":-1,\"s\":-1}");
    EXPECT_FALSE (state().hasProperty ("fxw"));
}

TEST_F (RemoteState, theControlListOffersStripsScenesAndKeyCommands)
{
    emptyMixer();
    auto& s = audio (1);
    s.setChannelName ("Vox");
    // The list of destinations is built before a destination is chosen. Sends 0 and 2 get one and
    // send 1 does not, which leaves a gap for the checks below.
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    ChannelModelTestAccess::setSendChoice (s.channel().model(), 0, 3);
    ChannelModelTestAccess::setSendChoice (s.channel().model(), 2, 3);
    place (s, 1, 4, fakeWith (2));

    const auto list = juce::JSON::parse (main->webRemoteControl.buildControlList());
    const auto& groups = list["groups"];
    ASSERT_EQ (groups.size(), 3);
    EXPECT_EQ (groups[0]["g"].toString(), "Vox");
    const auto& items = groups[0]["items"];
    // Three strip controls, the two sends that have a destination, and the bypass of the one
    // effect. Empty sends and empty slots add nothing.
    ASSERT_EQ (items.size(), 6);
    EXPECT_EQ (juce::JSON::toString (items[0], true), "{\"l\": \"Mute\", \"r\": {\"k\": \"ch\", \"t\": 0, \"i\": 1, \"p\": \"mute\"}}");
    EXPECT_EQ (items[2]["l"].toString(), "Fader (set a level)");
    EXPECT_EQ (juce::JSON::toString (items[3]["r"], true), "{\"k\": \"send\", \"t\": 0, \"i\": 1, \"s\": 0}");
    // The reference carries the send's own index, 2, not its place among the listed sends, which
    // would be 1.
    EXPECT_EQ ((int) items[4]["r"]["s"], 2);
    EXPECT_TRUE (items[3]["l"].toString().startsWith ("Send level to "));
    EXPECT_EQ (items[5]["l"].toString(), "Fake (bypass)");
    EXPECT_EQ (items[5]["r"]["p"].toString(), "bypass1");

    EXPECT_EQ (groups[1]["g"].toString(), "Scenes");
    EXPECT_EQ (groups[1]["items"].size(), 0) << "present with no scenes";
    // The control list is built anew by each call, so the added scene shows up in a second list
    // while `groups` still refers to the first one.
    main->sceneDocument->scenes.push_back ({ "Intro", {}, false });
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (main->webRemoteControl.buildControlList())["groups"][1]["items"][0], true),
               "{\"l\": \"Intro\", \"r\": {\"k\": \"scene\", \"i\": 0}}");

    const auto& commands = groups[2]["items"];
    EXPECT_EQ (groups[2]["g"].toString(), "Key Commands");
    // The catalogue is read after the list was built, and equal sizes are needed before the loop
    // compares the two entry by entry.
    ASSERT_EQ (commands.size(), (int) LearnActions::catalogue.size());
    for (size_t k = 0; k < LearnActions::catalogue.size(); ++k)
    {
        const auto& action = LearnActions::catalogue[k];
        EXPECT_EQ (commands[(int) k]["r"]["id"].toString(), action.id);
        EXPECT_EQ (commands[(int) k]["l"].toString(), juce::String (action.category) + ": " + action.name);
    }
}

TEST_F (RemoteState, stripCommandsRoundAndLimitAsTheirControls)
{
    // The names are crossed with the numbers: `first` is strip 2 and `second` is strip 1, so the
    // fader commands with "i":1 go to `second`.
    auto& first = audio (2);
    auto& second = audio (1);
    const std::pair<const char*, double> faders[] = {
        { "-12.34", -12.3 },
        { "20", 6.0 },
        { "-200", -96.0 },
        // Numeric texts, one too small for a double read as 0.
        { "\" +2.5e0 \"", 2.5 },
        { "\"-7.\"", -7.0 },
        { "\"-1e-99999999999\"", 0.0 },
        { "\"-.5\"", -0.5 },
    };
    // Levels are rounded to tenths and held within -96 to 6: -12.34 becomes -12.3 and 20 becomes
    // 6. Quoted numbers count too, with surrounding spaces, a plus sign, a bare trailing point or
    // a bare leading one.
    for (const auto& [db, expected] : faders)
    {
        send (juce::String ("{\"c\":\"fader\",\"t\":0,\"i\":1,\"db\":") + db + "}");
        EXPECT_NEAR (StripControls::fader (second).getValue(), expected, 1e-9) << db;
        EXPECT_NEAR (second.channel().model().settings().fader, expected, 1e-9) << db << ": the command reaches the channel model";
    }

    StripInternals::of (first).sends.refreshSendChoices (nullptr, false);
    ChannelModelTestAccess::setSendChoice (first.channel().model(), 1, 3);
    // A level other than -96 is set first, so the check proves that the command wrote the value.
    StripInternals::of (first).sends.setSendLevel (1, -10.0f);
    send ("{\"c\":\"send\",\"t\":0,\"i\":2,\"s\":1}");
    EXPECT_FLOAT_EQ (StripControls::sendKnob (first, 1).getLevel(), -96.0f) << "a send without a level goes to -96";

    // The same command is sent twice because a phone may repeat it; the second must leave the
    // strip muted.
    send ("{\"c\":\"set\",\"t\":0,\"i\":2,\"p\":\"mute\",\"v\":1}");
    send ("{\"c\":\"set\",\"t\":0,\"i\":2,\"p\":\"mute\",\"v\":1}");
    EXPECT_TRUE (StripControls::muteButton (first).getToggleState()) << "set is not a toggle";
    EXPECT_TRUE (first.channel().model().switches().mute);
    send ("{\"c\":\"set\",\"t\":0,\"i\":2,\"p\":\"mute\",\"v\":0}");
    EXPECT_FALSE (StripControls::muteButton (first).getToggleState());
    // The whole state is compared, so a refused switch may not alter anything else that the phones
    // see either.
    const auto before = main->webRemoteControl.buildState();
    send ("{\"c\":\"set\",\"t\":0,\"i\":2,\"p\":\"arm\",\"v\":1}");
    EXPECT_EQ (main->webRemoteControl.buildState(), before) << "arm is not a remote switch";

    // Pan goes to whole numbers, and both the knob and the model must hold the rounded value.
    for (const auto& [v, pan] : { std::pair { "49.5", 50.0f }, std::pair { "-49.5", -50.0f } })
    {
        send (juce::String ("{\"c\":\"pan\",\"t\":0,\"i\":2,\"v\":") + v + "}");
        EXPECT_FLOAT_EQ (StripControls::panKnob (first).pan, pan) << v;
        EXPECT_DOUBLE_EQ (first.channel().model().settings().panValue, (double) pan) << v;
    }

    // The input gain in tenths within its knob's range; a command without a level gives 0 dB.
    for (const auto& [member, gain] : { std::pair { ",\"db\":-3.46", -3.5 }, std::pair { ",\"db\":20", 6.0 },
                                        std::pair { ",\"db\":-99", -24.0 }, std::pair { "", 0.0 } })
    {
        // The cases run in this order for a reason: the gain stands at -24 when the command
        // without a level arrives, so the 0 must have been written by it.
        send (juce::String ("{\"c\":\"gain\",\"t\":0,\"i\":2") + member + "}");
        EXPECT_NEAR (first.channel().model().settings().inputGain, gain, 1e-6) << member;
    }
}

// A remote or learned change has to reach the model as a single write. Were the control to write
// back while following the model, the count would be 2.
TEST_F (RemoteState, theEntryPointsWriteAShownStripsModelOnceAndItsControlsFollow)
{
    auto& strip = audio (1);
    /** The notifications of the strip's model that wrote its settings or switches. */
    struct StateWrites : ChannelModel::Listener
    {
        // Notifications about other aspects of the model are ignored, so they cannot raise the
        // count.
        void channelModelChanged (ChannelModel&, int aspects) override
        {
            if ((aspects & (ChannelModel::settingsAspect | ChannelModel::switchesAspect)) != 0)
                ++count;
        }
        int count = 0;
    } writes;
    strip.channel().model().addListener (&writes);
    // Clears the count, runs one change and returns what it caused. This works because the model
    // tells its listeners during the change, not later.
    const auto countOf = [&writes] (const std::function<void()>& change)
    {
        writes.count = 0;
        change();
        return writes.count;
    };
    EXPECT_EQ (countOf ([this]
                        { send (R"({"c":"fader","t":0,"i":1,"db":-12.34})"); }),
               1);
    EXPECT_DOUBLE_EQ (StripControls::fader (strip).getValue(), -12.3);
    EXPECT_DOUBLE_EQ (strip.channel().model().settings().fader, -12.3);
    EXPECT_EQ (countOf ([this]
                        { send (R"({"c":"set","t":0,"i":1,"p":"mute","v":1})"); }),
               1);
    EXPECT_TRUE (StripControls::muteButton (strip).getToggleState());
    EXPECT_TRUE (strip.channel().model().switches().mute);
    // A learned low-pass taken below the high-pass takes it along in the same write.
    StripControls::hpfKnob (strip).setValue (500.0, juce::sendNotificationSync);
    // Value 0 takes the low-pass to its lowest setting, 20, far below the high-pass at 500. Both
    // limits move to 20 in one notification, so no listener sees them crossed. The knob change
    // above lies outside the counter.
    EXPECT_EQ (countOf ([this]
                        { main->learnHost.applyLearnedValue ("0:1/lpf", 0, false); }),
               1);
    EXPECT_DOUBLE_EQ (strip.channel().model().settings().lpf, 20.0);
    EXPECT_DOUBLE_EQ (strip.channel().model().settings().hpf, 20.0);
    EXPECT_DOUBLE_EQ (StripControls::hpfKnob (strip).getValue(), 20.0);
    EXPECT_DOUBLE_EQ (StripControls::lpfKnob (strip).getValue(), 20.0);
    // The listener is a local object and the strip lives on after this scope, so it has to be
    // taken off here.
    strip.channel().model().removeListener (&writes);
    // The phones hear what the model holds.
    bool heard = false;
    // The parsed state is kept in a variable because the loop below walks an array that it owns.
    const auto now = state();
    ASSERT_NE (now["ch"].getArray(), nullptr);
    for (const auto& entry : *now["ch"].getArray())
        if ((int) entry["t"] == 0 && (int) entry["i"] == 1)
        {
            heard = true;
            EXPECT_NEAR ((double) entry["fader"], -12.3, 1e-9);
            EXPECT_TRUE ((bool) entry["mute"]);
        }
    // Without this flag a state that left the strip out would pass, as the checks inside the loop
    // would never run.
    EXPECT_TRUE (heard);
}

TEST_F (RemoteState, padScenesAndCatalogueCommands)
{
    auto& pads = main->engine.pads.pads;
    // Pad ids count from 1, so "pad.64" plays index 63. Leading digits are enough, which makes
    // "pad.3x" pad 3; zero, numbers past 64, a missing number and one too large for an int play
    // nothing.
    const std::pair<const char*, int> plays[] = { { "pad.64", 63 }, { "pad.65", -1 }, { "pad.0", -1 }, { "pad.3x", 2 }, { "pad.", -1 }, { "pad.99999999999", -1 } };
    for (const auto& [id, played] : plays)
    {
        // No audio device runs, so a trigger stays set until it is cleared here, and the previous
        // case would otherwise show up in the next.
        for (auto& p : pads)
            p.trigger.store (0.0f);
        send (juce::String ("{\"c\":\"cmd\",\"id\":\"") + id + "\"}");
        // Checks the 64 pads one by one, so a wrong pad being played is caught as well as the
        // right one staying silent.
        for (int p = 0; p < 64; ++p)
            EXPECT_EQ (pads[(size_t) p].trigger.load(), p == played ? 1.0f : 0.0f) << id << " pad " << p;
    }
    main->engine.pads.stopAll.store (false);
    send ("{\"c\":\"cmd\",\"id\":\"pad.stop\"}");
    EXPECT_TRUE (main->engine.pads.stopAll.exchange (false));

    main->sceneDocument->scenes.clear();
    for (const char* name : { "A", "B", "C" })
        main->sceneDocument->scenes.push_back ({ name, {}, false });
    main->sceneDocument->activeScene = 1;
    // Both are outside the three scenes, one past the end and one below zero; scene 1 must stay
    // active.
    send ("{\"c\":\"scene\",\"i\":99}");
    send ("{\"c\":\"scene\",\"i\":-1}");
    EXPECT_EQ (main->sceneDocument->activeScene, 1);
}

TEST_F (RemoteState, aPadKeyIsUpperCasedAndATakenKeyRefused)
{
    auto& pad = main->engine.pads.pads[0];
    int changes = 0;
    // The callback refers to a local counter, so it is removed again at the end of the test.
    main->engine.pads.onChange = [&]
    { ++changes; };
    // The spaces around the letter are dropped and the letter is stored as a capital.
    send ("{\"c\":\"padkey\",\"i\":0,\"key\":\" g \"}");
    EXPECT_EQ (pad.key, 'G');
    EXPECT_GE (changes, 1);

    // A key a command or a learned control holds leaves the pad's key as it was.
    LearnActions::rebuild();
    juce::String command;
    // Looks for the first command that is neither a pad action nor a learned control, so the key
    // given below belongs to an ordinary command.
    for (const auto& action : LearnActions::catalogue)
        if (! juce::String (action.id).startsWith ("pad.") && ! juce::String (action.id).startsWith ("learn:"))
        {
            command = action.id;
            break;
        }
    ASSERT_TRUE (command.isNotEmpty());
    setCommandKey (command, "Q");
    FaderMidi::keyMap()[audio (2).channelKey() + "/mute"] = "W";
    // The keys are held as capitals and sent in lower case, so the comparison has to come after
    // the conversion. "q" is held by the command, "w" by the mute of strip 2.
    for (const char* taken : { "q", "w" })
    {
        send (juce::String ("{\"c\":\"padkey\",\"i\":0,\"key\":\"") + taken + "\"}");
        EXPECT_EQ (pad.key, 'G') << taken;
    }
    send ("{\"c\":\"padkey\",\"i\":0,\"key\":\"ab\"}");
    EXPECT_EQ (pad.key, 'G') << "two characters are no key";
    // Index 64 is one past the last pad and must be ignored.
    send ("{\"c\":\"padkey\",\"i\":64,\"key\":\"z\"}");
    send ("{\"c\":\"padkey\",\"i\":0,\"key\":\"\"}");
    EXPECT_EQ (pad.key, 0) << "an empty key removes it";
    main->engine.pads.onChange = nullptr;
}

TEST_F (RemoteState, badNumbersChangeNothing)
{
    auto& s = audio (1);
    // Strip 2 gets a working send 0, so the send commands below can fail only because of their
    // slot number. 4294967296 is 2 to the power of 32: cut down to 32 bits it would be 0 and would
    // reach this very send.
    StripInternals::of (audio (2)).sends.refreshSendChoices (nullptr, false);
    ChannelModelTestAccess::setSendChoice (audio (2).channel().model(), 0, 3);
    // A starting level that none of the commands carries, so a fader command let through by
    // mistake changes the state.
    ChannelModelTestAccess::setFader (s.channel().model(), -20.0);
    const char* const commands[] = {
        "{\"c\":\"fader\",\"t\":1e12,\"i\":1,\"db\":-3}",
        "{\"c\":\"fader\",\"t\":0,\"i\":-1e300,\"db\":-3}",
        "{\"c\":\"fader\",\"t\":0,\"i\":99,\"db\":-3}",
        "{\"c\":\"fader\",\"t\":0,\"i\":1,\"db\":1e999}",
        "{\"c\":\"fader\",\"t\":[0],\"i\":[[1]],\"db\":-3}",
        "{\"c\":\"send\",\"t\":0,\"i\":2,\"s\":7,\"db\":-3}",
        "{\"c\":\"send\",\"t\":0,\"i\":2,\"s\":4294967296,\"db\":-3}",
        "{\"c\":\"fxp\",\"t\":0,\"i\":1,\"s\":1e12,\"p\":-1e300,\"v\":1}",
        "{\"c\":\"pan\",\"t\":0,\"i\":1,\"v\":\"left\"}",
        // Numeric texts beyond any double are infinite, as the same JSON numbers are (an
        // exponent past an int's range was read wrapped: "1e4294967297" as 10).
        "{\"c\":\"fader\",\"t\":0,\"i\":1,\"db\":\"1E99999999999\"}",
        "{\"c\":\"fader\",\"t\":0,\"i\":1,\"db\":\"1e4294967297\"}",
        "{\"c\":\"fader\",\"t\":0,\"i\":1,\"db\":\"-1e400\"}",
        "{\"c\":\"fader\",\"t\":0,\"i\":1,\"db\":\"0.000000000000000000001e999999999999999999999\"}",
        "{\"c\":\"fader\",\"t\":\"0\",\"i\":\"1e99999999999\",\"db\":-3}",
        "{\"c\":\"scene\",\"i\":1e12}",
        "{\"c\":\"padkey\",\"i\":-1e300,\"key\":\"x\"}",
        "{\"c\":[\"fader\"],\"t\":0,\"i\":1,\"db\":-3}",
        "{\"t\":0,\"i\":1,\"db\":-3}",
        "[{\"c\":\"fader\",\"t\":0,\"i\":1,\"db\":-3}]",
        "{\"c\":\"nonsense\",\"t\":0,\"i\":1}",
    };
    // One state serves for the whole list, so a change by any command would also show at the
    // commands after it.
    const auto before = main->webRemoteControl.buildState();
    for (const char* command : commands)
    {
        send (command);
        EXPECT_EQ (main->webRemoteControl.buildState(), before) << command;
    }
}

TEST_F (RemoteState, everyCommandRepublishes)
{
    ASSERT_TRUE (startServer());
    // Nothing is published merely by starting the server; the text appears with the first command.
    EXPECT_TRUE (publishedState().isEmpty());
    // The tempo is raised before each command, from 101 to 104. Finding the new number in the
    // published text proves that the text was written again, even for commands that do nothing and
    // for an array that is no command at all.
    int bpm = 100;
    for (const char* command : { "{\"c\":\"nonsense\"}", "{\"c\":\"fader\",\"t\":9,\"i\":9}", "{\"c\":\"scene\",\"i\":99}", "[]" })
    {
        ProgramFlags::programTempo.store ((float) ++bpm);
        send (command);
        EXPECT_TRUE (publishedState().contains ("\"bpm\": " + juce::String (bpm))) << command;
    }
}

TEST_F (RemoteState, learnedApplicationValues)
{
    main->sceneDocument->scenes.clear();
    main->sceneDocument->scenes.push_back ({ "One", {}, false });
    main->sceneDocument->activeScene = 0;
    // Scene numbers in these paths count from 1, so "app/scene2" means index 1, which does not
    // exist here.
    main->learnHost.applyLearnedValue ("app/scene2", 127, true);
    EXPECT_EQ (main->sceneDocument->activeScene, 0) << "scene 2 of one does nothing";
    // The number must be a whole one from 1 up with nothing after it. "scene1x" is refused here,
    // although the remote command "pad.3x" is accepted.
    for (const char* path : { "app/scene0", "app/scene", "app/scene1x", "app/scene99999999999" })
        main->learnHost.applyLearnedValue (path, 127, true);
    EXPECT_EQ (main->sceneDocument->activeScene, 0);

    auto& pad = main->engine.pads.pads[5];
    // Pad numbers in gain paths count from 0, unlike those in the "pad." commands: "gain5" is
    // pads[5]. The gain follows the value whether or not it comes as a press.
    main->learnHost.applyLearnedValue ("pads/gain5", 127, false);
    EXPECT_FLOAT_EQ (pad.gain, 6.0f);
    // 6 dB as a factor is 10 to the power of 6 / 20 = 0.3, about 1.995.
    EXPECT_NEAR (pad.gainLinear.load(), std::pow (10.0f, 0.3f), 1e-5);
    main->learnHost.applyLearnedValue ("pads/gain5", 0, true);
    EXPECT_FLOAT_EQ (pad.gain, -96.0f);
    EXPECT_EQ (pad.gainLinear.load(), 0.0f) << "silence, not -96 dB";
    for (const char* path : { "pads/gain64", "pads/gain-1", "pads/gainx" })
        main->learnHost.applyLearnedValue (path, 127, true);

    // The player actions make the Media channel once.
    int mediaStrips = 0;
    // Counts anew at each call, so the same check serves before and after the player actions.
    const auto countMedia = [&]
    {
        mediaStrips = 0;
        for (auto* s : main->mixer.strips)
            mediaStrips += s->channel().links().mediaChannel ? 1 : 0;
        return mediaStrips;
    };
    ASSERT_EQ (countMedia(), 0);
    const int stripsBefore = main->mixer.strips.size();
    main->learnHost.applyLearnedValue ("app/mediaPlay", 127, false);
    EXPECT_EQ (main->mixer.strips.size(), stripsBefore) << "a release does nothing";
    // Play creates the channel and stop finds it there; the strip count below may rise by one, not
    // by two.
    main->learnHost.applyLearnedValue ("app/mediaPlay", 127, true);
    main->learnHost.applyLearnedValue ("app/mediaStop", 127, true);
    EXPECT_EQ (countMedia(), 1);
    EXPECT_EQ (main->mixer.strips.size(), stripsBefore + 1);
    for (auto* s : main->mixer.strips)
    {
        if (s->channel().links().mediaChannel)
        {
            EXPECT_EQ (s->channel().identity().name, "Media");
        }
    }
    // The learned action also builds the Media window, whose status line speaks after the channel's note.
    EXPECT_TRUE (std::any_of (sink.entries.begin(), sink.entries.end(), [] (const auto& e)
                              { return e.text == "Media channel added"; }));

    // A channel path reaches its strip's control.
    auto& strip = audio (2);
    // The button starts from off, so being on afterwards can only come from the learned press.
    StripControls::muteButton (strip).setToggleState (false, juce::sendNotificationSync);
    main->learnHost.applyLearnedValue (strip.channelKey() + "/mute", 127, true);
    EXPECT_TRUE (StripControls::muteButton (strip).getToggleState());
}

// A scene step needs a rise to 64 or more from below; a controller that stays high does not fire
// again. Starting at scene 0, 70 goes to 1, while 90 and 127 stay there. After 10, 64 goes to 2
// and 100 stays; after 63, 65 goes to 3.
TEST_F (RemoteState, aLearnedSceneControllerFiresOncePerRiseThrough64)
{
    main->sceneDocument->scenes.clear();
    // Five scenes leave one beyond the expected index 3, so a step too many would be seen.
    for (const char* name : { "A", "B", "C", "D", "E" })
        main->sceneDocument->scenes.push_back ({ name, {}, false });
    main->sceneDocument->activeScene = 0;
    FaderMidi::ccMap()["app/sceneNext"] = 20;
    auto& table = MidiLearnTable::instance();
    for (int value : { 70, 90, 127, 10, 64, 100, 63, 65 })
    {
        table.store (20, value);
        // One tick follows each stored value. Storing several before a tick would hide the falls
        // between the rises.
        main->heartbeat.timerCallback();
    }
    EXPECT_EQ (main->sceneDocument->activeScene, 3) << "rises at 70, 64 and 65";
}

TEST_F (RemoteState, transposersFollowTheToolbarKey)
{
    // Builds a transposer at the given key with its "Toolbar" parameter on, which links it to the
    // toolbar key. Parameter 0 is the key and parameter 1 the link.
    auto transposer = [] (float key)
    {
        std::vector<ParamInfo> table { controltest::knobParam ("Key", -12.0f, 12.0f), controltest::knobParam ("Toolbar", 0.0f, 1.0f) };
        auto effect = std::make_unique<controltest::FakeEffect> (32, "Transposer", table);
        effect->setParamClamped (0, key);
        effect->setParamClamped (1, 1.0f);
        return effect;
    };
    auto& s = audio (2);
    auto& a = place (s, 0, 32, transposer (0.0f));
    auto& b = place (s, 1, 32, transposer (0.0f));
    // This first pass makes both transposers known. Without it their later move to 2 would look
    // like a new effect's own key and be pulled back, as happens to the third one below.
    main->tempoControl.syncTransposeLink();
    // Both known, both turned to 2 in their editors: the toolbar key follows.
    a.setParamClamped (0, 2.0f);
    b.setParamClamped (0, 2.0f);
    main->tempoControl.syncTransposeLink();
    EXPECT_EQ (main->tempoControl.transposeLink.getKey(), 2);
    EXPECT_EQ (a.getParam (0), 2.0f);
    EXPECT_EQ (b.getParam (0), 2.0f);
    auto& c = place (s, 2, 32, transposer (5.0f));
    main->tempoControl.syncTransposeLink();
    EXPECT_EQ (c.getParam (0), 2.0f) << "a newly linked transposer is pulled to the key";

    // The key stands at 2, so 15 steps up would reach 17 without the limit.
    for (int k = 0; k < 15; ++k)
        main->learnHost.applyLearnedValue ("app/transposeUp", 127, true);
    EXPECT_EQ (a.getParam (0), 12.0f) << "the key stops at 12";
    // Passing 0 sets the key back to 0; it is not a step of no size.
    main->tempoControl.bumpTranspose (0);
    for (auto* e : { &a, &b, &c })
        EXPECT_EQ (e->getParam (0), 0.0f);
}

TEST_F (RemoteState, stripMenusCarryTheLearnItemsAndEffectsTheirSlotPath)
{
    auto& s = audio (3);
    // Uses the same translated text as the menus, so the comparison holds in any language.
    const auto hint = tr ("Key: up   Shift: down   Option: reset");
    for (const char* key : { "mute", "solo", "safe", "inv" })
    {
        const auto lines = dumpMenu (StripInternals::of (s).learnMenus.learnMenu (key));
        EXPECT_TRUE (lines.contains ("# MIDI")) << key;
        EXPECT_TRUE (lines.contains ("1|MIDI / Key Learn|on|")) << key;
        // The menu is joined into one text for this check, since contains() on the list matches
        // whole lines only and would miss the hint inside a longer one.
        EXPECT_FALSE (lines.joinIntoString ("\n").contains (hint)) << key;
    }
    // For pan and gain the hint is a disabled line under 61, there to be read, not chosen.
    for (const char* key : { "pan", "gain" })
        EXPECT_TRUE (dumpMenu (StripInternals::of (s).learnMenus.learnMenu (key)).contains ("61|" + hint + "|off|")) << key;
    EXPECT_TRUE (dumpMenu (StripInternals::of (s).learnMenus.filterScMenu (0)).contains ("61|" + hint + "|off|"));
    const auto fader = dumpMenu (StripInternals::of (s).areaMenus.buildFaderMenu());
    EXPECT_TRUE (fader.contains ("10|MIDI / Key Learn|on|"));
    EXPECT_TRUE (fader.contains ("70|" + hint + "|off|"));
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    ChannelModelTestAccess::setSendChoice (s.channel().model(), 2, 3);
    EXPECT_TRUE (dumpMenu (StripInternals::of (s).routingMenus.sendSlotMenu (2)).contains ("20|MIDI / Key Learn|on|"));

    // A right-click in an effect's window learns the parameter of the slot that holds it.
    auto& fx = place (s, 1, 4, fakeWith (2));
    // The path is made of the strip's type and number, the slot counted from 0, and the
    // parameter's name: type 0, strip 3, slot 1, "Level".
    EXPECT_EQ (main->learnHost.pathResolver (&fx, "Level"), "0:3/fx1/Level");
    s.channel().setInsertEffect (6, fakeWith (2));
    EXPECT_EQ (main->learnHost.pathResolver (s.channel().effects()[6].get(), "Level"), "") << "slots past 3 learn nothing";
}

TEST_F (RemoteState, aFaderLearnedFromItsMenuMovesWithItsController)
{
    auto& s = audio (1);
    s.setChannelName ("Keys");
    const auto path = s.learnPath ("fader");
    auto& table = MidiLearnTable::instance();
    bool ended = false;
    // A key learn is already running for another target, to show that a learn started from the
    // menu takes its place.
    FaderMidi::startKeyLearn ("app/ducking", [&] (bool)
                              { ended = true; });
    // 10 is the id of the fader menu's learn item, the one the menu test above finds as "10|MIDI /
    // Key Learn|on|".
    StripInternals::of (s).areaMenus.handleFaderMenuResult (10);
    EXPECT_TRUE (ended) << "a second learn ends the first";
    ASSERT_NE (FaderMidi::pendingLearn(), nullptr);
    EXPECT_EQ (FaderMidi::pendingLearn()->target, path);
    // The learn that was pushed aside must not leave a mapping behind.
    EXPECT_EQ (FaderMidi::ccMap().count ("app/ducking"), 0u);

    // During a learn the first controller that moves becomes the mapping, whatever its value.
    table.store (7, 30);
    main->heartbeat.timerCallback();
    EXPECT_EQ (FaderMidi::pendingLearn(), nullptr) << "the controller ends the learn on the next tick";
    EXPECT_EQ (FaderMidi::ccMap()[path], 7);
    EXPECT_EQ (sink.entries.back().text, "Keys - fader: CC 7");
    EXPECT_EQ (sink.entries.back().priority, 90);

    const double before = StripControls::fader (s).getValue();
    // The second movement of controller 7 no longer teaches anything; it goes through the new
    // mapping to the fader.
    table.store (7, 64);
    main->heartbeat.timerCallback();
    EXPECT_NE (StripControls::fader (s).getValue(), before);
    EXPECT_DOUBLE_EQ (s.channel().model().settings().fader, StripControls::fader (s).getValue()) << "the learned value reaches the channel model";

    // Escape ends a running learn, announced.
    StripInternals::of (s).areaMenus.handleFaderMenuResult (10);
    ASSERT_NE (FaderMidi::pendingLearn(), nullptr);
    // The window reports the key as used, so Escape does nothing further elsewhere.
    EXPECT_TRUE (main->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (FaderMidi::pendingLearn(), nullptr);
    EXPECT_TRUE (sink.entries.back().text.endsWith (": learn cancelled"));
    EXPECT_EQ (FaderMidi::ccMap()[path], 7) << "the cancelled learn keeps the old mapping";
}
} // namespace
