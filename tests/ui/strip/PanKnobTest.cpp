/*
 * Feeds a pan control made-up mouse, wheel, key, menu and accessibility input, then reads back its
 * pan, width and mode and the callbacks it fired. The fixture puts the knob in a parent that
 * counts wheel events, records both delta callbacks and supplies a clock that moves only when a
 * test moves it. The view flag, the wheel direction, the clock and the last pass time live outside
 * the knob object, so they have to be set or restored around each test. A gesture is a press, then
 * drags, then a release, and drags are measured against the press. Direct writes to the knob's
 * values set up a case without reporting anything.
 */
#include "ui/strip/PanKnob.h"
#include "FakeStripHost.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/controls/ControlEvents.h"
#include "ui/controls/KnobFlags.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace controltest;

namespace
{
// Stands in for a scrolling parent. The override does not call the base class, so a wheel event
// that the knob passes up is counted here and goes no further.
struct Scroller : juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

struct PanKnobTest : ::testing::Test
{
    // The view flag is set before the bounds, so the knob is laid out as a knob whatever an
    // earlier test left behind.
    PanKnobTest()
    {
        panSlider2 = false;
        parent.setSize (300, 200);
        parent.addAndMakeVisible (knob);
        knob.setBounds (0, 0, 60, 76); // knob view: control area 60 px, value text below
        knob.onPanDelta = [this] (float d)
        { panDeltas.push_back (d); };
        knob.onWidthDelta = [this] (float d)
        { widthDeltas.push_back (d); };
        PanKnob::clock = [this]
        { return now; };
        // With the last pass at 0 and the clock at 100000, each test starts far outside the 250 ms
        // in which a wheel over the text still goes to the parent.
        PanKnob::lastWheelPassTime = 0;
        now = 100000;
    }
    ~PanKnobTest() override
    {
        panSlider2 = true;
        reverseWheel = false;
        // The clock is static while its lambda holds this fixture's address. Left in place, it
        // would read `now` from a destroyed object in whatever used a knob next.
        PanKnob::clock = nullptr;
    }

    // Switches to the slider view, flag first and then bounds. Tests take their x positions from
    // xOfValue afterwards, so they name pan values and not pixels.
    void sliderView()
    {
        panSlider2 = true;
        knob.setBounds (0, 0, 96, 40); // track 7 .. 89, control band 24 px, its centre line at 12
    }

    // The click count travels in the event itself, so a triple click is one press with clicks = 3.
    // A release carries no modifiers, because the button is already up by then.
    void press (juce::Point<float> p, juce::ModifierKeys mods = left, int clicks = 1) { knob.mouseDown (mouseAt (knob, p, mods, clicks)); }
    void drag (juce::Point<float> p, juce::ModifierKeys mods = left) { knob.mouseDrag (mouseAt (knob, p, mods)); }
    void release (juce::Point<float> p) { knob.mouseUp (mouseAt (knob, p, {})); }
    void wheel (juce::Point<float> p, juce::MouseWheelDetails w, int mods = 0) { knob.mouseWheelMove (mouseAt (knob, p, juce::ModifierKeys (mods)), w); }

    // Declared before the knob and so destroyed after it: the knob can still leave its parent when
    // it goes.
    Scroller parent;
    PanKnob knob;
    std::vector<float> panDeltas, widthDeltas;
    juce::uint32 now = 0;
};
} // namespace

