#include "ui/controls/WindowHost.h"

namespace
{
WindowHost*& installedHost()
{
    static WindowHost* host = nullptr;
    return host;
}
} // namespace

WindowHost& WindowHost::current()
{
    static WindowHost defaultHost;
    auto* host = installedHost();
    return host != nullptr ? *host : defaultHost;
}

void WindowHost::install (WindowHost* host)
{
    JUCE_ASSERT_MESSAGE_THREAD
    installedHost() = host;
    PluginWindowHost::install (host);
}

void WindowHost::uninstall (WindowHost* host)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (installedHost() != host)
        return;
    installedHost() = nullptr;
    PluginWindowHost::uninstall (host);
}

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
