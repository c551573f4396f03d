// Edits in the envelope shaper's and the harmoniser's editors reach their
// effect: a node drag on the curve, a wheel step and a typed value on a knob,
// each read back from the effect; the frame's Undo restores and Redo
// re-applies, and the curve and the knobs follow on the next slow refresh.

#include "tests/ui/editors/EditorTestKit.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/editors/EnvShaperEditor.h"
#include "ui/editors/HarmonizerEditor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace editortest;

namespace
{
// One knob to test. It is found through a function because the editor, and with it the knob,
// exists only once the test has built its frame.
struct Row
{
    int code;
    int param;
    std::function<EffectKnob*(juce::Component&)> knob;
    /** Timer ticks of one slow refresh. */
    int ticksToFollow;
    double typed;
};

// Finds the knob by its parameter number, not its place in the editor. An editor of another type
// makes the reference cast throw; a number no cell has gives null.
template <typename Editor>
EffectKnob* knobOf (juce::Component& editor, int param)
{
    for (auto* cell : dynamic_cast<Editor&> (editor).knobs)
        if (cell->param == param)
            return &cell->knob;
    return nullptr;
}

// The two effects differ in their refresh: the rows with code 20 need 10 ticks to follow, those
// with code 17 need 15.
const Row rows[] = {
    { 20, 2, [] (juce::Component& e)
      { return knobOf<EnvShaperEditor> (e, 2); },
      10, 62.0 },
    { 20, 3, [] (juce::Component& e)
      { return knobOf<EnvShaperEditor> (e, 3); },
      10, 12.5 },
    { 17, 21, [] (juce::Component& e)
      { return knobOf<HarmonizerEditor> (e, 21); },
      15, 75.0 },
    { 17, 26, [] (juce::Component& e)
      { return knobOf<HarmonizerEditor> (e, 26); },
      15, -12.0 },
};

// Calls the timer by hand; an editor that is no timer is left as it is.
void tick (juce::Component& editor, int n)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&editor))
        for (int i = 0; i < n; ++i)
            timer->timerCallback();
}
} // namespace

TEST (PitchTimeEditorEdits, wheelStepsAndTypedValuesReachTheEffectAndUndoFollows)
{
    // The factories must be installed before the frame is built, or it would not get the dedicated
    // editors these tests cast to.
    installDedicatedEffectEditors();
    for (const auto& row : rows)
    {
        // Puts code and parameter into one number for failure messages: 2003 is code 20, parameter
        // 3.
        SCOPED_TRACE (row.code * 100 + row.param);
        auto fx = makePrepared (row.code);
        Framed framed (*fx);
        auto* editor = framed.editor();
        ASSERT_NE (editor, nullptr);
        if (auto* timer = dynamic_cast<juce::Timer*> (editor))
            timer->stopTimer();
        framed.settle();
        auto* knob = row.knob (*editor);
        ASSERT_NE (knob, nullptr);
        const float start = fx->getParam (row.param);

        const auto centre = knob->getLocalBounds().getCentre().toFloat();
        drag (*knob, centre, { centre + juce::Point<float> (-10.0f, 10.0f), centre + juce::Point<float> (-20.0f, 20.0f) });
        const float dragged = fx->getParam (row.param);
        EXPECT_NE (dragged, start);
        // Effect and knob are compared after each kind of edit, as a knob that moves alone would
        // look right on screen.
        EXPECT_NEAR (dragged, knob->getValue(), 1e-4);

        knob->mouseWheelMove (mouse (*knob, centre), wheel (-0.5f));
        const float wheeled = fx->getParam (row.param);
        EXPECT_NE (wheeled, dragged);
        EXPECT_NEAR (wheeled, knob->getValue(), 1e-4);

        knob->applyTypedValue (row.typed);
        const float typed = fx->getParam (row.param);
        EXPECT_NEAR (typed, row.typed, 1e-4);

        // The frame needs this time to collect the edits into its undo stack.
        framed.settle();
        ASSERT_FALSE (framed.undo().undoStack.empty());
        framed.frame.stepUndo (false);
        const float undone = fx->getParam (row.param);
        // Only a difference from the typed value is asked for, which leaves open how many of the
        // three edits one step takes back.
        EXPECT_NE (undone, typed);
        // Undo writes to the effect, and the knob learns of it on the slow refresh.
        tick (*editor, row.ticksToFollow);
        EXPECT_NEAR (knob->getValue(), undone, 1e-4);
        framed.frame.stepUndo (true);
        EXPECT_NEAR (fx->getParam (row.param), typed, 1e-4);
        tick (*editor, row.ticksToFollow);
        EXPECT_NEAR (knob->getValue(), typed, 1e-4);
    }
}

TEST (PitchTimeEditorEdits, aNodeDragReachesTheEffectAndTheCurveFollowsUndo)
{
    installDedicatedEffectEditors();
    auto fx = makePrepared (20);
    Framed framed (*fx);
    auto* editor = dynamic_cast<EnvShaperEditor*> (framed.editor());
    ASSERT_NE (editor, nullptr);
    editor->stopTimer();
    framed.settle();
    auto& view = editor->curveView;
    constexpr int P1 = EnvShaperEffect::firstPointParam;
    // A copy, taken before the drag, so the curve after Undo can be compared point by point.
    const auto before = view.levels;

    // The Kick curve's last node, at the end of the cycle, dragged down to half.
    const auto& last = view.nodes.back();
    drag (view, view.nodePosition (last), { { view.screenX (1.0f), view.screenY (0.5f) } });
    // Parameters hold percent and the view holds fractions: 0.5 on the curve is 50 here, in the
    // 64th point.
    EXPECT_NEAR (fx->getParam (P1 + 63), 50.0f, 0.5f);
    // The drag also changes this parameter from 0 to 1, and a single Undo has to take back both it
    // and the points.
    EXPECT_EQ (fx->getParam (EnvShaperEffect::curveResParam), 1.0f);

    framed.settle();
    framed.frame.stepUndo (false);
    EXPECT_EQ (fx->getParam (EnvShaperEffect::curveResParam), 0.0f);
    tick (*editor, 10);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR (view.levels[i], before[i], 1e-6f) << i;
    framed.frame.stepUndo (true);
    tick (*editor, 10);
    // Half a percent of slack, the same as the 0.5 allowed on the parameter above.
    EXPECT_NEAR (view.levels.back(), 0.5f, 0.005f);
}
