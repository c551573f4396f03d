#pragma once

// Where a drag of the pad listing's handle puts the selected pads: within
// their bank the pads are taken out and put back before the row boundary the
// pointer is nearest to; otherwise they become one block over the row under
// the pointer (kept inside that bank, or anywhere for more than 16 pads), and
// the pads that were in the block's places go to the places the selection
// left. The plan is a permutation of the 64 places, applied to the kit with
// SamplePads::swapSlots. Any thread (plain data).

#include <array>
#include <set>

namespace PadMoves
{
inline constexpr int numPlaces = 64, bankSize = 16;

struct Plan
{
    /** order[p] is the pad that is to be at place p. */
    std::array<int, numPlaces> order {};
    /** True for a reorder inside the selection's bank (the overlay draws a bar at the insert
        boundary); false for a block placement starting at blockStart. */
    bool withinBank = false;
    int blockStart = 0;

    bool isIdentity() const noexcept;
};

/** The plan for the selected pads (0..63; out-of-range entries are ignored) with the pointer
    at row boundary insertIndex (0..64) over row rowUnder (0..63). An empty selection keeps
    every pad in its place. */
Plan plan (const std::set<int>& selection, int insertIndex, int rowUnder);
} // namespace PadMoves
