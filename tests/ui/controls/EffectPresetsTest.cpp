/*
 * Tests saving, loading, naming and listing of effect presets against real files in a temporary
 * data folder. Some tests go through save and then look at the file on disk; others write a file
 * by hand and check what load or listNames makes of it. An empty string from save means success,
 * and other text is the message for the user. The preset root is a shared static, so the fixture
 * sets it again before each test.
 */
#include "ui/controls/EffectPresets.h"

#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
class EffectPresetsTest : public ::testing::Test
{
protected:
    // GoogleTest constructs the fixture, and with it home, before it calls SetUp, so defaultRoot
    // runs when the temporary folder is already in place.
    void SetUp() override { EffectPresets::presetRoot = EffectPresets::defaultRoot(); }

    juce::File presets() const { return EffectPresets::presetRoot.getChildFile ("Plug-In Presets"); }

    // Creates missing parent folders first, as a test may write into a folder that no save has
    // made yet. The text goes out without a byte order mark and with plain line feeds. ASSERT_TRUE
    // needs a function returning void and leaves only this helper, not the calling test.
    static void write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
    }

    testkit::TempDataFolder home;
};

TEST_F (EffectPresetsTest, aPresetIsOneLineOfTypeThenValuesWithoutByteOrderMark)
{
    ASSERT_EQ (EffectPresets::save ("Chorus", 7, "Wide", { { 0.5f, 120.0f }, {} }), juce::String());
    const auto file = presets().getChildFile ("Chorus").getChildFile ("Wide.zantufxpreset");
    ASSERT_TRUE (file.existsAsFile());
    // The raw bytes are read because JUCE's text loading would drop a byte order mark and hide it
    // from the check below. 0xEF is the first byte of the UTF-8 mark.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto text = bytes.toString();
    EXPECT_EQ (text, "{\"type\": 7, \"values\": [0.5, 120.0]}");
    EXPECT_NE ((juce::uint8) bytes[0], 0xEF);

    EffectPreset read;
    ASSERT_TRUE (EffectPresets::load ("Chorus", 7, "Wide", read));
    EXPECT_EQ (read.values, (std::vector<float> { 0.5f, 120.0f }));

    // A hosted plug-in's preset holds its state instead of values.
    EXPECT_EQ (EffectPresets::toJson (0x40000001, { { 1.0f }, "c3RhdGU=" }), "{\"type\": 1073741825, \"state\": \"c3RhdGU=\"}");
}

TEST_F (EffectPresetsTest, namesAreMadeFileSafeAndAnUnusableNameIsRefused)
{
    ASSERT_EQ (EffectPresets::save ("Chorus", 7, "  Lead: Vox?", { { 1.0f }, {} }), juce::String());
    EXPECT_TRUE (presets().getChildFile ("Chorus/Lead Vox.zantufxpreset").existsAsFile());
    EXPECT_EQ (EffectPresets::listNames ("Chorus"), juce::StringArray ("Lead Vox"));
    EXPECT_EQ (EffectPresets::save ("Chorus", 7, "???", { { 1.0f }, {} }), "The preset needs a name.");
}

TEST_F (EffectPresetsTest, filesThatDoNotDescribeAPresetOfTheTypeDoNotLoad)
{
    const auto folder = presets().getChildFile ("Chorus");
    struct Case
    {
        const char* text;
        bool loads;
        size_t values;
    };
    // The type has to be present, whole and equal to the requested 7. An empty state counts as
    // none, so the values beside it are used, while a real state is enough without values. The
    // number 1e999 is too large for a float, and its file is refused.
    const Case cases[] = {
        { "{\"type\": 7, \"values\": [1.0]}", true, 1 },
        { "{\"type\": 8, \"values\": [1.0]}", false, 0 },
        { "{\"values\": [1.0]}", false, 0 },
        { "{\"type\": 7, \"values\": []}", false, 0 },
        { "{\"type\": 7, \"state\": \"\", \"values\": [2.0]}", true, 1 },
        { "{\"type\": 7, \"state\": \"abc=\"}", true, 0 },
        { "{\"type\": 7, \"values\": [1e999]}", false, 0 },
        { "{\"type\": 7.5, \"values\": [1.0]}", false, 0 },
        { "[7, 1.0]", false, 0 },
        { "not json", false, 0 },
    };
    for (const auto& c : cases)
    {
        write (folder.getChildFile ("P.zantufxpreset"), c.text);
        EffectPreset preset;
        EXPECT_EQ (EffectPresets::load ("Chorus", 7, "P", preset), c.loads) << c.text;
        if (c.loads)
        {
            EXPECT_EQ (preset.values.size(), c.values) << c.text;
        }
    }

    // Deep nesting is refused before the recursive parser sees it.
    write (folder.getChildFile ("Deep.zantufxpreset"), "{\"type\": 7, \"values\": " + juce::String::repeatedString ("[", 200000) + "}");
    EffectPreset preset;
    EXPECT_FALSE (EffectPresets::load ("Chorus", 7, "Deep", preset));
}

