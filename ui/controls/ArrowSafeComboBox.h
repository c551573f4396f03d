#pragma once

// A combo box with hooks: its owner can open something else in place of the
// popup menu (a search list), handle context and Command clicks itself, and
// let Left and Right step through the items. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ArrowSafeComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    /** Left and Right step the selection without Command. */
    bool leftRightAlwaysStep = false;
    /** Up and Down go to the parent instead of changing the selection. */
    bool upDownPassThrough = false;
    /** Asked before the popup opens; true when it opened something else instead. */
    std::function<bool()> openHook;
    /** A right click; true when handled. */
    std::function<bool (const juce::MouseEvent&)> contextHook;
    /** A Command press (Ctrl here); the drags and the release that follow it go to
        commandDragHook and commandReleaseHook instead of the box. */
    std::function<void (const juce::MouseEvent&)> commandPressHook;
    std::function<void (const juce::MouseEvent&)> commandDragHook;
    std::function<void()> commandReleaseHook;
    /** The mouse entered or left the box. */
    std::function<void()> hoverHook;
    /** A Command press is in progress. */
    bool commandDragging = false;

    /** Opens the popup when the open hook declines: the framework's own menu, posted, if the box
        is still there, showing and not already open. Only called with an open hook set. */
    void openFromOverride();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    /** Opens the framework's popup once the window manager has answered the press that asked
        for it (WindowSettle): the answer to a press that moves the focus from another of the
        program's windows comes as a configure event of this window, which would close a menu
        already open. */
    void showPopup() override;

private:
    void showPopupSettled();
    bool enabledWithParents() const;
    /** Selects the previous or next item with a non-zero id; false at the ends. */
    bool stepSelection (int direction);
};
