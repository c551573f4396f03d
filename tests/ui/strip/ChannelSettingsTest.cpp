// The settings record and its object: the reading rules (types, clamps, the
// migrations, numbers that are not finite), writing, the hidden slots 5 to 8,
// and capture -> write -> read agreeing on a strip that uses every part.

#include "mixer/ChannelSettings.h"
#include "effects/core/InsertEffect.h"
#include "plugins/HostedPluginEffect.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/StripControls.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/strip/StripInternals.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Turns JSON text or built objects into settings records and compares them field by field or as a
// whole, then does the same with records captured from a real strip. The plain tests feed
// ChannelSettings::read directly and check what it clamps, replaces with a default or migrates.
// The SettingsStrip tests set up a strip through its sections and its channel's model, capture it,
// and pass the capture through write and read. Comparison with == is the main check, so a field
// that is lost or altered on the way makes a test fail. Ids count from 1 as the default, while
// array indexes count from 0: insertId[4] is insert 5.
juce::var parse (const char* json)
{
    return juce::JSON::parse (juce::String (json));
}

ChannelSettings readJson (const char* json)
{
    return ChannelSettings::read (parse (json));
}

// The var takes shared ownership of the raw DynamicObject, so nothing here deletes it. Building
// objects this way also allows NaN and infinity, which JSON text cannot express.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (auto& [k, v] : properties)
        o->setProperty (k, v);
    return juce::var (o);
}

// The effect owns the fake instance. The tests pass the same code here as the one chosen in the
// insert slot, and the capture is expected to report that code as the slot's insertId.
std::unique_ptr<HostedPluginEffect> fakePlugin (const juce::String& id, int code)
{
    return std::make_unique<HostedPluginEffect> (std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse (id)), code,
                                                 false);
}
} // namespace

TEST (ChannelSettings, emptyObjectsAndOtherValuesReadAsTheDefaultRecord)
{
    const ChannelSettings defaults;
    // None of these holds a property to read: no value, an empty object, a number, a text and an
    // array. Each has to give the defaults instead of failing.
    for (const auto& v : { juce::var(), juce::var (new juce::DynamicObject()), juce::var (5), juce::var ("text"), parse ("[1, 2]") })
        EXPECT_TRUE (ChannelSettings::read (v) == defaults);
    // The loop above only shows that read agrees with the default constructor. These lines pin the
    // actual default values, which objects that leave a property out depend on.
    EXPECT_EQ (defaults.inputId, 1);
    EXPECT_EQ (defaults.extraAppHashes[6], -1);
    EXPECT_EQ (defaults.hpfSc, (ChannelSettings::FilterSc { 0, 0.0, 3.0, -34.0, 15.0, 400.0 }));
    EXPECT_EQ (defaults.meterSrc, 2);
}

