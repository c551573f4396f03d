#pragma once

// The accessible face of a hand-painted item (a list row, a tile, a card). An
// A11y::Proxy is an invisible child laid over the item's rectangle: it carries
// the item's title and description, reports a role and an on or selected
// state, and turns the screen reader's press, toggle and menu actions (and
// Space or Return while it has focus) into calls of the owner's callbacks. The
// owner keeps painting and handling the mouse; clicks fall through the proxy.
// Owners whose items change rebuild their proxies.
//
// A11y::ValueProxy and A11y::valueHandler give a hand-painted control (a
// curve point, a band handle, a graph node) one number that the screen reader
// reads and changes and the arrow keys step: the owner describes it as a
// ValueSpec (callbacks and a range). The proxy is an invisible, focusable
// child laid over the control; valueHandler is for a component that wants to
// be the accessible element itself. Neither keeps a copy of the value: each
// read asks the owner's callbacks.
// A value that is not a number is never passed on; infinities clamp to the
// ends. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace A11y
{
/** Configures one proxy; moved into it and never changed. */
struct ProxySpec
{
    juce::AccessibilityRole role = juce::AccessibilityRole::button;
    /** Whether the item is on (checked) or selected; empty: no such state. */
    std::function<bool()> isOn;
    /** What pressing (or toggling) the item does; empty: no press action. */
    std::function<void()> onPress;
    /** What asking for the item's menu does; empty: no menu action. */
    std::function<void()> onShowMenu;
    /** true: isOn is reported as selected; false: as checked. */
    bool reportsSelection = false;
};

class Proxy : public juce::Component
{
public:
    Proxy (const juce::String& title, const juce::String& description, ProxySpec spec);
    ~Proxy() override;

    /** Space or Return without a modifier presses the item when it has onPress. */
    bool keyPressed (const juce::KeyPress& key) override;

    const ProxySpec& getSpec() const noexcept { return spec; }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    ProxySpec spec;
};

/** One adjustable value of a hand-painted control, in the control's own units (Hz, dB, a
    ratio): the proxy reads, steps and sets it only through these callbacks. */
struct ValueSpec
{
    /** The current value; empty reads as 0 and disables the keys. */
    std::function<double()> getValue;
    /** What the screen reader speaks for the value; empty: the number. */
    std::function<juce::String()> getText;
    /** Applies a value (always finite and within the range); empty: read-only. */
    std::function<void (double)> setValue;
    double minimum = 0.0;
    double maximum = 1.0;
    /** The keyboard step and the interval reported; 0 or less: none given (keys move 1 %). */
    double step = 0.0;
};

/** v clamped to [minimum, maximum]; NaN stays NaN (callers drop it). */
double clampToRange (const ValueSpec& valueSpec, double v);

/** A text as a number the way the screen reader's text entry is read: the leading number
    (0 when there is none), "inf" and "-inf" as infinities and "nan" as NaN. */
double parseValueText (const juce::String& text);

/** A new accessibility handler for the component with the role, no actions and a value
    interface that reads and writes through the value's callbacks. */
std::unique_ptr<juce::AccessibilityHandler> valueHandler (juce::Component& component, juce::AccessibilityRole role,
                                                          ValueSpec valueSpec);

class ValueProxy : public juce::Component
{
public:
    ValueProxy (const juce::String& title, const juce::String& description, ValueSpec valueSpec);
    ~ValueProxy() override;

    /** The cursor keys step the value (Shift: ten steps); other keys are not consumed. */
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const ValueSpec valueSpec;
    juce::AccessibilityRole role = juce::AccessibilityRole::slider;
};
} // namespace A11y
