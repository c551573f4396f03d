#pragma once

// The plug-in host's side of HostedPluginStates and HostedPluginLoading:
// hosted plug-ins are HostedPluginEffect objects, their states are asked of
// their instances, the pool is the hosted effects' state pool, and plug-ins
// are made by the PluginHost. One object of each serves every channel.
// Message thread.

#include "mixer/HostedPluginLoading.h"
#include "mixer/HostedPluginStates.h"

/** The plug-in host's answers for every channel's insert slots. */
const HostedPluginStates& pluginHostStates();
/** The plug-in host's making and running of every channel's hosted plug-ins. */
const HostedPluginLoading& pluginHostLoading();