TEST (ChannelSettings, readingTakesExpectedTypesAndClamps)
{
    // "faderMin" is present so that the migration of old fader levels stays out of the way, and
    // the fader shows the clamp alone: 10 becomes 6.
    auto s = readJson (R"({"fader": 10, "midiChannel": 20, "panMode": 5, "meterSrc": 7, "sendId": [0, 9000, 5],
                          "insertId": [0, -4, 7], "outputExtra": [-5, 3], "extraAppHashes": [5, "x", 7],
                          "phase": 1, "appMono": 1, "faderMin": -96.0})");
    EXPECT_EQ (s.fader, 6.0);
    EXPECT_EQ (s.midiChannel, 16);
    EXPECT_EQ (s.panMode, 1);
    EXPECT_EQ (s.meterSrc, 2);
    // Send ids are held within 1 to 8999, so 0 becomes 1 and 9000 becomes 8999. The array is one
    // entry short, and the missing fourth send gets the default 1.
    EXPECT_EQ ((std::array<int, 4> { s.sendId[0], s.sendId[1], s.sendId[2], s.sendId[3] }), (std::array<int, 4> { 1, 8999, 5, 1 }));
    EXPECT_EQ ((std::array<int, 3> { s.insertId[0], s.insertId[1], s.insertId[2] }), (std::array<int, 3> { 1, 1, 7 }));
    EXPECT_EQ (s.outputExtra, (std::array<int, 7> { 0, 3, 0, 0, 0, 0, 0 }));
    // An entry of the wrong type falls back to its default of -1 without closing the gap, so the 7
    // after "x" stays at index 2.
    EXPECT_EQ (s.extraAppHashes, (std::array<int, 7> { 5, -1, 7, -1, -1, -1, -1 }));
    EXPECT_FALSE (s.phase); // an integer is not a bool here
    EXPECT_TRUE (s.appMono); // but is converted here

    // The lower ends of the same ranges. A text for the fader is a wrong type, so the default 0.0
    // is used.
    auto low = readJson (R"({"midiChannel": -3, "panMode": -1, "fader": "loud"})");
    EXPECT_EQ (low.midiChannel, 0);
    EXPECT_EQ (low.panMode, 0);
    EXPECT_EQ (low.fader, 0.0);

    EXPECT_EQ (readJson (R"({"hpfSc": {}})").hpfSc, ChannelSettings::FilterSc {});
    const auto sc = readJson (R"({"hpfSc": {"src": 6000, "range": 0.1}})").hpfSc;
    // A source of 6000 is above both the channel codes and the Sum bus codes and ends at 4999; a
    // range of 0.1 is raised to its lower limit of 0.5.
    EXPECT_EQ (sc.src, 4999);
    EXPECT_EQ (sc.range, 0.5);
}

TEST (ChannelSettings, aSumBusKeySourceIsKeptAndOtherSourcesStayChannelCodes)
{
    // Regression: sources were clamped to 0..4999, which turned Sum bus 3 (5003) into channel 4999.
    const struct
    {
        // Sum bus n is stored as 5000 + n, and 5001 to 5384 pass unchanged. The neighbours on both
        // sides, 5000 and 5385, fall back to 4999, the highest channel code, and -7 is raised to
        // 0.
        int stored, read;
    } cases[] = { { 5003, 5003 }, { 5001, 5001 }, { 5384, 5384 }, { 5385, 4999 }, { 5000, 4999 }, { 102, 102 }, { 0, 0 }, { -7, 0 } };
    for (const auto& c : cases)
    {
        auto obj = object ({ { "lpfSc", object ({ { "src", c.stored } }) } });
        EXPECT_EQ (ChannelSettings::read (obj).lpfSc.src, c.read) << c.stored;
    }
}

TEST (ChannelSettings, numbersThatAreNotFiniteCountAsTheWrongType)
{
    // Regression: no clamp caught NaN, and a preset may hold <real>nan</real>.
    const ChannelSettings d;
    // NaN fails every ordered comparison, so a clamp made of comparisons can let it through. The
    // infinities would instead be clamped to a limit, whereas the rule tested here asks for the
    // default.
    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (bad);
        juce::Array<juce::var> four { bad, bad, bad, bad };
        auto sc = object ({ { "src", bad }, { "amount", bad }, { "range", bad }, { "thresh", bad }, { "attack", bad }, { "release", bad } });
        // The outer array has one entry per insert slot and the inner one holds that slot's
        // parameters, with good values on both sides of the bad one to show that positions are
        // kept.
        juce::Array<juce::var> params { juce::var (juce::Array<juce::var> { 0.5, bad, 2.0 }) };
        // Nearly every numeric or boolean property gets the bad value at once. "faderMin" stays
        // finite so that the old-level migration plays no part in the result.
        auto obj = object ({ { "inputId", bad }, { "inputGain", bad }, { "hpf", bad }, { "lpf", bad }, { "hpfSc", sc }, { "lpfSc", sc }, { "outputId", bad }, { "panValue", bad }, { "panWidth", bad }, { "fader", bad }, { "faderMin", -96.0 }, { "midiChannel", bad }, { "meterSrc", bad }, { "panMode", bad }, { "appMono", bad }, { "extraAppHashes", juce::var (four) }, { "extraInputIds", juce::var (four) }, { "outputExtra", juce::var (four) }, { "insertId", juce::var (four) }, { "insertBypassed", juce::var (four) }, { "insertNp", juce::var (four) }, { "insertParams", juce::var (params) }, { "sendId", juce::var (four) }, { "sendLevel", juce::var (four) }, { "sendPre", juce::var (four) }, { "sendMuted", juce::var (four) } });
        const auto s = ChannelSettings::read (obj);

        // The parameters are taken out before the comparison because they are meant to differ from
        // the defaults, and because a NaN never equals anything, itself included.
        auto withoutParams = s;
        withoutParams.insertParams = d.insertParams;
        EXPECT_TRUE (withoutParams == d);
        // A parameter value keeps its place (the next one keeps its index); applying skips it.
        ASSERT_EQ (s.insertParams[0].size(), 3u);
        EXPECT_EQ (s.insertParams[0][0], 0.5);
        // The infinities are expected to arrive as NaN too, so code that applies parameters has a
        // single marker to skip.
        EXPECT_TRUE (std::isnan (s.insertParams[0][1]));
        EXPECT_EQ (s.insertParams[0][2], 2.0);
    }
}

