#pragma once

// ui/strip: one channel strip's group menu (new group, add to a group,
// enable or disable, delete, remove, rename, and the section's position) and
// the rename dialog. The strip holds one; it reaches back to the strip it was
// made for and, through ChannelGroups, to the program's group list. Message
// thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ChannelStrip;

class StripGroupMenu
{
public:
    explicit StripGroupMenu (ChannelStrip& owner) : strip (owner) {}

    void promptRenameTrackGroup();
    /** The strips the group menu acts on: the selection when this strip is among two or more, else this one. */
    std::vector<ChannelStrip*> groupMenuStrips();
    juce::PopupMenu groupMenu();
    /** groupAtOpen: the id of the group the chosen "Add to" item named when the menu opened. */
    void handleGroupMenuResult (int result, const std::vector<ChannelStrip*>& strips, int groupAtOpen);
    void showGroupMenu();

private:
    ChannelStrip& strip;

    JUCE_DECLARE_NON_COPYABLE (StripGroupMenu)
};
