#pragma once

// ChannelGroupList: the mixer's channel groups, in creation order. Channels
// with the same group id are edited together while their group is enabled.
// A group comes into being only through the new-group dialog (or a restored
// mixer) and leaves when its last member does (MixerModel::dropEmptyGroups).
// Owned by the mixer model. Message thread.

#include <juce_core/juce_core.h>

#include <vector>

/** A channel group: channels with the same group id are edited together while it is enabled. */
struct TrackGroup
{
    int id = 0;
    juce::String name;
    juce::uint32 colour = 0;
    bool disabled = false;
};

class ChannelGroupList
{
public:
    /** The groups, in creation order. */
    std::vector<TrackGroup> list;

    /** The group of that id; null for none. */
    TrackGroup* find (int id) noexcept;
    const TrackGroup* find (int id) const noexcept;
    /** Whether channels in group id are edited together: the group exists and is enabled. */
    bool links (int id) const noexcept;
    /** 1 + the largest id in the list; 1 when it is empty. */
    int nextId() const noexcept;
    /** The palette colour of a new group: by (id - 1) mod 8. */
    static juce::uint32 colourOf (int id) noexcept;
};
