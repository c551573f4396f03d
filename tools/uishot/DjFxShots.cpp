// Shot of the DJ FX editor: WOBBLE selected, Filter -60, GATER and DELAY
// on, tempo 128 and the clock at beat 2.3 after one timer tick (djfx-editor).

#include "tools/uishot/UiShotRegistry.h"

#include "effects/registry/EffectRegistry.h"
#include "engine/core/ProgramFlags.h"
#include "ui/editors/DjFxEditor.h"

namespace
{
class DjFxHolder : public juce::Component
{
public:
    DjFxHolder()
    {
        createInsertEffect (effect, 116);
        effect->prepare (48000.0, 512);
        effect->allocateMeteringBuffers();
        effect->setParamClamped (DjFxUi::paramFilter, -60.0f);
        effect->setParamClamped (5, 1.0f); // Gater
        effect->setParamClamped (22, 1.0f); // Delay
        ProgramFlags::programTempo.store (128.0f);
        ProgramFlags::beatClockRunning.store (true);
        ProgramFlags::beatPosition.store (2.3);
        editor = std::make_unique<DjFxUi::DjFxEditor> (*effect);
        editor->timerCallback();
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
    }
    ~DjFxHolder() override { editor.reset(); }
    void resized() override { editor->setBounds (getLocalBounds()); }

    std::unique_ptr<InsertEffect> effect;
    std::unique_ptr<DjFxUi::DjFxEditor> editor;
};

const uishot::Registration djfx ({ "djfx-editor", { 760, 528 }, uishot::Placement::window, []
                                   { return std::make_unique<DjFxHolder>(); } });
} // namespace
