// The parametric EQ's editor: its texts, the graph's curves against the sound
// of the effect, the graph's gestures, the chips, the analyser, and edits
// reaching the effect and its undo through the effect window's frame.

#include "ui/editors/EqEditor.h"
#include "effects/eq/EqEffects.h"
#include "tests/support/Analysis.h"
#include "tests/support/StrongestContrast.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/KnobFlags.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/look/Themes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace editortest;

namespace
{
juce::StringArray shownCells (const EqEditor& editor)
{
    juce::StringArray shown;
    for (auto* cell : editor.cells)
        if (cell->knob.isVisible())
            shown.add (cell->nameLabel.getText());
    return shown;
}

/** An editor of a prepared EQ with its timer stopped. */
struct EqFixture
{
    EqFixture() : fx (makePrepared (3)), editor (std::make_unique<EqEditor> (*fx)) { editor->stopTimer(); }
    EqGraph& graph() { return editor->graph; }
    float param (int index) const { return fx->getParam (index); }

    std::unique_ptr<InsertEffect> fx;
    std::unique_ptr<EqEditor> editor;
};

/** Gain in dB of a sine through the effect, from its steady second half. */
double measuredDb (InsertEffect& fx, double hz)
{
    fx.reset();
    const auto in = testkit::sine (hz, 48000.0, 48000, 0.25f);
    const auto out = throughEffect (fx, in);
    const std::span<const float> tailIn (in.data() + 24000, 24000), tailOut (out.data() + 24000, 24000);
    return testkit::rmsDb (tailOut) - testkit::rmsDb (tailIn);
}
} // namespace

TEST (EqTexts, valueTextsAndTypedNumbers)
{
    struct Text
    {
        int param;
        double value;
        const char* text;
    };
    const Text texts[] = { { 7, 999.6, "1000 Hz" }, { 7, 1000, "1.00 kHz" }, { 32, 12000, "12.0 kHz" }, { 8, 0.04, "0.0 dB" }, { 8, 0.5, "+0.5 dB" }, { 22, -3, "-3.0 dB" }, { 2, 3, "48 dB/oct" }, { 5, 0, "12 dB/oct" }, { 9, 0.71, "0.71" } };
    for (const auto& t : texts)
        EXPECT_EQ (EqEditor::formatValue (t.param, t.value), t.text) << t.param << " " << t.value;

    struct Typed
    {
        const char* text;
        std::optional<double> number;
    };
    const Typed typed[] = { { "2.5k", 2500.0 }, { "2k5", 25.0 }, { "1,5k", 1500.0 }, { " -3,5 ", -3.5 }, { "abc", std::nullopt }, { "", std::nullopt }, { "nan", std::nullopt }, { "inf", std::nullopt } };
    for (const auto& t : typed)
        EXPECT_EQ (NodeEntryBox::parseNumber (t.text), t.number) << t.text;
}

TEST (EqGraph, curvesMatchTheSoundOfTheEffect)
{
    auto fx = makePrepared (3);
    // High-pass at 12 dB/oct: -3 dB at its cutoff.
    fx->setParamClamped (0, 1.0f);
    fx->setParamClamped (1, 1000.0f);
    fx->setParamClamped (2, 0.0f);
    const auto hp = EqGraph::designDisplayFilters (*fx);
    EXPECT_NEAR (EqGraph::responseDb (hp, 0, 14, 1000.0), -3.0, 0.1);
    EXPECT_NEAR (EqGraph::responseDb (hp, 0, 14, 1000.0), measuredDb (*fx, 1000.0), 0.2);
    fx->setParamClamped (0, 0.0f);

    // A +6 dB bell at 1 kHz on band 3, the other bands flat.
    const auto b3 = EqBandParams::of (3);
    fx->setParamClamped (b3.freq, 1000.0f);
    fx->setParamClamped (b3.gain, 6.0f);
    fx->setParamClamped (b3.q, 1.0f);
    fx->setParamClamped (b3.shape, 0.0f);
    const auto bell = EqGraph::designDisplayFilters (*fx);
    for (double hz : { 100.0, 1000.0, 5000.0 })
        EXPECT_NEAR (EqGraph::responseDb (bell, 0, 14, hz), measuredDb (*fx, hz), 0.2) << hz;
    EXPECT_NEAR (EqGraph::responseDb (bell, 0, 14, 1000.0), 6.0, 0.01);

    // Within 0.005 dB a band takes no part.
    fx->setParamClamped (b3.gain, 0.004f);
    EXPECT_FALSE (EqGraph::designDisplayFilters (*fx)[6].active);
    fx->setParamClamped (b3.gain, 0.006f);
    EXPECT_TRUE (EqGraph::designDisplayFilters (*fx)[6].active);
}

