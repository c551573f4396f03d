#pragma once

// ui/strip: the own context menu of one channel strip (channel commands, the
// view sub-menu and the stack, folder and VCA commands) and the Shift+F10 key
// that opens it at the strip's bottom band. The menu is built from the strip's
// state (tests read its items), shown without blocking, and its result runs
// only while the strip exists; the mixer-wide commands go out through the
// strip's owner hooks. The strip holds one and listens for its key on the
// window it sits in. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class ChannelStrip;

class StripContextMenu : public juce::KeyListener
{
public:
    explicit StripContextMenu (ChannelStrip& owner) : strip (owner) {}

    /** The strip menu's item ids; the view sub-menu's are 900 + section, 911 and 912. */
    struct StripMenuIds
    {
        enum
        {
            addChannel = 1,
            deleteChannel = 2,
            copy = 3,
            paste = 4,
            rename = 5,
            colour = 6,
            duplicate = 7,
            sumToStack = 8,
            toggleStack = 9,
            removeStack = 10,
            makeVca = 11,
            leaveFolder = 12,
            removeVca = 13,
            resetSectionSizes = 14,
            resetChannel = 15,
            toggleVca = 16,
            makeFolder = 17
        };
    };
    /** The channel commands, the view sub-menu, and the stack, folder and VCA commands that
        apply to this strip. */
    juce::PopupMenu buildStripMenu() const;
    /** Opens the strip menu at the screen area (an empty one: at the menu point), selecting this
        strip alone first when it is not selected. */
    void showStripMenu (juce::Rectangle<int> screenArea);
    void handleStripMenuResult (int result);
    /** Where the strip menu last opened (screen coordinates). */
    juce::Rectangle<int> lastStripMenuArea;

    /** Shift+F10 opens the strip menu at the strip's bottom band. */
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;

private:
    ChannelStrip& strip;

    JUCE_DECLARE_NON_COPYABLE (StripContextMenu)
};
