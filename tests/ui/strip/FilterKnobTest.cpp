/*
 * Drives a FilterKnob the way a user would, through its text entry, the wheel, the keys and the
 * mouse, and checks the texts it makes of a frequency. The fixture changes the value silently, so
 * the gestures list holds just what the knob itself reported, with its userGesture flag as it
 * stood during each callback. The text entry needs turns of the message loop: its editor stays for
 * a while after it is closed, so a test pumps until editor() is null before it opens another. Drag
 * direction and wheel direction come from flags outside the knob, which the fixture puts back when
 * it goes.
 */
#include "ui/strip/FilterKnob.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/controls/ControlEvents.h"
#include "ui/controls/KnobFlags.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace controltest;

namespace
{
// A high-pass knob set up as the strip sets it: 20 Hz .. 20 kHz with 1 kHz at mid travel, off at 20 Hz.
struct FilterKnobTest : ::testing::Test
{
    FilterKnobTest()
    {
        parent.setSize (200, 200);
        parent.addAndMakeVisible (knob);
        knob.setBounds (20, 30, 40, 40);
        knob.setRange (20.0, 20000.0, 0.0);
        // A skewed slider maps a value to its place in the range raised to the skew. 1 kHz lies at
        // 980 / 19980 = 0.049 of the range, and this exponent, about 0.23, turns that into 0.5.
        // The drag test relies on it when half the travel must give 1 kHz.
        knob.setSkewFactor (std::log (0.5) / std::log ((1000.0 - 20.0) / (20000.0 - 20.0)));
        knob.setDoubleClickReturnValue (true, 20.0);
        knob.setValue (100.0, juce::dontSendNotification);
        knob.onValueChange = [this]
        { gestures.push_back (knob.userGesture); };
    }
    // Runs even when an ASSERT leaves a test early, so a flag set by one test can't turn the drags
    // or the wheel of the next.
    ~FilterKnobTest() override
    {
        knobDragVertical = false;
        reverseWheel = false;
    }

    // Types text into a freshly opened entry and presses Return; the editor goes on the next turn.
    double typed (const juce::String& text, double from = 100.0)
    {
        // Silent, so that the start value adds nothing to gestures and only the entry's own change
        // is recorded.
        knob.setValue (from, juce::dontSendNotification);
        knob.beginEdit();
        EXPECT_NE (knob.editor(), nullptr);
        // ASSERT_NE can't be used in a function that returns a value, so the check is made by
        // hand; -1 is outside the range and matches no expected result.
        if (knob.editor() == nullptr)
            return -1.0;
        knob.editor()->setText (text, juce::dontSendNotification);
        knob.editor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // A new entry is refused while the old editor waits for its removal, so the next call
        // would fail without this wait.
        EXPECT_TRUE (testkit::pumpUntil ([this]
                                         { return knob.editor() == nullptr; }));
        return knob.getValue();
    }

    void wheel (juce::MouseWheelDetails w, juce::ModifierKeys mods)
    {
        knob.mouseWheelMove (mouseAt (knob, { 20.0f, 20.0f }, mods), w);
    }

    // Declared before the knob and so destroyed after it: the knob is still a child of a living
    // parent when it goes.
    juce::Component parent;
    FilterKnob knob;
    std::vector<bool> gestures;
};
} // namespace

