// The channel document and restoring it: the keys written, readTypeAndIndex,
// the parts filter, and restoreState / applySettings on a live strip
// (partial documents, editor sizes, plug-ins restored during their load,
// stored value layouts, channel types that take no input).

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "document/plist/Plist.h"
#include "effects/core/InsertEffect.h"
#include "plugins/HostedPluginEffect.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/TempDataFolder.h"
#include "ui/strip/ChannelDocument.h"
#include "ui/strip/StripInternals.h"

namespace
{
// JUCE returns a void value for text it cannot parse, so a typo in a literal reaches the code
// under test as an empty document rather than as an error.
juce::var parse (const juce::String& json)
{
    return juce::JSON::parse (json);
}

// Properties come back in the order they were added, so comparing the result with a list checks
// the order of the keys too. A value that is not an object gives an empty list.
juce::StringArray keysOf (const juce::var& v)
{
    juce::StringArray keys;
    if (auto* o = v.getDynamicObject())
        for (auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}

/** An effect with 12 parameters whose stored index j maps to 11 - j, with two extra values. */
struct MappedEffect : InsertEffect
{
    // The replacement effect creator in SetUp makes this effect for the same number, so the two
    // must change together.
    int typeCode() const override { return 99; }
    juce::String name() const override { return "Mapped"; }
    int numParams() const override { return 12; }
    // The index is ignored: all twelve parameters share one description, whose default of 0 is
    // what a skipped stored value leaves behind.
    const ParamInfo* paramInfo (int) const override
    {
        static const ParamInfo info { "P", 0.0f, 100.0f, 0.0f };
        return &info;
    }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}
    // The mapping is its own inverse: stored 2 goes to parameter 9 and stored 9 to parameter 2. A
    // list of ten stored values therefore leaves parameters 1 and 0 alone.
    int mapStoredParamIndex (int j) const override { return 11 - j; }
    int stateValueCount() const override { return 2; }
    // The index is not checked here or in the setter, so a caller has to stay below
    // stateValueCount().
    double stateValue (int i) const override { return extra[(size_t) i]; }
    void setStateValue (int i, double v) override { extra[(size_t) i] = v; }
    std::array<double, 2> extra {};
};

struct Restore : StripFixture
{
    // The creators are static members of Channel and outlive the test, so both are saved before
    // they are replaced.
    void SetUp() override
    {
        StripFixture::SetUp();
        savedCreator = Channel::pluginCreator;
        savedEffects = Channel::effectCreator;
        // Nothing is loaded here. The request is queued with its callback, and a test ends the
        // load when it chooses by calling done, which lets it restore, save or move slots in
        // between.
        Channel::pluginCreator = [this] (int code, std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done)
        { pending.push_back ({ code, std::move (done) }); };
        Channel::effectCreator = [this] (int code) -> std::unique_ptr<InsertEffect>
        {
            // Code 99 is served here; other codes go to the creator that was in place before, so
            // built-in effects such as insert 4 still work.
            if (code == 99)
            {
                auto effect = std::make_unique<MappedEffect>();
                effect->setParamsToDefaults();
                return effect;
            }
            return savedEffects (code);
        };
    }
    // The order matters. Callbacks of unfinished loads are dropped before the strips they may
    // refer to, and the strips go while the replaced creators are still in place. Those creators
    // capture this fixture, so they must be gone from Channel before it is destroyed.
    void TearDown() override
    {
        pending.clear();
        strips.clear();
        Channel::pluginCreator = savedCreator;
        Channel::effectCreator = savedEffects;
        StripFixture::TearDown();
    }

    // One load that has been asked for and not yet answered. Calling done with an effect delivers
    // the plug-in; calling it with a null pointer stands for a load that failed.
    struct Pending
    {
        int code;
        std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done;
    };
    // Entries stay after their callback has run, so the size counts the loads asked for since the
    // test began, in the order of the requests.
    std::vector<Pending> pending;
    decltype (Channel::pluginCreator) savedCreator;
    decltype (Channel::effectCreator) savedEffects;
    // As a member it exists before SetUp runs and lasts until after TearDown, so it covers the
    // whole life of the strips.
    testkit::TempDataFolder temp;
};
} // namespace

