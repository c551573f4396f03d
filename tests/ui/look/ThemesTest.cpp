/*
 * Checks the theme list, the reading of theme files and the switching of the look. Built-in themes
 * come first in a fixed order, followed by those found in the theme folder, which the folder tests
 * fill inside a temporary data folder. A theme's values form a map from key to number; applying it
 * writes the program-wide look variables, and a key that the map lacks falls back to its default.
 * Since those variables are shared, tests that apply a theme use LookFixture, which restores them.
 * The last test covers the listeners told about a change.
 */
#include "ui/look/Themes.h"

#include "tests/support/TempDataFolder.h"
#include "tests/ui/look/LookFixture.h"
#include "ui/look/GlassPanel.h"

#include <functional>
#include <sys/stat.h>

namespace
{
std::vector<juce::String> names (const std::vector<Theme>& list)
{
    std::vector<juce::String> out;
    for (const auto& t : list)
        out.push_back (t.name);
    return out;
}

// Returns a reference into the list, so the list must outlive its use. A missing name throws,
// which fails the test with that name in the message.
const Theme& themeNamed (const std::vector<Theme>& list, const juce::String& name)
{
    for (const auto& t : list)
        if (t.name == name)
            return t;
    throw std::runtime_error ("no theme " + name.toStdString());
}

// The order counts: whole lists are compared with this one, and user themes are expected after its
// last entry.
const std::vector<juce::String> builtInNames { "Plovi", "Zantu Mix Classic", "Studio Teal", "Light", "Titanium", "Midnight Blue", "Arctic", "Studio Dark" };

struct ThemeFolder : LookFixture
{
    void SetUp() override
    {
        LookFixture::SetUp();
        // The temporary data folder is a member and therefore exists before SetUp asks for the
        // theme folder's path.
        folder = themeFolder();
        ASSERT_TRUE (folder.createDirectory());
    }

    void write (const juce::String& fileName, const juce::String& json) { ASSERT_TRUE (folder.getChildFile (fileName).replaceWithText (json)); }

    testkit::TempDataFolder temp;
    juce::File folder;
};
} // namespace

TEST_F (LookFixture, colourTableHasTheFortyFourKeysInOrderAndDefaultsMatchTheVariables)
{
    // The size is asserted before elements are read by index. Tests also address default colours
    // by position (0, 27 and 42), so a key inserted in the middle shifts what they check.
    ASSERT_EQ (themeColourKeys.size(), 44u);
    EXPECT_STREQ (themeColourKeys.front().key, "bodyBg");
    EXPECT_STREQ (themeColourKeys[7].key, "textNormal");
    EXPECT_STREQ (themeColourKeys.back().key, "scrollTrack");
    EXPECT_EQ (themeDefaults.colours[0], 0xFF38383Cu);
    EXPECT_EQ (themeDefaults.colours[42], 0u); // scrollThumb: automatic
    EXPECT_EQ (themeDefaults.panelDepth, 60);
    EXPECT_EQ (themeDefaults.panelGradient, 60);
    EXPECT_EQ (themeDefaults.panelTexture, 0);
    EXPECT_EQ (bodyBg, 0xFF38383Cu);
    EXPECT_EQ (sectionBg, 0xFF333338u);
}

TEST (Themes, withoutAFolderTheListIsTheEightBuiltInsInOrder)
{
    testkit::TempDataFolder temp;
    const auto list = buildThemeList();
    EXPECT_EQ (names (list), builtInNames);
    EXPECT_EQ (themeNamed (list, "Zantu Mix Classic").values, defaultThemeLook()) << "the look of a new installation";

    // Plovi holds every colour but the two scroll bar keys, and the three panel values.
    const auto& plovi = themeNamed (list, "Plovi").values;
    EXPECT_EQ (plovi.size(), 42u + 3u);
    EXPECT_EQ (plovi.count ("scrollThumb"), 0u);
    // Colours are compared as unsigned 32-bit values, so a value with a high alpha matches whether
    // or not the map's number type holds it as negative.
    EXPECT_EQ ((juce::uint32) plovi.at ("bodyBg"), 0xFF3A3633u);
    EXPECT_EQ (plovi.at ("panelDepth"), 0);
    EXPECT_EQ (plovi.at ("panelGradient"), 80);

    const auto& titanium = themeNamed (list, "Titanium").values;
    EXPECT_EQ (titanium.at ("panelTexture"), 1);
    EXPECT_EQ ((juce::uint32) titanium.at ("faderEdge"), 0xFF58D0E0u);
    EXPECT_EQ (titanium.count ("knobIndicator"), 0u);
    EXPECT_EQ ((juce::uint32) themeNamed (list, "Light").values.at ("sectionBg"), 0xFFCFD1D6u);
}