TEST (ChannelSettings, olderObjectsAreMigrated)
{
    // Fader and sends from before the -96 dB floor.
    EXPECT_EQ (readJson (R"({"fader": -60.0})").fader, -96.0);
    // The presence of "faderMin" tells the two formats apart. With it, -60 is a real level and
    // stays; without it, -60 was the bottom of the fader and becomes -96.
    EXPECT_EQ (readJson (R"({"fader": -60.0, "faderMin": -96.0})").fader, -60.0);
    const auto sends = readJson (R"({"sendLevel": [-60, -10]})").sendLevel;
    // Only the entry at the old floor moves: -60 becomes -96 and -10 stays. The two missing sends
    // read as -96.
    EXPECT_EQ ((std::array<double, 4> { sends[0], sends[1], sends[2], sends[3] }), (std::array<double, 4> { -96, -10, -96, -96 }));

    // Note values moved two places up: Tremolo (26) has its "Note" parameter at index 2.
    const char* tremolo = R"({"insertId": [26], "insertParams": [[1, 5, 5, 1]], "insertNp": [8]})";
    const auto migrated = readJson (tremolo).insertParams[0];
    // The 5 at index 2 becomes 7, while the 5 at index 1 is no note value and stays as it is.
    EXPECT_EQ (migrated, (std::vector<double> { 1, 5, 7, 1 }));
    // The move stops at 21: a value of 20 would otherwise become 22.
    EXPECT_EQ (readJson (R"({"insertId": [26], "insertParams": [[1, 5, 20]]})").insertParams[0][2], 21.0);
    auto current = parse (tremolo);
    // The property is set on the object that the var shares, so this changes current itself. With
    // "noteOrder" present the values count as already moved, and a second move would turn 5 into 7
    // wrongly.
    current.getDynamicObject()->setProperty ("noteOrder", 1);
    EXPECT_EQ (ChannelSettings::read (current).insertParams[0], (std::vector<double> { 1, 5, 5, 1 }));
}

TEST (ChannelSettings, writingKeepsTheFormatAndTheHiddenSlotsOnlyWhenUsed)
{
    ChannelSettings s;
    auto obj = ChannelSettings::write (s);
    // The order matters as well as the names, since the two string arrays are compared entry by
    // entry. A new property has to be added here at the place where write puts it.
    const juce::StringArray expectedKeys { "version", "noteOrder", "inputId", "extraAppHashes", "extraInputIds", "appMono", "inputGain",
                                           "midiPort", "midiChannel", "phase", "hpf", "lpf", "hpfSc", "lpfSc", "outputId", "outputExtra",
                                           "panValue", "panWidth", "panMode", "fader", "faderMin", "meterSrc", "insertId",
                                           "insertBypassed", "insertParams", "insertNp", "fmt", "insertPluginName", "insertPresetName",
                                           "insertPluginState", "sendId", "sendLevel", "sendPre", "sendMuted" };
    juce::StringArray keys;
    for (auto& p : obj.getDynamicObject()->getProperties())
        keys.add (p.name.toString());
    EXPECT_EQ (keys, expectedKeys);
    // The stored type is part of the format because read is strict about some types: a phase
    // written as the integer 1 would come back as false.
    EXPECT_TRUE (obj["fader"].isDouble());
    EXPECT_TRUE (obj["inputId"].isInt());
    EXPECT_TRUE (obj["phase"].isBool());
    EXPECT_EQ (obj["insertId"].size(), 4);
    EXPECT_EQ (obj["sendLevel"].size(), 4);

    // Insert 7 and send 6 lie among the hidden slots 5 to 8. One used slot there widens the arrays
    // from 4 to 8 entries, not just up to the slot in use.
    s.insertId[6] = 4;
    s.sendMuted[5] = true;
    obj = ChannelSettings::write (s);
    EXPECT_EQ (obj["insertId"].size(), 8);
    EXPECT_EQ (obj["sendMuted"].size(), 8);
    EXPECT_TRUE (ChannelSettings::read (obj) == s);
}

