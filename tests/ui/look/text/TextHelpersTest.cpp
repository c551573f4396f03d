/*
 * Pins the exact text that the small formatting and name helpers produce, mostly through tables of
 * an input and its expected result. The helpers are called directly and independently of each
 * other. Only the date test depends on shared state, the global uiLanguage, which it saves first
 * and puts back at the end.
 */
#include "ui/look/text/TextHelpers.h"

#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

namespace
{
struct NumberCase
{
    double value;
    const char* text;
};
} // namespace

TEST (TextHelpers, compactNumberUsesOneDecimalUnlessItLosesMoreThanTwoThousandths)
{
    // One decimal is tried first: 2.999 becomes 3.0, off by 0.001, so it stands and shows as "3"
    // without its zero. 2.95 would be off by 0.05, so it gets two decimals, as does 12.346, giving
    // "12.35". A value that rounds to zero loses its minus sign: -0.0001 gives "0".
    const NumberCase cases[] = {
        { 0.0004, "0" },
        { -0.04, "-0.04" },
        { 2.999, "3" },
        { 2.95, "2.95" },
        { 2.5, "2.5" },
        { 12.346, "12.35" },
        { 15.0, "15" },
        { -34.0, "-34" },
        { -0.0001, "0" },
        { 62.5, "62.5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatCompactNumber (c.value), juce::String (c.text)) << c.value;
}

TEST (TextHelpers, frequencySwitchesToKilohertzAtOneThousand)
{
    // The range is chosen from the value before rounding: 9999 is still below 10000, so it keeps
    // one decimal and reads "10.0 kHz", while 10000 reads "10 kHz". In the same way 999.99 stays
    // in Hz.
    const NumberCase cases[] = {
        { 440.0, "440 Hz" },
        { 62.5, "62.5 Hz" },
        { 123.456, "123.46 Hz" },
        { 999.99, "999.99 Hz" },
        { 1000.0, "1.0 kHz" },
        { 2500.0, "2.5 kHz" },
        { 9999.0, "10.0 kHz" },
        { 10000.0, "10 kHz" },
        { 12345.6, "12 kHz" },
        { 16000.0, "16 kHz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatFrequency (c.value), juce::String (c.text)) << c.value;
}

TEST (TextHelpers, nonFiniteValuesGiveTextWithoutUndefinedConversions)
{
    const auto inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE (formatCompactNumber (std::nan ("")).isNotEmpty());
    EXPECT_TRUE (formatFrequency (inf).endsWith ("kHz"));
    // NaN compares false with every limit, so the unit depends on how the range test is written;
    // "Hz" also matches the end of "kHz", and either is accepted.
    EXPECT_TRUE (formatFrequency (std::nan ("")).endsWith ("Hz"));
}

TEST (TextHelpers, ioNameKeysByKind)
{
    EXPECT_EQ (IoNames::key (0, 3), "im:3");
    EXPECT_EQ (IoNames::key (1, 1), "ip:1");
    EXPECT_EQ (IoNames::key (2, 12), "om:12");
    EXPECT_EQ (IoNames::key (3, 2), "op:2");
    // Kinds outside 0 to 3 have no prefix and give an empty key.
    EXPECT_TRUE (IoNames::key (4, 2).isEmpty());
    EXPECT_TRUE (IoNames::key (-1, 2).isEmpty());
}

TEST (TextHelpers, splitNameNumberTakesOneToFourAsciiDigits)
{
    // Values no call would produce, so the checks after the five refused names prove that a
    // refusal writes to neither output.
    juce::String stem = "untouched";
    int number = -7;
    // Five digits are refused as a whole; the last four are not taken as the number.
    EXPECT_FALSE (splitNameNumber ("Mic12345", stem, number));
    EXPECT_FALSE (splitNameNumber ("Mic", stem, number));
    EXPECT_FALSE (splitNameNumber ("", stem, number));
    // Arabic-Indic and fullwidth digits are not digits of a channel number (and are above 255,
    // where C's isdigit is undefined).
    EXPECT_FALSE (splitNameNumber (juce::String (juce::CharPointer_UTF8 ("Mic \xd9\xa3")), stem, number));
    EXPECT_FALSE (splitNameNumber (juce::String (juce::CharPointer_UTF8 ("Mic \xef\xbc\x93")), stem, number));
    EXPECT_EQ (stem, "untouched");
    EXPECT_EQ (number, -7);

    // The space before the digits stays in the stem.
    ASSERT_TRUE (splitNameNumber ("Vocal 12", stem, number));
    EXPECT_EQ (stem, "Vocal ");
    EXPECT_EQ (number, 12);

    ASSERT_TRUE (splitNameNumber ("7", stem, number));
    EXPECT_TRUE (stem.isEmpty());
    EXPECT_EQ (number, 7);

    // Leading zeros count towards the four digits but are lost in the number.
    ASSERT_TRUE (splitNameNumber ("Gtr0009", stem, number));
    EXPECT_EQ (stem, "Gtr");
    EXPECT_EQ (number, 9);
}

TEST (TextHelpers, stripSideSuffixIgnoresCaseAndKeepsABareLetter)
{
    struct Case
    {
        const char* name;
        const char* letter;
        const char* result;
    };
    const Case cases[] = {
        { "Guitar L", "L", "Guitar" },
        { "Keys-R", "R", "Keys" },
        { "Bass_L", "L", "Bass" },
        { "OverheadL", "L", "Overhead" },
        { "guitar l", "L", "guitar" },
        { "L", "L", "L" },
        { "Guitar L", "R", "Guitar L" },
        { " Pad  L", "L", "Pad" },
        { "Room", "L", "Room" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (stripSideSuffix (c.name, c.letter), juce::String (c.result)) << c.name;
}

TEST (TextHelpers, listDatesNameTheMonthInTheInterfaceLanguage)
{
    struct Case
    {
        int month;
        const char* english;
        const char* indonesian;
    };
    // The months whose short names differ between the languages, and one that does not.
    const Case cases[] = {
        { 4, "03 May 2026", "03 Mei 2026" },
        { 7, "03 Aug 2026", "03 Agu 2026" },
        { 9, "03 Oct 2026", "03 Okt 2026" },
        { 11, "03 Dec 2026", "03 Des 2026" },
        { 0, "03 Jan 2026", "03 Jan 2026" },
    };
    // Restored by hand at the end of the test. An ASSERT in the loop would return before that
    // line; the EXPECT checks carry on to it.
    const auto previous = uiLanguage.load();
    for (const auto& c : cases)
    {
        // juce::Time counts months from 0, so 4 is May; the day counts from 1.
        const juce::Time time (2026, c.month, 3, 21, 7);
        uiLanguage.store (0);
        EXPECT_EQ (formatListDate (time, false), juce::String (c.english));
        EXPECT_EQ (formatListDate (time, true), juce::String (c.english) + "  21:07");
        uiLanguage.store (1);
        EXPECT_EQ (formatListDate (time, false), juce::String (c.indonesian));
    }
    uiLanguage.store (previous);
}