TEST_F (LookFixture, everyBuiltInThemesTextReadsOnTheBackgroundsItIsDrawnOn)
{
    // Dim text stood at 2.8-4.1:1 on Classic's, Plovi's and Light's own window, sections and
    // mixer area; no light text reached 4.5:1 on Titanium's mid-grey sections.
    std::vector<Theme> themes;
    // Takes the built-ins directly instead of building the whole list, so no theme folder on disk
    // can add to what is checked.
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        applyThemeLook (theme.values);
        const juce::Colour section (sectionBg);
        // The brightening grows with the gradient: a panelGradient of 80 gives 0.3 x 80 / 100 =
        // 0.24. Text has to read at both ends of the section's shading, so top and bottom are
        // checked beside the plain colour.
        const auto sectionTop = section.brighter ((float) (0.3 * panelGradient / 100.0));
        const std::pair<const char*, juce::Colour> backgrounds[] = {
            { "window", juce::Colour (bodyBg) }, { "toolbar", juce::Colour (topbarBg) }, { "status bar", juce::Colour (statusBg) }, { "mixer area", juce::Colour (stripAreaBg) }, { "section", section }, { "section top", sectionTop }, { "section bottom", glassPanelBottomColour() }
        };
        for (const auto& [where, background] : backgrounds)
        {
            EXPECT_GE (colourContrast (juce::Colour (textDim), background), 4.5) << theme.name << ", dim text on the " << where;
            EXPECT_GE (colourContrast (juce::Colour (textNormal), background), 4.5) << theme.name << ", text on the " << where;
        }
    }
}

TEST (Themes, aTextIsLargeFromTwentyFourPixelsOrBoldFromFourteenPoints)
{
    // Bold text of any size was once taken as large: 8-11 px bold captions were painted to 3:1.
    struct Case
    {
        float height;
        bool bold;
        double ratio;
    };
    // Fourteen points at 96 pixels to the inch are 18.67 pixels, so bold text at 18.66 counts as
    // large and at 18.5 does not. Plain text needs 24 pixels, which is 18 points.
    for (const auto c : { Case { 9.0f, true, bodyTextContrast }, Case { 18.5f, true, bodyTextContrast }, Case { 18.66f, true, captionTextContrast },
                          Case { 20.0f, false, bodyTextContrast }, Case { 23.9f, false, bodyTextContrast }, Case { 24.0f, false, captionTextContrast } })
        EXPECT_EQ (textContrastFor (juce::Font (c.height, c.bold ? juce::Font::bold : juce::Font::plain)), c.ratio)
            << c.height << (c.bold ? " px bold" : " px");
}

TEST_F (ThemeFolder, userThemesSortByNameAfterTheBuiltInsAndClashingNamesAreDropped)
{
    write ("b.zantumixtheme", R"({ "name": "beta" })");
    // Without a name inside, the theme is called after its file, here "A".
    write ("A.zantumixtheme", R"({ "bodyBg": "FF000000" })");
    write ("c.zantumixtheme", R"({ "name": "Alpha" })");
    // Differs from the built-in "Studio Dark" only in case, which is enough to count as a clash.
    write ("dark.zantumixtheme", R"({ "name": "studio dark" })");
    write ("X.ZANTUMIXTHEME", R"({ "name": "Upper" })");
    write (".hidden.zantumixtheme", R"({ "name": "Hidden" })");
    write ("notes.txt", R"({ "name": "Not a theme" })");
    // Subfolders are not searched, so "Deep" must stay out of the list. The file with the
    // upper-case extension and the one whose name starts with a dot are both taken.
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("sub/deep.zantumixtheme").replaceWithText (R"({ "name": "Deep" })"));

    auto expected = builtInNames;
    // "beta" between "Alpha" and "Hidden" shows that sorting ignores case; by character code it
    // would come last.
    for (const auto* n : { "A", "Alpha", "beta", "Hidden", "Upper" })
        expected.push_back (n);
    EXPECT_EQ (names (buildThemeList()), expected);
}

