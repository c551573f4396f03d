/*
 * Checks which of two texts the status line shows, with every time passed in as milliseconds so
 * that nothing waits. A routine message covers a held report for heldReturnMs, then the report
 * returns.
 */
#include "media/ui/StatusLine.h"

#include <gtest/gtest.h>

#include <cmath>

using RecorderUi::StatusLine;

// The damaged-library report was overwritten by the next routine message for good.
TEST (StatusLine, aHeldReportComesBackAfterEachRoutineMessageHasStood)
{
    StatusLine line;
    line.show ("Paused", 0.0);
    EXPECT_EQ (line.textAt (1.0e6), "Paused") << "without a held report the latest stays";

    line.hold ("kept as Library.json.damaged", 100.0);
    EXPECT_EQ (line.textAt (100.0), "kept as Library.json.damaged");
    EXPECT_EQ (line.textAt (1.0e6), "kept as Library.json.damaged");

    line.show ("1 file(s) could not be read", 200.0);
    // Times count from the show at 200: one millisecond before the limit the message still stands,
    // exactly at it the report is back.
    const struct
    {
        double atMs;
        const char* shown;
    } cases[] = {
        { 200.0, "1 file(s) could not be read" },
        { 200.0 + StatusLine::heldReturnMs - 1.0, "1 file(s) could not be read" },
        { 200.0 + StatusLine::heldReturnMs, "kept as Library.json.damaged" },
        { 100.0, "1 file(s) could not be read" }, // a clock that went back
        { std::nan (""), "1 file(s) could not be read" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (line.textAt (c.atMs), c.shown) << c.atMs;

    // The newer report replaces the held one, and its return counts from the message at 400, not
    // from the hold at 300.
    line.hold ("a later report", 300.0);
    line.show ("Shuffle on", 400.0);
    EXPECT_EQ (line.held(), "a later report");
    EXPECT_EQ (line.textAt (400.0 + StatusLine::heldReturnMs), "a later report");
}
