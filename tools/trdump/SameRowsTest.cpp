// What trdump --same finds, on a table and lists of the test's own: a row left in English
// without a mark, a mark whose row was translated since, and a mark whose row went, each
// found once; rows that are translated, names that stay English and texts marked as written
// so in Indonesian are not.

#include "tools/trdump/SameRows.h"

#include <gtest/gtest.h>

TEST (SameRows, aRowLeftInEnglishAndAMarkWithoutItsSameRowAreFoundAndNothingElse)
{
    const std::vector<std::pair<std::string, std::string>> table = {
        { "Audio", "Audio" }, // marked as written so
        { "Cancel", "Batal" }, // translated
        { "Compressor", "Compressor" }, // left in English, unmarked
        { "Gate", "Gate" }, // a name that stays English
        { "Level", "Level" }, // left in English, unmarked
        { "Monitor", "Pemantau" }, // marked, but translated since
    };
    const std::set<std::string> keptEnglish = { "Gate" };
    const std::set<std::string> markedSame = { "Audio", "Monitor", "Tempo" }; // "Tempo" has no row

    const std::vector<trdump::SameRowFinding> expected = {
        { "Compressor", "same" },
        { "Level", "same" },
        { "Monitor", "marked" },
        { "Tempo", "marked" },
    };
    EXPECT_EQ (trdump::sameRowFindings (table, keptEnglish, markedSame), expected);

    // With every row accounted for, nothing.
    EXPECT_TRUE (trdump::sameRowFindings ({ { "Audio", "Audio" }, { "Cancel", "Batal" } }, { "Gate" }, { "Audio" }).empty());
}
