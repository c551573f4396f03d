#pragma once

// ChannelRouting: the routing rules of a channel and the routing questions
// asked of it, answered from its model. A channel's input and outputs are
// corrected by the rules of its type (an Aux takes only a Sum bus or nothing;
// a Group plays into no Group; a Master plays only into the device, keeps no
// further outputs into buses or Groups, and always keeps an output; no channel
// plays into a Master that is gone), an output click is toggled on them (up
// to eight outputs, one that stands alone replacing the others), and a click
// reaches the linked channels whose type takes it. What the rules are asked
// about the rest of the mixer (the highest Master still there) comes as a
// plain number, so they answer alike with or without a view. The routing
// ids are the shared words of engine/core/RoutingIds.h (mixer/RouteNames.h
// names their kinds). Message thread.

#include "mixer/ChannelModel.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

class Channel;
class MixerModel;

class ChannelRouting
{
public:
    /** The further outputs a channel holds beside its main output (0 for none). */
    using ExtraOutputs = std::array<int, 7>;

    /** The kinds of output ids, as the rules and the output menus sort them. */
    enum class OutputKind
    {
        none,
        master,
        group,
        bus,
        pair,
        mono,
        room,
        sink,
        other
    };
    static OutputKind outputKind (int id);
    /** A device output, mono or pair. */
    static bool isDeviceOutput (int id);

    // ---- the rules -------------------------------------------------------------------------------
    /** The input a channel of type may take for input: an Aux takes no device, application,
        room, pads, media or Aux input (those become "None"); any other keeps it. */
    static int allowedInput (int type, int input);
    /** The output a channel of type may take for output while Masters up to liveMasters are
        there: a Master plays into a device output or none (else into device pair 1); any other
        channel plays into Master 1 in place of a Master that is gone, and a Group into Master 1
        in place of a Group. */
    static int allowedOutput (int type, int output, int liveMasters);
    /** The further outputs without those into a Master that is gone (0 in their place; a
        Master's own are left as they are). */
    static ExtraOutputs withoutGoneMasters (int type, ExtraOutputs extras, int liveMasters);
    /** The further outputs kept beside the main output mainOutput, in order and packed to the
        front: none twice, none that is the main output or "None"; device outputs, the room send
        and the Output Router sinks always; outputs into a Group or a bus (up to bus 256) only for
        an Audio, Instrument or Aux channel; the rest for any channel but a Master. */
    static ExtraOutputs keptExtraOutputs (int type, const ExtraOutputs& extras, int mainOutput);
    /** The outputs (main first) after a click on id over routed: an output that stands alone
        (None, a bus above 256, for a Master another Master or an id of no kind, for a Group or
        a Master a Group or a bus) replaces them all (a lone output clicked again leaves none,
        except on a Master); any other is taken away when routed holds it (a Master keeps its
        last one) and added otherwise, up to eight, unless it shares a device channel with an
        output held (a pair against one of its monos, a mono against its pair): then nothing
        changes and nothing is returned. Buses above 256 leave when another output is added or
        removed. */
    static std::optional<std::vector<int>> toggledOutputs (int type, std::vector<int> routed, int id);
    /** Whether a linked channel of type takes a click on output id made on another channel:
        None and device outputs reach every channel, Masters and ids of no kind the channels up
        to a Group, the rest (Groups, buses, the room send, the sinks) the Audio, Instrument and
        Aux channels. */
    static bool linkedTakesOutput (int type, int id);

    // ---- the channel's answers -------------------------------------------------------------------
    /** The main output (unless none) and the used further outputs, in slot order. */
    static std::vector<int> routedOutputIds (const Channel& channel);
    /** The main output followed by the seven further outputs (0 = none); the engine record's
        output while the model holds none. */
    static std::array<int, 8> outputIds (const Channel& channel);
    /** The main input; the engine record's while the model holds none. */
    static int mainInput (const Channel& channel);
    /** The main input (when set), the further captured applications (as routing ids) and the
        further device inputs. */
    static std::vector<int> inputIds (const Channel& channel);
    /** The highest number of a Master among channels whose record is not being removed
        (0 for none). */
    static int liveMasters (std::span<const Channel* const> channels);
    /** liveMasters over the mixer's channels; over the channel alone when mixer is null. */
    static int liveMasters (const MixerModel* mixer, const Channel& channel);

    // ---- the operations --------------------------------------------------------------------------
    /** A click on output id on the channel: its outputs toggled (toggledOutputs), then corrected
        as its lists are (allowedOutput, withoutGoneMasters, the main output below 2 taken as
        Master 1, keptExtraOutputs), written into its model. False, changing nothing, for a click
        the rules refuse. */
    static bool toggleOutput (Channel& channel, int id, int liveMasters);
    /** Sets channel's send k (0..7) whole, the level on the send's law (ChannelModel::setSend),
        as a restore, a copy or a remap of the routing gives it; the engine hears on the next
        sync tick. */
    static void setSend (Channel& channel, int k, const ChannelModel::Send& send);
    /** A click on output id made on the channel, carried to its linked channels
        (MixerModel::linkedChannels) whose type takes it (linkedTakesOutput), each toggling it
        on its own outputs. Returns the channels changed, for their views to show. */
    static std::vector<Channel*> spreadOutputClick (const MixerModel& mixer, const Channel& channel, int id);
    /** The channel's linked Audio, Instrument and Aux channels made to use the Output Router
        sink sinkId or not, each toggling it where it does otherwise. Returns the channels
        changed. */
    static std::vector<Channel*> spreadSinkUse (const MixerModel& mixer, const Channel& channel, int sinkId, bool use);
};
