// The accessibility proxy: actions only for the callbacks it has, the state
// flags it reports (also under a modal dialog), and its two keys.

#include "ui/controls/A11yProxy.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Role = juce::AccessibilityRole;
using Action = juce::AccessibilityActionType;

struct Flags
{
    bool focusable, checkable, checked, selectable, selected;
};

// Asks the handler for its state anew on each call, so a change to a captured variable shows up at
// once.
Flags flagsOf (juce::Component& c)
{
    auto* h = c.getAccessibilityHandler();
    EXPECT_NE (h, nullptr);
    const auto s = h->getCurrentState();
    return { s.isFocusable(), s.isCheckable(), s.isChecked(), s.isSelectable(), s.isSelected() };
}

/** A window on the desktop: the framework gives handlers only to components with one. */
struct Owner : juce::Component
{
    Owner()
    {
        setBounds (0, 0, 200, 100);
        addToDesktop (0);
        setVisible (true);
    }
    // Adds without taking ownership; the tests declare the Owner first, so the held components are
    // destroyed before it.
    void hold (juce::Component& c) { addAndMakeVisible (c); }
};
} // namespace

TEST (A11yProxy, actionsFollowTheCallbacksAndCallTheHeldOne)
{
    int presses = 0, menus = 0;
    Owner owner;
    // The braces give the role, the on-state callback, the press and menu callbacks, and the flag
    // that asks for selectable instead of checkable state.
    A11y::Proxy withPress ("Row", "first row", { Role::button, {}, [&]
                                                 { ++presses; },
                                                 [&]
                                                 { ++menus; },
                                                 false });
    owner.hold (withPress);
    auto* h = withPress.getAccessibilityHandler();
    ASSERT_NE (h, nullptr);
    EXPECT_EQ (h->getRole(), Role::button);
    EXPECT_EQ (h->getTitle(), "Row");
    EXPECT_EQ (h->getDescription(), "first row");
    EXPECT_TRUE (h->getActions().invoke (Action::press));
    EXPECT_TRUE (h->getActions().invoke (Action::toggle));
    EXPECT_TRUE (h->getActions().invoke (Action::showMenu));
    // Press and toggle both end in the press callback, hence 2 and not 1.
    EXPECT_EQ (presses, 2);
    EXPECT_EQ (menus, 1);
    // Both start at true, so the false results must come from the proxy: it lets clicks through to
    // whatever lies beneath.
    bool self = true, children = true;
    withPress.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (withPress.getWantsKeyboardFocus());

    A11y::Proxy none ("Card", "details", { Role::staticText, {}, {}, {}, false });
    owner.hold (none);
    auto* hn = none.getAccessibilityHandler();
    EXPECT_FALSE (hn->getActions().contains (Action::press));
    EXPECT_FALSE (hn->getActions().contains (Action::toggle));
    EXPECT_FALSE (hn->getActions().contains (Action::showMenu));
    // A false result lets JUCE offer the key to the parent component, so a proxy without a press
    // callback must not swallow it.
    EXPECT_FALSE (none.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (none.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

// keyPressed is called directly, so this proxy needs neither a window nor the focus. The table
// marks two plain keys as used and the other four as not. Comparing presses with the running
// count, 2 at the end, also catches a key that is reported as unused but still runs the callback.
TEST (A11yProxy, onlySpaceOrReturnWithoutModifiersPress)
{
    int presses = 0;
    A11y::Proxy p ("Row", {}, { Role::button, {}, [&]
                                { ++presses; },
                                {},
                                false });
    const std::pair<juce::KeyPress, bool> keys[] = {
        { juce::KeyPress (juce::KeyPress::spaceKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::commandModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::altModifier, 0), false },
        { juce::KeyPress ('a'), false },
    };
    int expected = 0;
    for (auto& [key, used] : keys)
    {
        EXPECT_EQ (p.keyPressed (key), used) << key.getTextDescription();
        expected += used ? 1 : 0;
    }
    EXPECT_EQ (presses, expected);
}

// The callbacks capture `on` by reference, so flipping it changes the next state query without
// rebuilding a proxy. The same kind of callback feeds two different pairs of flags: with the last
// member false it shows as checkable and checked, with it true as selectable and selected.
TEST (A11yProxy, stateFlagsFollowIsOnAndSurviveAModalBlock)
{
    bool on = true;
    Owner owner;
    A11y::Proxy checkable ("A", {}, { Role::toggleButton, [&]
                                      { return on; },
                                      {},
                                      {},
                                      false });
    A11y::Proxy selectable ("B", {}, { Role::listItem, [&]
                                       { return on; },
                                       {},
                                       {},
                                       true });
    A11y::Proxy plain ("C", {}, { Role::button, {}, {}, {}, true });
    for (auto* p : { &checkable, &selectable, &plain })
        owner.hold (*p);

    auto f = flagsOf (checkable);
    EXPECT_TRUE (f.focusable && f.checkable && f.checked && ! f.selectable && ! f.selected);
    f = flagsOf (selectable);
    EXPECT_TRUE (f.selectable && f.selected && ! f.checkable);
    on = false;
    f = flagsOf (selectable);
    EXPECT_TRUE (f.selectable && ! f.selected);
    // This proxy sets the selectable flag but has no state callback, so it reports neither pair.
    f = flagsOf (plain);
    EXPECT_TRUE (f.focusable && ! f.checkable && ! f.checked && ! f.selectable && ! f.selected);

    // A visible modal dialog that is not the proxy's: no focusable flag, the state stays.
    on = true;
    juce::Component dialog;
    dialog.setBounds (300, 300, 50, 50);
    dialog.addToDesktop (0);
    dialog.setVisible (true);
    // enterModalState returns at once, and false leaves the keyboard focus where it is. From here
    // until exitModalState the dialog blocks the proxies.
    dialog.enterModalState (false);
    f = flagsOf (checkable);
    EXPECT_FALSE (f.focusable);
    EXPECT_TRUE (f.checkable && f.checked);
    dialog.exitModalState (0);
}

// ---- the value proxy ------------------------------------------------------------------

namespace
{
/** A value the proxy reads and writes, with a count of writes. */
struct Held
{
    double value = 0.0;
    // Tells a dropped write from one that stores the same value again.
    int writes = 0;

    // The lambdas capture `this`, so the Held must outlive the proxy and stay at its address.
    // Leaving setValue or getText empty is how a test asks for a read-only value or for the plain
    // number as text.
    A11y::ValueSpec valueSpec (double minimum, double maximum, double step, bool settable = true, bool withText = false)
    {
        A11y::ValueSpec s;
        s.getValue = [this]
        { return value; };
        if (settable)
            s.setValue = [this] (double v)
            {
                value = v;
                ++writes;
            };
        if (withText)
            s.getText = [this]
            { return juce::String (value, 1) + " %"; };
        s.minimum = minimum;
        s.maximum = maximum;
        s.step = step;
        return s;
    }
};

juce::KeyPress key (int code, juce::ModifierKeys mods = {})
{
    return juce::KeyPress (code, mods, 0);
}
} // namespace

// Up and right add a step, down and left subtract one; shift makes it ten steps, and a step of 0
// stands for one hundredth of the range. So 99.5 + 1 is clamped to 100, 5 - 10 to 0, and on 0 to
// 3600 the step is 36: 1000 becomes 1036, or 1360 with shift. The last four rows must return false
// with the value untouched.
TEST (ValueProxy, cursorKeysStepClampAndLeaveOtherKeysAlone)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    struct Row
    {
        double min, max, step, start;
        juce::KeyPress press;
        bool consumed;
        double after;
    };
    const Row rows[] = {
        { 0, 100, 1, 99.5, key (juce::KeyPress::upKey), true, 100 },
        { 0, 100, 1, 5, key (juce::KeyPress::downKey, shift), true, 0 },
        { 0, 100, 1, 50, key (juce::KeyPress::rightKey), true, 51 },
        { 0, 100, 1, 50, key (juce::KeyPress::leftKey), true, 49 },
        { 0, 3600, 0, 1000, key (juce::KeyPress::upKey), true, 1036 },
        { 0, 3600, 0, 1000, key (juce::KeyPress::upKey, shift), true, 1360 },
        { 0, 100, 1, 50, key (juce::KeyPress::pageUpKey), false, 50 },
        { 0, 100, 1, 50, key (juce::KeyPress::homeKey), false, 50 },
        { 0, 100, 1, 50, key (juce::KeyPress::tabKey), false, 50 },
        { 0, 100, 1, 50, key ('5'), false, 50 },
    };
    for (const auto& row : rows)
    {
        Held held { row.start };
        A11y::ValueProxy proxy ("Point", "", held.valueSpec (row.min, row.max, row.step));
        EXPECT_EQ (proxy.keyPressed (row.press), row.consumed) << row.press.getTextDescription();
        EXPECT_NEAR (held.value, row.after, 1e-9) << row.press.getTextDescription();
    }

    // A value that is no number is not stepped into the owner.
    Held broken { std::numeric_limits<double>::quiet_NaN() };
    A11y::ValueProxy proxy ("Point", "", broken.valueSpec (0, 100, 1));
    // NaN plus a step is still NaN, and a clamp made of comparisons would let it pass, so the
    // write itself has to be held back.
    proxy.keyPressed (key (juce::KeyPress::upKey));
    EXPECT_EQ (broken.writes, 0);
}

TEST (ValueProxy, valueInterfaceClampsParsesAndDropsNaN)
{
    Held held { 40.0 };
    A11y::ValueProxy proxy ("Level", "Help", held.valueSpec (0, 100, 1));
    // Built directly, so no window is needed. The handler owns the value interface and has to stay
    // alive while `value` is in use.
    const auto handler = proxy.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_EQ (value->getCurrentValueAsString(), juce::String (40.0)); // no text function: the number
    EXPECT_EQ (value->getRange().getInterval(), 1.0);

    struct Typed
    {
        const char* text;
        double after;
        int writes;
    };
    // The rows share one Held, so values and counts carry over: 250 is clamped to 100, nan leaves
    // both alone, the infinities are clamped to the nearest limit, and the spaces around 12.5 are
    // ignored.
    const Typed typed[] = { { "250", 100, 1 }, { "nan", 100, 1 }, { "-inf", 0, 2 }, { "inf", 100, 3 }, { " 12.5 ", 12.5, 4 } };
    for (const auto& t : typed)
    {
        value->setValueAsString (t.text);
        EXPECT_EQ (held.value, t.after) << t.text;
        EXPECT_EQ (held.writes, t.writes) << t.text;
    }
    // Goes past the text parsing, so NaN must be dropped on this path too; the count stays at the
    // 4 of the last row.
    value->setValue (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (held.writes, 4);

    // Without a setter the value is read-only and the arrows pass by; a text function speaks.
    Held readOnly { 3.0 };
    A11y::ValueProxy fixed ("Fixed", "", readOnly.valueSpec (0, 10, 0, false, true));
    EXPECT_TRUE (fixed.createAccessibilityHandler()->getValueInterface()->isReadOnly());
    EXPECT_EQ (fixed.createAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "3.0 %");
    EXPECT_FALSE (fixed.keyPressed (key (juce::KeyPress::upKey)));
    // A step of 0 must still give a usable range.
    EXPECT_TRUE (fixed.createAccessibilityHandler()->getValueInterface()->getRange().isValid());
}

TEST (ValueProxy, aClickReachesTheControlBeneathAndLeavesTheFocus)
{
    struct Control : juce::Component
    {
        int presses = 0;
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
    };
    Owner owner;
    Control control;
    control.setWantsKeyboardFocus (true);
    control.setBounds (0, 0, 200, 100);
    owner.hold (control);
    Held held { 10.0 };
    A11y::ValueProxy proxy ("Point", "", held.valueSpec (0, 100, 1));
    proxy.setBounds (0, 0, 200, 100);
    // Added after the control and with the same bounds, so the proxy lies in front and the click
    // at (50, 50) falls inside both.
    owner.hold (proxy);
    // Unlike the A11y::Proxy tested above, this one accepts the focus, which its arrow keys need;
    // a click must still hand the focus to the control.
    EXPECT_TRUE (proxy.getWantsKeyboardFocus());

    auto* peer = owner.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto now = juce::Time::getMillisecondCounter();
    const juce::Point<float> at (50.0f, 50.0f);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 1.0f, 0.0f, now + 10);
    EXPECT_EQ (control.presses, 1);
    EXPECT_TRUE (control.hasKeyboardFocus (false));
    EXPECT_FALSE (proxy.hasKeyboardFocus (false));
    EXPECT_EQ (held.writes, 0);
}
