/*
 * Picks the channels of a saved scene that can join the running mixer and rewrites the connections
 * they carry. collect filters the saved strips into items, and buildRows lists them for ticking,
 * with order leading from a row back to its item. summaryText follows the ticked rows through that
 * same order to warn of connections that will be lost. remapRouting and remapChannelCode translate
 * saved numbers through a map from old to new indexes, and importedEntry supplies a trimmed copy
 * of a strip.
 */
#include "document/ChannelImport.h"

#include <cmath>
#include <limits>
#include <set>

namespace ChannelImport
{
namespace
{
constexpr int instrumentOutputTag = 0x6000;
constexpr int auxInputBase = 0x61000000;
constexpr int inputNone = 17, outputNone = 26, sendNone = 1;

/** An integer from a saved value; non-numbers and non-finite numbers give the fallback. */
int intOf (const juce::var& value, int fallback = 0)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble() || value.isBool()))
        return fallback;
    const double number = (double) value;
    if (! std::isfinite (number))
        return fallback;
    // Limiting comes before the cast because converting a double outside the range of int is
    // undefined. The fraction is cut off, so 2.9 gives 2.
    return (int) juce::jlimit (-2147483648.0, 2147483647.0, number);
}

// The upper 16 bits hold the tag; below it come nine bits for the instrument and seven low bits
// that remapRouting carries over. 0x60000185 has the lower half 389 = 3 * 128 + 5, so instrumentOf
// gives 3.
bool isInstrumentOutput (int input) { return ((juce::uint32) input >> 16) == (juce::uint32) instrumentOutputTag; }
int instrumentOf (int input) { return (input >> 7) & 0x1FF; }
bool isChannelSumInput (int input) { return input >= 5257 && input <= 5999; }
bool isChannelSumOutput (int output) { return output >= 7257 && output <= 7999; }
bool isChannelSumSend (int send) { return send >= 6257 && send <= 6999; }

/** The Group an output id names (ids 2-5 and 14-25), 0 for none. */
int groupOf (int output)
{
    // Ids 2-5 are Groups 1-4 and ids 14-25 are Groups 5-16. remapRouting holds the inverse, so the
    // two must change together.
    if (output >= 2 && output <= 5)
        return output - 1;
    if (output >= 14 && output <= 25)
        return output - 9;
    return 0;
}

const int* lookUp (const IndexMap& map, int type, int index)
{
    auto found = map.find ({ type, index });
    return found != map.end() ? &found->second : nullptr;
}
} // namespace

std::vector<Item> collect (const juce::var& sceneState)
{
    std::vector<Item> items;
    const auto* strips = sceneState["strips"].getArray();
    if (strips == nullptr)
        return items;
    for (const auto& entry : *strips)
    {
        if (! entry.isObject())
            continue;
        const auto typeValue = entry.getProperty ("type", -1), indexValue = entry.getProperty ("index", 0);
        const int type = intOf (typeValue, -1), index = intOf (indexValue, 0);
        // intOf has already cut off any fraction, so the comparison with the raw value turns away
        // a type such as 1.5, which would otherwise pass as 1.
        if (type < 0 || type > 3 || index < 1 || (double) typeValue != type || (bool) entry.getProperty ("stackHead", false)
            || (bool) entry.getProperty ("padsChannel", false))
            continue;
        const auto* object = entry.getDynamicObject();
        items.push_back ({ type, index, entry, object->hasProperty ("name") ? entry["name"].toString() : juce::String ("Channel") });
    }
    return items;
}

Rows buildRows (const std::vector<Item>& items, const Translate& tr)
{
    static const char* const words[] = { "Audio", "Instrument", "Aux", "Group" };
    Rows result;
    std::vector<bool> used (items.size(), false);
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (used[i])
            continue;
        used[i] = true;
        result.order.push_back ((int) i);
        // Taken before the push, so it is the row's own place in rows, which nested rows refer to,
        // and not the item's index.
        const int parent = (int) result.rows.size();
        result.rows.push_back ({ items[i].name + "   (" + tr (words[juce::jlimit (0, 3, items[i].type)]) + ")", -1 });
        if (items[i].type != 1)
            continue;
        for (size_t j = 0; j < items.size(); ++j)
        {
            if (used[j] || items[j].type != 2)
                continue;
            const int input = intOf (items[j].state["settings"]["inputId"]);
            if (! isInstrumentOutput (input) || instrumentOf (input) != items[i].index)
                continue;
            // Marking the Aux keeps the outer loop from giving it a second row at the top level.
            used[j] = true;
            result.order.push_back ((int) j);
            result.rows.push_back ({ items[j].name + tr ("   (output of ") + items[i].name + ")", parent });
        }
    }
    return result;
}

