#include "ui/editors/DedicatedEditors.h"

#include "effects/fxchain/ui/StripContent.h"
#include "effects/metering/MeterEffect.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/editors/DjFxEditor.h"
#include "ui/editors/EqEditor.h"
#include "ui/editors/MeterEditor.h"

void installDedicatedEffectEditors()
{
    registerEffectEditorMaker (3, [] (InsertEffect& effect) -> std::unique_ptr<juce::Component>
                               { return std::make_unique<EqEditor> (effect); });
    // A placeholder with the meter's code is not a MeterEffect: it gets the generic editor.
    registerEffectEditorMaker (13, [] (InsertEffect& effect) -> std::unique_ptr<juce::Component>
                               {
                                   if (auto* meter = dynamic_cast<MeterEffect*> (&effect))
                                       return std::make_unique<MeterEditor> (*meter);
                                   return makeFallbackEditor (effect); });
    registerEffectEditorMaker (37, ChannelStrip::makeChannelStripEffectEditor);
    registerEffectEditorMaker (116, DjFxUi::makeDjFxEditor);
}
