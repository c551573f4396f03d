// Edits in the vinyl noise, sub booster, tape stop and VU meter editors reach
// their effect, and the frame's Undo and Redo reach the editors: a knob drag,
// a wheel step and a typed value, a pill or choice button, a square of the
// speed graph dragged; and the editors against an audio thread.

#include "tests/support/MessagePump.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/editors/SubBoosterEditor.h"
#include "ui/editors/TapeStopEditor.h"
#include "ui/editors/VinylNoiseEditor.h"
#include "ui/editors/VuMeterEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace editortest;

namespace
{
// One editor's test case: a knob with a value to type, and a pill with the value its click writes.
// The controls are looked up by functions because each test builds its own editor, so a stored
// pointer would not outlive one loop pass. pillValue must differ from the parameter's default,
// since undoRedo requires the undone value to differ from the edited one.
struct Row
{
    int code, knobParam;
    std::function<EffectKnob*(juce::Component&)> knob;
    double typed;
    int pillParam;
    std::function<juce::Button*(juce::Component&)> pill;
    float pillValue;
};

// The cast is to a reference, so an editor of another type throws std::bad_cast, while a parameter
// without a knob cell gives nullptr. The pointer belongs to the editor.
template <typename Editor>
EffectKnob* cellKnob (juce::Component& e, int param)
{
    for (auto* c : dynamic_cast<Editor&> (e).knobs.cells)
        if (c->paramIndex == param)
            return &c->knob;
    return nullptr;
}

// Pills are addressed by group and then by position, and the position is the value written: in the
// first row pills[0]->pills[2] must set parameter 12 to 2.
const Row rows[] = {
    { 45, 0, [] (juce::Component& e)
      { return cellKnob<VinylNoiseEditor> (e, 0); },
      62.0, 12, [] (juce::Component& e) -> juce::Button*
      { return dynamic_cast<VinylNoiseEditor&> (e).pills[0]->pills[2]; },
      2.0f },
    { 68, 5, [] (juce::Component& e) -> EffectKnob*
      { return &dynamic_cast<SubBoosterEditor&> (e).amountKnob; },
      81.0, 0, [] (juce::Component& e) -> juce::Button*
      { return dynamic_cast<SubBoosterEditor&> (e).pills[0]->pills[1]; },
      1.0f },
    { 46, 3, [] (juce::Component& e)
      { return cellKnob<TapeStopEditor> (e, 3); },
      2.5, 2, [] (juce::Component& e) -> juce::Button*
      { return dynamic_cast<TapeStopEditor&> (e).pills[1]->pills[1]; },
      1.0f },
    { 43, 3, [] (juce::Component& e) -> EffectKnob*
      { return dynamic_cast<VuMeterEditor&> (e).peakHoldKnob.get(); },
      7.5, 0, [] (juce::Component& e) -> juce::Button*
      { return dynamic_cast<VuMeterEditor&> (e).calibrationButtons[2]; },
      2.0f },
};

/** Enough ticks for every one of these editors to refresh its controls. */
void follow (juce::Component& editor)
{
    // framedEditor has stopped the timer, so these calls are the only ticks the editor gets. An
    // editor without a timer is left as it is.
    if (auto* timer = dynamic_cast<juce::Timer*> (&editor))
        for (int i = 0; i < 30; ++i)
            timer->timerCallback();
}

// Takes back the newest edit and repeats it, comparing parameter and control after each step. The
// undone value is read from the effect rather than given by the caller; it only has to differ from
// the edited one. `shown` must return what the control displays at the time of the call. A failed
// ASSERT here leaves this helper, not the calling test.
void undoRedo (Framed& framed, InsertEffect& fx, int param, float edited, const std::function<float()>& shown)
{
    // Settling comes first, before the undo stack is looked at.
    framed.settle();
    ASSERT_FALSE (framed.undo().undoStack.empty());
    framed.frame.stepUndo (false);
    const float undone = fx.getParam (param);
    EXPECT_NE (undone, edited);
    follow (*framed.editor());
    EXPECT_NEAR (shown(), undone, 1e-4);
    framed.frame.stepUndo (true);
    EXPECT_NEAR (fx.getParam (param), edited, 1e-4);
    follow (*framed.editor());
    EXPECT_NEAR (shown(), edited, 1e-4);
}

// The holder owns the frame and the returned pointer is borrowed from it. Callers declare the
// holder after the effect, so the frame is destroyed before the effect it was built on.
Framed* framedEditor (InsertEffect& fx, std::unique_ptr<Framed>& holder)
{
    holder = std::make_unique<Framed> (fx);
    // With the timer stopped, a control changes only through the edit itself or through the ticks
    // of follow, which keeps the checks independent of timing.
    if (auto* timer = dynamic_cast<juce::Timer*> (holder->editor()))
        timer->stopTimer();
    holder->settle();
    return holder.get();
}
} // namespace

