#pragma once

// A RouteNameSource with the answers a test gives it, installed while it
// lives. A question it has no answer for gets the default one.

#include "mixer/RouteNameSource.h"

#include <map>
#include <utility>
#include <vector>

struct FakeRouteNames : RouteNameSource
{
    FakeRouteNames() { install (this); }
    ~FakeRouteNames() override { uninstall (this); }

    juce::String auxNameHook (int n) override
    {
        const auto it = auxNames.find (n);
        return it != auxNames.end() ? it->second : RouteNameSource::auxNameHook (n);
    }
    juce::String masterNameHook (int n) override { return textOf (masterNames, n); }
    juce::String routerSinkNameHook (int k) override { return textOf (sinkDevices, k); }
    std::vector<std::pair<int, juce::String>> busOwnerListHook() override { return busOwners; }
    juce::String cableNameHook (bool input, int channel) override { return textOf (cables, { input, channel }); }
    juce::String roomMemberNameHook (int slot) override { return textOf (roomMembers, slot); }

    std::map<int, juce::String> auxNames, masterNames, sinkDevices, roomMembers;
    std::vector<std::pair<int, juce::String>> busOwners;
    /** (input side, device channel) to the virtual cable owning it. */
    std::map<std::pair<bool, int>, juce::String> cables;

private:
    template <typename Key>
    static juce::String textOf (const std::map<Key, juce::String>& map, const Key& key)
    {
        const auto it = map.find (key);
        return it != map.end() ? it->second : juce::String();
    }
};