TEST_F (Restore, theDocumentWritesItsKeysAndOnlyTheOptionalOnesThatHold)
{
    auto& s = make (ChannelStrip::Aux, 3);
    s.channel().setIdentityField (&ChannelModel::Identity::colour, 0);
    // With an empty preset name the optional "preset" key is left out, as the list of keys below
    // expects.
    s.channel().model().setPresetName ({});
    auto doc = s.channel().writeIdentity();
    // The colour is written as hexadecimal text without leading zeros, so 0 becomes "0" and not
    // eight digits.
    EXPECT_EQ (doc["colour"].toString(), "0");
    EXPECT_EQ (keysOf (doc), (juce::StringArray { "type", "index", "name", "colour", "icon", "group", "mute", "solo", "safe", "arm", "settings" }));

    s.channel().setIdentityField (&ChannelModel::Identity::colour, 0xff000000);
    s.channel().setLink (&ChannelModel::Links::vcaFolder, true); // not a VCA master: not written
    s.channel().setLink (&ChannelModel::Links::stackOf, 2);
    // A height without a width does not count as a stored size, so this must not bring "fxWin"
    // into the document.
    s.channel().model().setEditorSize (0, { 0, 300 });
    doc = s.channel().writeIdentity();
    EXPECT_EQ (doc["colour"].toString(), "ff000000");
    EXPECT_FALSE (doc.getDynamicObject()->hasProperty ("vcaFolder"));
    EXPECT_FALSE (doc.getDynamicObject()->hasProperty ("fxWin")); // width 0 only
    EXPECT_EQ ((int) doc["stackOf"], 2);

    // Slot 0 is cleared so that the height of 300 set above does not turn up in the list.
    s.channel().model().setEditorSize (0, { 0, 0 });
    s.channel().model().setEditorSize (2, { 640, 480 });
    // The sizes are one flat list of width and height pairs, so slot k sits at 2k and 2k + 1: slot
    // 2 fills positions 4 and 5. Once one slot has a size, the empty ones are written as zeros to
    // hold their places.
    EXPECT_EQ (juce::JSON::toString (s.channel().writeIdentity()["fxWin"], true), "[0, 0, 0, 0, 640, 480, 0, 0]");
}

TEST (ChannelDocument, readTypeAndIndexAcceptsOnlyChannels)
{
    ChannelStrip::ChannelType type = ChannelStrip::Audio;
    int index = 7;
    // In turn: a type above the last one, a negative type, an index of 0 (indices start at 1), a
    // document that is no object, and a missing type.
    for (const auto* bad : { R"({"type": 5, "index": 1})", R"({"type": -1, "index": 2})", R"({"type": 0, "index": 0})", R"([1])",
                             R"({"index": 3})" })
        EXPECT_FALSE (ChannelStrip::readTypeAndIndex (parse (bad), type, index)) << bad;
    // A refused document must leave the caller's index as it was, so 7 has survived all five
    // calls.
    EXPECT_EQ (index, 7);
    EXPECT_TRUE (ChannelStrip::readTypeAndIndex (parse (R"({"type": 4, "index": 1})"), type, index));
    EXPECT_EQ (type, ChannelStrip::Master);
    EXPECT_EQ (index, 1);
}

