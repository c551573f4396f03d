/*
 * The id alone settles which source answers: 1 is accepted in every shown slot, hosted codes go to
 * the channel's plug-in loading, and the rest are looked up in the built-in table.
 */
#include "mixer/InsertMenuChoices.h"

#include "effects/core/BuiltInEffects.h"
#include "mixer/Channel.h"
#include "mixer/ChannelSettings.h"
#include "mixer/HostedPluginLoading.h"

namespace InsertMenuChoices
{
bool listsInstruments (ChannelType type, int slot) noexcept
{
    return slot == 0 && type == ChannelTypes::Instrument;
}

bool offers (const Channel& channel, int slot, int id)
{
    if (slot < 0 || slot >= ChannelSettings::numShownSlots)
        return false;
    if (id == 1)
        return true; // "- Empty -"
    const bool instruments = listsInstruments (channel.identity().type, slot);
    if (id >= BuiltInEffects::firstHostedCode)
    {
        const auto* loading = channel.hostedLoading();
        return loading != nullptr && loading->listsInInsertMenu (id, instruments);
    }
    if (instruments)
        return false;
    const auto* row = BuiltInEffects::find (id);
    // The two multi-effects pass by their codes, whatever menuPlace their rows have.
    return row != nullptr && (row->menuPlace >= 0 || id == BuiltInEffects::channelStripCode || id == BuiltInEffects::fxChainCode);
}
} // namespace InsertMenuChoices