TEST (PanKnobValues, stereoEdgesPanTextTypedEntryAndAccessibleText)
{
    // In the full-width rows the edge on the pan's side stays at its end and the other closes in
    // by twice the pan: 50 gives 0 and 100. In the narrower rows an edge past the end shifts the
    // whole span back: pan 80 with width 40 would reach 40 and 120, so it becomes 20 and 100.
    struct Edges
    {
        float pan, width, left, right;
    };
    for (const auto& c : { Edges { 0, 100, -100, 100 }, Edges { 50, 100, 0, 100 }, Edges { -30, 100, -100, 40 },
                           Edges { 0, 40, -40, 40 }, Edges { 80, 40, 20, 100 }, Edges { -90, 30, -100, -40 } })
        EXPECT_EQ (PanKnob::stereoEdges (c.pan, c.width), std::make_pair (c.left, c.right)) << c.pan << " / " << c.width;

    // Hundredths survive where needed (12.25) and trailing zeros go, while 99.999 rounds up to
    // R100. A value as near the centre as 0.04 reads as a bare 0 with no side letter.
    struct Text
    {
        float v;
        const char* text;
    };
    for (const auto& c : { Text { 0.04f, "0" }, Text { -0.5f, "L0.5" }, Text { 99.999f, "R100" }, Text { 0.0f, "0" },
                           Text { -30.0f, "L30" }, Text { 12.5f, "R12.5" }, Text { 12.25f, "R12.25" } })
        EXPECT_EQ (PanKnob::panText (c.v), c.text) << c.v;

    // An empty optional means that the text is refused, which differs from an accepted 0.
    struct Typed
    {
        const char* text;
        std::optional<float> pan;
    };
    // Numbers are rounded to whole steps (33.5 gives 34) and held to the range (-150 gives -100).
    // A letter without a number counts as 0, and so does "x5", but "xyz" is refused. "NAN5" and
    // the overflowing "1e999" are refused too, not clamped, so no non-finite value can become a
    // pan.
    const Typed typed[] = {
        { "c", 0.0f },
        { "centre", 0.0f },
        { "CENTER", 0.0f },
        { "L 20", -20.0f },
        { "r45", 45.0f },
        { "-150", -100.0f },
        { "33.5", 34.0f },
        { "-30", -30.0f },
        { "15.6", 16.0f },
        { "L", 0.0f },
        { "x5", 0.0f },
        { "xyz", std::nullopt },
        { "", std::nullopt },
        { "NAN5", std::nullopt },
        { "1e999", std::nullopt },
        { "r1e999", std::nullopt },
    };
    for (const auto& c : typed)
        EXPECT_EQ (PanKnob::parseTyped (c.text), c.pan) << '"' << c.text << '"';

    // The words expected below are English, so the language is fixed before they are compared.
    uiLanguage.store (0);
    // The value is rounded before the side is chosen: -0.4 becomes 0 and reads as the centre, -0.6
    // becomes -1 and reads as Left 1.
    EXPECT_EQ (PanKnob::accessibleText (-0.4f), "Center");
    EXPECT_EQ (PanKnob::accessibleText (-0.6f), "Left 1");
    EXPECT_EQ (PanKnob::accessibleText (5.0f), "Right 5");
}

TEST_F (PanKnobTest, typedEntryOpensOnTheValueTextAndAppliesOnReturnOnly)
{
    // A component counts as showing, and can take the keyboard focus, only under a window on the
    // desktop.
    parent.addToDesktop (0);
    parent.setVisible (true);
    knob.pan = 10.0f;
    // y = 70 lies below the 60 px control area, on the value text. The same double-click at y = 30
    // would reset the pan instead of opening the editor.
    knob.mouseDoubleClick (mouseAt (knob, { 30.0f, 70.0f }, left, 2));
    auto& editor = knob.entryEditor();
    ASSERT_TRUE (editor.isVisible());
    EXPECT_EQ (editor.getText(), "R10");
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (2, 60, 56, 16));

    editor.setText ("l 25", juce::dontSendNotification);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    testkit::pumpUntil ([&]
                        { return ! editor.isVisible(); }); // the editor reports its keys on a later turn
    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (knob.pan, -25.0f);
    // One delta for the whole entry, the distance from the old pan to the new: -25 - 10 = -35.
    EXPECT_EQ (panDeltas, std::vector<float> { -35.0f });

    // Refused text still closes the editor, but the pan keeps the value from the last good entry.
    for (const auto* keep : { "xyz", "NAN5" })
    {
        knob.mouseDoubleClick (mouseAt (knob, { 30.0f, 70.0f }, left, 2));
        editor.setText (keep, juce::dontSendNotification);
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        testkit::pumpUntil ([&]
                            { return ! editor.isVisible(); }); // the editor reports its keys on a later turn
        EXPECT_EQ (knob.pan, -25.0f) << keep;
    }
    // "r40" would be accepted on Return, so the unchanged pan can only come from Escape.
    knob.mouseDoubleClick (mouseAt (knob, { 30.0f, 70.0f }, left, 2));
    editor.setText ("r40", juce::dontSendNotification);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    testkit::pumpUntil ([&]
                        { return ! editor.isVisible(); });
    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (knob.pan, -25.0f);
}

