/*
 * Builds effects from numeric codes, opens their EQ or meter editor on them, and checks how widget
 * actions and effect parameters follow one another. The editors' timers are stopped straight after
 * construction, so display state changes through the calls the tests make. Clicks sent with
 * triggerClick arrive as messages, so the message loop has to run briefly before a result is read.
 */
#include "effects/metering/MeterEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "ui/editors/EqEditor.h"
#include "ui/editors/MeterEditor.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<InsertEffect> make (int code)
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    return fx;
}

// Turns the visible knobs into "band:param" strings in cell order, so one comparison covers both
// which knobs show and which stay hidden.
juce::StringArray shownCells (const EqEditor& editor)
{
    juce::StringArray shown;
    for (auto* cell : editor.cells)
        if (cell->knob.isVisible())
            shown.add (juce::String (cell->band) + ":" + juce::String (cell->param));
    return shown;
}

TEST (EqEditor, chipsStandInOneRowAndBandOneShowsFirst)
{
    auto fx = make (3);
    EqEditor editor (*fx);
    editor.stopTimer();
    EXPECT_EQ (editor.getWidth(), 712);
    EXPECT_EQ (editor.getHeight(), 388);
    ASSERT_EQ (editor.chips.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (editor.chips[i]->getBounds(), juce::Rectangle<int> (8 + 32 * i, 317, 30, 30));
    EXPECT_EQ (editor.chips[0]->getTitle(), "EQ band HP");
    EXPECT_EQ (editor.chips[7]->getTitle(), "EQ band LP");
    // Band -1 marks a cell that belongs to no single band: "-1:22" stays visible when the
    // selection moves from band 1 to band 7.
    EXPECT_EQ (shownCells (editor), juce::StringArray ({ "1:7", "1:8", "1:9", "-1:22" }));

    editor.chips[7]->onSelect (7);
    EXPECT_EQ (shownCells (editor), juce::StringArray ({ "7:4", "7:5", "-1:22" }));
    EXPECT_FALSE (editor.shapeButton.isVisible());

    // Toggling a chip switches its band's on/off parameter.
    editor.chips[5]->toggle();
    EXPECT_EQ (fx->getParam (EqBandParams::of (5).on), 0.0f);
}

TEST (EqEditor, theShapeButtonCyclesOnParametricBandsOnly)
{
    auto fx = make (3);
    EqEditor editor (*fx);
    editor.stopTimer();
    editor.selectBand (2);
    const int shape = EqBandParams::of (2).shape;
    ASSERT_EQ (shape, 24);
    // Starting from shape 0 fixes the expected sequence: five clicks give 1, 2, 0, 1, 2, so the
    // value wraps after 2.
    fx->setParamClamped (shape, 0.0f);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i)
    {
        editor.shapeButton.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        seen.push_back ((int) fx->getParam (shape));
    }
    EXPECT_EQ (seen, (std::vector<int> { 1, 2, 0, 1, 2 }));

    for (int band : { 0, 7 })
    {
        editor.selectBand (band);
        std::vector<float> before;
        for (int i = 0; i < fx->numParams(); ++i)
            before.push_back (fx->getParam (i));
        // Calls the handler directly, because the button is hidden on such a band and the handler
        // itself must leave the parameters alone.
        editor.shapeButton.onClick();
        for (int i = 0; i < fx->numParams(); ++i)
            EXPECT_EQ (fx->getParam (i), before[(size_t) i]) << band;
    }
}

TEST (EqEditor, analyserOffEmptiesTheCurveAtOnceAndTheWindowIsHann4095)
{
    auto fx = make (3);
    EqEditor editor (*fx);
    editor.stopTimer();
    EXPECT_TRUE (editor.rtaButton.getToggleState());
    // A Hann window over 4095 intervals is 0.5 * (1 - cos(2 * pi * n / 4095)): zero at n = 0 and n
    // = 4095, and nearly 1 at n = 2047, just beside the middle.
    EXPECT_EQ (editor.window[0], 0.0f);
    EXPECT_NEAR (editor.window[4095], 0.0f, 1e-6f);
    EXPECT_NEAR (editor.window[2047], 1.0f, 1e-3f);
    EXPECT_EQ (editor.spectrumDb.size(), 2048u);
    // Planted points make the emptying visible; with the timer stopped, nothing but the click can
    // clear them.
    editor.graph.analyserCurve = { { 0, 0 }, { 10, 10 } };
    editor.rtaButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_TRUE (editor.graph.analyserCurve.empty());
    EXPECT_EQ (fx->getParam (37), 0.0f);
}

TEST (MeterEditor, resetClearsStatisticsButKeepsTargetAndZoom)
{
    auto fx = make (13);
    auto* meter = dynamic_cast<MeterEffect*> (fx.get());
    ASSERT_NE (meter, nullptr);
    MeterEditor editor (*meter);
    editor.stopTimer();
    EXPECT_EQ (editor.scopeSquare, juce::Rectangle<int> (447, 22, 200, 200));
    EXPECT_EQ (editor.correlationBar, juce::Rectangle<int> (447, 240, 200, 12));
    EXPECT_EQ (editor.resetButton.getBounds(), juce::Rectangle<int> (685, 244, 120, 22));
    ASSERT_EQ (editor.knobCells.size(), 2);
    EXPECT_EQ (editor.knobCells[0]->knob.getBounds(), juce::Rectangle<int> (691, 26, 44, 44));
    // Both flags start true, so a false afterwards must have been written by the call.
    bool self = true, children = true;
    editor.knobCells[0]->valueLabel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);

    fx->setParamClamped (1, -23.0f);
    fx->setParamClamped (2, 6.0f);
    // Planted statistics and non-default parameters let the reset show what it clears and what it
    // spares.
    editor.display[3] = 5.0f;
    editor.momentaryHistory = { -20.0f };
    editor.resetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (fx->getParam (0), 1.0f);
    EXPECT_EQ (fx->getParam (1), -23.0f);
    EXPECT_EQ (fx->getParam (2), 6.0f);
    EXPECT_EQ (editor.display[3], -100.0f);
    EXPECT_TRUE (editor.momentaryHistory.empty());

    // The Target knob writes its parameter at once.
    editor.knobCells[0]->knob.setValue (-16.0, juce::sendNotificationSync);
    EXPECT_EQ (fx->getParam (1), -16.0f);
    EXPECT_TRUE (editor.knobCells[0]->valueLabel.getText().contains ("16"));
}
} // namespace
