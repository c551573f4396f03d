// Where a drag of the listing's handle puts the selected pads.

#include "pads/PadMoves.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** The place each pad ends at. */
std::map<int, int> placesOf (const PadMoves::Plan& plan)
{
    std::map<int, int> places;
    for (int p = 0; p < PadMoves::numPlaces; ++p)
        places[plan.order[(size_t) p]] = p;
    return places;
}

bool isPermutation (const PadMoves::Plan& plan)
{
    std::array<bool, PadMoves::numPlaces> seen {};
    for (int pad : plan.order)
    {
        if (pad < 0 || pad >= PadMoves::numPlaces || seen[(size_t) pad])
            return false;
        seen[(size_t) pad] = true;
    }
    return true;
}
} // namespace

TEST (PadMoves, thePlacementRuleMovesTheSelectionAndOnlyThePadsItDisplaces)
{
    const struct
    {
        std::set<int> selection;
        int insertIndex, rowUnder;
        bool withinBank;
        std::map<int, int> expected; // pad -> place; every other pad stays
    } cases[] = {
        // Within a bank: before the first unselected pad at or after the boundary.
        { { 2, 3 }, 0, 0, true, { { 2, 0 }, { 3, 1 }, { 0, 2 }, { 1, 3 } } },
        { { 0 }, 16, 15, true, { { 0, 15 }, { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 3 }, { 5, 4 }, { 6, 5 }, { 7, 6 }, { 8, 7 }, { 9, 8 }, { 10, 9 }, { 11, 10 }, { 12, 11 }, { 13, 12 }, { 14, 13 }, { 15, 14 } } },
        { { 17, 19 }, 21, 20, true, { { 17, 19 }, { 19, 20 }, { 18, 17 }, { 20, 18 } } },
        // Two banks: a block over the row under the pointer; the displaced pads fill the gaps.
        { { 2, 20 }, 40, 40, false, { { 2, 40 }, { 20, 41 }, { 40, 2 }, { 41, 20 } } },
        // One bank dragged into another: the block is kept inside the bank under the pointer.
        { { 0, 1, 2 }, 31, 31, false, { { 0, 29 }, { 1, 30 }, { 2, 31 }, { 29, 0 }, { 30, 1 }, { 31, 2 } } },
        // A selected pad already inside the block keeps its place; only the one outside moves.
        { { 40, 50 }, 40, 40, false, { { 50, 41 }, { 41, 50 } } },
    };
    for (const auto& c : cases)
    {
        const auto plan = PadMoves::plan (c.selection, c.insertIndex, c.rowUnder);
        ASSERT_TRUE (isPermutation (plan));
        EXPECT_EQ (plan.withinBank, c.withinBank) << "first pad " << *c.selection.begin();
        const auto places = placesOf (plan);
        for (int pad = 0; pad < PadMoves::numPlaces; ++pad)
        {
            const auto found = c.expected.find (pad);
            EXPECT_EQ (places.at (pad), found != c.expected.end() ? found->second : pad)
                << "pad " << pad << " of the selection starting at " << *c.selection.begin();
        }
    }
}

TEST (PadMoves, aBlockStaysInItsBankOrAnywhereForMoreThanSixteenPads)
{
    std::set<int> bank;
    for (int pad = 0; pad < 16; ++pad)
        bank.insert (pad);
    EXPECT_EQ (PadMoves::plan (bank, 40, 40).blockStart, 32) << "16 pads over row 40 start at the bank's first row";
    EXPECT_EQ (placesOf (PadMoves::plan (bank, 40, 40)).at (0), 32);

    std::set<int> twenty;
    for (int pad = 10; pad < 30; ++pad)
        twenty.insert (pad);
    EXPECT_EQ (PadMoves::plan (twenty, 64, 63).blockStart, 44);
    EXPECT_EQ (PadMoves::plan (twenty, 1, 0).blockStart, 0);
    EXPECT_EQ (PadMoves::plan (twenty, 31, 30).blockStart, 30);
    EXPECT_TRUE (isPermutation (PadMoves::plan (twenty, 64, 63)));
}

TEST (PadMoves, aMoveBackAnEmptySelectionAndStrayEntriesChangeNothing)
{
    EXPECT_TRUE (PadMoves::plan ({ 2, 3 }, 2, 2).isIdentity());
    EXPECT_TRUE (PadMoves::plan ({ 2, 3 }, 4, 3).isIdentity());
    EXPECT_FALSE (PadMoves::plan ({ 2, 20 }, 2, 2).isIdentity());
    EXPECT_TRUE (PadMoves::plan ({}, 10, 10).isIdentity());
    EXPECT_TRUE (PadMoves::plan ({ -4, 99 }, 10, 10).isIdentity());
    const auto clamped = PadMoves::plan ({ 5 }, 900, -3);
    EXPECT_TRUE (isPermutation (clamped));
    EXPECT_EQ (placesOf (clamped).at (5), 0) << "a row under the pointer below 0 is row 0";
}
