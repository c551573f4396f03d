// The toolbar's rules without a window: the transposer link over fake
// effects, the saved toolbar layout, the menu texts, the typed and tapped
// tempo, the pads' record sources, the MIDI panic messages and the theme look
// functions.

#include "mainwindow/ToolbarLogic.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/TransposeLink.h"
#include "tests/support/TempDataFolder.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
//==================================================================================================
// Fake effects: a Transposer (type 32, "Transpose" first, "Toolbar" fifth) and a composite that
// holds effects inside it and writes their parameters through its own setter.
const ParamInfo transposerParams[] = {
    { "Transpose", -12.0f, 12.0f, 0.0f },
    { "Fine" },
    { "Mix" },
    { "Formant" },
    { "Toolbar", 0.0f, 1.0f, 0.0f },
};

// Holds parameters and a type code and processes no sound, since the link is tested through those
// two alone.
class FakeEffect : public InsertEffect
{
public:
    FakeEffect (int code, float transpose, float toolbar) : code (code)
    {
        setParamsToDefaults();
        // Index 0 is the transposition, held to -12..12, and index 4 is the switch that links the
        // effect to the toolbar. They are written after the defaults, which would otherwise
        // overwrite them.
        setParamClamped (0, transpose);
        setParamClamped (4, toolbar);
    }
    int typeCode() const override { return code; }
    juce::String name() const override { return "Fake"; }
    // Has to match the length of transposerParams, because paramInfo indexes that array without a
    // check.
    int numParams() const override { return 5; }
    const ParamInfo* paramInfo (int i) const override { return &transposerParams[i]; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}
    int code;
};

class FakeComposite : public FakeEffect
{
public:
    // Its own type is not 32 and its switch is off, so the composite is never linked itself; only
    // the effects inside it can be.
    FakeComposite() : FakeEffect (7, 0.0f, 0.0f) {}
    void forEachInnerEffect (const std::function<void (InsertEffect&, const ParamSetter&)>& fn) override
    {
        for (auto& inner : inners)
            fn (*inner, [this, e = inner.get()] (int index, float value)
                {
                    ++writesThroughComposite;
                    e->setParamClamped (index, value); });
    }
    std::vector<std::unique_ptr<FakeEffect>> inners;
    int writesThroughComposite = 0;
};

struct TransposeFixture : ::testing::Test
{
    // Two linked Transposers, one with its switch off, and one effect of another type with the
    // switch on. The last two show that both the type and the switch are needed.
    FakeEffect a { 32, 0.0f, 1.0f }, b { 32, 0.0f, 1.0f }, notLinked { 32, 0.0f, 0.0f }, other { 12, 0.0f, 1.0f };
    FakeComposite composite;
    TransposeLink link;

    TransposeFixture() { composite.inners.push_back (std::make_unique<FakeEffect> (32, 0.0f, 1.0f)); }
    FakeEffect& inner() { return *composite.inners.front(); }
    // The null entry is an empty insert slot, which the link has to step over.
    std::vector<InsertEffect*> slots() { return { &a, nullptr, &notLinked, &composite, &b, &other }; }
};

TEST_F (TransposeFixture, aTurnedKnobMovesTheKeyAndEveryLinkedEffectInOnePass)
{
    // The first pass makes the linked effects known at 0. The next change to one of them then
    // counts as a turned knob and not as a new link.
    link.sync (slots());
    a.setParamClamped (0, 5.0f);
    // The result says whether the key moved. The same call at the end of the test finds everything
    // equal and gives false.
    EXPECT_TRUE (link.sync (slots()));
    EXPECT_EQ (link.getKey(), 5);
    for (auto* e : { &a, &b, &inner() })
        EXPECT_EQ (e->getParam (0), 5.0f);
    EXPECT_GT (composite.writesThroughComposite, 0);
    // Off or not a Transposer: never touched.
    EXPECT_EQ (notLinked.getParam (0), 0.0f);
    EXPECT_EQ (other.getParam (0), 0.0f);
    EXPECT_EQ (TransposeLink::readout (link.getKey()), "Key +5");
    EXPECT_FALSE (link.sync (slots()));
}

