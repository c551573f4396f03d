#pragma once

// The main window as the routing lists see it: RouteNameSource over
// MainComponent's strips (Aux and Master names, the folder list and its heads
// as the owners of their Sum buses, the strip on a device channel), its
// hardware setup (the virtual cable device owning a device channel) and the
// networking library's participant list (the room members); and the listener
// that saves the I/O names and rebuilds every strip's lists when they change.
// MainComponent installs it with the hooks it fills at construction and removes
// it with them in the teardown, before its members go. Message thread.

#include "mixer/IoNames.h"
#include "mixer/RouteNameSource.h"

#include <juce_core/juce_core.h>

#include <vector>

class ChannelStrip;
class MainComponent;

/** The name of the first Aux (or Master) strip with the number; "Aux n" (or empty) when none. */
juce::String auxChannelName (const std::vector<ChannelStrip*>& strips, int auxNumber);
juce::String masterChannelName (const std::vector<ChannelStrip*>& strips, int masterNumber);

/** The owner's name of a virtual device channel: the device (from the hardware setup's list)
    that holds channel (1-based), when its name is one of ours ("Zantu - ", "Zantu Stream ",
    "Zantu-" and digits); empty otherwise. */
struct DeviceChannelCounts
{
    juce::String name;
    int inputs = 0, outputs = 0;
};
juce::String virtualDeviceOwner (const std::vector<DeviceChannelCounts>& devices, bool isInput, int channel);

class MainRouteNames : public RouteNameSource,
                       private IoNames::Listener
{
public:
    explicit MainRouteNames (MainComponent& main);
    ~MainRouteNames() override;

    /** Becomes the current RouteNameSource and listens to the I/O names. */
    void install();
    /** Stops both; nothing when not installed. */
    void uninstall();

    juce::String auxNameHook (int auxNumber) override;
    juce::String masterNameHook (int masterNumber) override;
    std::vector<std::pair<int, juce::String>> folderListHook() override;
    /** The owners of Sum buses: each stack head with its bus, in strip order. */
    std::vector<std::pair<int, juce::String>> busOwnerListHook() override;
    juce::String deviceChannelOwnerHook (int channel, bool isInput) override;
    /** The device of the hardware setup's list holding the channel, when it is one of our virtual
        cables (virtualDeviceOwner). */
    juce::String cableNameHook (bool isInput, int channel) override;
    /** The device chosen for Output Router n (1..4). */
    juce::String routerSinkNameHook (int sink) override;
    std::vector<int> roomPeersHook() override;
    /** The member the library has in audio slot k (its own slot numbers, not list places). */
    juce::String roomMemberNameHook (int slot) override;
    juce::String roomPeerNameHook (int id) override;

private:
    void ioNamesChanged() override;

    MainComponent& main;
    bool installed = false;
};