juce::String summaryText (const std::vector<Item>& items, const std::vector<int>& order, const juce::Array<int>& tickedRows,
                          const Translate& tr)
{
    // All ticks are gathered before the first warning is made, because a channel may depend on one
    // ticked further down.
    std::set<std::pair<int, int>> chosen;
    std::vector<const Item*> ticked;
    for (int row : tickedRows)
        if (juce::isPositiveAndBelow (row, (int) order.size()) && juce::isPositiveAndBelow (order[(size_t) row], (int) items.size()))
        {
            const auto& item = items[(size_t) order[(size_t) row]];
            chosen.insert ({ item.type, item.index });
            ticked.push_back (&item);
        }

    juce::StringArray warnings;
    for (const auto* item : ticked)
    {
        const auto settings = item->state["settings"];
        const int input = intOf (settings["inputId"]), output = intOf (settings["outputId"]);
        if (isInstrumentOutput (input) && chosen.count ({ 1, instrumentOf (input) }) == 0)
            warnings.add (item->name + tr (": INPUT will be None (its instrument is not selected)"));
        if (const int group = groupOf (output); group > 0 && chosen.count ({ 3, group }) == 0)
            warnings.add (item->name + tr (": OUTPUT to its Group will be None (the Group is not selected)"));
        bool sumLink = isChannelSumInput (input) || isChannelSumOutput (output);
        if (const auto* sends = settings["sendId"].getArray())
            for (const auto& send : *sends)
                sumLink = sumLink || isChannelSumSend (intOf (send));
        if (sumLink)
            warnings.add (item->name + tr (": its Channel Sum link will be None"));
    }

    const int count = (int) ticked.size();
    auto text = juce::String (count) + (count == 1 ? tr (" channel") : tr (" channels")) + tr (" selected");
    // The limit counts warnings, not channels, as one channel can add three. Five warnings show
    // three lines and then "and 2 more".
    for (int i = 0; i < std::min (3, warnings.size()); ++i)
        text << "\n"
             << warnings[i];
    if (warnings.size() > 3)
        text << "\nand " << juce::String (warnings.size() - 3) << " more";
    return text;
}

Routing remapRouting (const IndexMap& map, const Routing& saved)
{
    // Starting from a copy lets numbers that no rule below matches pass through unchanged.
    Routing result = saved;
    for (auto& send : result.sends)
        if (send < 2 || isChannelSumSend (send))
            send = sendNone;

    const int input = saved.input;
    if (isInstrumentOutput (input))
    {
        const int* m = lookUp (map, 1, instrumentOf (input));
        // With instrument 3 mapped to 7, 0x60000185 becomes 0x60000385: 7 * 128 plus the same low
        // part, 5.
        result.input = m != nullptr ? (int) (0x60000000u + 128u * (juce::uint32) *m + (juce::uint32) (input & 0x7F)) : inputNone;
    }
    else if (input > auxInputBase && input <= auxInputBase + 0xFFFF)
    {
        const int* m = lookUp (map, 2, input - auxInputBase);
        result.input = m != nullptr ? auxInputBase + *m : inputNone;
    }
    else if (isChannelSumInput (input))
        result.input = inputNone;

    const int output = saved.output;
    if (output >= 9302 && output <= 9332)
        result.output = output;
    else if (const int group = groupOf (output); group > 0)
    {
        const int* m = lookUp (map, 3, group);
        // Output 3 is Group 2; mapped to Group 4 it becomes 5, mapped to Group 6 it becomes 15.
        result.output = m != nullptr ? (*m <= 4 ? *m + 1 : *m + 9) : outputNone;
    }
    else if (isChannelSumOutput (output))
        result.output = outputNone;
    return result;
}

int remapChannelCode (const IndexMap& map, int code)
{
    if (code >= 5000)
        return code <= 5256 ? code : -1;
    if (code < 1)
        return -1;
    // Codes below 600 give each type a step of 100 for indexes 0-99, shifted by one; from 600 on,
    // each type has a step of 300 for indexes 100-399. So 103 is type 1 index 2, and 950 is type 1
    // index 150.
    int type = 0, index = 0;
    if (code < 600)
    {
        type = (code - 1) / 100;
        index = (code - 1) - 100 * type;
    }
    else
    {
        type = (code - 600) / 300;
        index = code - 500 - 300 * type;
    }
    const int* m = lookUp (map, type, index);
    if (m == nullptr)
        return -1;
    // The new index decides the layout, whichever one the old code used: 103 mapped to index 7
    // gives 108, mapped to 120 it gives 920.
    return *m <= 99 ? type * 100 + *m + 1 : type * 300 + *m + 500;
}

juce::var importedEntry (const juce::var& saved)
{
    // The keys are removed from the clone, so the source scene keeps them.
    auto copy = saved.clone();
    if (auto* object = copy.getDynamicObject())
        for (const char* key : { "stackOf", "stackHead", "stackParent", "stackCollapsed", "stackPrevOut", "group", "padsChannel", "vstiCollapsed" })
            object->removeProperty (key);
    return copy;
}
} // namespace ChannelImport
