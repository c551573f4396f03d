// The defaults of a new channel by type, and the type and number a channel document names.

#include "mixer/ChannelType.h"

#include "ui/look/text/Translation.h"

#include <cmath>

namespace ChannelTypes
{
// Only the fallback goes through tr, so the type words stay the same in every language; index is
// used unchecked, and Master ignores it.
juce::String defaultName (int type, int index)
{
    switch (type)
    {
        case Audio:
            return "Audio " + juce::String (index);
        case Instrument:
            return "Inst " + juce::String (index);
        case Aux:
            return "Aux " + juce::String (index);
        case Group:
            return "Group " + juce::String (index);
        case Master:
            return "Master";
        default:
            return tr ("Channel");
    }
}

juce::uint32 defaultColour (int type)
{
    switch (type)
    {
        case Audio:
            return 0xff4a6488;
        case Instrument:
            return 0xff7a56b0;
        case Aux:
            return 0xff5a8a3c;
        case Group:
            return 0xffb27430;
        default:
            return 0xff4a4a50;
    }
}

// Audio has no case of its own and shares icon 0 with codes that are no type.
int defaultIcon (int type)
{
    switch (type)
    {
        case Instrument:
            return 4;
        case Aux:
            return 12;
        case Group:
            return 11;
        case Master:
            return 8;
        default:
            return 0;
    }
}

// On false neither output has been written, so the caller's values stand.
bool readTypeAndIndex (const juce::var& document, ChannelType& typeOut, int& indexOut)
{
    if (! document.isObject() || document.getDynamicObject() == nullptr)
        return false;
    // The fallbacks passed below both fail the range check, so a missing key rejects the document.
    auto intOf = [&document] (const char* key, int fallback)
    {
        const auto v = document.getProperty (key, fallback);
        // Clamped before the cast, since converting an out-of-range double to int is undefined;
        // fractions truncate, so 2.7 reads as 2.
        if (v.isDouble())
            return std::isfinite ((double) v) ? (int) juce::jlimit (-1.0e9, 1.0e9, (double) v) : fallback;
        // Clamping in 64 bits stops wrapping: 4294967297 becomes 1000000000, where a bare cast
        // would give 1.
        return (int) juce::jlimit ((juce::int64) -1000000000, (juce::int64) 1000000000, (juce::int64) v);
    };
    const int t = intOf ("type", -1);
    const int i = intOf ("index", 0);
    // As unsigned, -1 becomes 4294967295, so one comparison rejects negative types and those above
    // 4.
    if ((unsigned) t > (unsigned) lastType || i <= 0)
        return false;
    typeOut = (ChannelType) t;
    indexOut = i;
    return true;
}
} // namespace ChannelTypes
