#pragma once

// ui/strip: the view settings every channel strip shares (the section order,
// which sections show, the six sections' extra sizes, the insert/sends split,
// faders as knobs, the mixer's insert and send rows, the strip in preset mode)
// with the view menu and its commands. Program-wide state: one set for every
// strip. Each setter that changes a value re-lays out the strips the StripHost
// shows, announces the change and tells the StripHost, which keeps the setting; the raw fields are what the start-up read and the shots
// set directly. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class ChannelStrip;

class StripView
{
public:
    StripView() = delete;

    static std::vector<int>& sectionOrder();
    static const std::vector<int>& defaultSectionOrder();
    static int sectionOrderRevision;
    static std::array<bool, 11> sectionShown;
    static std::array<int, 6> sectionSizes;
    static int insertSendsSplit;
    static bool fadersAsKnobs;
    static juce::Component::SafePointer<ChannelStrip> presetModeStrip;
    /** Program-wide insert and send rows every strip shows (1..4). */
    static int mixerInsertRows, mixerSendRows;

    /** A section's name as its menus and announcements give it, in the interface language. */
    static juce::String sectionDisplayName (int section);
    static juce::String sectionSettingKey (int section);
    /** The size slot of a section id, -1 when it has none. */
    static int sizeSlotOf (int section);
    static int sectionBaseHeight (int slot);
    static juce::String sectionOrderText();
    static void setSectionOrder (const juce::String& text);
    static void placeSection (int section, int before);
    static void moveSection (int section, int how);
    static void setSectionShown (int section, bool shown);
    static void hideAllSections();
    static void showAllSections();
    static void setSectionSize (int slot, int extra);
    static void setInsertSendsSplit (int split);
    static void resetAllSectionSizes();
    static void setFadersAsKnobs (bool knobs);
    static void fillViewMenu (juce::PopupMenu& menu, int base);
    /** Carries out an item fillViewMenu put in a menu at that base (a section shown or hidden,
        Show All, Hide All); false for any other id. */
    static bool performViewMenuItem (int id, int base);
    static void fillSectionPositionMenu (juce::PopupMenu& menu, int section, int base);
    static void addSectionItems (juce::PopupMenu& menu, int section, int base);
    static bool performViewCommand (int id, int section, int base);
    /** Where a section menu opens: the keyboard menu point while the mouse has not moved
        more than 2 px from where it was when that point was set, else the mouse. */
    static juce::Point<int> elementMenuPoint();
    /** Lays out again the strips the StripHost shows (StripHost::shownStrips). */
    static void relayoutAll();
};
