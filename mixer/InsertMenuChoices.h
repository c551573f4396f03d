#pragma once

// InsertMenuChoices: what the effect menu of a channel's insert slot lists as
// choices, asked of the model whether or not a view shows the channel, and
// whether or not that view's menu was ever opened (a strip builds a slot's
// menu only just before it first opens, from the same rule): "- Empty -" in
// every slot; in an Instrument's first slot the hosted instruments; in every
// other slot the built-in effects (the list and the two multi-effects) and the
// hosted effects. The hosted ones are asked of the channel's plug-in loading.
// Message thread.

#include "mixer/ChannelType.h"

class Channel;

namespace InsertMenuChoices
{
/** Slot k of a channel of that type lists the hosted instruments rather than the effects. */
bool listsInstruments (ChannelType type, int slot) noexcept;

/** The menu of shown slot k (0..3) of channel lists id as a choice; a hosted code only when
    the channel has a plug-in loading that lists it for that slot. */
bool offers (const Channel& channel, int slot, int id);
} // namespace InsertMenuChoices
