/*
 * Drives the knob and the fader by calling their key, wheel and mouse handlers directly and
 * comparing the value, text or announcement that results. Most knob tests build a fresh control
 * from a parameter description, send it events from ControlEvents.h and read getValue; tables of
 * rows cover the arithmetic. The settings reverseWheel and knobDragVertical and the announcement
 * sink are shared beyond a single test, so a test that changes one puts it back. The last test
 * covers the map from controls to parameter paths.
 */
#include "ControlEvents.h"

#include "platform/A11y.h"
#include "ui/controls/EffectFader.h"
#include "ui/controls/EffectKnob.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/KnobFlags.h"
#include "ui/controls/ValueEntryBox.h"
#include "ui/look/text/Translation.h"

#include "tests/control/FakeLearnHost.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace
{
// Only the range is required. A step of 0 stands for a parameter without a step of its own, which
// the tests below expect to move in tenths or by a share of the range.
ParamInfo param (float min, float max, float step = 0.0f, float def = 0.0f, float centre = 0.0f)
{
    ParamInfo p;
    p.name = "Gain";
    p.min = min;
    p.max = max;
    p.def = def;
    p.step = step;
    p.centre = centre;
    return p;
}

// Holds a knob with a counter of its value changes. The start value is set with
// dontSendNotification and before the callback is attached, so the count begins at 0 and covers
// only what the test does. The callback captures this, so a Knob has to stay where it was built.
struct Knob
{
    explicit Knob (const ParamInfo& p, double start) : knob (p)
    {
        knob.setBounds (0, 0, 44, 44);
        knob.setValue (start, juce::dontSendNotification);
        knob.onValueChange = [this]
        { ++notifications; };
    }
    EffectKnob knob;
    int notifications = 0;
};
} // namespace

// With the centre at 1000 in a range of 20 to 20000, the value 1000 has to sit at proportion 0.5,
// although on a linear scale it would be near 0.05. A centre equal to the maximum cannot be mapped
// to the middle, so that knob stays linear and 5 of 10 is at 0.5.
TEST (EffectKnob, skewCentreSitsAtMidTravel)
{
    EffectKnob knob (param (20.0f, 20000.0f, 0.0f, 1000.0f, 1000.0f));
    EXPECT_NEAR (knob.valueToProportionOfLength (1000.0), 0.5, 1.0e-6);
    EffectKnob linear (param (0.0f, 10.0f, 0.0f, 0.0f, 10.0f)); // centre at the end: no skew
    EXPECT_NEAR (linear.valueToProportionOfLength (5.0), 0.5, 1.0e-9);
}

// With a step of 3, Up takes 12 to 15, and Shift+Up ends at the maximum of 30. In the continuous
// rows Shift moves ten times as far (5 to 15 instead of 5 to 6) and Command a tenth as far (5 to
// 5.1). Combinations the knob does not handle must return false and leave the value alone, so that
// the key can go on to another component.
TEST (EffectKnob, arrowKeysStepByTheDescriptorStepOrByRange)
{
    const struct
    {
        float min, max, step;
        double start;
        int keyCode, mods;
        bool handled;
        double expected;
    } cases[] = {
        { 0, 30, 3, 12, juce::KeyPress::upKey, 0, true, 15 },
        { 0, 30, 3, 12, juce::KeyPress::upKey, shift, true, 30 },
        { 0, 30, 3, 0, juce::KeyPress::downKey, 0, true, 0 },
        { 0, 30, 3, 13, juce::KeyPress::rightKey, 0, true, 15 }, // 16 snaps to 15: kept, a whole step from 13
        { 0, 30, 0.5f, 5, juce::KeyPress::upKey, 0, true, 6 }, // a step below 1 is continuous
        { 0, 30, 0.5f, 5, juce::KeyPress::upKey, shift, true, 15 },
        { 0, 30, 0.5f, 5, juce::KeyPress::upKey, command, true, 5.1 },
        { 0, 30, 0.5f, 5, juce::KeyPress::leftKey, command, false, 5 },
        { 0, 30, 0.5f, 5, juce::KeyPress::upKey, option, false, 5 },
        { 0, 5, 0, 2, juce::KeyPress::upKey, 0, true, 2.1 },
        { 0, 5, 0, 2, juce::KeyPress::downKey, shift, true, 1 },
        { 0, 5, 0, 2, juce::KeyPress::endKey, 0, true, 5 },
        { 0, 5, 0, 2, juce::KeyPress::homeKey, 0, true, 0 },
        { 0, 5, 0, 2, juce::KeyPress::homeKey, shift, false, 2 },
        { 0, 5, 0, 2, juce::KeyPress::returnKey, 0, false, 2 },
    };
    for (const auto& c : cases)
    {
        // A new knob for each row keeps one row's result from becoming the next row's start value.
        Knob k (param (c.min, c.max, c.step), c.start);
        EXPECT_EQ (k.knob.keyPressed (key (c.keyCode, c.mods)), c.handled) << c.min << ".." << c.max << " key " << c.keyCode;
        EXPECT_NEAR (k.knob.getValue(), c.expected, 1.0e-9) << c.min << ".." << c.max << " key " << c.keyCode << " mods " << c.mods;
    }
}

