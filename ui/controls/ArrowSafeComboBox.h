#pragma once

// A combo box with hooks: its owner can open something else in place of the
// popup menu (a search list), handle context and Command clicks itself, let
// Left and Right step through the items, and hear at once of a user's pick
// (the framework tells onChange of a pick from its menu, a key or the wheel
// only later, posted). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ArrowSafeComboBox : public juce::ComboBox
{
public:
    explicit ArrowSafeComboBox (const juce::String& name = {});
    ~ArrowSafeComboBox() override;

    /** Called at once with the id a user's gesture selected: a pick from the framework's menu
        (showFrameworkPopup), Up, Down and the Command-arrow steps, the wheel, and whatever a
        subclass picks for the user (pickAsUser). It runs as the box takes the id, before
        onChange is told (which for a menu, key or wheel pick comes later, posted); never for a
        set by the program (setSelectedId, setText, clear), which shows a choice made
        elsewhere. Message thread. */
    std::function<void (int id)> onPick;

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

    /** Runs what a change of the selection runs (onChange, then the accessibility value event),
        at once: for a choice the owner's model took, which the box already shows. */
    void tellChanged();
    /** Whether a set of id would change what the box shows (and so notify). */
    bool wouldChangeTo (int id) const;
    /** A choice made elsewhere, which the owner's model takes in modelTakes (the box follows
        the model): shown as a set of id with notification would show it, telling onChange
        at once (sync) or posted (async) when what the box shows changed. */
    void showTaken (int id, juce::NotificationType notification, const std::function<void()>& modelTakes);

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
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

protected:
    /** Opens the framework's menu of the items at once; the item the user picks there is taken
        as a pick (onPick). */
    void showFrameworkPopup();
    /** Selects id as the user's pick: onPick hears of it as the box takes it, and the
        listeners as notification says. */
    void pickAsUser (int id, juce::NotificationType notification);

private:
    class PickSource;
    /** The source behind the selected id, which tells onPick of a write while a user's gesture
        is being taken. */
    juce::ReferenceCountedObjectPtr<PickSource> pickSource;
    enum class Taking
    {
        none,
        /** Every write is a pick (a gesture that notifies later, posted: any number of steps). */
        everyWrite,
        /** The next write is the pick; what the notification it sends writes is the program's. */
        nextWrite
    };
    Taking taking = Taking::none;
    /** Takes the writes of the selection made while it lives as picks. */
    struct TakingPicks
    {
        TakingPicks (ArrowSafeComboBox& b, Taking how) : box (&b), before (b.taking) { b.taking = how; }
        ~TakingPicks()
        {
            if (box != nullptr)
                box->taking = before;
        }
        /** What a pick's notification runs may delete the box. */
        juce::Component::SafePointer<ArrowSafeComboBox> box;
        Taking before;
    };
    void selectionWritten (int id);

    void showPopupSettled();
    bool enabledWithParents() const;
    /** Selects the previous or next item with a non-zero id; false at the ends. */
    bool stepSelection (int direction);
};
