#pragma once

// RoutingCarry: a channel's main input, main output or one of its shown
// sends carried to the channels linked to it (MixerModel::linkedChannels),
// the same id on each, or, consecutive, the next device channel or pair, bus
// or Group on each one after it in the list, one by one. A channel that
// cannot take the id (an input on a channel other than an Audio or Aux one,
// an Aux fed by itself, an output its type does not play into) or for which
// it would close a loop (RoutingLoops) is passed over; the others take it in
// their models, corrected as ChannelRouting's rules correct what their lists
// are built for. The device's channel counts come as plain numbers, so the
// carry answers alike with or without a view. Message thread.

#include <utility>
#include <vector>

class Channel;
class MixerModel;

class RoutingCarry
{
public:
    enum class Kind
    {
        input,
        output,
        send
    };

    /** The open device's input and output channels. */
    struct DeviceChannels
    {
        int inputs = 0, outputs = 0;
    };

    /** A linked channel that took the carry, with the id carried to it (before its own
        corrections). */
    using Carried = std::pair<Channel*, int>;

    /** Carries id, the kind's choice made on from (for a send, in shown send slot sendSlot,
        0..3), to from's linked channels: the same id on each, or, consecutive, id stepped by
        one more for each channel after from in list order that takes one (steppedId; a channel
        it steps past the last for keeps its own). Returns the channels that took it, in list
        order, for their views to show. */
    static std::vector<Carried> carry (const MixerModel& mixer, const Channel& from, Kind kind, int sendSlot, int id,
                                       bool consecutive, DeviceChannels devices);

    /** id stepped by steps of its own kind: a device input or output channel or pair (up to the
        device's count), an input or output bus or a send bus (up to 256), a Group (up to 16), a
        send's device pair (up to the device's pairs, at least 2). Ids of no such kind (and "None"
        for a send) stay as they are; 0 for a step past the last, or for a send to anything
        else. */
    static int steppedId (Kind kind, int id, int steps, DeviceChannels devices);
};
