#pragma once

// What trdump --same reports, from the table and the two lists it is given: each row whose
// Indonesian text is its English one and is marked neither as a name that stays English nor as
// a text Indonesian writes so ("same"), and each text marked as written so whose row is
// translated, or which has no row at all ("marked": a mark left behind once its row changed or
// went).

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace trdump
{
struct SameRowFinding
{
    std::string key;
    std::string finding; // "same" or "marked"

    bool operator== (const SameRowFinding&) const = default;
};

/** The findings in the table's order, then the marks' (each list sorted by the key's bytes). */
std::vector<SameRowFinding> sameRowFindings (const std::vector<std::pair<std::string, std::string>>& table,
                                             const std::set<std::string>& keptEnglish, const std::set<std::string>& markedSame);
} // namespace trdump
