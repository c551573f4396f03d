/*
 * Gives the chain tests a ready chain, a block-wise renderer and lookups from an inner effect's
 * parameter to the chain's own index. Chains and lookups use the registry's factory, so the
 * indices fit the chains made here.
 */
#pragma once

#include "effects/fxchain/FxChainEffect.h"
#include "effects/fxchain/FxChainEffects.h"
#include "effects/registry/EffectRegistry.h"

#include <memory>
#include <vector>

namespace fxchaintest
{
inline std::unique_ptr<ChannelStrip::Effect> makeChain()
{
    std::unique_ptr<InsertEffect> fx;
    createStripEffect (fx, registryEffectFactory());
    // Ownership passes through release into the new pointer; the cast is unchecked and relies on
    // createStripEffect making this type.
    return std::unique_ptr<ChannelStrip::Effect> (static_cast<ChannelStrip::Effect*> (fx.release()));
}

/** Processes a stereo copy of mono in blocks of blockSize; returns the left output. */
inline std::vector<float> renderLeft (InsertEffect& fx, const std::vector<float>& mono, int blockSize, std::vector<float>* rightOut = nullptr)
{
    std::vector<float> l = mono, r = mono;
    for (size_t i = 0; i < l.size(); i += (size_t) blockSize)
    {
        // The last block is shorter when the length is not a multiple of blockSize.
        const int n = (int) std::min<size_t> ((size_t) blockSize, l.size() - i);
        fx.process (l.data() + i, r.data() + i, n);
    }
    if (rightOut != nullptr)
        *rightOut = r;
    return l;
}

inline int mirror (int kind, int inner)
{
    return ChannelStrip::StripParamLayout::get (registryEffectFactory()).mirrorOf (kind, inner);
}

inline int bypassOf (int kind)
{
    return ChannelStrip::StripParamLayout::get (registryEffectFactory()).bypassIndex[(size_t) kind];
}

inline int lookaheadIndexOf (const InsertEffect& fx)
{
    for (int i = fx.numParams() - 1; i >= 0; --i)
        if (juce::String (fx.paramInfo (i)->name) == "Lookahead")
            return i;
    // Callers get -1 when no parameter has that name, which is not a valid index.
    return -1;
}
} // namespace fxchaintest
