/*
 * Builds and takes apart the menu ids of the router's sinks and reads the numbers typed into their
 * boxes. A channel menu id goes through splitChannelItem first, and the bare item that comes out
 * is what decode expects.
 */
#include "hardware/routing/OutputRouterItems.h"

#include <cmath>
#include <cstdlib>

namespace OutputRouterItems
{
int menuBase (int sink, int usage)
{
    return usage < 0 ? 0 : channelBase + 1000 * sink;
}

bool splitChannelItem (int id, int& sink, int& item)
{
    if (id <= channelBase)
        return false;
    // 3002105 gives sink 2 and item 105, which decode turns into device index 5; 3005001 would be
    // sink 5 and is refused.
    const int n = (id - channelBase) / 1000;
    const int i = (id - channelBase) % 1000;
    if (n < 1 || n > numSinks || i == 0)
        return false;
    sink = n;
    item = i;
    return true;
}

Choice decode (int item, int deviceCount)
{
    switch (item)
    {
        case off:
            return { Action::chooseOff };
        case gain:
            return { Action::editGain };
        case delay:
            return { Action::editDelay };
        case refresh:
            return { Action::refresh };
        default:
            break;
    }
    if (item >= firstDevice && item <= lastDevice && item - firstDevice < deviceCount)
        return { Action::chooseDevice, item - firstDevice };
    return {};
}

float parseBoxValue (const juce::String& text, float lo, float hi)
{
    const auto trimmed = text.trimStart();
    const char* start = trimmed.toRawUTF8();
    char* end = nullptr;
    double v = std::strtod (start, &end);
    // strtod also accepts "inf" and "nan", which become 0 before the clamp.
    if (end == start || ! std::isfinite (v))
        v = 0.0;
    return (float) juce::jlimit ((double) lo, (double) hi, v);
}
} // namespace OutputRouterItems
