// Edits in the seven face layout editors, the studio preamp's editor and the
// four-band saturator's editor reach their effect through the effect window's
// frame: a knob drag, a wheel step, a typed value, a button and (on the
// saturator) a crossover drag, each read back from the effect; the frame's
// Undo restores and Redo re-applies, and the editor follows on its refresh;
// the knob's (and a crossover handle's) accessible value writes the effect.

#include "tests/ui/editors/EditorTestKit.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/editors/LayoutEditor.h"
#include "ui/editors/StudioPreampEditor.h"
#include "ui/editors/VazadOzoviEditor.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
// Walks nine effects, picked by type code, through one chain of edits, where each step starts from
// the value the step before left. controlsOf picks a knob and a button whose use must change the
// effect, and the test then works them with synthetic mouse and accessibility events. The editor's
// own timer is stopped, so outside changes reach the knob when follow ticks it by hand. Edits come
// first, then undo and redo, which need those edits on the undo stack, and last the accessible
// value.
struct Controls
{
    EffectKnob* knob = nullptr;
    int knobParam = -1;
    juce::Button* button = nullptr;
    int buttonParam = -1;
};

Controls controlsOf (juce::Component& editor)
{
    // Only a knob with a step below 1 is taken, so that a short drag or one wheel notch is enough
    // to move its value.
    if (auto* face = dynamic_cast<LayoutEditor*> (&editor))
    {
        Controls c;
        for (size_t i = 0; i < face->knobSpecs.size() && c.knob == nullptr; ++i)
            if (face->effect.paramInfo (face->knobSpecs[i].param)->step < 1.0f)
                c = { face->knobs[i].get(), face->knobSpecs[i].param };
        // Takes the first button whose click must change something: a negative value in its spec,
        // or a value other than the current one. A button for value 2 is passed over while its
        // parameter already reads 2.
        for (size_t i = 0; i < face->buttons.size() && c.button == nullptr; ++i)
        {
            const auto& spec = face->buttonSpecs[i];
            // The knob found above is carried over, because the whole struct is assigned again.
            if (spec.value < 0 || (float) spec.value != face->effect.getParam (spec.param))
                c = { c.knob, c.knobParam, face->buttons[i].get(), spec.param };
        }
        return c;
    }
    if (auto* preamp = dynamic_cast<PreampUi::StudioPreampEditor*> (&editor))
        return { &preamp->mixKnob.knob, 7, &preamp->padButton, 2 };
    if (auto* saturator = dynamic_cast<SaturatorUi::VazadOzoviEditor*> (&editor))
        return { &saturator->knobs[1]->knob, 5, saturator->bandToggles[0], 7 };
    // An editor of another type gives a null knob, which stops the test at its assertion.
    return {};
}

/** Ticks enough for every editor of the table to refresh once. */
void follow (juce::Component& editor)
{
    // One tick more than a refresh period, so a refresh falls inside the loop wherever the
    // editor's tick counter stands.
    if (auto* timer = dynamic_cast<juce::Timer*> (&editor))
        for (int i = 0; i < FaceEditor::ticksPerRefresh + 1; ++i)
            timer->timerCallback();
}
} // namespace