TEST (ChannelDocument, applyMaskKeepsAllCopiesPartsOrKeepsOnlyKeysOfNoPart)
{
    const auto doc = parse (R"({"type": 0, "index": 1, "name": "Vox", "colour": "ff00ff00", "icon": 3, "group": 2, "arm": true,
        "mute": true, "preset": "Warm", "fxWin": [1, 2, 0, 0, 0, 0, 0, 0], "stackOf": 4,
        "settings": {"version": 1, "noteOrder": 1, "fmt": 2, "extraInputIds": [0], "fader": -3.0, "insertId": [4], "meterSrc": 1,
                     "inputId": 9, "sendId": [2]}})");
    // Bit n of the mask keeps part n, and 63 sets all six bits. Nothing has to be removed then, so
    // the input itself comes back, and a caller that changes the result changes its own document.
    EXPECT_EQ (PresetParts::applyMask (doc, 63).getDynamicObject(), doc.getDynamicObject()); // the same object

    // 62 is 111110 in binary: part 0 is off and the other five are on.
    const auto without = PresetParts::applyMask (doc, 62);
    EXPECT_NE (without.getDynamicObject(), doc.getDynamicObject());
    // "preset" is in no part's list, yet it goes as well: a document with a part taken out no
    // longer stands for the whole preset.
    for (auto* key : { "name", "colour", "icon", "preset" })
        EXPECT_FALSE (without.getDynamicObject()->hasProperty (key)) << key;
    // Both levels are marked, because the document and the settings inside it are each read with
    // their own flag.
    EXPECT_TRUE ((bool) without["partial"]);
    EXPECT_TRUE ((bool) without["settings"]["partial"]);
    EXPECT_EQ (doc["name"].toString(), "Vox"); // the input is untouched

    // With no part ticked, what stays is the keys that belong to no part, in their old order, with
    // "partial" added last. "mute" and "fxWin" go although they sit outside the settings, since
    // the fader and insert parts list them.
    const auto none = PresetParts::applyMask (doc, 0);
    EXPECT_EQ (keysOf (none), (juce::StringArray { "type", "index", "group", "arm", "stackOf", "settings", "partial" }));
    EXPECT_EQ (keysOf (none["settings"]), (juce::StringArray { "version", "noteOrder", "fmt", "extraInputIds", "partial" }));

    // Settings that are not an object pass through unchanged, while the document around them is
    // still filtered and marked.
    const auto flat = PresetParts::applyMask (parse (R"({"type": 0, "settings": 5})"), 1);
    EXPECT_EQ ((int) flat["settings"], 5);
    EXPECT_TRUE ((bool) flat["partial"]);
}

