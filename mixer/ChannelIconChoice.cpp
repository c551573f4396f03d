// A channel's icon and the name that follows it. Message thread.

#include "mixer/ChannelIconChoice.h"
#include "mixer/Channel.h"
#include "mixer/ChannelType.h"

bool ChannelIconChoice::set (Channel& channel, int id, int count, const std::function<juce::String (int)>& iconName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto newId = id >= 1 && id <= count ? id : 0;
    const auto& identity = channel.identity();
    const auto defaultName = ChannelTypes::defaultName (identity.type, identity.index);
    // Taken before the new icon is stored, because the test for an automatic name needs the icon
    // the name came from.
    const auto oldIcon = identity.icon;
    // Compares text only, so a typed name that equals the default or the old icon's name also
    // follows the icon.
    const bool automatic = identity.name == defaultName || (oldIcon > 0 && identity.name == iconName (oldIcon));
    channel.setIdentityField (&ChannelModel::Identity::icon, newId);
    if (! automatic)
        return false;
    const auto followed = newId > 0 ? iconName (newId) : defaultName;
    // Picking the same icon again ends here, without a name edit.
    if (followed == channel.identity().name)
        return false;
    channel.editIdentity ([&followed] (ChannelModel::Identity& named)
                          { named.name = followed; });
    return true;
}