// One notch on 0 to 100 moves 2, and with Command 0.2. On 0 to 1, 2 % is only 0.02, so 0.52 would
// snap back to 0.5 and the wheel would seem dead; the smallest move is therefore one interval,
// giving 0.6.
TEST (EffectKnob, wheelMovesTwoPercentOrOneIntervalAtLeast)
{
    const struct
    {
        float min, max;
        double start;
        int mods;
        float delta;
        double expected;
    } cases[] = {
        { 0, 100, 50, 0, 1.0f, 52 }, // turned away from the user: up
        { 0, 100, 50, 0, -1.0f, 48 },
        { 0, 100, 50, command, 1.0f, 50.2 },
        { 0, 1, 0.5, 0, 1.0f, 0.6 }, // 2 % would snap back: one 0.1 interval instead
    };
    for (const auto& c : cases)
    {
        Knob k (param (c.min, c.max), c.start);
        k.knob.mouseWheelMove (mouseAt (k.knob, { 20, 20 }, juce::ModifierKeys (c.mods)), notch (c.delta));
        EXPECT_NEAR (k.knob.getValue(), c.expected, 1.0e-9) << c.max << " mods " << c.mods;
    }

    // This setting is global, not a member of the knob, so it is reset after the check; otherwise
    // the wheel tests that follow would run reversed.
    reverseWheel = true;
    Knob reversed (param (0, 100), 50);
    reversed.knob.mouseWheelMove (mouseAt (reversed.knob, { 20, 20 }, {}), notch (1.0f));
    EXPECT_NEAR (reversed.knob.getValue(), 48.0, 1.0e-9);
    reverseWheel = false;
}

// Three deltas of 0.05 add up to 0.15, which has to give a single 2 % step and a single
// notification. Treating each event as a notch would end at 56 instead of 52.
TEST (EffectKnob, smoothWheelStepsOnceWhenTheDeltasAddUpToATenthAndMore)
{
    Knob k (param (0, 100), 50);
    for (int i = 0; i < 3; ++i)
        k.knob.mouseWheelMove (mouseAt (k.knob, { 20, 20 }, {}), smooth (0.05f));
    EXPECT_NEAR (k.knob.getValue(), 52.0, 1.0e-9);
    EXPECT_EQ (k.notifications, 1);
}

// The property sits on the parent, not on the knob. Below such a parent a plain wheel turn must
// leave the value at exactly 50, and only Shift+wheel turns the knob, by the usual 2 %.
TEST (EffectKnob, fxChainContentPassesThePlainWheelOn)
{
    juce::Component chain;
    chain.getProperties().set ("fxChainShiftWheel", true);
    Knob k (param (0, 100), 50);
    chain.addAndMakeVisible (k.knob);
    k.knob.mouseWheelMove (mouseAt (k.knob, { 20, 20 }, {}), notch (1.0f));
    EXPECT_EQ (k.knob.getValue(), 50.0);
    k.knob.mouseWheelMove (mouseAt (k.knob, { 20, 20 }, juce::ModifierKeys (shift)), notch (1.0f));
    EXPECT_NEAR (k.knob.getValue(), 52.0, 1.0e-9);
}

