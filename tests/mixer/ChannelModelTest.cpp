// The channel model with no component: a saved channel restored, changed
// through the web remote's setters and learned controls, and saved again, and
// the insert effects it holds captured; the
// change notification (once per change, nothing for a value already held);
// partial documents and bad input.

#include "mixer/ChannelModel.h"

#include "effects/registry/EffectRegistry.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace
{
/** A channel as a project saves it: a vocal on audio 3 with an insert, a used send and links. */
const char* const savedChannel = R"({"type": 0, "index": 3, "name": "Vox", "colour": "ff3366aa", "icon": 12, "group": 2,
    "stackOf": 4, "vcaOf": 7, "mute": true, "solo": false, "safe": true, "arm": false,
    "settings": {"inputId": 9, "inputGain": -3.5, "phase": false, "hpf": 80.0, "lpf": 20000.0, "outputId": 2,
                 "panValue": -20.0, "fader": -10.0, "insertId": [7, 1, 1073741829, 1], "insertBypassed": [false, false, false, false],
                 "insertNp": [2, 0, 0, 0], "insertParams": [[0.5, 0.25], [], [], []], "insertPresetName": ["Warm", "", "", ""],
                 "insertPluginName": ["", "", "Far Synth", ""], "insertPluginState": ["", "", "c3RhdGU=", ""],
                 "sendId": [11, 1, 1, 1], "sendLevel": [-12.0, -96.0, -96.0, -96.0], "sendMuted": [false, false, false, false]},
    "preset": "Lead", "fxWin": [640, 480, 0, 0, 0, 0, 0, 0]})";

juce::var parse (const char* json)
{
    return juce::JSON::parse (juce::String (json));
}

struct Recorder : ChannelModel::Listener
{
    std::vector<int> calls;
    void channelModelChanged (ChannelModel&, int aspects) override { calls.push_back (aspects); }
};

constexpr int iconCount = 234;
} // namespace

