#include "FxChainEditor.h"

#include "effects/fxchain/FxChainEffects.h"
#include "effects/fxchain/StripParamLayout.h"
#include "effects/fxchain/ui/StripContent.h"
#include "effects/registry/EffectRegistry.h"

#include <vector>

namespace fxchainui
{
std::unique_ptr<InsertEffect> makeChainWithGate()
{
    std::unique_ptr<InsertEffect> chain;
    createStripEffect (chain, registryEffectFactory());
    // Slot parameters hold the kind plus one; the chain takes them at its next block.
    chain->setParamClamped (0, (float) (ChannelStrip::kindGate + 1));
    std::vector<float> left (64, 0.0f), right (64, 0.0f);
    chain->process (left.data(), right.data(), 64);
    chain->messageThreadTick();
    chain->process (left.data(), right.data(), 64);
    return chain;
}

std::unique_ptr<juce::Component> makeChainEditor (InsertEffect& chain) { return ChannelStrip::makeChannelStripEffectEditor (chain); }
} // namespace fxchainui
