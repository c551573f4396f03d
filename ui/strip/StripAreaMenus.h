#pragma once

// ui/strip: the area menus of one channel strip: the meter source menu, the
// section settings menus, the icon menu and the fader menu. Each is built from
// the strip's state by a build function (tests read the items), shown at the
// keyboard menu point or the mouse, and its result runs only while the strip
// exists. The strip holds one; it reaches back to the strip it was made for.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class ChannelStrip;

class StripAreaMenus
{
public:
    explicit StripAreaMenus (ChannelStrip& owner) : strip (owner) {}

    /** Whom a meter source choice reaches: this strip, it and its linked strips, or every strip beside it. */
    enum class MeterScope
    {
        thisStrip,
        selectedChannels,
        allChannels
    };
    /** All channels while Option is held now, else the linked strips when there are any. */
    MeterScope meterMenuScope() const;
    juce::PopupMenu buildMeterMenu (MeterScope scope) const;
    void setMeterSource (int src, MeterScope scope);
    void showMeterMenu();
    /** Section menu 0 Fader, 1 Pan, 2 Output, 3 Sends, 4 Insert, 5 Input, 6 Filter: reset, copy,
        paste (only a copy of the same section), the section's view items and the channel items. */
    juce::PopupMenu buildSectionMenu (int section) const;
    /** Selects this strip alone first when it is not selected. */
    void showSectionMenu (int section);
    juce::PopupMenu buildIconMenu() const;
    void handleIconMenuResult (int result);
    void showIconMenu();
    /** Reset to 0 dB, Copy Value, Paste Value (after a copy), the fader's learn and view items. */
    juce::PopupMenu buildFaderMenu() const;
    void handleFaderMenuResult (int result);
    void showFaderMenu();

private:
    ChannelStrip& strip;

    JUCE_DECLARE_NON_COPYABLE (StripAreaMenus)
};