TEST (ChannelModel, savedChannelChangedByRemoteAndLearnSavesTheChanges)
{
    // The type and number come from the document before the channel is made (as a project opens).
    ChannelModel model (0, 3);
    model.restoreDocument (parse (savedChannel), iconCount);

    EXPECT_EQ (model.identity().index, 3);
    EXPECT_EQ (model.identity().name, "Vox");
    EXPECT_EQ (model.identity().colour, 0xff3366aau);
    EXPECT_EQ (model.identity().icon, 12);
    EXPECT_EQ (model.links().stackOf, 4);
    EXPECT_EQ (model.links().vcaOf, 7);
    EXPECT_TRUE (model.switches().mute);
    EXPECT_TRUE (model.switches().safe);
    EXPECT_EQ (model.settings().inputId, 9);
    EXPECT_DOUBLE_EQ (model.settings().fader, -10.0);
    EXPECT_EQ (model.settings().sendId[0], 11);
    EXPECT_EQ (model.extras().presetName, "Lead");
    EXPECT_EQ (model.extras().editorSizes[0], std::make_pair (640, 480));
    // The single controls' values are what the engine sync reads, with no view to write them.
    using Live = ChannelModel::Live;
    const std::vector<std::pair<Live, double>> restoredLive { { Live::input, 9.0 }, { Live::output, 2.0 }, { Live::inputGain, -3.5 }, { Live::inv, 0.0 }, { Live::hpf, 80.0 }, { Live::lpf, 20000.0 }, { Live::pan, -20.0 }, { Live::panWidth, 100.0 }, { Live::panMode, 0.0 }, { Live::fader, -10.0 }, { Live::mute, 1.0 }, { Live::solo, 0.0 }, { Live::safe, 1.0 } };
    for (const auto& [control, value] : restoredLive)
        EXPECT_DOUBLE_EQ (model.live (control), value) << "live value " << (int) control;

    // The web remote: levels in tenths, pan in whole steps, unused sends and values that are not finite ignored.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    model.setFaderFromRemote (-3.04);
    model.setPanFromRemote (nan);
    model.setInputGainFromRemote (40.0);
    model.setSendLevelFromRemote (0, -6.0);
    model.setSendLevelFromRemote (1, -6.0);
    model.setToggleFromRemote ("mute", false);
    model.setToggleFromRemote ("bypass0", true);
    model.setToggleFromRemote ("bypass1", true);

    // Learned controls: a switch flips on a press only, values 0..127 map onto each control's range.
    model.applyLearnTarget ("arm", 127, false);
    model.applyLearnTarget ("solo", 127, true);
    model.applyLearnTarget ("pan", 127, false);
    model.applyLearnTarget ("hpf", 0, false);
    model.applyLearnTarget ("lpfsc", 0, false);
    model.applyLearnTarget ("sendmute0", 127, true);
    model.applyLearnTarget ("send-1", 127, false);
    model.applyLearnTarget ("inv", 127, true);
    model.applyLearnTarget ("lpf", 64, false);
    // A view's controls write their values as live values: the settings take them.
    ChannelModelTestAccess::setLive (model, Live::output, 0, 14.0);
    ChannelModelTestAccess::setLive (model, Live::panMode, 0, 1.0);
    ChannelModelTestAccess::setLive (model, Live::panWidth, 0, 40.0);
    // One that is not finite leaves the settings as they are.
    ChannelModelTestAccess::setLive (model, Live::inputGain, 0, std::numeric_limits<double>::infinity());
    // A hidden send and a hidden insert slot, which have no controls on a strip, and an extra
    // input and output.
    ChannelModelTestAccess::setSend (model, 6, { 6012, -9.0, true, false });
    ChannelModelTestAccess::setInsertSlot (model, 5, 49, true);
    auto extras = model.ioExtras();
    extras.extraInputIds[2] = 5;
    extras.outputExtra[0] = 11;
    model.setIoExtras (extras);
    // An insert editor's size remembered (there are four).
    model.setEditorSize (1, { 300, 200 });
    model.setEditorSize (4, { 1, 1 });

    const auto saved = model.writeDocument();
    const auto& settings = saved["settings"];
    EXPECT_DOUBLE_EQ ((double) settings["fader"], -3.0);
    EXPECT_DOUBLE_EQ ((double) settings["panValue"], 100.0);
    EXPECT_DOUBLE_EQ ((double) settings["inputGain"], 6.0);
    EXPECT_DOUBLE_EQ ((double) settings["sendLevel"][0], -6.0);
    EXPECT_DOUBLE_EQ ((double) settings["sendLevel"][1], -96.0);
    EXPECT_TRUE ((bool) settings["insertBypassed"][0]);
    EXPECT_FALSE ((bool) settings["insertBypassed"][1]);
    EXPECT_TRUE ((bool) settings["sendMuted"][0]);
    EXPECT_EQ ((int) settings["sendId"][6], 6012);
    EXPECT_DOUBLE_EQ ((double) settings["sendLevel"][6], -9.0);
    EXPECT_TRUE ((bool) settings["sendPre"][6]);
    EXPECT_EQ ((int) settings["extraInputIds"][2], 5);
    EXPECT_EQ ((int) settings["outputExtra"][0], 11);
    EXPECT_EQ ((int) settings["insertId"][5], 49);
    EXPECT_TRUE ((bool) settings["insertBypassed"][5]);
    // What the engine sync would read of send 1 moved with the remote's change.
    EXPECT_DOUBLE_EQ (model.live (ChannelModel::Live::sendLevel, 0), -6.0);
    EXPECT_EQ (model.liveInt (ChannelModel::Live::sendId, 0), 11);
    EXPECT_DOUBLE_EQ ((double) settings["hpf"], 20.0);
    EXPECT_DOUBLE_EQ ((double) settings["lpf"], ChannelModel::learnedFilterHz (64));
    EXPECT_TRUE ((bool) settings["phase"]);
    EXPECT_EQ ((int) settings["outputId"], 14);
    EXPECT_EQ ((int) settings["panMode"], 1);
    EXPECT_DOUBLE_EQ ((double) settings["panWidth"], 40.0);
    // Each single control saves what the sync reads of it.
    const std::vector<std::pair<const char*, Live>> savedLive { { "inputId", Live::input }, { "outputId", Live::output }, { "hpf", Live::hpf }, { "lpf", Live::lpf }, { "panValue", Live::pan }, { "panWidth", Live::panWidth }, { "panMode", Live::panMode }, { "fader", Live::fader } };
    for (const auto& [key, control] : savedLive)
        EXPECT_DOUBLE_EQ ((double) settings[key], model.live (control)) << key;
    EXPECT_TRUE (model.liveOn (Live::inv));
    EXPECT_DOUBLE_EQ ((double) settings["lpfSc"]["amount"], -100.0);
    EXPECT_FALSE ((bool) saved["mute"]);
    EXPECT_TRUE ((bool) saved["solo"]);
    EXPECT_FALSE ((bool) saved["arm"]);
    // The switches save what the sync reads of them.
    for (const auto& [key, control] : { std::pair { "mute", Live::mute }, std::pair { "solo", Live::solo }, std::pair { "safe", Live::safe } })
        EXPECT_EQ ((bool) saved[key], model.liveOn (control)) << key;
    EXPECT_EQ (juce::JSON::toString (saved["fxWin"], true), "[640, 480, 300, 200, 0, 0, 0, 0]");
    // The inserts' contents: an effect's values and preset name, an absent plug-in's name and state.
    EXPECT_EQ (settings["insertPresetName"][0].toString(), "Warm");
    EXPECT_EQ ((int) settings["insertNp"][0], 2);
    EXPECT_DOUBLE_EQ ((double) settings["insertParams"][0][1], 0.25);
    EXPECT_EQ ((int) settings["insertId"][2], 1073741829);
    EXPECT_EQ (settings["insertPluginName"][2].toString(), "Far Synth");
    EXPECT_EQ (settings["insertPluginState"][2].toString(), "c3RhdGU=");
    EXPECT_EQ (saved["name"].toString(), "Vox");
    EXPECT_EQ (saved["colour"].toString(), "ff3366aa");
    EXPECT_EQ (saved["preset"].toString(), "Lead");

    // The saved channel restores into a fresh model as the same state, and saves as the same text.
    ChannelModel again (0, 3);
    again.restoreDocument (saved, iconCount);
    EXPECT_EQ (again.settings(), model.settings());
    EXPECT_EQ (again.identity(), model.identity());
    EXPECT_EQ (again.links(), model.links());
    EXPECT_EQ (again.switches(), model.switches());
    EXPECT_EQ (again.extras(), model.extras());
    EXPECT_EQ (juce::JSON::toString (again.writeDocument(), true), juce::JSON::toString (saved, true));

    // The model holds the effects it is given and captures what they hold, as a strip's does: an
    // effect's values and preset name, and for a hosted slot without its plug-in the name and
    // state remembered.
    std::unique_ptr<InsertEffect> effect;
    createInsertEffect (effect, 7);
    ASSERT_NE (effect, nullptr);
    const auto* info = effect->paramInfo (0);
    ASSERT_NE (info, nullptr);
    effect->setParamClamped (0, (float) info->max);
    effect->presetName = "Bright";
    const int np = effect->numParams();
    auto& held = ChannelModelTestAccess::inserts (again);
    held.exchangeEffect (0, std::move (effect));
    held.rememberAbsent (2, held.absentPluginId (2), "Far Synth 2", held.absentPresetName (2), "bW9yZQ==");
    const ScopedPluginCaptureMode full (true);
    const auto captured = again.capture();
    EXPECT_EQ (captured.insertPresetName[0], "Bright");
    EXPECT_EQ (captured.insertNp[0], np);
    ASSERT_GE ((int) captured.insertParams[0].size(), np);
    EXPECT_DOUBLE_EQ (captured.insertParams[0][0], (double) (float) info->max);
    EXPECT_EQ (captured.insertPluginName[2], "Far Synth 2");
    EXPECT_EQ (captured.insertPluginState[2], "bW9yZQ==");
    // Saved and restored into a fresh model, the captured contents come back.
    ChannelModelTestAccess::setSettings (again, captured);
    ChannelModel third (0, 3);
    third.restoreDocument (again.writeDocument(), iconCount);
    EXPECT_EQ (third.settings(), captured);
}

