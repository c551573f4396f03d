#pragma once

// ui/strip: the area menus of one channel strip: the meter source menu, the
// section settings menus, the icon menu and the fader menu. Each is built from
// the strip's state by a build function (tests read the items), shown at the
// keyboard menu point or the mouse, and its result runs only while the strip
// exists. The strip holds one, built over the channel, its fader section,
// identity and place; what else a menu needs of the strip (its selection, its
// channel commands and section clipboard, the linked faders) it asks of its
// Host. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Channel;
class ChannelStrip;
class FaderSection;
class StripIdentity;
class StripPlace;

class StripAreaMenus
{
public:
    /** What the menus ask of the strip they open on. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip as a component: a menu's result runs only while it exists. */
        virtual juce::Component& stripComponent() = 0;
        /** Whether the strip is selected, and selecting it alone as the anchor. */
        virtual bool isSelected() const = 0;
        virtual void selectAlone() = 0;
        /** The selection when this strip is selected among two or more, else this strip alone. */
        virtual std::vector<ChannelStrip*> actedOnStrips() = 0;
        /** A channel command (StripSelection) on the strip; false for other ids. */
        virtual bool performChannelCommand (int id) = 0;
        /** A section's reset, copy and paste (StripClipboard), section as in buildSectionMenu. */
        virtual void resetSectionSettings (int section) = 0;
        virtual void copySectionSettings (int section) = 0;
        virtual void pasteSectionSettings (int section) = 0;
        /** Sets this strip's and its linked channels' faders, each alone. */
        virtual void setLinkedFadersAlone (double db) = 0;
    };

    StripAreaMenus (Channel& channel, FaderSection& fader, StripIdentity& identity, StripPlace& place, Host& host)
        : channel (channel), fader (fader), identity (identity), place (place), host (host)
    {
    }

    /** Whom a meter source choice reaches: this strip, it and its linked channels, or every strip beside it. */
    enum class MeterScope
    {
        thisStrip,
        selectedChannels,
        allChannels
    };
    /** All channels while Option is held now, else the linked channels when there are any. */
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
    Channel& channel;
    FaderSection& fader;
    StripIdentity& identity;
    StripPlace& place;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripAreaMenus)
};