TEST_F (PanKnobTest, knobDragMovesEightyPerHundredPixelsEightWithCommandWithoutJumps)
{
    press ({ 30.0f, 30.0f });
    drag ({ 32.0f, 32.0f }); // 2 px each way: undecided
    EXPECT_EQ (knob.pan, 0.0f);
    // The distance counts from the press, not from the point where the direction was decided: 100
    // px x 0.8 = 80. The undecided drag before it reports no delta.
    drag ({ 130.0f, 30.0f });
    EXPECT_EQ (knob.pan, 80.0f);
    release ({ 130.0f, 30.0f });

    knob.pan = 0.0f;
    press ({ 30.0f, 30.0f }, leftCommand);
    drag ({ 130.0f, 30.0f }, leftCommand);
    EXPECT_EQ (knob.pan, 8.0f);
    // A change of the modifier makes the current point and pan the new start. Without that, the
    // 100 px already travelled would count at the full rate and throw the pan from 8 to 80; as it
    // is, the next 10 px add just 8.
    drag ({ 130.0f, 30.0f }, left); // Command released: re-anchored, no jump
    EXPECT_EQ (knob.pan, 8.0f);
    drag ({ 140.0f, 30.0f }, left);
    EXPECT_EQ (knob.pan, 16.0f);
    drag ({ 140.0f, 30.0f }, leftCommand);
    EXPECT_EQ (knob.pan, 16.0f);
    release ({ 140.0f, 30.0f });
    // The drags that only re-anchored, and the undecided one, are missing here: a delta is
    // reported only when the value moves.
    EXPECT_EQ (panDeltas, (std::vector<float> { 80.0f, 8.0f, 8.0f }));

    // Vertical: the pan in Balance (up raises), the width in Stereo Pan (down widens).
    knob.pan = 0.0f;
    press ({ 30.0f, 30.0f });
    drag ({ 30.0f, 20.0f });
    EXPECT_EQ (knob.pan, 8.0f);
    release ({ 30.0f, 20.0f });

    // The same vertical gesture now drives the width, with the sign turned round: 10 px down adds
    // 8 to 50, and the pan stays put.
    knob.widthMode = true;
    knob.width = 50.0f;
    knob.pan = 0.0f;
    press ({ 30.0f, 30.0f });
    drag ({ 30.0f, 40.0f });
    EXPECT_EQ (knob.width, 58.0f);
    EXPECT_EQ (knob.pan, 0.0f);
    EXPECT_EQ (widthDeltas, std::vector<float> { 8.0f });
    release ({ 30.0f, 40.0f });
}