// Moving 25 px gives 25 / 250 of the range, so 10 of 100. With Command the same 25 px gives 1.
TEST (EffectKnob, dragCoversTheRangeIn250PixelsAndCommandIsTenTimesFiner)
{
    Knob k (param (0, 100), 0);
    int starts = 0, ends = 0;
    k.knob.onDragStart = [&]
    { ++starts; };
    k.knob.onDragEnd = [&]
    { ++ends; };

    k.knob.mouseDown (mouseAt (k.knob, { 10, 20 }, left));
    EXPECT_EQ (k.knob.getValue(), 0.0); // a press changes nothing
    k.knob.mouseDrag (mouseAt (k.knob, { 35, 20 }, left));
    EXPECT_NEAR (k.knob.getValue(), 10.0, 1.0e-9);
    // Command goes down here without any movement. If the whole 25 px since the press were
    // rescaled to the finer rate, the value would fall from 10 to 1; starting again from the
    // current position keeps 10, and the next 25 px add 1 to make 11.
    k.knob.mouseDrag (mouseAt (k.knob, { 35, 20 }, leftCommand)); // re-anchored: no jump
    EXPECT_NEAR (k.knob.getValue(), 10.0, 1.0e-9);
    k.knob.mouseDrag (mouseAt (k.knob, { 60, 20 }, leftCommand));
    EXPECT_NEAR (k.knob.getValue(), 11.0, 1.0e-9);
    k.knob.mouseUp (mouseAt (k.knob, { 60, 20 }, left));
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (ends, 1);

    // The direction is switched between two gestures, before the new press. The drag then starts
    // from the value 11, and 25 px upwards (y from 40 to 15) add 10 to make 21.
    knobDragVertical = true;
    k.knob.mouseDown (mouseAt (k.knob, { 10, 40 }, left));
    k.knob.mouseDrag (mouseAt (k.knob, { 10, 15 }, left)); // up raises
    EXPECT_NEAR (k.knob.getValue(), 21.0, 1.0e-9);
    k.knob.mouseUp (mouseAt (k.knob, { 10, 15 }, left));
    knobDragVertical = false;
}

// The default comes from defaultValueFn when one is set (70) and otherwise from the parameter's
// own default (30). The drag that follows covers 50 px, which would add 20 if it were not
// suppressed until the button is released.
TEST (EffectKnob, optionClickTakesTheDefaultAndTheFollowingDragDoesNothing)
{
    Knob k (param (0, 100, 0, 30), 50);
    k.knob.defaultValueFn = []
    { return 70.0; };
    k.knob.mouseDown (mouseAt (k.knob, { 10, 20 }, leftOption));
    EXPECT_EQ (k.knob.getValue(), 70.0);
    k.knob.mouseDrag (mouseAt (k.knob, { 60, 20 }, leftOption));
    EXPECT_EQ (k.knob.getValue(), 70.0);
    k.knob.mouseUp (mouseAt (k.knob, { 60, 20 }, left));

    k.knob.defaultValueFn = nullptr;
    k.knob.mouseDown (mouseAt (k.knob, { 10, 20 }, leftOption));
    EXPECT_EQ (k.knob.getValue(), 30.0);
    k.knob.mouseUp (mouseAt (k.knob, { 10, 20 }, left));

    // A right click does not drag either, and its release clears the flag for the next drag.
    k.knob.mouseDown (mouseAt (k.knob, { 10, 20 }, right));
    k.knob.mouseDrag (mouseAt (k.knob, { 60, 20 }, right));
    EXPECT_EQ (k.knob.getValue(), 30.0);
    k.knob.mouseUp (mouseAt (k.knob, { 60, 20 }, right));
    k.knob.mouseDown (mouseAt (k.knob, { 10, 20 }, left));
    // This plain drag shows that the suppression ended with the last release: 25 px add 10 to the
    // 30 left by the second Option click.
    k.knob.mouseDrag (mouseAt (k.knob, { 35, 20 }, left));
    EXPECT_NEAR (k.knob.getValue(), 40.0, 1.0e-9);
    k.knob.mouseUp (mouseAt (k.knob, { 35, 20 }, left));
}