TEST (ChannelDocument, eachPresetPartCarriesTheKeysItAlwaysCarried)
{
    // The keys of each part as they were listed by hand (the order is not kept: the filter
    // removes keys by name).
    const std::vector<juce::StringArray> parts {
        { "name", "colour", "icon" },
        { "fader", "faderMin", "panValue", "panWidth", "panMode", "mute", "solo", "safe" },
        { "inputId", "extraAppHashes", "appMono", "inputGain", "midiPort", "midiChannel", "phase", "hpf", "lpf", "hpfSc", "lpfSc",
          "outputId", "outputExtra" },
        { "insertId", "insertBypassed", "insertParams", "insertNp", "insertPluginName", "insertPluginState", "insertPresetName", "fxWin" },
        { "sendId", "sendLevel", "sendPre", "sendMuted" },
        { "meterSrc" },
    };
    const auto& list = PresetParts::list();
    // This has to stop the test on a mismatch, because the loop below indexes both lists with the
    // same counter.
    ASSERT_EQ (list.size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
    {
        // The expected keys are copied because sorting works in place and the table is const.
        juce::StringArray keys, expected (parts[i]);
        for (const auto& key : list[i].keys)
            keys.add (key);
        keys.sort (false);
        expected.sort (false);
        EXPECT_EQ (keys.joinIntoString (" "), expected.joinIntoString (" ")) << "part " << i;
    }
}

// Every control a preset part carries, through the settings a preset saves and a channel reads:
// the control's value moved on the source reaches the target with its own part ticked alone and
// with no other part. Parts: 1 fader and pan, 2 input and output, 3 inserts, 4 sends, 5 meter
// source (part 0 is the name, colour and icon; the switches are no settings).
TEST (ChannelDocument, eachControlIsCarriedByItsOwnPresetPartAndByNoOther)
{
    // One control: move sets its value on the source, and moved tells whether settings hold that
    // value. The lambdas capture nothing, which is what lets them convert to plain function
    // pointers.
    struct Row
    {
        const char* control;
        int part;
        void (*move) (ChannelSettings&);
        bool (*moved) (const ChannelSettings&);
    };
    // Each value must differ from what a new channel holds, or moved would be true for parts that
    // do not carry it. The numbers are compared exactly, so the fractions used, such as -6.5 and
    // 3.5, are ones that binary floating point stores without rounding.
    const Row rows[] = {
        { "fader", 1, [] (ChannelSettings& s)
          { s.fader = -6.5; },
          [] (const ChannelSettings& s)
          { return s.fader == -6.5; } },
        { "pan", 1, [] (ChannelSettings& s)
          { s.panValue = 30.0f; },
          [] (const ChannelSettings& s)
          { return s.panValue == 30.0f; } },
        { "pan width", 1, [] (ChannelSettings& s)
          { s.panWidth = 40.0f; },
          [] (const ChannelSettings& s)
          { return s.panWidth == 40.0f; } },
        { "pan mode", 1, [] (ChannelSettings& s)
          { s.panMode = 1; },
          [] (const ChannelSettings& s)
          { return s.panMode == 1; } },
        { "input gain", 2, [] (ChannelSettings& s)
          { s.inputGain = 3.5f; },
          [] (const ChannelSettings& s)
          { return s.inputGain == 3.5f; } },
        { "phase", 2, [] (ChannelSettings& s)
          { s.phase = true; },
          [] (const ChannelSettings& s)
          { return s.phase; } },
        { "input", 2, [] (ChannelSettings& s)
          { s.inputId = 5; },
          [] (const ChannelSettings& s)
          { return s.inputId == 5; } },
        { "output", 2, [] (ChannelSettings& s)
          { s.outputId = 12; },
          [] (const ChannelSettings& s)
          { return s.outputId == 12; } },
        { "high pass", 2, [] (ChannelSettings& s)
          { s.hpf = 120.0; },
          [] (const ChannelSettings& s)
          { return s.hpf == 120.0; } },
        { "low pass", 2, [] (ChannelSettings& s)
          { s.lpf = 9000.0; },
          [] (const ChannelSettings& s)
          { return s.lpf == 9000.0; } },
        { "high pass sidechain", 2, [] (ChannelSettings& s)
          { s.hpfSc.amount = 40.0; },
          [] (const ChannelSettings& s)
          { return s.hpfSc.amount == 40.0; } },
        { "low pass sidechain", 2, [] (ChannelSettings& s)
          { s.lpfSc.amount = -40.0; },
          [] (const ChannelSettings& s)
          { return s.lpfSc.amount == -40.0; } },
        { "insert", 3, [] (ChannelSettings& s)
          { s.insertId[2] = 4; },
          [] (const ChannelSettings& s)
          { return s.insertId[2] == 4; } },
        { "insert bypass", 3, [] (ChannelSettings& s)
          { s.insertBypassed[1] = true; },
          [] (const ChannelSettings& s)
          { return s.insertBypassed[1]; } },
        { "send", 4, [] (ChannelSettings& s)
          { s.sendId[1] = 3; },
          [] (const ChannelSettings& s)
          { return s.sendId[1] == 3; } },
        { "send level", 4, [] (ChannelSettings& s)
          { s.sendLevel[0] = -12.0f; },
          [] (const ChannelSettings& s)
          { return s.sendLevel[0] == -12.0f; } },
        { "send mute", 4, [] (ChannelSettings& s)
          { s.sendMuted[2] = true; },
          [] (const ChannelSettings& s)
          { return s.sendMuted[2]; } },
        { "send pre", 4, [] (ChannelSettings& s)
          { s.sendPre[3] = true; },
          [] (const ChannelSettings& s)
          { return s.sendPre[3]; } },
        { "meter source", 5, [] (ChannelSettings& s)
          { s.meterSrc = 0; },
          [] (const ChannelSettings& s)
          { return s.meterSrc == 0; } },
    };
    for (const auto& row : rows)
    {
        // New channels for each row keep one control's value from showing up in the next row's
        // checks.
        Channel from (ChannelTypes::Audio, 1), to (ChannelTypes::Audio, 2);
        auto s = from.settings();
        row.move (s);
        ChannelModelTestAccess::setSettings (from.model(), s);
        // This is the settings object alone, without the channel document around it. The filter
        // has to work on that form too, finding the keys at the top level.
        const auto saved = Channel::writeSettings (from.captureSettings());
        for (int part = 0; part < PresetParts::numParts; ++part)
        {
            // One bit at a time: the fader is in part 1, so it must arrive with mask 2 and with
            // none of 1, 4, 8, 16 and 32. Keys the filter removed are filled from what the target
            // channel holds, which is why an uncarried control shows as not moved.
            const auto read = to.readSettingsOverCapture (PresetParts::applyMask (saved, 1u << part));
            EXPECT_EQ (row.moved (read), part == row.part) << row.control << ", part " << part << " alone";
        }
        // The unfiltered settings guard against a row that passes the other parts merely because
        // its value is never saved at all.
        EXPECT_TRUE (row.moved (to.readSettingsOverCapture (saved))) << row.control << ", every part";
    }
}

TEST_F (Restore, aPartialDocumentLeavesTheButtonsAndSizesItDoesNotCarry)
{
    auto& s = make();
    StripControls::muteButton (s).setToggleState (true, juce::dontSendNotification);
    s.channel().model().setEditorSize (1, { 400, 300 });
    // Neither "mute" nor "fxWin" is in this document, so both must stay, while the fader it does
    // carry is applied.
    s.restoreState (parse (R"({"partial": true, "settings": {"partial": true, "fader": -5.0}})"));
    EXPECT_TRUE (StripControls::muteButton (s).getToggleState());
    EXPECT_EQ (StripInternals::of (s).insertsSection.insertEditorSize (1), std::make_pair (400, 300));
    EXPECT_EQ (StripControls::fader (s).getValue(), -5.0);

    // A key that is present counts even when it is false: mute is switched off here, while the
    // missing "arm" leaves its button as it was.
    s.restoreState (parse (R"({"partial": true, "mute": false, "solo": true})"));
    EXPECT_FALSE (StripControls::muteButton (s).getToggleState());
    EXPECT_TRUE (StripControls::soloButton (s).getToggleState());
    EXPECT_FALSE (StripControls::armButton (s).getToggleState());

    // Not partial: fxWin of three elements sets slot 0 only; no fxWin clears every size.
    for (int k = 0; k < 4; ++k)
        s.channel().model().setEditorSize (k, { 9, 9 });
    // The third number is a width without its height, so slot 1 gets no size from it. It does not
    // keep its 9 by 9 either, because a full document replaces the sizes of all slots.
    s.restoreState (parse (R"({"fxWin": [640, 480, 700]})"));
    EXPECT_EQ (StripInternals::of (s).insertsSection.insertEditorSize (0), std::make_pair (640, 480));
    EXPECT_EQ (StripInternals::of (s).insertsSection.insertEditorSize (1), std::make_pair (0, 0));
    s.restoreState (parse (R"({"name": ""})"));
    EXPECT_EQ (StripInternals::of (s).insertsSection.insertEditorSize (0), std::make_pair (0, 0));

    // Identity: an empty name or colour keeps them, a missing group is 0, links only with their heads.
    s.setChannelName ("Keep");
    s.channel().setIdentityField (&ChannelModel::Identity::colour, 0xff112233);
    s.channel().setIdentityField (&ChannelModel::Identity::group, 4);
    // The document is not marked partial, so the missing group resets 4 to 0, whereas the empty
    // name and colour count as not given.
    s.restoreState (parse (R"({"name": "", "colour": "", "stackParent": 5, "vcaFolder": true, "vcaNum": 3})"));
    EXPECT_EQ (s.channel().identity().name, "Keep");
    EXPECT_EQ (s.channel().identity().colour, 0xff112233u);
    EXPECT_EQ (s.channel().identity().group, 0);
    EXPECT_EQ (s.channel().links().stackParent, 0);
    EXPECT_FALSE (s.channel().links().vcaFolder);
    EXPECT_EQ (s.channel().links().vcaNum, 0);
}

TEST_F (Restore, aDocumentWithoutPresetFindsThePresetHoldingItsSettingsOnce)
{
    auto& s = make();
    const auto folder = StripPresets::presetFolder (false);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ChannelSettings warm;
    warm.fader = -4.0;
    ASSERT_TRUE (writePlistFile (folder.getChildFile ("Warm.plist"), ChannelSettings::write (warm)));
    // The list has to be refreshed after the file is written, so that the box has an entry for the
    // preset to select.
    StripInternals::of (s).presets.refreshPresetList ({});
    // There is no "preset" key here, so the name has to be found by comparing settings. The file
    // holds default settings with the fader at -4, and this document reads to the same values.
    s.restoreState (parse (R"({"settings": {"fader": -4.0, "faderMin": -96.0}})"));
    EXPECT_EQ (StripInternals::of (s).presetBox.getText(), "Warm");
    EXPECT_EQ (StripInternals::of (s).presetBox.getTooltip().upToFirstOccurrenceOf ("\n", false, false), "Warm");

    // Touching the file makes it read again.
    warm.fader = -6.0;
    ASSERT_TRUE (writePlistFile (folder.getChildFile ("Warm.plist"), ChannelSettings::write (warm)));
    // Two writes in quick succession can carry the same file time, so it is moved five seconds
    // ahead to make the change certain to be seen.
    folder.getChildFile ("Warm.plist").setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    // Selecting another entry first keeps a "Warm" left over from above from passing for a new
    // match.
    StripInternals::of (s).presetBox.setSelectedId (1, juce::dontSendNotification); // "Default"
    // The file now holds -6, so the old value of -4 must match nothing. A preset list still
    // working from the first reading would select "Warm" here.
    s.restoreState (parse (R"({"settings": {"fader": -4.0, "faderMin": -96.0}})"));
    EXPECT_EQ (StripInternals::of (s).presetBox.getText(), "Default");
    s.restoreState (parse (R"({"settings": {"fader": -6.0, "faderMin": -96.0}})"));
    EXPECT_EQ (StripInternals::of (s).presetBox.getText(), "Warm");
}

TEST_F (Restore, aPluginRestoredTwiceDuringItsLoadLoadsOnceWithTheSecondState)
{
    auto& s = make();
    const int code = 0x40000555;
    // The length from strlen leaves out the terminating zero, so the state the plug-in receives
    // compares equal to the plain text.
    auto doc = [code] (const char* state)
    {
        return parse (juce::String (R"({"settings": {"insertId": [)") + juce::String (code) + R"(], "insertPluginName": ["Fake"],
            "insertPluginState": [")"
                      + juce::MemoryBlock (state, strlen (state)).toBase64Encoding() + R"("]}})");
    };
    s.restoreState (doc ("first"));
    // The load from the first restore is still open. The slot already waits for the same code, so
    // this must replace the waiting state and not ask for another load.
    s.restoreState (doc ("second"));
    // The count must hold before pending[0] is used.
    ASSERT_EQ (pending.size(), 1u);
    pending[0].done (std::make_unique<HostedPluginEffect> (std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse ("fake:Fake")),
                                                           code, false),
                     {});
    auto* hosted = dynamic_cast<HostedPluginEffect*> (s.channel().effects()[0].get());
    ASSERT_NE (hosted, nullptr);
    EXPECT_EQ (dynamic_cast<fakeplugins::FakeInstance*> (hosted->instance.get())->state, "second");

    // A pooled reference the pool lost is no state: the plug-in keeps its own.
    s.restoreState (parse (juce::String (R"({"settings": {"insertId": [)") + juce::String (code)
                           + R"(], "insertPluginState": ["#ps:lost"]}})"));
    EXPECT_EQ (dynamic_cast<fakeplugins::FakeInstance*> (hosted->instance.get())->state, "second");
    // The finished request is still in the list, so a second load would make this 2. The same code
    // in the same slot keeps its instance, which is also why the pointer taken above can still be
    // read.
    EXPECT_EQ (pending.size(), 1u);
}

TEST_F (Restore, aHostedPluginsPresetNameOutlastsItsLoadWhetherItArrivesOrNot)
{
    const int code = 0x40000556;
    const auto doc = parse (juce::String (R"({"settings": {"insertId": [)") + juce::String (code) + R"(], "insertPluginName": ["Fake"],
        "insertPluginState": ["c3RhdGU="], "insertPresetName": ["Lush"]}})");
    auto& arrives = make();
    auto& fails = make (ChannelStrip::Audio, 2);
    arrives.restoreState (doc);
    fails.restoreState (doc);
    // Requests are queued in the order of the restores: entry 0 belongs to the strip whose plug-in
    // arrives, entry 1 to the one whose load fails.
    ASSERT_EQ (pending.size(), 2u);
    // Saved while the plug-ins load, the slot keeps its name.
    for (auto* strip : { &arrives, &fails })
    {
        EXPECT_EQ (strip->channel().captureSettings().insertPresetName[0], "Lush");
        EXPECT_EQ (strip->channel().captureSettings().insertPluginName[0], "Fake");
    }
    pending[0].done (std::make_unique<HostedPluginEffect> (std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse ("fake:Fake")),
                                                           code, false),
                     {});
    // A null effect ends the load without a plug-in. The slot stays empty but must still remember
    // what it was meant to hold, so that saving the channel does not lose it.
    pending[1].done (nullptr, {});
    auto* hosted = dynamic_cast<HostedPluginEffect*> (arrives.channel().effects()[0].get());
    ASSERT_NE (hosted, nullptr);
    EXPECT_EQ (hosted->presetName, "Lush");
    EXPECT_EQ (fails.channel().effects()[0], nullptr);
    for (auto* strip : { &arrives, &fails })
    {
        // Reading over default settings means the names can come only from the document just
        // written, not from the strip.
        const auto again = ChannelModel::readSettingsOver ({}, strip->channel().writeIdentity()["settings"]);
        EXPECT_EQ (again.insertPresetName[0], "Lush");
        EXPECT_EQ (again.insertPluginName[0], "Fake");
    }
    // The name moves with its slot; a plug-in chosen afresh has no preset name of the one before.
    StripInternals::of (fails).slots.moveInsert (0, 1);
    EXPECT_EQ (fails.channel().captureSettings().insertPresetName[1], "Lush");
    // The new load is still open when the settings are captured, so the old preset name has to go
    // when the load starts and not when it ends. TearDown drops this request unanswered.
    fails.channel().startPluginLoad (1, code, "Fake", {}, {}, false);
    EXPECT_EQ (fails.channel().captureSettings().insertPresetName[1], "");
}