TEST (EqGraph, dragNeedsThreePixelsAndShiftMovesAFifth)
{
    EqFixture f;
    auto& graph = f.graph();
    const auto p = EqBandParams::of (2);
    f.fx->setParamClamped (p.on, 0.0f);
    const auto node = graph.nodePosition (2);
    const float freq = f.param (p.freq), gain = f.param (p.gain);

    drag (graph, node, { node + juce::Point<float> (2.0f, 0.0f) });
    EXPECT_EQ (f.param (p.freq), freq);
    EXPECT_EQ (f.param (p.on), 0.0f);

    drag (graph, node, { node + juce::Point<float> (3.0f, 0.0f) });
    EXPECT_EQ (f.param (p.on), 1.0f);
    EXPECT_NEAR (f.param (p.freq), graph.frequencyAtX (node.x + 3.0f), 0.01);
    EXPECT_NEAR (f.param (p.gain), gain, 1e-4);

    // Shift: 10 px of mouse move the node 2 px; up means more gain.
    const auto start = graph.nodePosition (2);
    drag (graph, start, { start + juce::Point<float> (10.0f, -10.0f) }, shiftDrag);
    EXPECT_NEAR (graph.xOfFrequency (f.param (p.freq)), start.x + 2.0f, 0.01);
    EXPECT_NEAR (f.param (p.gain), 2.0f / graph.half() * 18.0f, 1e-3);

    // The high-pass node moves sideways only; beyond the left edge it reads 20 Hz.
    const auto hp = graph.nodePosition (0);
    drag (graph, hp, { hp + juce::Point<float> (-200.0f, -80.0f) });
    EXPECT_EQ (f.param (1), 20.0f);
    EXPECT_EQ (f.param (0), 1.0f);
}

TEST (EqGraph, altPressResetsWithoutADragAndTheWheelStepsQ)
{
    EqFixture f;
    auto& graph = f.graph();
    const auto p = EqBandParams::of (4);
    f.fx->setParamClamped (p.freq, 3000.0f);
    f.fx->setParamClamped (p.gain, -7.0f);
    f.fx->setParamClamped (p.q, 4.0f);
    const auto node = graph.nodePosition (4);
    graph.mouseDown (mouse (graph, node, altClick));
    graph.mouseDrag (mouse (graph, node + juce::Point<float> (40.0f, 40.0f), altClick, 1, node));
    graph.mouseUp (mouse (graph, node, {}));
    EXPECT_EQ (f.param (p.freq), 2500.0f);
    EXPECT_EQ (f.param (p.gain), 0.0f);
    EXPECT_EQ (f.param (p.q), 1.0f);
    EXPECT_EQ (f.editor->selectedBand, 4);

    // Wheel over empty space: the selected band's Q, reversed by the setting, held at its ends.
    const juce::Point<float> empty (600.0f, 40.0f);
    graph.mouseMove (mouse (graph, empty));
    ASSERT_EQ (graph.hoverNode, -1);
    struct Step
    {
        float start;
        float delta;
        bool reversed;
        float after;
    };
    const Step steps[] = { { 1.0f, 1.0f, false, 1.12f }, { 1.0f, -1.0f, false, 0.893f }, { 1.0f, 1.0f, true, 0.893f }, { 9.5f, 1.0f, false, 10.0f }, { 0.105f, -1.0f, false, 0.1f }, { 1.0f, 0.0f, false, 1.0f } };
    for (const auto& s : steps)
    {
        f.fx->setParamClamped (p.q, s.start);
        reverseWheel = s.reversed;
        graph.mouseWheelMove (mouse (graph, empty), wheel (s.delta));
        EXPECT_NEAR (f.param (p.q), s.after, 1e-3) << s.start << " " << s.delta;
    }
    reverseWheel = false;

    // Over the high-pass node the wheel changes nothing.
    f.editor->selectBand (1);
    const float q1 = f.param (EqBandParams::of (1).q);
    const auto hp = graph.nodePosition (0);
    graph.mouseMove (mouse (graph, hp));
    graph.mouseWheelMove (mouse (graph, hp), wheel (1.0f));
    EXPECT_EQ (f.param (EqBandParams::of (1).q), q1);
}

