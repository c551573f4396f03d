#pragma once

// EffectFactory: how a composite effect makes the effects it runs inside it
// without linking the registry that knows them. The FX Chain and Channel Strip
// effects (effects/fxchain) are given one when they are made; the registry
// (effects/registry) implements it once over its kind catalogue and passes it
// to the composites in its create table, so the registry links the chain and
// never the other way round. A test may pass its own factory to see or change
// what a chain is given.
//
// Threads: message thread only, like every create function. The FX Chain's
// parameter table is built from the first factory it meets (inside the first
// chain's construction), so every factory given to a chain must make the
// catalogue's effects with the catalogue's parameter tables.

#include "effects/core/InsertEffect.h"

#include <memory>

class EffectFactory
{
public:
    virtual ~EffectFactory() = default;

    /** Makes the effect or placeholder of catalogue kind 0..71 with default
        parameters into out (the caller owns it), or stores null for a kind it
        cannot make. By default it makes nothing. */
    virtual void createEffectByKind (std::unique_ptr<InsertEffect>& out, int kind)
    {
        juce::ignoreUnused (kind);
        out.reset();
    }

    /** Makes the dynamic EQ that the FX Chain runs in place of its EQ kind while
        its EQ mode is Dynamic, or stores null; without one the chain keeps the
        standard EQ in both modes. By default it makes nothing. */
    virtual void createDynamicEq (std::unique_ptr<InsertEffect>& out) { out.reset(); }
};