TEST_F (PanKnobTest, sliderGrabsMoveThePanAnEdgeOrTheSpan)
{
    sliderView();
    // Balance: the thumb jumps to the pointer.
    press ({ knob.xOfValue (50.0f), 12.0f });
    EXPECT_EQ (knob.pan, 50.0f);
    release ({ 0.0f, 0.0f });

    // The left edge dragged past the right edge stops there: width 0.
    knob.widthMode = true;
    knob.pan = 0.0f;
    knob.width = 30.0f;
    // y = 2 at the edge's x takes hold of that edge alone. The right edge stays at 30, so when the
    // left one is stopped there the width is 0 and the pan, midway between them, is 30.
    press ({ knob.xOfValue (-30.0f), 2.0f });
    drag ({ knob.xOfValue (60.0f), 2.0f });
    EXPECT_EQ (knob.width, 0.0f);
    EXPECT_EQ (knob.pan, 30.0f);
    release ({ 0.0f, 0.0f });

    // The span dragged against the right end: pan +100, edges +40 and +100.
    knob.pan = 0.0f;
    knob.width = 30.0f;
    press ({ knob.xOfValue (0.0f), 12.0f });
    EXPECT_EQ (knob.pan, 0.0f); // inside the span nothing moves at the press
    // x = 300 is far outside the 96 px component, so the drag has to be clamped. Pan 100 with
    // width 30 would reach 70 and 130; shifted back by 30, the edges are 40 and 100.
    drag ({ 300.0f, 12.0f });
    EXPECT_EQ (knob.pan, 100.0f);
    EXPECT_EQ (knob.width, 30.0f);
    EXPECT_EQ (PanKnob::stereoEdges (knob.pan, knob.width), std::make_pair (40.0f, 100.0f));
    release ({ 0.0f, 0.0f });

    // A vertical drag on the slider changes the width in Stereo Pan.
    knob.pan = 0.0f;
    knob.width = 50.0f;
    press ({ knob.xOfValue (0.0f), 12.0f });
    // x is unchanged from the press, so the drag is purely vertical and runs at the knob's rate:
    // 10 px x 0.8 = 8.
    drag ({ knob.xOfValue (0.0f), 22.0f });
    EXPECT_EQ (knob.width, 58.0f);
    release ({ 0.0f, 0.0f });
}

TEST_F (PanKnobTest, clicksResetAndKeysStep)
{
    knob.widthMode = true;
    knob.pan = 30.0f;
    knob.width = 40.0f;
    knob.mouseDoubleClick (mouseAt (knob, { 30.0f, 30.0f }, left, 2));
    EXPECT_EQ (knob.pan, 0.0f);
    EXPECT_EQ (knob.width, 40.0f);
    knob.pan = 30.0f;
    // The double-click above left the width at 40; the third click is what brings it back to 100.
    // The pan is moved off 0 first so that its reset shows as well.
    press ({ 30.0f, 30.0f }, left, 3);
    EXPECT_EQ (knob.pan, 0.0f);
    EXPECT_EQ (knob.width, 100.0f);

    struct Case
    {
        float from;
        int keyCode, mods;
        bool handled;
        float expected;
    };
    // A plain step is 1, with Shift 10, and the result is clamped: 95 + 10 stops at 100. A key at
    // the end of the range is still used although nothing moves. Command with left or right is
    // returned unused, which lets the key travel on to the parents.
    const Case cases[] = {
        { 95.0f, juce::KeyPress::upKey, shift, true, 100.0f },
        { -40.0f, juce::KeyPress::homeKey, 0, true, 0.0f },
        { 0.0f, juce::KeyPress::rightKey, 0, true, 1.0f },
        { 0.0f, juce::KeyPress::downKey, shift, true, -10.0f },
        { 0.0f, juce::KeyPress::upKey, command, true, 1.0f },
        { 100.0f, juce::KeyPress::upKey, 0, true, 100.0f },
        { 0.0f, juce::KeyPress::leftKey, command, false, 0.0f },
        { 0.0f, juce::KeyPress::rightKey, command, false, 0.0f },
        { 0.0f, 'x', 0, false, 0.0f },
    };
    for (const auto& c : cases)
    {
        // Each row sets its own start, so the rows do not depend on their order. Stereo Pan is
        // still on here, and the arrow keys move the pan even so.
        knob.pan = c.from;
        EXPECT_EQ (knob.keyPressed (key (c.keyCode, c.mods)), c.handled) << c.from << " key " << c.keyCode;
        EXPECT_EQ (knob.pan, c.expected) << c.from << " key " << c.keyCode;
    }
}