// The owner makes the knob's parent an effect owner, and ownedEffect may return null here because
// only the request itself is counted. The learn host records a request on a right press, while a
// left press with Command must not reach it.
TEST (EffectKnob, ctrlClickIsACommandPressNotAContextClick)
{
    struct Owner : juce::Component, FaderMidi::FxOwner
    {
        InsertEffect* ownedEffect() override { return nullptr; }
    } owner;
    Knob k (param (0, 100), 50);
    owner.addAndMakeVisible (k.knob);

    FakeLearnHost learnHost;
    k.knob.mouseDown (mouseAt (k.knob, { 10, 20 }, leftCommand));
    EXPECT_TRUE (learnHost.fxParamsAsked.empty());
    k.knob.mouseUp (mouseAt (k.knob, { 10, 20 }, left));
    k.knob.mouseDown (mouseAt (k.knob, { 10, 20 }, right));
    EXPECT_EQ (learnHost.fxParamsAsked.size(), 1u);
    k.knob.mouseUp (mouseAt (k.knob, { 10, 20 }, right));
}

// The range is written with the parameter's decimals and unit. With choices the numbers mean
// nothing to a user, so the first line holds the name alone, and the value 1.0 is shown as the
// second choice, "B". Typing "off" gives the minimum, -24.
TEST (EffectKnob, tooltipShowsTheRangeUnlessTheParameterHasChoices)
{
    auto p = param (-24, 24);
    p.unit = "dB";
    p.decimals = 1;
    EffectKnob gain (p);
    EXPECT_TRUE (gain.getTooltip().startsWith ("Gain  (-24.0 .. 24.0 dB)\n")) << gain.getTooltip();

    p.choices = "A|B";
    EffectKnob choice (p);
    EXPECT_TRUE (choice.getTooltip().startsWith ("Gain\n")) << choice.getTooltip();
    EXPECT_EQ (choice.getTextFromValue (1.0), "B");
    EXPECT_EQ (gain.getValueFromText ("off"), -24.0);
}

// Without a step the value rounds to a tenth, so 1.56 becomes 1.6. With a step of 3, 13 goes to
// the nearest multiple, 12. Values outside the range end at its limits: 200 gives 30 and -5 gives
// 0.
TEST (EffectKnob, typedValuesSnapToTheStepOrATenth)
{
    const struct
    {
        float step;
        double typed, expected;
    } cases[] = { { 0, 1.5, 1.5 }, { 0, 1.56, 1.6 }, { 3, 13, 12 }, { 3, 200, 30 }, { 3, -5, 0 }, { 0, 29.97, 30 } };
    for (const auto& c : cases)
    {
        Knob k (param (0, 30, c.step), 6);
        k.knob.applyTypedValue (c.typed);
        EXPECT_NEAR (k.knob.getValue(), c.expected, 1.0e-9) << c.typed;
    }
}

// The announcement is the title followed by the value as the fader itself formats it, so the
// expected text is built with getTextFromValue and not written out. The recording sink takes the
// place of the current one for the duration of the test.
TEST (EffectFader, deleteResetsAndAnnouncesAtMediumPriority)
{
    A11y::RecordingSink sink;
    auto* previous = A11y::setSink (&sink);

    EffectFader fader;
    fader.setRange (-12.0, 12.0, 0.1);
    fader.setTextValueSuffix (" dB");
    fader.setTitle ("Band 3");
    fader.defaultValue = 2.0;
    fader.setValue (5.0, juce::dontSendNotification);

    EXPECT_TRUE (fader.keyPressed (key (juce::KeyPress::deleteKey)));
    EXPECT_NEAR (fader.getValue(), 2.0, 1.0e-9);
    ASSERT_EQ (sink.entries.size(), 1u);
    EXPECT_EQ (sink.entries[0].text, "Band 3 " + fader.getTextFromValue (2.0));
    EXPECT_EQ (sink.entries[0].priority, 50);

    fader.setValue (5.0, juce::dontSendNotification);
    // With Shift the key is not a reset: the value stays at 5 and the sink still holds just the
    // one entry from before.
    fader.keyPressed (key (juce::KeyPress::deleteKey, shift)); // the framework's key handling
    EXPECT_NEAR (fader.getValue(), 5.0, 1.0e-9);
    EXPECT_EQ (sink.entries.size(), 1u);

    EXPECT_TRUE (fader.getTooltip().startsWith ("Band 3\nDrag: 0.1 steps."));
    A11y::setSink (previous);
}