TEST (ChannelModel, aChangeNotifiesOnceAndAValueAlreadyHeldNotNow)
{
    ChannelModel model (0, 1);
    model.restoreDocument (parse (savedChannel), iconCount);
    Recorder recorder;
    model.addListener (&recorder);
    const auto before = model.changeCount();

    struct Case
    {
        const char* what;
        std::function<void (ChannelModel&)> change;
        std::vector<int> heard;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases {
        { "the document it holds", [] (ChannelModel& m)
          { m.restoreDocument (m.writeDocument(), iconCount); },
          {} },
        { "the fader where it is", [] (ChannelModel& m)
          { m.setFaderFromRemote (-10.0); },
          {} },
        { "a level that is not finite", [nan] (ChannelModel& m)
          { m.setInputGainFromRemote (nan); },
          {} },
        { "a switch already on", [] (ChannelModel& m)
          { m.setToggleFromRemote ("mute", true); },
          {} },
        { "a learned switch released", [] (ChannelModel& m)
          { m.applyLearnTarget ("mute", 0, false); },
          {} },
        { "an unknown word", [] (ChannelModel& m)
          { m.applyLearnTarget ("fx0/Mix", 64, true); },
          {} },
        // What the engine sync reads of the fader moves with it.
        { "the fader moved", [] (ChannelModel& m)
          { m.setFaderFromRemote (-4.0); },
          { ChannelModel::settingsAspect | ChannelModel::liveAspect } },
        { "the same move again", [] (ChannelModel& m)
          { m.setFaderFromRemote (-4.0); },
          {} },
        // And so does what it reads of the mute.
        { "a learned switch pressed", [] (ChannelModel& m)
          { m.applyLearnTarget ("mute", 127, true); },
          { ChannelModel::switchesAspect | ChannelModel::liveAspect } },
        // The used send 1 goes back to none: its live values move with it.
        { "the default channel", [] (ChannelModel& m)
          { m.restoreDocument (parse (R"({"name": "Kick", "settings": {}})"), iconCount); },
          { ChannelModel::identityAspect | ChannelModel::linksAspect | ChannelModel::switchesAspect | ChannelModel::settingsAspect | ChannelModel::extrasAspect | ChannelModel::liveAspect } },
    };
    juce::uint64 expectedCount = before;
    for (const auto& c : cases)
    {
        recorder.calls.clear();
        c.change (model);
        expectedCount += c.heard.size();
        EXPECT_EQ (recorder.calls, c.heard) << c.what;
        EXPECT_EQ (model.changeCount(), expectedCount) << c.what;
    }
    model.removeListener (&recorder);
}

TEST (ChannelModel, partialDocumentsKeepWhatTheyLeaveOut)
{
    ChannelModel model (0, 1);
    model.restoreDocument (parse (savedChannel), iconCount);

    // A copy limited to the fader: the switches, preset and editor sizes stay, the settings merge.
    model.restoreDocument (parse (R"({"partial": true, "settings": {"partial": true, "fader": 2.5}})"), iconCount);
    EXPECT_DOUBLE_EQ (model.settings().fader, 2.5);
    EXPECT_EQ (model.settings().inputId, 9);
    EXPECT_EQ (model.settings().sendId[0], 11);
    EXPECT_TRUE (model.switches().mute);
    EXPECT_EQ (model.extras().presetName, "Lead");
    EXPECT_EQ (model.extras().editorSizes[0], std::make_pair (640, 480));
    EXPECT_EQ (model.identity().name, "Vox");

    // A partial copy that names the switches takes them.
    model.restoreDocument (parse (R"({"partial": true, "mute": false, "solo": true})"), iconCount);
    EXPECT_FALSE (model.switches().mute);
    EXPECT_TRUE (model.switches().solo);
}

TEST (ChannelModel, badInputKeepsOrDefaultsAndNeverTakesNonsense)
{
    ChannelModel model (0, 1);
    model.restoreDocument (parse (savedChannel), iconCount);
    const auto held = juce::JSON::toString (model.writeDocument(), true);

    for (const auto& notAnObject : { juce::var(), juce::var (3), juce::var ("text"), parse ("[1, 2]") })
        model.restoreDocument (notAnObject, iconCount);
    EXPECT_EQ (juce::JSON::toString (model.writeDocument(), true), held);

    // An icon outside the table and an empty name keep theirs; a group that is not a finite number is none.
    auto doc = parse (R"({"icon": 999, "name": "", "vcaNum": 5, "vcaCollapsed": true, "settings": {}})");
    doc.getDynamicObject()->setProperty ("group", std::numeric_limits<double>::infinity());
    model.restoreDocument (doc, iconCount);
    EXPECT_EQ (model.identity().icon, 12);
    EXPECT_EQ (model.identity().name, "Vox");
    EXPECT_EQ (model.identity().group, 0);
    // VCA numbers and folds belong to heads only.
    EXPECT_EQ (model.links().vcaNum, 0);
    EXPECT_FALSE (model.links().vcaCollapsed);

    // The remote on a VCA folder head leaves its fader alone; slot words take plain digits 0..3 only.
    model.restoreDocument (parse (R"({"vcaHead": true, "vcaFolder": true, "settings": {"fader": -5, "insertId": [7]}})"), iconCount);
    model.setFaderFromRemote (0.0);
    EXPECT_DOUBLE_EQ (model.settings().fader, -5.0);
    for (const char* word : { "bypass+0", "bypass4", "bypass-1", "bypass000" })
        model.applyLearnTarget (word, 127, true);
    EXPECT_FALSE (model.settings().insertBypassed[0]);
    model.applyLearnTarget ("bypass", 127, true);
    EXPECT_TRUE (model.settings().insertBypassed[0]);
}

TEST (ChannelModel, theMidiInputAndMeterSourceSurviveASaveAndRestoreWithinTheirRanges)
{
    struct Case
    {
        const char* port;
        int channel, meterSource;
        int savedChannel, savedMeterSource;
    };
    // Values out of range are clamped as a file's are: channel 0 (all) .. 16, source input .. post fader.
    const Case cases[] = {
        { "", 0, 2, 0, 2 },
        { "*", 16, 0, 16, 0 },
        { "hw:1,0,0", 5, 1, 5, 1 },
        { "Keys", 20, 7, 16, 2 },
        { "Keys", -3, -1, 0, 0 },
        { "Keys", std::numeric_limits<int>::min(), 99, 0, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.port) + " " + juce::String (c.channel) + " " + juce::String (c.meterSource));
        ChannelModel model (1, 2);
        Recorder heard;
        model.addListener (&heard);
        model.setMidiInput (c.port, c.channel);
        ChannelModelTestAccess::setMeterSource (model, c.meterSource);
        EXPECT_EQ (model.settings().midiPort, c.port);
        EXPECT_EQ (model.settings().midiChannel, c.savedChannel);
        EXPECT_EQ (model.settings().meterSrc, c.savedMeterSource);
        for (const int aspects : heard.calls)
            EXPECT_EQ (aspects, (int) ChannelModel::settingsAspect);

        // Saved as a project does (through JSON text) and restored into a fresh channel.
        const auto text = juce::JSON::toString (model.writeDocument(), true);
        ChannelModel restored (1, 2);
        restored.restoreDocument (juce::JSON::parse (text), iconCount);
        EXPECT_EQ (restored.settings().midiPort, c.port);
        EXPECT_EQ (restored.settings().midiChannel, c.savedChannel);
        EXPECT_EQ (restored.settings().meterSrc, c.savedMeterSource);
        EXPECT_EQ (restored.settings(), model.settings());
        model.removeListener (&heard);
    }

    // Setting what the model holds notifies nothing; a file's out-of-range values are clamped.
    ChannelModel model (1, 1);
    Recorder heard;
    model.addListener (&heard);
    model.setMidiInput ({}, 0);
    ChannelModelTestAccess::setMeterSource (model, 2);
    EXPECT_TRUE (heard.calls.empty());
    model.restoreDocument (parse (R"({"settings": {"midiPort": 7, "midiChannel": 40, "meterSrc": -4}})"), iconCount);
    EXPECT_EQ (model.settings().midiPort, "") << "a port that is not a string is none";
    EXPECT_EQ (model.settings().midiChannel, 16);
    EXPECT_EQ (model.settings().meterSrc, 0);
    model.removeListener (&heard);
}

