#pragma once

// ChannelIconChoice: a channel's icon as the user sets it, and the name that
// follows it. A name the user has not chosen (its type's default name, or
// the name of the icon it shows) follows the icon: the new icon's name, or
// without an icon the default name again; a name the user typed stays. The
// icons' names are the view's (translated with its texts) and are handed in.
// Message thread.

#include <juce_core/juce_core.h>

#include <functional>

class Channel;

class ChannelIconChoice
{
public:
    /** Gives channel icon id (1..count; any other id is no icon, 0) in its model, and the name
        that follows it as above, iconName naming an icon 1..count. Returns whether the name
        moved. */
    static bool set (Channel& channel, int id, int count, const std::function<juce::String (int)>& iconName);
};
