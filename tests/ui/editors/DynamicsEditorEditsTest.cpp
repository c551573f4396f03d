// Edits in the dynamics and metering editors reach their effect: a drag, a
// wheel step and a typed value on one control of each editor, read back from
// the effect; the frame's Undo and Redo restore the value and the editor's
// control follows on its next refresh.

#include "tests/ui/editors/EditorTestKit.h"
#include "ui/editors/BusCompEditor.h"
#include "ui/editors/CableOutEditor.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/editors/MeterEditor.h"
#include "ui/editors/MeterSuiteEditor.h"
#include "ui/editors/MultibandCompEditor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace editortest;

namespace
{
struct Row
{
    int code;
    int param;
    /** The control of the parameter in the factory's editor. */
    std::function<juce::Slider*(juce::Component&)> control;
    /** Timer ticks until the editor has pulled every control from the effect. */
    int ticksToFollow;
    double typed;
    /** The output router's faders ignore the wheel. */
    bool wheel = true;
};

const Row rows[] = {
    { 44, 0, [] (juce::Component& e) -> juce::Slider*
      { return &dynamic_cast<BusCompEditor&> (e).knobs.cells[0]->knob; },
      15, -7.5 },
    { 31, 0, [] (juce::Component& e) -> juce::Slider*
      { return &dynamic_cast<CableOutEditor&> (e).gainFaders[0]; },
      1, -12.0, false },
    { 13, 1, [] (juce::Component& e) -> juce::Slider*
      { return &dynamic_cast<MeterEditor&> (e).knobs[0]->knob; },
      1, -23.0 },
    { 28, 3, [] (juce::Component& e) -> juce::Slider*
      { return dynamic_cast<Multiband::MultibandCompEditor&> (e).bandSliders[0]; },
      1, -30.0 },
    { 28, 27, [] (juce::Component& e) -> juce::Slider*
      { return &dynamic_cast<Multiband::MultibandCompEditor&> (e).mixOutCells[0]->knob; },
      1, 40.0 },
};

void tick (juce::Component& editor, int n)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&editor))
        for (int i = 0; i < n; ++i)
            timer->timerCallback();
}
} // namespace

TEST (DynamicsEditorEdits, dragsWheelStepsAndTypedValuesReachTheEffectAndUndoFollows)
{
    installDedicatedEffectEditors();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.code * 100 + row.param);
        auto fx = makePrepared (row.code);
        Framed framed (*fx);
        auto* editor = framed.editor();
        ASSERT_NE (editor, nullptr);
        if (auto* timer = dynamic_cast<juce::Timer*> (editor))
            timer->stopTimer();
        framed.settle();
        auto* control = row.control (*editor);
        ASSERT_NE (control, nullptr);
        const float start = fx->getParam (row.param);

        // A drag down and to the left (lower for vertical and horizontal knobs alike).
        const auto centre = control->getLocalBounds().getCentre().toFloat();
        drag (*control, centre, { centre + juce::Point<float> (-10.0f, 10.0f), centre + juce::Point<float> (-20.0f, 20.0f) });
        const float dragged = fx->getParam (row.param);
        EXPECT_NE (dragged, start);
        EXPECT_NEAR (dragged, control->getValue(), 1e-4);

        // A wheel step down.
        control->mouseWheelMove (mouse (*control, centre), wheel (-0.5f));
        const float wheeled = fx->getParam (row.param);
        if (row.wheel)
        {
            EXPECT_NE (wheeled, dragged);
        }
        else
        {
            EXPECT_EQ (wheeled, dragged);
        }
        EXPECT_NEAR (wheeled, control->getValue(), 1e-4);

        // A typed value.
        if (auto* knob = dynamic_cast<EffectKnob*> (control))
            knob->applyTypedValue (row.typed);
        else
            control->setValue (control->getValueFromText (juce::String (row.typed)), juce::sendNotificationSync);
        const float typed = fx->getParam (row.param);
        EXPECT_NEAR (typed, row.typed, 1e-4);

        // Undo and Redo through the frame; the editor follows.
        framed.settle();
        ASSERT_FALSE (framed.undo().undoStack.empty());
        framed.frame.stepUndo (false);
        const float undone = fx->getParam (row.param);
        EXPECT_NE (undone, typed);
        tick (*editor, row.ticksToFollow);
        EXPECT_NEAR (control->getValue(), undone, 1e-4);
        framed.frame.stepUndo (true);
        EXPECT_NEAR (fx->getParam (row.param), typed, 1e-4);
        tick (*editor, row.ticksToFollow);
        EXPECT_NEAR (control->getValue(), typed, 1e-4);
    }
}

TEST (DynamicsEditorEdits, theMeterSuiteAndTheCrossoversUndoThroughTheFrame)
{
    installDedicatedEffectEditors();
    {
        auto fx = makePrepared (115);
        Framed framed (*fx);
        auto* suite = dynamic_cast<MeterSuiteEditor*> (framed.editor());
        ASSERT_NE (suite, nullptr);
        suite->stopTimer();
        framed.settle();
        suite->referenceBox.setSelectedId (88, juce::sendNotificationSync);
        EXPECT_EQ (fx->getParam (0), -12.0f);
        framed.settle();
        framed.frame.stepUndo (false);
        EXPECT_EQ (fx->getParam (0), -18.0f);
        suite->timerCallback();
        EXPECT_EQ (suite->referenceBox.getSelectedId(), 82);
    }
    {
        auto fx = makePrepared (28);
        Framed framed (*fx);
        auto* mb = dynamic_cast<Multiband::MultibandCompEditor*> (framed.editor());
        ASSERT_NE (mb, nullptr);
        mb->stopTimer();
        framed.settle();
        auto& g = mb->graph;
        const float from = g.xOf (3000.0f);
        drag (g, { from, 60.0f }, { { g.xOf (5000.0f), 60.0f } });
        EXPECT_NEAR (fx->getParam (2), 5000.0f, 1.0f);
        framed.settle();
        framed.frame.stepUndo (false);
        EXPECT_EQ (fx->getParam (2), 3000.0f);
        framed.frame.stepUndo (true);
        EXPECT_NEAR (fx->getParam (2), 5000.0f, 1.0f);
    }
}