TEST (ChannelModel, filterSidechainsSurviveASaveAndRestoreClampedToTheirRanges)
{
    using Sc = ChannelSettings::FilterSc;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        int filter;
        Sc set, held;
    };
    const Case cases[] = {
        { 0, { 3, 40.0, 2.0, -20.0, 10.0, 250.0 }, { 3, 40.0, 2.0, -20.0, 10.0, 250.0 } },
        { 1, { 5003, 150.0, 9.0, 5.0, 0.0, 5000.0 }, { 5003, 100.0, 6.0, 0.0, 1.0, 3000.0 } },
        { 0, { 102, -150.0, 0.1, -80.0, 500.0, 1.0 }, { 102, -100.0, 0.5, -60.0, 200.0, 10.0 } },
        // A number that is not finite takes its default.
        { 1, { 4, nan, inf, -inf, nan, nan }, { 4, 0.0, 3.0, -34.0, 15.0, 400.0 } },
        // A source that names no key channel reads as none, as a document's does.
        { 0, { -5, 40.0, 2.0, -20.0, 10.0, 250.0 }, { 0, 40.0, 2.0, -20.0, 10.0, 250.0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.filter) + " " + juce::String (c.set.src));
        ChannelModel model (0, 2);
        Recorder heard;
        model.addListener (&heard);
        EXPECT_TRUE (model.setFilterSidechain (c.filter, c.set));
        const auto& held = c.filter == 0 ? model.settings().hpfSc : model.settings().lpfSc;
        const auto& other = c.filter == 0 ? model.settings().lpfSc : model.settings().hpfSc;
        EXPECT_EQ (held, c.held);
        EXPECT_EQ (other, Sc {}) << "the other filter keeps its own";
        EXPECT_EQ (heard.calls, (std::vector<int> { ChannelModel::settingsAspect }));
        EXPECT_FALSE (model.setFilterSidechain (c.filter, c.held)) << "what it holds changes nothing";

        const auto text = juce::JSON::toString (model.writeDocument(), true);
        ChannelModel restored (0, 2);
        restored.restoreDocument (juce::JSON::parse (text), iconCount);
        EXPECT_EQ (restored.settings(), model.settings());
        model.removeListener (&heard);
    }
}