TEST_F (FilterKnobTest, typedEntriesSetTheRoundedFrequencyOrLeaveIt)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    // Each case starts at 100, so an expected 100 means the entry was ignored. Halves go to the
    // even number: 120.5 gives 120, 121.5 gives 122. A positive number outside the range is
    // clamped (5 to 20, 50000 to 20000), while zero, negative and non-finite ones are refused.
    // Text after the number is tolerated, text before it is not.
    const Case cases[] = {
        { "1.5K", 1500.0 },
        { "2k", 2000.0 },
        { "off", 20.0 },
        { " OFF ", 20.0 },
        { "abc", 100.0 },
        { "0", 100.0 },
        { "-50", 100.0 },
        { "120.5", 120.0 },
        { "121.5", 122.0 },
        { "120hz", 120.0 },
        { "hz120", 100.0 },
        { "k", 100.0 },
        { "50000", 20000.0 },
        { "", 100.0 },
        { "nan5", 100.0 },
        { "1e999", 100.0 },
        { "1e999k", 100.0 },
        { "inf", 100.0 },
        { "5", 20.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (typed (c.text), c.expected) << '"' << c.text << '"';

    // Every change the entry made was a gesture of the user.
    EXPECT_FALSE (gestures.empty());
    for (const bool g : gestures)
        EXPECT_TRUE (g);
    // The flag is up only around the change; left up, it would mark later changes from the program
    // as the user's.
    EXPECT_FALSE (knob.userGesture);
}

TEST_F (FilterKnobTest, theEntryOpensOnceOverTheKnobWithTheValueAsText)
{
    struct TextCase
    {
        double hz;
        const char* text;
    };
    // The unrounded value decides on the "k": 999.6 is below 1000, so it reads "1000" although it
    // rounds to the same number as "1k".
    for (const auto& c : { TextCase { 1000.0, "1k" }, TextCase { 999.6, "1000" }, TextCase { 12500.0, "12.5k" },
                           TextCase { 1500.0, "1.5k" }, TextCase { 20.0, "20" }, TextCase { 19990.0, "19.99k" } })
        EXPECT_EQ (FilterKnob::editText (c.hz), c.text) << c.hz;

    struct WidthCase
    {
        int knobWidth, editorWidth;
    };
    // The editor is 10 px wider than the knob but at least 56: a 46 px knob gives 56, a 47 px one
    // 57. It is centred on the knob, so at 40 px its left edge is 20 + (40 - 56) / 2 = 12, and its
    // 20 px height starts at 30 + 10 = 40.
    for (const auto& c : { WidthCase { 40, 56 }, WidthCase { 46, 56 }, WidthCase { 47, 57 }, WidthCase { 60, 70 } })
    {
        knob.setBounds (20, 30, c.knobWidth, 40);
        knob.beginEdit();
        ASSERT_NE (knob.editor(), nullptr);
        EXPECT_EQ (knob.editor()->getBounds(), juce::Rectangle<int> (20 + (c.knobWidth - c.editorWidth) / 2, 40, c.editorWidth, 20));
        // Being a child of the knob's parent lets the editor reach past the knob's edges, and is
        // why a knob without a parent can't open one.
        EXPECT_EQ (knob.editor()->getParentComponent(), &parent);
        auto* first = knob.editor();
        knob.beginEdit(); // no second entry
        EXPECT_EQ (knob.editor(), first);
        knob.endEdit (false);
        knob.beginEdit(); // refused while the removal is pending
        EXPECT_EQ (knob.editor(), first);
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return knob.editor() == nullptr; }));
    }

    // Without a parent nothing opens.
    FilterKnob loose;
    loose.beginEdit();
    EXPECT_EQ (loose.editor(), nullptr);
}

