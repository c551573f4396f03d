#pragma once

// ui/strip: the own context menu of one channel strip (channel commands, the
// view sub-menu and the stack, folder and VCA commands) and the Shift+F10 key
// that opens it at the strip's bottom band. The menu is built from the
// channel, the view settings and the heads it follows (tests read its items),
// shown without blocking, and its result runs only while the strip exists; the mixer-wide commands go out
// through the strip's owner hooks, the strip's own through a host the strip
// answers. Built over the channel, the strip's identity (the bottom band), the
// owner hooks and that host; the strip holds one and listens for its key on
// the window it sits in. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Channel;
class ChannelStrip;
class StripIdentity;
struct StripHooks;

class StripContextMenu : public juce::KeyListener
{
public:
    /** What the menu asks of its strip. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip: its results run only while it exists. */
        virtual juce::Component& stripComponent() = 0;
        virtual bool isSelected() const = 0;
        /** Makes the strip's channel the only one selected, and the range anchor. */
        virtual void selectAlone() = 0;
        /** The VCA and folder heads the strip's channel follows (other strips). */
        virtual std::vector<ChannelStrip*> vcaMasters() const = 0;
        virtual void showNameEditor() = 0;
        virtual void showColourPicker() = 0;
        /** The Copy dialog of the strip's parts, and the clipboard's paste onto the selection. */
        virtual void showCopyPartsDialog() = 0;
        virtual void pasteToSelection() = 0;
        /** Resets the strip's channel, or the selection it is part of. */
        virtual void resetChannelOrSelection() = 0;
    };

    /** Over the strip's channel, identity, owner hooks and host, which all outlive this. */
    StripContextMenu (Channel& channel, StripIdentity& identity, StripHooks& hooks, Host& host)
        : channel (channel), identity (identity), hooks (hooks), host (host)
    {
    }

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
    Channel& channel;
    StripIdentity& identity;
    StripHooks& hooks;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripContextMenu)
};
