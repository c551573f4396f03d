/*
 * Drives a SendLevelKnob with hand-built mouse, wheel, key and accessibility input, then checks
 * the level it lands on, the callbacks it fires and the events it leaves to its parent. Handlers
 * are called directly, so a press, its drags and its release have to be sent in that order. The
 * wheel steps that depend on timing run on a fake gesture clock, which turns pauses into plain
 * numbers. Typing a level needs a desktop window and a pumped message loop, because the popup
 * closes later than the call that ends it. Within a test the level carries over from step to step,
 * so many expected values build on the ones before.
 */
#include "ControlEvents.h"

#include "ui/controls/GlassPopup.h"
#include "ui/controls/KnobFlags.h"
#include "ui/controls/SendLevelKnob.h"
#include "ui/controls/ValueEntry.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace controltest;

namespace
{
// Milliseconds seen by the wheel code while a WheelClockScope is alive. It sits at namespace scope
// because fakeClock takes no arguments and captures nothing. It keeps its value between tests, so
// a test sets it outright or adds to it.
double fakeNowMs = 0.0;
double fakeClock()
{
    return fakeNowMs;
}

// Installs the fake clock for one test. The destructor passes nullptr, also when a failed ASSERT
// returns early, so later tests do not go on reading fakeNowMs.
struct WheelClockScope
{
    WheelClockScope() { setWheelGestureClock (fakeClock); }
    ~WheelClockScope() { setWheelGestureClock (nullptr); }
};
} // namespace