TEST_F (TransposeFixture, aNewlyLinkedEffectTakesTheKeyWithoutMovingIt)
{
    link.bump (slots(), -3);
    EXPECT_EQ (b.getParam (0), -3.0f);
    // Switched on while its own value is still 0 and the key is -3. A newly linked effect must
    // take the key, or linking it would pull all the others back to 0.
    notLinked.setParamClamped (4, 1.0f);
    EXPECT_FALSE (link.sync (slots()));
    EXPECT_EQ (notLinked.getParam (0), -3.0f);
    EXPECT_EQ (link.getKey(), -3);
}

TEST_F (TransposeFixture, valuesRoundHalfToEvenAndTheKeyClamps)
{
    link.sync (slots());
    // 2.5 lies halfway between two keys and goes to the even one, 2; rounding halves upward would
    // give 3.
    b.setParamClamped (0, 2.5f);
    link.sync (slots());
    EXPECT_EQ (link.getKey(), 2);

    // The key before, the step and the key after. 12 + 1 stays at 12 and -12 - 1 stays at -12,
    // while a step of 0 is the reset, so 7 becomes 0.
    const struct
    {
        int start, delta, key;
    } bumps[] = { { 12, 1, 12 }, { -12, -1, -12 }, { 7, 0, 0 }, { 0, 1, 1 } };
    for (const auto& c : bumps)
    {
        link.setKey (c.start);
        // The reset brings the key and the linked effects to 0 whatever the row before left
        // behind. The key and the knobs are then set to the same start value, so the step begins
        // from a state where they agree.
        link.bump (slots(), 0);
        link.setKey (c.start);
        for (auto* e : { &a, &b, &inner() })
            e->setParamClamped (0, (float) c.start);
        link.bump (slots(), c.delta);
        EXPECT_EQ (link.getKey(), c.key) << c.start << " " << c.delta;
        for (auto* e : { &a, &b, &inner() })
            EXPECT_EQ (e->getParam (0), (float) c.key);
    }
    // The key has the same limits as the Transpose parameter, so 20 becomes 12.
    link.setKey (20);
    EXPECT_EQ (link.getKey(), 12);
    EXPECT_EQ (TransposeLink::readout (-5), "Key -5");
    EXPECT_EQ (TransposeLink::readout (0), "Key 0");
    uiLanguage.store (1);
    EXPECT_EQ (TransposeLink::readout (3), "Nada +3") << "the musical key, not a key of the keyboard";
    // The language is shared by the whole program and has to go back, or later tests would get
    // translated texts.
    uiLanguage.store (0);
}

TEST (TransposeLinkIdentity, anEffectMadeWhereADeletedOneLivedIsNewlyLinked)
{
    // The same storage holds two effects one after the other, as an allocator may reuse an address.
    std::optional<FakeEffect> slot;
    slot.emplace (32, 0.0f, 1.0f);
    TransposeLink link;
    // The link now remembers this effect with the value 4.
    link.bump ({ &*slot }, 4);
    slot.reset();
    // The new effect stands at the same address with the value 0. Known by address alone, it would
    // look like a knob turned from 4 to 0 and drag the key along; it has to be treated as new and
    // take the key.
    slot.emplace (32, 0.0f, 1.0f);
    EXPECT_FALSE (link.sync ({ &*slot }));
    EXPECT_EQ (link.getKey(), 4);
    EXPECT_EQ (slot->getParam (0), 4.0f);
}

//==================================================================================================
struct LayoutTest : ::testing::Test
{
    // Declared before the settings, so it is in place when the constructor makes the file and goes
    // away after it.
    testkit::TempDataFolder home;
    std::unique_ptr<juce::PropertiesFile> settings;

    LayoutTest()
    {
        juce::PropertiesFile::Options o;
        o.applicationName = "layout";
        o.filenameSuffix = ".settings";
        o.folderName = "LayoutTest";
        settings = std::make_unique<juce::PropertiesFile> (o);
    }
};

