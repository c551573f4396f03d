#include "ui/editors/MeterEditor.h"
#include "effects/metering/MeterEffect.h"
#include "effects/registry/EffectRegistry.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<InsertEffect> make (int code)
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    return fx;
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
    bool self = true, children = true;
    editor.knobCells[0]->valueLabel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);

    fx->setParamClamped (1, -23.0f);
    fx->setParamClamped (2, 6.0f);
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
