#pragma once

// ui/strip: the program's channel groups. Strips with the same group id are
// edited together while the group is enabled. The group list is
// program-wide; a group comes into being only through "Create" in the
// new-group dialog (or a restored mixer) and leaves only when its last member
// does. Here are the list, the colour and id rules, membership and the
// enabled switch, and the new-group dialog; the group menu of one strip is
// StripGroupMenu. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ChannelStrip;

class ChannelGroups
{
public:
    /** A channel group: strips with the same group id are edited together while it is enabled. */
    struct TrackGroup
    {
        int id = 0;
        juce::String name;
        juce::uint32 colour = 0;
        bool disabled = false;
    };
    /** The program-wide channel group list, in creation order. */
    static std::vector<TrackGroup> groupList;
    /** The group of that id in the list; null for none. */
    static TrackGroup* findGroup (int id);

    /** The palette colour of a new group: by (id - 1) mod 8. */
    static juce::uint32 groupColour (int id);
    /** 1 + the largest id in the list; 1 when it is empty. */
    static int nextGroupId();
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
