#pragma once

// The small rotary control for a level in decibels (send levels, input gain,
// pad levels). It keeps its own value and reports changes through callbacks
// that its owner sets. This file holds the knob's value, its screen-reader
// value interface and typed entry on double-click; dragging, stepping and the
// wheel belong with the strip controls. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SendLevelKnob : public juce::Component, public juce::SettableTooltipClient
{
public:
    SendLevelKnob (float minDb, float maxDb, float defaultDb);

    /** Hover, the end of a drag, a step, a typed value. */
    std::function<void()> onInteraction;
    /** After a user gesture, new level minus old. */
    std::function<void (float)> onUserDelta;
    /** Every change of the level. */
    std::function<void (float)> onValueChange;

    float getMinimum() const { return minimum; }
    float getMaximum() const { return maximum; }
    float getDefault() const { return defaultLevel; }
    float getLevel() const { return value; }

    /** A programmatic change: clamped, stored, repainted, reported through onValueChange. */
    void setLevel (float levelDb);
    /** A change made by a user gesture: as setLevel, then onUserDelta with the difference. */
    void setLevelFromUser (float levelDb);

    /** What a typed level does: limited to the knob's range, tenths of a dB, then onInteraction. */
    void applyTypedLevel (double typedDb);

    /** The screen-reader text: "off" near the floor, else "+4 dB", "0 dB", "-12 dB". */
    static juce::String levelText (float levelDb, float floorDb);

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    bool store (float levelDb);

    float minimum, maximum, defaultLevel, value;
};
