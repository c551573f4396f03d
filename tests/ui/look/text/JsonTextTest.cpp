// The guards of JSON read from files: nesting counted outside strings, and
// text that is not UTF-8 refused before anything steps through it by code
// points (a lead byte at the very end once made the nesting count read past
// the text's end).

#include "ui/look/text/JsonText.h"

#include <gtest/gtest.h>

#include <cstring>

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

namespace
{
/** The two values are the same: the same types (an int is not an int64), the same bytes of
    text, the same items, and the same properties in the same order. */
bool sameValue (const juce::var& a, const juce::var& b)
{
    if (a.isVoid() || a.isUndefined() || a.isBool())
        return a.isVoid() == b.isVoid() && a.isUndefined() == b.isUndefined() && a.isBool() == b.isBool() && (! a.isBool() || (bool) a == (bool) b);
    if (a.isInt() || a.isInt64())
        return a.isInt() == b.isInt() && a.isInt64() == b.isInt64() && (juce::int64) a == (juce::int64) b;
    if (a.isDouble())
    {
        const double x = a, y = b;
        return b.isDouble() && std::memcmp (&x, &y, sizeof (double)) == 0;
    }
    if (a.isString())
        return b.isString() && std::strcmp (a.toString().toRawUTF8(), b.toString().toRawUTF8()) == 0;
    if (auto* items = a.getArray())
    {
        auto* others = b.getArray();
        if (others == nullptr || items->size() != others->size())
            return false;
        for (int i = 0; i < items->size(); ++i)
            if (! sameValue (items->getReference (i), others->getReference (i)))
                return false;
        return true;
    }
    auto* object = a.getDynamicObject();
    auto* other = b.getDynamicObject();
    if (object == nullptr || other == nullptr || b.isArray())
        return false;
    const auto &mine = object->getProperties(), &theirs = other->getProperties();
    if (mine.size() != theirs.size())
        return false;
    for (int i = 0; i < mine.size(); ++i)
        if (mine.getName (i) != theirs.getName (i) || ! sameValue (mine.getValueAt (i), theirs.getValueAt (i)))
            return false;
    return true;
}

/** The program's reader against the framework's, which it replaced: on text that passes the
    guards both give the same value, or both refuse it with the same message. */
void expectReadAsTheFrameworkReads (const juce::String& text, const std::string& where)
{
    SCOPED_TRACE (where);
    if (! JsonText::isValidUtf8 (text) || JsonText::nestsTooDeeply (text) || JsonText::hasOverlongNumber (text) || JsonText::hasBareMinus (text))
    {
        EXPECT_TRUE (JsonText::parseShallow (text).isVoid());
        return;
    }
    juce::var ours, theirs;
    const auto ourResult = JsonText::parse (text, ours);
    const auto theirResult = juce::JSON::parse (text, theirs);
    EXPECT_EQ (ourResult.getErrorMessage(), theirResult.getErrorMessage());
    EXPECT_TRUE (sameValue (ours, theirs)) << juce::JSON::toString (ours, true) << " / " << juce::JSON::toString (theirs, true);
    EXPECT_TRUE (sameValue (JsonText::parseShallow (text), theirResult.wasOk() ? theirs : juce::var()));
    EXPECT_TRUE (sameValue (JsonText::parseValue (text), juce::JSON::fromString (text)));
}
} // namespace

