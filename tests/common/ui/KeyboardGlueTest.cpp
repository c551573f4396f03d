/*
 * Checks how keys reach menus, undo and shortcuts, using real desktop windows where focus,
 * hit-testing or key dispatch matter. ContextMenuKey turns Shift+F10 into a control's menu action
 * or a right click, and speaks through the A11y sink if nothing opens. The app key monitor sees
 * keys before the focused control and passes them to installed callbacks. Focus changes and
 * delayed checks arrive through the message loop, so the tests pump it before they look. The
 * monitor and the sink are shared by the whole program, so tests that set them put them back.
 */
#include "common/ui/KeyboardGlue.h"

#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"

#include "tests/support/MessagePump.h"
#include "tests/ui/controls/FakeWindowHost.h"

#include <gtest/gtest.h>

namespace
{
/** A control that records the right clicks it gets. */
struct ClickRecorder : juce::Component
{
    ClickRecorder() { setWantsKeyboardFocus (true); }

    // Keeps the event's own time and the position relative to this control, which lets the tests
    // check the spacing and the aim of made-up clicks.
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isRightButtonDown())
        {
            rightClicks.push_back (e.eventTime.toMilliseconds());
            positions.push_back (e.getPosition());
        }
    }

    std::vector<juce::int64> rightClicks;
    std::vector<juce::Point<int>> positions;
};

/** A control whose accessibility offers "show menu". */
struct MenuControl : juce::Component
{
    MenuControl() { setWantsKeyboardFocus (true); }

    // The action only counts its calls and opens nothing, so a test can tell this route from a
    // right click.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler> (
            *this, juce::AccessibilityRole::button,
            juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu, [this]
                                                    { ++menus; }));
    }

    int menus = 0;
};

// A visible top-level window on the desktop. Children need one for real screen positions and
// keyboard focus. Declare it before the controls added to it, so that they are destroyed first and
// leave it by themselves.
struct Window
{
    Window()
    {
        top.setBounds (200, 200, 300, 200);
        top.addToDesktop (0);
        top.setVisible (true);
        top.toFront (true);
    }

    juce::Component top;
};

// Shift is always set; extraMods adds further modifiers to make the combinations that must be
// refused.
juce::KeyPress shiftF10 (int extraMods = 0)
{
    return juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys (juce::ModifierKeys::shiftModifier | extraMods), 0);
}
} // namespace

TEST (ContextMenuKey, onlyShiftF10WithoutOtherModifiersCounts)
{
    A11y::ContextMenuKey key;
    EXPECT_FALSE (key.keyPressed (shiftF10 (juce::ModifierKeys::commandModifier), nullptr));
    EXPECT_FALSE (key.keyPressed (shiftF10 (juce::ModifierKeys::altModifier), nullptr));
    // F10 alone, without Shift, is refused as well.
    EXPECT_FALSE (key.keyPressed (juce::KeyPress (juce::KeyPress::F10Key), nullptr));

    {
        // The host lives only in this block, so the press after it is made with no host present.
        FakeWindowHost host;
        host.leaveContextMenuKey = true;
        EXPECT_FALSE (key.keyPressed (shiftF10(), nullptr)) << "left to others while the host says so";
        host.leaveContextMenuKey = false;
        EXPECT_TRUE (key.keyPressed (shiftF10(), nullptr));
        // Gives messages posted by the accepted press time to run while the host still exists.
        testkit::pumpFor (10);
    }
    EXPECT_TRUE (key.keyPressed (shiftF10(), nullptr)) << "with no host the key is ours";
    testkit::pumpFor (10);
}

TEST (ContextMenuKey, aControlWithAMenuActionOpensItAtItsCentre)
{
    Window w;
    MenuControl control;
    control.setBounds (20, 30, 100, 40);
    w.top.addAndMakeVisible (control);

    // Called directly, without a key press, so only the choice of action is tested.
    A11y::ContextMenuKey::trigger (&control);
    EXPECT_EQ (control.menus, 1);
    EXPECT_TRUE (keyboardMenuPoint.active);
    // The point is in screen coordinates: the middle of the control, wherever the window was
    // placed.
    EXPECT_EQ (keyboardMenuPoint.point, control.getScreenBounds().getCentre().toFloat());
    // Longer than the 350 ms delay of the check for an opened menu, so that check falls due while
    // the control still exists.
    testkit::pumpFor (400);
}

