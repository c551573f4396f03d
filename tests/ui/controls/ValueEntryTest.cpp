/*
 * Checks the two parsers behind typed values. ValueEntry::parseNumber returns success and writes
 * its result through a reference, while DbEntryParsing::parseLevel returns an optional level and
 * takes the floor that stands for silence. Tables of accepted text pin the exact results, and
 * separate tests pin what is refused.
 */
#include "ui/controls/ValueEntry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ValueEntryParse, readsTolerantNumbers)
{
    struct Case
    {
        const char* typed;
        double value;
    };
    // Reading stops where the number can't continue, so "1.2.3" gives 1.2. A k multiplies by 1000
    // in "2 K" but not in "x2k", where other text comes before the number.
    const Case cases[] = {
        { "2.5k", 2500.0 },
        { "2,5 kHz", 2500.0 },
        { "-12 dB", -12.0 },
        { "1,5", 1.5 },
        { "- 3", -3.0 },
        { "2k", 2000.0 },
        { "2 K", 2000.0 },
        { "1,25", 1.25 },
        { "x2k", 2.0 },
        { "1.2.3", 1.2 },
        { "1-2", 1.0 },
        { "  440  ", 440.0 },
    };
    for (const auto& c : cases)
    {
        juce::String text (c.typed);
        // No case expects -999, so a success that wrote nothing would still fail.
        double value = -999.0;
        ASSERT_TRUE (ValueEntry::parseNumber (text, value)) << c.typed;
        EXPECT_DOUBLE_EQ (value, c.value) << c.typed;
    }
}

TEST (ValueEntryParse, rejectsTextWithoutAFiniteNumberAndLeavesTheValue)
{
    // 400 nines exceed the largest double, about 1.8e308, so the text holds digits but no finite
    // value.
    const juce::String longDigits = juce::String::repeatedString ("9", 400);
    for (const auto& typed : { juce::String ("abc"), juce::String ("+"), juce::String ("-"), juce::String ("k"),
                               juce::String(), juce::String ("   "), longDigits, longDigits + "k" })
    {
        auto text = typed;
        double value = 42.0;
        EXPECT_FALSE (ValueEntry::parseNumber (text, value)) << typed.substring (0, 20);
        EXPECT_EQ (value, 42.0);
    }
}

TEST (DbEntryParse, readsLevelsAndTheWordsForSilence)
{
    constexpr double floorDb = -60.0;
    struct Case
    {
        const char* typed;
        double level;
    };
    // Levels are clamped to the range from floorDb to 12: "20" gives 12 and "-200" gives -60.
    const Case cases[] = {
        { "-6 dB", -6.0 },
        { "-6DB", -6.0 },
        { "off", floorDb },
        { "inf", floorDb },
        { "-inf", floorDb },
        { "-oo", floorDb },
        { "-oo db", floorDb },
        { "off dB", floorDb },
        { "20", 12.0 },
        { "-200", floorDb },
        { "3,5", 3.5 },
        { " +4.5 ", 4.5 },
    };
    for (const auto& c : cases)
    {
        const auto level = DbEntryParsing::parseLevel (c.typed, floorDb);
        ASSERT_TRUE (level.has_value()) << c.typed;
        EXPECT_DOUBLE_EQ (*level, c.level) << c.typed;
    }
}

TEST (DbEntryParse, ignoresTextThatIsNotALevel)
{
    // Unlike parseNumber, trailing text other than the unit is refused here: "6 dbfs" yields no
    // level.
    for (const auto* typed : { "db", "", "6 dbfs", "loud", "-6 d b" })
        EXPECT_FALSE (DbEntryParsing::parseLevel (typed, -60.0).has_value()) << typed;

    // An overflowing number is refused, not clamped to 12.
    EXPECT_FALSE (DbEntryParsing::parseLevel (juce::String::repeatedString ("9", 400), -60.0).has_value());
}