TEST_F (LayoutTest, readsTheThreeListsWithTheirDefaults)
{
    // The first three columns are stored, the last three expected. An order without the visualiser
    // gets it after the meters, so "undo,meters,scenes" becomes "undo,meters,visualiser,scenes";
    // without meters it goes to the end. An order stored as empty stays empty, and blank entries
    // between commas are dropped.
    const struct
    {
        const char* hidden;
        const char* bottom;
        const char* order;
        const char* expectOrder;
        const char* expectHidden;
        const char* expectBottom;
    } cases[] = {
        { nullptr, nullptr, nullptr, "undo,channels,scenes,pads,meters,visualiser,ducking,theme,cpu,transpose,status,tempo", "", "transpose,status,tempo" },
        { "", nullptr, "undo,meters,scenes", "undo,meters,visualiser,scenes", "", "transpose,status,tempo" },
        { "", nullptr, "undo,scenes", "undo,scenes,visualiser", "", "transpose,status,tempo" },
        { ",,undo, ,", nullptr, ",,undo, ,", "undo,visualiser", "undo", "transpose,status,tempo" },
        { "none", "none", "", "", "none", "none" },
        // A drag saves the order alone: it is read back.
        { nullptr, nullptr, "tempo,undo,visualiser", "tempo,undo,visualiser", "", "transpose,status,tempo" },
    };
    for (const auto& c : cases)
    {
        // Removes what the row before stored. A null column then leaves its key missing, which is
        // a different case from an empty text or "none".
        settings->clear();
        if (c.hidden != nullptr)
            settings->setValue ("toolbarHidden", c.hidden);
        if (c.bottom != nullptr)
            settings->setValue ("toolbarBottom", c.bottom);
        if (c.order != nullptr)
            settings->setValue ("toolbarOrder", c.order);
        const auto layout = Toolbar::readLayout (settings.get());
        EXPECT_EQ (layout.order.joinIntoString (","), c.expectOrder) << (c.order ? c.order : "(none)");
        EXPECT_EQ (layout.hidden.joinIntoString (","), c.expectHidden);
        EXPECT_EQ (layout.bottom.joinIntoString (","), c.expectBottom);
    }
    // With no settings file at all the lists are empty, without even the default order.
    EXPECT_TRUE (Toolbar::readLayout (nullptr).order.isEmpty());
}

//==================================================================================================
TEST (ToolbarTexts, sampleRatesAndTheTypedAndTappedTempo)
{
    // The exact texts matter: 48 and 96 are shown without a decimal, while 192 keeps its ".0".
    const std::pair<double, const char*> rates[] = { { 44100.0, "44.1 kHz" }, { 48000.0, "48 kHz" }, { 88200.0, "88.2 kHz" }, { 96000.0, "96 kHz" }, { 176400.0, "176.4 kHz" }, { 192000.0, "192.0 kHz" } };
    for (auto [hz, text] : rates)
        EXPECT_EQ (Toolbar::sampleRateItemText (hz), text);

    // A comma counts as the decimal point and letters are dropped, so "1a2.5.7 BPM" is read as
    // 12.5, ending at the second point. Text without a digit gives no tempo. The range is not
    // applied here: 500 comes back as 500.
    const struct
    {
        const char* typed;
        std::optional<double> bpm;
    } typed[] = { { "120,5", 120.5 }, { "abc", std::nullopt }, { "", std::nullopt }, { "500", 500.0 }, { "1a2.5.7 BPM", 12.5 }, { "..", std::nullopt } };
    for (const auto& t : typed)
        EXPECT_EQ (Toolbar::parseTypedTempo (t.typed), t.bpm) << t.typed;

    Toolbar::TapTempo taps;
    // One tap has no interval to measure, so there is no tempo yet.
    EXPECT_FALSE (taps.tap (1000.0));
    // 500 ms between taps is 60000 / 500 = 120 beats a minute.
    EXPECT_EQ (taps.tap (1500.0), 120.0);
    EXPECT_EQ (taps.tap (2000.0), 120.0);
    EXPECT_FALSE (taps.tap (5000.0)); // a long pause starts afresh
    // 100 ms apart would be 600 beats a minute; the result is held at 300.
    EXPECT_EQ (taps.tap (5100.0), 300.0);
}

