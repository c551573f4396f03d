#include "plugins/PluginWindowHost.h"

#include <juce_events/juce_events.h>

namespace
{
PluginWindowHost*& installedHost()
{
    static PluginWindowHost* host = nullptr;
    return host;
}
} // namespace

PluginWindowHost& PluginWindowHost::current()
{
    static PluginWindowHost defaultHost;
    auto* host = installedHost();
    return host != nullptr ? *host : defaultHost;
}

void PluginWindowHost::install (PluginWindowHost* host)
{
    JUCE_ASSERT_MESSAGE_THREAD
    installedHost() = host;
}

void PluginWindowHost::uninstall (PluginWindowHost* host)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (installedHost() == host)
        installedHost() = nullptr;
}

bool PluginWindowHost::windowHook (void*) { return false; }