// A step adds delta, rounds to the grid and clamps to the range: -20.6 + 1 = -19.6 rounds to -20,
// while -20.3 + 1 = -19.3 rounds to -19. Where rounding would undo the move, the value goes on to
// the next grid point in the direction of delta. 3.0 + 0.4 would round back to 3, so it becomes 4,
// and with -0.4 it becomes 2.
TEST (SendLevelKnob, stepValueSnapsAndNeverSwallowsAMove)
{
    const struct
    {
        // A grid of 0 turns rounding off, so 2.05 + 0.3 stays 2.35. At the ends of the range the
        // clamp beats the forced move: 12 + 1 stays 12.
        double value, delta, min, max, grid, expected;
    } cases[] = {
        { -20.0, 1.0, -96, 12, 1.0, -19.0 },
        { -20.6, 1.0, -96, 12, 1.0, -20.0 },
        { -20.3, 1.0, -96, 12, 1.0, -19.0 },
        { -20.0, 10.0, -96, 12, 1.0, -10.0 },
        { -20.0, 0.1, -96, 12, 0.1, -19.9 },
        { 12.0, 1.0, -96, 12, 1.0, 12.0 },
        { -96.0, -1.0, -96, 12, 1.0, -96.0 },
        { 5.0, 0.0, -96, 12, 1.0, 5.0 },
        { 3.0, 0.4, 0, 10, 1.0, 4.0 },
        { 3.0, -0.4, 0, 10, 1.0, 2.0 },
        { 2.05, 0.3, 0, 10, 0.0, 2.35 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (stepValue (c.value, c.delta, c.min, c.max, c.grid), c.expected, 1.0e-9)
            << c.value << " + " << c.delta << " grid " << c.grid;
}

// The step depends on the range as well as on the modifiers: over 108 dB a plain key moves 1 dB
// and Shift 10, over 6 dB they move 0.1 and 1. Command wins over Shift, so Command + Shift + Down
// goes from -20 to -20.1.
TEST (SendLevelKnob, keysStepWholeDecibelsTenWithShiftTenthsWithCommand)
{
    const struct
    {
        float min, max, start;
        int keyCode, mods;
        // What keyPressed returns. Space and Command + Right are not taken, and a key that is not
        // taken must leave the level alone.
        bool handled;
        float expected;
    } cases[] = {
        { -96, 12, -20.0f, juce::KeyPress::upKey, 0, true, -19.0f },
        { -96, 12, -20.6f, juce::KeyPress::upKey, 0, true, -20.0f },
        { -96, 12, -20.3f, juce::KeyPress::upKey, 0, true, -19.0f },
        { -96, 12, -20.0f, juce::KeyPress::upKey, shift, true, -10.0f },
        { -96, 12, -20.0f, juce::KeyPress::upKey, command, true, -19.9f },
        { -96, 12, -20.0f, juce::KeyPress::downKey, command | shift, true, -20.1f },
        { -96, 12, 12.0f, juce::KeyPress::upKey, 0, true, 12.0f },
        { -96, 12, -20.0f, juce::KeyPress::rightKey, command, false, -20.0f },
        { -96, 12, -20.0f, juce::KeyPress::leftKey, 0, true, -21.0f },
        { -96, 12, -20.0f, juce::KeyPress::homeKey, shift, true, -96.0f },
        { -96, 12, -20.0f, juce::KeyPress::spaceKey, 0, false, -20.0f },
        { -3, 3, 1.0f, juce::KeyPress::upKey, 0, true, 1.1f }, // under 10 dB: tenths
        { -3, 3, 1.0f, juce::KeyPress::upKey, shift, true, 2.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh knob for each row, so no level carries over. The third argument is the default
        // level, here the minimum, which is why Home lands on -96.
        SendLevelKnob knob (c.min, c.max, c.min);
        knob.setLevel (c.start);
        int interactions = 0;
        knob.onInteraction = [&]
        { ++interactions; };
        EXPECT_EQ (knob.keyPressed (key (c.keyCode, c.mods)), c.handled) << c.start << " key " << c.keyCode;
        EXPECT_NEAR (knob.getLevel(), c.expected, 1.0e-4) << c.start << " key " << c.keyCode << " mods " << c.mods;
        // A handled key counts as an interaction even where the level cannot move, as with Up at
        // 12 dB.
        EXPECT_EQ (interactions, c.handled ? 1 : 0);
    }
}

TEST (SendLevelKnob, dragStartsAfterOnePixelAndCommandContinuesFinelyFromTheCurrentValue)
{
    SendLevelKnob knob (-96.0f, 12.0f, -96.0f);
    knob.setBounds (0, 0, 30, 30);
    knob.setLevel (-20.0f);

    knob.mouseDown (mouseAt (knob, { 15, 15 }, left));
    // One pixel still counts as a click. Once the drag has started, the distance runs from the
    // press and not from here: -20 + 10 x 0.6 = -14.
    knob.mouseDrag (mouseAt (knob, { 15, 14 }, left));
    EXPECT_EQ (knob.getLevel(), -20.0f);
    knob.mouseDrag (mouseAt (knob, { 15, 5 }, left)); // 10 px up
    EXPECT_NEAR (knob.getLevel(), -14.0f, 1.0e-5);
    // Pressing Command restarts the drag from -14 at this point, so the finer rate covers only the
    // travel that follows. Applied to the whole drag it would make the level jump to -20 + 10 x
    // 0.06 = -19.4.
    knob.mouseDrag (mouseAt (knob, { 15, 5 }, leftCommand)); // re-anchored
    EXPECT_NEAR (knob.getLevel(), -14.0f, 1.0e-5);
    knob.mouseDrag (mouseAt (knob, { 15, 0 }, leftCommand)); // 5 px at 0.06
    EXPECT_NEAR (knob.getLevel(), -13.7f, 1.0e-4);
    knob.mouseUp (mouseAt (knob, { 15, 0 }, left));

    // The next drag starts from the -13.7 left by the fine one: -13.7 + 6 = -7.7, which rounds to
    // -8.
    knob.dragHorizontally = true;
    knob.mouseDown (mouseAt (knob, { 15, 15 }, left));
    knob.mouseDrag (mouseAt (knob, { 25, 15 }, left)); // 10 px right raises, whole dB
    EXPECT_NEAR (knob.getLevel(), -8.0f, 1.0e-4);
    knob.mouseUp (mouseAt (knob, { 25, 15 }, left));
    // Not a member of the knob, so it outlives this test unless cleared at the end. Left on, it
    // would override dragHorizontally for later knobs.
    knobDragVertical = true; // the setting turns horizontal knobs vertical
    knob.mouseDown (mouseAt (knob, { 15, 15 }, left));
    knob.mouseDrag (mouseAt (knob, { 5, 5 }, left)); // up raises; left would have lowered
    EXPECT_NEAR (knob.getLevel(), -2.0f, 1.0e-4);
    knob.mouseUp (mouseAt (knob, { 5, 5 }, left));
    knobDragVertical = false;
}

// The button and modifiers held at the press decide what a click does. Drags after a Command or
// Alt press must not change the level.
TEST (SendLevelKnob, clicksWithModifiers)
{
    SendLevelKnob knob (-96.0f, 12.0f, 0.0f);
    knob.setBounds (0, 0, 30, 30);
    knob.setLevel (-20.0f);
    int popups = 0, commandClicks = 0, resets = 0;
    std::vector<float> deltas;
    knob.onPopupMenu = [&]
    { ++popups; };
    knob.onCommandClick = [&]
    { ++commandClicks; };
    knob.onResetToDefault = [&]
    { ++resets; };
    knob.onUserDelta = [&] (float d)
    { deltas.push_back (d); };

    // Ctrl is Command: with the Command click enabled it reaches onCommandClick, never the popup.
    knob.commandClickEnabled = true;
    knob.mouseDown (mouseAt (knob, { 15, 15 }, leftCommand));
    // 15 px up would be worth 0.9 dB as a fine drag, so the unchanged -20 below shows that no drag
    // began.
    knob.mouseDrag (mouseAt (knob, { 15, 0 }, leftCommand));
    knob.mouseUp (mouseAt (knob, { 15, 0 }, leftCommand));
    EXPECT_EQ (commandClicks, 1);
    EXPECT_EQ (popups, 0);
    EXPECT_EQ (knob.getLevel(), -20.0f);

    knob.mouseDown (mouseAt (knob, { 15, 15 }, right));
    knob.mouseUp (mouseAt (knob, { 15, 15 }, right));
    EXPECT_EQ (popups, 1);

    // The reset comes with the press, without waiting for the release, and goes to the default
    // given to the constructor, 0 dB.
    knob.mouseDown (mouseAt (knob, { 15, 15 }, leftOption));
    EXPECT_EQ (knob.getLevel(), 0.0f);
    EXPECT_EQ (resets, 1);
    EXPECT_TRUE (deltas.empty()); // the default is set like a programmatic change
    knob.mouseDrag (mouseAt (knob, { 15, 0 }, leftOption));
    EXPECT_EQ (knob.getLevel(), 0.0f);
    knob.mouseUp (mouseAt (knob, { 15, 0 }, left));
}

TEST (SendLevelKnob, wheelStepsAndHandsHorizontalGesturesOnAsAWhole)
{
    WheelClockScope clock;
    // Takes the place of a scrolling view. A wheel event that the knob does not use is passed up
    // to its parent, where it is counted.
    struct Parent : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++scrolls; }
        int scrolls = 0;
    } parent;
    SendLevelKnob knob (-96.0f, 12.0f, -96.0f);
    parent.addAndMakeVisible (knob);
    knob.setLevel (-20.0f);

    fakeNowMs = 1000.0;
    // A notch is one step whatever its size: 0.5 here and 1.0 further down each move the level
    // once.
    knob.mouseWheelMove (mouseAt (knob, {}, {}), notch (0.5f));
    EXPECT_EQ (knob.getLevel(), -19.0f);

    // A sideways swipe: its later events lean vertical but stay with the gesture.
    fakeNowMs = 2000.0;
    // The vertical delta comes first, then the horizontal one.
    knob.mouseWheelMove (mouseAt (knob, {}, {}), smooth (0.0f, 0.3f));
    fakeNowMs = 2100.0;
    knob.mouseWheelMove (mouseAt (knob, {}, {}), smooth (0.2f, 0.1f));
    // 240 ms after the swipe began but only 140 ms after its last event. The pause is measured
    // from the last event, so the gesture still goes on.
    fakeNowMs = 2240.0;
    knob.mouseWheelMove (mouseAt (knob, {}, {}), smooth (0.2f, 0.1f));
    EXPECT_EQ (knob.getLevel(), -19.0f);
    EXPECT_EQ (parent.scrolls, 3);

    // After a pause of more than 150 ms a new gesture is judged afresh: three small vertical
    // deltas of 0.05 step once.
    fakeNowMs = 2400.0;
    // 160 ms after the last event, just over the limit. The three deltas are gathered to 0.15 and
    // give one step together, not one each.
    for (int i = 0; i < 3; ++i)
        knob.mouseWheelMove (mouseAt (knob, {}, {}), smooth (0.05f));
    EXPECT_EQ (knob.getLevel(), -18.0f);
    EXPECT_EQ (parent.scrolls, 3);

    knob.mouseWheelMove (mouseAt (knob, {}, juce::ModifierKeys (command)), notch (1.0f));
    EXPECT_NEAR (knob.getLevel(), -17.9f, 1.0e-4);

    knob.wheelNeedsShift = true;
    knob.mouseWheelMove (mouseAt (knob, {}, {}), notch (-1.0f));
    EXPECT_EQ (parent.scrolls, 4);
    // Shift only lets the wheel through here and does not enlarge the step as it does for keys:
    // -17.9 - 1 = -18.9, which rounds to -19.
    knob.mouseWheelMove (mouseAt (knob, {}, juce::ModifierKeys (shift)), notch (0.0f, -1.0f)); // Shift: sideways counts
    EXPECT_NEAR (knob.getLevel(), -19.0f, 1.0e-4);
}

// The text rounds to whole decibels: 5.6 reads as +6 dB, and 0.02 as 0 dB without a plus sign. The
// bottom of the range gets a word in place of a number.
TEST (SendLevelKnob, accessibleValueTexts)
{
    const struct
    {
        float level;
        const char* text;
    } cases[] = { { -96.0f, "off" }, { 0.02f, "0 dB" }, { 5.6f, "+6 dB" } };
    for (const auto& c : cases)
    {
        SendLevelKnob knob (-96.0f, 12.0f, -96.0f);
        knob.setLevel (c.level);
        // Held in a variable because the value interface belongs to the handler and is destroyed
        // with it.
        auto handler = knob.createAccessibilityHandler();
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), c.text);
    }
}

