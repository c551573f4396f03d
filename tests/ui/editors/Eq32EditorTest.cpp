// The 32-band EQ's editor: ranges and clamping, the edited side in Dual Mono,
// the value labels, a held fader, the graph against the sound of the effect,
// the spectrum gradient, and fader edits through the window's frame.

#include "ui/editors/Eq32Editor.h"
#include "effects/eq/EqEffects.h"
#include "tests/support/Analysis.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/DedicatedEditors.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
// Edits one side, the effect or its editor, and checks that the other follows. Gains of the left
// bands are parameters 0 to 31 and those of the right bands 36 to 67, so band b on the right is 36
// + b. Edits made in the editor reach the effect at once, while values written straight to the
// effect show only after a refresh. The fixture stops the editor's timer, so a refresh happens
// only when a test calls syncFromEffect or timerCallback itself.
struct Eq32Fixture
{
    Eq32Fixture() : fx (makePrepared (33)), editor (std::make_unique<Eq32Editor> (*fx)) { editor->stopTimer(); }
    float param (int index) const { return fx->getParam (index); }
    // A plain toggle flips, but a button in a radio group ends up on even if it was on already, as
    // with a real click. The handler is called directly, so its effect is complete on return
    // without a message loop.
    void click (juce::Button& b)
    {
        b.setToggleState (! b.getToggleState() || b.getRadioGroupId() != 0, juce::dontSendNotification);
        b.onClick();
    }

    // The editor keeps working on this effect, so the effect is declared first: it is built before
    // the editor and destroyed after it.
    std::unique_ptr<InsertEffect> fx;
    std::unique_ptr<Eq32Editor> editor;
};
} // namespace

TEST (Eq32Editor, aRangeButtonClampsBothSidesButAPresetRangeClampsNothing)
{
    Eq32Fixture f;
    auto& ed = *f.editor;
    EXPECT_EQ (ed.getWidth(), 1048);
    EXPECT_EQ (ed.getHeight(), 511);
    EXPECT_EQ (ed.bandSliders[5]->getInterval(), 0.1);
    for (int b = 0; b < 32; ++b)
    {
        // Even bands start at +10 left and -9 right, odd ones at -15 and +3. At a range of 6 dB
        // these become +6, -6, -6 and +3, so both ends, both sides and a value already inside are
        // covered.
        f.fx->setParamClamped (b, b % 2 == 0 ? 10.0f : -15.0f);
        f.fx->setParamClamped (36 + b, b % 2 == 0 ? -9.0f : 3.0f);
    }
    f.click (*ed.rangeButtons[0]);
    EXPECT_EQ (f.param (Eq32Editor::rangeParam), 0.0f);
    for (int b = 0; b < 32; ++b)
    {
        EXPECT_EQ (f.param (b), b % 2 == 0 ? 6.0f : -6.0f) << b;
        EXPECT_EQ (f.param (36 + b), b % 2 == 0 ? -6.0f : 3.0f) << b;
    }
    EXPECT_EQ (ed.bandSliders[5]->getMaximum(), 6.0);
    // The fader's step depends on the range too: 0.5 here against 0.1 at the start.
    EXPECT_EQ (ed.bandSliders[5]->getInterval(), 0.5);

    // A range that arrives from outside (a preset) leaves the values alone: the fader stands at its
    // end, its label shows the stored value.
    f.click (*ed.rangeButtons[2]);
    f.fx->setParamClamped (3, 15.0f);
    // Writing the parameter goes round the button's handler, which is where the clamping happens.
    f.fx->setParamClamped (Eq32Editor::rangeParam, 0.0f);
    ed.syncFromEffect (false);
    EXPECT_EQ (f.param (3), 15.0f);
    EXPECT_EQ (ed.bandSliders[3]->getValue(), 6.0);
    EXPECT_EQ (ed.bandSliders[3]->valueLabel.getText(), "+15.0");
    EXPECT_FALSE (ed.sideButtons[0]->isVisible());
}

TEST (Eq32Editor, dualMonoWithRightDrivesTheRightBands)
{
    Eq32Fixture f;
    auto& ed = *f.editor;
    f.click (*ed.modeButtons[1]);
    EXPECT_EQ (f.param (Eq32Editor::modeParam), 1.0f);
    EXPECT_TRUE (ed.sideButtons[1]->isVisible());
    EXPECT_TRUE (ed.dualMonoHint.isVisible());
    f.click (*ed.sideButtons[1]);
    EXPECT_EQ (ed.editedSide, 1);

    ed.bandSliders[10]->setValue (4.0, juce::sendNotificationSync);
    // Right band 10 is parameter 36 + 10 = 46.
    EXPECT_EQ (f.param (46), 4.0f);
    EXPECT_EQ (f.param (10), 0.0f);
    EXPECT_TRUE (ed.graph.active[10]);
    // A left gain set while the right side is edited shows that Flat clears only the side being
    // edited.
    f.fx->setParamClamped (5, 2.0f);
    ed.flatButton.onClick();
    EXPECT_EQ (f.param (46), 0.0f);
    EXPECT_EQ (f.param (5), 2.0f);
    EXPECT_FALSE (ed.graph.active[5]); // the graph shows the right side

    // Back in Single Stereo the left bands show whatever side was chosen.
    f.click (*ed.modeButtons[0]);
    // The right side was chosen last, yet band 5 maps to parameter 5 and not to 41.
    EXPECT_EQ (ed.shownParam (5), 5);
    EXPECT_TRUE (ed.graph.active[5]);
    EXPECT_FALSE (ed.sideButtons[1]->isVisible());
}