TEST_F (PanKnobTest, shiftWheelStepsFourOrOneAndAPlainWheelScrollsTheParent)
{
    const juce::Point<float> onKnob { 30.0f, 30.0f }, onText { 30.0f, 70.0f };
    struct Case
    {
        float from, delta;
        int mods;
        bool reverse;
        float expected;
    };
    // Shift gives steps of 4, Command added to it steps of 1, and the reverse flag flips the sign.
    // The last row is already at the end and stays there.
    const Case cases[] = {
        { 0.0f, -1.0f, shift, false, -4.0f },
        { 0.0f, 1.0f, shift, false, 4.0f },
        { 0.0f, -1.0f, shift | command, false, -1.0f },
        { 0.0f, -1.0f, shift, true, 4.0f },
        { 100.0f, 1.0f, shift, false, 100.0f },
    };
    for (const auto& c : cases)
    {
        reverseWheel = c.reverse;
        knob.pan = c.from;
        wheel (onKnob, notch (c.delta), c.mods);
        EXPECT_EQ (knob.pan, c.expected) << c.from << " " << c.delta;
    }
    reverseWheel = false;
    // Shifted wheels are kept by the knob, even the one at the end of the range that moved
    // nothing.
    EXPECT_EQ (parent.wheels, 0);

    // Smooth deltas gather to 0.12 before one step.
    knob.pan = 0.0f;
    wheel (onKnob, smooth (0.1f), shift);
    EXPECT_EQ (knob.pan, 0.0f);
    // 0.1 + 0.03 = 0.13 passes the 0.12 threshold, and the result is one whole step of 4, not a
    // share of it.
    wheel (onKnob, smooth (0.03f), shift);
    EXPECT_EQ (knob.pan, 4.0f);

    // Without Shift over the knob: the parent scrolls; over the text within 250 ms of that, too.
    wheel (onKnob, notch (-1.0f));
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (knob.pan, 4.0f);
    now += 249;
    wheel (onText, notch (-1.0f));
    EXPECT_EQ (parent.wheels, 2);
    EXPECT_EQ (knob.pan, 4.0f);
    // The wheel is now outside the window whichever pass it is counted from: 250 ms after the one
    // over the text, 499 ms after the one over the knob. So it steps the pan from 4 to 0 instead
    // of scrolling.
    now += 250;
    wheel (onText, notch (-1.0f));
    EXPECT_EQ (parent.wheels, 2);
    EXPECT_EQ (knob.pan, 0.0f);
}

TEST_F (PanKnobTest, menuResultsSetTheModeResetAndToggleTheView)
{
    std::vector<int> operations;
    knob.onModeOperation = [&] (int op)
    { operations.push_back (op); };
    knob.width = 40.0f;
    knob.handleMenuResult (2);
    EXPECT_TRUE (knob.widthMode);
    EXPECT_EQ (knob.width, 100.0f); // Stereo Pan starts at full width
    knob.width = 40.0f;
    knob.handleMenuResult (4);
    EXPECT_EQ (knob.width, 100.0f);
    knob.pan = 20.0f;
    knob.handleMenuResult (3);
    EXPECT_EQ (knob.pan, 0.0f);
    knob.handleMenuResult (1);
    EXPECT_FALSE (knob.widthMode);
    // 0 is what a menu returns when it is dismissed. Neither it nor the unknown 7 reaches
    // onModeOperation, while the four results before them arrive in order.
    knob.handleMenuResult (0);
    knob.handleMenuResult (7);
    EXPECT_EQ (operations, (std::vector<int> { 2, 4, 3, 1 }));

    FakeStripHost host;
    const int& styled = host.panStyleChanges;
    // A second knob, whose menu is never used: its cursor shows that the view change reaches knobs
    // other than the one that asked for it.
    PanKnob other;
    knob.handleMenuResult (5);
    EXPECT_TRUE (panSlider2);
    EXPECT_EQ (other.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    knob.handleMenuResult (5);
    EXPECT_FALSE (panSlider2);
    EXPECT_EQ (other.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor));
    // One notification for each of the two toggles. `styled` is a reference, so it reads the
    // current count.
    EXPECT_EQ (styled, 2);
}

