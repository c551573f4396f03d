#pragma once

// ui/strip: the bypass switches of one channel strip's insert rows and the
// mute switches of its send rows, as the gestures set them: the single-row
// setter of a kind, the all-rows setter, and the toggle swipe (a Command-click
// on a used row flips it, a drag paints that state over further rows and
// across the strips passed sideways). The strip holds one, built over its
// insert and send sections and a Host that names the strips beside it.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class Channel;
class ChannelStrip;
class InsertsSection;
class SendsSection;

class StripSlotSwitches
{
public:
    /** What the switches ask of the strip they belong to. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strips shown in the same component as this one (this one among them), which a
            swipe crosses sideways. */
        virtual std::vector<ChannelStrip*> stripsInRow() const = 0;
    };

    /** Over the strip's insert and send sections and host; all outlive this. */
    StripSlotSwitches (InsertsSection& insertsSection, SendsSection& sends, Host& host) : insertsSection (insertsSection), sends (sends), host (host) {}

    /** Sets an insert row's bypass or a send row's mute to state; unused rows and rows already
        in that state are left alone (ChannelStrip::setSlotSwitch on another strip). */
    void setRowSwitch (bool isSend, int row, bool state);
    /** Rows 0..3 of that kind to state, announced. */
    void setAllSlotSwitches (bool isSend, bool state);
    /** A row's switch: an insert's bypass or a send's mute. */
    bool slotSwitchState (bool isSend, int row) const;
    /** A Command press on a row: starts a swipe, or (double-click) sets all four rows. */
    void beginToggleSwipe (bool isSend, int row, const juce::MouseEvent& e);
    /** A Command drag: rows under the pointer on this strip, then the strips crossed sideways. */
    void continueToggleSwipe (juce::Point<int> screenPos);
    void resetToggleSwipe() { toggleSwipe = {}; }
    /** The row under a screen point in this strip's insert or send rows (0..3, 0 above them). */
    int slotRowAt (bool isSend, juce::Point<int> screenPos) const;

    /** A Command-click on a used slot row flips its bypass (or mute); dragging paints that
        state over further rows of this strip (restoring rows it leaves) and over the strips
        the pointer crosses sideways. */
    struct ToggleSwipe
    {
        bool active = false, isSend = false, state = false;
        /** The last row handled on this strip and the row the swipe started on; -1 none. */
        int row = -1, startRow = -1;
        /** The last pointer x on screen. */
        int lastX = 0;
        std::array<bool, 4> touched {}, saved {};
    } toggleSwipe;

private:
    /** The channel whose insert rows these are (what the rows hold and their bypass). */
    const Channel& channel() const noexcept;
    /** Whether the screen point is over this strip's insert or send rows as shown. */
    bool rowsShownAt (bool isSend, juce::Point<int> screenPos) const;

    InsertsSection& insertsSection;
    SendsSection& sends;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripSlotSwitches)
};