TEST (ChannelModel, theEightSendsSurviveASaveAndTheShownOnesAreWhatTheSyncReads)
{
    using Live = ChannelModel::Live;
    using Send = ChannelModel::Send;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr int shownAndLive = ChannelModel::settingsAspect | ChannelModel::liveAspect;
    struct Case
    {
        int k;
        Send set;
        /** What the model holds after it; nothing when the change is refused. */
        std::optional<Send> held;
        int aspects;
    };
    const Case cases[] = {
        { 0, { 11, -12.0, true, false }, Send { 11, -12.0, true, false }, shownAndLive },
        { 3, { 2, 20.0, false, true }, Send { 2, 12.0, false, true }, shownAndLive },
        { 1, { 1, -96.0, false, true }, Send { 1, -96.0, false, true }, ChannelModel::settingsAspect },
        { 5, { 6012, -130.0, true, true }, Send { 6012, -96.0, true, true }, ChannelModel::settingsAspect },
        { 7, { 3, nan, true, false }, std::nullopt, 0 },
        { 8, { 3, -6.0, true, false }, std::nullopt, 0 },
        { -1, { 3, -6.0, true, false }, std::nullopt, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("send " + juce::String (c.k));
        ChannelModel model (2, 1);
        Recorder heard;
        model.addListener (&heard);
        EXPECT_EQ (ChannelModelTestAccess::setSend (model, c.k, c.set), c.held.has_value());
        EXPECT_EQ (heard.calls, c.held ? std::vector<int> { c.aspects } : std::vector<int> {});
        model.removeListener (&heard);
        const auto held = c.held.value_or (Send {});
        EXPECT_EQ (model.send (c.k), c.k >= 0 && c.k < 8 ? held : Send {});
        if (c.k >= 0 && c.k < 4)
        {
            EXPECT_EQ (model.liveInt (Live::sendId, c.k), held.target);
            EXPECT_EQ (model.liveOn (Live::sendPre, c.k), held.pre);
            EXPECT_DOUBLE_EQ (model.live (Live::sendLevel, c.k), held.levelDb);
        }

        // Saved as a project does (through JSON text) and restored into a fresh channel.
        const auto text = juce::JSON::toString (model.writeDocument(), true);
        ChannelModel restored (2, 1);
        restored.restoreDocument (juce::JSON::parse (text), iconCount);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (restored.send (k), model.send (k)) << k;
        EXPECT_EQ (restored.settings(), model.settings());
    }

    // A shown send's control writes its live value: that is the settings' send; the mute's live
    // value is its button's and leaves the send's mute to setSendMuted.
    ChannelModel model (0, 1);
    Recorder heard;
    model.addListener (&heard);
    ChannelModelTestAccess::setLive (model, Live::sendId, 1, 4.0);
    ChannelModelTestAccess::setLive (model, Live::sendLevel, 1, -20.0);
    ChannelModelTestAccess::setLive (model, Live::sendPre, 1, 1.0);
    ChannelModelTestAccess::setLive (model, Live::sendMute, 1, 1.0);
    ChannelModelTestAccess::setLive (model, Live::sendLevel, 1, nan);
    EXPECT_EQ (model.send (1), (Send { 4, -20.0, true, false }));
    EXPECT_EQ (heard.calls, (std::vector<int> { shownAndLive, shownAndLive, shownAndLive, ChannelModel::liveAspect, ChannelModel::liveAspect }));
    heard.calls.clear();
    EXPECT_TRUE (ChannelModelTestAccess::setSendMuted (model, 1, true));
    EXPECT_FALSE (ChannelModelTestAccess::setSendMuted (model, 1, true));
    EXPECT_TRUE (model.send (1).muted);
    // The next change of the send brings the level's live value back from the one not finite.
    EXPECT_EQ (heard.calls, (std::vector<int> { shownAndLive }));
    EXPECT_DOUBLE_EQ (model.live (Live::sendLevel, 1), -20.0);

    // The pre/post alone, as the send's menu and a restore set it: a shown send's live value
    // moves with it, a hidden send's change tells of the settings alone, and a send out of
    // range changes nothing.
    heard.calls.clear();
    EXPECT_TRUE (ChannelModelTestAccess::setSendPre (model, 1, false));
    EXPECT_FALSE (ChannelModelTestAccess::setSendPre (model, 1, false));
    EXPECT_EQ (model.send (1), (Send { 4, -20.0, false, true }));
    EXPECT_FALSE (model.liveOn (Live::sendPre, 1));
    EXPECT_TRUE (ChannelModelTestAccess::setSendPre (model, 6, true));
    EXPECT_TRUE (model.send (6).pre);
    EXPECT_FALSE (ChannelModelTestAccess::setSendPre (model, 8, true));
    EXPECT_EQ (heard.calls, (std::vector<int> { shownAndLive, ChannelModel::settingsAspect }));
    model.removeListener (&heard);
}

TEST (ChannelModel, theInsertSlotsIdsAndBypassAreWhatTheSyncReadsForTheShownOnes)
{
    using Live = ChannelModel::Live;
    constexpr int shownAndLive = ChannelModel::settingsAspect | ChannelModel::liveAspect;
    struct Case
    {
        int k, id;
        bool bypassed, taken;
        int aspects;
    };
    const Case cases[] = {
        { 0, 7, true, true, shownAndLive },
        { 3, 49, false, true, shownAndLive },
        { 6, 0x40000123, true, true, ChannelModel::settingsAspect },
        { 8, 7, true, false, 0 },
        { -1, 7, true, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("slot " + juce::String (c.k));
        ChannelModel model (0, 1);
        Recorder heard;
        model.addListener (&heard);
        EXPECT_EQ (ChannelModelTestAccess::setInsertSlot (model, c.k, c.id, c.bypassed), c.taken);
        EXPECT_EQ (heard.calls, c.taken ? std::vector<int> { c.aspects } : std::vector<int> {});
        EXPECT_FALSE (ChannelModelTestAccess::setInsertSlot (model, c.k, c.taken ? c.id : 1, c.taken && c.bypassed)) << "what it holds";
        model.removeListener (&heard);
        if (c.taken)
        {
            EXPECT_EQ (model.settings().insertId[(size_t) c.k], c.id);
            EXPECT_EQ (model.settings().insertBypassed[(size_t) c.k], c.bypassed);
        }
        if (c.k >= 0 && c.k < 4)
        {
            EXPECT_EQ (model.liveInt (Live::insertId, c.k), c.id);
            EXPECT_EQ (model.liveOn (Live::bypass, c.k), c.bypassed);
        }
        // Saved and restored, a hidden slot widening the arrays.
        ChannelModel restored (0, 1);
        restored.restoreDocument (juce::JSON::parse (juce::JSON::toString (model.writeDocument(), true)), iconCount);
        EXPECT_EQ (restored.settings(), model.settings());
    }

    // A shown slot's chooser and bypass button write their live values: those are the slot's.
    ChannelModel model (0, 1);
    ChannelModelTestAccess::setLive (model, Live::insertId, 2, 12.0);
    ChannelModelTestAccess::setLive (model, Live::bypass, 2, 1.0);
    EXPECT_EQ (model.settings().insertId[2], 12);
    EXPECT_TRUE (model.settings().insertBypassed[2]);

    // The bypass alone, as the slot's button and a failed plug-in set it: the effect id stays.
    EXPECT_TRUE (ChannelModelTestAccess::setInsertBypassed (model, 2, false));
    EXPECT_FALSE (ChannelModelTestAccess::setInsertBypassed (model, 2, false));
    EXPECT_EQ (model.settings().insertId[2], 12);
    EXPECT_FALSE (model.liveOn (Live::bypass, 2));
    EXPECT_TRUE (ChannelModelTestAccess::setInsertBypassed (model, 7, true));
    EXPECT_TRUE (model.settings().insertBypassed[7]);
    EXPECT_FALSE (ChannelModelTestAccess::setInsertBypassed (model, 8, true));
    EXPECT_FALSE (ChannelModelTestAccess::setInsertBypassed (model, -1, true));
}

TEST (ChannelModel, remoteAndLearnedControlsReachOnlyTheFourShownSlotsAndSends)
{
    // The phone and a learned control name slots and sends 0..3, the ones a strip shows; the
    // hidden slots and sends 5-8 have no controls there, so no word reaches them. Every slot and
    // send is in use, so only the range of the word can refuse it.
    enum class Way
    {
        remoteToggle, // setToggleFromRemote (word, true), as {"c": "set", "p": word, "v": 1}
        remoteSend, // setSendLevelFromRemote (number, -6), as {"c": "send", "s": number}
        learnedPress, // applyLearnTarget (word, 127, press)
        learnedValue, // applyLearnTarget (word, 127, no press)
    };
    enum class Reach
    {
        nothing,
        slotBypass,
        sendLevel,
        sendMute
    };
    const struct
    {
        Way way;
        const char* word;
        int number;
        Reach reach;
        int k;
    } cases[] = {
        { Way::remoteToggle, "bypass", 0, Reach::slotBypass, 0 },
        { Way::remoteToggle, "bypass0", 0, Reach::slotBypass, 0 },
        { Way::remoteToggle, "bypass1", 0, Reach::slotBypass, 1 },
        { Way::remoteToggle, "bypass3", 0, Reach::slotBypass, 3 },
        { Way::remoteToggle, "bypass4", 0, Reach::nothing, 0 },
        { Way::remoteToggle, "bypass7", 0, Reach::nothing, 0 },
        { Way::remoteToggle, "bypass8", 0, Reach::nothing, 0 },
        { Way::learnedPress, "bypass2", 0, Reach::slotBypass, 2 },
        { Way::learnedPress, "bypass4", 0, Reach::nothing, 0 },
        { Way::learnedPress, "bypass5", 0, Reach::nothing, 0 },
        { Way::remoteSend, "", 0, Reach::sendLevel, 0 },
        { Way::remoteSend, "", 3, Reach::sendLevel, 3 },
        { Way::remoteSend, "", 4, Reach::nothing, 0 },
        { Way::remoteSend, "", 7, Reach::nothing, 0 },
        { Way::remoteSend, "", 8, Reach::nothing, 0 },
        { Way::learnedValue, "send3", 0, Reach::sendLevel, 3 },
        { Way::learnedValue, "send4", 0, Reach::nothing, 0 },
        { Way::learnedValue, "send7", 0, Reach::nothing, 0 },
        { Way::learnedPress, "sendmute1", 0, Reach::sendMute, 1 },
        { Way::learnedPress, "sendmute4", 0, Reach::nothing, 0 },
        { Way::learnedPress, "sendmute6", 0, Reach::nothing, 0 },
    };
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.word) + (c.way == Way::remoteSend ? "send " + juce::String (c.number) : juce::String());
        ChannelModel model (0, 1);
        for (int k = 0; k < ChannelSettings::numInserts; ++k)
            ASSERT_TRUE (ChannelModelTestAccess::setInsertSlot (model, k, 7 + k, false));
        for (int k = 0; k < ChannelSettings::numSends; ++k)
            ASSERT_TRUE (ChannelModelTestAccess::setSend (model, k, { 11 + k, -20.0, false, false }));
        auto expected = model.settings();
        const auto k = (size_t) c.k;
        switch (c.reach)
        {
            case Reach::slotBypass:
                expected.insertBypassed[k] = true;
                break;
            case Reach::sendLevel:
                expected.sendLevel[k] = c.way == Way::remoteSend ? -6.0 : ChannelModel::sendMaxDb;
                break;
            case Reach::sendMute:
                expected.sendMuted[k] = true;
                break;
            case Reach::nothing:
                break;
        }
        switch (c.way)
        {
            case Way::remoteToggle:
                model.setToggleFromRemote (c.word, true);
                break;
            case Way::remoteSend:
                model.setSendLevelFromRemote (c.number, -6.0);
                break;
            case Way::learnedPress:
            case Way::learnedValue:
                model.applyLearnTarget (c.word, 127, c.way == Way::learnedPress);
                break;
        }
        for (int slot = 0; slot < ChannelSettings::numInserts; ++slot)
            EXPECT_EQ (model.settings().insertBypassed[(size_t) slot], expected.insertBypassed[(size_t) slot]) << what << ": slot " << slot + 1;
        for (int send = 0; send < ChannelSettings::numSends; ++send)
            EXPECT_EQ (model.send (send), (ChannelModel::Send { 11 + send, expected.sendLevel[(size_t) send], false, expected.sendMuted[(size_t) send] }))
                << what << ": send " << send + 1;
        EXPECT_TRUE (model.settings() == expected) << what << ": nothing else changes";
    }
}

