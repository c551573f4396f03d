#pragma once

// The main window as the routing lists see it: RouteNameSource over
// MainComponent's strips (Aux and Master names, the folder list and its heads
// as the owners of their Sum buses, the strip on a device channel), its
// hardware setup (the virtual cable device owning a device channel) and the
// networking library's participant list (the room members); and the listener
// that saves the I/O names and rebuilds every strip's lists when they change.
// MainComponent installs it with the hooks of construction step 3 and removes
// it with them in the teardown, before its members go. Message thread.

#include "ui/strip/state/IoNames.h"
#include "ui/strip/state/RouteNameSource.h"

class MainComponent;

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
    /** The stack heads, each owning the Sum bus of its stack (the folder list). */
    std::vector<std::pair<int, juce::String>> busOwnerListHook() override;
    juce::String deviceChannelOwnerHook (int channel, bool isInput) override;
    /** The device of the hardware setup's list holding the channel, when it is one of our virtual
        cables (virtualDeviceOwner). */
    juce::String cableNameHook (bool isInput, int channel) override;
    /** The device chosen for Output Router n (1..4). */
    juce::String routerSinkNameHook (int sink) override;
    std::vector<int> roomPeersHook() override;
    juce::String roomPeerNameHook (int id) override;

private:
    void ioNamesChanged() override;

    MainComponent& main;
    bool installed = false;
};
