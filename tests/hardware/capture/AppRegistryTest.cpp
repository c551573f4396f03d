/*
 * Checks how application keys become hashes and how the registry survives being written to text
 * and read back. The records are one process-wide map from hash to record, which refresh and
 * restore fill and the fixture empties around each test. Restoring computes the hash anew from the
 * stored key, so the hash rules tested first also decide where loaded records land.
 */
#include "hardware/capture/AppRegistry.h"

#include <gtest/gtest.h>

namespace
{
struct Registry : ::testing::Test
{
    void SetUp() override { AppRegistry::records().clear(); }
    void TearDown() override { AppRegistry::records().clear(); }
};

/** A three-character key whose hash is code: 101^2 a + 101 b + c = code. */
juce::String keyWithHash (int code)
{
    // Taking one less than the quotient here and for b leaves more for the later characters, so b
    // and c stay at 100 or above and no zero character cuts the key short. For 0x0FFFFFF1
    // (268435441) this gives a = 26313, b = 162 and c = 166.
    const int a = code / 10201 - 1;
    const int rest = code - 10201 * a;
    const int b = rest / 101 - 1;
    const int c = rest - 101 * b;
    juce::String key;
    for (int ch : { a, b, c })
        key += juce::String::charToString ((juce::juce_wchar) ch);
    return key;
}
} // namespace

TEST_F (Registry, keyHashIsTheMaskedStringHashAvoidingReservedValues)
{
    // The last two keys are UTF-8 with characters beyond ASCII, which is why the text is built
    // with fromUTF8.
    for (const char* key : { "org.example.player", "firefox", "Zoom Meeting", "a", "\xc3\xa9t\xc3\xa9", "\xe4\xb8\xad\xe6\x96\x87" })
    {
        const auto text = juce::String::fromUTF8 (key);
        EXPECT_EQ (appKeyHash (text), (int) ((juce::uint64) text.hashCode64() & 0x0FFFFFFFu)) << key;
    }
    EXPECT_EQ (appKeyHash ({}), 1);
    // Values that the capture code reads as no application are moved to 0x0FFFFFF0, so different
    // keys can share that hash. The last two pairs lie just past the reserved ranges and stay as
    // they are.
    const std::pair<int, int> reserved[] = { { 0x0FFFFFF1, 0x0FFFFFF0 }, { 0x0FFFFFF2, 0x0FFFFFF0 }, { 0x8000000, 0x0FFFFFF0 }, { 0x8000010, 0x0FFFFFF0 }, { 0x8000011, 0x8000011 }, { 0x0FFFFFF3, 0x0FFFFFF3 } };
    for (const auto& [code, hash] : reserved)
        EXPECT_EQ (appKeyHash (keyWithHash (code)), hash) << juce::String::toHexString (code);
}

TEST_F (Registry, storedTextIsOneLineInAscendingHashAndRehashedOnLoad)
{
    AppRegistry::refresh ({ { "org.example.b", "Bee" }, { "org.example.a", "Ay \"quoted\"" } });
    const auto text = AppRegistry::storedText();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    const int ha = appKeyHash ("org.example.a"), hb = appKeyHash ("org.example.b");
    const auto first = juce::String (std::min (ha, hb)), second = juce::String (std::max (ha, hb));
    // The quotes around each number keep one hash from matching inside a longer one.
    EXPECT_LT (text.indexOf ("\"" + first + "\""), text.indexOf ("\"" + second + "\""));
    EXPECT_LT (text.indexOf ("\"key\""), text.indexOf ("\"name\""));

    // Without this, the records from refresh would satisfy the checks even if restore did nothing.
    AppRegistry::records().clear();
    AppRegistry::restore (text);
    ASSERT_EQ (AppRegistry::records().size(), 2u);
    EXPECT_EQ (AppRegistry::records()[ha].displayName, "Ay \"quoted\"");
    EXPECT_FALSE (AppRegistry::records()[ha].running);

    // Property names are ignored; empty keys are skipped.
    AppRegistry::records().clear();
    // The name "12" is not the hash of its key, so the record must turn up under the computed one.
    // Entry 14 is no object and is skipped as well.
    AppRegistry::restore (R"({"12": {"key": "org.example.player", "name": "Player"}, "13": {"key": "", "name": "None"}, "14": 5})");
    ASSERT_EQ (AppRegistry::records().size(), 1u);
    EXPECT_EQ (AppRegistry::records().begin()->first, appKeyHash ("org.example.player"));
    EXPECT_EQ (AppRegistry::records().begin()->second.displayName, "Player");
}

TEST_F (Registry, malformedOrHugeTextLeavesTheRegistryEmpty)
{
    // Well-formed JSON, so its size of over 10 MiB is the reason it is turned away.
    const juce::String big = R"({"1": {"key": "x", "name": ")" + juce::String::repeatedString ("n", 10 * 1024 * 1024) + "\"}}";
    // Half a million brackets, within the size cap: the framework's parser recursed once per
    // level and ran out of stack at start-up.
    const auto deep = juce::String::repeatedString ("[", 500000) + juce::String::repeatedString ("]", 500000);
    for (const auto& text : { juce::String ("{\"1\": {\"key\": "), juce::String ("[1,2]"), juce::String ("not json"), big, deep,
                              juce::String ("{\"1\": {\"key\": \"x\", \"n\": -") })
    {
        AppRegistry::restore (text);
        // The message is cut to 40 characters, as two of the texts are huge.
        EXPECT_TRUE (AppRegistry::records().empty()) << text.substring (0, 40);
    }
}