TEST (ChannelSettings, aHiddenInsertWidensOnlyTheInsertArraysAndAHiddenSendOnlyTheSendArrays)
{
    // The per-slot arrays form two groups, and each group has to keep one common width, so that an
    // index means the same slot in all arrays of the group.
    const char* const insertKeys[] = { "insertId", "insertBypassed", "insertParams", "insertNp", "insertPluginName", "insertPresetName",
                                       "insertPluginState" };
    const char* const sendKeys[] = { "sendId", "sendLevel", "sendPre", "sendMuted" };
    struct Case
    {
        const char* what;
        // Changes one thing in a default record, so that the widths written can be traced to that
        // change.
        std::function<void (ChannelSettings&)> use;
        int insertWidth, sendWidth;
    };
    // Each hidden-slot case uses a field other than the id where it can, because a slot without an
    // effect or a target may still hold a bypass, a state or a level that would be lost if only
    // the ids decided the width.
    const Case cases[] = {
        { "insert 5 effect", [] (ChannelSettings& s)
          { s.insertId[4] = 4; },
          8, 4 },
        { "insert 8 bypassed", [] (ChannelSettings& s)
          { s.insertBypassed[7] = true; },
          8, 4 },
        { "insert 6 parameters", [] (ChannelSettings& s)
          { s.insertParams[5] = { 1.0 }; },
          8, 4 },
        { "insert 7 plug-in state", [] (ChannelSettings& s)
          { s.insertPluginState[6] = "c3RhdGU="; },
          8, 4 },
        { "insert 5 preset name", [] (ChannelSettings& s)
          { s.insertPresetName[4] = "Warm"; },
          8, 4 },
        { "send 5 target", [] (ChannelSettings& s)
          { s.sendId[4] = 10; },
          4, 8 },
        { "send 8 level", [] (ChannelSettings& s)
          { s.sendLevel[7] = -10.0; },
          4, 8 },
        { "send 6 pre", [] (ChannelSettings& s)
          { s.sendPre[5] = true; },
          4, 8 },
        { "send 7 muted", [] (ChannelSettings& s)
          { s.sendMuted[6] = true; },
          4, 8 },
        { "inserts and sends 1 to 4 only", [] (ChannelSettings& s)
          {
              // Slot 4 is the last visible one, so using it must not widen anything.
              s.insertId[3] = 4;
              s.sendId[3] = 10;
          },
          4, 4 },
    };
    for (const auto& c : cases)
    {
        ChannelSettings s;
        c.use (s);
        const auto obj = ChannelSettings::write (s);
        for (auto* key : insertKeys)
            EXPECT_EQ (obj[key].size(), c.insertWidth) << c.what << ": " << key;
        for (auto* key : sendKeys)
            EXPECT_EQ (obj[key].size(), c.sendWidth) << c.what << ": " << key;
        // Reading back gives the same record at either width: slots that were not written return
        // as defaults, which is what they held.
        EXPECT_TRUE (ChannelSettings::read (obj) == s) << c.what;
    }
}

//==================================================================================================
struct SettingsStrip : StripFixture
{
};

