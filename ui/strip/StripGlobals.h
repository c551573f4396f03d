#pragma once

// ui/strip: the strips' program-wide values (the pan slider setting, the strip
// width) and the free helpers the strips and their owners share: a chooser's
// selected id read without allocating, the maker of a new default channel, the
// input list filler and the post of a call that runs only while its strip
// still exists.
// The values are set on the message thread, which alone reads them.

#include "mixer/ChannelDefaults.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class Channel;
class ChannelStrip;

/** A chooser's selected id, read from its value: getSelectedId walks the items and allocates,
    which the per-tick readers of the sync must not. */
inline int currentIdOf (juce::ComboBox& box)
{
    return (int) box.getSelectedIdAsValue().getValue();
}

/** A new channel of the type and number, named, coloured and iconed as its type is by default,
    with no input and the built-in preset "Default" (what a new strip shows). */
std::shared_ptr<Channel> newDefaultChannel (int type, int index);

/** Fills a strip's input box ("None" (17) first) and selects the input id (-1 keeps the
    current one); an output id above 0 is selected too (-1 keeps the output). Both reach the
    engine record. */
void listInputSources (ChannelStrip& strip, int selectId, int outputId);

/** Posts fn to the message thread; it runs only while the strip still exists (a proxy's
    action, a menu's choice). */
void postToStrip (juce::Component::SafePointer<ChannelStrip> strip, std::function<void (ChannelStrip&)> fn);

/** Whether faders show the pan control as a slider (setting "panSlider2"; true at start). */
extern bool panSlider2;
/** The program-wide strip width in pixels (setting "stripWidth"; 100 at start). */
extern int stripWidth;

// The default Master output (defaultMasterOut) is the mixer's: mixer/ChannelDefaults.h.
