/*
 * Puts screen-reader elements over hand-painted items and values by handing the framework
 * accessibility handlers that work through the owner's callbacks. A press, whether it comes from a
 * key or from an accessibility action, ends in the same callback, and the on state is asked for
 * afresh at each query. A value entered as a number, as text or by an arrow key passes through
 * clampToRange and a NaN check before the owner's setter runs. The handlers and the key code keep
 * no state of their own between calls, so what is spoken follows whatever the owner returns.
 */
#include "ui/controls/A11yProxy.h"

#include <cmath>
#include <limits>

namespace A11y
{
namespace
{
// Adds the on state from the proxy's spec to the framework's state. It holds a reference to the
// proxy, which owns its handler as JUCE components do, so the reference stays valid for the
// handler's life.
class ProxyHandler : public juce::AccessibilityHandler
{
public:
    ProxyHandler (Proxy& proxyToUse, juce::AccessibilityActions actions)
        : juce::AccessibilityHandler (proxyToUse, proxyToUse.getSpec().role, std::move (actions)), proxy (proxyToUse)
    {
    }

    // The framework's default (nothing while another visible modal component
    // blocks the proxy, else focusable, and focused when it holds the focus)
    // plus the item's state, which is reported even while blocked.
    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState();
        const auto& spec = proxy.getSpec();
        if (spec.isOn)
        {
            const bool on = spec.isOn();
            if (spec.reportsSelection)
            {
                // Selectable is set even when the item is off, so that a screen reader can tell
                // "not selected" from an item that has no such state. The checkable branch does
                // the same.
                state = state.withSelectable();
                if (on)
                    state = state.withSelected();
            }
            else
            {
                state = state.withCheckable();
                if (on)
                    state = state.withChecked();
            }
        }
        return state;
    }

private:
    Proxy& proxy;
};
} // namespace

Proxy::Proxy (const juce::String& title, const juce::String& description, ProxySpec specToUse) : spec (std::move (specToUse))
{
    setTitle (title);
    setDescription (description);
    // Clicks must reach the painted owner underneath, so neither the proxy nor its children take
    // the mouse.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

Proxy::~Proxy() = default;

bool Proxy::keyPressed (const juce::KeyPress& key)
{
    // Returning false hands the key on to the parent, so Shift+Space or Ctrl+Return still reaches
    // a shortcut of the surrounding window.
    if (! spec.onPress || key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (key.getKeyCode() != juce::KeyPress::spaceKey && key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    spec.onPress();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> Proxy::createAccessibilityHandler()
{
    // The actions call the callback the proxy holds when they run.
    juce::AccessibilityActions actions;
    if (spec.onPress)
    {
        actions.addAction (juce::AccessibilityActionType::press, [this]
                           { if (spec.onPress) spec.onPress(); });
        // Toggle runs the same callback as press. The new state is not set here: it shows when
        // isOn is next asked.
        actions.addAction (juce::AccessibilityActionType::toggle, [this]
                           { if (spec.onPress) spec.onPress(); });
    }
    if (spec.onShowMenu)
        actions.addAction (juce::AccessibilityActionType::showMenu, [this]
                           { if (spec.onShowMenu) spec.onShowMenu(); });
    return std::make_unique<ProxyHandler> (*this, std::move (actions));
}

//==============================================================================
double clampToRange (const ValueSpec& valueSpec, double v)
{
    // Comparisons with NaN are false, so it is returned openly here for the callers to test. With
    // a range of 0 to 1, 1.7 gives 1 and minus infinity gives 0.
    if (std::isnan (v))
        return v;
    return v < valueSpec.minimum ? valueSpec.minimum : std::min (v, valueSpec.maximum);
}

double parseValueText (const juce::String& text)
{
    // The sign is stripped only for the two word tests; the number is read from the text with its
    // sign. So "-Infinity" gives minus infinity, "+inf" plus infinity and "-12.5 dB" gives -12.5.
    const auto t = text.trim().toLowerCase();
    const bool negative = t.startsWithChar ('-');
    const auto body = (negative || t.startsWithChar ('+')) ? t.substring (1) : t;
    if (body.startsWith ("inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (body.startsWith ("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    return t.getDoubleValue();
}

namespace
{
// Holds its own copy of the spec, so the callbacks must stay callable for as long as the handler
// lives.
class ValueIf : public juce::AccessibilityValueInterface
{
public:
    explicit ValueIf (ValueSpec s) : valueSpec (std::move (s)) {}

    bool isReadOnly() const override { return ! valueSpec.setValue; }
    double getCurrentValue() const override { return valueSpec.getValue ? valueSpec.getValue() : 0.0; }
    juce::String getCurrentValueAsString() const override
    {
        return valueSpec.getText ? valueSpec.getText() : juce::String (getCurrentValue());
    }
    void setValue (double newValue) override
    {
        // A NaN would pass both clamps into whatever the owner stores it in.
        const double v = clampToRange (valueSpec, newValue);
        if (valueSpec.setValue && ! std::isnan (v))
            valueSpec.setValue (v);
    }
    // Text takes the same path as a number: in a range of 20 to 20000, "inf" sets 20000, "abc"
    // reads as 0 and sets 20, and "nan" sets nothing.
    void setValueAsString (const juce::String& text) override { setValue (parseValueText (text)); }
    AccessibleValueRange getRange() const override { return { { valueSpec.minimum, valueSpec.maximum }, valueSpec.step }; }

private:
    ValueSpec valueSpec;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> valueHandler (juce::Component& component, juce::AccessibilityRole role,
                                                          ValueSpec valueSpec)
{
    return std::make_unique<juce::AccessibilityHandler> (component, role, juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ValueIf> (std::move (valueSpec)) });
}

ValueProxy::ValueProxy (const juce::String& title, const juce::String& description, ValueSpec s) : valueSpec (std::move (s))
{
    setTitle (title);
    setDescription (description);
    setInterceptsMouseClicks (false, false);
    // Focusable by keyboard, so that the arrow keys reach it, while a mouse click leaves the focus
    // where it was.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

ValueProxy::~ValueProxy() = default;

bool ValueProxy::keyPressed (const juce::KeyPress& key)
{
    // A step is worked out from the current value, so both callbacks are needed; otherwise the key
    // goes on to the parent.
    if (! valueSpec.setValue || ! valueSpec.getValue)
        return false;
    const int code = key.getKeyCode();
    double direction = 0.0;
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        direction = -1.0;
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        direction = 1.0;
    else
        return false;
    // Without a step, a range of -24 to 24 moves by 48 / 100 = 0.48 for each key, or 4.8 with
    // Shift.
    const double stepSize = valueSpec.step > 0.0 ? valueSpec.step : (valueSpec.maximum - valueSpec.minimum) / 100.0;
    const double multiplier = key.getModifiers().isShiftDown() ? 10.0 : 1.0;
    const double v = clampToRange (valueSpec, valueSpec.getValue() + direction * stepSize * multiplier);
    // A getter that returns NaN leaves the sum NaN, and then nothing is written. The key still
    // counts as consumed, as it does at the ends of the range.
    if (! std::isnan (v))
        valueSpec.setValue (v);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> ValueProxy::createAccessibilityHandler()
{
    // The role is read here, so it has to be set before the framework asks for the handler.
    return valueHandler (*this, role, valueSpec);
}
} // namespace A11y