TEST (ColourEditorEdits, knobDragsWheelStepsAndTypedValuesReachTheEffectAndUndoFollows)
{
    installDedicatedEffectEditors();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.code);
        auto fx = makePrepared (row.code);
        const auto* info = fx->paramInfo (row.knobParam);
        // Starting at the middle of the range leaves room both ways. At a limit, a move could be
        // clamped back to the same value and the EXPECT_NE checks would fail.
        fx->setParamClamped (row.knobParam, 0.5f * (info->min + info->max));
        std::unique_ptr<Framed> holder;
        auto& framed = *framedEditor (*fx, holder);
        auto* knob = row.knob (*framed.editor());
        ASSERT_NE (knob, nullptr);
        const float start = fx->getParam (row.knobParam);
        const auto centre = knob->getLocalBounds().getCentre().toFloat();
        // Two moves, ending 20 pixels left and 20 down. The test asks only that the value changes,
        // not in which direction.
        drag (*knob, centre, { centre + juce::Point<float> (-10.0f, 10.0f), centre + juce::Point<float> (-20.0f, 20.0f) });
        const float dragged = fx->getParam (row.knobParam);
        EXPECT_NE (dragged, start);
        EXPECT_NEAR (dragged, knob->getValue(), 1e-4);
        knob->mouseWheelMove (mouse (*knob, centre), wheel (0.5f));
        const float wheeled = fx->getParam (row.knobParam);
        EXPECT_NE (wheeled, dragged);
        EXPECT_NEAR (wheeled, knob->getValue(), 1e-4);
        knob->applyTypedValue (row.typed);
        EXPECT_NEAR (fx->getParam (row.knobParam), row.typed, 1e-4);
        // The captured knob belongs to the editor, so this relies on the frame keeping the same
        // editor through undo and redo.
        undoRedo (framed, *fx, row.knobParam, (float) row.typed, [knob]
                  { return (float) knob->getValue(); });
    }
}

TEST (ColourEditorEdits, pillsAndChoiceButtonsUndoThroughTheFrame)
{
    installDedicatedEffectEditors();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.code);
        auto fx = makePrepared (row.code);
        std::unique_ptr<Framed> holder;
        auto& framed = *framedEditor (*fx, holder);
        auto* pill = row.pill (*framed.editor());
        ASSERT_NE (pill, nullptr);
        // triggerClick only posts the click, so the messages have to be pumped before the
        // parameter is read.
        pill->triggerClick();
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_EQ (fx->getParam (row.pillParam), row.pillValue);
        EXPECT_TRUE (pill->getToggleState());
        // Undo brings back the default: the pill goes dark again.
        undoRedo (framed, *fx, row.pillParam, row.pillValue, [pill, v = row.pillValue, before = fx->paramInfo (row.pillParam)->def]
                  { return pill->getToggleState() ? v : before; });
    }
}

TEST (ColourEditorEdits, aPlaceholderOfTheCodeGetsNoEditorAndTheFrameShowsTheGenericOne)
{
    installDedicatedEffectEditors();
    for (int code : { 43, 46, 68 })
    {
        // The placeholder carries the code but is not the effect class the dedicated editor works
        // on. The factory returns nullptr for it, and the frame then falls back to the generic
        // editor.
        ReservedEffect placeholder (code, insertEffectName (code), 5);
        EXPECT_EQ (createEffectEditor (placeholder), nullptr) << code;
        Framed framed (placeholder);
        EXPECT_NE (dynamic_cast<GenericEffectEditor*> (framed.editor()), nullptr) << code;
    }
}

