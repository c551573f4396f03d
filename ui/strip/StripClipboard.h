#pragma once

// ui/strip: the strips' side of the channel clipboards (mixer/ChannelClipboard,
// which holds them and computes what a paste or reset gives a channel): a
// section's reset, copy and paste from a strip's menu, and the channel paste
// into a strip. Reset and paste act on every selected strip when the clicked
// strip is one of two or more selected, with the bulk-apply depth raised, and
// renew the clicked strip's rows and lists once at the end; each is announced.
// Message thread.

#include "mixer/ChannelClipboard.h"

class ChannelStrip;

class StripClipboard
{
public:
    StripClipboard() = delete;

    static void resetSectionSettings (ChannelStrip& strip, int section);
    static void copySectionSettings (ChannelStrip& strip, int section);
    /** Pastes the section clipboard when it holds that section; nothing otherwise. */
    static void pasteSectionSettings (ChannelStrip& strip, int section);
    /** Applies the channel clipboard to target, which keeps its own name, group and links. */
    static void pasteChannel (ChannelStrip& target);
};
