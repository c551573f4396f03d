// The tape stop editor: the speed graph's geometry, hit test and drags (a
// slow drag moves as far as a fast one), the curve drag, the read-outs, the
// STOP button in Hold and Toggle modes, the state announcements, and the
// live dot following the real effect through rendered audio.

#include "ui/editors/TapeStopEditor.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/editors/EditorTestKit.h"

#include <gtest/gtest.h>

using namespace editortest;
using TapeStopUi::SpeedGraph;

namespace
{
/** A click as the button delivers it (its click message is posted). */
void click (juce::Button& b)
{
    // The click handler runs from the message queue, so the queue is pumped here; otherwise the
    // next getParam would still read the old value.
    b.triggerClick();
    testkit::pumpPostedCalls();
}

// Positions in the effect's parameter list, as getParam and setParamClamped take them. The knob
// cells count differently: Start Time is parameter 6 but sits in cell 3.
constexpr int stopParam = 0, triggerParam = 1, stopTimeParam = 3, curveParam = 4, holdParam = 5, startTimeParam = 6;

// Owns the effect and an editor on it. The member order matters: effect is a reference into fx and
// the editor is built on effect, so fx has to be initialised first and destroyed last. With the
// timer stopped, a tick happens only where a test calls timerCallback itself.
struct Fixture
{
    // The cast to a reference throws std::bad_cast if code 46 yields another class, so a wrong
    // effect ends the test before an editor exists.
    Fixture() : fx (makePrepared (46)), effect (dynamic_cast<TapeStopEffect&> (*fx)), editor (effect) { editor.stopTimer(); }
    std::unique_ptr<InsertEffect> fx;
    TapeStopEffect& effect;
    TapeStopEditor editor;
};

const juce::Rectangle<float> graphArea { 20.0f, 32.0f, 500.0f, 208.0f };
} // namespace

