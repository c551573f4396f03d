#pragma once

// ChannelGroupList: the mixer's channel groups, in creation order. Channels
// with the same group id are edited together while their group is enabled.
// A group comes into being only through the new-group dialog (or a restored
// mixer) and leaves when its last member does (MixerModel::dropEmptyGroups).
// Owned by the mixer model. Message thread.

#include <juce_core/juce_core.h>

#include <algorithm>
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
    /** The groups, in creation order. The program changes them through the operations below;
        tests that set a mixer's groups up write the list. */
    std::vector<TrackGroup> list;

    /** The groups, in creation order. */
    const std::vector<TrackGroup>& all() const noexcept { return list; }
    /** The group of that id; null for none. */
    const TrackGroup* find (int id) const noexcept;
    /** Whether channels in group id are edited together: the group exists and is enabled. */
    bool links (int id) const noexcept;
    /** 1 + the largest id in the list; 1 when it is empty. */
    int nextId() const noexcept;
    /** The palette colour of a new group: by (id - 1) mod 8. */
    static juce::uint32 colourOf (int id) noexcept;

    // ---- changes --------------------------------------------------------------------------------
    /** Adds an enabled group named name with the next id and that id's palette colour; returns
        the id. */
    int add (const juce::String& name);
    /** Renames group id; nothing when there is none. */
    void rename (int id, const juce::String& name);
    /** Enables or disables group id; nothing when there is none. */
    void setDisabled (int id, bool disabled);
    /** The groups become these, in this order. */
    void replaceAll (std::vector<TrackGroup> groups) { list = std::move (groups); }
    /** Drops every group unused answers true for. */
    template <typename Unused>
    void removeIf (Unused&& unused)
    {
        std::erase_if (list, unused);
    }

private:
    TrackGroup* findToChange (int id) noexcept;
};
