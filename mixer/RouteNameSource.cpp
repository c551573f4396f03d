// The default answers of the routing lists' name questions and the installed
// source. Message thread.

#include "mixer/RouteNameSource.h"

#include "platform/InstalledHost.h"

juce::String RouteNameSource::auxNameHook (int auxNumber)
{
    return "Aux " + juce::String (auxNumber);
}

juce::String RouteNameSource::masterNameHook (int) { return {}; }

std::vector<std::pair<int, juce::String>> RouteNameSource::folderListHook() { return {}; }

juce::String RouteNameSource::routerSinkNameHook (int) { return {}; }

// Goes through the virtual call, so a source that overrides only folderListHook() also answers for
// bus owners.
std::vector<std::pair<int, juce::String>> RouteNameSource::busOwnerListHook() { return folderListHook(); }

juce::String RouteNameSource::cableNameHook (bool, int) { return {}; }

juce::String RouteNameSource::deviceChannelOwnerHook (int, bool) { return {}; }

std::vector<int> RouteNameSource::roomPeersHook() { return {}; }

juce::String RouteNameSource::roomPeerNameHook (int) { return {}; }

juce::String RouteNameSource::roomMemberNameHook (int slot)
{
    // The list is read once, so the range check and the index use the same one. With ids 7 and 3,
    // slot 1 asks for the name of id 3; a slot outside the list gives an empty name without
    // asking. Both calls are virtual, so overriding the two peer hooks is enough to name the
    // slots.
    const auto ids = roomPeersHook();
    return slot >= 0 && slot < (int) ids.size() ? roomPeerNameHook (ids[(size_t) slot]) : juce::String();
}

RouteNameSource& RouteNameSource::current() { return InstalledHost<RouteNameSource>::current(); }

void RouteNameSource::install (RouteNameSource* source) { InstalledHost<RouteNameSource>::install (source); }

void RouteNameSource::uninstall (RouteNameSource* source) { InstalledHost<RouteNameSource>::uninstall (source); }