TEST (EqGraph, typedValuesCommitRoundedAndSwitchTheBandOn)
{
    EqFixture f;
    auto& graph = f.graph();
    const auto p = EqBandParams::of (3);
    f.fx->setParamClamped (p.on, 0.0f);
    const float freq = f.param (p.freq);

    auto commit = graph.makeEntryCommit (3);
    NodeEntryBox box (true);
    box.setup (box.freqLabel, box.freqEditor, "Freq Hz", "");
    box.setup (box.gainLabel, box.gainEditor, "Gain dB", "3.04");
    box.onCommit = commit;
    box.finish (true);
    EXPECT_EQ (f.param (p.freq), freq); // an empty frequency is ignored
    EXPECT_FLOAT_EQ (f.param (p.gain), 3.0f);
    EXPECT_EQ (f.param (p.on), 1.0f); // but the band goes on

    box.freqEditor.setText ("2.5k");
    box.gainEditor.setText ("nan");
    box.finish (true);
    EXPECT_EQ (f.param (p.freq), 2500.0f);
    EXPECT_FLOAT_EQ (f.param (p.gain), 3.0f);

    // Escape commits nothing; infinities clamp to the ends.
    box.freqEditor.setText ("100");
    box.finish (false);
    EXPECT_EQ (f.param (p.freq), 2500.0f);
    commit (std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (f.param (p.freq), 20000.0f);
    EXPECT_EQ (f.param (p.gain), -18.0f);

    // A commit that arrives after the editor closed does nothing.
    f.editor.reset();
    commit (500.0, 1.0);
    EXPECT_EQ (f.param (p.freq), 20000.0f);
}

TEST (EqBandChip, keysToggleAndTheScreenReaderSeesTheState)
{
    EqFixture f;
    auto& chip = *f.editor->chips[3];
    const int on = EqBandParams::of (3).on;
    ASSERT_EQ (f.param (on), 1.0f);
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (f.param (on), 0.0f);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE (chip.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, ctrl, 0)));
    EXPECT_FALSE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0)));
    EXPECT_EQ (f.param (on), 0.0f);
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (f.editor->selectedBand, 3);

    const auto handler = chip.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    EXPECT_FALSE (handler->getCurrentState().isChecked());
    handler->getActions().invoke (juce::AccessibilityActionType::toggle);
    EXPECT_TRUE (handler->getCurrentState().isChecked());
    EXPECT_EQ (chip.getTitle(), "EQ band 3");

    // The high- and low-pass show FREQ and SLOPE only; the output GAIN stays.
    for (int band : { 0, 7 })
    {
        f.editor->chips[band]->mouseDown (mouse (*f.editor->chips[band], { 5, 5 }, leftButton));
        EXPECT_EQ (shownCells (*f.editor), juce::StringArray ({ "FREQ", "SLOPE", "GAIN" })) << band;
        EXPECT_FALSE (f.editor->shapeButton.isVisible());
    }
    f.editor->selectBand (2);
    EXPECT_EQ (shownCells (*f.editor), juce::StringArray ({ "FREQ", "GAIN", "Q", "GAIN" }));
    EXPECT_TRUE (f.editor->shapeButton.isVisible());
}

