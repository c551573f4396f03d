#include "ui/look/FocusGuard.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
/** A focused window with two fields; A holds the focus when the window's focus goes to a menu. */
struct FocusGuardTest : ::testing::Test
{
    void SetUp() override
    {
        window.setBounds (100, 100, 300, 100);
        a.setBounds (10, 10, 100, 24);
        b.setBounds (10, 50, 100, 24);
        window.addAndMakeVisible (a);
        window.addAndMakeVisible (b);
        window.addToDesktop (0);
        window.setVisible (true);
        window.toFront (true);
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return window.getPeer() != nullptr && window.getPeer()->isFocused(); }));
        a.grabKeyboardFocus();
        ASSERT_TRUE (a.hasKeyboardFocus (false));
        // The X server's own focus-in for the new window comes after it reports the focus, on a
        // loaded machine seconds later, where it would stand for the window's focus coming back
        // in the middle of a test. With the focus taken from A here, that focus-in hands it back:
        // a test starts once it came (when it came before, the hand-back is made here).
        menuTakesTheWindowFocus();
        if (! testkit::pumpUntil ([this]
                                  { return a.hasKeyboardFocus (false); },
                                  2000))
            windowFocusComesBack();
        testkit::pumpFor (30);
        ASSERT_TRUE (a.hasKeyboardFocus (false));
    }

    void TearDown() override
    {
        window.removeFromDesktop();
        testkit::pumpFor (20);
    }

    /** What a press in a menu and the menu's closing do to the window: it loses the system focus
        with A focused, and gets it back after the next field was given the focus. */
    void menuTakesTheWindowFocus() { window.getPeer()->handleFocusLoss(); }
    void windowFocusComesBack()
    {
        window.getPeer()->handleFocusGain();
        testkit::pumpFor (30);
    }

    juce::Component window;
    juce::TextEditor a, b;
};
/** Counts the focus changes that give a component the focus: the framework's hand-backs to the
    field that had it, or the guard's answers for its field. */
struct HandBacks : private juce::FocusChangeListener
{
    explicit HandBacks (juce::Component& c) : component (c) { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~HandBacks() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }
    void globalFocusChanged (juce::Component* focused) override { count += focused == &component ? 1 : 0; }

    juce::Component& component;
    int count = 0;
};
} // namespace

TEST_F (FocusGuardTest, aFieldFocusedAfterAMenuKeepsTheFocusThroughTheWindowsFocusComingBack)
{
    // Pins the strip's name editor opened from its menu: it showed its text but got no keys.
    menuTakesTheWindowFocus();
    b.grabKeyboardFocus();
    ASSERT_TRUE (b.hasKeyboardFocus (false));
    windowFocusComesBack();
    ASSERT_TRUE (a.hasKeyboardFocus (false)) << "the framework hands the focus back to A";

    a.grabKeyboardFocus();
    menuTakesTheWindowFocus();
    FocusGuard::grab (b);
    windowFocusComesBack();
    EXPECT_TRUE (b.hasKeyboardFocus (false));
    windowFocusComesBack(); // a second focus-in of the same hand-over
    EXPECT_TRUE (b.hasKeyboardFocus (false));

    // A press in the window ends the watch: the focus goes where the user clicked.
    auto* peer = window.getPeer();
    const auto at = a.getBounds().getCentre().toFloat();
    const auto now = juce::Time::getMillisecondCounter();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now + 10);
    testkit::pumpFor (30);
    EXPECT_TRUE (a.hasKeyboardFocus (false));
}

TEST_F (FocusGuardTest, aFieldThatClosedIsNotGivenTheFocusBack)
{
    menuTakesTheWindowFocus();
    FocusGuard::grab (b);
    b.setVisible (false); // the user closed the editor
    windowFocusComesBack();
    EXPECT_TRUE (a.hasKeyboardFocus (false));
    EXPECT_FALSE (b.hasKeyboardFocus (false));

    // A deleted field is not touched either.
    auto c = std::make_unique<juce::TextEditor>();
    window.addAndMakeVisible (*c);
    menuTakesTheWindowFocus();
    FocusGuard::grab (*c);
    c.reset();
    windowFocusComesBack();
    EXPECT_TRUE (a.hasKeyboardFocus (false));
}

TEST_F (FocusGuardTest, aWindowFocusComingBackLateStillLeavesTheFocusWithTheField)
{
    // On a loaded machine the message thread may not run for a while after the field took the
    // focus: the window's focus-in then comes after the guard's watch time.
    menuTakesTheWindowFocus();
    HandBacks handBacks (a);
    FocusGuard::grab (b);
    ASSERT_TRUE (testkit::pumpPastTimers (FocusGuard::watchMs + 500));
    if (handBacks.count == 0)
        windowFocusComesBack();
    // else the X server's own focus-in came late, during the wait, and was the one answered. The
    // framework's hand-back to A and the guard's answer both come by posted messages.
    EXPECT_TRUE (testkit::pumpUntil ([this]
                                     { return b.hasKeyboardFocus (false); },
                                     2000));

    // Once answered, the watch ends a moment later: the focus then goes where it is sent.
    ASSERT_TRUE (testkit::pumpPastTimers (FocusGuard::watchMs + 500));
    a.grabKeyboardFocus();
    testkit::pumpFor (30);
    EXPECT_TRUE (a.hasKeyboardFocus (false));
}

TEST_F (FocusGuardTest, theWatchEndsSoonWhenTheWindowKeptItsFocusOrTheUserMovesOn)
{
    // Nothing is to come back: the guard is gone after its watch.
    FocusGuard::grab (b);
    HandBacks answers (b);
    ASSERT_TRUE (testkit::pumpPastTimers (FocusGuard::watchMs + 500));
    // The X server's own focus-in for the window can still come this late (it waits in the
    // framework's queue until more comes from the server): the guard answered it, and watches on
    // for its watch time from that answer.
    if (answers.count > 0)
    {
        ASSERT_TRUE (testkit::pumpPastTimers (FocusGuard::watchMs + 500));
    }
    a.grabKeyboardFocus();
    testkit::pumpFor (30);
    EXPECT_TRUE (a.hasKeyboardFocus (false));

    // Typing keeps the watch; Tab is the user moving the focus on, while the window's focus-in is
    // still awaited.
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool watchEnds;
    };
    const Case cases[] = {
        { "a letter", juce::KeyPress ('x', {}, 'x'), false },
        { "Tab", juce::KeyPress (juce::KeyPress::tabKey), true },
        { "Ctrl+S", juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 's'), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        a.grabKeyboardFocus();
        menuTakesTheWindowFocus();
        FocusGuard::grab (b);
        window.getPeer()->handleKeyPress (c.key);
        a.grabKeyboardFocus();
        testkit::pumpFor (30);
        EXPECT_EQ (b.hasKeyboardFocus (false), ! c.watchEnds);
        // A press ends any watch still running before the next case.
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 200.0f, 80.0f },
                                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, juce::Time::getMillisecondCounter());
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 200.0f, 80.0f }, juce::ModifierKeys(),
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                            juce::Time::getMillisecondCounter() + 10);
        testkit::pumpFor (30);
    }
}