TEST_F (ThemeFolder, badFilesGiveADefaultThemeNamedAfterTheFile)
{
    write ("broken.zantumixtheme", "{ not json");
    write ("array.zantumixtheme", "[1, 2, 3]");
    // Deep nesting would recurse once per level in the parser: refused, not parsed.
    write ("deep.zantumixtheme", juce::String::repeatedString ("[", 200000));
    // Larger than the cap: unreadable, even though it is a valid object.
    write ("huge.zantumixtheme", "{ \"name\": \"Huge\", \"pad\": \"" + juce::String::repeatedString ("x", 10 * 1024 * 1024) + "\" }");

    // Bytes that are not UTF-8.
    const unsigned char bytes[] = { 0xC3, 0x28, 0xA0, 0xA1, '{', 0xF0, 0x28, 0x8C, '}' };
    ASSERT_TRUE (folder.getChildFile ("bytes.zantumixtheme").replaceWithData (bytes, sizeof (bytes)));
    // A named pipe with no writer: opening it would block the theme menu for good.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.zantumixtheme").getFullPathName().toRawUTF8(), 0600), 0);

    const auto list = buildThemeList();
    // The lookup is case-sensitive: the oversized file is listed as "huge" after its file name,
    // not as the "Huge" written inside it.
    for (const auto* n : { "array", "broken", "bytes", "deep", "huge", "pipe" })
        EXPECT_TRUE (themeNamed (list, n).values.empty()) << n;
    // Each of the six bad files adds exactly one entry, so none is dropped or listed twice.
    EXPECT_EQ (list.size(), builtInNames.size() + 6);
}

TEST_F (ThemeFolder, aUtf16FileWithAByteOrderMarkReads)
{
    const juce::String json (R"({ "name": "Wide", "bodyBg": "FF102030" })");
    juce::MemoryOutputStream out;
    out.writeShort ((short) 0xFEFF); // little-endian byte-order mark
    // One 16-bit unit per character is enough because this JSON is plain ASCII. Both writes put
    // the low byte first, as the mark announces.
    for (auto p = json.getCharPointer(); ! p.isEmpty(); ++p)
        out.writeShort ((short) *p);
    ASSERT_TRUE (folder.getChildFile ("wide.zantumixtheme").replaceWithData (out.getData(), out.getDataSize()));

    const auto list = buildThemeList();
    const auto& wide = themeNamed (list, "Wide");
    EXPECT_EQ ((juce::uint32) wide.values.at ("bodyBg"), 0xFF102030u);
}

