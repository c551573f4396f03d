#pragma once

// ChannelDefaults: what a channel takes when it is reset, and the program-wide
// defaultMasterOut that a Master's reset routes to. Message thread, which alone
// reads and writes defaultMasterOut.

#include "mixer/ChannelSettings.h"
#include "mixer/ChannelType.h"

/** Program-wide: the output routing id a Master's Output reset and the Reset Channel command
    select (the setting "defaultMasterOut", which the main window reads at start; 10, the
    device output pair 1/2, until then). */
extern int defaultMasterOut;

namespace ChannelDefaults
{
/** The settings a section reset of a channel of the type starts from: the defaults, with a
    Master's output at defaultMasterOut. */
ChannelSettings sectionResetSettings (ChannelType type);
/** The settings the Reset Channel command gives a channel of the type: those of a section
    reset, with the input "Input 1" (1) for an Audio channel and "None" (17) for the others. */
ChannelSettings channelResetSettings (ChannelType type);
} // namespace ChannelDefaults
