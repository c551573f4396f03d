#pragma once

// ui/strip: the channel groups as the strips edit them. The groups are the
// mixer model's (ChannelGroupList), reached through the mixer a strip was
// made in; a strip made alone has none. Here are membership and the enabled
// switch as strips change them, and the new-group dialog; the group menu of
// one strip is StripGroupMenu. Message thread.

#include "mixer/ChannelGroupList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ChannelStrip;

class ChannelGroups
{
public:
    using TrackGroup = ::TrackGroup;
    /** The groups of the mixer the strip is in; null for a strip made alone. */
    static const ChannelGroupList* groupsOf (const ChannelStrip& strip) noexcept;
    /** Renames group id of the mixer the strip is in. */
    static void renameGroup (const ChannelStrip& strip, int id, const juce::String& name);

    /** The palette colour of a new group: by (id - 1) mod 8. */
    static juce::uint32 groupColour (int id) { return ChannelGroupList::colourOf (id); }
    /** Makes every strip a member of the group (0: of none), then drops groups left without members. */
    static void assignGroup (const std::vector<ChannelStrip*>& strips, int id);
    /** A set with any enabled group becomes all disabled, an all-disabled set all enabled. */
    static void toggleGroupsEnabled (const std::vector<ChannelStrip*>& strips);
    /** Asks for the name of a new group of the strips. */
    static void promptNewTrackGroup (const std::vector<ChannelStrip*>& strips);
    /** The last group dialog opened (tests look at it). */
    static inline juce::Component::SafePointer<juce::AlertWindow> lastGroupDialog;

    /** The strips a dialog or menu acts on, held across its asynchronous step: living() gives
        back those still there. */
    using StripRef = juce::Component::SafePointer<ChannelStrip>;
    static std::vector<StripRef> weakRefs (const std::vector<ChannelStrip*>& strips);
    static std::vector<ChannelStrip*> living (const std::vector<StripRef>& refs);
};
