#pragma once

// ui/strip: one channel strip's group menu (new group, add to a group,
// enable or disable, delete, remove, rename, and the section's position) and
// the rename dialog. The strip holds one, built over the channel and the
// strip's bands; the group list of its mixer, the strips a choice acts on and
// the strip's surface it asks of its Host. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Channel;
class ChannelGroupList;
class ChannelStrip;
class StripBands;

class StripGroupMenu
{
public:
    /** What the group menu asks of the strip it opens on. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip as a component: where the menu opens; a result runs only while it exists. */
        virtual juce::Component& stripComponent() = 0;
        /** The group list of the strip's mixer (ChannelGroups::groupsOf); null for a strip made alone. */
        virtual const ChannelGroupList* channelGroups() const = 0;
        /** Renames group id of the strip's mixer (ChannelGroups::renameGroup). */
        virtual void renameChannelGroup (int id, const juce::String& name) = 0;
        /** The selection when this strip is selected among two or more, else this strip alone. */
        virtual std::vector<ChannelStrip*> actedOnStrips() = 0;
        /** The strips shown for the group's channels, in the mixer's order; this strip alone
            when none is. */
        virtual std::vector<ChannelStrip*> groupMembers (int group) = 0;
        /** Enables or disables this strip's group (ChannelGroups::toggleGroupsEnabled). */
        virtual void toggleGroupEnabled() = 0;
    };

    StripGroupMenu (Channel& channel, StripBands& bands, Host& host) : channel (channel), bands (bands), host (host) {}

    void promptRenameTrackGroup();
    /** The strips the group menu acts on: the selection when this strip is among two or more, else this one. */
    std::vector<ChannelStrip*> groupMenuStrips();
    juce::PopupMenu groupMenu();
    /** groupAtOpen: the id of the group the chosen "Add to" item named when the menu opened. */
    void handleGroupMenuResult (int result, const std::vector<ChannelStrip*>& strips, int groupAtOpen);
    void showGroupMenu();

private:
    Channel& channel;
    StripBands& bands;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripGroupMenu)
};
