// KnobBank over a real effect: the cell's fixed layout, writes clamped into
// the parameter, the value texts, and greying out by a switch parameter.

#include "ui/editors/KnobBank.h"
#include "effects/registry/EffectRegistry.h"
#include "ui/controls/EffectTexts.h"

#include <gtest/gtest.h>

using EffectEditors::KnobBank;

namespace
{
std::unique_ptr<InsertEffect> effectWithSwitchedParam (int& switched)
{
    for (int code = 1; code < 120; ++code)
    {
        std::unique_ptr<InsertEffect> e;
        createInsertEffect (e, code);
        if (e == nullptr)
            continue;
        for (int i = 0; i < e->numParams(); ++i)
            if (e->paramInfo (i)->enableIfParam >= 0)
            {
                switched = i;
                return e;
            }
    }
    return nullptr;
}
} // namespace

TEST (KnobBank, cellsWriteClampedValuesAndFollowTheirSwitch)
{
    int switched = -1;
    auto fx = effectWithSwitchedParam (switched);
    ASSERT_NE (fx, nullptr);
    juce::Component parent;
    KnobBank bank (*fx, parent);
    int changed = -1;
    bank.onChange = [&] (int i)
    { changed = i; };
    bank.add (switched, { 100, 50, 999, 999 });
    auto& cell = *bank.cells[0];
    EXPECT_EQ (cell.knob.getBounds(), juce::Rectangle<int> (109, 50, 44, 44));
    EXPECT_EQ (cell.valueLabel.getBounds(), juce::Rectangle<int> (100, 96, 62, 13));
    EXPECT_EQ (cell.nameLabel.getBounds(), juce::Rectangle<int> (100, 109, 62, 12));
    const auto* info = fx->paramInfo (switched);
    EXPECT_EQ (cell.nameLabel.getText(), juce::String (info->name).toUpperCase());
    EXPECT_EQ (cell.valueLabel.getText(), EffectUi::formatParamValue (*info, fx->getParam (switched)));

    cell.knob.setValue (info->max, juce::sendNotificationSync);
    EXPECT_EQ (fx->getParam (switched), info->max);
    EXPECT_EQ (changed, switched);

    const int sw = info->enableIfParam;
    fx->setParamClamped (sw, (float) info->enableIfValue);
    bank.refresh();
    EXPECT_TRUE (cell.knob.isEnabled());
    EXPECT_EQ (cell.knob.getAlpha(), 1.0f);
    const auto* swInfo = fx->paramInfo (sw);
    const float other = info->enableIfValue == (int) swInfo->min ? swInfo->max : swInfo->min;
    fx->setParamClamped (sw, other);
    bank.refresh();
    EXPECT_FALSE (cell.knob.isEnabled());
    EXPECT_EQ (cell.nameLabel.getAlpha(), 0.4f);
    // Its captions were left enabled, so their dimmed texts counted as texts to be read.
    EXPECT_FALSE (cell.nameLabel.isEnabled());
    EXPECT_FALSE (cell.valueLabel.isEnabled());

    // A value set elsewhere shows at the next refresh; a custom text is used by knob and label.
    KnobBank custom (*fx, parent);
    custom.valueText = [] (int, double v)
    { return "v" + juce::String (juce::roundToInt (v)); };
    custom.add (switched, {});
    fx->setParamClamped (switched, info->min);
    custom.refresh();
    EXPECT_EQ (custom.cells[0]->valueLabel.getText(), "v" + juce::String (juce::roundToInt (info->min)));
    EXPECT_EQ (custom.cells[0]->knob.getTextFromValue (info->min), custom.cells[0]->valueLabel.getText());
}
