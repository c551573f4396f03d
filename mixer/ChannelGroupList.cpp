/*
 * Groups sit in a plain vector in creation order and are looked up by a linear search on id;
 * renaming or disabling an unknown id does nothing.
 */
#include "mixer/ChannelGroupList.h"

#include <algorithm>

TrackGroup* ChannelGroupList::findToChange (int id) noexcept
{
    const auto it = std::find_if (list.begin(), list.end(), [id] (const TrackGroup& g)
                                  { return g.id == id; });
    // Points into the vector, so adding or removing groups can leave it dangling.
    return it == list.end() ? nullptr : &*it;
}

const TrackGroup* ChannelGroupList::find (int id) const noexcept
{
    return const_cast<ChannelGroupList&> (*this).findToChange (id);
}

int ChannelGroupList::add (const juce::String& name)
{
    const int id = nextId();
    list.push_back ({ id, name, colourOf (id), false });
    return id;
}

void ChannelGroupList::rename (int id, const juce::String& name)
{
    if (auto* g = findToChange (id))
        g->name = name;
}

void ChannelGroupList::setDisabled (int id, bool disabled)
{
    if (auto* g = findToChange (id))
        g->disabled = disabled;
}

bool ChannelGroupList::links (int id) const noexcept
{
    // Ids of 0 and below never link, whatever the list holds.
    const auto* g = id > 0 ? find (id) : nullptr;
    return g != nullptr && ! g->disabled;
}

int ChannelGroupList::nextId() const noexcept
{
    // Ids 1 and 4 give 5: gaps are not refilled.
    int id = 1;
    for (const auto& g : list)
        id = std::max (id, g.id + 1);
    return id;
}

juce::uint32 ChannelGroupList::colourOf (int id) noexcept
{
    static constexpr juce::uint32 palette[] = { 0xFF4A90E2, 0xFF50C878, 0xFFF5A623, 0xFFE91E8C,
                                                0xFF9B59B6, 0xFF1ABC9C, 0xFFE74C3C, 0xFFF1C40F };
    // The second mod keeps the index in range for ids below 1: id 0 gives -1, then 7.
    return palette[(size_t) (((id - 1) % 8 + 8) % 8)];
}