TEST (Eq32Editor, labelsAndTheSpectrumGradient)
{
    EXPECT_EQ (Eq32Editor::bandValueText (0.0f), "0");
    // The sign comes from the value before rounding, so 0.04 keeps its plus and decimal while an
    // exact zero is a bare 0.
    EXPECT_EQ (Eq32Editor::bandValueText (0.04f), "+0.0");
    EXPECT_EQ (Eq32Editor::bandValueText (-3.0f), "-3.0");
    EXPECT_EQ (Eq32Editor::bandValueText (3.5f), "+3.5");

    // Alpha scales to a byte with rounding, 0.9 * 255 = 229.5 giving 230 (0xE6), and values
    // outside 0 to 1 are held at the ends.
    for (auto [alpha, byte] : { std::pair { 0.4f, 0x66 }, std::pair { 0.9f, 0xE6 }, std::pair { -1.0f, 0 }, std::pair { 2.0f, 0xFF } })
    {
        const auto g = makeAccentGradient (0.0f, 100.0f, alpha);
        for (int i = 0; i < g.getNumColours(); ++i)
            EXPECT_EQ (g.getColour (i).getAlpha(), byte) << alpha;
    }
    const auto full = makeAccentGradient (0.0f, 100.0f, 1.0f);
    ASSERT_EQ (full.getNumColours(), 5);
    EXPECT_EQ (full.getColour (4).getARGB(), 0xFF236A23u);
    EXPECT_EQ (full.getColourPosition (2), 0.26);
    EXPECT_FALSE (full.isRadial);

    Eq32Fixture f;
    EXPECT_EQ (f.editor->bandSliders[17]->getTitle(), "1 kHz");
    EXPECT_EQ (f.editor->bandSliders[2]->getTitle(), "31.5 Hz");
    EXPECT_EQ (f.editor->bandSliders[18]->freqLabel.getText(), "1.2k");
}

TEST (Eq32Editor, theGraphMatchesTheSoundOfTheEffect)
{
    auto fx = makePrepared (33);
    const std::pair<int, float> gains[] = { { 4, 6.0f }, { 13, -4.5f }, { 17, 3.0f }, { 22, -8.0f }, { 28, 10.0f } };
    for (auto [band, gain] : gains)
        fx->setParamClamped (band, gain);
    // Built after the gains are set, so its graph already holds them and needs no refresh before
    // it is read.
    Eq32Editor editor (*fx);
    editor.stopTimer();
    for (auto [band, gain] : gains)
    {
        juce::ignoreUnused (gain);
        const double hz = Eq32Editor::centres[(size_t) band];
        // Clears what the previous sine left in the filters.
        fx->reset();
        const auto in = testkit::sine (hz, 48000.0, 48000, 0.25f);
        const auto out = throughEffect (*fx, in);
        // Only the second half second is compared, after the filters have settled. The difference
        // of the two levels is the gain at that centre, including what the neighbouring bands add
        // there.
        const double measured = testkit::rmsDb (std::span<const float> (out.data() + 24000, 24000))
                                - testkit::rmsDb (std::span<const float> (in.data() + 24000, 24000));
        EXPECT_NEAR (editor.graph.responseDb (hz), measured, 0.1) << hz;
    }
    // Gains within 0.01 dB take no part and get no marker.
    fx->setParamClamped (4, 0.009f);
    editor.updateGraph();
    EXPECT_FALSE (editor.graph.active[4]);
}

TEST (Eq32Editor, aHeldFaderStaysButItsLabelFollows)
{
    Eq32Fixture f;
    auto& ed = *f.editor;
    ed.setTopLeftPosition (0, 0);
    ed.addToDesktop (0);
    ed.setVisible (true);
    auto* peer = ed.getPeer();
    ASSERT_NE (peer, nullptr);
    auto& fader = *ed.bandSliders[8];
    const auto at = fader.getBounds().getCentre().toFloat();
    const auto now = juce::Time::getMillisecondCounter();
    // The press goes through the window's peer because isMouseButtonDown reads JUCE's own mouse
    // state, which a direct call of mouseDown would not change.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, leftButton, 1.0f, 0.0f, now);
    ASSERT_TRUE (fader.isMouseButtonDown());
    // Read after the press, so a jump of the fader to the pressed spot does not count as a change.
    const double held = fader.getValue();
    f.fx->setParamClamped (8, 7.5f);
    ed.syncFromEffect (false);
    EXPECT_EQ (fader.getValue(), held);
    EXPECT_EQ (fader.valueLabel.getText(), "+7.5");
    // Empty modifiers mean the button is released; from then on a refresh may move the fader
    // again.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 1.0f, 0.0f, now + 20);
    ed.syncFromEffect (false);
    EXPECT_EQ (fader.getValue(), 7.5);
    ed.removeFromDesktop();
}