TEST (JsonText, readsEveryCaseAsTheFrameworksParserDid)
{
    const char* const cases[] = {
        "",
        "   ",
        "{}",
        "[]",
        "{ }",
        "[ ]",
        "null",
        "12",
        "\"text\"",
        "true x",
        "[1] trailing",
        "{\"a\":1} {",
        // Repeated keys: the later value in the first key's place.
        R"({"a":1,"b":2,"a":3})",
        R"({"x":{"k":1},"y":0,"x":[2],"x":"last"})",
        R"({"b":1,"a":2,"b":3,"a":4,"c":5})",
        // Keys that differ only in case or by an accent stay apart; an empty key is refused.
        R"({"K":1,"k":2,"é":3,"é":4})",
        R"({"":1})",
        R"({"a":1,"":2})",
        // Numbers: the int and int64 split, reals, exponents, a sign before white space.
        "[0, 7, -7, 2147483647, 2147483648, -2147483648, -2147483649, 9223372036854775807]",
        "[1.5, -0.0, 1e3, 1E-3, 2.5e+2, 0.1, 123456789.123456789e-5, 1e308, 1e309, 4.9e-324]",
        "[- 5, -\n3]",
        "[01, 007]",
        "[1x]",
        "[1 2]",
        "[1.2.3]",
        "[.5]",
        "[+1]",
        "[1e]",
        // Strings: escapes, a \u0000, surrogates, single quotes, a raw line break, an unknown escape.
        R"(["a\"b", "\\ \/ \b \f \n \r \t \a", "\u00e9\u20AC", "\ud83c\udfb5", "\q", 'single "q"'])",
        R"(["\u0000"])",
        R"(["\u12"])",
        "[\"line\nbreak\"]",
        "[\"unterminated",
        "{\"a\":\"\\",
        "['it''s']",
        // Literals and structure.
        "[true, false, null]",
        "[tru]",
        "[nul]",
        "[True]",
        "[1,]",
        "[,1]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{a:1}",
        "{'a':1}",
        "{\"a\":}",
        "[1 , ]",
        "{\"a\":1",
        "[1",
        "{",
        "[",
        "[[[]]]",
        "{\"a\":{\"b\":{\"c\":[{}]}}}",
        // White space: ASCII only between tokens; a non-break space after a number.
        "\t\r\n [1]\n",
        "[1\xc2\xa0]",
        "\xef\xbb\xbf[1]",
        "[1,\x0b 2]",
        "[\x0c]",
        // Line and column of errors on later lines.
        "{\n  \"a\": 1,\n  \"b\" 2\n}",
        "[\n\n   x]",
    };
    for (const auto* text : cases)
        expectReadAsTheFrameworkReads (juce::String::fromUTF8 (text), text);
}

TEST (JsonText, readsTheFuzzCorporaAsTheFrameworksParserDid)
{
    constexpr size_t largestCompared = 256 * 1024;
    const juce::File corpora (ZANTU_FUZZ_CORPUS_DIR);
    ASSERT_TRUE (corpora.isDirectory());
    int read = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (corpora, true, "*", juce::File::findFiles))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (entry.getFile().loadFileAsData (bytes));
        // As the fuzz targets take their input, and as the program's files are read.
        const auto text = JsonText::isValidUtf8 (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
                              ? juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize())
                              : juce::String();
        // The framework's parser takes n * n steps on an object of n keys: the seeds of many
        // keys are read by the program's reader alone (the test of many keys below compares
        // the two on such an object of a size the framework reads in a moment).
        if (bytes.getSize() > largestCompared)
            EXPECT_FALSE (JsonText::parseShallow (text).isVoid()) << entry.getFile().getFileName();
        else
            expectReadAsTheFrameworkReads (text, entry.getFile().getRelativePathFrom (corpora).toStdString());
        read += ! text.isEmpty();
    }
    EXPECT_GT (read, 1000) << "the corpora were found";
}

TEST (JsonText, anObjectOfManyKeysInFallingOrderReadsAsTheFrameworkReadsIt)
{
    // The order that took the framework longest, every tenth key repeated later with a value of
    // another type, and names the program has not seen before.
    constexpr int keys = 10000;
    juce::MemoryOutputStream text;
    text << "{";
    for (int i = keys; --i >= 0;)
        text << "\"falling" << i << "\":" << i << ",";
    for (int i = 0; i < keys; i += 10)
        text << "\"falling" << i << "\":[\"again\"],";
    text << "\"last\":null}";
    expectReadAsTheFrameworkReads (text.toString(), "falling keys");
    const auto value = JsonText::parseShallow (text.toString());
    ASSERT_TRUE (value.isObject());
    EXPECT_EQ (value.getDynamicObject()->getProperties().size(), keys + 1);
}