TEST_F (PanKnobTest, everyUserPathAndNoProgrammaticWriteReportsWhatItMovedBeforeItsOtherCallbacks)
{
    using Value = PanKnob::Value;
    parent.addToDesktop (0);
    parent.setVisible (true);
    // Each callback in the order heard, the user's change with the value it moved.
    std::vector<std::string> heard;
    // The value is read inside the callback, so each entry also proves that the new value was
    // stored before onUserChange ran.
    knob.onUserChange = [&] (Value which)
    {
        if (which == Value::pan)
            heard.push_back ("pan=" + std::to_string ((int) knob.pan));
        else if (which == Value::width)
            heard.push_back ("width=" + std::to_string ((int) knob.width));
        else
            heard.push_back (std::string ("mode=") + (knob.widthMode ? "1" : "0"));
    };
    knob.onPanChange = [&]
    { heard.push_back ("panChange"); };
    knob.onWidthChange = [&]
    { heard.push_back ("widthChange"); };
    knob.onModeChange = [&]
    { heard.push_back ("modeChange"); };
    knob.onPanDelta = [&] (float)
    { heard.push_back ("panDelta"); };
    knob.onWidthDelta = [&] (float)
    { heard.push_back ("widthDelta"); };

    // Finishes the entry by a direct call instead of the Return key, so the result is there at
    // once and no messages need pumping.
    const auto typed = [&] (const char* text)
    {
        knob.mouseDoubleClick (mouseAt (knob, { 30.0f, 70.0f }, left, 2));
        knob.entryEditor().setText (text, juce::dontSendNotification);
        knob.finishEditing (true);
    };
    // The rows share one knob and run in order, each starting from the pan the last one left: 20,
    // 28, 29, 33, -10, 12, 0. Moving or removing a row changes what the later ones expect. Resets
    // report a change but no delta.
    const struct
    {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    } cases[] = {
        { "setPan", [&]
          { knob.setPan (30.0f); },
          {} },
        { "writes of the values", [&]
          {
              knob.pan = 20.0f;
              knob.width = 100.0f;
              knob.widthMode = false;
          },
          {} },
        { "drag", [&]
          {
              press ({ 30.0f, 30.0f });
              drag ({ 40.0f, 30.0f });
              release ({ 40.0f, 30.0f });
          },
          { "pan=28", "panChange", "panDelta" } },
        { "key", [&]
          { knob.keyPressed (key (juce::KeyPress::rightKey)); },
          { "pan=29", "panChange", "panDelta" } },
        { "Shift + wheel", [&]
          { wheel ({ 30.0f, 30.0f }, notch (1.0f), shift); },
          { "pan=33", "panChange", "panDelta" } },
        { "typed", [&]
          { typed ("L10"); },
          { "pan=-10", "panChange", "panDelta" } },
        { "assistive", [&]
          { knob.createAccessibilityHandler()->getValueInterface()->setValue (12.4); },
          { "pan=12", "panChange", "panDelta" } },
        { "double-click reset", [&]
          { knob.mouseDoubleClick (mouseAt (knob, { 30.0f, 30.0f }, left, 2)); },
          { "pan=0", "panChange" } },
        { "Stereo Pan from the menu", [&]
          {
              // Starts below full width so that entering Stereo Pan has a width to move. That move
              // is reported before the mode and without an onWidthChange.
              knob.width = 40.0f;
              knob.handleMenuResult (2);
          },
          { "width=100", "mode=1", "modeChange" } },
        { "vertical drag in Stereo Pan", [&]
          {
              press ({ 30.0f, 30.0f });
              drag ({ 30.0f, 20.0f });
              release ({ 30.0f, 20.0f });
          },
          { "width=92", "widthChange", "widthDelta" } },
        { "width reset from the menu", [&]
          { knob.handleMenuResult (4); },
          { "width=100", "widthChange" } },
        { "Balance from the menu", [&]
          { knob.handleMenuResult (1); },
          { "mode=0", "modeChange" } },
        { "a key at the end", [&]
          {
              // setPan is silent, and the key then has no room to move, so nothing at all may be
              // heard.
              knob.setPan (100.0f);
              knob.keyPressed (key (juce::KeyPress::rightKey));
          },
          {} },
    };
    for (const auto& c : cases)
    {
        heard.clear();
        c.act();
        EXPECT_EQ (heard, c.expected) << c.what;
    }
}