TEST (ChannelModel, aPastedDocumentTakesTheTargetsLinksAndKeepsTheRest)
{
    ChannelModel source (0, 3);
    source.restoreDocument (parse (savedChannel), iconCount);
    auto hidden = source.identity();
    hidden.hidden = true;
    source.setIdentity (hidden);
    const auto document = source.writeDocument();

    ChannelModel target (0, 5);
    ChannelModel::Links links;
    links.vcaHead = true;
    links.vcaNum = 3;
    links.vcaFolder = true;
    links.padsChannel = true;
    links.stackPrevOut = 2;
    target.setLinks (links);
    const auto targetDocument = target.writeDocument();

    auto pasted = document.clone();
    target.putLinksInto (*pasted.getDynamicObject());
    // Every link key is the target's, present where the target's document has it and absent
    // where it does not (the source's stackOf and vcaOf go).
    for (auto* key : { "stackOf", "stackHead", "stackParent", "padsChannel", "mediaChannel", "linkChannel", "stackCollapsed", "vstiCollapsed",
                       "stackPrevOut", "vcaHead", "vcaNum", "vcaOf", "vcaCollapsed", "vcaFolder" })
    {
        SCOPED_TRACE (key);
        EXPECT_EQ (pasted.hasProperty (key), targetDocument.hasProperty (key));
        EXPECT_EQ (pasted[key], targetDocument[key]);
    }
    // The rest is the source's, the hidden mark included.
    for (auto* key : { "name", "colour", "icon", "group", "hidden", "mute", "safe", "preset" })
        EXPECT_EQ (pasted[key], document[key]) << key;
    EXPECT_EQ (juce::JSON::toString (pasted["settings"]), juce::JSON::toString (document["settings"]));

    // Restored, it leaves the target linked as it was.
    target.restoreDocument (pasted, iconCount);
    EXPECT_EQ (target.links(), links);
}

