#pragma once

// ui/strip: the strip selection seen from the strips. The selected channels
// and the anchor of a range are the mixer model's (MixerModel::selection); a
// strip reads and writes them through the mixer it was made in (its place) and
// finds the strips shown for them through the strip area that made it. The
// strip an icon is dragged over is view state kept here (the channel
// clipboard is the mixer's, ChannelClipboard). Also the channel commands that close most
// of a strip's context menus (add, delete, duplicate, copy, paste, reset),
// which act on the clicked strip or on the selection it belongs to. A strip
// made alone (no mixer) is a selection of its own. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class Channel;
class ChannelStrip;
class MixerModel;

class StripSelection
{
public:
    StripSelection() = delete;

    /** The strip a strip area shows for a channel of its mixer; null for none. */
    using StripFinder = std::function<ChannelStrip*(const Channel&)>;

    /** The strip an icon is dragged over, which draws itself as the drop target. */
    static juce::Component::SafePointer<ChannelStrip> iconDropTarget;

    /** The strips of the mixer's selected channels, in the order they were selected (a channel
        without a strip is passed over). */
    static std::vector<ChannelStrip*> selectionOf (const MixerModel& mixer, const StripFinder& stripFor);
    /** The selection of the strip's mixer as strips; a strip made alone: itself while selected. */
    static std::vector<ChannelStrip*> selectionOf (const ChannelStrip& strip);
    /** The strip of the anchor of the strip's mixer; null when there is none. */
    static ChannelStrip* anchorOf (const ChannelStrip& strip);
    /** Makes the strip's channel the anchor of its mixer's ranges. */
    static void setAnchor (ChannelStrip& strip);
    static void clearAnchor (const ChannelStrip& strip);

    static void clearSelection (MixerModel& mixer);
    /** Clears the selection of the strip's mixer (a strip made alone: its own). */
    static void clearSelection (ChannelStrip& strip);
    /** Selects the visible strips beside strip (its mixer's, in its parent) that the span x1..x2
        (parent coordinates) touches, the leftmost becoming the anchor; the rest of the selection
        is cleared. */
    static void selectStripsInSpan (ChannelStrip& strip, int x1, int x2);
    /** Adds from and other and every visible strip between them (same parent) to the selection. */
    static void selectRangeTo (ChannelStrip& from, ChannelStrip& other);

    /** The channel commands' items (9901..9906). */
    static void addChannelMenuItems (juce::PopupMenu& menu);
    /** Runs a channel command on strip (selecting it alone first when it is not selected);
        false for ids that are not channel commands. */
    static bool performChannelCommand (ChannelStrip& strip, int id);
    static void showCopyPartsDialog (ChannelStrip& strip);
    /** Pastes the channel clipboard onto each of the strips (a copy of the selection). */
    static void pasteToSelection (const std::vector<ChannelStrip*>& strips);
    static void resetChannelOrSelection (ChannelStrip& strip);
    static void resetChannel (ChannelStrip& strip);
    /** Puts the strip's channel, limited to the parts in mask, on the channel clipboard. */
    static void copyToClipboard (ChannelStrip& strip, unsigned mask);
    static void pasteFromClipboard (ChannelStrip& strip);
};
