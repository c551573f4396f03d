// The accessibility proxy: actions only for the callbacks it has, the state
// flags it reports (also under a modal dialog), and its two keys.

#include "ui/controls/A11yProxy.h"

#include <gtest/gtest.h>

namespace
{
using Role = juce::AccessibilityRole;
using Action = juce::AccessibilityActionType;

struct Flags
{
    bool focusable, checkable, checked, selectable, selected;
};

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
    void hold (juce::Component& c) { addAndMakeVisible (c); }
};
} // namespace

TEST (A11yProxy, actionsFollowTheCallbacksAndCallTheHeldOne)
{
    int presses = 0, menus = 0;
    Owner owner;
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
    EXPECT_EQ (presses, 2);
    EXPECT_EQ (menus, 1);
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
    EXPECT_FALSE (none.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (none.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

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
    f = flagsOf (plain);
    EXPECT_TRUE (f.focusable && ! f.checkable && ! f.checked && ! f.selectable && ! f.selected);

    // A visible modal dialog that is not the proxy's: no focusable flag, the state stays.
    on = true;
    juce::Component dialog;
    dialog.setBounds (300, 300, 50, 50);
    dialog.addToDesktop (0);
    dialog.setVisible (true);
    dialog.enterModalState (false);
    f = flagsOf (checkable);
    EXPECT_FALSE (f.focusable);
    EXPECT_TRUE (f.checkable && f.checked);
    dialog.exitModalState (0);
}
