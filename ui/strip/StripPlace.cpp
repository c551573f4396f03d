// ui/strip: the walks over a strip's place among the others: the VCA heads
// above it (into a fixed list for the engine sync's tick, which allocates
// nothing), the strips a change on it reaches and the strips beside it.
// Message thread.

#include "ui/strip/StripPlace.h"

#include "mixer/MixerModel.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

int StripPlace::collectVcaMasters (std::array<ChannelStrip*, maxVcaDepth>& masters) const noexcept
{
    int n = 0;
    const ChannelStrip* current = &strip;
    while (current->channel().links().vcaOf > 0 && n < maxVcaDepth)
    {
        auto* m = current->place.vcaMaster.getComponent();
        if (m == nullptr || m == &strip || std::find (masters.begin(), masters.begin() + n, m) != masters.begin() + n)
            break;
        masters[(size_t) n++] = m;
        current = m;
    }
    return n;
}

std::vector<ChannelStrip*> StripPlace::collectVcaMasters() const
{
    std::array<ChannelStrip*, maxVcaDepth> found {};
    const int n = collectVcaMasters (found);
    return { found.begin(), found.begin() + n };
}

std::vector<ChannelStrip*> StripPlace::linkedStrips() const
{
    std::vector<ChannelStrip*> linked;
    if (strip.selected && StripSelection::selectedStrips.size() >= 2)
        for (auto* s : StripSelection::selectedStrips)
            if (s != &strip)
                linked.push_back (s);

    if (mixer == nullptr || stripFor == nullptr)
        return linked;
    for (auto* member : mixer->groupMembers (strip.channel()))
        if (auto* s = stripFor (*member); s != nullptr && s != &strip && std::find (linked.begin(), linked.end(), s) == linked.end())
            linked.push_back (s);
    return linked;
}

std::vector<ChannelStrip*> StripPlace::stripsBeside()
{
    std::vector<ChannelStrip*> strips;
    if (auto* parent = strip.getParentComponent())
    {
        for (auto* child : parent->getChildren())
            if (auto* s = dynamic_cast<ChannelStrip*> (child))
                strips.push_back (s);
    }
    else
    {
        strips.push_back (&strip);
    }
    return strips;
}