TEST (ContextMenuKey, aHalfCoveredControlIsClickedAtTheFirstGridPointOverIt)
{
    Window w;
    ClickRecorder target;
    juce::Component cover;
    target.setBounds (0, 0, 100, 100);
    cover.setBounds (0, 0, 60, 100); // hides the left 60 %, the centre included
    w.top.addAndMakeVisible (target);
    // Added after the target and therefore in front of it, which is what makes it catch the clicks
    // on the left part.
    w.top.addAndMakeVisible (cover);

    const auto area = target.getScreenBounds();
    const auto point = A11y::ContextMenuKey::pickClickPoint (target, area);
    ASSERT_TRUE (point.has_value());
    // Row 0.1, columns 0.1 .. 0.9: the first uncovered one is 0.7.
    EXPECT_EQ (*point - area.getPosition(), juce::Point<int> (70, 10));

    A11y::ContextMenuKey::trigger (&target);
    ASSERT_EQ (target.rightClicks.size(), 1u);
    // The click itself lands on the picked point, so trigger uses the same choice.
    EXPECT_EQ (target.positions[0], juce::Point<int> (70, 10));
    testkit::pumpFor (20);
}

TEST (ContextMenuKey, twoQuickPressesClickAtLeast450MsApart)
{
    Window w;
    ClickRecorder target;
    target.setBounds (10, 10, 80, 30);
    w.top.addAndMakeVisible (target);

    A11y::ContextMenuKey::trigger (&target);
    // No messages are pumped between the two calls or before the count, so each click has to be
    // delivered by the time trigger returns.
    A11y::ContextMenuKey::trigger (&target);
    ASSERT_EQ (target.rightClicks.size(), 2u);
    // Compares the times carried by the events. JUCE joins clicks that are close in time and place
    // into a double click, and the spacing keeps two presses separate.
    EXPECT_GE (target.rightClicks[1] - target.rightClicks[0], A11y::ContextMenuKey::clickSpacingMs);
    testkit::pumpFor (20);
}

TEST (ContextMenuKey, saysNoMenuHereWhenNothingOpened)
{
    A11y::RecordingSink sink;
    // The sink is global; the earlier one is kept so that it can be put back at the end.
    auto* previous = A11y::setSink (&sink);

    Window w;
    ClickRecorder target;
    target.setBounds (10, 10, 80, 30);
    w.top.addAndMakeVisible (target);

    // The test processes share one X display, and another one's window may take the keyboard
    // focus while this one waits; an attempt that lost the focus is made again.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // Drops anything spoken in an earlier attempt, so the count of one below belongs to this
        // attempt alone.
        sink.entries.clear();
        w.top.toFront (true);
        target.grabKeyboardFocus();
        if (! testkit::pumpUntil ([&]
                                  { return target.hasKeyboardFocus (false); },
                                  1000))
            continue;

        const auto triggeredMs = juce::Time::getMillisecondCounterHiRes();
        A11y::ContextMenuKey::trigger (&target);
        testkit::pumpUntil ([&]
                            { return ! sink.entries.empty(); },
                            5000);
        const auto announcedAfterMs = juce::Time::getMillisecondCounterHiRes() - triggeredMs;
        // Silence is excused only if the focus was lost. Silence with the focus still here goes on
        // to the assertions and fails.
        if (sink.entries.empty() && ! target.hasKeyboardFocus (false))
            continue;

        // Not at once: the framework's timer thread counts a new timer from its last pass, so on
        // a loaded machine the check may come a little before its 350 ms.
        EXPECT_GE (announcedAfterMs, A11y::ContextMenuKey::checkDelayMs - 100.0);
        ASSERT_EQ (sink.entries.size(), 1u);
        EXPECT_EQ (sink.entries[0].text, "No menu here");
        EXPECT_EQ (sink.entries[0].priority, 50);
        break;
    }
    // Reached with no entries when all three attempts were given up, so the test can't pass
    // without having heard the message.
    EXPECT_FALSE (sink.entries.empty()) << "the window never kept the keyboard focus";

    A11y::setSink (previous);
}

namespace
{
// Installs the monitor with callbacks that count undo and redo and record each key, answering true
// for all of them. The window is never put on the desktop: the tests call appKeyMonitor directly
// and name the component the key is meant for.
struct MonitorRig
{
    MonitorRig()
    {
        installAppKeyMonitor ({ [this] (juce::Component& top)
                                { return &top == &window; },
                                [this] (bool redo)
                                { (redo ? redos : undos)++; },
                                [this] (int key, int bits)
                                {
                                    keys.push_back ({ key, bits });
                                    return true;
                                } });
        window.setBounds (0, 0, 200, 100);
        editor.setBounds (0, 0, 100, 24);
        window.addAndMakeVisible (editor);
        window.addAndMakeVisible (other);
    }

    // The callbacks hold a pointer to this rig, so they must be removed before its members go.
    ~MonitorRig() { removeAppKeyMonitor(); }

    juce::Component window, other;
    juce::TextEditor editor;
    int undos = 0, redos = 0;
    std::vector<std::pair<int, int>> keys;
};

juce::KeyPress press (int code, int mods, juce::juce_wchar text = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (mods), text);
}
} // namespace

