#pragma once

// The small rotary control for a level in decibels (send levels, input gain,
// pad levels). It keeps its own value, steps in whole or tenth decibels from
// keys, drags and the wheel, types a value in a glass popup on double-click,
// and reports changes through callbacks that its owner sets: a user's change
// apart from a programmatic one (onUserChange), so an owner that keeps the
// level elsewhere takes the user's changes and sets the knob to show its own
// (setLevel). Also the shared
// stepping rule of level controls (stepValue) and the routing of one wheel
// gesture as a whole (wheelGestureIsHorizontal). Message thread.

#include "ui/controls/Defaultable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** value + delta, snapped to the grid and kept in [min, max]; when the snap would swallow the move
    (less than half a grid unit from value), one whole grid unit in the direction of delta. */
double stepValue (double value, double delta, double min, double max, double grid);

/** Whether this wheel event belongs to a horizontal gesture: decided by the first event after a
    pause of more than 150 ms (|deltaX| > |deltaY|), kept for the rest of the gesture. */
bool wheelGestureIsHorizontal (const juce::MouseWheelDetails& wheel);

/** The millisecond clock of wheelGestureIsHorizontal (the high-resolution counter by default). */
using WheelClock = double (*)();
void setWheelGestureClock (WheelClock clock);

class SendLevelKnob : public juce::Component, public juce::SettableTooltipClient, public Defaultable
{
public:
    SendLevelKnob (float minDb, float maxDb, float defaultDb);

    /** What Alt + click does: the default level as a user's change (onUserChange), then
        onResetToDefault, then onInteraction. */
    void setToDefault() override;

    /** Hover, the end of a drag, a step, a typed value. */
    std::function<void()> onInteraction;
    /** The wheel turns the knob only with Shift (or only with Option); otherwise it scrolls the parent. */
    bool wheelNeedsShift = false, wheelNeedsOption = false;
    /** Drags count left and right instead of up and down (unless knobDragVertical is on). */
    bool dragHorizontally = false;
    /** Called synchronously with the new level for each change a user makes (a drag, the wheel,
        a key, a typed level, Alt + click or the menu's default, an assistive set), before
        onUserDelta; never for setLevel. */
    std::function<void (float)> onUserChange;
    /** After a user gesture, new level minus old. */
    std::function<void (float)> onUserDelta;
    /** After an Option-click set the default. */
    std::function<void()> onResetToDefault;
    /** Every change of the level, a user's or a programmatic one. */
    std::function<void (float)> onValueChange;
    bool commandClickEnabled = false;
    std::function<void()> onCommandClick;
    /** A right click. */
    std::function<void()> onPopupMenu;
    /** Drawn dimmed (a muted send); its owner sets it and repaints. */
    bool dimmed = false;

    float getMinimum() const { return minimum; }
    float getMaximum() const { return maximum; }
    float getDefault() const { return defaultLevel; }
    float getLevel() const { return value; }

    /** A programmatic change: clamped, stored, repainted, reported through onValueChange alone. */
    void setLevel (float levelDb);
    /** A change made by a user gesture: as setLevel, then onUserChange, then onUserDelta with the
        difference. */
    void setLevelFromUser (float levelDb);

    /** What a typed level does: limited to the knob's range, tenths of a dB, then onInteraction. */
    void applyTypedLevel (double typedDb);

    /** The screen-reader text: "off" near the floor, else "+4 dB", "0 dB", "-12 dB". */
    static juce::String levelText (float levelDb, float floorDb);

    /** The step grid: 0.1 dB for a range under 10 dB or with the fine modifier, else 1 dB. */
    double gridFor (bool fine) const;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    bool store (float levelDb, bool byUser);
    void userStep (double delta, double grid);
    void interacted();

    float minimum, maximum, defaultLevel, value;
    bool hovered = false, dragging = false, ignoreDrag = false;
    float dragStartValue = 0.0f;
    int dragStartX = 0, dragStartY = 0;
    bool dragFine = false;
    float wheelAccumulator = 0.0f;
};
