// A channel's icon and the name that follows it, with no strip: a name the
// user did not choose (the default one or the shown icon's) follows the icon
// or comes back to the default, a typed name stays, and an id that is no icon
// is none.

#include "mixer/ChannelIconChoice.h"
#include "mixer/Channel.h"
#include "mixer/ChannelType.h"

#include <gtest/gtest.h>

TEST (ChannelIconChoice, theNameTheUserDidNotChooseFollowsTheIcon)
{
    const auto iconName = [] (int id)
    { return juce::String ("Icon ") + juce::String (id); };
    constexpr int count = 20;
    Channel channel (ChannelTypes::Audio, 3);
    const auto d = ChannelTypes::defaultName (ChannelTypes::Audio, 3);

    struct Case
    {
        juce::String nameBefore;
        int from, to;
        juce::String nameAfter;
        int iconAfter;
        bool moved;
    };
    const Case cases[] = {
        { d, 0, 4, "Icon 4", 4, true },
        { "Icon 4", 4, 7, "Icon 7", 7, true },
        { "Icon 4", 4, 0, d, 0, true }, // the icon goes: the default name comes back
        { "Drum 1", 4, 7, "Drum 1", 7, false },
        { "Icon 4", 7, 9, "Icon 4", 9, false }, // another icon's name is a name the user chose
        { d, 0, 0, d, 0, false },
        { d, 0, count + 1, d, 0, false }, // not an icon: none
        { d, 5, -1, d, 0, false },
        { d, 0, count, "Icon 20", count, true },
    };
    for (const auto& c : cases)
    {
        channel.editIdentity ([&c] (ChannelModel::Identity& id)
                              {
                                  id.icon = c.from;
                                  id.name = c.nameBefore; });
        EXPECT_EQ (ChannelIconChoice::set (channel, c.to, count, iconName), c.moved) << c.nameBefore << ": " << c.from << " -> " << c.to;
        EXPECT_EQ (channel.identity().icon, c.iconAfter) << c.nameBefore << ": " << c.from << " -> " << c.to;
        EXPECT_EQ (channel.identity().name, c.nameAfter) << c.nameBefore << ": " << c.from << " -> " << c.to;
    }
}
