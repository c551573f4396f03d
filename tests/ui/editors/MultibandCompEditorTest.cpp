// The multiband compressor's editor: crossover drags and their limits, band
// clicks, the gain-reduction meter's return, band selection writing
// nothing, the step buttons, and the graph following crossovers moved
// elsewhere.

#include "ui/editors/MultibandCompEditor.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

using namespace editortest;
using namespace Multiband;

namespace
{
// The tests work on an effect and its editor with both timers stopped, so every refresh is called
// by hand. Parameters 0 to 2 are the crossovers, then each of the four bands has six from 6 * band
// + 3 on, the last of them its solo, and 27 and 28 follow the bands.
struct MultibandFixture : ::testing::Test
{
    void SetUp() override
    {
        fx = makePrepared (28);
        ASSERT_NE (fx, nullptr);
        // The tests address parameters by number, so a changed layout should stop them here and
        // not fail in odd places.
        ASSERT_EQ (fx->numParams(), 29);
        editor = std::make_unique<MultibandCompEditor> (*fx);
        editor->stopTimer();
        // The meter runs a timer of its own, which stopping the editor's leaves running.
        editor->grMeter.stopTimer();
    }
    // Copies all parameter values, so two snapshots compared exactly show whether anything at all
    // was written.
    std::vector<float> snapshot() const
    {
        std::vector<float> values;
        for (int i = 0; i < fx->numParams(); ++i)
            values.push_back (fx->getParam (i));
        return values;
    }
    /** Drags crossover k from its line to x. */
    void dragCrossover (int k, float x)
    {
        auto& g = editor->graph;
        // The start is worked out from the parameter's present value, so the press hits the line
        // wherever earlier steps left it.
        const float from = g.xOf (fx->getParam (k));
        drag (g, { from, 60.0f }, { { x, 60.0f } });
    }

    std::unique_ptr<InsertEffect> fx;
    std::unique_ptr<MultibandCompEditor> editor;
};
} // namespace

TEST_F (MultibandFixture, crossoverDragsKeepTheirSpacingAndLimits)
{
    auto& g = editor->graph;
    ASSERT_EQ (g.getBounds(), juce::Rectangle<int> (8, 8, 542, 130));
    int changes = 0;
    g.onChange = [&changes]
    { ++changes; };

    struct Case
    {
        int k;
        float toFrequency;
        // Two cases have limits apart from the spacing: the second crossover stops at 2000 Hz
        // although the third, at 3000 Hz, would let it go to 2980, and 300 Hz for the first is
        // free and kept as it is.
        float expected;
    };
    // From the default crossovers (120, 500, 3000 Hz): far right for the first stops 20 Hz below
    // the second; far left for the second 20 Hz above the first; the third never passes 10 kHz
    // or comes within 20 Hz of the second.
    for (const auto& c : { Case { 0, 15000.0f, 480.0f }, Case { 0, 300.0f, 300.0f }, Case { 1, 50.0f, 140.0f }, Case { 1, 5000.0f, 2000.0f },
                           Case { 2, 19000.0f, 10000.0f }, Case { 2, 300.0f, 520.0f } })
    {
        // All three go back to their defaults, not just the dragged one, because the limits are
        // measured from the neighbours.
        for (int k = 0; k < 3; ++k)
            fx->setParamClamped (k, fx->paramInfo (k)->def);
        dragCrossover (c.k, g.xOf (c.toFrequency));
        // The frequency passes through a pixel position and back, so it is compared within 0.01
        // percent, which is 1 Hz at 10 kHz.
        EXPECT_NEAR (fx->getParam (c.k), c.expected, c.expected * 1e-4f) << c.k << " " << c.toFrequency;
    }
    EXPECT_GT (changes, 0);

    // Left of the plot reads 20 Hz, raised to the crossover's lower limit.
    fx->setParamClamped (0, 120.0f);
    dragCrossover (0, -30.0f);
    EXPECT_EQ (fx->getParam (0), 40.0f);
    // The release at the end of the drag must let go of the line.
    EXPECT_EQ (g.dragHandle, -1);
}

