// The guards of JSON read from files: nesting counted outside strings, and
// text that is not UTF-8 refused before anything steps through it by code
// points (a lead byte at the very end once made the nesting count read past
// the text's end).

#include "ui/look/text/JsonText.h"

#include <gtest/gtest.h>

namespace
{
juce::String bytes (std::initializer_list<unsigned char> raw)
{
    std::vector<char> data (raw.begin(), raw.end());
    return juce::String::fromUTF8 (data.data(), (int) data.size());
}
} // namespace

TEST (JsonText, nestingCountsOnlyBracketsOutsideStrings)
{
    const auto nested = [] (int depth)
    { return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth); };
    EXPECT_FALSE (JsonText::nestsTooDeeply (nested (JsonText::maxNesting)));
    EXPECT_TRUE (JsonText::nestsTooDeeply (nested (JsonText::maxNesting + 1)));
    EXPECT_TRUE (JsonText::parseShallow (nested (JsonText::maxNesting)).isArray());
    EXPECT_TRUE (JsonText::parseShallow (nested (200000)).isVoid());
    // The parser takes single-quoted strings too: a '"' inside one hides no bracket after it.
    EXPECT_TRUE (JsonText::nestsTooDeeply ("['\"', " + nested (200000)));
    EXPECT_TRUE (JsonText::parseShallow ("['\"', " + nested (200000)).isVoid());
    EXPECT_TRUE (JsonText::parseShallow ("['\"', 1]").isArray());
    EXPECT_TRUE (JsonText::hasOverlongNumber ("['\"', 123456789012345678901234]"));
    // Brackets inside strings, escaped quotes and multibyte characters do not count.
    const auto quoted = "[\"" + juce::String::repeatedString ("[{", 100) + "\\\"\", \"\xc3\xa9\xe2\x82\xac\"]";
    EXPECT_FALSE (JsonText::nestsTooDeeply (juce::String::fromUTF8 (quoted.toRawUTF8())));
    EXPECT_TRUE (JsonText::parseShallow (juce::String::fromUTF8 (quoted.toRawUTF8())).isArray());
}

TEST (JsonText, textThatIsNotUtf8IsRefusedWithoutReadingPastItsEnd)
{
    const juce::String cases[] = {
        bytes ({ '{', '"', 'a', '"', ':', '{', 0xff }),
        bytes ({ '[', '1', ',', 0xf0 }),
        bytes ({ '[', 0xc3, 0x28, ']' }),
        bytes ({ '[', '"', 0xe2, 0x82, '"', ']' }),
    };
    for (const auto& text : cases)
    {
        EXPECT_FALSE (JsonText::isValidUtf8 (text));
        EXPECT_FALSE (JsonText::nestsTooDeeply (text));
        EXPECT_TRUE (JsonText::parseShallow (text).isVoid());
    }
    EXPECT_TRUE (JsonText::isValidUtf8 (juce::String::fromUTF8 ("[\"\xc3\xa9\"]")));
}

TEST (JsonText, numbersBeyondTheParsersIntegersAreRefusedBeforeItOverflows)
{
    struct Case
    {
        const char* text;
        bool overlong;
    };
    const Case cases[] = {
        { "[9223372036854775807]", false },
        { "[-9223372036854775807]", false },
        { "[1735400000000000000]", false }, // a nanosecond clock reading
        { "[9223372036854775808]", true },
        { "[77777777777777777777.5]", true },
        { "{\"a\":1,\"b\":123456789012345678901234}", true },
        { "[0.123456789012345678901234567890]", false },
        { "[1e99999999]", false },
        { "[1e123456789012345678901234567890]", true },
        { "[1.5E-123456789012345678901234567890]", true },
        { "[2E+1000000000]", true },
        { "[\"123456789012345678901234567890\"]", false },
        { "[\"\\\"\", 123456789012345678901234567890]", true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (JsonText::hasOverlongNumber (c.text), c.overlong) << c.text;
        if (c.overlong)
        {
            EXPECT_TRUE (JsonText::parseShallow (c.text).isVoid()) << c.text;
        }
    }
    EXPECT_TRUE (JsonText::parseShallow ("[9223372036854775807, 0.5]").isArray());
}
