/*
 * Answers questions about route names from the main component's strips, folders and hardware setup
 * while it is installed as the name source. It also listens to IoNames: a change there is written
 * to the settings, then every strip is queued for a list rebuild and repainted. It holds only a
 * reference to the main component, which must therefore outlive it.
 */
#include "ui/main/MainRouteNames.h"

#include "engine/core/RoutingIds.h"
#include "ui/main/MainComponent.h"
#include "ui/main/ProgramHooks.h"
#include "ui/main/StartupHooks.h"

MainRouteNames::MainRouteNames (MainComponent& m) : main (m) {}

MainRouteNames::~MainRouteNames()
{
    uninstall();
}

void MainRouteNames::install()
{
    if (installed)
        return;
    RouteNameSource::install (this);
    IoNames::addListener (this);
    installed = true;
}

void MainRouteNames::uninstall()
{
    // Makes a second call harmless, as the destructor calls this even after an explicit uninstall.
    if (! installed)
        return;
    RouteNameSource::uninstall (this);
    IoNames::removeListener (this);
    installed = false;
}

juce::String MainRouteNames::auxNameHook (int n) { return auxChannelName (main.stripList(), n); }

juce::String MainRouteNames::masterNameHook (int n) { return masterChannelName (main.stripList(), n); }

std::vector<std::pair<int, juce::String>> MainRouteNames::folderListHook() { return main.folderList(); }

juce::String MainRouteNames::deviceChannelOwnerHook (int channel, bool isInput)
{
    for (auto* strip : main.strips)
    {
        if (! isInput)
            continue;
        const auto input = RoutingIds::decodeInput (strip->engineChannel.inputId.load());
        // Pairs count from 1 and cover two channels: pair 3 covers 3 * 2 - 1 = 5 and 3 * 2 = 6.
        // The first matching strip gives the name.
        if ((input.kind == RoutingIds::InputKind::deviceMono && input.number == channel)
            || (input.kind == RoutingIds::InputKind::devicePair && (input.number * 2 - 1 == channel || input.number * 2 == channel)))
            return strip->name;
    }
    return juce::String();
}

juce::String MainRouteNames::cableNameHook (bool isInput, int channel)
{
    std::vector<DeviceChannelCounts> devices;
    for (const auto& d : main.hardwareSetup.devices)
        devices.push_back ({ d.name, d.ins, d.outs });
    return virtualDeviceOwner (devices, isInput, channel);
}

void MainRouteNames::ioNamesChanged()
{
    if (auto* s = main.settings())
    {
        s->setValue ("ioNames", juce::JSON::toString (IoNames::toVar(), true));
        s->setValue ("namesFollowHardware", IoNames::namesFollowHardware());
        s->saveIfNeeded();
    }
    for (auto* strip : main.strips)
    {
        ListRebuildQueue::queue (*strip, true);
        strip->repaint();
    }
}
