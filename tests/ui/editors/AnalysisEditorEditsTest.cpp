// Edits in the tempo, spectrum and strip G editors reach their effect and the
// frame's Undo and Redo reach the editors: a knob drag, a wheel step and a
// typed value on the knob editors, a pill and a lamp of the strip, a choice
// button of the spectrum; the meters' values through their read-only
// accessible handlers.

#include "tests/support/MessagePump.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/editors/FrequencyAnalyserEditor.h"
#include "ui/editors/StripGEditor.h"
#include "ui/editors/TempoDetectEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace editortest;

namespace
{
struct KnobRow
{
    int code, param;
    std::function<EffectKnob*(juce::Component&)> knob;
    double typed;
};

const KnobRow knobRows[] = {
    { 12, 2, [] (juce::Component& e) -> EffectKnob*
      { return &dynamic_cast<TempoDetectEditor&> (e).knobs[0]->knob; },
      88.0 },
    { 42, 9, [] (juce::Component& e) -> EffectKnob*
      {
          for (auto* k : dynamic_cast<StripGEditor&> (e).knobs)
              if (k->paramIndex == 9)
                  return k;
          return nullptr;
      },
      -31.5 },
};

void tick (juce::Component& editor)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&editor))
        timer->timerCallback();
}

/** Undo then Redo through the frame, the editor ticked after each; check reads the control. */
void undoRedo (Framed& framed, InsertEffect& fx, int param, float edited, const std::function<float()>& shown)
{
    framed.settle();
    ASSERT_FALSE (framed.undo().undoStack.empty());
    framed.frame.stepUndo (false);
    const float undone = fx.getParam (param);
    EXPECT_NE (undone, edited);
    tick (*framed.editor());
    EXPECT_NEAR (shown(), undone, 1e-4);
    framed.frame.stepUndo (true);
    EXPECT_NEAR (fx.getParam (param), edited, 1e-4);
    tick (*framed.editor());
    EXPECT_NEAR (shown(), edited, 1e-4);
}
} // namespace

TEST (AnalysisEditorEdits, knobDragsWheelStepsAndTypedValuesReachTheEffectAndUndoFollows)
{
    installDedicatedEffectEditors();
    for (const auto& row : knobRows)
    {
        SCOPED_TRACE (row.code);
        auto fx = makePrepared (row.code);
        const auto* info = fx->paramInfo (row.param);
        fx->setParamClamped (row.param, 0.5f * (info->min + info->max)); // room to move either way
        Framed framed (*fx);
        auto* editor = framed.editor();
        ASSERT_NE (editor, nullptr);
        dynamic_cast<juce::Timer&> (*editor).stopTimer();
        framed.settle();
        auto* knob = row.knob (*editor);
        ASSERT_NE (knob, nullptr);
        const float start = fx->getParam (row.param);

        const auto centre = knob->getLocalBounds().getCentre().toFloat();
        drag (*knob, centre, { centre + juce::Point<float> (-10.0f, 10.0f), centre + juce::Point<float> (-20.0f, 20.0f) });
        const float dragged = fx->getParam (row.param);
        EXPECT_NE (dragged, start);
        EXPECT_NEAR (dragged, knob->getValue(), 1e-4);

        knob->mouseWheelMove (mouse (*knob, centre), wheel (0.5f));
        const float wheeled = fx->getParam (row.param);
        EXPECT_NE (wheeled, dragged);
        EXPECT_NEAR (wheeled, knob->getValue(), 1e-4);

        knob->applyTypedValue (row.typed);
        const float typed = fx->getParam (row.param);
        EXPECT_NEAR (typed, row.typed, 1e-4);
        undoRedo (framed, *fx, row.param, typed, [knob]
                  { return (float) knob->getValue(); });
    }
}

