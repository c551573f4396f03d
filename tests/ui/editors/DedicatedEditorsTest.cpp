#include "ui/editors/DedicatedEditors.h"
#include "effects/registry/EffectRegistry.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/GenericEffectEditor.h"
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
} // namespace

// The EQ and meter editors live above the factory: the program's start-up registration is
// what gives those codes their dedicated editors.
TEST (DedicatedEditors, theStartUpRegistrationGivesTheEqAndMeterTheirEditors)
{
    installDedicatedEffectEditors();
    auto eq = make (3);
    ASSERT_NE (eq, nullptr);
    EXPECT_NE (dynamic_cast<EqEditor*> (createEffectEditor (*eq).get()), nullptr);

    auto meter = make (13);
    ASSERT_NE (meter, nullptr);
    auto meterEditor = createEffectEditor (*meter);
    ASSERT_NE (dynamic_cast<MeterEditor*> (meterEditor.get()), nullptr);
    EXPECT_EQ (meterEditor->getWidth(), 819);
    EXPECT_EQ (meterEditor->getHeight(), 278);

    // A placeholder with the meter's code is not a MeterEffect: the generic editor, not none.
    ReservedEffect reservedMeter (13, "Meter", 3);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (createEffectEditor (reservedMeter).get()), nullptr);
}
