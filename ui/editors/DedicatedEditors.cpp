#include "ui/editors/DedicatedEditors.h"

#include "effects/eq/EqEffects.h"
#include "effects/fxchain/ui/StripContent.h"
#include "effects/metering/MeterEffect.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/editors/DjFxEditor.h"
#include "ui/editors/Eq32Editor.h"
#include "ui/editors/EqEditor.h"
#include "ui/editors/MeterEditor.h"

void installDedicatedEffectEditors()
{
    // Each maker checks the effect's class: a placeholder or another effect that carries the
    // code gets the generic editor.
    registerEffectEditorMaker (3, [] (InsertEffect& effect) -> std::unique_ptr<juce::Component>
                               {
                                   if (isEqEffect (effect))
                                       return std::make_unique<EqEditor> (effect);
                                   return makeFallbackEditor (effect); });
    registerEffectEditorMaker (13, [] (InsertEffect& effect) -> std::unique_ptr<juce::Component>
                               {
                                   if (auto* meter = dynamic_cast<MeterEffect*> (&effect))
                                       return std::make_unique<MeterEditor> (*meter);
                                   return makeFallbackEditor (effect); });
    registerEffectEditorMaker (33, createEq32Editor);
    registerEffectEditorMaker (37, ChannelStrip::makeChannelStripEffectEditor);
    registerEffectEditorMaker (116, DjFxUi::makeDjFxEditor);
}
