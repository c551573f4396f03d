#pragma once

// ChannelLinkEdits: the making and unmaking of the links between channels
// (VCA heads and folders, stacks, folds) as operations on the mixer model's
// channels, with no view. The main window's commands pick the channels, make
// the new head's channel and its strip, ask here what to link and how, and
// then lay out; the rules themselves live here. Message thread.

#include <vector>

class Channel;
class MixerModel;

class ChannelLinkEdits
{
public:
    //==============================================================================================
    // VCAs and folders.

    /** What putting the selected channels under a new VCA head or folder would do. */
    struct VcaPlan
    {
        /** The selected channels that go under the head (no Master, none under another selected
            head), in list order. */
        std::vector<Channel*> members;
        /** The VCA the new head follows itself (0: none): the one the members all follow when
            they agree and it is a folder being made or a folder they are in. */
        int outer = 0;
        /** A folder of members that follow different VCAs would gather what no level can join. */
        bool followsDifferentVcas = false;
        /** The new head's VCA number (1 + the highest) and its ordinal among heads of its kind. */
        int number = 1, ordinal = 1;
    };
    static VcaPlan planVca (const MixerModel& mixer, bool folder);
    /** Makes head (a channel of the mixer) the VCA head or folder of the plan and puts the
        plan's members under it. */
    static void makeVcaHead (Channel& head, const VcaPlan& plan, bool folder);
    /** The channels to move after a new head: its members and the channels under them, in list
        order (the head excepted). */
    static std::vector<Channel*> vcaBlock (const MixerModel& mixer, const Channel& head, const std::vector<Channel*>& members);
    /** A head going: its members follow what it followed. Any other channel leaves its VCA. */
    static void leaveVca (const MixerModel& mixer, Channel& channel);
    /** The channel leaves its folder for what the folder followed, or (under a plain VCA) leaves
        it for the nearest folder above it (0: none). True when it left a folder. */
    static bool leaveFolder (const MixerModel& mixer, Channel& channel);

    //==============================================================================================
    // Stacks.

    /** Whether a channel of the type may be summed into a stack (Audio, Instrument, Aux). */
    static bool mayJoinStack (const Channel& channel);
    /** The selected channels a new stack takes: the candidates not inside another one's stack,
        in list order. */
    static std::vector<Channel*> stackMembers (const MixerModel& mixer);
    /** The stack the members all sit in directly (its head), or null when they do not agree. */
    static Channel* commonStack (const MixerModel& mixer, const std::vector<Channel*>& members);
    /** The members with what their own stacks hold, in list order: the block that moves after
        the new head. */
    static std::vector<Channel*> stackBlock (const MixerModel& mixer, const std::vector<Channel*>& members);
    /** Makes head the head of stack bus (inside parent's stack when given) and records each
        member's output before it joins. The members' routing to the bus is the caller's (a
        strip shows the bus it adds); joinStack gives them the stack's number after. */
    static void makeStackHead (Channel& head, int bus, const Channel* parent);
    static void rememberOutputs (const std::vector<Channel*>& members);
    static void joinStack (const std::vector<Channel*>& members, int bus);

    //==============================================================================================
    // Folds.

    enum class Fold
    {
        vca,
        stack,
        instrumentOutputs
    };
    /** Folds or unfolds what the channel heads; false (nothing changed) when it heads no such
        thing (a VCA or a stack; an instrument always may). */
    static bool toggleFold (Channel& channel, Fold fold);
};
