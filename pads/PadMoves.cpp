/*
 * Works out where pads land when a selection is dragged, without touching the pads themselves. In
 * the resulting order, the index is a place and the value is the pad that moves there. A selection
 * within one bank, dropped on a boundary of that bank, is reinserted and the others close up; any
 * other drop places it as one block and swaps out the pads in the way. Either way each pad appears
 * exactly once.
 */
#include "pads/PadMoves.h"

#include <algorithm>
#include <vector>

namespace PadMoves
{
bool Plan::isIdentity() const noexcept
{
    for (int p = 0; p < numPlaces; ++p)
        if (order[(size_t) p] != p)
            return false;
    return true;
}

Plan plan (const std::set<int>& selection, int insertIndex, int rowUnder)
{
    Plan result;
    for (int p = 0; p < numPlaces; ++p)
        result.order[(size_t) p] = p;

    std::vector<int> chosen;
    // A set iterates in ascending order, so chosen is sorted and its ends are the lowest and
    // highest pad.
    for (int pad : selection)
        if (pad >= 0 && pad < numPlaces)
            chosen.push_back (pad);
    if (chosen.empty())
        return result;

    const int n = (int) chosen.size();
    const int first = chosen.front(), last = chosen.back();
    const int bankStart = (first / bankSize) * bankSize;
    insertIndex = std::clamp (insertIndex, 0, numPlaces);
    rowUnder = std::clamp (rowUnder, 0, numPlaces - 1);
    const auto isChosen = [&selection] (int pad)
    { return selection.count (pad) != 0; };

    if (first / bankSize == last / bankSize && insertIndex >= bankStart && insertIndex <= bankStart + bankSize)
    {
        // The unselected pads keep their order; the selection goes in before the first of them
        // at or after the insert boundary.
        result.withinBank = true;
        // Pads 2 and 3 dropped at boundary 6 give 0, 1, 4, 5, 2, 3, 6 and so on.
        std::vector<int> bank;
        bool inserted = false;
        for (int pad = bankStart; pad < bankStart + bankSize; ++pad)
        {
            if (isChosen (pad))
                continue;
            if (! inserted && pad >= insertIndex)
            {
                bank.insert (bank.end(), chosen.begin(), chosen.end());
                inserted = true;
            }
            bank.push_back (pad);
        }
        // No unselected pad lies at or after the boundary, so the selection goes last.
        if (! inserted)
            bank.insert (bank.end(), chosen.begin(), chosen.end());
        for (int i = 0; i < bankSize; ++i)
            result.order[(size_t) (bankStart + i)] = bank[(size_t) i];
        return result;
    }

    // A block that fits one bank is kept inside the bank under the pointer: with banks of 16, four
    // pads dropped at 30 start at 28. A larger one may start anywhere that leaves room for it.
    const int low = n > bankSize ? 0 : (rowUnder / bankSize) * bankSize;
    const int high = n > bankSize ? numPlaces - n : low + bankSize - n;
    const int start = std::clamp (rowUnder, low, high);
    result.blockStart = start;

    // The unselected pads in the block's places go, in ascending order, to the places the
    // selection leaves outside the block, in ascending order.
    std::vector<int> displaced, vacated;
    for (int p = start; p < start + n; ++p)
        if (! isChosen (p))
            displaced.push_back (p);
    for (int pad : chosen)
        if (pad < start || pad >= start + n)
            vacated.push_back (pad);
    for (int i = 0; i < n; ++i)
        result.order[(size_t) (start + i)] = chosen[(size_t) i];
    // Both lists have the same length, n less the selected pads already inside the block. Pads 1
    // and 20 moved to 5 and 6 send 5 to 1 and 6 to 20.
    for (size_t i = 0; i < displaced.size() && i < vacated.size(); ++i)
        result.order[(size_t) vacated[i]] = displaced[i];
    return result;
}
} // namespace PadMoves
