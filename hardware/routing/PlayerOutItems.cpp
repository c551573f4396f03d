/*
 * Translates between menu items, routing ids and the saved text of the player's direct outputs.
 * menuEntries and routingIdOfItem use the same id helpers and item bases, so a pick from the built
 * menu resolves to the id its entry carried, and toggle relies on that to add or remove the
 * target. The functions keep no state; the caller holds the list.
 */
#include "hardware/routing/PlayerOutItems.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace PlayerOutItems
{
namespace
{
constexpr int numSums = 16, numGroups = 16, maxPairs = 32, maxOutputs = 64;

int groupId (int g) { return g <= 4 ? g + 1 : g + 9; }
int pairId (int p) { return p <= 4 ? p + 9 : 4000 + p; }
int outputId (int c) { return c <= 4 ? c + 5 : 3000 + c; }
} // namespace

int routingIdOfItem (int item)
{
    if (item == 701)
        return 1;
    if (item >= 711 && item <= 710 + numGroups)
        return groupId (item - 710);
    if (item >= 731 && item <= 730 + numSums)
        return 7000 + item - 730;
    if (item >= 751 && item <= 750 + maxPairs)
        return pairId (item - 750);
    if (item >= 791 && item <= 790 + maxOutputs)
        return outputId (item - 790);
    return 0;
}

std::vector<Entry> menuEntries (int highestGroup, int outputCount)
{
    std::vector<Entry> entries;
    entries.push_back ({ 701, 1, false });
    for (int g = 1; g <= std::min (highestGroup, numGroups); ++g)
        entries.push_back ({ 710 + g, groupId (g), false });
    for (int s = 1; s <= numSums; ++s)
        entries.push_back ({ 730 + s, 7000 + s, s == 1 });
    // Pairs and single outputs share one separator: with one output there is no pair, so output 1
    // carries it.
    bool first = true;
    for (int p = 1; p <= maxPairs && 2 * p <= outputCount; ++p, first = false)
        entries.push_back ({ 750 + p, pairId (p), first });
    for (int c = 1; c <= maxOutputs && c <= outputCount; ++c, first = false)
        entries.push_back ({ 790 + c, outputId (c), first });
    return entries;
}

void toggle (std::vector<int>& list, int item)
{
    if (item == onlyThroughChannel)
    {
        list.clear();
        return;
    }
    const int id = routingIdOfItem (item);
    if (id == 0)
        return;
    if (const auto it = std::find (list.begin(), list.end(), id); it != list.end())
        list.erase (it);
    else if ((int) list.size() < maxTargets)
        list.push_back (id);
}

std::vector<int> parse (const juce::String& text)
{
    std::vector<int> ids;
    for (const auto& token : juce::StringArray::fromTokens (text, ",", {}))
    {
        // Skipped tokens do not count towards the eight.
        if ((int) ids.size() == maxTargets)
            break;
        // The leading integer, as atoi reads it; anything beyond the int range is no routing id.
        const auto number = std::strtoll (token.toRawUTF8(), nullptr, 10);
        if (number > 0 && number <= std::numeric_limits<int>::max())
            ids.push_back ((int) number);
    }
    return ids;
}

juce::String format (const std::vector<int>& list)
{
    juce::StringArray parts;
    for (const int id : list)
        parts.add (juce::String (id));
    return parts.joinIntoString (",");
}
} // namespace PlayerOutItems
