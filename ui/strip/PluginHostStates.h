#pragma once

// The plug-in host's side of HostedPluginStates: hosted plug-ins are
// HostedPluginEffect objects, their states are asked of their instances, and
// the pool is the hosted effects' state pool. One object serves every channel.
// Message thread.

#include "mixer/HostedPluginStates.h"

/** The plug-in host's answers for every channel's insert slots. */
const HostedPluginStates& pluginHostStates();
