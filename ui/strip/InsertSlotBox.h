#pragma once

// ui/strip: the chooser of a channel strip's insert or send slot, shared by the strip's insert
// rows and its sends section. Its gestures are defined in ChannelStripParts.cpp. Message thread.

#include "ui/controls/ArrowSafeComboBox.h"

#include <functional>

/** The chooser of an insert or send slot (ChannelStripParts.cpp). It opens its menu on the release
    of a plain click, not on the press; a press that moves 5 px drags the slot's content
    instead; Shift-, right- and text-part clicks go to the strip's hooks, a Command press
    (Ctrl here) to the base's Command hooks. Id 1 is the empty slot. */
class InsertSlotBox : public ArrowSafeComboBox
{
public:
    InsertSlotBox();
    ~InsertSlotBox() override;
    std::function<void()> onBeforePopup;
    /** A plain click released on the text part of a non-empty box; true: handled, no menu. */
    std::function<bool()> onSlotClick;
    /** A right click; true: handled. */
    std::function<bool()> onSlotMenu;
    std::function<void (const juce::MouseEvent&)> onSlotDragStart, onSlotDragMove, onSlotDrop;
    std::function<void()> onShiftClick;
    /** The release of a plain click, before the menu decision. */
    std::function<void()> onClickRelease;

    /** The distance a press moves before it drags, and the width of the arrow part. */
    static constexpr int dragThreshold = 5;
    static constexpr int arrowWidth = 18;

    bool inUse() const { return getSelectedId() >= 2; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void showPopup() override;

private:
    juce::Point<int> pressPos;
    bool dragging = false;
    bool pressed = false;
};