TEST_F (Restore, storedValuesMapThroughTheEffectAndSkipWhatIsNotFinite)
{
    auto& s = make();
    ChannelSettings settings;
    settings.insertId[1] = 99;
    // This count splits the list below: the first ten entries are parameters, and what follows are
    // the effect's extra values. Without it the 1.5 and 2.5 could not be told from parameters 10
    // and 11.
    settings.insertNp[1] = 10;
    for (int j = 0; j < 10; ++j)
        settings.insertParams[1].push_back (j * 10.0);
    settings.insertParams[1][3] = std::numeric_limits<double>::quiet_NaN();
    settings.insertParams[1].push_back (1.5); // extra values from index 10
    settings.insertParams[1].push_back (2.5);
    s.applySettings (settings);
    auto* effect = dynamic_cast<MappedEffect*> (s.channel().effects()[1].get());
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->getParam (11), 0.0f);
    // Stored index 2 holds 20 and maps to 11 - 2 = 9. In the same way index 9 with 90 reaches
    // parameter 2, and the NaN at index 3 would have gone to parameter 8.
    EXPECT_EQ (effect->getParam (9), 20.0f);
    EXPECT_EQ (effect->getParam (2), 90.0f);
    EXPECT_EQ (effect->getParam (8), 0.0f); // the NaN was skipped (the default stays)
    EXPECT_EQ (effect->extra, (std::array<double, 2> { 1.5, 2.5 }));
}