TEST (ChannelModel, theFaderAndFilterSettersHoldTheControlsLawsAndTheSyncReadsThem)
{
    ChannelModel model (0, 1);
    using Live = ChannelModel::Live;

    // The fader in tenths within its range; a level that is not finite changes nothing.
    struct FaderCase
    {
        double given, held;
    };
    for (const auto& c : { FaderCase { -12.34, -12.3 }, FaderCase { 9.0, 6.0 }, FaderCase { -120.0, -96.0 },
                           FaderCase { std::numeric_limits<double>::quiet_NaN(), -96.0 }, FaderCase { 3.06, 3.1 } })
    {
        ChannelModelTestAccess::setFader (model, c.given);
        EXPECT_NEAR (model.settings().fader, c.held, 1e-9) << c.given;
        EXPECT_EQ (model.live (Live::fader), model.settings().fader);
    }

    // A filter moved past the other takes it along; both at once keep the low-pass at or above.
    struct FilterCase
    {
        const char* what;
        int filter;
        double hz, hpf, lpf;
    };
    for (const auto& c : { FilterCase { "high-pass up", 0, 150.0, 150.0, 20000.0 }, FilterCase { "low-pass below it", 1, 100.0, 100.0, 100.0 },
                           FilterCase { "high-pass past it", 0, 500.0, 500.0, 500.0 }, FilterCase { "out of range", 1, 1.0e6, 500.0, 20000.0 },
                           FilterCase { "not finite", 0, std::numeric_limits<double>::infinity(), 500.0, 20000.0 } })
    {
        ChannelModelTestAccess::setFilter (model, c.filter, c.hz);
        EXPECT_EQ (model.settings().hpf, c.hpf) << c.what;
        EXPECT_EQ (model.settings().lpf, c.lpf) << c.what;
        EXPECT_EQ (model.live (Live::hpf), c.hpf) << c.what;
    }
    ChannelModelTestAccess::setFilters (model, 8000.0, 2000.0);
    EXPECT_EQ (model.settings().hpf, 8000.0);
    EXPECT_EQ (model.settings().lpf, 8000.0);
    ChannelModelTestAccess::setFilters (model, std::numeric_limits<double>::quiet_NaN(), 12000.0);
    EXPECT_EQ (model.settings().hpf, 8000.0);
    EXPECT_EQ (model.settings().lpf, 12000.0);

    // The switches and the phase alone, each read by the sync.
    ChannelModelTestAccess::setSwitch (model, &ChannelModel::Switches::solo, true);
    ChannelModelTestAccess::setPhase (model, true);
    EXPECT_TRUE (model.liveOn (Live::solo));
    EXPECT_TRUE (model.liveOn (Live::inv));
    EXPECT_FALSE (model.switches().mute);
    const auto count = model.changeCount();
    EXPECT_FALSE (ChannelModelTestAccess::setSwitch (model, &ChannelModel::Switches::solo, true));
    EXPECT_EQ (model.changeCount(), count);
}

