/*
 * Answers the routing lists' questions about names by looking them up afresh in the main window's
 * strips, hardware list, output router and online client. Between install and uninstall the object
 * is registered both as the name source and as a listener to the I/O names. A change of those
 * names is saved to the settings and then makes the strips rebuild their lists. The free functions
 * at the end do the lookups that need only a list passed in.
 */
#include "mainwindow/MainRouteNames.h"

#include "effects/metering/CableOut.h"
#include "engine/core/RoutingIds.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainComponent.h"
#include "mixer/IoNames.h"
#include "mixer/RouteNames.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <array>
#include <cstring>

MainRouteNames::MainRouteNames (MainComponent& m) : main (m) {}

MainRouteNames::~MainRouteNames()
{
    // Makes sure neither registration is left pointing at a destroyed object; harmless after an
    // explicit uninstall.
    uninstall();
}

void MainRouteNames::install()
{
    // The flag keeps the listener from being added twice and pairs each install with one
    // uninstall.
    if (installed)
        return;
    RouteNameSource::install (this);
    IoNames::addListener (this);
    installed = true;
}

void MainRouteNames::uninstall()
{
    if (! installed)
        return;
    RouteNameSource::uninstall (this);
    IoNames::removeListener (this);
    installed = false;
}

juce::String MainRouteNames::auxNameHook (int n) { return auxChannelName (main.stripList(), n); }

juce::String MainRouteNames::masterNameHook (int n) { return masterChannelName (main.stripList(), n); }

std::vector<std::pair<int, juce::String>> MainRouteNames::folderListHook() { return main.mixer.folderList(); }

// The same pairs as folderListHook: a folder's number serves as its bus number too.
std::vector<std::pair<int, juce::String>> MainRouteNames::busOwnerListHook() { return main.mixer.folderList(); }

juce::String MainRouteNames::deviceChannelOwnerHook (int channel, bool isInput)
{
    if (! isInput)
        return {};
    for (auto* strip : main.mixer.strips)
    {
        // Pair n covers device channels 2n - 1 and 2n, so pair 3 matches channels 5 and 6. The
        // first matching strip wins when several share an input.
        const auto input = RoutingIds::decodeInput (strip->channel().engine().inputId.load());
        if ((input.kind == RoutingIds::InputKind::deviceMono && input.number == channel)
            || (input.kind == RoutingIds::InputKind::devicePair && (input.number * 2 - 1 == channel || input.number * 2 == channel)))
            return strip->channel().identity().name;
    }
    return juce::String();
}

juce::String MainRouteNames::cableNameHook (bool isInput, int channel)
{
    std::vector<DeviceChannelCounts> devices;
    for (const auto& d : main.hardware.currentHardware.devices)
        devices.push_back ({ d.name, d.ins, d.outs });
    return virtualDeviceOwner (devices, isInput, channel);
}

juce::String MainRouteNames::routerSinkNameHook (int n)
{
    // Sinks count from 1 and the routes from 0. Sink 0 becomes -1, fails the range test and gives
    // an empty name.
    return juce::isPositiveAndBelow (n - 1, CableOut::Router::numRoutes) ? main.deviceOuts.outputRouter.routes[(size_t) n - 1].deviceName : juce::String();
}

std::vector<int> MainRouteNames::roomPeersHook()
{
    std::vector<int> ids;
    if (main.online.orvixClient != nullptr)
        for (const auto& [slot, name] : main.online.orvixClient->roomPeers())
            ids.push_back (slot);
    return ids;
}

juce::String MainRouteNames::roomPeerNameHook (int id)
{
    if (main.online.orvixClient != nullptr)
        for (const auto& [slot, name] : main.online.orvixClient->roomPeers())
            if (slot == id)
                return name;
    return juce::String();
}

// Slots and peer ids are the same numbers here, as roomPeersHook returns the slots as ids.
juce::String MainRouteNames::roomMemberNameHook (int slot) { return roomPeerNameHook (slot); }

void MainRouteNames::ioNamesChanged()
{
    // Without settings only the saving is skipped; the strips below are refreshed all the same.
    if (auto* s = main.settings())
    {
        s->setValue ("ioNames", juce::JSON::toString (IoNames::toVar(), true));
        s->setValue ("namesFollowHardware", IoNames::namesFollowHardware());
        s->saveIfNeeded();
    }
    for (auto* strip : main.mixer.strips)
    {
        ListRebuildQueue::queue (*strip, true);
        strip->repaint();
    }
}

juce::String auxChannelName (const std::vector<ChannelStrip*>& strips, int auxNumber)
{
    for (auto* s : strips)
        if (s != nullptr && s->channel().identity().type == ChannelTypes::Aux && s->channel().identity().index == auxNumber)
            return s->channel().identity().name;
    // A number without a strip still gets a readable name, such as "Aux 3" for 3;
    // masterChannelName returns an empty one instead.
    return tr ("Aux ") + juce::String (auxNumber);
}

juce::String masterChannelName (const std::vector<ChannelStrip*>& strips, int masterNumber)
{
    for (auto* s : strips)
        if (s != nullptr && s->channel().identity().type == ChannelTypes::Master && s->channel().identity().index == masterNumber)
            return s->channel().identity().name;
    return {};
}

juce::String virtualDeviceOwner (const std::vector<DeviceChannelCounts>& devices, bool isInput, int channel)
{
    // Device channels are numbered on through the whole list, and each device holds first up to
    // but not including last. With 8 and then 2 inputs, the second device has first 9 and last 11,
    // so it holds channels 9 and 10.
    int first = 1;
    for (const auto& d : devices)
    {
        // A negative count is taken as 0, and a device with no channels in this direction holds
        // none and shifts nothing.
        const int last = first + juce::jmax (0, isInput ? d.inputs : d.outputs);
        if (channel >= first && channel < last)
        {
            for (const auto* prefix : { "Zantu - ", "Zantu Stream ", "Zantu-" })
                if (d.name.startsWith (prefix))
                {
                    // The rest must be digits to the end: a prefix followed by "12" returns the
                    // full device name, one followed by "Main" an empty string. The empty rest is
                    // tested separately because containsOnly accepts it.
                    const auto rest = d.name.substring ((int) std::strlen (prefix));
                    return rest.isNotEmpty() && rest.containsOnly ("0123456789") ? d.name : juce::String();
                }
            // The ranges don't overlap, so no later device can hold the channel and the search
            // ends here.
            return {};
        }
        first = last;
    }
    return {};
}
