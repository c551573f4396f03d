#pragma once

// ChannelStacks: the stacks of a list of channels in display order, and what
// the Sum buses and folder lists say of them, asked of the channels alone.
// A stack is headed by an Aux channel reading a Sum bus (257..384 for the ones
// the program makes) and marked as its head (stackHead, stackOf the bus); its
// members output to that bus and carry its number (stackOf, or stackParent on
// a head nested inside it). Everything here reads the channels' models: the
// input and output are the model's choices, the sends its destinations.
// The list is taken as it is when the object is made; a change of the
// channels' order afterwards needs a new one. Message thread.

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

class Channel;
class MixerModel;

class ChannelStacks
{
public:
    /** Over the channels given, in display order. */
    explicit ChannelStacks (std::vector<Channel*> channelsInOrder) : list (std::move (channelsInOrder)) {}
    /** Over the mixer's channels in its order. */
    explicit ChannelStacks (const MixerModel& mixer);

    /** Chains of nested stacks are followed this far. */
    static constexpr int maxStackLevels = 384;
    /** The Sum buses stacks take. */
    static constexpr int firstStackBus = 257, lastStackBus = 384;

    /** The Sum bus an input id names (13-16: buses 1-4; 5005-5999: 5-999), else 0. */
    static int sumBusOfInput (int id);
    /** The input id of Sum bus n. */
    static int sumBusInput (int bus);
    /** The output id of Sum bus n. */
    static constexpr int sumBusOutput (int bus) { return 7000 + bus; }

    /** A head's parent stack, any other channel's own stack; 0 = none. */
    static int stackNumberOf (const Channel& channel);
    static void setStackNumber (Channel& channel, int n);

    /** The first channel heading stack n: stackHead, stackOf n, an Aux channel reading Sum bus n;
        null for none. */
    Channel* headOf (int n) const;
    /** The channel itself when it heads a stack, then the head of its stack, that head's parent
        head and so on (at most maxStackLevels heads besides the channel). */
    std::vector<Channel*> enclosingStacks (const Channel& channel) const;
    /** Whether head heads the channel's stack or one of the stacks up its chain. */
    bool isInStack (const Channel& channel, const Channel& head) const;
    /** How many stacks enclose the channel (0 when it is in none). */
    int stackDepth (const Channel& channel) const;
    /** The channels the head's stack holds, directly or through stacks nested in it, in display
        order; none for a channel that heads no stack. */
    std::vector<Channel*> channelsIn (const Channel& head) const;

    /** Sets a channel's main output (the caller's view of the routing may need to follow). */
    using Route = std::function<void (Channel& channel, int outputId)>;
    /** Gives the direct members of the head's stack their outputs back through route (their
        output before they joined, else the head's, passed up through the heads in removed that
        go too) and takes them out of the stack; a member whose output is another remaining
        stack's bus joins that stack. Nothing for a channel that heads no stack. */
    void dissolve (const Channel& head, const std::vector<const Channel*>& removed, const Route& route) const;

    /** Whether any channel uses Sum bus bus as its input, its output, a further output or a
        send's destination. */
    bool sumBusInUse (int bus) const;
    /** The first of the stack buses no channel uses; 0 when every one is in use. */
    int firstFreeStackBus() const;
    /** (stack number, head name) of every stack head in display order. */
    std::vector<std::pair<int, juce::String>> folderList() const;

private:
    std::vector<Channel*> list;
};