TEST (EqAnalyser, aFullScaleSineReachesTheTopAndTheTraceFollowsTheRing)
{
    EqFixture f;
    auto& ed = *f.editor;
    auto& ring = f.fx->analyserRing;
    ASSERT_EQ (ring.size(), 8192u);
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / 48000.0);

    // Rise: 55 % of the way per tick.
    const int bin = (int) std::lround (1000.0 * 4096.0 / 48000.0);
    ed.runAnalyser();
    const float first = ed.smoothedDb[(size_t) bin];
    ed.runAnalyser();
    const float target = first + (first + 120.0f) / 0.55f * 0.45f; // the level the first step aimed at
    EXPECT_NEAR (ed.smoothedDb[(size_t) bin] - first, (target - first) * 0.55f, 0.05f);
    for (int i = 0; i < 30; ++i)
        ed.runAnalyser();
    const int x1k = (int) std::lround (ed.graph.xOfFrequency (1000.0) - 6.0f) / 2;
    ASSERT_EQ ((int) ed.graph.rtaLevels.size(), (int) ed.graph.plotWidth() / 2 + 1);
    EXPECT_GE (ed.graph.rtaLevels[(size_t) x1k], 1.0f);
    EXPECT_LT (ed.graph.rtaLevels[(size_t) x1k / 2], 0.5f); // 125 Hz stays low

    // Fall: 10 % of the way per tick towards the silence floor.
    std::fill (ring.begin(), ring.end(), 0.0f);
    const float before = ed.smoothedDb[(size_t) bin];
    ed.runAnalyser();
    EXPECT_NEAR (ed.smoothedDb[(size_t) bin], before + (-140.0f - before) * 0.1f, 0.01f);

    // Off: no transform runs, and the trace empties.
    const int runs = ed.analyserRuns;
    f.fx->setParamClamped (EqEditor::rtaParam, 0.0f);
    ed.timerCallback();
    EXPECT_EQ (ed.analyserRuns, runs);
    ed.refreshFromEffect();
    EXPECT_TRUE (ed.graph.rtaLevels.empty());
    f.fx->setParamClamped (EqEditor::rtaParam, 1.0f);
    ed.rtaButton.setToggleState (true, juce::dontSendNotification);
    ed.runAnalyser();
    ed.rtaButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_TRUE (ed.graph.rtaLevels.empty());
    EXPECT_EQ (f.param (EqEditor::rtaParam), 0.0f);

    // A counter just below 2^32: the frame still ends with the newest sample.
    f.fx->setParamClamped (EqEditor::rtaParam, 1.0f);
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = (float) i;
    const uint32_t counter = 0xFFFFFFF0u;
    f.fx->analyserPos.store ((int32_t) counter);
    ed.runAnalyser();
    EXPECT_EQ (ed.frame.back(), (float) ((counter - 1u) & 8191u));
    EXPECT_EQ (ed.frame.front(), (float) ((counter - 4096u) & 8191u));

    // A sample that is not a number leaves the spectrum finite (it would spoil it for good).
    ring[(size_t) ((counter - 10u) & 8191u)] = std::numeric_limits<float>::quiet_NaN();
    ring[(size_t) ((counter - 20u) & 8191u)] = std::numeric_limits<float>::infinity();
    ed.runAnalyser();
    for (float v : ed.smoothedDb)
        ASSERT_TRUE (std::isfinite (v));
    for (float v : ed.graph.rtaLevels)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (EqEditor, nodesReadFrequencyAndGainAndTakeAValue)
{
    EqFixture f;
    const auto p = EqBandParams::of (2);
    f.fx->setParamClamped (p.freq, 800.0f);
    f.fx->setParamClamped (p.gain, 3.0f);
    auto* proxy = f.editor->nodeProxies[2];
    EXPECT_EQ (proxy->getTitle(), "EQ node 2");
    AccessibleValue value (*proxy);
    ASSERT_TRUE (value.exists());
    EXPECT_EQ (value->getCurrentValueAsString(), "800 Hz, +3.0 dB");
    value->setValue (50.0);
    EXPECT_NEAR (f.param (p.freq), 20.0 * std::sqrt (1000.0), 0.1);
    value->setValueAsString ("nan");
    EXPECT_NEAR (f.param (p.freq), 20.0 * std::sqrt (1000.0), 0.1);
    EXPECT_TRUE (proxy->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_NEAR (f.param (p.freq), 20.0 * std::pow (1000.0, 0.51), 0.1);
    // The proxy lies over its node.
    const auto node = f.editor->graph.nodePosition (2) + f.editor->graph.getPosition().toFloat();
    EXPECT_TRUE (proxy->getBounds().contains (node.toInt()));
}

// Every way of editing reaches the effect; through the window's frame each change becomes one
// undo step after it settled, and the editor follows undo and redo on its next refresh.
TEST (EqEditor, editsReachTheEffectAndUndoThroughTheFrame)
{
    installDedicatedEffectEditors();
    struct Edit
    {
        const char* name;
        int param;
        std::function<void (EqEditor&)> apply;
    };
    const auto b2 = EqBandParams::of (2);
    const Edit edits[] = {
        { "node drag", b2.gain, [] (EqEditor& ed)
          {
              const auto n = ed.graph.nodePosition (2);
              drag (ed.graph, n, { n + juce::Point<float> (0.0f, -40.0f) });
          } },
        { "wheel step", b2.q, [] (EqEditor& ed)
          {
              ed.selectBand (2);
              ed.graph.mouseWheelMove (mouse (ed.graph, { 600.0f, 40.0f }), wheel (1.0f));
          } },
        { "typed value", b2.gain, [] (EqEditor& ed)
          { ed.graph.makeEntryCommit (2) (-1.0, -4.5); } },
        { "knob", 22, [] (EqEditor& ed)
          { ed.cells.getLast()->knob.setValue (5.0, juce::sendNotificationSync); } },
    };
    for (const auto& edit : edits)
    {
        auto fx = makePrepared (3);
        Framed framed (*fx);
        auto* ed = dynamic_cast<EqEditor*> (framed.editor());
        ASSERT_NE (ed, nullptr);
        ed->stopTimer();
        framed.settle();
        const float before = fx->getParam (edit.param);
        edit.apply (*ed);
        const float after = fx->getParam (edit.param);
        EXPECT_NE (after, before) << edit.name;

        // The first poll sees the change; it becomes a step on the third equal poll after it.
        for (int i = 0; i < 3; ++i)
            framed.undo().timerCallback();
        EXPECT_TRUE (framed.undo().undoStack.empty()) << edit.name;
        framed.undo().timerCallback();
        ASSERT_EQ (framed.undo().undoStack.size(), 1u) << edit.name;
        framed.frame.stepUndo (false);
        EXPECT_EQ (fx->getParam (edit.param), before) << edit.name;
        ed->refreshFromEffect();
        for (auto* cell : ed->cells)
        {
            if (cell->param == edit.param)
            {
                EXPECT_NEAR (cell->knob.getValue(), before, 1e-6) << edit.name;
            }
        }
        framed.frame.stepUndo (true);
        EXPECT_EQ (fx->getParam (edit.param), after) << edit.name;
        for (int i = 0; i < 8; ++i)
            ed->timerCallback();
        for (auto* cell : ed->cells)
        {
            if (cell->param == edit.param)
            {
                EXPECT_NEAR (cell->knob.getValue(), after, 1e-6) << edit.name;
            }
        }
    }
}

TEST (EqEditor, theFactoryGivesTheEditorOnlyToTheEqClass)
{
    installDedicatedEffectEditors();
    auto eq = makePrepared (3);
    auto editor = createEffectEditor (*eq);
    ASSERT_NE (dynamic_cast<EqEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 712);
    EXPECT_EQ (editor->getHeight(), 388);
    ReservedEffect fake (3, "EQ", 38);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (createEffectEditor (fake).get()), nullptr);
}