TEST_F (FilterKnobTest, escapeKeepsTheValueAndFocusLossCommits)
{
    // Keyboard focus needs a component that is showing in a real window; without this the editor
    // could neither take the focus nor lose it.
    parent.addToDesktop (0);
    parent.setVisible (true);
    juce::TextButton elsewhere;
    elsewhere.setWantsKeyboardFocus (true);
    parent.addAndMakeVisible (elsewhere);
    elsewhere.setBounds (150, 150, 20, 20);

    knob.beginEdit();
    ASSERT_NE (knob.editor(), nullptr);
    knob.editor()->setText ("500", juce::dontSendNotification);
    knob.editor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return knob.editor() == nullptr; }));
    EXPECT_EQ (knob.getValue(), 100.0);

    knob.beginEdit();
    ASSERT_NE (knob.editor(), nullptr);
    // Checked first, because an editor that never had the focus would report no loss and the wait
    // below would just time out.
    ASSERT_TRUE (knob.editor()->hasKeyboardFocus (false));
    knob.editor()->setText ("500", juce::dontSendNotification);
    elsewhere.grabKeyboardFocus(); // the editor reports the loss on a later turn
    EXPECT_TRUE (testkit::pumpUntil ([this]
                                     { return knob.getValue() == 500.0; }));
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return knob.editor() == nullptr; }));

    // Return on the knob opens the entry; with a modifier it does not.
    EXPECT_FALSE (knob.keyPressed (key (juce::KeyPress::returnKey, shift)));
    EXPECT_EQ (knob.editor(), nullptr);
    EXPECT_TRUE (knob.keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_NE (knob.editor(), nullptr);
    knob.endEdit (false);
    // Lets the pending removal finish while the knob and its parent still exist.
    testkit::pumpUntil ([this]
                        { return knob.editor() == nullptr; });
}

TEST_F (FilterKnobTest, shiftWheelStepsByFivePercentOrOneWithCommandAndAPlainWheelScrollsTheParent)
{
    struct Case
    {
        double from;
        float delta;
        bool command, reverse;
        double expected;
    };
    // A plain step is 5 % of the value: 100 goes to 95 or 105, and 20 to 21. Steps past either end
    // stay at the end. In the reversed case the same downward delta raises the value.
    const Case cases[] = {
        { 100.0, -1.0f, false, false, 95.0 },
        { 100.0, 1.0f, false, false, 105.0 },
        { 100.0, -1.0f, true, false, 99.0 },
        { 100.0, 1.0f, true, false, 101.0 },
        { 100.0, -1.0f, false, true, 105.0 },
        { 20.0, -1.0f, false, false, 20.0 },
        { 20.0, 1.0f, false, false, 21.0 },
        { 20000.0, 1.0f, false, false, 20000.0 },
    };
    for (const auto& c : cases)
    {
        reverseWheel = c.reverse;
        knob.setValue (c.from, juce::dontSendNotification);
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | (c.command ? juce::ModifierKeys::commandModifier : 0));
        wheel (notch (c.delta), mods);
        EXPECT_EQ (knob.getValue(), c.expected) << c.from << " delta " << c.delta << (c.command ? " command" : "") << (c.reverse ? " reversed" : "");
    }
    reverseWheel = false;

    // Smooth deltas gather until 0.12, then one step.
    knob.setValue (100.0, juce::dontSendNotification);
    const juce::ModifierKeys shiftOnly (juce::ModifierKeys::shiftModifier);
    wheel (smooth (-0.05f), shiftOnly);
    wheel (smooth (-0.05f), shiftOnly);
    // Two deltas make 0.10, short of 0.12; the third makes 0.15 and gives one step. Whatever is
    // kept of the 0.03 left over, the fourth reaches 0.08 at most and moves nothing.
    EXPECT_EQ (knob.getValue(), 100.0);
    wheel (smooth (-0.05f), shiftOnly);
    EXPECT_EQ (knob.getValue(), 95.0);
    wheel (smooth (-0.05f), shiftOnly);
    EXPECT_EQ (knob.getValue(), 95.0);

    // A horizontal delta counts when there is no vertical one.
    wheel (notch (0.0f, 1.0f), shiftOnly);
    // 5 % above 95 is 99.75, which is rounded to whole hertz.
    EXPECT_EQ (knob.getValue(), 100.0);

    // On a narrow range (steps of 0.1) a change below half a step still moves one whole step.
    FilterKnob narrow;
    // 5 % of 0.5 is 0.025, which rounding to steps of 0.1 would swallow, leaving the knob stuck.
    narrow.setRange (0.0, 1.0, 0.0);
    narrow.setValue (0.5, juce::dontSendNotification);
    narrow.mouseWheelMove (mouseAt (narrow, { 5.0f, 5.0f }, shiftOnly), notch (1.0f));
    EXPECT_NEAR (narrow.getValue(), 0.6, 1e-9);
    // At zero the percentage is zero too, so the smallest step is the one thing that gets the knob
    // moving.
    narrow.setValue (0.0, juce::dontSendNotification);
    narrow.mouseWheelMove (mouseAt (narrow, { 5.0f, 5.0f }, shiftOnly), notch (1.0f));
    EXPECT_NEAR (narrow.getValue(), 0.1, 1e-9);

    // Without Shift the parent gets the wheel and the value stays.
    struct Scroller : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } scroller;
    // This takes the knob away from the fixture's parent. The scroller is destroyed before the
    // knob, which is then left without a parent. The value is still the 100 reached above.
    scroller.addAndMakeVisible (knob);
    knob.mouseWheelMove (mouseAt (knob, { 20.0f, 20.0f }, {}), notch (-1.0f));
    EXPECT_EQ (scroller.wheels, 1);
    EXPECT_EQ (knob.getValue(), 100.0);
}