TEST (AnalysisEditorEdits, pillsLampsAndChoiceButtonsUndoThroughTheFrame)
{
    installDedicatedEffectEditors();
    {
        auto fx = makePrepared (42);
        Framed framed (*fx);
        auto* strip = dynamic_cast<StripGEditor*> (framed.editor());
        ASSERT_NE (strip, nullptr);
        strip->stopTimer();
        framed.settle();
        for (const auto& pill : strip->pillBindings)
            if (pill.paramIndex == 42 && pill.choiceIndex == 1)
            {
                pill.button->triggerClick();
                ASSERT_TRUE (testkit::pumpPostedCalls());
                EXPECT_EQ (fx->getParam (42), 1.0f);
                undoRedo (framed, *fx, 42, 1.0f, [b = pill.button]
                          { return b->getToggleState() ? 1.0f : 3.0f; });
            }
        for (const auto& lamp : strip->lampBindings)
            if (lamp.paramIndex == 1)
            {
                lamp.button->triggerClick();
                ASSERT_TRUE (testkit::pumpPostedCalls());
                EXPECT_EQ (fx->getParam (1), 1.0f);
                undoRedo (framed, *fx, 1, 1.0f, [b = lamp.button]
                          { return b->getToggleState() ? 1.0f : 0.0f; });
            }
    }
    {
        auto fx = makePrepared (14);
        Framed framed (*fx);
        auto* spectrum = dynamic_cast<SpectrumEditor*> (framed.editor());
        ASSERT_NE (spectrum, nullptr);
        spectrum->stopTimer();
        framed.settle();
        auto& range = *spectrum->choiceButtons[5];
        range.triggerClick();
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_EQ (fx->getParam (5), 2.0f);
        EXPECT_EQ (range.getButtonText(), "Range: 120 dB");
        undoRedo (framed, *fx, 5, 2.0f, [&range]
                  { return range.getButtonText() == "Range: 120 dB" ? 2.0f : 1.0f; });
    }
}

TEST (AnalysisEditorEdits, theStripMetersReadTheirValuesThroughReadOnlyHandlers)
{
    auto fx = makePrepared (42);
    auto* effect = dynamic_cast<StripGEffect*> (fx.get());
    ASSERT_NE (effect, nullptr);
    fx->setParamClamped (9, -40.0f); // the compressor works hard on a loud tone
    StripGEditor editor (*effect);
    editor.stopTimer();
    const auto tone = testkit::sine (220.0, 48000.0, 512, 0.9f);
    for (int t = 0; t < 40; ++t)
    {
        feed (*fx, tone);
        editor.timerCallback();
    }
    AccessibleValue comp (*editor.meters[3]), out (*editor.meters[4]);
    ASSERT_TRUE (comp.exists());
    ASSERT_TRUE (out.exists());
    EXPECT_TRUE (comp->isReadOnly());
    EXPECT_GT (comp->getCurrentValue(), 3.0);
    EXPECT_TRUE (comp->getCurrentValueAsString().endsWith (" decibels of gain reduction"));
    EXPECT_GT (out->getCurrentValue(), -60.0);
    EXPECT_TRUE (out->getCurrentValueAsString().endsWith (" decibels peak"));
    comp->setValue (0.0);
    EXPECT_GT (comp->getCurrentValue(), 3.0) << "a meter cannot be set";
}

// The tempo and strip G editors tick, paint and write parameters while an audio thread of its
// own runs the effect. (The spectrum's rings are plain floats copied while the audio thread may
// overwrite them, which its design accepts; it stays out of the race run.)
TEST (AnalysisEditorThreads, theTempoAndStripEditorsTickWhileTheAudioThreadProcesses)
{
    installDedicatedEffectEditors();
    for (int code : { 12, 42 })
    {
        auto fx = makePrepared (code);
        ASSERT_NE (fx, nullptr);
        auto editor = createEffectEditor (*fx);
        auto* timer = dynamic_cast<juce::Timer*> (editor.get());
        ASSERT_NE (timer, nullptr);
        timer->stopTimer();

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&]
                           {
            const auto noise = testkit::pinkNoise (8192, 9, 0.5f);
            std::vector<float> l (256), r (256);
            for (uint32_t at = 0; running.load(); at = (at + 256) % 8192)
            {
                std::copy_n (noise.begin() + at, 256, l.begin());
                std::copy_n (noise.begin() + at, 256, r.begin());
                fx->processMetered (l.data(), r.data(), l.data(), r.data(), 256);
                blocks.fetch_add (1);
            } });
        // Each tick waits for a block the audio thread processed since the last one, so the two
        // threads overlap however late a loaded machine schedules the audio thread.
        int blocksSeen = 0;
        for (int tick = 0; tick < 60; ++tick)
        {
            if (! awaitBlockAfter (blocks, blocksSeen))
            {
                ADD_FAILURE() << "effect " << code << ": the audio thread processed nothing for 20 s before tick " << tick;
                break;
            }
            fx->setParamClamped (code == 12 ? 4 : 9, (float) (tick % 10) * -3.0f + (code == 12 ? 40.0f : 0.0f));
            timer->timerCallback();
            if (tick % 6 == 0)
                render (*editor);
        }
        running.store (false);
        audio.join();
        editor.reset();
    }
}