// The default of 40 lies outside -12 to 12, so the click has to give 12. The fader has a real size
// and the drag covers 80 px, so an unsuppressed drag would visibly change the value.
TEST (EffectFader, optionClickSetsTheDefaultAndTheDragIsSuppressed)
{
    EffectFader fader;
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setRange (-12.0, 12.0, 0.1);
    fader.setBounds (0, 0, 30, 200);
    fader.defaultValue = 40.0; // clamped to the range
    fader.setValue (0.0, juce::dontSendNotification);
    fader.mouseDown (mouseAt (fader, { 15, 100 }, leftOption));
    EXPECT_EQ (fader.getValue(), 12.0);
    fader.mouseDrag (mouseAt (fader, { 15, 180 }, leftOption));
    EXPECT_EQ (fader.getValue(), 12.0);
    fader.mouseUp (mouseAt (fader, { 15, 180 }, left));
}

// keepDecimal only matters for whole numbers: 0 is shown as "0.0" or "0", while 0.25 keeps both
// decimals either way. The range is set without an interval, so 0.25 is not rounded before it is
// shown.
TEST (EffectFader, returnOpensTheEntryBoxWithTheNumberText)
{
    const struct
    {
        double value;
        int keepDecimal;
        const char* expected;
    } cases[] = { { 0.0, 1, "0.0" }, { 0.0, 0, "0" }, { 0.25, 1, "0.25" }, { 0.25, 0, "0.25" } };

    for (const auto& c : cases)
    {
        juce::Component window;
        window.setBounds (100, 100, 200, 200);
        window.addToDesktop (0);
        window.setVisible (true);
        EffectFader fader;
        fader.setRange (-1.0, 1.0);
        fader.setBounds (10, 10, 30, 150);
        window.addAndMakeVisible (fader);
        fader.keepDecimal = c.keepDecimal;
        fader.setValue (c.value, juce::dontSendNotification);

        EXPECT_TRUE (fader.keyPressed (key (juce::KeyPress::returnKey)));
        auto* popup = GlassPopup::current();
        ASSERT_NE (popup, nullptr);
        auto* box = dynamic_cast<ValueEntryBox*> (popup->getContent());
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getEditor().getText(), c.expected);

        // The typed text uses a decimal comma and carries a unit, and both have to be accepted as
        // 0.5. The false argument keeps setText from sending a change message; finish is what
        // applies the entry.
        box->getEditor().setText ("0,5 dB", false);
        box->finish (true);
        EXPECT_NEAR (fader.getValue(), 0.5, 1.0e-9);
        // The popup goes away through the message loop, not at once. Waiting for that keeps the
        // next row from finding this row's popup as the current one, and lets it close while the
        // window and the fader still exist.
        testkit::pumpUntil ([]
                            { return GlassPopup::current() == nullptr; });
    }
}

// Attaching the same control again replaces its path, so "Gain" takes over from "Mix", while the
// other control's path is untouched.
TEST (ParamClicker, keepsOnePathPerControlAndForgetsDeletedControls)
{
    FaderMidi::ParamClicker clicker;
    auto button = std::make_unique<juce::TextButton>();
    juce::TextButton other;
    clicker.attach (*button, "Mix");
    clicker.attach (*button, "Gain");
    clicker.attach (other, "__bypass");
    EXPECT_EQ (clicker.pathOf (*button), "Gain");
    EXPECT_EQ (clicker.pathOf (other), "__bypass");
    const auto* gone = button.get();
    button.reset();
    EXPECT_EQ (clicker.pathOf (*gone), "");
}
