/*
 * Checks that the readers for four-element settings arrays overwrite just the slots their input
 * covers and hold integers between 1 and the given maximum, even for huge numbers and NaN.
 */
#include "ui/look/SettingsArrayReaders.h"

#include <gtest/gtest.h>

namespace
{
juce::var arrayOf (std::initializer_list<juce::var> items)
{
    juce::Array<juce::var> a;
    for (const auto& v : items)
        a.add (v);
    return a;
}
} // namespace

TEST (SettingsArrayReaders, readTheFirstFourElementsAndLeaveTheRest)
{
    int ids[4] = { 7, 7, 7, 7 };
    readVarInts4 (arrayOf ({ 3, "9" }), ids, 8999);
    EXPECT_EQ ((std::vector<int> (ids, ids + 4)), (std::vector<int> { 3, 9, 7, 7 }));

    // 0 and -5 rise to 1, 9000 falls to 8999 and 12 stays; 13 and 14 lie past the fourth slot and
    // are dropped.
    readVarInts4 (arrayOf ({ 0, -5, 9000, 12, 13, 14 }), ids, 8999);
    EXPECT_EQ ((std::vector<int> (ids, ids + 4)), (std::vector<int> { 1, 1, 8999, 12 }));

    readVarInts4 (juce::var ("not an array"), ids, 8999);
    readVarInts4 (juce::var(), ids, 8999);
    EXPECT_EQ ((std::vector<int> (ids, ids + 4)), (std::vector<int> { 1, 1, 8999, 12 }));

    bool flags[4] = { false, false, false, true };
    readVarBools4 (arrayOf ({ true, 1, false }), flags);
    EXPECT_EQ ((std::vector<bool> (flags, flags + 4)), (std::vector<bool> { true, true, false, true }));

    juce::String names[4] = { "a", "b", "c", "d" };
    readVarStrings4 (arrayOf ({ "Comp", 5 }), names);
    EXPECT_EQ (names[0], "Comp");
    EXPECT_EQ (names[1], "5");
    EXPECT_EQ (names[2], "c");
}

TEST (SettingsArrayReaders, numbersFromAFileNeverOverflowTheConversion)
{
    int ids[4] = { 5, 5, 5, 5 };
    // Converting such doubles straight to int is undefined, so limits must apply first; NaN, which
    // no comparison orders, ends at 1.
    readVarInts4 (arrayOf ({ 1.0e300, -1.0e300, std::numeric_limits<double>::quiet_NaN(), "99999999999999999999" }), ids,
                  2147483647);
    EXPECT_EQ ((std::vector<int> (ids, ids + 4)), (std::vector<int> { 2147483647, 1, 1, 2147483647 }));
}
