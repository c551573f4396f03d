#pragma once

// effects/fxchain (library zantu_effects_fxchain): the composite chain
// effects. ChannelStrip::Core is the chain engine; the "FX Chain" effect
// (ChannelStrip::Effect, type code 37) chains up to six catalogue kinds chosen
// by the user, and the "Channel Strip" effect (type code 42) runs a fixed
// chain of built-in stages behind its own trim and filters. Both make their
// inner effects through the EffectFactory they are given (effects/core); the
// registry (zantu_effects) links this library and passes its own factory, so
// this library links neither the registry nor the effect families. No GUI code.
//
// ChannelStrip is a namespace so the channel-strip UI can add its own members
// (ChannelStrip::InsertSlotBox, ...) to it later; the strip component itself
// then needs a name inside it, since a class cannot share the namespace's name.
//
// The create functions run on the message thread, store a new effect with
// default parameters in out and return its parameter count. The effect makes
// its inner effects through factory, which must outlive it. The registry's
// create table holds the forms without a factory (effects/registry/
// CreateFunctions.h), which pass the registry's own.

#include "effects/core/EffectFactory.h"
#include "effects/core/InsertEffect.h"

#include <memory>

/** The FX Chain effect: type code 37, "FX Chain", 959 parameters. */
int createStripEffect (std::unique_ptr<InsertEffect>& out, EffectFactory& factory);

/** The Channel Strip effect: type code 42, "Channel Strip", 50 parameters.
    The effect implements StripGEffect (reach it with dynamic_cast). */
int createStripG (std::unique_ptr<InsertEffect>& out, EffectFactory& factory);