// Typed levels are rounded to tenths and held inside the range: 3.14 gives 3.1 and 50 gives 12,
// while -inf stands for the minimum.
TEST (SendLevelKnob, doubleClickTypesALevelInAGlassPopup)
{
    juce::Component window;
    window.setBounds (200, 200, 200, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    SendLevelKnob knob (-96.0f, 12.0f, -96.0f);
    knob.setBounds (20, 20, 30, 30);
    window.addAndMakeVisible (knob);

    const struct
    {
        const char* typed;
        float expected;
    } cases[] = { { "3.14", 3.1f }, { "50", 12.0f }, { "-inf", -96.0f } };
    for (const auto& c : cases)
    {
        knob.mouseDoubleClick (mouseAt (knob, { 15, 15 }, left, 2));
        auto* popup = GlassPopup::current();
        ASSERT_NE (popup, nullptr);
        auto* box = dynamic_cast<DbEntryBox*> (popup->getContent());
        ASSERT_NE (box, nullptr);
        // True in the first round only, when the knob still sits at its minimum. The later rounds
        // open at 3.1 and 12.
        if (knob.getLevel() <= -96.0f)
        {
            EXPECT_EQ (box->getEditor().getText(), "-inf");
        }
        EXPECT_EQ (popup->getBounds().getWidth(), 96);
        box->getEditor().setText (c.typed, false);
        // Commits before it returns, so the level can be checked at once. The popup is deleted
        // later, so neither box nor popup may be used after the pumping below.
        box->finish (true);
        EXPECT_NEAR (knob.getLevel(), c.expected, 1.0e-4) << c.typed;
        // Waits until the popup is gone, so that the next round, and the last check for no popup
        // at all, cannot meet this one.
        testkit::pumpUntil ([]
                            { return GlassPopup::current() == nullptr; });
    }

    knob.mouseDoubleClick (mouseAt (knob, { 15, 15 }, leftOption, 2));
    EXPECT_EQ (GlassPopup::current(), nullptr);
}

// onValueChange hears every change, whoever makes it. onUserChange hears only the user's, and
// onUserDelta follows it except after Alt + click.
TEST (SendLevelKnob, everyUserPathAndNoProgrammaticSetReportsAUserChangeBeforeItsDelta)
{
    WheelClockScope clock;
    juce::Component parent;
    SendLevelKnob knob (-96.0f, 12.0f, 0.0f);
    parent.addAndMakeVisible (knob);
    knob.setBounds (0, 0, 30, 30);
    // What each callback saw: the user's levels, and each in the order heard.
    std::vector<float> userLevels, values;
    // Both user callbacks write to this one list, 'u' for the change and 'd' for the delta, so
    // that their order can be compared.
    std::vector<char> heard;
    knob.onUserChange = [&] (float db)
    {
        userLevels.push_back (db);
        heard.push_back ('u');
        EXPECT_EQ (db, knob.getLevel()) << "reported once stored";
    };
    knob.onUserDelta = [&] (float)
    { heard.push_back ('d'); };
    knob.onValueChange = [&] (float db)
    { values.push_back (db); };

    // The rows share one knob and run in order: the drag takes the -20 from setLevel to -14, the
    // key makes it -13 and the wheel -12. Moving or removing a row shifts the results of the
    // relative moves after it.
    const struct
    {
        const char* what;
        std::function<void()> act;
        float expected;
        /** Heard as the user's change, and then with a delta. */
        bool user, delta;
    } cases[] = {
        { "setLevel", [&]
          { knob.setLevel (-20.0f); },
          -20.0f, false, false },
        { "drag", [&]
          {
              knob.mouseDown (mouseAt (knob, { 15, 15 }, left));
              knob.mouseDrag (mouseAt (knob, { 15, 5 }, left));
              knob.mouseUp (mouseAt (knob, { 15, 5 }, left));
          },
          -14.0f, true, true },
        { "key", [&]
          { knob.keyPressed (key (juce::KeyPress::upKey)); },
          -13.0f, true, true },
        { "wheel", [&]
          {
              // Far longer than the 150 ms pause, so the notch opens a new gesture whatever the
              // clock read before.
              fakeNowMs += 1000.0;
              knob.mouseWheelMove (mouseAt (knob, {}, {}), notch (0.5f));
          },
          -12.0f, true, true },
        { "typed", [&]
          { knob.applyTypedLevel (-3.04); },
          -3.0f, true, true },
        { "assistive", [&]
          { knob.createAccessibilityHandler()->getValueInterface()->setValue (4.5); },
          4.5f, true, true },
        { "Alt + click", [&]
          {
              knob.mouseDown (mouseAt (knob, { 15, 15 }, leftOption));
              knob.mouseUp (mouseAt (knob, { 15, 15 }, left));
          },
          0.0f, true, false },
        { "setLevel again", [&]
          { knob.setLevel (6.0f); },
          6.0f, false, false },
        { "Home", [&]
          { knob.keyPressed (key (juce::KeyPress::homeKey)); },
          0.0f, true, true },
    };
    for (const auto& c : cases)
    {
        userLevels.clear();
        values.clear();
        heard.clear();
        c.act();
        EXPECT_NEAR (knob.getLevel(), c.expected, 1.0e-4) << c.what;
        // Exactly one entry is allowed, so a path that set the level in two stages would fail even
        // if it ended on the right value.
        EXPECT_EQ (values, std::vector<float> { knob.getLevel() }) << c.what << ": every change is a value change";
        EXPECT_EQ (userLevels, c.user ? std::vector<float> { knob.getLevel() } : std::vector<float> {}) << c.what;
        // Alt + click gives 'u' alone and Home gives 'u' then 'd', although both go to the
        // default.
        auto order = c.user ? std::vector<char> { 'u' } : std::vector<char> {};
        if (c.delta)
            order.push_back ('d');
        EXPECT_EQ (heard, order) << c.what;
    }

    // A user's move to the level held, or past the range's end, changes nothing and says nothing.
    knob.setLevel (12.0f);
    // Drops the entry left by the Home row. The setLevel above adds none.
    userLevels.clear();
    knob.keyPressed (key (juce::KeyPress::upKey));
    // A NaN is neither below nor above a limit, so comparing it with the range does not catch it.
    // It has to be dropped without a report.
    knob.createAccessibilityHandler()->getValueInterface()->setValue (std::nan (""));
    EXPECT_TRUE (userLevels.empty());
}