TEST_F (FilterKnobTest, arrowKeysStepWholeHertzTenthsWithCommandTenWithShift)
{
    struct Case
    {
        int keyCode, mods;
        bool handled;
        double expected;
    };
    // Command with left or right is not taken, unlike Command with up, and neither is Option. For
    // those keys both the false result and the untouched value count, as the key must remain
    // usable elsewhere.
    const Case cases[] = {
        { juce::KeyPress::upKey, 0, true, 101.0 },
        { juce::KeyPress::upKey, shift, true, 110.0 },
        { juce::KeyPress::upKey, command, true, 100.1 },
        { juce::KeyPress::downKey, 0, true, 99.0 },
        { juce::KeyPress::rightKey, 0, true, 101.0 },
        { juce::KeyPress::leftKey, shift, true, 90.0 },
        { juce::KeyPress::upKey, option, false, 100.0 },
        { juce::KeyPress::leftKey, command, false, 100.0 },
        { juce::KeyPress::rightKey, command, false, 100.0 },
        { 'a', 0, false, 100.0 },
    };
    for (const auto& c : cases)
    {
        knob.setValue (100.0, juce::dontSendNotification);
        EXPECT_EQ (knob.keyPressed (key (c.keyCode, c.mods)), c.handled) << c.keyCode << " mods " << c.mods;
        EXPECT_NEAR (knob.getValue(), c.expected, 1e-9) << c.keyCode << " mods " << c.mods;
    }
}

