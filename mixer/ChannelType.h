#pragma once

// ChannelType: what a mixer channel is (Audio, Instrument, Aux, Group, Master),
// the model's word for it wherever the program names a channel's kind, with
// what a new channel of each type is by default (its name, colour and icon) and
// the check of the type and number a channel document carries. The values are
// the saved files' and the engine record's channel type codes, so they never
// change. The enumerators sit in a namespace of their own so that their short
// names stay out of the global one; ChannelType is the enum itself.
// Pure functions; defaultName reads the current language.

#include <juce_core/juce_core.h>

namespace ChannelTypes
{
/** What a channel is; the values are the document's and the engine record's type codes. */
enum ChannelType : int
{
    Audio = 0,
    Instrument = 1,
    Aux = 2,
    Group = 3,
    Master = 4
};

/** The highest type code (Master). */
constexpr int lastType = Master;

/** The name a new channel of the type and number takes ("Audio 3", "Master"); a code that is
    no type gives the translated "Channel". */
juce::String defaultName (int type, int index);
/** The colour (ARGB) of a new channel of the type; Master and codes that are no type share one. */
juce::uint32 defaultColour (int type);
/** The icon id of a new channel of the type. */
int defaultIcon (int type);

/** True, with both outputs set, for an object whose "type" is 0..4 and "index" above 0 (the
    numbers are read as a file's are: a value that is not finite gives the fallback, a large
    one is clamped before the range check). */
bool readTypeAndIndex (const juce::var& document, ChannelType& typeOut, int& indexOut);
} // namespace ChannelTypes

using ChannelType = ChannelTypes::ChannelType;
