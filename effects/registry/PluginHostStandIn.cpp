/*
 * Every create request ends with a null effect and the not-known error, whatever code is passed.
 */
#include "effects/registry/PluginHostStandIn.h"

PluginHost& PluginHost::instance()
{
    static PluginHost host;
    return host;
}

void PluginHost::createEffect (std::unique_ptr<InsertEffect>& out, int, juce::String& error)
{
    out.reset();
    error = notKnownError;
}

juce::String PluginHost::idForMenuId (int) const
{
    return {};
}