TEST (Themes, readThemeLookParsesColoursAndClampsPanelValues)
{
    struct Case
    {
        const char* json;
        const char* key;
        std::optional<juce::int64> expected; // nothing: the key is absent
    };
    // Panel numbers lose their fraction and are then held in range: "42.9" gives 42, 150 and 1e300
    // give 100, -5 gives 0, and a texture of 7 gives 2. An unusable value or an unknown key leaves
    // no entry at all rather than a 0, which would count as a real setting.
    const Case cases[] = {
        { R"({ "bodyBg": "80FF0000" })", "bodyBg", 0x80FF0000 },
        { R"({ "bodyBg": "FF0000" })", "bodyBg", 0x00FF0000 }, // six digits: alpha 0
        { R"({ "bodyBg": "#ff112233" })", "bodyBg", 0xFF112233 }, // other characters skipped
        { R"({ "bodyBg": "AB12345678" })", "bodyBg", 0x12345678 }, // the last eight digits count
        { R"({ "bodyBg": 12345678 })", "bodyBg", 0x12345678 }, // a number is read as its hex text
        { R"({ "panelDepth": 150 })", "panelDepth", 100 },
        { R"({ "panelDepth": -5 })", "panelDepth", 0 },
        { R"({ "panelGradient": "42.9" })", "panelGradient", 42 },
        { R"({ "panelTexture": 7 })", "panelTexture", 2 },
        { R"({ "panelDepth": 1e300 })", "panelDepth", 100 },
        { R"({ "panelDepth": -1e300 })", "panelDepth", 0 },
        { R"({ "panelDepth": "nan" })", "panelDepth", std::nullopt },
        { R"({ "panelDepth": "1e999" })", "panelDepth", std::nullopt }, // infinite: treated as absent
        { R"({ "panelDepth": [1] })", "panelDepth", std::nullopt },
        { R"({ "colourless": "FF000000" })", "colourless", std::nullopt },
    };
    for (const auto& c : cases)
    {
        ThemeValues values;
        readThemeLook (values, c.json);
        const auto found = values.find (c.key);
        if (! c.expected)
        {
            EXPECT_EQ (found, values.end()) << c.json;
        }
        else
        {
            // Asserted, not merely expected, because the next line dereferences the iterator.
            ASSERT_NE (found, values.end()) << c.json;
            EXPECT_EQ ((juce::uint32) found->second, (juce::uint32) *c.expected) << c.json;
        }
    }

    ThemeValues values { { "stale", 1 } };
    juce::String name = "stale";
    // Valid JSON that is not an object still empties both the map and the name, so nothing from an
    // earlier read survives.
    readThemeLook (values, "[]", &name);
    EXPECT_TRUE (values.empty());
    EXPECT_TRUE (name.isEmpty());
    readThemeLook (values, R"({ "name": "Mine", "textDim": "FF010203" })", &name);
    EXPECT_EQ (name, "Mine");
    // Only textDim is stored; the theme's name goes to the separate argument and not into the map.
    EXPECT_EQ (values.size(), 1u);
}

TEST_F (LookFixture, applyingAThemeAndThenTheClassicLookRestoresTheFirstStartsLook)
{
    std::vector<Theme> list;
    addBuiltInThemes (list);
    applyThemeLook (themeNamed (list, "Titanium").values);
    EXPECT_EQ (bodyBg, 0xFF4E5763u);
    EXPECT_EQ (panelTexture, 1);
    EXPECT_EQ (knobIndicator, themeDefaults.colours[27]); // Titanium lacks it: the default

    // Titanium has just changed colours and texture, so equality with the default look shows that
    // nothing of it stays behind.
    applyThemeLook (themeNamed (list, "Zantu Mix Classic").values);
    EXPECT_EQ (captureCurrentLook(), defaultThemeLook());
    const auto now = LookSnapshot::capture();
    EXPECT_EQ (now.panelTexture, 0);
    EXPECT_EQ (now.panelDepth, 60);

    // Values from a hand-made map are limited too.
    applyThemeLook ({ { "panelDepth", 900 }, { "panelGradient", -3 }, { "panelTexture", 5 } });
    EXPECT_EQ (panelDepth, 100);
    EXPECT_EQ (panelGradient, 0);
    EXPECT_EQ (panelTexture, 2);
}

TEST_F (ThemeFolder, aFileOnlySettingDepthGivesDepthHundredAndDefaultColours)
{
    write ("deep.zantumixtheme", R"({ "name": "Deep", "panelDepth": 150 })");
    // The list is a temporary that lives until the end of this statement, long enough for the
    // reference from themeNamed to be used.
    applyThemeLook (themeNamed (buildThemeList(), "Deep").values);
    EXPECT_EQ (panelDepth, 100);
    EXPECT_EQ (LookSnapshot::capture().colours, themeDefaults.colours);
}

TEST (Themes, aChangeReachesEachListenerOnceUntilItIsRemoved)
{
    struct Counter : Theme::Listener
    {
        void themeChanged() override
        {
            ++heard;
            if (onHeard)
                onHeard();
        }
        int heard = 0;
        std::function<void()> onHeard;
    } first, second, third;

    Theme::addListener (&first);
    Theme::addListener (&first);
    Theme::addListener (&second);
    Theme::addListener (&third);
    // A listener may remove another while it is told: the removed one is not told after it.
    // Whichever of the two is told first removes the other.
    second.onHeard = [&]
    { Theme::removeListener (&third); };
    third.onHeard = [&]
    { Theme::removeListener (&second); };
    notifyThemeChanged();
    EXPECT_EQ (first.heard, 1) << "added twice, told once";
    EXPECT_EQ (second.heard + third.heard, 1);
    auto& kept = second.heard == 1 ? second : third;

    // One removal is enough although the listener was added twice.
    Theme::removeListener (&first);
    // The kept listener now removes the other one again; removing a listener that is no longer
    // registered must do no harm.
    notifyThemeChanged();
    EXPECT_EQ (first.heard, 1);
    EXPECT_EQ (kept.heard, 2);
    // The listeners are locals registered by pointer, so the last one has to be removed before
    // they go out of scope.
    Theme::removeListener (&kept);
    notifyThemeChanged();
    EXPECT_EQ (kept.heard, 2);
}
