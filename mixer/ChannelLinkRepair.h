#pragma once

// ChannelLinkRepair: the one rule that keeps the links between a mixer's
// channels whole, asked of the channels alone (no view). The mixer model runs
// it when a channel is removed, and a restore and the window's full layout
// ask the model for it (MixerModel::repairLinks), so a mixer saved with a
// window and one saved without hold the same links.
//   - A VCA member whose head is missing (no other channel heads its number)
//     leaves: vcaOf 0.
//   - A stack member whose head is missing, or whose output left the stack's
//     bus, leaves the stack (and forgets the output it had before); a head
//     that finds itself up its own chain leaves its parent; a head without
//     members, or a second head of one stack, becomes a member of its former
//     parent. A repair can break a link the pass already checked (a demoted
//     head leaves its members headless), so the passes repeat until nothing
//     changes; each changing pass removes a link or a head, so they end.
//   - An instrument no Aux channel reads an output of has its outputs' fold
//     cleared.
// The channels are taken in display order. Message thread.

#include <vector>

class Channel;

class ChannelLinkRepair
{
public:
    /** Repairs the links of the channels listed, in display order. True when anything changed. */
    static bool repair (const std::vector<Channel*>& channelsInOrder);

    /** The VCA rule alone: members of a missing head leave. True when any did. */
    static bool dropHeadlessVcaMembers (const std::vector<Channel*>& channelsInOrder);
    /** The stack rules alone, repeated until nothing changes. True when anything changed. */
    static bool repairStacks (const std::vector<Channel*>& channelsInOrder);
    /** The instrument rule alone. True when a fold was cleared. */
    static bool clearEmptyInstrumentFolds (const std::vector<Channel*>& channelsInOrder);

private:
    static bool stackPass (const std::vector<Channel*>& channelsInOrder);
};
