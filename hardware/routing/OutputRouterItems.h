#pragma once

// The item ids of an Output Router sink's menu (sinks 1..4). The menu of its
// own uses the bare item numbers; inside a channel's output list every id is
// 3000000 + 1000 x sink + item, so the list tells its sinks apart. A choice
// is decoded into what the main window does with it.

#include <juce_core/juce_core.h>

namespace OutputRouterItems
{
constexpr int numSinks = 4;
constexpr int off = 1, gain = 2, delay = 3, refresh = 4, useOnChannel = 5;
constexpr int firstDevice = 100, lastDevice = 998, unavailable = 999;
constexpr int channelBase = 3000000;

/** 0 for the menu of its own (usage < 0), else the channel menu's base of sink n. */
int menuBase (int sink, int usage);

/** Splits a channel-menu id into its sink (1..4) and item (1..999); false for other ids. */
bool splitChannelItem (int id, int& sink, int& item);

enum class Action
{
    none, ///< nothing to change; the settings are saved again
    chooseOff, ///< the sink plays nowhere
    chooseDevice,
    editGain,
    editDelay,
    refresh
};

struct Choice
{
    Action action = Action::none;
    int device = -1; ///< index into the device list for chooseDevice
};

/** What item means for a menu built over deviceCount device names. */
Choice decode (int item, int deviceCount);

/** A gain or delay box's text: the leading decimal number (0 when there is none or it is not
    finite), clamped to lo..hi. */
float parseBoxValue (const juce::String& text, float lo, float hi);
} // namespace OutputRouterItems