TEST_F (MultibandFixture, bandClicksSelectByEdgesAndOutsideNothing)
{
    auto& g = editor->graph;
    const float e1 = g.xOf (fx->getParam (0)), e2 = g.xOf (fx->getParam (1)), e3 = g.xOf (fx->getParam (2));
    std::vector<int> clicked;
    // This replaces the editor's own callback, so it has to call selectBand() itself or
    // currentBand would never follow the clicks.
    g.onBandClick = [&clicked, this] (int band)
    {
        clicked.push_back (band);
        editor->selectBand (band);
    };
    struct Case
    {
        float x;
        int band;
    };
    // The plot starts at x = 6 and is 530 wide, so 5.9 and 536.5 fall just outside and 6.0 just
    // inside. The clicks beside the lines keep 9 pixels away, one more than the reach that would
    // start a drag.
    for (const auto& c : { Case { 5.9f, -1 }, Case { 6.0f, 0 }, Case { e1 + 9.0f, 1 }, Case { e2 + 9.0f, 2 }, Case { e3 + 9.0f, 3 },
                           Case { 6.0f + 530.0f + 0.5f, -1 }, Case { e1 - 9.0f, 0 } })
    {
        clicked.clear();
        g.mouseDown (mouse (g, { c.x, 90.0f }));
        g.mouseUp (mouse (g, { c.x, 90.0f }));
        if (c.band < 0)
            EXPECT_TRUE (clicked.empty()) << c.x;
        else
            EXPECT_EQ (clicked, std::vector<int> { c.band }) << c.x;
    }
    // The last case clicked left of the first line, which leaves band 0 selected.
    EXPECT_EQ (editor->currentBand, 0);

    // A press within 8 px of a line starts a drag and selects nothing.
    clicked.clear();
    g.mouseDown (mouse (g, { e2 + 5.0f, 90.0f }));
    // Handles count from 0, so 1 is the second crossover, whose line is at e2.
    EXPECT_EQ (g.dragHandle, 1);
    EXPECT_TRUE (clicked.empty());
}

TEST_F (MultibandFixture, theGainReductionMeterFollowsDeeperAtOnceAndReturnsInSevenTicks)
{
    auto& meter = editor->grMeter;
    fx->reductionDb().store (-10.0f);
    meter.timerCallback();
    // A deeper reduction is taken over in a single tick, without any glide.
    EXPECT_EQ (meter.shownGr, -10.0f);
    fx->reductionDb().store (0.0f);
    for (int tick = 1; tick <= 7; ++tick)
    {
        meter.timerCallback();
        // The return goes up by 1.5 dB a tick: after six ticks it stands at -1.0, and the seventh
        // would reach +0.5 but is held at 0.
        EXPECT_NEAR (meter.shownGr, std::min (0.0f, -10.0f + 1.5f * (float) tick), 1e-5f) << tick;
    }
    EXPECT_EQ (meter.shownGr, 0.0f);
}

TEST_F (MultibandFixture, selectingABandWritesNothingAndRetargetsTheSlidersAndSolo)
{
    // Band 2 gets values of its own, solo in parameter 20 and the first slider's in 15, so the
    // retargeting can be told from sliders left on band 0.
    fx->setParamClamped (6 * 2 + 8, 1.0f);
    fx->setParamClamped (6 * 2 + 3, -31.5f);
    const auto before = snapshot();
    editor->selectBand (2);
    // Selecting a band moves the sliders to other values; if one of those moves counted as a
    // user's edit, it would show up here.
    EXPECT_EQ (snapshot(), before);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (editor->bandSliders[i]->paramIndex, 6 * 2 + 3 + i);
    EXPECT_NEAR (editor->bandSliders[0]->getValue(), -31.5, 1e-6);
    EXPECT_TRUE (editor->soloButton.getToggleState());
    EXPECT_EQ (editor->bandLabel.getText(), "Band 3  Mid");
    // The range has to change with the target as well, or a value could be clipped to the former
    // parameter's limits.
    EXPECT_EQ (editor->bandSliders[2]->getMinimum(), (double) fx->paramInfo (6 * 2 + 5)->min);

    editor->selectBand (0);
    EXPECT_FALSE (editor->soloButton.getToggleState());
    // Stepping goes round: back from band 0 leads to 3, and forward from 3 to 0.
    editor->prevButton.onClick();
    EXPECT_EQ (editor->currentBand, 3);
    EXPECT_EQ (editor->graph.selectedBand, 3);
    editor->nextButton.onClick();
    EXPECT_EQ (editor->currentBand, 0);
    EXPECT_EQ (snapshot(), before);

    // SOLO writes the selected band's own parameter.
    editor->selectBand (1);
    editor->soloButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (fx->getParam (6 * 1 + 8), 1.0f);
    // Solo on one band leaves another band's solo on, so several can be soloed together.
    EXPECT_EQ (fx->getParam (6 * 2 + 8), 1.0f);
}