TEST (ToolbarPads, recordSourcesUseTheEngineCodesThenFourBuses)
{
    // Each entry is a type, a number and a label. Type 2 number 2 becomes 200 + 2 + 1 = 203 and
    // type 1 number 1 becomes 102, while audio 150 becomes 500 + 150 = 650. Types 3 and 4 are left
    // out. The rest keep their order, followed by the four buses, whose labels come from the
    // function.
    const auto list = Toolbar::padRecordSources ({ { 2, 2, "Aux 2" }, { 0, 150, "Audio 150" }, { 3, 1, "Group 1" }, { 4, 1, "Master" }, { 1, 1, "Inst 1" } },
                                                 [] (int bus)
                                                 { return bus == 2 ? juce::String ("Drums") : "Bus " + juce::String (bus); });
    const std::pair<int, const char*> expected[] = { { 203, "Aux 2" }, { 650, "Audio 150" }, { 102, "Inst 1" }, { 5001, "Bus 1" }, { 5002, "Drums" }, { 5003, "Bus 3" }, { 5004, "Bus 4" } };
    ASSERT_EQ (list.size(), std::size (expected));
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i].code, expected[i].first);
        EXPECT_EQ (list[i].label, expected[i].second);
        EXPECT_TRUE (list[i].flag);
    }
    // Without channels and without a function for the names the four buses are still listed.
    EXPECT_EQ (Toolbar::padRecordSources ({}, nullptr).size(), 4u);
}

TEST (ToolbarPanic, eightyMessagesInOrderPerInstrument)
{
    const auto messages = Toolbar::panicMessages();
    // Five messages for each of the 16 MIDI channels.
    ASSERT_EQ (messages.size(), 80u);
    for (int channel = 1; channel <= 16; ++channel)
    {
        // A channel's five messages stand together, so channel 3 starts at index 10.
        const auto* m = &messages[(size_t) (channel - 1) * 5];
        int k = 0;
        // In MIDI these are the sustain pedal, all notes off, all sound off and reset all
        // controllers. The pedal is released first, so that it cannot hold notes after they are
        // told to stop.
        for (int controller : { 64, 123, 120, 121 })
        {
            EXPECT_TRUE (m[k].isControllerOfType (controller)) << channel << " " << k;
            EXPECT_EQ (m[k].getControllerValue(), 0);
            EXPECT_EQ (m[k].getChannel(), channel);
            ++k;
        }
        ASSERT_TRUE (m[4].isPitchWheel());
        // The wheel's centre is 8192, sent as two 7-bit values with the low one first: 0x00 + 0x40
        // * 128.
        EXPECT_EQ (m[4].getRawData()[1], 0x00);
        EXPECT_EQ (m[4].getRawData()[2], 0x40);
        EXPECT_EQ (m[4].getChannel(), channel);
    }
}

//==================================================================================================
struct ThemeLookTest : ::testing::Test
{
    // The look and the last chosen name are shared by the whole program. Both are kept before the
    // test body runs and put back by the destructor, which also runs after a failed assertion.
    LookSnapshot saved = LookSnapshot::capture();
    juce::String savedName = lastChosenThemeName();
    ~ThemeLookTest() override
    {
        saved.restore();
        lastChosenThemeName() = savedName;
    }
};

TEST_F (ThemeLookTest, writesTheDefaultLookNameFirstThenKeysInByteOrder)
{
    const auto text = writeThemeLook (defaultThemeLook(), "Mine");
    const auto parsed = juce::JSON::parse (text);
    auto* object = parsed.getDynamicObject();
    ASSERT_NE (object, nullptr);
    const auto& props = object->getProperties();
    // The name and the 47 values of a look.
    ASSERT_EQ (props.size(), 48);
    EXPECT_EQ (props.getName (0).toString(), "name");
    EXPECT_EQ (props.getValueAt (0).toString(), "Mine");
    // Starts at 2 because each key is compared with the one before it, and the name at index 0
    // stands outside the sorted part.
    for (int i = 2; i < props.size(); ++i)
        EXPECT_LT (std::strcmp (props.getName (i - 1).toString().toRawUTF8(), props.getName (i).toString().toRawUTF8()), 0);
    EXPECT_EQ (props.getName (1).toString(), "accColour");
    EXPECT_EQ (props.getName (props.size() - 1).toString(), "topbarBg");
    // Numbers are written as they are, colours as eight hex digits with the alpha first.
    EXPECT_TRUE (text.contains ("\"panelDepth\": 60"));
    EXPECT_TRUE (text.contains ("\"bodyBg\": \"ff1e1d1a\""));
    EXPECT_TRUE (text.containsChar ('\n'));
    // An empty name writes no entry, so a look without a name cannot be taken for a theme called
    // "".
    EXPECT_FALSE (writeThemeLook (defaultThemeLook(), {}).contains ("\"name\""));

    // What is written reads back as the same look.
    ThemeValues back;
    readThemeLook (back, text);
    EXPECT_EQ (back, defaultThemeLook());
}

