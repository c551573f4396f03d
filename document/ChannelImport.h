#pragma once

// Channels of another scene brought into the running mixer: which saved
// strips can come along, the rows of the tick list (an Aux fed by an
// instrument's output nested under that instrument), the summary that warns
// which connections will become None, and the rules that rewrite an imported
// channel's routing and key sources onto the strips made for it. Pure
// functions over saved strip objects; the source scene's state is never
// modified. Message thread (they only read and copy values).

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace ChannelImport
{
using Translate = std::function<juce::String (const juce::String&)>;

/** One importable channel of the source scene; state is the saved object itself (shared). */
struct Item
{
    int type = 0, index = 1;
    juce::var state;
    juce::String name;
};

/** One row of the tick list: its text and the row it is nested under (-1 for none). */
struct Row
{
    juce::String text;
    int parent = -1;
};

/** The saved strips of a scene state that can be imported: valid type and index, no Master,
    no stack head, not the Sample Pad channel. */
std::vector<Item> collect (const juce::var& sceneState);

/** The rows and, per row, the index of its item. */
struct Rows
{
    std::vector<Row> rows;
    std::vector<int> order;
};
Rows buildRows (const std::vector<Item>& items, const Translate& tr);

/** "2 channels selected" and up to three warnings ("and N more" beyond). */
juce::String summaryText (const std::vector<Item>& items, const std::vector<int>& order, const juce::Array<int>& tickedRows,
                          const Translate& tr);

/** (type, source index) to the index of the strip made for it. */
using IndexMap = std::map<std::pair<int, int>, int>;

/** The routing of an imported channel: links to channels that did not come along and Channel
    Sum links become None. */
struct Routing
{
    int input = 17, output = 26;
    std::array<int, 4> sends { 1, 1, 1, 1 };
};
Routing remapRouting (const IndexMap& map, const Routing& saved);

/** A key-source channel code rewritten onto the new strips: Sum buses 1-256 stay, a channel that
    did not come along (and Sum 257 up) gives -1. */
int remapChannelCode (const IndexMap& map, int code);

/** A deep copy of the saved object without its stack, group, Sample Pad and fold keys. */
juce::var importedEntry (const juce::var& saved);
} // namespace ChannelImport