TEST (ChannelModel, theGainSendAndPanSettersHoldTheKnobsLawsAndTheSyncReadsThem)
{
    using Live = ChannelModel::Live;
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    ChannelModel model (0, 1);
    ChannelModelTestAccess::setSend (model, 2, { 3, -96.0, false, false });
    struct Case
    {
        const char* what;
        std::function<bool()> set;
        Live live;
        int slot;
        std::function<double()> held;
        double expected;
        bool changed;
    };
    const auto gain = [&]
    { return model.settings().inputGain; };
    const auto send2 = [&]
    { return model.settings().sendLevel[2]; };
    const auto pan = [&]
    { return model.settings().panValue; };
    const auto width = [&]
    { return model.settings().panWidth; };
    const std::vector<Case> cases {
        // The levels in the knobs' range and single precision, not stepped.
        { "gain", [&]
          { return ChannelModelTestAccess::setInputGain (model, -3.3); },
          Live::inputGain, 0, gain, (double) -3.3f, true },
        { "gain past its top", [&]
          { return ChannelModelTestAccess::setInputGain (model, 30.0); },
          Live::inputGain, 0, gain, 6.0, true },
        { "gain not finite", [&]
          { return ChannelModelTestAccess::setInputGain (model, nan); },
          Live::inputGain, 0, gain, 6.0, false },
        { "send", [&]
          { return ChannelModelTestAccess::setSendLevel (model, 2, -12.34); },
          Live::sendLevel, 2, send2, (double) -12.34f, true },
        { "send below its floor", [&]
          { return ChannelModelTestAccess::setSendLevel (model, 2, -200.0); },
          Live::sendLevel, 2, send2, -96.0, true },
        { "a hidden send", [&]
          { return ChannelModelTestAccess::setSendLevel (model, 4, 0.0); },
          Live::sendLevel, 2, send2, -96.0, false },
        // The pan and width in whole steps within their ranges.
        { "pan", [&]
          { return ChannelModelTestAccess::setPan (model, -30.5); },
          Live::pan, 0, pan, -31.0, true },
        { "pan past the right", [&]
          { return ChannelModelTestAccess::setPan (model, 250.0); },
          Live::pan, 0, pan, 100.0, true },
        { "pan held", [&]
          { return ChannelModelTestAccess::setPan (model, 99.6); },
          Live::pan, 0, pan, 100.0, false },
        { "pan not finite", [&]
          { return ChannelModelTestAccess::setPan (model, nan); },
          Live::pan, 0, pan, 100.0, false },
        { "width", [&]
          { return ChannelModelTestAccess::setPanWidth (model, 40.4); },
          Live::panWidth, 0, width, 40.0, true },
        { "width below none", [&]
          { return ChannelModelTestAccess::setPanWidth (model, -5.0); },
          Live::panWidth, 0, width, 0.0, true },
        { "Stereo Pan", [&]
          { return ChannelModelTestAccess::setPanMode (model, true); },
          Live::panMode, 0, [&]
          { return (double) model.settings().panMode; },
          1.0, true },
    };
    for (const auto& c : cases)
    {
        const auto before = model.changeCount();
        EXPECT_EQ (c.set(), c.changed) << c.what;
        EXPECT_EQ (model.changeCount() - before, c.changed ? 1u : 0u) << c.what << ": one notification for a change";
        EXPECT_EQ (c.held(), c.expected) << c.what;
        EXPECT_EQ (model.live (c.live, c.slot), c.expected) << c.what << ": what the sync reads";
    }
    EXPECT_EQ (model.settings().sendLevel[4], -96.0) << "the hidden send is left as it is";
}