TEST_F (SettingsStrip, captureWriteAndReadAgreeForAStripUsingEveryPart)
{
    auto& strip = make();
    StripInternals::of (strip).inputSection.setInputGain (-4.5f);
    StripControls::phaseButton (strip).setToggleState (true, juce::dontSendNotification);
    ChannelModelTestAccess::setFilter (strip.channel().model(), 0, 120.0);
    ChannelModelTestAccess::setFilter (strip.channel().model(), 1, 9000.0);
    // The values follow the record's order: source, amount, range, threshold, attack, release.
    // They have to lie within the limits that read applies, or the record read back would differ
    // from the captured one. 5003 is Sum bus 3.
    strip.setFilterScSettings (0, { 5003, 40.0, 2.0, -20.0, 10.0, 250.0 });
    strip.setFilterScSettings (1, { 102, -30.0, 1.5, -40.0, 5.0, 800.0 });
    StripInternals::of (strip).faderSection.setPanMode (true);
    StripInternals::of (strip).faderSection.setPan (-25.0f);
    StripInternals::of (strip).faderSection.setPanWidth (60.0f);
    // -7.3 has no exact binary form, so the trip through JSON text at the end holds only if the
    // text carries enough digits to give the same double back.
    ChannelModelTestAccess::setFader (strip.channel().model(), -7.3);
    ChannelModelTestAccess::setMeterSource (strip.channel().model(), 1);
    strip.channel().editIoExtras ([] (ChannelModel::IoExtras& x)
                                  {
                            x.extraAppHashes[0] = 0x1234567;
                            x.extraInputIds[3] = 5; });

    // The slot's item, its choice and the running effect are three separate steps. The item is
    // made sure of first so that there is an entry to choose, and the effect is then created from
    // the same code, 4.
    StripInternals::of (strip).insertsSection.ensureInsertSlotItem (0, 4, {});
    StripInternals::of (strip).insertsSection.setInsertSlotChoice (0, 4, false);
    strip.channel().setInsertEffect (0, Channel::effectCreator (4));
    strip.channel().effects()[0]->setParamClamped (0, -18.0f);
    StripInternals::of (strip).insertsSection.ensureInsertSlotItem (1, 26, {});
    // The last argument is the bypass, which the capture has to report for insert 2 as
    // insertBypassed[1].
    StripInternals::of (strip).insertsSection.setInsertSlotChoice (1, 26, true);
    strip.channel().setInsertEffect (1, Channel::effectCreator (26));
    strip.channel().effects()[1]->presetName = "Slow";
    const int pluginCode = 0x40001234;
    StripInternals::of (strip).insertsSection.ensureInsertSlotItem (2, pluginCode, "Fake");
    StripInternals::of (strip).insertsSection.setInsertSlotChoice (2, pluginCode, false);
    auto plugin = fakePlugin ("fake:Fake", pluginCode);
    // MemoryBlock's base64 text is JUCE's own form with the size in front, so it has to be decoded
    // by fromBase64Encoding, as is done below, and not by a standard base64 reader.
    plugin->setStateString (juce::MemoryBlock ("warm", 4).toBase64Encoding());
    strip.channel().setInsertEffect (2, std::move (plugin));

    const int sends[] = { 3, 10, 1, 1 };
    // The targets are chosen first and the levels set afterwards; sends 3 and 4 stay at the
    // default id 1.
    StripInternals::of (strip).sends.refreshSendChoices (sends, false);
    StripInternals::of (strip).sends.setSendLevel (0, -12.0f);
    ChannelModelTestAccess::setSendPre (strip.channel().model(), 0, true);
    StripInternals::of (strip).sends.setSendLevel (1, -3.0f);
    ChannelModelTestAccess::setSendMuted (strip.channel().model(), 1, true);

    const auto captured = strip.channel().captureSettings();
    EXPECT_EQ (captured.insertId[2], pluginCode);
    EXPECT_EQ (captured.insertPluginName[2], "Fake");
    juce::MemoryBlock state;
    // The state is compared after decoding, so this also shows that the capture holds the state
    // itself: a reference to the pool would not decode to "warm".
    state.fromBase64Encoding (captured.insertPluginState[2]);
    EXPECT_EQ (state.toString(), "warm");
    // The parameter count is stored next to the values and has to match what the effect in the
    // slot reports.
    EXPECT_EQ (captured.insertNp[0], strip.channel().effects()[0]->numParams());
    EXPECT_EQ (captured.insertParams[0][0], -18.0);
    EXPECT_EQ (captured.insertPresetName[1], "Slow");
    EXPECT_TRUE (captured.insertBypassed[1]);
    EXPECT_EQ (captured.sendId[1], 10);
    EXPECT_TRUE (captured.sendMuted[1]);
    EXPECT_EQ (captured.panMode, 1);
    EXPECT_EQ (captured.hpfSc.src, 5003);

    const auto readBack = ChannelSettings::read (ChannelSettings::write (captured));
    EXPECT_TRUE (readBack == captured);
    // And through JSON text, as the mixer document stores it.
    EXPECT_TRUE (ChannelSettings::read (juce::JSON::parse (ChannelSettings::compactText (ChannelSettings::write (captured)))) == captured);
}

