/*
 * Computes each answer afresh from the mixer's current list, caching and changing nothing.
 */
#include "mixer/ChannelPlacement.h"

#include "mixer/ChannelType.h"
#include "mixer/MixerModel.h"

#include <algorithm>

int ChannelPlacement::nextNumber (int type) const
{
    int highest = 0;
    // Gaps stay unfilled: numbers 1 and 4 give 5.
    for (const auto& c : mixer.all())
        if (c->identity().type == type)
            highest = std::max (highest, c->identity().index);
    return highest + 1;
}

int ChannelPlacement::placementFor (int type) const
{
    const int n = mixer.size();
    if (type == ChannelTypes::Master)
        return n;
    // Runs backwards so the first hit is the last selected: indices 1 and 3 give 4.
    for (int i = n; --i >= 0;)
        if (mixer.selection().contains (mixer[i]))
            return mixer[i].identity().type == ChannelTypes::Master ? i : i + 1;
    return placementAtEnd();
}

int ChannelPlacement::placementAtEnd() const
{
    const int n = mixer.size();
    // Testing n > 0 first keeps an empty mixer from being indexed at -1.
    return n > 0 && mixer[n - 1].identity().type == ChannelTypes::Master ? n - 1 : n;
}