TEST (ColourEditorEdits, aGraphSquareDragUndoesThroughTheFrame)
{
    installDedicatedEffectEditors();
    auto fx = makePrepared (46);
    std::unique_ptr<Framed> holder;
    auto& framed = *framedEditor (*fx, holder);
    auto* editor = dynamic_cast<TapeStopEditor*> (framed.editor());
    ASSERT_NE (editor, nullptr);
    const auto square = editor->graph().square (3);
    // The drag goes to the editor itself, not to a child, so the square's position is in editor
    // coordinates. Square 3 edits parameter 6.
    drag (*editor, square, { square + juce::Point<float> (30.0f, 0.0f) });
    const float edited = fx->getParam (6);
    EXPECT_GT (edited, 0.4f);
    auto* knob = cellKnob<TapeStopEditor> (*editor, 6);
    // No tick has been made by hand since the drag, so the knob must already follow the graph
    // here.
    EXPECT_NEAR (knob->getValue(), edited, 1e-4);
    undoRedo (framed, *fx, 6, edited, [knob]
              { return (float) knob->getValue(); });
}

// The four editors tick, paint and write parameters while an audio thread of its own runs the
// effect (the tape stop's speed and state and the VU readings are published as it goes).
TEST (ColourEditorThreads, theFourEditorsTickWhileTheAudioThreadProcesses)
{
    installDedicatedEffectEditors();
    for (const auto& row : rows)
    {
        auto fx = makePrepared (row.code);
        ASSERT_NE (fx, nullptr);
        auto editor = createEffectEditor (*fx);
        auto* timer = dynamic_cast<juce::Timer*> (editor.get());
        ASSERT_NE (timer, nullptr);
        timer->stopTimer();

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&]
                           {
            // The noise holds 32 blocks of 256 samples. Because 8192 is a multiple of 256, the
            // position wraps to 0 without a copy running past the end.
            const auto noise = testkit::pinkNoise (8192, 13, 0.5f);
            std::vector<float> l (256), r (256);
            for (uint32_t at = 0; running.load(); at = (at + 256) % 8192)
            {
                std::copy_n (noise.begin() + at, 256, l.begin());
                std::copy_n (noise.begin() + at, 256, r.begin());
                // Input and output are the same buffers, so they are refilled with noise before
                // each block.
                fx->processMetered (l.data(), r.data(), l.data(), r.data(), 256);
                blocks.fetch_add (1);
            } });
        // Each tick waits for a block the audio thread processed since the last one, so the two
        // threads overlap however late a loaded machine schedules the audio thread.
        int blocksSeen = 0;
        for (int tick = 0; tick < 60; ++tick)
        {
            // A failure must leave the loop with break and not return: the thread is still
            // joinable, and destroying it in that state would terminate the program.
            if (! awaitBlockAfter (blocks, blocksSeen))
            {
                ADD_FAILURE() << "effect " << row.code << ": the audio thread processed nothing for 20 s before tick " << tick;
                break;
            }
            const auto* info = fx->paramInfo (row.knobParam);
            // Sweeps the knob's range in seven steps: tick 0 writes the minimum, tick 3 the middle
            // and tick 6 the maximum, then it starts again.
            fx->setParamClamped (row.knobParam, info->min + (info->max - info->min) * (float) (tick % 7) / 6.0f);
            if (row.code == 46)
                fx->setParamClamped (0, tick % 20 < 10 ? 1.0f : 0.0f); // STOP on and off
            timer->timerCallback();
            if (tick % 6 == 0)
                render (*editor);
        }
        // The order matters: the thread uses the effect and both atomics by reference, so it is
        // stopped and joined before the editor and then the effect are destroyed.
        running.store (false);
        audio.join();
        editor.reset();
    }
}