TEST (EqEditor, layoutAndButtons)
{
    EqFixture f;
    auto& ed = *f.editor;
    ASSERT_EQ (ed.chips.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (ed.chips[i]->getBounds(), juce::Rectangle<int> (8 + 32 * i, 317, 30, 30));
    EXPECT_EQ (ed.chips[0]->getTitle(), "EQ band HP");
    EXPECT_EQ (ed.graph.getBounds(), juce::Rectangle<int> (4, 4, 704, 280));
    EXPECT_EQ (ed.graph.plotWidth(), 668.0f);
    EXPECT_EQ (ed.graph.yOfDb (0.0), 136.0f);
    EXPECT_EQ (ed.cells[0]->knob.getBounds(), juce::Rectangle<int> (288, 307, 44, 44));

    // The shape button cycles bell, low shelf, high shelf on bands 1 to 6 only.
    ed.selectBand (2);
    const int shape = EqBandParams::of (2).shape;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
    {
        ed.shapeButton.onClick();
        seen.push_back ((int) f.param (shape));
    }
    EXPECT_EQ (seen, (std::vector<int> { 1, 2, 0, 1 }));
    EXPECT_EQ (ed.shapeButton.getButtonText(), "LOW SHELF");

    ed.onButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (f.param (EqBandParams::of (2).on), 0.0f);
}

TEST (EqGraph, aDoubleClickOpensTheEntryBoxWithTheNodesValues)
{
    EqFixture f;
    auto& ed = *f.editor;
    ed.setTopLeftPosition (0, 0);
    ed.addToDesktop (0);
    ed.setVisible (true);
    auto& graph = f.graph();
    f.fx->setParamClamped (EqBandParams::of (2).gain, 3.04f);

    graph.mouseDoubleClick (mouse (graph, graph.nodePosition (2), leftButton, 2));
    auto* popup = GlassPopup::current();
    ASSERT_NE (popup, nullptr);
    auto* box = dynamic_cast<NodeEntryBox*> (popup->getContent());
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->twoFields);
    EXPECT_EQ (box->getWidth(), 200);
    EXPECT_EQ (box->freqEditor.getText(), "250");
    EXPECT_EQ (box->gainEditor.getText(), "3.04");
    EXPECT_EQ (box->gainLabel.getText(), "Gain dB");
    box->gainEditor.setText ("-2");
    box->finish (true);
    EXPECT_EQ (f.param (EqBandParams::of (2).gain), -2.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (popup == GlassPopup::current() && popup->isCurrentlyModal());

    // One field for the low-pass; Alt with the double-click opens nothing.
    graph.mouseDoubleClick (mouse (graph, graph.nodePosition (7), leftButton, 2));
    auto* lp = GlassPopup::current() != nullptr ? dynamic_cast<NodeEntryBox*> (GlassPopup::current()->getContent()) : nullptr;
    ASSERT_NE (lp, nullptr);
    EXPECT_FALSE (lp->twoFields);
    EXPECT_EQ (lp->getWidth(), 110);
    EXPECT_EQ (lp->freqEditor.getText(), "16000");
    lp->finish (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    graph.mouseDoubleClick (mouse (graph, graph.nodePosition (3), altClick, 2));
    EXPECT_EQ (GlassPopup::current(), nullptr);
    ed.removeFromDesktop();
}

TEST (EqEditor, selectingAnotherBandAnnouncesItOnce)
{
    Announcements announced;
    EqFixture f;
    auto& ed = *f.editor;
    ed.addToDesktop (0);
    ed.setVisible (true);
    ed.selectBand (3);
    ed.selectBand (3);
    ASSERT_EQ (announced.sink.entries.size(), 1u);
    EXPECT_EQ (announced.sink.entries[0].text, "EQ band 3");
    EXPECT_EQ (announced.sink.entries[0].priority, 50);
    ed.removeFromDesktop();
}

TEST (EqGraph, insideTheChainViewTheWheelScrollsUnlessShiftIsHeld)
{
    EqFixture f;
    juce::Component chainView;
    chainView.getProperties().set ("fxChainShiftWheel", true);
    chainView.addChildComponent (*f.editor);
    auto& graph = f.graph();
    const int q = EqBandParams::of (1).q;
    const float before = f.param (q);
    graph.mouseWheelMove (mouse (graph, { 600.0f, 40.0f }), wheel (1.0f));
    EXPECT_EQ (f.param (q), before);
    graph.mouseWheelMove (mouse (graph, { 600.0f, 40.0f }, juce::ModifierKeys::shiftModifier), wheel (1.0f));
    EXPECT_NEAR (f.param (q), before * 1.12f, 1e-4);
    chainView.removeChildComponent (f.editor.get());
}

TEST (EqGraph, aHoveredNodeShowsItsValuesInABoxAboveIt)
{
    EqFixture f;
    auto& graph = f.graph();
    f.fx->setParamClamped (EqBandParams::of (2).gain, 3.0f);
    f.fx->setParamClamped (EqEditor::rtaParam, 0.0f);
    const auto node = graph.nodePosition (2);
    const auto outlineAt = juce::Point<int> ((int) node.x, (int) (node.y - 33.0f));
    const auto before = render (graph).getPixelAt (outlineAt.x, outlineAt.y);
    graph.mouseMove (mouse (graph, node));
    EXPECT_EQ (graph.hoverNode, 2);
    const auto image = render (graph);
    const auto outline = image.getPixelAt (outlineAt.x, outlineAt.y);
    EXPECT_GT (outline.getRed(), 150) << before.toString() << " " << outline.toString();
    EXPECT_GT (outline.getRed(), outline.getBlue() + 60);
    // Inside the box: its near-black fill.
    const auto inside = image.getPixelAt ((int) node.x - 40, (int) (node.y - 20.0f));
    EXPECT_LT (inside.getBrightness(), 0.1f);
    graph.mouseExit (mouse (graph, node));
    EXPECT_EQ (render (graph).getPixelAt (outlineAt.x, outlineAt.y), before);
}

TEST (EqGraph, drawnSmallInALightThemeItsScaleAndUnusedBandLettersStillRead)
{
    // The FX Chain shows the whole editor at about half its size: there the scale's numbers,
    // aimed just above the rule on the light theme's mid-grey well, lost most of their stems'
    // ink, and an unused band's dimmed letters on its dark node in the grey well read at neither
    // (1.3-4.4:1 on the finished picture).
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    const auto light = std::find_if (themes.begin(), themes.end(), [] (const Theme& t)
                                     { return t.name == "Light"; });
    ASSERT_NE (light, themes.end());
    applyThemeLook (light->values);
    EqFixture f;
    auto& graph = f.graph();
    f.fx->setParamClamped (EqEditor::rtaParam, 0.0f);
    graph.setSize (600, 260);
    ASSERT_FALSE (f.fx->getParam (EqBandParams::of (0).on) > 0.5f);
    constexpr float scale = 0.52f;
    juce::Image image (juce::Image::ARGB, 312, 136, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        graph.paintEntireComponent (g, false);
    }
    // The frequency numbers' row, below the plot, on the well.
    const auto numbers = juce::Rectangle<float> (20.0f, 244.0f, 540.0f, 12.0f) * scale;
    const auto scaleContrast = testkit::strongestContrast (image, numbers.toNearestInt(), juce::Colour (meterBg));
    // The unused high pass's node: its letters cover the whole of it, so they stand on the well
    // with the node's ring, not on a dark fill that the well rings round.
    const auto node = graph.nodePosition (0) * scale;
    const auto letters = juce::Rectangle<float> (node.x - 3.0f, node.y - 2.0f, 6.0f, 4.0f).toNearestInt();
    const auto nodeContrast = testkit::strongestContrast (image, letters, juce::Colour (meterBg));
    int darkFill = 0;
    for (int y = letters.getY(); y < letters.getBottom(); ++y)
        for (int x = letters.getX(); x < letters.getRight(); ++x)
            darkFill += colourContrast (image.getPixelAt (x, y), juce::Colour (0xFF26262A)) < 1.2 ? 1 : 0;
    themeDefaults.restore();
    // Glyphs under 5 px high never reach their full ink in any pixel, so the strongest pixel
    // stands below the ink's own ratio: the old scale colour reached 2.5:1.
    EXPECT_GE (scaleContrast, 3.2);
    EXPECT_GE (nodeContrast, 3.2);
    // A few of the black letters' own blended stems come near the node's dark; its fill covered
    // most of the box.
    EXPECT_LT (darkFill, 8);
}