TEST (AppKeyMonitor, commandZUndoesOutsideTextFieldsAndShiftRedoes)
{
    MonitorRig rig;
    const auto cmd = juce::ModifierKeys::commandModifier;
    // In a text field the key is declined, which leaves undo to the field's own history.
    EXPECT_FALSE (appKeyMonitor (press ('Z', cmd), &rig.editor));
    EXPECT_EQ (rig.undos, 0);

    EXPECT_TRUE (appKeyMonitor (press ('Z', cmd), &rig.other));
    EXPECT_TRUE (appKeyMonitor (press ('Z', cmd | juce::ModifierKeys::shiftModifier), &rig.other));
    EXPECT_EQ (rig.undos, 1);
    EXPECT_EQ (rig.redos, 1);

    // Has no parent, so it is its own top-level component and the first callback answers false.
    juce::Component elsewhere;
    EXPECT_FALSE (appKeyMonitor (press ('Z', cmd), &elsewhere)); // not the main window
    EXPECT_EQ (rig.undos, 1);
}

TEST (AppKeyMonitor, keysReachTheHandlerUpperCasedWithTheirBits)
{
    MonitorRig rig;
    const auto shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier,
               cmd = juce::ModifierKeys::commandModifier;
    // Given in lower case and expected as 'M', so handlers need to compare with capitals only.
    EXPECT_TRUE (appKeyMonitor (press ('m', 0, 'm'), &rig.other));
    EXPECT_TRUE (appKeyMonitor (press ('s', cmd, 0x13), &rig.other)); // Ctrl+S types a control character
    EXPECT_TRUE (appKeyMonitor (press ('a', shift | alt | cmd), &rig.other));
    EXPECT_TRUE (appKeyMonitor (press (juce::KeyPress::F5Key, 0), &rig.other));
    EXPECT_FALSE (appKeyMonitor (press ('m', 0, 'm'), &rig.editor)); // typing stays in the field

    // Command alone gives 8; with shift and alt, which add 1 and 4, the sum is 13. These are the
    // monitor's own bits, not JUCE's flags. The press in the editor is absent because it never
    // reached the handler.
    const std::vector<std::pair<int, int>> expected { { 'M', 0 }, { 'S', 8 }, { 'A', 1 | 4 | 8 }, { juce::KeyPress::F5Key, 0 } };
    EXPECT_EQ (rig.keys, expected);
}

TEST (WindowFocusForwarder, activatingAWindowFocusesItsContent)
{
    A11y::WindowFocusForwarder forwarder;
    juce::DocumentWindow window ("Test", juce::Colours::black, 0);
    auto* content = new juce::Component();
    content->setWantsKeyboardFocus (true);
    // The window now owns the content and deletes it; false keeps the window from resizing to fit
    // it.
    window.setContentOwned (content, false);
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop();
    window.setVisible (true);
    // Lets the window itself hold the focus, the starting state from which the forwarder has to
    // move it on.
    window.setWantsKeyboardFocus (true);
    window.grabKeyboardFocus();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return window.hasKeyboardFocus (false); },
                                     1000));

    // Called by hand, so the test doesn't depend on the desktop reporting the change. The move may
    // come later, hence the pumping.
    forwarder.globalFocusChanged (&window);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return content->hasKeyboardFocus (false); },
                                     1000));
}

namespace
{
/** A control that would take every key itself. */
struct KeyEater : juce::Component
{
    KeyEater() { setWantsKeyboardFocus (true); }
    // Returning true consumes the key, so the count rises only for keys the monitor let through.
    bool keyPressed (const juce::KeyPress&) override
    {
        ++eaten;
        return true;
    }
    int eaten = 0;
};
} // namespace

// Sends keys in through the window's peer, as the desktop would, so JUCE's own dispatch decides
// who is asked first.
TEST (AppKeyMonitor, asksBeforeTheFocusedControlInTheRunningWindow)
{
    Window w;
    KeyEater eater;
    eater.setBounds (10, 10, 50, 50);
    w.top.addAndMakeVisible (eater);

    std::vector<int> handled;
    // These callbacks refer to local variables of the test, so the monitor is removed at its end
    // before they go out of scope.
    installAppKeyMonitor ({ [&] (juce::Component& top)
                            { return &top == &w.top; },
                            [] (bool) {},
                            [&] (int key, int)
                            {
                                // Recorded before the decision, so 'Q' appears in the list
                                // although it is declined.
                                handled.push_back (key);
                                return key == 'M';
                            } });
    eater.grabKeyboardFocus();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return eater.hasKeyboardFocus (false); },
                                     1000));
    testkit::pumpFor (50); // the desktop reports focus changes through a posted message

    auto* peer = w.top.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress ('m', {}, 'm'));
    EXPECT_EQ (eater.eaten, 0); // the monitor consumed it first
    peer->handleKeyPress (juce::KeyPress ('q', {}, 'q'));
    EXPECT_EQ (eater.eaten, 1); // the handler declined, so the control gets it
    EXPECT_EQ (handled, (std::vector<int> { 'M', 'Q' }));
    removeAppKeyMonitor();
}