TEST_F (Restore, aGroupFromAudioSettingsTakesNoInput)
{
    ChannelSettings audio;
    audio.inputId = 5;
    audio.inputGain = -6.0;
    audio.phase = true;
    audio.extraAppHashes[0] = 77;
    audio.extraInputIds[4] = 3;
    auto& g = make (ChannelStrip::Group, 1);
    // The input, gain, phase and extra inputs are all set in the source but must not reach a
    // Group. They end at their empty values: gain 0, phase off, -1 for the hash and 0 for the
    // extra input id.
    g.applySettings (audio);
    EXPECT_EQ (StripControls::inputBox (g).getSelectedId(), 17);
    EXPECT_EQ (StripControls::gainKnob (g).getLevel(), 0.0f);
    EXPECT_FALSE (StripControls::phaseButton (g).getToggleState());
    EXPECT_EQ (g.channel().settings().extraAppHashes[0], -1);
    EXPECT_EQ (g.channel().settings().extraInputIds[4], 0);

    // A width of 40 in Stereo Pan on a knob in Balance: Stereo Pan, then 40.
    ChannelSettings pan;
    pan.panMode = 1;
    pan.panWidth = 40.0;
    pan.panValue = -12.5;
    // The mode has to reach the knob before the width does, because the width belongs to Stereo
    // Pan.
    g.applySettings (pan);
    EXPECT_TRUE (StripControls::panKnob (g).widthMode);
    EXPECT_EQ (StripControls::panKnob (g).width, 40.0f);
    // The knob holds whole steps, so -12.5 becomes -13.
    EXPECT_EQ (StripControls::panKnob (g).pan, -13.0f);
}

