#pragma once

// ui/strip: the strip selection every strip shares (the selected strips, the
// anchor of a range, the strip an icon is dragged over) and the channel
// commands that close most of a strip's context menus (add, delete,
// duplicate, copy, paste, reset), which act on the clicked strip or on the
// selection it belongs to. Program-wide state; a strip joins and leaves the
// selection through its own setSelected. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ChannelStrip;

class StripSelection
{
public:
    StripSelection() = delete;

    /** The selected strips, in the order they were selected. */
    static std::vector<ChannelStrip*> selectedStrips;
    /** Where a Shift range starts; null when none. */
    static ChannelStrip* selectionAnchor;
    /** Whether the channel clipboard holds a channel (filled by the copy command). */
    static bool clipboardHoldsChannel;
    /** The strip an icon is dragged over, which draws itself as the drop target. */
    static juce::Component::SafePointer<ChannelStrip> iconDropTarget;

    static void clearSelection();
    /** Selects the visible strips of container that the span x1..x2 (container coordinates)
        touches, the leftmost becoming the anchor; the rest of the selection is cleared. */
    static void selectStripsInSpan (juce::Component* container, int x1, int x2);
    /** Adds from and other and every visible strip between them (same parent) to the selection. */
    static void selectRangeTo (ChannelStrip& from, ChannelStrip& other);

    /** The channel commands' items (9901..9906). */
    static void addChannelMenuItems (juce::PopupMenu& menu);
    /** Runs a channel command on strip (selecting it alone first when it is not selected);
        false for ids that are not channel commands. */
    static bool performChannelCommand (ChannelStrip& strip, int id);
    static void showCopyPartsDialog (ChannelStrip& strip);
    static void pasteToSelection();
    static void resetChannelOrSelection (ChannelStrip& strip);
    static void resetChannel (ChannelStrip& strip);
    /** Puts the strip's channel, limited to the parts in mask, on the channel clipboard. */
    static void copyToClipboard (ChannelStrip& strip, unsigned mask);
    static void pasteFromClipboard (ChannelStrip& strip);
};
