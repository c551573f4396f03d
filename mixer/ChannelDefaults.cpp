// A channel's reset settings by type, and the program-wide default Master output.

#include "mixer/ChannelDefaults.h"

// The program-wide default Master output (ChannelDefaults.h): 10, the device output pair 1/2,
// until the main window reads the setting at start; the hardware settings change it.
int defaultMasterOut = 10;

namespace ChannelDefaults
{
ChannelSettings sectionResetSettings (ChannelType type)
{
    ChannelSettings defaults;
    if (type == ChannelTypes::Master)
        defaults.outputId = defaultMasterOut;
    return defaults;
}

ChannelSettings channelResetSettings (ChannelType type)
{
    auto defaults = sectionResetSettings (type);
    defaults.inputId = type == ChannelTypes::Audio ? 1 : 17;
    return defaults;
}
} // namespace ChannelDefaults
