#include "ui/controls/WindowHost.h"

#include "platform/InstalledHost.h"

WindowHost& WindowHost::current() { return InstalledHost<WindowHost>::current(); }

void WindowHost::install (WindowHost* host)
{
    InstalledHost<WindowHost>::install (host);
    PluginWindowHost::install (host);
}

void WindowHost::uninstall (WindowHost* host)
{
    if (InstalledHost<WindowHost>::uninstall (host))
        PluginWindowHost::uninstall (host);
}

bool WindowHost::isInstalled() { return InstalledHost<WindowHost>::isInstalled(); }

bool WindowHost::windowKeyForwarder (const juce::KeyPress&) { return false; }

void WindowHost::onPluginWindowsOnTopChanged (bool) {}

void WindowHost::fxChainLayoutHook (bool) {}

std::vector<ScreenArea> WindowHost::provider()
{
    std::vector<ScreenArea> screens;
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        screens.push_back ({ d.totalArea, d.userArea });
    return screens;
}

bool WindowHost::isOwnWindowHook (void*) { return false; }

bool WindowHost::mainWindowTest (void*) { return false; }

bool WindowHost::contextMenuKeyFilter() { return false; }

void WindowHost::mixerUndoHook (bool) {}
