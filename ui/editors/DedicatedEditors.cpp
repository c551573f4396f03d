/*
 * Fills the editor factory with a table from effect type code to maker function. Some makers are
 * written here as lambdas that test the effect and fall back to the generic editor, others come
 * ready from the editors' own headers, and the layout-driven ones are registered in a loop over
 * faceLayoutEditors. Nothing is built at this point: a maker creates its editor when it is called
 * with an effect.
 */
#include "ui/editors/DedicatedEditors.h"

#include "effects/eq/EqEffects.h"
#include "effects/fxchain/ui/StripContent.h"
#include "effects/metering/MeterEffect.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/editors/BusCompEditor.h"
#include "ui/editors/CableOutEditor.h"
#include "ui/editors/DjFxEditor.h"
#include "ui/editors/EffectVisuals.h"
#include "ui/editors/EnvShaperEditor.h"
#include "ui/editors/Eq32Editor.h"
#include "ui/editors/EqEditor.h"
#include "ui/editors/FaceLayout.h"
#include "ui/editors/FrequencyAnalyserEditor.h"
#include "ui/editors/HarmonizerEditor.h"
#include "ui/editors/MeterEditor.h"
#include "ui/editors/MeterSuiteEditor.h"
#include "ui/editors/MultibandCompEditor.h"
#include "ui/editors/StripGEditor.h"
#include "ui/editors/StudioPreampEditor.h"
#include "ui/editors/SubBoosterEditor.h"
#include "ui/editors/TapeStopEditor.h"
#include "ui/editors/TempoDetectEditor.h"
#include "ui/editors/VazadOzoviEditor.h"
#include "ui/editors/VinylNoiseEditor.h"
#include "ui/editors/VuMeterEditor.h"

// Pairs a type code with the name of the layout that draws it. None of these codes is also
// registered by hand below, so a new entry must not reuse one of those.
std::vector<std::pair<int, const char*>> faceLayoutEditors()
{
    return { { 57, "PassiveEq" }, { 72, "ConsoleEq" }, { 73, "PlateReverb" }, { 74, "BassContour" }, { 80, "WideChorus" }, { 81, "DigitalHall" }, { 106, "Halo" } };
}

void installDedicatedEffectEditors()
{
    // Each maker checks the effect's class: a placeholder or another effect that carries the
    // code gets the generic editor.
    registerEffectEditorMaker (3, [] (InsertEffect& effect) -> std::unique_ptr<juce::Component>
                               {
                                   // The code alone does not prove the class, so the effect itself
                                   // is asked before an EqEditor is built on it.
                                   if (isEqEffect (effect))
                                       return std::make_unique<EqEditor> (effect);
                                   return makeFallbackEditor (effect); });
    registerEffectEditorMaker (13, [] (InsertEffect& effect) -> std::unique_ptr<juce::Component>
                               {
                                   // MeterEditor needs a MeterEffect, so the cast is both the test
                                   // and the conversion; a null result leads to the generic
                                   // editor.
                                   if (auto* meter = dynamic_cast<MeterEffect*> (&effect))
                                       return std::make_unique<MeterEditor> (*meter);
                                   return makeFallbackEditor (effect); });
    registerEffectEditorMaker (12, makeTempoDetectEditor);
    registerEffectEditorMaker (14, makeSpectrumEditor);
    registerEffectEditorMaker (17, createHarmonizerEditor);
    registerEffectEditorMaker (20, createEnvShaperEditor);
    registerEffectEditorMaker (28, makeMultibandCompEditor);
    registerEffectEditorMaker (31, createCableOutEditor);
    registerEffectEditorMaker (33, createEq32Editor);
    registerEffectEditorMaker (37, ChannelStrip::makeChannelStripEffectEditor);
    registerEffectEditorMaker (42, makeStripGEditor);
    registerEffectEditorMaker (43, makeVuMeterEditor);
    registerEffectEditorMaker (44, createBusCompEditor);
    registerEffectEditorMaker (45, makeVinylNoiseEditor);
    registerEffectEditorMaker (46, makeTapeStopEditor);
    registerEffectEditorMaker (68, makeSubBoosterEditor);
    registerEffectEditorMaker (114, SaturatorUi::makeVazadOzoviEditor);
    registerEffectEditorMaker (115, createMeterSuiteEditor);
    registerEffectEditorMaker (116, DjFxUi::makeDjFxEditor);
    registerEffectEditorMaker (121, PreampUi::makeStudioPreampEditor);
    // The layout name is copied into a String that the lambda owns, because the maker may run long
    // after this loop and its temporary vector are gone.
    for (const auto& [code, layout] : faceLayoutEditors())
        registerEffectEditorMaker (code, [name = juce::String (layout)] (InsertEffect& effect)
                                   { return createLayoutEditor (effect, name); });
    installEffectVisuals();
}