TEST_F (MultibandFixture, outsideChangesReachTheSlidersKnobsAndGraphOnTheNextTick)
{
    fx->setParamClamped (3, -40.0f);
    fx->setParamClamped (27, 55.0f);
    editor->timerCallback();
    EXPECT_NEAR (editor->bandSliders[0]->getValue(), -40.0, 1e-6);
    EXPECT_TRUE (editor->bandSliders[0]->valueLabel.getText().contains ("-40"));
    EXPECT_NEAR (editor->mixOutCells[0]->knob.getValue(), 55.0, 1e-6);
    // The refresh only reads; the slider must not write its value back to the effect.
    EXPECT_EQ (fx->getParam (3), -40.0f);

    // A crossover moved by a preset shows on the graph without a mouse event over it.
    auto before = render (editor->graph);
    fx->setParamClamped (1, 1500.0f);
    editor->timerCallback();
    auto after = render (editor->graph);
    const int oldX = (int) editor->graph.xOf (500.0f), newX = (int) editor->graph.xOf (1500.0f);
    // Both places must change: the line appears at 1500 Hz and is gone from 500 Hz.
    EXPECT_NE (before.getPixelAt (newX, 100), after.getPixelAt (newX, 100));
    EXPECT_NE (before.getPixelAt (oldX, 100), after.getPixelAt (oldX, 100));
    EXPECT_EQ (MbGraph::frequencyText (1000.0f), "1.00 kHz");
    // The unit is chosen before rounding, so 999.6 stays in Hz and rounds to 1000 Hz instead of
    // becoming 1.00 kHz.
    EXPECT_EQ (MbGraph::frequencyText (999.6f), "1000 Hz");
    EXPECT_EQ (MbGraph::frequencyText (120.0f), "120 Hz");
}

TEST_F (MultibandFixture, insideTheChainViewABandFaderWheelNeedsShiftAndTakesSidewaysMoves)
{
    auto& fader = *editor->bandSliders[4];
    const auto at = fader.getLocalBounds().getCentre().toFloat();
    fader.mouseWheelMove (mouse (fader, at), wheel (0.0f, 0.5f));
    const float sideways = fx->getParam (7);
    EXPECT_NE (sideways, 0.0f);

    juce::Component chainView;
    // The property on a parent tells the fader that it sits in a scrolling chain, where a plain
    // wheel move must leave it alone.
    chainView.getProperties().set ("fxChainShiftWheel", true);
    chainView.addChildComponent (*editor);
    fader.mouseWheelMove (mouse (fader, at), wheel (0.5f));
    EXPECT_EQ (fx->getParam (7), sideways);
    juce::Thread::sleep (5); // the slider takes one wheel event per event time
    // Some systems turn a wheel move with Shift held into a sideways one, so the fader has to
    // accept it in that form.
    fader.mouseWheelMove (mouse (fader, at, juce::ModifierKeys::shiftModifier), wheel (0.0f, 0.5f));
    EXPECT_NE (fx->getParam (7), sideways);
    // The parent is local and doesn't own the editor, which lives on in the fixture.
    chainView.removeChildComponent (editor.get());
}