TEST (Eq32Editor, faderEditsReachTheEffectAndUndoThroughTheFrame)
{
    // Must come before the frame is built, as the factory picks the editor at that moment.
    installDedicatedEffectEditors();
    auto fx = makePrepared (33);
    Framed framed (*fx);
    auto* ed = dynamic_cast<Eq32Editor*> (framed.editor());
    ASSERT_NE (ed, nullptr);
    ed->stopTimer();
    framed.settle();

    // A drag down the lower half of the fader of band 12.
    auto& fader = *ed->bandSliders[12];
    const juce::Point<float> top (16.0f, 100.0f);
    drag (fader, top, { top + juce::Point<float> (0.0f, 20.0f), top + juce::Point<float> (0.0f, 40.0f) });
    const float after = fx->getParam (12);
    EXPECT_LT (after, 0.0f);
    EXPECT_EQ (ed->bandSliders[12]->valueLabel.getText(), Eq32Editor::bandValueText (after));

    // A change becomes an undo step only once the values have stayed equal for a while, so the
    // whole drag ends up as one step.
    framed.settle();
    ASSERT_EQ (framed.undo().undoStack.size(), 1u);
    framed.frame.stepUndo (false);
    EXPECT_EQ (fx->getParam (12), 0.0f);
    // Not every tick refreshes the controls; four are enough to reach one that does.
    for (int i = 0; i < 4; ++i)
        ed->timerCallback();
    EXPECT_EQ (fader.getValue(), 0.0);
    framed.frame.stepUndo (true);
    EXPECT_EQ (fx->getParam (12), after);
    for (int i = 0; i < 4; ++i)
        ed->timerCallback();
    EXPECT_EQ (fader.getValue(), after);

    // The factory: code 33 gives this editor to the 32-band EQ only.
    ReservedEffect fake (33, "EQ 32", 69);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (createEffectEditor (fake).get()), nullptr);
}

TEST (Eq32Editor, theAnalyserRunsOnlyWhileOnAndEmptiesWhenTurnedOff)
{
    Eq32Fixture f;
    auto& ed = *f.editor;
    auto& ring = f.fx->analyserRing;
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / 48000.0);
    // The trace is smoothed and needs repeated ticks to climb to the level of the sine.
    for (int i = 0; i < 30; ++i)
        ed.timerCallback();
    EXPECT_EQ (ed.analyserRuns, 30);
    ASSERT_EQ (ed.graph.analyser.size(), 1002 / 2 + 1);
    // The axis is logarithmic from 20 Hz to 20 kHz with one point per 2 px: 1 kHz lies at 0.566 of
    // 1002 px, about 567, which is point 283.
    const int x1k = (int) std::lround (1002.0 * std::log (50.0) / std::log (1000.0)) / 2;
    EXPECT_GE (ed.graph.analyser[x1k], 1.0f);

    // Off through a preset: the next refresh empties the trace and nothing more is computed.
    f.fx->setParamClamped (Eq32Editor::rtaParam, 0.0f);
    for (int i = 0; i < 4; ++i)
        ed.timerCallback();
    EXPECT_TRUE (ed.graph.analyser.isEmpty());
    // Still 30, so the ticks before the refresh skip the transform as well.
    EXPECT_EQ (ed.analyserRuns, 30);
    EXPECT_FALSE (ed.rtaButton.getToggleState());
}

TEST (Eq32Editor, insideTheChainViewTheFaderWheelNeedsShiftAndTakesSidewaysMoves)
{
    Eq32Fixture f;
    juce::Component chainView;
    // The fader finds this property on a parent; without it a plain wheel move would edit the
    // band.
    chainView.getProperties().set ("fxChainShiftWheel", true);
    chainView.addChildComponent (*f.editor);
    auto& fader = *f.editor->bandSliders[6];
    fader.mouseWheelMove (mouse (fader, { 16.0f, 100.0f }), wheel (0.5f));
    EXPECT_EQ (f.param (6), 0.0f);
    // Some systems turn a wheel move with Shift held into a sideways one, so the vertical part is
    // zero here and the sideways part has to count.
    fader.mouseWheelMove (mouse (fader, { 16.0f, 100.0f }, juce::ModifierKeys::shiftModifier), wheel (0.0f, 0.5f));
    EXPECT_NE (f.param (6), 0.0f);
    chainView.removeChildComponent (f.editor.get());
}