TEST_F (SettingsStrip, aPartialObjectIsReadOverTheStripsOwnSettings)
{
    auto& strip = make();
    ChannelModelTestAccess::setFader (strip.channel().model(), -3.0);
    StripInternals::of (strip).faderSection.setPan (30.0f);
    // With "partial" set, the object is laid over the strip's own capture, so the pan of 30
    // survives although the object does not mention it.
    auto s = strip.channel().readSettingsOverCapture (parse (R"({"partial": true, "fader": -60})"));
    EXPECT_EQ (s.fader, -60.0); // the strip's own object brings "faderMin": no migration
    EXPECT_EQ (s.panValue, 30.0);
    // Without "partial" the object stands alone: the pan it leaves out becomes the default 0.0,
    // not the strip's 30.
    EXPECT_EQ (strip.channel().readSettingsOverCapture (parse (R"({"fader": -10})")).panValue, 0.0);
}

TEST_F (SettingsStrip, aPooledCaptureRefersToThePoolAndAFullOneNeverDoes)
{
    auto& strip = make();
    const int code = 0x40000077;
    StripInternals::of (strip).insertsSection.ensureInsertSlotItem (0, code, "Fake");
    StripInternals::of (strip).insertsSection.setInsertSlotChoice (0, code, false);
    auto plugin = fakePlugin ("fake:Fake", code);
    plugin->setStateString (juce::MemoryBlock ("abc", 3).toBase64Encoding());
    strip.channel().setInsertEffect (0, std::move (plugin));

    // A global switch, read at the time of each capture. It is set to true further down and stays
    // so for the rest of the test, which is why the later captures give full state even when the
    // strip remembers a reference.
    capturePluginStateInFull = false;
    // Kept for the end of the test, where it stands for a reference that the pool can still
    // resolve.
    const auto pooled = strip.channel().captureSettings().insertPluginState[0];
    EXPECT_TRUE (pooled.startsWith ("#ps:"));
    capturePluginStateInFull = true;
    EXPECT_FALSE (strip.channel().captureSettings().insertPluginState[0].startsWith ("#ps:"));

    // A plug-in that is not loaded keeps what the strip remembers, in the capture's form;
    // a reference the pool lost is no state.
    strip.channel().setInsertEffect (0, nullptr);
    auto& held = ChannelModelTestAccess::inserts (strip.channel().model());
    // rememberAbsent replaces the whole memory of the slot, so the values that should stay are
    // read from it and passed back in. Here only the name and the state are new.
    held.rememberAbsent (0, held.absentPluginId (0), "Fake", held.absentPresetName (0), "#ps:notinthepool");
    EXPECT_EQ (strip.channel().captureSettings().insertPluginState[0], "");
    held.rememberAbsent (0, held.absentPluginId (0), held.absentPluginName (0), held.absentPresetName (0), pooled);
    // The reference still resolves after the effect itself has been removed, and the capture puts
    // the full state in its place.
    EXPECT_EQ (strip.channel().captureSettings().insertPluginState[0], juce::MemoryBlock ("abc", 3).toBase64Encoding());
    // The name comes from the first rememberAbsent call; the second one handed it back unchanged.
    EXPECT_EQ (strip.channel().captureSettings().insertPluginName[0], "Fake");
}