TEST (TapeStopGraph, squaresSitOnTheEnvelopeMarks)
{
    // Stop, hold and start of 1 s each sum to 3 s. The pad on each side is 0.12 x 3 = 0.36 s, and
    // the total is 3 + 2 x 0.36 = 3.72 s.
    const SpeedGraph g (graphArea, 1.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_NEAR (g.pad, 0.36f, 1e-5);
    EXPECT_NEAR (g.total, 3.72f, 1e-5);
    // Running sums of the pad and the three times: 0.36, then 1 s further for each square.
    const float marks[] = { 0.36f, 1.36f, 2.36f, 3.36f };
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (g.square (k).x, g.px + g.pw * marks[k] / 3.72f, 1e-3) << k;
    // Full speed is the top edge of the plot and standstill the bottom edge, so the outer squares
    // sit high and square 1 sits low.
    EXPECT_EQ (g.square (0).y, g.py);
    EXPECT_EQ (g.square (1).y, g.py + g.ph);
    EXPECT_EQ (g.square (3).y, g.py);
    // Curve 50 gives the exponent 2: the stop ramp is at 0.75 halfway.
    const SpeedGraph bent (graphArea, 1.0f, 1.0f, 1.0f, 50.0f);
    // The exponent is 2^(curve / 50), so curve 0 gives 1 and a straight ramp. The falling ramp is
    // 1 - t^exponent, with t running from 0 to 1: at t = 0.5 that is 1 - 0.25 = 0.75.
    EXPECT_NEAR (bent.exponent, 2.0f, 1e-5);
    const auto mid = bent.x (bent.t0 + 0.5f);
    EXPECT_TRUE (bent.onSlope ({ mid, bent.speedY (0.75f) }));
    // A speed of 0.5 is where the straight ramp of curve 0 would pass, so this fails if the hit
    // test ignores the bend.
    EXPECT_FALSE (bent.onSlope ({ mid, bent.speedY (0.5f) }));
}

TEST (TapeStopGraph, theHitTestPicksTheNearestSquareAndSquareOneOnATie)
{
    // The short hold brings squares 1 and 2 close together. The total is 2.05 x 1.24 = 2.542 s, so
    // on a plot 500 pixels wide 0.05 s would be only 9.8 pixels.
    const SpeedGraph g (graphArea, 1.0f, 0.05f, 1.0f, 0.0f);
    const auto s1 = g.square (1), s2 = g.square (2);
    // A point 10.9 pixels from both squares 1 and 2 (they lie on one line).
    const float half = (s2.x - s1.x) / 2.0f;
    // With a larger half the root below would be taken of a negative number and the tie point
    // would be NaN.
    ASSERT_LT (half, 10.9f);
    // Pythagoras: half a gap sideways and this much upwards gives a distance of 10.9 to both
    // squares, just inside the hit radius.
    const juce::Point<float> tie (s1.x + half, s1.y - std::sqrt (10.9f * 10.9f - half * half));
    EXPECT_NEAR (tie.getDistanceFrom (s1), tie.getDistanceFrom (s2), 1e-3);
    EXPECT_EQ (g.hitSquare (tie), 1);
    // Two pixels to the right of square 2 is still within reach of square 1 as well, so being
    // nearer has to decide, not being first.
    EXPECT_EQ (g.hitSquare (s2 + juce::Point<float> (2.0f, 0.0f)), 2);
    EXPECT_EQ (g.hitSquare (g.square (3)), 3);
    // A distance of exactly 11 already misses, so the comparison is strict. The result 0 means
    // that no square was hit.
    EXPECT_EQ (g.hitSquare (s1 + juce::Point<float> (0.0f, -11.0f)), 0) << "the radius is 11";
    // Without a hold, squares 1 and 2 lie on the same point. The tie goes to 1, so a press there
    // drags Stop Time, not Hold.
    const SpeedGraph noHold (graphArea, 1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ (noHold.hitSquare (noHold.square (2)), 1);
}

TEST (TapeStopGraph, squareDragsAreMeasuredFromThePressAndRoundedOnce)
{
    // Both paths end at the same point and must give the same value. Ten pixels are worth about
    // 0.05 s here, so one pixel is about 0.005 s. Rounding each small step to hundredths and
    // adding it to the last result would let the slow path drift away from 1.05.
    for (const bool slow : { false, true })
    {
        SCOPED_TRACE (slow ? "ten 1 px steps" : "one 10 px step");
        Fixture f;
        f.fx->setParamClamped (stopTimeParam, 1.0f);
        f.fx->setParamClamped (holdParam, 0.5f);
        f.fx->setParamClamped (startTimeParam, 0.4f); // S + H + R = 1.9, T = 2.356
        // Taken after the three times are set, because they decide where the square lies.
        const auto from = f.editor.graph().square (1);
        std::vector<juce::Point<float>> path;
        for (int i = 1; i <= 10; ++i)
            if (slow || i == 10)
                path.push_back (from + juce::Point<float> ((float) i, 0.0f));
        // The press records what is dragged and from where; the mode is 1 for square 1 and returns
        // to 0 at the release.
        f.editor.mouseDown (mouse (f.editor, from));
        EXPECT_EQ (f.editor.dragMode, 1);
        for (auto p : path)
            f.editor.mouseDrag (mouse (f.editor, p, leftButton, 1, from));
        f.editor.mouseUp (mouse (f.editor, path.back(), {}, 1, from));
        EXPECT_NEAR (f.fx->getParam (stopTimeParam), 1.05f, 1e-5);
        EXPECT_EQ (f.editor.dragMode, 0);
        EXPECT_TRUE (f.editor.speedGraph.getDescription().contains ("Stop time 1.05 seconds"));
    }
    // Hold and Start Time drag the same way; the ends of the range hold.
    Fixture f;
    f.fx->setParamClamped (holdParam, 0.3f);
    const auto hold = f.editor.graph().square (2);
    // 400 pixels to the left is far more than 0.3 s, so the value has to stop at zero instead of
    // going negative.
    drag (f.editor, hold, { hold + juce::Point<float> (-400.0f, 0.0f) });
    EXPECT_EQ (f.fx->getParam (holdParam), 0.0f);
    // The graph is asked for again because the hold has just changed, which moves square 3 and
    // rescales the time axis.
    const auto start = f.editor.graph().square (3);
    drag (f.editor, start, { start + juce::Point<float> (40.0f, 0.0f) });
    EXPECT_GT (f.fx->getParam (startTimeParam), 0.4f);
    EXPECT_EQ (f.editor.knobs.cells[3]->knob.getValue(), (double) f.fx->getParam (startTimeParam)) << "the knobs follow";
}

TEST (TapeStopGraph, aCurveDragFollowsTheMidpointAndStaysInRange)
{
    Fixture f;
    f.fx->setParamClamped (curveParam, 95.0f);
    const auto g = f.editor.graph();
    // The point on the falling ramp halfway through the stop. At curve 95 the exponent is 2^1.9 =
    // 3.73, so the speed there is 1 - 0.5^3.73 = 0.925.
    const auto on = juce::Point<float> (g.x (g.t0 + 0.5f * g.s), g.speedY (1.0f - std::pow (0.5f, g.exponent)));
    f.editor.mouseDown (mouse (f.editor, on));
    ASSERT_EQ (f.editor.dragMode, 4);
    // The height of the ramp's midpoint as a function of the curve: 0.5 at curve 0, 0.75 at curve
    // 50.
    const auto mid = [] (double c)
    { return 1.0 - std::pow (2.0, -std::pow (2.0, c / 50.0)); };
    // The slope tells how far the midpoint moves per unit of curve: (0.895 - 0.925) / -10 = 0.003.
    // A step of ten upwards from 95 would leave the range, which ends at 100.
    EXPECT_NEAR (f.editor.curveSlope, (mid (85.0) - mid (95.0)) / -10.0, 1e-6) << "measured towards 85";
    // Screen y grows downwards, so dragging down lowers the midpoint speed and with it the curve.
    f.editor.mouseDrag (mouse (f.editor, on + juce::Point<float> (0.0f, 300.0f), leftButton, 1, on));
    const float down = f.fx->getParam (curveParam);
    EXPECT_GE (down, -100.0f);
    EXPECT_LT (down, 95.0f);
    // The same drag goes on to the other side and is still measured from the press point, not from
    // the last position.
    f.editor.mouseDrag (mouse (f.editor, on + juce::Point<float> (0.0f, -300.0f), leftButton, 1, on));
    EXPECT_LE (f.fx->getParam (curveParam), 100.0f);
    // The curve is written in whole numbers.
    EXPECT_EQ (f.fx->getParam (curveParam), std::round (f.fx->getParam (curveParam)));
    f.editor.mouseUp (mouse (f.editor, on, {}, 1, on));

    // A popup click or a point outside the graph starts nothing.
    f.editor.mouseDown (mouse (f.editor, on, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (f.editor.dragMode, 0);
    f.editor.mouseDown (mouse (f.editor, { 600.0f, 300.0f }));
    EXPECT_EQ (f.editor.dragMode, 0);
}

TEST (TapeStopGraph, readOutsAndStateNames)
{
    // The text is 12 x log2(speed) in semitones, so half speed is -12.0. At 0.01 the formula would
    // give about -79.7, but so low a speed already reads as -inf, as does zero, whose logarithm is
    // not finite.
    EXPECT_EQ (TapeStopUi::pitchText (0.01f), "-inf");
    EXPECT_EQ (TapeStopUi::pitchText (0.0f), "-inf");
    EXPECT_EQ (TapeStopUi::pitchText (0.5f), "-12.0");
    EXPECT_EQ (TapeStopUi::pitchText (1.0f), "0.0");
    // States 3 and 4 share one name, and 7, which is no known state, falls back to Running.
    const std::pair<int, const char*> names[] = { { 0, "Running" }, { 1, "Stopping" }, { 2, "Stopped" }, { 3, "Starting" }, { 4, "Starting" }, { 7, "Running" } };
    for (const auto& [state, name] : names)
        EXPECT_EQ (TapeStopUi::stateName (state), name) << state;
}

TEST (TapeStopButton, holdModeHoldsWhilePressedAndToggleModeSwitches)
{
    Fixture f;
    // Collects what is announced from here on; the checks on the first and last entries rely on
    // nothing having been said before the press.
    Announcements spoken;
    auto& stop = f.editor.stopButton;
    const auto at = stop.getLocalBounds().getCentre().toFloat();
    f.fx->setParamClamped (triggerParam, 0.0f);
    // Called directly, so the parameter is written by the press itself and no message has to be
    // pumped first.
    stop.mouseDown (mouse (stop, at));
    EXPECT_EQ (f.fx->getParam (stopParam), 1.0f);
    EXPECT_TRUE (stop.getToggleState());
    stop.onClick(); // the click the release delivers is not a toggle while held
    EXPECT_EQ (f.fx->getParam (stopParam), 1.0f);
    stop.mouseUp (mouse (stop, at, {}));
    EXPECT_EQ (f.fx->getParam (stopParam), 0.0f);
    EXPECT_FALSE (stop.getToggleState());
    // Guards the access to the first entry. At least two are asked for, not exactly two, so
    // further announcements in between are allowed.
    ASSERT_GE (spoken.sink.entries.size(), 2u);
    EXPECT_EQ (spoken.sink.entries[0].text, "Stop on");
    EXPECT_EQ (spoken.sink.entries.back().text, "Stop off");

    // In Toggle mode the click does the work, each one flipping the parameter, so the helper that
    // pumps the message is used here.
    f.fx->setParamClamped (triggerParam, 1.0f);
    click (stop);
    EXPECT_EQ (f.fx->getParam (stopParam), 1.0f);
    click (stop);
    EXPECT_EQ (f.fx->getParam (stopParam), 0.0f);

    // A right-click belongs to the learn menu in every mode.
    for (float mode : { 0.0f, 1.0f })
    {
        // The parameter is still 0 from the clicks above; a press that got through in either mode
        // would show as 1.
        f.fx->setParamClamped (triggerParam, mode);
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        stop.mouseDown (mouse (stop, at, right));
        stop.mouseUp (mouse (stop, at, right));
        EXPECT_EQ (f.fx->getParam (stopParam), 0.0f) << mode;
    }
}

TEST (TapeStopEditor, theFirstTickAnnouncesTheStateAndTheLiveDotReachesTheStandstill)
{
    Fixture f;
    Announcements spoken;
    // The first tick has no earlier state to compare with, so it speaks even though the effect has
    // been running all along.
    f.editor.timerCallback();
    ASSERT_EQ (spoken.sink.entries.size(), 1u);
    EXPECT_EQ (spoken.sink.entries[0].text, "Running");
    EXPECT_EQ (spoken.sink.entries[0].priority, 50);
    EXPECT_TRUE (f.editor.stopButton.getDescription().endsWith ("Now: Running, speed 100 percent."));
    // At full speed with nothing stopping, there is no position on the graph to mark, so the
    // optional is empty.
    EXPECT_FALSE (f.editor.liveDot().has_value());
    f.editor.timerCallback();
    EXPECT_EQ (spoken.sink.entries.size(), 1u) << "no change, nothing said";

    // Stop held through rendered audio: the effect slows to a standstill.
    f.fx->setParamClamped (stopTimeParam, 0.2f);
    // Four seconds of hold outlast the two seconds rendered at most, so the dot cannot run past
    // the standstill stretch before it is checked.
    f.fx->setParamClamped (holdParam, 4.0f);
    auto& stop = f.editor.stopButton; // pressed and held in Hold mode
    const auto at = stop.getLocalBounds().getCentre().toFloat();
    stop.mouseDown (mouse (stop, at));
    ASSERT_EQ (f.fx->getParam (stopParam), 1.0f);
    const auto tone = testkit::sine (440.0, 48000.0, 512, 0.5f);
    bool sawStopped = false;
    // A block of 512 samples at 48 kHz lasts 10.7 ms, so 94 blocks make about one second. The loop
    // ends at the first block that reaches standstill.
    for (int block = 0; block < 94 * 2 && ! sawStopped; ++block) // up to two seconds
    {
        feed (*f.fx, tone);
        // A tick every third block is one per 32 ms of audio, so the editor watches the slowdown
        // while it happens.
        if (block % 3 == 0)
            f.editor.timerCallback();
        // Read from the effect itself, so the loop does not depend on what the editor has noticed.
        // State 2 is Stopped.
        sawStopped = f.effect.currentState() == 2;
    }
    ASSERT_TRUE (sawStopped);
    // The loop can end on a block without a tick; this one lets the editor see the standstill
    // before it is questioned.
    f.editor.timerCallback();
    const auto g = f.editor.graph();
    const auto dot = f.editor.liveDot();
    ASSERT_TRUE (dot.has_value());
    EXPECT_NEAR (dot->y, g.py + g.ph, 1.0f);
    // The standstill lasts from t1 to t2, and one pixel of slack covers rounding at both ends.
    EXPECT_GE (dot->x, g.x (g.t1) - 1.0f);
    EXPECT_LE (dot->x, g.x (g.t2) + 1.0f);
    bool announcedStopped = false;
    for (const auto& e : spoken.sink.entries)
        announcedStopped = announcedStopped || e.text == "Stopped";
    EXPECT_TRUE (announcedStopped);
    EXPECT_TRUE (f.editor.speedGraph.getDescription().startsWith ("Speed 0 percent, Stopped."));
    // The release clears the parameter, but no audio is rendered after it, so the picture below
    // still shows the standstill.
    stop.mouseUp (mouse (stop, at, {}));
    EXPECT_EQ (f.fx->getParam (stopParam), 0.0f);

    // The dot is drawn white on the standstill.
    const auto image = render (f.editor);
    // Two pixels above the centre is still inside the dot.
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (dot->x), juce::roundToInt (dot->y) - 2).getRed(), 255);
}

TEST (TapeStopEditor, theFactoryWantsTheTapeStopClass)
{
    // For an effect of another class the factory returns null, not a substitute editor.
    auto other = makePrepared (45);
    EXPECT_EQ (makeTapeStopEditor (*other), nullptr);
    auto fx = makePrepared (46);
    EXPECT_NE (dynamic_cast<TapeStopEditor*> (makeTapeStopEditor (*fx).get()), nullptr);
}