TEST_F (MultibandFixture, aCrossoverMovedElsewhereRepaintsTheGraphOnTheNextTick)
{
    /** Counts the paints of the graph's area. */
    struct PaintCounter : juce::Component
    {
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };
    PaintCounter counter;
    counter.setInterceptsMouseClicks (false, false);
    editor->graph.addAndMakeVisible (counter);
    counter.setBounds (editor->graph.getLocalBounds());
    // Without a window of its own the editor would get no paint calls from the system.
    editor->addToDesktop (0);
    editor->setVisible (true);
    // Repaints are only queued by repaint(), so the message loop must run for them to arrive.
    const auto settle = []
    { juce::MessageManager::getInstance()->runDispatchLoopUntil (100); };
    settle();
    // One tick before the baseline lets any first catching up happen, so that it isn't counted
    // below.
    editor->timerCallback();
    settle();
    const int before = counter.paints;
    editor->timerCallback();
    settle();
    EXPECT_EQ (counter.paints, before); // nothing moved: no repaint

    fx->setParamClamped (1, 1500.0f);
    editor->timerCallback();
    settle();
    EXPECT_GT (counter.paints, before);
    editor->removeFromDesktop();
    // The counter is local and the graph outlives it, so it is taken out before it is destroyed.
    editor->graph.removeChildComponent (&counter);
}

TEST (MultibandFactory, aPlaceholderWithTheCodeGetsTheGenericEditor)
{
    // A stand-in with fewer parameters would otherwise be read past its end by the band panel.
    ReservedEffect placeholder (28, "Multiband Compressor", 5);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (makeMultibandCompEditor (placeholder).get()), nullptr);
    auto fx = makePrepared (28);
    EXPECT_NE (dynamic_cast<MultibandCompEditor*> (makeMultibandCompEditor (*fx).get()), nullptr);
}

TEST_F (MultibandFixture, theCrossoverLabelsStandOnPlatesTheirLinesPassUnder)
{
    // The crossover lines and the selected band's frame ran through "120 Hz" and "500 Hz": in
    // each label's text area only the plate's ground and the label's ink show.
    for (int selected : { 0, 1, 2, 3 })
    {
        auto& g = editor->graph;
        // Set directly, without selectBand(), because only the drawing of the selected band's
        // frame matters here.
        g.selectedBand = selected;
        const auto image = render (g);
        const juce::Colour ground (0xFF2D3035);
        const auto ink = readableOn (juce::Colour (textNormal), ground);
        const juce::Font font = juce::Font (9.0f).withTypefaceStyle ("Bold");
        for (int k = 0; k < 3; ++k)
        {
            const float x = g.xOf (fx->getParam (k));
            const auto text = MbGraph::frequencyText (fx->getParam (k));
            // The area is cut to the size of the text and centred in the label's box, so the
            // plate's edge isn't part of it.
            const auto area = MbGraph::frequencyLabelBox (x).withSizeKeepingCentre (font.getStringWidthFloat (text), font.getHeight()).getSmallestIntegerContainer();
            int foreign = 0, inked = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int px = area.getX(); px < area.getRight(); ++px)
                {
                    const auto p = image.getPixelAt (px, y);
                    bool onBlend = false;
                    // Smoothed glyph edges mix ground and ink, so a pixel belongs to the label if
                    // it lies within 14 per channel of one of 33 blends between the two.
                    for (int step = 0; step <= 32 && ! onBlend; ++step)
                    {
                        const auto b = ground.interpolatedWith (ink, (float) step / 32.0f);
                        onBlend = std::max ({ std::abs (p.getRed() - b.getRed()), std::abs (p.getGreen() - b.getGreen()), std::abs (p.getBlue() - b.getBlue()) }) <= 14;
                    }
                    foreign += onBlend ? 0 : 1;
                    inked += colourContrast (p, ground) > 3.0 ? 1 : 0;
                }
            EXPECT_EQ (foreign, 0) << "band " << selected << ", " << text << ": nothing crosses the label";
            // An empty plate would pass the check above, so some pixels must clearly be ink.
            EXPECT_GT (inked, 10) << text;
        }
    }
}