TEST_F (ThemeLookTest, applyingComparingAndClampingLooks)
{
    applyThemeLook (defaultThemeLook());
    // Only one key is given. The ones a look leaves out stand at their defaults afterwards, as the
    // two checks on the bar colour and the depth show.
    applyThemeLook ({ { "bodyBg", (int) 0xff102030u } });
    EXPECT_EQ (bodyBg, 0xff102030u);
    EXPECT_EQ (topbarBg, themeDefaults.colours[1]);
    EXPECT_EQ (panelDepth, 60);

    ThemeValues look;
    // Values out of range are pulled to the nearest limit, 250 to 100 and 7 to 2. A colour written
    // as a plain number is still read by its digits as hex, so 1234 means 0x1234.
    readThemeLook (look, R"({ "panelDepth": 250, "panelTexture": 7, "muteRed": 1234 })");
    EXPECT_EQ (look["panelDepth"], 100);
    EXPECT_EQ (look["panelTexture"], 2);
    EXPECT_EQ ((juce::uint32) look["muteRed"], 0x1234u);

    const ThemeValues oneColour { { "knobArc", (int) 0xff00ff00u } };
    // An empty look stands for all defaults, so applying it clears the colours set above, and it
    // then counts as the current look.
    applyThemeLook ({});
    EXPECT_FALSE (themeLookIsCurrent (oneColour));
    EXPECT_TRUE (themeLookIsCurrent ({}));
    applyThemeLook (oneColour);
    EXPECT_TRUE (themeLookIsCurrent (oneColour));
    EXPECT_EQ (captureCurrentLook().size(), 47u);
}

TEST_F (ThemeLookTest, ofTwoIdenticalLooksThePickedOneIsCurrent)
{
    const ThemeValues same { { "bodyBg", (int) 0xff010203u } };
    const std::vector<Theme> themes { { "First", {} }, { "Twin A", same }, { "Twin B", same } };
    applyThemeLook (same);
    // Nothing was picked by name, so the first of the two matching themes wins.
    lastChosenThemeName() = {};
    EXPECT_EQ (currentThemeIndex (themes), 1);
    // The name decides between equal looks.
    lastChosenThemeName() = "Twin B";
    EXPECT_EQ (currentThemeIndex (themes), 2);
    // The name still says "Twin B" but the colours no longer match, and the look comes first: no
    // theme is current.
    applyThemeLook ({ { "bodyBg", 5 } });
    EXPECT_EQ (currentThemeIndex (themes), -1);
}
} // namespace

TEST_F (ThemeLookTest, theFirstStartsLookIsTheClassicThemeAndChoosingItGivesThatLookBack)
{
    // A first start: no stored theme, the default look.
    lastChosenThemeName() = {};
    // No text is stored, so nothing is applied. The test therefore starts from the look the
    // program has at that moment and relies on earlier tests having put theirs back.
    EXPECT_EQ (restoreThemeText ({}), std::nullopt);
    const auto themes = buildThemeList();
    const int current = currentThemeIndex (themes);
    // Must stop the test on failure: -1 cast to size_t would index far outside the list.
    ASSERT_GE (current, 0) << "the look of a new installation is one of the listed themes";
    EXPECT_EQ (themes[(size_t) current].name, "Zantu Mix Classic");

    // Another theme, then the classic one again: the first start's look comes back.
    const auto firstLook = captureCurrentLook();
    applyThemeLook (themes[0].values);
    // Makes sure the look really changed, since otherwise the last comparison would hold without
    // the classic theme doing anything.
    EXPECT_NE (captureCurrentLook(), firstLook);
    applyThemeLook (themes[(size_t) current].values);
    EXPECT_EQ (captureCurrentLook(), firstLook);
}
