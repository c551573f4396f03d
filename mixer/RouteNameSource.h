#pragma once

// RouteNameSource: every name the routing lists, pickers and menus ask the
// program for that the strips cannot know themselves (Aux and Master channel
// names, the folder list, Output Router sink devices, the channels owning Sum
// buses, the virtual cable device or the strip owning a device channel, room
// members). The main window installs its answers while it lives; without it
// the default bodies answer as if nobody were there. Nothing is cached: each
// call reads the current state. Message thread only.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

class RouteNameSource
{
public:
    virtual ~RouteNameSource() = default;

    /** The name of Aux channel auxNumber; "Aux n" by default. */
    virtual juce::String auxNameHook (int auxNumber);
    /** The name of Master channel masterNumber; empty when none (the lists then say "Master n"). */
    virtual juce::String masterNameHook (int masterNumber);
    /** (folder number, head name) of every stack head in display order; empty by default. */
    virtual std::vector<std::pair<int, juce::String>> folderListHook();

    /** The device name of Output Router sink k (1..4); empty when none. */
    virtual juce::String routerSinkNameHook (int sink);
    /** (bus number, channel name) of every channel that owns a Sum bus: by default the folder
        list, whose stack heads own the Sum buses of their stacks. */
    virtual std::vector<std::pair<int, juce::String>> busOwnerListHook();

    /** The virtual cable device owning device channel (1-based) of a side: the device of the
        hardware setup that holds the channel, when it is one of ours; empty for any other. */
    virtual juce::String cableNameHook (bool input, int channel);
    /** The name of the strip that uses a device channel (input when isInput); empty when none. */
    virtual juce::String deviceChannelOwnerHook (int channel, bool isInput);

    /** The ids of the room's participants, in the networking library's order; empty by default. */
    virtual std::vector<int> roomPeersHook();
    /** The name of the participant with the id; empty when none. */
    virtual juce::String roomPeerNameHook (int id);
    /** The room member in slot k (0..15); empty when none. By default the name of the k-th of
        roomPeersHook (a slot is a place in the participant list, as the engine's room buses are). */
    virtual juce::String roomMemberNameHook (int slot);

    //==============================================================================================
    /** The installed source, or the default one (never null). */
    static RouteNameSource& current();
    /** Makes source the current one (null: the default). */
    static void install (RouteNameSource* source);
    /** Back to the default, when source is the current one. */
    static void uninstall (RouteNameSource* source);
};