// Digits compare as numbers, so "Preset 9" comes before "Preset 10", and case is ignored, so
// "bass" precedes "Bass 2". The empty listing has to be checked first, because the saves below
// create the folder.
TEST_F (EffectPresetsTest, namesSortNaturallyAndListingCreatesNoFolder)
{
    EXPECT_TRUE (EffectPresets::listNames ("Chorus").isEmpty());
    EXPECT_FALSE (presets().exists());
    for (auto* name : { "Preset 10", "bass", "Preset 9", "Bass 2" })
        ASSERT_EQ (EffectPresets::save ("Chorus", 7, name, { { 1.0f }, {} }), juce::String());
    const auto names = EffectPresets::listNames ("Chorus");
    EXPECT_EQ (names, juce::StringArray ({ "bass", "Bass 2", "Preset 9", "Preset 10" }));
}

TEST_F (EffectPresetsTest, oldFoldersMoveOnceTheFxChainListIsReadWithoutOverwriting)
{
    // "Taken" exists in both the old and the new folder with different values, 1 and 2, so the
    // test can tell which file survived. The two "Channel Strip" files differ in type, 37 and 42.
    write (presets().getChildFile ("Env Shaper/Punchy.zantufxpreset"), "{\"type\": 20, \"values\": [1.0]}");
    write (presets().getChildFile ("Env Shaper/Taken.zantufxpreset"), "{\"type\": 20, \"values\": [1.0]}");
    write (presets().getChildFile ("Envelope Shaper/Taken.zantufxpreset"), "{\"type\": 20, \"values\": [2.0]}");
    write (presets().getChildFile ("Channel Strip/Chain.zantufxpreset"), "{\"type\": 37, \"values\": [1.0]}");
    write (presets().getChildFile ("Channel Strip/Strip.zantufxpreset"), "{\"type\": 42, \"values\": [1.0]}");

    // The order of these calls is the point of the test. The first listing shows just the file
    // already in the new folder; listing "FX Chain" sets off the move, and after it "Punchy" has
    // arrived as well.
    EXPECT_EQ (EffectPresets::listNames ("Envelope Shaper"), juce::StringArray ("Taken"));
    EXPECT_EQ (EffectPresets::listNames ("FX Chain"), juce::StringArray ("Chain"));

    EXPECT_EQ (EffectPresets::listNames ("Envelope Shaper"), juce::StringArray ({ "Punchy", "Taken" }));
    // A name already in use at the target stays in its old folder, and the target keeps its own
    // values, 2.0. From "Channel Strip" only the type 37 preset moves; the type 42 preset remains.
    EXPECT_TRUE (presets().getChildFile ("Env Shaper/Taken.zantufxpreset").existsAsFile());
    EffectPreset kept;
    ASSERT_TRUE (EffectPresets::load ("Envelope Shaper", 20, "Taken", kept));
    EXPECT_EQ (kept.values, std::vector<float> { 2.0f });
    EXPECT_EQ (EffectPresets::listNames ("Channel Strip"), juce::StringArray ("Strip"));
}

// Names such as ".." would point outside the presets folder or at the folder itself. They are
// replaced by an underscore and the type in decimal, 0x40000001 being 1073741825, and save and
// listNames have to agree on that folder.
TEST_F (EffectPresetsTest, effectNamesThatNameNoFolderGetAPlaceholderInside)
{
    for (auto* name : { "..", ".", "", "  ??  " })
    {
        const auto folder = EffectPresets::folderFor (name, 0x40000001);
        EXPECT_EQ (folder.getParentDirectory(), presets()) << name;
        EXPECT_EQ (folder.getFileName(), "_1073741825") << name;
    }
    ASSERT_EQ (EffectPresets::save ("..", 0x40000001, "A", { {}, "c3RhdGU=" }), juce::String());
    EXPECT_TRUE (presets().getChildFile ("_1073741825/A.zantufxpreset").existsAsFile());
    EXPECT_EQ (EffectPresets::listNames ("..", 0x40000001), juce::StringArray ("A"));
}

// A plain file already has the folder's name, so the folder cannot be created. The failure has to
// come back as a message that names the preset file.
TEST_F (EffectPresetsTest, aFolderThatCannotBeMadeGivesTheWriteMessage)
{
    write (presets().getChildFile ("Chorus"), "a file where the folder should be");
    const auto message = EffectPresets::save ("Chorus", 7, "A", { { 1.0f }, {} });
    EXPECT_TRUE (message.startsWith ("Cannot write \"")) << message;
    EXPECT_TRUE (message.endsWith ("A.zantufxpreset\".")) << message;
}
} // namespace