TEST_F (FilterKnobTest, dragsThroughTheRangeWithAFineModeThatNeverJumps)
{
    // The sensitivity is the number of pixels that cover the whole range, so the distances below
    // are fractions of the travel rather than fixed pixels.
    const auto extent = (float) std::max (knob.getMouseDragSensitivity(), 1);
    knob.setValue (20.0, juce::dontSendNotification);
    knob.mouseDown (mouseAt (knob, { 0.0f, 0.0f }, left));
    knob.mouseDrag (mouseAt (knob, { extent, 0.0f }, left));
    EXPECT_EQ (knob.getValue(), 20000.0);
    knob.mouseUp (mouseAt (knob, { extent, 0.0f }, {}));
    EXPECT_FALSE (knob.dragging);

    // Half the travel is 1 kHz; Command there keeps the value and then moves a tenth as far.
    knob.setValue (20.0, juce::dontSendNotification);
    knob.mouseDown (mouseAt (knob, { 0.0f, 0.0f }, left));
    knob.mouseDrag (mouseAt (knob, { extent * 0.5f, 0.0f }, left));
    EXPECT_NEAR (knob.getValue(), 1000.0, 1.0);
    const auto atHalf = knob.getValue();
    // The pointer has not moved; only the modifier changed. The knob has to take the present value
    // and position as a new start, or the slower rate would apply to the whole drag so far.
    knob.mouseDrag (mouseAt (knob, { extent * 0.5f, 0.0f }, leftCommand));
    EXPECT_EQ (knob.getValue(), atHalf);
    knob.mouseDrag (mouseAt (knob, { extent * 1.5f, 0.0f }, leftCommand));
    // One more full extent at a tenth of the rate adds 0.1 to the 0.5 already reached; 0.6 of the
    // travel is about 2.19 kHz.
    EXPECT_NEAR (knob.valueToProportionOfLength (knob.getValue()), 0.6, 0.001);
    const auto fine = knob.getValue();
    // The pointer is 1.5 extents from where it was pressed, so a drag still measured from there
    // would leap to 20 kHz.
    knob.mouseDrag (mouseAt (knob, { extent * 1.5f, 0.0f }, left)); // Command released: no jump, only the whole-hertz snap
    EXPECT_NEAR (knob.getValue(), fine, 0.5);
    knob.mouseUp (mouseAt (knob, { extent * 1.5f, 0.0f }, {}));
    for (const bool g : gestures)
        EXPECT_TRUE (g);

    // Vertical dragging when the setting asks for it: up raises.
    knobDragVertical = true;
    knob.setValue (20.0, juce::dontSendNotification);
    knob.mouseDown (mouseAt (knob, { 0.0f, 0.0f }, left));
    knob.mouseDrag (mouseAt (knob, { extent, 0.0f }, left));
    EXPECT_EQ (knob.getValue(), 20.0);
    // Screen y grows downwards, so a negative y is a drag up.
    knob.mouseDrag (mouseAt (knob, { 0.0f, -extent }, left));
    EXPECT_EQ (knob.getValue(), 20000.0);
    knob.mouseUp (mouseAt (knob, { 0.0f, -extent }, {}));

    // Option-click sets the off value as a gesture; a disabled knob does not drag.
    gestures.clear();
    // The list was emptied and the knob stands at 20000, so this press must add exactly one
    // change; releasing the button must add none.
    knob.mouseDown (mouseAt (knob, { 0.0f, 0.0f }, leftOption));
    knob.mouseUp (mouseAt (knob, { 0.0f, 0.0f }, {}));
    EXPECT_EQ (knob.getValue(), 20.0);
    EXPECT_EQ (gestures, std::vector<bool> { true });
    // A component counts as disabled when its parent is, so the knob itself needs no call.
    parent.setEnabled (false);
    knob.mouseDown (mouseAt (knob, { 0.0f, 0.0f }, left));
    EXPECT_FALSE (knob.dragging);
}

TEST (FilterKnob, valueTextsSayOffAtTheEndsAndKeepTwoDecimalsOnlyWhereOneWouldHideThem)
{
    struct Case
    {
        double hz;
        bool lowPass;
        const char* text;
    };
    // A high-pass reads "off" up to 20.5 and a low-pass from 19950; each shows a plain number at
    // the other's end, as in 20.5 for a low-pass. Decimals that two places can't show vanish, so
    // 1000.001 reads "1000 hertz". A value that is not a number must still give a readable text.
    const Case cases[] = {
        { 20.5, false, "off" },
        { 20.0, false, "off" },
        { 20.6, false, "20.6 hertz" },
        { 99.5, false, "99.5 hertz" },
        { 123.456, false, "123.46 hertz" },
        { 1000.0, false, "1000 hertz" },
        { 1000.001, false, "1000 hertz" },
        { 19950.0, true, "off" },
        { 20000.0, true, "off" },
        { 19949.0, true, "19949 hertz" },
        { 20.5, true, "20.5 hertz" },
        { std::nan (""), false, "off" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FilterKnob::valueText (c.hz, c.lowPass), c.text) << c.hz << (c.lowPass ? " low-pass" : " high-pass");
}
