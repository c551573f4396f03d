/*
 * Runs a table of byte strings through the validity check and the length of their first sequence,
 * then asks for that length at offsets other than the start.
 */
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST (Utf8, wellFormedTextAsRfc3629HasIt)
{
    // The edges of each sequence length and each rule a lax decoder gets wrong: overlong
    // forms, surrogates, the top of the code space, cut and stray bytes.
    struct Case
    {
        const char* name;
        // A std::string, so that a NUL can be part of the text; that case passes its length, 3,
        // because the literal alone would end after the "a".
        std::string bytes;
        bool valid;
        // Concerns offset 0 alone: 0 when the text is empty or starts with a malformed sequence.
        // It can be 1 in an invalid text, as in "caf\xc3", whose "c" is fine.
        size_t firstLength;
    };
    // Neighbours differ by one step: F4 8F BF BF is U+10FFFF, while F4 90 80 80 would be U+110000.
    // E0 9F BF would give U+07FF, which fits in two bytes and is therefore overlong.
    const Case cases[] = {
        { "empty", "", true, 0 },
        { "ASCII with a NUL", std::string ("a\0b", 3), true, 1 },
        { "U+0080, the first two-byte", "\xc2\x80", true, 2 },
        { "U+07FF, the last two-byte", "\xdf\xbf", true, 2 },
        { "U+0800, the first three-byte", "\xe0\xa0\x80", true, 3 },
        { "U+D7FF, below the surrogates", "\xed\x9f\xbf", true, 3 },
        { "U+E000, above the surrogates", "\xee\x80\x80", true, 3 },
        { "U+FFFF", "\xef\xbf\xbf", true, 3 },
        { "U+10000, the first four-byte", "\xf0\x90\x80\x80", true, 4 },
        { "U+10FFFF, the last code point", "\xf4\x8f\xbf\xbf", true, 4 },
        { "overlong two-byte (C0 80)", "\xc0\x80", false, 0 },
        { "overlong two-byte (C1 BF)", "\xc1\xbf", false, 0 },
        { "overlong three-byte", "\xe0\x9f\xbf", false, 0 },
        { "overlong four-byte", "\xf0\x8f\xbf\xbf", false, 0 },
        { "overlong three-byte '/' (E0 80 AF)", "\xe0\x80\xaf", false, 0 },
        { "overlong four-byte '/' (F0 80 80 AF)", "\xf0\x80\x80\xaf", false, 0 },
        { "high surrogate", "\xed\xa0\x80", false, 0 },
        { "low surrogate", "\xed\xbf\xbf", false, 0 },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false, 0 },
        { "lead byte F5", "\xf5\x80\x80\x80", false, 0 },
        { "lead byte FF", "\xff", false, 0 },
        { "stray continuation byte", "\x80", false, 0 },
        { "sequence cut by the end", "\xe2\x82", false, 0 },
        { "continuation replaced by ASCII", "\xe2\x41\xac", false, 0 },
        { "valid text, cut last character", "caf\xc3", false, 1 },
        { "valid then a surrogate", "ok\xed\xa0\x80", false, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (Utf8::isValid (c.bytes), c.valid);
        EXPECT_EQ (Utf8::sequenceLength (c.bytes, 0), c.firstLength);
    }
    // An offset equal to the length is allowed and gives 0.
    EXPECT_EQ (Utf8::sequenceLength ("ab", 2), 0u) << "past the end";
    EXPECT_EQ (Utf8::sequenceLength ("a\xe2\x82\xac", 1), 3u) << "from inside the text";
}
