// Shots of the FX Chain effect's editor: the default chain side by side with
// the Compressor bypassed and the levels of a tone just played
// (fxchain-editor), and the one-column layout with slot 2 folded
// (fxchain-editor-vertical).

#include "tools/uishot/UiShotRegistry.h"

#include "effects/fxchain/FxChainEffects.h"
#include "effects/fxchain/ui/StripContent.h"
#include "effects/registry/EffectRegistry.h"

#include <cmath>

namespace
{
using uishot::Placement;

/** Owns the chain and its editor; the editor goes first. */
class ChainHolder : public juce::Component
{
public:
    // Runs the effect before any editor exists: a tone, the message thread's tick, then a second
    // tone, so the tick has processed audio behind it and the levels are recent when show() is
    // called.
    ChainHolder()
    {
        std::unique_ptr<InsertEffect> fx;
        createStripEffect (fx, registryEffectFactory());
        // Ownership passes through release() to the derived type. The cast is unchecked and relies
        // on createStripEffect making a ChannelStrip::Effect.
        effect.reset (static_cast<ChannelStrip::Effect*> (fx.release()));
        effect->prepare (48000.0, 512);
        playTone();
        effect->messageThreadTick();
        playTone();
    }
    ~ChainHolder() override { editor.reset(); }

    // Runs 40 blocks of 512 samples, 20480 in all or about 0.43 s. The block number is part of the
    // sample index, so the sine is continuous across blocks and starts at zero again on each call.
    void playTone()
    {
        std::vector<float> l (512), r (512);
        for (int block = 0; block < 40; ++block)
        {
            for (int i = 0; i < 512; ++i)
                l[(size_t) i] = r[(size_t) i] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (block * 512 + i) / 48000.0);
            effect->process (l.data(), r.data(), 512);
        }
    }

    void show (bool horizontal)
    {
        // The layout is chosen through a global default, so it is switched just while the editor
        // is made and then put back for later shots.
        const bool old = fxChainHorizontalDefault;
        fxChainHorizontalDefault = horizontal;
        editor.reset (static_cast<ChannelStrip::StripContent*> (ChannelStrip::makeChannelStripEffectEditor (*effect).release()));
        fxChainHorizontalDefault = old;
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
    }

    void resized() override
    {
        // A resize can come before show() has made the editor.
        if (editor != nullptr)
            editor->setBounds (getLocalBounds());
    }

    std::unique_ptr<ChannelStrip::Effect> effect;
    std::unique_ptr<ChannelStrip::StripContent> editor;
};

std::unique_ptr<juce::Component> horizontalShot()
{
    auto holder = std::make_unique<ChainHolder>();
    // The model works on the holder's own effect, so the bypass changes outlast this local object.
    ChannelStrip::FxModel model (*holder->effect);
    model.setKindBypassed (ChannelStrip::kindGate, false);
    model.setKindBypassed (ChannelStrip::kindEq, false);
    model.setKindBypassed (ChannelStrip::kindCompressor, true);
    // Played after the bypass changes, so the levels shown belong to the chain as pictured.
    holder->playTone();
    holder->show (true);
    return holder;
}

std::unique_ptr<juce::Component> verticalShot()
{
    auto holder = std::make_unique<ChainHolder>();
    holder->show (false);
    // Index 1 is the second slot. The panels belong to the editor, so show() has to come first.
    holder->editor->panels[1]->setFolded (true, false);
    return holder;
}

const uishot::Registration horizontal ({ "fxchain-editor", { 1240, 640 }, Placement::window, horizontalShot });
const uishot::Registration vertical ({ "fxchain-editor-vertical", { 780, 900 }, Placement::window, verticalShot });
} // namespace
