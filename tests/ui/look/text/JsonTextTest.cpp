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

TEST (JsonText, outsideBytesAreCheckedOverTheirWholeLengthBeforeTheyBecomeText)
{
    // A minus sign, a NUL, then 0xB6 bytes: the guards stopped at the NUL while the framework's
    // number reader stepped over it and read each 0xB6 as the digit 6 until its integer
    // overflowed (the seed "minus-over-nul" of the fuzz targets).
    const std::string overflow = std::string ("[[-\r\0", 5) + std::string (49, '\xb6') + std::string ("\0\x9e\xe3+(\xff\xf9[[-\r", 12);
    const struct
    {
        const char* what;
        std::string bytes;
        bool parses;
    } cases[] = {
        { "the overflow found by fuzzing", overflow, false },
        { "a NUL first", std::string ("\0[1]", 4), false },
        { "a NUL after a whole document", std::string ("[1]\0", 4), false },
        { "a NUL inside a string", std::string ("[\"a\0b\"]", 7), false },
        { "a lone continuation byte", "[1, \"\xb6\"]", false },
        { "an overlong form of '['", "\xc1\x9b"
                                     "1]",
          false },
        // A slash in three and four bytes: past the lead-byte check, refused only as longer than
        // its code needs.
        { "an overlong three-byte '/'", "[\"\xe0\x80\xaf\"]", false },
        { "an overlong four-byte '/'", "[\"\xf0\x80\x80\xaf\"]", false },
        { "a surrogate", "[\"\xed\xa0\x80\"]", false },
        { "a sequence cut at the end", "[1]\xe2\x82", false },
        { "a byte-order mark and UTF-8", "\xef\xbb\xbf[\"\xc3\xa9\xf0\x9f\x8e\xb5\"]", true },
        { "plain JSON", R"({"a": [1, -2, - 3, -4.5e-3]})", true },
    };
    const auto file = juce::File::createTempFile (".json");
    for (const auto& c : cases)
    {
        EXPECT_EQ (! JsonText::parseBytes (c.bytes.data(), c.bytes.size()).isVoid(), c.parses) << c.what;
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto text = JsonText::readCapped (file, 1000);
        EXPECT_EQ (text.has_value(), c.parses) << c.what;
        if (text.has_value())
        {
            EXPECT_FALSE (JsonText::parseShallow (*text).isVoid()) << c.what;
        }
    }
    // Files are also read as UTF-16 with their byte-order mark, as they always were, with the same
    // refusal of a NUL character or an unpaired surrogate.
    const struct
    {
        std::string bytes;
        bool reads;
    } wide[] = { { std::string ("\xff\xfe[\0"
                                "1\0]\0",
                                8),
                   true },
                 { std::string ("\xfe\xff\0[\0"
                                "1\0]",
                                8),
                   true },
                 { std::string ("\xff\xfe[\0\0\0]\0", 8), false },
                 { std::string ("\xff\xfe[\0\0\xd8]\0", 8), false },
                 { std::string ("\xff\xfe[\0]", 5), false } };
    for (const auto& w : wide)
    {
        ASSERT_TRUE (file.replaceWithData (w.bytes.data(), w.bytes.size()));
        const auto text = JsonText::readCapped (file, 1000);
        EXPECT_EQ (text.has_value(), w.reads) << w.bytes.size();
        if (w.reads)
        {
            EXPECT_EQ (*text, "[1]");
        }
    }
    file.deleteFile();
}

TEST (JsonText, aMinusSignWithoutADigitIsRefusedBeforeTheParserReadsPastTheEnd)
{
    // The framework's reader takes the character after a minus sign (and white space) as a digit
    // without looking: at the end of the text it steps over the terminator.
    const struct
    {
        juce::String text;
        bool bare;
    } cases[] = {
        { "[-", true },
        { "-", true },
        { "[- \r\n", true },
        { "{\"a\": -}", true },
        { "[-x]", true },
        { juce::String::fromUTF8 ("[[-\r\0\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6\xb6", 26), true },
        { "[-1, - 2, 1e-3, -0.5]", false },
        { "[\"-\", '-', \"a - b\"]", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (JsonText::hasBareMinus (c.text), c.bare) << c.text;
        if (c.bare)
        {
            EXPECT_TRUE (JsonText::parseShallow (c.text).isVoid()) << c.text;
        }
        else
        {
            EXPECT_TRUE (JsonText::parseShallow (c.text).isArray()) << c.text;
        }
    }
}