TEST_F (Restore, anEightSlotDocumentRoundTripsAndItsFifthInsertRunsInEngineSlotFour)
{
    auto& s = make();
    ChannelSettings settings;
    // Indices count from 0, so this is the fifth insert, and index 6 below is the seventh send.
    settings.insertId[4] = 4;
    settings.insertBypassed[4] = true;
    settings.sendId[6] = 3;
    settings.sendLevel[6] = -8.0;
    s.applySettings (settings);
    ASSERT_NE (s.channel().effects()[4], nullptr);
    // The channel owns the effect and the engine slot holds a plain pointer to it, so both must
    // name the same object at the same index.
    EXPECT_EQ (s.channel().engine().inserts[4].load(), s.channel().effects()[4].get());
    EXPECT_TRUE (s.channel().engine().insertBypassed[4].load());

    auto& copy = make (ChannelStrip::Audio, 2);
    // The whole channel document goes through writing and reading, not just the settings, as when
    // a saved channel is opened on another strip.
    copy.restoreState (s.channel().writeIdentity());
    const auto a = s.channel().captureSettings(), b = copy.channel().captureSettings();
    EXPECT_TRUE (a == b);
    EXPECT_EQ (b.insertId[4], 4);
    EXPECT_EQ (b.sendLevel[6], -8.0);
    // The list is written at its full length of eight although one slot is used, which keeps each
    // entry at the index of its slot.
    EXPECT_EQ (ChannelSettings::write (b)["insertId"].size(), 8);
}

TEST_F (Restore, anIconIdOutsideTheIconTableKeepsTheIcon)
{
    auto& s = make();
    // The order of the rows matters because the icon carries over from one to the next: 234 is
    // accepted, then 235, -1 and 1e12 must each leave it in place. 1e12 does not fit a 32-bit
    // integer, so it has to be refused and not wrapped into the range. The last row shows that 0
    // is a valid id and not taken for a missing one.
    for (const auto& [text, expected] : { std::pair { "3", 3 }, std::pair { "234", 234 }, std::pair { "235", 234 },
                                          std::pair { "-1", 234 }, std::pair { "1e12", 234 }, std::pair { "0", 0 } })
    {
        s.restoreState (parse (juce::String (R"({"partial": true, "icon": )") + text + "}"));
        EXPECT_EQ (s.iconId(), expected) << text;
    }
}
