/*
 * One pass over the table gathers the keys equal to their text; a second checks the marks against
 * them.
 */
#include "tools/trdump/SameRows.h"

std::vector<trdump::SameRowFinding> trdump::sameRowFindings (const std::vector<std::pair<std::string, std::string>>& table,
                                                             const std::set<std::string>& keptEnglish,
                                                             const std::set<std::string>& markedSame)
{
    std::vector<SameRowFinding> found;
    std::set<std::string> selfMapped;
    for (const auto& [key, text] : table)
    {
        if (key != text)
            continue;
        // Entered before the lists are consulted, or a marked Audio/Audio row would be reported as
        // "marked" below.
        selfMapped.insert (key);
        if (keptEnglish.count (key) == 0 && markedSame.count (key) == 0)
            found.push_back ({ key, "same" });
    }
    // A translated row and an absent one both leave the key out of selfMapped.
    for (const auto& key : markedSame)
        if (selfMapped.count (key) == 0)
            found.push_back ({ key, "marked" });
    return found;
}