TEST (SkinnedEditorEdits, knobsButtonsAndCrossoversReachTheEffectAndUndoFollows)
{
    installDedicatedEffectEditors();
    for (const int code : { 57, 72, 73, 74, 80, 81, 106, 121, 114 })
    {
        SCOPED_TRACE (code);
        auto fx = makePrepared (code);
        Framed framed (*fx);
        auto* editor = framed.editor();
        ASSERT_NE (editor, nullptr);
        // With the timer running, a refresh could slip in while messages are pumped and hide an
        // edit that failed to update the knob itself.
        if (auto* timer = dynamic_cast<juce::Timer*> (editor))
            timer->stopTimer();
        framed.settle();
        const auto controls = controlsOf (*editor);
        ASSERT_NE (controls.knob, nullptr);
        auto& knob = *controls.knob;
        const auto p = controls.knobParam;
        const auto start = fx->getParam (p);

        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        // The drag moves away from the nearer end of the range, or it could stop against it and
        // change nothing. In the lower half the factor is -1 and the path goes right and up, by
        // (10, -10) and then (20, -30); otherwise it goes left and down.
        const auto up = knob.valueToProportionOfLength (knob.getValue()) < 0.5 ? -1.0f : 1.0f;
        drag (knob, centre, { centre + juce::Point<float> (-10.0f * up, 10.0f * up), centre + juce::Point<float> (-20.0f * up, 30.0f * up) });
        const auto dragged = fx->getParam (p);
        EXPECT_NE (dragged, start);
        EXPECT_NEAR (dragged, knob.getValue(), 1e-4);

        knob.mouseWheelMove (mouse (knob, centre), wheel (-0.5f));
        const auto wheeled = fx->getParam (p);
        EXPECT_NE (wheeled, dragged);
        EXPECT_NEAR (wheeled, knob.getValue(), 1e-4);

        const auto& info = *fx->paramInfo (p);
        // A fine parameter gets a quarter of its range, so -12 to 12 would give -6; a stepped one
        // gets its minimum, which needs no rounding.
        const auto typedValue = info.step >= 1.0f ? info.min : info.min + 0.25 * (info.max - info.min);
        knob.applyTypedValue (typedValue);
        const auto typed = fx->getParam (p);
        // A fine value may be rounded by the knob, so it is compared with what the knob shows and
        // not with what was typed.
        EXPECT_NEAR (typed, info.step >= 1.0f ? typedValue : knob.getValue(), 1e-3);

        if (controls.button != nullptr)
        {
            const auto before = fx->getParam (controls.buttonParam);
            controls.button->triggerClick();
            // triggerClick only posts the click, so the message loop has to run before the effect
            // is read.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            EXPECT_NE (fx->getParam (controls.buttonParam), before);
        }
        if (auto* saturator = dynamic_cast<SaturatorUi::VazadOzoviEditor*> (editor))
        {
            auto& screen = saturator->bandScreen;
            drag (screen, { screen.xOf (900.0f), 120.0f }, { { screen.xOf (1200.0f), 120.0f } });
            // The handle lands on whole pixels of a frequency axis, hence a tolerance of 1 %.
            EXPECT_NEAR (fx->getParam (1), 1200.0f, 12.0f);
            AccessibleValue handle (*screen.handleProxies[2]);
            ASSERT_TRUE (handle.exists());
            // The handle's accessible value is the base-2 logarithm of the frequency, and 8000 Hz
            // has to come back exactly.
            handle->setValue (std::log2 (8000.0));
            EXPECT_EQ (fx->getParam (2), 8000.0f);
        }

        framed.settle();
        ASSERT_FALSE (framed.undo().undoStack.empty());
        const auto last = fx->getParam (p);
        framed.frame.stepUndo (false);
        framed.settle();
        // The newest undo entries can belong to the button or a crossover, so steps are taken
        // until the knob's own parameter moves. An empty stack ends the loop, and the check after
        // it then fails.
        while (! framed.undo().undoStack.empty() && fx->getParam (p) == last)
        {
            framed.frame.stepUndo (false);
            framed.settle();
        }
        const auto undone = fx->getParam (p);
        EXPECT_NE (undone, last);
        follow (*editor);
        // The effect can hold a value outside the range the knob offers; the knob then rests at
        // its nearer end.
        EXPECT_NEAR (knob.getValue(), juce::jlimit (knob.getMinimum(), knob.getMaximum(), (double) undone), 1e-4);
        framed.frame.stepUndo (true);
        framed.settle();
        follow (*editor);
        EXPECT_NEAR (knob.getValue(), juce::jlimit (knob.getMinimum(), knob.getMaximum(), (double) fx->getParam (p)), 1e-4);

        framed.frame.addToDesktop (0); // the accessible handler lives on a window
        auto* handler = knob.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        ASSERT_NE (handler->getValueInterface(), nullptr);
        handler->getValueInterface()->setValue (info.max);
        EXPECT_NEAR (fx->getParam (p), juce::jlimit ((double) info.min, knob.getMaximum(), (double) info.max), 1e-4);
        // The frame leaves the desktop before it is destroyed and the next effect is opened.
        framed.frame.removeFromDesktop();
    }
}
